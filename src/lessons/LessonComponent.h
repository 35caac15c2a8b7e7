#pragma once

#include "challenge/ChallengeComponent.h"
#include "controls/ButtonKelvora.h"
#include "controls/HintComponent.h"
#include "lessons/LessonHost.h"
#include "panel/Module.h"
#include "video/MyVideoComponent.h"

#include <memory>

class LessonFinishComponent;

/** The lesson screen, for a lesson (2), a randomizer challenge (6) and a lesson opened
    from a folder (7): a header strip (close button, title, the "Demonstration" and
    "Challenge" tabs) over either the demonstration video or the challenge tab, and the
    results panel that covers both when the challenge ends.

    The description ("Index.xml") is read once here. The screen is ready when its
    challenge has loaded and its video has pre-rolled; a demonstration that is missing or
    cannot be played makes it ready at once, so that start() can cancel the lesson.
    Message thread only. */
class LessonComponent : public Module,
                        public juce::Button::Listener
{
public:
    enum Tab { demonstrationTab = 0, challengeTab = 1 };

    LessonComponent (LessonHost& host, ModuleType type);
    ~LessonComponent() override;

    //==============================================================================
    // Module
    bool start() override;
    void stopPlayback() override;
    bool isFinishShowing() override;
    bool isContentReady() override;
    void exitModule() override;
    void setKeyboardWantsFocus (bool wants) override;
    void focusKeyboard() override;
    void audioSettingsChanged() override;
    void checkForResume() override;
    void submitChallenge() override;
    void finishChallenge() override;
    int getCurrentTab() override                 { return currentTab; }
    void openPatchFile() override;
    void saveHiddenPatch (juce::String& hiddenPatchPath, juce::String& userPatchPath, float& score) override;
    bool isChallengeStarted() override;
    void setVideoVisible (bool visible) override;
    void reloadVideo() override;

    void switchTab();
    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The title a screen of this type shows for the current lesson (and the folder of a
        lesson opened from one). */
    static juce::String lessonTitle (ModuleType type, const juce::String& openedFolder, const juce::String& indexFile);

    /** Where a randomizer challenge's hidden patch is written for a feedback report. */
    static juce::File hiddenPatchFile();

    //==============================================================================
    LessonHost& top;
    std::unique_ptr<juce::XmlElement> lessonXml;
    std::unique_ptr<MyVideoComponent> video;
    std::unique_ptr<ChallengeComponent> challenge;
    std::unique_ptr<LessonFinishComponent> finishPanel;
    juce::TextEditor lessonLabel { "lessonLabel" };
    juce::Font titleFont;
    ButtonKelvora vidButton, chalButton, xButton;
    juce::Label noVidLabel { "noVidLabel" };
    std::unique_ptr<HintComponent> switchHint;
    bool hasVideo = true;
    bool demonstrationPresent = true;
    juce::String videoPath;
    juce::String missingMessage;
    int currentTab = demonstrationTab;
    const ModuleType moduleType;

private:
    bool isBonusRound();
    void setRepeatedNoteFilter (bool on);
    void recordNoVideoEvent();
    bool demonstrationUnplayable() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LessonComponent)
};
