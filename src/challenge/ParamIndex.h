#pragma once

/** Parameter indices by name, in the order of SynthParams::ids, so that the scorer's
    rules read like the parameters they test. */
#define KELVORA_PARAM_NAMES(X) \
    X(osc1On) X(osc2On) X(osc1Wave) X(osc2Wave) X(subWave) X(osc1Semi) X(osc2Semi) \
    X(osc1Fine) X(osc2Fine) X(osc1PW) X(osc2PW) X(oscMix) X(fm) X(subVol) X(noise) \
    X(sync) X(ring) X(start) X(filterType) X(key) X(cutoff) X(res) \
    X(aFilEnv) X(dFilEnv) X(sFilEnv) X(rFilEnv) X(fEnvAmt) \
    X(aAmpEnv) X(dAmpEnv) X(sAmpEnv) X(rAmpEnv) \
    X(aModEnv) X(dModEnv) X(mEnvAmt) X(mEnvDest) \
    X(lfoMono) X(lfoPoly) X(lfoTrig) X(lfoSync) X(lfoWave) X(lfoAmt) X(lfoRate) X(lfoDest) \
    X(mono) X(legato) X(poly) X(porta) X(mwDest) X(mwAmt) X(velDest) X(velAmt) X(pbRange) \
    X(unisonOn) X(unisonVoice) X(unisonDetune) X(unisonSpread) X(mainVol) X(voiceCount) \
    X(distAmt) X(phaserFeed) X(phaserMix) X(chorusRate) X(chorusMix) \
    X(delayTime) X(delayFeed) X(delaySpread) X(delayMix) X(reverbSize) X(reverbMix)

namespace ParamIndex
{
   #define KELVORA_PARAM_ENUM(name) name,
    enum : int { KELVORA_PARAM_NAMES (KELVORA_PARAM_ENUM) count };
   #undef KELVORA_PARAM_ENUM
}
