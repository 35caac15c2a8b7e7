#include "users/AnalyticsRecord.h"

#include "users/StoreFiles.h"

namespace AnalyticsRecord
{
    namespace
    {
        juce::String quoted (const juce::String& text)
        {
            return "\"" + escapeJson (text) + "\"";
        }

        juce::String jsonObject (const juce::StringPairArray& pairs)
        {
            juce::StringArray members;

            for (int i = 0; i < pairs.size(); ++i)
                members.add (quoted (pairs.getAllKeys()[i]) + ":" + quoted (pairs.getAllValues()[i]));

            return "{" + members.joinIntoString (",") + "}";
        }

        void writeAttributes (juce::XmlElement& element, const juce::StringPairArray& pairs)
        {
            // A key that is no attribute name would make a file that never reads back.
            for (int i = 0; i < pairs.size(); ++i)
                if (StoreFiles::isSafeAttributeName (pairs.getAllKeys()[i]))
                    element.setAttribute (pairs.getAllKeys()[i], pairs.getAllValues()[i]);
        }

        juce::StringPairArray readAttributes (const juce::XmlElement* element)
        {
            juce::StringPairArray pairs;

            if (element != nullptr)
                for (int i = 0; i < element->getNumAttributes(); ++i)
                    pairs.set (element->getAttributeName (i), element->getAttributeValue (i));

            return pairs;
        }
    }

    juce::String escapeJson (const juce::String& text)
    {
        juce::String escaped;
        escaped.preallocateBytes (text.getNumBytesAsUTF8() + 8);

        for (auto character : text)
        {
            if (character == '"' || character == '\\')
                escaped << '\\' << juce::String::charToString (character);
            else if (character < 0x20)
                escaped << "\\u00" << juce::String::toHexString ((int) character).paddedLeft ('0', 2);
            else
                escaped << juce::String::charToString (character);
        }

        return escaped;
    }

    juce::String encodeFormValue (const juce::String& text)
    {
        static const char* hexDigits = "0123456789ABCDEF";
        juce::String encoded;
        const auto* bytes = text.toRawUTF8();
        const auto numBytes = text.getNumBytesAsUTF8();
        encoded.preallocateBytes (numBytes * 3);

        for (size_t i = 0; i < numBytes; ++i)
        {
            const auto byte = (unsigned char) bytes[i];

            if (juce::CharacterFunctions::isLetterOrDigit ((char) byte) && byte < 0x80)
                encoded << (char) byte;
            else if (byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/')
                encoded << (char) byte;
            else
                encoded << '%' << hexDigits[byte >> 4] << hexDigits[byte & 15];
        }

        return encoded;
    }

    juce::String isoTime (juce::Time time)
    {
        return time.toISO8601 (true);
    }

    juce::String recordTime (const Event& event, juce::Time now)
    {
        auto time = event.parameters.getValue ("dateAndTime", {});

        if (time.isNotEmpty())
            return time;

        time = isoTime (juce::Time ((juce::int64) event.timestamp));

        if (time.substring (0, 4).compare ("1970") <= 0)
            time = isoTime (now);

        return time;
    }

    juce::String makeRecord (const Event& event, const Stamp& stamp)
    {
        juce::String entry;
        entry << "{\"TransType\": \"E\""
              << ",\"UserId\":" << quoted (event.userID)
              << ",\"Name\":" << quoted (event.name)
              << ",\"KelvoraVersion\":" << quoted (stamp.appVersion)
              << ",\"Time\":" << quoted (recordTime (event, stamp.now))
              << ",\"TimeZone\":" << quoted (stamp.timeZone)
              << ",\"Type\":" << quoted (juce::String (event.eventType));

        if (event.userProperties.size() > 0)
            entry << ",\"UserProp\": " << jsonObject (event.userProperties);

        if (event.parameters.size() > 0)
            entry << ",\"Parameters\": " << jsonObject (event.parameters);

        return "{\"QDAnalyticEntry\": " + entry + "}}";
    }

    juce::String makeBody (const juce::Array<Event>& events, const juce::String& accessKey, const Stamp& stamp)
    {
        juce::String body;
        body << "v=1&tid=" << encodeFormValue (accessKey) << "&aip=1\n";

        for (const auto& event : events)
            body << "&entry=" << encodeFormValue (makeRecord (event, stamp));

        return body;
    }

    std::unique_ptr<juce::XmlElement> toXml (const Event& event)
    {
        auto element = std::make_unique<juce::XmlElement> ("analytics_event");
        element->setAttribute ("name", event.name);
        element->setAttribute ("type", event.eventType);
        element->setAttribute ("timestamp", juce::String ((juce::int64) event.timestamp));
        element->setAttribute ("user_id", event.userID);
        writeAttributes (*element->createNewChildElement ("parameters"), event.parameters);
        writeAttributes (*element->createNewChildElement ("user_properties"), event.userProperties);
        return element;
    }

    Event fromXml (const juce::XmlElement& element)
    {
        Event event;
        event.name = element.getStringAttribute ("name");
        event.eventType = element.getIntAttribute ("type", 0);
        event.timestamp = (juce::uint32) element.getStringAttribute ("timestamp", "0").getLargeIntValue();
        event.userID = element.getStringAttribute ("user_id");
        event.parameters = readAttributes (StoreFiles::findChild (&element, "parameters"));
        event.userProperties = readAttributes (StoreFiles::findChild (&element, "user_properties"));
        return event;
    }
}
