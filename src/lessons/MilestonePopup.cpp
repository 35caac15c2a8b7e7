#include "lessons/MilestonePopup.h"
#include "controls/Fonts.h"
#include "controls/ShellGlobals.h"
#include "controls/TextUtilities.h"
#include "lessons/RewardSound.h"
#include "resources/Pictures.h"

namespace
{
    using Confetto = MileStonePopup::Confetto;

    const Confetto apprentice[] = {
        { 74.07f, 50.19f, 12.99f }, { 51.02f, 141.38f, 60.88f }, { 191.0f, 55.13f, 95.17f }, { 257.24f, 100.04f, 86.18f },
        { 254.49f, 58.7f, 56.59f }, { 219.63f, 165.86f, 73.83f }, { 77.74f, 103.0f, 10.84f }, { 246.85f, 173.0f, 35.48f },
        { 46.39f, 101.35f, 32.53f }, { 145.32f, 150.0f, 2.01f }, { 114.26f, 66.0f, 49.82f }, { 96.0f, 174.0f, 100.0f } };

    const Confetto artisan[] = {
        { 74.07f, 50.19f, 12.99f }, { 51.02f, 141.38f, 60.88f }, { 191.0f, 55.13f, 95.17f }, { 224.0f, 77.13f, 95.17f },
        { 257.24f, 100.04f, 86.18f }, { 254.49f, 58.7f, 56.59f }, { 86.14f, 143.63f, 71.19f }, { 60.18f, 71.0f, 83.8f },
        { 219.63f, 165.86f, 73.83f }, { 77.74f, 103.0f, 10.84f }, { 246.85f, 173.0f, 35.48f }, { 216.85f, 133.0f, 35.48f },
        { 46.39f, 101.35f, 32.53f }, { 145.32f, 150.0f, 2.01f }, { 114.26f, 66.0f, 49.82f }, { 100.0f, 180.0f, 95.0f } };

    const Confetto alchemist[] = {
        { 155.12f, 67.43f, 53.29f }, { 74.07f, 50.19f, 12.99f }, { 51.02f, 141.38f, 60.88f }, { 214.0f, 198.85f, 97.54f },
        { 191.0f, 55.13f, 95.17f }, { 224.0f, 77.13f, 95.17f }, { 56.0f, 177.52f, 21.63f }, { 257.24f, 100.04f, 86.18f },
        { 254.49f, 58.7f, 56.59f }, { 169.0f, 208.04f, 51.19f }, { 86.14f, 143.63f, 71.19f }, { 92.29f, 201.94f, 70.19f },
        { 60.18f, 71.0f, 83.8f }, { 254.63f, 140.86f, 73.83f }, { 219.63f, 165.86f, 73.83f }, { 77.74f, 103.0f, 10.84f },
        { 246.85f, 173.0f, 35.48f }, { 216.85f, 133.0f, 35.48f }, { 46.39f, 101.35f, 32.53f }, { 145.32f, 150.0f, 2.01f },
        { 114.26f, 66.0f, 49.82f }, { 129.0f, 205.89f, 30.0f }, { 96.0f, 174.0f, 100.0f } };

    juce::Font medium (float height)
    {
        return getStyleTypeface ("medium", true).withHeight (height);
    }
}

MileStonePopup::MileStonePopup (RewardsHost* ownerToKeep, int milestone)
    : juce::Component ("MileStonrePopup"),
      owner (ownerToKeep),
      milestoneNumber (milestone),
      buttonFont (getStyleTypeface ("bold", true).withHeight (16.0f))
{
    milestonePlayer = std::make_unique<SoundPlayer>();

    if (owner != nullptr)
        owner->getMixer().addInputSource (milestonePlayer.get(), false);

    continueButton = std::make_unique<ButtonKelvora> ("continueButton", 4, this, juce::translate ("Continue"),
                                                      juce::Justification::left,
                                                      juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da));
    continueButton->addListener (this);
    continueButton->setHighlighted (true);
    continueButton->textColour.setAll (juce::Colours::white);
    continueButton->setBackgroundColours (juce::Colours::white, juce::Colours::white);
    continueButton->setMouseClickGrabsKeyboardFocus (false);
    addAndMakeVisible (*continueButton);

    if (RewardSound::load (*milestonePlayer, milestoneReader, RewardSound::audioFile ("milestone.wav")))
        milestonePlayer->setPosition (0.0);
}

MileStonePopup::~MileStonePopup()
{
    milestonePlayer->stop();

    // Out of the mixer before the player goes: the audio thread must not read it freed.
    if (owner != nullptr)
    {
        owner->getMixer().removeInputSource (milestonePlayer.get());
        owner->setHeaderStatusVisible (true);
    }

    milestonePlayer->setSource (nullptr);
    milestonePlayer = nullptr;
    milestoneReader = nullptr;
}

int MileStonePopup::badgeSize (float uiScale, double displayScale)
{
    const auto box = 110.0f * uiScale;

    if (displayScale == 1.0 && box <= 165.0f)  return 165;
    if (displayScale == 1.0 && box <= 220.0f)  return 220;
    return 440;
}

juce::Array<MileStonePopup::Confetto> MileStonePopup::confetti (int milestone)
{
    if (milestone == 2)  return juce::Array<Confetto> (apprentice, (int) std::size (apprentice));
    if (milestone == 3)  return juce::Array<Confetto> (artisan, (int) std::size (artisan));
    return juce::Array<Confetto> (alchemist, (int) std::size (alchemist));
}

juce::String MileStonePopup::title (int milestone)
{
    return juce::translate (milestone == 2 ? "Synth Apprentice!" : milestone == 3 ? "Patch Artisan!" : "Sonic Alchemist!");
}

juce::StringArray MileStonePopup::closingLines (const juce::String& text)
{
    auto copy = text;
    const auto split = juce::jlimit (0, text.length(), breakLineAtSpace (copy, text.length() / 2));
    return { text.substring (0, split), text.substring (split) };
}

void MileStonePopup::resized()
{
    const auto s = ShellGlobals::uiScale;
    continueButton->setBounds ((int) (((float) getWidth() - 256.0f * s) / 2.0f), (int) (401.0f * s), (int) (256.0f * s), (int) (48.0f * s));
    continueButton->font = buttonFont;
    continueButton->fontHeight = 16.0f;
    continueButton->textX = 27.0f * s;
    continueButton->lineThickness = 1.65f;
    continueButton->setIconMargins (19.0f, 19.0f, 210.0f, 14.0f);
}

void MileStonePopup::paint (juce::Graphics& g)
{
    if (! soundStarted)
    {
        soundStarted = true;
        milestonePlayer->start();
    }

    const auto s = ShellGlobals::uiScale;
    const auto width = (float) getWidth();
    g.fillAll (juce::Colours::black);

    const auto x0 = (width - 320.0f * s) / 2.0f, y0 = 35.0f * s;
    g.setColour (juce::Colour (0xff66bad9));
    g.fillRoundedRectangle (x0, y0, 320.0f * s, 456.0f * s, 32.0f * s);
    g.setColour (juce::Colour (0xff242f33));
    g.fillRoundedRectangle (x0 + 0.5f * s, y0 + 0.5f * s, 319.0f * s, 455.0f * s, 32.0f * s);

    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto badge = Pictures::milestoneBadge (milestoneNumber, badgeSize (s, display != nullptr ? display->scale : 1.0));
    g.drawImage (badge, { (width - 110.0f * s) / 2.0f, 118.0f * s, 110.0f * s, 110.0f * s },
                 juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);

    const auto pieces = confetti (milestoneNumber);

    for (int i = 0; i < pieces.size(); ++i)
    {
        const auto& piece = pieces.getReference (i);
        const juce::Point<float> centre (x0 + piece.x * s, y0 + piece.y * s);
        const bool gold = i % 2 == 0;

        juce::Path star;
        star.addStar (centre, 5, 6.0f * s, 3.0f * s, 0.65f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (gold ? 0xfffbc489 : 0xffa6e7ff), centre,
                                                 juce::Colour (gold ? 0xffd9a266 : 0xff69bede), centre, true));
        g.setOpacity (piece.percent / 100.0f);
        g.fillPath (star);
    }

    g.setOpacity (1.0f);
    const auto textX = (width - 260.0f * s) / 2.0f;
    auto line = [&] (const juce::String& text, juce::Colour colour, float height, float y, float boxHeight)
    {
        g.setColour (colour);
        g.setFont (medium (height * s));
        g.drawText (text, juce::Rectangle<float> (textX, y * s, 260.0f * s, boxHeight * s), juce::Justification::centred, true);
    };

    line (juce::translate ("Great job! You are officially a"), juce::Colours::white, 18.75f, 277.0f, 23.0f);
    line (title (milestoneNumber), juce::Colour (0xffd9a266), 18.75f, 299.0f, 23.0f);

    const auto closing = closingLines (juce::translate ("Keep up the hard work and keep strengthening that ear"));
    line (closing[0], juce::Colour (0xffb9b9b9), 15.0f, 339.0f, 18.0f);
    line (closing[1], juce::Colour (0xffb9b9b9), 15.0f, 357.0f, 18.0f);
}

void MileStonePopup::buttonClicked (juce::Button* button)
{
    if (button != continueButton.get())
        return;

    setVisible (false);

    if (milestonePlayer->isPlaying())
        milestonePlayer->stop();

    if (owner != nullptr)
    {
        owner->setHeaderStatusVisible (true);

        if (milestoneNumber == 4)
            owner->finishedCertificate();
    }
}
