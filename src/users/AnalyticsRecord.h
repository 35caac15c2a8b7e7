#pragma once

#include <juce_analytics/juce_analytics.h>

/** The texts the analytics service and the pending-events file hold: one event as a
    JSON record, a batch as a form body, an event as an XML element and back. */
namespace AnalyticsRecord
{
    using Event = juce::AnalyticsDestination::AnalyticsEvent;

    /** What the destination adds to every record. */
    struct Stamp
    {
        juce::String appVersion;
        juce::String timeZone;
        juce::Time now;     ///< stands in for a timestamp that is no date
    };

    /** The text inside a JSON string: quote and backslash escaped, control characters as \u00xx. */
    juce::String escapeJson (const juce::String& text);

    /** A form value: its UTF-8 bytes percent-encoded, all but letters, digits and "-._~/". */
    juce::String encodeFormValue (const juce::String& text);

    /** ISO 8601 with separators and the UTC offset, as events carry "dateAndTime". */
    juce::String isoTime (juce::Time time);

    /** The event's "dateAndTime" when it has one; else its timestamp, unless that
        is no later than 1970 (JUCE stamps events with a counter, not a date): then now. */
    juce::String recordTime (const Event& event, juce::Time now);

    /** One line of JSON: {"QDAnalyticEntry": {...}}. */
    juce::String makeRecord (const Event& event, const Stamp& stamp);

    /** "v=1&tid=<key>&aip=1", "\n", then "&entry=<record>" per event, every value encoded. */
    juce::String makeBody (const juce::Array<Event>& events, const juce::String& accessKey, const Stamp& stamp);

    /** The element "analytics_event" of the pending-events file. */
    std::unique_ptr<juce::XmlElement> toXml (const Event& event);

    /** An event from a pending-events element, whatever its tag. */
    Event fromXml (const juce::XmlElement& element);
}
