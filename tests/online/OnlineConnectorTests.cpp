#include "online/OnlineConnector.h"
#include "controls/Spinner.h"
#include "online/OnlineRig.h"

using namespace OnlineRig;

namespace
{
    struct Heard : public OnlineConnectorListener
    {
        void onlineConnectionCompleted (juce::String key, juce::String result) override { answers.push_back ({ key, result }); }
        void setStatusText (const juce::String&, bool, bool) override {}

        std::vector<std::pair<juce::String, juce::String>> answers;
    };

    struct Connector
    {
        Connector() { label.setText ("Welcome back", juce::dontSendNotification); }

        juce::URL catalogueUrl (const juce::String& base) const
        {
            return juce::URL (base + "/scripts/app/infoRetriever3.php").withParameter ("filePrefix", "downloadAll");
        }

        bool finished() const { return ! connector.isBusy(); }

        juce::Label label;
        Spinner spinner { "spinner" };
        Heard heard;
        OnlineConnector connector { &label, &spinner, &heard };
    };
}

TEST (OnlineConnector, SendsItsParametersAsTheWholeBodyAndHandsTheReplyToTheListener)
{
    Home home (false);
    ASSERT_TRUE (home.started);
    Connector c;

    c.connector.connect (c.catalogueUrl (home.server.getBaseUrl()), "launchDownload###Night Drive", nullptr, nullptr);

    EXPECT_EQ (c.label.getText(), "Connecting");
    EXPECT_TRUE (c.spinner.isRunning());
    ASSERT_TRUE (runUntil ([&] { return c.finished(); }));

    const auto requests = home.server.getRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "POST");
    EXPECT_EQ (requests[0].path, "/scripts/app/infoRetriever3.php");
    EXPECT_EQ (requests[0].query, "");
    EXPECT_EQ (requests[0].bodyText(), "filePrefix=downloadAll");

    ASSERT_EQ (c.heard.answers.size(), 1u);
    EXPECT_EQ (c.heard.answers[0].first, "launchDownload###Night Drive");
    EXPECT_EQ (c.heard.answers[0].second, home.server.getCatalogue());
    EXPECT_EQ (c.label.getText(), "Welcome back");
    EXPECT_FALSE (c.spinner.isRunning());
    EXPECT_TRUE (openAlerts().empty());
}

TEST (OnlineConnector, AFailedRequestShowsTheConnectionAlertAndTheListenerHearsNothing)
{
    Home home (false);
    ASSERT_TRUE (home.started);

    enum Failure { refusedPort, serverError, bodyError, notFound, refusedAddress };
    struct Case { Failure failure; bool alert; };
    const Case cases[] = { { refusedPort, true }, { serverError, true }, { bodyError, true }, { notFound, true },
                           { refusedAddress, true } };

    for (const auto& k : cases)
    {
        SCOPED_TRACE ((int) k.failure);
        Connector c;
        home.server.clearSwitches();
        auto base = home.server.getBaseUrl();

        ContentServer::Switch change;
        const juce::String path ("/scripts/app/infoRetriever3.php");

        switch (k.failure)
        {
            case refusedPort:
            {
                juce::StreamingSocket closed;
                ASSERT_TRUE (closed.createListener (0, "127.0.0.1"));
                base = "http://127.0.0.1:" + juce::String (closed.getBoundPort());
                closed.close();
                break;
            }
            case serverError:    change.status = 500; break;
            case notFound:       change.status = 404; break;
            case bodyError:      change.replaceBody = true; change.replacement.append ("error", 5); break;
            case refusedAddress: base = "http://example.com"; break;
        }

        home.server.setSwitch (path, change);
        c.connector.connect (c.catalogueUrl (base), "launchDownload", nullptr, nullptr);
        ASSERT_TRUE (runUntil ([&] { return c.finished(); }));

        EXPECT_TRUE (c.heard.answers.empty());
        EXPECT_EQ (c.label.getText(), "Welcome back");
        EXPECT_FALSE (c.spinner.isRunning());

        const auto alerts = openAlerts();
        ASSERT_EQ (alerts.size(), 1u);
        EXPECT_EQ (alerts[0].title, "There was a problem connecting online");
        // Broken once, near the middle.
        EXPECT_EQ (alerts[0].message, "Please try again. If it continues to\nfail, contact help@example.com.");
        dismissAlerts();
    }
}

TEST (OnlineConnector, OnlyTheExactWordErrorIsAFailure)
{
    Home home (false);
    ASSERT_TRUE (home.started);
    Connector c;
    ContentServer::Switch change;
    change.replaceBody = true;
    change.replacement.append ("Error", 5);
    home.server.setSwitch ("/scripts/app/infoRetriever3.php", change);

    c.connector.connect (c.catalogueUrl (home.server.getBaseUrl()), "launchDownload", nullptr, nullptr);
    ASSERT_TRUE (runUntil ([&] { return c.finished(); }));

    ASSERT_EQ (c.heard.answers.size(), 1u);
    EXPECT_EQ (c.heard.answers[0].second, "Error");
    EXPECT_TRUE (openAlerts().empty());
}

TEST (OnlineConnector, ARequestWhileBusyRunsAfterTheFirstWithItsOwnKey)
{
    Home home (false);
    ASSERT_TRUE (home.started);
    Connector c;
    ContentServer::Switch slow;
    slow.body = ContentServer::Body::slow;
    home.server.setSwitch ("/scripts/app/infoRetriever3.php", slow);

    c.connector.connect (c.catalogueUrl (home.server.getBaseUrl()), "launchDownload", nullptr, nullptr);
    c.connector.connect (c.catalogueUrl (home.server.getBaseUrl()), "older", nullptr, nullptr);
    c.connector.connect (c.catalogueUrl (home.server.getBaseUrl()), "launchDownload###Remakes", nullptr, nullptr);

    ASSERT_TRUE (runUntil ([&] { return c.heard.answers.size() == 2 && c.finished(); }, 60000));

    EXPECT_EQ (c.heard.answers[0].first, "launchDownload");
    EXPECT_EQ (c.heard.answers[1].first, "launchDownload###Remakes");   // the newest waiting one
    EXPECT_EQ (c.heard.answers[1].second, home.server.getCatalogue());
    EXPECT_EQ (home.server.countRequests ("/scripts/app/"), 2);
    EXPECT_EQ (c.label.getText(), "Welcome back");
}

TEST (OnlineConnector, DeletingItMidRequestCancelsTheTransfer)
{
    Home home (false);
    ASSERT_TRUE (home.started);
    ContentServer::Switch endless;
    endless.body = ContentServer::Body::endless;
    home.server.setSwitch ("/scripts/app/infoRetriever3.php", endless);

    auto c = std::make_unique<Connector>();
    c->connector.connect (c->catalogueUrl (home.server.getBaseUrl()), "launchDownload", nullptr, nullptr);
    runFor (300);

    // It returns (the thread is waited for, not killed) and nothing is left running.
    c = nullptr;
    EXPECT_EQ (home.server.countRequests ("/scripts/app/"), 1);
}
