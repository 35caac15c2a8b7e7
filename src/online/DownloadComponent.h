#pragma once

#include "controls/ButtonKelvora.h"
#include "online/DownloadItemComponent.h"

#include <functional>

/** The scrolling list of the download window: one row per pack of the catalogue.
    It owns the catalogue and the installed-pack record the rows point into. */
class DownloadDisplayComponent : public juce::Component,
                                 public juce::AsyncUpdater
{
public:
    /** The catalogue must be parsed; its first child holds the server settings. */
    DownloadDisplayComponent (std::unique_ptr<juce::XmlElement> catalogue, const juce::String& requestedPack);
    ~DownloadDisplayComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void handleAsyncUpdate() override;
    void updateHeight();

    std::unique_ptr<juce::XmlElement> catalogue;
    std::unique_ptr<RecordStore> record;
    juce::OwnedArray<DownloadItemComponent> rows;
    int rowHeight = 102;
    juce::String requestedPack;
};

/** The download window laid over the whole controller: a header, the list of packs
    and a Close button that is refused while a pack downloads. */
class DownloadComponent : public juce::Component,
                          public juce::Button::Listener
{
public:
    DownloadComponent (std::unique_ptr<juce::XmlElement> catalogue, const juce::String& requestedPack, bool packRequested);
    ~DownloadComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void close (int result);

    /** Close and the buttons of every row whose thread is not running. */
    void setButtonsEnabled (bool enabled);

    bool isAnyRowBusy() const;
    DownloadDisplayComponent& getList() noexcept { return *list; }

    ButtonKelvora closeButton;
    juce::Viewport viewport { "viewport" };
    std::function<void (int)> onClose;
    float headerHeight = 50.0f;
    float listHeight = 545.0f;

private:
    DownloadDisplayComponent* list = nullptr;   // owned by the viewport

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DownloadComponent)
};
