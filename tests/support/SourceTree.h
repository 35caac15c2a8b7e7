#pragma once

// The folders of the source tree that the tests read. Only SourceTree.cpp is told where
// the tree lies, so every other file compiles to the same command line in any clone and
// the compiler cache serves it there.
#include <juce_core/juce_core.h>

namespace SourceTree
{
    /** content/: the demo content as it ships. */
    juce::File content();

    /** tests/fixtures/: files the tests compare against, byte for byte. */
    juce::File fixtures();
}
