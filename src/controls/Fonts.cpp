#include "controls/Fonts.h"
#include "resources/EmbeddedFonts.h"
#include "users/TranslationUtility.h"

#include <array>
#include <memory>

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

    juce::Font build (Outcome outcome)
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

        return {};
    }

    /** The eight shared fonts, each built on first use. Released with the framework at
        shutdown rather than by static destruction, after which the framework's own
        bookkeeping of glyph outlines is gone. */
    class FontCache : private juce::DeletedAtShutdown
    {
    public:
        ~FontCache() override  { clearSingletonInstance(); }

        const juce::Font& get (Outcome outcome)
        {
            const juce::ScopedLock lock (creation);
            auto& font = fonts[(size_t) outcome];

            if (font == nullptr)
                font = std::make_unique<juce::Font> (build (outcome));

            return *font;
        }

        JUCE_DECLARE_SINGLETON (FontCache, false)

    private:
        juce::CriticalSection creation;
        std::array<std::unique_ptr<juce::Font>, 8> fonts;
    };

    JUCE_IMPLEMENT_SINGLETON (FontCache)
}

const juce::Font& getLanguageTypeface (const juce::String& language, const juce::String& style, bool embedded)
{
    return FontCache::getInstance()->get (choose (language, style, embedded));
}

const juce::Font& getStyleTypeface (const juce::String& style, bool embedded)
{
    return getLanguageTypeface (getCurrentLanguage(), style, embedded);
}
