#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <tuple>
#include <vector>

/** What the core pack's home page shows of the learner's progress, read from the first
    "section" of the user tree's "master" whatever pack is current. */
namespace HomeProgress
{
    struct LevelRecord
    {
        int levelNumber = 0, lessonCount = 0, finishedCount = 0;

        bool operator< (const LevelRecord& other) const
        {
            return std::tie (levelNumber, lessonCount, finishedCount)
                 < std::tie (other.levelNumber, other.lessonCount, other.finishedCount);
        }
    };

    /** One record per child of the section, sorted: the level number from the first two
        characters of "path" (as atoi reads them), its lessons and finished lessons. A
        lesson another pack integrates counts only while that pack is current. */
    std::vector<LevelRecord> levelStats (const juce::XmlElement* userRoot);

    /** The mean "score" of the section's finished scored lessons (challenges and quizzes,
        not tasks) that have one (no integration filter); 0 when there are none. */
    double averageScore (const juce::XmlElement* userRoot);

    /** The finished and total lessons of one stage and the column it is drawn in. */
    struct StageCount
    {
        int position = 0, finished = 0, total = 0;
    };

    /** The stage counts under the arrows: stages start at levels 12 and 23. */
    std::vector<StageCount> stageCounts (const std::vector<LevelRecord>& records);

    /** All finished lessons (v) and all lessons (T). */
    std::pair<int, int> totals (const std::vector<LevelRecord>& records);

    /** The lessons of each stage of this course: levels below 12, 12 to 22, 23 on (72, 67
        and 60 in the full course). */
    std::array<int, 3> stageSizes (const std::vector<LevelRecord>& records);

    /** The three segments' fill lengths for v finished lessons over stages of these sizes,
        a segment being L long; a full segment is L + 2s so that it reaches the next dot. */
    std::array<float, 3> trackFills (int finished, const std::array<int, 3>& stageSizes, float segmentLength, float scale);

    /** The title on one line, or wrapped once before the first word that does not fit
        maxWidth; words split at white space, quoted text kept together. */
    juce::String wrapTitle (const juce::String& title, const juce::Font& font, int maxWidth);
}
