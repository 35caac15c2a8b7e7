#include "RandomizerRig.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
    using Entries = std::vector<PatchRandomizer::RuleEntry>;
}

TEST (RuleLog, TargetsActByFiringOrderAndTheSentinelMeansNone)
{
    struct Case
    {
        const char* name;
        std::vector<Entries> targetsPerRecord;
        std::vector<std::pair<int, float>> expected;   // parameter -> target (noTarget when none)
    };

    const Case cases[] {
        { "empty log", {}, { { P::cutoff, PatchRandomizer::noTarget }, { P::res, PatchRandomizer::noTarget } } },
        { "last target wins", { { { P::cutoff, "0.5" } }, { { P::cutoff, "0.25" } } }, { { P::cutoff, 0.25f } } },
        { "an overridden pair keeps its other target",
          { { { P::res, "0.428" }, { P::cutoff, "0.5" } }, { { P::cutoff, "0.38" } } },
          { { P::res, 0.428f }, { P::cutoff, 0.38f }, { P::key, PatchRandomizer::noTarget } } },
        { "texts read as the framework reads numbers", { { { P::lfoDest, "8" } }, { { P::mainVol, "-6.0" } } },
          { { P::lfoDest, 8.0f }, { P::mainVol, -6.0f } } },
    };

    for (const auto& c : cases)
    {
        RandomizerRig rig;
        rig.resetPatch();
        auto& r = rig.randomizer;

        for (const auto& targets : c.targetsPerRecord)
            r.addRuleRecord ({ { P::filterType, "== 1" } }, targets);

        for (const auto& [p, target] : c.expected)
        {
            EXPECT_EQ (r.getRuleTarget (p), target) << c.name << " " << p;
            EXPECT_EQ (r.effectiveValue (p), target == PatchRandomizer::noTarget ? r.values[(size_t) p] : target) << c.name;
        }

        r.commitRuleTargets();

        for (const auto& [p, target] : c.expected)
            EXPECT_EQ (r.values[(size_t) p], target == PatchRandomizer::noTarget ? SynthParams::ranges[(size_t) p].defaultValue : target)
                << c.name << " " << p;

        EXPECT_EQ (r.getRuleLog().size(), c.targetsPerRecord.size()) << "the commit keeps the log";
    }
}

TEST (RuleLog, RecordsNameTheirParametersAndClearingForgetsTheTargets)
{
    RandomizerRig rig;
    rig.resetPatch();
    auto& r = rig.randomizer;
    r.values[P::lfoDest] = 4.0f;

    r.addRuleRecord ({ { PatchRandomizer::oscillatorSetting, "!SYNC" }, { P::lfoDest, "== 4" } }, { { P::lfoDest, "1" } });

    const auto& record = r.getRuleLog().front();
    EXPECT_EQ (record.conditions[0].parameterId, "Oscillator Setting");
    EXPECT_EQ (record.conditions[0].text, "!SYNC");
    EXPECT_EQ (record.conditions[1].parameterId, "lfoDest");
    EXPECT_EQ (record.targets[0].parameterId, "lfoDest");
    EXPECT_EQ (record.targets[0].text, "1");
    EXPECT_EQ (r.effectiveValue (P::lfoDest), 1.0f);

    r.clearRuleLog();
    EXPECT_TRUE (r.getRuleLog().empty());
    EXPECT_EQ (r.getRuleTarget (P::lfoDest), PatchRandomizer::noTarget);
    EXPECT_EQ (r.effectiveValue (P::lfoDest), 4.0f);
}

TEST (RuleLog, NumberTextReadsBackAsTheSameFloatInAsFewDigitsAsPossible)
{
    struct Case { float value; const char* text; };

    const Case cases[] {
        { 0.09f, "0.09" }, { 560.0f, "560" }, { 0.0f, "0" }, { -10.0f, "-10" }, { 0.951f, "0.951" },
        { 0.25f + 0.1f, "0.35" }, { -0.0000123f, "-1.23e-05" },
        { 1234567.0f, "1234567" },  // six digits would not read back: more are written
        { 1.0f / 3.0f, nullptr },
    };

    for (const auto& c : cases)
    {
        const auto text = PatchRandomizer::numberText (c.value);
        EXPECT_EQ ((float) text.getDoubleValue(), c.value) << text;

        if (c.text != nullptr)
        {
            EXPECT_EQ (text, juce::String (c.text));
        }
    }
}

//==============================================================================
TEST (RuleOperations, ExcludedCutoffValuesCountWithinBelowAHundredthAndExcludedPositionsUpToIt)
{
    RandomizerRig rig;
    auto& r = rig.randomizer;
    const std::vector<float> list { 0.0f, 0.25f, 0.5f };

    // Positions: inclusive tolerance, checked in double precision; positions past the list never match.
    r.excludedPositions[P::oscMix] = { 0, 7 };
    EXPECT_TRUE (r.isAtExcludedPosition ("oscMix", list, 0.0));
    EXPECT_TRUE (r.isAtExcludedPosition ("oscMix", list, 0.01));
    EXPECT_FALSE (r.isAtExcludedPosition ("oscMix", list, 0.0101));
    EXPECT_FALSE (r.isAtExcludedPosition ("oscMix", list, 0.5));
    EXPECT_FALSE (r.isAtExcludedPosition ("cutoff", list, 0.0));

    // Cutoff values: strict tolerance on a single-precision difference (0.01f lies just below 0.01).
    r.excludedCutoffValues = { 0.0f, 0.5f };
    EXPECT_TRUE (r.isExcludedValue (0.5f));
    EXPECT_TRUE (r.isExcludedValue (0.49f));
    EXPECT_TRUE (r.isExcludedValue (0.0099f));
    EXPECT_TRUE (r.isExcludedValue (0.01f));
    EXPECT_FALSE (r.isExcludedValue (std::nextafter (0.01f, 1.0f)));
    EXPECT_FALSE (r.isExcludedValue (0.52f));
    EXPECT_FALSE (r.isExcludedValue (0.25f));

    // Then the cutoff's excluded positions on its own list: position 2 is 0.38.
    r.excludedPositions[P::cutoff] = { 2, 40 };
    EXPECT_TRUE (r.isExcludedValue (0.38f));
    EXPECT_TRUE (r.isExcludedValue (0.39f));
    EXPECT_FALSE (r.isExcludedValue (0.40f));
    EXPECT_FALSE (r.isExcludedValue (0.96f));
}

TEST (RuleOperations, ExcludedRuleIdsMatchExactly)
{
    RandomizerRig rig;
    auto& r = rig.randomizer;
    r.excludedRules.addArray ({ "r015", "r012opt1" });

    struct Case { const char* id; bool excluded; };
    const Case cases[] { { "r015", true }, { "R015", false }, { "r015 ", false }, { "r01", false },
                         { "r012opt1", true }, { "r012", false } };

    for (const auto& c : cases)
        EXPECT_EQ (r.isRuleExcluded (c.id), c.excluded) << c.id;
}

TEST (RuleOperations, OnlyEnabledUnfixedControlsMayBeRandomized)
{
    RandomizerRig rig;
    auto& r = rig.randomizer;

    r.fixParameter (P::fm);
    r.fixParameter (P::fm);
    EXPECT_EQ (r.fixedParameters, (std::vector<int> { P::fm }));
    EXPECT_FALSE (r.canRandomize (P::fm));
    EXPECT_TRUE (r.isControlEnabled (P::fm));

    struct Case { const char* name; std::function<void (HeadlessRandomizerPanel::ControlState&)> change; bool enabled; };

    const Case cases[] {
        { "free",                 [] (auto&) {},                            true },
        { "hidden",               [] (auto& s) { s.visible = false; },      false },
        { "locked",               [] (auto& s) { s.lockState = 1; },        false },
        { "hidden by the lesson", [] (auto& s) { s.lockState = 2; },        false },
        { "disabled",             [] (auto& s) { s.enabled = false; },      false },
        { "section disabled",     [] (auto& s) { s.parentEnabled = false; }, false },
    };

    for (const auto& c : cases)
    {
        RandomizerRig each;
        c.change (each.panel.state (P::cutoff));
        EXPECT_EQ (each.randomizer.isControlEnabled (P::cutoff), c.enabled) << c.name;
        EXPECT_EQ (each.randomizer.canRandomize (P::cutoff), c.enabled) << c.name;
    }

    EXPECT_FALSE (r.canRandomize (P::osc1Semi));   // no control on the panel
}
