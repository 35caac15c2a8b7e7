#pragma once

#include "platform/ServiceSettings.h"
#include "support/LoopbackHttpServer.h"
#include "users/AnalyticsRecord.h"
#include "users/UsageAnalytics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace AnalyticsTest
{
    using Event = juce::AnalyticsDestination::AnalyticsEvent;

    inline const juce::String testKey { "0123456789abcdef0123456789abcdef/t3k" };

    inline juce::StringPairArray pairs (std::initializer_list<std::pair<const char*, juce::String>> list)
    {
        juce::StringPairArray result;

        for (const auto& [key, value] : list)
            result.set (key, value);

        return result;
    }

    inline Event makeEvent (const juce::String& name, const juce::StringPairArray& parameters = {},
                            const juce::String& userId = "demo|Anna", const juce::StringPairArray& properties = {})
    {
        return { name, 0, 12345, parameters, userId, properties };
    }

    /** One recorded upload: request line, headers, body and its decoded records. */
    struct Upload
    {
        explicit Upload (const juce::String& request)
            : requestLine (request.upToFirstOccurrenceOf ("\r\n", false, false)),
              headers (request.upToFirstOccurrenceOf ("\r\n\r\n", false, false)),
              body (request.fromFirstOccurrenceOf ("\r\n\r\n", false, false))
        {
            for (const auto& field : juce::StringArray::fromTokens (body.fromFirstOccurrenceOf ("\n", false, false), "&", {}))
                if (field.startsWith ("entry="))
                    records.add (juce::URL::removeEscapeChars (field.substring (6)));
        }

        juce::String firstLine() const { return body.upToFirstOccurrenceOf ("\n", false, false); }

        /** The event names of the records, in order. */
        juce::StringArray names() const
        {
            juce::StringArray result;

            for (const auto& record : records)
                result.add (juce::JSON::parse (record)["QDAnalyticEntry"]["Name"].toString());

            return result;
        }

        juce::String requestLine, headers, body;
        juce::StringArray records;
    };

    inline std::vector<Upload> uploads (const LoopbackHttpServer& server)
    {
        std::vector<Upload> result;

        for (const auto& request : server.requests())
            result.emplace_back (request);

        return result;
    }

    /** Polls until the condition holds or the time is up; the message loop runs meanwhile. */
    template <typename Condition>
    bool waitUntil (Condition condition, int timeoutMs = 8000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }

        return true;
    }

    /** A process-wide time zone for one scope (POSIX TZ text such as "CET-1"). */
    class TimeZoneScope
    {
    public:
        explicit TimeZoneScope (const char* zone)
            : previous (juce::SystemStats::getEnvironmentVariable ("TZ", {})),
              hadPrevious (std::getenv ("TZ") != nullptr)
        {
            ::setenv ("TZ", zone, 1);
            ::tzset();
        }

        ~TimeZoneScope()
        {
            if (hadPrevious)
                ::setenv ("TZ", previous.toRawUTF8(), 1);
            else
                ::unsetenv ("TZ");

            ::tzset();
        }

    private:
        juce::String previous;
        bool hadPrevious;
    };

    /** The analytics endpoint (empty: none), the test key, a fixed machine and no
        analytics object left behind for the next test. */
    class AnalyticsScope
    {
    public:
        explicit AnalyticsScope (const juce::String& endpoint)
        {
            ServiceSettings::set ({ { ServiceSettings::analyticsEndpoint, endpoint },
                                    { ServiceSettings::analyticsKey, testKey } });
            UsageAnalytics::setHardwareAddresses ([] { return addresses(); });
        }

        ~AnalyticsScope()
        {
            juce::Analytics::deleteInstance();
            ServiceSettings::set ({});
            UsageAnalytics::setClock ({});
            UsageAnalytics::setHardwareAddresses ({});
        }

        static juce::Array<juce::MACAddress> addresses()
        {
            const juce::uint8 first[] { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55 };
            const juce::uint8 second[] { 0x0a, 0xbb, 0xcc, 0xdd, 0xee, 0xff };
            return { juce::MACAddress (first), juce::MACAddress (second) };
        }

        /** The SHA-1 of "00-11-22-33-44-55, 0a-bb-cc-dd-ee-ff" (Python's hashlib). */
        static constexpr const char* fingerprint = "9702ee3efbc12abdab5315953e2f8fe5d10543e9";
    };
}
