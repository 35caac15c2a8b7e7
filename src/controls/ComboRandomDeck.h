#pragma once

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

/** Uniform draws on an MT19937, written out here because the standard distributions and
    std::shuffle differ between standard libraries: a seed must give the same sequence
    on every platform. */
namespace RandomDraw
{
    /** One value from the system's random source, for seeding an engine. */
    std::uint32_t systemSeed();

    /** Uniform on [a, b], both ends included; gives a when b is below a. */
    int uniformInt (std::mt19937& engine, int a, int b);

    /** Fisher-Yates: every order equally likely. */
    template <typename T>
    void shuffle (std::vector<T>& items, std::mt19937& engine)
    {
        for (int i = (int) items.size() - 1; i > 0; --i)
            std::swap (items[(size_t) i], items[(size_t) uniformInt (engine, 0, i)]);
    }
}

/** The weighted list of item ids that a synth combo box deals random picks from, with the
    box's own engine. The combo box owns one; the patch randomizer drives it. Item ids are
    passed in (the enabled items of the box, in menu order), so this needs no widget. */
class ComboRandomDeck
{
public:
    ComboRandomDeck();                                  ///< seeded from the system's random source
    explicit ComboRandomDeck (std::uint32_t seed);

    /** Appends ids; an id listed several times is dealt that much more often, an entry
        below 0 means any item. */
    void setRandomIds (const std::vector<int>& ids);

    /** Takes every occurrence of the id out of the list (a lesson that never wants it). */
    void removeId (int id);

    const std::vector<int>& ids() const noexcept        { return randomDeck; }
    int position() const noexcept                       { return deckPosition; }

    /** An enabled id drawn uniformly, preferring the ids that the list does not cover;
        0 when no id is enabled. */
    int getRandomId (const std::vector<int>& enabledIds);

    /** Deals the next listed id whose item is enabled, reshuffling the list whenever the
        walk starts over; falls back to getRandomId for an "any item" entry, at the end of
        the list or when the list is empty. 0 when no id is enabled. */
    int drawId (const std::vector<int>& enabledIds);

    std::mt19937& engine() noexcept                     { return randomEngine; }

private:
    std::vector<int> randomDeck;
    int deckPosition = 0;
    std::mt19937 randomEngine;
};
