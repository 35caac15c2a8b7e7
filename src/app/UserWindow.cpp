#include "app/UserWindow.h"
#include "controls/Fonts.h"
#include "controls/MyAlertWindow.h"
#include "controls/ShellGlobals.h"
#include "controls/WindowUtilities.h"
#include "resources/Pictures.h"
#include "users/TranslationUtility.h"
#include "users/UserStats.h"

bool newUserFirstRun = false;

namespace
{
    const juce::Colour buttonBackground { 0xff2f4855 }, buttonForeground { 0xffd4d9da };

    float scale() { return ShellGlobals::uiScale; }
    int scaled (double units) { return (int) (units * scale()); }

    // The part after the first "(" up to the first ")", or the whole row.
    juce::String languageOfRow (const juce::String& row)
    {
        return row.contains ("(") ? row.fromFirstOccurrenceOf ("(", false, false).upToFirstOccurrenceOf (")", false, false)
                                  : row;
    }
}

//==============================================================================
LanguageComponent::LanguageComponent (const juce::StringArray& names)
    : languageNames (names)
{
    listBox = std::make_unique<juce::ListBox> ("languageListBox");
    addAndMakeVisible (*listBox);
    model = std::make_unique<LanguageBoxModel> (languageNames);
    listBox->setModel (model.get());
    listBox->selectRow (0);
}

LanguageComponent::~LanguageComponent()
{
    listBox = nullptr;
    model = nullptr;
}

void LanguageComponent::resized()
{
    listBox->setRowHeight (scaled (18));
    listBox->setBounds (scaled (50), 0, scaled (185), scaled (123));
}

void LanguageComponent::LanguageBoxModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    auto textColour = juce::Colour (0xffa9adaf);

    if (selected)
    {
        g.fillAll (juce::Colour (0xff2d3d47));
        textColour = juce::Colours::white;
    }

    const auto name = languageNames[row];
    const auto h = (float) height;

    if (name.contains ("Chinese"))
        g.setFont (getLanguageTypeface ("Chinese", "light", true).withHeight (0.7f * h));
    else if (name.contains ("Japanese"))
        g.setFont (getLanguageTypeface ("Japanese", "light", true).withHeight (0.7f * h));
    else
        g.setFont (getStyleTypeface ("medium", true).withHeight (0.6f * h));

    g.setColour (textColour);
    g.drawText (name, (int) (0.05 * width), 0, width, height, juce::Justification::centredLeft, true);
}

//==============================================================================
AddUserComponent::AddUserComponent (NewUserRequest* requestToFill, juce::Button* enterButton)
    : request (requestToFill), font (getStyleTypeface ("medium", true))
{
    nameEditor = std::make_unique<MyTextEditor> (enterButton, "userNameText", juce::translate ("Username"));
    addAndMakeVisible (*nameEditor);
    nameEditor->setCaretVisible (true);
}

void AddUserComponent::resized()
{
    font.setHeight (14.0f * scale());
    nameEditor->setBounds (scaled (50), scaled (40), scaled (300), scaled (35));
    nameEditor->setIndents (scaled (17), scaled (10));
    nameEditor->applyFontToAllText (font);
}

//==============================================================================
UserComponent::UserComponent (int pageToShow)
    : page (pageToShow)
{
}

UserComponent::~UserComponent()
{
    if (enterButton != nullptr)
        enterButton->removeListener (this);

    if (closeButton != nullptr)
        closeButton->removeListener (this);

    // The name field points at the Enter button.
    addUserComponent = nullptr;
}

void UserComponent::setupPage()
{
    buttonFont = std::make_unique<juce::Font> (getStyleTypeface ("bold", true));

    enterButton = std::make_unique<ButtonKelvora> ("enterButton", 4, this,
                                                   page == languagePage ? juce::String() : juce::translate ("Enter"),
                                                   juce::Justification::left, buttonBackground, buttonForeground);
    addAndMakeVisible (*enterButton);
    enterButton->setImages (Pictures::arrow(), {}, 33);
    enterButton->font = buttonFont->withHeight (13.0f);
    enterButton->fontHeight = 13.0f;
    enterButton->setHighlighted (true);
    enterButton->addListener (this);
    enterButton->setMouseClickGrabsKeyboardFocus (false);   // the name field keeps the focus

    closeButton = std::make_unique<ButtonKelvora> ("closeButton", 5, this, juce::String(),
                                                   juce::Justification::centredLeft, buttonBackground, buttonForeground);
    addAndMakeVisible (*closeButton);
    closeButton->shape.setAll (14);
    closeButton->iconJustificationX = juce::Justification::centred;
    closeButton->iconJustificationY = juce::Justification::centred;
    closeButton->setBackgroundColours (juce::Colour (0xffabafb1), juce::Colours::white);
    closeButton->addListener (this);

    if (page == newUserPage && newUserFirstRun)
        closeButton->setVisible (false);
}

juce::String UserComponent::title() const
{
    if (page == languagePage)
        return juce::translate ("Select Language");

    return newUserFirstRun ? juce::translate ("Create a Username") : juce::translate ("New User");
}

void UserComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    g.setFont (getStyleTypeface ("bold", true).withHeight (28.0f * scale()));
    g.drawText (title(), scaled (50), scaled (40), getWidth(), scaled (30), juce::Justification::left, true);
}

void UserComponent::resized()
{
    const int width = getWidth();

    if (addUserComponent != nullptr)
        addUserComponent->setBounds (0, scaled (80), width, scaled (110));

    if (languageComponent != nullptr)
        languageComponent->setBounds (0, scaled (80), width, (int) (200.0 * scale() - 60.0 * scale()));

    const int row = page == languagePage ? 222 : 200;

    if (enterButton != nullptr)
    {
        enterButton->setBounds (scaled (50), scaled (row), scaled (105), scaled (30));
        enterButton->textX = 24.0f;

        const auto text = enterButton->text.current;
        const auto t = text.isEmpty() ? 0.0f : buttonFont->withHeight (13.0f).getStringWidthFloat (text);
        enterButton->setIconMargins (11.0f, 9.0f, (105.0f - (t + 15.0f)) * 0.5f + t + 4.0f, 0.0f);
    }

    if (closeButton != nullptr)
    {
        closeButton->setBounds ((int) (width - 27.0 * scale()), 0, scaled (21), scaled (21));
        closeButton->setIconMargins (12.0f, 12.0f, 0.0f, 0.0f);
    }
}

void UserComponent::buttonClicked (juce::Button* button)
{
    if (button == closeButton.get())
    {
        finish (0);
        return;
    }

    if (button != enterButton.get())
        return;

    if (page == languagePage)
    {
        const auto row = languageComponent != nullptr ? languageComponent->listBox->getSelectedRow() : -1;
        TranslationUtility::currentLanguage = languageOfRow (row >= 0 ? languageComponent->languageNames[row] : juce::String());
        finish (1);
        return;
    }

    if (addUserComponent == nullptr)
        return;

    const auto name = addUserComponent->nameEditor->getText();

    // The name becomes the file's name too: one that leaves no usable file name is refused here.
    if (UserStats::fileNameForUser (name).isEmpty())
    {
        MyAlertWindow::show (0, juce::translate ("Please enter a username"), juce::translate ("close"), {}, "stay", nullptr);
        return;
    }

    if (addUserComponent->request != nullptr)
        addUserComponent->request->userName = name;

    finish (1);
}

void UserComponent::finish (int result)
{
    if (auto* window = findParentComponentOfClass<UserWindow>())
    {
        window->exitModalState (result);
        window->setVisible (false);
    }
}

//==============================================================================
UserWindow::UserWindow()
    : juce::DialogWindow ({}, juce::Colours::transparentBlack, true, true)
{
}

UserComponent* UserWindow::getUserComponent() const
{
    return dynamic_cast<UserComponent*> (getContentComponent());
}

void UserWindow::setPageSize (int)
{
    width = height = (int) (400.0f * scale());
    emblem = Pictures::emblem();

    setUsingNativeTitleBar (false);
    setTitleBarHeight (0);
    setTitleBarButtonsRequired (0, false);
    setMenuBar (nullptr);
    setResizable (false, false);

    centreOverMainWindow (*this, (float) width, (float) height);
    setVisible (true);
    toFront (true);
}

void UserWindow::resized()
{
    juce::DialogWindow::resized();

    if (width > 0 && (getWidth() != width || getHeight() != height))
    {
        centreOverMainWindow (*this, (float) width, (float) height);
        return;
    }

    if (auto* content = getContentComponent())
        content->setBounds (0, 15, width, juce::jmax (0, height - 15));
}

void UserWindow::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff495055), 0.0f, 0.0f, juce::Colour (0xff3c4348), 0.0f, H, false));
    g.fillAll();

    if (emblem.isValid())
    {
        const auto aspect = (double) emblem.getHeight() / emblem.getWidth();
        const juce::Rectangle<float> area ((float) (int) (0.4f * W), (float) (int) (0.27f * H),
                                           (float) (int) (1.35f * W), (float) (int) (1.35 * W * aspect));
        g.drawImage (emblem, area, juce::RectanglePlacement::onlyReduceInSize);
    }
}

void UserWindow::closeButtonPressed()
{
    exitModalState (0);
    setVisible (false);
}

bool UserWindow::escapeKeyPressed()
{
    if (ignoresEscape)
        return true;

    return juce::DialogWindow::escapeKeyPressed();
}

void UserWindow::focusGained (FocusChangeType)
{
    // A window given the focus by the desktop passes it on to the name field.
    if (auto* content = getUserComponent())
        if (content->addUserComponent != nullptr)
            content->addUserComponent->nameEditor->grabKeyboardFocus();
}

//==============================================================================
UserWindow* UserWindow::openLanguagePage (const juce::StringArray& languageNames, std::function<void (int)> done)
{
    auto* window = new UserWindow();
    auto* content = new UserComponent (UserComponent::languagePage);
    content->setupPage();
    content->languageComponent = std::make_unique<LanguageComponent> (languageNames);
    content->addAndMakeVisible (*content->languageComponent);
    window->setContentOwned (content, false);
    window->setPageSize (UserComponent::languagePage);

    window->enterModalState (false, juce::ModalCallbackFunction::create ([done = std::move (done)] (int result)
    {
        if (done)
            done (result);
    }), true);
    return window;
}

UserWindow* UserWindow::openNewUserPage (NewUserRequest& request, std::function<void (int)> done)
{
    auto* window = new UserWindow();
    auto* content = new UserComponent (UserComponent::newUserPage);
    content->setupPage();
    content->addUserComponent = std::make_unique<AddUserComponent> (&request, content->enterButton.get());
    content->addAndMakeVisible (*content->addUserComponent);
    window->setContentOwned (content, false);
    window->ignoresEscape = newUserFirstRun;
    window->setPageSize (-1);

    window->enterModalState (true, juce::ModalCallbackFunction::create ([done = std::move (done)] (int result)
    {
        if (done)
            done (result);
    }), true);
    content->addUserComponent->nameEditor->grabKeyboardFocus();
    return window;
}
