// Links that come faster than they can be handled: one at a time, only the newest waits,
// every link it replaces is dropped and said so, and a newer link closes the alerts the
// one before it left open.
#include "app/LinkQueue.h"
#include "controls/MyAlertWindow.h"

#include <gtest/gtest.h>

namespace
{
    void runFor (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    juce::URL link (int number)   { return juce::URL ("kelvora://lesson?lessonPack=Pack%20" + juce::String (number)); }
    int numberOf (const juce::URL& url)   { return url.toString (true).fromLastOccurrenceOf ("%20", false, false).getIntValue(); }

    /** A queue whose links are "handled" while `busy` holds, and the record of it. */
    struct Recorded
    {
        Recorded()
            : queue ({ [this] (const juce::URL& l) { handled.push_back (numberOf (l)); if (onHandle) onHandle (numberOf (l)); },
                       [this] { return busy; },
                       [this] { return ! quitting; },
                       [this] (const juce::URL& l, const juce::String& why) { dropped.push_back (numberOf (l)); reasons.add (why); } })
        {
        }

        ~Recorded()
        {
            for (auto* alert : alerts())
                alert->exitModalState (0);

            runFor (30);
        }

        /** The alerts open now, first shown first. */
        static std::vector<MyAlertWindow*> alerts()
        {
            std::vector<MyAlertWindow*> open;
            auto& modal = *juce::ModalComponentManager::getInstance();

            for (int i = modal.getNumModalComponents(); --i >= 0;)
                if (auto* alert = dynamic_cast<MyAlertWindow*> (modal.getModalComponent (i)))
                    open.push_back (alert);

            return open;
        }

        bool busy = false, quitting = false;
        std::function<void (int)> onHandle;
        std::vector<int> handled, dropped;
        juce::StringArray reasons;
        LinkQueue queue;
    };

    std::vector<int> numbers (std::initializer_list<int> list) { return list; }
}

TEST (LinkQueue, WhileOneLinkIsHandledOnlyTheNewestWaitsAndEveryOtherIsDroppedAndSaidSo)
{
    Recorded r;

    r.queue.add (link (1));
    EXPECT_EQ (r.handled, numbers ({ 1 })) << "a link with nothing before it is handled at once";

    r.busy = true;
    for (int i = 2; i <= 1000; ++i)
        r.queue.add (link (i));

    EXPECT_EQ (r.handled, numbers ({ 1 }));
    EXPECT_TRUE (r.queue.isWaiting());
    ASSERT_EQ (r.dropped.size(), 998u);
    EXPECT_EQ (r.dropped.front(), 2);
    EXPECT_EQ (r.dropped.back(), 999);
    EXPECT_TRUE (r.reasons[0].contains ("newer link"));

    runFor (3 * LinkQueue::pollMs);
    EXPECT_EQ (r.handled, numbers ({ 1 })) << "the newest started while the one before was still handled";

    r.busy = false;
    runFor (3 * LinkQueue::pollMs);
    EXPECT_EQ (r.handled, numbers ({ 1, 1000 }));
    EXPECT_FALSE (r.queue.isWaiting());

    r.queue.add (link (1001));
    EXPECT_EQ (r.handled, numbers ({ 1, 1000, 1001 })) << "once at rest, a link is handled at once again";
}

TEST (LinkQueue, TheNextLinkClosesTheAlertsThePreviousOneLeftOpenAndNoOther)
{
    Recorded r;
    MyAlertWindow::show (0, "Not a link's", "Close", {}, {}, nullptr);   // open before any link came

    // Each link's lesson is missing: it says so in an alert, one of them only after a while.
    r.onHandle = [&r] (int number)
    {
        if (number == 2)
        {
            r.busy = true;
            juce::Timer::callAfterDelay (2 * LinkQueue::pollMs, [&r]
            {
                MyAlertWindow::show (0, "Lesson Not Found", "Close", "Pack 2", {}, nullptr);
                r.busy = false;
            });
            return;
        }

        MyAlertWindow::show (0, "Lesson Not Found", "Close", "Pack " + juce::String (number), {}, nullptr);
    };

    const auto messages = [] ()
    {
        juce::StringArray open;
        for (auto* alert : Recorded::alerts())
            open.add (alert->getAlertContent().titleLabel.getText() + ": " + alert->getAlertContent().messageText.getText());
        return open.joinIntoString ("|");
    };

    r.queue.add (link (1));
    EXPECT_EQ (messages(), "Not a link's: |Lesson Not Found: Pack 1");

    // The alerts as they settle: a loaded machine may take a while, 5 s at most.
    const auto settlesTo = [&messages] (const juce::String& expected)
    {
        for (int waited = 0; messages() != expected && waited < 5000; waited += LinkQueue::pollMs)
            runFor (LinkQueue::pollMs);

        return messages();
    };

    r.queue.add (link (2));
    EXPECT_EQ (settlesTo ("Not a link's: |Lesson Not Found: Pack 2"), "Not a link's: |Lesson Not Found: Pack 2");
    EXPECT_FALSE (r.busy);

    r.queue.add (link (3));
    EXPECT_EQ (settlesTo ("Not a link's: |Lesson Not Found: Pack 3"), "Not a link's: |Lesson Not Found: Pack 3")
        << "the alert link 2 gave while it was handled stayed";
}

TEST (LinkQueue, OnceTheProgramQuitsEveryLinkIsDroppedTheWaitingOneToo)
{
    Recorded r;
    r.queue.add (link (1));
    r.busy = true;
    r.queue.add (link (2));

    r.quitting = true;
    r.queue.add (link (3));
    r.busy = false;

    // A loaded machine may take a while to poll: 5 s at most.
    for (int waited = 0; r.dropped.size() < 2 && waited < 5000; waited += LinkQueue::pollMs)
        runFor (LinkQueue::pollMs);

    EXPECT_EQ (r.handled, numbers ({ 1 }));
    EXPECT_EQ (r.dropped, numbers ({ 3, 2 }));
    EXPECT_TRUE (r.reasons.joinIntoString ("|").contains ("quitting"));
}
