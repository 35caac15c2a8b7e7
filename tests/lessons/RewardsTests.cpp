// The milestone popup, the certificate's pieces and the review question, driven with a
// recording controller stand-in; sounds are pulled offline from its mixer.
#include "controls/PixelProbes.h"
#include "controls/Screenshots.h"
#include "controls/ShellGlobals.h"
#include "lessons/Certificate.h"
#include "lessons/MilestonePopup.h"
#include "lessons/ReviewPrompt.h"
#include "platform/WebPages.h"
#include "platform/ServiceSettings.h"
#include "support/SourceTree.h"
#include "users/MilestoneDates.h"
#include "users/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    void runFor (int milliseconds)  { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

    struct RecordingRewardsHost : public RewardsHost
    {
        RecordingRewardsHost()  { mixer.prepareToPlay (512, 44100.0); }
        ~RecordingRewardsHost() override { mixer.removeAllInputs(); }

        juce::MixerAudioSource& getMixer() override        { return mixer; }
        void setHeaderStatusVisible (bool visible) override { calls.add (visible ? "status shown" : "status hidden"); }
        void finishedCertificate() override                 { calls.add ("finishedCertificate"); }

        /** The loudest sample of the next `blocks` blocks the mixer plays. */
        float render (int blocks = 20)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            float peak = 0.0f;

            for (int i = 0; i < blocks; ++i)
            {
                buffer.clear();
                mixer.getNextAudioBlock ({ &buffer, 0, 512 });
                peak = juce::jmax (peak, buffer.getMagnitude (0, 512));
            }

            return peak;
        }

        juce::MixerAudioSource mixer;
        juce::StringArray calls;
    };

    /** A learner with a response volume, and the shared "Audio" folder holding `sounds`. */
    struct RewardsFixture : public ::testing::Test
    {
        RewardsFixture()
        {
            ShellGlobals::uiScale = 1.0f;
            user.userXml = std::make_unique<juce::XmlElement> ("props");
            user.userXml->setAttribute ("responseVolume", 0.5);
            user.userName = "Lee Park";
            currentUserStats = &user;
        }

        ~RewardsFixture() override  { currentUserStats = nullptr; }

        void installSound (const juce::String& name)
        {
            auto source = SourceTree::content().getChildFile ("shared/Audio").getChildFile (name);
            auto target = stores.shared ("Application Support/Kelvora/Audio").getChildFile (name);
            target.getParentDirectory().createDirectory();
            ASSERT_TRUE (source.copyFileTo (target));
        }

        juce::File audioFile (const juce::String& name) { return stores.shared ("Application Support/Kelvora/Audio").getChildFile (name); }

        StoreTest::IsolatedStores stores;
        UserStats user;
        RecordingRewardsHost host;
    };
}

//==============================================================================
TEST (MilestonePopupPieces, TheBadgeIsTheSmallestThatCoversItsBoxOnlyOnAScaleOneDisplay)
{
    struct Case { float uiScale; double displayScale; int size; };
    const Case cases[] = { { 1.0f, 1.0, 165 }, { 1.5f, 1.0, 165 }, { 1.8f, 1.0, 220 }, { 2.0f, 1.0, 220 },
                           { 2.5f, 1.0, 440 }, { 1.0f, 2.0, 440 }, { 1.0f, 1.25, 440 } };

    for (const auto& c : cases)
        EXPECT_EQ (MileStonePopup::badgeSize (c.uiScale, c.displayScale), c.size) << c.uiScale << " on " << c.displayScale;
}

TEST (MilestonePopupPieces, EachMilestoneHasItsTitleAndConfetti)
{
    struct Case { int milestone; int confetti; const char* title; };
    const Case cases[] = { { 2, 12, "Synth Apprentice!" }, { 3, 16, "Patch Artisan!" }, { 4, 23, "Sonic Alchemist!" },
                           { 7, 23, "Sonic Alchemist!" } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (MileStonePopup::confetti (c.milestone).size(), c.confetti) << c.milestone;
        EXPECT_EQ (MileStonePopup::title (c.milestone), c.title);
    }

    EXPECT_FLOAT_EQ (MileStonePopup::confetti (4).getFirst().x, 155.12f);
    EXPECT_FLOAT_EQ (MileStonePopup::confetti (3).getLast().percent, 95.0f);
}

TEST (MilestonePopupPieces, TheClosingLineSplitsAtTheFirstSpaceFromItsMiddleAndLosesNothing)
{
    struct Case { const char* text; const char* first; const char* second; };
    const Case cases[] = {
        { "Keep up the hard work and keep strengthening that ear", "Keep up the hard work and keep", " strengthening that ear" },
        { "abcdefgh", "abcd", "efgh" },                 // no space: the middle itself
        { "ab cdefgh", "ab c", "defgh" },                // the space before the middle does not count
        { "", "", "" },
    };

    for (const auto& c : cases)
    {
        const auto lines = MileStonePopup::closingLines (c.text);
        ASSERT_EQ (lines.size(), 2) << c.text;
        EXPECT_EQ (lines[0], c.first);
        EXPECT_EQ (lines[1], c.second);
        EXPECT_EQ (lines[0] + lines[1], c.text);
    }
}

//==============================================================================
TEST_F (RewardsFixture, TheFanfareStartsAtTheFirstPaintAtTheLearnersVolumeAndLeavesTheMixerWithThePopup)
{
    installSound ("milestone.wav");
    auto popup = std::make_unique<MileStonePopup> (&host, 2);
    popup->setSize (700, 560);
    EXPECT_EQ (popup->getName(), "MileStonrePopup");

    EXPECT_EQ (host.render(), 0.0f) << "silent until drawn";
    const auto picture = Screenshots::of (*popup);
    EXPECT_TRUE (popup->soundStarted);
    const auto peak = host.render (40);
    EXPECT_GT (peak, 0.02f);
    EXPECT_FLOAT_EQ (popup->milestonePlayer->getLevel(), 0.5f);

    Screenshots::of (*popup);
    EXPECT_TRUE (popup->milestonePlayer->isPlaying()) << "a later paint does not restart it";

    // Black around the dark panel, and the badge in the middle of it.
    EXPECT_TRUE (PixelProbes::near (picture.getPixelAt (10, 10), juce::Colours::black));
    EXPECT_TRUE (PixelProbes::near (picture.getPixelAt (350, 80), juce::Colour (0xff242f33)));
    EXPECT_GT (PixelProbes::inkPixels (picture, { 295, 118, 110, 110 }, juce::Colour (0xff242f33)), 2000);

    popup = nullptr;
    EXPECT_EQ (host.calls.joinIntoString ("|"), "status shown");
    EXPECT_EQ (host.render(), 0.0f) << "nothing is left in the mixer";
}

TEST_F (RewardsFixture, AMissingOrBrokenFanfareLeavesThePopupSilentWithoutAnAlert)
{
    for (bool broken : { false, true })
    {
        if (broken)
        {
            audioFile ("milestone.wav").getParentDirectory().createDirectory();
            audioFile ("milestone.wav").replaceWithText ("RIFF but not a wave file at all");
        }

        MileStonePopup popup (&host, 3);
        popup.setSize (700, 560);
        Screenshots::of (popup);
        EXPECT_EQ (host.render(), 0.0f) << broken;
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }
}

TEST_F (RewardsFixture, ContinueHidesThePopupAndOnTheLastMilestoneOpensTheCertificate)
{
    installSound ("milestone.wav");

    for (int milestone : { 2, 4 })
    {
        host.calls.clear();
        MileStonePopup popup (&host, milestone);
        popup.setSize (700, 560);
        popup.setVisible (true);
        Screenshots::of (popup);

        popup.continueButton->triggerClick();
        runFor (20);
        EXPECT_FALSE (popup.isVisible());
        EXPECT_FALSE (popup.milestonePlayer->isPlaying());
        EXPECT_EQ (host.calls.joinIntoString ("|"), milestone == 4 ? "status shown|finishedCertificate" : "status shown");
    }
}

//==============================================================================
TEST (MilestoneDates, TheCertificateDrawsTheStoredDateOnTwoLines)
{
    struct Case { const char* stored; const char* first; const char* second; };
    const Case cases[] = { { "April-21-2025", "April 21", "2025" }, { "March-5-2024", "March 05", "2024" },
                           { "2024", "2024", nullptr }, { "May-2024", "May-2024", nullptr }, { "", nullptr, nullptr } };

    for (const auto& c : cases)
    {
        const auto lines = MilestoneDates::certificateLines (c.stored);
        EXPECT_EQ (lines.size(), c.first == nullptr ? 0 : c.second == nullptr ? 1 : 2) << c.stored;
        EXPECT_EQ (lines[0], c.first != nullptr ? c.first : "");
        EXPECT_EQ (lines[1], c.second != nullptr ? c.second : "");
    }
}

TEST (MilestoneDates, TheRecordIsFoundInAnyCaseOrMadeFirstAndAnEmptyDateMeansToday)
{
    MilestoneDates::clock = [] { return juce::Time (2025, 3, 21, 9, 0); };
    EXPECT_EQ (MilestoneDates::today(), "April-21-2025");

    auto root = juce::parseXML ("<props><master/><LASTMILESTONENOTIFIED level=\"2\" dateAccomplished=\"\"/></props>");
    EXPECT_EQ (MilestoneDates::certificateDate (root.get()), "April-21-2025");
    MilestoneDates::recordNotified (*root, 3);
    EXPECT_EQ (root->getNumChildElements(), 2);
    EXPECT_EQ (root->getChildElement (1)->getIntAttribute ("level"), 3);

    auto fresh = juce::parseXML ("<props><master/></props>");
    EXPECT_EQ (MilestoneDates::certificateDate (fresh.get()), "") << "no record: no date";
    MilestoneDates::recordNotified (*fresh, 2);
    EXPECT_EQ (fresh->getFirstChildElement()->getTagName(), "lastMilestoneNotified");
    EXPECT_EQ (MilestoneDates::certificateDate (fresh.get()), "April-21-2025");

    MilestoneDates::clock = [] { return juce::Time::getCurrentTime(); };
}

TEST_F (RewardsFixture, TheCertificateSoundJoinsTheMixerOnceAndLeavesItWithTheCertificate)
{
    installSound ("certificate.wav");
    auto window = std::make_unique<CertificateWindow> (&host, "March-5-2024");
    window->setSize (1000, 641);

    EXPECT_EQ (window->certificate->sound, nullptr) << "made on first use";
    window->certificate->playSound();
    EXPECT_GT (host.render (40), 0.02f);
    auto* player = window->certificate->sound.get();
    window->certificate->playSound();
    EXPECT_EQ (window->certificate->sound.get(), player) << "one player, started again";

    EXPECT_FALSE (window->messageButton->isVisible()) << "built hidden";
    EXPECT_EQ (window->messageButton->getName(), "arlenMessageButton");
    EXPECT_EQ (window->certificate->graphic->getWidth(), 410);

    bool messageChosen = true;
    window->setVisible (true);
    window->onClose = [&messageChosen] (bool chosen) { messageChosen = chosen; };
    window->closeButton->triggerClick();
    runFor (20);
    EXPECT_FALSE (window->isVisible());
    EXPECT_FALSE (messageChosen);

    window->messageButton->triggerClick();
    runFor (20);
    EXPECT_TRUE (messageChosen);

    window = nullptr;
    EXPECT_EQ (host.render(), 0.0f) << "out of the mixer before it went";
}

TEST (CertificatePieces, TheArtworkIsTheSmallestThatCoversTheGraphicOnAScaleOneDisplay)
{
    struct Case { int width; float s; double display; int art; };
    const Case cases[] = { { 410, 1.0f, 1.0, 732 }, { 452, 1.0f, 1.0, 732 }, { 453, 1.0f, 1.0, 976 }, { 600, 1.5f, 1.0, 1171 },
                           { 410, 1.0f, 2.0, 1171 } };

    for (const auto& c : cases)
        EXPECT_EQ (CertificateGraphic::artWidthFor (c.width, c.s, c.display), c.art) << c.width << " " << c.s << " " << c.display;
}

//==============================================================================
namespace
{
    struct ReviewFixture : public ::testing::Test
    {
        ReviewFixture()
        {
            ShellGlobals::uiScale = 1.0f;
            const auto settings = stores.account ("Application Support/Kelvora/UsersMaster2.xml");
            settings.getParentDirectory().createDirectory();
            usersMasterPath = settings.getFullPathName();
            usersMasterXml = std::make_unique<juce::XmlElement> ("users");
            WebPages::setOpener ([this] (const juce::String& address) { opened.add (address); return true; });
            ServiceSettings::set ({ { ServiceSettings::productSite, "https://product.example" } });
        }

        ~ReviewFixture() override
        {
            WebPages::setOpener ({});
            ServiceSettings::set ({});

            for (int i = juce::ModalComponentManager::getInstance()->getNumModalComponents(); --i >= 0;)
                juce::ModalComponentManager::getInstance()->getModalComponent (i)->exitModalState (0);

            runFor (30);
        }

        juce::XmlElement* review()  { return StoreFiles::findChild (usersMasterXml.get(), "review"); }

        std::unique_ptr<juce::XmlElement> onDisk()  { return juce::parseXML (juce::File (usersMasterPath)); }

        StoreTest::IsolatedStores stores;
        juce::StringArray opened;
    };

    ReviewPromptWindow* openPrompt (int passed)
    {
        auto* window = ReviewPromptWindow::open (passed);
        runFor (30);
        return window;
    }
}

TEST_F (ReviewFixture, TheFirstRunCreatesTheRecordInOrderAndSavesItWithoutAsking)
{
    EXPECT_FALSE (ReviewPrompt::isDue (20));
    ASSERT_NE (review(), nullptr);

    juce::StringArray names;
    for (int i = 0; i < review()->getNumAttributes(); ++i)
        names.add (review()->getAttributeName (i) + "=" + review()->getAttributeValue (i));

    EXPECT_EQ (names.joinIntoString (" "), "doPrompt=1 lessonMinimum=5 lastScore=0 promptcount=0");
    auto saved = onDisk();
    ASSERT_NE (saved, nullptr);
    EXPECT_NE (StoreFiles::findChild (saved.get(), "review"), nullptr);

    usersMasterXml = nullptr;
    EXPECT_FALSE (ReviewPrompt::isDue (20)) << "no settings tree: no question";
}

TEST_F (ReviewFixture, TheQuestionComesAfterEnoughLessonsWithAGoodLastResult)
{
    struct Case { const char* record; int passed; bool asks; };
    const Case cases[] = {
        { R"(doPrompt="1" lessonMinimum="5" lastScore="2")", 5, true },
        { R"(doPrompt="1" lessonMinimum="5" lastScore="1")", 5, false },
        { R"(doPrompt="1" lessonMinimum="5" lastScore="3")", 4, false },
        { R"(doPrompt="0" lessonMinimum="5" lastScore="3")", 9, false },
        { R"(doPrompt="1" lessonMinimum="abc" lastScore="3")", 0, true },     // not a number: the default 0
        { R"(lessonMinimum="0" lastScore="3")", 9, false },                   // doPrompt missing: false
    };

    for (const auto& c : cases)
    {
        usersMasterXml = juce::parseXML (juce::String ("<users><REVIEW ") + c.record + "/></users>");
        EXPECT_EQ (ReviewPrompt::isDue (c.passed), c.asks) << c.record << " " << c.passed;
        EXPECT_EQ (usersMasterXml->getNumChildElements(), 1) << "found whatever its case";
    }
}

TEST_F (ReviewFixture, EachAnswerIsRecordedAndClosesTheWindowButEscapeRecordsNothing)
{
    struct Case { const char* button; int passed; const char* doPrompt; const char* lessonMinimum; bool opensPage; };
    const Case cases[] = {
        { "sureButton",  3,  "0", "5",  true },
        { "noButton",    3,  "0", "5",  false },
        { "laterButton", 7,  "1", "12", false },
        { "laterButton", 12, "1", "17", false },
        { nullptr,       7,  "1", "5",  false },     // Escape
    };

    for (const auto& c : cases)
    {
        usersMasterXml = juce::parseXML (R"(<users><review doPrompt="1" lessonMinimum="5" lastScore="3" promptcount="0"/></users>)");
        opened.clear();
        juce::Component::SafePointer<ReviewPromptWindow> window (openPrompt (c.passed));
        ASSERT_NE (window, nullptr);
        EXPECT_TRUE (window->isCurrentlyModal());
        EXPECT_TRUE (window->isAlwaysOnTop());

        if (c.button != nullptr)
        {
            juce::Button* button = nullptr;

            for (auto* child : window->prompt->getChildren())
                if (child->getName() == c.button)
                    button = dynamic_cast<juce::Button*> (child);

            ASSERT_NE (button, nullptr) << c.button;
            button->triggerClick();
        }
        else
        {
            static_cast<juce::Component&> (*window).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        }

        runFor (60);
        EXPECT_EQ (window, nullptr) << "deleted when dismissed";
        EXPECT_EQ (review()->getStringAttribute ("doPrompt"), c.doPrompt) << (c.button ? c.button : "escape");
        EXPECT_EQ (review()->getStringAttribute ("lessonMinimum"), c.lessonMinimum) << (c.button ? c.button : "escape");
        EXPECT_EQ (review()->getStringAttribute ("promptcount"), "0");
        EXPECT_EQ (opened.joinIntoString ("|"), c.opensPage ? "https://product.example/review" : "");
    }
}

TEST_F (ReviewFixture, AnAlwaysOnTopWindowIsLiftedWhileTheQuestionIsUpAndRestoredByAnAnswer)
{
    for (bool answered : { true, false })
    {
        usersMasterXml = juce::parseXML (R"(<users><review doPrompt="1" lessonMinimum="5" lastScore="3"/></users>)");
        juce::DocumentWindow main ("Kelvora", juce::Colours::black, 0);
        main.setSize (800, 600);
        main.setVisible (true);
        main.setAlwaysOnTop (true);
        main.toFront (true);
        runFor (100);

        if (juce::TopLevelWindow::getActiveTopLevelWindow() != &main)
            GTEST_SKIP() << "the display gave the window no focus";

        juce::Component::SafePointer<ReviewPromptWindow> window (openPrompt (6));
        ASSERT_NE (window, nullptr);
        EXPECT_FALSE (main.isAlwaysOnTop()) << "lifted while the question is up";
        EXPECT_EQ (window->getWidth(), 580);
        EXPECT_EQ (window->getHeight(), 430);

        if (answered)
            window->prompt->laterButton->triggerClick();
        else
            static_cast<juce::Component&> (*window).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));

        runFor (60);
        EXPECT_EQ (main.isAlwaysOnTop(), answered) << "an answer restores it, Escape does not";
    }
}
