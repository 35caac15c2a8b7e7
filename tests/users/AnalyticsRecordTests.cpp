// The analytics record, the upload body and the pending-events element: their exact
// text, escaping that keeps odd names intact, and the record-time rule.
#include "users/AnalyticsTestSupport.h"

using namespace AnalyticsTest;

namespace
{
    const AnalyticsRecord::Stamp cet { "2.3.000", "CET", juce::Time (2030, 0, 2, 3, 4, 5, 6, false) };
}

TEST (AnalyticsRecord, AShutdownRecordHasTheServicesLayoutByteForByte)
{
    const auto event = makeEvent ("shutdown", pairs ({ { "dateAndTime", "2025-03-04T10:11:12.345+01:00" } }),
                                  "demo|Anna", pairs ({ { "userName", "Anna" }, { "platform", "MAC" } }));

    EXPECT_EQ (AnalyticsRecord::makeRecord (event, cet),
               "{\"QDAnalyticEntry\": {\"TransType\": \"E\",\"UserId\":\"demo|Anna\",\"Name\":\"shutdown\","
               "\"KelvoraVersion\":\"2.3.000\",\"Time\":\"2025-03-04T10:11:12.345+01:00\",\"TimeZone\":\"CET\","
               "\"Type\":\"0\",\"UserProp\": {\"userName\":\"Anna\",\"platform\":\"MAC\"},"
               "\"Parameters\": {\"dateAndTime\":\"2025-03-04T10:11:12.345+01:00\"}}}");
}

TEST (AnalyticsRecord, UserPropertiesAndParametersAppearOnlyWhenThereAreAny)
{
    const auto dated = pairs ({ { "dateAndTime", "T" } });
    const auto user = pairs ({ { "userName", "Bo" } });

    struct Case { juce::StringPairArray parameters, properties; const char* ending; };
    const Case cases[] {
        { {},    {},   "\"Type\":\"0\"}}" },
        { {},    user, "\"Type\":\"0\",\"UserProp\": {\"userName\":\"Bo\"}}}" },
        { dated, {},   "\"Type\":\"0\",\"Parameters\": {\"dateAndTime\":\"T\"}}}" },
    };

    for (const auto& c : cases)
    {
        const auto record = AnalyticsRecord::makeRecord (makeEvent ("hint", c.parameters, "demo|Bo", c.properties), cet);
        EXPECT_TRUE (record.endsWith (c.ending)) << record;
        EXPECT_TRUE (juce::JSON::parse (record).isObject()) << record;
    }
}

TEST (AnalyticsRecord, TheRecordTimeIsTheEventsDateElseNow)
{
    // JUCE stamps events with a counter that reads as a day in 1970: never a date to send.
    struct Case { juce::StringPairArray parameters; juce::uint32 timestamp; juce::String expected; };
    const Case cases[] {
        { pairs ({ { "dateAndTime", "2025-03-04T10:11:12.345Z" } }), 12345,      "2025-03-04T10:11:12.345Z" },
        { pairs ({ { "patchNumber", "3" } }),                        12345,      AnalyticsRecord::isoTime (cet.now) },
        { pairs ({ { "dateAndTime", "" } }),                         4000000000, AnalyticsRecord::isoTime (cet.now) },
    };

    for (const auto& c : cases)
    {
        auto event = makeEvent ("hint", c.parameters);
        event.timestamp = c.timestamp;
        EXPECT_EQ (AnalyticsRecord::recordTime (event, cet.now), c.expected);
    }
}

TEST (AnalyticsRecord, JsonEscapingCoversQuotesBackslashesAndControlCharacters)
{
    struct Case { juce::String text; juce::String escaped; };
    const Case cases[] {
        { "plain",                          "plain" },
        { "Ann\"a",                         "Ann\\\"a" },
        { "back\\slash",                    "back\\\\slash" },
        { "line\nbreak\ttab\r",             "line\\u000abreak\\u0009tab\\u000d" },
        { juce::String::charToString (7),   "\\u0007" },
        { juce::String::fromUTF8 ("B\xc3\xa9la & \xe2\x82\xac"), juce::String::fromUTF8 ("B\xc3\xa9la & \xe2\x82\xac") },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (AnalyticsRecord::escapeJson (c.text), c.escaped);
        EXPECT_EQ (juce::JSON::parse ("[\"" + AnalyticsRecord::escapeJson (c.text) + "\"]")[0].toString(), c.text);
    }
}

TEST (AnalyticsRecord, FormValuesAreEncodedSoEveryByteComesBack)
{
    struct Case { juce::String text; juce::String encoded; };
    const Case cases[] {
        { testKey,                    testKey },
        { "a&b=c+d%e f",              "a%26b%3Dc%2Bd%25e%20f" },
        { "{\"k\":\"v\"}",            "%7B%22k%22%3A%22v%22%7D" },
        { juce::String::fromUTF8 ("\xc3\xa9\n"), "%C3%A9%0A" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (AnalyticsRecord::encodeFormValue (c.text), c.encoded);
        EXPECT_EQ (juce::URL::removeEscapeChars (AnalyticsRecord::encodeFormValue (c.text)), c.text);
    }
}

TEST (AnalyticsRecord, TheBodyIsTheKeyLineThenOneEntryPerEvent)
{
    const auto awkward = juce::String::fromUTF8 ("Ann\"a & B\nZo\xc3\xab\\");
    const juce::Array<Event> batch { makeEvent ("startup", pairs ({ { "language", "English" } })),
                                     makeEvent ("shutdown", pairs ({ { "dateAndTime", "x" } }), "demo|" + awkward,
                                                pairs ({ { "userName", awkward } })) };

    const Upload upload ("POST / HTTP/1.1\r\n\r\n" + AnalyticsRecord::makeBody (batch, testKey, cet));

    EXPECT_EQ (upload.firstLine(), "v=1&tid=" + testKey + "&aip=1");
    EXPECT_TRUE (upload.body.fromFirstOccurrenceOf ("\n", false, false).startsWith ("&entry=%7B"));
    ASSERT_EQ (upload.records.size(), 2);
    EXPECT_EQ (upload.records[0], AnalyticsRecord::makeRecord (batch[0], cet));
    EXPECT_EQ (upload.records[1], AnalyticsRecord::makeRecord (batch[1], cet));

    const auto entry = juce::JSON::parse (upload.records[1])["QDAnalyticEntry"];
    EXPECT_EQ (entry["UserId"].toString(), "demo|" + awkward);
    EXPECT_EQ (entry["UserProp"]["userName"].toString(), awkward);
}

TEST (AnalyticsRecord, ThePendingElementRoundTripsAnEvent)
{
    const auto awkward = juce::String::fromUTF8 ("Ann\"a & <B>\n\xc3\xab");
    auto event = makeEvent ("patchScore", pairs ({ { "pack", awkward }, { "score", "87" }, { "dateAndTime", "t" } }),
                            "demo|" + awkward, pairs ({ { "userName", awkward }, { "platform", "LINUX" } }));
    event.eventType = 3;
    event.timestamp = 4000000000u;

    auto element = AnalyticsRecord::toXml (event);
    ASSERT_EQ (element->getTagName(), "analytics_event");

    // Through the file's own text, as a restart reads it.
    auto reread = juce::parseXML (element->toString());
    ASSERT_NE (reread, nullptr);
    const auto back = AnalyticsRecord::fromXml (*reread);

    EXPECT_EQ (back.name, event.name);
    EXPECT_EQ (back.eventType, 3);
    EXPECT_EQ (back.timestamp, 4000000000u);
    EXPECT_EQ (back.userID, event.userID);
    EXPECT_EQ (back.parameters.getAllKeys(), event.parameters.getAllKeys());
    EXPECT_EQ (back.parameters.getAllValues(), event.parameters.getAllValues());
    EXPECT_EQ (back.userProperties.getAllValues(), event.userProperties.getAllValues());
}

TEST (AnalyticsRecord, RestoringReadsAnyTagAndFillsWhatIsMissing)
{
    auto element = juce::parseXML ("<google_analytics_event name=\"hint\" user_id=\"demo|Bo\">"
                                   "<PARAMETERS patchNumber=\"2\"/><User_Properties userName=\"Bo\"/></google_analytics_event>");
    ASSERT_NE (element, nullptr);

    const auto event = AnalyticsRecord::fromXml (*element);
    EXPECT_EQ (event.name, "hint");
    EXPECT_EQ (event.eventType, 0);
    EXPECT_EQ (event.timestamp, 0u);
    EXPECT_EQ (event.parameters["patchNumber"], "2");
    EXPECT_EQ (event.userProperties["userName"], "Bo");
}

TEST (AnalyticsRecord, AKeyThatIsNoAttributeNameIsLeftOutOfThePendingElement)
{
    const auto event = makeEvent ("hint", pairs ({ { "two words", "x" }, { "patchNumber", "2" } }));
    const auto text = AnalyticsRecord::toXml (event)->toString();

    auto reread = juce::parseXML (text);
    ASSERT_NE (reread, nullptr) << text;
    EXPECT_EQ (AnalyticsRecord::fromXml (*reread).parameters.getAllKeys(), juce::StringArray ("patchNumber"));
}
