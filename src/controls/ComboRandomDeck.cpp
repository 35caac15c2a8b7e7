#include "controls/ComboRandomDeck.h"

#include <algorithm>
#include <chrono>

namespace RandomDraw
{
    std::uint32_t systemSeed()
    {
        try
        {
            std::random_device device { "/dev/urandom" };
            return device();
        }
        catch (const std::exception&)
        {
            // No random source: a clock seed still gives every run its own sequence.
            return (std::uint32_t) std::chrono::high_resolution_clock::now().time_since_epoch().count();
        }
    }

    int uniformInt (std::mt19937& engine, int a, int b)
    {
        if (b <= a)
            return a;

        // Rejection keeps every value equally likely: only whole multiples of the range are used.
        const auto range = (std::uint64_t) ((std::int64_t) b - (std::int64_t) a) + 1;
        const auto limit = (std::uint64_t { 1 } << 32) / range * range;
        std::uint64_t x;

        do
            x = engine();
        while (x >= limit);

        return (int) ((std::int64_t) a + (std::int64_t) (x % range));
    }
}

ComboRandomDeck::ComboRandomDeck()  : randomEngine (RandomDraw::systemSeed()) {}

ComboRandomDeck::ComboRandomDeck (std::uint32_t seed)  : randomEngine (seed) {}

void ComboRandomDeck::setRandomIds (const std::vector<int>& ids)
{
    randomDeck.insert (randomDeck.end(), ids.begin(), ids.end());
}

void ComboRandomDeck::removeId (int id)
{
    randomDeck.erase (std::remove (randomDeck.begin(), randomDeck.end(), id), randomDeck.end());
}

int ComboRandomDeck::getRandomId (const std::vector<int>& enabledIds)
{
    if (enabledIds.empty())
        return 0;

    std::vector<int> uncovered;

    for (int id : enabledIds)
        if (std::find (randomDeck.begin(), randomDeck.end(), id) == randomDeck.end())
            uncovered.push_back (id);

    const auto& pool = uncovered.empty() ? enabledIds : uncovered;
    return pool[(size_t) RandomDraw::uniformInt (randomEngine, 0, (int) pool.size() - 1)];
}

int ComboRandomDeck::drawId (const std::vector<int>& enabledIds)
{
    if (randomDeck.empty())
        return getRandomId (enabledIds);

    const int size = (int) randomDeck.size();

    if (deckPosition <= 0 || deckPosition >= size)
    {
        RandomDraw::shuffle (randomDeck, randomEngine);
        deckPosition = 0;
    }

    auto isEnabled = [&] (int id) { return std::find (enabledIds.begin(), enabledIds.end(), id) != enabledIds.end(); };
    int result;

    if (randomDeck[(size_t) deckPosition] >= 0)
    {
        while (deckPosition < size && ! isEnabled (randomDeck[(size_t) deckPosition]))
            ++deckPosition;

        result = deckPosition < size ? randomDeck[(size_t) deckPosition] : getRandomId (enabledIds);
    }
    else
    {
        result = getRandomId (enabledIds);
    }

    ++deckPosition;
    return result;
}
