#pragma once

#include "controls/ButtonKelvora.h"
#include "controls/MyTextEditor.h"

#include <atomic>

/** Posts the feedback form to the maker's site on its own thread ("Email Sender").
    The message thread sets the fields, starts it, and reads `response` after it has
    seen `finished`. Deleting the sender ends a running send, also one still waiting
    for the server, and waits for it. */
class EmailSender : public juce::Thread
{
public:
    EmailSender();
    ~EmailSender() override;

    /** The form as it is posted: URL-encoded fields, or with files a multipart body. */
    struct Request
    {
        juce::URL url;
        juce::String headers;
    };

    Request buildRequest() const;

    /** The feedback address: the setting, else the maker's site + "/sendFeedback.php";
        empty when neither is usable. */
    static juce::String endpoint();

    juce::String email, message, levelLesson;
    juce::StringArray files;
    float score = 0.0f;
    bool scoreMode = false;

    juce::String response;
    bool delivered = false;          ///< a 2xx reply arrived
    std::atomic<bool> finished { false };

    static constexpr const char* connectionFailed = "Connection failed";

private:
    void run() override;

    JUCE_DECLARE_NON_COPYABLE (EmailSender)
};

/** The feedback form: e-mail, message, Send, a status line and a close button. In score
    mode it reports an inaccurate score with the two patch files; otherwise it attaches
    the crash reports not sent before and, after a delivered send, records them. */
class FeedbackComponent : public juce::Component,
                          public juce::Button::Listener,
                          private juce::Timer
{
public:
    FeedbackComponent (juce::StringArray crashReports, juce::StringArray patchFiles,
                       const juce::String& levelLesson, float score);
    ~FeedbackComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** The crash reports of the folder that were not yet sent, by file name. */
    static juce::StringArray findCrashReports (const juce::File& folder, const juce::XmlElement* settings);

    /** The folder the system writes crash reports to. */
    static juce::File crashReportFolder();

    EmailSender sender;
    juce::Font fieldFont, statusFont;
    MyTextEditor emailField, messageField;
    ButtonKelvora sendButton;
    juce::Label statusLabel { "loadLabel" };
    ButtonKelvora closeButton;
    juce::StringArray crashReports;
    bool scoreMode = false;
    bool hasCrashReports = false;
    bool sending = false;
    float score = -1.0f;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FeedbackComponent)
};

/** The modal window around the form; closing it ends the sender. */
class FeedbackWindow : public juce::DialogWindow
{
public:
    explicit FeedbackWindow (std::unique_ptr<FeedbackComponent> content);

    void closeButtonPressed() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    FeedbackComponent& getForm();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FeedbackWindow)
};
