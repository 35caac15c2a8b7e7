#include "platform/ServiceSettings.h"
#include "support/SourceTree.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    struct SettingsScope
    {
        ~SettingsScope() { ServiceSettings::set ({}); ::unsetenv ("KELVORA_SERVICES_FILE"); }
    };

    juce::File shippedFile()
    {
        return SourceTree::content().getChildFile ("services.xml");
    }
}

TEST (ServiceSettings, TheShippedFileKnowsNoServerAndKeepsTheAnalyticsKey)
{
    SettingsScope scope;
    ::unsetenv ("KELVORA_SERVICES_FILE");
    ASSERT_EQ (ServiceSettings::load (shippedFile()), shippedFile());

    for (auto* name : { ServiceSettings::makerSite, ServiceSettings::productSite, ServiceSettings::forum,
                        ServiceSettings::learningPlatform, ServiceSettings::webService, ServiceSettings::contentServer,
                        ServiceSettings::analyticsEndpoint, ServiceSettings::webhookAddress })
        EXPECT_EQ (ServiceSettings::address (name), "") << name;

    EXPECT_EQ (ServiceSettings::value (ServiceSettings::analyticsKey), "3fe0c1d47a2b95e8f06c1d3b24a7e9f0/kw8");
    EXPECT_EQ (ServiceSettings::makerDomain(), "");
}

TEST (ServiceSettings, TheEnvironmentNamesTheFileTestsUse)
{
    SettingsScope scope;
    TemporaryFolder folder;
    auto file = folder.file ("services.xml");
    ASSERT_TRUE (file.replaceWithText ("<services><setting name=\"contentServer\" value=\" http://127.0.0.1:8123/ \"/>"
                                       "<setting name=\"makerSite\" value=\"https://www.kelvora.com\"/></services>"));
    ::setenv ("KELVORA_SERVICES_FILE", file.getFullPathName().toRawUTF8(), 1);

    EXPECT_EQ (ServiceSettings::load (shippedFile()), file);
    EXPECT_EQ (ServiceSettings::address (ServiceSettings::contentServer), "http://127.0.0.1:8123");
    EXPECT_EQ (ServiceSettings::makerDomain(), "kelvora.com");
}

TEST (ServiceSettings, AFileThatDoesNotParseTurnsEveryServiceOff)
{
    SettingsScope scope;
    ServiceSettings::set ({ { "contentServer", "https://content.example" } });   // from an earlier load

    TemporaryFolder folder;
    auto file = folder.file ("services.xml");
    ASSERT_TRUE (file.replaceWithText ("<services><setting name="));
    ServiceSettings::load (file);

    EXPECT_EQ (ServiceSettings::address (ServiceSettings::contentServer), "");
}

TEST (ServiceSettings, OnlyHttpsOrLoopbackHttpAddressesAreUsed)
{
    const struct { const char* address; bool allowed; } cases[] = {
        { "https://content.example/packs",    true  },
        { "HTTPS://content.example",          true  },
        { "http://127.0.0.1:8000",            true  },
        { "http://127.4.5.6",                 true  },
        { "http://localhost:9/x",             true  },
        { "http://[::1]:8080",                true  },
        { "http://content.example",           false },
        { "http://localhost.evil.example",    false },
        { "http://127.0.0.1@evil.example",    false },
        { "ftp://content.example",            false },
        { "file:///etc/passwd",               false },
        { "https://",                         false },
        { "https://a b.example",              false },
        { "",                                 false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ServiceSettings::isAllowedAddress (c.address), c.allowed) << c.address;
}
