/*
 * Provides the X11 side of running one instance at a time. An flock on a file named for
 * executable, user and display tells a start whether it is the first. CARDINAL properties written
 * through a private Xlib connection let a second start find the running instance's top-level
 * window and bring it forward with XMapRaised plus a _NET_ACTIVE_WINDOW message. A native event
 * filter on Qt's own xcb connection sees MapNotify for watched widgets and posts their callback
 * when the map was not Qt's own. The connection and the filter are each made once, on first use,
 * and kept for the process; off xcb both are null and the window calls do nothing.
 */
#include "X11InstanceMark.h"

#include "FileSystem.h"
#include "Session.h"

#include <QAbstractNativeEventFilter>
#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcInstance, "lalora.instance")

namespace platform {
namespace {

// "<executable>.<user>.<display>.lock" in the user's runtime folder (the
// temporary folder without one).
std::string InstanceLockPath() {
    // The runtime folder counts only when the variable holds an absolute path that exists;
    // otherwise Qt's temporary folder is used.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder =
        runtime && *runtime == '/' && QDir(QString::fromLocal8Bit(runtime)).exists()
            ? runtime
            : QDir::tempPath().toStdString();
    // For an executable named app and uid 1000 this gives folder/app.1000.<display tag>.lock.
    return folder + "/" + ExecutableBaseName() + "." + std::to_string(::getuid()) + "." +
           DisplayTag() + ".lock";
}

// XSetErrorHandler installs this for the whole process; returning 0 ignores the error, such as
// BadWindow from a window destroyed mid-walk, where Xlib's default handler would end the process.
int IgnoreXErrors(Display*, XErrorEvent*) {
    return 0;  // a window may vanish while we look at it
}

// Our own connection to the display Qt uses; it stays open for the process.
Display* X11Display() {
    // The static is initialised once; a null result, off xcb or with no display, is cached too.
    static Display* display = []() -> Display* {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return nullptr;
        Display* d = XOpenDisplay(nullptr);
        if (d)
            XSetErrorHandler(IgnoreXErrors);
        return d;
    }();
    return display;
}

bool HasValue(Display* display, Window window, Atom property, long value) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads at most one 32-bit item without deleting it; Xlib hands format-32 data back as longs,
    // hence the cast below.
    const int rc = XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type,
                                      &format, &count, &after, &data);
    const bool match = rc == Success && type == XA_CARDINAL && format == 32 && count == 1 &&
                       *reinterpret_cast<long*>(data) == value;
    // Xlib allocates data even when the type does not match, so it is freed on every path.
    if (data)
        XFree(data);
    return match;
}

// Searches `parent`'s children, and with `depth` > 0 theirs too (a reparenting
// window manager puts each top-level window into a frame of its own).
Window FindChild(Display* display, Window parent, Atom property, long value, int depth) {
    Window root = 0, ignored = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &ignored, &children, &count))
        return 0;
    Window found = 0;
    // Direct children are all checked before any is descended into, so a marked child beats one
    // nested in a frame.
    for (unsigned int i = 0; i < count && !found; ++i)
        if (HasValue(display, children[i], property, value))
            found = children[i];
    // Called with depth 1 from the root, this reaches the root's children and grandchildren only.
    for (unsigned int i = 0; i < count && !found && depth > 0; ++i)
        found = FindChild(display, children[i], property, value, depth - 1);
    if (children)
        XFree(children);
    return found;
}

// Sees every MapNotify of this process's windows (Qt's own connection) and
// tells a window's watcher when the map came from outside.
class OutsideMapFilter : public QAbstractNativeEventFilter {
public:
    // Installed on qApp once and never removed or deleted.
    static OutsideMapFilter* Instance() {
        static OutsideMapFilter* filter = [] {
            auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
            if (!x11 || !x11->display())
                return static_cast<OutsideMapFilter*>(nullptr);
            auto* created = new OutsideMapFilter(x11->display());
            qApp->installNativeEventFilter(created);
            return created;
        }();
        return filter;
    }

    void Watch(QWidget* window, std::function<void()> onMapped) {
        // Entries whose widget was destroyed have a null QPointer and are dropped here; watching
        // one window twice keeps both callbacks.
        std::erase_if(m_watched, [](const Watched& w) { return !w.window; });
        m_watched.push_back({window, std::move(onMapped)});
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks events sent with SendEvent; masking it treats those maps the same.
        if ((event->response_type & 0x7F) != XCB_MAP_NOTIFY)
            return false;
        const xcb_window_t mapped = static_cast<const xcb_map_notify_event_t*>(message)->window;
        for (const Watched& w : m_watched) {
            if (!w.window || w.window->internalWinId() != mapped)
                continue;
            if (w.window->isVisible() && !w.window->isMinimized())
                continue;  // Qt showed it itself
            // Qt may have hidden it again since; it asked on this same
            // connection, so the server's answer comes after that request.
            XWindowAttributes attributes{};
            if (!XGetWindowAttributes(m_display, mapped, &attributes) ||
                attributes.map_state == IsUnmapped)
                continue;
            qCInfo(lcInstance) << "window" << mapped << "was mapped from outside";
            // Queued, so the callback runs after native event processing; with the widget as
            // context the call is dropped if the widget is gone by then.
            QMetaObject::invokeMethod(w.window, w.onMapped, Qt::QueuedConnection);
        }
        // Never consumes the event, so Qt still handles every map.
        return false;
    }

private:
    explicit OutsideMapFilter(Display* display) : m_display(display) {}

    struct Watched {
        QPointer<QWidget> window;
        std::function<void()> onMapped;
    };
    Display* m_display;
    std::vector<Watched> m_watched;
};

}  // namespace

InstanceLock::~InstanceLock() {
    if (m_fd >= 0)
        ::close(m_fd);  // releases the lock
}

bool InstanceLock::TryAcquire() {
    // Once held, later calls return at once.
    if (m_held)
        return true;
    if (m_fd < 0) {
        const std::string path = InstanceLockPath();
        // O_NOFOLLOW refuses a symlink at the path; the lock lives as long as this descriptor
        // stays open.
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            qCWarning(lcInstance) << "no instance lock at" << path.c_str() << ":"
                                  << strerror(errno);
            // Marked held so later calls also return true and the start goes on.
            m_held = true;
            return true;
        }
    }
    // On failure the descriptor stays open, so a later call retries flock on the same file without
    // reopening it.
    m_held = ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    return m_held;
}

void SetX11Property(unsigned long window, std::string_view name, long value) {
    Display* display = X11Display();
    if (!display || !window)
        return;
    const Atom property = XInternAtom(display, std::string(name).c_str(), False);
    XChangeProperty(display, window, property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    // No event loop reads this private connection, so the request would sit in Xlib's buffer
    // without a flush.
    XFlush(display);
}

void DeleteX11Property(unsigned long window, std::string_view name) {
    Display* display = X11Display();
    if (!display || !window)
        return;
    // Only an existing atom is looked up; absent, no window can carry the property.
    const Atom property = XInternAtom(display, std::string(name).c_str(), True);
    if (property == None)
        return;
    XDeleteProperty(display, window, property);
    XFlush(display);
}

unsigned long FindTopLevelWindowWithProperty(std::string_view name, long value) {
    Display* display = X11Display();
    if (!display)
        return 0;
    // An atom nobody has interned cannot be on any window.
    const Atom property = XInternAtom(display, std::string(name).c_str(), True);
    if (property == None)
        return 0;
    return FindChild(display, DefaultRootWindow(display), property, value, 1);
}

void ActivateX11Window(unsigned long window) {
    Display* display = X11Display();
    if (!display || !window)
        return;
    // Mapping a minimised (iconic) window is the ICCCM request to restore it.
    XMapRaised(display, window);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    // Source indication 2 marks the request as a pager's, which window managers honour over an
    // application's.
    event.xclient.data.l[0] = 2;  // from a pager: the user asked for it
    event.xclient.data.l[1] = CurrentTime;
    // Sent to the root with these masks, as EWMH asks of requests to the window manager.
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

void OnMappedFromOutside(QWidget* window, std::function<void()> onMapped) {
    // Off X11 the filter is null and nothing is watched.
    if (OutsideMapFilter* filter = OutsideMapFilter::Instance(); filter && window)
        filter->Watch(window, std::move(onMapped));
}

}  // namespace platform
