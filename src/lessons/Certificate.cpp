#include "lessons/Certificate.h"
#include "controls/Fonts.h"
#include "controls/ShellGlobals.h"
#include "lessons/RewardSound.h"
#include "resources/Pictures.h"
#include "users/MilestoneDates.h"
#include "users/UserStats.h"

namespace
{
    const juce::Colour captionGrey { 0xffa4a8ab }, ground { 0xff336478 };

    juce::Font styled (const char* style, float height)
    {
        return getStyleTypeface (style, true).withHeight (height);
    }

    double primaryDisplayScale()
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        return display != nullptr ? display->scale : 1.0;
    }
}

//==============================================================================
CertificateGraphic::CertificateGraphic (const juce::String& date)
    : largeArt (Pictures::certificateArt (1171)),
      mediumArt (Pictures::certificateArt (976)),
      smallArt (Pictures::certificateArt (732)),
      dateText (date)
{
}

int CertificateGraphic::artWidthFor (int componentWidth, float s, double displayScale)
{
    const auto needed = (float) componentWidth + 280.0f * s;

    if (displayScale == 1.0)
    {
        if ((float) 732 >= needed)  return 732;
        if ((float) 976 >= needed)  return 976;
    }

    return 1171;
}

void CertificateGraphic::paint (juce::Graphics& g)
{
    const auto s = ShellGlobals::uiScale;
    const auto width = (float) getWidth(), height = (float) getHeight();
    g.fillAll (ground);

    const auto chosenWidth = artWidthFor (getWidth(), s, primaryDisplayScale());
    const auto& art = chosenWidth == 732 ? smallArt : chosenWidth == 976 ? mediumArt : largeArt;
    const auto aspect = (float) largeArt.getHeight() / (float) largeArt.getWidth();
    const auto placement = juce::RectanglePlacement::onlyReduceInSize;

    for (auto y : { 75.0f, -5.0f, -85.0f, -165.0f })
        g.drawImage (art, { -140.0f * s, y * s, width + 280.0f * s, (width + 125.0f * s) * aspect }, placement);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xaa336478), 0.0f, 0.0f, ground, 0.0f, 0.9f * height, false));
    g.fillAll();
    g.drawImage (art, { -60.0f * s, -10.0f * s, width + 120.0f * s, (width + 60.0f * s) * aspect }, placement);

    const auto lines = MilestoneDates::certificateLines (dateText);

    if (lines.isEmpty())
        return;

    g.setColour (captionGrey);
    g.setFont (styled ("roman", 21.0f * s));
    g.drawText (lines[0], juce::Rectangle<float> (0.0f, 0.87f * height, width, 21.0f * s), juce::Justification::centred, true);

    if (lines.size() > 1)
    {
        g.setFont (styled ("roman", 15.0f * s));
        g.drawText (lines[1], juce::Rectangle<float> (0.0f, 0.87f * height + 23.0f * s, width, 15.0f * s), juce::Justification::centred, true);
    }
}

//==============================================================================
Certificate::Certificate (RewardsHost* topToKeep)
    : juce::Component ("Certificate"),
      top (topToKeep),
      signature (Pictures::signaturePlaceholder())
{
}

Certificate::~Certificate()
{
    if (sound == nullptr)
        return;

    sound->stop();

    // The audio thread reads the mixer's inputs: take the player out before it goes.
    if (top != nullptr)
        top->getMixer().removeInputSource (sound.get());

    sound->setSource (nullptr);
}

void Certificate::playSound()
{
    if (sound == nullptr)
    {
        sound = std::make_unique<SoundPlayer>();

        if (top != nullptr)
            top->getMixer().addInputSource (sound.get(), false);
    }

    RewardSound::load (*sound, soundReader, RewardSound::audioFile ("certificate.wav"));

    if (sound->getLengthInSeconds() > 0.0)
        sound->setPosition (0.0);

    sound->start();
}

void Certificate::resized()
{
    if (graphic != nullptr)
        graphic->setBounds (0, 0, (int) ((float) getWidth() * 0.41f), getHeight());
}

void Certificate::paint (juce::Graphics& g)
{
    const auto s = ShellGlobals::uiScale;
    const auto W = (float) getWidth(), L = W * 0.41f, R = W - L;

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff495156), 0.0f, 0.0f, juce::Colour (0xff3c4348), 0.0f, 0.9f * (float) getHeight(), false));
    g.fillAll();

    auto text = [&] (const juce::String& line, const char* style, float height, float y, float boxHeight, juce::Colour colour, bool goldFill)
    {
        const juce::Rectangle<float> box (L, y * s, R, boxHeight * s);

        if (goldFill)
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe6c54e), 0.0f, box.getY(), juce::Colour (0xffa3851a), 0.0f, box.getBottom(), false));
        else
            g.setColour (colour);

        g.setFont (styled (style, height * s));
        g.drawText (line, box, juce::Justification::centred, true);
    };

    const auto userName = currentUserStats != nullptr ? currentUserStats->userName : juce::String();

    text (juce::translate ("CERTIFICATE"), "roman", 60.0f, 86.0f, 60.0f, {}, true);
    text (juce::translate ("OF COMPLETION"), "roman", 29.0f, 146.0f, 29.0f, {}, true);
    text (juce::translate ("This certificate is awarded to"), "roman", 21.5f, 210.0f, 21.5f, captionGrey, false);
    text (userName, "bold", 37.5f, 240.0f, 50.0f, juce::Colours::white, false);
    text (juce::translate ("For succesfully completing"), "roman", 21.5f, 312.0f, 21.5f, captionGrey, false);
    text ("Kelvora", "roman", 40.0f, 348.0f, 40.0f, juce::Colours::white, false);
    text ("Arlen Vosk", "roman", 21.5f, 480.0f, 21.5f, captionGrey, false);
    text (juce::translate ("Founder"), "roman", 15.0f, 503.0f, 15.0f, captionGrey, false);

    const auto signatureWidth = 0.4f * R;
    const auto signatureHeight = (float) signature.getHeight() * signatureWidth / (float) signature.getWidth();
    g.drawImage (signature, { L + 0.3f * R, 415.0f * s, signatureWidth, signatureHeight }, juce::RectanglePlacement::onlyReduceInSize);
}

//==============================================================================
CertificateWindow::CertificateWindow (RewardsHost* topToKeep, const juce::String& dateText)
    : juce::Component (juce::translate ("Certificate")),
      top (topToKeep)
{
    certificate = std::make_unique<Certificate> (top);
    certificate->graphic = std::make_unique<CertificateGraphic> (dateText);
    certificate->addAndMakeVisible (*certificate->graphic);
    addAndMakeVisible (*certificate);

    closeButton = std::make_unique<ButtonKelvora> ("closeButton", 5, this, juce::String(), juce::Justification::centredLeft,
                                                   juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da));
    closeButton->addListener (this);
    closeButton->shape.setAll (14);   // a cross
    closeButton->setIconMargins (15.0f, 15.0f, 0.0f, 0.0f);
    closeButton->setBackgroundColours (juce::Colour (0xffabafb1), juce::Colours::white);
    addAndMakeVisible (*closeButton);

    messageButton = std::make_unique<ButtonKelvora> ("arlenMessageButton", 4, this, "Message from Arlen", juce::Justification::centred,
                                                     juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da));
    messageButton->addListener (this);
    messageButton->setHighlighted (true);
    messageButton->font = styled ("bold", 18.0f);
    messageButton->fontHeight = 18.0f;
    messageButton->setMouseClickGrabsKeyboardFocus (false);
    addChildComponent (*messageButton);
}

CertificateWindow::~CertificateWindow() = default;

void CertificateWindow::resized()
{
    const auto s = ShellGlobals::uiScale;
    const auto width = (float) getWidth();
    certificate->setBounds (getLocalBounds());
    closeButton->setBounds ((int) (width - 42.0f * s), (int) (29.0f * s), (int) (16.0f * s), (int) (16.0f * s));
    messageButton->setBounds ((int) (width * 0.705f - 100.0f * s), (int) (550.0f * s), (int) (200.0f * s), (int) (44.0f * s));
}

void CertificateWindow::buttonClicked (juce::Button* button)
{
    setVisible (false);

    if (onClose != nullptr)
        onClose (button == messageButton.get());
}
