// Small X11 helper for the app's end-to-end tests:
//   xwindow wait  <name> [seconds]   waits until a window whose title contains <name> is mapped
//   xwindow close <name> [seconds]   waits for it, then asks it to close as a window manager would
//   xwindow key   <name> <keysym> <seconds>
//                                    focuses it and holds a key down for that long, as a player would
//   xwindow click <name> <x> <y>     focuses it (unless it has the focus) and clicks the left
//                                    button at x, y inside it
//   xwindow click-in <name> <x> <y>  clicks at x, y inside it and leaves the focus alone: for
//                                    pop-up menus, which take none and close when it moves
//   xwindow type  <name> <text>      focuses it and types the text (printable ASCII)
//   xwindow geometry <name>          prints its width, height and its top-left corner on the screen
//   xwindow pixel <name> <x> <y>     prints the colour shown at x, y inside it as rrggbb
//   xwindow answers <name> <x> <y>   focuses it, presses the left button at x, y (a menu on its
//                                    bar) and prints the milliseconds until the app maps a new
//                                    window (the menu); fails when none comes within 10 s
//   xwindow count <name>             prints how many such windows are mapped now (0 too)
//   xwindow prepare                  creates the window-manager atoms a bare X server lacks
//
// A <name> of the form untitled:<class> finds a mapped window without a title whose
// WM_CLASS is <class>: the app's dialogs have no title. With XWINDOW_PID set, only
// that process's windows count (test programs open windows of the same name).
//
// JUCE only listens for WM_DELETE_WINDOW when that atom exists at its start;
// a desktop's window manager creates it, a bare Xvfb does not.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace
{
    // Other programs' windows can vanish while the tree is walked; Xlib's default
    // handler would end this helper on the resulting BadWindow.
    int ignoreVanishedWindows (Display*, XErrorEvent*)  { return 0; }

    bool isViewable (Display* display, Window window)
    {
        XWindowAttributes attributes;
        return XGetWindowAttributes (display, window, &attributes) && attributes.map_state == IsViewable;
    }

    std::string windowTitle (Display* display, Window window, bool& hasTitle)
    {
        XTextProperty title {};
        hasTitle = false;

        // JUCE sets the title as UTF8_STRING, which XFetchName does not return.
        if (! XGetWMName (display, window, &title))
            return {};

        hasTitle = true;
        std::string text;

        if (title.value != nullptr)
        {
            text.assign ((const char*) title.value, title.nitems);
            XFree (title.value);
        }

        return text;
    }

    bool hasClass (Display* display, Window window, const std::string& wanted)
    {
        XClassHint hint {};

        if (! XGetClassHint (display, window, &hint))
            return false;

        const bool matches = hint.res_class != nullptr && wanted == hint.res_class;
        XFree (hint.res_name);
        XFree (hint.res_class);
        return matches;
    }

    bool belongsToWantedProcess (Display* display, Window window)
    {
        const char* wanted = std::getenv ("XWINDOW_PID");

        if (wanted == nullptr || *wanted == 0)
            return true;

        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        bool matches = false;

        if (XGetWindowProperty (display, window, XInternAtom (display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                                &type, &format, &count, &remaining, &data) == Success && data != nullptr)
        {
            matches = count == 1 && *(unsigned long*) data == std::strtoul (wanted, nullptr, 10);
            XFree (data);
        }

        return matches;
    }

    bool matches (Display* display, Window window, const std::string& name)
    {
        if (! belongsToWantedProcess (display, window))
            return false;

        bool hasTitle = false;
        const auto title = windowTitle (display, window, hasTitle);
        const std::string untitled ("untitled:");

        if (name.rfind (untitled, 0) == 0)
            return title.empty() && hasClass (display, window, name.substr (untitled.size())) && isViewable (display, window);

        return hasTitle && title.find (name) != std::string::npos && isViewable (display, window);
    }

    int countWindows (Display* display, Window window, const char* name)
    {
        int found = matches (display, window, name) ? 1 : 0;
        Window root, parent, *children = nullptr;
        unsigned int count = 0;

        if (! XQueryTree (display, window, &root, &parent, &children, &count))
            return found;

        for (unsigned int i = 0; i < count; ++i)
            found += countWindows (display, children[i], name);

        if (children != nullptr)
            XFree (children);

        return found;
    }

    Window findWindow (Display* display, Window window, const char* name)
    {
        if (matches (display, window, name))
            return window;

        Window root, parent, *children = nullptr;
        unsigned int count = 0;

        if (! XQueryTree (display, window, &root, &parent, &children, &count))
            return 0;

        Window found = 0;
        for (unsigned int i = 0; i < count && found == 0; ++i)
            found = findWindow (display, children[i], name);

        if (children != nullptr)
            XFree (children);

        return found;
    }
}

int main (int argc, char** argv)
{
    if (argc == 2 && std::string (argv[1]) == "prepare")
    {
        Display* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return 2;

        for (auto atom : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING" })
            XInternAtom (display, atom, False);

        XCloseDisplay (display);
        return 0;
    }

    if (argc < 3)
    {
        std::fprintf (stderr, "usage: xwindow wait|close|geometry|count <name> [seconds] | key <name> <keysym> <seconds> | click|click-in|pixel <name> <x> <y> | type <name> <text>\n");
        return 2;
    }

    const std::string command = argv[1];
    const char* name = argv[2];

    if (command == "count")
    {
        Display* display = XOpenDisplay (nullptr);

        if (display == nullptr)
        {
            std::fprintf (stderr, "xwindow: no display\n");
            return 2;
        }

        XSetErrorHandler (ignoreVanishedWindows);
        std::printf ("%d\n", countWindows (display, DefaultRootWindow (display), name));
        XCloseDisplay (display);
        return 0;
    }

    const bool clickInPlace = command == "click-in";
    const bool pressKey = command == "key", click = command == "click" || clickInPlace, typeText = command == "type";
    const bool readPixel = command == "pixel";
    const bool answers = command == "answers";

    if (((pressKey || click || readPixel || answers) && argc < 5) || (typeText && argc < 4))
    {
        std::fprintf (stderr, "usage: xwindow key <name> <keysym> <seconds> | click|click-in|pixel|answers <name> <x> <y> | type <name> <text>\n");
        return 2;
    }

    const bool fixedWait = pressKey || click || typeText || readPixel || answers || command == "geometry";
    const double seconds = fixedWait ? 30.0 : (argc > 3 ? std::atof (argv[3]) : 30.0);

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "xwindow: no display\n");
        return 2;
    }

    XSetErrorHandler (ignoreVanishedWindows);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    Window window = 0;

    while ((window = findWindow (display, DefaultRootWindow (display), name)) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            std::fprintf (stderr, "xwindow: no window named '%s'\n", name);
            XCloseDisplay (display);
            return 1;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }

    if (command == "close")
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent (display, window, False, NoEventMask, &event);
        XFlush (display);
    }

    Window focused = 0;
    int revertTo = 0;
    XGetInputFocus (display, &focused, &revertTo);

    // Raising a window that has the focus already would cover its open pop-up menu.
    if (command == "geometry")
    {
        XWindowAttributes attributes;
        XGetWindowAttributes (display, window, &attributes);
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
        std::printf ("%d %d %d %d\n", attributes.width, attributes.height, x, y);
        XCloseDisplay (display);
        return 0;
    }

    // Read from the screen rather than the window, so that what covers it counts too.
    if (readPixel)
    {
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates (display, window, DefaultRootWindow (display), std::atoi (argv[3]), std::atoi (argv[4]), &x, &y, &child);
        XImage* image = XGetImage (display, DefaultRootWindow (display), x, y, 1, 1, AllPlanes, ZPixmap);

        if (image == nullptr)
        {
            std::fprintf (stderr, "xwindow: no pixel at %d, %d\n", x, y);
            XCloseDisplay (display);
            return 1;
        }

        const auto pixel = XGetPixel (image, 0, 0);
        std::printf ("%06lx\n", pixel & 0xffffff);
        XDestroyImage (image);
        XCloseDisplay (display);
        return 0;
    }

    if (pressKey || typeText || answers || (click && ! clickInPlace && focused != window))
    {
        // Without a window manager nobody hands out the focus; take it as a click would.
        // JUCE also enables a window's menu bar only while that window is active.
        XRaiseWindow (display, window);
        XSetInputFocus (display, window, RevertToParent, CurrentTime);
        XSync (display, False);
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
    }

    if (click)
    {
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates (display, window, DefaultRootWindow (display), std::atoi (argv[3]), std::atoi (argv[4]), &x, &y, &child);

        XTestFakeMotionEvent (display, DefaultScreen (display), x, y, CurrentTime);
        XSync (display, False);
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XSync (display, False);
        std::this_thread::sleep_for (std::chrono::milliseconds (80));
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XSync (display, False);
    }

    if (answers)
    {
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates (display, window, DefaultRootWindow (display), std::atoi (argv[3]), std::atoi (argv[4]), &x, &y, &child);
        XSelectInput (display, DefaultRootWindow (display), SubstructureNotifyMask);
        XTestFakeMotionEvent (display, DefaultScreen (display), x, y, CurrentTime);
        XSync (display, False);
        std::this_thread::sleep_for (std::chrono::milliseconds (100));

        const auto pressed = std::chrono::steady_clock::now();
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XSync (display, False);

        // The app's new top-level window: the map is noticed on the root, and only the
        // app's own count.
        bool mapped = false;
        const auto limit = pressed + std::chrono::seconds (10);

        while (! mapped && std::chrono::steady_clock::now() < limit)
        {
            if (XPending (display) == 0)
            {
                pollfd connection { ConnectionNumber (display), POLLIN, 0 };
                poll (&connection, 1, 10);
                continue;
            }

            XEvent event;
            XNextEvent (display, &event);
            mapped = event.type == MapNotify && belongsToWantedProcess (display, event.xmap.window);
        }

        const auto took = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - pressed).count();
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XSync (display, False);
        XCloseDisplay (display);

        if (! mapped)
        {
            std::fprintf (stderr, "xwindow: no window came within 10 s of the press\n");
            return 1;
        }

        std::printf ("%.0f\n", took);
        return 0;
    }

    if (pressKey)
    {
        const auto keycode = XKeysymToKeycode (display, XStringToKeysym (argv[3]));

        if (keycode == 0)
        {
            std::fprintf (stderr, "xwindow: no key for '%s'\n", argv[3]);
            XCloseDisplay (display);
            return 2;
        }

        XTestFakeKeyEvent (display, keycode, True, CurrentTime);
        XSync (display, False);
        std::this_thread::sleep_for (std::chrono::duration<double> (std::atof (argv[4])));
        XTestFakeKeyEvent (display, keycode, False, CurrentTime);
        XSync (display, False);
    }

    if (typeText)
    {
        for (const char* c = argv[3]; *c != 0; ++c)
        {
            // A printable ASCII character's keysym is its own code.
            const auto keysym = *c >= 0x20 && *c < 0x7f ? (KeySym) *c : NoSymbol;
            const auto keycode = XKeysymToKeycode (display, keysym);

            if (keysym == NoSymbol || keycode == 0)
            {
                std::fprintf (stderr, "xwindow: cannot type '%c'\n", *c);
                XCloseDisplay (display);
                return 2;
            }

            // Capitals and the like sit on the shifted level of their key.
            const bool shifted = XkbKeycodeToKeysym (display, keycode, 0, 0) != keysym;
            const auto shift = XKeysymToKeycode (display, XStringToKeysym ("Shift_L"));

            if (shifted) XTestFakeKeyEvent (display, shift, True, CurrentTime);
            XTestFakeKeyEvent (display, keycode, True, CurrentTime);
            XTestFakeKeyEvent (display, keycode, False, CurrentTime);
            if (shifted) XTestFakeKeyEvent (display, shift, False, CurrentTime);
            XSync (display, False);
            std::this_thread::sleep_for (std::chrono::milliseconds (30));
        }
    }

    XCloseDisplay (display);
    return 0;
}
