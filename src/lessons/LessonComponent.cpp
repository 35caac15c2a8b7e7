// The lesson screen: the description, the video decision, the two tabs and what the
// controller asks of a running lesson.
#include "lessons/LessonComponent.h"
#include "controls/Fonts.h"
#include "controls/ShellGlobals.h"
#include "engine/SynthAudioSource.h"
#include "lessons/LessonFinishComponent.h"
#include "panel/PatchManager.h"
#include "panel/SynthComponent.h"
#include "platform/Folders.h"
#include "platform/XmlFiles.h"
#include "users/StoreFiles.h"
#include "users/TranslationUtility.h"
#include "users/UserStats.h"

namespace
{
    constexpr const char* missingDemonstration = "Demonstration is missing";

    juce::String userAttribute (const juce::String& name)
    {
        return currentUserStats != nullptr && currentUserStats->userXml != nullptr
                   ? currentUserStats->userXml->getStringAttribute (name) : juce::String();
    }

    /** The lesson's description, or null when it is missing, unreadable or not one. */
    std::unique_ptr<juce::XmlElement> readDescription (const juce::String& path)
    {
        if (path.isEmpty())
            return {};

        auto xml = XmlFiles::parse (juce::File (path));

        if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("challenge"))
            return {};

        return xml;
    }

    void setUpTabButton (ButtonKelvora& button, juce::Button::Listener& listener)
    {
        button.setToggleMode (true);
        button.font = getStyleTypeface ("bold", true).withHeight (14.0f);
        button.fontHeight = 14.0f;
        button.setMouseClickGrabsKeyboardFocus (false);
        button.addListener (&listener);
    }

    // The tab buttons keep full opacity when disabled: the disabled one is the tab showing.
    void setTabButton (ButtonKelvora& button, bool enabled, int state)
    {
        button.opacity = 1.0f;
        button.setEnabled (enabled);
        button.setActiveState (state);
    }
}

//==============================================================================
juce::String LessonComponent::lessonTitle (ModuleType type, const juce::String& openedFolder, const juce::String& indexFile)
{
    if (type == ChallengeComponent::folderLessonModule)
    {
        const juce::File folder (openedFolder);
        return openedFolder.isNotEmpty() && folder.isDirectory() ? folder.getFileName() : juce::String();
    }

    if (type == ChallengeComponent::randomizerModule)
    {
        if (currentUserStats == nullptr || ! currentUserStats->randomizerFromSidebar)
            return TRANS ("Randomizer");

        const juce::File lessonFolder = juce::File (indexFile).getParentDirectory();
        const auto lessonPath = lessonFolder.getFileName();
        const auto levelPath = lessonFolder.getParentDirectory().getFileName();
        juce::String name;

        if (currentSectionElement != nullptr)
            for (auto* level : currentSectionElement->getChildIterator())
                if (level->getStringAttribute ("path") == levelPath)
                    for (auto* lesson : level->getChildIterator())
                        if (lesson->getStringAttribute ("path") == lessonPath)
                            name = lesson->getStringAttribute ("name");

        return TRANS (name) + " (" + TRANS ("Randomizer") + ")";
    }

    auto title = translateLessonTitle (userAttribute ("currentLesson"));

    if (ShellGlobals::bonusRoundActive)
        title += " (" + TRANS ("Bonus") + ")";

    return title;
}

juce::File LessonComponent::hiddenPatchFile()
{
    return Folders::userApplicationData().getChildFile ("Application Support/Kelvora/hiddenPree.xml");
}

LessonComponent::LessonComponent (LessonHost& host, ModuleType type)
    : top (host),
      titleFont (getStyleTypeface ("bold", true)),
      vidButton ("vidButton", 4, this, TRANS ("Demonstration"), 36, juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da)),
      chalButton ("chalButton", 4, this, TRANS ("Challenge"), 36, juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da)),
      xButton ("xButton", 4, this, {}, 12, juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da)),
      moduleType (type)
{
    noVidLabel.setText (TRANS ("There is no Demonstration for this Lesson.") + "\n\n" + TRANS ("Please proceed to the Challenge."),
                        juce::dontSendNotification);
    noVidLabel.setJustificationType (juce::Justification::centred);
    noVidLabel.setColour (juce::Label::textColourId, juce::Colour (0xffd8d8d8));
    noVidLabel.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    noVidLabel.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    addChildComponent (noVidLabel);

    const auto openedFolder = moduleType == ChallengeComponent::folderLessonModule ? top.getOpenedLessonFolder() : juce::String();

    if (moduleType == ChallengeComponent::randomizerModule && currentUserStats != nullptr && currentUserStats->randomizerFromSidebar)
        currentUserStats->selectFirstUnfinishedLesson (true);

    const auto indexFile = moduleType == ChallengeComponent::folderLessonModule
                               ? (openedFolder.isNotEmpty() ? openedFolder + "/Challenge/Index.xml" : juce::String())
                               : top.getChallengesFolder();

    lessonLabel.setFont (titleFont);
    lessonLabel.setJustification (juce::Justification::topLeft);
    lessonLabel.setReadOnly (true);
    lessonLabel.setMultiLine (true, true);
    lessonLabel.setCaretVisible (false);
    lessonLabel.setColour (juce::TextEditor::textColourId, juce::Colours::white);

    for (auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                     juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId })
        lessonLabel.setColour (id, juce::Colours::transparentBlack);

    lessonLabel.setLineSpacing (1.2f);
    lessonLabel.setText (lessonTitle (moduleType, openedFolder, indexFile), false);
    addAndMakeVisible (lessonLabel);

    setUpTabButton (chalButton, *this);
    setUpTabButton (vidButton, *this);
    chalButton.partner = &vidButton;
    vidButton.partner = &chalButton;
    setTabButton (chalButton, false, 2);
    setTabButton (vidButton, false, 3);
    addAndMakeVisible (chalButton);
    addAndMakeVisible (vidButton);

    xButton.shape.setAll (14);   // a cross
    xButton.setIconMargins (13.0f, 13.0f, 0.0f, 0.0f);
    xButton.setMouseClickGrabsKeyboardFocus (false);
    xButton.addListener (this);
    addAndMakeVisible (xButton);

    if (currentUserStats == nullptr || ! currentUserStats->wasHintShown ("switch"))
    {
        switchHint = std::make_unique<HintComponent> ("switch", TRANS ("Move on to the Challenge."), "right", 500);
        addChildComponent (*switchHint);
    }

    videoPath = moduleType == ChallengeComponent::folderLessonModule
                    ? (openedFolder.isNotEmpty() ? openedFolder + "/Demonstration/Demo" + videoFileExtension : juce::String())
                    : top.getDemonstrationFile (true);

    lessonXml = readDescription (indexFile);

    if (isBonusRound() || isRemakesSection || moduleType == ChallengeComponent::randomizerModule)
    {
        hasVideo = false;
    }
    else if (videoPath.isNotEmpty() && juce::File (videoPath).existsAsFile())
    {
        hasVideo = true;
    }
    else if (lessonXml != nullptr && lessonXml->hasAttribute ("noVid"))
    {
        hasVideo = false;
    }
    else
    {
        demonstrationPresent = false;
        missingMessage = missingDemonstration;
    }

    VideoParameters parameters;
    parameters.vidY = lessonXml != nullptr ? lessonXml->getIntAttribute ("vidY", 0) : 1;
    parameters.vidH = lessonXml != nullptr ? (float) lessonXml->getIntAttribute ("vidH", 1854) : 1854.0f;
    parameters.subtitlePosition = lessonXml != nullptr ? lessonXml->getIntAttribute ("subtitlePosition", 3) : 3;
    parameters.subtitlesOn = false;

    const auto challengeFolder = juce::File (indexFile).getParentDirectory().getFullPathName() + "/";
    challenge = std::make_unique<ChallengeComponent> (top, moduleType, challengeFolder);
    addChildComponent (*challenge);

    if (hasVideo)
    {
        video = std::make_unique<MyVideoComponent> (top.getVideoHost(), parameters);
        video->onDemonstrationEnd = [this]
        {
            // Not while the screen is hidden (a pop-up, a loading pause): the hint would be
            // recorded without the learner ever seeing it.
            if (switchHint != nullptr && currentTab == demonstrationTab && isShowing() && ! isHintShownOrSeen (*switchHint))
            {
                switchHint->setVisible (true);
                markHintShown (*switchHint, false);
            }
        };
        addChildComponent (*video);
        video->loadVideo (videoPath);
    }

    setPaintingIsUnclipped (true);
}

LessonComponent::~LessonComponent()
{
    if (challenge != nullptr)
        challenge->setFinishPanel (nullptr);

    finishPanel = nullptr;
    video = nullptr;
}

bool LessonComponent::isBonusRound()
{
    return ShellGlobals::bonusRoundActive;
}

bool LessonComponent::demonstrationUnplayable() const
{
    return ! demonstrationPresent || (video != nullptr && video->hasVideoFailed());
}

void LessonComponent::setRepeatedNoteFilter (bool on)
{
    if (auto* source = challenge->synthHost->getAudioSource())
        source->getSynth().repeatedNoteFilterOn = on;
}

//==============================================================================
bool LessonComponent::isContentReady()
{
    // Ready at once so that start() can say what is wrong.
    if (demonstrationUnplayable())
        return true;

    if (! challenge->fileLoaded)
        return false;

    return video == nullptr || video->isVideoReady();
}

bool LessonComponent::start()
{
    if (demonstrationUnplayable())
    {
        top.cancelLesson (missingDemonstration, {});
        return false;
    }

    setTabButton (vidButton, false, 3);
    setTabButton (chalButton, true, 2);
    setRepeatedNoteFilter (false);

    const auto bonus = isBonusRound();

    if (video != nullptr)
    {
        video->setVisible (true);
        video->addSpaceBarShortcut();
    }
    else
    {
        if (moduleType == ChallengeComponent::randomizerModule || moduleType == ChallengeComponent::folderLessonModule
            || bonus || isRemakesSection)
            switchTab();

        if (! bonus && ! isRemakesSection)
        {
            noVidLabel.setVisible (true);
            top.setStatusText (TRANS ("No Demonstration"));

            if (top.isUsageAnalyticsAllowed())
                recordNoVideoEvent();
        }
    }

    setVisible (true);
    ShellGlobals::moduleStarting = false;

    // A lesson from a folder plays its demonstration as a course lesson does: a picture
    // held still would leave the header on "Loading".
    if (video != nullptr)
        video->startVideo (true);

    bool bonusAvailable = false;

    if (moduleType != ChallengeComponent::randomizerModule && lessonXml != nullptr && ! bonus
        && lessonXml->getBoolAttribute ("isGroup"))
        bonusAvailable = StoreFiles::findChild (lessonXml.get(), "presetsBonus") != nullptr;

    finishPanel = std::make_unique<LessonFinishComponent> (top, bonusAvailable,
                                                           moduleType == ChallengeComponent::folderLessonModule, *this);
    addChildComponent (*finishPanel);

    // A randomizer challenge never ends with a result.
    if (moduleType != ChallengeComponent::randomizerModule)
        challenge->setFinishPanel (finishPanel.get());

    resized();
    return true;
}

void LessonComponent::recordNoVideoEvent()
{
    auto* root = currentUserStats != nullptr ? currentUserStats->userXml.get() : nullptr;

    juce::StringPairArray parameters;
    parameters.set ("pack", UserStats::getCurrentSection (root));
    parameters.set ("name", userAttribute ("currentLesson"));
    parameters.set ("section", currentUserStats != nullptr ? currentUserStats->lessonFolderPath : juce::String());
    parameters.set ("type", currentLessonElement != nullptr ? currentLessonElement->getStringAttribute ("type") : juce::String());
    parameters.set ("dateAndTime", juce::Time::getCurrentTime().toISO8601 (true));
    top.bufferEvent ("lessonNoVideo", parameters, "lesson");
}

//==============================================================================
void LessonComponent::switchTab()
{
    auto& c = *challenge;

    if (currentTab == challengeTab)
    {
        c.stopPlayback();
        // A patch loaded just before would start its phrase behind the video.
        c.stopTimer (ChallengeComponent::autoPlayTimer);
        currentTab = demonstrationTab;

        if (c.responsePlayer->isPlaying())
            c.responsePlayer->stop();

        c.setPlaying (false);

        for (auto* button : { c.playButton.get(), c.nextButton.get(), c.loopButton.get() })
            button->clearShortcuts();

        c.shortcutsEnabled = false;
        c.setVisible (false);

        if (video != nullptr)
        {
            video->setVisible (true);
            top.setStatusText (TRANS ("Demonstration Stopped"));
        }
        else
        {
            noVidLabel.setVisible (true);
            top.setStatusText (TRANS ("No Demonstration"));
        }

        top.setSubmittedDisplay (false);
        setRepeatedNoteFilter (false);
        repaint();
        setTabButton (chalButton, true, 2);
        setTabButton (vidButton, false, 3);
    }
    else
    {
        currentTab = challengeTab;

        if (switchHint != nullptr)
            switchHint->setVisible (false);

        if (video != nullptr)
        {
            video->setPlaying (false);
            video->setVisible (false);
        }
        else
        {
            noVidLabel.setVisible (false);
        }

        top.setStatusText (TRANS ("Challenge Ready"));
        top.setSubmittedDisplay (c.submitted);
        setRepeatedNoteFilter (true);
        setTabButton (chalButton, false, 3);
        setTabButton (vidButton, true, 2);
        checkForResume();
    }
}

void LessonComponent::checkForResume()
{
    auto& c = *challenge;
    c.playButton->addShortcut (juce::KeyPress (juce::KeyPress::spaceKey));
    c.nextButton->addShortcut (juce::KeyPress (juce::KeyPress::rightKey));
    c.loopButton->addShortcut (juce::KeyPress ('c'));
    c.shortcutsEnabled = true;
    c.checkForResume();
    c.setVisible (true);
}

void LessonComponent::buttonClicked (juce::Button* button)
{
    if ((button == &vidButton && currentTab == challengeTab) || (button == &chalButton && currentTab == demonstrationTab))
    {
        // A running step's cover holds the tab switch too: the step ends on the challenge
        // tab, where its phrase is heard. The pressed button takes back its look.
        if (currentTab == challengeTab && ! challenge->stepIdle)
        {
            setTabButton (chalButton, false, 3);
            setTabButton (vidButton, true, 2);
            return;
        }

        switchTab();
    }
    else if (button == &xButton)
    {
        if (video != nullptr)
            video->setPlaying (false);

        if (ShellGlobals::headerScoreStars >= 0.0f)
            top.resetScoreDisplay();

        ShellGlobals::headerPatchStars = -1.0f;
        top.exitModule (TRANS ("Are you sure you want to exit the current lesson?"), {}, true, true);
    }
}

//==============================================================================
void LessonComponent::stopPlayback()
{
    if (currentTab == challengeTab)
        return;

    if (video != nullptr)
    {
        video->setPlaying (false);
    }
    else
    {
        challenge->setPlaying (false);
        challenge->synthHost->controllerStrip->keyboard.setWantsKeyboardFocus (false);
    }
}

bool LessonComponent::isFinishShowing()
{
    return finishPanel != nullptr && finishPanel->isVisible();
}

void LessonComponent::exitModule()
{
    if (video != nullptr)
        video->setPlaying (false);

    if (finishPanel != nullptr)
    {
        finishPanel->exitToHome();
        return;
    }

    ShellGlobals::bonusRoundActive = false;
    top.launchModule (1, true, {});
}

void LessonComponent::setKeyboardWantsFocus (bool wants)
{
    auto& keyboard = challenge->synthHost->controllerStrip->keyboard;
    keyboard.setWantsKeyboardFocus (wants);
    grabFocusIfWanted (keyboard);
}

void LessonComponent::focusKeyboard()
{
    grabFocusIfWanted (challenge->synthHost->controllerStrip->keyboard);
}

void LessonComponent::audioSettingsChanged()
{
    challenge->synthHost->resetAudio();

    if (video != nullptr)
        video->syncAudioOutputDevice();
}

void LessonComponent::submitChallenge()         { challenge->startSubmitStep(); }
void LessonComponent::finishChallenge()         { challenge->startFinishStep(); }
bool LessonComponent::isChallengeStarted()      { return challenge->mainButtonMode != 0; }

void LessonComponent::openPatchFile()
{
    if (challenge->synthHost->patchManager != nullptr)
        challenge->synthHost->patchManager->chooseAndLoadPresetDebugging();
}

void LessonComponent::saveHiddenPatch (juce::String& hiddenPatchPath, juce::String& userPatchPath, float& score)
{
    auto& c = *challenge;
    auto* panel = c.synthHost->panel.get();
    const auto submittedNow = c.mainButtonMode == 2;

    hiddenPatchPath = {};

    if (moduleType == ChallengeComponent::randomizerModule)
    {
        if (panel != nullptr)
        {
            juce::XmlElement patch ("Kelvora");
            auto add = [&] (const juce::Component& control, int index)
            {
                if (juce::isPositiveAndBelow (index, (int) panel->hiddenValues.size()))
                    patch.setAttribute (control.getName(), (double) panel->hiddenValues[(size_t) index]);
            };

            for (auto* slider : panel->sliders)      add (*slider, slider->paramIndex);
            for (auto* box : panel->comboBoxes)      add (*box, box->paramIndex);
            for (auto* button : panel->buttons)      add (*button, button->paramIndex);

            patch.setAttribute ("version", "2");

            // A file that could not be written must not be attached as if it held this patch.
            const auto file = hiddenPatchFile();

            if (file.getParentDirectory().createDirectory().wasOk() && StoreFiles::writeXml (patch, file))
                hiddenPatchPath = file.getFullPathName();
        }
    }
    else
    {
        hiddenPatchPath = c.currentPatchFile;
    }

    if (submittedNow)
        userPatchPath = c.userPatchFile;
    else if (panel != nullptr)
        panel->saveUserPatchFile (userPatchPath);

    score = submittedNow ? c.lastScore * 100.0f : -1.0f;
}

void LessonComponent::setVideoVisible (bool visible)
{
    if (video == nullptr)
        return;

    if (visible)
    {
        if (currentTab == demonstrationTab)
            video->setVisible (true);

        return;
    }

    video->setPlaying (false);
    video->setVisible (false);
}

void LessonComponent::reloadVideo()
{
    if (video == nullptr)
        return;

    if (currentTab == demonstrationTab && video->player->hasMedia())
        video->reloadVideo (video->player->isPlaying(), -1.0f);
    else
        video->reloadVideo (false, -1.0f);
}

//==============================================================================
void LessonComponent::paint (juce::Graphics& g)
{
    const auto s = ShellGlobals::uiScale;
    g.setColour (juce::Colour (0xff343c41));
    g.fillRect (s, (float) challenge->getY(), (float) getWidth(), s);
}

void LessonComponent::resized()
{
    if (ShellGlobals::moduleStarting)
        return;

    const auto s = ShellGlobals::uiScale;
    auto scaled = [s] (float v) { return juce::roundToInt (v * s); };
    const auto x0 = ShellGlobals::sidebarClosed ? (int) s : 0;
    const auto W = ShellGlobals::contentWidth > 0 ? ShellGlobals::contentWidth : getWidth();
    const auto H = getHeight();
    const juce::Rectangle<int> content (x0, scaled (48), W, juce::jmax (0, H - scaled (48)));

    challenge->setBounds (content);

    if (video != nullptr)
        video->setBounds (content);

    noVidLabel.setFont (getStyleTypeface ("medium", true).withHeight (20.0f * s));
    noVidLabel.setBounds (0, scaled (155), getWidth(), scaled (200));

    const auto T = (int) ((float) x0 + (float) W - 130.0f * s);
    const auto V = T - scaled (130);
    const auto titleWidth = V - scaled (73);

    lessonLabel.applyFontToAllText (titleFont.withHeight (16.0f * s));
    const auto fitsOneLine = std::ceil (titleFont.withHeight (16.0f * s).getStringWidthFloat (lessonLabel.getText())) < (float) titleWidth;
    lessonLabel.setBounds (scaled (63), fitsOneLine ? scaled (13) : scaled (7), juce::jmax (0, titleWidth), scaled (32));

    chalButton.setBounds (T, scaled (8), scaled (120), scaled (32));
    vidButton.setBounds (V, scaled (8), scaled (120), scaled (32));
    xButton.setBounds (scaled (15), scaled (9), scaled (32), scaled (32));

    if (switchHint != nullptr)
        switchHint->placeAt ((float) (T - scaled (200)), 8.0f * s, 200.0f * s, 32.0f * s);

    if (finishPanel != nullptr)
        finishPanel->setBounds (0, 0, W, H);
}
