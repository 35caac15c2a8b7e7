#include "controls/TextUtilities.h"

namespace
{
    // The C library's case mapping follows the process locale, which is "C" in a GUI
    // app: it knows only ASCII. French, German and Spanish texts need Latin-1 as well.
    juce::juce_wchar upperCase (juce::juce_wchar c)
    {
        auto upper = juce::CharacterFunctions::toUpperCase (c);
        return upper == c && c >= 0xe0 && c <= 0xfe && c != 0xf7 ? c - 0x20 : upper;
    }

    juce::juce_wchar lowerCase (juce::juce_wchar c)
    {
        auto lower = juce::CharacterFunctions::toLowerCase (c);
        return lower == c && c >= 0xc0 && c <= 0xde && c != 0xd7 ? c + 0x20 : lower;
    }
}

juce::String capitalizeFirstLetter (const juce::String& text, bool lowerCaseRest)
{
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        auto c = *p;

        if (p == text.getCharPointer())
            c = upperCase (c);
        else if (lowerCaseRest)
            c = lowerCase (c);

        result += c;
    }

    return result;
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
