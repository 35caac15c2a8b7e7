#include "platform/SingleInstance.h"
#include "platform/WorkerStop.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
    /** A folder only this user can open: created with mode 0700, refused when it is a
        link, another user's or open to others. */
    bool isPrivateFolder (const juce::File& folder)
    {
        struct stat info {};

        if (::lstat (folder.getFullPathName().toRawUTF8(), &info) != 0)
            return false;

        return S_ISDIR (info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
    }

    juce::File privateFolder()
    {
        auto runtime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});
        auto base = runtime.isNotEmpty() && juce::File::isAbsolutePath (runtime) && isPrivateFolder (juce::File (runtime))
                        ? juce::File (runtime)
                        : juce::File ("/tmp");

        auto folder = base.getChildFile ("kelvora-" + juce::String ((int) ::getuid()));
        ::mkdir (folder.getFullPathName().toRawUTF8(), 0700);
        return folder;
    }

    bool fillAddress (sockaddr_un& address, const juce::File& socketFile)
    {
        address = {};
        address.sun_family = AF_UNIX;
        const auto path = socketFile.getFullPathName();
        const auto bytes = path.getNumBytesAsUTF8();

        if (bytes >= sizeof (address.sun_path))
            return false;

        std::memcpy (address.sun_path, path.toRawUTF8(), bytes);
        return true;
    }

    /** Reads exactly `bytes`, unless the deadline passes or `stop` says so first: a peer
        that sends slowly, or stalls, can neither hold the listener nor a quit. */
    template <typename Stop>
    bool readFully (int socket, void* target, size_t bytes, juce::uint32 deadline, Stop&& stop)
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

            const auto got = ::recv (socket, out, bytes, MSG_DONTWAIT);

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
}

//==============================================================================
class SingleInstance::Listener : private juce::Thread
{
public:
    Listener (int socketToListenOn, std::function<void (const juce::String&)> deliver)
        : juce::Thread ("Kelvora instance listener"),
          listenSocket (socketToListenOn),
          delivery (std::make_shared<std::function<void (const juce::String&)>> (std::move (deliver)))
    {
        startThread();
    }

    ~Listener() override
    {
        // It looks at its stop request at least every 100 ms.
        WorkerStop::stopAndWait (*this, 1000);
        ::close (listenSocket);
    }

    /** The whole of one message, from its peer's connection on. */
    static constexpr juce::uint32 messageDeadlineMs = 1000;

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            pollfd waiting { listenSocket, POLLIN, 0 };

            if (::poll (&waiting, 1, 100) <= 0)
                continue;

            const auto peer = ::accept4 (listenSocket, nullptr, nullptr, SOCK_CLOEXEC);

            if (peer < 0)
                continue;

            serve (peer);
            ::close (peer);
        }
    }

    void serve (int peer)
    {
        ucred credentials {};
        socklen_t size = sizeof (credentials);

        if (::getsockopt (peer, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || credentials.uid != ::getuid())
        {
            juce::Logger::writeToLog ("Single instance: refused a message from another user");
            return;
        }

        const auto deadline = juce::Time::getMillisecondCounter() + messageDeadlineMs;
        const auto stop = [this] { return threadShouldExit(); };

        unsigned char header[4];

        if (! readFully (peer, header, sizeof (header), deadline, stop))
            return;

        const auto length = ((juce::uint32) header[0] << 24) | ((juce::uint32) header[1] << 16)
                          | ((juce::uint32) header[2] << 8) | (juce::uint32) header[3];

        if (length > (juce::uint32) maxMessageBytes)
        {
            juce::Logger::writeToLog ("Single instance: dropped a message of " + juce::String ((juce::int64) length) + " bytes");
            return;
        }

        juce::HeapBlock<char> text ((size_t) length + 1, true);

        if (! readFully (peer, text.get(), length, deadline, stop))
        {
            juce::Logger::writeToLog ("Single instance: dropped a message that did not arrive whole in time");
            return;
        }

        if (! juce::CharPointer_UTF8::isValidString (text.get(), (int) length) || std::memchr (text.get(), 0, length) != nullptr)
        {
            juce::Logger::writeToLog ("Single instance: dropped a message that is not UTF-8 text");
            return;
        }

        auto message = juce::String::fromUTF8 (text.get(), (int) length);
        std::weak_ptr<std::function<void (const juce::String&)>> target = delivery;

        juce::MessageManager::callAsync ([target, message]
        {
            if (auto callback = target.lock(); callback != nullptr && *callback)
                (*callback) (message);
        });
    }

    const int listenSocket;
    std::shared_ptr<std::function<void (const juce::String&)>> delivery;
};

//==============================================================================
SingleInstance::SingleInstance (const juce::File& applicationDataFolder)
    : key (juce::String::toHexString ((juce::int64) applicationDataFolder.getFullPathName().hashCode64()))
{
}

SingleInstance::~SingleInstance()
{
    listener.reset();

    if (lockHandle >= 0)
    {
        getSocketFile().deleteFile();
        ::close (lockHandle);   // releases the lock
    }
}

juce::File SingleInstance::getFolder() const      { return privateFolder(); }
juce::File SingleInstance::getSocketFile() const  { return getFolder().getChildFile (key + ".sock"); }

SingleInstance::Role SingleInstance::start (const juce::String& commandLine)
{
    const auto folder = getFolder();

    if (! isPrivateFolder (folder))
    {
        juce::Logger::writeToLog ("Single instance: " + folder.getFullPathName() + " is not a private folder; running without hand-over");
        return Role::unavailable;
    }

    const auto lockPath = folder.getChildFile (key + ".lock").getFullPathName();
    const auto handle = ::open (lockPath.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);

    if (handle < 0)
        return Role::unavailable;

    if (::flock (handle, LOCK_EX | LOCK_NB) != 0)
    {
        ::close (handle);

        // The running instance may still be opening its socket: try for a while.
        const auto message = encode (commandLine);

        for (int attempt = 0; attempt < 50; ++attempt)
        {
            if (send (getSocketFile(), message))
                return Role::handedOver;

            juce::Thread::sleep (100);
        }

        juce::Logger::writeToLog ("Single instance: another instance holds the lock but does not answer");
        return Role::handedOver;
    }

    lockHandle = handle;

    // Whatever socket file is there was left by an instance that has gone: its lock is free.
    const auto socketFile = getSocketFile();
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
        return Role::primary;
    }

    listener = std::make_unique<Listener> (socket, [this] (const juce::String& text)
    {
        if (onMessage)
            onMessage (text);
    });

    return Role::primary;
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

bool SingleInstance::send (const juce::File& socketFile, const juce::MemoryBlock& payload)
{
    sockaddr_un address;
    const auto socket = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (socket < 0)
        return false;

    setTimeout (socket, SO_SNDTIMEO, 1000);

    const bool sent = fillAddress (address, socketFile)
                      && ::connect (socket, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0
                      && writeFully (socket, payload.getData(), payload.getSize());
    ::close (socket);
    return sent;
}
