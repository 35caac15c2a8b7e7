#include "app/PrefsWindow.h"
#include "app/TopComponent.h"
#include "controls/Fonts.h"
#include "controls/MyAlertWindow.h"
#include "controls/ShellGlobals.h"
#include "controls/WindowUtilities.h"
#include "platform/Folders.h"
#include "platform/ServiceSettings.h"
#include "users/AppStats.h"

#include <juce_analytics/juce_analytics.h>

using ShellGlobals::uiScale;

namespace
{
    const juce::Colour buttonBackground (0xff2f4855), buttonForeground (0xffd4d9da);
    constexpr double defaultResponseVolume = 0.6;

    int scaled (double units) { return (int) (units * uiScale); }
}

//==============================================================================
PrefComponent::PrefComponent (TopComponent* owner)
    : controller (owner), controllerAlive (owner)
{
    auto& stats = *controller->userStats;
    const auto* user = stats.userXml.get();

    analyticsLabel = makeLabel ("new label", juce::translate ("Allow Kelvora to collect usage information"));
    analyticsButton = makeToggle ("analyticsButton", 6, this, juce::Justification::centred);
    AppStats::isAnalyticsAllowed();
    analyticsButton->setToggleMode (analyticsAllowed);

    hideVisualizerButton = makeToggle ("hideVisualizerButton", 6, this, juce::Justification::centred);
    hideVisualizerButton->setToggleMode (stats.getBoolPreference ("autoHideVisualizerEnabled"));
    hideVisualizerLabel = makeLabel ("hideVisualizerLabel", juce::translate ("Hide Visualizer when submitting or going to next patch"));

    challengeTooltipsLabel = makeLabel ("new label", juce::translate ("Show Challenge Synth button tooltips"));
    challengeTooltipsButton = makeToggle ("showChallengeTooltipsButton", 6, this, juce::Justification::centred);
    challengeTooltipsButton->setToggleMode (stats.getBoolPreference ("showChallengeTooltipsEnabled"));

    standaloneTooltipsLabel = makeLabel ("new label", juce::translate ("Show Standalone Synth button tooltips"));
    standaloneTooltipsButton = makeToggle ("showStandaloneTooltipsButton", 6, this, juce::Justification::centred);
    standaloneTooltipsButton->setToggleMode (stats.getBoolPreference ("showStandaloneTooltipsEnabled"));

    v1ClappingButton = makeToggle ("showV1ClappingButton", 6, this, juce::Justification::centred);
    v1ClappingButton->setToggleMode (user != nullptr && user->getStringAttribute ("showV1ClappingEnabled") == "true");
    v1ClappingLabel = makeLabel ("showV1ClappingLabel", juce::translate ("Use V1 audio responses when submitting patches"));

    responseLabel = makeLabel ("new label", juce::translate ("Challenge Response Volume:"));
    responseSlider = std::make_unique<MySlider> ("responseSlider");
    responseSlider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    responseSlider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    responseSlider->setRange (0.0, 0.6, 0.01);
    responseSlider->setSkewFactor (0.5);
    responseSlider->showBubble = false;
    responseSlider->setValue (user != nullptr ? user->getDoubleAttribute ("responseVolume", defaultResponseVolume) : defaultResponseVolume,
                              juce::sendNotificationAsync);
    responseSlider->addListener (this);
    addAndMakeVisible (*responseSlider);

    transport = std::make_unique<SoundPlayer>();

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    if (auto* reader = testSoundFile().existsAsFile() ? formats.createReaderFor (testSoundFile()) : nullptr)
    {
        const auto rate = reader->sampleRate;
        testSound = std::make_unique<juce::AudioFormatReaderSource> (reader, true);
        transport->setSource (testSound.get(), 0, nullptr, rate);
        transport->setLevel ((float) responseSlider->getValue());
    }
    else
    {
        MyAlertWindow::show (0, "The audio response file is missing", juce::translate ("close"),
                             juce::translate ("Please contact us at") + " " + ServiceSettings::value (ServiceSettings::supportEmail),
                             {}, nullptr);
    }

    // Joins the audio thread's mix only once set up.
    controller->getMixer().addInputSource (transport.get(), false);

    testButton = std::make_unique<ButtonKelvora> ("testButton", 4, this, juce::String(), juce::Justification::centred,
                                                  buttonBackground, buttonForeground);
    testButton->shape.setAll (1);
    testButton->iconJustificationX = juce::Justification::centred;
    testButton->setIconMargins (10.0f, 10.0f, 0.0f, 0.0f);
    testButton->addListener (this);
    addAndMakeVisible (*testButton);

    closeButton = std::make_unique<ButtonKelvora> ("closeButton", 4, this, juce::translate ("Close"), juce::Justification::centred,
                                                   buttonBackground, buttonForeground);
    closeButton->font = getStyleTypeface ("medium", true).withHeight (13.0f);
    closeButton->fontHeight = 13.0f;
    closeButton->setMouseClickGrabsKeyboardFocus (false);
    closeButton->addListener (this);
    addAndMakeVisible (*closeButton);
}

PrefComponent::~PrefComponent()
{
    if (transport->isPlaying())
        transport->stop();

    if (controllerAlive != nullptr)
        controller->getMixer().removeInputSource (transport.get());

    transport->setSource (nullptr);
    transport = nullptr;
    testSound = nullptr;
}

std::unique_ptr<ButtonKelvora> PrefComponent::makeToggle (const juce::String& componentName, int style,
                                                          juce::Button::Listener* listener, int textJustification)
{
    auto toggle = std::make_unique<ButtonKelvora> (componentName, style, listener, juce::String(), textJustification,
                                                   buttonBackground, buttonForeground);
    toggle->setMouseClickGrabsKeyboardFocus (false);
    toggle->addListener (listener);
    addAndMakeVisible (*toggle);
    return toggle;
}

std::unique_ptr<juce::Label> PrefComponent::makeLabel (const juce::String& componentName, const juce::String& text)
{
    auto label = std::make_unique<juce::Label> (componentName, text);
    label->setEditable (false, false, false);
    label->setJustificationType (juce::Justification::centredLeft);
    label->setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (*label);
    return label;
}

juce::File PrefComponent::testSoundFile()
{
    return juce::File (Folders::sharedDataFolder() + "Audio" + Folders::pathSeparator + "stars3.wav");
}

void PrefComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    g.setFont (getStyleTypeface ("bold", true).withHeight (18.0f * uiScale));
    g.drawText (juce::translate ("Preferences"), scaled (50), scaled (10), getWidth(), scaled (24), juce::Justification::centredLeft, true);
}

void PrefComponent::resized()
{
    const auto labelFont = getStyleTypeface ("roman", true).withHeight (13.0f * uiScale);
    const int W = getWidth(), H = getHeight();

    struct Row { ButtonKelvora* toggle; juce::Label* label; double y; };
    const Row rows[] = { { hideVisualizerButton.get(), hideVisualizerLabel.get(), 62 },
                         { challengeTooltipsButton.get(), challengeTooltipsLabel.get(), 103 },
                         { standaloneTooltipsButton.get(), standaloneTooltipsLabel.get(), 144 },
                         { v1ClappingButton.get(), v1ClappingLabel.get(), 184 },
                         { analyticsButton.get(), analyticsLabel.get(), 265 } };

    for (const auto& row : rows)
    {
        row.toggle->setBounds (scaled (50), scaled (row.y), scaled (12), scaled (12));
        row.label->setFont (labelFont);
        row.label->setBounds (scaled (67), scaled (row.y - 1), W, scaled (15));
    }

    responseLabel->setFont (labelFont);
    responseLabel->setBounds (scaled (50), scaled (224), scaled (226), scaled (15));
    responseSlider->setBounds (scaled (220), scaled (219), scaled (32), scaled (32));
    testButton->setBounds (responseSlider->getRight() + scaled (5), scaled (222), scaled (35), scaled (22));
    closeButton->setBounds ((int) ((W - 60.0 * uiScale) * 0.5), (int) (H - 60.0 * uiScale), scaled (60), scaled (32));
}

void PrefComponent::saveUser()
{
    auto& stats = *controller->userStats;

    if (stats.userXml != nullptr && ! stats.save())
        controller->reportSaveFailure (stats.userFile);
}

void PrefComponent::switchAnalytics (bool on)
{
    juce::StringPairArray parameters;
    parameters.set ("dateAndTime", juce::Time::getCurrentTime().toISO8601 (true));

    auto& stats = *controller->userStats;

    if (on)
    {
        grantAnalyticsConsent();
        stats.analyticStartSession (controller->appStats.get(), [parameters]
        {
            juce::Analytics::getInstance()->logEvent ("startAnalytics", parameters);
        });
    }
    else
    {
        refuseAnalyticsConsent();
        juce::Analytics::getInstance()->logEvent ("stopAnalytics", parameters);
        stats.logShutdown (stats.analyticsSessionActive);
    }

    if (! AppStats::saveUsersMaster())
        controller->reportSaveFailure (juce::File (usersMasterPath));

    AppStats::isAnalyticsAllowed();
    stats.analyticsSessionActive = analyticsAllowed;
}

void PrefComponent::buttonClicked (juce::Button* button)
{
    auto* user = controller->userStats->userXml.get();

    if (button == analyticsButton.get())
    {
        switchAnalytics (button->getToggleState());
    }
    else if (button == hideVisualizerButton.get() || button == v1ClappingButton.get())
    {
        UserStats::setBoolAttribute (user, button == hideVisualizerButton.get() ? "autoHideVisualizerEnabled" : "showV1ClappingEnabled",
                                     button->getToggleState());
        saveUser();
    }
    else if (button == challengeTooltipsButton.get() || button == standaloneTooltipsButton.get())
    {
        controller->toggleTooltips (button == challengeTooltipsButton.get());
        saveUser();
    }
    else if (button == testButton.get())
    {
        transport->setPosition (0.0);
        transport->start();
    }
    else if (button == closeButton.get())
    {
        if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
            window->closeButtonPressed();
    }
}

void PrefComponent::sliderValueChanged (juce::Slider* slider)
{
    if (slider != responseSlider.get())
        return;

    transport->setLevel ((float) slider->getValue());

    if (auto* user = controller->userStats->userXml.get())
    {
        user->setAttribute ("responseVolume", slider->getValue());
        saveUser();
    }
}

//==============================================================================
PrefsWindow::PrefsWindow (TopComponent* owner)
    : juce::DialogWindow (juce::translate ("Preferences"), juce::Colours::lightgrey, true, true, 1.0f),
      controller (owner)
{
    panel = std::make_unique<PrefComponent> (controller);
    windowWidth = (int) (500.0f * uiScale);
    windowHeight = (int) (400.0f * uiScale);
    setContentNonOwned (panel.get(), false);

    setUsingNativeTitleBar (false);
    setTitleBarHeight (0);
    setTitleBarButtonsRequired (0, false);
    setMenuBar (nullptr);
    setResizable (false, false);
    centreOverMainWindow (*this, (float) windowWidth, (float) windowHeight);
    setVisible (true);
    toFront (false);
}

PrefsWindow::~PrefsWindow()
{
    clearContentComponent();
    panel = nullptr;
}

void PrefsWindow::paint (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff495055), 0.0f, 0.0f,
                                             juce::Colour (0xff3c4348), 0.0f, (float) getHeight(), false));
    g.fillAll();
}

void PrefsWindow::resized()
{
    juce::DialogWindow::resized();

    if (windowWidth > 0 && (getWidth() != windowWidth || getHeight() != windowHeight))
    {
        centreOverMainWindow (*this, (float) windowWidth, (float) windowHeight);
        return;
    }

    if (panel != nullptr)
        panel->setBounds (0, scaled (15), getWidth(), getHeight() - scaled (15));
}

void PrefsWindow::closeButtonPressed()
{
    exitModalState (1);
    setVisible (false);
}
