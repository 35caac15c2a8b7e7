#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>

/** Bindings of MIDI controllers to synth parameters: one process-wide table, the learning
    state, the right-click menu that knobs, faders, combo boxes and toggle buttons share, and
    the stored form, one attribute per parameter (ID = controller number) in the child
    "midiAssignments" of the app-wide settings document.

    The table and the learning state are atomics, because the audio thread completes a learn
    and reads bindings while the message thread's menus change them. Only the message thread
    edits and saves the settings document: a binding learned on the audio thread is queued
    for it (lock-free) and written by its next turn. */
struct MidiLearn
{
    static constexpr int numControllers = 128;

    /** Parameter index (0..68) per controller number, -1 when unbound. */
    struct ControllerTable
    {
        ControllerTable() noexcept;
        std::atomic<int>& operator[] (int cc) noexcept  { return params[(size_t) cc]; }
        std::array<std::atomic<int>, numControllers> params;
    };

    static ControllerTable ccToParam;
    static std::atomic<bool> isLearning;
    static std::atomic<int> paramAwaitingCc;

    //==============================================================================
    /** Binds the parameter awaiting a controller to `cc`; a controller that drove another
        parameter leaves it (its first table entry is cleared). With `store` the stored form
        follows. Numbers outside 0..127 are ignored. Safe on the audio thread. */
    static void assignLearnedCc (int cc, bool store);

    /** The panel's first step for a controller message other than CC 1: completes a learn
        that waits for one. Safe on the audio thread. */
    static void learnIfWaiting (int cc);

    /** The parameter bound to the controller; -1 when none or outside 0..127. */
    static int paramForController (int cc) noexcept;

    static bool isBound (int paramIndex) noexcept;

    //==============================================================================
    // Menu results (message thread)

    /** "MIDI Learn": the next controller message binds this parameter. */
    static void startLearning (int paramIndex);

    /** "Remove MIDI": unbinds the lowest controller bound to the parameter and stores that. */
    static void removeFirstBinding (int paramIndex);

    /** The right-click menu of a control: one item (id 1), "Remove MIDI" when the parameter
        is bound, else "MIDI Learn"; greyed out on a locked control. */
    static juce::PopupMenu createMenu (int paramIndex, int lockState);

    /** Shows that menu at the mouse, asynchronously; the choice is ignored once the control
        has been deleted, and a dismissed menu does nothing. */
    static void showMenu (juce::Component& control, int paramIndex, int lockState);

    /** What choosing item `result` of a menu made for a bound (`removing`) or unbound parameter does. */
    static void menuItemChosen (int result, int paramIndex, bool removing);

    //==============================================================================
    // The stored form

    /** Writes (cc >= 0) or removes (cc < 0) the parameter's attribute and saves the settings
        document at once. Off the message thread the change is queued for it. False when the
        document could not be saved (or the queue was full). */
    static bool storeAssignment (int paramIndex, int cc);

    /** Binds every stored attribute whose value reads as a controller 0..127 (message thread). */
    static void loadStoredAssignments();

    /** Writes the changes queued by the audio thread now (message thread). */
    static bool flushPendingStores();

    /** Told on the message thread when the settings could not be written; the shell shows it. */
    static std::function<void()> onSaveFailed;

    /** Clears the table, the learning state and anything queued. */
    static void reset();
};
