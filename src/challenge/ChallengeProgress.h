#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** A challenge's resumable state as the learner's file keeps it, under the lesson's
    element:

        <progress presetCount="2" isRetrying="0">
          <randInts p0="0" p1="1" .../>
          <retries p0="1"/>
          <scores p0="3.0" p1="0.0" .../>
        </progress>

    Pure: no store, no widget. */
namespace ChallengeProgress
{
    struct State
    {
        int presetCount = 0;            ///< the play position to continue with
        bool isRetrying = false;
        std::vector<int> randInts, retries;
        std::vector<float> bestStars;
    };

    std::unique_ptr<juce::XmlElement> toXml (const State& state);

    /** The state, only when the element fits a challenge of patchCount patches: named
        "progress", "randInts" a permutation of 0..n-1, n best stars from 0 to 3, retries
        distinct and in range, "presetCount" 0..n, "isRetrying" only with retries. A
        saved state from another version of the lesson (or a damaged file) gives nothing. */
    std::optional<State> fromXml (const juce::XmlElement& element, int patchCount);

}
