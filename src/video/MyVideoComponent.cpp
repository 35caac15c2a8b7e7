#include "video/MyVideoComponent.h"

#include "controls/Fonts.h"
#include "controls/MyAlertWindow.h"
#include "controls/ShellGlobals.h"
#include "controls/TextUtilities.h"
#include "users/TranslationUtility.h"
#include "users/UserStats.h"

#include <cstring>

const juce::String videoFileExtension { ".mp4" };

juce::String getCurrentLessonType()
{
    return currentLessonElement != nullptr ? currentLessonElement->getStringAttribute ("type") : juce::String();
}

juce::String formatVideoTime (int seconds)
{
    auto minutes = seconds / 60, rest = seconds % 60;
    return (seconds <= 599 ? "0" : "") + juce::String (minutes) + ":" + (rest <= 9 ? "0" : "") + juce::String (rest);
}

int videoVolumeFromDecibels (float decibels)
{
    auto gain = std::pow (10.0, decibels / 20.0);
    double volume = std::abs (gain - 1.0) <= 0.001 ? 100.0 : gain < 1.0 ? gain * 100.0 : (gain - 1.0) * 50.0 + 100.0;
    return (int) juce::jlimit (0.0, 150.0, volume);
}

namespace
{
    juce::Image listIcon (bool on)
    {
        juce::Image icon (juce::Image::ARGB, 72, 72, true);
        juce::Graphics g (icon);
        g.setColour (on ? juce::Colour (0xff73d0f4) : juce::Colours::white);

        for (int row = 0; row < 3; ++row)
        {
            auto y = 18.0f + (float) row * 18.0f;
            g.fillEllipse (12.0f, y - 4.0f, 8.0f, 8.0f);
            g.fillRoundedRectangle (26.0f, y - 3.0f, 34.0f, 6.0f, 3.0f);
        }

        return icon;
    }

    // The transport's symbols, white on a 24 x 24 grid, centred on it.
    const char* const playSymbol = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='#FFFFFF'>"
                                   "<path d='M5 3 L20 12 L5 21 Z'/></svg>";
    const char* const pauseSymbol = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='#FFFFFF'>"
                                    "<rect x='5' y='3' width='5' height='18'/><rect x='14' y='3' width='5' height='18'/></svg>";

    void configureTransportButton (ButtonKelvora& button, juce::Button::Listener* listener)
    {
        button.setToggleMode (false);   // a toggle, off
        button.setMouseClickGrabsKeyboardFocus (false);
        button.setWantsKeyboardFocus (false);
        button.addListener (listener);
    }
}

//==============================================================================
MyVideoComponent::MyVideoComponent (VideoHost* videoHost, const VideoParameters& parameters, std::unique_ptr<VLCComponent> vlc)
    : host (videoHost),
      player (vlc != nullptr ? std::move (vlc) : std::make_unique<VLCComponent>()),
      playButton ("playButton", 4, this, {}, 36, juce::Colour (0xff66bad9), juce::Colour (0xffd4d9da)),
      volumeRotary ("volumeRotary", { -82.0f, -8.0f, 0.0f, 6.0f }),
      volumeLabel ("volumeLabel", TRANS ("Volume")),
      timeSlider ("timeSlider"),
      timeCurrentLabel ("videoTimeCurrentLabel", "00:00"),
      timeTotalLabel ("videoTimeLeftLabel", "00:00"),
      labelFont (getStyleTypeface ("medium", true)),
      speedBox ("videoSpeed"),
      bulletButton ("bulletListOnButton", 4, this, {}, 36, juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da)),
      captionButton ("closedCaptionButton", 4, this, TRANS ("Subtitles"), 36, juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da)),
      subtitlePositionBox ("subtitlePosition"),
      captionFont (getStyleTypeface ("medium", true)),
      params (parameters)
{
    setName ("MyVideoComponent");

    if (auto* root = userRoot())
        speedWarningShown = root->getStringAttribute ("videoSpeedWarning") == "true";

    player->listener = &reports;
    addChildComponent (*player);

    playButton.setIconData (playSymbol, (int) std::strlen (playSymbol), pauseSymbol, (int) std::strlen (pauseSymbol));
    playButton.setIconMargins (13.0f, 13.0f, 0.0f, 0.0f);
    configureTransportButton (playButton, this);
    addAndMakeVisible (playButton);

    volumeRotary.renderKnobImage();
    volumeRotary.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    volumeRotary.setRange (-82.0, 6.0, 0.01);
    volumeRotary.setSkewFactorFromMidPoint (0.0);
    volumeRotary.setDoubleClickReturnValue (true, 0.0);
    volumeRotary.setValue (0.0, juce::dontSendNotification);
    volumeRotary.onDragEnd = [] { if (currentUserStats != nullptr) currentUserStats->save(); };
    addAndMakeVisible (volumeRotary);
    volumeLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (volumeLabel);

    timeSlider.setRange (0.0, 1.0, 0.001);
    timeSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    timeSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    timeSlider.setColour (juce::Slider::thumbColourId, juce::Colour (0xff73d0f4));
    timeSlider.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff1b2326));
    timeSlider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xff1b2326));
    timeSlider.addListener (this);
    addAndMakeVisible (timeSlider);

    for (auto* label : { &timeCurrentLabel, &timeTotalLabel })
    {
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        label->setJustificationType (juce::Justification::centredLeft);
        label->setEditable (false);
        addAndMakeVisible (label);
    }

    int id = 1;

    for (auto text : { "0.50x", "0.75x", "1x (Speed)", "1.25x", "1.50x", "2.00x" })
        speedBox.addItemWithState (id == 3 ? TRANS (text) : juce::String (text), id), ++id;

    speedBox.setSelectedId (3, juce::sendNotificationAsync);
    speedBox.setColour (juce::ComboBox::textColourId, juce::Colours::white);
    speedBox.setWantsKeyboardFocus (false);
    speedBox.addListener (this);
    addAndMakeVisible (speedBox);

    bulletButton.setImages (listIcon (false), listIcon (true), juce::Justification::centred);
    bulletButton.setIconMargins (16.0f, 16.0f, 20.0f, 0.0f);
    configureTransportButton (bulletButton, this);
    addChildComponent (bulletButton);

    id = 1;

    for (auto text : { "Top", "Middle", "Bottom" })
        subtitlePositionBox.addItemWithState (TRANS (text), id++);

    if (params.subtitlePosition >= 1 && params.subtitlePosition <= 3)
        subtitlePositionBox.setSelectedId (params.subtitlePosition, juce::dontSendNotification);

    subtitlePositionBox.setColour (juce::ComboBox::textColourId, juce::Colours::white);
    subtitlePositionBox.setWantsKeyboardFocus (false);
    subtitlePositionBox.addListener (this);
    addAndMakeVisible (subtitlePositionBox);

    configureTransportButton (captionButton, this);
    addAndMakeVisible (captionButton);

    if (auto* root = userRoot())
    {
        auto stored = root->getStringAttribute ("closedCaption", "NO");

        if (stored != "NO")
        {
            captionButton.setActiveState (stored == "true" ? 3 : 2);
        }
        else if (getCurrentLanguage() != "English")
        {
            captionButton.setActiveState (3);
            root->setAttribute ("closedCaption", "true");
            currentUserStats->save();
        }
    }

    subtitlePositionBox.setActive (captionButton.getActiveState() == 3);

    struct Picture { juce::Slider& slider; juce::Label& label; const char* name; const char* labelName; const char* text; };

    for (auto p : { Picture { contrastSlider, contrastLabel, "contrastSlider", "contrastLabel", "Contrast" },
                    Picture { brightnessSlider, brightnessLabel, "brightnessSlider", "brightnessLabel", "Brightness" },
                    Picture { saturationSlider, saturationLabel, "saturationSlider", "saturationLabel", "Saturation" } })
    {
        p.slider.setName (p.name);
        p.slider.setSliderStyle (juce::Slider::IncDecButtons);
        p.slider.setRange (0.0, 2.0, 0.01);
        p.slider.setValue (1.0, juce::dontSendNotification);
        p.slider.addListener (this);
        addChildComponent (p.slider);
        p.label.setName (p.labelName);
        p.label.setText (TRANS (p.text), juce::dontSendNotification);
        addChildComponent (p.label);
    }

    resized();
}

MyVideoComponent::~MyVideoComponent()
{
    // Releasing the player detaches libvlc's events, waiting for a report in flight, and
    // ends its video thread: all before the reports' member and our atomics go away.
    player->listener = nullptr;
    player->stop();
    player.reset();
    cancelPendingUpdate();
    stopTimer (durationTimer);
    stopTimer (prerollTimer);
}

juce::XmlElement* MyVideoComponent::userRoot() const
{
    return currentUserStats != nullptr ? currentUserStats->userXml.get() : nullptr;
}

//==============================================================================
void MyVideoComponent::loadVideo (const juce::String& path)
{
    videoFile = juce::File (path);

    if (! videoFile.existsAsFile())
    {
        fail();
        return;
    }

    auto language = getCurrentLanguage();
    hasSubtitleFile = videoFile.getParentDirectory().getChildFile (language + ".srt").existsAsFile();

    if (! hasSubtitleFile)
    {
        captionButton.setVisible (false);
        subtitlePositionBox.setVisible (false);
    }

    if (player->hasMedia())
        player->stop();

    params.subtitlesOn = captionButton.getActiveState() == 3;
    params.subtitleLanguage = params.subtitlesOn ? language : juce::String();
    frameSeen = false;
    startTimer (prerollTimer, prerollTimeoutMs);
    player->listener = &reports;   // a stop above silenced it
    player->loadVideo (path, params, false);

    if (! player->hasMedia())
    {
        fail();
        return;
    }

    player->setVolume (0);   // the pre-roll is silent

    sendVideoEvent ("loadVideo");
    syncAudioOutputDevice();

    auto stored = userRoot() != nullptr ? userRoot()->getStringAttribute ("lastVideoSpeed", "1x (Speed)") : juce::String ("1x (Speed)");
    auto wanted = TRANS (stored);

    for (int i = 0; i < speedBox.getNumItems(); ++i)
        if (speedBox.getItemText (i) == wanted)
        {
            speedBox.setSelectedItemIndex (i, juce::sendNotificationAsync);
            break;
        }

    if (bulletList != nullptr)
        removeChildComponent (bulletList.get());

    bulletList = std::make_unique<VideoBulletList> (path, [this] (const juce::URL& url) { if (host != nullptr) host->openWebPage (url); });
    addChildComponent (*bulletList);

    if (bulletList->hasSummary)
    {
        resized();
        bulletButton.setVisible (true);
    }
}

void MyVideoComponent::startVideo (bool play)
{
    pendingAction = play ? 1 : 0;
    triggerAsyncUpdate();
}

void MyVideoComponent::mediaReady()
{
    unsigned w = 0, h = 0;

    if (player->hasMedia())
        player->getVideoSize (w, h);

    if (w > 0 && h > 0)
        player->videoAspect = (float) w / (float) h;

    if (reloadPending)
    {
        reloadPending = false;
        pauseOnFirstPosition = ! playAfterReload;
        setPlaying (true);
        player->setPosition (reloadPosition);
        return;
    }

    if (preroll == Preroll::waiting)
    {
        preroll = Preroll::playing;
        player->play();
    }
}

void MyVideoComponent::setPlaying (bool play)
{
    sendVideoEvent (play ? "videoPlay" : "videoStop");

    if (! play)
    {
        if (player->isPlaying())
        {
            player->pause();

            if (host != nullptr)
                host->setStatusText (TRANS ("Demonstration Stopped"));
        }
    }
    else if (! player->hasMedia() || ! player->isPlaying())
    {
        if (! volumeApplied)
        {
            volumeApplied = true;
            setVolume (true, true, 0.0f);
        }

        player->play();

        if (host != nullptr)
            host->setStatusText (TRANS ("Demonstration Playing"));

        hasPlayed = true;
    }

    setPlayButtonState (play ? 3 : 2);
}

void MyVideoComponent::reloadVideo (bool play, float position)
{
    if (reloadPending || failed)
        return;

    playAfterReload = play;
    reloadPending = true;

    if (position < 0.0f)
        position = player->getPosition();

    hasPlayed = false;
    reloadPosition = juce::jmax (0.0f, position);   // without media there is no position: start over

    params.subtitlesOn = captionButton.getActiveState() == 3;
    params.subtitleLanguage = params.subtitlesOn ? getCurrentLanguage() : juce::String();
    params.subtitlePosition = subtitlePositionBox.getSelectedId();

    player->listener = &reports;
    player->reload (params);
}

void MyVideoComponent::setVolume (bool fromUserStore, bool updateKnob, float decibels)
{
    if (fromUserStore)
        decibels = userRoot() != nullptr ? (float) (int) userRoot()->getDoubleAttribute ("currentVideoVolume", 0.0) : 0.0f;

    if (player->hasMedia())
        player->setVolume (videoVolumeFromDecibels (decibels));

    if (auto* root = userRoot())
        root->setAttribute ("currentVideoVolume", decibels);

    if (updateKnob)
        volumeRotary.setValue (decibels, juce::dontSendNotification);
}

void MyVideoComponent::syncAudioOutputDevice()
{
    if (host != nullptr)
        player->setAudioOutputDevice (host->getAudioOutputDeviceName());
}

void MyVideoComponent::addSpaceBarShortcut()
{
    playButton.addShortcut (juce::KeyPress (juce::KeyPress::spaceKey));
}

void MyVideoComponent::toggleClosedCaption()
{
    auto on = captionButton.getActiveState() == 3;
    subtitlePositionBox.setActive (on);

    if (auto* root = userRoot())
    {
        root->setAttribute ("closedCaption", on ? "true" : "false");
        currentUserStats->save();
    }

    reloadVideo (true, -1.0f);
}

void MyVideoComponent::speedChanged()
{
    if (! videoFile.existsAsFile())
        return;

    auto text = speedBox.getText();

    if (auto* root = userRoot())
    {
        root->setAttribute ("lastVideoSpeed", text);
        currentUserStats->save();
    }

    auto number = text == "Normal" ? 1.0f : text.trimCharactersAtEnd ("x").getFloatValue();

    if (number <= 0.0f)
        number = 1.0f;   // "1x (Speed)" and its translations

    if (std::abs (number - 1.0f) > 0.0001f && ! speedWarningShown)
    {
        if (auto* root = userRoot())
        {
            root->setAttribute ("videoSpeedWarning", "true");
            currentUserStats->save();
        }

        speedWarningShown = true;
        MyAlertWindow::show (0, wrapTextToLength (TRANS ("Changing Demonstration speed may cause a loss of audio quality"), 48),
                             TRANS ("Close"),
                             TRANS ("In particular, the sound of the synth in the Demonstration may differ from the sound of the synth in the Challenge"),
                             "stay", nullptr);
    }

    player->setRate (number);
}

//==============================================================================
void MyVideoComponent::vlcMediaParsed()                    { parsedReport = true; triggerAsyncUpdate(); }
void MyVideoComponent::vlcPlaying()                        {}
void MyVideoComponent::vlcPaused()                         { pausedReport = true; triggerAsyncUpdate(); }
void MyVideoComponent::vlcStopped()                        { stoppedReport = true; triggerAsyncUpdate(); }
void MyVideoComponent::vlcFailed()                         { failedReport = true; triggerAsyncUpdate(); }
void MyVideoComponent::vlcFirstFrame()                     { frameReport = true; triggerAsyncUpdate(); }
void MyVideoComponent::vlcClicked()                        { setPlaying (! player->isPlaying()); }

void MyVideoComponent::vlcPositionChanged (bool isPlaying, float position)
{
    reportedPlaying = isPlaying;
    reportedPosition = position;
    positionReport = true;
    triggerAsyncUpdate();
}

void MyVideoComponent::handleAsyncUpdate()
{
    applyReportsInOrder();

    if (failed)
        return;

    if (pendingAction == 0 || pendingAction == 1)
    {
        auto play = pendingAction == 1;
        pendingAction = 3;
        player->setPosition (0.0f);
        player->setVisible (true);
        resized();
        timeTotalLabel.setText (formatVideoTime (durationMs / 1000), juce::dontSendNotification);

        if (play)
            setPlaying (true);
    }
}

// libvlc's reports may arrive in any order and in bursts; each is a flag, and the
// pre-roll steps test the state they need rather than which report came last.
void MyVideoComponent::applyReportsInOrder()
{
    if (failedReport.exchange (false))
        fail();

    if (failed)
    {
        parsedReport = pausedReport = stoppedReport = frameReport = positionReport = false;
        return;
    }

    if (parsedReport.exchange (false) && ! hasPlayed)
    {
        durationMs = player->hasMedia() ? player->getDurationMs() : 0;

        if (durationMs > 0)
            mediaReady();
        else
            startTimer (durationTimer, 100);
    }

    frameSeen = frameReport.exchange (false) || frameSeen || player->getFramesDelivered() > 0;

    if (preroll == Preroll::playing && frameSeen && player->isPlaying())
    {
        preroll = Preroll::pausing;
        player->pause();
        setPlayButtonState (2);
    }

    auto paused = pausedReport.exchange (false);

    if (preroll == Preroll::pausing && paused && ! firstPauseDone)
    {
        firstPauseDone = true;
        preroll = Preroll::done;
        pauseOnFirstPosition = false;
        player->setPosition (0.0f);

        unsigned w = 0, h = 0;
        player->getVideoSize (w, h);

        if (w > 0 && h > 0)
            player->videoAspect = (float) w / (float) h;

        resized();
        stopTimer (prerollTimer);

        if (! ready)
            videoReady();
    }

    if (positionReport.exchange (false))
    {
        if (pauseOnFirstPosition && preroll == Preroll::done && reportedPlaying.load())
        {
            pauseOnFirstPosition = false;
            player->pause();
            setPlayButtonState (2);
        }
        else
        {
            showPositionReport();
        }
    }

    if (stoppedReport.exchange (false))
    {
        if (preroll != Preroll::done)
            fail();   // ended before a picture: nothing here libvlc can show
        else
            endOfDemonstration();
    }
}

void MyVideoComponent::showPositionReport()
{
    auto position = reportedPosition.load();
    timeSlider.setValue (position, juce::dontSendNotification);
    timeCurrentLabel.setText (formatVideoTime ((int) std::ceil ((double) durationMs * position) / 1000),
                              juce::dontSendNotification);
}

void MyVideoComponent::endOfDemonstration()
{
    if (host != nullptr)
        host->setStatusText (TRANS ("End Of Demonstration"));

    if (playButton.getActiveState() == 3)
        playButton.setActiveState (2);

    if (onDemonstrationEnd)
        onDemonstrationEnd();

    sendVideoEvent ("videoEnd");
}

void MyVideoComponent::fail()
{
    failed = true;
    stopTimer (durationTimer);
    stopTimer (prerollTimer);

    if (! errorShown)
    {
        errorShown = true;
        doShowError();
    }
}

void MyVideoComponent::setPlayButtonState (int state)
{
    if (playButton.getActiveState() != state)
        playButton.setActiveState (state);
}

void MyVideoComponent::timerCallback (int timerId)
{
    if (timerId == durationTimer)
    {
        if (! player->hasMedia())
        {
            durationMs = 0;
            return;
        }

        durationMs = player->getDurationMs();

        if (durationMs > 0)
        {
            stopTimer (durationTimer);
            mediaReady();
        }
    }
    else if (timerId == prerollTimer)
    {
        stopTimer (prerollTimer);

        if (! ready)
            fail();
    }
}

//==============================================================================
void MyVideoComponent::videoReady()
{
    ready = true;
}

void MyVideoComponent::sendVideoEvent (const char* eventName)
{
    juce::String name (eventName);
    sendVideoEvent (name);
}

void MyVideoComponent::sendVideoEvent (juce::String& eventName)
{
    if (host == nullptr || ! host->isUsageAnalyticsAllowed())
        return;

    juce::StringPairArray parameters;
    auto* root = userRoot();
    parameters.set ("pack", UserStats::getCurrentSection (root));
    parameters.set ("name", root != nullptr ? root->getStringAttribute ("currentLesson") : juce::String());
    parameters.set ("section", currentUserStats != nullptr ? currentUserStats->lessonFolderPath : juce::String());
    parameters.set ("type", getCurrentLessonType());

    if (eventName != "loadVideo")
    {
        parameters.set ("videoLength", juce::String (durationMs));
        parameters.set ("videoPosition", juce::String (player->getPosition()));
    }

    parameters.set ("dateAndTime", juce::String (juce::Time::currentTimeMillis()));
    host->recordAnalyticsEvent (eventName, parameters);
}

void MyVideoComponent::doShowError() {}

//==============================================================================
void MyVideoComponent::buttonClicked (juce::Button* button)
{
    if (button == &playButton)
    {
        if (player->hasMedia())
        {
            setPlaying (playButton.getActiveState() == 3);
        }
        else
        {
            auto position = player->getPosition();
            reloadVideo (true, position > 0.95f ? 0.0f : position);
        }
    }
    else if (button == &bulletButton)
    {
        auto on = bulletButton.getActiveState() == 3;
        player->setVisible (! on);

        if (bulletList != nullptr)
            bulletList->setVisible (on);

        if (on)
            setPlaying (false);

        for (auto* c : std::initializer_list<juce::Component*> { &playButton, &speedBox, &timeSlider, &timeCurrentLabel,
                                                                 &timeTotalLabel, &volumeRotary, &volumeLabel })
            c->setVisible (! on);

        captionButton.setVisible (! on && hasSubtitleFile);
        subtitlePositionBox.setVisible (! on && hasSubtitleFile);
    }
    else if (button == &captionButton)
    {
        toggleClosedCaption();
    }
}

void MyVideoComponent::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &volumeRotary)
    {
        setVolume (false, false, (float) volumeRotary.getValue());
    }
    else if (slider == &timeSlider)
    {
        if (durationMs <= 0)
            return;

        auto target = juce::jlimit (0.0, (double) durationMs - 1.0, timeSlider.getValue() * durationMs);

        if (player->hasMedia())
            player->setPosition ((float) (target / durationMs));
        else
            reloadVideo (false, (float) (target / durationMs));
    }
    else if (slider == &contrastSlider)   player->setPictureAdjustment (1, (float) slider->getValue());
    else if (slider == &brightnessSlider) player->setPictureAdjustment (2, (float) slider->getValue());
    else if (slider == &saturationSlider) player->setPictureAdjustment (4, (float) slider->getValue());
}

void MyVideoComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &speedBox)
        speedChanged();
    else if (box == &subtitlePositionBox)
        reloadVideo (true, -1.0f);
}

bool MyVideoComponent::keyPressed (const juce::KeyPress& key)
{
    auto up = key.getKeyCode() == juce::KeyPress::upKey, down = key.getKeyCode() == juce::KeyPress::downKey;

    if (! up && ! down)
        return false;

    auto index = speedBox.getSelectedItemIndex();
    auto next = index < 0 ? 0 : juce::jlimit (0, speedBox.getNumItems() - 1, index + (up ? 1 : -1));
    speedBox.setSelectedItemIndex (next, juce::sendNotificationAsync);
    return true;
}

void MyVideoComponent::setVisible (bool shouldBeVisible)
{
    if (bulletList != nullptr && bulletButton.getActiveState() == 3)
        bulletList->setVisible (shouldBeVisible);
    else
        player->setVisible (shouldBeVisible);

    juce::Component::setVisible (shouldBeVisible);
}

void MyVideoComponent::visibilityChanged()
{
    if (isShowing())
        grabKeyboardFocus();
}

void MyVideoComponent::paint (juce::Graphics& g)
{
    auto s = ShellGlobals::uiScale;
    auto top = (float) params.vidY * s;
    g.setColour (juce::Colour (0xff282c2f));
    g.fillRect (juce::Rectangle<float> (s, top, (float) getWidth() - s, 494.0f * s));
    g.fillRect (juce::Rectangle<float> (s, top + 493.0f * s, (float) getWidth(), (float) getHeight() - top - 493.0f * s));
}

void MyVideoComponent::resized()
{
    const auto s = ShellGlobals::uiScale;
    const auto W = (float) videoAreaWidth;
    const auto X = ((float) getWidth() - W * s) * 0.5f;

    // Until the picture's size is known the player takes the whole video area.
    auto aspect = player->videoAspect > 0.0f ? player->videoAspect : W / (float) videoAreaHeight;
    auto w = W * s;
    auto h = w / aspect;

    if ((int) h > 0 && (float) (int) w / (float) (int) h - aspect > 1e-8f)
        h += 1.0f;

    auto vidTop = (float) params.vidY * s;
    player->setBounds ((int) X, (int) vidTop, (int) w, (int) h);
    player->resized();

    if (bulletList != nullptr)
        bulletList->setBounds (player->getBounds());

    auto y1 = vidTop + h;
    auto left = X, right = -30.0f * s + W * s + X;

    if (X < 5.0f * s)
    {
        right -= 5.0f * s - X;
        left = 5.0f * s;
    }

    timeCurrentLabel.setBounds ((int) left, (int) y1, (int) (36 * s), (int) (19 * s));
    timeTotalLabel.setBounds ((int) right, (int) y1, (int) (36 * s), (int) (19 * s));
    labelFont.setHeight (10.0f * s);

    for (auto* label : { &timeCurrentLabel, &timeTotalLabel, &volumeLabel })
        label->setFont (labelFont);

    auto sx = 0.04f * W * s + X;
    auto widthUnits = (float) (int) (0.92f * W);
    auto speedX = -90.0f * s + W * s + X;

    if ((float) (int) sx < 31.0f * s)
    {
        auto d = 31.0f * s - (float) (int) sx;
        speedX = -1.4f * d + speedX;
        widthUnits = -1.6f * d + widthUnits;
        sx = 31.0f * s;
    }

    timeSlider.setBounds ((int) sx, (int) y1, (int) (widthUnits * s), (int) (19 * s));

    auto y2 = 18.0f * s + y1;
    playButton.setBounds ((int) ((W - 56.0f) * s * 0.5f + X), (int) y2, (int) (56 * s), (int) (32 * s));
    bulletButton.setBounds ((int) left, (int) y2, (int) (32 * s), (int) (32 * s));

    captionFont.setHeight (20.0f * s);
    captionButton.font = captionFont;
    captionButton.fontHeight = 12.0f;
    auto captionWidth = captionFont.getStringWidthFloat (captionButton.text.normal.isNotEmpty() ? captionButton.text.normal : TRANS ("Subtitles"));
    captionButton.setBounds ((int) (76.0f * s + left), (int) y2, (int) captionWidth, (int) (32 * s));

    int row = 0;

    for (auto* p : { &contrastSlider, &brightnessSlider, &saturationSlider })
        p->setBounds ((int) (5 * s), (int) (y2 + 15.0f * s * (float) row++), (int) (80 * s), (int) (10 * s));

    row = 0;

    for (auto* p : { &contrastLabel, &brightnessLabel, &saturationLabel })
        p->setBounds ((int) (85 * s), (int) (y2 + 15.0f * s * (float) row++), (int) (30 * s), (int) (10 * s));

    auto y3 = (float) (int) y2 + 2.0f * s;
    speedBox.setBounds ((int) speedX, (int) y3, (int) (90 * s), (int) (28 * s));
    volumeRotary.setBounds ((int) (-37.0f * s + speedX), (int) y3, (int) (32 * s), (int) (32 * s));
    volumeLabel.setBounds ((int) (-73.0f * s + speedX), (int) (9.0f * s + y3), (int) (41 * s), (int) (12 * s));
    subtitlePositionBox.setBounds (captionButton.getRight() + (int) (10 * s), (int) y3, (int) (70 * s), (int) (28 * s));
}
