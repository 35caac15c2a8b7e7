// The second face behind a font: asked only for what the first face lacks, and read only
// when such a character is first met.
#include "controls/FallbackTypeface.h"
#include "controls/Fonts.h"
#include "resources/EmbeddedFonts.h"

#include <gtest/gtest.h>

namespace
{
    const juce::String name (juce::CharPointer_UTF8 ("\xe5\x90\x8d\xe5\x89\x8d"));   // 名前

    juce::Typeface::Ptr fullCjkFace()
    {
        juce::MemoryBlock data;

        if (! juce::File (cjkRegularCollection).loadFileAsData (data))
            return nullptr;

        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    }

    struct CountingFace
    {
        juce::Typeface::Ptr make (juce::Typeface::Ptr second)
        {
            return new FallbackTypeface (EmbeddedFonts::createTypeface (EmbeddedFonts::Face::medium),
                                         [this, second] { ++loads; return second; });
        }

        int loads = 0;
    };
}

TEST (FallbackTypeface, AsksTheSecondFaceOnlyForWhatTheFirstLacksAndReadsItOnce)
{
    auto second = fullCjkFace();

    if (second == nullptr)
        GTEST_SKIP() << "fonts-noto-cjk is not installed";

    CountingFace counting;
    auto face = counting.make (second);
    auto& fallback = dynamic_cast<FallbackTypeface&> (*face);

    EXPECT_GT (face->getStringWidth ("Play the hidden patch"), 5.0f);
    EXPECT_FALSE (fallback.drawsFromFallback ('A'));
    EXPECT_EQ (counting.loads, 0);

    EXPECT_TRUE (fallback.drawsFromFallback (name[0]));
    EXPECT_TRUE (fallback.drawsFromFallback (name[1]));
    EXPECT_FALSE (fallback.drawsFromFallback (0xffff));         // no face has it: the first face's box
    EXPECT_EQ (counting.loads, 1);

    // Runs of each face keep their order and their widths; glyphs of the second face are marked.
    juce::Array<int> glyphs;
    juce::Array<float> xOffsets;
    face->getGlyphPositions ("A" + name + "B", glyphs, xOffsets);
    ASSERT_EQ (glyphs.size(), 4);
    ASSERT_EQ (xOffsets.size(), 5);
    EXPECT_LT (glyphs[0], FallbackTypeface::fallbackGlyphBase);
    EXPECT_GE (glyphs[1], FallbackTypeface::fallbackGlyphBase);
    EXPECT_GE (glyphs[2], FallbackTypeface::fallbackGlyphBase);
    EXPECT_LT (glyphs[3], FallbackTypeface::fallbackGlyphBase);

    for (int i = 1; i < xOffsets.size(); ++i)
        EXPECT_GT (xOffsets[i], xOffsets[i - 1]) << i;

    EXPECT_FLOAT_EQ (xOffsets.getLast(), face->getStringWidth ("A" + name + "B"));
    EXPECT_NEAR (xOffsets[3] - xOffsets[1], second->getStringWidth (name), 1.0e-5f);

    juce::Path outline, direct;
    EXPECT_TRUE (face->getOutlineForGlyph (glyphs[1], outline));
    second->getOutlineForGlyph (glyphs[1] - FallbackTypeface::fallbackGlyphBase, direct);
    EXPECT_EQ (outline, direct);
}

TEST (FallbackTypeface, WithoutTheSecondFaceTheFirstDrawsItsBox)
{
    CountingFace counting;
    auto face = counting.make (nullptr);
    auto& fallback = dynamic_cast<FallbackTypeface&> (*face);

    EXPECT_FALSE (fallback.drawsFromFallback (name[0]));
    EXPECT_FALSE (fallback.drawsFromFallback (name[1]));
    EXPECT_EQ (counting.loads, 1);                              // tried once, not for every character

    juce::Array<int> glyphs;
    juce::Array<float> xOffsets;
    face->getGlyphPositions (name, glyphs, xOffsets);
    ASSERT_EQ (glyphs.size(), 2);
    EXPECT_LT (glyphs[0], FallbackTypeface::fallbackGlyphBase);
    EXPECT_GT (xOffsets.getLast(), 0.0f);
}
