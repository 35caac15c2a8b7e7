// The kit draws its pictures in code when they are first asked for: what that
// costs the look-and-feels at start-up, and what a CJK face costs on first use.
#include "resources/EmbeddedFonts.h"
#include "resources/Pictures.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <benchmark/benchmark.h>

namespace
{
    void BM_DrawAllWheelFrames (benchmark::State& state)
    {
        const juce::ScopedJuceInitialiser_GUI gui;     // the image cache runs a timer

        for (auto _ : state)
        {
            for (int i = 0; i < Pictures::numWheelFrames; ++i)
                benchmark::DoNotOptimize (Pictures::wheelFrame (i));

            juce::ImageCache::releaseUnusedImages();
        }
    }

    void BM_DrawTheOtherPictures (benchmark::State& state)
    {
        const juce::ScopedJuceInitialiser_GUI gui;     // the image cache runs a timer

        for (auto _ : state)
        {
            benchmark::DoNotOptimize (Pictures::tickOn());
            benchmark::DoNotOptimize (Pictures::tickOff());
            benchmark::DoNotOptimize (Pictures::faderThumb());

            for (int mark = 0; mark < 4; ++mark)
                benchmark::DoNotOptimize (Pictures::faderTrack (mark));

            benchmark::DoNotOptimize (Pictures::wordmark());
            benchmark::DoNotOptimize (Pictures::keyboardLock());
            benchmark::DoNotOptimize (Pictures::emailIcon());
            juce::ImageCache::releaseUnusedImages();
        }
    }

    void BM_ParseJapaneseFace (benchmark::State& state)
    {
        const juce::ScopedJuceInitialiser_GUI gui;     // the font library is released at shutdown
        for (auto _ : state)
        {
            auto face = EmbeddedFonts::createTypeface (EmbeddedFonts::Face::japanese);
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            face->getGlyphPositions (juce::String (juce::CharPointer_UTF8 ("\xe6\x97\xa5")), glyphs, offsets);   // a first kanji
            juce::Path outline;
            face->getOutlineForGlyph (glyphs[0], outline);
            benchmark::DoNotOptimize (outline);
        }
    }
}

BENCHMARK (BM_DrawAllWheelFrames)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_DrawTheOtherPictures)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ParseJapaneseFace)->Unit (benchmark::kMillisecond);
