#pragma once

#include <juce_core/juce_core.h>

/** Where pack files may go and what may be deleted: the folder tokens of the catalogue
    and the record, and the one rule that every install (catalogue packs and the Remakes
    pack) and every removal passes. Catalogues, records and archives come from outside,
    so nothing here trusts a path it is given. */
namespace PackFolders
{
    /** "library", "documents" or "globalPresets" as a folder path ending in "/";
        empty for anything else. */
    juce::String resolveDirToken (const juce::String& token);

    /** A relative path we may join below a token folder: not absolute, no "..", no
        empty segment, no backslash and no control character. Empty is allowed. */
    bool isSafeRelativePath (const juce::String& path);

    /** Why `pack` may not write or delete `target` below `top`; empty when it may.
        Refused: a target that is not strictly inside `top`, one reached through a
        symbolic link, and one that is, holds or lies inside a place the program keeps
        for itself (the record, the learner's files, sounds, languages, help videos,
        the reset patches, the video plug-ins) or for another pack (the core course's
        folders themselves, the Remakes pack). Packs may add to the core course's
        folders: add-on packs put their lessons into its levels. */
    juce::String refusal (const juce::File& top, const juce::File& target, const juce::String& pack);

    /** `top` joined with each part (empty parts skipped), checked by the rule above;
        File() with the reason in `why` when a part is not a safe relative path or the
        rule refuses the result. */
    juce::File confined (const juce::File& top, const juce::StringArray& parts, const juce::String& pack,
                         juce::String* why = nullptr);

    /** The folder a catalogue group names: its token's folder and its path, which must
        not be empty (a group always names a folder of its own, never the token's). */
    juce::File groupFolder (const juce::String& token, const juce::String& path, const juce::String& pack,
                            juce::String* why = nullptr);

    /** Where one catalogue item goes: `folder` is the group's folder with makeDir, the
        folder its archive unpacks into; `target` is the item's own file or folder in it
        (name and extension), the only thing the archive may write. Both File() with
        the reason in `refused` when the rule refuses either. */
    struct ItemPlace
    {
        juce::File folder, target;
        juce::String refused;
    };

    ItemPlace itemPlace (const juce::String& token, const juce::String& path, const juce::String& makeDir,
                         const juce::String& leaf, const juce::String& pack);

    /** An install item's file or folder name: its name, and "." + extension when given. */
    juce::String leafOf (const juce::String& name, const juce::String& fileExtension);

    /** Whether `folder` lies inside, or is, a folder kept for another pack than `pack`
        (the core course's): a removal must then take the pack's items one by one. */
    bool isInsideAnotherPacksFolder (const juce::File& folder, const juce::String& pack);

    /** Whether `folder` is one the program keeps for the pack named `pack` (the core
        course's folders, the Remakes pack's). */
    bool isKeptFor (const juce::File& folder, const juce::String& pack);

    /** The core pack's lesson folders (and its Master) that come with the program and
        survive its removal. */
    bool isKeptLessonFolder (const juce::String& name);

    /** Whether `file` or any folder between it and `top` is a symbolic link. */
    bool passesThroughLink (const juce::File& file, const juce::File& top);
}
