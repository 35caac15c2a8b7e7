// Serves the demo content's server tree on this machine for tries by hand.
//   kelvora-content-server [--content DIR] [--port N] [--update FILE] [--remakes-version N]

#include "ContentServer.h"

#include <csignal>
#include <iostream>

namespace
{
    std::atomic<bool> quit { false };
}

int main (int argc, char* argv[])
{
    juce::File content (KELVORA_SOURCE_CONTENT_DIR);
    int port = 8765;
    juce::File updateFile;
    juce::String remakesVersion { "2" };   // one above the shipped pack, so a start fetches it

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
        else
        {
            std::cerr << "usage: kelvora-content-server [--content DIR] [--port N] [--update FILE] [--remakes-version N]\n";
            return 2;
        }
    }

    ContentServer server (content);

    if (updateFile != juce::File())
        server.setUpdateInfo (updateFile.loadFileAsString());

    if (remakesVersion.isNotEmpty())
        server.setRemakes (remakesVersion, server.makeRemakesArchive());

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

    while (! quit)
        juce::Thread::sleep (100);

    server.stop();
    return 0;
}
