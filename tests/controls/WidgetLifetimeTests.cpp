// A click whose listener deletes the clicked widget, as a screen's button does when it
// leaves the screen that owns it: the widget must not touch itself afterwards. The
// widget lives in storage the test owns and fills with a pattern once the widget is
// gone, so a late write shows in any build, not only under the address checker.
#include "controls/ButtonKelvora.h"
#include "controls/MyButton.h"
#include "controls/PeerInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>

namespace
{
    constexpr unsigned char pattern = 0xa5;

    /** Room for one widget; bury() destroys it and fills the room with the pattern. */
    template <typename Widget>
    struct Grave
    {
        template <typename... Args>
        Widget& make (Args&&... args)
        {
            widget = new (room) Widget (std::forward<Args> (args)...);
            return *widget;
        }

        void bury()
        {
            widget->~Widget();
            widget = nullptr;
            std::fill (std::begin (room), std::end (room), pattern);
        }

        bool untouched() const
        {
            return std::all_of (std::begin (room), std::end (room), [] (unsigned char b) { return b == pattern; });
        }

        ~Grave()
        {
            if (widget != nullptr)
                widget->~Widget();
        }

        alignas (Widget) unsigned char room[sizeof (Widget)] {};
        Widget* widget = nullptr;
    };

    struct Deleter : juce::Button::Listener
    {
        explicit Deleter (std::function<void()> onClick) : deleteWidget (std::move (onClick)) {}
        void buttonClicked (juce::Button*) override { deleteWidget(); }
        std::function<void()> deleteWidget;
    };

    /** Clicks the widget in a window of its own; the listener deletes it. Answers whether
        its room was left alone after the click. */
    template <typename Widget, typename Make>
    bool survivesBeingDeletedByItsClick (Make&& make)
    {
        juce::Component window;
        Grave<Widget> grave;
        Deleter deleter ([&grave] { grave.bury(); });

        Widget& widget = make (grave);
        widget.addListener (&deleter);
        window.addAndMakeVisible (widget);
        widget.setBounds (20, 20, 120, 40);

        PeerInput::Window shown (window, { 40, 40, 200, 100 });
        PeerInput::click (widget);

        EXPECT_EQ (grave.widget, nullptr) << "the click did not reach the listener";
        return grave.untouched();
    }
}

TEST (WidgetLifetime, AButtonDeletedByItsOwnClickIsNotTouchedAfterwards)
{
    EXPECT_TRUE (survivesBeingDeletedByItsClick<ButtonKelvora> ([] (Grave<ButtonKelvora>& grave) -> ButtonKelvora&
    {
        return grave.make ("nextButton", 4, nullptr, "Next", juce::Justification::centred,
                           juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da));
    })) << "ButtonKelvora wrote into itself after its listener deleted it";

    EXPECT_TRUE (survivesBeingDeletedByItsClick<MyButton> ([] (Grave<MyButton>& grave) -> MyButton&
    {
        return grave.make ("osc1On");
    })) << "MyButton touched itself after its listener deleted it";
}
