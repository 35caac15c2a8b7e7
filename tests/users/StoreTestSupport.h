#pragma once

#include "support/TemporaryFolder.h"
#include "support/SourceTree.h"
#include "users/AppStats.h"
#include "users/TranslationUtility.h"
#include "users/UserStats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace StoreTest
{
    inline juce::File fixture (const juce::String& name)
    {
        return SourceTree::fixtures().getChildFile ("users").getChildFile (name);
    }

    inline juce::String bytesOf (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return data.toString();
    }

    inline juce::File copyFixture (const juce::String& name, const juce::File& target)
    {
        target.getParentDirectory().createDirectory();
        fixture (name).copyFileTo (target);
        return target;
    }

    /** The account, shared and documents folders of one test, and the process-wide
        store state reset before and after it. */
    class IsolatedStores
    {
    public:
        IsolatedStores()
        {
            point ("KELVORA_APPDATA_DIR", "account");
            point ("KELVORA_SHARED_DIR", "shared");
            point ("KELVORA_DOCUMENTS_DIR", "documents");
            resetGlobals();
        }

        ~IsolatedStores()
        {
            resetGlobals();

            for (auto& [name, value] : previous)
                ::setenv (name.toRawUTF8(), value.toRawUTF8(), 1);
        }

        juce::File account (const juce::String& path = {}) const { return root.file ("account").getChildFile (path); }
        juce::File shared (const juce::String& path = {}) const { return root.file ("shared").getChildFile (path); }
        juce::File file (const juce::String& path) const { return root.file (path); }

        static void resetGlobals()
        {
            usersMasterXml.reset();
            usersMasterPath = {};
            analyticsAllowed = false;
            AppStats::setAsideFile = juce::File();
            TranslationUtility::currentLanguage = {};
            juce::LocalisedStrings::setCurrentMappings (nullptr);
            isRemakesSection = false;
        }

    private:
        void point (const char* variable, const juce::String& sub)
        {
            previous.push_back ({ variable, juce::SystemStats::getEnvironmentVariable (variable, {}) });
            auto dir = root.file (sub);
            dir.createDirectory();
            ::setenv (variable, dir.getFullPathName().toRawUTF8(), 1);
        }

        TemporaryFolder root;
        std::vector<std::pair<juce::String, juce::String>> previous;
    };

    /** Makes a folder refuse new files: read-only permissions, or for root (whom
        permissions do not stop) the immutable flag where the file system has it.
        `refusing()` tells whether either worked; the flag is always cleared again. */
    class FolderRefusingWrites
    {
    public:
        explicit FolderRefusingWrites (const juce::File& dir) : folder (dir)
        {
            folder.setReadOnly (true);

            if (probeRefused())
                return;

            if (setImmutable (true))
                immutable = true;
        }

        ~FolderRefusingWrites()
        {
            if (immutable)
                setImmutable (false);

            folder.setReadOnly (false);
        }

        bool refusing() const { return probeRefused(); }

    private:
        bool probeRefused() const
        {
            auto probe = folder.getChildFile (".probe");

            if (probe.create().wasOk())
            {
                probe.deleteFile();
                return false;
            }

            return true;
        }

        bool setImmutable (bool on)
        {
            int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);

            if (fd < 0)
                return false;

            int flags = 0;
            bool ok = ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0;

            if (ok)
            {
                flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
                ok = ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
            }

            ::close (fd);
            return ok;
        }

        juce::File folder;
        bool immutable = false;
    };

    /** A user store over a copy of a fixture, read and pointed at its current section. */
    inline void loadUser (UserStats& store, const juce::File& file)
    {
        store.setUserFile (file);
        ASSERT_EQ (store.readUserFile(), UserStats::ReadStatus::ok);
        store.resetPointers();
    }

    /** The first lesson of that name in any level of the section. */
    inline juce::XmlElement* findLesson (const juce::XmlElement* section, const juce::String& name)
    {
        for (auto* level : section->getChildIterator())
            if (auto* lesson = StoreFiles::findNamed (level, name))
                return lesson;

        return nullptr;
    }

    /** A copy of "learner.syn" loaded into a store: a learner in the middle of level 11. */
    class LearnerFile : public ::testing::Test
    {
    protected:
        void SetUp() override { loadUser (store, file); }

        IsolatedStores stores;
        juce::File file { copyFixture ("learner.syn", stores.file ("Users/Zoe.syn")) };
        UserStats store;
    };
}
