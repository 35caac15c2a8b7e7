#pragma once

#include "patch/ControlCatalog.h"
#include "patch/SynthParams.h"

#include <array>
#include <cstdint>
#include <random>

/** Seeded patches for scorer properties and benchmarks. Draws use the raw 32-bit output
    of std::mt19937 (fully specified by the standard), never the library's distributions,
    so every platform sees the same patches for a seed. */
class SeededDraw
{
public:
    explicit SeededDraw (std::uint32_t seed) : engine (seed) {}

    /** In [0, 1). */
    double uniform()                  { return engine() / 4294967296.0; }
    int below (int n)                 { return (int) (uniform() * n); }
    bool chance (double probability)  { return uniform() < probability; }

    /** A playable patch: mostly detent values and real combo items, some free slider values. */
    PatchValues patch()
    {
        PatchValues values {};

        for (int i = 0; i < SynthParams::numParams; ++i)
        {
            const auto& range = SynthParams::ranges[(size_t) i];
            auto& value = values[(size_t) i];

            if (const auto* slider = ControlCatalog::sliderFor (i))
            {
                const auto& detents = slider->fixedValues;
                value = chance (0.8) ? detents[(size_t) below ((int) detents.size())]
                                     : range.minimum + (float) uniform() * (range.maximum - range.minimum);
            }
            else if (const auto* combo = ControlCatalog::comboBoxFor (i))
            {
                value = (float) combo->items[(size_t) below ((int) combo->items.size())].id;
            }
            else if (SynthParams::kindOf (i) == SynthParams::Kind::button)
            {
                value = (float) below (2);
            }
            else
            {
                value = (float) below (37);   // osc1Semi has no control
            }
        }

        return values;
    }

    /** A learner's attempt at a patch: a few controls changed. */
    PatchValues attemptAt (const PatchValues& hidden)
    {
        auto attempt = hidden;
        const auto other = patch();

        for (int changes = below (6); --changes >= 0;)
        {
            const auto i = (size_t) below (SynthParams::numParams);
            attempt[i] = other[i];
        }

        return attempt;
    }

    /** Lesson flags, from a lesson that scores a few controls to one that scores most;
        of the others some are hidden, some locked. */
    std::array<int, SynthParams::numParams> flags()
    {
        std::array<int, SynthParams::numParams> f {};
        const double scored = 0.02 + 0.78 * uniform();

        for (auto& flag : f)
        {
            const double u = uniform();
            flag = u < scored ? 1 : (u < scored + (1.0 - scored) * 0.6 ? 0 : 2);
        }

        return f;
    }

private:
    std::mt19937 engine;
};
