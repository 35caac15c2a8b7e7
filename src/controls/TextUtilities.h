#pragma once

#include <juce_core/juce_core.h>

/** The first character upper-cased, the rest lower-cased when `lowerCaseRest` is set
    and unchanged otherwise. */
juce::String capitalizeFirstLetter (const juce::String& text, bool lowerCaseRest);

/** Breaks the text into two lines at the first space at or after `index` (counted in
    characters), which becomes "\n". Without such a space the break is inserted at
    `index` itself, so no character is lost. Returns the index of the break; an index
    at or past the end changes nothing and is returned as it is. */
int breakLineAtSpace (juce::String& text, int index);

/** A text longer than `maximumLength` characters gets one line break, made by
    breakLineAtSpace at that length; shorter texts are returned unchanged. */
juce::String wrapTextToLength (juce::String text, int maximumLength);
