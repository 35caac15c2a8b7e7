#pragma once

// A synth panel on an engine stand-in that records what reaches it, inside a stand-in
// challenge screen that records what the panel reports.

#include "controls/MidiLearn.h"
#include "controls/Mouse.h"
#include "controls/ShellGlobals.h"
#include "panel/ChallengeScreenHooks.h"
#include "panel/SynthComponent.h"
#include "patch/ParamIndex.h"

#include <map>
#include <vector>

namespace PanelRig
{
    namespace P = ParamIndex;

    /** The engine as the panel sees it, recording every call. */
    struct Owner : SynthOwner
    {
        void setParameter (int index, float value) override        { changes.push_back ({ index, value }); }
        void applyParameterChanges() override                      {}
        double getTempo() override                                 { return tempo; }
        void setWheelValue (const juce::String&, int) override     {}
        void handleMidiController (int, int) override              {}
        void releaseAllVoicesFast() override                       { ++voiceReleases; }
        void restartAudioDevice() override                         { ++deviceRestarts; }
        void setAllParameters (const float* values) override       { std::copy (values, values + SynthParams::numParams, allParameters.begin()); ++wholePatches; }
        void setLfoCyclesPerBeat (float) override                  {}
        void setKeyboardVelocityColours (bool on) override         { velocityColours.push_back (on); }
        void setOutputLevels (float, float) override               {}
        void setVisualizer (VisualizerEndpoint*) override          {}
        bool isPlaying() override                                  { return false; }

        /** The values the engine was last given for a parameter, in order. */
        std::vector<float> valuesFor (int index) const
        {
            std::vector<float> values;

            for (auto [i, v] : changes)
                if (i == index)
                    values.push_back (v);

            return values;
        }

        bool received (int index) const   { return ! valuesFor (index).empty(); }

        std::vector<std::pair<int, float>> changes;
        std::vector<bool> velocityColours;
        PatchValues allParameters {};
        int voiceReleases = 0, deviceRestarts = 0, wholePatches = 0;
        double tempo = 120.0;
    };

    /** The challenge screen around the panel: records control changes, hands out guides. */
    struct ChallengeScreen : juce::Component, ChallengeScreenHooks
    {
        void controlChanged (int paramIndex, float value) override  { reported.push_back ({ paramIndex, value }); }

        HintComponent* findGuide (const juce::String& name) override
        {
            auto found = guides.find (name);
            return found != guides.end() ? found->second.get() : nullptr;
        }

        std::vector<std::pair<int, float>> reported;
        std::map<juce::String, std::unique_ptr<HintComponent>> guides;
    };

    /** Sets the UI scale for one scope. */
    struct ScaleScope
    {
        explicit ScaleScope (float scale) : previous (ShellGlobals::uiScale)   { ShellGlobals::uiScale = scale; }
        ~ScaleScope()                                                           { ShellGlobals::uiScale = previous; }
        float previous;
    };

    /** A panel at its design size inside a challenge screen, with the default patch on it. */
    struct Rig
    {
        explicit Rig (float scale = 1.0f)
            : scope (scale)
        {
            screen.addAndMakeVisible (panel);
            screen.setSize ((int) (SynthComponent::designWidth * scale), (int) (SynthComponent::designHeight * scale));
            panel.setBounds (screen.getLocalBounds());
        }

        ~Rig()
        {
            Mouse::settle (30);
            panel.cancelPendingUpdate();
            MidiLearn::reset();
        }

        /** Moves a control as the learner does: its value changes and its listeners hear it at once. */
        void move (int index, float value)
        {
            if (auto* slider = panel.getSlider (index))
                slider->setValue (value, juce::sendNotificationSync);
            else if (auto* box = panel.getComboBox (index))
                box->setSelectedId ((int) value, juce::sendNotificationSync);
            else if (auto* button = panel.getButton (index))
                button->setToggleState (value != 0.0f, juce::sendNotification);
        }

        void settle()   { Mouse::settle (30); }

        ScaleScope scope;
        Owner owner;
        ChallengeScreen screen;
        SynthComponent panel { owner };
    };

    /** Children that the panel's own build made (the challenge screen's bubbles not counted). */
    inline std::vector<juce::Component*> builtChildren (SynthComponent& panel)
    {
        std::vector<juce::Component*> children;

        for (auto* child : panel.getChildren())
            if (dynamic_cast<HintComponent*> (child) == nullptr)
                children.push_back (child);

        return children;
    }
}
