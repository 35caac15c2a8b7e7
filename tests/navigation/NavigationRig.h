#pragma once

// A controller stand-in that records what the sidebar and the pack box ask of it,
// and a learner whose file is written from a small tree for one test.

#include "navigation/NavigationHost.h"
#include "users/StoreTestSupport.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <vector>

struct RecordingHost : public NavigationHost
{
    struct Launch { int type; bool helpVideo; };

    void launchModule (ModuleType type, bool helpVideo, juce::File) override  { launches.push_back ({ type, helpVideo }); }
    void launchNextModule() override {}
    void exitModule (const juce::String& question, std::function<void (bool)> continuation, bool, bool) override
    {
        questions.add (question);
        pendingExit = std::move (continuation);
    }
    void cancelLesson (const juce::String&, std::function<void()>) override {}
    bool launchLessonPack (const juce::String& pack, bool first, bool second) override
    {
        packLaunches.add (pack + (first ? " 1" : " 0") + (second ? " 1" : " 0"));
        return ! refusedPacks.contains (pack);
    }
    void selectLessonPack (const juce::String&) override {}
    juce::String getLessonIndexFile() override                 { return {}; }
    juce::String getDemonstrationFile (bool) override           { return {}; }
    void resetScoreDisplay() override                          { ++scoreResets; }
    bool hasBonusRound (juce::String name) override            { return name.startsWith ("Group"); }
    void toggleSidebar() override                              { ++toggles; }
    bool executeCommand (int id) override                      { commands.push_back (id); return true; }
    juce::AudioDeviceManager& getAudioDeviceManager() override { return devices; }
    juce::MixerAudioSource& getMixer() override                { return mixer; }

    /** Answers the pending confirmation. */
    void answer (bool yes)
    {
        auto continuation = std::move (pendingExit);
        pendingExit = nullptr;
        ASSERT_TRUE (continuation != nullptr);
        continuation (yes);
    }

    std::vector<Launch> launches;
    std::vector<int> commands;
    juce::StringArray questions, packLaunches, refusedPacks;
    std::function<void (bool)> pendingExit;
    int scoreResets = 0, toggles = 0;
    juce::AudioDeviceManager devices;
    juce::MixerAudioSource mixer;
};

/** A learner loaded as the current user from the user-file text given. */
struct SmallLearner
{
    explicit SmallLearner (const juce::String& fileText)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (fileText);
        StoreTest::loadUser (store, file);
        store.findCurrentLesson();
        currentUserStats = &store;
    }

    ~SmallLearner()
    {
        currentUserStats = nullptr;
        currentSectionElement = currentLevelElement = currentLessonElement = nullptr;
    }

    StoreTest::IsolatedStores stores;
    juce::File file { stores.file ("Users/Lee.syn") };
    UserStats store;
};
