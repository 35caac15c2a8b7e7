#pragma once

#include <juce_graphics/juce_graphics.h>

/** The font for a style name ("bold", "roman", "light", "medium") in a language:
    Chinese and Japanese have one face of their own for every style; other languages
    get the embedded sans-serif family, or with `embedded` false the system's "Arial"
    (its default sans-serif where it has no Arial). Comparisons are exact and
    case-sensitive; any other style string gives the medium weight.

    The result is one of eight fonts built on first use and shared for the life of the
    process: copy it and set the height you need, never change it. */
const juce::Font& getLanguageTypeface (const juce::String& language, const juce::String& style, bool embedded);

/** The same for the current interface language. */
const juce::Font& getStyleTypeface (const juce::String& style, bool embedded);
