// The challenge screen's furniture: its buttons and guides, the background and the layout.
#include "challenge/ChallengeComponent.h"
#include "challenge/ChallengeIcons.h"
#include "controls/Fonts.h"
#include "controls/ShellGlobals.h"
#include "users/TranslationUtility.h"
#include "users/UserStats.h"

namespace
{
    using Icon = ChallengeIcons::Icon;

    const juce::Colour white (0xffffffff), dark (0xff2e3337);

    void setIcons (ButtonKelvora& button, Icon normal, juce::Colour normalInk, Icon active, juce::Colour activeInk, float size)
    {
        const auto first = ChallengeIcons::svg (normal, normalInk).toStdString();
        const auto second = ChallengeIcons::svg (active, activeInk).toStdString();
        button.setIconData (first.data(), (int) first.size(), second.data(), (int) second.size());
        button.iconWidth = button.iconHeight = size;
        button.iconJustificationX = button.iconJustificationY = juce::Justification::centred;
    }

    void setIcon (ButtonKelvora& button, Icon icon, float size)
    {
        const auto data = ChallengeIcons::svg (icon, white).toStdString();
        button.setIconData (data.data(), (int) data.size(), nullptr, 0);
        button.iconWidth = button.iconHeight = size;
        button.iconJustificationX = button.iconJustificationY = juce::Justification::centred;
    }

    struct GuideSpec
    {
        const char* name;
        juce::String text;
        const char* arrow;
        int delayMs;
    };
}

void ChallengeComponent::buildButtons()
{
    auto make = [this] (const char* name, juce::uint32 normal, juce::uint32 hover)
    {
        auto button = std::make_unique<ButtonKelvora> (name, 4, this, juce::String(), juce::Justification::centred,
                                                       juce::Colour (normal), juce::Colour (hover));
        button->setBackgroundColours (juce::Colour (normal), juce::Colour (hover));
        button->addListener (this);
        button->setWantsKeyboardFocus (false);
        button->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (*button);
        return button;
    };

    playButton = make ("playButton", 0xff66bad9, 0xffd4d9da);
    setIcons (*playButton, Icon::play, white, Icon::stop, white, 13.0f);
    playButton->setToggleMode (false);
    playButton->setTooltip (TRANS ("Play/Stop the synth") + TRANS (" (Space bar)"));

    hintButton = make ("hintButton", 0x0dffffff, 0xffd4d9da);
    setIcon (*hintButton, Icon::question, 13.0f);
    hintButton->setClickingTogglesState (true);
    hintButton->setVisible (false);
    hintButton->setTooltip (TRANS ("Get a hint. See which controls are currently wrong."));

    favButton = make ("favButton", 0x0dffffff, 0xff1b2326);
    setIcon (*favButton, Icon::heart, 14.0f);
    favButton->setTooltip (TRANS ("Save the current sound as a preset for later"));
    fullAlphaButtons.push_back (favButton.get());

    tryAgainButton = make ("tryAgainButton", 0x0dffffff, 0xffd4d9da);
    setIcon (*tryAgainButton, Icon::backArrow, 14.0f);
    tryAgainButton->setVisible (false);
    tryAgainButton->setTooltip (TRANS ("Try this patch again"));

    nextButton = make ("nextButton", 0xff7ab9d6, 0xffffffff);
    mainButtonFont = getStyleTypeface ("bold", true);
    nextButton->font = mainButtonFont;
    nextButton->fontHeight = 12.9f;
    nextButton->setHighlighted (true);
    nextButton->text = { TRANS ("Start"), {}, TRANS ("Start") };

    eraseButton = make ("eraseButton", 0x0dffffff, 0xffd4d9da);
    setIcon (*eraseButton, Icon::eraser, 14.0f);
    eraseButton->setTooltip (TRANS ("Reset the synth to a plain saw sound"));

    myPatchButton = make ("myPatchButton", 0x0dffffff, 0xffd4d9da);
    setIcons (*myPatchButton, Icon::visiblePatch, white, Icon::visiblePatch, dark, 16.0f);
    myPatchButton->setToggleMode (false);
    myPatchButton->setTooltip (TRANS ("Switch to the visible patch") + TRANS (" (X key)"));

    hiddenPatchButton = make ("hiddenPatchButton", 0x0dffffff, 0xffd4d9da);
    setIcons (*hiddenPatchButton, Icon::hiddenPatch, white, Icon::hiddenPatch, dark, 16.0f);
    hiddenPatchButton->setToggleMode (false);
    hiddenPatchButton->setTooltip (TRANS ("Switch to the hidden patch") + TRANS (" (X key)"));

    myPatchButton->partner = hiddenPatchButton.get();
    hiddenPatchButton->partner = myPatchButton.get();

    autoPlayButton = make ("autoPlayBack", 0x0dffffff, 0xffd4d9da);
    setIcons (*autoPlayButton, Icon::autoPlay, white, Icon::autoPlay, dark, 18.0f);
    autoPlayButton->setToggleMode (autoPlay);
    autoPlayButton->setTooltip (TRANS ("Reset auto play"));

    metroButton = make ("metroButton", 0x0dffffff, 0xffd4d9da);
    setIcons (*metroButton, Icon::metronome, white, Icon::metronome, dark, 14.0f);
    metroButton->setToggleMode (false);
    metroButton->setTooltip (TRANS ("Enable/Disable the metronome during playback"));

    loopButton = make ("loopButton", 0x0dffffff, 0xff1b2326);
    setIcons (*loopButton, Icon::loop, white, Icon::loop, dark, 14.0f);
    loopButton->setToggleMode (false);
    loopButton->setTooltip (TRANS ("Enable/Disable playback looping"));

    for (auto* inactive : { hintButton.get(), nextButton.get(), myPatchButton.get(), hiddenPatchButton.get() })
        setButtonActive (*inactive, false);
}

void ChallengeComponent::buildGuides()
{
    const GuideSpec specs[] = {
        { "challengeStart",        TRANS ("When you're ready, start the Challenge."), "down", 500 },
        { "challengeHiddenListen", TRANS ("Listen to the hidden patch."), "none", 1000 },
        { "challengeHiddenSwitch", TRANS ("Then switch over to the visible patch."), "down", 3000 },
        { "challengeShownFill",    TRANS ("Use your ear to program the visible patch to match the hidden patch."), "none", 1000 },
        { "challengeShownSwitch",  TRANS ("Switch between patches as much as needed (X key)"), "none", 3000 },
        { "challengeSubmit",       TRANS ("Submit when you're ready."), "down", 5000 },
        { "challengeHint",         TRANS ("Need a hint? See which controls are currently wrong."), "right", 7000 },
        { "green",                 TRANS ("GREEN controls = Correct"), "none", 1000 },
        { "red",                   TRANS ("RED controls = Incorrect"), "none", 3000 },
        { "score",                 TRANS ("Check your score at the top right. 3 blue stars is a perfect match."), "none", 5000 },
        { "challengeNext",         TRANS ("When you're ready, go on to the next patch."), "down", 8000 },
        { "challengeFinish",       TRANS ("When you're ready, finish the challenge."), "down", 8000 },
        { "randomizerFirst",       TRANS ("Welcome to the Randomizer! It works like a regular Challenge, except Kelvora will "
                                          "randomly generate new patches for you to match. Do as many as you want. Enjoy "
                                          "infinite practice!"), "none", 1000 },
        { "randomizerStart",       TRANS ("When you're ready, start the Challenge."), "down", 5000 },
        { "bonusFirst",            TRANS ("Welcome to the Bonus Round! Enjoy a few more patches to get some extra practice."), "none", 1000 },
        { "bonusStart",            TRANS ("When you're ready, start the Challenge."), "down", 3000 },
        { "orlimarPromo",          TRANS ("Need some guidance? Kelvora's 'Orlimar' lessons can help you build the skills you "
                                          "need to conquer challenges like this. At the end of this challenge, select 'Try The "
                                          "Orlimar' to get started!"), "none", 10000 },
        { "randomizerPlayback",    TRANS ("The Randomizer won't automatically play the patch like a regular Challenge. So play "
                                          "the patch with either your MIDI keyboard or QWERTY keyboard."), "none", 1000 },
        { "noWrongSettings",       TRANS ("No wrong settings found."), "none", 0 },
    };

    for (const auto& spec : specs)
    {
        guides.push_back (std::make_unique<HintComponent> (spec.name, spec.text, spec.arrow, spec.delayMs));
        auto& guide = *guides.back();
        guide.setVisible (false);

        // Their numbers are waits: a group of guides comes up one after another.
        guide.comesUpAfterDelay = true;

        // A guide the learner has seen stays out of the screen for good.
        if (currentUserStats == nullptr || ! currentUserStats->wasHintShown (guide.getName()))
            addChildComponent (guide);
    }
}

//==============================================================================
void ChallengeComponent::paint (juce::Graphics& g)
{
    const auto s = ShellGlobals::uiScale;
    const auto P = ShellGlobals::synthAreaMargin;
    const auto host = synthHost->getBounds();
    const auto width = (float) getWidth(), height = (float) getHeight();
    const auto hx = (float) host.getX(), hy = (float) host.getY(), hw = (float) host.getWidth(), hh = (float) host.getHeight();

    g.setColour (juce::Colour (0xff282c2f));
    g.fillRect (juce::Rectangle<float> (0.0f, hy + hh, width, height - (hy + hh)));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3b4248), 0.0f, hy, juce::Colour (0xff282c2f), 0.0f, hy + hh, false));
    g.fillRect (juce::Rectangle<float> (0.0f, hy, width, hh));

    g.setColour (juce::Colour (0xff343c41));

    if (P > 0)
        g.fillRect (juce::Rectangle<float> (hx + hw, hy - s, s, hh + s));

    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, s, height));
    g.fillRect (juce::Rectangle<float> ((float) P, hy + hh - s, hw, s));
}

void ChallengeComponent::resized()
{
    if (! fileLoaded)
        return;

    const auto S = ShellGlobals::uiScale;
    const auto P = (float) ShellGlobals::synthAreaMargin;
    const auto W = getWidth(), H = getHeight();
    const auto B = 32.0f * S;
    const auto m = P < 10.0f * S ? 10.0f * S - P : 0.0f;
    const auto y = 505.0f * S;

    auto place = [] (juce::Component& c, float x, float top, float w, float h)
    {
        c.setBounds ((int) x, (int) top, (int) w, (int) h);
    };

    auto isChild = [this] (const juce::String& name)
    {
        auto* guide = findGuide (name);
        return guide != nullptr && guide->getParentComponent() == this;
    };

    auto placeGuide = [&] (const juce::String& name, const juce::String& arrow, float x, float top, float w, float h)
    {
        if (! isChild (name))
            return;

        auto* guide = findGuide (name);

        if (arrow.isEmpty())
            guide->placeAt (x, top, w, h);
        else
            guide->placeAtWithArrow (arrow, x, top, w, h);
    };

    place (*synthHost, P, S, 672.0f * S, 493.0f * S);
    place (*hiddenPatchCover, P, S, 672.0f * S, 423.0f * S);
    place (*loadCover, P, S, 672.0f * S, 493.0f * S);

    const auto host = synthHost->getBounds().toFloat();
    const auto hx = host.getX(), hy = host.getY(), hw = host.getWidth(), hh = host.getHeight();

    if (isChild ("green"))
    {
        placeGuide ("green", "right", hx + hw - 200.0f * S, 20.0f * S, 180.0f * S, 30.0f * S);
        placeGuide ("red", "right", hx + hw - 200.0f * S, 60.0f * S, 180.0f * S, 30.0f * S);
        placeGuide ("score", "right", hx + hw - 200.0f * S, 100.0f * S, 180.0f * S, 60.0f * S);
    }

    // Left group: reset and favourite, then the two patch buttons.
    const auto eraseX = juce::jmax (10.0f * S, P);
    place (*eraseButton, eraseX, y, B, B);
    place (*favButton, (float) eraseButton->getX() + 42.0f * S, y, B, B);
    const auto t = P + 130.0f * S + m / 2.0f;
    place (*myPatchButton, t, y, 56.0f * S, B);
    place (*hiddenPatchButton, t + 66.0f * S, y, 56.0f * S, B);

    if (isChild ("challengeHiddenListen"))
    {
        placeGuide ("challengeHiddenListen", "down", t - 20.0f * S, 360.0f * S, 96.0f * S, 60.0f * S);
        placeGuide ("challengeHiddenSwitch", {}, t - 20.0f * S, 425.0f * S, 96.0f * S, 80.0f * S);
    }

    if (isChild ("challengeShownFill"))
    {
        placeGuide ("challengeShownFill", "down", t, 350.0f * S, 122.0f * S, 80.0f * S);
        placeGuide ("challengeShownSwitch", "down", t, 435.0f * S, 122.0f * S, 60.0f * S);
    }

    // Centre group: play with auto-play on its left, loop and metronome on its right.
    const auto u = (float) (int) (((float) W - 56.0f * S + 90.0f * S) / 2.0f);
    place (*playButton, u, y, 56.0f * S, B);
    place (*autoPlayButton, u - 42.0f * S, y, B, B);
    place (*loopButton, u + 66.0f * S, y, B, B);
    place (*metroButton, (float) loopButton->getX() + 42.0f * S, y, B, B);

    // The main button at the synth area's right edge, its guides centred over it.
    const auto X = P + 587.0f * S - m;
    place (*nextButton, X, y, 85.0f * S, B);

    const auto g = (getCurrentLanguage() == "German" ? 95.0f : 85.0f) * S;
    const auto gx = X + 42.5f * S - g / 2.0f;

    for (auto* name : { "challengeStart", "randomizerStart", "bonusStart", "challengeSubmit" })
        placeGuide (name, {}, gx, 425.0f * S, g, 80.0f * S);

    for (auto* name : { "challengeNext", "challengeFinish" })
        placeGuide (name, {}, gx, 405.0f * S, g, 100.0f * S);

    const struct { const char* name; float w, h; } centred[] = {
        { "randomizerFirst", 180.0f, 120.0f }, { "orlimarPromo", 200.0f, 140.0f },
        { "randomizerPlayback", 180.0f, 110.0f }, { "bonusFirst", 180.0f, 80.0f } };

    for (const auto& c : centred)
        placeGuide (c.name, {}, hx + hw / 2.0f - c.w * S / 2.0f, hy + hh / 2.0f - c.h * S / 2.0f, c.w * S, c.h * S);

    // Right group: retry and hint share one place left of the main button.
    const auto R = (float) nextButton->getX() - 42.0f * S;
    placeGuide ("challengeHint", {}, R - 200.0f * S, 500.0f * S, 200.0f * S, 40.0f * S);
    placeGuide ("noWrongSettings", {}, R - 50.0f * S, 425.0f * S, 100.0f * S + g, 40.0f * S);
    place (*tryAgainButton, R, y, B, B);
    place (*hintButton, R, y, B, B);

    stepBlocker->setBounds (0, 0, W, H);
}
