#include "ScorerFixture.h"

#include <cmath>
#include <optional>
#include <vector>

namespace
{
    enum class Ask { verdict, relevantInHidden, relevantInVisible };

    struct Row
    {
        const char* what;
        Settings hidden;
        Settings visible;
        Ask ask;
        int param;
        float value;      // the judged value (verdict rows only)
        int expected;     // verdict, or 1/0 for relevant/not
        std::optional<Settings> live = std::nullopt;   // judged with a live panel holding these
    };

    const std::vector<Row>& edgeRows()
    {
        static const std::vector<Row> rows {
            // Thresholds compare the stored float widened to double.
            { "stored phaserMix 0.01 is below 0.01: no phaserFeed",  { { P::phaserMix, 0.01f } }, {}, Ask::relevantInHidden, P::phaserFeed, 0, 0 },
            { "phaserMix 0.02 lets phaserFeed be heard",             { { P::phaserMix, 0.02f } }, {}, Ask::relevantInHidden, P::phaserFeed, 0, 1 },
            { "the visible patch is asked with which = 0",           {}, { { P::phaserMix, 0.5f } }, Ask::relevantInVisible, P::phaserFeed, 0, 1 },
            { "stored oscMix 0.99 is above 0.99: osc1Wave unheard",  { { P::oscMix, 0.99f } }, {}, Ask::relevantInHidden, P::osc1Wave, 0, 0 },
            { "... unless ring modulation uses oscillator 1",        { { P::oscMix, 0.99f }, { P::ring, 1 } }, {}, Ask::relevantInHidden, P::osc1Wave, 0, 1 },
            { "... and never with sync",                             { { P::oscMix, 0.99f }, { P::ring, 1 }, { P::sync, 1 } }, {}, Ask::relevantInHidden, P::osc1Wave, 0, 0 },

            // Waveforms and pulse widths have no tolerance.
            { "osc1PW 0.49 under a static dark low pass is subtle",  { { P::osc1Wave, 2 }, { P::cutoff, 0.38f } }, {}, Ask::verdict, P::osc1PW, 0.49f, 3 },
            { "osc1PW 0.49 under an open filter is wrong",           { { P::osc1Wave, 2 }, { P::cutoff, 0.5f } }, {}, Ask::verdict, P::osc1PW, 0.49f, 2 },
            { "osc1PW 0.49 under a moving filter is wrong",          { { P::osc1Wave, 2 }, { P::cutoff, 0.38f }, { P::fEnvAmt, 0.25f } }, {}, Ask::verdict, P::osc1PW, 0.49f, 2 },

            { "voiceCount 4 against 2: more voices are fine",        { { P::voiceCount, 2 } }, {}, Ask::verdict, P::voiceCount, 4, 1 },
            { "voiceCount 1 against 2 is wrong",                     { { P::voiceCount, 2 } }, {}, Ask::verdict, P::voiceCount, 1, 2 },
            { "aAmpEnv 2.9 against 0: both truncate below 3",        {}, {}, Ask::verdict, P::aAmpEnv, 2.9f, 3 },
            { "aAmpEnv 3 against 0 is wrong",                        {}, {}, Ask::verdict, P::aAmpEnv, 3, 2 },

            // Two values off the detent list both sit at the list's end: 0 detents apart.
            { "key values off the list are within one detent",       { { P::key, 0.3f } }, {}, Ask::verdict, P::key, 0.9f, 3 },
            { "key two detents away is wrong",                       { { P::key, 0.0f } }, {}, Ask::verdict, P::key, 0.5f, 2 },

            // The pluck set-up judges the cutoff through its sum with the envelope amount.
            { "pluck: cutoff within 0.0001 is correct",              { { P::aFilEnv, 75 }, { P::rAmpEnv, 15 }, { P::cutoff, 0.5f }, { P::fEnvAmt, 0.5f } },
                                                                     { { P::fEnvAmt, 0.5f } }, Ask::verdict, P::cutoff, 0.50005f, 1 },
            { "pluck: cutoff 0.0009 away is only subtle, never 1",   { { P::aFilEnv, 75 }, { P::rAmpEnv, 15 }, { P::cutoff, 0.5f }, { P::fEnvAmt, 0.5f } },
                                                                     { { P::fEnvAmt, 0.5f } }, Ask::verdict, P::cutoff, 0.5009f, 3 },
            { "pluck: a visible cutoff above 0.76 is wrong",         { { P::aFilEnv, 75 }, { P::rAmpEnv, 15 }, { P::cutoff, 0.5f }, { P::fEnvAmt, 0.5f } },
                                                                     { { P::fEnvAmt, 0.5f } }, Ask::verdict, P::cutoff, 0.8f, 2 },

            // Sum rule: low pass, osc 2 off, hidden 0.5 + 0.45 against visible cutoff 0.6.
            { "fEnvAmt: both sums above 0.92",                       { { P::osc2On, 0 }, { P::cutoff, 0.5f }, { P::fEnvAmt, 0.45f } }, { { P::cutoff, 0.6f } }, Ask::verdict, P::fEnvAmt, 0.4f, 1 },
            { "fEnvAmt: sums on both sides of 0.92",                 { { P::osc2On, 0 }, { P::cutoff, 0.5f }, { P::fEnvAmt, 0.45f } }, { { P::cutoff, 0.6f } }, Ask::verdict, P::fEnvAmt, 0.3f, 3 },
            { "fEnvAmt: visible sum below 0.87",                     { { P::osc2On, 0 }, { P::cutoff, 0.5f }, { P::fEnvAmt, 0.45f } }, { { P::cutoff, 0.6f } }, Ask::verdict, P::fEnvAmt, 0.2f, 2 },

            // Without a live panel the voice modes are compared; the judged value is not read.
            { "mono: same stored mode, any value",                   { { P::mono, 1 } }, { { P::mono, 1 } }, Ask::verdict, P::mono, 0, 1 },
            { "legato: hidden legato, stored mono",                  { { P::mono, 0 }, { P::legato, 1 } }, { { P::mono, 1 } }, Ask::verdict, P::legato, 1, 2 },
            { "legato: with a live panel, the value itself",         { { P::mono, 0 }, { P::legato, 1 } }, { { P::mono, 1 } }, Ask::verdict, P::legato, 1, 1, Settings {} },

            // With the phaser on, noise at -8 dB and -12.5 dB are interchangeable.
            { "noise -12.5 against -8 with the phaser on",           { { P::noise, -8 }, { P::phaserMix, 0.5f } }, {}, Ask::verdict, P::noise, -12.5f, 3 },
            { "noise -12.5 against -8 with the phaser off",          { { P::noise, -8 } }, {}, Ask::verdict, P::noise, -12.5f, 2 },

            { "start is correct when oscillator 2 is transposed",    { { P::osc2Semi, 7 }, { P::oscMix, 0.5f } }, {}, Ask::verdict, P::start, 0, 1 },
            { "start matters with two untransposed oscillators",     { { P::oscMix, 0.5f } }, {}, Ask::verdict, P::start, 0, 2 },

            // The cutoff rule reads the filter type of the live panel when it has one.
            { "high-pass cutoff 0.85 against 0.9, live high pass",   { { P::filterType, 3 }, { P::cutoff, 0.9f } }, { { P::filterType, 1 } },
                                                                     Ask::verdict, P::cutoff, 0.85f, 3, Settings { { P::filterType, 3 } } },
            { "... against a live low pass",                         { { P::filterType, 3 }, { P::cutoff, 0.9f } }, { { P::filterType, 3 } },
                                                                     Ask::verdict, P::cutoff, 0.85f, 2, Settings { { P::filterType, 1 } } },

            // The wheel on the LFO rate: right when both settings reach about 18 Hz.
            { "mod wheel to LFO rate: both fast enough",             { { P::mwDest, 5 }, { P::mwAmt, 1 }, { P::lfoRate, 5 } }, {}, Ask::verdict, P::mwAmt, 0.95f, 1 },
            { "mod wheel to LFO rate: the attempt is too slow",      { { P::mwDest, 5 }, { P::mwAmt, 1 }, { P::lfoRate, 5 } }, {}, Ask::verdict, P::mwAmt, 0.0f, 2 },
        };

        return rows;
    }
}

TEST (PatchScorerVerdicts, EdgeRows)
{
    for (const auto& row : edgeRows())
    {
        SCOPED_TRACE (row.what);

        HeadlessScoringContext panel;
        PatchScorer scorer (&panel);
        scorer.hiddenValues = patchWith (row.hidden);
        scorer.visibleValues = patchWith (row.visible);

        switch (row.ask)
        {
            case Ask::relevantInHidden:
                EXPECT_EQ (scorer.isControlRelevant (row.param, 1), row.expected == 1);
                break;

            case Ask::relevantInVisible:
                EXPECT_EQ (scorer.isControlRelevant (row.param, 0), row.expected == 1);
                break;

            case Ask::verdict:
            {
                HeadlessScoringContext live;

                if (row.live)
                {
                    live.values = scorer.visibleValues;

                    for (const auto& [index, value] : *row.live)
                        live.values[(size_t) index] = value;
                }

                EXPECT_EQ (scorer.judgeControl (row.param, row.live ? &live : nullptr, row.value), row.expected);
                break;
            }
        }
    }
}

TEST (PatchScorerVerdicts, WheelOnLfoRateWithoutAnOpenDeviceJudgesAsAtACommonRate)
{
    // No device reports 0 Hz; 1024 / 0 would make every setting "too slow".
    HeadlessScoringContext noDevice, device;
    noDevice.sampleRate = 0.0;
    device.sampleRate = 48000.0;

    for (auto* panel : { &noDevice, &device })
    {
        PatchScorer scorer (panel);
        scorer.hiddenValues = patchWith ({ { P::mwDest, 5 }, { P::mwAmt, 1 }, { P::lfoRate, 5 } });

        EXPECT_EQ (scorer.judgeControl (P::mwAmt, nullptr, 0.95f), PatchScorer::correct);
        EXPECT_EQ (scorer.judgeControl (P::mwAmt, nullptr, 0.05f), PatchScorer::wrong);
    }
}

TEST (PatchScorerVerdicts, DetentRulesUseTheListsThePanelHoldsNow)
{
    HeadlessScoringContext panel;
    PatchScorer scorer (&panel);
    scorer.hiddenValues = patchWith ({ { P::lfoWave, 6 }, { P::lfoAmt, 0.12f } });

    // 0.03 and 0.12 are neighbours; dropping 0.03 from the list leaves 0.03 off it, at the end.
    EXPECT_EQ (scorer.judgeControl (P::lfoAmt, nullptr, 0.03f), PatchScorer::subtle);
    panel.setFixedValues (P::lfoAmt, { 0, 0.12f, 0.3f, 0.6f, 1 });
    EXPECT_EQ (scorer.judgeControl (P::lfoAmt, nullptr, 0.03f), PatchScorer::wrong);

    // An empty list puts every value at distance 0.
    panel.setFixedValues (P::lfoAmt, {});
    EXPECT_EQ (scorer.judgeControl (P::lfoAmt, nullptr, 1.0f), PatchScorer::subtle);
}

TEST (PatchScorerVerdicts, PrimaryControlsAreMatchedByExactId)
{
    PatchScorer scorer;
    EXPECT_FALSE (scorer.isPrimaryControl (P::cutoff));

    scorer.primaryControls.add ("Cutoff");
    EXPECT_FALSE (scorer.isPrimaryControl (P::cutoff));

    scorer.primaryControls.add ("cutoff");
    EXPECT_TRUE (scorer.isPrimaryControl (P::cutoff));
    EXPECT_FALSE (scorer.isPrimaryControl (P::res));
}

TEST (PatchScorerVerdicts, PerceptualScale)
{
    struct Case { int param; float x; float expected; };

    const Case cases[] {
        { P::lfoWave, 3.0f, 3.0f },                // no scale: unchanged
        { P::cutoff, 0.5f, 0.5f },                 // exponent 1: the identity
        { P::aAmpEnv, 0.0f, 0.0f },                // the minimum stays the minimum
        { P::res, 0.58f, 0.951f / 2.0f },          // a centre maps to the middle of the range
        { P::porta, 110.0f, 150.0f },
        { P::mainVol, -82.0f, -82.0f },
        { P::aAmpEnv, 10000.0f, 10000.0f },        // and the maximum the maximum
        { P::sAmpEnv, 0.5f, (float) std::pow (0.5, 0.7) },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (PatchScorer::perceptualValue (c.param, c.x), c.expected, std::abs (c.expected) * 1e-5 + 1e-6)
            << SynthParams::ids[(size_t) c.param] << " at " << c.x;
}
