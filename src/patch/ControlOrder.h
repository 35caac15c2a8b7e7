#pragma once

#include "patch/ParamIndex.h"

#include <array>

/** The synth panel's controls in the order the panel lists them: all sliders,
    then all combo boxes, then all toggles. Saving, loading and judging a patch
    walk the controls in this order; the panel builds its lists from it.
    osc1Semi has no control and appears in none of the lists. */
namespace ControlOrder
{
    inline constexpr std::array<int, 43> sliders {
        ParamIndex::osc1Fine,
        ParamIndex::osc1PW,
        ParamIndex::osc2Fine,
        ParamIndex::osc2Semi,
        ParamIndex::osc2PW,
        ParamIndex::oscMix,
        ParamIndex::subVol,
        ParamIndex::noise,
        ParamIndex::fm,
        ParamIndex::key,
        ParamIndex::cutoff,
        ParamIndex::res,
        ParamIndex::fEnvAmt,
        ParamIndex::aFilEnv,
        ParamIndex::dFilEnv,
        ParamIndex::sFilEnv,
        ParamIndex::rFilEnv,
        ParamIndex::aAmpEnv,
        ParamIndex::dAmpEnv,
        ParamIndex::sAmpEnv,
        ParamIndex::rAmpEnv,
        ParamIndex::aModEnv,
        ParamIndex::dModEnv,
        ParamIndex::mEnvAmt,
        ParamIndex::lfoRate,
        ParamIndex::lfoAmt,
        ParamIndex::mainVol,
        ParamIndex::porta,
        ParamIndex::velAmt,
        ParamIndex::mwAmt,
        ParamIndex::unisonSpread,
        ParamIndex::unisonDetune,
        ParamIndex::distAmt,
        ParamIndex::chorusMix,
        ParamIndex::chorusRate,
        ParamIndex::phaserMix,
        ParamIndex::phaserFeed,
        ParamIndex::delayMix,
        ParamIndex::delayTime,
        ParamIndex::delayFeed,
        ParamIndex::delaySpread,
        ParamIndex::reverbMix,
        ParamIndex::reverbSize,
    };

    inline constexpr std::array<int, 12> comboBoxes {
        ParamIndex::osc1Wave,
        ParamIndex::osc2Wave,
        ParamIndex::subWave,
        ParamIndex::filterType,
        ParamIndex::mEnvDest,
        ParamIndex::lfoWave,
        ParamIndex::lfoDest,
        ParamIndex::voiceCount,
        ParamIndex::unisonVoice,
        ParamIndex::mwDest,
        ParamIndex::velDest,
        ParamIndex::pbRange,
    };

    inline constexpr std::array<int, 13> buttons {
        ParamIndex::osc1On,
        ParamIndex::osc2On,
        ParamIndex::ring,
        ParamIndex::sync,
        ParamIndex::start,
        ParamIndex::lfoMono,
        ParamIndex::lfoPoly,
        ParamIndex::lfoTrig,
        ParamIndex::lfoSync,
        ParamIndex::unisonOn,
        ParamIndex::mono,
        ParamIndex::legato,
        ParamIndex::poly,
    };
}
