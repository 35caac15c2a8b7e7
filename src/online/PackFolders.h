#pragma once

#include <juce_core/juce_core.h>

/** Where pack files may go and what may be deleted: the folder tokens of the catalogue
    and the record, and the checks that keep every install and removal inside them.
    Catalogues and records come from outside, so nothing here trusts a path it is given. */
namespace PackFolders
{
    /** "library", "documents" or "globalPresets" as a folder path ending in "/";
        empty for anything else. */
    juce::String resolveDirToken (const juce::String& token);

    /** A relative path we may join below a token folder: not absolute, no "..", no
        empty segment, no backslash and no control character. Empty is allowed. */
    bool isSafeRelativePath (const juce::String& path);

    /** The token folder joined with each part, or File() when the token is unknown, a
        part is not a safe relative path, or the result is not strictly inside the token
        folder (or, with allowTop, the token folder itself). Empty parts are skipped. */
    juce::File confined (const juce::String& token, std::initializer_list<juce::String> parts, bool allowTop = false);

    /** The core pack's lesson folders (and its Master) that come with the program and
        survive its removal. */
    bool isKeptLessonFolder (const juce::String& name);

    /** The program's own files and folders directly in a token folder, which no pack
        removal may take. */
    bool isProgramTopLevelEntry (const juce::String& name);

    /** Whether `file` or any folder between it and `top` is a symbolic link. */
    bool passesThroughLink (const juce::File& file, const juce::File& top);
}
