#include "lessons/RewardSound.h"
#include "challenge/ChallengeResults.h"
#include "platform/Folders.h"
#include "users/UserStats.h"

namespace RewardSound
{
    juce::File audioFile (const juce::String& name)
    {
        return juce::File (Folders::sharedDataFolder() + "Audio" + Folders::pathSeparator + name);
    }

    double responseVolume()
    {
        const auto* root = currentUserStats != nullptr ? currentUserStats->userXml.get() : nullptr;
        return ChallengeResults::responseGain (root != nullptr ? root->getStringAttribute ("responseVolume") : juce::String());
    }

    bool load (SoundPlayer& player, std::unique_ptr<juce::AudioFormatReaderSource>& reader,
               const juce::File& file)
    {
        player.stop();
        player.setSource (nullptr);
        reader = nullptr;

        if (! file.existsAsFile())
            return false;

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();

        auto* fileReader = formats.createReaderFor (file);

        if (fileReader == nullptr)
            return false;

        const auto sampleRate = fileReader->sampleRate;
        reader = std::make_unique<juce::AudioFormatReaderSource> (fileReader, true);
        player.setSource (reader.get(), 0, nullptr, sampleRate);
        player.setLevel ((float) responseVolume());
        return true;
    }
}
