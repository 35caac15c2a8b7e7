#include "platform/ServiceSettings.h"
#include "platform/XmlFiles.h"

namespace
{
    juce::StringPairArray& settings()
    {
        static juce::StringPairArray values;
        return values;
    }

    juce::File& sourceFile()
    {
        static juce::File file;
        return file;
    }

    juce::String hostOf (const juce::String& address)
    {
        auto rest = address.fromFirstOccurrenceOf ("://", false, false).upToFirstOccurrenceOf ("/", false, false)
                           .upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
        rest = rest.fromLastOccurrenceOf ("@", false, false);

        if (rest.startsWith ("["))
            return rest.upToFirstOccurrenceOf ("]", true, false);

        return rest.upToFirstOccurrenceOf (":", false, false);
    }
}

namespace ServiceSettings
{
    juce::File load (const juce::File& shippedFile)
    {
        auto file = shippedFile;
        auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("KELVORA_SERVICES_FILE", {});

        if (fromEnvironment.isNotEmpty() && juce::File::isAbsolutePath (fromEnvironment))
            file = juce::File (fromEnvironment);

        juce::StringPairArray values;

        if (auto xml = XmlFiles::parse (file, 256 * 1024); xml != nullptr && xml->hasTagName ("services"))
            for (auto* setting : xml->getChildWithTagNameIterator ("setting"))
                values.set (setting->getStringAttribute ("name"), setting->getStringAttribute ("value").trim());
        else if (file.exists())
            juce::Logger::writeToLog ("Service settings: " + file.getFullPathName() + " does not parse; every service stays off");

        // One server for a run (a local content server, a staging host).
        if (auto base = juce::SystemStats::getEnvironmentVariable ("KELVORA_SERVER_URL", {}).trim(); base.isNotEmpty())
            for (const auto* name : { makerSite, webService, contentServer, webhookAddress })
                values.set (name, base);

        replaceAll (values);
        sourceFile() = file;
        return file;
    }

    juce::File loadedFile()
    {
        return sourceFile();
    }

    void set (std::initializer_list<std::pair<juce::String, juce::String>> pairs)
    {
        juce::StringPairArray values;

        for (const auto& [name, v] : pairs)
            values.set (name, v);

        replaceAll (values);
    }

    void replaceAll (const juce::StringPairArray& newSettings)
    {
        settings() = newSettings;

        for (const auto& name : newSettings.getAllKeys())
        {
            const auto& v = newSettings[name];

            // Names only: an address may carry a secret too.
            if (v.contains ("://") && ! isAllowedAddress (v))
                juce::Logger::writeToLog ("Service settings: the address of \"" + name + "\" is neither https nor loopback http and is not used");
        }
    }

    juce::String address (const juce::String& name)
    {
        auto v = settings()[name];

        if (! isAllowedAddress (v))
            return {};

        while (v.endsWithChar ('/'))
            v = v.dropLastCharacters (1);

        return v;
    }

    juce::String value (const juce::String& name)
    {
        return settings()[name];
    }

    bool isAllowedAddress (const juce::String& address)
    {
        if (address.isEmpty() || address.containsAnyOf (" \t\r\n\"'<>\\`"))
            return false;

        const auto host = hostOf (address).toLowerCase();

        if (host.isEmpty())
            return false;

        if (address.startsWithIgnoreCase ("https://"))
            return true;

        return address.startsWithIgnoreCase ("http://")
               && (host == "localhost" || host == "[::1]" || host.matchesWildcard ("127.*", true));
    }

    juce::String makerDomain()
    {
        auto host = hostOf (address (makerSite));
        return host.startsWithIgnoreCase ("www.") ? host.substring (4) : host;
    }
}
