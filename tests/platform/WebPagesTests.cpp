#include "platform/WebPages.h"

#include <gtest/gtest.h>

TEST (WebPages, OnlyHttpAndHttpsAddressesReachTheOpener)
{
    juce::StringArray opened;
    WebPages::setOpener ([&] (const juce::String& address) { opened.add (address); return true; });

    const struct { const char* address; bool opens; } cases[] = {
        { "https://kelvora.example/more-lessons?utm_source=kelvora2_linux&x=$(id)&y=`id`", true },
        { "http://127.0.0.1:8000/page",          true  },
        { "HTTPS://kelvora.example",             true  },
        { "file:///etc/passwd",                  false },
        { "javascript:alert(1)",                 false },
        { "kelvora://lesson?lesson=1",           false },
        { "--help",                              false },
        { "https://--version",                   false },
        { "https://kelvora.example/a b",         false },
        { "https://kelvora.example/\nsecond",    false },
        { "https://",                            false },
        { "",                                    false },
    };

    for (const auto& c : cases)
    {
        opened.clear();
        EXPECT_EQ (WebPages::open (c.address), c.opens) << c.address;
        EXPECT_EQ (opened.size(), c.opens ? 1 : 0) << c.address;

        if (c.opens)
        {
            EXPECT_EQ (opened[0], c.address) << "handed on unchanged";
        }
    }

    WebPages::setOpener ({});
}
