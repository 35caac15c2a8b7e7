#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The learner's record of the last milestone celebrated ("lastMilestoneNotified" in
    the user file: its "level" and "dateAccomplished") and the date text both the home
    page and the certificate use: the month's name (translated), the day without a
    leading zero and the year, joined by dashes, e.g. "March-5-2024". */
namespace MilestoneDates
{
    /** Where "today" comes from; tests set a fixed day. */
    extern std::function<juce::Time()> clock;

    juce::String format (juce::Time day);
    juce::String today();

    /** Finds "lastMilestoneNotified" (any case) or creates it as the root's first child,
        then sets its level and today's date. Does not save. */
    void recordNotified (juce::XmlElement& root, int milestone);

    /** The certificate's date: the stored "dateAccomplished", today when it is empty,
        nothing without the element. */
    juce::String certificateDate (const juce::XmlElement* root);

    /** The date as the certificate draws it: "March-5-2024" gives "March 05" over "2024".
        A text without two dashes is one line as stored; an empty text no line. */
    juce::StringArray certificateLines (const juce::String& date);
}
