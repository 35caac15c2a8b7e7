#pragma once

#include <juce_graphics/juce_graphics.h>

/** The font files compiled into the program: one sans-serif family in four weights
    for Latin-script languages, and one face each for Simplified Chinese and Japanese. */
namespace EmbeddedFonts
{
    enum class Face
    {
        medium, bold, light, roman, simplifiedChinese, japanese
    };

    /** The compiled-in file of a face. */
    struct FontFile
    {
        const char* data = nullptr;
        int size = 0;
    };

    FontFile fileFor (Face face);

    /** Parses the face's file into a new typeface (a few megabytes for the CJK faces,
        so callers keep the result). */
    juce::Typeface::Ptr createTypeface (Face face);
}
