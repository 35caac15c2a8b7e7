// What a result gives besides the stars: the retry list kept over a sequence of results,
// the response sounds and their volume; and the saved progress element, written and read
// back, with the saved states that must not be resumed.
#include "challenge/ChallengeProgress.h"
#include "challenge/ChallengeResults.h"

#include <gtest/gtest.h>

namespace
{
    struct Result { int position, stars; bool retrying; };

    /** Applies results as the result step does: the best first, then the retry list. */
    void apply (std::vector<float>& best, std::vector<int>& retries, const std::vector<Result>& results, bool randomizer = false)
    {
        for (const auto& r : results)
        {
            auto& b = best[(size_t) r.position];
            b = std::max (b, (float) r.stars);
            ChallengeResults::updateRetries (retries, r.position, r.stars, r.retrying, randomizer, b);
        }
    }
}

TEST (ChallengeResults, TheRetryListHoldsFirstZerosOnceUntilTheyScore)
{
    const struct { const char* name; std::vector<Result> results; bool randomizer; std::vector<int> retries; } cases[] = {
        { "a zero is listed",                   { { 1, 0, false } },                                     false, { 1 } },
        { "zero twice, listed once",            { { 1, 0, false }, { 1, 0, false } },                    false, { 1 } },
        { "in the order they failed",           { { 2, 0, false }, { 0, 0, false } },                    false, { 2, 0 } },
        { "a star later removes it",            { { 1, 0, false }, { 2, 0, false }, { 1, 1, false } },   false, { 2 } },
        { "two then zero keeps two, unlisted",  { { 1, 2, false }, { 1, 0, false } },                    false, {} },
        { "a retry pass removes even a zero",   { { 1, 0, false }, { 1, 0, true } },                     false, {} },
        { "no retries in a randomizer",         { { 0, 0, false } },                                     true,  {} },
    };

    for (const auto& c : cases)
    {
        std::vector<float> best (3, 0.0f);
        std::vector<int> retries;
        apply (best, retries, c.results, c.randomizer);
        EXPECT_EQ (retries, c.retries) << c.name;
    }

    std::vector<float> best (3, 0.0f);
    std::vector<int> retries;
    apply (best, retries, { { 1, 2, false }, { 1, 0, false } });
    EXPECT_EQ (best[1], 2.0f);
}

TEST (ChallengeResults, VerdictsAndSoundsByStars)
{
    const struct { int stars; const char* verdict; const char* sound; const char* older; const char* finish; } cases[] = {
        { 0, "You can do better", "stars0.wav", "Response0Stars.mp3", "finishFail.wav" },
        { 1, "Not Bad",           "stars1.wav", "Response1Stars.mp3", "finishPass.wav" },
        { 2, "Good Job!",         "stars2.wav", "Response2Stars.mp3", "finishPass.wav" },
        { 3, "Perfect!",          "stars3.wav", "Response3Stars.mp3", "finish100.wav" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (ChallengeResults::verdictFor (c.stars), c.verdict);
        EXPECT_EQ (ChallengeResults::patchSoundName (c.stars, false), c.sound);
        EXPECT_EQ (ChallengeResults::patchSoundName (c.stars, true), c.older);
        EXPECT_EQ (ChallengeResults::finishSoundName (c.stars), c.finish);
    }
}

TEST (ChallengeResults, TheResponseVolumeIsANumberOrTheStandardGain)
{
    const struct { const char* attribute; float gain; } cases[] = {
        { "", 0.6f }, { "0.25", 0.25f }, { " 1 ", 1.0f }, { "0", 0.0f },
        { "loud", 0.6f }, { "0.5x", 0.6f }, { "nan", 0.6f }, { "inf", 0.6f },
        { "7", 1.0f }, { "-1", 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (ChallengeResults::responseGain (c.attribute), c.gain) << "'" << c.attribute << "'";
}

//==============================================================================
namespace
{
    juce::String singleLine (const juce::XmlElement& e)
    {
        return e.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }

    ChallengeProgress::State afterSecondOfFour()
    {
        ChallengeProgress::State s;
        s.presetCount = 2;
        s.randInts = { 0, 1, 2, 3 };
        s.retries = { 1 };
        s.bestStars = { 3.0f, 0.0f, 0.0f, 0.0f };
        return s;
    }
}

TEST (ChallengeProgress, WritesTheElementAndReadsItBack)
{
    const auto element = ChallengeProgress::toXml (afterSecondOfFour());
    EXPECT_EQ (singleLine (*element),
               "<progress presetCount=\"2\" isRetrying=\"0\"><randInts p0=\"0\" p1=\"1\" p2=\"2\" p3=\"3\"/>"
               "<retries p0=\"1\"/><scores p0=\"3.0\" p1=\"0.0\" p2=\"0.0\" p3=\"0.0\"/></progress>");

    const auto back = ChallengeProgress::fromXml (*element, 4);
    ASSERT_TRUE (back.has_value());
    EXPECT_EQ (back->presetCount, 2);
    EXPECT_FALSE (back->isRetrying);
    EXPECT_EQ (back->randInts, (std::vector<int> { 0, 1, 2, 3 }));
    EXPECT_EQ (back->retries, (std::vector<int> { 1 }));
    EXPECT_EQ (back->bestStars, (std::vector<float> { 3.0f, 0.0f, 0.0f, 0.0f }));

    // Every patch submitted and a retry pass under way: still a state to resume.
    auto finished = afterSecondOfFour();
    finished.presetCount = 4;
    finished.isRetrying = true;
    EXPECT_TRUE (ChallengeProgress::fromXml (*ChallengeProgress::toXml (finished), 4).has_value());
}

TEST (ChallengeProgress, ASavedStateThatDoesNotFitIsNotResumed)
{
    const char* good = "<progress presetCount='2' isRetrying='0'><randInts p0='0' p1='1' p2='2' p3='3'/>"
                       "<retries p0='1'/><scores p0='3.0' p1='0.0' p2='0.0' p3='0.0'/></progress>";
    ASSERT_TRUE (ChallengeProgress::fromXml (*juce::parseXML (good), 4).has_value());

    const struct { const char* name; const char* xml; int patchCount; } cases[] = {
        { "another tag", "<other presetCount='2' isRetrying='0'><randInts p0='0' p1='1' p2='2' p3='3'/><retries/><scores p0='3.0' p1='0.0' p2='0.0' p3='0.0'/></other>", 4 },
        { "fewer patches now", good, 3 },
        { "more patches now", good, 5 },
        { "order not a permutation", "<progress presetCount='2' isRetrying='0'><randInts p0='0' p1='1' p2='1' p3='3'/><retries/><scores p0='3.0' p1='0.0' p2='0.0' p3='0.0'/></progress>", 4 },
        { "order out of range", "<progress presetCount='2' isRetrying='0'><randInts p0='0' p1='1' p2='2' p3='4'/><retries/><scores p0='3.0' p1='0.0' p2='0.0' p3='0.0'/></progress>", 4 },
        { "order not numbers", "<progress presetCount='2' isRetrying='0'><randInts p0='0' p1='one' p2='2' p3='3'/><retries/><scores p0='3.0' p1='0.0' p2='0.0' p3='0.0'/></progress>", 4 },
        { "stars above three", "<progress presetCount='2' isRetrying='0'><randInts p0='0' p1='1' p2='2' p3='3'/><retries/><scores p0='4.0' p1='0.0' p2='0.0' p3='0.0'/></progress>", 4 },
        { "negative stars", "<progress presetCount='2' isRetrying='0'><randInts p0='0' p1='1' p2='2' p3='3'/><retries/><scores p0='-1' p1='0.0' p2='0.0' p3='0.0'/></progress>", 4 },
        { "stars not numbers", "<progress presetCount='2' isRetrying='0'><randInts p0='0' p1='1' p2='2' p3='3'/><retries/><scores p0='x' p1='0.0' p2='0.0' p3='0.0'/></progress>", 4 },
        { "a star missing", "<progress presetCount='2' isRetrying='0'><randInts p0='0' p1='1' p2='2' p3='3'/><retries/><scores p0='3.0' p1='0.0' p2='0.0'/></progress>", 4 },
        { "retries repeated", "<progress presetCount='2' isRetrying='0'><randInts p0='0' p1='1' p2='2' p3='3'/><retries p0='1' p1='1'/><scores p0='3.0' p1='0.0' p2='0.0' p3='0.0'/></progress>", 4 },
        { "retry out of range", "<progress presetCount='2' isRetrying='0'><randInts p0='0' p1='1' p2='2' p3='3'/><retries p0='9'/><scores p0='3.0' p1='0.0' p2='0.0' p3='0.0'/></progress>", 4 },
        { "position past the end", "<progress presetCount='5' isRetrying='0'><randInts p0='0' p1='1' p2='2' p3='3'/><retries/><scores p0='3.0' p1='0.0' p2='0.0' p3='0.0'/></progress>", 4 },
        { "position negative", "<progress presetCount='-1' isRetrying='0'><randInts p0='0' p1='1' p2='2' p3='3'/><retries/><scores p0='3.0' p1='0.0' p2='0.0' p3='0.0'/></progress>", 4 },
        { "retrying without retries", "<progress presetCount='4' isRetrying='1'><randInts p0='0' p1='1' p2='2' p3='3'/><retries/><scores p0='3.0' p1='0.0' p2='0.0' p3='0.0'/></progress>", 4 },
        { "retrying not a flag", "<progress presetCount='2' isRetrying='maybe'><randInts p0='0' p1='1' p2='2' p3='3'/><retries/><scores p0='3.0' p1='0.0' p2='0.0' p3='0.0'/></progress>", 4 },
        { "no order", "<progress presetCount='2' isRetrying='0'><retries/><scores p0='3.0' p1='0.0' p2='0.0' p3='0.0'/></progress>", 4 },
        { "no retries", "<progress presetCount='2' isRetrying='0'><randInts p0='0' p1='1' p2='2' p3='3'/><scores p0='3.0' p1='0.0' p2='0.0' p3='0.0'/></progress>", 4 },
        { "no scores", "<progress presetCount='2' isRetrying='0'><randInts p0='0' p1='1' p2='2' p3='3'/><retries/></progress>", 4 },
    };

    for (const auto& c : cases)
    {
        const auto xml = juce::parseXML (c.xml);
        ASSERT_NE (xml, nullptr) << c.name;
        EXPECT_FALSE (ChallengeProgress::fromXml (*xml, c.patchCount).has_value()) << c.name;
    }
}
