#pragma once

#include "controls/ButtonKelvora.h"
#include "engine/SoundPlayer.h"
#include "lessons/RewardsHost.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** The congratulation that covers the core pack's home page once for each milestone
    reached (2, 3 or 4): the badge, star confetti, the milestone's title, "Continue" and a
    fanfare that starts when it is first drawn. After the last milestone "Continue" opens
    the certificate. Its player joins the controller's mixer for the popup's whole life. */
class MileStonePopup : public juce::Component,
                       public juce::Button::Listener
{
public:
    MileStonePopup (RewardsHost* owner, int milestoneNumber);
    ~MileStonePopup() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** The badge picture's size: 165 or 220 only on a display of scale 1 where the
        110-unit box needs no more, else 440. */
    static int badgeSize (float uiScale, double displayScale);

    struct Confetto
    {
        float x, y, percent;
    };

    /** The confetti of a milestone: 12 for 2, 16 for 3, 23 otherwise. */
    static juce::Array<Confetto> confetti (int milestone);

    static juce::String title (int milestone);

    /** The closing line in two: split where breakLineAtSpace puts the break for half its
        length, the second part starting with that space. */
    static juce::StringArray closingLines (const juce::String& text);

    RewardsHost* owner;
    int milestoneNumber;
    std::unique_ptr<ButtonKelvora> continueButton;
    juce::Font buttonFont;
    std::unique_ptr<SoundPlayer> milestonePlayer;
    std::unique_ptr<juce::AudioFormatReaderSource> milestoneReader;
    bool soundStarted = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MileStonePopup)
};
