// One voice rendering 64-sample chunks at 48 kHz: items per second are samples per
// second, so dividing by 48000 gives the real-time factor of a single voice.

#include "engine/SynthVoice.h"
#include "patch/SynthParams.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr double rate = 48000.0;

    const OscillatorWavetables& oscillatorTables()
    {
        static const OscillatorWavetables tables;
        return tables;
    }

    const LfoWavetables& lfoTables()
    {
        static const LfoWavetables tables;
        return tables;
    }

    void renderVoice (benchmark::State& state, std::initializer_list<std::pair<int, float>> changes)
    {
        float monoBuffer[SynthVoice::maxChunk] {};
        SynthLFO monoLfo (lfoTables(), 6);
        SynthVoice voice (rate, 0, lfoTables(), oscillatorTables(), monoBuffer, monoLfo, nullptr);

        auto patch = SynthParams::defaultPatch();

        for (auto [index, value] : changes)
            patch[(size_t) index] = value;

        for (int i = 0; i < 56; ++i)
        {
            const auto value = ParamChange::toEngineUnits (i, SynthParams::sanitise (i, patch[(size_t) i]), 120.0);
            voice.parameterChanged (ParamChange::withValue (i, value), false);
        }

        juce::SynthesiserSound::Ptr sound (new SynthSound());
        voice.noteOn (60, sound.get(), 8192, false, 1.0f);

        float left[SynthVoice::maxChunk], right[SynthVoice::maxChunk];

        for (auto _ : state)
        {
            voice.renderChunk (left, right, SynthVoice::maxChunk);
            benchmark::DoNotOptimize (left);
        }

        state.SetItemsProcessed (state.iterations() * SynthVoice::maxChunk);
    }
}

static void BM_VoiceDefaultPatch (benchmark::State& state)
{
    renderVoice (state, {});
}
BENCHMARK (BM_VoiceDefaultPatch);

static void BM_VoiceHeavyPatch (benchmark::State& state)
{
    // Unison 4 with spread, all three oscillators, sync, ring, FM, noise, 24 dB filter
    // with envelope and resonance, own sample-and-hold LFO on the cutoff.
    renderVoice (state, { { 11, 0.5f }, { 12, 800.0f }, { 13, 0.0f }, { 14, -20.0f }, { 15, 1.0f }, { 16, 1.0f },
                          { 20, 0.4f }, { 21, 0.8f }, { 26, 0.5f }, { 36, 1.0f }, { 39, 6.0f }, { 42, 9.0f },
                          { 52, 1.0f }, { 53, 2.0f }, { 55, 0.7f } });
}
BENCHMARK (BM_VoiceHeavyPatch);

static void BM_BuildOscillatorWavetables (benchmark::State& state)
{
    for (auto _ : state)
    {
        OscillatorWavetables tables;
        benchmark::DoNotOptimize (tables.sawDown());
    }
}
BENCHMARK (BM_BuildOscillatorWavetables)->Unit (benchmark::kMillisecond);
