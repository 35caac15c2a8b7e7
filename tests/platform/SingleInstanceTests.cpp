#include "platform/SingleInstance.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <optional>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
    /** Runs the message loop until `done` or `seconds` have passed. */
    template <typename Predicate>
    bool waitFor (Predicate done, int seconds = 2)
    {
        for (int i = 0; i < seconds * 100 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        return done();
    }

    /** Work on a thread of its own, as a later start runs in a process of its own, while
        this (the message) thread runs the loop in which the first instance answers. */
    template <typename Result>
    struct Beside
    {
        template <typename Work>
        explicit Beside (Work work) : future (std::async (std::launch::async, std::move (work))) {}

        bool isDone() const   { return future.wait_for (std::chrono::seconds (0)) == std::future_status::ready; }

        /** Its result, the loop run until it is there (at most `seconds`). */
        std::optional<Result> result (int seconds = 10)
        {
            if (! waitFor ([this] { return isDone(); }, seconds))
                return std::nullopt;

            return future.get();
        }

        std::future<Result> future;
    };

    Beside<SingleInstance::Role> startBeside (const juce::File& appData, const juce::String& commandLine,
                                              std::shared_ptr<SingleInstance> instance = {})
    {
        return Beside<SingleInstance::Role> ([appData, commandLine, instance]
        {
            auto started = instance != nullptr ? instance : std::make_shared<SingleInstance> (appData);
            return started->start (commandLine);
        });
    }

    Beside<bool> sendBeside (const juce::File& socketFile, const juce::MemoryBlock& message)
    {
        return Beside<bool> ([socketFile, message] { return SingleInstance::send (socketFile, message); });
    }

    struct Primary
    {
        explicit Primary (const juce::File& folder) : instance (folder)
        {
            instance.onMessage = [this] (const juce::String& text)
            {
                if (refusing)
                {
                    ++refused;
                    return false;
                }

                received.add (text);
                return true;
            };

            role = instance.start ("first");
        }

        SingleInstance instance;
        SingleInstance::Role role;
        juce::StringArray received;
        bool refusing = false;   // as the program does while it quits
        int refused = 0;
    };

    juce::MemoryBlock rawMessage (juce::uint32 declaredLength, const juce::MemoryBlock& body)
    {
        const unsigned char header[] = { (unsigned char) (declaredLength >> 24), (unsigned char) (declaredLength >> 16),
                                         (unsigned char) (declaredLength >> 8), (unsigned char) declaredLength };
        juce::MemoryBlock block (header, sizeof (header));
        block.append (body.getData(), body.getSize());
        return block;
    }

    /** Points XDG_RUNTIME_DIR elsewhere for the scope. */
    struct RuntimeFolder
    {
        explicit RuntimeFolder (const juce::File& folder)
        {
            if (const char* old = std::getenv ("XDG_RUNTIME_DIR"))
                previous = old;

            ::setenv ("XDG_RUNTIME_DIR", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~RuntimeFolder()
        {
            if (previous.has_value())
                ::setenv ("XDG_RUNTIME_DIR", previous->c_str(), 1);
            else
                ::unsetenv ("XDG_RUNTIME_DIR");
        }

        std::optional<std::string> previous;
    };
}

TEST (SingleInstance, ASecondStartHandsItsCommandLineToTheFirst)
{
    TemporaryFolder appData;
    Primary first (appData.get());
    ASSERT_EQ (first.role, SingleInstance::Role::primary);

    const auto link = juce::String::fromUTF8 ("\"kelvora://lesson?lessonPack=The%20Orlimar&level=1&lesson=\xc3\x84\"");
    EXPECT_EQ (startBeside (appData.get(), link).result(), SingleInstance::Role::handedOver);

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

    EXPECT_EQ (startBeside (appData.get(), "kelvora://again").result(), SingleInstance::Role::handedOver);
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
        // all, so only a delivered one must report that it was taken.
        const auto sent = sendBeside (socketFile, c.message).result();
        ASSERT_TRUE (sent.has_value()) << c.what;

        if (c.delivered)
        {
            ASSERT_TRUE (*sent) << c.what;
        }

        // A good message sent after it shows the listener has finished with it.
        ASSERT_EQ (sendBeside (socketFile, SingleInstance::encode ("kelvora://after")).result(), true);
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
    EXPECT_EQ (sendBeside (first->instance.getSocketFile(), SingleInstance::encode ("kelvora://meanwhile")).result(), true);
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

TEST (SingleInstance, AStartWhileTheFirstQuitsWaitsForItAndRunsAsTheNextInstance)
{
    enum class Quit { stoppedListening, refusing, stoppedWithTheLinkUnanswered };

    struct Case { const char* what; Quit quit; };
    const Case cases[] = {
        { "the listener already stopped",                    Quit::stoppedListening },
        { "the program refuses links while it quits",        Quit::refusing },
        { "the link read but not yet answered at the stop",  Quit::stoppedWithTheLinkUnanswered },
    };

    for (const auto& c : cases)
    {
        TemporaryFolder appData;
        auto first = std::make_unique<Primary> (appData.get());
        ASSERT_EQ (first->role, SingleInstance::Role::primary) << c.what;

        if (c.quit == Quit::stoppedListening)
            first->instance.stopListening();

        first->refusing = c.quit == Quit::refusing;
        auto second = startBeside (appData.get(), "kelvora://during-the-quit");

        if (c.quit == Quit::stoppedWithTheLinkUnanswered)
        {
            // The message loop does not run: the link waits in it for an answer.
            juce::Thread::sleep (500);
            first->instance.stopListening();
        }

        // However long the quit takes, the start waits for it.
        EXPECT_FALSE (waitFor ([&] { return second.isDone(); }, 1)) << c.what;

        first = nullptr;
        EXPECT_EQ (second.result(), SingleInstance::Role::primary) << c.what;
    }
}

TEST (SingleInstance, AQuitCancelledTakesTheLinkItRefusedBefore)
{
    TemporaryFolder appData;
    Primary first (appData.get());
    first.refusing = true;

    auto second = startBeside (appData.get(), "kelvora://after-the-cancel");
    ASSERT_TRUE (waitFor ([&] { return first.refused > 0; }));

    first.refusing = false;
    EXPECT_EQ (second.result(), SingleInstance::Role::handedOver);
    EXPECT_EQ (first.received, juce::StringArray ("kelvora://after-the-cancel"));
}

TEST (SingleInstance, ARuntimeFolderTooLongForASocketAddressStillHandsOver)
{
    TemporaryFolder appData, runtimeBase;
    const auto runtime = runtimeBase.get().getChildFile (juce::String::repeatedString ("r", 120));
    ASSERT_TRUE (runtime.createDirectory());
    ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);
    RuntimeFolder pointed (runtime);

    Primary first (appData.get());
    ASSERT_EQ (first.role, SingleInstance::Role::primary);
    EXPECT_TRUE (first.instance.getFolder().isAChildOf (runtime)) << "the lock stays in the runtime folder";

    const auto socketFile = first.instance.getSocketFile();
    EXPECT_LT (socketFile.getFullPathName().getNumBytesAsUTF8(), 108u);
    EXPECT_TRUE (socketFile.exists()) << "nobody listens on " << socketFile.getFullPathName();

    struct stat info {};
    ASSERT_EQ (::lstat (socketFile.getParentDirectory().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);
    EXPECT_EQ (info.st_uid, ::getuid());

    EXPECT_EQ (startBeside (appData.get(), "kelvora://long-runtime").result(), SingleInstance::Role::handedOver);
    EXPECT_TRUE (waitFor ([&] { return first.received.contains ("kelvora://long-runtime"); }));

    // The short name is the data folder's and the runtime folder's own.
    TemporaryFolder otherData;
    Primary beside (otherData.get());
    EXPECT_NE (beside.instance.getSocketFile(), socketFile);
}
