// Test entry point: a JUCE message manager for the whole run, every folder the
// program knows pointed at a temporary directory, and JUCE assertions turned
// into test failures.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#if JUCE_MODULE_AVAILABLE_juce_gui_basics
 #include <juce_gui_basics/juce_gui_basics.h>
#endif

#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace
{
    class AssertionFailingLogger : public juce::Logger
    {
    public:
        void logMessage (const juce::String& message) override
        {
            // The failure report carries the message; printing it as well would trip
            // the run's output check even where a test expects the assertion.
            if (message.contains ("JUCE Assertion failure") || message.contains ("Leaked objects detected"))
                ADD_FAILURE() << message;
            else
                std::cerr << message << std::endl;
        }
    };

    juce::File makeTemporaryHome()
    {
        // Short: a socket's address must fit in 108 bytes, and the tests' folders nest in it.
        auto root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getNonexistentChildFile ("kelvora-tests-" + juce::String ((int) ::getpid()), "", false);

        for (auto sub : { "home", "documents", "appdata", "shared", "config", "data" })
            root.getChildFile (sub).createDirectory();

        auto set = [] (const char* name, const juce::File& dir) { ::setenv (name, dir.getFullPathName().toRawUTF8(), 1); };

        // What the tests, and the programs they start, make in the temporary folder goes
        // with this folder at the end, even what a child process killed on purpose left.
        set ("TMPDIR", root);
        set ("HOME", root.getChildFile ("home"));
        set ("XDG_CONFIG_HOME", root.getChildFile ("config"));
        set ("XDG_DATA_HOME", root.getChildFile ("data"));
        set ("KELVORA_DOCUMENTS_DIR", root.getChildFile ("documents"));
        set ("KELVORA_APPDATA_DIR", root.getChildFile ("appdata"));
        set ("KELVORA_SHARED_DIR", root.getChildFile ("shared"));
        return root;
    }
}

int main (int argc, char** argv)
{
    auto temporaryHome = makeTemporaryHome();

    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;

    {
       #if JUCE_MODULE_AVAILABLE_juce_gui_basics
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
       #else
        // The headless binary: a message manager without the windowing system.
        struct MessageManagerScope
        {
            MessageManagerScope()  { juce::MessageManager::getInstance(); }
            ~MessageManagerScope() { juce::DeletedAtShutdown::deleteAll(); juce::MessageManager::deleteInstance(); }
        } juceInitialiser;
       #endif
        AssertionFailingLogger logger;
        juce::Logger::setCurrentLogger (&logger);

        result = RUN_ALL_TESTS();

        // Let queued async work finish while everything it may touch still exists.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        juce::Logger::setCurrentLogger (nullptr);
    }

    temporaryHome.deleteRecursively();
    return result;
}
