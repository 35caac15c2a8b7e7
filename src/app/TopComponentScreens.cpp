#include "app/MainWindow.h"
#include "app/TopComponent.h"
#include "controls/Fonts.h"
#include "controls/ShellGlobals.h"
#include "lessons/LessonComponent.h"
#include "lessons/QuizComponent.h"
#include "lessons/TaskComponent.h"
#include "navigation/HomeOrlimarComponent.h"
#include "navigation/HomeRemakesComponent.h"
#include "navigation/StandaloneComponent.h"
#include "platform/XmlFiles.h"
#include "users/TranslationUtility.h"
#include "video/MyVideoComponent.h"

namespace
{
    std::unique_ptr<Module> createHome (TopComponent& owner)
    {
        auto home = std::make_unique<HomeComponent>();

        if (isRemakesSection)
            home->setPage (std::make_unique<HomeRemakesComponent> (&owner, &owner, home.get()));
        else
            home->setPage (std::make_unique<HomeOrlimarComponent> (&owner, &owner, home.get()));

        owner.greetUser();
        return home;
    }

    std::unique_ptr<Module> createTask (TopComponent& owner)
    {
        auto task = std::make_unique<TaskComponent> (&owner);
        auto& stats = *owner.userStats;
        const auto lessonName = stats.userXml != nullptr ? stats.userXml->getStringAttribute ("currentLesson") : juce::String();

        task->lessonLabel = std::make_unique<juce::Label> ("lessonLabel", translateLessonTitle (lessonName));
        task->lessonLabel->setEditable (false);
        task->lessonLabel->setJustificationType (juce::Justification::topLeft);
        task->lessonLabel->setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
        task->lessonLabel->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        task->addAndMakeVisible (*task->lessonLabel);
        task->boldFont = getStyleTypeface ("bold", true);

        task->xButton = std::make_unique<ButtonKelvora> ("xButton", 4, task.get(), juce::String(), juce::Justification::centred,
                                                         juce::Colour (0xff31393d), juce::Colour (0xffd4d9da));
        task->xButton->fontHeight = 12.0f;
        task->xButton->shape.setAll (14);   // a cross
        task->xButton->setIconMargins (13.0f, 13.0f, 0.0f, 0.0f);
        task->xButton->addListener (task.get());
        task->xButton->setMouseClickGrabsKeyboardFocus (false);
        task->addAndMakeVisible (*task->xButton);

        const auto nextText = stats.isLastLesson (lessonName) ? "Finish" : "Next Lesson";
        task->nextLessonButton = std::make_unique<ButtonKelvora> ("nextLessonButton", 4, task.get(), juce::translate (nextText),
                                                                  juce::Justification::centred,
                                                                  juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da));
        task->nextLessonButton->setHighlighted (true);
        task->nextLessonButton->font = getStyleTypeface ("bold", true).withHeight (16.0f);
        task->nextLessonButton->fontHeight = 16.0f;
        task->nextLessonButton->addListener (task.get());
        task->nextLessonButton->setMouseClickGrabsKeyboardFocus (false);
        task->nextLessonButton->setTriggeredOnMouseDown (true);
        task->addAndMakeVisible (*task->nextLessonButton);

        if (auto index = XmlFiles::parse (juce::File (owner.getLessonIndexFile())))
        {
            task->subtitlePosition = index->getIntAttribute ("subtitlePosition", 3);
            task->vidH = (float) index->getIntAttribute ("vidH", 1854);
        }

        task->videoPath = owner.getDemonstrationFile (true);

        if (task->videoPath.isEmpty() || ! juce::File (task->videoPath).exists())
            task->videoAvailable = false;

        VideoParameters parameters;
        parameters.vidY = 1;
        parameters.vidH = task->vidH;
        parameters.subtitlePosition = task->subtitlePosition;
        parameters.subtitlesOn = false;

        auto video = std::make_unique<MyVideoComponent> (owner.getVideoHost(), parameters);
        task->addChildComponent (*video);
        video->loadVideo (task->videoPath);
        task->video = std::move (video);
        return task;
    }

    std::unique_ptr<Module> createStandalone (TopComponent& owner)
    {
        auto synth = std::make_unique<StandaloneComponent> (&owner, &owner);
        synth->host = std::make_unique<SynthHostComponent> (owner, false);
        synth->addAndMakeVisible (*synth->host);
        synth->buildScreen();
        synth->startTimer (0, 60);
        owner.updateTooltipWindow (false);
        return synth;
    }
}

std::unique_ptr<Module> TopComponent::createModule (ModuleType type)
{
    currentModuleType = type;

    switch (type)
    {
        case 1:  return createHome (*this);
        case 2:
        case 6:
        case 7:  return std::make_unique<LessonComponent> (*this, type);
        case 3:  return std::make_unique<QuizComponent> (*this);
        case 4:  return createTask (*this);
        case 5:  return createStandalone (*this);
        default: return nullptr;
    }
}

//==============================================================================
void TopComponent::endScreenState()
{
    ++screenSerial;
    stopReadyPolls();
    loadingPauseSerial = -1;
    deferredPackSwitch = nullptr;

    // A task playing in the help-video player belongs to the screen it covers.
    if (helpVideoTask.isNotEmpty() && isUp (helpVideo))
        helpVideo->close (HelpVideoComponent::closed);

    helpVideoTask = {};

    // A score belongs to the lesson that gave it: the next screen starts without one.
    ShellGlobals::headerScoreStars = -1.0f;
    ShellGlobals::headerPatchStars = -1.0f;
    headerPatchResult = -1;
    headerStarsVisible = false;
    statusLabel->setVisible (true);
    repaint();
}

void TopComponent::stopReadyPolls()
{
    for (int id : { 5, 6, 7, 8, 9, 10 })
        stopTimer (id);

    pollingScreen = nullptr;
    pollingLesson = {};
}

void TopComponent::startReadyPoll (int timerId)
{
    stopReadyPolls();
    pollingScreen = currentModule.get();
    pollingLesson = userStats->userXml != nullptr ? userStats->userXml->getStringAttribute ("currentLesson") : juce::String();
    startTimer (timerId, 60);
}

void TopComponent::startLoadingPause (int reason)
{
    endScreenState();

    if (currentModule != nullptr)
        currentModule->setVisible (false);

    setStatusText (juce::translate ("Loading"), false, false);

    // A spinner turning for someone else would swallow the start: the pause takes it over.
    if (spinner->isRunning())
        spinner->stop();

    loadingPauseSerial = screenSerial;
    spinner->start (1000, this, reason);
}

void TopComponent::dialogOpened (Dialog dialog)
{
    openDialogs |= 1u << (int) dialog;
    updateMenuState();
}

void TopComponent::dialogClosed (Dialog dialog)
{
    openDialogs &= ~(1u << (int) dialog);
    updateMenuState();
}

bool TopComponent::isDialogOpen (Dialog dialog) const
{
    return (openDialogs & (1u << (int) dialog)) != 0;
}

MenuState TopComponent::menuStateNow() const
{
    MenuState state;
    state.menusEnabled = openDialogs == 0 && downloadWindow == nullptr && updateWindow == nullptr;
    state.helpVideosEnabled = ! helpVideoHoldsMenus;
    state.helpVideoCommand = helpVideoHoldsMenus ? helpVideoCommand : 0;
    state.loadPresetEnabled = currentModule != nullptr && currentModuleType == 5;
    state.synthCommandsEnabled = ! state.loadPresetEnabled;
    return state;
}

void TopComponent::updateMenuState()
{
    if (mainWindow != nullptr)
        mainWindow->applyMenuState (menuStateNow());
}
