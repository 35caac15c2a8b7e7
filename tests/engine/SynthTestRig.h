#pragma once

// Offline rigs for the synthesiser and the audio source: a synthesiser on the shared
// tables with its own recording owner, and a whole audio source with a recording host.

#include "engine/MySynth.h"
#include "engine/PlayButtonHost.h"
#include "engine/SynthAudioSource.h"
#include "engine/SynthAudioSourceHost.h"
#include "EngineTestRig.h"
#include "support/SourceTree.h"

#include <vector>

namespace SynthTestRig
{
    /** Records the wheel moves and controllers the synthesiser reports, and gives a tempo. */
    struct Owner : EngineTestRig::RecordingOwner
    {
        double getTempo() override                                  { return tempo; }
        void setWheelValue (const juce::String& name, int value) override { wheels.push_back ({ name, value }); }
        void handleMidiController (int controller, int value) override   { controllers.push_back ({ controller, value }); }
        void setOutputLevels (float l, float r) override            { levels.push_back ({ l, r }); }
        void visualizerNoteStarted (int note) override              { notesStarted.push_back (note); }
        void visualizerVoiceRemoved (int voice) override            { voicesRemoved.push_back (voice); }

        double tempo = 120.0;
        std::vector<int> notesStarted, voicesRemoved;
        std::vector<std::pair<juce::String, int>> wheels;
        std::vector<std::pair<int, int>> controllers;
        std::vector<std::pair<float, float>> levels;
    };

    /** A synthesiser with four voices and the default patch, played by calling its MIDI
        handling directly and rendered in blocks, as the audio block does. */
    class SynthRig
    {
    public:
        explicit SynthRig (double rate = 44100.0)
            : sampleRate (rate), synth (owner, EngineTestRig::oscillatorTables())
        {
            for (int i = 0; i < 4; ++i)
                synth.addSynthVoice (i);

            synth.setCurrentPlaybackSampleRate (rate);
            synth.setClock ([this] { return nowMs; });
            applyPatch (SynthParams::defaultPatch());
        }

        /** Queues control values and applies them, as the next block would. */
        void set (int index, float controlValue)           { synth.setParameter (index, controlValue); settle(); }
        void set (std::initializer_list<std::pair<int, float>> values)
        {
            for (auto [index, value] : values)
                synth.setParameter (index, value);

            settle();
        }

        void applyPatch (const PatchValues& patch)        { synth.setAllParameters (patch); settle(); }

        /** Applies queued changes until none is pending. */
        void settle()
        {
            for (int pass = 0; pass < 8; ++pass)
                synth.applyParameterChanges();
        }

        void midi (const juce::MidiMessage& m)             { synth.handleMidiEvent (m); }
        void noteOn (int note, int velocity = 100, int channel = 1)  { midi (juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity)); }
        void noteOff (int note, int channel = 1)           { midi (juce::MidiMessage::noteOff (channel, note)); }
        void controller (int number, int value, int channel = 1) { midi (juce::MidiMessage::controllerEvent (channel, number, value)); }

        /** Renders n samples in blocks of `block` (no MIDI inside); the right channel too when asked. */
        std::vector<float> render (int n, std::vector<float>* right = nullptr, int block = 512)
        {
            std::vector<float> l, r;
            juce::AudioBuffer<float> buffer (2, block);
            juce::MidiBuffer none;

            for (int done = 0; done < n; done += block)
            {
                const auto count = std::min (block, n - done);
                buffer.clear();
                synth.renderBlock (buffer, 0, count, none);
                l.insert (l.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + count);
                r.insert (r.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + count);
            }

            if (right != nullptr)
                *right = std::move (r);

            return l;
        }

        SynthVoice& voice (int position)                    { return *synth.getSynthVoice (position); }

        const double sampleRate;
        double nowMs = 1000.0;
        Owner owner;
        MySynth synth;
    };

    /** A host that records what the source tells it; it also is its own play button. */
    struct Host : SynthAudioSourceHost, PlayButtonHost
    {
        ~Host() override                                            { deleteAudioSource(); }

        double getDeviceSampleRate() override                       { return deviceRate; }
        juce::MidiKeyboardState* getKeyboardState() override        { return &keyboard; }
        PlayButtonHost* getPlayButtonHost() override                { return this; }
        void setPlayButtonState (int state) override                { playButtonStates.push_back (state); }
        void setWheelValue (const juce::String& name, int value) override { wheels.push_back ({ name, value }); }
        void handleMidiController (int controller, int value) override   { controllers.push_back ({ controller, value }); }
        void setOutputLevels (float l, float r) override            { levels.push_back ({ l, r }); }

        double deviceRate = 44100.0;
        juce::MidiKeyboardState keyboard;
        std::vector<int> playButtonStates;
        std::vector<std::pair<juce::String, int>> wheels;
        std::vector<std::pair<int, int>> controllers;
        std::vector<std::pair<float, float>> levels;
    };

    /** Runs the message loop until the condition holds (or a few seconds have passed). */
    template <typename Condition>
    bool dispatchUntil (Condition&& condition, int timeoutMs = 5000)
    {
        const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! condition() && juce::Time::getMillisecondCounter() < until)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        return condition();
    }

    /** The committed click sample. */
    inline juce::File woodblockFile()
    {
        return SourceTree::content().getChildFile ("shared/Audio/Woodblock.wav");
    }

    /** A whole audio source built as the loader builds it, enabled and with the default
        patch, rendered in blocks into a buffer of `channels` channels. */
    class SourceRig
    {
    public:
        explicit SourceRig (double rate = 44100.0, const juce::File& click = woodblockFile(), bool withHost = true)
            : source (SynthAudioSource::create (rate, withHost ? &host : nullptr, click))
        {
            source->setSynthEnabled (true);
            source->setAllParameters (SynthParams::defaultPatch().data());
        }

        ~SourceRig()
        {
            source.reset();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }

        MySynth& synth()                                    { return source->getSynth(); }

        /** Renders n samples in blocks of `block`; returns the left channel (and the right). */
        std::vector<float> render (int n, std::vector<float>* right = nullptr, int block = 512, int channels = 2)
        {
            std::vector<float> l, r;
            juce::AudioBuffer<float> buffer (channels, block);

            for (int done = 0; done < n; done += block)
            {
                const auto count = std::min (block, n - done);
                source->getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, count));
                l.insert (l.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + count);

                if (channels > 1)
                    r.insert (r.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + count);
            }

            if (right != nullptr)
                *right = std::move (r);

            return l;
        }

        /** A MIDI event the synthesiser handled, at its sample since `since`. */
        struct Event
        {
            juce::int64 sample;
            int status, data1, data2;
        };

        /** Renders n samples in blocks, recording every event the synthesiser handles. */
        std::vector<Event> renderEvents (int n, int block = 512, std::vector<float>* left = nullptr)
        {
            std::vector<Event> events;
            juce::AudioBuffer<float> buffer (2, block);

            for (int done = 0; done < n; done += block)
            {
                const auto count = std::min (block, n - done);
                source->getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, count));
                const auto& trace = synth().getLastBlockTrace();

                for (int e = 0; e < trace.numEvents; ++e)
                {
                    const auto& t = trace.events[(size_t) e];
                    events.push_back ({ rendered + t.position, t.bytes[0], t.bytes[1], t.bytes[2] });
                }

                if (left != nullptr)
                    left->insert (left->end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + count);

                rendered += count;
            }

            return events;
        }

        juce::int64 rendered = 0;
        Host host;
        std::unique_ptr<SynthAudioSource> source;
    };

    /** Note-ons among recorded events, as (sample, note). */
    inline std::vector<std::pair<juce::int64, int>> noteOns (const std::vector<SourceRig::Event>& events)
    {
        std::vector<std::pair<juce::int64, int>> result;

        for (const auto& e : events)
            if ((e.status & 0xf0) == 0x90 && e.data2 > 0)
                result.push_back ({ e.sample, e.data1 });

        return result;
    }

    /** A WAV file of the given samples (32-bit float, so a 1 stays exactly 1). */
    inline void writeWav (const juce::File& file, const std::vector<std::vector<float>>& channels, double rate)
    {
        file.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate,
                                                                              (unsigned int) channels.size(), 32, {}, 0));
        juce::AudioBuffer<float> buffer ((int) channels.size(), (int) channels[0].size());

        for (size_t c = 0; c < channels.size(); ++c)
            buffer.copyFrom ((int) c, 0, channels[c].data(), (int) channels[c].size());

        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    /** A phrase file: tracks of (tick, message) at 960 ticks per quarter, written out as
        a standard MIDI file, read back and converted to seconds, as a screen loads one. */
    inline juce::MidiFile midiFile (const std::vector<std::vector<std::pair<int, juce::MidiMessage>>>& tracks)
    {
        juce::MidiFile written;
        written.setTicksPerQuarterNote (960);

        for (const auto& events : tracks)
        {
            juce::MidiMessageSequence track;

            for (auto [tick, message] : events)
            {
                message.setTimeStamp (tick);
                track.addEvent (message);
            }

            track.updateMatchedPairs();
            written.addTrack (track);
        }

        juce::MemoryOutputStream bytes;
        written.writeTo (bytes);

        juce::MidiFile file;
        juce::MemoryInputStream in (bytes.getData(), bytes.getDataSize(), false);
        file.readFrom (in);
        file.convertTimestampTicksToSeconds();
        return file;
    }
}
