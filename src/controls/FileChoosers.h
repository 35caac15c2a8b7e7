#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The one way the program asks the learner for a file or folder. It shows JUCE's own
    browser: a desktop chooser needs zenity or kdialog and hangs a display without a
    window manager. Tests install a responder that answers in its place. */
namespace FileChoosers
{
    struct Request
    {
        enum class Kind { openFile, saveFile, chooseFolder };

        Kind kind = Kind::openFile;
        juce::String title;
        juce::File start;
        juce::String patterns;     ///< e.g. "*.kvp"; empty for any file
    };

    /** Called once with the chosen file, or with an empty File when cancelled. */
    using Answer = std::function<void (const juce::File&)>;

    /** Asks without blocking; the answer arrives later on the message thread. */
    void choose (const Request& request, Answer answer);

    /** Replaces the browser (tests); an empty function restores it. */
    void setResponder (std::function<void (const Request&, Answer)> responder);
}
