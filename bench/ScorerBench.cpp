#include "../tests/scoring/RandomPatches.h"
#include "scoring/HeadlessScoringContext.h"
#include "scoring/PatchScorer.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace
{
    struct Submit
    {
        std::array<int, SynthParams::numParams> flags;
        PatchValues hidden, visible;
    };

    // 10,000 seeded lessons and attempts, scored in turn.
    const std::vector<Submit>& submits()
    {
        static const std::vector<Submit> list = []
        {
            SeededDraw draw (0xbe7c4u);
            std::vector<Submit> s;

            for (int i = 0; i < 10000; ++i)
            {
                auto flags = draw.flags();
                auto hidden = draw.patch();
                auto visible = draw.chance (0.5) ? draw.attemptAt (hidden) : draw.patch();
                s.push_back ({ flags, hidden, visible });
            }

            return s;
        }();

        return list;
    }
}

// 10,000 submits per iteration: preparation, the three passes, a verdict per scored
// control and the stars; "per_submit" is the time of one.
static void BM_ScoreTenThousandSubmissions (benchmark::State& state)
{
    const auto& list = submits();
    HeadlessScoringContext context;
    PatchScorer scorer (&context);

    for (auto _ : state)
    {
        for (const auto& s : list)
        {
            scorer.controlFlags = s.flags;
            benchmark::DoNotOptimize (scorer.scoreSubmission (s.hidden, s.visible));
        }
    }

    state.counters["per_submit"] = benchmark::Counter ((double) list.size(),
                                                       benchmark::Counter::kIsIterationInvariantRate
                                                         | benchmark::Counter::kInvert);
}
BENCHMARK (BM_ScoreTenThousandSubmissions)->Unit (benchmark::kMillisecond);

// The panel's hint: every control judged against the hidden patch with the panel as live source.
static void BM_JudgeEveryControlLive (benchmark::State& state)
{
    const auto& list = submits();
    HeadlessScoringContext panel;
    PatchScorer scorer (&panel);
    size_t i = 0;

    for (auto _ : state)
    {
        const auto& s = list[i];
        scorer.hiddenValues = s.hidden;
        panel.values = s.visible;
        int wrong = 0;

        for (int p = 0; p < SynthParams::numParams; ++p)
            if (scorer.isControlRelevant (p, 1))
                wrong += scorer.judgeControl (p, &panel, s.visible[(size_t) p]) != PatchScorer::correct;

        benchmark::DoNotOptimize (wrong);
        i = (i + 1) % list.size();
    }

    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_JudgeEveryControlLive);
