#include "navigation/HomeOrlimarComponent.h"
#include "controls/Fonts.h"
#include "controls/ShellGlobals.h"
#include "navigation/SidebarComponent.h"
#include "resources/Pictures.h"
#include "users/MilestoneDates.h"
#include "users/TranslationUtility.h"
#include "users/UserStats.h"

#include <cmath>

namespace
{
    const juce::Colour lightBlue { 0xff40b9e5 }, darkBlue { 0xff41758a }, captionGrey { 0xffa4a8ab },
                       tileColour { 0xff2e3337 }, buttonBack { 0xff2f4855 }, buttonFore { 0xffd4d9da };

    juce::Font styled (const char* style, float height)
    {
        return getStyleTypeface (style, true).withHeight (height);
    }

    /** Text and picture rectangles are cut to whole pixels before use. */
    juce::Rectangle<int> whole (float x, float y, float w, float h)
    {
        return { (int) x, (int) y, (int) w, (int) h };
    }

    int learnerMilestone()
    {
        if (currentUserStats == nullptr)
            return 1;

        if (currentUserStats->milestone == 0)
            currentUserStats->computeMilestone();

        return currentUserStats->milestone;
    }

    const char* const subtitles[] = { "Learning the basics", "Digging a little deeper...",
                                      "Now you're really getting the hang of it", "Amazing! Way to put in the hard work!" };
    const char* const levelNames[] = { "Beginner", "Apprentice", "Artisan", "Alchemist" };
}

HomeOrlimarComponent::HomeOrlimarComponent (ModuleOwner* ownerToKeep, HomeHost* hostToKeep, HomeComponent* homeToKeep)
    : HomeSubComponent (ownerToKeep, hostToKeep, homeToKeep),
      nextLessonFont (styled ("bold", 14.0f)),
      lessonNameFont (styled ("bold", 36.0f)),
      startButtonFont (styled ("bold", 19.0f))
{
    for (int level = 0; level < 4; ++level)
        levelImages[(size_t) level] = Pictures::levelKeyboard (level);

    arrowImage = Pictures::levelArrow (false);
    arrowImageLit = Pictures::levelArrow (true);
    milestone = learnerMilestone();

    const auto* user = currentUserStats != nullptr ? currentUserStats->userXml.get() : nullptr;
    const auto currentLesson = user != nullptr ? user->getStringAttribute ("currentLesson") : juce::String();

    nextLessonLabel = std::make_unique<juce::Label> ("nextLessonLabel", juce::translate (lessonHeader (currentLesson)));
    nextLessonLabel->setJustificationType (juce::Justification::centredLeft);
    nextLessonLabel->setColour (juce::Label::textColourId, lightBlue);
    nextLessonLabel->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    nextLessonLabel->setEditable (false);
    nextLessonLabel->setMinimumHorizontalScale (1.0f);
    addChildComponent (*nextLessonLabel);
    nextLessonLabel->setVisible (milestone <= 3);

    levelStats = HomeProgress::levelStats (user);
    averageScore = HomeProgress::averageScore (user);

    lessonTitle = milestone == 4 ? juce::translate ("Congratulations!") : translateLessonTitle (juce::translate (currentLesson));

    lessonNameLabel = std::make_unique<juce::Label> ("lessonNameLabel", lessonTitle);
    lessonNameLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    lessonNameLabel->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    lessonNameLabel->setJustificationType (juce::Justification::topLeft);
    lessonNameLabel->setEditable (false);
    lessonNameLabel->setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (*lessonNameLabel);

    const bool certificate = milestone == 4;
    const auto startText = certificate ? "Certificate" : lessonTitle == "Saw and Pulse Waveforms" ? "Start" : "Launch";
    startLessonButton = std::make_unique<ButtonKelvora> ("startLessonButton", 4, this, juce::translate (startText),
                                                         certificate ? juce::Justification::centred : juce::Justification::left,
                                                         buttonBack, buttonFore);
    startLessonButton->addListener (this);

    if (certificate)
    {
        startLessonButton->setWarningStyle();
    }
    else
    {
        startLessonButton->setHighlighted (true);
        startLessonButton->setImages (arrowImage, {}, juce::Justification::centredLeft);
    }

    startLessonButton->font = startButtonFont;
    startLessonButton->fontHeight = 19.0f;
    startLessonButton->setMouseClickGrabsKeyboardFocus (false);
    addAndMakeVisible (*startLessonButton);

    remakesButton = std::make_unique<ButtonKelvora> ("remakesButton", 4, this, juce::translate ("Launch"),
                                                     juce::Justification::centred, buttonBack, buttonFore);
    remakesButton->addListener (this);
    remakesButton->setMouseClickGrabsKeyboardFocus (false);
    addAndMakeVisible (*remakesButton);

    welcomeHint = std::make_unique<HintComponent> ("welcome", juce::translate ("Welcome!  Start your first lesson."), "down", 1000);
    helpVidHint = std::make_unique<HintComponent> ("helpVid", juce::translate ("For an overview of Kelvora's features check out the \"Overview\" Help Video in the Help Menu at the top of your screen."), "none", 1000);
    audioOutputHint = std::make_unique<HintComponent> ("audioOutput", juce::translate ("To change your Audio Output or enable a MIDI Keyboard, select \"MIDI and Audio Settings\" from the Options Menu at the top of your screen."), "none", 3000);

    if (host != nullptr)
        milestonePopup = host->createMilestonePopup (milestone);

    if (milestonePopup != nullptr)
        addChildComponent (*milestonePopup);

    noteNewMilestone();
}

HomeOrlimarComponent::~HomeOrlimarComponent()
{
    // The popup restores the header's status line as it goes.
    milestonePopup = nullptr;
}

juce::String HomeOrlimarComponent::lessonHeader (const juce::String& currentLesson)
{
    return currentLesson == "Saw and Pulse Waveforms" ? "FIRST LESSON" : "NEXT LESSON";
}

void HomeOrlimarComponent::noteNewMilestone()
{
    if (currentUserStats == nullptr || currentUserStats->userXml == nullptr)
        return;

    auto& root = *currentUserStats->userXml;

    if (UserStats::getLastMilestoneNotified (&root) >= milestone)
        return;

    if (host != nullptr)
        host->setHeaderStatusVisible (false);

    if (milestonePopup != nullptr)
        milestonePopup->setVisible (true);

    MilestoneDates::recordNotified (root, milestone);
    currentUserStats->save();

    currentMilestoneNumber = milestone;

    if (host != nullptr)
        host->repaintSidebar();
}

void HomeOrlimarComponent::updateMilestone()
{
    milestone = learnerMilestone();
}

//==============================================================================
HintComponent* HomeOrlimarComponent::findHint (const juce::String& name) const
{
    if (name == "welcome")      return welcomeHint.get();
    if (name == "helpVid")      return helpVidHint.get();
    if (name == "audioOutput")  return audioOutputHint.get();
    return nullptr;
}

void HomeOrlimarComponent::showHint (const juce::String& name, int milliseconds)
{
    if (! isEnabled())
        return;

    if (auto* bubble = findHint (name))
    {
        if (bubble == audioOutputHint.get() && milliseconds != -1)
            bubble->displayMs = milliseconds;

        addChildComponent (*bubble);

        // A learner who has seen the bubble once does not get it again.
        if (currentUserStats == nullptr || ! currentUserStats->wasHintShown (bubble->getName()))
        {
            bubble->setVisible (true);
            markHintShown (*bubble, false);
        }
    }

    resized();
}

void HomeOrlimarComponent::hideHint (const juce::String& name)
{
    if (auto* bubble = findHint (name))
        bubble->setVisible (false);

    resized();
}

void HomeOrlimarComponent::buttonClicked (juce::Button* button)
{
    if (button == startLessonButton.get())
    {
        welcomeHint->setVisible (false);

        if (milestone == 4)
        {
            if (host != nullptr)
                host->finishedCertificate();
        }
        else
        {
            ShellGlobals::lessonLaunchedFromSidebar = false;

            if (owner != nullptr)
                owner->launchNextModule();
        }
    }
    else if (button == remakesButton.get())
    {
        if (owner != nullptr)
            owner->selectLessonPack ("Remakes");
    }
}

void HomeOrlimarComponent::enablementChanged()
{
    const bool enabled = isEnabled();

    for (auto* button : { startLessonButton.get(), remakesButton.get() })
    {
        button->passive = ! enabled;
        button->opacity = enabled ? 1.0f : 0.5f;
        button->setEnabled (enabled);
        button->repaint();
    }
}

//==============================================================================
HomeOrlimarComponent::Columns HomeOrlimarComponent::columns() const
{
    const auto s = ShellGlobals::uiScale;
    const auto m = (float) ShellGlobals::synthAreaMargin;
    const auto cx = home != nullptr ? home->contentX : 46.0f * s;
    const auto cy = home != nullptr ? home->contentY : 0.0f;
    return { s, m, juce::jmax (m, cx), juce::jmax (0.0f, cx - m), cy };
}

void HomeOrlimarComponent::resized()
{
    if (home != nullptr)
        home->updateContentOrigin();

    const auto [s, m, x0, d, cy] = columns();
    juce::ignoreUnused (cy);

    nextLessonFont.setHeight (14.0f * s);
    nextLessonLabel->setFont (nextLessonFont);
    nextLessonLabel->setBounds (whole (x0, 43.0f * s, 140.0f * s, 13.0f * s));

    lessonNameFont.setHeight (36.0f * s);
    lessonNameLabel->setFont (lessonNameFont);
    lessonNameLabel->setBounds (whole (x0, 73.0f * s, 400.0f * s, 72.0f * s));

    if (! lessonTitle.containsChar ('\n'))
        lessonTitle = HomeProgress::wrapTitle (lessonTitle, lessonNameFont, (int) (400.0f * s) - 10);

    lessonNameLabel->setText (lessonTitle, juce::dontSendNotification);

    const auto bx = m + 534.0f * s - d;
    startLessonButton->setBounds (whole (bx, 72.0f * s, 138.0f * s, 40.0f * s));
    remakesButton->setBounds (whole (bx, (float) getHeight() - 96.0f * s, 138.0f * s, 40.0f * s));
    remakesButton->font = styled ("bold", 19.0f);
    remakesButton->fontHeight = 19.0f;

    if (milestone <= 3)
    {
        const auto w = startButtonFont.getStringWidthFloat (startLessonButton->text.current);
        auto gap = (138.0f - (w + 18.0f)) / 2.0f;

        if (gap < 0.0f)
            gap = 6.0f;

        startLessonButton->textX = gap;
        startLessonButton->setIconMargins (14.0f, 12.0f, gap + w + 12.0f, 0.0f);
    }

    if (milestonePopup != nullptr)
        milestonePopup->setBounds (getLocalBounds());

    if (welcomeHint->getParentComponent() == this)
        welcomeHint->placeAtWithArrow ("down", bx, 12.0f * s, 138.0f * s, 60.0f * s);

    if (helpVidHint->getParentComponent() == this)
        helpVidHint->placeAt (20.0f * s, 20.0f * s, 170.0f * s, 85.0f * s);

    if (audioOutputHint->getParentComponent() == this)
        audioOutputHint->placeAt (20.0f * s, 20.0f * s, 170.0f * s, 105.0f * s);
}

//==============================================================================
void HomeOrlimarComponent::paint (juce::Graphics& g)
{
    const auto [s, m, x0, d, cy] = columns();
    juce::ignoreUnused (m, d);
    const auto width = (float) getWidth(), height = (float) getHeight();
    const auto bandTop = height - 131.0f * s;

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff495156), 0.0f, bandTop, juce::Colour (0xff3c4348), 0.0f, height, false));
    g.fillRect (0.0f, bandTop, width, height - bandTop);

    g.setColour (captionGrey);
    g.setFont (styled ("bold", 19.0f * s));
    g.drawText (juce::translate ("Your Progress"), whole (x0, 174.0f * s + cy, 150.0f * s, 22.0f * s), juce::Justification::centredLeft, true);

    g.setFont (styled ("bold", 13.0f * s));
    const auto subtitle = milestone >= 1 && milestone <= 4 ? juce::translate (subtitles[milestone - 1]) : juce::String();
    g.drawText (subtitle, whole (x0, 200.0f * s + cy, 220.0f * s, 13.0f * s), juce::Justification::centredLeft, true);

    paintProgress (g);
    paintLevels (g);
    paintTrack (g);

    g.setColour (juce::Colour (0xff343c41));
    g.fillRect (0.0f, 0.0f, s, height);

    g.setColour (juce::Colours::white);
    g.setFont (styled ("bold", 25.0f * s));
    g.drawText (juce::translate ("Remake Iconic Synth Sounds"), whole (x0, bandTop + 26.0f * s, 450.0f * s, 34.0f * s),
                juce::Justification::centredLeft, true);

    g.setColour (captionGrey);
    g.setFont (styled ("bold", 13.0f * s).withExtraKerningFactor (0.0f));
    g.drawText (juce::translate ("Recreate famous synth patches from your favorite songs"),
                whole (x0, bandTop + 50.0f * s, 450.0f * s, 34.0f * s), juce::Justification::centredLeft, true);
}

void HomeOrlimarComponent::paintProgress (juce::Graphics& g)
{
    const auto [s, m, x0, d, cy] = columns();
    juce::ignoreUnused (x0);
    const auto xs = 610.0f * s + m - d;
    const auto average = averageScore;

    for (int i = 0; i < 3; ++i)
    {
        const juce::Point<float> centre (xs + 25.0f * s * (float) i, 182.0f * s + cy);
        juce::Path star;
        star.addStar (centre, 5, 7.0f * s, 3.5f * s, 0.65f);

        if (average >= i + 1)
        {
            g.setColour (lightBlue);
        }
        else if (average <= 0.01 || average <= i)
        {
            g.setColour (darkBlue);
        }
        else
        {
            const auto fraction = average - i;
            juce::ColourGradient split (lightBlue, centre.x, centre.y, darkBlue, centre.x + 7.0f * s, centre.y, false);
            split.clearColours();
            split.addColour (0.0, lightBlue);
            split.addColour (fraction, lightBlue);

            if (fraction <= 0.99)
                split.addColour (fraction + 0.01, darkBlue);

            split.addColour (1.0, darkBlue);
            g.setGradientFill (split);
        }

        g.fillPath (star);
    }

    const auto caption = juce::translate ("Average Score");
    const auto captionFont = styled ("bold", 13.0f * s);
    const auto boxWidth = captionFont.getStringWidthFloat (caption) + 10.0f * s;
    const auto right = xs + 50.0f * s + 7.0f * s;
    g.setColour (captionGrey);
    g.setFont (captionFont);
    g.drawText (caption, whole (right - boxWidth, 198.0f * s + cy, boxWidth, 13.0f * s), juce::Justification::centredRight, true);
}

void HomeOrlimarComponent::paintLevels (juce::Graphics& g)
{
    const auto [s, m, x0, d, cy] = columns();
    static const float pictureHeights[] = { 55.0f, 55.0f, 61.0f, 67.0f };

    for (int k = 0; k < 4; ++k)
    {
        const bool reached = milestone > k;
        const auto alpha = reached ? 1.0f : 0.3f;
        const juce::Rectangle<float> tile (x0 + (float) k * (184.0f * s - 0.666666f * d), 239.0f * s + cy, 120.0f * s, 120.0f * s);

        g.setColour (tileColour.withMultipliedAlpha (alpha));
        g.fillRoundedRectangle (tile, 12.0f);

        if (reached)
        {
            g.setColour (juce::Colour (0xff40b1db));
            g.drawRoundedRectangle (tile, 12.0f, 2.0f);
        }
        else
        {
            g.setColour (tileColour.withMultipliedAlpha (alpha));
            g.drawRoundedRectangle (tile, 12.0f, 1.0f);
        }

        const auto& picture = levelImages[(size_t) k];

        if (picture.isValid())
        {
            const auto h = pictureHeights[k] * s;
            const auto w = h * (float) picture.getWidth() / (float) picture.getHeight();
            g.setOpacity (alpha);
            g.drawImage (picture, whole (tile.getCentreX() - w / 2.0f, tile.getY() + 0.4f * (tile.getHeight() - h), w, h).toFloat(),
                         juce::RectanglePlacement::onlyReduceInSize);
        }

        const auto name = juce::translate (levelNames[k]);
        const auto nameFont = styled ("roman", 13.0f * s);
        const auto nameWidth = std::ceil (nameFont.getStringWidthFloat (name));
        g.setColour (juce::Colours::white.withAlpha (alpha));
        g.setFont (nameFont);
        g.drawText (name, whole (tile.getCentreX() - nameWidth / 2.0f, tile.getBottom() - 28.0f * s, nameWidth, 20.0f * s),
                    juce::Justification::centred, false);
    }

    for (int k = 0; k < 3; ++k)
    {
        const auto lit = milestone > k;
        g.setOpacity (lit ? 1.0f : 0.6f);
        g.drawImage (lit ? arrowImageLit : arrowImage,
                     whole (148.0f * s + m + 0.6666f * d + (float) k * (182.0f * s - 0.666666f * d), 304.0f * s + cy, 11.0f * s, 10.0f * s).toFloat());
    }

    g.setOpacity (1.0f);
    g.setFont (styled ("bold", 12.5f * s).boldened());

    for (const auto& stage : HomeProgress::stageCounts (levelStats))
    {
        const auto x = 140.0f * s + m + 0.666666f * d + (float) stage.position * (182.0f * s - 0.66666f * d);
        g.setColour (stage.finished > 0 ? juce::Colours::white : captionGrey);
        g.drawText (juce::String (stage.finished) + " / " + juce::String (stage.total),
                    whole (x, 385.0f * s + cy, 60.0f * s, 12.0f * s), juce::Justification::centredLeft, false);
    }
}

void HomeOrlimarComponent::paintTrack (juce::Graphics& g)
{
    const auto [s, m, x0, d, cy] = columns();
    juce::ignoreUnused (x0);
    const auto L = 174.0f * s - 0.66666f * d;
    const auto fills = HomeProgress::trackFills (HomeProgress::totals (levelStats).first, HomeProgress::stageSizes (levelStats), L, s);

    g.setColour (tileColour);
    g.fillRect (61.0f * s + m + d, 406.0f * s + cy, juce::jmax (0.0f, 548.0f * s - 2.0f * d), 6.0f * s);

    for (int k = 0; k < 4; ++k)
    {
        const auto x = 55.0f * s + m + d + (float) k * (184.0f * s - 0.66666f * d);
        const auto y = 402.0f * s + cy;

        g.setColour (tileColour);
        g.fillEllipse (x, y, 14.0f * s, 14.0f * s);

        if (k < milestone)
        {
            g.setColour (lightBlue);
            g.fillEllipse (x + 2.0f * s, y + 2.0f * s, 10.0f * s, 10.0f * s);
        }

        if (k >= 1 && fills[(size_t) k - 1] > 0.0f)
        {
            g.setColour (lightBlue);
            g.fillRoundedRectangle (x - L + s, 408.0f * s + cy, fills[(size_t) k - 1], 2.0f * s, s);
        }
    }
}
