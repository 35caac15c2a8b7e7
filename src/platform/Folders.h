#pragma once

#include <juce_core/juce_core.h>

/** The three folders the program keeps its files under, chosen the way the
    desktop expects (XDG on Linux) and each overridable from the environment
    so tests and portable installs never touch the real home:

    - user documents           KELVORA_DOCUMENTS_DIR, else XDG_DOCUMENTS_DIR or ~/Documents
    - user application data    KELVORA_APPDATA_DIR,   else XDG_CONFIG_HOME or ~/.config
    - shared application data  KELVORA_SHARED_DIR,    else XDG_DATA_HOME or ~/.local/share

    JUCE answers /opt for the shared folder on Linux, which a user cannot write. */
namespace Folders
{
    juce::File userDocuments();
    juce::File userApplicationData();
    juce::File commonApplicationData();

    /** The shared application-data folder followed by "/Application Support/Kelvora/",
        always ending with the separator. Lesson packs, languages and the metronome
        sample live below it. */
    juce::String sharedDataFolder();

    /** The separator used when the program joins folder names into paths. */
    inline const juce::String pathSeparator { "/" };

    /** Whether a relative path read from a file or a link stays below any folder it is
        joined to: not absolute, not starting with "~", no "." or ".." segment, no
        backslash and no control character. Empty segments ("a//b", a trailing "/") are
        harmless and allowed; so is the empty path. */
    bool staysInside (const juce::String& relativePath);

    /** folder + relativePath as text when the relative path stays inside (see above),
        otherwise empty: a path that counts as missing. */
    juce::String joinInside (const juce::String& folder, const juce::String& relativePath);
}
