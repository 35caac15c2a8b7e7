#include "RandomizerRig.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <map>
#include <set>

TEST (LevelCompensation, StepsAddUpFromTheStartValueAndStopAtSix)
{
    struct Case
    {
        const char* name;
        std::initializer_list<std::pair<int, float>> settings;
        float mainVol;
    };

    const Case cases[] {
        { "nothing matches (cutoff wide open)", {}, -2 },
        { "poly and full distortion", { { P::poly, 1 }, { P::distAmt, 50 } }, -10 },
        { "four-voice unison", { { P::unisonOn, 1 }, { P::unisonVoice, 2 } }, -6 },
        { "two-voice unison", { { P::unisonOn, 1 }, { P::unisonVoice, 1 } }, -2 },
        { "capped at six", { { P::osc2Wave, 4 }, { P::oscMix, 0.5f }, { P::chorusMix, 0.5f }, { P::delayMix, 0.5f },
                             { P::filterType, 4 }, { P::res, 0.951f } }, 6 },
        { "triangle oscillator 2 mixed fully in", { { P::osc2Wave, 4 }, { P::oscMix, 1 } }, -2 },
        { "short plucked envelope", { { P::sAmpEnv, 0.2f }, { P::dAmpEnv, 650 }, { P::aAmpEnv, 150 } }, 2 },
        { "high pass", { { P::filterType, 3 }, { P::cutoff, 0.25f } }, 2 },
        { "low pass half open", { { P::cutoff, 0.25f }, { P::fEnvAmt, 0.25f } }, 2 },
        { "low pass nearly closed", { { P::cutoff, 0.25f } }, 6 },
        { "an LFO on the cutoff opens it by half its depth", { { P::cutoff, 0.38f }, { P::lfoDest, 9 }, { P::lfoAmt, 0.3f } }, 2 },
        { "velocity on volume", { { P::velDest, 2 } }, 2 },
        { "loud noise", { { P::noise, 6 } }, -6 },
        { "from a lesson's start value", { { P::mainVol, -20 }, { P::poly, 1 } }, -24 },
    };

    for (const auto& c : cases)
    {
        RandomizerRig rig;
        rig.resetPatch();
        auto& r = rig.randomizer;

        for (const auto& [p, value] : c.settings)
            r.values[(size_t) p] = value;

        r.compensateLevel();
        r.commitRuleTargets();
        EXPECT_EQ (r.values[P::mainVol], c.mainVol) << c.name;
    }
}

TEST (LevelCompensation, RecordsWhatItSawAndRespectsTheLesson)
{
    RandomizerRig rig;
    rig.resetPatch();
    auto& r = rig.randomizer;
    r.values[P::cutoff] = 0.25f;
    r.values[P::fEnvAmt] = 0.1f;
    r.compensateLevel();

    ASSERT_EQ (r.getRuleLog().size(), 1u);
    const auto& record = r.getRuleLog().front();
    EXPECT_EQ (record.conditions[0].text, "Tot0.35");
    EXPECT_EQ (record.conditions[1].text, "<= 0.4 (+ 8.0)");
    EXPECT_EQ (record.targets[0].text, "6");

    RandomizerRig excluded;
    excluded.resetPatch();
    excluded.randomizer.excludedRules.add ("r081");
    excluded.randomizer.values[P::velDest] = 2;
    excluded.randomizer.compensateLevel();
    EXPECT_TRUE (excluded.randomizer.getRuleLog().empty());

    RandomizerRig hidden;
    hidden.resetPatch();
    hidden.panel.state (P::mainVol).lockState = 2;
    hidden.randomizer.values[P::poly] = 1;
    hidden.randomizer.compensateLevel();
    EXPECT_TRUE (hidden.randomizer.getRuleLog().empty());
}

//==============================================================================
TEST (Generation, LessonDefaultsAndGroupDecks)
{
    struct Case
    {
        const char* name;
        std::function<void (RandomizerRig&)> setup;
        std::function<void (const PatchValues&, RandomizerRig&)> check;
    };

    const std::vector<Case> cases {
        { "a lesson default of 0 counts as none",
          [] (auto& rig) { rig.randomizer.lessonDefaults[P::cutoff] = 0; rig.panel.state (P::cutoff).lockState = 1; },
          [] (auto& v, auto&) { EXPECT_EQ (v[P::cutoff], 0.96f); } },
        { "a locked control keeps its lesson default",
          [] (auto& rig) { rig.randomizer.lessonDefaults[P::cutoff] = 0.5; rig.panel.state (P::cutoff).lockState = 1; },
          [] (auto& v, auto&) { EXPECT_EQ (v[P::cutoff], 0.5f); } },
        { "a hidden LFO poly button leaves both LFO buttons off",
          [] (auto& rig) { rig.randomizer.lfoVoiceModeDeck = { 1 }; rig.panel.state (P::lfoPoly).lockState = 2; },
          [] (auto& v, auto&) { EXPECT_EQ (v[P::lfoMono] + v[P::lfoPoly], 0.0f); } },
        { "an empty group deck leaves the group off",
          [] (auto& rig) { rig.randomizer.lfoVoiceModeDeck.clear(); rig.randomizer.voiceModeDeck = { 7 }; },
          [] (auto& v, auto&) { EXPECT_EQ (v[P::lfoMono] + v[P::lfoPoly] + v[P::mono] + v[P::legato] + v[P::poly], 0.0f); } },
        { "a disabled legato button leaves the voice deck for good",
          [] (auto& rig) { rig.panel.state (P::legato).enabled = false; },
          [] (auto& v, auto& rig)
          {
              EXPECT_EQ (v[P::legato], 0.0f);
              EXPECT_EQ (sorted (rig.randomizer.voiceModeDeck), (std::vector<int> { 0, 0, 2, 2 }));
              rig.panel.state (P::legato).enabled = true;
          } },
        { "a button whose excluded value is 1 is always off",
          [] (auto& rig) { rig.randomizer.excludedPositions[P::lfoTrig] = { 1 }; rig.randomizer.valueDecks[P::lfoSync] = { 1 }; },
          [] (auto& v, auto&) { EXPECT_EQ (v[P::lfoTrig], 0.0f); EXPECT_EQ (v[P::lfoSync], 1.0f); } },
        { "a mode deck the lesson left empty is built from the panel",
          [] (auto& rig) { rig.randomizer.oscModeDeck.clear(); },
          [] (auto&, auto& rig) { EXPECT_EQ (rig.randomizer.oscModeDeck.size(), 11u); } },
    };

    for (const auto& c : cases)
    {
        RandomizerRig rig;
        rig.randomizer.ruleFamilies.clear();   // the draw alone: some rules move locked values on purpose
        c.setup (rig);

        for (int i = 0; i < 40; ++i)
        {
            SCOPED_TRACE (std::string (c.name) + ", patch " + std::to_string (i));
            c.check (rig.randomizer.generate(), rig);
        }
    }
}

TEST (Generation, FmPatchesKeepModulationOffTheCutoff)
{
    for (bool optionExcluded : { false, true })
    {
        RandomizerRig rig;
        auto& r = rig.randomizer;
        r.ruleFamilies.clear();   // the draw alone: the rule families may route the LFO elsewhere
        r.oscModeDeck = { (int) OscillatorMode::fm };
        r.valueDecks[P::lfoDest] = { 9 };
        r.valueDecks[P::velDest] = { 3, 4 };
        r.valueDecks[P::mwDest] = { 2 };

        if (optionExcluded)
            r.excludedRules.addArray ({ "r001opt1", "r001opt3" });

        std::set<float> lfoDests;

        for (int i = 0; i < 60; ++i)
        {
            const auto& v = r.generate();
            lfoDests.insert (v[P::lfoDest]);
            ASSERT_EQ (v[P::velDest], optionExcluded ? 2.0f : 1.0f);
            ASSERT_EQ (v[P::mwDest], 1.0f);
        }

        EXPECT_EQ (lfoDests, optionExcluded ? (std::set<float> { 8, 10 }) : (std::set<float> { 1 }));
    }
}

TEST (Generation, ThePitchBendRangeIsNeverZeroSemitones)
{
    // A lesson deck that asks for item 1 (0 semitones) gets another range.
    RandomizerRig asked;
    asked.randomizer.valueDecks[P::pbRange] = { 1, 1, 3 };

    for (int i = 0; i < 300; ++i)
        ASSERT_NE (asked.randomizer.generate()[P::pbRange], 1.0f);

    // With item 1 the only one enabled there is nothing else to draw: the start value stays.
    RandomizerRig onlyOne;

    for (int id = 2; id <= 25; ++id)
        onlyOne.panel.setItemEnabled (P::pbRange, id, false);

    for (int i = 0; i < 20; ++i)
        ASSERT_EQ (onlyOne.randomizer.generate()[P::pbRange], 3.0f);
}

//==============================================================================
namespace
{
    bool isValidPatch (const PatchValues& v, const HeadlessRandomizerPanel& panel, bool tame, std::string& why)
    {
        for (int p = 0; p < SynthParams::numParams; ++p)
        {
            why = panelValueFault (panel, p, v[(size_t) p]);

            if (! why.empty())
                return false;
        }

        if (v[P::mono] + v[P::legato] + v[P::poly] != 1.0f)
            return (why = "not exactly one voice mode"), false;

        if (v[P::pbRange] == 1.0f)
            return (why = "pitch bend range 0"), false;

        int effects = 0;

        for (int p : { P::chorusMix, P::phaserMix, P::distAmt, P::delayMix, P::reverbMix })
            effects += v[(size_t) p] > 0.00001f ? 1 : 0;

        if (tame && effects > 2)
            return (why = std::to_string (effects) + " effects"), false;

        return true;
    }
}

TEST (GenerationProperties, TenThousandPatchesAreAllPlayableOnThePanel)
{
    for (bool tame : { true, false })
    {
        RandomizerRig rig (tame, tame ? 2024u : 2025u);
        std::map<float, int> mixesSeen;   // every oscillator mix that some mode gives
        std::set<float> mainVols;

        for (int i = 0; i < 10000; ++i)
        {
            const auto& v = rig.randomizer.generate();
            std::string why;
            ASSERT_TRUE (isValidPatch (v, rig.panel, tame, why)) << (tame ? "tame" : "free") << " patch " << i << ": " << why;
            ++mixesSeen[v[P::oscMix]];
            mainVols.insert (v[P::mainVol]);
        }

        EXPECT_EQ (mixesSeen.size(), 5u);
        EXPECT_GT (mainVols.size(), 3u);
    }
}
