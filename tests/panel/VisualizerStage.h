#pragma once

// A visualizer as the synth panel holds it: a child of a panel in a window on the test
// display, sized to its box, shown. Helpers reach its children by component name.

#include "panel/Visualizer.h"
#include "controls/LanguageScope.h"
#include "controls/Mouse.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VisualizerTest
{
    inline juce::Component* child (juce::Component& parent, const juce::String& name)
    {
        for (auto* c : parent.getChildren())
            if (c->getName() == name)
                return c;

        return nullptr;
    }

    inline juce::Button& button (Visualizer& v, const juce::String& name)
    {
        auto* b = dynamic_cast<juce::Button*> (child (v, name));
        jassert (b != nullptr);
        return *b;
    }

    /** Clicks a toggle the way the mouse does: its state flips and its listeners hear it. */
    inline void click (Visualizer& v, const juce::String& name)
    {
        auto& b = button (v, name);
        b.setToggleState (! b.getToggleState(), juce::sendNotification);
    }

    inline bool visible (Visualizer& v, const juce::String& name)
    {
        auto* c = child (v, name);
        return c != nullptr && c->isVisible();
    }

    /** Runs the message loop until the test holds or the time is up. */
    template <typename Test>
    bool waitFor (Test&& test, int limitMs = 3000)
    {
        const auto start = juce::Time::getMillisecondCounter();

        while (! test())
        {
            if (juce::Time::getMillisecondCounter() - start > (juce::uint32) limitMs)
                return false;

            Mouse::settle (5);
        }

        return true;
    }

    /** The panel's conversion of fm and mainVol to slider positions (skew 1 and 4). */
    inline float sliderPosition (int index, float value)
    {
        const auto& r = SynthParams::ranges[(size_t) index];
        const auto p = std::abs ((value - r.minimum) / (r.maximum - r.minimum));
        return index == 56 ? std::pow (p, 4.0f) : p;
    }

    struct Stage
    {
        explicit Stage (float scale = 1.0f) : scope ("English", scale)
        {
            panel.addChildComponent (visualizer);
            visualizer.setBounds (0, 0, (int) (428 * scale), (int) (106 * scale));
            window.setUsingNativeTitleBar (false);
            window.setTitleBarHeight (0);
            window.setContentNonOwned (&panel, false);
            window.setBounds (30, 30, (int) (440 * scale), (int) (120 * scale));
            window.setVisible (true);
            visualizer.setVisible (true);
            Mouse::settle();
        }

        ~Stage()
        {
            Mouse::settle();
        }

        void show (int graph)
        {
            visualizer.getSelector().setSelectedId (graph + 1, juce::sendNotificationSync);
            Mouse::settle();
        }

        juce::Image snapshot()
        {
            return visualizer.createComponentSnapshot (visualizer.getLocalBounds(), true, 1.0f);
        }

        LanguageScope scope;

        struct Panel : juce::Component
        {
            void paint (juce::Graphics& g) override  { g.fillAll (juce::Colour (0xff313d41)); }
        } panel;

        Visualizer visualizer;
        juce::DocumentWindow window { "Visualizer", juce::Colours::black, 0, true };
    };
}
