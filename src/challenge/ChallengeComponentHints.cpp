// The lesson's own hints: the "hints" element of the challenge file, fired one after
// another as the learner first hears the visible patch or sets a control.
#include "challenge/ChallengeComponent.h"
#include "panel/SynthComponent.h"
#include "users/UserStats.h"

#include <cmath>

namespace
{
    /** A number from the lesson file kept within what the panel can show. */
    int attributeWithin (const juce::XmlElement& e, const char* name, int fallback, int low, int high)
    {
        return juce::jlimit (low, high, e.getIntAttribute (name, fallback));
    }

    bool wasSeen (const juce::String& name)
    {
        return currentUserStats != nullptr && currentUserStats->wasHintShown (name);
    }
}

void ChallengeComponent::triggerHints (const juce::String& trigger, int controlId, float value)
{
    if (challengeRoot == nullptr)
        return;

    auto* hints = const_cast<juce::XmlElement*> (ChallengeFile::findChildAfter (*challengeRoot, nullptr, "hints"));

    if (hints == nullptr)
        return;

    // Hints fire in document order: only the first one not seen may fire now.
    juce::XmlElement* candidate = nullptr;

    for (auto* hint : hints->getChildIterator())
    {
        if (! wasSeen (hint->getStringAttribute ("name")))
        {
            candidate = hint;
            break;
        }
    }

    auto matches = [&] (const juce::XmlElement& hint)
    {
        if (hint.getStringAttribute ("trigger") != trigger)
            return false;

        if (trigger != "control")
            return true;

        if (hint.getIntAttribute ("triggerControlId") != controlId || ! juce::isPositiveAndBelow (controlId, SynthParams::numParams))
            return false;

        return ! hint.hasAttribute ("triggerControlValue")
               || std::abs (hint.getDoubleAttribute ("triggerControlValue") - (double) value) < 1.0e-5;
    };

    if (candidate != nullptr && matches (*candidate))
    {
        showHintBubbles (*candidate);

        // It fires once per screen: the file on disk keeps it for a later one.
        hints->removeChildElement (candidate, true);
    }

    if (hints->getNumChildElements() == 0)
        challengeRoot->removeChildElement (hints, true);
}

void ChallengeComponent::showHintBubbles (const juce::XmlElement& hint)
{
    auto& panel = *synthHost->panel;
    int j = 0;

    for (auto* spec : hint.getChildIterator())
    {
        const auto baseName = spec->getStringAttribute ("name", hint.getStringAttribute ("name"));
        const auto bubbleName = j > 0 ? baseName + juce::String (j) : baseName;
        ++j;

        const auto delay = attributeWithin (*spec, "delay", 500, 0, 60000);
        const auto direction = spec->getStringAttribute ("direction");
        const auto controlIndex = spec->getIntAttribute ("controlId");

        SynthComponent::HintBubble bubble;
        bubble.hint = std::make_unique<HintComponent> (bubbleName, TRANS (spec->getStringAttribute ("message")), direction, delay);
        bubble.hint->fontHeight = 12.0f;
        bubble.hint->hintName = baseName;
        bubble.hint->comesUpAfterDelay = true;

        // A control index the panel does not have places the bubble by its position.
        bubble.targetParam = controlIndex != 0 && juce::isPositiveAndBelow (controlIndex, SynthParams::numParams) ? controlIndex : -1;
        bubble.direction = direction;
        bubble.area = { (float) attributeWithin (*spec, "x", 0, 0, SynthComponent::designWidth),
                        (float) attributeWithin (*spec, "y", 0, 0, SynthComponent::designHeight),
                        (float) attributeWithin (*spec, "width", 0, 0, SynthComponent::designWidth),
                        (float) attributeWithin (*spec, "height", defaultBubbleHeight, 0, SynthComponent::designHeight) };

        if (bubble.area.getHeight() <= 0.0f)
            bubble.area.setHeight ((float) defaultBubbleHeight);

        auto& added = *bubble.hint;
        panel.hintBubbles.push_back (std::move (bubble));
        panel.addChildComponent (added);
        panel.resized();

        // A bubble this learner has seen stays down; one whose name the file cannot hold
        // is not recorded and comes up once per screen.
        if (! wasSeen (bubbleName))
            markHintShown (added, false);

        panel.currentHintName = baseName;
        panel.startTimer (panel.hintBubbles.back().targetParam, delay);
    }
}
