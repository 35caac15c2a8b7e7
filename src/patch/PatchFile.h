#pragma once

#include "patch/SynthParams.h"

/** Reading and writing one patch as a small XML file with the root "Kelvora",
    one attribute per panel control (named by parameter ID) and "version". */
namespace PatchFile
{
    inline const juce::String rootTag { "Kelvora" };

    /** The format version written into patch files: the application's major version. */
    int majorVersion();

    /** A patch is a few kilobytes: a larger file is not one. */
    constexpr juce::int64 maxBytes = 256 * 1024;

    enum class ReadResult
    {
        ok,
        noFile,      ///< no file was chosen (empty name): nothing to report
        notAPreset,  ///< missing, not XML, or with another root tag
        damaged,     ///< starts as a patch but is cut off, malformed, hostile or lacks the oscillators
        tooLarge     ///< larger than maxBytes
    };

    /** A plain sentence saying what is wrong with a file that was refused. */
    juce::String describe (ReadResult result);

    /** A file's root element when it is a patch, checked as `read` checks it. */
    struct Loaded
    {
        ReadResult result = ReadResult::noFile;
        std::unique_ptr<juce::XmlElement> element;
    };

    Loaded load (const juce::File& file);

    /** Reads a patch. Parameters without a control keep their defaults; missing or
        non-numeric attributes read as 0; version-1 files get "lfoAmt" migrated.
        Values are passed on as read: whoever applies them sanitises them first
        (SynthParams::sanitisePatch). A file without any oscillator attribute is
        not a patch someone made but a damaged one. */
    ReadResult read (const juce::File& file, PatchValues& values);

    /** The same from an already parsed element (also migrates version 1). */
    ReadResult read (juce::XmlElement& element, PatchValues& values);

    /** Migrates a version-1 element's "lfoAmt" in place; other versions are untouched. */
    void migrate (juce::XmlElement& element);

    /** The preset writer's element: sliders in six significant digits, combo boxes
        and toggles as integers, then "version". */
    std::unique_ptr<juce::XmlElement> createPresetElement (const PatchValues& values);

    /** Writes a preset, creating its folder first. The target is replaced only after a
        complete write; returns false when the file could not be written. */
    bool writePreset (const PatchValues& values, const juce::File& file);

    /** A double as a default-formatted output stream prints it (six significant digits). */
    juce::String formatSixDigits (double value);
}
