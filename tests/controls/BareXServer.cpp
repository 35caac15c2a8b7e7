// What a desktop gives a JUCE program and a bare test display does not, set up while
// the test program loads, before JUCE opens the display:
// - the window-manager atoms: JUCE looks them up only if they exist, and only a window
//   manager creates them; without them, opening a window fails with BadAtom;
// - a lenient X error handler: JUCE installs one only in a real application, and
//   without it a window of another program vanishing while JUCE walks the window
//   tree (other tests share the display) ends the test process.
// libX11 is opened at run time so the tests need not link it.
#include <cstdlib>
#include <initializer_list>
#include <dlfcn.h>

namespace
{
    int ignoreXErrors (void*, void*)  { return 0; }

    struct BareXServer
    {
        BareXServer()
        {
            if (std::getenv ("DISPLAY") == nullptr)
                return;

            auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

            if (x11 == nullptr)
                return;

            using OpenDisplay = void* (*) (const char*);
            using InternAtom = unsigned long (*) (void*, const char*, int);
            using CloseDisplay = int (*) (void*);
            using ErrorHandler = int (*) (void*, void*);
            using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

            if (auto setHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
                setHandler (ignoreXErrors);

            auto open = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
            auto intern = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
            auto close = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));

            if (open != nullptr && intern != nullptr && close != nullptr)
            {
                if (auto* display = open (nullptr))
                {
                    for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                                        "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
                        intern (display, name, 0);

                    close (display);
                }
            }

            // Kept open: the handler must stay while JUCE uses the library.
        }
    };

    const BareXServer bareXServer;
}
