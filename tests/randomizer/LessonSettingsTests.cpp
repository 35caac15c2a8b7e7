#include "RandomizerRig.h"
#include "engine/AllocationCounter.h"

#include <gtest/gtest.h>
#include <functional>

TEST (LessonControlSettings, EnableAndDefaultTextsReachTheControlsTheyName)
{
    struct Case
    {
        const char* setting;
        std::function<void (HeadlessRandomizerPanel&)> before;
        std::function<void (RandomizerRig&)> check;
    };

    auto untouched = [] (RandomizerRig& rig)
    {
        for (int p = 0; p < SynthParams::numParams; ++p)
        {
            EXPECT_EQ (rig.panel.state (p).lockState, 0) << p;
            EXPECT_TRUE (rig.panel.state (p).enabled) << p;
            EXPECT_EQ (rig.randomizer.lessonDefaults[(size_t) p], 0.0) << p;
        }
    };

    const std::vector<Case> cases {
        { "enable-slider|cutoff:false", {}, [] (auto& rig)
          {
              const auto& s = rig.panel.state (P::cutoff);
              EXPECT_EQ (s.lockState, 2);
              EXPECT_FALSE (s.enabled);
              EXPECT_FALSE (s.captionEnabled);
              EXPECT_EQ (s.alpha, 0.2f);
              EXPECT_FALSE (rig.randomizer.isControlEnabled (P::cutoff));
          } },
        { "Enable-slider|cutoff:False", {}, [] (auto& rig) { EXPECT_EQ (rig.panel.state (P::cutoff).lockState, 2); } },
        { "enable-comboBox|lfoWave:TRUE", [] (auto& panel) { panel.state (P::lfoWave).lockState = 1; }, [] (auto& rig)
          {
              const auto& s = rig.panel.state (P::lfoWave);
              EXPECT_EQ (s.lockState, 0);
              EXPECT_TRUE (s.enabled);
              EXPECT_EQ (s.alpha, 1.0f);
              EXPECT_TRUE (rig.randomizer.isControlEnabled (P::lfoWave));
          } },
        { "enable-comboBox|lfoWave:false", {}, [] (auto& rig) { EXPECT_EQ (rig.panel.state (P::lfoWave).lockState, 2); } },
        // Another letter case of the kind is not "comboBox": the sliders are searched.
        { "enable-ComboBox|lfoWave:false", {}, untouched },
        { "enable-ComboBox|res:false", {}, [] (auto& rig) { EXPECT_EQ (rig.panel.state (P::res).lockState, 2); } },
        { "enable-button|sync:false", {}, untouched },
        { "default-button|sync:1", {}, untouched },
        { "default-slider|mainVol:-8", {}, [] (auto& rig) { EXPECT_EQ (rig.randomizer.lessonDefaults[P::mainVol], -8.0); } },
        { "default-comboBox|pbRange:13", {}, [] (auto& rig) { EXPECT_EQ (rig.randomizer.lessonDefaults[P::pbRange], 13.0); } },
        { "default-comboBox|cutoff:0.5", {}, untouched },
        { "default-slider|cutoff:0", {}, untouched },
        { "remove-slider|cutoff:false", {}, untouched },
        { "enable-slider|bogus:false", {}, untouched },
        { "enable", {}, untouched },
        { "", {}, untouched },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setting);
        RandomizerRig rig;

        if (c.before)
            c.before (rig.panel);

        rig.randomizer.controlSettings.push_back (c.setting);
        rig.randomizer.applyControlSettings();
        c.check (rig);
    }
}

TEST (LessonControlSettings, PatchesKeepADisabledControlAtItsStartValue)
{
    RandomizerRig rig;
    auto& r = rig.randomizer;
    r.controlSettings = { "enable-slider|cutoff:false", "default-slider|mainVol:-8", "enable-slider|mainVol:false",
                          "default-slider|res:0" };
    r.applyControlSettings();
    r.applyControlSettings();   // applying again changes nothing

    for (int i = 0; i < 50; ++i)
    {
        const auto& v = r.generate();
        ASSERT_EQ (v[P::cutoff], 0.96f);
        ASSERT_EQ (v[P::mainVol], -8.0f);   // hidden, so no level compensation either
    }
}

//==============================================================================
namespace
{
    void applyWeights (RandomizerRig& rig, const char* xml)
    {
        const auto weights = parseXml (xml);
        ASSERT_NE (weights, nullptr) << xml;
        rig.randomizer.applyRandomizerWeights (*weights);
    }
}

TEST (LessonWeights, ParameterEntriesBecomeDecksExclusionsAndSettings)
{
    struct Case
    {
        const char* name;
        const char* xml;
        std::function<void (RandomizerRig&)> check;
    };

    const std::vector<Case> cases {
        { "weighted slider values fill up with position 0",
          R"(<randomizerWeights><w name="delayTime"><v name="3" weight="2/10"/><v name="5" weight="1/10"/></w></randomizerWeights>)",
          [] (auto& rig) { EXPECT_EQ (rig.randomizer.valueDecks[P::delayTime], (std::vector<int> { 3, 3, 5, 0, 0, 0, 0, 0, 0, 0 })); } },
        { "slider values are found by value",
          R"(<randomizerWeights><w name="aAmpEnv"><v name="150" weight="1/3"/><v name="2500.0000001" weight="1/3"/><v name="7" weight="1/3"/></w></randomizerWeights>)",
          [] (auto& rig) { EXPECT_EQ (rig.randomizer.valueDecks[P::aAmpEnv], (std::vector<int> { 2, 4, 0 })); } },
        { "all positions, and the total they set stays",
          R"(<randomizerWeights><w name="fEnvAmt"><v name="all"/><v name="0.5" weight="1/20"/></w></randomizerWeights>)",
          [] (auto& rig) { EXPECT_EQ (rig.randomizer.valueDecks[P::fEnvAmt], (std::vector<int> { 0, 1, 2, 3, 4, 2 })); } },
        { "a zero weight excludes a combo item from the random picks",
          R"(<randomizerWeights><w name="mEnvDest"><v name="3" weight="0/5"/></w></randomizerWeights>)",
          [] (auto& rig)
          {
              EXPECT_EQ (rig.randomizer.excludedPositions[P::mEnvDest], (std::vector<int> { 3 }));
              EXPECT_EQ (rig.panel.comboRandomDeck (P::mEnvDest)->ids(), (std::vector<int> { 1, 4, 5, 5 }));
              EXPECT_TRUE (rig.randomizer.valueDecks[P::mEnvDest].empty());
          } },
        { "a weight without a slash counts 0",
          R"(<randomizerWeights><w name="lfoTrig"><v name="1" weight="3"/></w></randomizerWeights>)",
          [] (auto& rig) { EXPECT_EQ (rig.randomizer.excludedPositions[P::lfoTrig], (std::vector<int> { 1 })); } },
        { "enable and default sub-entries become control settings",
          R"(<randomizerWeights><w name="cutoff"><v name="Enable" on="False"/><v name="0.5" weight="DEFAULT"/></w></randomizerWeights>)",
          [] (auto& rig)
          {
              EXPECT_EQ (rig.randomizer.controlSettings,
                         (std::vector<juce::String> { "enable-slider|cutoff:false", "default-slider|cutoff:0.5" }));
              EXPECT_TRUE (rig.randomizer.valueDecks[P::cutoff].empty());
          } },
        { "oscillator modes are appended by name in any case",
          R"(<randomizerWeights><w name="Oscillator"><m name="DETUNED" weight="2/8"/><m name="fm" weight="1/8"/><m name="other" weight="1/8"/><m name="SYNC" weight="0/8"/></w></randomizerWeights>)",
          [] (auto& rig) { EXPECT_EQ (rig.randomizer.oscModeDeck, (std::vector<int> { 0, 0, 2, 5 })); } },
        { "group decks are replaced",
          R"(<randomizerWeights><w name="voiceMode"><m name="2" weight="3/4"/><m name="0" weight="1/4"/></w><w name="lfoVoiceMode"><m name="1" weight="1/1"/></w></randomizerWeights>)",
          [] (auto& rig)
          {
              EXPECT_EQ (rig.randomizer.voiceModeDeck, (std::vector<int> { 2, 2, 2, 0 }));
              EXPECT_EQ (rig.randomizer.lfoVoiceModeDeck, (std::vector<int> { 1 }));
          } },
        { "the first guaranteed effect counts",
          R"(<randomizerWeights><w name="guaranteedEffect"><e name="reverb"/><e name="delay"/></w></randomizerWeights>)",
          [] (auto& rig) { EXPECT_EQ (rig.randomizer.guaranteedEffect, P::reverbMix); } },
        { "an unknown guaranteed effect changes nothing",
          R"(<randomizerWeights><w name="guaranteedEffect"><e name="Reverb"/></w></randomizerWeights>)",
          [] (auto& rig) { EXPECT_EQ (rig.randomizer.guaranteedEffect, -1); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RandomizerRig rig;
        applyWeights (rig, c.xml);
        c.check (rig);
    }
}

TEST (LessonWeights, EntriesThatNameNoControlOrAddNothingLeaveTheRandomizerAsItWas)
{
    RandomizerRig rig;
    auto& r = rig.randomizer;
    const auto voiceModes = r.voiceModeDeck;
    const auto transposedWaves = r.osc2WaveTransposedDeck;

    applyWeights (rig, R"(<randomizerWeights>
        <w name="bogus"><v name="1" weight="1/2"/><v name="0" weight="0/2"/></w>
        <w name="osc1Semi"><v name="7" weight="1/2"/><v name="0" weight="0/2"/></w>
        <w name=""><v name="1" weight="1/2"/></w>
        <w name="voiceMode"><m name="1" weight="0/4"/></w>
        <w name="osc2WaveTransposed"/>
      </randomizerWeights>)");

    for (int p = 0; p < SynthParams::numParams; ++p)
    {
        EXPECT_TRUE (r.valueDecks[(size_t) p].empty()) << p;
        EXPECT_TRUE (r.excludedPositions[(size_t) p].empty()) << p;
    }

    EXPECT_EQ (r.voiceModeDeck, voiceModes);
    EXPECT_EQ (r.osc2WaveTransposedDeck, transposedWaves);
    EXPECT_TRUE (r.controlSettings.empty());
}

TEST (LessonWeights, ExcludedRulesAreAppendedInOrder)
{
    RandomizerRig rig;
    rig.randomizer.excludedRules.add ("r001opt1");
    const auto excluded = parseXml (R"(<randomizerExcludedRules><r id="r015"/><r id="r012opt1"/></randomizerExcludedRules>)");
    rig.randomizer.applyExcludedRules (*excluded);
    EXPECT_EQ (rig.randomizer.excludedRules, juce::StringArray ({ "r001opt1", "r015", "r012opt1" }));
}

TEST (LessonWeights, ALessonsOscillatorWeightsAreTheWholeModeDeck)
{
    RandomizerRig rig;
    applyWeights (rig, R"(<randomizerWeights><w name="oscillator"><m name="SYNC" weight="1/1"/></w></randomizerWeights>)");
    rig.randomizer.buildOscModeDeck();
    EXPECT_EQ (rig.randomizer.oscModeDeck, (std::vector<int> { (int) OscillatorMode::sync }));

    // Every patch is synced, with ring, FM and oscillator 1's wave at their start values.
    for (int i = 0; i < 30; ++i)
    {
        const auto& v = rig.randomizer.generate();
        ASSERT_EQ (v[P::sync], 1.0f);
        ASSERT_EQ (v[P::ring], 0.0f);
        ASSERT_EQ (v[P::fm], 0.0f);
        ASSERT_EQ (v[P::osc1Wave], 1.0f);
    }
}

TEST (LessonWeights, CountsPastTheBoundAreRefusedWholeAtOnceWithoutTheirMemory)
{
    const struct { const char* name; juce::String entries; bool accepted; } cases[] = {
        { "a slider value's count", R"(<w name="delayTime"><v name="3" weight="2000000000/2000000000"/></w>)", false },
        { "a slider's total alone", R"(<w name="delayTime"><v name="3" weight="1/2000000000"/></w>)", false },
        { "a voice mode's count", R"(<w name="voiceMode"><m name="2" weight="2000000000/4"/></w>)", false },
        { "an oscillator count", R"(<w name="oscillator"><m name="FM" weight="2000000000/8"/></w>)", false },
        { "a count that wraps an int", R"(<w name="voiceMode"><m name="2" weight="4294967297/4"/></w>)", false },
        { "counts that add up in one entry", R"(<w name="lfoVoiceMode"><m name="0" weight="600/1000"/><m name="1" weight="600/1000"/></w>)", false },
        { "oscillator entries that add up", juce::String::repeatedString (R"(<w name="oscillator"><m name="FM" weight="600/1000"/></w>)", 2), false },
        { "the bound itself", R"(<w name="delayTime"><v name="3" weight="1000/1000"/></w><w name="oscillator"><m name="FM" weight="1000/1000"/></w>)", true },
        { "negative counts and totals", R"(<w name="delayTime"><v name="3" weight="-2000000000/-2000000000"/></w>)", false },
        { "a negative count alone", R"(<w name="lfoVoiceMode"><m name="0" weight="-1/4"/></w>)", false },
        { "a voice mode's count below an int", R"(<w name="voiceMode"><m name="2" weight="-3000000000/4"/></w>)", false },
        { "an oscillator count below an int", R"(<w name="oscillator"><m name="FM" weight="-3000000000/1"/></w>)", false },
        { "a slider's total below an int", R"(<w name="delayTime"><v name="3" weight="1/-3000000000"/></w>)", false },
        { "zero counts exclude", R"(<w name="delayTime"><v name="3" weight="0/6"/><v name="2" weight="1/6"/></w>)", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto weights = juce::parseXML ("<randomizerWeights><w name=\"guaranteedEffect\"><e name=\"reverb\"/></w>"
                                             + c.entries + "</randomizerWeights>");
        ASSERT_NE (weights, nullptr);

        RandomizerRig rig;
        auto& r = rig.randomizer;
        const auto voiceModes = r.voiceModeDeck;

        // The challenge file's reader asks first. A table the check wrongly passes is not
        // applied here: it could take gigabytes.
        const bool within = PatchRandomizer::areWeightsWithinBounds (*weights);
        EXPECT_EQ (within, c.accepted);

        if (within != c.accepted)
            continue;

        const auto started = juce::Time::getMillisecondCounterHiRes();
        bool applied = false;
        size_t bytes = 0;

        {
            ScopedAllocationCount allocations;
            applied = r.applyRandomizerWeights (*weights);
            bytes = allocations.bytes();
        }

        EXPECT_EQ (applied, c.accepted);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 100.0);
        EXPECT_LT (bytes, (size_t) 10 * 1024 * 1024);

        if (c.accepted)
        {
            EXPECT_EQ (r.guaranteedEffect, P::reverbMix);
            continue;
        }

        // Refused whole: not even the harmless entry before the bad one is applied.
        EXPECT_EQ (r.guaranteedEffect, -1);
        EXPECT_EQ (r.voiceModeDeck, voiceModes);
        EXPECT_TRUE (r.oscModeDeck.empty());
        EXPECT_TRUE (r.valueDecks[P::delayTime].empty());
    }
}
