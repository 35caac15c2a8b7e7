#include "video/HelpVideoComponent.h"

#include "controls/Fonts.h"
#include "controls/MyAlertWindow.h"
#include "controls/ShellGlobals.h"
#include "platform/ServiceSettings.h"
#include "users/UserStats.h"

namespace
{
    VideoParameters helpVideoParameters()
    {
        return { 1, 1854.0f, 3, false, {} };
    }

    void configureWindowButton (ButtonKelvora& button)
    {
        button.setMouseClickGrabsKeyboardFocus (false);
        button.setWantsKeyboardFocus (false);
        button.font = getStyleTypeface ("medium", true);
    }
}

HelpVideoComponent::HelpVideoComponent (VideoHost* videoHost, const juce::String& videoTitle, bool offerNextLesson,
                                        std::unique_ptr<VLCComponent> vlc)
    : MyVideoComponent (videoHost, helpVideoParameters(), std::move (vlc)),
      exitButton ("exitButton", 4, this, TRANS ("Exit"), 36, juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da)),
      nextLessonButton ("nextLessonButton", 4, this, TRANS ("Next Lesson"), 36, juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da)),
      showNextLesson (offerNextLesson),
      title (videoTitle)
{
    configureWindowButton (exitButton);
    exitButton.addListener (this);
    addAndMakeVisible (exitButton);

    configureWindowButton (nextLessonButton);
    nextLessonButton.addListener (this);
    addChildComponent (nextLessonButton);
    nextLessonButton.setVisible (showNextLesson && currentUserStats != nullptr && ! currentUserStats->isLastLesson (title));

    const auto s = ShellGlobals::uiScale;
    setSize ((int) (912 * s), (int) (650 * s));
    setAlwaysOnTop (true);
}

HelpVideoComponent::~HelpVideoComponent() = default;

//==============================================================================
void HelpVideoComponent::setup (const juce::String& path, std::function<void()> whenReady)
{
    onReady = std::move (whenReady);
    player->stop();

    const juce::File file (path);

    if (path.isEmpty() || ! file.existsAsFile())
    {
        showAlert (TRANS ("Video is missing"), missingVideoMessage());
        return;
    }

    // A lesson pack of the older layout ships an ".mp3" beside each video.
    const juce::File olderSibling (path.dropLastCharacters (1) + "3");

    if (! path.contains ("Help Videos") && olderSibling.existsAsFile())
    {
        showAlert (TRANS ("Please re-download this Lesson Pack"),
                   TRANS ("Yes, we know, it's annoying. But we tweaked the video player, and she needs a fresh pack. "
                          "From the Options menu select Download Lesson Packs..., then Remove and Download this Lesson Pack"));
        return;
    }

    videoName = file.getFileNameWithoutExtension();
    sendVideoEvent ("helpVideoStart");
    loadVideo (path);
}

void HelpVideoComponent::close (int reason)
{
    sendVideoEvent ("helpVideoExit");
    ShellGlobals::lessonInProgress = false;

    if (auto* parent = getParentComponent())
        parent->repaint();

    if (host != nullptr)
        host->stopSpinner();

    player->stop();
    playButton.clearShortcuts();
    setVisible (false);

    // Copies: an opener may delete this window from inside its continuation.
    auto dismissed = onDismissed;
    auto closedWith = onClose;

    if (dismissed)
        dismissed();

    if (closedWith)
        closedWith (reason);
    else if (host != nullptr)
        host->setStatusText (TRANS ("Ready"));
}

void HelpVideoComponent::showAlert (const juce::String& alertTitle, const juce::String& message)
{
    juce::Component::SafePointer<HelpVideoComponent> self (this);
    MyAlertWindow::show (0, alertTitle, TRANS ("Close"), message, "stay", [self] (int)
    {
        if (self != nullptr)
            self->close (closed);
    });
}

juce::String HelpVideoComponent::missingVideoMessage()
{
    return TRANS ("Please contact ") + ServiceSettings::value (ServiceSettings::supportEmail);
}

//==============================================================================
void HelpVideoComponent::videoReady()
{
    MyVideoComponent::videoReady();

    if (onReady)
        onReady();
}

void HelpVideoComponent::doShowError()
{
    showAlert (TRANS ("Video is missing"), missingVideoMessage());
}

void HelpVideoComponent::sendVideoEvent (juce::String& eventName)
{
    if (! eventName.contains ("help"))
        eventName = "help" + eventName.substring (0, 1).toUpperCase() + eventName.substring (1);

    if (host == nullptr || ! host->isUsageAnalyticsAllowed())
        return;

    juce::StringPairArray parameters;
    parameters.set ("videoName", title == TRANS ("Help Video") ? videoName : title);
    parameters.set ("videoLength", juce::String (player->hasMedia() ? player->getDurationMs() : 0));
    parameters.set ("currentPosition", juce::String (juce::jmax (0.0f, player->getPosition())));
    parameters.set ("dateAndTime", juce::String (juce::Time::currentTimeMillis()));
    host->recordAnalyticsEvent (eventName, parameters);
}

//==============================================================================
void HelpVideoComponent::buttonClicked (juce::Button* button)
{
    if (button == &playButton)
    {
        setPlaying (playButton.getActiveState() == 3);
    }
    else if (button == &exitButton)
    {
        sendVideoEvent ("helpVideoExit");
        close (closed);
    }
    else if (button == &nextLessonButton)
    {
        sendVideoEvent ("helpVideoNextLesson");
        close (nextLesson);
    }
    else if (button == &captionButton)
    {
        toggleClosedCaption();
    }
}

void HelpVideoComponent::paint (juce::Graphics& g)
{
    const auto s = ShellGlobals::uiScale;
    const auto band = 76.0f * s;
    g.setColour (juce::Colours::black);
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), (float) getHeight() - band));
    g.setColour (juce::Colour (0xff272f33));
    g.fillRect (juce::Rectangle<float> (0.0f, (float) getHeight() - band, (float) getWidth(), band));
}

void HelpVideoComponent::resized()
{
    const auto s = ShellGlobals::uiScale;
    const auto W = getWidth(), H = getHeight();
    const auto y1 = (int) ((float) H - 76.0f * s);
    const auto r1 = (int) ((float) y1 + 10.0f * s);
    const auto r2 = (int) ((float) y1 + 34.0f * s);
    auto scaled = [s] (float units) { return (int) (units * s); };

    player->setBounds (0, 0, W, y1);
    timeSlider.setBounds (scaled (43), r1, (int) ((float) W - 86.0f * s), scaled (19));
    timeCurrentLabel.setBounds (scaled (15), r1, scaled (34), scaled (19));
    timeTotalLabel.setBounds ((int) ((float) W - 45.0f * s), r1, scaled (34), scaled (19));

    labelFont.setHeight (10.0f * s);
    timeCurrentLabel.setFont (labelFont);
    timeTotalLabel.setFont (labelFont);

    playButton.setBounds ((int) ((float) W * 0.5f - 60.0f * s), r2, scaled (56), scaled (32));
    const auto sx = (int) ((float) playButton.getRight() + 15.0f * s);
    speedBox.setBounds (sx, r2, scaled (90), scaled (28));
    volumeRotary.setBounds ((int) ((float) sx + 95.0f * s), r2, scaled (32), scaled (32));
    volumeLabel.setBounds ((int) ((float) sx + 126.0f * s), (int) ((float) y1 + 43.0f * s), scaled (51), scaled (12));

    captionFont.setHeight (20.0f * s);
    captionButton.font = captionFont;
    captionButton.fontHeight = 12.0f;
    const auto captionWidth = captionFont.getStringWidthFloat (captionButton.text.normal);
    captionButton.setBounds (scaled (16), r2, (int) captionWidth, scaled (32));
    subtitlePositionBox.setBounds ((int) ((float) captionButton.getRight() + 10.0f * s), r2, scaled (70), scaled (28));

    exitButton.setBounds ((int) ((float) W - 112.0f * s), r2, scaled (96), scaled (32));
    nextLessonButton.setBounds ((int) ((float) exitButton.getX() - 112.0f * s), r2, scaled (96), scaled (32));
    nextLessonButton.fitTextToWidth();

    // Once the pre-roll has paused the picture's size is known: fit it, centred.
    if (firstPauseDone)
    {
        videoArea = { -1, 1, W, y1 };
        unsigned videoWidth = 0, videoHeight = 0;

        if (player->hasMedia())
            player->getVideoSize (videoWidth, videoHeight);

        if (videoWidth > 0 && videoHeight > 0 && videoArea.getWidth() > 0 && videoArea.getHeight() > 0)
            player->setBounds (videoPlacement.appliedTo (juce::Rectangle<int> ((int) videoWidth, (int) videoHeight), videoArea));
    }
}
