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
    maxMessageBytes; anything else, and any peer of another user, is dropped. */
class SingleInstance
{
public:
    enum class Role
    {
        primary,        ///< this process runs the program; messages arrive through onMessage
        handedOver,     ///< another process runs it and has been sent the command line
        unavailable     ///< the folder could not be made safe: run without the hand-over
    };

    /** Keyed by the application-data folder, so instances with other folders (tests)
        run side by side. */
    explicit SingleInstance (const juce::File& applicationDataFolder);
    ~SingleInstance();

    /** Becomes the primary instance, or hands the command line to the running one. */
    Role start (const juce::String& commandLine);

    /** Called on the message thread with each command line another start sent. */
    std::function<void (const juce::String&)> onMessage;

    /** The folder that holds the lock and the socket. */
    juce::File getFolder() const;

    static constexpr int maxMessageBytes = 64 * 1024;

    /** Sends one message to the socket of a running instance; false when none listens. */
    static bool send (const juce::File& socketFile, const juce::MemoryBlock& payload);

    /** The encoded form of a command line: its length, then its UTF-8 bytes. */
    static juce::MemoryBlock encode (const juce::String& commandLine);

    juce::File getSocketFile() const;

private:
    class Listener;

    juce::String key;
    int lockHandle = -1;
    std::unique_ptr<Listener> listener;

    JUCE_DECLARE_NON_COPYABLE (SingleInstance)
};
