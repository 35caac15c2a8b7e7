#pragma once

#include "patch/SynthParams.h"

/** Parameter indices by name, in the order of SynthParams::ids, so that code about
    particular parameters reads like the sound it describes. */
namespace ParamIndex
{
    enum : int
    {
        osc1On, osc2On, osc1Wave, osc2Wave, subWave, osc1Semi, osc2Semi,
        osc1Fine, osc2Fine, osc1PW, osc2PW, oscMix, fm, subVol, noise,
        sync, ring, start, filterType, key, cutoff, res,
        aFilEnv, dFilEnv, sFilEnv, rFilEnv, fEnvAmt,
        aAmpEnv, dAmpEnv, sAmpEnv, rAmpEnv,
        aModEnv, dModEnv, mEnvAmt, mEnvDest,
        lfoMono, lfoPoly, lfoTrig, lfoSync, lfoWave, lfoAmt, lfoRate, lfoDest,
        mono, legato, poly, porta, mwDest, mwAmt, velDest, velAmt, pbRange,
        unisonOn, unisonVoice, unisonDetune, unisonSpread, mainVol, voiceCount,
        distAmt, phaserFeed, phaserMix, chorusRate, chorusMix,
        delayTime, delayFeed, delaySpread, delayMix, reverbSize, reverbMix,
        count
    };

    static_assert (count == SynthParams::numParams, "one name per parameter");
}
