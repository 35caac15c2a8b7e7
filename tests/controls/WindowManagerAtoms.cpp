// Windows opened on a bare X server (Xvfb without a window manager) fail with BadAtom:
// JUCE looks the window-manager atoms up only if they exist, and only a window
// manager creates them. Create them while the test program loads, before JUCE
// opens the display. libX11 is opened at run time so the tests need not link it.
#include <cstdlib>
#include <initializer_list>
#include <dlfcn.h>

namespace
{
    struct WindowManagerAtoms
    {
        WindowManagerAtoms()
        {
            if (std::getenv ("DISPLAY") == nullptr)
                return;

            auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

            if (x11 == nullptr)
                return;

            using OpenDisplay = void* (*) (const char*);
            using InternAtom = unsigned long (*) (void*, const char*, int);
            using CloseDisplay = int (*) (void*);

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

            dlclose (x11);
        }
    };

    const WindowManagerAtoms atoms;
}
