#include "randomizer/HeadlessRandomizerPanel.h"
#include "randomizer/PatchRandomizer.h"

#include <benchmark/benchmark.h>

// Time per generated patch, drawing on a panel with every control free: arg 1 tame, 0 free.
static void BM_GeneratePatch (benchmark::State& state)
{
    HeadlessRandomizerPanel panel (1);
    PatchRandomizer randomizer (panel, state.range (0) != 0, 1);
    randomizer.buildOscModeDeck();

    for (auto _ : state)
    {
        const auto& patch = randomizer.generate();
        benchmark::DoNotOptimize (patch.data());
    }

    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_GeneratePatch)->Arg (1)->Arg (0);
