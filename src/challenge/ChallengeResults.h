#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** What a submitted patch and a finished challenge give the learner besides the stars:
    the verdict, the response sounds, their volume and the list of patches to retry.
    Pure: no store, no widget. */
namespace ChallengeResults
{
    /** "Perfect!", "Good Job!", "Not Bad" or "You can do better" (untranslated). */
    juce::String verdictFor (int stars);

    /** "stars<N>.wav", or "Response<N>Stars.mp3" with the older sounds. */
    juce::String patchSoundName (int stars, bool olderSounds);

    /** "finishFail.wav" for 0 stars, "finishPass.wav" for 1 or 2, "finish100.wav" for 3. */
    juce::String finishSoundName (int stars);

    /** The learner's "responseVolume" as a gain from 0 to 1; 0.6 when absent or no number. */
    float responseGain (const juce::String& attribute);

    /** The retry list after a result at a play position: a first 0 (outside a randomizer
        challenge and a retry pass, best still 0) is appended once; a star, or any result
        during a retry pass, removes every occurrence. */
    void updateRetries (std::vector<int>& retries, int position, int stars, bool retrying,
                        bool randomizerChallenge, float bestAtPosition);
}
