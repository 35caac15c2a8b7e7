#include "lessons/FinishComponent.h"
#include "controls/Fonts.h"
#include "controls/ShellGlobals.h"
#include "users/AppStats.h"
#include "users/StoreFiles.h"
#include "users/UserStats.h"

int lessonsPassedInSection()
{
    return currentSectionElement != nullptr ? currentSectionElement->getIntAttribute ("lessonsPassed", 0) : 0;
}

namespace
{
    void setUpButton (ButtonKelvora& button, FinishComponent& panel)
    {
        button.font = getStyleTypeface ("bold", true).withHeight (12.9f);
        button.fontHeight = 12.9f;
        button.setMouseClickGrabsKeyboardFocus (false);
        button.addListener (&panel);
    }

    void setUpLabel (juce::Label& label, juce::Colour colour)
    {
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::textColourId, colour);
        label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    }
}

FinishComponent::FinishComponent (LessonHost& host, bool bonus, bool folder)
    : top (host),
      nextButton ("nextButton", 4, this, TRANS ("Next Lesson"), 36, juce::Colour (0xff7ab9d6), juce::Colours::white),
      exitButton ("exitButton", 4, this, TRANS ("Exit"), 36, juce::Colours::black, juce::Colour (0xffd4d9da)),
      groupBonusButton ("groupBonusButton", 4, this, TRANS ("Bonus Round"), 36, juce::Colours::black, juce::Colour (0xffd4d9da)),
      tryAgainButton ("tryAgainButton", 4, this, TRANS ("Try Again"), 36, juce::Colours::black, juce::Colour (0xffd4d9da)),
      tryOrlimarButton ("tryOrlimarButton", 4, this, TRANS ("Try The Orlimar"), 36, juce::Colours::black, juce::Colour (0xffd4d9da)),
      finalScoreLabel ("finalScoreLabel", TRANS ("Lesson Finished!")),
      reactionLabel ("reactionLabel", TRANS ("Awesome!")),
      commentLabel ("commentLabel", TRANS ("You finished excellently!  Try again for practice or conquer the next lesson!")),
      titleFont (getStyleTypeface ("medium", true)),
      reactionFont (getStyleTypeface ("light", true)),
      commentFont (getStyleTypeface ("light", true)),
      bonusHint ("bonus", TRANS ("Want more practice? Do the optional Bonus Round."), "down", 500),
      bonusAvailable (bonus),
      fromFolder (folder)
{
    setName ("FinishComponent");

    setUpLabel (finalScoreLabel, juce::Colours::white);
    setUpLabel (reactionLabel, juce::Colour (0xff40b9e5));
    setUpLabel (commentLabel, juce::Colour (0x88ffffff));

    for (auto* label : { &finalScoreLabel, &reactionLabel, &commentLabel })
        addAndMakeVisible (*label);

    for (auto* button : { &nextButton, &exitButton, &groupBonusButton, &tryAgainButton, &tryOrlimarButton })
        setUpButton (*button, *this);

    nextButton.setHighlighted (true);
    tryOrlimarButton.setHighlighted (true);
    addChildComponent (nextButton);
    addAndMakeVisible (exitButton);
    addAndMakeVisible (tryAgainButton);
    addChildComponent (groupBonusButton);
    addChildComponent (tryOrlimarButton);

    if (! isHintShownOrSeen (bonusHint))
        addChildComponent (bonusHint);

    setSize (800, 600);   // until the owner screen lays it out
}

FinishComponent::~FinishComponent() = default;

void FinishComponent::setEnabledWithFade (ButtonKelvora& button, bool enabled)
{
    button.opacity = enabled ? 1.0f : 0.5f;
    button.setEnabled (enabled);
    button.repaint();
}

//==============================================================================
bool FinishComponent::onPacksLastLesson()
{
    auto* stats = currentUserStats;
    return stats != nullptr && stats->userXml != nullptr && stats->isLastLesson (stats->userXml->getStringAttribute ("currentLesson"));
}

void FinishComponent::setScore (int n)
{
    stars = n;
    const auto next = onPacksLastLesson() ? TRANS ("Finish") : TRANS ("Next Lesson");
    nextButton.text = { next, {}, next };
    resized();
    repaint();

    if (fromFolder)
    {
        if (lessonsPassedInSection() == 0)
            tryOrlimarButton.setVisible (true);

        nextButton.setVisible (false);
    }
    else if (n > 0 || ShellGlobals::bonusRoundActive || isRemakesSection)
    {
        nextButton.setVisible (true);
        const auto bonus = top.hasBonusRound ({});
        groupBonusButton.setVisible (bonus);

        if (bonus && bonusHint.getParentComponent() == this)
        {
            bonusHint.setVisible (true);
            markHintShown (bonusHint, false);
        }
    }
    else
    {
        nextButton.setVisible (false);
    }

    updateMessages();

    if (n < 1 || ShellGlobals::bonusRoundActive)
        return;

    if (currentLessonElement != nullptr && currentUserStats != nullptr
        && currentLessonElement->getIntAttribute ("score", 0) < n)
    {
        currentLessonElement->setAttribute ("score", n);
        currentUserStats->save();
        currentUserStats->updateScoreTotals();
    }

    top.refreshSidebarItems();

    // The review rule creates its record; until then there is nothing to keep.
    if (auto* review = StoreFiles::findChild (usersMasterXml.get(), "review"))
    {
        review->setAttribute ("lastScore", n);
        AppStats::saveUsersMaster();
    }
}

void FinishComponent::showPanel()
{
    setVisible (true);
    toFront (false);
}

void FinishComponent::moveOn()
{
    ShellGlobals::bonusRoundActive = false;

    // There is no lesson after the pack's last one: going on would open it again.
    if (onPacksLastLesson())
    {
        top.launchModule (1, true, {});
        return;
    }

    if (currentUserStats != nullptr)
        currentUserStats->goToNextLesson();

    top.launchNextModule();
}

void FinishComponent::exitToHome()
{
    if (! ShellGlobals::bonusRoundActive && ! fromFolder && advanceOnExit && currentUserStats != nullptr)
        currentUserStats->goToNextLesson();

    ShellGlobals::bonusRoundActive = false;
    top.launchModule (1, true, {});
}

void FinishComponent::buttonClicked (juce::Button* button)
{
    ShellGlobals::headerScoreStars = -1.0f;
    ShellGlobals::lessonInProgress = false;

    if (button == &nextButton)
    {
        moveOn();
    }
    else if (button == &exitButton)
    {
        exitToHome();
    }
    else if (button == &tryAgainButton)
    {
        advanceOnExit = false;
        tryAgain();
    }
    else if (button == &groupBonusButton)
    {
        ShellGlobals::bonusRoundActive = true;
        top.launchNextModule();
    }
    else if (button == &tryOrlimarButton)
    {
        if (currentUserStats != nullptr)
            currentUserStats->selectFirstUnfinishedLesson (true);

        top.launchNextModule();
    }
}

//==============================================================================
void FinishComponent::paint (juce::Graphics& g)
{
    const auto s = ShellGlobals::uiScale;
    g.fillAll (juce::Colours::black.withAlpha (0.9f));

    const auto lit = top.getHeaderScoreStars();

    for (int i = 0; i < 3; ++i)
    {
        juce::Path star;
        star.addStar ({ (float) getWidth() / 2.0f - 65.0f * s + 65.0f * s * (float) i, 235.0f * s },
                      5, 18.0f * s, 9.0f * s, 0.65f);
        g.setColour (juce::Colour (0xff40b9e5));

        if ((float) i < lit)
            g.fillPath (star);
        else
            g.strokePath (star, juce::PathStrokeType (s));
    }
}

void FinishComponent::resized()
{
    const auto s = ShellGlobals::uiScale;
    const auto W = getWidth();
    auto scaled = [s] (float v) { return juce::roundToInt (v * s); };

    finalScoreLabel.setFont (titleFont.withHeight (34.0f * s));
    reactionLabel.setFont (reactionFont.withHeight (32.0f * s));
    commentLabel.setFont (commentFont.withHeight (16.0f * s));
    finalScoreLabel.setBounds (0, scaled (130), W, scaled (34.0f + 4.0f));
    reactionLabel.setBounds (0, scaled (305), W, scaled (32.0f));
    commentLabel.setBounds (0, scaled (350), W, scaled (16.0f * 2.0f));

    const auto margin = ShellGlobals::synthAreaMargin;
    const auto leftX = juce::jmax (scaled (40), margin);
    const auto rightX = juce::jmin (margin + scaled (672), W - scaled (40)) - scaled (100);
    const auto y = scaled (500), h = scaled (32), w = scaled (100);

    nextButton.setBounds (W / 2 - scaled (50), y, w, h);
    tryOrlimarButton.setBounds (W / 2 - scaled (75), y, scaled (150), h);

    if (stars > 0 || bonusAvailable || ShellGlobals::bonusRoundActive)
    {
        exitButton.setBounds (leftX, y, w, h);
        tryAgainButton.setBounds (rightX, y, w, h);

        if (bonusAvailable)
        {
            groupBonusButton.setBounds (W / 2 + scaled (10), y, w, h);
            nextButton.setBounds (W / 2 - scaled (110), y, w, h);

            if (bonusHint.getParentComponent() == this)
                bonusHint.placeAt ((float) (groupBonusButton.getX() - scaled (5)), (float) (groupBonusButton.getY() - scaled (85)),
                                   110.0f * s, 80.0f * s);
        }
    }
    else
    {
        exitButton.setBounds (rightX, y, w, h);
        tryAgainButton.setBounds (fromFolder ? leftX : W / 2 - scaled (50), y, w, h);
    }

    for (auto* button : { &groupBonusButton, &nextButton, &exitButton, &tryAgainButton })
        if (button->getWidth() > 0)
            button->fitTextToWidth();
}
