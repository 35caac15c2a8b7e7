// Preloaded into the real app by the tests of a network whose name server never answers in
// time (a Wi-Fi without internet, a dropped VPN): a look-up of a name under ".example"
// takes 20 s and then fails, as a resolver's time-out does. Every other name, and every
// address written as numbers, is looked up as usual. With $KELVORA_SLOW_LOOKUP_LOG set,
// each held name is appended to that file as its look-up begins.
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace
{
    constexpr int lookupSeconds = 20;

    bool endsWith (const char* text, const char* end)
    {
        const auto length = std::strlen (text), endLength = std::strlen (end);
        return length >= endLength && std::strcmp (text + length - endLength, end) == 0;
    }

    void sleepSeconds (int seconds)
    {
        timespec left { seconds, 0 };

        // A signal may end the sleep early; the look-up still takes its time.
        while (nanosleep (&left, &left) != 0) {}
    }

    void note (const char* name)
    {
        const auto* path = std::getenv ("KELVORA_SLOW_LOOKUP_LOG");

        if (path == nullptr || *path == 0)
            return;

        const auto file = open (path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);

        if (file < 0)
            return;

        // One write per line: look-ups of other threads append theirs whole beside it.
        char line[300];
        const auto length = std::snprintf (line, sizeof (line), "%.255s\n", name);
        [[maybe_unused]] const auto written = write (file, line, (size_t) length);
        close (file);
    }
}

extern "C" int getaddrinfo (const char* node, const char* service, const addrinfo* hints, addrinfo** result)
{
    if (node != nullptr && (endsWith (node, ".example") || endsWith (node, ".example.")))
    {
        note (node);
        sleepSeconds (lookupSeconds);
        return EAI_AGAIN;
    }

    using Lookup = int (*) (const char*, const char*, const addrinfo*, addrinfo**);
    static const auto next = reinterpret_cast<Lookup> (dlsym (RTLD_NEXT, "getaddrinfo"));
    return next != nullptr ? next (node, service, hints, result) : EAI_FAIL;
}
