#include "challenge/ChallengeProgress.h"

#include <algorithm>
#include <cmath>

namespace
{
    template <typename Value>
    juce::XmlElement* addList (juce::XmlElement& parent, const char* tag, const std::vector<Value>& values)
    {
        auto* list = parent.createNewChildElement (tag);

        for (size_t i = 0; i < values.size(); ++i)
            list->setAttribute ("p" + juce::String ((int) i), values[i]);

        return list;
    }

    bool isWholeNumber (const juce::String& text)
    {
        const auto t = text.trim();
        const auto digits = t.startsWithChar ('-') ? t.substring (1) : t;
        return digits.isNotEmpty() && digits.length() <= 9 && digits.containsOnly ("0123456789");
    }

    bool isNumber (const juce::String& text, double& value)
    {
        const auto t = text.trim().toStdString();

        if (t.empty())
            return false;

        char* end = nullptr;
        value = std::strtod (t.c_str(), &end);
        return end == t.c_str() + t.size() && std::isfinite (value);
    }

    /** Every attribute of the list as an integer; false when one is not. */
    bool readInts (const juce::XmlElement* list, std::vector<int>& out)
    {
        if (list == nullptr)
            return false;

        for (int i = 0; i < list->getNumAttributes(); ++i)
        {
            if (! isWholeNumber (list->getAttributeValue (i)))
                return false;

            out.push_back (list->getAttributeValue (i).getIntValue());
        }

        return true;
    }
}

namespace ChallengeProgress
{
    std::unique_ptr<juce::XmlElement> toXml (const State& state)
    {
        auto element = std::make_unique<juce::XmlElement> ("progress");
        element->setAttribute ("presetCount", state.presetCount);
        element->setAttribute ("isRetrying", state.isRetrying ? 1 : 0);
        addList (*element, "randInts", state.randInts);
        addList (*element, "retries", state.retries);

        auto* scores = element->createNewChildElement ("scores");

        for (size_t i = 0; i < state.bestStars.size(); ++i)
            scores->setAttribute ("p" + juce::String ((int) i), (double) state.bestStars[i]);

        return element;
    }

    std::optional<State> fromXml (const juce::XmlElement& element, int patchCount)
    {
        if (element.getTagName() != "progress" || patchCount <= 0)
            return {};

        State state;
        const auto presetCount = element.getStringAttribute ("presetCount");
        const auto retrying = element.getStringAttribute ("isRetrying", "0").trim();

        if (! isWholeNumber (presetCount) || (retrying != "0" && retrying != "1"))
            return {};

        state.presetCount = presetCount.getIntValue();
        state.isRetrying = retrying == "1";

        if (! juce::isPositiveAndNotGreaterThan (state.presetCount, patchCount))
            return {};

        if (! readInts (element.getChildByName ("randInts"), state.randInts)
            || ! readInts (element.getChildByName ("retries"), state.retries))
            return {};

        auto order = state.randInts;
        std::sort (order.begin(), order.end());

        for (int i = 0; i < (int) order.size(); ++i)
            if (order[(size_t) i] != i)
                return {};

        if ((int) order.size() != patchCount)
            return {};

        auto retries = state.retries;
        std::sort (retries.begin(), retries.end());

        if (std::adjacent_find (retries.begin(), retries.end()) != retries.end()
            || std::any_of (retries.begin(), retries.end(), [=] (int p) { return ! juce::isPositiveAndBelow (p, patchCount); }))
            return {};

        if (state.isRetrying && state.retries.empty())
            return {};

        const auto* scores = element.getChildByName ("scores");

        if (scores == nullptr || scores->getNumAttributes() != patchCount)
            return {};

        for (int i = 0; i < patchCount; ++i)
        {
            double stars = 0.0;

            if (! isNumber (scores->getAttributeValue (i), stars) || stars < 0.0 || stars > 3.0)
                return {};

            state.bestStars.push_back ((float) stars);
        }

        return state;
    }
}
