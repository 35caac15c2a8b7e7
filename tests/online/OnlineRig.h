#pragma once

#include "ContentServer.h"
#include "controls/MyAlertWindow.h"
#include "online/DownloadItemComponent.h"
#include "platform/Folders.h"
#include "platform/ServiceSettings.h"
#include "support/SourceTree.h"
#include "support/TemporaryFolder.h"
#include "users/AppStats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace OnlineRig
{
    inline void runFor (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** Runs the message loop until `done` or the time is up; answers `done`. */
    inline bool runUntil (const std::function<bool()>& done, int timeoutMs = 20000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! done() && juce::Time::getMillisecondCounter() < end)
            runFor (20);

        return done();
    }

    struct Alert
    {
        juce::String title, message;
    };

    inline std::vector<Alert> openAlerts()
    {
        std::vector<Alert> found;

        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* alert = dynamic_cast<MyAlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                found.push_back ({ alert->getAlertContent().titleLabel.getText(),
                                   alert->getAlertContent().messageText.getText() });

        return found;
    }

    inline void dismissAlerts()
    {
        for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
            if (auto* alert = dynamic_cast<MyAlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                alert->exitModalState (0);

        runFor (50);
    }

    /** Every file and folder below `root`, relative, with file sizes: a listing to
        compare before and after. */
    inline juce::StringArray listing (const juce::File& root)
    {
        juce::StringArray lines;

        for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories,
                                                                 juce::File::FollowSymlinks::no))
            lines.add (entry.getFile().getRelativePathFrom (root) + " " + juce::String (entry.isDirectory() ? -1 : entry.getFileSize()));

        lines.sort (false);
        return lines;
    }

    /** A temporary home: the shared, documents and account folders of one test, the
        service settings pointed at a content server of its own on the loopback, and
        the process-wide download values as a fresh process has them. */
    class Home
    {
    public:
        explicit Home (bool withCoreContent = true)
        {
            point ("KELVORA_SHARED_DIR", "shared");
            point ("KELVORA_DOCUMENTS_DIR", "documents");
            point ("KELVORA_APPDATA_DIR", "account");

            if (withCoreContent)
                SourceTree::content().getChildFile ("shared").copyDirectoryTo (juce::File (Folders::sharedDataFolder()));

            started = server.start();
            ServiceSettings::set ({ { ServiceSettings::makerSite, server.getBaseUrl() },
                                    { ServiceSettings::webService, server.getBaseUrl() },
                                    { ServiceSettings::contentServer, server.getBaseUrl() },
                                    { ServiceSettings::webhookAddress, server.getBaseUrl() },
                                    { ServiceSettings::webhookId, "abcdefghij0123456789K" },
                                    { ServiceSettings::supportEmail, "help@example.com" } });
            downloadWindowOpened = true;
            packToOpenAfterDownload = {};
            analyticsAllowed = false;
            DownloadItemComponent::learnerEmail = {};
        }

        ~Home()
        {
            dismissAlerts();
            server.stop();
            ServiceSettings::set ({});
            downloadWindowOpened = false;
            packToOpenAfterDownload = {};
            DownloadItemComponent::learnerEmail = {};
            DownloadItemComponent::freeBytesProbe = [] (const juce::File& f) { return f.getBytesFreeOnVolume(); };

            for (auto& [name, value] : previous)
                ::setenv (name.toRawUTF8(), value.toRawUTF8(), 1);
        }

        juce::File shared (const juce::String& path = {}) const { return juce::File (Folders::sharedDataFolder()).getChildFile (path); }
        juce::File root() const { return folder.get(); }

        /** The catalogue as the server answers it. */
        std::unique_ptr<juce::XmlElement> catalogue() const { return juce::parseXML (server.getCatalogue()); }

        ContentServer server { SourceTree::content() };
        bool started = false;

    private:
        void point (const char* variable, const juce::String& sub)
        {
            previous.push_back ({ variable, juce::SystemStats::getEnvironmentVariable (variable, {}) });
            auto dir = folder.file (sub);
            dir.createDirectory();
            ::setenv (variable, dir.getFullPathName().toRawUTF8(), 1);
        }

        TemporaryFolder folder;
        std::vector<std::pair<juce::String, juce::String>> previous;
    };
}
