#include "support/SourceTree.h"

namespace SourceTree
{
    juce::File content()  { return juce::File (KELVORA_SOURCE_DIR).getChildFile ("content"); }
    juce::File fixtures() { return juce::File (KELVORA_SOURCE_DIR).getChildFile ("tests/fixtures"); }
}
