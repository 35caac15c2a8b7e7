#include "navigation/HomeProgress.h"
#include "users/StoreFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace HomeProgress
{
    namespace
    {
        const juce::XmlElement* firstSection (const juce::XmlElement* userRoot)
        {
            return StoreFiles::findChild (StoreFiles::findChild (userRoot, "master"), "section");
        }

        int atoiOfFirstTwo (const juce::String& path)
        {
            return std::atoi (path.substring (0, 2).toRawUTF8());
        }
    }

    std::vector<LevelRecord> levelStats (const juce::XmlElement* userRoot)
    {
        std::vector<LevelRecord> records;
        const auto* section = firstSection (userRoot);

        if (section == nullptr)
            return records;

        const auto currentSection = userRoot->getStringAttribute ("currentSection");

        for (auto* level : section->getChildIterator())
        {
            LevelRecord record;
            record.levelNumber = atoiOfFirstTwo (level->getStringAttribute ("path"));

            for (auto* lesson : level->getChildIterator())
            {
                if (lesson->hasAttribute ("integration") && lesson->getStringAttribute ("lessonPack") != currentSection)
                    continue;

                ++record.lessonCount;

                if (lesson->getStringAttribute ("finished") == "true")
                    ++record.finishedCount;
            }

            records.push_back (record);
        }

        std::sort (records.begin(), records.end());
        return records;
    }

    double averageScore (const juce::XmlElement* userRoot)
    {
        const auto* section = firstSection (userRoot);
        double sum = 0.0;
        int count = 0;

        if (section != nullptr)
            for (auto* level : section->getChildWithTagNameIterator ("level"))
                for (auto* lesson : level->getChildWithTagNameIterator ("lesson"))
                    if (lesson->hasAttribute ("score") && lesson->getBoolAttribute ("finished"))
                    {
                        sum += lesson->getDoubleAttribute ("score");
                        ++count;
                    }

        return count > 0 ? sum / count : 0.0;
    }

    std::vector<StageCount> stageCounts (const std::vector<LevelRecord>& records)
    {
        std::vector<StageCount> stages;
        StageCount stage;

        for (const auto& record : records)
        {
            if (record.levelNumber == 12 || record.levelNumber == 23)
            {
                if (record.levelNumber == 23)
                    ++stage.position;

                stages.push_back (stage);
                stage = { stage.position, 0, 0 };
            }

            stage.finished += record.finishedCount;
            stage.total += record.lessonCount;
        }

        ++stage.position;
        stages.push_back (stage);
        return stages;
    }

    std::pair<int, int> totals (const std::vector<LevelRecord>& records)
    {
        int finished = 0, total = 0;

        for (const auto& record : records)
        {
            finished += record.finishedCount;
            total += record.lessonCount;
        }

        return { finished, total };
    }

    std::array<float, 3> trackFills (int v, int total, float L, float s)
    {
        std::array<float, 3> fills { 0.0f, 0.0f, 0.0f };

        if (v <= 0)
            return fills;

        const auto full = L + 2.0f * s;
        fills[0] = v < 72 ? (float) v / 72.0f * L : full;

        if (v >= 72)
            fills[1] = v < 139 ? (float) (v - 72) / 67.0f * L : full;

        if (v >= 139)
            fills[2] = v < total ? (float) (v - 139) / 60.0f * L : full;

        return fills;
    }

    juce::String wrapTitle (const juce::String& title, const juce::Font& font, int maxWidth)
    {
        auto widthOf = [&font] (const juce::String& text) { return (int) std::ceil (font.getStringWidthFloat (text)); };

        if (title.containsChar ('\n') || widthOf (title) <= maxWidth)
            return title;

        juce::StringArray words;
        words.addTokens (title, " \n\r\t", "\"");
        words.removeEmptyStrings();

        if (words.size() < 2)
            return title;

        juce::String first, second;
        int next = 0;

        for (; next < words.size(); ++next)
        {
            if (widthOf (first) + widthOf (words[next]) > maxWidth)
                break;

            first << words[next] << " ";
        }

        for (; next < words.size(); ++next)
            second << words[next] << " ";

        return first + "\n" + second;
    }
}
