// Serves the demo content's server tree on this machine for tries by hand and for the
// app's end-to-end scripts; prints its address, then one line per feedback post.
//   kelvora-content-server [--content DIR] [--port N (0: any free one)] [--update FILE] [--remakes-version N]
//                          [--stall PATH]  (PATH's answer falls silent partway)
//                          [--archives-at URL]  (the catalogue names that address for the pack archives)

#include "ContentServer.h"

#include <csignal>
#include <iostream>

namespace
{
    std::atomic<bool> quit { false };

    /** One line: the kind of post, its fields in order and its file parts, for scripts. */
    std::string describe (const ContentServer::FeedbackPost& post)
    {
        juce::String line ("Feedback post, ");
        line << (post.multipart ? "multipart:" : "urlencoded:");

        for (const auto& [name, value] : post.fields)
            line << " " << name << "=" << value.replace ("\n", "\\n").replace ("\r", "");

        for (const auto& part : post.parts)
            line << " [" << part.name << " " << part.fileName << " " << part.contentType << " "
                 << (int) part.data.getSize() << " bytes]";

        return line.toStdString();
    }
}

int main (int argc, char* argv[])
{
    juce::File content (KELVORA_SOURCE_CONTENT_DIR);
    int port = 8765;
    juce::File updateFile;
    juce::String remakesVersion { "2" };   // one above the shipped pack, so a start fetches it
    juce::StringArray stalledPaths;
    juce::String archiveBase;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]);

        if (option == "--content")
            content = juce::File::getCurrentWorkingDirectory().getChildFile (argv[i + 1]);
        else if (option == "--port")
            port = juce::String (argv[i + 1]).getIntValue();
        else if (option == "--update")
            updateFile = juce::File::getCurrentWorkingDirectory().getChildFile (argv[i + 1]);
        else if (option == "--remakes-version")
            remakesVersion = argv[i + 1];
        else if (option == "--stall")
            stalledPaths.add (argv[i + 1]);
        else if (option == "--archives-at")
            archiveBase = argv[i + 1];
        else
        {
            std::cerr << "usage: kelvora-content-server [--content DIR] [--port N] [--update FILE] [--remakes-version N] [--stall PATH] [--archives-at URL]\n";
            return 2;
        }
    }

    ContentServer server (content);
    server.setArchiveBase (archiveBase);

    if (updateFile != juce::File())
        server.setUpdateInfo (updateFile.loadFileAsString());

    if (remakesVersion.isNotEmpty())
        server.setRemakes (remakesVersion, server.makeRemakesArchive());

    for (const auto& path : stalledPaths)
    {
        ContentServer::Switch stall;
        stall.body = ContentServer::Body::stalled;
        server.setSwitch (path, stall);
    }

    if (! server.start (port))
    {
        std::cerr << "cannot serve " << content.getFullPathName() << " on 127.0.0.1:" << port << "\n";
        return 1;
    }

    std::signal (SIGINT, [] (int) { quit = true; });
    std::signal (SIGTERM, [] (int) { quit = true; });

    std::cout << "Serving " << content.getFullPathName() << "\n"
              << "Start Kelvora with:\n"
              << "  KELVORA_SERVER_URL=" << server.getBaseUrl() << "\n"
              << "Stop with Ctrl+C." << std::endl;

    // Feedback posts are written out as they arrive: scripts check what the form sent.
    size_t postsShown = 0;

    while (! quit)
    {
        juce::Thread::sleep (100);
        const auto posts = server.getFeedbackPosts();

        for (; postsShown < posts.size(); ++postsShown)
            std::cout << describe (posts[postsShown]) << std::endl;
    }

    server.stop();
    return 0;
}
