#include "controls/Fonts.h"
#include "resources/EmbeddedFonts.h"
#include "users/TranslationUtility.h"

namespace
{
    enum class Outcome
    {
        medium, bold, light, roman, simplifiedChinese, japanese, systemPlain, systemBold
    };

    Outcome choose (const juce::String& language, const juce::String& style, bool embedded)
    {
        if (language == "Chinese")   return Outcome::simplifiedChinese;
        if (language == "Japanese")  return Outcome::japanese;

        if (! embedded)
            return style == "bold" ? Outcome::systemBold : Outcome::systemPlain;

        if (style == "bold")   return Outcome::bold;
        if (style == "roman")  return Outcome::roman;
        if (style == "light")  return Outcome::light;
        return Outcome::medium;
    }

    juce::Font systemFont (bool bold)
    {
        // Linux desktops rarely have Arial; their default sans-serif stands in.
        auto name = juce::Font::findAllTypefaceNames().contains ("Arial") ? juce::String ("Arial")
                                                                          : juce::Font::getDefaultSansSerifFontName();
        return juce::Font (name, 16.0f, bold ? juce::Font::bold : juce::Font::plain);
    }

    juce::Font embeddedFont (EmbeddedFonts::Face face)
    {
        return juce::Font (EmbeddedFonts::createTypeface (face));
    }

    template <Outcome outcome>
    const juce::Font& cachedFont()
    {
        // One-time, thread-safe construction; the fonts live until the process exits.
        static const juce::Font font = []
        {
            switch (outcome)
            {
                case Outcome::medium:            return embeddedFont (EmbeddedFonts::Face::medium);
                case Outcome::bold:              return embeddedFont (EmbeddedFonts::Face::bold);
                case Outcome::light:             return embeddedFont (EmbeddedFonts::Face::light);
                case Outcome::roman:             return embeddedFont (EmbeddedFonts::Face::roman);
                case Outcome::simplifiedChinese: return embeddedFont (EmbeddedFonts::Face::simplifiedChinese);
                case Outcome::japanese:          return embeddedFont (EmbeddedFonts::Face::japanese);
                case Outcome::systemPlain:       return systemFont (false);
                case Outcome::systemBold:        return systemFont (true);
            }

            return juce::Font();
        }();

        return font;
    }
}

const juce::Font& getLanguageTypeface (const juce::String& language, const juce::String& style, bool embedded)
{
    switch (choose (language, style, embedded))
    {
        case Outcome::medium:            return cachedFont<Outcome::medium>();
        case Outcome::bold:              return cachedFont<Outcome::bold>();
        case Outcome::light:             return cachedFont<Outcome::light>();
        case Outcome::roman:             return cachedFont<Outcome::roman>();
        case Outcome::simplifiedChinese: return cachedFont<Outcome::simplifiedChinese>();
        case Outcome::japanese:          return cachedFont<Outcome::japanese>();
        case Outcome::systemPlain:       return cachedFont<Outcome::systemPlain>();
        case Outcome::systemBold:        return cachedFont<Outcome::systemBold>();
    }

    return cachedFont<Outcome::medium>();
}

const juce::Font& getStyleTypeface (const juce::String& style, bool embedded)
{
    return getLanguageTypeface (getCurrentLanguage(), style, embedded);
}
