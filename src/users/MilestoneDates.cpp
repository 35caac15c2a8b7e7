#include "users/MilestoneDates.h"
#include "users/StoreFiles.h"

namespace MilestoneDates
{
    std::function<juce::Time()> clock = [] { return juce::Time::getCurrentTime(); };

    juce::String format (juce::Time day)
    {
        return juce::translate (juce::Time::getMonthName (day.getMonth(), false))
             + "-" + juce::String (day.getDayOfMonth()) + "-" + juce::String (day.getYear());
    }

    juce::String today()
    {
        return format (clock != nullptr ? clock() : juce::Time::getCurrentTime());
    }

    void recordNotified (juce::XmlElement& root, int milestone)
    {
        auto* record = StoreFiles::findChild (&root, "lastMilestoneNotified");

        if (record == nullptr)
        {
            record = new juce::XmlElement ("lastMilestoneNotified");
            root.insertChildElement (record, 0);
        }

        record->setAttribute ("level", milestone);
        record->setAttribute ("dateAccomplished", today());
    }

    juce::String certificateDate (const juce::XmlElement* root)
    {
        auto* record = StoreFiles::findChild (root, "lastMilestoneNotified");

        if (record == nullptr)
            return {};

        const auto stored = record->getStringAttribute ("dateAccomplished");
        return stored.isNotEmpty() ? stored : today();
    }

    juce::StringArray certificateLines (const juce::String& date)
    {
        const auto first = date.indexOfChar ('-');
        const auto second = first >= 0 ? date.indexOfChar (first + 1, '-') : -1;

        if (second < 0)
            return date.isEmpty() ? juce::StringArray() : juce::StringArray (date);

        auto day = date.substring (first + 1, second);

        if (day.length() < 2)
            day = "0" + day;

        return { date.substring (0, first) + " " + day, date.substring (second + 1) };
    }
}
