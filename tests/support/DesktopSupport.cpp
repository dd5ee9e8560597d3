/*
 * Gives tests an outside view of the X display through a private Xlib connection, opened only when
 * DISPLAY is set; every query returns 0, false or an empty image when there is none. X errors are
 * ignored process-wide, because windows under inspection can vanish between calls. DockedIconOf
 * takes candidate windows from xdotool and keeps the first one that carries XEmbed data, sits
 * under a non-root parent and is viewable. NotificationArea runs trayer as a child process and
 * decides it has started or stopped by watching the owner of the tray selection change.
 */
#include "DesktopSupport.h"

#include "ProcessSupport.h"

#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QWidget>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace shelltest {
namespace {

int IgnoreXErrors(Display*, XErrorEvent*) {
    // The default Xlib error handler ends the process, so returning 0 here turns a query on a
    // destroyed window into a failed call instead.
    return 0;  // windows come and go while the tests look at them
}

}  // namespace

XView::XView() : m_display(std::getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr) {
    // The handler is process-wide and is installed only when a display was opened.
    if (m_display)
        XSetErrorHandler(IgnoreXErrors);
}

XView::~XView() {
    if (m_display)
        XCloseDisplay(m_display);
}

unsigned long XView::Root() const {
    return m_display ? DefaultRootWindow(m_display) : 0;
}

unsigned long XView::Parent(unsigned long window) const {
    if (!m_display || !window)
        return 0;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // XQueryTree also returns the child list, which is not needed and is freed; a failed query,
    // for example on a gone window, gives 0.
    if (!XQueryTree(m_display, window, &root, &parent, &children, &count))
        return 0;
    if (children)
        XFree(children);
    return parent;
}

bool XView::Viewable(unsigned long window) const {
    XWindowAttributes attributes{};
    return m_display && window && XGetWindowAttributes(m_display, window, &attributes) &&
           attributes.map_state == IsViewable;
}

unsigned long XView::TrayOwner() const {
    if (!m_display)
        return 0;
    // The selection name depends on the screen, for example "_NET_SYSTEM_TRAY_S0" on screen 0; an
    // owner of 0 means no notification area holds it.
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(m_display));
    return XGetSelectionOwner(m_display, XInternAtom(m_display, name.c_str(), False));
}

unsigned long XView::DockedIconOf(qint64 pid) const {
    if (!m_display)
        return 0;
    const Atom xembed = XInternAtom(m_display, "_XEMBED_INFO", False);
    // xdotool prints one decimal window id per line for the windows of process `pid`.
    const QStringList ids =
        Xdotool({"search", "--pid", QString::number(pid)}).split('\n', Qt::SkipEmptyParts);
    for (const QString& id : ids) {
        const unsigned long window = id.toULong();
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // Reads up to two longs of _XEMBED_INFO; a type of None means the window has no such
        // property.
        const bool embedded =
            XGetWindowProperty(m_display, window, xembed, 0, 2, False, AnyPropertyType, &type,
                               &format, &count, &after, &data) == Success &&
            type != None;
        if (data)
            XFree(data);
        const unsigned long parent = Parent(window);
        // A candidate is also rejected when its parent is the root, which means it has not been
        // reparented into a notification area.
        if (embedded && parent && parent != Root() && Viewable(window))
            return window;
    }
    return 0;
}

QImage XView::Capture(unsigned long window) const {
    XWindowAttributes attributes{}, screen{};
    if (!m_display || !XGetWindowAttributes(m_display, window, &attributes) ||
        !XGetWindowAttributes(m_display, Root(), &screen))
        return {};
    int x = 0, y = 0;
    Window child = 0;
    // Converts the window's origin to screen coordinates, which can be negative or beyond the
    // screen.
    XTranslateCoordinates(m_display, window, Root(), 0, 0, &x, &y, &child);
    // Only what is on the screen can be read back.
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + attributes.width, screen.width);
    const int bottom = std::min(y + attributes.height, screen.height);
    if (right <= left || bottom <= top)
        return {};
    XImage* pixels = XGetImage(m_display, Root(), left, top, static_cast<unsigned>(right - left),
                               static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
    if (!pixels)
        return {};
    // The image has the window's full size, so columns and rows that are off screen stay black; in
    // the example above, columns 0 to 9.
    QImage image(attributes.width, attributes.height, QImage::Format_RGB32);
    image.fill(Qt::black);
    for (int row = 0; row < bottom - top; ++row)
        for (int column = 0; column < right - left; ++column)
            image.setPixel(left - x + column, top - y + row,
                           0xFF000000u | static_cast<QRgb>(XGetPixel(pixels, column, row)));
    XDestroyImage(pixels);
    return image;
}

unsigned long XView::SendClientMessage(unsigned long window, const char* type) const {
    if (!m_display)
        return 0;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, type, False);
    // Format 32 with the data fields left at zero; XFlush sends the event at once, and the caller
    // gets the atom to compare with what the receiver saw.
    event.xclient.format = 32;
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XFlush(m_display);
    return event.xclient.message_type;
}

bool IsDocked(const XView& x, QWidget* trayWidget) {
    // A tray widget without a native window cannot be docked, so it is rejected before any X
    // query.
    if (!trayWidget || !trayWidget->isVisible() || !trayWidget->internalWinId())
        return false;
    const unsigned long parent = x.Parent(trayWidget->internalWinId());
    // Docked means reparented under a window other than the root, and viewable there.
    return parent && parent != x.Root() && x.Viewable(trayWidget->internalWinId());
}

std::vector<QWidget*> ShownTrayWidgets() {
    std::vector<QWidget*> shown;
    // Qt's tray icon windows are found among the top-level widgets by their object name.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("QSystemTrayIconSys") && widget->isVisible())
            shown.push_back(widget);
    return shown;
}

double Likeness(const QImage& a, const QImage& b) {
    // A null image or a size mismatch gives 0, which also keeps the division below off a zero
    // area.
    if (a.isNull() || a.size() != b.size())
        return 0;
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    long alike = 0;
    for (int y = 0; y < left.height(); ++y)
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y), q = right.pixel(x, y);
            // A pixel counts as alike when each channel differs by at most 8; for example, 90
            // alike pixels out of 100 give 0.9.
            alike += std::abs(qRed(p) - qRed(q)) <= 8 && std::abs(qGreen(p) - qGreen(q)) <= 8 &&
                     std::abs(qBlue(p) - qBlue(q)) <= 8;
        }
    return static_cast<double>(alike) / (static_cast<double>(left.width()) * left.height());
}

NotificationArea::~NotificationArea() {
    Stop();
}

bool NotificationArea::Start() {
    // The owner from before the start is recorded so that an owner already present is not taken
    // for trayer.
    const unsigned long before = m_x.TrayOwner();
    m_process.start(QStringLiteral("trayer"),
                    {"--edge", "top", "--align", "right", "--widthtype", "request", "--height",
                     "32", "--transparent", "false", "--expand", "true"});
    if (!m_process.waitForStarted(5000))
        return false;
    // Waits up to 5 seconds for the process to start and 10 for it to own the selection; m_window
    // holds the owner the last check saw.
    const bool owned = testsupport::WaitFor(
        [&] {
            m_window = m_x.TrayOwner();
            return m_window && m_window != before;
        },
        std::chrono::seconds(10));
    return owned;
}

bool NotificationArea::Stop() {
    // Nothing to stop counts as success without waiting.
    if (m_process.state() == QProcess::NotRunning)
        return true;
    m_process.kill();
    m_process.waitForFinished(5000);
    m_window = 0;
    // After the kill, success means the selection has no owner again within 10 seconds.
    return testsupport::WaitFor([&] { return m_x.TrayOwner() == 0; }, std::chrono::seconds(10));
}

}  // namespace shelltest
