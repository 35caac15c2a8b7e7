#include "patch/ControlCatalog.h"

namespace ControlCatalog
{
    namespace
    {
        std::vector<float> osc2SemiValues()
        {
            // 0 to 36 without the intervals that rarely sound musical as a second oscillator.
            const int leftOut[] = { 1, 2, 3, 4, 6, 8, 10, 11, 13, 20, 21, 23, 25, 32, 34, 35 };
            std::vector<float> values;

            for (int semitone = 0; semitone <= 36; ++semitone)
                if (std::find (std::begin (leftOut), std::end (leftOut), semitone) == std::end (leftOut))
                    values.push_back ((float) semitone);

            return values;
        }

        template <typename Spec>
        const Spec* find (const std::vector<Spec>& specs, int paramIndex)
        {
            for (const auto& spec : specs)
                if (spec.paramIndex == paramIndex)
                    return &spec;

            return nullptr;
        }
    }

    const std::vector<SliderSpec>& sliders()
    {
        using C = SliderClass;

        static const std::vector<SliderSpec> specs {
            { 7,  C::fine,      false, { 0, 1, 3, 9, 15, 22, 30 },                          { "osc1FineLabel", "Fine" } },
            { 9,  C::pw,        false, { 0.12f, 0.25f, 0.5f },                              { "osc1PWLabel", "PW" } },
            { 6,  C::semi,      false, osc2SemiValues(),                                    { "osc2SemiLabel", "Semi" } },
            { 8,  C::fine,      false, { -30, -22, -15, -9, -3, 0 },                        { "osc2FineLabel", "Fine" } },
            { 10, C::pw,        false, { 0.12f, 0.25f, 0.5f },                              { "osc2PWLabel", "PW" } },
            { 11, C::oscMix,    false, { 0, 0.3f, 0.5f, 0.7f, 1 },                          { "oscMixLabel", "Mix" } },
            { 12, C::zeroToOne, false, { 0, 280, 560, 850, 1275, 1700 },                    { "fmLabel", "FM" } },
            { 13, C::db,        false, { -82, -8, 0, 6 },                                   { "subVolLabel", "Sub" } },
            { 14, C::db,        false, { -82, -12.5f, -8, -4, 0, 6 },                       { "noiseLabel", "Noise" } },
            { 20, C::zeroToOne, false, { 0, 0.25f, 0.38f, 0.5f, 0.58f, 0.67f, 0.775f, 0.85f, 0.96f }, { "cutoffLabel", "Cutoff" } },
            { 21, C::zeroToOne, false, { 0, 0.428f, 0.732f, 0.951f },                       { "resLabel", "Res" } },
            { 26, C::fixed,     false, { 0, 0.25f, 0.5f, 0.74f, 1 },                        { "filtEnvAmtLabel", "Env" } },
            { 22, C::time,      true,  { 0, 75, 1000, 2500, 10000 },                        { "aFilterLabel", "A" } },
            { 23, C::time,      true,  { 0, 250, 750, 1890, 5000, 10000 },                  { "dFilterLabel", "D" } },
            { 24, C::fixed,     true,  { 0, 1 },                                            { "sFilterLabel", "S" } },
            { 25, C::time,      true,  { 0, 250, 750, 1890, 5000, 10000 },                  { "rFilterLabel", "R" } },
            { 27, C::time,      true,  { 0, 2, 150, 1000, 2500, 10000 },                    { "aAmpLabel", "A" } },
            { 28, C::time,      true,  { 0, 250, 650, 1890, 5000, 10000 },                  { "dAmpLabel", "D" } },
            { 29, C::fixed,     true,  { 0, 0.2f, 1 },                                      { "sAmpLabel", "S" } },
            { 30, C::time,      true,  { 0, 15, 200, 650, 1890, 5000, 10000 },              { "rAmpLabel", "R" } },
            { 31, C::time,      true,  { 0, 150, 1000, 2500, 10000 },                       { "aModLabel", "A" } },
            { 32, C::time,      true,  { 0, 188, 650, 1890, 5000, 10000 },                  { "dModLabel", "D/R" } },
            { 33, C::fixed,     false, { 0, 0.3f, 0.5f, 0.75f, 1 },                         { "mEnvAmtLabel", "Amt" } },
            { 40, C::zeroToOne, false, { 0, 0.03f, 0.12f, 0.3f, 0.6f, 1 },                  { "lfoDepthLabel", "Amount" } },
            { 41, C::rhythm,    false, { 0, 1, 2, 3, 4, 5 },                                { "lfoRateLabel", "Rate" } },
            { 56, C::db,        false, { -82, -30, -20, -14, -10, -6, -2, 2, 6 },           { "mainVolLabel", "Volume" } },
            { 19, C::fixed,     false, { 0, 0.25f, 0.5f, 1 },                               { "keyLabel", "Key" } },
            { 46, C::time,      false, { 0, 70, 150, 300 },                                 { "portaLabel", "Porta" } },
            { 48, C::fixed,     false, { 0, 0.25f, 0.5f, 0.75f, 1 },                        {} },
            { 50, C::fixed,     false, { 0, 0.27f, 0.5f, 0.7f, 1 },                         {} },
            { 54, C::fixed,     false, { 0.001f, 0.03f, 0.09f, 0.17f, 0.26f, 0.4f, 0.6f },  { "unisonDetuneLabel", "Detune" } },
            { 55, C::fixed,     false, { 0, 1 },                                            { "unisonSpreadLabel", "Spread" } },
            { 58, C::zeroToOne, false, { 0, 10, 50 },                                       { "distAmtLabel", "Amt" } },
            { 59, C::fixed,     false, { 0, 0.57f, 0.8f, 0.95f },                           { "phaserFeedLabel", "Feed" } },
            { 60, C::mix,       false, { 0, 0.5f, 1 },                                      { "phaserMixLabel", "Mix" } },
            { 61, C::fixed,     false, { 0, 1, 3, 7 },                                      { "chorusRateLabel", "Rate" } },
            { 62, C::mix,       false, { 0, 0.5f, 1 },                                      { "chorusMixLabel", "Mix" } },
            { 63, C::rhythm,    false, { 0, 1, 2, 3, 4, 5 },                                { "delayLTimeLabel", "Time" } },
            { 64, C::fixed,     false, { 0, 0.2f, 0.5f, 0.75f, 1 },                         { "delayFeedbackLabel", "Feed" } },
            { 65, C::zeroToOne, false, { 0, 10, 100 },                                      { "delaySpreadLabel", "Spread" } },
            { 66, C::mix,       false, { 0, 0.13f, 0.3f, 0.5f, 0.75f, 1 },                  { "delayMixLabel", "Mix" } },
            { 67, C::fixed,     false, { 0, 0.5f, 0.7f, 0.85f, 1 },                         { "reverbSizeLabel", "Size" } },
            { 68, C::mix,       false, { 0, 0.17f, 0.31f, 0.5f, 0.75f, 1 },                 { "reverbMixLabel", "Mix" } },
        };

        return specs;
    }

    const std::vector<ComboSpec>& comboBoxes()
    {
        static const std::vector<ComboSpec> specs = []
        {
            const std::vector<ComboItem> oscWaves { { 1, "SAW", "saw" }, { 2, "PULSE", "pulse" },
                                                    { 4, "TRIANGLE", "triangle" }, { 5, "SINE", "sine" } };

            // Pitch-bend range: item n is n - 1 semitones.
            static const char* const bendTexts[] = { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12",
                                                     "13", "14", "15", "16", "17", "18", "19", "20", "21", "22", "23", "24" };
            std::vector<ComboItem> bendRanges;

            for (int id = 1; id <= 25; ++id)
                bendRanges.push_back ({ id, bendTexts[id - 1], nullptr });

            return std::vector<ComboSpec> {
                { 2,  true,  oscWaves, {}, { "osc1WaveLabel", "Wave" } },
                { 3,  true,  oscWaves, {}, { "osc2WaveLabel", "Wave" } },
                { 4,  true,  { { 2, "PULSE", "pulse" }, { 4, "TRIANGLE", "triangle" } }, {}, { "subWaveLabel", "Wave" } },
                { 18, false, { { 1, "LOW PASS", nullptr }, { 3, "HIGH PASS", nullptr }, { 4, "BAND PASS", nullptr } },
                  { 1, 1, 1, 1, 1, 3, 4 }, { "filterTypeLabel", "Type" } },
                { 34, false, { { 1, "OFF", nullptr }, { 3, "PITCH OSC 2", nullptr }, { 4, "PITCH", nullptr }, { 5, "FM", nullptr } },
                  { 1, 3, 3, 3, 3, 3, 3, 4, 5, 5 }, { "mEnvDestLabel", "Dest" } },
                { 39, true,  { { 2, "TRIANGLE", "triangle" }, { 3, "SAW", "saw" }, { 5, "PULSE", "pulse" }, { 6, "S&H", "s&h" } },
                  { 2, 2, 2, 3, 5, 6 }, { "lfoWaveLabel", "Wave" } },
                { 42, false, { { 1, "OFF", nullptr }, { 2, "PITCH", nullptr }, { 4, "PITCH OSC 2", nullptr }, { 5, "PW", nullptr },
                               { 8, "VOLUME", nullptr }, { 9, "CUTOFF", nullptr }, { 10, "PAN", nullptr } },
                  { 1, 1, 2, 4, 4, 4, 4, 5, 5, 5, 8, 9, 9, 10 }, { "lfoDestLabel", "Dest" } },
                { 57, false, { { 1, "1", nullptr }, { 2, "2", nullptr }, { 3, "3", nullptr }, { 4, "4", nullptr },
                               { 5, "5", nullptr }, { 6, "6", nullptr } },
                  {}, { "voiceCountLabel", "Voices" } },
                { 51, false, bendRanges,
                  { 3, 3, 3, 3, 4, 3, 3, 3, 3, 5, 3, 3, 3, 3, 13, 3, 3, 3, 3, 20, 3, 3, 3, 3, 25 },
                  { "pbRangeLabel", "PB Range" } },
                { 47, false, { { 1, "OFF", nullptr }, { 2, "CUTOFF", nullptr }, { 3, "RES", nullptr }, { 4, "LFO AMT", nullptr },
                               { 5, "LFO RATE", nullptr } },
                  { 1, 1, 1, 1, 2, 3, 4, 5 }, { "mwDestLabel", "MW Dest" } },
                { 49, false, { { 1, "OFF", nullptr }, { 2, "VOLUME", nullptr }, { 3, "CUTOFF", nullptr }, { 4, "FILTER ENV", nullptr } },
                  { 1, 1, 1, 1, 1, 2, 3, 3, 3, 4 }, { "velDestLabel", "Vel Dest" } },
                { 53, false, { { 1, "2", nullptr }, { 2, "4", nullptr } }, {}, { "unisonVoiceCountLabel", "Voices" } },
            };
        }();

        return specs;
    }

    const std::vector<ButtonSpec>& buttons()
    {
        static const std::vector<ButtonSpec> specs {
            { 0,  0, false, {} },
            { 1,  0, false, {} },
            { 15, 0, false, { "oscSyncLabel", "Sync" } },
            { 16, 0, false, { "ringModLabel", "Ring" } },
            { 17, 0, false, { "oscStartLabel", "Start" } },
            { 35, 2, true,  { "lfoMonoLabel", "Mono" } },
            { 36, 2, false, { "lfoPolyLabel", "Poly" } },
            { 37, 0, false, { "lfoTrigLabel", "Trig" } },
            { 38, 0, false, { "lfoSyncLabel", "Sync" } },
            { 43, 1, false, { "monoLabel", "Mono" } },
            { 44, 1, false, { "legatoLabel", "Legato" } },
            { 45, 1, false, { "polyLabel", "Poly" } },
            { 52, 0, false, { "unisonOnLabel", "On" } },
        };

        return specs;
    }

    const SliderSpec* sliderFor (int paramIndex)   { return find (sliders(), paramIndex); }
    const ComboSpec* comboBoxFor (int paramIndex)  { return find (comboBoxes(), paramIndex); }
    const ButtonSpec* buttonFor (int paramIndex)   { return find (buttons(), paramIndex); }
}
