#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

class MySynth;

/** The click sample: the first length + 4 samples of a file (at most 10 seconds, at
    most two channels), playable on every note, its own pitch at note 74. */
class MetronomeSound : public juce::SynthesiserSound
{
public:
    static constexpr int rootNote = 74;
    static constexpr double maximumSeconds = 10.0;

    /** Reads the sample; a file without a positive rate or without samples gives a
        sound without data, whose clicks are silent. */
    explicit MetronomeSound (juce::AudioFormatReader& source);

    bool appliesToNote (int note) override          { return juce::isPositiveAndBelow (note, 128); }
    bool appliesToChannel (int) override            { return true; }

    const juce::String name { "woodblock" };
    const juce::AudioBuffer<float>* getData() const noexcept { return length > 0 ? &data : nullptr; }
    int getLength() const noexcept                  { return length; }
    double getSourceSampleRate() const noexcept     { return sourceSampleRate; }
    int getAttackSamples() const noexcept           { return 0; }
    int getReleaseSamples() const noexcept          { return 0; }

private:
    juce::AudioBuffer<float> data;
    double sourceSampleRate = 0.0;
    int length = 0;
};

/** Plays the click once per note-on at the velocity times its gain; the next click
    takes the voice over from the start. */
class MetronomeVoice : public juce::SynthesiserVoice
{
public:
    explicit MetronomeVoice (float initialGain = 0.4f) : gain (initialGain) {}

    bool canPlaySound (juce::SynthesiserSound* s) override  { return dynamic_cast<MetronomeSound*> (s) != nullptr; }
    void startNote (int note, float velocity, juce::SynthesiserSound*, int pitchWheel) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& out, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    /** The click's level; the quiz screen sets it per question (any thread). */
    void setGain (float newGain) noexcept           { gain.store (newGain); }
    float getGain() const noexcept                  { return gain.load(); }
    double getPitchRatio() const noexcept           { return pitchRatio; }

private:
    double pitchRatio = 0.0, position = 0.0;
    float leftGain = 0.0f, rightGain = 0.0f;
    float level = 0.0f, attackStep = 0.0f, releaseStep = 0.0f;
    std::atomic<float> gain;
    bool inAttack = false, inRelease = false;
};

/** The woodblock click on every beat of a playing phrase. Also restarts the synthesiser's
    tempo-synced LFOs on the first click after an all-notes-off request.

    Rendering takes no lock: the audio block is the only thread that plays it, and the
    values other threads set (enabled, the voice's gain) are atomics. */
class Metronome : public juce::Synthesiser
{
public:
    static constexpr int clickNote = 74;

    /** Looks for the click file; without one (or unreadable) the metronome has no sound
        and its clicks are silent. Returns whether a sound was added. */
    bool loadClick (const juce::File& file);

    void setSynth (MySynth* s) noexcept             { synth = s; }

    /** Only while enabled do clicks sound (the screens' metronome switches). */
    void setEnabled (bool on) noexcept              { enabled.store (on); }
    bool isEnabled() const noexcept                 { return enabled.load(); }

    /** Set by the audio block when it serves an all-notes-off request. */
    void setLfoRephasePending() noexcept            { lfoRephasePending = true; }
    bool isLfoRephasePending() const noexcept       { return lfoRephasePending; }

    /** The standard note start when enabled, then the pending LFO re-phase. */
    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;

    /** Renders the clicks of a block into out, adding to what is there. */
    void renderClicks (juce::AudioBuffer<float>& out, const juce::MidiBuffer& clicks, int startSample, int numSamples);

    /** The click voice (the quiz screen sets its gain), or null before it is added. */
    MetronomeVoice* getClickVoice() const noexcept;

    /** The framework's lock over the voice list; the audio block never takes it. */
    const juce::CriticalSection& getLock() const noexcept   { return lock; }

private:
    std::atomic<bool> enabled { false };
    bool lfoRephasePending = false;
    MySynth* synth = nullptr;
};
