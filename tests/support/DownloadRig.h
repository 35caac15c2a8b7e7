#pragma once

// What the download window's suites share, whether the window stands alone (tests/online)
// or the controller opens it (tests/app): a temporary home whose content server is up,
// a pack's files answered slowly or without end, and the window's rows found by pack.

#include "online/DownloadComponent.h"
#include "online/OnlineRig.h"

#include <stdexcept>

struct DownloadRig : public OnlineRig::Home
{
    /** The pack's launch video arrives slowly: its row stays busy long enough to watch. */
    void slowLaunchVideo (const juce::String& pack)
    {
        answer ("/packs/Demonstrations/" + pack + "/Launch.zip", ContentServer::Body::slow);
    }

    /** The pack's master never finishes arriving: its transfer runs until cancelled (or
        until the download's stall limit, far beyond any test's wait). */
    void endlessMaster (const juce::String& pack)
    {
        answer ("/packs/Challenges/" + pack + "/Master.zip", ContentServer::Body::stalled);
    }

    static DownloadItemComponent& row (DownloadComponent& window, const juce::String& pack)
    {
        for (auto* r : window.getList().rows)
            if (r->getPackName() == pack)
                return *r;

        throw std::runtime_error ("no row for " + pack.toStdString());
    }

    static bool idle (DownloadComponent& window, const juce::String& pack)  { return ! row (window, pack).isBusy(); }

private:
    void answer (const juce::String& path, ContentServer::Body body)
    {
        ContentServer::Switch change;
        change.body = body;
        server.setSwitch (path, change);
    }
};
