#include "platform/SingleInstance.h"
#include "platform/WorkerStop.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
    const char* const lockFileName = ".instance.lock";

    /** A folder only this user can open: a directory, no link, this user's, closed to others. */
    bool isPrivateFolder (const juce::File& folder)
    {
        struct stat info {};

        if (::lstat (folder.getFullPathName().toRawUTF8(), &info) != 0)
            return false;

        return S_ISDIR (info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
    }

    juce::File ownFolderIn (const juce::File& base)
    {
        return base.getChildFile ("kelvora-" + juce::String ((int) ::getuid()));
    }

    /** $TMPDIR when set, as POSIX has it, else /tmp. */
    juce::File temporaryBase()
    {
        auto named = juce::SystemStats::getEnvironmentVariable ("TMPDIR", {});
        return named.isNotEmpty() && juce::File::isAbsolutePath (named) ? juce::File (named) : juce::File ("/tmp");
    }

    juce::File runtimeFolder()
    {
        auto runtime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});
        const auto usable = runtime.isNotEmpty() && juce::File::isAbsolutePath (runtime) && isPrivateFolder (juce::File (runtime));
        return ownFolderIn (usable ? juce::File (runtime) : temporaryBase());
    }

    bool fitsAddress (const juce::File& socketFile)
    {
        return socketFile.getFullPathName().getNumBytesAsUTF8() < sizeof (sockaddr_un::sun_path);
    }

    bool fillAddress (sockaddr_un& address, const juce::File& socketFile)
    {
        address = {};
        address.sun_family = AF_UNIX;
        const auto path = socketFile.getFullPathName();

        if (! fitsAddress (socketFile))
            return false;

        std::memcpy (address.sun_path, path.toRawUTF8(), path.getNumBytesAsUTF8());
        return true;
    }

    /** Reads exactly `bytes`, unless the deadline passes or `stop` says so first: a peer
        that sends slowly, or stalls, can neither hold the listener nor a quit. With the
        flag MSG_PEEK it looks at one byte and leaves it unread. */
    template <typename Stop>
    bool readFully (int socket, void* target, size_t bytes, juce::uint32 deadline, Stop&& stop, int flags = 0)
    {
        auto* out = static_cast<char*> (target);

        while (bytes > 0)
        {
            const auto now = juce::Time::getMillisecondCounter();

            if (stop() || now >= deadline)
                return false;

            pollfd waiting { socket, POLLIN, 0 };
            const auto ready = ::poll (&waiting, 1, (int) juce::jmin<juce::uint32> (deadline - now, 100));

            if (ready < 0 && errno != EINTR)
                return false;

            if (ready <= 0)
                continue;

            const auto got = ::recv (socket, out, bytes, MSG_DONTWAIT | flags);

            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                return false;

            if (got < 0)
                continue;

            out += got;
            bytes -= (size_t) got;
        }

        return true;
    }

    bool writeFully (int socket, const void* source, size_t bytes)
    {
        const auto* in = static_cast<const char*> (source);

        while (bytes > 0)
        {
            const auto sent = ::send (socket, in, bytes, MSG_NOSIGNAL);

            if (sent <= 0)
                return false;

            in += sent;
            bytes -= (size_t) sent;
        }

        return true;
    }

    void setTimeout (int socket, int option, int milliseconds)
    {
        timeval limit { milliseconds / 1000, (milliseconds % 1000) * 1000 };
        ::setsockopt (socket, SOL_SOCKET, option, &limit, sizeof (limit));
    }

    /** Whether the process at the other end of a connected socket runs as this user: for
        a listener, as it was when it began to listen. */
    bool peerIsThisUser (int socket)
    {
        ucred credentials {};
        socklen_t size = sizeof (credentials);
        return ::getsockopt (socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == ::getuid();
    }

    /** A socket file of this user's in a private folder: a listener only this user can have made. */
    bool isOwnSocket (const juce::File& socketFile)
    {
        struct stat info {};

        return isPrivateFolder (socketFile.getParentDirectory())
            && ::lstat (socketFile.getFullPathName().toRawUTF8(), &info) == 0
            && S_ISSOCK (info.st_mode) && info.st_uid == ::getuid();
    }

    double millisecondsNow()   { return juce::Time::getMillisecondCounterHiRes(); }

    /** After a whole message, the listener's answer: the end of the stream when the program
        took it, a reset connection when it did not. Still none when the wait ends: the
        program has the message and is busy, which counts as taken. */
    bool awaitAnswer (int socket, int waitMs)
    {
        const auto deadline = millisecondsNow() + waitMs;

        for (;;)
        {
            const auto left = deadline - millisecondsNow();

            if (left <= 0)
                return true;

            pollfd waiting { socket, POLLIN, 0 };
            const auto ready = ::poll (&waiting, 1, (int) juce::jmin (left, 100.0) + 1);

            if (ready < 0 && errno != EINTR)
                return false;

            if (ready <= 0)
                continue;

            char byte;
            const auto got = ::recv (socket, &byte, 1, MSG_DONTWAIT);

            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;

            return got >= 0;
        }
    }

    /** A message read but for its last byte, until the program answers it. */
    class PendingMessage
    {
    public:
        explicit PendingMessage (int peerSocket) : peer (peerSocket) {}
        ~PendingMessage()   { answer (false); }

        /** Taken: reads the last byte, so the sender sees the end of the stream. Not taken:
            hangs up with it unread, which resets the sender's connection. Once only. */
        void answer (bool taken)
        {
            const std::lock_guard<std::mutex> hold (lock);

            if (peer < 0)
                return;

            if (taken)
            {
                char last;
                ::recv (peer, &last, 1, MSG_DONTWAIT);
            }

            ::close (peer);
            peer = -1;
        }

        bool isAnswered()
        {
            const std::lock_guard<std::mutex> hold (lock);
            return peer < 0;
        }

    private:
        std::mutex lock;
        int peer;
    };
}


//==============================================================================
class SingleInstance::Listener : private juce::Thread
{
public:
    Listener (int socketToListenOn, std::function<bool (const juce::String&)> deliver)
        : juce::Thread ("Kelvora instance listener"),
          listenSocket (socketToListenOn),
          delivery (std::make_shared<std::function<bool (const juce::String&)>> (std::move (deliver)))
    {
        startThread();
    }

    ~Listener() override
    {
        // It looks at its stop request at least every 100 ms.
        WorkerStop::stopAndWait (*this, 1000);

        // Senders not yet accepted see their connection reset, as do those not yet answered.
        ::close (listenSocket);
        refuseEverything();
    }

    /** From now on every message is refused, those waiting for the program's answer too. */
    void refuseEverything()
    {
        std::vector<std::shared_ptr<PendingMessage>> unanswered;

        {
            const std::lock_guard<std::mutex> hold (waitingLock);
            refusing = true;

            for (auto& message : waiting)
                if (auto pending = message.lock())
                    unanswered.push_back (pending);
        }

        for (auto& pending : unanswered)
            pending->answer (false);
    }

    /** The whole of one message, from its peer's connection on. */
    static constexpr juce::uint32 messageDeadlineMs = 1000;

    /** Messages waiting for the program's answer; each holds its peer's connection open. */
    static constexpr size_t maxWaiting = 16;

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            if (waitingCount() >= maxWaiting)
            {
                wait (10);
                continue;
            }

            pollfd ready { listenSocket, POLLIN, 0 };

            if (::poll (&ready, 1, 100) <= 0)
                continue;

            const auto peer = ::accept4 (listenSocket, nullptr, nullptr, SOCK_CLOEXEC);

            if (peer >= 0 && ! serve (peer))
                ::close (peer);
        }
    }

    /** Those not yet answered, once the answered ones are forgotten. */
    size_t waitingCount()
    {
        const std::lock_guard<std::mutex> hold (waitingLock);
        waiting.erase (std::remove_if (waiting.begin(), waiting.end(), [] (const auto& message)
                                       {
                                           auto pending = message.lock();
                                           return pending == nullptr || pending->isAnswered();
                                       }),
                       waiting.end());
        return waiting.size();
    }

    bool isRefusing()
    {
        const std::lock_guard<std::mutex> hold (waitingLock);
        return refusing;
    }

    /** True when the message went on to the program, which then owns the connection. A
        connection closed unanswered is a refusal: its sender sees it reset. */
    bool serve (int peer)
    {
        if (isRefusing())
            return false;

        if (! peerIsThisUser (peer))
        {
            juce::Logger::writeToLog ("Single instance: refused a message from another user");
            return false;
        }

        const auto deadline = juce::Time::getMillisecondCounter() + messageDeadlineMs;
        const auto stop = [this] { return threadShouldExit(); };

        // The last byte of the whole message is only looked at (MSG_PEEK): see PendingMessage.
        auto readAllButLast = [&] (void* target, size_t bytes)
        {
            return readFully (peer, target, bytes - 1, deadline, stop)
                && readFully (peer, static_cast<char*> (target) + bytes - 1, 1, deadline, stop, MSG_PEEK);
        };

        unsigned char header[4];

        if (! readAllButLast (header, sizeof (header)))
            return false;

        const auto length = ((juce::uint32) header[0] << 24) | ((juce::uint32) header[1] << 16)
                          | ((juce::uint32) header[2] << 8) | (juce::uint32) header[3];

        if (length > (juce::uint32) maxMessageBytes)
        {
            juce::Logger::writeToLog ("Single instance: dropped a message of " + juce::String ((juce::int64) length) + " bytes");
            return false;
        }

        juce::HeapBlock<char> text ((size_t) length + 1, true);

        // With text to follow, the header's last byte is read after all: the text's last
        // byte is the one left unread.
        if (length > 0 && ! (readFully (peer, header + 3, 1, deadline, stop) && readAllButLast (text.get(), length)))
        {
            juce::Logger::writeToLog ("Single instance: dropped a message that did not arrive whole in time");
            return false;
        }

        if (! juce::CharPointer_UTF8::isValidString (text.get(), (int) length) || std::memchr (text.get(), 0, length) != nullptr)
        {
            juce::Logger::writeToLog ("Single instance: dropped a message that is not UTF-8 text");
            return false;
        }

        auto message = juce::String::fromUTF8 (text.get(), (int) length);
        std::shared_ptr<PendingMessage> pending;

        {
            // Either refuseEverything finds it here, or it sees the refusal first.
            const std::lock_guard<std::mutex> hold (waitingLock);

            if (refusing)
                return false;

            pending = std::make_shared<PendingMessage> (peer);
            waiting.push_back (pending);
        }

        std::weak_ptr<std::function<bool (const juce::String&)>> target = delivery;

        juce::MessageManager::callAsync ([pending, target, message]
        {
            bool taken = false;

            if (! pending->isAnswered())
                if (auto callback = target.lock(); callback != nullptr && *callback)
                    taken = (*callback) (message);

            pending->answer (taken);
        });

        return true;
    }

    const int listenSocket;
    std::shared_ptr<std::function<bool (const juce::String&)>> delivery;

    std::mutex waitingLock;
    std::vector<std::weak_ptr<PendingMessage>> waiting;
    bool refusing = false;
};

//==============================================================================
SingleInstance::SingleInstance (const juce::File& folder)
    : dataFolder (folder),
      key (juce::String::toHexString ((juce::int64) folder.getFullPathName().hashCode64()))
{
}

SingleInstance::~SingleInstance()
{
    if (listener != nullptr)
    {
        // The name goes first: from here a sender finds nobody, and then the lock free.
        ::unlink (listeningAt.getFullPathName().toRawUTF8());
        listener.reset();
    }

    if (lockHandle >= 0)
        ::close (lockHandle);   // releases the lock
}

juce::File SingleInstance::getLockFile() const     { return dataFolder.getChildFile (lockFileName); }

juce::File SingleInstance::getSocketFile() const
{
    const auto inFolder = runtimeFolder().getChildFile (key + ".sock");

    if (fitsAddress (inFolder))
        return inFolder;

    // Named after the long path, so every start with the same folders finds the same one.
    const auto shortName = juce::String::toHexString ((juce::int64) inFolder.getFullPathName().hashCode64()) + ".sock";
    const auto inTemporary = ownFolderIn (temporaryBase()).getChildFile (shortName);
    return fitsAddress (inTemporary) ? inTemporary : ownFolderIn (juce::File ("/tmp")).getChildFile (shortName);
}

void SingleInstance::stopListening()
{
    if (listener != nullptr)
        listener->refuseEverything();
}

SingleInstance::Role SingleInstance::start (const juce::String& commandLine)
{
    dataFolder.createDirectory();

    // Named by the folder itself rather than its path: a start that reaches it through a
    // link finds the socket of the one that holds its lock.
    struct stat folderInfo {};

    if (::stat (dataFolder.getFullPathName().toRawUTF8(), &folderInfo) == 0)
        key = juce::String::toHexString ((juce::int64) folderInfo.st_dev) + "-" + juce::String::toHexString ((juce::int64) folderInfo.st_ino);

    const auto lockPath = getLockFile().getFullPathName();
    const auto handle = ::open (lockPath.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);

    if (handle < 0)
    {
        // Nothing can be saved there either.
        juce::Logger::writeToLog ("Single instance: could not open " + lockPath + " (" + juce::String (std::strerror (errno))
                                  + "); running without the lock");
        return Role::unavailable;
    }

    if (::flock (handle, LOCK_EX | LOCK_NB) != 0)
    {
        if (const auto role = handOver (handle, commandLine); role != Role::primary)
        {
            ::close (handle);
            return role;
        }
    }

    lockHandle = handle;
    listen();
    return Role::primary;
}

SingleInstance::Role SingleInstance::handOver (int lockFile, const juce::String& commandLine)
{
    const auto message = encode (commandLine);

    if (message.getSize() > 4 + (size_t) maxMessageBytes)
    {
        juce::Logger::writeToLog ("Single instance: a command line of " + juce::String ((juce::int64) message.getSize())
                                  + " bytes is too long to hand over");
        return Role::handedOver;
    }

    // The running instance may still be opening its socket, or be quitting and refuse:
    // then its lock comes free once it has gone, and this start is the next instance.
    // Where nobody listens at all, the wait is short: the learner is told at once.
    const auto deadline = millisecondsNow() + handOverLimitMs;
    double nobodySince = -1.0;

    for (;;)
    {
        const auto sent = send (getSocketFile(), message, juce::jmax (1, (int) (deadline - millisecondsNow())));

        if (sent == Sent::taken)
            return Role::handedOver;

        if (::flock (lockFile, LOCK_EX | LOCK_NB) == 0)
            return Role::primary;

        const auto now = millisecondsNow();

        if (sent == Sent::refused)
            nobodySince = -1.0;
        else if (nobodySince < 0.0)
            nobodySince = now;

        if (now >= deadline || (nobodySince >= 0.0 && now - nobodySince >= nobodyListensLimitMs))
            break;

        juce::Thread::sleep (100);
    }

    juce::Logger::writeToLog (nobodySince >= 0.0 ? "Single instance: another instance holds the lock and nobody of this user's listens at "
                                                       + getSocketFile().getFullPathName()
                                                 : juce::String ("Single instance: another instance holds the lock but neither took the command line nor ended"));
    return Role::notHandedOver;
}

void SingleInstance::listen()
{
    const auto socketFile = getSocketFile();
    const auto socketFolder = socketFile.getParentDirectory();

    // A folder of that name already there stays as it is, and must pass.
    ::mkdir (socketFolder.getFullPathName().toRawUTF8(), 0700);

    if (! isPrivateFolder (socketFolder))
    {
        juce::Logger::writeToLog ("Single instance: " + socketFolder.getFullPathName()
                                  + " is not a private folder; no later start can hand its command line over");
        return;
    }

    // Whatever socket file is there was left by an instance that has gone: its lock is free.
    ::unlink (socketFile.getFullPathName().toRawUTF8());

    sockaddr_un address;
    const auto socket = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (socket < 0 || ! fillAddress (address, socketFile)
        || ::bind (socket, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || ::listen (socket, 8) != 0)
    {
        if (socket >= 0)
            ::close (socket);

        juce::Logger::writeToLog ("Single instance: could not listen on " + socketFile.getFullPathName());
        return;
    }

    listeningAt = socketFile;
    listener = std::make_unique<Listener> (socket, [this] (const juce::String& text)
    {
        return onMessage && onMessage (text);
    });
}

juce::MemoryBlock SingleInstance::encode (const juce::String& commandLine)
{
    const auto length = (juce::uint32) commandLine.getNumBytesAsUTF8();
    juce::MemoryBlock block;
    const unsigned char header[] = { (unsigned char) (length >> 24), (unsigned char) (length >> 16),
                                     (unsigned char) (length >> 8), (unsigned char) length };
    block.append (header, sizeof (header));
    block.append (commandLine.toRawUTF8(), length);
    return block;
}

SingleInstance::Sent SingleInstance::send (const juce::File& socketFile, const juce::MemoryBlock& payload, int answerWaitMs)
{
    sockaddr_un address;

    if (! isOwnSocket (socketFile) || ! fillAddress (address, socketFile))
        return Sent::nobody;

    const auto socket = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (socket < 0)
        return Sent::nobody;

    setTimeout (socket, SO_SNDTIMEO, 1000);
    auto sent = Sent::nobody;

    if (::connect (socket, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0)
    {
        if (! peerIsThisUser (socket))
            juce::Logger::writeToLog ("Single instance: " + socketFile.getFullPathName() + " is another user's; nothing was sent");
        else if (writeFully (socket, payload.getData(), payload.getSize()) && awaitAnswer (socket, answerWaitMs))
            sent = Sent::taken;
        else
            sent = Sent::refused;
    }

    ::close (socket);
    return sent;
}
