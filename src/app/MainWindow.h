#pragma once

#include "app/MenuState.h"
#include "app/TopComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

/** The program's one document window: it owns the controller and shows it, holds the
    menu bar (inside the window: Linux has no global bar) and the command table, and
    runs the exit sequence every way of quitting ends in. */
class MainWindow : public juce::DocumentWindow,
                   public juce::MenuBarModel,
                   public juce::ApplicationCommandTarget
{
public:
    struct Language
    {
        int id;
        juce::String name;

        /** The text in parentheses, or the whole name: the language's English name. */
        juce::String languageName() const;
    };

    MainWindow();
    ~MainWindow() override;

    /** The menu's plain items and the window's content. */
    void createApplicationMenu();

    void closeButtonPressed() override;

    /** Every way of quitting comes here. Dialogs still open are answered as a cancel
        first; then the exit sequence runs. A terminate request (a signal: nobody is there
        to answer) leaves the screen without asking. While the quit question is up, a
        further request that would ask it again does nothing. */
    void requestQuit (bool terminate);

    /** A quit has been asked for and not cancelled: nothing new (a link) starts. */
    bool isQuitting() const noexcept   { return quitRequested; }

    /** Asks to leave the current screen (or, with ask false, leaves it), then quits.
        While a screen loads it tries again every retry, for at most
        QuitRequest::loadWaitLimitMs; then it goes on without the screen. */
    void beginExitSequence (bool ask = true);

    /** The flags as they stand. */
    MenuState getMenuState() const;

    /** Sets the flags and refreshes the menus. The controller's menu rule is its only
        caller (TopComponent::updateMenuState). */
    void applyMenuState (const MenuState& state);

    /** Turns the four help-video commands on, then the one of commandId off. */
    void setHelpVideoCommandsEnabled (int commandId);

    juce::String getCommandName (int commandId) const;

    int getMenuBarHeight() const;
    int getPeerFrameTop() const;

    //==============================================================================
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int menuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemId, int menuIndex) override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandId, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    //==============================================================================
    const std::vector<Language> languages { { 9001, juce::String ("English") },
                                            { 9005, juce::String::fromUTF8 ("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e (Japanese)") } };
    bool languageChosen = false;
    juce::String languageName { "English" };
    std::unique_ptr<TopComponent> topComponent;
    juce::ApplicationCommandManager commandManager;

    bool loadPresetEnabled = false;
    bool synthCommandsEnabled = true;
    bool overviewVideoEnabled = true, lessonsVideoEnabled = true, synthVideoEnabled = true, whatsNewVideoEnabled = true;
    bool menusEnabled = true;
    bool helpVideosEnabled = true;
    bool unlockAllEnabled = true;

    const juce::StringArray menuNames { "File", "Options", "Language", "Tessaly", "Help " };

    enum PlainItems { aboutItem = 8215, preferencesItem = 8217, checkForUpdatesItem = 8244 };

private:
    bool exitQuestionUp = false;
    bool quitRequested = false;
    std::optional<juce::uint32> loadWaitBegan;   // a quit waiting for a screen being loaded

    bool isCurrentLanguage (const Language& language) const;
    void chooseLanguage (int menuItemId);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
