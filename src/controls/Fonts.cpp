#include "controls/Fonts.h"
#include "controls/FallbackTypeface.h"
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

    /** The full CJK faces of the system's font package, read on first need and shared. */
    class CjkFaces : private juce::DeletedAtShutdown
    {
    public:
        ~CjkFaces() override  { clearSingletonInstance(); }

        juce::Typeface::Ptr get (bool bold)
        {
            const juce::ScopedLock sl (lock);
            auto& slot = faces[bold ? 1 : 0];

            if (! slot.tried)
            {
                slot.tried = true;
                juce::MemoryBlock data;

                // The first face of the collection (Japanese) covers kana and every CJK ideograph.
                if (juce::File (bold ? cjkBoldCollection : cjkRegularCollection).loadFileAsData (data) && data.getSize() > 0)
                    slot.face = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
            }

            return slot.face;
        }

        JUCE_DECLARE_SINGLETON (CjkFaces, false)

    private:
        struct Slot { juce::Typeface::Ptr face; bool tried = false; };

        juce::CriticalSection lock;
        Slot faces[2];
    };

    JUCE_IMPLEMENT_SINGLETON (CjkFaces)

    juce::Font systemFont (bool bold)
    {
        // Linux desktops rarely have Arial; their default sans-serif stands in.
        auto name = juce::Font::findAllTypefaceNames().contains ("Arial") ? juce::String ("Arial")
                                                                          : juce::Font::getDefaultSansSerifFontName();
        juce::Font named (name, 16.0f, bold ? juce::Font::bold : juce::Font::plain);
        return juce::Font (withCjkFallback (juce::Font::getDefaultTypefaceForFont (named))).withHeight (16.0f);
    }

    juce::Font embeddedFont (EmbeddedFonts::Face face)
    {
        return juce::Font (withCjkFallback (EmbeddedFonts::createTypeface (face)));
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

juce::Typeface::Ptr withCjkFallback (juce::Typeface::Ptr face)
{
    if (face == nullptr || dynamic_cast<FallbackTypeface*> (face.get()) != nullptr)
        return face;

    const bool bold = face->getStyle().containsWholeWordIgnoreCase ("Bold");
    return new FallbackTypeface (face, [bold] { return CjkFaces::getInstance()->get (bold); });
}

const juce::Font& getLanguageTypeface (const juce::String& language, const juce::String& style, bool embedded)
{
    return FontCache::getInstance()->get (choose (language, style, embedded));
}

const juce::Font& getStyleTypeface (const juce::String& style, bool embedded)
{
    return getLanguageTypeface (getCurrentLanguage(), style, embedded);
}
