#include "online/PackFolders.h"
#include "patch/PresetFolders.h"
#include "platform/Folders.h"

#include <sys/stat.h>

namespace PackFolders
{
    namespace
    {
        const juce::String corePack { "The Orlimar" };

        /** A file or folder no pack may replace. Packs may add inside the containers and
            inside the core course's folders; the owner may do anything with its own. */
        struct Place
        {
            juce::File file;
            juce::String owner;
            bool packsMayAddInside = false;
        };

        std::vector<Place> places()
        {
            const juce::File shared (Folders::sharedDataFolder());
            std::vector<Place> list;

            for (const auto* name : { "localDownloadRecord.xml", "localDownloadRecord.xml.last", "downloadAllInfo3.xml",
                                      "RemakesVersion.txt", "Audio", "Languages", "Help Videos", "Misc Videos", "Challenges/Reset",
                                      "vlc" })
                list.push_back ({ shared.getChildFile (name), {}, false });

            for (const auto* name : { "Challenges", "Demonstrations" })
                list.push_back ({ shared.getChildFile (name), {}, true });

            list.push_back ({ shared.getChildFile ("Challenges").getChildFile (corePack), corePack, true });
            list.push_back ({ shared.getChildFile ("Demonstrations").getChildFile (corePack), corePack, true });
            list.push_back ({ shared.getChildFile ("Remakes"), "Remakes", false });

            // The learner's progress files, their backups and the program's logs.
            list.push_back ({ Folders::userDocuments().getChildFile ("Kelvora"), {}, false });
            return list;
        }
    }

    juce::String resolveDirToken (const juce::String& token)
    {
        if (token == "library")
            return Folders::sharedDataFolder();

        if (token == "documents")
            return Folders::userDocuments().getFullPathName() + Folders::pathSeparator;

        if (token == "globalPresets")
            return PresetFolders::global();

        return {};
    }

    bool isSafeRelativePath (const juce::String& path)
    {
        if (path.isEmpty())
            return true;

        if (path.startsWithChar ('/') || path.endsWithChar ('/') || path.containsChar ('\\'))
            return false;

        for (auto c : path)
            if (c < 0x20 || c == 0x7f)
                return false;

        for (const auto& segment : juce::StringArray::fromTokens (path, "/", {}))
            if (segment.isEmpty() || segment == "." || segment == "..")
                return false;

        return true;
    }

    juce::String refusal (const juce::File& top, const juce::File& target, const juce::String& pack)
    {
        if (top == juce::File() || target == juce::File() || ! target.isAChildOf (top))
            return "it is not inside " + top.getFullPathName();

        if (passesThroughLink (target, top))
            return "a folder on its way to " + target.getFullPathName() + " is a symbolic link";

        for (const auto& place : places())
        {
            if (place.owner.isNotEmpty() && place.owner == pack)
                continue;

            if (target == place.file || place.file.isAChildOf (target))
                return target.getFullPathName() + " is or holds " + place.file.getFullPathName();

            if (! place.packsMayAddInside && target.isAChildOf (place.file))
                return target.getFullPathName() + " lies inside " + place.file.getFullPathName();
        }

        return {};
    }

    juce::File confined (const juce::File& top, const juce::StringArray& parts, const juce::String& pack, juce::String* why)
    {
        const auto refuse = [why] (const juce::String& reason)
        {
            if (why != nullptr)
                *why = reason;

            return juce::File();
        };

        auto result = top;

        for (const auto& part : parts)
        {
            if (! isSafeRelativePath (part))
                return refuse ("\"" + part + "\" is not a plain relative path");

            if (part.isNotEmpty())
                result = result.getChildFile (part);
        }

        if (const auto reason = refusal (top, result, pack); reason.isNotEmpty())
            return refuse (reason);

        return result;
    }

    juce::File groupFolder (const juce::String& token, const juce::String& path, const juce::String& pack, juce::String* why)
    {
        const auto root = resolveDirToken (token);

        if (root.isEmpty())
        {
            if (why != nullptr)
                *why = "the folder token \"" + token + "\" is unknown";

            return {};
        }

        if (path.isEmpty())
        {
            if (why != nullptr)
                *why = "a group without a path names no folder of its own";

            return {};
        }

        return confined (juce::File (root), { path }, pack, why);
    }

    ItemPlace itemPlace (const juce::String& token, const juce::String& path, const juce::String& makeDir,
                         const juce::String& leaf, const juce::String& pack)
    {
        ItemPlace place;

        if (groupFolder (token, path, pack, &place.refused) == juce::File())
            return place;

        if (leaf.isEmpty())
        {
            place.refused = "an item without a name";
            return place;
        }

        const juce::File top (resolveDirToken (token));
        const auto folder = confined (top, { path, makeDir }, pack, &place.refused);
        const auto target = folder != juce::File() ? confined (top, { path, makeDir, leaf }, pack, &place.refused)
                                                   : juce::File();

        if (target != juce::File())
        {
            place.folder = folder;
            place.target = target;
        }

        return place;
    }

    juce::String leafOf (const juce::String& name, const juce::String& fileExtension)
    {
        return fileExtension.isNotEmpty() ? name + "." + fileExtension : name;
    }

    bool isInsideAnotherPacksFolder (const juce::File& folder, const juce::String& pack)
    {
        for (const auto& place : places())
            if (place.owner.isNotEmpty() && place.owner != pack && (folder == place.file || folder.isAChildOf (place.file)))
                return true;

        return false;
    }

    bool isKeptFor (const juce::File& folder, const juce::String& pack)
    {
        for (const auto& place : places())
            if (place.owner.isNotEmpty() && place.owner == pack && folder == place.file)
                return true;

        return false;
    }

    bool isKeptLessonFolder (const juce::String& name)
    {
        static const juce::StringArray kept { "01 Your Basic Sound", "02 Brightness", "03 Volume, Press and Release",
                                              "04 Expanding Your Basic Sound", "Master" };
        return kept.contains (name);
    }

    bool passesThroughLink (const juce::File& file, const juce::File& top)
    {
        // lstat: the link itself, whatever it points at or whether it points anywhere.
        for (auto f = file; f.isAChildOf (top); f = f.getParentDirectory())
            if (struct stat info {}; ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode))
                return true;

        return false;
    }
}
