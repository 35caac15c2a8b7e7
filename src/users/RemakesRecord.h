#pragma once

#include <juce_core/juce_core.h>

class AppStats;

/** What the sidebar's Remakes sort box shows, by the "remakesSortOrder" setting. */
extern const char* const remakesSortNames[6];

/** The catalogue child whose text groups the remakes in each sort order. */
extern const char* const remakesSortKeys[6];

/** The Remakes pack's catalogue, read once, and the grouping of the last merge.
    The Remakes lesson tree is built from it each time the learner enters the pack. */
class RemakesRecord
{
public:
    /** Reads "Remakes/Index.xml" of the shared lesson content. */
    explicit RemakesRecord (AppStats* settings);

    /** The "masterRemakes" tree in `order`: one level per group, lessons sorted by
        title, every one unlocked, unfinished and without stars. Empty groups (and
        no levels at all) when the catalogue could not be read. */
    std::unique_ptr<juce::XmlElement> buildTree (int order);

    /** The stored sort order, 1 ("All") when absent or outside the table. */
    static int sortOrderSetting();

    AppStats* appStats = nullptr;
    juce::StringArray remakesGroups;
    juce::File indexFile;
    juce::File remakesMasterFile;
    std::unique_ptr<juce::XmlElement> indexXml;
    int sortOrder = 1;

private:
    JUCE_DECLARE_NON_COPYABLE (RemakesRecord)
};
