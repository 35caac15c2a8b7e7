#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Opens web pages in the desktop's browser. The only way the program does so:
    JUCE's own launcher hands the address to a shell. */
namespace WebPages
{
    /** Opens an http or https address; anything else (or an address with blanks or
        control characters) is refused. False when refused or when the opener could
        not be started. */
    bool open (const juce::String& address);

    /** Whether open() would accept the address. */
    bool isOpenable (const juce::String& address);

    /** Replaces what open() runs for an accepted address (tests record it);
        an empty function restores the desktop's opener. */
    void setOpener (std::function<bool (const juce::String&)> opener);
}
