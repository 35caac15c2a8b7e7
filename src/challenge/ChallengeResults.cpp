#include "challenge/ChallengeResults.h"

#include <algorithm>
#include <cmath>

namespace ChallengeResults
{
    juce::String verdictFor (int stars)
    {
        switch (stars)
        {
            case 3:  return "Perfect!";
            case 2:  return "Good Job!";
            case 1:  return "Not Bad";
            default: return "You can do better";
        }
    }

    juce::String patchSoundName (int stars, bool olderSounds)
    {
        const auto n = juce::String (juce::jlimit (0, 3, stars));
        return olderSounds ? "Response" + n + "Stars.mp3" : "stars" + n + ".wav";
    }

    juce::String finishSoundName (int stars)
    {
        return stars >= 3 ? "finish100.wav" : stars > 0 ? "finishPass.wav" : "finishFail.wav";
    }

    float responseGain (const juce::String& attribute)
    {
        constexpr float standard = 0.6f;
        const auto text = attribute.trim().toStdString();

        if (text.empty())
            return standard;

        char* end = nullptr;
        const auto value = std::strtod (text.c_str(), &end);

        if (end != text.c_str() + text.size() || ! std::isfinite (value))
            return standard;

        // Above unity the response would clip the mix it shares with the synth.
        return (float) juce::jlimit (0.0, 1.0, value);
    }

    void updateRetries (std::vector<int>& retries, int position, int stars, bool retrying,
                        bool randomizerChallenge, float bestAtPosition)
    {
        const auto listed = std::find (retries.begin(), retries.end(), position) != retries.end();

        if (stars == 0 && ! retrying)
        {
            if (! randomizerChallenge && bestAtPosition <= 0.0f && ! listed)
                retries.push_back (position);

            return;
        }

        retries.erase (std::remove (retries.begin(), retries.end(), position), retries.end());
    }
}
