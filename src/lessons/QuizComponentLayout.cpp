// The quiz screen's furniture: its children, the painted progress and answer rows, the layout.
#include "challenge/ChallengeIcons.h"
#include "controls/Fonts.h"
#include "controls/ShellGlobals.h"
#include "lessons/QuizComponent.h"
#include "lessons/QuizFile.h"
#include "lessons/QuizFinishComponent.h"
#include "users/TranslationUtility.h"
#include "users/UserStats.h"

namespace
{
    const juce::Colour face (0xff2f4855), ink (0xffd4d9da);

    constexpr int letterWidth = 33, rowHeight = 26, rowTextWidth = 336, rowPitch = 40, firstRowY = 288;

    std::unique_ptr<ButtonKelvora> makeButton (const juce::String& name, int style, QuizComponent& quiz,
                                               const juce::String& text, int justification, juce::Colour background)
    {
        auto button = std::make_unique<ButtonKelvora> (name, style, &quiz, text, justification, background, ink);
        button->addListener (&quiz);
        return button;
    }

    void setIcons (ButtonKelvora& button, ChallengeIcons::Icon normal, ChallengeIcons::Icon active)
    {
        const auto first = ChallengeIcons::svg (normal, juce::Colours::white).toStdString();
        const auto second = ChallengeIcons::svg (active, juce::Colours::white).toStdString();
        button.setIconData (first.data(), (int) first.size(), second.data(), (int) second.size());
    }

    juce::ColourGradient verticalGradient (juce::Colour top, juce::Colour bottom, juce::Rectangle<float> area)
    {
        return { top, area.getX(), area.getY(), bottom, area.getX(), area.getBottom(), false };
    }

    const juce::Colour redTop (0xffd22e2e), redBottom (0xffcc2525), greenTop (0xff71dd36), greenBottom (0xff61c929);
}

void QuizComponent::buildChildren()
{
    using Icon = ChallengeIcons::Icon;

    titleFont = letterFont = counterFont = getStyleTypeface ("bold", true);
    questionFont = getStyleTypeface ("medium", true);
    rowFont = getStyleTypeface ("roman", true);

    const auto* user = currentUserStats != nullptr ? currentUserStats->userXml.get() : nullptr;
    lessonLabel.setName ("lessonLabel");
    lessonLabel.setText (translateLessonTitle (user != nullptr ? user->getStringAttribute ("currentLesson") : juce::String()),
                         juce::dontSendNotification);
    lessonLabel.setJustificationType (juce::Justification::centredLeft);
    lessonLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (lessonLabel);

    questionText.setName ("questionText");
    questionText.setMultiLine (true);
    questionText.setReadOnly (true);
    questionText.setCaretVisible (false);
    questionText.setJustification (juce::Justification::centred);
    questionText.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    questionText.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    questionText.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    questionText.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    questionText.setWantsKeyboardFocus (false);
    questionText.setMouseClickGrabsKeyboardFocus (false);
    addAndMakeVisible (questionText);

    xButton = makeButton ("xButton", 4, *this, {}, 12, juce::Colour (0xff31393d));
    xButton->shape.setAll (14);   // a cross
    xButton->setIconMargins (13.0f, 13.0f, 0.0f, 0.0f);
    xButton->setMouseClickGrabsKeyboardFocus (false);
    addAndMakeVisible (*xButton);

    for (size_t i = 0; i < 4; ++i)
    {
        const juce::String letter (QuizFile::letters[i]);

        auto& pick = answerButtons[i];
        pick = makeButton (letter + "Button", 5, *this, letter.toUpperCase(), 33, face);
        pick->font = letterFont.withHeight (13.0f);
        pick->fontHeight = 13.0f;
        pick->setIconMargins (8.0f, 10.0f, 0.0f, 0.0f);
        pick->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (*pick);

        auto& audition = auditionButtons[i];
        audition = makeButton (letter + "PlayButton", 5, *this, {}, 33, face);
        setIcons (*audition, Icon::play, Icon::stop);
        audition->setIconMargins (10.0f, 10.0f, 11.0f, 7.0f);
        audition->setToggleMode (false);
        audition->setMouseClickGrabsKeyboardFocus (false);
        addChildComponent (*audition);

        auto& row = answerRows[i];
        row = makeButton (letter + "AnswerLabel", 5, *this, {}, 33, face);
        row->font = rowFont.withHeight (13.0f);
        row->fontHeight = 13.0f;
        row->textX = 7.0f;
        row->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (*row);
    }

    nextButton = makeButton ("nextButton", 4, *this, TRANS ("Next"), 36, face);
    nextButton->setHighlighted (true);
    nextButton->font = getStyleTypeface ("bold", true).withHeight (14.0f);
    nextButton->fontHeight = 14.0f;
    nextButton->setMouseClickGrabsKeyboardFocus (false);
    addChildComponent (*nextButton);

    playButton = makeButton ("playButton", 4, *this, {}, 36, face);
    setIcons (*playButton, Icon::play, Icon::stop);
    playButton->setIconMargins (13.0f, 13.0f, 0.0f, 0.0f);
    playButton->iconJustificationX = playButton->iconJustificationY = juce::Justification::centred;
    playButton->setToggleMode (false);
    playButton->setMouseClickGrabsKeyboardFocus (false);
    addChildComponent (*playButton);

    if (currentUserStats == nullptr || ! currentUserStats->wasHintShown ("quiz"))
        addChildComponent (hint);
}

int QuizComponent::answerColumn() const
{
    return ShellGlobals::synthAreaMargin + juce::roundToInt (152.0f * ShellGlobals::uiScale);
}

//==============================================================================
void QuizComponent::paint (juce::Graphics& g)
{
    const auto s = ShellGlobals::uiScale;
    const auto W = (float) getWidth();
    auto scaled = [s] (float v) { return v * s; };

    // The strip above holds the title and the close button.
    g.fillAll (juce::Colour (0xff3c4348));
    const juce::Rectangle<float> background (0.0f, scaled (48), W, (float) getHeight() - scaled (48));
    g.setGradientFill ({ juce::Colour (0xff4c5459), 0.0f, 0.0f, juce::Colour (0xff3e454b), 0.0f, (float) getHeight(), false });
    g.fillRect (background);

    // One square per question; the current one blue, the ones behind it by their score.
    const auto rowWidth = scaled (18.0f * (float) juce::jmax (0, questionCount - 1) + 12.0f);
    const auto firstX = (W - rowWidth) / 2.0f;

    for (int i = 0; i < questionCount; ++i)
    {
        const juce::Rectangle<float> square (firstX + scaled (18.0f * (float) i), scaled (107), scaled (12), scaled (12));
        g.setColour (juce::Colour (0xff2e3337));
        g.fillRect (square);

        const auto inner = square.reduced (scaled (3));
        const auto number = i + 1;
        const auto retrying = quiz.isRetrying();

        if (! retrying && number == quiz.questionCounter)
        {
            g.setColour (juce::Colour (0xff40b9e5));
            g.fillRect (inner);
        }
        else if (retrying || number < quiz.questionCounter)
        {
            const bool right = quiz.scores[(size_t) i] > 0;
            g.setGradientFill (verticalGradient (right ? greenTop : redTop, right ? greenBottom : redBottom, inner));
            g.fillRect (inner);
        }
    }

    if (quiz.shownQuestionNumber > 0)
    {
        g.setColour (juce::Colour (0xff40b9e5));
        g.setFont (counterFont.withHeight (11.0f * s));
        g.drawText (juce::String (quiz.shownQuestionNumber) + " / " + juce::String (questionCount),
                    juce::Rectangle<float> (0.0f, scaled (135), W - scaled (6), scaled (16)), juce::Justification::centred);
    }

    const auto column = (float) answerColumn();

    for (size_t i = 0; i < 4; ++i)
    {
        if (! answerRows[i]->isVisible())
            continue;

        const juce::Rectangle<float> row (column, (float) answerButtons[i]->getY(), scaled (letterWidth + rowTextWidth), scaled (rowHeight));
        const auto mark = answerMarks[i];

        if (mark == 2)
            g.setGradientFill (verticalGradient (redTop, redBottom, row));
        else if (mark == 1)
            g.setGradientFill (verticalGradient (greenTop, greenBottom, row));
        else
            g.setColour (juce::Colour (0xff383f44));

        g.fillRoundedRectangle (row, scaled (3));

        g.setColour (mark == 2 ? juce::Colour (0xffa10909) : mark == 1 ? juce::Colour (0xff5db62b) : juce::Colour (0xff30363a));
        g.fillRect (juce::Rectangle<float> (column + scaled (30), row.getY() + scaled (5), scaled (1), scaled (16)));
    }
}

void QuizComponent::resized()
{
    const auto s = ShellGlobals::uiScale;
    const auto W = getWidth();
    auto u = [s] (float v) { return juce::roundToInt (v * s); };
    auto centred = [&] (juce::Component& c, float y, float w, float h) { c.setBounds ((W - u (w)) / 2, u (y), u (w), u (h)); };

    lessonLabel.setFont (titleFont.withHeight (16.0f * s));
    lessonLabel.setBounds (u (63), u (7), u (376), u (32));
    xButton->setBounds (u (15), u (9), u (32), u (32));

    questionText.setFont (questionFont.withHeight (19.0f * s));
    questionText.applyFontToAllText (questionFont.withHeight (19.0f * s));
    centred (questionText, 154, 500, 88);
    centred (*playButton, 239, 50, 32);

    const auto column = answerColumn();

    for (size_t i = 0; i < 4; ++i)
    {
        const auto y = u ((float) (firstRowY + rowPitch * (int) i));
        answerButtons[i]->setBounds (column, y, u (letterWidth), u (22));
        answerButtons[i]->textX = 11.0f * s;   // the letter in the cell left of the divider
        auditionButtons[i]->setBounds (column, y, u (letterWidth), u (rowHeight));
        answerRows[i]->setBounds (column + u (31), y, u (rowTextWidth), u (rowHeight));
    }

    centred (*nextButton, 491, 80, 31);

    if (finishPanel != nullptr)
        finishPanel->setBounds (getLocalBounds());

    if (hint.getParentComponent() == this)
        hint.placeAt ((float) (W - u (240)) / 2.0f, (float) getHeight() * 0.2f - 35.0f * s, 240.0f * s, 70.0f * s);
}
