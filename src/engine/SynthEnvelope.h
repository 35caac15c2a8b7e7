#pragma once

#include "engine/ParamChange.h"

class SynthOwner;

/** Attack, decay, sustain and release with exponential segments, one multiplication per
    sample. Kind 0 is a voice's amp envelope, 1 its filter envelope, 2 its modulation
    envelope (which has no sustain: it ends after its decay). */
class SynthEnvelope
{
public:
    enum Kind { amp = 0, filter = 1, modulation = 2 };
    enum Stage { attack = 0, decay = 1, sustain = 2, release = 3 };

    static constexpr double maximumLength = 441000.0;   // samples
    static constexpr double minimumRelease = 100.0;     // samples
    static constexpr int quickReleaseLength = 700;      // samples

    SynthEnvelope (int kind, int voiceIndex, SynthOwner* owner = nullptr);

    /** Takes the rate and recomputes the attack, decay and release lengths. */
    void setSampleRate (double sampleRate) noexcept;

    /** Attack, decay, sustain or release, by the record's parameter index. */
    void parameterChanged (const ParamChange& change, bool ramp) noexcept;

    void noteOn (float velocity) noexcept;
    void noteOff() noexcept;

    /** A 700-sample fade from the present level (voice stealing, fast release of all). */
    void startQuickRelease() noexcept;

    /** Writes n values; returns true while the envelope has not finished. */
    bool render (float* buffer, int n) noexcept;

    /** Velocity x amount (-1 to 1) lengthens (towards 441000 samples) or shortens the
        decay (VelocityDest::filterEnvDecay) or the attack (VelocityDest::ampEnvAttack). */
    void applyVelocityToTime (float d, int destination) noexcept;

    /** Whether velocity's offset applies to the attack or the decay length. */
    void setAttackUsesVelocity (bool on) noexcept   { attackUsesVelocity = on; }
    void setDecayUsesVelocity (bool on) noexcept    { decayUsesVelocity = on; }

    /** The release curve back to its normal shape (a voice ends or its deferred note starts). */
    void resetReleaseCurve() noexcept               { releaseCurve = 0.01; }

    void updateAttack() noexcept;
    void updateDecay() noexcept;
    void updateSustain() noexcept;
    void updateRelease() noexcept;

    int getStage() const noexcept                   { return stage; }
    bool isFinished() const noexcept                { return finished; }
    bool hasRenderedSinceStart() const noexcept     { return renderedSinceStart; }
    bool isQuickRelease() const noexcept            { return quickRelease; }
    float getLastOutput() const noexcept            { return (float) lastOutput; }
    double getSustainLevel() const noexcept         { return sustainLevel; }
    double getAttackLength() const noexcept         { return attackLength; }
    double getDecayLength() const noexcept          { return decayLength; }
    double getReleaseLength() const noexcept        { return releaseLength; }

private:
    double lengthWithVelocity (double base, bool usesVelocity) const noexcept;
    double samplesFor (double ms) const noexcept;
    static double attackCoefficient (double curve, double exponent) noexcept;
    static double fallCoefficient (double curve, double length) noexcept;
    void beginDecay() noexcept;
    void reportProgress (bool releaseEnded) noexcept;

    const int kind, voiceIndex;
    SynthOwner* const owner;

    int stage = attack, stageBeforeRelease = attack, samplesLeft = 0;
    double attackMs = 0.0, decayMs = 0.0, releaseMs = 0.0;
    double attackLength = 0.0, decayLength = 0.0, attackBase = 0.0, decayBase = 0.0;
    double releaseLength = minimumRelease, rawReleaseLength = 0.0;
    double sustainLevel = 0.0, oneMinusSustain = 1.0;
    double attackCurve = 2.0, decayCurve = 0.01, releaseCurve = 0.01;
    double x = 0.0, savedX = 0.0;
    double attackK = 1.0, decayK = 0.0, releaseK = 0.0;
    double releaseStartLevel = 0.0, lastOutput = 0.0;

    float velocityAmount = 0.0f, velocityOffset = 0.0f;
    bool attackUsesVelocity = false, decayUsesVelocity = false;
    float progressScale = 1.0f;
    bool quickRelease = false, finished = false, renderedSinceStart = false;
    ParamChange sustainRamp;
    double sampleRate = 44100.0;
};
