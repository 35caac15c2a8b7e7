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

/** Full Noto Sans CJK faces of Debian's fonts-noto-cjk, used for characters the shown face
    lacks: the embedded faces hold only the interface's own characters, yet names a learner
    types or gives (users, presets, files) may be Chinese or Japanese. */
constexpr const char* cjkRegularCollection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr const char* cjkBoldCollection    = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";

/** `face`, drawing the characters it lacks from the full CJK face of its weight (read from
    disk the first time such a character is met). Every font above already does this; the
    look-and-feels apply it to the faces JUCE picks for fonts given by name. */
juce::Typeface::Ptr withCjkFallback (juce::Typeface::Ptr face);
