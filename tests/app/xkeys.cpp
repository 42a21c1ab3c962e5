#include "xkeys.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The _NET_WM_PID property of w, or 0 without one.
unsigned long windowPid(Display* dpy, Window w, Atom pidAtom)
{
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    unsigned long pid = 0;
    if (XGetWindowProperty(dpy, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        if (type == XA_CARDINAL && format == 32 && count == 1)
            pid = *reinterpret_cast<unsigned long*>(data);
        XFree(data);
    }
    return pid;
}

// Windows of other clients can go away between the listing and a query on
// them: such errors are ignored instead of ending the test process.
int ignoreError(Display*, XErrorEvent*) { return 0; }

void sendKey(Display* dpy, Window w, KeyCode code, int type)
{
    XEvent e = {};
    e.xkey.type = type;
    e.xkey.display = dpy;
    e.xkey.window = w;
    e.xkey.root = DefaultRootWindow(dpy);
    e.xkey.subwindow = None;
    e.xkey.time = CurrentTime;
    e.xkey.x = e.xkey.y = e.xkey.x_root = e.xkey.y_root = 1;
    e.xkey.state = 0;
    e.xkey.keycode = code;
    e.xkey.same_screen = True;
    XSendEvent(dpy, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
}

} // namespace

int sendKeyToProcess(pid_t pid, char c)
{
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return 0;
    const Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", True);
    const KeyCode code = XKeysymToKeycode(dpy, static_cast<KeySym>(static_cast<unsigned char>(c)));
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(ignoreError);
    int sent = 0;
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (pidAtom != None && code &&
        XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n)) {
        for (unsigned int k = 0; k < n; k++) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(dpy, children[k], &a) || a.map_state != IsViewable)
                continue;
            if (windowPid(dpy, children[k], pidAtom) != static_cast<unsigned long>(pid))
                continue;
            sendKey(dpy, children[k], code, KeyPress);
            sendKey(dpy, children[k], code, KeyRelease);
            sent++;
        }
        XFree(children);
    }
    XSync(dpy, False);
    XSetErrorHandler(previous);
    XCloseDisplay(dpy);
    return sent;
}
