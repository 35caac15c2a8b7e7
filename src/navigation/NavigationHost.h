#pragma once

#include "panel/ModuleOwner.h"

#include <functional>

/** What the sidebar and the header's pack selector need of the controller beyond
    moving between screens: the header score, bonus rounds, the sidebar's width and
    the menu commands. The controller implements it. Message thread only. */
class NavigationHost : public ModuleOwner
{
public:
    ~NavigationHost() override = default;

    /** Takes the lesson's score out of the header. */
    virtual void resetScoreDisplay() = 0;

    /** Whether the lesson has a bonus round; an empty name asks about the current lesson. */
    virtual bool hasBonusRound (juce::String lessonName) = 0;

    /** Narrows an open sidebar, widens a narrow one. */
    virtual void toggleSidebar() = 0;

    /** Carries out a menu command; false for a command it does not know. */
    virtual bool executeCommand (int commandId) = 0;

    /** Switches to the pack, at once or, where it waits for a check first, once that has
        ended; `done` gets whether the switch happened. A controller that defers a switch
        leaves the learner where they are meanwhile and drops the switch (without calling
        `done`) when another screen or switch comes first. `proceed`, when given, is asked
        right before the switch, after any check: false drops it the same way. */
    virtual void switchLessonPack (const juce::String& pack, bool showLoading, bool checkRemakes,
                                   std::function<void (bool)> done, std::function<bool()> proceed = {})
    {
        if (proceed && ! proceed())
            return;

        const bool switched = launchLessonPack (pack, showLoading, checkRemakes);

        if (done)
            done (switched);
    }
};
