#include "controls/DBMeter.h"

#include <cmath>

DBMeter::DBMeter() = default;

DBMeter::~DBMeter()
{
    cancelPendingUpdate();
}

void DBMeter::setLevels (float left, float right) noexcept
{
    // Silence arrives as -inf; a NaN would otherwise stick.
    auto clamp = [this] (float level) { return std::isnan (level) ? minLevel : juce::jlimit (minLevel, maxLevel, level); };
    left = clamp (left);
    right = clamp (right);

    const auto oldLeft = leftLevel.load(), oldRight = rightLevel.load();

    if (std::abs (left - oldLeft) <= 0.0001f && std::abs (right - oldRight) <= 0.0001f)
        return;

    leftLevel.store (juce::jmax (left, oldLeft - maxFall));
    rightLevel.store (juce::jmax (right, oldRight - maxFall));
    repaintPending.store (true);
    triggerAsyncUpdate();
}

void DBMeter::handleAsyncUpdate()
{
    if (repaintPending.exchange (false))
        repaint();
}

void DBMeter::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const float columns[] = { 0.0f, 0.67f * w };
    const float levels[] = { leftLevel.load(), rightLevel.load() };

    for (int side = 0; side < 2; ++side)
    {
        const auto x = columns[side], level = levels[side];

        g.setColour (juce::Colour (level > 0.0f ? 0xffd22e2e : 0xff262b2d));
        g.fillRect (x, 0.0f, 0.33f * w, 0.08f * h);

        g.setColour (juce::Colour (0xff4cbbe4));
        g.fillRect (x, 0.1f * h, 0.33f * w, 0.9f * h);

        g.setColour (juce::Colour (0xff262b2d));
        g.fillRect (x, 0.1f * h, 0.33f * w, std::abs (juce::jmin (level, 0.0f) / minLevel) * 0.9f * h);
    }
}
