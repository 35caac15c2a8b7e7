#pragma once

#include <juce_core/juce_core.h>
#include <array>

/** One synthesizer patch: a value per parameter, in parameter-index order and in
    control units (slider value, combo item id, toggle 0 or 1). */
using PatchValues = std::array<float, 69>;

/** The table of the synthesizer's 69 parameters. Every per-parameter array in the
    program is ordered by the index into this table; the ID names the control that
    edits a parameter and the parameter's attribute in patch files. */
struct SynthParams
{
    static constexpr int numParams = 69;

    /** Minimum, maximum, step x 10,000,000 (0 for buttons and combo boxes) and default. */
    struct Range
    {
        float minimum, maximum, storedStep, defaultValue;

        /** The step as used: the stored step times 0.0000001, 0 for whole-number kinds. */
        double step() const noexcept { return storedStep * 0.0000001; }
    };

    static const std::array<juce::String, numParams> ids;
    static const std::array<Range, numParams> ranges;

    /** Index of the first ID equal to `id` (exact, case-sensitive); 0 when none is.
        Callers that must tell an unknown ID apart check `isKnownId` first. */
    static int indexFromId (const juce::String& id);

    static bool isKnownId (const juce::String& id);

    /** "button", "comboBox" or "slider"; empty outside 0..68. */
    static juce::String controlTypeFor (int index);

    enum class Kind { button, comboBox, slider, none };
    static Kind kindOf (int index) noexcept;

    /** The defaults as a complete patch. */
    static PatchValues defaultPatch();

    /** Brings a value from outside (a patch file, a lesson) into what the engine may
        index tables with: non-finite values become the default, everything is clamped
        into the parameter's range, and buttons and combo boxes are whole numbers.
        The engine calls this once, where values enter it. */
    static float sanitise (int index, float value) noexcept;

    /** The same for every value of a patch: the one step a patch from a file, a lesson
        or anywhere else takes before the panel shows it or the engine plays it. */
    static PatchValues sanitisePatch (const PatchValues& values) noexcept;
};
