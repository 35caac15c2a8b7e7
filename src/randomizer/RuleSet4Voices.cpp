#include "patch/ParamIndex.h"
#include "randomizer/PatchRandomizer.h"

#include <algorithm>
#include <cmath>

namespace P = ParamIndex;

void PatchRandomizer::voicePortamentoAndEffectRules (OscillatorMode mode)
{
    using M = OscillatorMode;
    const int setting = oscillatorSetting;

    // A transposed oscillator 2 mixed too low is not heard as an interval.
    if (tame && mode == M::transposed)
    {
        const float semi = effectiveValue (P::osc2Semi);
        const bool triangle = itemOf (P::osc2Wave) == 4;

        if (triangle && (semi == 12 || semi == 0) && valueOf (P::oscMix) < 0.69)
            addRuleRecord ({ { setting, "TRANSPOSED" }, { P::osc2Wave, "== TRIANGLE" }, { P::osc2Semi, "== 12" }, { P::oscMix, "< 0.7" } },
                           { { P::oscMix, "0.7" } });
        else if ((semi == 12 || semi == 7) && valueOf (P::oscMix) < 0.31)
            addRuleRecord ({ { setting, "TRANSPOSED" }, { P::osc2Semi, "== 12 || == 7" }, { P::oscMix, "== 0.3" } },
                           { { P::oscMix, "0.5" } });
        else if (valueOf (P::cutoff) < 0.51 && valueOf (P::fEnvAmt) < 0.0001 && itemOf (P::lfoDest) != 9)
        {
            float mix = -1.0f;

            if (triangle && valueOf (P::oscMix) < 0.69)
                mix = 0.7f;
            else if (valueOf (P::oscMix) < 0.49)
                mix = 0.5f;

            if (mix > 0.0f)
                addRuleRecord ({ { setting, "TRANSPOSED" }, { P::cutoff, "<= 0.5" } }, { { P::oscMix, numberText (mix) } });
        }
    }

    // Legato only differs from mono while a note is held.
    if (canRandomize (P::mono) && itemOf (P::mono) == 0 && itemOf (P::legato) == 1 && valueOf (P::sAmpEnv) < 0.1
        && valueOf (P::dAmpEnv) < 651)
        addRuleRecord ({ { P::legato, "== ON(1.0)" }, { P::sAmpEnv, "> 0.0" }, { P::dAmpEnv, "<= 515.00" } },
                       { { P::legato, "0.0" }, { P::mono, "1.0" } });

    if (canRandomize (P::porta) && valueOf (P::porta) > 0.01)
        portamentoRules();

    // Poly mode needs voices to be poly with; mono and legato play one.
    if (canRandomize (P::voiceCount) && itemOf (P::voiceCount) == 1 && itemOf (P::poly) == 1)
    {
        std::vector<int> counts { 2, 3, 4, 5, 6 };
        shuffle (counts);
        addRuleRecord ({ { P::poly, "== ON(1)" }, { P::voiceCount, "== 1" } },
                       { { P::voiceCount, integerText (nextFromDeck (P::voiceCount, counts.front())) } });
    }

    if (canRandomize (P::voiceCount) && itemOf (P::voiceCount) != 1 && itemOf (P::poly) == 0)
        addRuleRecord ({ { P::poly, "== OFF(0)" }, { P::voiceCount, "!= 1" } }, { { P::voiceCount, "1" } });

    // The phaser's sweep and a moving filter or pan blur into each other.
    if (canRandomize (P::phaserMix) && valueOf (P::phaserMix) > 0.1 && (itemOf (P::lfoDest) == 10 || itemOf (P::lfoDest) == 9))
        addRuleRecord ({ { P::lfoDest, "CUTOFF(9) || PAN(10)" } }, { { P::phaserMix, "0.0" } });

    if (tame)
        delayAndReverbRules();

    if (mode == M::sync && tame && canRandomize (P::phaserMix) && valueOf (P::phaserMix) > 0.95)
        addRuleRecord ({ { setting, "SYNC" }, { P::phaserMix, "== 1" } }, { { P::phaserMix, "0.5" } });

    const double phaser = valueOf (P::phaserMix);

    if (! (phaser > 0))
        return;

    // Short notes end before a slow, half-mixed phaser sweep is heard.
    const float noteLength = effectiveValue (P::aAmpEnv) + std::max (effectiveValue (P::dAmpEnv), effectiveValue (P::rAmpEnv));
    float feedback;

    if (noteLength < 1000.0f && canRandomize (P::phaserFeed) && valueOf (P::phaserFeed) < 0.6 && drawListValue (P::phaserFeed, 2, 3, feedback))
        addRuleRecord ({ { P::phaserMix, "> 0" }, { P::phaserFeed, "== 0.57" }, { P::aAmpEnv, "Note Length < 1000" } },
                       { { P::phaserFeed, numberText (feedback) } });

    if (noteLength < 1000.0f && std::abs (phaser - 0.5) < 0.0001)
    {
        if (mode == M::sync)
            addRuleRecord ({ { setting, "== SYNC" }, { P::phaserMix, "== 0.5" }, { P::aAmpEnv, "Note Length < 1000" } },
                           { { P::phaserMix, "0" } });
        else
            addRuleRecord ({ { P::phaserMix, "== 0.5" }, { P::aAmpEnv, "Note Length < 1000" } }, { { P::phaserMix, "1.0" } });
    }

    // The filter envelope and the phaser both sweep the spectrum.
    if (tame && canRandomize (P::fEnvAmt) && valueOf (P::fEnvAmt) > 0)
        addRuleRecord ({ { P::phaserMix, "> 0" }, { P::fEnvAmt, "> 0" } }, { { P::phaserMix, numberText (0.0f) } });

    // One cent of detune is lost in the phaser's notches.
    if (mode == M::detuned && tame && std::abs (valueOf (P::osc1Fine) - 1.0) < 0.00001)
        addRuleRecord ({ { P::phaserMix, "> 0" }, { setting, " == DETUNED " }, { P::osc1Fine, " == 1" } },
                       { { P::osc1Fine, "3" }, { P::osc2Fine, "-3" } });
}

void PatchRandomizer::portamentoRules()
{
    // Poly voices glide from unrelated notes; a pitch-modulated glide is a smear.
    if (canRandomize (P::poly) && itemOf (P::poly) == 1)
    {
        addRuleRecord ({ { P::poly, "== ON(1)" } }, { { P::porta, "0.0" } });
        return;
    }

    const int lfo = itemOf (P::lfoDest), env = itemOf (P::mEnvDest);

    if ((tame && canRandomize (P::lfoDest) && (lfo == 2 || lfo == 4)) || (canRandomize (P::mEnvDest) && (env == 3 || env == 4)))
    {
        addRuleRecord ({ { P::lfoDest, "== Pitch OR" }, { P::mEnvDest, "== PITCH" } }, { { P::porta, "0.0" } });
        return;
    }

    const auto glides = controlValueList (P::porta);

    if (glides.empty())
        return;

    // A slow attack hides a short glide: glide for as long as the note fades in.
    const float attack = effectiveValue (P::aAmpEnv);

    if ((double) attack > 3 && std::abs (effectiveValue (P::porta) - attack) > 1.0f)
    {
        portaMatchedToAttack = true;
        const auto found = std::find_if (glides.begin(), glides.end(), [attack] (float v) { return v >= attack; });
        const float glide = found != glides.end() ? *found : glides.front();

        if (effectiveValue (P::porta) != glide)
            addRuleRecord ({ { P::aAmpEnv, "> porta" } }, { { P::porta, numberText (glide) } });
    }

    // A glide longer than half of a sustainless note never arrives.
    const float halfDecay = effectiveValue (P::dAmpEnv) * 0.5f;

    if (! portaMatchedToAttack && valueOf (P::sAmpEnv) < 0.1 && effectiveValue (P::porta) > halfDecay)
    {
        const auto found = std::find_if (glides.rbegin(), glides.rend(), [halfDecay] (float v) { return v <= halfDecay; });

        if (found != glides.rend())
            addRuleRecord ({ { P::dAmpEnv, "> 1/2" } }, { { P::porta, numberText (*found) } });
    }
}

void PatchRandomizer::delayAndReverbRules()
{
    float value;

    // r023: echoes pile up on a long release, and a slow delay smears short phrases.
    if (! isRuleExcluded ("r023") && canRandomize (P::delayMix) && valueOf (P::delayMix) > 0.00001)
    {
        const int release = itemOf (P::rAmpEnv);

        if (release >= 1890)
        {
            if (! isRuleExcluded ("r023opt1"))
                addRuleRecord ({ { P::delayMix, "> 0" }, { P::rAmpEnv, ">= 1890" } }, { { P::delayMix, "0" } });
            else if (drawListValue (P::rAmpEnv, 1, 3, value))
                addRuleRecord ({ { P::delayMix, "> 0" }, { P::rAmpEnv, ">= 1890" } }, { { P::rAmpEnv, numberText (value) } });
        }
        else if (valueOf (P::delayTime) > 3)
        {
            if (std::abs (valueOf (P::delayMix) - 0.13) < 0.0001)
                addRuleRecord ({ { P::delayMix, "== 0.13" }, { P::delayTime, ">= 1/16th" } }, { { P::delayTime, integerText (uniformInt (1, 3)) } });
            else if (release == 650)
                addRuleRecord ({ { P::delayTime, ">= 1/16th" }, { P::rAmpEnv, "== 650" } }, { { P::delayTime, integerText (uniformInt (1, 3)) } });
        }
    }

    // r028: reverb on a long release turns into a wash.
    if (canRandomize (P::reverbMix) && valueOf (P::reverbMix) > 0 && canRandomize (P::rAmpEnv) && valueOf (P::rAmpEnv) > 201)
    {
        if (! isRuleExcluded ("r028opt1"))
            addRuleRecord ({ { P::reverbMix, "> 0" }, { P::rAmpEnv, " > 200" } }, { { P::reverbMix, "0" } });
        else if (drawListValue (P::rAmpEnv, 1, 3, value))
            addRuleRecord ({ { P::reverbMix, "> 0" }, { P::rAmpEnv, " > 200" } }, { { P::rAmpEnv, integerText ((int) value) } });
    }

    // A medium release carries a clearly audible room.
    if (canRandomize (P::reverbMix) && valueOf (P::reverbMix) > 0 && canRandomize (P::rAmpEnv) && itemOf (P::rAmpEnv) == 650)
    {
        if (valueOf (P::reverbMix) < 0.18 && drawListValue (P::reverbMix, 2, 3, value))
            addRuleRecord ({ { P::rAmpEnv, " == 650" }, { P::reverbMix, "== 0.17" } }, { { P::reverbMix, numberText (value) } });

        if (valueOf (P::reverbSize) < 0.49 && drawListValue (P::reverbSize, 1, 4, value))
            addRuleRecord ({ { P::rAmpEnv, " == 650" }, { P::reverbSize, "< 0.5" } }, { { P::reverbSize, numberText (value) } });
    }

    // r062: more reverb than half masks the sound.
    if (! isRuleExcluded ("r062") && canRandomize (P::reverbMix) && valueOf (P::reverbMix) > 0.51 && drawListValue (P::reverbMix, 1, 3, value))
        addRuleRecord ({ { P::reverbMix, "> 0.5" } }, { { P::reverbMix, numberText (value) } });

    if (! (canRandomize (P::reverbMix) && valueOf (P::reverbMix) > 0 && canRandomize (P::delayMix) && valueOf (P::delayMix) > 0))
        return;

    // Delay and reverb together: a small room, short echoes, enough of them to be heard.
    struct Fit { int param; bool fires; int lo, hi; const char* seen; };
    const Fit fits[] {
        { P::reverbSize, valueOf (P::reverbSize) > 0.84, 0, 2, " >= 0.85" },
        { P::delayTime,  valueOf (P::delayTime) > 3,     0, 3, " >= 1/16" },
        { P::delayMix,   valueOf (P::delayMix) < 0.14,   2, 3, " == 0.13" },
        { P::delayFeed,  valueOf (P::delayFeed) < 0.5,   2, 3, " < 0.5" },
    };

    for (const auto& fit : fits)
        if (fit.fires && drawListValue (fit.param, fit.lo, fit.hi, value))
            addRuleRecord ({ { P::reverbMix, "> 0" }, { P::delayMix, "> 0" }, { fit.param, fit.seen } }, { { fit.param, numberText (value) } });
}
