#include "platform/SingleInstance.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
    /** Runs the message loop until `done` or two seconds have passed. */
    template <typename Predicate>
    bool waitFor (Predicate done)
    {
        for (int i = 0; i < 200 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        return done();
    }

    struct Primary
    {
        explicit Primary (const juce::File& folder) : instance (folder)
        {
            instance.onMessage = [this] (const juce::String& text) { received.add (text); };
            role = instance.start ("first");
        }

        SingleInstance instance;
        SingleInstance::Role role;
        juce::StringArray received;
    };

    juce::MemoryBlock rawMessage (juce::uint32 declaredLength, const juce::MemoryBlock& body)
    {
        const unsigned char header[] = { (unsigned char) (declaredLength >> 24), (unsigned char) (declaredLength >> 16),
                                         (unsigned char) (declaredLength >> 8), (unsigned char) declaredLength };
        juce::MemoryBlock block (header, sizeof (header));
        block.append (body.getData(), body.getSize());
        return block;
    }
}

TEST (SingleInstance, ASecondStartHandsItsCommandLineToTheFirst)
{
    TemporaryFolder appData;
    Primary first (appData.get());
    ASSERT_EQ (first.role, SingleInstance::Role::primary);

    SingleInstance second (appData.get());
    const auto link = juce::String::fromUTF8 ("\"kelvora://lesson?lessonPack=The%20Orlimar&level=1&lesson=\xc3\x84\"");
    EXPECT_EQ (second.start (link), SingleInstance::Role::handedOver);

    ASSERT_TRUE (waitFor ([&] { return first.received.size() == 1; }));
    EXPECT_EQ (first.received[0], link);
}

TEST (SingleInstance, InstancesWithOtherFoldersRunSideBySide)
{
    TemporaryFolder one, two;
    Primary first (one.get()), second (two.get());

    EXPECT_EQ (first.role, SingleInstance::Role::primary);
    EXPECT_EQ (second.role, SingleInstance::Role::primary);
    EXPECT_NE (first.instance.getSocketFile(), second.instance.getSocketFile());
}

TEST (SingleInstance, TheFolderIsOpenOnlyToThisUser)
{
    TemporaryFolder appData;
    Primary first (appData.get());

    struct stat info {};
    ASSERT_EQ (::lstat (first.instance.getFolder().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);
    EXPECT_EQ (info.st_uid, ::getuid());
}

TEST (SingleInstance, ASocketLeftByAGoneInstanceNeverBlocksAStart)
{
    TemporaryFolder appData;
    juce::File socketFile;

    {
        Primary gone (appData.get());
        socketFile = gone.instance.getSocketFile();
    }

    // A crash leaves the socket file behind, and with it nobody listening.
    ASSERT_TRUE (socketFile.replaceWithText ("left behind"));

    Primary next (appData.get());
    EXPECT_EQ (next.role, SingleInstance::Role::primary);

    SingleInstance later (appData.get());
    EXPECT_EQ (later.start ("kelvora://again"), SingleInstance::Role::handedOver);
    EXPECT_TRUE (waitFor ([&] { return next.received.contains ("kelvora://again"); }));
}

TEST (SingleInstance, MessagesThatAreTooLongOrNotTextAreDropped)
{
    TemporaryFolder appData;
    Primary first (appData.get());
    const auto socketFile = first.instance.getSocketFile();

    juce::MemoryBlock tooLong ((size_t) SingleInstance::maxMessageBytes + 1, true);
    juce::MemoryBlock atTheLimit ((size_t) SingleInstance::maxMessageBytes, false);
    atTheLimit.fillWith ('k');
    const unsigned char notUtf8[] = { 'k', 0xff, 0xfe, 'v' };
    const unsigned char withNul[] = { 'k', 0, 'v' };

    struct Case { const char* what; juce::MemoryBlock message; bool delivered; };
    const Case cases[] = {
        { "over 64 KB",           rawMessage ((juce::uint32) tooLong.getSize(), tooLong),       false },
        { "a length it never sends", rawMessage (100, juce::MemoryBlock ("abc", 3)),         false },
        { "not UTF-8",            rawMessage (4, juce::MemoryBlock (notUtf8, sizeof (notUtf8))), false },
        { "a NUL inside",         rawMessage (3, juce::MemoryBlock (withNul, sizeof (withNul))), false },
        { "exactly 64 KB",        rawMessage ((juce::uint32) atTheLimit.getSize(), atTheLimit), true },
    };

    for (const auto& c : cases)
    {
        first.received.clear();

        // The listener may hang up on a message it drops before the sender has written it
        // all, so only a delivered one must report a complete send.
        const bool sent = SingleInstance::send (socketFile, c.message);

        if (c.delivered)
        {
            ASSERT_TRUE (sent) << c.what;
        }

        // A good message sent after it shows the listener has finished with it.
        ASSERT_TRUE (SingleInstance::send (socketFile, SingleInstance::encode ("kelvora://after")));
        ASSERT_TRUE (waitFor ([&] { return first.received.contains ("kelvora://after"); })) << c.what;
        EXPECT_EQ (first.received.size(), c.delivered ? 2 : 1) << c.what;
    }
}

TEST (SingleInstance, AStartAfterTheFirstEndedIsTheFirstAgain)
{
    TemporaryFolder appData;
    { Primary first (appData.get()); }

    Primary again (appData.get());
    EXPECT_EQ (again.role, SingleInstance::Role::primary);
}

TEST (SingleInstance, APeerThatSendsByTheByteNeitherHoldsTheListenerNorTheQuit)
{
    TemporaryFolder appData;
    auto first = std::make_unique<Primary> (appData.get());
    ASSERT_EQ (first->role, SingleInstance::Role::primary);

    // A peer that announces a message and then sends a byte now and then, for ever.
    const auto peer = ::socket (AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE (peer, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const auto path = first->instance.getSocketFile().getFullPathName();
    std::memcpy (address.sun_path, path.toRawUTF8(), (size_t) path.getNumBytesAsUTF8());
    ASSERT_EQ (::connect (peer, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);

    std::atomic<bool> stop { false };
    std::thread dripping ([&]
    {
        const unsigned char header[] = { 0, 0, 0, 100 };
        ::send (peer, header, sizeof (header), MSG_NOSIGNAL);

        while (! stop)
        {
            ::send (peer, "k", 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for (std::chrono::milliseconds (300));
        }
    });

    // A whole message from another start still gets through within a few seconds.
    juce::Thread::sleep (200);
    EXPECT_TRUE (SingleInstance::send (first->instance.getSocketFile(), SingleInstance::encode ("kelvora://meanwhile")));
    EXPECT_TRUE (waitFor ([&] { return first->received.contains ("kelvora://meanwhile"); }))
        << "the dripping peer held the listener";

    // A quit while the peer drips ends the listener at once.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    first = nullptr;
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 700.0) << "the quit waited for the peer";

    stop = true;
    dripping.join();
    ::close (peer);
}
