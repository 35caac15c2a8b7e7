// The computer keys belong to the on-screen keyboard: clicking a control must not take
// them, and even when some other control holds the focus the note keys still play.
// Real key events are injected into the test display, so these tests need its focus.
#include "controls/ControllerComponent.h"
#include "controls/FixedSlider.h"
#include "controls/MyButton.h"
#include "controls/MyComboBox.h"
#include "controls/SynthLookAndFeel.h"
#include "controls/PeerInput.h"

#include <gtest/gtest.h>

namespace
{
    /** A synth screen in small: the controller strip, a knob, a combo box, a toggle, a
        focus-taking button and a text field, in one window. */
    struct Screen : juce::Component
    {
        Screen()
        {
            knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
            knob.setRange (0.0, 1.0);
            box.addItemWithState ("LOW PASS", 1);
            box.addItemWithState ("HIGH PASS", 3);
            box.setSelectedId (1, juce::dontSendNotification);
            toggle.setClickingTogglesState (true);

            for (auto* c : std::initializer_list<juce::Component*> { &strip, &knob, &box, &toggle, &plainButton, &field })
                addAndMakeVisible (c);

            setLookAndFeel (&lookAndFeel);
            strip.setBounds (0, 100, 680, 70);
            knob.setBounds (10, 10, 50, 50);
            box.setBounds (80, 20, 80, 18);
            toggle.setBounds (180, 20, 20, 20);
            plainButton.setBounds (220, 20, 80, 24);
            field.setBounds (320, 20, 120, 24);
        }

        ~Screen() override  { setLookAndFeel (nullptr); }

        bool noteOn (int note) const  { return state.isNoteOnForChannels (0xffff, note); }

        SynthLookAndFeel lookAndFeel;
        juce::MidiKeyboardState state;
        ControllerComponent strip { nullptr, state };
        FixedSlider knob { "cutoff", { 0.0f, 0.5f, 1.0f } };
        MyComboBox box { "filterType" };
        MyButton toggle { "sync" };
        juce::TextButton plainButton { "Next" };
        juce::TextEditor field { "presetName" };
    };

    class KeyboardFocus : public ::testing::Test
    {
    protected:
        /** Runs the body with the window focused, again if another test's window took the
            focus meanwhile, then checks what the body returns; skips the test when the
            display never let the window keep the focus. */
        template <typename Body>
        void whileFocused (Body&& body)
        {
            // Other tests' windows on the shared display take the focus now and then: try for a while.
            for (int attempt = 0; attempt < 20; ++attempt)
            {
                if (attempt > 0)
                    Mouse::settle (juce::Random::getSystemRandom().nextInt ({ 100, 400 }));

                if (! window.takeFocus())
                    continue;

                focusLost = false;
                const auto check = body();

                if (! focusLost && screen.getPeer()->isFocused())
                {
                    check();
                    return;
                }
            }

            GTEST_SKIP() << "the test display never let the window keep the keyboard focus";
        }

        /** Presses only go out while this window holds the focus, so no other test's
            window is typed into; releases always do, so no key stays down. */
        void setKey (char character, bool down)
        {
            if (down && ! screen.getPeer()->isFocused())
            {
                focusLost = true;
                return;
            }

            keys.set (character, down);
        }

        Screen screen;
        PeerInput::Window window { screen, { 30, 30, 700, 180 } };
        PeerInput::Keys keys;
        bool focusLost = false;
    };
}

TEST_F (KeyboardFocus, ClickingSynthControlsLeavesTheKeysWithTheKeyboard)
{
    whileFocused ([&]
    {
        screen.strip.keyboard.grabKeyboardFocus();
        const bool focusedFirst = screen.strip.keyboard.hasKeyboardFocus (false);

        PeerInput::click (screen.knob);
        const bool afterKnob = screen.strip.keyboard.hasKeyboardFocus (false);

        PeerInput::click (screen.box);
        juce::PopupMenu::dismissAllActiveMenus();
        Mouse::settle (30);
        const bool afterBox = screen.strip.keyboard.hasKeyboardFocus (false);

        PeerInput::click (screen.toggle);
        const bool afterToggle = screen.strip.keyboard.hasKeyboardFocus (false);

        return [=]
        {
            ASSERT_TRUE (focusedFirst);
            EXPECT_TRUE (afterKnob);
            EXPECT_TRUE (afterBox);
            EXPECT_TRUE (afterToggle);
        };
    });

    EXPECT_TRUE (IsSkipped() || screen.toggle.getToggleState());
}

// One test for every injected key: key events go to whichever window holds the display's
// focus, so two tests injecting keys at once would type into each other's windows.
TEST_F (KeyboardFocus, ComputerKeysPlayAndBendFromAnyControlButNotWhileTyping)
{
    if (! keys.available())
        GTEST_SKIP() << "no XTest on this display";

    whileFocused ([&]
    {
        // A clean start for every attempt.
        for (char key : { 'a', 's', '[', ']', '4', '5' })
            setKey (key, false);

        screen.field.clear();
        screen.state.allNotesOff (0);
        screen.strip.nudgeWheel ("pbSlider", "center");

        // Octave 5: "a" is note 60.
        screen.strip.keyPressed (juce::KeyPress ('5', {}, '5'));

        screen.plainButton.grabKeyboardFocus();
        const bool buttonFocused = screen.plainButton.hasKeyboardFocus (false);
        setKey ('a', true);
        const bool playedWithButtonFocused = screen.noteOn (60);
        setKey ('a', false);
        const bool releasedWithButtonFocused = ! screen.noteOn (60);

        screen.field.grabKeyboardFocus();
        setKey ('a', true);
        const bool playedWhileTyping = screen.noteOn (60);
        setKey ('a', false);
        const auto typed = screen.field.getText();

        screen.strip.keyboard.grabKeyboardFocus();
        setKey ('s', true);
        const bool playedWithKeyboardFocused = screen.noteOn (62);
        setKey ('s', false);

        // The strip's keys work from another control too; "[" held keeps the bend.
        screen.plainButton.grabKeyboardFocus();
        std::vector<double> bends;

        for (auto [key, down] : { std::pair { ']', true }, { '[', true }, { ']', false }, { '[', false } })
        {
            setKey (key, down);
            bends.push_back (screen.strip.pitchWheel.getValue());
        }

        // Octaves: "4" plays "a" an octave below "5".
        std::vector<bool> octaves;

        for (auto [digit, note] : { std::pair { '4', 48 }, { '5', 60 } })
        {
            setKey (digit, true);
            setKey (digit, false);
            setKey ('a', true);
            octaves.push_back (screen.noteOn (note));
            setKey ('a', false);
        }

        return [=]
        {
            ASSERT_TRUE (buttonFocused);
            EXPECT_TRUE (playedWithButtonFocused);
            EXPECT_TRUE (releasedWithButtonFocused);
            EXPECT_FALSE (playedWhileTyping);
            EXPECT_EQ (typed, "a");
            EXPECT_TRUE (playedWithKeyboardFocused);
            EXPECT_EQ (bends, (std::vector<double> { 16383.0, 0.0, 0.0, 8192.0 }));
            EXPECT_EQ (octaves, (std::vector<bool> { true, true }));
        };
    });
}

TEST_F (KeyboardFocus, KeysNobodyUsedReachTheKeyboardAndTheStripButShortcutsDoNot)
{
    // Delivered as the window system delivers a key press, while the keyboard does not hold
    // the focus: the button holds it, or (without the display's focus) nothing does and the
    // window itself is the target. Either way the keys bubble up to the window's listeners.
    screen.strip.keyboard.setWantsKeyboardFocus (false);
    screen.strip.keyboard.giveAwayKeyboardFocus();
    screen.plainButton.grabKeyboardFocus();
    ASSERT_FALSE (screen.strip.keyboard.hasKeyboardFocus (false));

    auto* peer = screen.getPeer();
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress ('a', {}, 'a')));
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress ('a', juce::ModifierKeys::shiftModifier, 'A')));
    EXPECT_FALSE (peer->handleKeyPress (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 'a')));
    EXPECT_FALSE (peer->handleKeyPress (juce::KeyPress ('a', juce::ModifierKeys::altModifier, 'a')));
    EXPECT_FALSE (peer->handleKeyPress (juce::KeyPress ('z', {}, 'z')));

    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress ('=', {}, '=')));
    Mouse::settle (10);
    EXPECT_NEAR (screen.strip.modWheel.getValue(), 42.33, 0.005);

    // A text field keeps every key.
    screen.field.grabKeyboardFocus();

    if (screen.field.hasKeyboardFocus (false))
    {
        EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress ('=', {}, '=')));
    }

    EXPECT_NEAR (screen.strip.modWheel.getValue(), 42.33, 0.005);
}
