#pragma once

#include "controls/Mouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <dlfcn.h>
#include <optional>

/** Input as the window system delivers it: mouse events through the window's peer (so the
    framework's own focus and button handling run), and real key events injected into the
    test display (XTest), for code that asks the framework which keys are down. */
namespace PeerInput
{
    /** A component shown in its own window on the test display. */
    struct Window
    {
        explicit Window (juce::Component& content, juce::Rectangle<int> bounds = { 40, 40, 700, 220 })
            : component (content)
        {
            component.setBounds (bounds);
            component.addToDesktop (juce::ComponentPeer::windowIsTemporary);
            component.setVisible (true);
            Mouse::settle (40);
        }

        ~Window()
        {
            component.removeFromDesktop();
            Mouse::settle (20);
        }

        /** Brings the window forward and gives it the display's focus; false when another
            program on the shared test display keeps it. */
        bool takeFocus()
        {
            for (int attempt = 0; attempt < 20; ++attempt)
            {
                component.toFront (true);
                Mouse::settle (30);

                if (auto* peer = component.getPeer(); peer != nullptr && peer->isFocused())
                    return true;
            }

            return false;
        }

        juce::Component& component;
    };

    inline void mouseAt (juce::Component& target, juce::Point<float> local, juce::ModifierKeys buttons)
    {
        // Mid-click the framework reads the display's live pointer, which other tests move.
        if (std::getenv ("KELVORA_TEST_BESIDE_OTHERS") != nullptr)
            ADD_FAILURE() << "this test clicks through the peer beside other tests: "
                             "list it in KELVORA_PEER_CLICK_TESTS (tests/CMakeLists.txt)";

        auto* peer = target.getPeer();
        jassert (peer != nullptr);
        const auto inPeer = peer->getComponent().getLocalPoint (&target, local);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, buttons,
                                juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
    }

    /** A press and release of one button at a point of the component (its centre by default). */
    inline void click (juce::Component& target, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier,
                       std::optional<juce::Point<float>> at = {})
    {
        const auto point = at.value_or (target.getLocalBounds().toFloat().getCentre());
        mouseAt (target, point, {});
        mouseAt (target, point, button);
        Mouse::settle (10);
        mouseAt (target, point, {});
        Mouse::settle (10);
    }

    inline void rightClick (juce::Component& target)
    {
        click (target, juce::ModifierKeys::rightButtonModifier);
    }

    /** Key presses through XTest; works only while the test's window holds the display's focus. */
    class Keys
    {
    public:
        Keys()
        {
            x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
            xtst = dlopen ("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);

            if (x11 == nullptr || xtst == nullptr)
                return;

            openDisplay = reinterpret_cast<void* (*) (const char*)> (dlsym (x11, "XOpenDisplay"));
            closeDisplay = reinterpret_cast<int (*) (void*)> (dlsym (x11, "XCloseDisplay"));
            keysymToKeycode = reinterpret_cast<unsigned char (*) (void*, unsigned long)> (dlsym (x11, "XKeysymToKeycode"));
            flush = reinterpret_cast<int (*) (void*)> (dlsym (x11, "XFlush"));
            fakeKey = reinterpret_cast<int (*) (void*, unsigned int, int, unsigned long)> (dlsym (xtst, "XTestFakeKeyEvent"));
            autoRepeatOff = reinterpret_cast<int (*) (void*)> (dlsym (x11, "XAutoRepeatOff"));
            autoRepeatOn = reinterpret_cast<int (*) (void*)> (dlsym (x11, "XAutoRepeatOn"));

            if (openDisplay != nullptr && closeDisplay != nullptr && keysymToKeycode != nullptr && flush != nullptr
                && fakeKey != nullptr && autoRepeatOff != nullptr && autoRepeatOn != nullptr)
                display = openDisplay (nullptr);

            // A key held past the display's repeat delay, as a slow sanitizer build can hold
            // one between its press and its release, would type twice.
            if (display != nullptr)
                autoRepeatOff (display);
        }

        ~Keys()
        {
            if (display != nullptr)
            {
                autoRepeatOn (display);
                closeDisplay (display);
            }
        }

        bool available() const noexcept  { return display != nullptr; }

        /** Presses or releases the key of a printable ASCII character (its keysym is its code),
            then waits until the framework has seen it (at most a second: a window without the
            focus never does). */
        void set (char character, bool down)
        {
            fakeKey (display, keysymToKeycode (display, (unsigned long) (unsigned char) character), down ? 1 : 0, 0);
            flush (display);

            const auto until = juce::Time::getMillisecondCounter() + 1000;

            while (juce::KeyPress::isKeyCurrentlyDown (character) != down && juce::Time::getMillisecondCounter() < until)
                Mouse::settle (5);

            Mouse::settle (10);
        }

    private:
        void* x11 = nullptr;
        void* xtst = nullptr;
        void* display = nullptr;
        void* (*openDisplay) (const char*) = nullptr;
        int (*closeDisplay) (void*) = nullptr;
        unsigned char (*keysymToKeycode) (void*, unsigned long) = nullptr;
        int (*flush) (void*) = nullptr;
        int (*fakeKey) (void*, unsigned int, int, unsigned long) = nullptr;
        int (*autoRepeatOff) (void*) = nullptr;
        int (*autoRepeatOn) (void*) = nullptr;
    };
}
