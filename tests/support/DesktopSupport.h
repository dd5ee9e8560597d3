#pragma once
// The X display as another program sees it, for the desktop tests: window
// trees, map states, screen pixels, the notification area's owner, and a
// notification area (trayer) to start and stop.
#include <QImage>
#include <QProcess>

#include <string>
#include <vector>

class QWidget;
typedef struct _XDisplay Display;

namespace shelltest {

class XView {
public:
    XView();
    ~XView();
    XView(const XView&) = delete;
    XView& operator=(const XView&) = delete;

    bool Open() const { return m_display != nullptr; }
    unsigned long Root() const;
    // The window's parent, 0 when the window is gone.
    unsigned long Parent(unsigned long window) const;
    // Mapped, with all its ancestors.
    bool Viewable(unsigned long window) const;
    // The window of the notification area now (0: none).
    unsigned long TrayOwner() const;
    // The program's notification-area icon: a window of process `pid` that
    // carries XEmbed information and sits inside another window. 0: none.
    unsigned long DockedIconOf(qint64 pid) const;
    // The screen's pixels where the window is (its visible part).
    QImage Capture(unsigned long window) const;
    // Sends `window`'s owner a client message of type `type`; the type's atom.
    unsigned long SendClientMessage(unsigned long window, const char* type) const;

private:
    Display* m_display;
};

// Whether Qt's own tray widget is docked in a notification area (its X
// window sits inside another one) and on the screen.
bool IsDocked(const XView& x, QWidget* trayWidget);
// Qt's tray widgets of this process that are shown.
std::vector<QWidget*> ShownTrayWidgets();

// The share of pixels (0…1) of two images of one size that differ by no more
// than a little in every channel.
double Likeness(const QImage& a, const QImage& b);

// A notification area of its own process (trayer) at the top of the screen.
class NotificationArea {
public:
    explicit NotificationArea(const XView& x) : m_x(x) {}
    ~NotificationArea();
    // Starts it and waits until it owns the notification area.
    bool Start();
    // Ends it and waits until the area has no owner.
    bool Stop();
    unsigned long Window() const { return m_window; }

private:
    const XView& m_x;
    QProcess m_process;
    unsigned long m_window = 0;
};

}  // namespace shelltest
