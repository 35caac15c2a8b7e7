#pragma once

#include "patch/SynthParams.h"
#include "scoring/ScoringContext.h"

#include <array>
#include <vector>

/** A scoring context without a window: the panel's detent lists as the panel builds them,
    control values that the owner sets, tempo 120 and no audio device. */
class HeadlessScoringContext : public ScoringContext
{
public:
    HeadlessScoringContext();

    float getParameterValue (int paramIndex) const override;
    DetentList getFixedValues (int paramIndex) const override;
    double getTempo() const override             { return tempo; }
    double getSampleRate() const override        { return sampleRate; }

    /** Replaces one slider's detents, as a lesson does when it shortens a list. */
    void setFixedValues (int paramIndex, std::vector<float> values);

    PatchValues values;          ///< what getParameterValue reports, by parameter index
    double tempo = 120.0;
    double sampleRate = 0.0;

private:
    std::array<std::vector<float>, SynthParams::numParams> fixedValues;
};
