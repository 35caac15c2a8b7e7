#pragma once

// What the application benchmarks share: a folder tree holding a returning learner of
// the demo course (settings naming the learner, the learner's file, usage information
// refused), pointed at through the program's folder variables, and a display.

#include "app/DemoContent.h"
#include "app/TopComponent.h"
#include "users/StoreFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

#include <malloc.h>
#include <unistd.h>
#include <X11/Xlib.h>

namespace ReturningLearner
{
    /** A fresh folder tree, removed again when it goes; the program's three folders
        point into it while it lives. */
    struct Folders
    {
        Folders()
        {
            root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getNonexistentChildFile ("kelvora-bench", {}, false);
            root.createDirectory();

            for (auto [variable, child] : { std::pair { "KELVORA_DOCUMENTS_DIR", "docs" },
                                            std::pair { "KELVORA_APPDATA_DIR", "appdata" },
                                            std::pair { "KELVORA_SHARED_DIR", "shared" } })
                ::setenv (variable, root.getChildFile (child).getFullPathName().toRawUTF8(), 1);
        }

        ~Folders()
        {
            for (auto variable : { "KELVORA_DOCUMENTS_DIR", "KELVORA_APPDATA_DIR", "KELVORA_SHARED_DIR" })
                ::unsetenv (variable);

            root.deleteRecursively();
        }

        juce::File documents() const   { return root.getChildFile ("docs"); }
        juce::File startupLog() const  { return documents().getChildFile ("Kelvora/StartupLog.txt"); }

        juce::File root;
    };

    /** Writes the learner's file and the settings that name it, as a learner who has
        used the program before has them. False when the demo course is not there. */
    inline bool seed (const Folders& folders)
    {
        auto master = TopComponent::readCoreMaster (DemoContent::bundledFolder().getChildFile ("shared/Challenges/The Orlimar/Master.xml"));

        if (master == nullptr)
            return false;

        auto learner = TopComponent::makeNewUserTree ("Tester", std::move (master), false, nullptr);
        learner->setAttribute ("migrationVidWatched", "true");

        const auto learnerFile = folders.documents().getChildFile ("Kelvora/Tester.syn");
        const auto settingsFile = folders.root.getChildFile ("appdata/Application Support/Kelvora/UsersMaster2.xml");

        juce::XmlElement settings ("users");
        settings.setAttribute ("analyticsOK", "false");
        settings.setAttribute ("firstChosenLanguage", "English");
        settings.setAttribute ("lastUser", learnerFile.getFullPathName());

        return learnerFile.getParentDirectory().createDirectory().wasOk()
            && settingsFile.getParentDirectory().createDirectory().wasOk()
            && StoreFiles::writeXml (*learner, learnerFile)
            && StoreFiles::writeXml (settings, settingsFile);
    }

    /** A display for the program: the one in DISPLAY, or a virtual one started here
        (and stopped when this goes) when there is none. */
    struct Display
    {
        Display()
        {
            if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
            {
                available = prepare();
                return;
            }

            int number = 120;

            while (juce::File ("/tmp/.X11-unix/X" + juce::String (number)).exists()
                   || juce::File ("/tmp/.X" + juce::String (number) + "-lock").exists())
                ++number;

            const auto name = ":" + juce::String (number);

            if (! server.start (juce::StringArray { "Xvfb", name, "-screen", "0", "1440x900x24", "-nolisten", "tcp" }, 0))
                return;

            for (int i = 0; i < 100 && ! juce::File ("/tmp/.X11-unix/X" + juce::String (number)).exists(); ++i)
                juce::Thread::sleep (50);

            if (juce::File ("/tmp/.X11-unix/X" + juce::String (number)).exists())
            {
                ::setenv ("DISPLAY", name.toRawUTF8(), 1);
                available = prepare();
            }
        }

        ~Display()
        {
            if (server.isRunning())
            {
                ::unsetenv ("DISPLAY");
                server.kill();
            }
        }

        bool available = false;
        juce::ChildProcess server;

    private:
        /** Only a JUCE application gets the framework's X error handler; without one, the
            errors a bare X server raises for the window manager's missing atoms end this
            program. */
        static bool prepare()
        {
            XSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; });
            return true;
        }
    };

    /** The resident memory of this process in megabytes. */
    inline double residentMegabytes()
    {
        // /proc reports a size of 0, which the framework's file streams take for empty.
        std::ifstream in ("/proc/self/statm");
        long pages = 0, resident = 0;
        in >> pages >> resident;
        return (double) resident * (double) ::sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
    }

    /** The heap memory in use (what is allocated and not yet freed) in megabytes. */
    inline double heapInUseMegabytes()
    {
        const auto info = mallinfo2();
        return (double) (info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
    }

    /** How many entries a folder of /proc/self holds: "task" for the threads, "fd" for
        the open files. */
    inline int countEntries (const char* folder)
    {
        return juce::File ("/proc/self").getChildFile (folder).getNumberOfChildFiles (juce::File::findFilesAndDirectories);
    }

    inline double median (std::vector<double> values)
    {
        if (values.empty())
            return 0.0;

        std::sort (values.begin(), values.end());
        const auto middle = values.size() / 2;
        return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
    }
}
