// Fuzz target for the guarded XML entry and the patch reader: any bytes at all must come
// back as a refusal or as a patch whose sanitised values are finite and in range.
// Built with libFuzzer (clang, KELVORA_FUZZ=ON) or driven by MutationDriver.cpp.
#include "patch/PatchFile.h"
#include "platform/XmlFiles.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) PatchFile::maxBytes)
        return 0;

    const auto text = juce::String::createStringFromData (data, (int) size);
    auto parsed = XmlFiles::parseText (text, PatchFile::maxBytes);

    if (! parsed.ok())
        return 0;

    PatchValues values {};

    if (PatchFile::read (*parsed.xml, values) != PatchFile::ReadResult::ok)
        return 0;

    const auto safe = SynthParams::sanitisePatch (values);

    for (int i = 0; i < SynthParams::numParams; ++i)
    {
        const auto& range = SynthParams::ranges[(size_t) i];
        const auto v = safe[(size_t) i];

        if (! std::isfinite (v) || v < range.minimum || v > range.maximum)
            std::abort();
    }

    // What was accepted must also survive being written out again.
    parsed.xml->toString();
    return 0;
}
