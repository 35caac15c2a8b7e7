// Correctness marks: verdicts of the challenge's scorer drawn on the controls, live during
// a result or remembered per value after a hint.
#include "panel/ChallengeScreenHooks.h"
#include "panel/SynthComponent.h"
#include "patch/ParamIndex.h"
#include "scoring/PatchScorer.h"

#include <cmath>

namespace P = ParamIndex;

namespace
{
    constexpr float sliderMemoryTolerance = 0.001f;

    /** A mark that is only ever shown in a result: outside one, correct shows nothing. */
    int withoutGreen (int mark) { return mark == PatchScorer::correct ? 0 : mark; }
}

int SynthComponent::dependentControlOf (int paramIndex) const
{
    if (paramIndex == P::osc1Fine) return P::osc2Fine;
    if (paramIndex == P::osc2Fine) return P::osc1Fine;

    // A plucked filter (instant filter attack, full sustain, a short amp release) is judged
    // through the sum of cutoff and envelope amount, so the two move together.
    const bool sumRule = patchScorer != nullptr
                         && patchScorer->hiddenValues[P::aFilEnv] == 75.0f
                         && patchScorer->hiddenValues[P::sFilEnv] == 1.0f
                         && patchScorer->hiddenValues[P::rAmpEnv] <= 15.0f;

    if (paramIndex == P::cutoff)  return sumRule ? P::fEnvAmt : P::distAmt;
    if (paramIndex == P::fEnvAmt) return sumRule ? P::cutoff : -1;

    if (paramIndex == P::osc1Wave || paramIndex == P::osc2Wave || paramIndex == P::osc1PW || paramIndex == P::osc2PW)
        return P::oscMix;

    if (paramIndex == P::distAmt)
        return P::cutoff;

    return -1;
}

int SynthComponent::judge (int paramIndex, float value) const
{
    return patchScorer != nullptr ? patchScorer->judgeControl (paramIndex, &scoringContext, value) : 0;
}

bool SynthComponent::isWithinDetents (int paramIndex, int maxSteps, float a, float b) const
{
    return scoringContext.isWithinDetents (paramIndex, maxSteps, a, b);
}

//==============================================================================
void SynthComponent::renderMark (int paramIndex)
{
    if (auto* slider = getSlider (paramIndex))
        slider->renderKnobImage();
    else if (auto* control = getControl (paramIndex))
        control->repaint();
}

void SynthComponent::showOrangeHintOnce()
{
    auto* screen = challengeScreen();

    if (screen == nullptr || orangeHint == nullptr || orangeHint->getParentComponent() != this)
        return;

    // A mark made while the screen is hidden (a pop-up, a loading pause) is seen by nobody.
    if (! isShowing())
        return;

    for (const char* guide : { "green", "red", "score" })
    {
        auto* bubble = screen->findGuide (guide);

        if (bubble == nullptr || ! isHintFinished (*bubble))
            return;
    }

    if (isHintShownOrSeen (*orangeHint))
        return;

    orangeHint->setVisible (true);
    orangeHint->toFront (false);
    markHintShown (*orangeHint, false);
}

void SynthComponent::setControlMark (int paramIndex, int mark)
{
    if (mark == PatchScorer::subtle && isControlActive (paramIndex))
        showOrangeHintOnce();

    auto markIfFree = [&] (int index)
    {
        const auto fields = fieldsOf (index);

        if (fields.component != nullptr && *fields.lockState == 0)
        {
            *fields.mark = mark;
            renderMark (index);
        }
    };

    if (getSlider (paramIndex) != nullptr || getComboBox (paramIndex) != nullptr)
    {
        markIfFree (paramIndex);
    }
    else if (auto* button = getButton (paramIndex); button != nullptr && button->lockState == 0)
    {
        // A radio group is judged as one choice: all its buttons show the verdict.
        if (paramIndex == P::mono || paramIndex == P::legato || paramIndex == P::poly)
            for (auto index : { P::mono, P::legato, P::poly })
                markIfFree (index);
        else if (paramIndex == P::lfoMono || paramIndex == P::lfoPoly)
            for (auto index : { P::lfoMono, P::lfoPoly })
                markIfFree (index);
        else
            markIfFree (paramIndex);
    }

    repaint();
}

int SynthComponent::rememberedMark (int paramIndex, float value) const
{
    int remembered = 0;

    if (auto* slider = getSlider (paramIndex))
    {
        for (const auto& pair : slider->markMemory)
            if (std::abs (pair.value - value) <= sliderMemoryTolerance)
                { remembered = pair.mark; break; }
    }
    else if (auto* box = getComboBox (paramIndex))
    {
        for (const auto& pair : box->markMemory)
            if (pair.itemId == (int) value)
                { remembered = pair.mark; break; }
    }
    else if (auto* button = getButton (paramIndex))
    {
        if (button->markMemory.value == (int) value)
            remembered = button->markMemory.mark;
    }

    // 4: the verdict depends on other controls, so judge it again now.
    return remembered == 4 ? judge (paramIndex, value) : remembered;
}

void SynthComponent::updateMark (int paramIndex, bool alsoDependent, float value)
{
    const auto dependent = dependentControlOf (paramIndex);

    if (liveMarking && patchScorer != nullptr)
    {
        setControlMark (paramIndex, judge (paramIndex, value));

        if (dependent >= 0 && alsoDependent)
            setControlMark (dependent, judge (dependent, getParameterValue (dependent)));

        updateHiddenMarkIndicator();
        return;
    }

    setControlMark (paramIndex, withoutGreen (rememberedMark (paramIndex, value)));

    // The dependent follows only where its remembered verdict depends on this control.
    if (auto* slider = dependent >= 0 ? getSlider (dependent) : nullptr)
    {
        const auto current = (float) slider->getValue();

        for (const auto& pair : slider->markMemory)
        {
            if (std::abs (pair.value - current) <= sliderMemoryTolerance)
            {
                if (pair.mark == 4)
                    setControlMark (dependent, withoutGreen (judge (dependent, current)));

                break;
            }
        }
    }
}

void SynthComponent::updateSliderMark (FixedSlider&, int paramIndex, bool alsoDependent, float value)
{
    updateMark (paramIndex, alsoDependent, value);
}

void SynthComponent::updateComboMark (MyComboBox&, int paramIndex, bool alsoDependent, float value)
{
    updateMark (paramIndex, alsoDependent, value);
}

void SynthComponent::updateButtonMark (MyButton&, int paramIndex, bool alsoDependent, float value)
{
    updateMark (paramIndex, alsoDependent, value);
}

//==============================================================================
bool SynthComponent::markAllControls()
{
    if (patchScorer == nullptr)
        return false;

    auto& scorer = *patchScorer;
    scorer.hiddenValues = hiddenValues;
    scorer.visibleValues = visibleValues;

    const auto& H = scorer.hiddenValues;
    const bool fineRule = std::abs (H[P::osc1Fine] - H[P::osc2Fine]) == 1.0f;
    const bool sumRule = dependentControlOf (P::cutoff) == P::fEnvAmt;
    bool anyWrong = false;

    auto judgeOne = [&] (juce::Component& control, int p, float v, auto&& remember)
    {
        if (! control.isVisible())
            return;

        const auto verdict = scorer.judgeControl (p, &scoringContext, v);
        anyWrong = anyWrong || verdict != PatchScorer::correct;

        if (! scorer.isControlRelevant (p, 1) || verdict == PatchScorer::correct)
            return;

        auto memory = verdict;

        if ((p == P::osc1Fine || p == P::osc2Fine) && std::abs (v) <= 1.0f && fineRule)
            memory = 4;
        else if ((p == P::cutoff || p == P::fEnvAmt) && sumRule
                 && scorer.judgeCutoffEnvSum (p, nullptr, v) == PatchScorer::subtle)
            memory = 4;

        remember (memory);
        *fieldsOf (p).mark = verdict;
        renderMark (p);
    };

    for (auto* slider : sliders)
    {
        const auto v = (float) slider->getValue();
        judgeOne (*slider, slider->paramIndex, v, [&] (int memory)
        {
            for (const auto& pair : slider->markMemory)
                if (std::abs (pair.value - v) <= sliderMemoryTolerance)
                    return;

            slider->markMemory.push_back ({ v, memory });
        });
    }

    for (auto* box : comboBoxes)
    {
        const auto v = box->getSelectedId();
        judgeOne (*box, box->paramIndex, (float) v, [&] (int memory)
        {
            for (const auto& pair : box->markMemory)
                if (pair.itemId == v)
                    return;

            box->markMemory.push_back ({ v, memory });
        });
    }

    for (auto* button : buttons)
    {
        const auto v = button->getToggleState() ? 1 : 0;
        judgeOne (*button, button->paramIndex, (float) v, [&] (int memory) { button->markMemory = { v, memory }; });
    }

    return anyWrong;
}

void SynthComponent::clearControlMarks()
{
    for (auto* slider : sliders)
    {
        slider->mark = 0;
        slider->renderKnobImage();
    }

    for (auto* box : comboBoxes)
    {
        box->mark = 0;
        box->repaint();
    }

    for (auto* button : buttons)
    {
        button->mark = 0;
        button->repaint();
    }

    updateHiddenMarkIndicator();
}

void SynthComponent::updateHiddenMarkIndicator()
{
    hiddenMarkIndicator = false;

    if (liveMarking)
    {
        for (auto index : visualizerCoveredParams)
        {
            if (*fieldsOf (index).mark > 1)
            {
                hiddenMarkIndicator = true;
                break;
            }
        }
    }

    repaint();
}
