#include "platform/WebPages.h"

#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace
{
    std::function<bool (const juce::String&)>& replacement()
    {
        static std::function<bool (const juce::String&)> opener;
        return opener;
    }

    /** xdg-open with the address as its one argument, no shell between. */
    bool runDesktopOpener (const juce::String& address)
    {
        std::string program = "xdg-open";
        std::string argument = address.toStdString();
        char* arguments[] = { program.data(), argument.data(), nullptr };

        pid_t child = 0;

        if (::posix_spawnp (&child, program.c_str(), nullptr, nullptr, arguments, environ) != 0)
            return false;

        // xdg-open hands over to the browser and ends: collect it so no zombie stays.
        std::thread ([child] { int status = 0; ::waitpid (child, &status, 0); }).detach();
        return true;
    }
}

namespace WebPages
{
    bool isOpenable (const juce::String& address)
    {
        const bool webScheme = address.startsWithIgnoreCase ("https://") || address.startsWithIgnoreCase ("http://");
        const auto host = address.fromFirstOccurrenceOf ("://", false, false).upToFirstOccurrenceOf ("/", false, false);

        for (auto c : address)
            if (c <= 0x20 || c == 0x7f)
                return false;

        return webScheme && host.isNotEmpty() && ! host.startsWithChar ('-');
    }

    bool open (const juce::String& address)
    {
        if (! isOpenable (address))
        {
            juce::Logger::writeToLog ("Web page refused: not an http or https address");
            return false;
        }

        if (auto& opener = replacement())
            return opener (address);

        return runDesktopOpener (address);
    }

    void setOpener (std::function<bool (const juce::String&)> opener)
    {
        replacement() = std::move (opener);
    }
}
