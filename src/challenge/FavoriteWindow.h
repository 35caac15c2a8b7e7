#pragma once

#include "controls/ButtonKelvora.h"
#include "controls/MyTextEditor.h"
#include "panel/SynthHostComponent.h"

#include <memory>

/** The favourite dialog's content: a name field and Save. Save writes the visible synth's
    settings as a patch file into the user's "Favorites" preset folder; a name with "/"
    names a file in a sub-folder. Message thread only. */
class FavoriteComponent : public juce::Component,
                          public juce::Button::Listener,
                          public juce::AsyncUpdater
{
public:
    explicit FavoriteComponent (SynthHostComponent* host);
    ~FavoriteComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void handleAsyncUpdate() override {}

    /** The favourite's file for a typed name, inside `favourites`; juce::File() when the
        name has an empty, "." or ".." part, starts with "/" or holds a character a file
        name cannot. */
    static juce::File fileFor (const juce::File& favourites, const juce::String& name);

    /** The patch to write: the reset file's root (or, when it cannot be read, a patch at
        the defaults) with the learner's value of every control the lesson does not hide,
        also while the hidden patch is on the controls. */
    std::unique_ptr<juce::XmlElement> buildPatch() const;

    /** The user's "Favorites" folder (under the local preset folder). */
    static juce::File favouritesFolder();

    SynthHostComponent* host;
    std::unique_ptr<MyTextEditor> nameEditor;
    juce::Font nameFont;
    std::unique_ptr<ButtonKelvora> saveButton, closeButton;

private:
    void save();
    void close (int result);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FavoriteComponent)
};

/** The modal "Favorite" dialog: it closes with 1 after a save, with 0 by its close button or
    Escape. The caller runs it modally and lets it be deleted when dismissed. */
class FavoriteWindow : public juce::DialogWindow
{
public:
    explicit FavoriteWindow (SynthHostComponent* host);
    ~FavoriteWindow() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    FavoriteComponent* content = nullptr;   // owned by the window as its content
    int width = 0, height = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FavoriteWindow)
};
