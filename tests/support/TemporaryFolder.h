#pragma once

#include <juce_core/juce_core.h>

#include <unistd.h>

/** A fresh, empty folder below the test run's temporary home, removed at the end of the scope. */
class TemporaryFolder
{
public:
    TemporaryFolder()
        // The process id in the name: test processes run side by side, and two of them
        // looking for a free name at the same moment would otherwise share one folder.
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("kelvora-test-" + juce::String ((int) ::getpid()), "", false))
    {
        folder.createDirectory();
    }

    ~TemporaryFolder() { folder.deleteRecursively(); }

    const juce::File& get() const noexcept { return folder; }
    juce::File file (const juce::String& relativePath) const { return folder.getChildFile (relativePath); }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (TemporaryFolder)
};
