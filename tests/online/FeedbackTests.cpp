#include "online/FeedbackComponent.h"
#include "online/OnlineRig.h"
#include "support/LoopbackHttpServer.h"

using namespace OnlineRig;

namespace
{
    /** A temporary home with the settings tree held and the feedback address set. */
    struct Feedback
    {
        Feedback()
        {
            usersMasterXml = std::make_unique<juce::XmlElement> ("users");
            usersMasterPath = home.root().getChildFile ("UsersMaster2.xml").getFullPathName();
            reports.createDirectory();
        }

        ~Feedback()
        {
            usersMasterXml = nullptr;
            usersMasterPath = {};
        }

        juce::String report (const juce::String& name, const juce::String& text)
        {
            reports.getChildFile (name).replaceWithText (text);
            return reports.getChildFile (name).getFullPathName();
        }

        /** Fills the form, presses Send and waits for the status line. */
        juce::String send (FeedbackComponent& form, const juce::String& email = "me@example.com")
        {
            form.emailField.setText (email);
            form.messageField.setText ("Hello\nthere");
            form.buttonClicked (&form.sendButton);
            runUntil ([&] { return form.statusLabel.getText().isNotEmpty(); }, 20000);
            return form.statusLabel.getText();
        }

        juce::StringArray recordedReports() const
        {
            juce::StringArray names;

            if (auto* sent = usersMasterXml->getChildByName ("crashReports"))
                for (auto* r : sent->getChildIterator())
                    names.add (r->getStringAttribute ("name"));

            return names;
        }

        Home home { false };
        juce::File reports = FeedbackComponent::crashReportFolder();
    };
}

TEST (Feedback, AFormWithoutFilesIsUrlEncodedWithItsFieldsInOrder)
{
    Feedback f;
    ASSERT_TRUE (f.home.started);
    FeedbackComponent form ({}, {}, {}, -1.0f);

    EXPECT_EQ (f.send (form), "Sent!");

    const auto posts = f.home.server.getFeedbackPosts();
    ASSERT_EQ (posts.size(), 1u);
    EXPECT_FALSE (posts[0].multipart);
    EXPECT_EQ (posts[0].fieldNames(), juce::StringArray ({ "blank", "email", "message", "version", "os", "numOfFiles" }));
    EXPECT_EQ (posts[0].field ("blank"), "blank");
    EXPECT_EQ (posts[0].field ("email"), "me@example.com");
    EXPECT_EQ (posts[0].field ("message"), "Hello\nthere");
    EXPECT_EQ (posts[0].field ("version"), AppStats::getVersionString());
    EXPECT_EQ (posts[0].field ("os"), juce::SystemStats::getOperatingSystemName());
    EXPECT_EQ (posts[0].field ("numOfFiles"), "0");
    EXPECT_TRUE (posts[0].parts.empty());
    EXPECT_TRUE (f.recordedReports().isEmpty());
}

TEST (Feedback, CrashReportsNotSentBeforeGoAsPartsAndAreRecordedOnlyAfterADelivery)
{
    for (const int status : { 200, 500 })
    {
        SCOPED_TRACE (status);
        Feedback f;
        ASSERT_TRUE (f.home.started);
        f.report ("Kelvora_2026-01-01.crash", "<crash>one</crash>");
        f.report ("Kelvora_2026-01-02.crash", "<crash>two</crash>");
        f.report ("Kelvora_2026-01-03.crash", "<crash>sent before</crash>");
        f.report ("Other_2026.crash", "not ours");
        f.reports.getChildFile ("Kelvora_folder").createDirectory();
        usersMasterXml->createNewChildElement ("crashReports")->createNewChildElement ("report")
            ->setAttribute ("name", "Kelvora_2026-01-03.crash");

        const auto found = FeedbackComponent::findCrashReports (f.reports, usersMasterXml.get());
        ASSERT_EQ (found.size(), 2);
        EXPECT_TRUE (found[0].endsWith ("/Kelvora_2026-01-01.crash"));

        if (status != 200)
            f.home.server.setSwitch (ContentServer::feedbackPath, { status, ContentServer::Body::normal, false, {} });

        FeedbackComponent form (found, {}, {}, -1.0f);
        const auto shown = f.send (form);

        const auto posts = f.home.server.getFeedbackPosts();
        ASSERT_EQ (posts.size(), 1u);
        EXPECT_TRUE (posts[0].multipart);
        EXPECT_EQ (posts[0].field ("numOfFiles"), "2");
        ASSERT_EQ (posts[0].parts.size(), 2u);

        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ (posts[0].parts[(size_t) i].name, "file" + juce::String (i));
            EXPECT_EQ (posts[0].parts[(size_t) i].fileName, juce::File (found[i]).getFileName());
            EXPECT_EQ (posts[0].parts[(size_t) i].contentType, "text/xml");
            EXPECT_EQ (posts[0].parts[(size_t) i].data.toString(), juce::File (found[i]).loadFileAsString());
        }

        if (status == 200)
        {
            EXPECT_EQ (shown, "Sent!");
            EXPECT_EQ (f.recordedReports(), juce::StringArray ({ "Kelvora_2026-01-03.crash", "Kelvora_2026-01-01.crash",
                                                                 "Kelvora_2026-01-02.crash" }));
            EXPECT_TRUE (juce::File (usersMasterPath).loadFileAsString().contains ("Kelvora_2026-01-02.crash"));
        }
        else
        {
            EXPECT_EQ (shown, "Connection failed. Please email help@example.com.");
            EXPECT_EQ (f.recordedReports(), juce::StringArray ({ "Kelvora_2026-01-03.crash" }));
        }
    }
}

TEST (Feedback, ScoreModeSendsThePatchesLessonAndScoreAndRecordsNoCrashReport)
{
    Feedback f;
    ASSERT_TRUE (f.home.started);
    const auto report = f.report ("Kelvora_1.crash", "<crash/>");
    const auto submitted = f.home.root().getChildFile ("submitted.xml");
    submitted.replaceWithText ("<patch a=\"1\"/>");
    // A hidden patch that cannot be read still gets its (empty) part.
    const auto hidden = f.home.root().getChildFile ("hidden.xml");

    FeedbackComponent form ({ report }, { submitted.getFullPathName(), hidden.getFullPathName() },
                            "Challenges/01 Level/01 LessonRANDOMIZER", 2.5f);
    EXPECT_TRUE (form.scoreMode);
    EXPECT_EQ (f.send (form), "Sent!");

    const auto posts = f.home.server.getFeedbackPosts();
    ASSERT_EQ (posts.size(), 1u);
    EXPECT_EQ (posts[0].fieldNames(), juce::StringArray ({ "blank", "email", "message", "version", "os", "numOfFiles",
                                                           "levelLesson", "score" }));
    EXPECT_EQ (posts[0].field ("levelLesson"), "Challenges/01 Level/01 LessonRANDOMIZER");
    EXPECT_EQ (posts[0].field ("score"), "2.5");
    ASSERT_EQ (posts[0].parts.size(), 2u);
    EXPECT_EQ (posts[0].parts[0].fileName, "submitted.xml");
    EXPECT_EQ (posts[0].parts[0].data.toString(), "<patch a=\"1\"/>");
    EXPECT_EQ (posts[0].parts[1].fileName, "hidden.xml");
    EXPECT_EQ (posts[0].parts[1].data.getSize(), 0u);
    EXPECT_TRUE (f.recordedReports().isEmpty());
}

TEST (Feedback, NothingIsSentWithoutAnEmailOrAnAddress)
{
    Feedback f;
    ASSERT_TRUE (f.home.started);

    {
        FeedbackComponent form ({}, {}, {}, -1.0f);
        form.buttonClicked (&form.sendButton);
        runFor (200);
        ASSERT_EQ (openAlerts().size(), 1u);
        EXPECT_EQ (openAlerts()[0].title, "Please fill in your email so we can respond");
        dismissAlerts();
    }

    // Neither a feedback address nor a site: no request leaves the program.
    ServiceSettings::set ({ { ServiceSettings::supportEmail, "help@example.com" } });
    {
        FeedbackComponent form ({}, {}, {}, -1.0f);
        EXPECT_EQ (f.send (form), "Connection failed. Please email help@example.com.");
    }

    // Only https or the loopback is ever contacted.
    ServiceSettings::set ({ { ServiceSettings::feedbackEndpoint, "http://example.com/sendFeedback.php" },
                            { ServiceSettings::supportEmail, "help@example.com" } });
    EXPECT_EQ (EmailSender::endpoint(), "");

    EXPECT_EQ (f.home.server.countRequests (ContentServer::feedbackPath), 0);
}

TEST (Feedback, ClosingMidSendEndsTheSenderAndAnotherSendReusesIt)
{
    Feedback f;
    ASSERT_TRUE (f.home.started);

    {
        FeedbackComponent form ({}, {}, {}, -1.0f);
        EXPECT_EQ (f.send (form), "Sent!");
        form.statusLabel.setText ({}, juce::dontSendNotification);
        EXPECT_EQ (f.send (form), "Sent!");
        EXPECT_EQ (f.home.server.getFeedbackPosts().size(), 2u);
    }

    juce::MemoryBlock slow;
    slow.setSize (64 * 1024, true);
    f.home.server.setSwitch (ContentServer::feedbackPath, { 0, ContentServer::Body::slow, true, slow });
    auto form = std::make_unique<FeedbackComponent> (juce::StringArray(), juce::StringArray(), juce::String(), -1.0f);
    form->emailField.setText ("me@example.com");
    form->buttonClicked (&form->sendButton);
    ASSERT_TRUE (runUntil ([&] { return f.home.server.getFeedbackPosts().size() == 3u; }, 5000));
    runFor (200);
    EXPECT_TRUE (form->sending);

    const auto started = juce::Time::getMillisecondCounter();
    form = nullptr;
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 3000u);
}

TEST (Feedback, TheWindowKeepsItsSizeAndShowsTheWaitThenSent)
{
    Feedback f;
    ASSERT_TRUE (f.home.started);
    // About 1.6 s of reply: the form's 30 ms poll sees the send running even on a busy machine.
    juce::MemoryBlock slow;
    slow.setSize (32 * 1024, true);
    f.home.server.setSwitch (ContentServer::feedbackPath, { 0, ContentServer::Body::slow, true, slow });

    FeedbackWindow window (std::make_unique<FeedbackComponent> (juce::StringArray(), juce::StringArray(), juce::String(), -1.0f));
    window.setVisible (true);
    auto& form = window.getForm();
    EXPECT_EQ (window.getWidth(), 400);
    EXPECT_EQ (window.getHeight(), 400);
    EXPECT_EQ (form.getBounds(), juce::Rectangle<int> (0, 15, 400, 385));

    const auto shot = [&] (const char* name)
    {
        const auto folder = juce::SystemStats::getEnvironmentVariable ("KELVORA_SCREENSHOT_DIR", {});

        if (folder.isNotEmpty())
        {
            juce::FileOutputStream out (juce::File (folder).getChildFile (name));
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (window.createComponentSnapshot (window.getLocalBounds()), out);
        }
    };

    form.emailField.setText ("me@example.com");
    form.messageField.setText ("The filter lesson was great.");
    form.buttonClicked (&form.sendButton);
    ASSERT_TRUE (runUntil ([&] { return form.sending; }, 5000));
    EXPECT_FALSE (form.sendButton.isEnabled());
    shot ("feedback-1-sending.png");

    ASSERT_TRUE (runUntil ([&] { return form.statusLabel.getText().isNotEmpty(); }, 20000));
    EXPECT_EQ (form.statusLabel.getText(), "Sent!");
    EXPECT_TRUE (form.sendButton.isEnabled());
    EXPECT_FALSE (form.sending);
    shot ("feedback-2-sent.png");
}

TEST (Feedback, TheCloseButtonShowsACross)
{
    FeedbackComponent form ({}, {}, {}, -1.0f);
    form.setSize (400, 385);
    auto& button = form.closeButton;
    const auto shot = button.createComponentSnapshot (button.getLocalBounds());
    int drawn = 0;

    for (int y = 0; y < shot.getHeight(); ++y)
        for (int x = 0; x < shot.getWidth(); ++x)
            if (shot.getPixelAt (x, y).getAlpha() > 128)
                ++drawn;

    // Both diagonals of the 11-pixel button, not an empty square the learner cannot see.
    EXPECT_GE (drawn, 11) << "pixels drawn in " << button.getWidth() << " x " << button.getHeight();
    EXPECT_LT (drawn, button.getWidth() * button.getHeight() / 2);
}

TEST (Feedback, ClosingWhileTheServerStaysSilentTakesUnderASecond)
{
    Feedback f;
    ASSERT_TRUE (f.home.started);
    LoopbackHttpServer silent;
    silent.answerWith (LoopbackHttpServer::Mode::silence);
    ServiceSettings::set ({ { ServiceSettings::feedbackEndpoint, silent.address() + ContentServer::feedbackPath },
                            { ServiceSettings::supportEmail, "help@example.com" } });

    // Opened as the Help menu opens it: modal, deleted when dismissed.
    juce::Component::SafePointer<FeedbackWindow> window (
        new FeedbackWindow (std::make_unique<FeedbackComponent> (juce::StringArray(), juce::StringArray(), juce::String(), -1.0f)));
    window->setVisible (true);
    window->enterModalState (true, nullptr, true);

    auto& form = window->getForm();
    form.emailField.setText ("me@example.com");
    form.buttonClicked (&form.sendButton);
    ASSERT_TRUE (runUntil ([&] { return silent.requests().size() == 1; }, 5000));
    runFor (100);
    EXPECT_TRUE (form.sending);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    form.buttonClicked (&form.closeButton);
    ASSERT_TRUE (runUntil ([&] { return window == nullptr; }, 20000));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0);
}
