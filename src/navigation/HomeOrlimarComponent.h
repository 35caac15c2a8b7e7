#pragma once

#include "controls/ButtonKelvora.h"
#include "controls/HintComponent.h"
#include "navigation/HomeComponent.h"
#include "navigation/HomeProgress.h"

#include <array>
#include <memory>
#include <vector>

/** The home page of every pack but Remakes: the next lesson (or, at the last milestone,
    the certificate), the learner's progress through the four stages of the core pack, a
    band that leads to the Remakes pack, the home tour's bubbles and, once per newly
    reached milestone, the milestone popup. Everything is read once, when it is built. */
class HomeOrlimarComponent : public HomeSubComponent
{
public:
    HomeOrlimarComponent (ModuleOwner* owner, HomeHost* host, HomeComponent* home);
    ~HomeOrlimarComponent() override;

    void buttonClicked (juce::Button*) override;
    void updateMilestone() override;
    void showHint (const juce::String& name, int milliseconds) override;
    void hideHint (const juce::String& name) override;

    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The header above the title: "FIRST LESSON" for the course's first lesson. */
    static juce::String lessonHeader (const juce::String& currentLesson);

    std::unique_ptr<juce::Label> nextLessonLabel;
    juce::Font nextLessonFont;
    std::unique_ptr<juce::Label> lessonNameLabel;
    juce::Font lessonNameFont;
    std::unique_ptr<ButtonKelvora> startLessonButton, remakesButton;
    juce::Font startButtonFont;
    std::vector<HomeProgress::LevelRecord> levelStats;
    double averageScore = 0.0;
    std::unique_ptr<juce::Component> milestonePopup;
    std::unique_ptr<HintComponent> welcomeHint, helpVidHint, audioOutputHint;
    std::array<juce::Image, 4> levelImages;
    juce::Image arrowImage, arrowImageLit;
    int milestone = 1;
    juce::String lessonTitle;

private:
    HintComponent* findHint (const juce::String& name) const;
    void noteNewMilestone();
    void paintProgress (juce::Graphics&);
    void paintLevels (juce::Graphics&);
    void paintTrack (juce::Graphics&);

    /** The left edge and the narrow-window correction every column is placed from. */
    struct Columns
    {
        float s, m, x0, d, cy;
    };

    Columns columns() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HomeOrlimarComponent)
};
