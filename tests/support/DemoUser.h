#pragma once

// A learner made from the demo course, for tests that need a real user file: written as
// the new-user flow writes it (the core pack's lesson tree under "props", with the level
// star totals) and then set up as a loaded user is (read, pointers chosen, upgraded).

#include "support/SourceTree.h"
#include "users/TranslationUtility.h"
#include "users/UserStats.h"

#include <memory>

namespace DemoUser
{
    /** The core pack's master file in the committed demo content. */
    inline juce::File courseMaster()
    {
        return SourceTree::content().getChildFile ("shared/Challenges/The Orlimar/Master.xml");
    }

    /** Writes a new user's file from `master` (the demo course unless given). False when
        the master file does not hold the core pack's section with a lesson. */
    inline bool writeNewUserFile (const juce::File& userFile, const juce::String& userName,
                                  const juce::File& master = courseMaster())
    {
        auto tree = juce::parseXML (master);
        auto* section = tree != nullptr ? tree->getChildByAttribute ("name", "The Orlimar") : nullptr;
        auto* firstLevel = section != nullptr ? section->getFirstChildElement() : nullptr;

        if (firstLevel == nullptr || firstLevel->getFirstChildElement() == nullptr)
            return false;

        juce::XmlElement props ("props");
        props.setAttribute ("username", userName);

        for (auto flag : { "autoLaunchHelpVids", "introVidWatched", "demoVidWatched", "chal1VidWatched", "chal2VidWatched",
                           "finishVidWatched", "miscVidWatched", "quizVidWatched", "standaloneVidWatched" })
            props.setAttribute (flag, "false");

        props.setAttribute ("sidebarIsVisible", "false");
        props.setAttribute ("isLoopEnabled", "true");
        props.setAttribute ("currentAppLanguage", TranslationUtility::currentLanguage);
        props.setAttribute ("currentSection", "The Orlimar");
        props.setAttribute ("currentLevel", firstLevel->getStringAttribute ("name"));
        props.setAttribute ("currentLesson", firstLevel->getFirstChildElement()->getStringAttribute ("name"));

        for (auto* packSection : tree->getChildWithTagNameIterator ("section"))
            for (auto* level : packSection->getChildIterator())
            {
                int stars = 0;

                for (auto* lesson : level->getChildIterator())
                    stars += lesson->getStringAttribute ("type") != "task" ? 3 : 0;

                level->setAttribute ("totalStars", stars);
            }

        props.addChildElement (tree.release());
        return userFile.getParentDirectory().createDirectory() && props.writeTo (userFile);
    }

    /** A new user from the demo course, set up and upgraded as the program does when it
        loads a user it has just created. Null when the file could not be written or read. */
    inline std::unique_ptr<UserStats> create (const juce::File& userFile, const juce::String& userName = "Demo Learner",
                                              const juce::File& master = courseMaster())
    {
        if (! writeNewUserFile (userFile, userName, master))
            return nullptr;

        auto user = std::make_unique<UserStats>();
        user->setUserFile (userFile);

        if (user->readUserFile() != UserStats::ReadStatus::ok || ! UserStats::isUserFile (user->userXml.get()))
            return nullptr;

        user->resetPointers();
        user->updateUserFile (true);
        user->findCurrentLesson();
        return user;
    }
}
