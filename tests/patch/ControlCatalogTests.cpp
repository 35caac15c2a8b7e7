#include "patch/ControlCatalog.h"
#include "patch/ControlOrder.h"
#include "patch/SynthParams.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

TEST (ControlCatalog, OneControlPerParameterOfTheRightKindAndNoneForOsc1Semi)
{
    std::multiset<int> seen;

    for (const auto& s : ControlCatalog::sliders())    { seen.insert (s.paramIndex); EXPECT_EQ (SynthParams::controlTypeFor (s.paramIndex), "slider"); }
    for (const auto& c : ControlCatalog::comboBoxes()) { seen.insert (c.paramIndex); EXPECT_EQ (SynthParams::controlTypeFor (c.paramIndex), "comboBox"); }
    for (const auto& b : ControlCatalog::buttons())    { seen.insert (b.paramIndex); EXPECT_EQ (SynthParams::controlTypeFor (b.paramIndex), "button"); }

    EXPECT_EQ (ControlCatalog::sliders().size(), 43u);
    EXPECT_EQ (ControlCatalog::comboBoxes().size(), 12u);
    EXPECT_EQ (ControlCatalog::buttons().size(), 13u);
    EXPECT_EQ (seen.count (5), 0u);

    for (int i = 0; i < SynthParams::numParams; ++i)
        EXPECT_EQ (seen.count (i), i == 5 ? 0u : 1u) << SynthParams::ids[(size_t) i];

    // The panel's lists hold the same controls as the catalog, in another order.
    EXPECT_EQ (std::set<int> (ControlOrder::sliders.begin(), ControlOrder::sliders.end()).size(), 43u);
    for (auto i : ControlOrder::sliders)    EXPECT_NE (ControlCatalog::sliderFor (i), nullptr);
    for (auto i : ControlOrder::comboBoxes) EXPECT_NE (ControlCatalog::comboBoxFor (i), nullptr);
    for (auto i : ControlOrder::buttons)    EXPECT_NE (ControlCatalog::buttonFor (i), nullptr);
}

TEST (ControlCatalog, DetentListsAscendWithinTheParameterRange)
{
    for (const auto& spec : ControlCatalog::sliders())
    {
        const auto& range = SynthParams::ranges[(size_t) spec.paramIndex];
        ASSERT_FALSE (spec.fixedValues.empty());

        for (size_t i = 0; i < spec.fixedValues.size(); ++i)
        {
            EXPECT_GE (spec.fixedValues[i], range.minimum) << SynthParams::ids[(size_t) spec.paramIndex];
            EXPECT_LE (spec.fixedValues[i], range.maximum) << SynthParams::ids[(size_t) spec.paramIndex];

            if (i > 0)
            {
                EXPECT_LT (spec.fixedValues[i - 1], spec.fixedValues[i]) << SynthParams::ids[(size_t) spec.paramIndex];
            }
        }
    }
}

TEST (ControlCatalog, ListsWorthCheckingByHand)
{
    const auto& semi = ControlCatalog::sliderFor (6)->fixedValues;
    EXPECT_EQ (semi.size(), 21u);

    for (float v : { 0.0f, 5.0f, 7.0f, 12.0f, 19.0f, 24.0f, 31.0f, 36.0f })
        EXPECT_NE (std::find (semi.begin(), semi.end(), v), semi.end()) << v;

    EXPECT_EQ (ControlCatalog::sliderFor (7)->fixedValues.front(), 0.0f);     // osc1Fine only upwards
    EXPECT_EQ (ControlCatalog::sliderFor (8)->fixedValues.back(), 0.0f);      // osc2Fine only downwards

    auto ids = [] (int paramIndex)
    {
        std::vector<int> result;
        for (const auto& item : ControlCatalog::comboBoxFor (paramIndex)->items)
            result.push_back (item.id);
        return result;
    };

    EXPECT_EQ (ids (2), (std::vector<int> { 1, 2, 4, 5 }));
    EXPECT_EQ (ids (4), (std::vector<int> { 2, 4 }));
    EXPECT_EQ (ids (18), (std::vector<int> { 1, 3, 4 }));
    EXPECT_EQ (ids (34), (std::vector<int> { 1, 3, 4, 5 }));
    EXPECT_EQ (ids (39), (std::vector<int> { 2, 3, 5, 6 }));
    EXPECT_EQ (ids (42), (std::vector<int> { 1, 2, 4, 5, 8, 9, 10 }));
    EXPECT_EQ (ids (51).size(), 25u);
    EXPECT_STREQ (ControlCatalog::comboBoxFor (51)->items.back().text, "24");

    auto share = [] (int paramIndex, int id)
    {
        const auto& list = ControlCatalog::comboBoxFor (paramIndex)->randomIds;
        return juce::String (std::count (list.begin(), list.end(), id)) + "/" + juce::String ((int) list.size());
    };

    EXPECT_EQ (share (18, 1), "5/7");      // low pass five times in seven
    EXPECT_EQ (share (34, 3), "6/10");     // pitch of osc 2 six times in ten
    EXPECT_EQ (share (51, 3), "20/25");    // a 2-semitone bend twenty times in twenty-five
}
