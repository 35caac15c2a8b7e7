#include "patch/SynthParams.h"
#include "patch/ParamIndex.h"

#include <cmath>

const std::array<juce::String, SynthParams::numParams> SynthParams::ids {
    "osc1On", "osc2On", "osc1Wave", "osc2Wave", "subWave", "osc1Semi", "osc2Semi",
    "osc1Fine", "osc2Fine", "osc1PW", "osc2PW", "oscMix", "fm", "subVol", "noise",
    "sync", "ring", "start", "filterType", "key", "cutoff", "res",
    "aFilEnv", "dFilEnv", "sFilEnv", "rFilEnv", "fEnvAmt",
    "aAmpEnv", "dAmpEnv", "sAmpEnv", "rAmpEnv",
    "aModEnv", "dModEnv", "mEnvAmt", "mEnvDest",
    "lfoMono", "lfoPoly", "lfoTrig", "lfoSync", "lfoWave", "lfoAmt", "lfoRate", "lfoDest",
    "mono", "legato", "poly", "porta", "mwDest", "mwAmt", "velDest", "velAmt", "pbRange",
    "unisonOn", "unisonVoice", "unisonDetune", "unisonSpread", "mainVol", "voiceCount",
    "distAmt", "phaserFeed", "phaserMix", "chorusRate", "chorusMix",
    "delayTime", "delayFeed", "delaySpread", "delayMix", "reverbSize", "reverbMix"
};

// { min, max, step x 10,000,000, default }
const std::array<SynthParams::Range, SynthParams::numParams> SynthParams::ranges {{
    { 0.0f, 1.0f, 0.0f, 1.0f },                 //  0 osc1On
    { 0.0f, 1.0f, 0.0f, 1.0f },                 //  1 osc2On
    { 1.0f, 5.0f, 0.0f, 1.0f },                 //  2 osc1Wave
    { 1.0f, 5.0f, 0.0f, 1.0f },                 //  3 osc2Wave
    { 2.0f, 4.0f, 0.0f, 2.0f },                 //  4 subWave
    { 0.0f, 36.0f, 10000000.0f, 0.0f },         //  5 osc1Semi
    { 0.0f, 36.0f, 10000000.0f, 0.0f },         //  6 osc2Semi
    { -30.0f, 30.0f, 10000000.0f, 0.0f },       //  7 osc1Fine
    { -30.0f, 30.0f, 10000000.0f, 0.0f },       //  8 osc2Fine
    { 0.12f, 0.5f, 100000.0f, 0.5f },           //  9 osc1PW
    { 0.12f, 0.5f, 100000.0f, 0.5f },           // 10 osc2PW
    { 0.0f, 1.0f, 100000.0f, 0.0f },            // 11 oscMix
    { 0.0f, 1700.0f, 10000000.0f, 0.0f },       // 12 fm
    { -82.0f, 6.0f, 500000.0f, -82.0f },        // 13 subVol
    { -82.0f, 6.0f, 500000.0f, -82.0f },        // 14 noise
    { 0.0f, 1.0f, 0.0f, 0.0f },                 // 15 sync
    { 0.0f, 1.0f, 0.0f, 0.0f },                 // 16 ring
    { 0.0f, 1.0f, 0.0f, 1.0f },                 // 17 start
    { 1.0f, 4.0f, 0.0f, 1.0f },                 // 18 filterType
    { 0.0f, 1.0f, 100000.0f, 0.0f },            // 19 key
    { 0.0f, 0.96f, 10000.0f, 0.96f },           // 20 cutoff
    { 0.0f, 0.951f, 10000.0f, 0.0f },           // 21 res
    { 0.0f, 10000.0f, 100000.0f, 0.0f },        // 22 aFilEnv
    { 0.0f, 10000.0f, 100000.0f, 1890.0f },     // 23 dFilEnv
    { 0.0f, 1.0f, 10000.0f, 1.0f },             // 24 sFilEnv
    { 0.0f, 10000.0f, 100000.0f, 10000.0f },    // 25 rFilEnv
    { 0.0f, 1.0f, 10000.0f, 0.0f },             // 26 fEnvAmt
    { 0.0f, 10000.0f, 100000.0f, 0.0f },        // 27 aAmpEnv
    { 0.0f, 10000.0f, 100000.0f, 1890.0f },     // 28 dAmpEnv
    { 0.0f, 1.0f, 10000.0f, 1.0f },             // 29 sAmpEnv
    { 0.0f, 10000.0f, 100000.0f, 15.0f },       // 30 rAmpEnv
    { 0.0f, 10000.0f, 100000.0f, 0.0f },        // 31 aModEnv
    { 0.0f, 10000.0f, 100000.0f, 0.0f },        // 32 dModEnv
    { 0.0f, 1.0f, 100000.0f, 0.5f },            // 33 mEnvAmt
    { 1.0f, 5.0f, 0.0f, 1.0f },                 // 34 mEnvDest
    { 0.0f, 1.0f, 0.0f, 1.0f },                 // 35 lfoMono
    { 0.0f, 1.0f, 0.0f, 0.0f },                 // 36 lfoPoly
    { 0.0f, 1.0f, 0.0f, 1.0f },                 // 37 lfoTrig
    { 0.0f, 1.0f, 0.0f, 1.0f },                 // 38 lfoSync
    { 2.0f, 6.0f, 0.0f, 2.0f },                 // 39 lfoWave
    { 0.0f, 1.0f, 1000.0f, 1.0f },              // 40 lfoAmt
    { 0.0f, 5.0f, 10000000.0f, 1.0f },          // 41 lfoRate
    { 1.0f, 10.0f, 0.0f, 1.0f },                // 42 lfoDest
    { 0.0f, 1.0f, 0.0f, 1.0f },                 // 43 mono
    { 0.0f, 1.0f, 0.0f, 0.0f },                 // 44 legato
    { 0.0f, 1.0f, 0.0f, 0.0f },                 // 45 poly
    { 0.0f, 300.0f, 10000000.0f, 0.0f },        // 46 porta
    { 1.0f, 5.0f, 0.0f, 1.0f },                 // 47 mwDest
    { 0.0f, 1.0f, 100000.0f, 0.0f },            // 48 mwAmt
    { 1.0f, 4.0f, 0.0f, 1.0f },                 // 49 velDest
    { 0.0f, 1.0f, 100000.0f, 0.0f },            // 50 velAmt
    { 1.0f, 25.0f, 0.0f, 3.0f },                // 51 pbRange
    { 0.0f, 1.0f, 0.0f, 0.0f },                 // 52 unisonOn
    { 1.0f, 2.0f, 0.0f, 1.0f },                 // 53 unisonVoice
    { 0.001f, 0.6f, 10000.0f, 0.09f },          // 54 unisonDetune
    { 0.0f, 1.0f, 100000.0f, 0.0f },            // 55 unisonSpread
    { -82.0f, 6.0f, 500000.0f, -2.0f },         // 56 mainVol
    { 1.0f, 6.0f, 0.0f, 1.0f },                 // 57 voiceCount
    { 0.0f, 50.0f, 1.0f, 0.0f },                // 58 distAmt
    { 0.0f, 0.95f, 10000.0f, 0.8f },            // 59 phaserFeed
    { 0.0f, 1.0f, 100000.0f, 0.0f },            // 60 phaserMix
    { 0.0f, 7.0f, 10000.0f, 1.0f },             // 61 chorusRate
    { 0.0f, 1.0f, 100000.0f, 0.0f },            // 62 chorusMix
    { 0.0f, 5.0f, 10000000.0f, 2.0f },          // 63 delayTime
    { 0.0f, 1.0f, 100000.0f, 0.5f },            // 64 delayFeed
    { 0.0f, 100.0f, 1000000.0f, 0.0f },         // 65 delaySpread
    { 0.0f, 1.0f, 100000.0f, 0.0f },            // 66 delayMix
    { 0.0f, 1.0f, 100000.0f, 0.5f },            // 67 reverbSize
    { 0.0f, 1.0f, 100000.0f, 0.0f },            // 68 reverbMix
}};

namespace
{
    namespace P = ParamIndex;

    constexpr int buttonIndexes[] = { P::osc1On, P::osc2On, P::sync, P::ring, P::start, P::lfoMono, P::lfoPoly,
                                      P::lfoTrig, P::lfoSync, P::mono, P::legato, P::poly, P::unisonOn };
    constexpr int comboIndexes[]  = { P::osc1Wave, P::osc2Wave, P::subWave, P::filterType, P::mEnvDest, P::lfoWave,
                                      P::lfoDest, P::mwDest, P::velDest, P::pbRange, P::unisonVoice, P::voiceCount };

    template <size_t N>
    constexpr bool contains (const int (&list)[N], int index)
    {
        for (auto i : list)
            if (i == index)
                return true;

        return false;
    }
}

int SynthParams::indexFromId (const juce::String& id)
{
    for (int i = 0; i < numParams; ++i)
        if (ids[(size_t) i] == id)
            return i;

    return 0;
}

bool SynthParams::isKnownId (const juce::String& id)
{
    return std::find (ids.begin(), ids.end(), id) != ids.end();
}

SynthParams::Kind SynthParams::kindOf (int index) noexcept
{
    if (index < 0 || index >= numParams)
        return Kind::none;

    if (contains (buttonIndexes, index))
        return Kind::button;

    if (contains (comboIndexes, index))
        return Kind::comboBox;

    return Kind::slider;
}

juce::String SynthParams::controlTypeFor (int index)
{
    switch (kindOf (index))
    {
        case Kind::button:   return "button";
        case Kind::comboBox: return "comboBox";
        case Kind::slider:   return "slider";
        case Kind::none:     break;
    }

    return {};
}

PatchValues SynthParams::defaultPatch()
{
    PatchValues values {};

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = ranges[i].defaultValue;

    return values;
}

float SynthParams::sanitise (int index, float value) noexcept
{
    if (index < 0 || index >= numParams)
        return 0.0f;

    const auto& range = ranges[(size_t) index];

    if (! std::isfinite (value))
        return range.defaultValue;

    value = juce::jlimit (range.minimum, range.maximum, value);

    if (kindOf (index) != Kind::slider)
        value = std::floor (value);

    return value;
}

PatchValues SynthParams::sanitisePatch (const PatchValues& values) noexcept
{
    PatchValues result;

    for (int i = 0; i < numParams; ++i)
        result[(size_t) i] = sanitise (i, values[(size_t) i]);

    return result;
}
