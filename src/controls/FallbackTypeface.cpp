#include "controls/FallbackTypeface.h"

namespace
{
    /** The outline a face draws for `c`: its empty box when it lacks `c`. */
    juce::Path outlineOf (juce::Typeface& face, juce::juce_wchar c)
    {
        juce::Array<int> glyphs;
        juce::Array<float> xOffsets;
        face.getGlyphPositions (juce::String::charToString (c), glyphs, xOffsets);

        juce::Path path;

        if (! glyphs.isEmpty())
            face.getOutlineForGlyph (glyphs.getFirst(), path);

        return path;
    }

    bool lacks (juce::Typeface& face, juce::juce_wchar c)
    {
        constexpr juce::juce_wchar noFontHasThis = 0xffff;     // a Unicode noncharacter
        return outlineOf (face, c) == outlineOf (face, noFontHasThis);
    }

    bool isControl (juce::juce_wchar c)
    {
        return c < 0x20 || (c >= 0x7f && c < 0xa0);
    }
}

FallbackTypeface::FallbackTypeface (juce::Typeface::Ptr primaryFace, Loader loader)
    : juce::Typeface (primaryFace->getName(), primaryFace->getStyle()),
      primary (std::move (primaryFace)),
      loadFallback (std::move (loader))
{
}

juce::Typeface::Ptr FallbackTypeface::fallback()
{
    if (! fallbackTried)
    {
        fallbackTried = true;
        fallbackFace = loadFallback();
    }

    return fallbackFace;
}

bool FallbackTypeface::drawsFromFallback (juce::juce_wchar c)
{
    if (isControl (c))
        return false;

    const juce::ScopedLock sl (lock);
    auto known = fromFallback.find (c);

    if (known != fromFallback.end())
        return known->second;

    auto other = lacks (*primary, c) ? fallback() : nullptr;
    const bool result = other != nullptr && ! lacks (*other, c);
    fromFallback.emplace (c, result);
    return result;
}

template <typename Use>
void FallbackTypeface::forEachRun (const juce::String& text, Use&& use)
{
    auto runStart = text.getCharPointer();
    bool runFromFallback = false;

    for (auto t = text.getCharPointer(); ! t.isEmpty();)
    {
        auto here = t;
        const bool fromFallbackHere = drawsFromFallback (t.getAndAdvance());

        if (here != runStart && fromFallbackHere != runFromFallback)
        {
            use (juce::String (runStart, here), runFromFallback);
            runStart = here;
        }

        runFromFallback = fromFallbackHere;
    }

    if (! runStart.isEmpty())
        use (juce::String (runStart), runFromFallback);
}

float FallbackTypeface::getStringWidth (const juce::String& text)
{
    float width = 0.0f;

    forEachRun (text, [&] (const juce::String& run, bool useFallback)
    {
        width += (useFallback ? fallbackFace : primary)->getStringWidth (run);
    });

    return width;
}

void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    xOffsets.add (0.0f);
    float x = 0.0f;

    forEachRun (text, [&] (const juce::String& run, bool useFallback)
    {
        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        (useFallback ? fallbackFace : primary)->getGlyphPositions (run, runGlyphs, runOffsets);

        for (int i = 0; i < runGlyphs.size(); ++i)
        {
            glyphs.add (runGlyphs[i] + (useFallback ? fallbackGlyphBase : 0));
            xOffsets.add (x + runOffsets[i + 1]);
        }

        x += runOffsets.getLast();
    });
}

bool FallbackTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    if (glyphNumber >= fallbackGlyphBase)
        return fallbackFace != nullptr && fallbackFace->getOutlineForGlyph (glyphNumber - fallbackGlyphBase, path);

    return primary->getOutlineForGlyph (glyphNumber, path);
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight)
{
    if (glyphNumber >= fallbackGlyphBase)
        return fallbackFace != nullptr ? fallbackFace->getEdgeTableForGlyph (glyphNumber - fallbackGlyphBase, transform, fontHeight)
                                       : nullptr;

    return primary->getEdgeTableForGlyph (glyphNumber, transform, fontHeight);
}
