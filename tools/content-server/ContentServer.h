#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

/** A small HTTP server for the program's online content: the lesson-pack catalogue,
    the pack archives (by archive path and through the "retrieveFromAPI" form), the
    site's root for the connection probe, the event webhook, the update information,
    the Remakes pack ("Moldrin/RemakesVersion.txt" with the archive's "sha256" on its
    second line, "Moldrin/Remakes.zip") and the feedback form, whose posts it records. It serves the demo
    content's server tree on this machine's loopback only.

    Tests run it in-process on port 0 and steer it per path: a status, a body shorter
    than its Content-Length, a slow, endless or stalled body, other bytes; every request is
    recorded. */
class ContentServer
{
public:
    /** `contentFolder` is the demo content folder: its "online" tree holds the
        catalogue and the server-only packs, "shared" the packs that also ship. */
    explicit ContentServer (const juce::File& contentFolder);
    ~ContentServer();

    /** Listens on 127.0.0.1; port 0 picks a free one. False when it cannot listen or
        the catalogue cannot be read. */
    bool start (int port = 0);
    void stop();

    int getPort() const noexcept { return port; }
    juce::String getBaseUrl() const { return "http://127.0.0.1:" + juce::String (port); }

    /** The catalogue as served: addresses filled in, each archive's "sha256" added. */
    juce::String getCatalogue() const;

    /** The archive served for an item, by its online path and name; null when none. */
    const juce::MemoryBlock* findArchive (const juce::String& onlinePath, const juce::String& itemName) const;

    //==============================================================================
    struct Request
    {
        juce::String method, path, query;
        juce::StringPairArray headers;
        juce::MemoryBlock body;

        juce::String bodyText() const { return body.toString(); }
    };

    std::vector<Request> getRequests() const;
    void clearRequests();
    int countRequests (const juce::String& pathPrefix) const;

    enum class Body
    {
        normal,
        shorterThanItsLength,   ///< announces the whole length, sends half, closes
        slow,                   ///< 1 KB every 50 ms
        endless,                ///< no length, streams until the client goes
        stalled                 ///< announces the whole length, sends 64 KB (half of a shorter body), then nothing
    };

    /** Moved, never copy-assigned: the framework's copy-assignment of an empty block
        passes memcpy a null pointer, which the undefined-behaviour checker stops on. */
    struct Switch
    {
        int status = 0;                    ///< 0: the usual status
        Body body = Body::normal;
        bool replaceBody = false;
        juce::MemoryBlock replacement;     ///< sent instead of the usual body
    };

    /** Before start: the address the catalogue names for the pack archives, in place of
        this server's own (a server that is down, or whose name never resolves). */
    void setArchiveBase (const juce::String& address)  { archiveBase = address; }

    /** The update information's answer (default: this version, no packs). */
    void setUpdateInfo (const juce::String& xml);

    /** The published Remakes version text and archive; with `withSha256` the text gets
        the archive's hash as a second line. By default version 1 of the demo pack,
        as it ships. */
    void setRemakes (const juce::String& version, const juce::MemoryBlock& archive, bool withSha256 = true);

    /** The demo Remakes folder zipped with entries under "Remakes/". */
    juce::MemoryBlock makeRemakesArchive() const;

    /** One feedback post as received: its form fields in order, and its file parts. */
    struct FeedbackPost
    {
        struct Part
        {
            juce::String name, fileName, contentType;
            juce::MemoryBlock data;
        };

        bool multipart = false;
        std::vector<std::pair<juce::String, juce::String>> fields;
        std::vector<Part> parts;

        juce::String field (const juce::String& name) const;
        juce::StringArray fieldNames() const;
    };

    std::vector<FeedbackPost> getFeedbackPosts() const;

    static constexpr const char* feedbackPath = "/sendFeedback.php";

    /** Steers the answers for one exact path (without query). */
    void setSwitch (const juce::String& path, const Switch& change);
    void clearSwitches();

private:
    struct Reply
    {
        int status = 200;
        juce::MemoryBlock body;
        juce::String contentType { "application/octet-stream" };
    };

    void acceptLoop();
    void serve (std::unique_ptr<juce::StreamingSocket> client);
    Reply route (const Request& request) const;
    bool buildArchives();

    juce::File content;
    juce::String catalogueTemplate;
    juce::String archiveBase;
    juce::String updateInfo, remakesVersion;   // guarded by lock
    juce::MemoryBlock remakesArchive;           // guarded by lock
    std::unique_ptr<juce::XmlElement> catalogue;
    std::map<juce::String, juce::MemoryBlock> archives;   // key: online path + "/" + item name

    juce::StreamingSocket listener;
    int port = 0;
    std::atomic<bool> running { false };
    std::thread acceptThread;

    mutable std::mutex lock;   // guards what follows
    std::vector<Request> requests;
    std::map<juce::String, Switch> switches;
    std::vector<std::thread> connections;
};
