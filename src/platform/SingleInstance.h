#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

/** One running program per user and learners' folder.

    The first start takes a lock on a hidden file in the learners' folder: whoever holds it
    is the only program on those files, whatever the rest of the machine is like. It also
    listens on a Unix-domain socket in a folder only this user can open; a later start
    finds the lock taken, sends its command line there and should exit. The lock dies with
    its process, so a crashed instance never blocks the next start, and a socket left
    behind is replaced. Where no private folder can be had for the socket, the program
    runs without one, and later starts report that they could not reach it.

    Messages are a 4-byte big-endian length and that many bytes of UTF-8, at most
    maxMessageBytes; anything else, and any peer of another user, is dropped. A start
    likewise sends only to a socket of this user's, in a private folder, whose listener
    runs as this user. The listener leaves a message's last byte unread until the program
    has answered it: taken, it reads the byte and hangs up, and the sender sees the end of
    the stream; not taken (the program quits), it hangs up with the byte unread, which
    resets the sender's connection. From stopListening on, the listener refuses every
    message until the lock is let go. A refused start tries again until the running
    instance has gone, and then runs as the next one. */
class SingleInstance
{
public:
    enum class Role
    {
        primary,        ///< this process runs the program; messages, if it could listen, arrive through onMessage
        handedOver,     ///< another process runs it and has taken the command line
        notHandedOver,  ///< another process runs it on these files and the command line did not reach it:
                        ///< nobody listens where this user's listener would, or it refused and the
                        ///< process did not end within handOverLimitMs
        unavailable     ///< no lock can be had in the folder (it cannot be written, or something other
                        ///< than a file is in the lock's place): run unguarded
    };

    /** What became of a message sent. */
    enum class Sent
    {
        taken,          ///< the program took it, or has it and is still busy when the wait ends
        refused,        ///< a listener of this user's is there but did not take it (its program quits)
        nobody          ///< no listener of this user's: no private folder, no socket, nobody on it,
                        ///< or one of another user
    };

    /** Keyed by the folder that holds the learners' files (and the lock), so instances
        with other folders (tests) run side by side. */
    explicit SingleInstance (const juce::File& dataFolder);

    /** Stops listening, then lets the next instance start. */
    ~SingleInstance();

    /** Becomes the primary instance, or hands the command line to the running one. While
        that one refuses (it quits), waits for it to go and becomes the primary instance. */
    Role start (const juce::String& commandLine);

    /** Called on the message thread with each command line another start sent; answers
        whether the program took it. A refused one's start waits to run as the next instance. */
    std::function<bool (const juce::String&)> onMessage;

    /** The first step of a quit: refuses the messages not yet answered and every one after
        them. The lock stays until this object goes, so the next start waits for the rest of
        the quit. */
    void stopListening();

    /** The hidden file in the data folder whose lock makes an instance the only one. */
    juce::File getLockFile() const;

    /** This user's private folder in XDG_RUNTIME_DIR, or, where that is not private, in the
        temporary folder ($TMPDIR, else /tmp); in it the socket named after the data folder.
        Where that path is too long for a socket address, a short name of its own in this
        user's folder in the temporary folder. Its name is known once start has run. */
    juce::File getSocketFile() const;

    static constexpr int maxMessageBytes = 64 * 1024;

    /** How long a later start waits for a refusing instance to take its command line or end. */
    static constexpr int handOverLimitMs = 20000;

    /** How long a later start waits for the lock while nobody listens: long enough for a
        starting instance to open its socket, or a quitting one to let its lock go after it. */
    static constexpr int nobodyListensLimitMs = 1000;

    /** Sends one message to the socket of a running instance and waits for its answer, at
        most answerWaitMs. Sends only where this user's own listener is (see Sent::nobody). */
    static Sent send (const juce::File& socketFile, const juce::MemoryBlock& payload, int answerWaitMs = handOverLimitMs);

    /** The encoded form of a command line: its length, then its UTF-8 bytes. */
    static juce::MemoryBlock encode (const juce::String& commandLine);

private:
    class Listener;

    Role handOver (int lockFile, const juce::String& commandLine);
    void listen();

    juce::File dataFolder;
    juce::String key;
    int lockHandle = -1;
    juce::File listeningAt;
    std::unique_ptr<Listener> listener;

    JUCE_DECLARE_NON_COPYABLE (SingleInstance)
};
