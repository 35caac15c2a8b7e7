#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Asks the product web site which lesson packs it offers, on a thread of its own: the
    message thread never waits for the site. The answer's text reaches `onAnswer` on the
    message thread; it is empty when nothing whole came within timeoutMs (a silent name
    server or site, an endless or oversized body, a failure).

    Deleting the request ends it at once, also while the site's name is still being
    looked up, and no answer arrives after that. The owner may delete it from onAnswer. */
class PackListRequest final : private juce::Thread,
                              private juce::AsyncUpdater
{
public:
    PackListRequest (const juce::String& site, std::function<void (const juce::String& answer)> onAnswer);
    ~PackListRequest() override;

    static constexpr int timeoutMs = 5000;
    static constexpr int maxBytes = 256 * 1024;

private:
    void run() override;
    void handleAsyncUpdate() override;

    const juce::URL url;
    const std::function<void (const juce::String&)> onAnswer;
    juce::String answer;   // written by the thread as its last step; read once it has ended

    JUCE_DECLARE_NON_COPYABLE (PackListRequest)
};
