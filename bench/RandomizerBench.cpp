#include "patch/ParamIndex.h"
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

// The worst case: a lesson that locks the LFO and the mod envelope on oscillator 2's pitch, so
// the rules swap its interval in every pass and each patch runs all eleven rule passes.
static void BM_GeneratePatchEveryPassFiring (benchmark::State& state)
{
    HeadlessRandomizerPanel panel (1);
    PatchRandomizer randomizer (panel, true, 1);
    randomizer.buildOscModeDeck();

    for (auto [param, value] : { std::pair<int, double> { ParamIndex::lfoDest, 4 }, std::pair<int, double> { ParamIndex::mEnvDest, 3 } })
    {
        randomizer.lessonDefaults[(size_t) param] = value;
        panel.setLockState (param, 1);
    }

    for (auto _ : state)
    {
        const auto& patch = randomizer.generate();
        benchmark::DoNotOptimize (patch.data());
    }

    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_GeneratePatchEveryPassFiring);
