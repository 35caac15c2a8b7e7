#include "patch/PatchFile.h"

#include <benchmark/benchmark.h>

static void BM_PresetElementToText (benchmark::State& state)
{
    auto patch = SynthParams::defaultPatch();

    for (auto _ : state)
    {
        auto text = PatchFile::createPresetElement (patch)->toString();
        benchmark::DoNotOptimize (text);
    }
}
BENCHMARK (BM_PresetElementToText);
