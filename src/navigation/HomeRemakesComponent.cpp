#include "navigation/HomeRemakesComponent.h"
#include "controls/Fonts.h"
#include "controls/ShellGlobals.h"
#include "resources/Pictures.h"

namespace
{
    juce::Font styled (const char* style, float height)
    {
        return getStyleTypeface (style, true).withHeight (height);
    }

    juce::Rectangle<int> whole (float x, float y, float w, float h)
    {
        return { (int) x, (int) y, (int) w, (int) h };
    }

    const juce::String pitchText ("Master the fundamentals you need to create the sounds\nyou love with Kelvora's Orlimar. These core lessons\n"
                                  "equip you with the knowledge and ear to make the synth\npatches that you want to make.");
    const juce::String productSpan (" Kelvora's Orlimar");
    constexpr int productSpanStart = 67;
}

HomeRemakesComponent::HomeRemakesComponent (ModuleOwner* ownerToKeep, HomeHost* hostToKeep, HomeComponent* homeToKeep)
    : HomeSubComponent (ownerToKeep, hostToKeep, homeToKeep),
      remakesPicture (Pictures::remakesList())
{
    orlimarButton = std::make_unique<ButtonKelvora> ("orlimarButton", 4, this, juce::translate ("Launch The Orlimar"),
                                                     juce::Justification::centred,
                                                     juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da));
    orlimarButton->font = styled ("bold", 19.0f);
    orlimarButton->fontHeight = 19.0f;
    orlimarButton->addListener (this);
    orlimarButton->setMouseClickGrabsKeyboardFocus (false);
    addAndMakeVisible (*orlimarButton);
}

HomeRemakesComponent::~HomeRemakesComponent() = default;

float HomeRemakesComponent::leftColumn (float m, float s)
{
    const auto cx = 46.0f * s;
    return m < cx ? cx - 10.0f * s : m;
}

float HomeRemakesComponent::rightColumn (float m, float s)
{
    const auto e = m < 46.0f * s ? 36.0f * s - m : 0.0f;
    return 340.0f * s + m - e;
}

juce::AttributedString HomeRemakesComponent::pitch (const juce::String& text, float s)
{
    const auto light = styled ("light", 14.0f * s).withExtraKerningFactor (0.05f);
    const auto bold = styled ("bold", 14.0f * s).withExtraKerningFactor (0.05f);

    // A shorter translation must not make the span run past its end.
    const auto start = juce::jmin (productSpanStart, text.length());
    const auto end = juce::jmin (productSpanStart + productSpan.length(), text.length());

    juce::AttributedString attributed;
    attributed.append (text.substring (0, start), light, juce::Colours::white);
    attributed.append (text.substring (start, end), bold, juce::Colours::white);
    attributed.append (text.substring (end), light, juce::Colours::white);
    attributed.setJustification (juce::Justification::topLeft);
    attributed.setLineSpacing (2.0f);
    attributed.setWordWrap (juce::AttributedString::none);
    return attributed;
}

void HomeRemakesComponent::buttonClicked (juce::Button* button)
{
    if (button == orlimarButton.get() && owner != nullptr)
        owner->selectLessonPack ("The Orlimar");
}

void HomeRemakesComponent::showHint (const juce::String&, int)
{
    if (isEnabled())
        resized();
}

void HomeRemakesComponent::hideHint (const juce::String&)
{
    resized();
}

void HomeRemakesComponent::resized()
{
    if (home != nullptr)
        home->updateContentOrigin();

    const auto s = ShellGlobals::uiScale;
    const auto xR = rightColumn ((float) ShellGlobals::synthAreaMargin, s);
    orlimarButton->setBounds (whole (xR, 358.0f * s, 194.0f * s, 40.0f * s));
}

void HomeRemakesComponent::paint (juce::Graphics& g)
{
    const auto s = ShellGlobals::uiScale;
    const auto m = (float) ShellGlobals::synthAreaMargin;
    const auto cy = home != nullptr ? home->contentY : 0.0f;
    const auto xL = leftColumn (m, s), xR = rightColumn (m, s);
    const auto height = (float) getHeight();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff495156), 0.0f, 142.0f * s,
                                             juce::Colour (0xff3c4348), 0.0f, height - 142.0f * s, false));
    g.fillRect (0.0f, 142.0f * s, (float) getWidth(), juce::jmax (0.0f, height - 142.0f * s));

    auto line = [&g] (const juce::String& text, juce::Colour colour, const juce::Font& font, juce::Rectangle<int> area)
    {
        g.setColour (colour);
        g.setFont (font);
        g.drawText (text, area, juce::Justification::centredLeft, true);
    };

    line (juce::translate ("Remake Iconic Synth Sounds"), juce::Colours::white, styled ("bold", 24.0f * s), whole (xL, 25.0f * s + cy, 600.0f * s, 50.0f * s));
    line (juce::translate ("<- Choose a Remake from the Table Of Contents"), juce::Colour (0xff38bbe4), styled ("bold", 16.0f * s),
          whole (xL, 67.0f * s + cy, 600.0f * s, 30.0f * s));

    const auto picture = whole (xL, 170.0f * s + cy, 230.0f * s, 411.0f * s);
    juce::DropShadow (juce::Colour (0x80000000), (int) (10.0f * s), { (int) (4.0f * s), (int) (4.0f * s) }).drawForRectangle (g, picture);
    g.drawImage (remakesPicture, picture.toFloat(), juce::RectanglePlacement::fillDestination);

    line (juce::translate ("Build the Skills to Tackle"), juce::Colours::white, styled ("bold", 24.0f * s), whole (xR, 164.0f * s + cy, 300.0f * s, 50.0f * s));
    line (juce::translate ("Iconic Remakes"), juce::Colours::white, styled ("bold", 24.0f * s), whole (xR, 200.0f * s + cy, 300.0f * s, 50.0f * s));

    pitch (juce::translate (pitchText), s).draw (g, whole (xR, 260.0f * s + cy, 340.0f * s, 140.0f * s).toFloat());
}
