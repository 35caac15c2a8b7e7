#pragma once

#include <array>

/** The synth panel's controls in the order the panel lists them: all sliders,
    then all combo boxes, then all toggles. Saving, loading and judging a patch
    walk the controls in this order; the panel builds its lists from it.
    osc1Semi (index 5) has no control and appears in none of the lists. */
namespace ControlOrder
{
    inline constexpr std::array<int, 43> sliders {
        7,  // osc1Fine
        9,  // osc1PW
        8,  // osc2Fine
        6,  // osc2Semi
        10, // osc2PW
        11, // oscMix
        13, // subVol
        14, // noise
        12, // fm
        19, // key
        20, // cutoff
        21, // res
        26, // fEnvAmt
        22, // aFilEnv
        23, // dFilEnv
        24, // sFilEnv
        25, // rFilEnv
        27, // aAmpEnv
        28, // dAmpEnv
        29, // sAmpEnv
        30, // rAmpEnv
        31, // aModEnv
        32, // dModEnv
        33, // mEnvAmt
        41, // lfoRate
        40, // lfoAmt
        56, // mainVol
        46, // porta
        50, // velAmt
        48, // mwAmt
        55, // unisonSpread
        54, // unisonDetune
        58, // distAmt
        62, // chorusMix
        61, // chorusRate
        60, // phaserMix
        59, // phaserFeed
        66, // delayMix
        63, // delayTime
        64, // delayFeed
        65, // delaySpread
        68, // reverbMix
        67, // reverbSize
    };

    inline constexpr std::array<int, 12> comboBoxes {
        2,  // osc1Wave
        3,  // osc2Wave
        4,  // subWave
        18, // filterType
        34, // mEnvDest
        39, // lfoWave
        42, // lfoDest
        57, // voiceCount
        53, // unisonVoice
        47, // mwDest
        49, // velDest
        51, // pbRange
    };

    inline constexpr std::array<int, 13> buttons {
        0,  // osc1On
        1,  // osc2On
        16, // ring
        15, // sync
        17, // start
        35, // lfoMono
        36, // lfoPoly
        37, // lfoTrig
        38, // lfoSync
        52, // unisonOn
        43, // mono
        44, // legato
        45, // poly
    };
}
