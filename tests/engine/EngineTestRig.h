#pragma once

// A headless voice for tests: shared tables, a mono LFO, patch values entering the way
// the synthesiser hands them on (sanitised, converted, one change record each), and
// offline rendering in chunks of at most 64 samples.

#include "engine/ParamChange.h"
#include "engine/SynthOwner.h"
#include "engine/SynthVoice.h"
#include "engine/Wavetables.h"
#include "patch/SynthParams.h"

#include <memory>
#include <vector>

namespace EngineTestRig
{
    /** Built once per test process: building them takes a moment. */
    inline const OscillatorWavetables& oscillatorTables()
    {
        static const OscillatorWavetables tables;
        return tables;
    }

    inline const LfoWavetables& lfoTables()
    {
        static const LfoWavetables tables;
        return tables;
    }

    /** A change record carrying an engine value, applied at once. */
    inline ParamChange change (int index, float engineValue)
    {
        return ParamChange::withValue (index, engineValue);
    }

    /** A change record for a control value (the panel's units) at a tempo. */
    inline ParamChange controlChange (int index, float controlValue, double tempo = 120.0)
    {
        const auto safe = SynthParams::sanitise (index, controlValue);
        return ParamChange::withValue (index, ParamChange::toEngineUnits (index, safe, tempo));
    }

    /** Counts what the engine reports, for tests that check the visualizer hand-over. */
    struct RecordingOwner : SynthOwner
    {
        void setParameter (int, float) override {}
        void applyParameterChanges() override {}
        double getTempo() override { return 120.0; }
        void setWheelValue (const juce::String&, int) override {}
        void handleMidiController (int, int) override {}
        void releaseAllVoicesFast() override {}
        void restartAudioDevice() override {}
        void setAllParameters (const float*) override {}
        void setLfoCyclesPerBeat (float) override {}
        void setKeyboardVelocityColours (bool) override {}
        void setOutputLevels (float, float) override {}
        void setVisualizer (VisualizerEndpoint*) override {}
        bool isPlaying() override { return false; }
        bool isVisualizerActive() override { return active; }

        void visualizerEnvelopeNoteOn (int envelope, int, float) override       { ++envelopeNoteOns[envelope & 3]; }
        void visualizerTrackEnvelope (int envelope, int, int stage, float progress, float, bool ended) override
        {
            ++tracks;
            lastStage[envelope & 3] = stage;
            lastProgress[envelope & 3] = progress;
            releaseEnds[envelope & 3] += ended ? 1 : 0;
        }
        void visualizerSetLevelAtRelease (int, float level) override            { levelAtRelease = level; }
        void visualizerVoiceStolen (int voice) override                         { stolenVoice = voice; }
        void visualizerFilterCutoff (int, float rest, float current) override   { ++cutoffReports; restCutoff = rest; currentCutoff = current; }
        void visualizerFilterResonance (int, float r) override                  { resonance = r; }
        void visualizerLfoPhase (int voice, float phase, float, float) override { lfoVoice = voice; lfoPhase = phase; ++lfoReports; }
        void visualizerLfoAmount (float amount) override                        { lfoAmount = amount; }

        bool active = true;
        int envelopeNoteOns[4] {}, tracks = 0, lastStage[4] {}, releaseEnds[4] {};
        float lastProgress[4] {};
        float levelAtRelease = -1.0f, restCutoff = -1.0f, currentCutoff = -1.0f, resonance = -1.0f;
        float lfoPhase = -1.0f, lfoAmount = -1.0f;
        int stolenVoice = -1, cutoffReports = 0, lfoVoice = -1, lfoReports = 0;
    };

    /** One voice with the synthesiser's shared mono LFO around it. */
    class VoiceRig
    {
    public:
        explicit VoiceRig (double rate = 44100.0, SynthOwner* owner = nullptr, int voiceIndex = 0)
            : sampleRate (rate),
              monoLfo (lfoTables(), 6, owner),
              voice (rate, voiceIndex, lfoTables(), oscillatorTables(), monoLfoBuffer, monoLfo, owner)
        {
            monoLfo.setSampleRate (rate);
            applyPatch (SynthParams::defaultPatch());
        }

        /** One control value, as the synthesiser passes it on (ramped when asked and playing). */
        void set (int index, float controlValue, bool ramp = false)
        {
            auto record = controlChange (index, controlValue, tempo);
            record.ramp = ramp;

            if (index < 56)
                voice.parameterChanged (record, ramp);

            // The synthesiser's own rules for the shared mono LFO.
            switch (index)
            {
                case 35: if (record.current != 0.0f) lfoMode = 0; break;
                case 36: if (record.current != 0.0f) lfoMode = 1; break;
                case 39: case 41: monoLfo.parameterChanged (record, false); break;
                case 40: monoLfo.parameterChanged (record, ramp); break;
                case 42: lfoDestination = (int) record.current; break;
                default: break;
            }

            if (index == 41)
            {
                monoLfo.setCyclesPerBeat (ParamChange::lfoCyclesPerBeat (controlValue));
                voice.getOwnLfo().setCyclesPerBeat (ParamChange::lfoCyclesPerBeat (controlValue));
            }
        }

        void applyPatch (const PatchValues& patch)
        {
            for (int i = 0; i < SynthParams::numParams; ++i)
                set (i, patch[(size_t) i]);
        }

        void noteOn (int midiNote, float velocity = 1.0f, bool legato = false)
        {
            voice.noteOn (midiNote, sound.get(), 8192, legato, velocity);
            voice.setCurrentNote (midiNote);
            voice.setSound (sound.get());
            voice.setKeyDown (true);
        }

        void noteOff()      { voice.noteOff (true, false); }

        /** Renders into preallocated buffers (no allocation), in chunks of `chunk`. */
        void renderInto (float* left, float* right, int numSamples, int chunk = SynthVoice::maxChunk)
        {
            for (int start = 0; start < numSamples; start += chunk)
            {
                const auto n = std::min (chunk, numSamples - start);
                std::fill (left + start, left + start + n, 0.0f);
                std::fill (right + start, right + start + n, 0.0f);

                if (lfoMode == 0 && lfoDestination != 1)
                    monoLfo.render (monoLfoBuffer, n);
                else
                    monoLfo.skip (n);

                voice.renderChunk (left + start, right + start, n);
            }
        }

        /** Renders the left channel (and the right one when asked). */
        std::vector<float> render (int numSamples, std::vector<float>* rightOut = nullptr)
        {
            std::vector<float> l ((size_t) numSamples), r ((size_t) numSamples);
            renderInto (l.data(), r.data(), numSamples);

            if (rightOut != nullptr)
                *rightOut = std::move (r);

            return l;
        }

        /** Renders until the voice is free or `limit` samples have passed; returns the count. */
        int renderUntilFree (int limit)
        {
            float l[SynthVoice::maxChunk], r[SynthVoice::maxChunk];
            int rendered = 0;

            while (voice.isPlaying() && rendered < limit)
            {
                renderInto (l, r, SynthVoice::maxChunk);
                rendered += SynthVoice::maxChunk;
            }

            return rendered;
        }

        const double sampleRate;
        double tempo = 120.0;
        int lfoMode = 0, lfoDestination = 1;
        float monoLfoBuffer[SynthVoice::maxChunk] {};
        SynthLFO monoLfo;
        SynthVoice voice;
        juce::SynthesiserSound::Ptr sound { new SynthSound() };
    };
}
