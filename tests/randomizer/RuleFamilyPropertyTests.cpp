#include "RandomizerRig.h"

#include <gtest/gtest.h>
#include <cmath>
#include <iostream>
#include <map>

namespace
{
    /** Watches every rule pass of a generation from a family run after the standard four: the
        pass's mode, the number of passes, and every target the families recorded. */
    struct PassWatch
    {
        OscillatorMode mode = OscillatorMode::simple;
        int passes = 0;
        std::set<std::pair<int, float>> targets;
        std::string fault;

        void attachTo (RandomizerRig& rig)
        {
            rig.randomizer.ruleFamilies.push_back ([this, &panel = rig.panel] (PatchRandomizer& r, OscillatorMode passMode)
            {
                mode = passMode;
                ++passes;

                for (const auto& record : r.getRuleLog())
                {
                    for (const auto& t : record.targets)
                    {
                        // A target must read back as the same float, and be a value the panel can show.
                        const float value = (float) t.text.getDoubleValue();
                        const auto written = PatchRandomizer::numberText (value);
                        targets.insert ({ t.parameterIndex, value });

                        if (fault.empty() && (float) written.getDoubleValue() != value)
                            fault = "target text " + t.text.toStdString() + " does not read back";

                        if (fault.empty())
                            fault = panelValueFault (panel, t.parameterIndex, value);
                    }
                }
            });
        }

        void startGeneration()
        {
            passes = 0;
            targets.clear();
        }

        bool targeted (int param, float value) const    { return targets.count ({ param, value }) > 0; }
    };

    std::string invariantFault (const PatchValues& v, const PassWatch& watch, const HeadlessRandomizerPanel& panel)
    {
        if (v[P::poly] == 0.0f && v[P::voiceCount] != 1.0f)
            return "poly off with " + std::to_string (v[P::voiceCount]) + " voices";

        if (v[P::lfoPoly] == 1.0f && v[P::poly] != 1.0f)
            return "LFO poly without poly";

        if (watch.mode == OscillatorMode::detuned)
        {
            const float x = v[P::osc1Fine], y = v[P::osc2Fine];

            if (! (x == -y || (x == 1.0f && y == 0.0f)))
                return "detune not symmetric: " + std::to_string (x) + " " + std::to_string (y);

            if (std::abs (x) > 15.0f || std::abs (y) > 15.0f || (x == 0.0f && y == 0.0f))
                return "detune out of bounds: " + std::to_string (x) + " " + std::to_string (y);
        }

        // 10 s is reached only by the rule that lengthens a sustainless amp envelope for a
        // filter or mod envelope that follows a slow attack.
        if (v[P::dAmpEnv] == 0.0f || (v[P::dAmpEnv] == 10000.0f && ! watch.targeted (P::dAmpEnv, 10000.0f)))
            return "amp decay " + std::to_string (v[P::dAmpEnv]);

        const auto mixes = panel.fixedValues (P::delayMix);

        if (detentPosition (mixes, v[P::delayMix]) >= (int) mixes.size() - 2)
            return "delay mix " + std::to_string (v[P::delayMix]);

        // Rate 0 (a quarter cycle per beat) is only chosen by the rules that slow an LFO down.
        if (v[P::lfoRate] == 0.0f && ! watch.targeted (P::lfoRate, 0.0f))
            return "LFO rate 0 from the draw";

        return watch.fault;
    }
}

TEST (RuleFamilyProperties, TenThousandPatchesKeepTheInvariants)
{
    for (bool tame : { true, false })
    {
        RandomizerRig rig (tame, tame ? 12u : 13u);
        PassWatch watch;
        watch.attachTo (rig);
        std::map<int, int> passCounts;
        int slowRates = 0, longDecays = 0;

        for (int i = 0; i < 10000; ++i)
        {
            watch.startGeneration();
            const auto& v = rig.randomizer.generate();
            const auto fault = invariantFault (v, watch, rig.panel);
            ASSERT_TRUE (fault.empty()) << (tame ? "tame" : "free") << " patch " << i << ": " << fault;
            ASSERT_LE (watch.passes, 11);
            ++passCounts[watch.passes];
            slowRates += v[P::lfoRate] == 0.0f ? 1 : 0;
            longDecays += v[P::dAmpEnv] == 10000.0f ? 1 : 0;
        }

        std::cout << (tame ? "tame" : "free") << ": LFO rate 0 in " << slowRates << ", amp decay 10 s in " << longDecays
                  << " of 10000 patches; rule passes:";

        for (const auto& [passes, count] : passCounts)
            std::cout << " " << passes << "x" << count;

        std::cout << std::endl;
    }
}

TEST (RuleFamilyProperties, GenerationEndsForLessonsThatPinRulesInPlace)
{
    struct Case
    {
        const char* name;
        std::function<void (RandomizerRig&)> lesson;
        std::function<bool (const PatchValues&, const PassWatch&)> reached;   // the state the lesson aims at
    };

    const Case cases[] {
        { "a filter envelope that follows a slow attack outlasts even a 10 s amp decay",
          [] (auto& rig)
          {
              auto& decks = rig.randomizer.valueDecks;
              decks[P::sAmpEnv] = { 0 };
              decks[P::aAmpEnv] = { 2 };       // 150
              decks[P::aFilEnv] = { 1 };       // 75, so the filter attack follows the amp attack
              decks[P::dFilEnv] = { 5 };       // 10000
              decks[P::dAmpEnv] = { 2 };
              decks[P::distAmt] = { 0 };
          },
          [] (const PatchValues& v, const PassWatch&) { return v[P::dAmpEnv] == 10000.0f && v[P::aFilEnv] == 1000.0f && v[P::dFilEnv] == 10000.0f; } },
        { "a filter decay at its lowest step still outlasts an amp envelope of 0",
          [] (auto& rig)
          {
              auto& decks = rig.randomizer.valueDecks;
              decks[P::sAmpEnv] = { 0 };
              decks[P::aAmpEnv] = { 0 };
              decks[P::dAmpEnv] = { 0 };
              decks[P::aFilEnv] = { 0 };
              decks[P::dFilEnv] = { 1 };       // 250
          },
          [] (const PatchValues& v, const PassWatch&) { return v[P::dFilEnv] == 250.0f && v[P::dAmpEnv] == 0.0f; } },
        { "LFO and mod envelope locked on oscillator 2's pitch swap its interval every pass",
          [] (auto& rig)
          {
              rig.randomizer.lessonDefaults[P::lfoDest] = 4;
              rig.randomizer.lessonDefaults[P::mEnvDest] = 3;
              rig.panel.state (P::lfoDest).lockState = 1;
              rig.panel.state (P::mEnvDest).lockState = 1;
          },
          [] (const PatchValues&, const PassWatch& watch) { return watch.passes == 11; } },
    };

    for (const auto& c : cases)
    {
        for (bool tame : { true, false })
        {
            RandomizerRig rig (tame, 77);
            c.lesson (rig);
            PassWatch watch;
            watch.attachTo (rig);
            int reached = 0;

            for (int i = 0; i < 1000; ++i)
            {
                watch.startGeneration();
                const auto& v = rig.randomizer.generate();
                ASSERT_LE (watch.passes, 11) << c.name;
                ASSERT_TRUE (watch.fault.empty()) << c.name << ": " << watch.fault;
                reached += c.reached (v, watch) ? 1 : 0;
            }

            // Only the tame randomizer runs these rules; it must actually meet the pinned state.
            if (tame)
            {
                EXPECT_GT (reached, 0) << c.name;
            }
        }
    }
}
