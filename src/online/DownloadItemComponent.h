#pragma once

#include "controls/ButtonKelvora.h"
#include "controls/Labels.h"
#include "online/PackDownloader.h"
#include "online/PackRecord.h"

#include <functional>

class DownloadComponent;

/** Set once a download window has been built; until then no download may start. */
extern bool downloadWindowOpened;

/** The pack the download window opens when it closes; empty for none. */
extern juce::String packToOpenAfterDownload;

/** One lesson pack's row in the download window: its name, description and state,
    Download / Update / Pause / Resume / Remove, and its download thread, whose
    progress the row turns into texts every 500 ms. Message thread only; the thread
    and the removal work off it and are cancelled and waited for, never abandoned. */
class DownloadItemComponent : public juce::Component,
                              public juce::Button::Listener,
                              public juce::MultiTimer
{
public:
    using Downloader = PackDownloader;

    /** The catalogue item and server settings belong to the window and outlive the row. */
    DownloadItemComponent (RecordStore& store, const juce::XmlElement& catalogueItem, const juce::XmlElement* serverSettings);
    ~DownloadItemComponent() override;

    void startDownload();
    void updateStatus (bool reportEnd);
    void finishDownloadRun();

    PackStatus getStatus() const noexcept         { return status; }
    juce::String getPackName() const              { return record.getName(); }
    bool isDownloadThreadRunning() const          { return downloader->isThreadRunning(); }
    /** Downloading, pausing or removing: the window may not close. */
    bool isBusy() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void timerCallback (int timerId) override;

    //==============================================================================
    static juce::String resolveDirToken (const juce::String& token);
    static bool isKeptLessonFolder (const juce::String& name);

    /** "~ 59 Sec", "~ 2 Min" (whole minutes plus one). */
    static juce::String timeLeftText (int seconds);

    /** A megabyte figure as the progress label writes it: 12 → "12.0", 12.3 → "12.3". */
    static juce::String megabytesText (double megabytes);

    /** Blanks with one "|" near the middle, filling a label of labelWidth pixels beside
        two texts of these lengths (in characters), times factor. */
    static juce::String makeSpacer (const juce::Font& font, int labelWidth, int firstLength, int secondLength, double factor);

    /** The event webhook's JSON for a pack download. */
    static juce::String webhookBody (const juce::String& email, const juce::String& packName);

    /** Free bytes on the volume of a folder; tests replace it. */
    static std::function<juce::int64 (const juce::File&)> freeBytesProbe;

    /** The learner's e-mail address for the event webhook; empty when not known. */
    static juce::String learnerEmail;

    //==============================================================================
    class MyProgressBar : public juce::ProgressBar
    {
    public:
        explicit MyProgressBar (double& progress);
        void setDisplayText (const juce::String& text);
        juce::String getDisplayText() const { return displayText; }
        void lookAndFeelChanged() override;

    private:
        juce::String displayText;
    };

    //==============================================================================
    RecordStore& store;
    PackRecord record;
    PassThruLabel nameLabel { "nameLabel", {} };
    ButtonKelvora primaryButton, trashButton, pauseButton;
    PassThruLabel secondaryLabel { "secondaryLabel", {} };
    juce::Label progressLabel { "progBar", {} };
    double progress = 0.0;
    MyProgressBar progressBar { progress };
    PackStatus status = notInstalled;
    float remainingAtStartMB = 0.0f, recordedAtStartMB = 0.0f;
    juce::uint32 startTimeMs = 0;
    bool drawSeparator = false;
    juce::String currentItemName;
    juce::String endState { "finished" };
    bool startedAsUpdate = false;
    std::unique_ptr<Downloader> downloader;

    enum TimerIds { progressTimer = 0, removalTimer = 1, pauseTimer = 2 };

private:
    class Remover;
    class WebhookSender;

    DownloadComponent* findWindow() const;
    void setWindowButtonsEnabled (bool enabled);
    void progressTick();
    void pauseTick();
    void removalTick();
    void showPhase (const juce::String& text, double value);
    static void setEnabledLook (juce::Button& button, bool enabled);
    void sendWebhook();
    void showRefusedCatalogueAlert();
    void showCouldNotBeInstalled();
    void logEvent (const juce::String& name, const juce::StringPairArray& parameters) const;
    bool allItemsInstalled() const;

    const juce::XmlElement& catalogueItem;
    juce::Font boldFont, mediumFont;
    std::unique_ptr<Remover> remover;
    std::unique_ptr<WebhookSender> webhook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DownloadItemComponent)
};
