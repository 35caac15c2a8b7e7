// Every hidden patch of the demo content, played with its phrase on the real engine and
// graded by the real scorer: audible, never clipping, three stars against itself and
// fewer for the patch the learner starts from.

#include "DemoCourse.h"
#include "scoring/HeadlessScoringContext.h"
#include "scoring/PatchScorer.h"
#include "patch/ControlCatalog.h"
#include "engine/SynthAudioSource.h"

#include <cmath>
#include <iomanip>
#include <iostream>

using namespace DemoCourse;

namespace
{
    struct Played
    {
        float peak = 0.0f;
        bool finite = true;
    };

    /** The phrase once from its start, then a tail for the release and the effects. */
    Played play (const PatchValues& patch, const juce::File& phraseFile)
    {
        constexpr double rate = 48000.0;
        constexpr int block = 512;
        juce::MidiFile midi;
        EXPECT_TRUE (readMidi (phraseFile, midi)) << phraseFile.getFullPathName();
        const auto phrase = MidiPhrase::fromFile (midi);

        auto source = SynthAudioSource::create (rate, nullptr, juce::File());
        source->prepareToPlay (block, rate);
        source->setSynthEnabled (true);
        source->setPhrase (phrase);              // its tempo first: delay and LFO times follow it
        source->setAllParameters (patch.data());
        source->togglePlayback (false);

        juce::AudioBuffer<float> buffer (2, block);
        const int blocks = (int) std::ceil ((phrase.lastEventSeconds() + 3.0) * rate / block);
        Played played;

        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            source->getNextAudioBlock (juce::AudioSourceChannelInfo (buffer));

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    played.finite = played.finite && std::isfinite (buffer.getSample (ch, i));

            played.peak = std::max ({ played.peak, buffer.getMagnitude (0, 0, block), buffer.getMagnitude (1, 0, block) });
        }

        return played;
    }

    /** A scorer set up as the challenge screen sets it up for this challenge file. */
    struct LessonScorer
    {
        explicit LessonScorer (const Challenge& challenge)
        {
            const auto* controls = challenge.controls();

            for (int p = 0; p < SynthParams::numParams; ++p)
                scorer.controlFlags[(size_t) p] = controls->getIntAttribute (SynthParams::ids[(size_t) p]);

            // The lesson's narrowing of the detents, as the panel applies it.
            auto narrow = [this] (int param, std::function<bool (float)> keep)
            {
                std::vector<float> kept;

                for (auto v : ControlCatalog::sliderFor (param)->fixedValues)
                    if (keep (v))
                        kept.push_back (v);

                context.setFixedValues (param, kept);
            };

            if (! controls->getBoolAttribute ("osc2SemiBetween"))
                narrow (6, [] (float v) { return v == 0 || v == 7 || v == 12 || v == 19 || v == 24 || v == 31 || v == 36; });

            if (! controls->getBoolAttribute ("aAmp2"))
                narrow (27, [] (float v) { return v != 2.0f; });

            scorer.primaryControls = challenge.primary();
        }

        /** The learner's starting patch: the reset patch, with every control the lesson
            hides holding the hidden value. */
        PatchValues startingPatch (const PatchValues& hidden, const PatchValues& reset) const
        {
            auto start = reset;

            for (size_t p = 0; p < start.size(); ++p)
                if (scorer.controlFlags[p] == 0)
                    start[p] = hidden[p];

            return start;
        }

        HeadlessScoringContext context;
        PatchScorer scorer { &context };
    };
}

TEST (DemoContentHiddenPatches, ScoreThreeStarsAgainstThemselvesAndFewerFromTheStart)
{
    int graded = 0;

    for (const auto& challenge : allChallenges())
    {
        ASSERT_NE (challenge.root, nullptr) << challenge.name;

        for (const auto& hidden : challenge.hiddenPatches())
        {
            SCOPED_TRACE ((challenge.name + " / " + hidden.name).toStdString());
            LessonScorer lesson (challenge);
            const auto patch = readPatch (hidden.patch);
            const auto start = lesson.startingPatch (patch, readPatch (hidden.reset));

            EXPECT_EQ (lesson.scorer.scoreSubmission (patch, patch).stars, 3);
            const auto fromStart = lesson.scorer.scoreSubmission (patch, start);
            EXPECT_LT (fromStart.stars, 3) << "score from the start " << fromStart.score;
            ++graded;
        }
    }

    EXPECT_EQ (graded, 27);
}

TEST (DemoContentHiddenPatches, AreAudibleWithTheirPhrasesAndNeverClip)
{
    const float minus40dB = juce::Decibels::decibelsToGain (-40.0f);
    std::vector<std::tuple<juce::String, juce::File, juce::File>> sounds;

    for (const auto& challenge : allChallenges())
        for (const auto& hidden : challenge.hiddenPatches())
            sounds.push_back ({ challenge.name + " / " + hidden.name, hidden.patch, hidden.phrase });

    // The quizzes' answer patches, each with the quiz's own phrase.
    for (const auto& lesson : allPackLessons())
        if (lesson.type == "quiz" && lesson.challengeFolder.getChildFile ("Presets").isDirectory())
            for (const auto& entry : juce::RangedDirectoryIterator (lesson.challengeFolder.getChildFile ("Presets"), false))
                sounds.push_back ({ lesson.name + " / " + entry.getFile().getFileName(), entry.getFile(),
                                    lesson.challengeFolder.getChildFile ("Midi/Midi.mid") });

    ASSERT_EQ (sounds.size(), 33u);

    for (const auto& [name, patchFile, phraseFile] : sounds)
    {
        const auto played = play (readPatch (patchFile), phraseFile);
        EXPECT_TRUE (played.finite) << name;
        EXPECT_GT (played.peak, minus40dB) << name;
        EXPECT_LT (played.peak, 1.0f) << name;
        std::cout << std::setw (48) << std::left << name.toStdString() << " peak "
                  << std::fixed << std::setprecision (1) << juce::Decibels::gainToDecibels (played.peak) << " dBFS" << std::endl;
    }
}
