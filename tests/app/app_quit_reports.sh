#!/usr/bin/env bash
# The quit table's own check, for sanitizer builds: with a library preloaded into the app
# that leaks and races as the app ends, the table's row must fail and say why.
#   app_quit_reports.sh <Kelvora binary> <xwindow helper> <content server binary> <library>
set -u

app=$1 xwindow=$2 server=$3 library=$4
here=$(cd "$(dirname "$0")" && pwd)

# The sanitizer's runtime has to come first among the preloaded libraries.
runtime=$(ldd "$app" | awk '/lib[at]san\.so/ { print $3; exit }')
if [ -z "$runtime" ]; then echo "not a sanitizer build: skipped"; exit 77; fi

output=$(KELVORA_APP_PRELOAD="$runtime $library" "$here/app_quit_with_open.sh" "$app" "$xwindow" "$server" none 2>&1)
status=$?
echo "$output"

[ "$status" -eq 77 ] && exit 77
[ "$status" -ne 0 ] || { echo "the row passed although the app reported"; exit 1; }
echo "$output" | grep -q -E "Sanitizer" || { echo "no sanitizer report in the app's output"; exit 1; }
echo "$output" | grep -q -E "^none: close: (exit status [1-9]|a report in the app's output)" \
    || { echo "the row failed, but not for the app's report"; exit 1; }
echo "the row failed on the app's report"
