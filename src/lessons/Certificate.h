#pragma once

#include "controls/ButtonKelvora.h"
#include "engine/SoundPlayer.h"
#include "lessons/RewardsHost.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <functional>
#include <memory>

/** The artwork side of the certificate and the date of the last milestone under it. */
class CertificateGraphic : public juce::Component
{
public:
    explicit CertificateGraphic (const juce::String& dateText);

    void paint (juce::Graphics&) override;

    /** Which artwork width is drawn for a component width: on a display of scale 1 the
        smallest that covers width + 280s, otherwise (or when none does) the largest. */
    static int artWidthFor (int componentWidth, float uiScale, double displayScale);

    juce::Image largeArt, mediumArt, smallArt;
    juce::String dateText;
};

/** The text side of the certificate: the learner's name, the product, the signature
    and the certificate's sound, which plays through the controller's mixer. */
class Certificate : public juce::Component
{
public:
    explicit Certificate (RewardsHost* top);
    ~Certificate() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Plays "certificate.wav" from the start; the player joins the mixer the first time. */
    void playSound();

    RewardsHost* top;
    juce::Image signature;
    std::unique_ptr<SoundPlayer> sound;
    std::unique_ptr<juce::AudioFormatReaderSource> soundReader;
    std::unique_ptr<CertificateGraphic> graphic;
};

/** The certificate of completion as an overlay over the whole window, with its close
    button and the founder's message button, which is built hidden. Closing hides it;
    the controller keeps it for the next time. */
class CertificateWindow : public juce::Component,
                          public juce::Button::Listener
{
public:
    /** The date is drawn as given ("March-5-2024" shows "March 05" over "2024"). */
    CertificateWindow (RewardsHost* top, const juce::String& dateText);
    ~CertificateWindow() override;

    void resized() override;
    void buttonClicked (juce::Button*) override;

    RewardsHost* top;
    std::unique_ptr<Certificate> certificate;
    std::unique_ptr<ButtonKelvora> closeButton, messageButton;

    /** Told, when the overlay closes, whether the message button closed it. */
    std::function<void (bool)> onClose;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CertificateWindow)
};
