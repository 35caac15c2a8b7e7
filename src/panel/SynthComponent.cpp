#include "panel/SynthComponent.h"
#include "controls/ControlLooks.h"
#include "controls/Fonts.h"
#include "controls/MidiLearn.h"
#include "panel/ChallengeScreenHooks.h"
#include "patch/ParamIndex.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "resources/Pictures.h"
#include "users/UserStats.h"

#include <cmath>

namespace P = ParamIndex;

const std::array<int, 15> SynthComponent::visualizerCoveredParams {
    P::unisonOn, P::unisonVoice, P::unisonDetune, P::unisonSpread, P::distAmt, P::phaserMix, P::phaserFeed,
    P::chorusMix, P::chorusRate, P::delayMix, P::delayFeed, P::delayTime, P::delaySpread, P::reverbMix, P::reverbSize
};

SynthComponent::SynthComponent (SynthOwner& owner)
    : synthOwner (&owner),
      titleFont (getStyleTypeface ("bold", true))
{
    setName ("SynthComponent");
    setLookAndFeel (&lookAndFeel);
    titleFont.setExtraKerningFactor (0.03f);

    MidiLearn::loadStoredAssignments();

    for (int mark = 0; mark < 4; ++mark)
        trackImages[(size_t) mark] = Pictures::faderTrack (mark);

    wordmark = Pictures::wordmark();
    hiddenValues = visibleValues = SynthParams::defaultPatch();

    createControls();
    buildControlLists();
    updateDragSensitivities();
    setUpSliders();
    setUpListenersAndFocus();
    showControlsOnVisualizer();
    setOpaque (true);

    orangeHint = std::make_unique<HintComponent> ("orange",
        "Orange controls are incorrect, but the difference is likely very subtle so it won't hurt your score.",
        "none", 500);

    if (currentUserStats == nullptr || ! currentUserStats->wasHintShown ("orange"))
        addChildComponent (*orangeHint);
}

SynthComponent::~SynthComponent()
{
    cancelPendingUpdate();

    for (auto& bubble : hintBubbles)
        if (bubble.hint != nullptr)
            bubble.hint->setVisible (false);

    // Children draw with the panel's look-and-feel; they go before it does.
    setLookAndFeel (nullptr);
    hintBubbles.clear();
    orangeHint.reset();

    while (! ownedChildren.empty())
        ownedChildren.pop_back();
}

//==============================================================================
FixedSlider* SynthComponent::getSlider (int paramIndex) const noexcept
{
    return paramIndex >= 0 && paramIndex < SynthParams::numParams ? sliderByIndex[(size_t) paramIndex] : nullptr;
}

MyComboBox* SynthComponent::getComboBox (int paramIndex) const noexcept
{
    return paramIndex >= 0 && paramIndex < SynthParams::numParams ? comboByIndex[(size_t) paramIndex] : nullptr;
}

MyButton* SynthComponent::getButton (int paramIndex) const noexcept
{
    return paramIndex >= 0 && paramIndex < SynthParams::numParams ? buttonByIndex[(size_t) paramIndex] : nullptr;
}

juce::Component* SynthComponent::getControl (int paramIndex) const noexcept
{
    return fieldsOf (paramIndex).component;
}

SynthLabel* SynthComponent::getLabel (const juce::String& name) const
{
    for (auto* label : labels)
        if (label->getName() == name)
            return label;

    return nullptr;
}

SynthComponent::ControlFields SynthComponent::fieldsOf (int paramIndex) const noexcept
{
    if (auto* slider = getSlider (paramIndex))
        return { slider, &slider->lockState, &slider->mark, &slider->caption };

    if (auto* box = getComboBox (paramIndex))
        return { box, &box->lockState, &box->mark, &box->caption };

    if (auto* button = getButton (paramIndex))
        return { button, &button->lockState, &button->mark, &button->caption };

    return {};
}

//==============================================================================
int SynthComponent::titleLockState (const juce::String& name) const
{
    for (size_t i = 0; i < sectionTitles.size(); ++i)
        if (sectionTitles[i]->getName() == name)
            return sectionTitleLockStates[i];

    return 0;
}

ChallengeScreenHooks* SynthComponent::challengeScreen() const
{
    return findParentComponentOfClass<ChallengeScreenHooks>();
}

void SynthComponent::reportControlChanged (int index, float value)
{
    if (hiddenPatchShown == 0 && bulkLoads == 0)
        if (auto* screen = challengeScreen())
            screen->controlChanged (index, value);
}

void SynthComponent::comboBoxChanged (juce::ComboBox* changed)
{
    auto* box = dynamic_cast<MyComboBox*> (changed);

    if (box == nullptr || getComboBox (box->paramIndex) != box)
        return;

    const auto index = box->paramIndex;
    const auto value = (float) box->getSelectedId();

    synthOwner->setParameter (index, value);
    comboParameterChanged (index, value);
    updateComboMark (*box, index, true, value);

    if (hiddenPatchShown == 0)
    {
        visibleValues[(size_t) index] = value;
        reportControlChanged (index, value);
    }
}

void SynthComponent::sliderValueChanged (juce::Slider* changed)
{
    auto* slider = dynamic_cast<FixedSlider*> (changed);

    if (slider == nullptr || getSlider (slider->paramIndex) != slider)
        return;

    const auto index = slider->paramIndex;
    const auto value = (float) slider->getValue();

    synthOwner->setParameter (index, value);
    sliderParameterChanged (index, value);
    updateSliderMark (*slider, index, true, value);

    if (hiddenPatchShown == 0)
        visibleValues[(size_t) index] = value;
}

void SynthComponent::buttonClicked (juce::Button* clicked)
{
    if (clicked == visualizerButton)
    {
        toggleVisualizer();
        return;
    }

    auto* button = dynamic_cast<MyButton*> (clicked);

    if (button == nullptr || getButton (button->paramIndex) != button)
        return;

    const auto index = button->paramIndex;
    const auto value = button->getToggleState() ? 1.0f : 0.0f;

    synthOwner->setParameter (index, value);
    buttonParameterChanged (index, juce::sendNotification, value);
    updateButtonMark (*button, index, true, value);

    if (hiddenPatchShown == 0)
        visibleValues[(size_t) index] = value;
}

void SynthComponent::applyRadioGroups (juce::Button* button)
{
    auto contains = [button] (const std::vector<MyButton*>& group)
    {
        return std::find (group.begin(), group.end(), button) != group.end();
    };

    if (contains (lfoModeGroup))
    {
        for (auto* other : lfoModeGroup)
        {
            if (other != button)
            {
                other->setToggleState (false, juce::dontSendNotification);
                other->repaint();
            }
        }
    }
    else if (contains (voiceModeGroup))
    {
        for (auto* other : voiceModeGroup)
        {
            if (other != button)
            {
                other->setToggleState (false, juce::sendNotification);
                other->repaint();
            }
        }
    }
}

//==============================================================================
void SynthComponent::sliderParameterChanged (int index, float value)
{
    auto reported = value;

    if (index == P::osc1PW || index == P::osc2PW)
    {
        reported = value < 0.01f ? 0.5f : value;

        if (auto* box = dynamic_cast<ComboImageBox*> (getComboBox (index == P::osc1PW ? P::osc1Wave : P::osc2Wave)))
        {
            box->pulseIconWidth = reported;
            box->repaint();
        }

        visualizerParameterChanged (index, reported);
    }
    else if (index == P::osc2Semi || index == P::oscMix || index == P::cutoff || (index >= P::aFilEnv && index <= P::mEnvDest)
             || index == P::lfoRate || index == P::mwAmt || index == P::velAmt)
    {
        visualizerParameterChanged (index, value);
    }
    else if (index == P::fm || index == P::mainVol)
    {
        // The visualizer draws these by the knob's position, not the value.
        reported = (float) getSlider (index)->valueToProportionOfLength (value);
        visualizerParameterChanged (index, reported);

        if (index == P::fm)
            updateOscTitles();
    }

    reportControlChanged (index, reported);
}

void SynthComponent::comboParameterChanged (int index, float value)
{
    switch (index)
    {
        case P::filterType: case P::mEnvDest: case P::lfoWave: case P::lfoDest: case P::mwDest:
            visualizerParameterChanged (index, value);
            break;

        case P::velDest:
            synthOwner->setKeyboardVelocityColours (getComboBox (P::velDest)->getSelectedId() >= 2);
            visualizerParameterChanged (index, value);
            break;

        case P::voiceCount:
            if (getButton (P::poly)->getToggleState() && hiddenPatchShown == 0)
                polyVoiceCount = (int) value;
            break;

        default:
            break;
    }
}

void SynthComponent::enableVoiceCountItems (bool poly)
{
    auto* voiceCount = getComboBox (P::voiceCount);
    voiceCount->setItemEnabledState (1, ! poly);

    for (int id = 2; id <= 6; ++id)
        voiceCount->setItemEnabledState (id, poly);
}

void SynthComponent::buttonParameterChanged (int index, juce::NotificationType notify, float value)
{
    const bool on = value != 0.0f;
    const bool modeButton = index == P::lfoMono || index == P::lfoPoly || index == P::mono || index == P::legato || index == P::poly;

    if (modeButton && on && visualizerHasParent())
        visualizerParameterChanged (index, 1.0f);

    if (index == P::poly && on)
    {
        enableVoiceCountItems (true);

        if (hiddenPatchShown == 0)
            getComboBox (P::voiceCount)->setSelectedId (polyVoiceCount, notify);
    }
    else if ((index == P::mono || index == P::legato) && on)
    {
        enableVoiceCountItems (false);
        getComboBox (P::voiceCount)->setSelectedId (1, notify);
    }
    else if (index == P::lfoTrig)
    {
        if (visualizerHasParent())
            visualizerParameterChanged (index, value);
    }
    else if (index == P::sync || index == P::ring)
    {
        updateOscTitles();
    }

    reportControlChanged (index, value);
}

void SynthComponent::updateOscTitles()
{
    const bool syncOn = getButton (P::sync)->getToggleState(), ringOn = getButton (P::ring)->getToggleState();

    oscMix1Label->setText (getSlider (P::fm)->getValue() > 0.000001 ? "FM 1" : "1", juce::dontSendNotification);
    oscMix2Label->setText (juce::String ("2") + (syncOn && ringOn ? " S+R" : syncOn ? " Sync" : ringOn ? " Ring" : ""),
                           juce::dontSendNotification);
}

//==============================================================================
float SynthComponent::getParameterValue (int index) const
{
    if (auto* slider = getSlider (index))
        return (float) slider->getValue();

    if (auto* button = getButton (index))
        return button->getToggleState() ? 1.0f : 0.0f;

    if (auto* box = getComboBox (index))
        return (float) box->getSelectedId();

    return 0.0f;
}

bool SynthComponent::isControlActive (int index) const
{
    const auto fields = fieldsOf (index);
    return fields.component != nullptr && *fields.lockState == 0 && fields.component->isVisible();
}

void SynthComponent::getVisiblePatchValues (PatchValues& out) const
{
    auto take = [&] (int index, int lockState)
    {
        out[(size_t) index] = lockState == 2 ? hiddenValues[(size_t) index] : visibleValues[(size_t) index];
    };

    for (auto* slider : sliders)
        take (slider->paramIndex, slider->lockState);

    for (auto* button : buttons)
        take (button->paramIndex, button->lockState);

    for (auto* box : comboBoxes)
        take (box->paramIndex, box->lockState);
}

void SynthComponent::unlockAllControls()
{
    for (int index = 0; index < SynthParams::numParams; ++index)
    {
        const auto fields = fieldsOf (index);

        if (fields.component == nullptr || *fields.lockState == 2)
            continue;

        *fields.lockState = 0;

        if (auto* slider = getSlider (index))
            slider->setActive (true);
        else if (auto* box = getComboBox (index))
            box->setActive (true);
        else if (auto* button = getButton (index))
            setControlActive (*button, true, button->lockState, button->activeAlpha);

        if (*fields.caption != nullptr)
            (*fields.caption)->setEnabled (true);
    }
}

//==============================================================================
void SynthComponent::toggleVisualizer()
{
    if (visualizerButton->isVisible())
        setVisualizerShown (! isVisualizerShown());
}

bool SynthComponent::isVisualizerShown() const
{
    return visualizer != nullptr && visualizer->isVisible();
}

void SynthComponent::setVisualizerShown (bool show)
{
    if (visualizer == nullptr || visualizer->isVisible() == show)
        return;

    // The visualizer lies over the unison and effect sections.
    for (const char* name : { "unisonLabel", "distLabel", "phaserLabel", "chorusLabel", "delayLabel", "reverbLabel" })
        if (auto* title = getLabel (name))
            title->setVisible (! show && titleLockState (name) != 2);

    for (auto index : visualizerCoveredParams)
        setControlShown (index, ! show && *fieldsOf (index).lockState != 2);

    visualizer->setVisible (show);
    visualizerLabel->setVisible (show);
    visualizerButton->setActiveState (show ? 3 : 2);
    repaint();
}

void SynthComponent::setControlShown (int paramIndex, bool shown)
{
    const auto fields = fieldsOf (paramIndex);

    if (fields.component == nullptr)
        return;

    fields.component->setVisible (shown);

    if (*fields.caption != nullptr)
        (*fields.caption)->setVisible (shown);
}

//==============================================================================
void SynthComponent::handleMidiController (int cc, int value)
{
    if (cc == 1)
    {
        if (visualizerHasParent())
            visualizer->modWheelMoved (value);

        return;
    }

    MidiLearn::learnIfWaiting (cc);

    if (cc < 0 || cc > 127 || value < 0 || value > 127 || MidiLearn::paramForController (cc) < 0)
        return;

    // Whether the control is free and shown is asked on the message thread, where those live.
    queuedController.store ((cc << 8) | value);
    triggerAsyncUpdate();
}

void SynthComponent::handleAsyncUpdate()
{
    const auto queued = queuedController.exchange (-1);

    if (queued < 0 || hiddenPatchShown != 0)
        return;

    const auto value = queued & 0xff;
    const auto index = MidiLearn::paramForController (queued >> 8);

    if (! isControlActive (index))
        return;

    if (auto* slider = getSlider (index))
    {
        slider->setValue (slider->valueFromMidi (value), juce::sendNotificationAsync);
    }
    else if (auto* box = getComboBox (index))
    {
        const auto id = box->itemIdFromMidi (value);

        if (id != 0 && box->indexOfItemId (id) >= 0 && box->isItemEnabled (id))
            box->setSelectedId (id, juce::sendNotificationAsync);
    }
    else if (auto* button = getButton (index))
    {
        const bool on = value >= 65 || button->getRadioGroupId() != 0;
        button->setToggleState (on, juce::sendNotification);
        button->repaint();
    }
}

void SynthComponent::timerCallback (int timerId)
{
    stopTimer (timerId);

    for (auto& bubble : hintBubbles)
        if (bubble.hint != nullptr && bubble.hint->hintName != currentHintName)
            bubble.hint->setVisible (false);
}

//==============================================================================
juce::File SynthComponent::userPatchFile()
{
    return Folders::userApplicationData().getChildFile ("Application Support/Kelvora/userPre.xml");
}

bool SynthComponent::saveUserPatchFile (juce::String& path)
{
    juce::XmlElement patch ("Kelvora");

    auto add = [&] (const juce::Component& control, int index)
    {
        patch.setAttribute (control.getName(), (double) visibleValues[(size_t) index]);
    };

    for (auto* slider : sliders)
        add (*slider, slider->paramIndex);

    for (auto* box : comboBoxes)
        add (*box, box->paramIndex);

    for (auto* button : buttons)
        add (*button, button->paramIndex);

    patch.setAttribute ("version", "2");

    const auto file = userPatchFile();
    path = file.getFullPathName();

    return file.getParentDirectory().createDirectory().wasOk() && AtomicFile::saveXml (patch, file);
}
