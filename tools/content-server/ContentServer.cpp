#include "ContentServer.h"
#include "online/PackDownloader.h"

#include <juce_cryptography/juce_cryptography.h>

#include <csignal>
#include <map>

namespace
{
    juce::String reason (int status)
    {
        switch (status)
        {
            case 200: return "OK";
            case 404: return "Not Found";
            case 500: return "Internal Server Error";
            default:  return "Status";
        }
    }

    juce::StringPairArray formFields (const juce::String& body)
    {
        juce::StringPairArray fields;

        for (const auto& pair : juce::StringArray::fromTokens (body, "&", {}))
            fields.set (juce::URL::removeEscapeChars (pair.upToFirstOccurrenceOf ("=", false, false).replace ("+", " ")),
                        juce::URL::removeEscapeChars (pair.fromFirstOccurrenceOf ("=", false, false).replace ("+", " ")));

        return fields;
    }

    /** Reads one request's head and body; false when the client sent nothing usable. */
    bool readRequest (juce::StreamingSocket& socket, ContentServer::Request& request)
    {
        juce::MemoryBlock head;
        char c = 0;

        while (! head.toString().endsWith ("\r\n\r\n"))
        {
            if (head.getSize() > 65536 || socket.waitUntilReady (true, 5000) != 1 || socket.read (&c, 1, true) != 1)
                return false;

            head.append (&c, 1);
        }

        auto lines = juce::StringArray::fromLines (head.toString().trim());
        const auto requestLine = juce::StringArray::fromTokens (lines[0], " ", {});
        request.method = requestLine[0];
        const auto target = requestLine[1];
        request.path = juce::URL::removeEscapeChars (target.upToFirstOccurrenceOf ("?", false, false));
        request.query = target.fromFirstOccurrenceOf ("?", false, false);

        for (int i = 1; i < lines.size(); ++i)
            request.headers.set (lines[i].upToFirstOccurrenceOf (":", false, false).trim().toLowerCase(),
                                 lines[i].fromFirstOccurrenceOf (":", false, false).trim());

        auto length = request.headers["content-length"].getLargeIntValue();

        if (length > 64 * 1024 * 1024)
            return false;

        if (request.headers["expect"].equalsIgnoreCase ("100-continue"))
            socket.write ("HTTP/1.1 100 Continue\r\n\r\n", 25);

        request.body.setSize ((size_t) length);

        return length == 0 || socket.read (request.body.getData(), (int) length, true) == (int) length;
    }

    const char* defaultUpdateInfo = R"(<?xml version="1.0" encoding="UTF-8"?>
<updates>
  <kelvora>
    <version number="2.3.000">
      <note linux="true" mac="true" text="The version this build is."/>
    </version>
  </kelvora>
</updates>
)";

    /** Splits a multipart body into its parts: head lines and data. */
    ContentServer::FeedbackPost parseMultipart (const std::string& body, const std::string& boundary)
    {
        ContentServer::FeedbackPost post;
        post.multipart = true;
        const auto delimiter = "--" + boundary;
        auto at = body.find (delimiter);

        while (at != std::string::npos)
        {
            const auto headStart = at + delimiter.size();

            if (body.compare (headStart, 2, "--") == 0)
                break;

            const auto headEnd = body.find ("\r\n\r\n", headStart);
            const auto next = body.find ("\r\n" + delimiter, headEnd == std::string::npos ? headStart : headEnd);

            if (headEnd == std::string::npos || next == std::string::npos)
                break;

            const auto head = juce::String (body.substr (headStart, headEnd - headStart));
            const auto data = body.substr (headEnd + 4, next - headEnd - 4);
            const auto disposition = head.fromFirstOccurrenceOf ("Content-Disposition:", false, true).upToFirstOccurrenceOf ("\r\n", false, false);
            const auto name = disposition.fromFirstOccurrenceOf ("name=\"", false, false).upToFirstOccurrenceOf ("\"", false, false);

            if (disposition.contains ("filename="))
            {
                ContentServer::FeedbackPost::Part part;
                part.name = name;
                part.fileName = disposition.fromFirstOccurrenceOf ("filename=\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
                part.contentType = head.fromFirstOccurrenceOf ("Content-Type:", false, true).upToFirstOccurrenceOf ("\r\n", false, false).trim();
                part.data.append (data.data(), data.size());
                post.parts.push_back (std::move (part));
            }
            else
            {
                post.fields.emplace_back (name, juce::String::fromUTF8 (data.data(), (int) data.size()));
            }

            at = next + 2;
        }

        return post;
    }

    bool send (juce::StreamingSocket& socket, const void* data, size_t size)
    {
        return size == 0 || socket.write (data, (int) size) == (int) size;
    }
}

ContentServer::ContentServer (const juce::File& contentFolder)
    : content (contentFolder), updateInfo (defaultUpdateInfo)
{
    // The shipped pack's version: a start against the server asks for nothing more.
    setRemakes ("1", makeRemakesArchive());
}

void ContentServer::setUpdateInfo (const juce::String& xml)
{
    const std::lock_guard<std::mutex> sl (lock);
    updateInfo = xml;
}

void ContentServer::setRemakes (const juce::String& version, const juce::MemoryBlock& archive, bool withSha256)
{
    const std::lock_guard<std::mutex> sl (lock);
    remakesVersion = version + "\n" + (withSha256 ? juce::SHA256 (archive).toHexString() + "\n" : juce::String());
    remakesArchive = archive;
}

juce::MemoryBlock ContentServer::makeRemakesArchive() const
{
    const auto folder = content.getChildFile ("shared/Remakes");
    juce::Array<juce::File> files;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        files.add (entry.getFile());

    files.sort();
    juce::ZipFile::Builder builder;

    for (const auto& file : files)
        builder.addFile (file, 6, "Remakes/" + file.getRelativePathFrom (folder));

    juce::MemoryOutputStream zip;
    builder.writeToStream (zip, nullptr);
    return zip.getMemoryBlock();
}

juce::String ContentServer::FeedbackPost::field (const juce::String& name) const
{
    for (const auto& [key, value] : fields)
        if (key == name)
            return value;

    return {};
}

juce::StringArray ContentServer::FeedbackPost::fieldNames() const
{
    juce::StringArray names;

    for (const auto& field : fields)
        names.add (field.first);

    return names;
}

std::vector<ContentServer::FeedbackPost> ContentServer::getFeedbackPosts() const
{
    std::vector<FeedbackPost> posts;

    for (const auto& request : getRequests())
    {
        if (request.path != feedbackPath || request.method != "POST")
            continue;

        const auto type = request.headers["content-type"];
        const std::string body (static_cast<const char*> (request.body.getData()), request.body.getSize());

        if (type.startsWithIgnoreCase ("multipart/form-data"))
        {
            posts.push_back (parseMultipart (body, type.fromFirstOccurrenceOf ("boundary=", false, true).unquoted().toStdString()));
        }
        else
        {
            FeedbackPost post;

            for (const auto& pair : juce::StringArray::fromTokens (juce::String (body), "&", {}))
                post.fields.emplace_back (juce::URL::removeEscapeChars (pair.upToFirstOccurrenceOf ("=", false, false).replace ("+", " ")),
                                          juce::URL::removeEscapeChars (pair.fromFirstOccurrenceOf ("=", false, false).replace ("+", " ")));

            posts.push_back (std::move (post));
        }
    }

    return posts;
}

ContentServer::~ContentServer()
{
    stop();
}

bool ContentServer::start (int wantedPort)
{
    // A client that hangs up mid-body must not end the process the server runs in.
    std::signal (SIGPIPE, SIG_IGN);

    catalogueTemplate = content.getChildFile ("online/downloadAll.xml").loadFileAsString();

    if (catalogueTemplate.isEmpty() || ! listener.createListener (wantedPort, "127.0.0.1"))
        return false;

    port = listener.getBoundPort();
    catalogue = juce::parseXML (catalogueTemplate.replace ("{BASE}", archiveBase.isNotEmpty() ? archiveBase : getBaseUrl()));

    if (catalogue == nullptr || ! buildArchives())
    {
        listener.close();
        return false;
    }

    running = true;
    acceptThread = std::thread ([this] { acceptLoop(); });
    return true;
}

void ContentServer::stop()
{
    if (! running.exchange (false))
        return;

    listener.close();

    if (acceptThread.joinable())
        acceptThread.join();

    std::vector<std::thread> open;
    {
        const std::lock_guard<std::mutex> sl (lock);
        open.swap (connections);
    }

    for (auto& connection : open)
        connection.join();
}

bool ContentServer::buildArchives()
{
    // Where each item lies below the content's top, as the catalogue names it.
    const auto placeOf = [] (const juce::XmlElement& group, const juce::XmlElement& item)
    {
        auto leaf = item.getStringAttribute ("name");

        if (item.getStringAttribute ("fileExtension").isNotEmpty())
            leaf << "." << item.getStringAttribute ("fileExtension");

        juce::String joined;

        for (const auto& part : { group.getStringAttribute ("path"), item.getStringAttribute ("makeDir"), leaf })
            if (part.isNotEmpty())
                joined << (joined.isEmpty() ? "" : "/") << part;

        return joined;
    };

    juce::StringArray places;

    for (auto* pack : catalogue->getChildIterator())
        if (pack != catalogue->getFirstChildElement())
            for (auto* group : pack->getChildIterator())
                for (auto* item : group->getChildIterator())
                    places.add (placeOf (*group, *item));

    for (auto* pack : catalogue->getChildIterator())
    {
        if (pack == catalogue->getFirstChildElement())
            continue;

        for (auto* group : pack->getChildIterator())
        {
            for (auto* item : group->getChildIterator())
            {
                InstallItem installItem;
                installItem.name = item->getStringAttribute ("name");
                installItem.path = group->getStringAttribute ("path");
                installItem.onlinePath = group->getStringAttribute ("onlinePath");

                const auto joined = placeOf (*group, *item);
                const auto leaf = joined.fromLastOccurrenceOf ("/", false, false);

                // A folder item is what the content holds there in either tree, but for
                // the places other items name inside it: a level of the course holds the
                // add-on packs' lessons on disk, never in the course's own archive.
                const auto isOtherItems = [&places, &joined] (const juce::String& relative)
                {
                    for (const auto& place : places)
                        if (place != joined && place.startsWith (joined + "/")
                            && (relative == place || relative.startsWith (place + "/")))
                            return true;

                    return false;
                };

                std::map<juce::String, juce::File> files;
                bool isFolder = false, found = false;

                for (const auto* tree : { "online", "shared" })
                {
                    const auto source = content.getChildFile (tree).getChildFile (joined);

                    if (source.existsAsFile() && ! found)
                        files.emplace (leaf, source);
                    else if (source.isDirectory())
                        for (const auto& entry : juce::RangedDirectoryIterator (source, true, "*", juce::File::findFiles))
                            if (const auto relative = joined + "/" + entry.getFile().getRelativePathFrom (source); ! isOtherItems (relative))
                                files.emplace (leaf + "/" + entry.getFile().getRelativePathFrom (source), entry.getFile());

                    isFolder = isFolder || source.isDirectory();
                    found = found || source.exists();
                }

                if (! found || (files.empty() && ! isFolder))
                    return false;

                juce::ZipFile::Builder builder;

                for (const auto& [name, file] : files)
                    builder.addFile (file, 6, name);

                juce::MemoryOutputStream zip;
                builder.writeToStream (zip, nullptr);
                const auto key = PackDownloader::onlinePathFor (installItem) + "/" + installItem.name;
                archives[key] = zip.getMemoryBlock();
                item->setAttribute ("sha256", juce::SHA256 (archives[key]).toHexString());
            }
        }
    }

    return true;
}

juce::String ContentServer::getCatalogue() const
{
    return catalogue != nullptr ? catalogue->toString() : juce::String();
}

const juce::MemoryBlock* ContentServer::findArchive (const juce::String& onlinePath, const juce::String& itemName) const
{
    const auto found = archives.find (onlinePath + "/" + itemName);
    return found != archives.end() ? &found->second : nullptr;
}

//==============================================================================
std::vector<ContentServer::Request> ContentServer::getRequests() const
{
    const std::lock_guard<std::mutex> sl (lock);
    return requests;
}

void ContentServer::clearRequests()
{
    const std::lock_guard<std::mutex> sl (lock);
    requests.clear();
}

int ContentServer::countRequests (const juce::String& pathPrefix) const
{
    const std::lock_guard<std::mutex> sl (lock);
    int count = 0;

    for (const auto& request : requests)
        if (request.path.startsWith (pathPrefix))
            ++count;

    return count;
}

void ContentServer::setSwitch (const juce::String& path, const Switch& change)
{
    const std::lock_guard<std::mutex> sl (lock);
    switches[path] = Switch (change);
}

void ContentServer::clearSwitches()
{
    const std::lock_guard<std::mutex> sl (lock);
    switches.clear();
}

//==============================================================================
void ContentServer::acceptLoop()
{
    while (running)
    {
        std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

        if (client == nullptr || ! running)
            continue;

        const std::lock_guard<std::mutex> sl (lock);
        connections.emplace_back ([this, c = client.release()] { serve (std::unique_ptr<juce::StreamingSocket> (c)); });
    }
}

ContentServer::Reply ContentServer::route (const Request& request) const
{
    Reply reply;
    const auto& path = request.path;

    const auto archive = [&] (const juce::MemoryBlock* found)
    {
        if (found == nullptr)
            reply.status = 404;
        else
            reply.body = *found;

        reply.contentType = "application/zip";
    };

    if (path == "/")
    {
        reply.body.append ("Kelvora content server", 22);
        reply.contentType = "text/plain";
    }
    else if (path == "/scripts/app/infoRetriever3.php" && request.method == "POST")
    {
        const auto text = formFields (request.bodyText())["filePrefix"] == "downloadAll" ? getCatalogue()
                                                                                          : juce::String ("error");
        reply.body.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
        reply.contentType = "text/xml";
    }
    else if (path.startsWith ("/packs/") && path.endsWith (".zip"))
    {
        const auto key = path.substring (7).dropLastCharacters (4);
        archive (findArchive (key.upToLastOccurrenceOf ("/", false, false), key.fromLastOccurrenceOf ("/", false, false)));
    }
    else if (path == "/scripts/app/packRetriever.php" && request.method == "POST")
    {
        const auto fields = formFields (request.bodyText());
        archive (findArchive (fields["path"], fields["installItem"]));
    }
    else if (path == "/scripts/app/infoRetriever.php" && request.method == "POST")
    {
        const std::lock_guard<std::mutex> sl (lock);
        const auto text = formFields (request.bodyText())["filePrefix"] == "update" ? updateInfo : juce::String ("error");
        reply.body.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
        reply.contentType = "text/xml";
    }
    else if (path == "/Moldrin/RemakesVersion.txt")
    {
        const std::lock_guard<std::mutex> sl (lock);
        reply.body.append (remakesVersion.toRawUTF8(), remakesVersion.getNumBytesAsUTF8());
        reply.contentType = "text/plain";
    }
    else if (path == "/Moldrin/Remakes.zip")
    {
        const std::lock_guard<std::mutex> sl (lock);
        reply.body = remakesArchive;
        reply.contentType = "application/zip";
    }
    else if (path == feedbackPath && request.method == "POST")
    {
        reply.body.append ("ok", 2);
        reply.contentType = "text/plain";
    }
    else if (path.startsWith ("/api/v1/webhooks/") && request.method == "POST")
    {
        reply.body.append ("ok", 2);
        reply.contentType = "text/plain";
    }
    else
    {
        reply.status = 404;
    }

    return reply;
}

void ContentServer::serve (std::unique_ptr<juce::StreamingSocket> client)
{
    Request request;

    if (! readRequest (*client, request))
        return;

    Switch change;
    {
        const std::lock_guard<std::mutex> sl (lock);
        requests.push_back (request);

        if (auto found = switches.find (request.path); found != switches.end())
            change = Switch (found->second);
    }

    auto reply = route (request);

    if (change.status != 0)
        reply.status = change.status;

    if (change.replaceBody)
        reply.body = std::move (change.replacement);

    juce::String head;
    head << "HTTP/1.1 " << reply.status << " " << reason (reply.status) << "\r\n"
         << "Content-Type: " << reply.contentType << "\r\n"
         << "Connection: close\r\n";

    if (change.body != Body::endless)
        head << "Content-Length: " << (juce::int64) reply.body.getSize() << "\r\n";

    head << "\r\n";

    if (! send (*client, head.toRawUTF8(), head.getNumBytesAsUTF8()))
        return;

    const auto* data = static_cast<const char*> (reply.body.getData());

    switch (change.body)
    {
        case Body::normal:
            send (*client, data, reply.body.getSize());
            break;

        case Body::shorterThanItsLength:
            send (*client, data, reply.body.getSize() / 2);
            break;

        case Body::slow:
            for (size_t sent = 0; sent < reply.body.getSize() && running; sent += 1024)
            {
                if (! send (*client, data + sent, juce::jmin<size_t> (1024, reply.body.getSize() - sent)))
                    break;

                juce::Thread::sleep (50);
            }
            break;

        case Body::stalled:
        {
            send (*client, data, juce::jmin<size_t> (64 * 1024, reply.body.getSize() / 2));

            // The connection stays open, silent, until the client goes or the server stops.
            while (running)
            {
                const auto ready = client->waitUntilReady (true, 50);
                char c = 0;

                if (ready < 0 || (ready == 1 && client->read (&c, 1, false) <= 0))
                    break;
            }
            break;
        }

        case Body::endless:
        {
            const juce::HeapBlock<char> zeros (16384, true);

            while (running && send (*client, zeros, 16384))
                juce::Thread::sleep (5);

            break;
        }
    }

    client->close();
}
