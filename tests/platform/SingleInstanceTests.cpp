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

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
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

    Beside<SingleInstance::Sent> sendBeside (const juce::File& socketFile, const juce::MemoryBlock& message)
    {
        return Beside<SingleInstance::Sent> ([socketFile, message] { return SingleInstance::send (socketFile, message); });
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

    /** Sets an environment variable (or, without a folder, unsets it) for the scope. */
    struct Environment
    {
        Environment (const char* variableName, std::optional<juce::File> folder) : name (variableName)
        {
            if (const char* old = std::getenv (name))
                previous = old;

            if (folder.has_value())
                ::setenv (name, folder->getFullPathName().toRawUTF8(), 1);
            else
                ::unsetenv (name);
        }

        ~Environment()
        {
            if (previous.has_value())
                ::setenv (name, previous->c_str(), 1);
            else
                ::unsetenv (name);
        }

        const char* name;
        std::optional<std::string> previous;
    };

    juce::File privateFolderIn (const juce::File& base, const juce::String& name)
    {
        const auto folder = base.getChildFile (name);
        folder.createDirectory();
        ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
        return folder;
    }

    /** This user's folder for the socket, as the program names it, in `base`. */
    juce::File ownFolderIn (const juce::File& base)
    {
        return base.getChildFile ("kelvora-" + juce::String ((int) ::getuid()));
    }

    constexpr uid_t otherUser = 65534;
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
    ASSERT_EQ (::lstat (first.instance.getSocketFile().getParentDirectory().getFullPathName().toRawUTF8(), &info), 0);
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
            ASSERT_EQ (*sent, SingleInstance::Sent::taken) << c.what;
        }

        // A good message sent after it shows the listener has finished with it.
        ASSERT_EQ (sendBeside (socketFile, SingleInstance::encode ("kelvora://after")).result(), SingleInstance::Sent::taken);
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
    EXPECT_EQ (sendBeside (first->instance.getSocketFile(), SingleInstance::encode ("kelvora://meanwhile")).result(), SingleInstance::Sent::taken);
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

        // However long the quit takes, the start waits for it: longer than for a lock
        // that nobody listens for.
        EXPECT_FALSE (waitFor ([&] { return second.isDone(); }, SingleInstance::nobodyListensLimitMs / 1000 + 1)) << c.what;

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
    TemporaryFolder appData, runtimeBase, temporary;
    const auto runtime = privateFolderIn (runtimeBase.get(), juce::String::repeatedString ("r", 120));
    Environment pointed ("XDG_RUNTIME_DIR", runtime), shortOnes ("TMPDIR", temporary.get());

    Primary first (appData.get());
    ASSERT_EQ (first.role, SingleInstance::Role::primary);
    EXPECT_TRUE (first.instance.getLockFile().isAChildOf (appData.get())) << "the lock is beside the learners' files";

    const auto socketFile = first.instance.getSocketFile();
    EXPECT_LT (socketFile.getFullPathName().getNumBytesAsUTF8(), 108u);
    EXPECT_EQ (socketFile.getParentDirectory(), ownFolderIn (temporary.get())) << "the short name is in $TMPDIR";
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

TEST (SingleInstance, NoSecondInstanceRunsWhereTheSocketFolderIsUnusable)
{
    enum class Runtime { unset, notPrivate, tooLong, usable };
    enum class Planted { openToOthers, linkToAPrivateFolder, file, anotherUsersPrivateFolder };

    // The planted folder is the one the socket would be in: in the runtime folder where that
    // is usable, else in $TMPDIR (the short name's folder, for a runtime path too long).
    struct Case { const char* what; Runtime runtime; Planted planted; };
    const Case cases[] = {
        { "no runtime folder, the temporary one open to others",          Runtime::unset,      Planted::openToOthers },
        { "a runtime folder open to others, the temporary one too",       Runtime::notPrivate, Planted::openToOthers },
        { "a runtime path too long, the short name's folder open",        Runtime::tooLong,    Planted::openToOthers },
        { "a runtime path too long, the short name's folder a link",      Runtime::tooLong,    Planted::linkToAPrivateFolder },
        { "a runtime path too long, the short name's folder a file",      Runtime::tooLong,    Planted::file },
        { "a runtime path too long, the short name's folder another's",   Runtime::tooLong,    Planted::anotherUsersPrivateFolder },
        { "the runtime folder's own folder open to others",               Runtime::usable,     Planted::openToOthers },
        { "the runtime folder's own folder a link",                       Runtime::usable,     Planted::linkToAPrivateFolder },
        { "the runtime folder's own folder another's",                    Runtime::usable,     Planted::anotherUsersPrivateFolder },
    };

    juce::StringArray skipped;

    for (const auto& c : cases)
    {
        if (c.planted == Planted::anotherUsersPrivateFolder && ::getuid() != 0)
        {
            skipped.add (c.what);
            continue;
        }

        TemporaryFolder data, places;
        const auto temporary = privateFolderIn (places.get(), "tmp");
        auto runtime = privateFolderIn (places.get(), c.runtime == Runtime::tooLong ? juce::String::repeatedString ("r", 120) : "run");

        if (c.runtime == Runtime::notPrivate)
            ::chmod (runtime.getFullPathName().toRawUTF8(), 0755);

        Environment shortOnes ("TMPDIR", temporary),
                    pointed ("XDG_RUNTIME_DIR", c.runtime == Runtime::unset ? std::nullopt : std::optional<juce::File> (runtime));

        const auto planted = ownFolderIn (c.runtime == Runtime::usable ? runtime : temporary);
        const auto path = planted.getFullPathName();

        switch (c.planted)
        {
            case Planted::openToOthers:
                ASSERT_TRUE (planted.createDirectory());
                ::chmod (path.toRawUTF8(), 0755);
                break;
            case Planted::linkToAPrivateFolder:
                ASSERT_EQ (::symlink (privateFolderIn (places.get(), "elsewhere").getFullPathName().toRawUTF8(), path.toRawUTF8()), 0);
                break;
            case Planted::file:
                ASSERT_TRUE (planted.replaceWithText ("not a folder"));
                break;
            case Planted::anotherUsersPrivateFolder:
                privateFolderIn (planted.getParentDirectory(), planted.getFileName());
                ASSERT_EQ (::chown (path.toRawUTF8(), otherUser, otherUser), 0);
                break;
        }

        Primary first (data.get());
        ASSERT_EQ (first.role, SingleInstance::Role::primary) << c.what;
        ASSERT_EQ (first.instance.getSocketFile().getParentDirectory(), planted) << c.what << ": nothing is planted where the socket would be";

        // While the first holds the data folder's lock, a start with a link runs no second
        // instance, and says so soon enough to tell the learner.
        auto second = startBeside (data.get(), "kelvora://lesson?lesson=unusable");
        EXPECT_EQ (second.result (3), SingleInstance::Role::notHandedOver) << c.what;
        EXPECT_TRUE (first.received.isEmpty()) << c.what;
    }

    if (! skipped.isEmpty())
        GTEST_SKIP() << "needs root to plant another user's folder: " << skipped.joinIntoString ("; ");
}

namespace
{
    /** A listener in a process of another user's, on a socket at the path the program uses:
        it records every byte any start sends it. */
    class ForeignListener
    {
    public:
        /** The parts of another user's: its socket folder, its socket file, the listening process. */
        struct Owned { bool folder, socketFile, process; };

        ForeignListener (const juce::File& socketFile, Owned owned)
        {
            const std::string folder = socketFile.getParentDirectory().getFullPathName().toStdString();
            const std::string path = socketFile.getFullPathName().toStdString();
            int ready[2];

            if (::pipe2 (received, O_CLOEXEC) != 0 || ::pipe2 (ready, O_CLOEXEC) != 0)
                return;

            child = ::fork();

            if (child == 0)
                runChild (folder, path, owned, ready[1]);

            ::close (ready[1]);
            ::close (received[1]);
            received[1] = -1;
            ::fcntl (received[0], F_SETFL, O_NONBLOCK);
            char byte = 0;
            listening = child > 0 && ::read (ready[0], &byte, 1) == 1;
            ::close (ready[0]);
        }

        ~ForeignListener()
        {
            if (child > 0)
            {
                ::kill (child, SIGKILL);
                ::waitpid (child, nullptr, 0);
            }

            ::close (received[0]);
        }

        /** The bytes it was sent so far. */
        size_t bytesReceived()
        {
            char buffer[4096];
            ssize_t got;

            while ((got = ::read (received[0], buffer, sizeof (buffer))) > 0)
                total += (size_t) got;

            return total;
        }

        bool listening = false;

    private:
        /** Only system calls after the fork: the parent's other threads may hold any lock. */
        [[noreturn]] void runChild (const std::string& folder, const std::string& path, Owned owned, int ready)
        {
            ::prctl (PR_SET_PDEATHSIG, SIGKILL);
            ::close (received[0]);

            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            std::memcpy (address.sun_path, path.c_str(), path.size());
            const auto socket = ::socket (AF_UNIX, SOCK_STREAM, 0);
            ::unlink (path.c_str());

            if (socket < 0 || ::bind (socket, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
                || (owned.socketFile && ::chown (path.c_str(), otherUser, otherUser) != 0)
                || (owned.folder && ::chown (folder.c_str(), otherUser, otherUser) != 0)
                || (owned.process && (::setgid (otherUser) != 0 || ::setuid (otherUser) != 0))
                || ::listen (socket, 8) != 0
                || ::write (ready, "r", 1) != 1)
                ::_exit (1);

            // Takes whatever comes as a running program would: the whole message, then the end.
            for (;;)
            {
                const auto peer = ::accept (socket, nullptr, nullptr);
                unsigned char buffer[4096];
                size_t count = 0, wanted = 4;
                ssize_t got;

                while (peer >= 0 && count < wanted && (got = ::read (peer, buffer, sizeof (buffer))) > 0)
                {
                    if (count == 0 && got >= 4)
                        wanted = 4 + (((size_t) buffer[0] << 24) | ((size_t) buffer[1] << 16) | ((size_t) buffer[2] << 8) | buffer[3]);

                    count += (size_t) got;
                    [[maybe_unused]] const auto written = ::write (received[1], buffer, (size_t) got);
                }

                if (peer >= 0)
                    ::close (peer);
            }
        }

        pid_t child = -1;
        int received[2] { -1, -1 };
        size_t total = 0;
    };
}

TEST (SingleInstance, NoLinkGoesToAnotherUsersListener)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to listen as another user";

    // Each row leaves one check alone to catch it.
    struct Case { const char* what; ForeignListener::Owned owned; };
    const Case cases[] = {
        { "another user's folder and socket",                      { true,  true,  true  } },
        { "in this user's folder, a listener of another user's",   { false, false, true  } },
        { "in this user's folder, a socket file of another's",     { false, true,  false } },
    };

    for (const auto& c : cases)
    {
        TemporaryFolder data, places;
        Environment pointed ("XDG_RUNTIME_DIR", privateFolderIn (places.get(), "run")),
                    shortOnes ("TMPDIR", privateFolderIn (places.get(), "tmp"));

        // The first instance holds the lock; the other user's listener has taken its socket's place.
        Primary first (data.get());
        ASSERT_EQ (first.role, SingleInstance::Role::primary) << c.what;
        ForeignListener foreign (first.instance.getSocketFile(), c.owned);
        ASSERT_TRUE (foreign.listening) << c.what;

        auto second = startBeside (data.get(), "kelvora://lesson?lesson=private");
        EXPECT_EQ (second.result (3), SingleInstance::Role::notHandedOver) << c.what;
        EXPECT_EQ (foreign.bytesReceived(), 0u) << c.what;
    }
}

TEST (SingleInstance, AStartThatReachesTheDataFolderThroughALinkHandsOverToItsInstance)
{
    TemporaryFolder data, places;
    const auto link = places.file ("linked");
    ASSERT_TRUE (data.get().createSymbolicLink (link, true));

    Primary first (data.get());
    ASSERT_EQ (first.role, SingleInstance::Role::primary);

    EXPECT_EQ (startBeside (link, "kelvora://through-a-link").result(), SingleInstance::Role::handedOver);
    EXPECT_TRUE (waitFor ([&] { return first.received.contains ("kelvora://through-a-link"); }));
}

TEST (SingleInstance, NothingPlantedAtTheLocksNameIsFollowedOrOverwritten)
{
    TemporaryFolder data, places;
    const auto lockFile = SingleInstance (data.get()).getLockFile();
    const auto elsewhere = places.file ("elsewhere");

    // A link there is never followed: nothing is made or written at its target, and the
    // program runs without the lock, as where the folder cannot be written.
    ASSERT_TRUE (elsewhere.createSymbolicLink (lockFile, true));
    EXPECT_EQ (Primary (data.get()).role, SingleInstance::Role::unavailable);
    EXPECT_FALSE (elsewhere.exists());

    ASSERT_TRUE (elsewhere.replaceWithText ("kept"));
    EXPECT_EQ (Primary (data.get()).role, SingleInstance::Role::unavailable);
    EXPECT_EQ (elsewhere.loadFileAsString(), "kept");

    // A file there is locked as it is, and keeps what it holds.
    ASSERT_TRUE (lockFile.deleteFile());
    ASSERT_TRUE (lockFile.replaceWithText ("kept"));
    Primary first (data.get());
    EXPECT_EQ (first.role, SingleInstance::Role::primary);
    EXPECT_EQ (startBeside (data.get(), "kelvora://planted").result(), SingleInstance::Role::handedOver);
    EXPECT_EQ (lockFile.loadFileAsString(), "kept");
}
