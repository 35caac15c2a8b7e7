#pragma once

#include "controls/ButtonKelvora.h"
#include "controls/MyTextEditor.h"

#include <functional>
#include <memory>

/** The new-user page being built is the first user's: titled "Create a Username" and
    without a close button, since the program cannot run without a user. */
extern bool newUserFirstRun;

/** What the new-user flow asks and the user window answers. */
struct NewUserRequest
{
    bool fromMenu = false;
    juce::String userName;        ///< written by the window, exactly as typed
    bool notFirstRun = false;
    juce::String userFilePath;
};

/** The language page's list: one row per language of the main window's table. */
class LanguageComponent : public juce::Component
{
public:
    explicit LanguageComponent (const juce::StringArray& names);
    ~LanguageComponent() override;

    void resized() override;

    struct LanguageBoxModel : public juce::ListBoxModel
    {
        explicit LanguageBoxModel (const juce::StringArray& names) : languageNames (names) {}

        int getNumRows() override   { return languageNames.size(); }
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;

        juce::StringArray languageNames;
    };

    std::unique_ptr<LanguageBoxModel> model;
    std::unique_ptr<juce::ListBox> listBox;   // goes before the model it paints with
    juce::StringArray languageNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LanguageComponent)
};

/** The new-user page's name field; Return in it clicks the page's Enter button. */
class AddUserComponent : public juce::Component,
                         public juce::Button::Listener
{
public:
    AddUserComponent (NewUserRequest* request, juce::Button* enterButton);

    void resized() override;
    void buttonClicked (juce::Button*) override {}

    NewUserRequest* request;
    juce::Font font;
    std::unique_ptr<MyTextEditor> nameEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AddUserComponent)
};

/** The user window's content: a title, one page (language or new user), an Enter
    button and a close button. It writes the answer where the opening flow reads it,
    then ends the window's modal state with 1; closing ends it with 0. */
class UserComponent : public juce::Component,
                      public juce::Button::Listener,
                      public juce::AsyncUpdater
{
public:
    enum Page { newUserPage = 0, languagePage = 7 };

    explicit UserComponent (int page);
    ~UserComponent() override;

    /** Creates the Enter and close buttons for the page. */
    void setupPage();

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void handleAsyncUpdate() override {}

    const int page;
    std::unique_ptr<ButtonKelvora> enterButton, closeButton;
    std::unique_ptr<juce::Font> buttonFont;
    std::unique_ptr<LanguageComponent> languageComponent;
    std::unique_ptr<AddUserComponent> addUserComponent;

private:
    juce::String title() const;
    void finish (int result);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserComponent)
};

/** The small borderless dialog that asks for the interface language or a new user's
    name. Modal without blocking; deleted when its modal state ends. */
class UserWindow : public juce::DialogWindow
{
public:
    UserWindow();

    /** Finishes the window once its content is set: size, emblem, chrome, shown. */
    void setPageSize (int page);

    /** The first-run language page; done gets the modal result (the choice is in
        TranslationUtility::currentLanguage). */
    static UserWindow* openLanguagePage (const juce::StringArray& languageNames, std::function<void (int)> done);

    /** The new-user page writing into request; done gets 1 with a name, 0 when closed. */
    static UserWindow* openNewUserPage (NewUserRequest& request, std::function<void (int)> done);

    UserComponent* getUserComponent() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void closeButtonPressed() override;
    bool escapeKeyPressed() override;
    void focusGained (FocusChangeType) override;

    juce::Image emblem;
    int width = 0, height = 0;

    /** The first user's name page stays up on Escape; a quit request still ends it. */
    bool ignoresEscape = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserWindow)
};
