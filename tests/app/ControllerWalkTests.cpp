// A seeded random walk over the real window and controller with the demo course and a
// content server on the loopback: screens of every type, sidebar rows, lesson links,
// pack switches (Remakes included), tab switches, the challenge's keys, menu commands
// and every dialog, opened and closed, with time passing in between. After every step
// the shell must still hold together:
//   - at most one ready poll runs;
//   - no JUCE assertion (the test's logger turns one into a failure);
//   - the learner's results change only on a screen where the learner submitted or
//     finished (a task once its screen shows), an unlock only with a launch, a finish
//     or "Unlock All", and a hint is recorded only when it came up (on show as it was
//     recorded, or at one of the looks the walk takes every 20 ms);
//   - the pack selector names the current section;
//   - a screen that has just replaced another starts without a score in the header;
//   - the menus' flags are what the menu rule says for the screen and the windows up.
// KELVORA_WALK_SEED and KELVORA_WALK_STEPS choose the walk (the seed is printed on a
// failure); KELVORA_WALK_LOG=1 prints every step.
#include "ControllerRig.h"
#include "app/AudioPrefsWindow.h"
#include "app/PrefsWindow.h"
#include "app/UserWindow.h"
#include "controls/FileChoosers.h"
#include "controls/HintComponent.h"
#include "lessons/FinishComponent.h"
#include "lessons/LessonComponent.h"
#include "lessons/LessonFinishComponent.h"
#include "online/DownloadComponent.h"
#include "online/FeedbackComponent.h"
#include "online/OnlineRig.h"
#include "platform/WebPages.h"
#include "video/VLCComponent.h"

#include <cstdlib>
#include <deque>
#include <map>
#include <set>
#include <typeinfo>

using namespace ControllerRig;
using namespace ShellGlobals;

namespace
{
    juce::int64 environmentNumber (const char* name, juce::int64 fallback)
    {
        const auto* text = std::getenv (name);
        return text != nullptr && *text != 0 ? juce::String (text).getLargeIntValue() : fallback;
    }

    /** What one step did that allows a change of the learner's progress. */
    struct StepKind
    {
        juce::String name;
        bool resultsClick = false;   ///< a click that may submit or finish on the current screen
        bool unlock = false;         ///< "Unlock All Lessons" confirmed, or a row's menu chosen
    };

    /** The learner's progress, as the checks compare it from one step to the next. */
    struct Progress
    {
        std::map<juce::String, juce::String> results;   // lesson key → "finished", "score" and saved state
        std::map<juce::String, bool> unlocked;          // lesson key → "ul"
        std::set<juce::String> hints;

        /** From the learner's tree as the program holds it: a change shows at the step that
            made it, not at the next save. */
        static Progress read (const juce::XmlElement* xml)
        {
            Progress progress;

            if (xml == nullptr)
                return progress;

            for (auto* tree : { xml->getChildByName ("master"), xml->getChildByName ("masterRemakes") })
            {
                if (tree != nullptr && tree->getTagName() == "masterRemakes")
                    tree = tree->getChildByName ("Master");

                if (tree == nullptr)
                    continue;

                for (auto* section : tree->getChildIterator())
                    for (auto* level : section->getChildIterator())
                        for (auto* lesson : level->getChildIterator())
                        {
                            const auto key = section->getStringAttribute ("name") + " / " + level->getStringAttribute ("name")
                                           + " / " + lesson->getStringAttribute ("name");
                            // Its result and its resumable state; a pack merge may mark it, which is no result.
                            juce::String result = "finished=" + lesson->getStringAttribute ("finished")
                                                + " score=" + lesson->getStringAttribute ("score");

                            for (auto* saved : lesson->getChildIterator())
                                result << " " << saved->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

                            progress.results[key] = result;
                            progress.unlocked[key] = lesson->getBoolAttribute ("ul");
                        }
            }

            if (auto* hints = xml->getChildByName ("hints"))
                for (int i = 0; i < hints->getNumAttributes(); ++i)
                    progress.hints.insert (hints->getAttributeName (i));

            return progress;
        }
    };

    template <typename Visit>
    void forEachDescendant (juce::Component& root, Visit&& visit)
    {
        visit (root);

        for (auto* child : root.getChildren())
            forEachDescendant (*child, visit);
    }

    class Walker
    {
    public:
        Walker (juce::int64 seedToUse, int stepsToTake)
            : seed (seedToUse), steps (stepsToTake), random (seedToUse)
        {
            VLCComponent::extraArguments = { "--aout=dummy" };
            WebPages::setOpener ([] (const juce::String&) { return true; });
            online.server.setUpdateInfo (R"(<updates><kelvora>
                <version number="2.3.001"><note mac="true" text="Newer"/></version></kelvora>
                <packs><pack name="Bright Corners"><v number="2"/></pack><pack name="Night Drive"><v number="1"/></pack></packs></updates>)");

            rig = std::make_unique<Controller>();
            rig->loadDemoUser();
            settingsFolder.get().createDirectory();
            usersMasterXml = std::make_unique<juce::XmlElement> ("users");
            usersMasterXml->setAttribute ("analyticsOK", "false");
            usersMasterXml->setAttribute ("lastSavedDirectory", usersFolder().getFullPathName());
            usersMasterPath = settingsFolder.file ("UsersMaster2.xml").getFullPathName();
            usersFolder().createDirectory();

            hasDevice = rig->openOutputDevice();
            top().setupMainWindow();
            top().adjustMainWindow (true);
            window().setSize (1100, 780);
            top().lessonPackBox->loadLessonPack ("The Orlimar", false, false);
            runUntilHolds ([this] { return top().currentModule != nullptr && top().currentModule->isVisible(); });

            // A screen replaced in the same turn of the message loop takes its bubble with it
            // before the next look: the moment of recording shows whether it was up.
            hintRecordedWatcher = [this] (const HintComponent& hint)
            {
                if (hint.isShowing() || hint.isComingUp())
                    hintsSeen.insert (hint.getName());
            };

            FileChoosers::setResponder ([this] (const FileChoosers::Request& request, FileChoosers::Answer reply)
            {
                const auto answer = answerChooser (request);
                juce::MessageManager::callAsync ([reply, answer] { reply (answer); });
            });
        }

        ~Walker()
        {
            hintRecordedWatcher = nullptr;
            FileChoosers::setResponder ({});
            WebPages::setOpener ({});
            rig = nullptr;
            runFor (50);
            VLCComponent::extraArguments.clear();
            sidebarWidth = 47;
            sidebarClosed = true;
        }

        bool hasDevice = false;

        void run()
        {
            baseline = Progress::read (top().userStats->userXml.get());
            baselineFile = userFile();

            for (step = 1; step <= steps; ++step)
            {
                auto* screenBefore = top().currentModule.get();
                const auto serialBefore = top().screenSerial;
                hintsSeen.clear();

                const auto kind = act();
                note (kind.name);
                advance (random.nextInt (220));

                if (! check (kind, screenBefore, serialBefore))
                    return;
            }
        }

    private:
        //==============================================================================
        TopComponent& top()          { return rig->top(); }
        MainWindow& window()         { return *rig->window; }
        juce::File userFile()        { return top().userStats->userFile; }
        juce::File usersFolder()     { return settingsFolder.file ("Users"); }

        void note (const juce::String& what)
        {
            recent.push_back ("step " + juce::String (step) + ": " + what);

            if (recent.size() > 40)
                recent.pop_front();

            if (environmentNumber ("KELVORA_WALK_LOG", 0) != 0)
                std::cerr << "walk " << seed << " " << recent.back() << std::endl;
        }

        bool fail (const juce::String& what)
        {
            juce::String trail;

            for (const auto& line : recent)
                trail << "\n  " << line;

            ADD_FAILURE() << "walk seed " << seed << ", step " << step << ": " << what << "\nlast steps:" << trail;
            return false;
        }

        /** Lets the message loop run, watching which hints come up meanwhile. */
        void advance (int milliseconds)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

            do
            {
                runFor (juce::jmin (20, milliseconds));
                noteVisibleHints();
                noteShownScreen();
            }
            while (juce::Time::getMillisecondCounter() < end);
        }

        void noteVisibleHints()
        {
            for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
                if (auto* root = juce::Desktop::getInstance().getComponent (i))
                    forEachDescendant (*root, [this] (juce::Component& c)
                    {
                        if (auto* hint = dynamic_cast<HintComponent*> (&c))
                            if (hint->isShowing() || hint->isComingUp())
                                hintsSeen.insert (hint->getName());
                    });

            if (top().tocHint->getParentComponent() == &top())
                hintsSeen.insert ("toc");
        }

        /** A task credits its lesson when its screen shows: that screen may write results. */
        void noteShownScreen()
        {
            if (top().currentModule != nullptr && top().currentModule->isVisible() && top().currentModuleType == 4)
                resultsScreen = top().currentModule.get();

            // So does one in the help-video player, once it shows (and when it closes).
            if (top().helpVideo != nullptr && top().helpVideo->isVisible() && top().helpVideoTask.isNotEmpty())
                taskVideoShown = true;
        }

        //==============================================================================
        // Steps

        StepKind act()
        {
            auto& modal = *juce::ModalComponentManager::getInstance();

            // A link can arrive from outside at any time.
            if (random.nextInt (100) < 4)
                return followLink();

            if (modal.getNumModalComponents() > 0)
                return actOnModal (*modal.getModalComponent (0));

            if (top().updateWindow != nullptr || top().downloadWindow != nullptr
                || (top().helpVideo != nullptr && top().helpVideo->isVisible())
                || (top().certificateWindow != nullptr && top().certificateWindow->isVisible()))
            {
                // It covers the screen: its own buttons (whichever is in front), the menus, the keys.
                const auto overlayRoll = random.nextInt (100);

                if (overlayRoll < 20) return menuCommand();
                if (overlayRoll < 30) return pressKey();
                if (overlayRoll < 40) return { "time passes over an overlay" };
                if (overlayRoll < 55 && top().downloadWindow != nullptr) return leaveDownloads();
                return clickIn (top(), "overlay");
            }

            // A lesson or a quiz on show is mostly played, so that its steps get somewhere.
            const bool playing = top().currentModule != nullptr && top().currentModule->isVisible()
                              && top().currentModuleType >= 2 && top().currentModuleType != 5;

            if (playing && burst == 0 && random.nextInt (100) < 30)
                burst = 10 + random.nextInt (30);

            if (! playing)
                burst = 0;

            if (burst > 0)
            {
                --burst;
                const auto kind = random.nextInt (100);
                return kind < 60 ? playTheScreen() : kind < 85 ? turnControl() : StepKind { "time passes while playing" };
            }

            const auto roll = random.nextInt (100);

            if (roll < 25) return playTheScreen();
            if (roll < 42) return clickIn (top(), "window");
            if (roll < 52) return turnControl();
            if (roll < 61) return menuCommand();
            if (roll < 67) return choosePack();
            if (roll < 75) return launchAnyScreen();
            if (roll < 83) return pressKey();
            if (roll < 86) return followLink();
            return { "time passes" };
        }

        bool isResultsButton (juce::Button& button)
        {
            const auto name = button.getName();

            if (auto* lesson = dynamic_cast<LessonComponent*> (top().currentModule.get()))
                if (lesson->challenge != nullptr && (&button == lesson->challenge->nextButton.get()
                                                     || &button == lesson->challenge->tryAgainButton.get()))
                    return true;

            return name == "nextLessonButton" || name == "nextButton" || name.startsWith ("answer") || name == "exitButton"
                || name == "xButton" || button.findParentComponentOfClass<FinishComponent>() != nullptr;
        }

        StepKind clickIn (juce::Component& area, const juce::String& where)
        {
            std::vector<juce::Component::SafePointer<juce::Button>> buttons;

            forEachDescendant (area, [&buttons] (juce::Component& c)
            {
                if (auto* button = dynamic_cast<juce::Button*> (&c))
                    if (button->isEnabled() && isClickable (*button))
                        buttons.push_back (button);
            });

            if (buttons.empty())
                return { "nothing to click in the " + where };

            auto* button = buttons[(size_t) random.nextInt ((int) buttons.size())].getComponent();
            StepKind kind { "click " + button->getName() + " \"" + button->getButtonText() + "\" in the " + where };

            if (isResultsButton (*button))
            {
                kind.resultsClick = true;
                resultsScreen = top().currentModule.get();
            }

            button->triggerClick();
            return kind;
        }

        /** Where a learner could click it: showing, and the first thing the window finds under its centre. */
        static bool isClickable (juce::Component& c)
        {
            if (! c.isShowing() || c.getWidth() < 2 || c.getHeight() < 2)
                return false;

            auto* window = c.getTopLevelComponent();
            auto* hit = window->getComponentAt (window->getLocalPoint (&c, c.getLocalBounds().getCentre()));
            return hit == &c || c.isParentOf (hit);
        }

        /** What a learner does on the screen in front of them: a lesson's tabs, Start,
            Submit, Next and Finish and its results panel, a quiz's answers, a task's
            buttons, home's start button. */
        StepKind playTheScreen()
        {
            auto* screen = top().currentModule.get();

            if (screen == nullptr || ! screen->isVisible())
                return { "no screen to play" };

            std::vector<juce::Button*> wanted;

            if (auto* lesson = dynamic_cast<LessonComponent*> (screen))
            {
                if (lesson->isFinishShowing())
                    return clickIn (*lesson->finishPanel, "results");

                if (lesson->getCurrentTab() != LessonComponent::challengeTab)
                    wanted.push_back (&lesson->chalButton);
                else if (random.nextInt (100) < 75 && lesson->challenge != nullptr)
                    wanted.push_back (lesson->challenge->nextButton.get());
                else
                    wanted.push_back (&lesson->vidButton);
            }

            forEachDescendant (*screen, [&wanted] (juce::Component& c)
            {
                const auto name = c.getName();

                if (auto* button = dynamic_cast<juce::Button*> (&c))
                    if (name.startsWith ("answer") || name.endsWith ("AnswerLabel") || name == "nextLessonButton" || name == "startLessonButton"
                        || (name == "nextButton" && dynamic_cast<LessonComponent*> (c.getParentComponent()) == nullptr))
                        wanted.push_back (button);
            });

            std::vector<juce::Button*> clickable;

            for (auto* button : wanted)
                if (button != nullptr && button->isEnabled() && isClickable (*button))
                    clickable.push_back (button);

            // The challenge between its steps: the learner waits for its cover to go.
            if (clickable.empty() && burst > 0)
                return { "wait for the screen" };

            if (clickable.empty())
                return clickIn (*screen, "screen");

            auto* button = clickable[(size_t) random.nextInt ((int) clickable.size())];
            StepKind kind { "play: " + button->getName() + " \"" + button->getButtonText() + "\"" };
            kind.resultsClick = true;
            resultsScreen = screen;
            button->triggerClick();
            return kind;
        }

        /** As a learner leaves the download window: pauses what downloads, then Close. */
        StepKind leaveDownloads()
        {
            auto* window = dynamic_cast<DownloadComponent*> (top().downloadWindow.get());

            if (window == nullptr)
                return { "no download window" };

            for (auto* row : window->getList().rows)
                if (row->isBusy() && row->pauseButton.isShowing() && row->pauseButton.isEnabled())
                {
                    row->pauseButton.triggerClick();
                    return { "pause " + row->getPackName() };
                }

            window->closeButton.triggerClick();
            return { "close the download window" };
        }

        StepKind turnControl()
        {
            std::vector<juce::Component::SafePointer<juce::Component>> controls;

            forEachDescendant (top(), [&controls] (juce::Component& c)
            {
                auto* combo = dynamic_cast<juce::ComboBox*> (&c);

                if ((dynamic_cast<juce::Slider*> (&c) != nullptr || (combo != nullptr && combo->getNumItems() > 0))
                    && c.isEnabled() && isClickable (c))
                    controls.push_back (&c);
            });

            if (controls.empty())
                return { "no control to turn" };

            auto* control = controls[(size_t) random.nextInt ((int) controls.size())].getComponent();

            if (auto* slider = dynamic_cast<juce::Slider*> (control))
            {
                const auto value = slider->getMinimum() + random.nextDouble() * (slider->getMaximum() - slider->getMinimum());
                slider->setValue (value, juce::sendNotificationSync);
                return { "turn " + slider->getName() + " to " + juce::String (value, 3) };
            }

            auto* combo = static_cast<juce::ComboBox*> (control);
            const auto index = random.nextInt (combo->getNumItems());
            combo->setSelectedItemIndex (index, juce::sendNotificationSync);
            return { "choose item " + juce::String (index) + " of " + combo->getName() };
        }

        StepKind menuCommand()
        {
            static const int ids[] = { 8194, 8195, 8196, 8197, 8261, 8232, 8230, 8247, 8233, 8240, 8248, 8199, 8200,
                                       8208, 8209, 8210, 8243, 8249, 8256, 8257,
                                       MainWindow::aboutItem, MainWindow::preferencesItem, MainWindow::checkForUpdatesItem };
            auto id = ids[random.nextInt ((int) std::size (ids))];

            // The download window holds the learner for a while: it comes up less often.
            if (id == 8230 && random.nextInt (3) != 0)
                id = 8196;

            // The application's plain items are always there; a command only while enabled.
            const bool plain = id == MainWindow::aboutItem || id == MainWindow::preferencesItem || id == MainWindow::checkForUpdatesItem;
            juce::ApplicationCommandInfo info (id);
            window().getCommandInfo (id, info);

            if (! plain && (info.flags & juce::ApplicationCommandInfo::isDisabled) != 0)
                return { "menu command " + juce::String (id) + " is greyed" };

            top().executeCommand (id);
            return { "menu command " + juce::String (id) + " " + window().getCommandName (id) };
        }

        StepKind choosePack()
        {
            auto& box = *top().lessonPackBox;

            if (! isClickable (box))
                return { "the pack box is covered" };

            // The last entry opens the download window: less often than a pack.
            const auto item = 1 + random.nextInt (box.packNames.size() - (random.nextInt (3) != 0 ? 1 : 0));
            const auto name = box.packNames[item - 1];
            box.menuItemChosen (item);
            return { "pack box: " + name };
        }

        /** Another screen, as the sidebar or the menus start it: leave, then launch. */
        StepKind launchAnyScreen()
        {
            const int type = 1 + random.nextInt (7);
            juce::String lesson;

            if (type >= 2 && type <= 4 && currentSectionElement != nullptr)
            {
                juce::StringArray candidates;
                const juce::String wanted = type == 3 ? "quiz" : type == 4 ? "task" : "chal";

                for (auto* level : currentSectionElement->getChildIterator())
                    for (auto* element : level->getChildIterator())
                        if (element->getStringAttribute ("type", "chal") == wanted)
                            candidates.add (level->getStringAttribute ("name") + "\n" + element->getStringAttribute ("name"));

                if (! candidates.isEmpty())
                    lesson = candidates[random.nextInt (candidates.size())];
            }

            juce::Component::SafePointer<TopComponent> self (&top());
            const auto folder = juce::File (Folders::sharedDataFolder()).getChildFile ("Remakes/Glass Organ");

            top().exitModule ("Are you sure you want to launch this lesson?", [self, type, lesson, folder] (bool left)
            {
                if (self == nullptr || ! left)
                    return;

                if (lesson.isNotEmpty())
                    self->userStats->setCurrentLevelAndLesson (lesson.upToFirstOccurrenceOf ("\n", false, false),
                                                               lesson.fromFirstOccurrenceOf ("\n", false, false));

                self->launchModule (type, true, type == 7 ? folder : juce::File());
            }, false, true);

            return { "launch screen " + juce::String (type) + " " + lesson.replace ("\n", " / ") };
        }

        StepKind pressKey()
        {
            static const int keys[] = { juce::KeyPress::rightKey, juce::KeyPress::spaceKey, juce::KeyPress::escapeKey,
                                        juce::KeyPress::returnKey, 'a', 's', 'd', 'w', '3', '[', '=' };
            const juce::KeyPress key (keys[random.nextInt ((int) std::size (keys))]);

            if (auto* peer = window().getPeer())
                peer->handleKeyPress (key);

            return { "key " + key.getTextDescription() };
        }

        StepKind followLink()
        {
            static const char* links[] = {
                "kelvora://lesson?lessonPack=The%20Orlimar&level=1.%20Your%20Basic%20Sound&lesson=Saw%20and%20Pulse%20Waveforms",
                "kelvora://lesson?lessonPack=The%20Orlimar&level=1.%20Your%20Basic%20Sound&lesson=Quiz%201",
                "kelvora://lesson?lessonPack=The%20Orlimar&level=1.%20Your%20Basic%20Sound&lesson=On%20Your%20Own%201",
                "kelvora://lesson?lessonPack=The%20Orlimar&level=11.%20Moving%20the%20Filter&lesson=Cutoff%20and%20Resonance",
                "kelvora://lesson?lessonPack=The%20Orlimar&level=12.%20Shaping%20the%20Attack&lesson=On%20Your%20Own%2012",
                "kelvora://lesson?lessonPack=Remakes&level=All&lesson=Glass%20Organ",
                "kelvora://lesson?lessonPack=Bright%20Corners&level=11.%20Moving%20the%20Filter&lesson=Bright%20Sweep",
                "kelvora://lesson?lessonPack=The%20Orlimar&level=1.%20Your%20Basic%20Sound&lesson=Nowhere",
                "kelvora://lesson?lessonPack=Night%20Drive&level=1&lesson=2",
            };
            const juce::String link (links[random.nextInt ((int) std::size (links))]);
            top().processDeepLink (juce::URL (link), false);
            return { "link " + link.fromFirstOccurrenceOf ("?", false, false) };
        }

        StepKind actOnModal (juce::Component& modal)
        {
            const auto roll = random.nextInt (100);
            const auto title = dynamic_cast<MyAlertWindow*> (&modal) != nullptr
                                   ? static_cast<MyAlertWindow&> (modal).getAlertContent().titleLabel.getText()
                                   : juce::String (typeid (modal).name());

            if (roll < 15)
                return { "time passes under " + title };

            if (roll < 25)
            {
                if (auto* editor = findEditor (modal))
                {
                    const auto name = "Walker " + juce::String (random.nextInt (1000));
                    editor->setText (name, true);
                    return { "type \"" + name + "\" in " + title };
                }
            }

            // A pop-up menu: the arrow keys and Return pick an item, Escape leaves it.
            if (dynamic_cast<juce::DialogWindow*> (&modal) == nullptr && dynamic_cast<juce::ResizableWindow*> (&modal) == nullptr)
            {
                const auto downs = random.nextInt (5);

                for (int i = 0; i < downs; ++i)
                    modal.keyPressed (juce::KeyPress (juce::KeyPress::downKey));

                const bool pick = random.nextBool();
                modal.keyPressed (juce::KeyPress (pick ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey));
                StepKind kind { (pick ? "pick item " + juce::String (downs) : juce::String ("leave")) + " in a pop-up menu" };
                kind.unlock = pick;   // a lesson row's menu locks and unlocks
                return kind;
            }

            if (roll < 40)
            {
                // As the learner can: Escape where a dialog takes it, else whatever ends it.
                auto* dialog = dynamic_cast<juce::DialogWindow*> (&modal);

                if (dialog == nullptr || ! static_cast<juce::Component&> (*dialog).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)))
                    modal.exitModalState (0);

                return { "close " + title };
            }

            auto kind = clickIn (modal, title);
            kind.unlock = title == juce::translate ("Are you sure you'd like to unlock all lessons?");
            return kind;
        }

        static juce::TextEditor* findEditor (juce::Component& root)
        {
            juce::TextEditor* found = nullptr;

            forEachDescendant (root, [&found] (juce::Component& c)
            {
                if (auto* editor = dynamic_cast<juce::TextEditor*> (&c))
                    if (editor->isShowing() && ! editor->isReadOnly())
                        found = editor;
            });

            return found;
        }

        juce::File answerChooser (const FileChoosers::Request& request)
        {
            const auto roll = random.nextInt (3);

            switch (request.kind)
            {
                case FileChoosers::Request::Kind::chooseFolder:
                    return roll == 0 ? juce::File() : juce::File (Folders::sharedDataFolder()).getChildFile ("Remakes/Glass Organ");

                case FileChoosers::Request::Kind::saveFile:
                    return roll == 0 ? juce::File() : usersFolder().getChildFile ("Walker " + juce::String (random.nextInt (50)) + ".syn");

                case FileChoosers::Request::Kind::openFile:
                default:
                {
                    if (request.patterns != "*.syn" || roll == 0)
                        return {};

                    auto users = usersFolder().findChildFiles (juce::File::findFiles, false, "*.syn");
                    users.add (rig->folder.file ("Demo Learner.syn"));
                    return users[random.nextInt (users.size())];
                }
            }
        }

        //==============================================================================
        // Checks

        bool check (const StepKind& kind, Module* screenBefore, int serialBefore)
        {
            if (::testing::Test::HasFailure())
                return fail ("a failure was reported during the step (above)");

            auto& shell = top();
            int polls = 0;

            for (int id : { 5, 6, 7, 8, 9, 10 })
                polls += shell.isTimerRunning (id) ? 1 : 0;

            if (polls > 1)
                return fail (juce::String (polls) + " ready polls run");

            if (! checkProgress (kind, serialBefore))
                return false;

            // What was clicked on one screen allows nothing on the next.
            if (shell.currentModule.get() != resultsScreenAlive())
                resultsScreen = nullptr;

            if (shell.helpVideo == nullptr || ! shell.helpVideo->isVisible())
                taskVideoShown = false;

            if (shell.hasUser())
            {
                const auto section = UserStats::getCurrentSection (shell.userStats->userXml.get());
                const auto label = shell.lessonPackBox->label->getText();

                if (! label.equalsIgnoreCase (juce::translate (section)))
                    return fail ("the pack selector reads \"" + label + "\" in the section \"" + section + "\"");
            }

            if (shell.currentModule.get() != screenBefore && shell.currentModule != nullptr
                && (headerScoreStars >= 0.0f || headerPatchStars >= 0.0f || shell.headerStarsVisible))
                return fail ("a fresh screen shows the last score (" + juce::String (headerScoreStars) + ", "
                             + juce::String (headerPatchStars) + ")");

            const auto flags = window().getMenuState();
            const auto rule = shell.menuStateNow();

            if (flags != rule)
                return fail ("the menus read \"" + flags.describe() + "\", the rule says \"" + rule.describe() + "\"");

            bool dialogUp = shell.downloadWindow != nullptr || shell.updateWindow != nullptr;
            auto& modal = *juce::ModalComponentManager::getInstance();

            for (int i = 0; i < modal.getNumModalComponents(); ++i)
            {
                auto* c = modal.getModalComponent (i);
                dialogUp = dialogUp || dynamic_cast<UserWindow*> (c) != nullptr || dynamic_cast<AudioPrefsWindow*> (c) != nullptr
                        || dynamic_cast<PrefsWindow*> (c) != nullptr || dynamic_cast<FeedbackWindow*> (c) != nullptr;
            }

            if (flags.menusEnabled == dialogUp)
                return fail (juce::String ("the menus are ") + (flags.menusEnabled ? "on" : "off") + " with"
                             + (dialogUp ? "" : "out") + " a dialog up");

            if (flags.loadPresetEnabled != (shell.currentModule != nullptr && shell.currentModuleType == 5))
                return fail ("\"Load Preset...\" does not follow the standalone synth");

            return true;
        }

        Module* resultsScreenAlive() { return resultsScreen.getComponent(); }

        bool checkProgress (const StepKind& kind, int serialBefore)
        {
            const auto file = userFile();

            // Another learner: their file is the one watched from now on.
            if (file != baselineFile)
            {
                baselineFile = file;
                baseline = Progress::read (top().userStats->userXml.get());
                return true;
            }

            auto now = Progress::read (top().userStats->userXml.get());
            const bool resultsMayChange = kind.resultsClick || resultsScreenAlive() != nullptr || taskVideoShown;
            const bool launched = top().screenSerial != serialBefore;

            for (const auto& [key, attributes] : now.results)
            {
                auto before = baseline.results.find (key);

                if (before != baseline.results.end() && before->second != attributes && ! resultsMayChange)
                    return fail ("the results of " + key + " changed with no submit or finish: \"" + before->second
                                 + "\" became \"" + attributes + "\"");
            }

            for (const auto& [key, unlocked] : now.unlocked)
            {
                auto before = baseline.unlocked.find (key);

                if (before != baseline.unlocked.end() && before->second != unlocked
                    && ! (launched || resultsMayChange || kind.unlock))
                    return fail (key + " was unlocked by a step that launched, finished or unlocked nothing");
            }

            for (const auto& hint : now.hints)
                if (baseline.hints.count (hint) == 0 && hintsSeen.count (hint) == 0 && ! (hint == "toc" && sidebarWidth >= 48))
                    return fail ("the hint \"" + hint + "\" was recorded but never came up");

            baseline = std::move (now);
            return true;
        }

        //==============================================================================
        const juce::int64 seed;
        const int steps;
        juce::Random random;
        int step = 0;

        OnlineRig::Home online;   // first: it points the folders and the services at its own
        TemporaryFolder settingsFolder;
        std::unique_ptr<Controller> rig;

        Progress baseline;
        juce::File baselineFile;
        std::set<juce::String> hintsSeen;
        juce::Component::SafePointer<Module> resultsScreen;
        bool taskVideoShown = false;
        int burst = 0;   // steps left in a run of playing the screen
        std::deque<juce::String> recent;
    };
}

TEST (ControllerWalk, ASeededWalkKeepsScreensPollsProgressPacksScoreAndMenusConsistent)
{
    const auto seed = environmentNumber ("KELVORA_WALK_SEED", 20261213);
    const auto steps = (int) environmentNumber ("KELVORA_WALK_STEPS", 200);

    Walker walker (seed, steps);

    if (! walker.hasDevice)
        GTEST_SKIP() << "no audio output device";

    const auto started = juce::Time::getMillisecondCounter();
    walker.run();
    std::cerr << "walk seed " << seed << ": " << steps << " steps in "
              << (juce::Time::getMillisecondCounter() - started) / 1000 << " s" << std::endl;
}
