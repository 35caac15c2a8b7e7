#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** The synth panel's stereo output meter: two bars in decibels with a clip light each,
    red above 0 dB. The audio thread reports levels; a rise shows at once, a fall at most
    8 dB per report, and the meter repaints on the message thread. */
class DBMeter : public juce::Component,
                public juce::AsyncUpdater
{
public:
    DBMeter();
    ~DBMeter() override;

    /** Levels in dB, once per processed block (audio thread): no allocation, no lock, and
        no message at all when nothing changed. */
    void setLevels (float left, float right) noexcept;

    float getLeftLevel() const noexcept   { return leftLevel.load(); }
    float getRightLevel() const noexcept  { return rightLevel.load(); }

    const float minLevel = -60.0f, maxLevel = 6.0f;
    const float maxFall = 8.0f;

    void paint (juce::Graphics&) override;
    void handleAsyncUpdate() override;

private:
    std::atomic<float> leftLevel { -60.0f }, rightLevel { -60.0f };
    std::atomic<bool> repaintPending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DBMeter)
};
