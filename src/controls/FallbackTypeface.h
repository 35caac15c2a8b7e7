#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <unordered_map>

/** A typeface that draws each character from its primary face when that face has it, and
    otherwise from a second, fuller face. JUCE's own fallback never applies on Linux: a
    FreeType face answers every character, drawing its empty box for those it lacks.

    Whether the primary has a character is decided once, the first time it is met, by
    comparing its outline with the outline the face draws for a character no font has.
    The fallback face is created on first need, so text the primary covers never pays for
    it. Glyph numbers of the fallback are shifted up by `fallbackGlyphBase`, so outlines and
    edge tables go back to the face that laid the glyph out. */
class FallbackTypeface : public juce::Typeface
{
public:
    using Loader = std::function<juce::Typeface::Ptr()>;

    /** Takes the primary's name and style. `loadFallback` may return null (no such face on
        this system); the primary's box is drawn then. */
    FallbackTypeface (juce::Typeface::Ptr primary, Loader loadFallback);

    /** Whether `c` comes from the fallback face; loads that face if the primary lacks `c`. */
    bool drawsFromFallback (juce::juce_wchar c);

    float getAscent() const override                    { return primary->getAscent(); }
    float getDescent() const override                   { return primary->getDescent(); }
    float getHeightToPointsFactor() const override      { return primary->getHeightToPointsFactor(); }
    bool isHinted() const override                      { return primary->isHinted(); }

    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight) override;

    static constexpr int fallbackGlyphBase = 1 << 24;

private:
    /** Calls `use` with each run of `text` drawn from one face, in order. */
    template <typename Use>
    void forEachRun (const juce::String& text, Use&& use);

    juce::Typeface::Ptr fallback();

    const juce::Typeface::Ptr primary;
    const Loader loadFallback;
    juce::Typeface::Ptr fallbackFace;
    bool fallbackTried = false;
    std::unordered_map<juce::juce_wchar, bool> fromFallback;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FallbackTypeface)
};
