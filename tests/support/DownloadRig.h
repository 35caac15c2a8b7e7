#pragma once

// What the download window's suites share, whether the window stands alone (tests/online)
// or the controller opens it (tests/app): a temporary home whose content server is up,
// a pack's files answered slowly or without end, and the window's rows found by pack.

#include "online/DownloadComponent.h"
#include "online/OnlineRig.h"
#include "online/PackRecord.h"
#include "users/StoreFiles.h"
#include "controls/ShellGlobals.h"

#include <optional>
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

    /** `pack`'s items named in `names` (every item when empty) as its own download leaves
        them: their files, from the content server's folder, and the record listing them
        as `from` (the served catalogue when null) describes them. */
    void installedByItsDownload (const juce::String& pack, const juce::StringArray& names = {},
                                 const juce::XmlElement* from = nullptr)
    {
        const auto served = catalogue();
        const auto* item = StoreFiles::findNamed (from != nullptr ? from : served.get(), pack);

        if (item == nullptr)
            throw std::runtime_error ("the catalogue has no " + pack.toStdString());

        auto store = RecordStore::open();
        PackRecord record (*store, *item);
        record.setUp();
        std::vector<InstallItem> installed;

        for (const auto& next : record.buildItemList())
        {
            if (! names.isEmpty() && ! names.contains (next.name))
                continue;

            const auto target = record.placeFor (next).target;
            const auto source = SourceTree::content().getChildFile ("online").getChildFile (target.getRelativePathFrom (shared()));
            target.getParentDirectory().createDirectory();

            if (! (source.isDirectory() ? source.copyDirectoryTo (target) : source.copyFileTo (target)))
                throw std::runtime_error ("cannot install " + target.getFullPathName().toStdString());

            installed.push_back (next);
        }

        record.commitInstall (record.installChange (installed, false));
    }

    static DownloadItemComponent& row (DownloadComponent& window, const juce::String& pack)
    {
        for (auto* r : window.getList().rows)
            if (r->getPackName() == pack)
                return *r;

        throw std::runtime_error ("no row for " + pack.toStdString());
    }

    static bool idle (DownloadComponent& window, const juce::String& pack)  { return ! row (window, pack).isBusy(); }

    /** The download window over a catalogue, alone in a desktop window. Leaving stops every
        row's transfer first, so no download outlives the test. */
    struct Window
    {
        explicit Window (std::unique_ptr<juce::XmlElement> catalogue, const juce::String& requested = {})
        {
            ShellGlobals::uiScale = 1.0f;
            window = std::make_unique<DownloadComponent> (std::move (catalogue), requested, requested.isNotEmpty());
            window->onClose = [this] (int result) { closedWith = result; };
            window->setBounds (0, 0, 1000, 641);
            window->addToDesktop (0);
            window->setVisible (true);
        }

        ~Window()
        {
            for (auto* r : window->getList().rows)
                r->downloader->cancelAndWait();

            window = nullptr;
            OnlineRig::runFor (20);
        }

        DownloadItemComponent& row (const juce::String& pack)  { return DownloadRig::row (*window, pack); }
        bool idle (const juce::String& pack)                    { return DownloadRig::idle (*window, pack); }

        std::unique_ptr<DownloadComponent> window;
        std::optional<int> closedWith;
    };

private:
    void answer (const juce::String& path, ContentServer::Body body)
    {
        ContentServer::Switch change;
        change.body = body;
        server.setSwitch (path, change);
    }
};
