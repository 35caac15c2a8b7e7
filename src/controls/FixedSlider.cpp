#include "controls/FixedSlider.h"
#include "controls/MidiLearn.h"

#include <cmath>
#include <cstdio>

namespace ValueText
{
    juce::String general (double value)
    {
        char text[32];
        std::snprintf (text, sizeof (text), "%g", value);
        return text;
    }

    juce::String twoDecimals (double value)
    {
        char text[48];
        std::snprintf (text, sizeof (text), "%.2f", value);
        return text;
    }
}

namespace
{
    int roundHalfAway (double value)
    {
        return (int) std::round (value);
    }
}

//==============================================================================
FixedSlider::FixedSlider (const juce::String& componentName, const std::vector<float>& values)
    : MySlider (componentName),
      fixedValues (values)
{
    fixedValuesEnabled = true;

    for (size_t i = 1; i < fixedValues.size(); ++i)
    {
        const auto gap = fixedValues[i] - fixedValues[i - 1];
        minGap = minGap < 0.0f ? gap : juce::jmin (minGap, gap);
    }

    ccStep = controllerStep();
    lastMidiValue = (float) getValue();
}

float FixedSlider::controllerStep() const
{
    return (float) ((getMaximum() - getMinimum()) / 127.0 * 1.01);
}

//==============================================================================
void FixedSlider::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        MidiLearn::showMenu (*this, paramIndex, lockState);
        return;
    }

    dragDirection.clear();
    lastDragDistance = 0.0f;
    pressIndex = -1;

    const auto value = getValue();
    const auto count = (int) fixedValues.size();

    for (int i = 0; i < count; ++i)
    {
        if (std::abs (value - (double) fixedValues[(size_t) i]) <= 0.0001)
        {
            pressIndex = i;
            break;
        }
    }

    if (pressIndex < 0 && count > 0)
    {
        bool between = false;

        for (int i = 0; i + 1 < count && ! between; ++i)
        {
            const auto low = (double) fixedValues[(size_t) i], high = (double) fixedValues[(size_t) i + 1];

            if (low < value && value < high)
            {
                pressFraction = (float) (i + (value - low) / (high - low));
                between = true;
            }
        }

        // Outside the fixed values: start from the nearer end, so the first step lands on it.
        if (! between)
            pressFraction = value < (double) fixedValues.front() ? 0.0f : (float) (count - 1);
    }

    MySlider::mouseDown (e);
}

void FixedSlider::mouseDrag (const juce::MouseEvent& e)
{
    const auto count = (int) fixedValues.size();

    if (! fixedValuesEnabled || getSliderStyle() != juce::Slider::RotaryVerticalDrag || count == 0)
    {
        MySlider::mouseDrag (e);
        return;
    }

    const auto d = e.getDistanceFromDragStartY();
    const auto up = (float) -d;

    if (std::abs (up) <= 0.00001f)
        return;

    const auto stepPixels = (double) getMouseDragSensitivity() / count;
    int index;

    if (pressIndex >= 0)
    {
        index = pressIndex + roundHalfAway (up / stepPixels);
    }
    else
    {
        if (d != 0 && dragDirection.isEmpty())
            dragDirection = d < 0 ? "up" : "down";

        if ((dragDirection == "up" && up < lastDragDistance) || (dragDirection == "down" && up > lastDragDistance))
            dragDirection.clear();

        index = roundHalfAway (up / stepPixels + pressFraction);

        // A drag that starts between two fixed values moves to the neighbour in its direction first.
        if (dragDirection == "down" && (float) index > pressFraction)
            --index;
        else if (dragDirection == "up" && (float) index < pressFraction)
            ++index;
    }

    index = juce::jlimit (0, count - 1, index);
    setValue (fixedValues[(size_t) index], juce::sendNotificationAsync);
    lastDragDistance = up;
}

double FixedSlider::snapValue (double attemptedValue, juce::Slider::DragMode dragMode)
{
    const auto count = (int) fixedValues.size();

    if (dragMode == juce::Slider::notDragging || getSliderStyle() != juce::Slider::LinearVertical
        || ! fixedValuesEnabled || count == 0)
        return attemptedValue;

    for (int i = count - 1; i >= 1; --i)
    {
        const auto low = (double) fixedValues[(size_t) i - 1], high = (double) fixedValues[(size_t) i];

        // Exactly on a midpoint snaps down.
        if (attemptedValue > low + std::abs (high - low) * 0.5)
            return high;
    }

    return fixedValues.front();
}

float FixedSlider::valueFromMidi (int cc)
{
    cc = juce::jlimit (0, 127, cc);

    const auto minimum = getMinimum(), maximum = getMaximum();
    const auto m = (float) (minimum + (maximum - minimum) * std::pow (cc / 127.0, 1.0 / getSkewFactor()));
    auto result = m;
    const auto count = (int) fixedValues.size();

    if (fixedValuesEnabled && count > 0)
    {
        ccStep = controllerStep();

        if (cc == 127)
        {
            result = fixedValues.back();
        }
        else if (cc == 0)
        {
            result = fixedValues.front();
        }
        else
        {
            result = lastMidiValue;

            for (int i = count - 1; i >= 0; --i)
            {
                const auto v = fixedValues[(size_t) i];

                if (std::abs (m - v) < ccStep || (lastMidiValue < v && v < m) || (m < v && v < lastMidiValue))
                {
                    result = v;
                    break;
                }
            }
        }
    }

    lastMidiValue = result;
    return result;
}

float FixedSlider::removeFixedValueNear (float x)
{
    fixedValues.erase (std::remove_if (fixedValues.begin(), fixedValues.end(),
                                       [&] (float v) { return std::abs (v - x) < minGap; }),
                       fixedValues.end());
    return x;
}

juce::String FixedSlider::getTextFromValue (double value)
{
    return ValueText::twoDecimals (value);
}

//==============================================================================
juce::String RhythmSlider::getTextFromValue (double value)
{
    static const char* const noteLengths[] = { "1 Bar", "1/2", "1/4", "1/8", "1/16", "1/32" };

    if (value < 0.0 || value >= 6.0)
        return {};

    const auto index = (int) value;
    return rhythmSynced ? juce::String (noteLengths[index]) : positionTexts[index];
}

juce::String OscMixSlider::getTextFromValue (double value)
{
    return "Osc 1 " + ValueText::general (100.0 - 100.0 * value) + "%" + " - " + "Osc 2 " + ValueText::general (100.0 * value) + "%";
}

juce::String MixSlider::getTextFromValue (double value)
{
    return "Dry " + ValueText::general (100.0 - 100.0 * value) + "%" + " - " + "Wet " + ValueText::general (100.0 * value) + "%";
}

juce::String PWSlider::getTextFromValue (double value)
{
    juce::String text;

    if (! fixedValuesEnabled)
        text = ValueText::twoDecimals (value) + " ";

    const auto n = (int) std::abs (50.0 - 100.0 * value);

    if (n == 0)
        text << "Square";
    else if (n == 25)
        text << "Medium";
    else if (n == 38)
        text << "Thin";

    return text;
}

juce::String DBSlider::getTextFromValue (double value)
{
    return ValueText::twoDecimals (value) + " dB";
}

juce::String TimeSlider::getTextFromValue (double value)
{
    return juce::String ((int) value) + " ms";
}

juce::String FineSlider::getTextFromValue (double value)
{
    return ValueText::general (value) + " Cents";
}

juce::String SemiSlider::getTextFromValue (double value)
{
    auto text = ValueText::general (value);
    const auto a = (int) value;

    if (a <= 0)
        return text;

    if (a == 7)
        text << " (5th)";
    else if (a % 12 == 0)
        text << " (" << (a / 12) << " Oct)";
    else if (a >= 19 && a % 12 == 7)
        text << " (" << ((a - 7) / 12) << " Oct & 5th)";

    return text;
}

juce::String ZeroToOneSlider::getTextFromValue (double value)
{
    return ValueText::twoDecimals (value / getMaximum());
}
