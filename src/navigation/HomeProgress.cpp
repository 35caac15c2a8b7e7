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
                    // A task earns no stars: its "score" is always 0.
                    if (lesson->hasAttribute ("score") && lesson->getBoolAttribute ("finished")
                        && lesson->getStringAttribute ("type") != "task")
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

    std::array<int, 3> stageSizes (const std::vector<LevelRecord>& records)
    {
        std::array<int, 3> sizes { 0, 0, 0 };

        for (const auto& record : records)
            sizes[record.levelNumber < 12 ? 0 : record.levelNumber < 23 ? 1 : 2] += record.lessonCount;

        return sizes;
    }

    std::array<float, 3> trackFills (int v, const std::array<int, 3>& sizes, float L, float s)
    {
        std::array<float, 3> fills { 0.0f, 0.0f, 0.0f };

        if (v <= 0)
            return fills;

        // Each segment fills over its own stage; one passed (or empty) reaches the next dot.
        const auto full = L + 2.0f * s;
        int before = 0;

        for (size_t k = 0; k < 3; ++k)
        {
            if (v < before)
                break;

            fills[k] = v < before + sizes[k] ? (float) (v - before) / (float) sizes[k] * L : full;
            before += sizes[k];
        }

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
