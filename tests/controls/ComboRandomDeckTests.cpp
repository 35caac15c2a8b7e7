#include "controls/ComboRandomDeck.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <limits>
#include <map>
#include <set>

TEST (RandomDraw, UniformIntIsTheRawOutputModuloTheRangeSoEveryLibraryAgrees)
{
    // The first outputs of MT19937 seeded with 5489 all lie below the rejection limit of
    // these ranges, so the draws are plain remainders.
    std::mt19937 engine (5489u);
    std::vector<int> draws;

    for (int i = 0; i < 10; ++i)
        draws.push_back (RandomDraw::uniformInt (engine, 5, 14));

    EXPECT_EQ (draws, (std::vector<int> { 7, 7, 9, 10, 9, 6, 14, 10, 13, 8 }));

    std::mt19937 again (5489u);
    std::vector<int> thirds;

    for (int i = 0; i < 10; ++i)
        thirds.push_back (RandomDraw::uniformInt (again, -1, 1));

    EXPECT_EQ (thirds, (std::vector<int> { 1, -1, 1, 1, 0, 0, 1, 1, -1, 0 }));
}

TEST (RandomDraw, UniformIntCoversItsClosedRangeEvenlyAndToleratesAnEmptyOne)
{
    std::mt19937 engine (7u);
    std::map<int, int> counts;

    for (int i = 0; i < 60000; ++i)
        ++counts[RandomDraw::uniformInt (engine, -2, 3)];

    ASSERT_EQ (counts.size(), 6u);
    EXPECT_EQ (counts.begin()->first, -2);
    EXPECT_EQ (counts.rbegin()->first, 3);

    for (const auto& [value, count] : counts)
        EXPECT_NEAR (count, 10000, 500) << value;

    EXPECT_EQ (RandomDraw::uniformInt (engine, 4, 4), 4);
    EXPECT_EQ (RandomDraw::uniformInt (engine, 4, 1), 4);
    (void) RandomDraw::uniformInt (engine, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());   // no overflow (UBSan)
}

TEST (RandomDraw, ShuffleGivesEveryOrderOfThreeAboutEquallyOften)
{
    std::mt19937 engine (11u);
    std::map<std::vector<int>, int> orders;

    for (int i = 0; i < 6000; ++i)
    {
        std::vector<int> items { 1, 2, 3 };
        RandomDraw::shuffle (items, engine);
        ++orders[items];
    }

    ASSERT_EQ (orders.size(), 6u);

    for (const auto& [order, count] : orders)
        EXPECT_NEAR (count, 1000, 120);
}

namespace
{
    std::set<int> idsDrawn (ComboRandomDeck& deck, const std::vector<int>& enabled, bool viaDrawId, int draws = 300)
    {
        std::set<int> seen;

        for (int i = 0; i < draws; ++i)
            seen.insert (viaDrawId ? deck.drawId (enabled) : deck.getRandomId (enabled));

        return seen;
    }
}

TEST (ComboRandomDeck, GetRandomIdPrefersEnabledIdsThatTheListDoesNotCover)
{
    struct Case { std::vector<int> list; std::vector<int> enabled; std::set<int> expected; };

    const Case cases[] {
        { { 1, 1, 3 },  { 1, 2, 3, 4 }, { 2, 4 } },
        { {},           { 5 },          { 5 } },
        { { 1, 2 },     { 1, 2 },       { 1, 2 } },     // every enabled id covered: any of them
        { { 1, 2 },     { 2 },          { 2 } },
        { { 3 },        {},             { 0 } },        // nothing enabled
    };

    for (const auto& c : cases)
    {
        ComboRandomDeck deck (3u);
        deck.setRandomIds (c.list);
        EXPECT_EQ (idsDrawn (deck, c.enabled, false), c.expected) << "list size " << c.list.size();
    }
}

TEST (ComboRandomDeck, DrawIdDealsEveryListedIdOncePerCycleInANewOrder)
{
    ComboRandomDeck deck (5u);
    deck.setRandomIds ({ 1, 1, 1, 3, 4 });
    std::set<std::vector<int>> orders;

    for (int cycle = 0; cycle < 40; ++cycle)
    {
        std::vector<int> dealt;

        for (int i = 0; i < 5; ++i)
            dealt.push_back (deck.drawId ({ 1, 3, 4 }));

        orders.insert (dealt);
        std::sort (dealt.begin(), dealt.end());
        ASSERT_EQ (dealt, (std::vector<int> { 1, 1, 1, 3, 4 })) << "cycle " << cycle;
    }

    EXPECT_GT (orders.size(), 5u);
}

TEST (ComboRandomDeck, DrawIdSkipsDisabledItemsAndFallsBackForAnyItemEntriesAndTheEnd)
{
    ComboRandomDeck skipping (9u);
    skipping.setRandomIds ({ 1, 1, 3, 4 });
    EXPECT_EQ (idsDrawn (skipping, { 1, 2, 4 }, true), (std::set<int> { 1, 2, 4 }));   // 2 only after running past the end

    ComboRandomDeck anyItem (9u);
    anyItem.setRandomIds ({ -1 });
    EXPECT_EQ (idsDrawn (anyItem, { 1, 2 }, true), (std::set<int> { 1, 2 }));

    ComboRandomDeck nothingListedEnabled (9u);
    nothingListedEnabled.setRandomIds ({ 3, 3 });
    EXPECT_EQ (idsDrawn (nothingListedEnabled, { 1, 2 }, true), (std::set<int> { 1, 2 }));

    ComboRandomDeck nothingEnabled (9u);
    nothingEnabled.setRandomIds ({ 3 });
    EXPECT_EQ (idsDrawn (nothingEnabled, {}, true), (std::set<int> { 0 }));
}

TEST (ComboRandomDeck, RemoveIdTakesEveryOccurrenceAndSeedsReproduce)
{
    ComboRandomDeck deck (1u);
    deck.setRandomIds ({ 1, 3, 3, 4, 3, 5 });
    deck.removeId (3);
    EXPECT_EQ (deck.ids(), (std::vector<int> { 1, 4, 5 }));

    ComboRandomDeck a (42u), b (42u);
    a.setRandomIds ({ 1, 1, 2, 3 });
    b.setRandomIds ({ 1, 1, 2, 3 });

    for (int i = 0; i < 50; ++i)
        ASSERT_EQ (a.drawId ({ 1, 2, 3, 4 }), b.drawId ({ 1, 2, 3, 4 }));
}
