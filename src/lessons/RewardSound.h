#pragma once

#include "engine/SoundPlayer.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

/** The short sounds the rewards play from the shared "Audio" folder at the learner's
    response volume: one transport on the controller's mixer and the reader it plays. */
namespace RewardSound
{
    /** The file of that name in the shared "Audio" folder. */
    juce::File audioFile (const juce::String& name);

    /** The current learner's "responseVolume" as a gain from 0 to 1; 0.6 when unset, not a
        number or without a learner. */
    double responseVolume();

    /** Stops the transport and drops its source, then attaches `file` when it exists and
        the framework can read it; a missing or unreadable file leaves it silent.
        Returns whether a sound was attached. */
    bool load (SoundPlayer& player, std::unique_ptr<juce::AudioFormatReaderSource>& reader,
               const juce::File& file);
}
