// Pictures of every graph while the engine plays, for a person to look at
// ($KELVORA_SCREENSHOT_DIR), each also checked for a drawn curve.

#include "VisualizerStage.h"
#include "controls/PixelProbes.h"
#include "controls/Screenshots.h"
#include "engine/SynthAudioSource.h"

#include <gtest/gtest.h>

using namespace VisualizerTest;

namespace
{
    struct Shot
    {
        const char* name;
        int graph;
        std::vector<std::pair<int, float>> patch;      // parameter values on top of the defaults
        std::vector<const char*> toggles;              // option and overlay toggles to click
        std::vector<int> notes;                        // each started 120 ms after the one before
        int heldMs;                                    // how long the last note plays before the picture
        bool releaseFirst;                             // let the keys go 100 ms before the picture
        float scale;
    };

    const Shot shots[] = {
        { "amp-envelope", 0, { { 27, 300.0f }, { 28, 800.0f }, { 29, 0.6f }, { 30, 1200.0f }, { 45, 1.0f }, { 57, 4.0f } },
          { "visPolyButton" }, { 60, 64, 67 }, 250, false, 1.0f },
        { "amp-envelope-released-in-decay", 0, { { 27, 200.0f }, { 28, 2000.0f }, { 29, 0.3f }, { 30, 2500.0f } },
          {}, { 60 }, 500, true, 1.0f },
        { "filter-envelope-dynamic-range", 1, { { 20, 0.3f }, { 26, 0.5f }, { 22, 400.0f }, { 23, 1500.0f }, { 24, 0.4f },
                                                 { 25, 900.0f }, { 47, 2.0f }, { 48, 0.4f }, { 49, 4.0f }, { 50, 0.5f } },
          { "visDynamicHeight" }, { 57 }, 300, false, 1.0f },
        { "mod-envelope-fm-with-overlays", 2, { { 12, 900.0f }, { 31, 150.0f }, { 32, 1200.0f }, { 33, 0.8f }, { 34, 5.0f },
                                                { 27, 600.0f }, { 28, 900.0f }, { 29, 0.5f } },
          { "visAmpButton", "visFilterButton" }, { 62 }, 400, false, 1.0f },
        { "mod-envelope-osc2-pitch-dynamic-range", 2, { { 6, 12.0f }, { 31, 100.0f }, { 32, 900.0f }, { 33, 0.7f }, { 34, 3.0f } },
          { "visDynamicHeight" }, { 55 }, 300, false, 1.0f },
        { "lfo-triangle-on-cutoff", 3, { { 39, 2.0f }, { 42, 9.0f }, { 41, 1.0f }, { 20, 0.6f }, { 40, 0.8f } },
          { "visDynamicHeight" }, { 60 }, 300, false, 1.0f },
        { "lfo-timeline-saw", 3, { { 39, 3.0f }, { 42, 2.0f }, { 41, 2.0f } },
          { "visTimelineButton" }, { 60 }, 700, false, 1.0f },
        { "lfo-sample-and-hold-pan", 3, { { 39, 6.0f }, { 42, 10.0f }, { 41, 3.0f } },
          {}, { 60 }, 400, false, 1.0f },
        { "filter-low-pass", 4, { { 18, 1.0f }, { 20, 0.55f }, { 21, 0.6f } }, {}, { 60 }, 200, false, 1.0f },
        { "filter-high-pass", 4, { { 18, 3.0f }, { 20, 0.4f }, { 21, 0.9f } }, {}, { 60 }, 200, false, 1.0f },
        { "filter-band-pass", 4, { { 18, 4.0f }, { 20, 0.5f }, { 21, 0.3f } }, {}, { 60 }, 200, false, 1.0f },
        { "amp-envelope-at-scale-1.5", 0, { { 27, 300.0f }, { 28, 800.0f }, { 29, 0.6f }, { 30, 1200.0f } },
          { "visDynamicHeight" }, { 60 }, 250, false, 1.5f },
    };
}

TEST (VisualizerScreenshots, EveryGraphDrawsItsCurveWhileTheEnginePlays)
{
    auto source = SynthAudioSource::create (48000.0, nullptr, juce::File());
    source->setSynthEnabled (true);
    juce::AudioBuffer<float> buffer (2, 480);

    // As live: blocks of 10 ms, the reports taken after each, the screen painted between.
    auto renderMs = [&] (Visualizer& v, int ms)
    {
        for (int i = 0; i < ms / 10; ++i)
        {
            source->getNextAudioBlock (juce::AudioSourceChannelInfo (buffer));
            v.drainReports();

            if (i % 3 == 2)
                Mouse::settle (2);
        }
    };

    for (const auto& shot : shots)
    {
        Stage stage (shot.scale);
        auto& v = stage.visualizer;

        auto patch = SynthParams::defaultPatch();

        for (auto [index, value] : shot.patch)
        {
            // Radio groups: switching one on switches its partners off.
            if (index == 45)
                patch[43] = patch[44] = 0.0f;

            patch[(size_t) index] = value;
        }

        source->releaseAllVoicesFast();
        source->getSynth().clearEffectTails();
        source->setAllParameters (patch.data());
        source->setVisualizer (&v);
        v.setPatch (patch, sliderPosition);
        stage.show (shot.graph);

        for (auto* toggle : shot.toggles)
            click (v, toggle);

        renderMs (v, 300);     // the fast release of the last picture's notes ends
        Mouse::settle (30);

        for (size_t i = 0; i < shot.notes.size(); ++i)
        {
            source->addMidi (juce::MidiMessage::noteOn (1, shot.notes[i], (juce::uint8) 110));
            renderMs (v, i + 1 < shot.notes.size() ? 120 : shot.heldMs);
        }

        if (shot.releaseFirst)
        {
            for (auto note : shot.notes)
                source->addMidi (juce::MidiMessage::noteOff (1, note));

            renderMs (v, 100);
        }

        Mouse::settle (40);
        renderMs (v, 10);       // one more report on the freshly painted curve
        Mouse::settle (60);     // dots catch up with their targets
        const auto image = stage.snapshot();
        Screenshots::save (image, juce::String ("visualizer-") + shot.name);

        const auto graph = (shot.graph == 4 ? v.getFilterGraph() : shot.graph == 3 ? (juce::Component&) v.getLfoGraph()
                                                                                   : v.getEnvelope (shot.graph)).getBounds();
        EXPECT_GT (PixelProbes::inkPixels (image, graph, juce::Colour (0xff282c2f)), 150) << shot.name;

        for (auto note : shot.notes)
            source->addMidi (juce::MidiMessage::noteOff (1, note));

        renderMs (v, 20);
        source->setVisualizer (nullptr);
    }
}
