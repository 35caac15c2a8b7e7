#include "controls/TextUtilities.h"

juce::String capitalizeFirstLetter (const juce::String& text, bool lowerCaseRest)
{
    if (text.isEmpty())
        return {};

    auto rest = text.substring (1);
    return text.substring (0, 1).toUpperCase() + (lowerCaseRest ? rest.toLowerCase() : rest);
}

int breakLineAtSpace (juce::String& text, int index)
{
    const auto length = text.length();

    if (index >= length)
        return index;

    index = juce::jmax (0, index);

    for (int i = index; i < length; ++i)
    {
        if (text[i] == ' ')
        {
            text = text.substring (0, i) + "\n" + text.substring (i + 1);
            return i;
        }
    }

    // Chinese and Japanese titles have no spaces: break between two characters.
    text = text.substring (0, index) + "\n" + text.substring (index);
    return index;
}

juce::String wrapTextToLength (juce::String text, int maximumLength)
{
    if (text.length() <= maximumLength)
        return text;

    breakLineAtSpace (text, maximumLength);
    return text;
}
