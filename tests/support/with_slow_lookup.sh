#!/usr/bin/env bash
# Runs a program with tests/tools/slow_lookup preloaded, so that a look-up of a name under
# ".example" takes 20 s and fails. A sanitizer's runtime has to come first among the
# preloaded libraries: it is put there when the program has one.
#   with_slow_lookup.sh <slow_lookup library> <program> [arguments...]
set -u

library=$1; shift
runtime=$(ldd "$1" | awk '/lib[at]san\.so/ { print $3; exit }')
LD_PRELOAD="${runtime:+$runtime }$library" exec "$@"
