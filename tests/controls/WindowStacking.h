#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

/** Where the test display stacks our windows, as the X server keeps it (a bare display has
    no window manager to ask). libX11 is opened at run time so the tests need not link it. */
namespace WindowStacking
{
    /** The position of the component's window among the display's top-level windows, from
        the bottom (0); -1 when it has no window or the display cannot be asked. */
    inline int positionOf (juce::Component& component)
    {
        // A round trip on the framework's own connection sends what it still holds back
        // (a restacking, say) before the display is asked on ours.
        juce::ignoreUnused (juce::Desktop::getMousePosition());

        auto* peer = component.getPeer();
        auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

        if (peer == nullptr || x11 == nullptr)
            return -1;

        using Window = unsigned long;
        using OpenDisplay = void* (*) (const char*);
        using CloseDisplay = int (*) (void*);
        using DefaultRoot = Window (*) (void*);
        using QueryTree = int (*) (void*, Window, Window*, Window*, Window**, unsigned int*);
        using Free = int (*) (void*);

        auto open = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        auto close = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));
        auto root = reinterpret_cast<DefaultRoot> (dlsym (x11, "XDefaultRootWindow"));
        auto query = reinterpret_cast<QueryTree> (dlsym (x11, "XQueryTree"));
        auto release = reinterpret_cast<Free> (dlsym (x11, "XFree"));
        auto* display = open != nullptr ? open (nullptr) : nullptr;
        int position = -1;

        if (display != nullptr && root != nullptr && query != nullptr && release != nullptr)
        {
            Window rootWindow = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;

            if (query (display, root (display), &rootWindow, &parent, &children, &count) != 0)
            {
                const auto ours = (Window) (juce::pointer_sized_uint) peer->getNativeHandle();

                for (unsigned int i = 0; i < count; ++i)
                    if (children[i] == ours)
                        position = (int) i;

                release (children);
            }
        }

        if (display != nullptr)
            close (display);

        return position;
    }
}
