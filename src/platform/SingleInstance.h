#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

/** One running program per user and application-data folder.

    The first start takes a lock file and listens on a Unix-domain socket, both in a
    folder only this user can open; a later start finds the lock taken, sends its
    command line there and should exit. The lock dies with its process, so a crashed
    instance never blocks the next start, and a socket left behind is replaced.

    Messages are a 4-byte big-endian length and that many bytes of UTF-8, at most
    maxMessageBytes; anything else, and any peer of another user, is dropped. The
    listener leaves a message's last byte unread until the program has answered it:
    taken, it reads the byte and hangs up, and the sender sees the end of the stream;
    not taken (the program quits), it hangs up with the byte unread, which resets the
    sender's connection. A refused start tries again until the running instance has
    gone, and then runs as the next one. */
class SingleInstance
{
public:
    enum class Role
    {
        primary,        ///< this process runs the program; messages arrive through onMessage
        handedOver,     ///< another process runs it and has taken the command line
        noAnswer,       ///< another process holds the lock but neither took the command line nor
                        ///< ended within handOverLimitMs: nothing was handed over
        unavailable     ///< the folder could not be made safe: run without the hand-over
    };

    /** Keyed by the application-data folder, so instances with other folders (tests)
        run side by side. */
    explicit SingleInstance (const juce::File& applicationDataFolder);

    /** Stops listening, then lets the next instance start. */
    ~SingleInstance();

    /** Becomes the primary instance, or hands the command line to the running one. While
        that one refuses (it quits), waits for it to go and becomes the primary instance. */
    Role start (const juce::String& commandLine);

    /** Called on the message thread with each command line another start sent; answers
        whether the program took it. A refused one's start waits to run as the next instance. */
    std::function<bool (const juce::String&)> onMessage;

    /** The first step of a quit: takes no more messages, and refuses those not yet answered.
        The lock stays until this object goes, so the next start waits for the rest of the quit. */
    void stopListening();

    /** The folder that holds the lock and, unless its path is too long for one, the socket. */
    juce::File getFolder() const;

    static constexpr int maxMessageBytes = 64 * 1024;

    /** How long a later start waits for the running instance to take its command line or end. */
    static constexpr int handOverLimitMs = 20000;

    /** Sends one message to the socket of a running instance and waits for its answer, at
        most answerWaitMs. True when it was taken, or arrived whole and is still unanswered
        when the wait ends; false when nobody listens or it was refused. */
    static bool send (const juce::File& socketFile, const juce::MemoryBlock& payload, int answerWaitMs = handOverLimitMs);

    /** The encoded form of a command line: its length, then its UTF-8 bytes. */
    static juce::MemoryBlock encode (const juce::String& commandLine);

    /** In the folder, or, where that path is too long for a socket address, under a short
        name of its own in this user's private folder in /tmp. */
    juce::File getSocketFile() const;

private:
    class Listener;

    Role handOver (int lockFile, const juce::String& commandLine);
    void listen();

    juce::String key;
    int lockHandle = -1;
    std::unique_ptr<Listener> listener;

    JUCE_DECLARE_NON_COPYABLE (SingleInstance)
};
