#include "patch/ControlCatalog.h"
#include "patch/ParamChoices.h"

namespace P = ParamIndex;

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
            { P::osc1Fine,      C::fine,      false, { 0, 1, 3, 9, 15, 22, 30 },                          { "osc1FineLabel", "Fine" } },
            { P::osc1PW,        C::pw,        false, { 0.12f, 0.25f, 0.5f },                              { "osc1PWLabel", "PW" } },
            { P::osc2Semi,      C::semi,      false, osc2SemiValues(),                                    { "osc2SemiLabel", "Semi" } },
            { P::osc2Fine,      C::fine,      false, { -30, -22, -15, -9, -3, 0 },                        { "osc2FineLabel", "Fine" } },
            { P::osc2PW,        C::pw,        false, { 0.12f, 0.25f, 0.5f },                              { "osc2PWLabel", "PW" } },
            { P::oscMix,        C::oscMix,    false, { 0, 0.3f, 0.5f, 0.7f, 1 },                          { "oscMixLabel", "Mix" } },
            { P::fm,            C::zeroToOne, false, { 0, 280, 560, 850, 1275, 1700 },                    { "fmLabel", "FM" } },
            { P::subVol,        C::db,        false, { -82, -8, 0, 6 },                                   { "subVolLabel", "Sub" } },
            { P::noise,         C::db,        false, { -82, -12.5f, -8, -4, 0, 6 },                       { "noiseLabel", "Noise" } },
            { P::cutoff,        C::zeroToOne, false, { 0, 0.25f, 0.38f, 0.5f, 0.58f, 0.67f, 0.775f, 0.85f, 0.96f }, { "cutoffLabel", "Cutoff" } },
            { P::res,           C::zeroToOne, false, { 0, 0.428f, 0.732f, 0.951f },                       { "resLabel", "Res" } },
            { P::fEnvAmt,       C::fixed,     false, { 0, 0.25f, 0.5f, 0.74f, 1 },                        { "filtEnvAmtLabel", "Env" } },
            { P::aFilEnv,       C::time,      true,  { 0, 75, 1000, 2500, 10000 },                        { "aFilterLabel", "A" } },
            { P::dFilEnv,       C::time,      true,  { 0, 250, 750, 1890, 5000, 10000 },                  { "dFilterLabel", "D" } },
            { P::sFilEnv,       C::fixed,     true,  { 0, 1 },                                            { "sFilterLabel", "S" } },
            { P::rFilEnv,       C::time,      true,  { 0, 250, 750, 1890, 5000, 10000 },                  { "rFilterLabel", "R" } },
            { P::aAmpEnv,       C::time,      true,  { 0, 2, 150, 1000, 2500, 10000 },                    { "aAmpLabel", "A" } },
            { P::dAmpEnv,       C::time,      true,  { 0, 250, 650, 1890, 5000, 10000 },                  { "dAmpLabel", "D" } },
            { P::sAmpEnv,       C::fixed,     true,  { 0, 0.2f, 1 },                                      { "sAmpLabel", "S" } },
            { P::rAmpEnv,       C::time,      true,  { 0, 15, 200, 650, 1890, 5000, 10000 },              { "rAmpLabel", "R" } },
            { P::aModEnv,       C::time,      true,  { 0, 150, 1000, 2500, 10000 },                       { "aModLabel", "A" } },
            { P::dModEnv,       C::time,      true,  { 0, 188, 650, 1890, 5000, 10000 },                  { "dModLabel", "D/R" } },
            { P::mEnvAmt,       C::fixed,     false, { 0, 0.3f, 0.5f, 0.75f, 1 },                         { "mEnvAmtLabel", "Amt" } },
            { P::lfoAmt,        C::zeroToOne, false, { 0, 0.03f, 0.12f, 0.3f, 0.6f, 1 },                  { "lfoDepthLabel", "Amount" } },
            { P::lfoRate,       C::rhythm,    false, { 0, 1, 2, 3, 4, 5 },                                { "lfoRateLabel", "Rate" } },
            { P::mainVol,       C::db,        false, { -82, -30, -20, -14, -10, -6, -2, 2, 6 },           { "mainVolLabel", "Volume" } },
            { P::key,           C::fixed,     false, { 0, 0.25f, 0.5f, 1 },                               { "keyLabel", "Key" } },
            { P::porta,         C::time,      false, { 0, 70, 150, 300 },                                 { "portaLabel", "Porta" } },
            { P::mwAmt,         C::fixed,     false, { 0, 0.25f, 0.5f, 0.75f, 1 },                        {} },
            { P::velAmt,        C::fixed,     false, { 0, 0.27f, 0.5f, 0.7f, 1 },                         {} },
            { P::unisonDetune,  C::fixed,     false, { 0.001f, 0.03f, 0.09f, 0.17f, 0.26f, 0.4f, 0.6f },  { "unisonDetuneLabel", "Detune" } },
            { P::unisonSpread,  C::fixed,     false, { 0, 1 },                                            { "unisonSpreadLabel", "Spread" } },
            { P::distAmt,       C::zeroToOne, false, { 0, 10, 50 },                                       { "distAmtLabel", "Amt" } },
            { P::phaserFeed,    C::fixed,     false, { 0, 0.57f, 0.8f, 0.95f },                           { "phaserFeedLabel", "Feed" } },
            { P::phaserMix,     C::mix,       false, { 0, 0.5f, 1 },                                      { "phaserMixLabel", "Mix" } },
            { P::chorusRate,    C::fixed,     false, { 0, 1, 3, 7 },                                      { "chorusRateLabel", "Rate" } },
            { P::chorusMix,     C::mix,       false, { 0, 0.5f, 1 },                                      { "chorusMixLabel", "Mix" } },
            { P::delayTime,     C::rhythm,    false, { 0, 1, 2, 3, 4, 5 },                                { "delayLTimeLabel", "Time" } },
            { P::delayFeed,     C::fixed,     false, { 0, 0.2f, 0.5f, 0.75f, 1 },                         { "delayFeedbackLabel", "Feed" } },
            { P::delaySpread,   C::zeroToOne, false, { 0, 10, 100 },                                      { "delaySpreadLabel", "Spread" } },
            { P::delayMix,      C::mix,       false, { 0, 0.13f, 0.3f, 0.5f, 0.75f, 1 },                  { "delayMixLabel", "Mix" } },
            { P::reverbSize,    C::fixed,     false, { 0, 0.5f, 0.7f, 0.85f, 1 },                         { "reverbSizeLabel", "Size" } },
            { P::reverbMix,     C::mix,       false, { 0, 0.17f, 0.31f, 0.5f, 0.75f, 1 },                 { "reverbMixLabel", "Mix" } },
        };

        return specs;
    }

    const std::vector<ComboSpec>& comboBoxes()
    {
        static const std::vector<ComboSpec> specs = []
        {
            namespace W = OscWave;
            namespace F = FilterType;
            namespace E = ModEnvDest;
            namespace LW = LfoWave;
            namespace L = LfoDest;
            namespace M = ModWheelDest;
            namespace V = VelocityDest;

            const std::vector<ComboItem> oscWaves { { W::saw, "SAW", "saw" }, { W::pulse, "PULSE", "pulse" },
                                                    { W::triangle, "TRIANGLE", "triangle" }, { W::sine, "SINE", "sine" } };

            // Pitch-bend range: item n is n - 1 semitones.
            static const char* const bendTexts[] = { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12",
                                                     "13", "14", "15", "16", "17", "18", "19", "20", "21", "22", "23", "24" };
            std::vector<ComboItem> bendRanges;

            for (int id = 1; id <= 25; ++id)
                bendRanges.push_back ({ id, bendTexts[id - 1], nullptr });

            return std::vector<ComboSpec> {
                { P::osc1Wave,    true,  oscWaves, {}, { "osc1WaveLabel", "Wave" } },
                { P::osc2Wave,    true,  oscWaves, {}, { "osc2WaveLabel", "Wave" } },
                { P::subWave,     true,  { { W::pulse, "PULSE", "pulse" }, { W::triangle, "TRIANGLE", "triangle" } }, {}, { "subWaveLabel", "Wave" } },
                { P::filterType,  false, { { F::lowPass24, "LOW PASS", nullptr }, { F::highPass, "HIGH PASS", nullptr }, { F::bandPass, "BAND PASS", nullptr } },
                  { F::lowPass24, F::lowPass24, F::lowPass24, F::lowPass24, F::lowPass24, F::highPass, F::bandPass }, { "filterTypeLabel", "Type" } },
                { P::mEnvDest,    false, { { E::off, "OFF", nullptr }, { E::pitchOsc2, "PITCH OSC 2", nullptr }, { E::pitch, "PITCH", nullptr }, { E::fm, "FM", nullptr } },
                  { E::off, E::pitchOsc2, E::pitchOsc2, E::pitchOsc2, E::pitchOsc2, E::pitchOsc2, E::pitchOsc2, E::pitch, E::fm, E::fm },
                  { "mEnvDestLabel", "Dest" } },
                { P::lfoWave,     true,  { { LW::triangle, "TRIANGLE", "triangle" }, { LW::sawDown, "SAW", "saw" }, { LW::pulse, "PULSE", "pulse" },
                                           { LW::sampleAndHold, "S&H", "s&h" } },
                  { LW::triangle, LW::triangle, LW::triangle, LW::sawDown, LW::pulse, LW::sampleAndHold }, { "lfoWaveLabel", "Wave" } },
                { P::lfoDest,     false, { { L::off, "OFF", nullptr }, { L::pitch, "PITCH", nullptr }, { L::pitchOsc2, "PITCH OSC 2", nullptr },
                                           { L::pulseWidth, "PW", nullptr }, { L::volume, "VOLUME", nullptr }, { L::cutoff, "CUTOFF", nullptr },
                                           { L::pan, "PAN", nullptr } },
                  { L::off, L::off, L::pitch, L::pitchOsc2, L::pitchOsc2, L::pitchOsc2, L::pitchOsc2,
                    L::pulseWidth, L::pulseWidth, L::pulseWidth, L::volume, L::cutoff, L::cutoff, L::pan },
                  { "lfoDestLabel", "Dest" } },
                { P::voiceCount,  false, { { 1, "1", nullptr }, { 2, "2", nullptr }, { 3, "3", nullptr }, { 4, "4", nullptr },
                               { 5, "5", nullptr }, { 6, "6", nullptr } },
                  {}, { "voiceCountLabel", "Voices" } },
                { P::pbRange,     false, bendRanges,
                  { 3, 3, 3, 3, 4, 3, 3, 3, 3, 5, 3, 3, 3, 3, 13, 3, 3, 3, 3, 20, 3, 3, 3, 3, 25 },
                  { "pbRangeLabel", "PB Range" } },
                { P::mwDest,      false, { { M::off, "OFF", nullptr }, { M::cutoff, "CUTOFF", nullptr }, { M::resonance, "RES", nullptr },
                                           { M::lfoAmount, "LFO AMT", nullptr }, { M::lfoRate, "LFO RATE", nullptr } },
                  { M::off, M::off, M::off, M::off, M::cutoff, M::resonance, M::lfoAmount, M::lfoRate }, { "mwDestLabel", "MW Dest" } },
                { P::velDest,     false, { { V::off, "OFF", nullptr }, { V::volume, "VOLUME", nullptr }, { V::cutoff, "CUTOFF", nullptr },
                                           { V::filterEnvAmount, "FILTER ENV", nullptr } },
                  { V::off, V::off, V::off, V::off, V::off, V::volume, V::cutoff, V::cutoff, V::cutoff, V::filterEnvAmount },
                  { "velDestLabel", "Vel Dest" } },
                { P::unisonVoice, false, { { 1, "2", nullptr }, { 2, "4", nullptr } }, {}, { "unisonVoiceCountLabel", "Voices" } },
            };
        }();

        return specs;
    }

    const std::vector<ButtonSpec>& buttons()
    {
        static const std::vector<ButtonSpec> specs {
            { P::osc1On,    noRadioGroup,   false, {} },
            { P::osc2On,    noRadioGroup,   false, {} },
            { P::sync,      noRadioGroup,   false, { "oscSyncLabel", "Sync" } },
            { P::ring,      noRadioGroup,   false, { "ringModLabel", "Ring" } },
            { P::start,     noRadioGroup,   false, { "oscStartLabel", "Start" } },
            { P::lfoMono,   lfoModeRadio,   true,  { "lfoMonoLabel", "Mono" } },
            { P::lfoPoly,   lfoModeRadio,   false, { "lfoPolyLabel", "Poly" } },
            { P::lfoTrig,   noRadioGroup,   false, { "lfoTrigLabel", "Trig" } },
            { P::lfoSync,   noRadioGroup,   false, { "lfoSyncLabel", "Sync" } },
            { P::mono,      voiceModeRadio, false, { "monoLabel", "Mono" } },
            { P::legato,    voiceModeRadio, false, { "legatoLabel", "Legato" } },
            { P::poly,      voiceModeRadio, false, { "polyLabel", "Poly" } },
            { P::unisonOn,  noRadioGroup,   false, { "unisonOnLabel", "On" } },
        };

        return specs;
    }

    const SliderSpec* sliderFor (int paramIndex)   { return find (sliders(), paramIndex); }
    const ComboSpec* comboBoxFor (int paramIndex)  { return find (comboBoxes(), paramIndex); }
    const ButtonSpec* buttonFor (int paramIndex)   { return find (buttons(), paramIndex); }
}
