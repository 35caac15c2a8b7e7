#include "online/FeedbackComponent.h"
#include "controls/Fonts.h"
#include "controls/MyAlertWindow.h"
#include "controls/ShellGlobals.h"
#include "controls/WindowUtilities.h"
#include "platform/Folders.h"
#include "platform/ServiceSettings.h"
#include "platform/WebTransfer.h"
#include "platform/WorkerStop.h"
#include "users/AppStats.h"

EmailSender::EmailSender() : juce::Thread ("Email Sender")
{
}

EmailSender::~EmailSender()
{
    WorkerStop::stopAndWait (*this, WebTransfer::stopWaitMs);
}

juce::String EmailSender::endpoint()
{
    const auto configured = ServiceSettings::address (ServiceSettings::feedbackEndpoint);

    if (configured.isNotEmpty())
        return configured;

    const auto site = ServiceSettings::address (ServiceSettings::makerSite);
    return site.isNotEmpty() ? site + "/sendFeedback.php" : juce::String();
}

EmailSender::Request EmailSender::buildRequest() const
{
    juce::StringPairArray fields;
    fields.set ("blank", "blank");
    fields.set ("email", email);
    fields.set ("message", message);
    fields.set ("version", AppStats::getVersionString());
    fields.set ("os", juce::SystemStats::getOperatingSystemName());
    fields.set ("numOfFiles", juce::String (files.size()));

    if (scoreMode)
    {
        fields.set ("levelLesson", levelLesson);
        fields.set ("score", juce::String (score));
    }

    Request request { juce::URL (endpoint()), {} };

    if (files.isEmpty())
    {
        for (int i = 0; i < fields.size(); ++i)
            request.url = request.url.withParameter (fields.getAllKeys()[i], fields.getAllValues()[i]);

        return request;
    }

    // The framework's multipart form, built here because the transfer sends a body as given.
    const auto boundary = juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    juce::MemoryOutputStream body;
    body << "--" << boundary;

    for (int i = 0; i < fields.size(); ++i)
        body << "\r\nContent-Disposition: form-data; name=\"" << fields.getAllKeys()[i] << "\"\r\n\r\n"
             << fields.getAllValues()[i] << "\r\n--" << boundary;

    for (int i = 0; i < files.size(); ++i)
    {
        juce::MemoryBlock bytes;

        // An unreadable file still gets its (empty) part.
        if (! juce::File (files[i]).loadFileAsData (bytes))
            bytes.reset();

        body << "\r\nContent-Disposition: form-data; name=\"file" << juce::String (i) << "\"; filename=\""
             << files[i].fromLastOccurrenceOf ("/", false, false) << "\"\r\n"
             << "Content-Type: text/xml\r\n"
             << "Content-Transfer-Encoding: binary\r\n\r\n";

        if (bytes.getSize() > 0)
            body.write (bytes.getData(), bytes.getSize());

        body << "\r\n--" << boundary;
    }

    body << "--\r\n";
    request.url = request.url.withPOSTData (body.getMemoryBlock());
    request.headers = "Content-Type: multipart/form-data; boundary=" + boundary;
    return request;
}

void EmailSender::run()
{
    finished = false;
    response = {};
    delivered = false;

    juce::String reply = connectionFailed;

    // An unusable address sends nothing.
    if (endpoint().isNotEmpty())
    {
        const auto request = buildRequest();

        if (ServiceSettings::isAllowedAddress (request.url.toString (false)))
        {
            // Only this thread touches the transfer; a stop request ends it even while it
            // waits for a server that accepted and stays silent.
            WebTransfer transfer (request.url, true, [this] { return threadShouldExit(); });
            transfer.withConnectionTimeout (10000).withNumRedirectsToFollow (5);

            if (request.headers.isNotEmpty())
                transfer.withExtraHeaders (request.headers);

            if (transfer.connect())
            {
                const auto status = transfer.getStatusCode();
                juce::MemoryOutputStream body;
                body.writeFromInputStream (transfer, 65536);

                // Only a 2xx reply is a delivery; any other is a failed connection.
                if (status >= 200 && status <= 299 && ! threadShouldExit())
                {
                    const auto text = body.toString();
                    reply = text.upToFirstOccurrenceOf (juce::String::charToString (0), false, false);
                    delivered = true;
                }
            }
        }
    }

    response = reply;
    finished = true;
}

//==============================================================================
FeedbackComponent::FeedbackComponent (juce::StringArray reports, juce::StringArray patchFiles,
                                      const juce::String& levelLesson, float scoreToSend)
    : fieldFont (getStyleTypeface ("bold", true)),
      statusFont (getStyleTypeface ("bold", true)),
      emailField (nullptr, "emailText", juce::translate ("Your Email")),
      messageField (nullptr, "textBox", juce::translate ("Message")),
      sendButton ("submitButton", 4, this, juce::translate ("Send"), 36, juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da)),
      closeButton ("closeButton", 5, this, {}, 33, juce::Colour (0xffabafb1), juce::Colours::white),
      crashReports (std::move (reports)),
      scoreMode (! patchFiles.isEmpty()),
      hasCrashReports (! crashReports.isEmpty()),
      score (scoreToSend)
{
    messageField.setMultiLine (true, true);
    messageField.setReturnKeyStartsNewLine (true);
    addAndMakeVisible (emailField);
    addAndMakeVisible (messageField);

    sendButton.font = getStyleTypeface ("bold", true);
    sendButton.fontHeight = 13.0f;
    sendButton.setHighlighted (true);
    sendButton.addListener (this);
    addAndMakeVisible (sendButton);

    statusLabel.setJustificationType (juce::Justification::centredRight);
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (0xff5cc6ed));
    statusLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    statusLabel.setEditable (false);
    addAndMakeVisible (statusLabel);

    // A cross, like the other windows' close buttons: without a shape the button draws nothing.
    closeButton.shape.setAll (14);
    closeButton.setIconMargins (11.0f, 11.0f, 0.0f, 0.0f);
    closeButton.setBackgroundColours (juce::Colour (0xffabafb1), juce::Colours::white);
    closeButton.addListener (this);
    addAndMakeVisible (closeButton);

    if (levelLesson.isEmpty())
    {
        sender.files = crashReports;
        sender.scoreMode = false;
        sender.score = 0.0f;
    }
    else
    {
        sender.files = patchFiles;
        sender.levelLesson = levelLesson;
        sender.score = score;
        sender.scoreMode = true;
    }
}

FeedbackComponent::~FeedbackComponent()
{
    stopTimer();
}

juce::File FeedbackComponent::crashReportFolder()
{
    return juce::File (Folders::userApplicationData().getFullPathName() + "/Logs/DiagnosticReports/");
}

juce::StringArray FeedbackComponent::findCrashReports (const juce::File& folder, const juce::XmlElement* settings)
{
    juce::StringArray found;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "Kelvora*", juce::File::findFiles))
        found.add (entry.getFile().getFullPathName());

    found.sort (false);

    if (const auto* sent = settings != nullptr ? settings->getChildByName ("crashReports") : nullptr)
        for (auto* report : sent->getChildIterator())
            for (int i = found.size(); --i >= 0;)
                if (found[i].fromLastOccurrenceOf ("/", false, false) == report->getStringAttribute ("name"))
                    found.remove (i);

    return found;
}

void FeedbackComponent::buttonClicked (juce::Button* button)
{
    if (button == &closeButton)
    {
        if (auto* window = findParentComponentOfClass<FeedbackWindow>())
            window->closeButtonPressed();

        return;
    }

    if (button != &sendButton || sender.isThreadRunning())
        return;

    if (emailField.getText().isEmpty())
    {
        MyAlertWindow::show (0, juce::translate ("Please fill in your email so we can respond"), juce::translate ("close"),
                             {}, juce::translate ("stay"), nullptr);
        return;
    }

    sendButton.setAlpha (0.5f);
    sendButton.setEnabled (false);
    juce::Component::unfocusAllComponents();
    sender.email = emailField.getText();
    startTimer (30);
    sender.message = messageField.getText();
    sender.startThread();
}

void FeedbackComponent::timerCallback()
{
    if (! sender.finished || sender.isThreadRunning())
    {
        sending = true;
        repaint();
        return;
    }

    stopTimer();
    sendButton.setAlpha (1.0f);
    sendButton.setEnabled (true);
    sending = false;
    repaint();

    auto text = sender.response;

    while (text.endsWithChar ('\n') || text.endsWithChar ('\r'))
        text = text.dropLastCharacters (1);

    if (sender.delivered && text != EmailSender::connectionFailed)
    {
        statusLabel.setText (juce::translate ("Sent!"), juce::dontSendNotification);

        // Only reports that went out are marked as sent.
        if (hasCrashReports && ! sender.scoreMode && usersMasterXml != nullptr)
        {
            auto* sent = usersMasterXml->getChildByName ("crashReports");

            if (sent == nullptr)
                sent = usersMasterXml->createNewChildElement ("crashReports");

            for (const auto& report : crashReports)
                sent->createNewChildElement ("report")->setAttribute ("name", report.fromLastOccurrenceOf ("/", false, false));

            AppStats::saveUsersMaster();
        }
    }
    else
    {
        statusLabel.setText (juce::translate ("Connection failed. Please email ")
                                 + ServiceSettings::value (ServiceSettings::supportEmail) + ".",
                             juce::dontSendNotification);
    }
}

void FeedbackComponent::paint (juce::Graphics& g)
{
    const auto s = ShellGlobals::uiScale;
    const auto w = (float) getWidth();

    g.setColour (juce::Colours::white);
    g.setFont (getStyleTypeface ("bold", true).withHeight (24.0f * s));
    g.drawText (juce::translate (scoreMode ? "Report an inaccurate score" : "Let us know your thoughts!"),
                juce::Rectangle<float> (50.0f * s, 40.0f * s, w, 26.0f * s), juce::Justification::centredLeft, true);

    juce::AttributedString explanation;
    explanation.setLineSpacing (1.1f);
    explanation.setWordWrap (juce::AttributedString::byWord);
    explanation.append (juce::translate (score > -1.0f
                                             ? "Your patch and score will be sent directly to our developers. Tell us why you think the score is wrong below."
                                             : "Request features, tell us about bugs, tell us stuff you love, stuff you hate, what you had for breakfast, whatever!"),
                        getStyleTypeface ("roman", true).withHeight (15.0f * s), juce::Colour (0xffa0a4a8));
    explanation.draw (g, { 50.0f * s, 78.0f * s, w - 75.0f * s, 54.0f * s });

    if (sending)
        getLookAndFeel().drawSpinningWaitAnimation (g, juce::Colour (0xff5cc6ed), (int) (w - 80.0f * s), sendButton.getY(),
                                                    (int) (30.0f * s), (int) (30.0f * s));
}

void FeedbackComponent::resized()
{
    const auto s = ShellGlobals::uiScale;
    const auto w = (float) getWidth();

    closeButton.setBounds ((int) (w - 27.0f * s), (int) (10.0f * s), (int) (11.0f * s), (int) (11.0f * s));
    emailField.setBounds ((int) (50.0f * s), (int) (136.0f * s), (int) (w - 100.0f * s), (int) (35.0f * s));
    messageField.setBounds ((int) (50.0f * s), (int) (180.0f * s), (int) (w - 100.0f * s), (int) (100.0f * s));
    sendButton.setBounds ((int) (50.0f * s), (int) (305.0f * s), (int) (85.0f * s), (int) (30.0f * s));

    const auto labelWidth = (int) (w - 100.0f * s) - sendButton.getWidth();
    statusLabel.setBounds ((int) (w - 50.0f * s) - labelWidth, sendButton.getY(), labelWidth, sendButton.getHeight());

    fieldFont = fieldFont.withHeight (12.0f * s);
    statusFont = statusFont.withHeight (12.0f * s);

    for (auto* field : { &emailField, &messageField })
    {
        field->setIndents ((int) (17.0f * s), (int) (12.0f * s));
        field->applyFontToAllText (fieldFont);
    }

    statusLabel.setFont (statusFont);
}

//==============================================================================
FeedbackWindow::FeedbackWindow (std::unique_ptr<FeedbackComponent> content)
    : juce::DialogWindow (juce::translate (" "), juce::Colour (0xff0a1316), true, true)
{
    setUsingNativeTitleBar (false);
    setTitleBarHeight (0);
    setContentOwned (content.release(), false);
    resized();
}

FeedbackComponent& FeedbackWindow::getForm()
{
    return *static_cast<FeedbackComponent*> (getContentComponent());
}

void FeedbackWindow::closeButtonPressed()
{
    exitModalState (1);
    setVisible (false);
}

void FeedbackWindow::paint (juce::Graphics& g)
{
    g.setGradientFill ({ juce::Colour (0xff495055), 0.0f, 0.0f, juce::Colour (0xff3c4348), 0.0f, (float) getHeight(), false });
    g.fillAll();
}

void FeedbackWindow::resized()
{
    const auto s = ShellGlobals::uiScale;
    const auto size = (int) (400.0f * s);

    if (getWidth() != size || getHeight() != size)
    {
        centreOverMainWindow (*this, (float) size, (float) size);
        return;
    }

    if (auto* content = getContentComponent())
        content->setBounds (0, 15, getWidth(), getHeight() - 15);
}
