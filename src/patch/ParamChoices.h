#pragma once

#include "patch/ParamIndex.h"

/** The values of the list parameters by name: the combo-box item ids that patch files
    store, the panel offers and the engine compares. The numbers are the file format, so
    they never change; gaps are values the engine knows but the panel does not offer. */

/** osc1Wave, osc2Wave and subWave (the sub offers pulse and triangle). */
namespace OscWave
{
    enum : int { saw = 1, pulse = 2, triangle = 4, sine = 5 };
}

namespace FilterType
{
    enum : int
    {
        lowPass24 = 1,   ///< two stages in series; the panel's "LOW PASS"
        lowPass12 = 2,
        highPass  = 3,
        bandPass  = 4
    };
}

/** lfoWave; the id is also the LFO table's number (0 is the silent table). */
namespace LfoWave
{
    enum : int { silent = 0, sine = 1, triangle = 2, sawDown = 3, sawUp = 4, pulse = 5, sampleAndHold = 6 };
}

/** lfoDest. */
namespace LfoDest
{
    enum : int
    {
        off = 1, pitch = 2, pitchOsc1 = 3, pitchOsc2 = 4,
        pulseWidth = 5, pulseWidthOsc1 = 6, pulseWidthOsc2 = 7,
        volume = 8, cutoff = 9, pan = 10
    };
}

/** mEnvDest. */
namespace ModEnvDest
{
    enum : int { off = 1, pitchOsc1 = 2, pitchOsc2 = 3, pitch = 4, fm = 5 };
}

/** mwDest. */
namespace ModWheelDest
{
    enum : int { off = 1, cutoff = 2, resonance = 3, lfoAmount = 4, lfoRate = 5 };
}

/** velDest; the envelope times are the engine's only. */
namespace VelocityDest
{
    enum : int { off = 1, volume = 2, cutoff = 3, filterEnvAmount = 4, filterEnvDecay = 5, ampEnvAttack = 6 };
}

/** The voice mode chosen by the mono / legato / poly radio group: the switch's distance
    from `mono` in the table. */
namespace VoiceMode
{
    enum : int { mono = 0, legato = 1, poly = 2 };

    static_assert (ParamIndex::legato - ParamIndex::mono == legato && ParamIndex::poly - ParamIndex::mono == poly,
                   "the voice-mode switches sit side by side in mode order");
}

/** Which LFO drives the voices, chosen by the lfoMono / lfoPoly radio pair: the shared
    mono LFO or each voice's own. */
namespace LfoMode
{
    enum : int { mono = 0, poly = 1 };

    static_assert (ParamIndex::lfoPoly - ParamIndex::lfoMono == poly, "the LFO-mode switches sit side by side");
}
