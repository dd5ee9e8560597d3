#include "NotifyIcon.h"

#include "Gbk.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

Q_LOGGING_CATEGORY(lcTray, "lalora.tray")

namespace platform {
namespace {

using IconKey = std::pair<const QWidget*, unsigned>;

struct TrayIcon {
    std::unique_ptr<QSystemTrayIcon> icon;
    // The notification area's window when the icon was added (0: not known).
    unsigned long tray = 0;
    // That notification area went away: the icon stays out of every later
    // one, as a shell icon does when the shell restarts.
    bool lost = false;
};

std::map<IconKey, TrayIcon>& Icons() {
    static std::map<IconKey, TrayIcon> icons;
    return icons;
}

// Takes the icons out for good whose notification area `lost` says is gone.
template <class Lost>
void DropIcons(const Lost& lost) {
    for (auto& [key, entry] : Icons())
        if (entry.icon && !entry.lost && lost(entry.tray)) {
            qCInfo(lcTray) << "the notification area of icon" << key.second
                           << "went away; the icon stays out of the next one";
            entry.lost = true;
            entry.icon->hide();
        }
}

// Qt docks its icons again in every notification area that appears: when the
// area's window is destroyed and another one already owns the
// "_NET_SYSTEM_TRAY_S<n>" selection, or when a new one announces itself (its
// MANAGER message). This sees both first and takes the program's icons out
// for good, so that Qt finds nothing to dock. Only X11 has such areas;
// elsewhere it does nothing.
class TrayManagerFilter : public QAbstractNativeEventFilter {
public:
    static TrayManagerFilter* Instance() {
        static TrayManagerFilter* filter = [] {
            auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
            if (!x11 || !x11->display())
                return static_cast<TrayManagerFilter*>(nullptr);
            auto* created = new TrayManagerFilter(x11->display());
            qApp->installNativeEventFilter(created);
            return created;
        }();
        return filter;
    }

    // The window that owns the notification area now (0: none).
    unsigned long CurrentTray() const { return XGetSelectionOwner(m_display, m_selection); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7F) {
        case XCB_DESTROY_NOTIFY: {
            const xcb_window_t gone =
                static_cast<const xcb_destroy_notify_event_t*>(message)->window;
            DropIcons([gone](unsigned long tray) { return tray == gone; });
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            // Another area taking over while the old one lives. (A restarted
            // one may reuse the old window's number; its destruction told.)
            const auto* client = static_cast<const xcb_client_message_event_t*>(message);
            if (client->type == m_manager && client->format == 32 &&
                client->data.data32[1] == m_selection) {
                const unsigned long owner = client->data.data32[2];
                DropIcons([owner](unsigned long tray) { return tray != owner; });
            }
            break;
        }
        default: break;
        }
        return false;  // Qt keeps track of the area itself
    }

private:
    explicit TrayManagerFilter(Display* display)
        : m_display(display),
          m_manager(XInternAtom(display, "MANAGER", False)),
          m_selection(XInternAtom(
              display, ("_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display))).c_str(),
              False)) {}

    Display* m_display;
    unsigned long m_manager;
    unsigned long m_selection;
};

// Qt draws each icon in a window of its own ("QSystemTrayIconSys"), made
// whenever Qt docks the icon, which the owner's modal run (the main window
// runs modally) would cut off from the mouse. Made the owner's transient
// window as it appears, it stays reachable, as a shell icon does.
class TrayWindowKeeper : public QObject {
public:
    static TrayWindowKeeper& Instance() {
        static TrayWindowKeeper* keeper = [] {
            auto* created = new TrayWindowKeeper(qApp);
            qApp->installEventFilter(created);
            return created;
        }();
        return *keeper;
    }

    // The window the icons' windows belong to from now on.
    void SetOwner(QWidget* owner) { m_owner = owner; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !m_owner || !watched->isWidgetType() ||
            watched->objectName() != QLatin1String("QSystemTrayIconSys"))
            return false;
        QWindow* tray = static_cast<QWidget*>(watched)->windowHandle();
        QWindow* owner = m_owner->window()->windowHandle();
        if (tray && owner && tray != owner)
            tray->setTransientParent(owner);
        return false;
    }

private:
    using QObject::QObject;
    QPointer<QWidget> m_owner;
};

unsigned MouseMessageOf(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::DoubleClick: return WM_LBUTTONDBLCLK;
    case QSystemTrayIcon::Context: return WM_RBUTTONUP;
    case QSystemTrayIcon::MiddleClick: return WM_MBUTTONUP;
    default: return WM_LBUTTONUP;
    }
}

bool Add(const NotifyIconData& data) {
    const IconKey key{data.hWnd, data.uID};
    const auto existing = Icons().find(key);
    if (!data.hWnd || (existing != Icons().end() && !existing->second.lost) ||
        !QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    auto icon = std::make_unique<QSystemTrayIcon>();
    if (data.uFlags & NIF_ICON)
        icon->setIcon(data.hIcon);
    if (data.uFlags & NIF_TIP)
        icon->setToolTip(
            GbkToQString(std::string_view(data.szTip, strnlen(data.szTip, sizeof data.szTip))));
    QWidget* owner = data.hWnd;
    if (data.uFlags & NIF_MESSAGE) {
        auto* sink = dynamic_cast<NotifyIconSink*>(data.hWnd);
        const unsigned message = data.uCallbackMessage, id = data.uID;
        const QPointer<QSystemTrayIcon> source(icon.get());
        // The owner hears of a mouse action once the icon's own handling of it
        // is over, as a posted window message: whatever it does then (a menu,
        // deleting the icon) runs outside the icon's event and signal.
        QObject::connect(icon.get(), &QSystemTrayIcon::activated, owner,
                         [sink, owner, source, message, id](QSystemTrayIcon::ActivationReason why) {
                             const unsigned mouse = MouseMessageOf(why);
                             QMetaObject::invokeMethod(
                                 owner,
                                 [sink, source, message, id, mouse] {
                                     if (sink && source)
                                         sink->OnNotifyIconMessage(message, id, mouse);
                                 },
                                 Qt::QueuedConnection);
                         });
    }
    // An icon goes with its owner window, whatever the owner forgot.
    QObject::connect(owner, &QObject::destroyed, icon.get(), [key] { Icons().erase(key); });
    const TrayManagerFilter* filter = TrayManagerFilter::Instance();
    const unsigned long tray = filter ? filter->CurrentTray() : 0;
    TrayWindowKeeper::Instance().SetOwner(owner);
    icon->show();
    Icons()[key] = TrayIcon{std::move(icon), tray, false};
    return true;
}

bool Delete(const NotifyIconData& data) {
    const auto it = Icons().find({data.hWnd, data.uID});
    if (it == Icons().end())
        return false;
    const bool wasInTheTray = !it->second.lost;
    Icons().erase(it);
    return wasInTheTray;
}

}  // namespace

bool Shell_NotifyIcon(int message, const NotifyIconData& data) {
    switch (message) {
    case NIM_ADD: return Add(data);
    case NIM_DELETE: return Delete(data);
    default: return false;
    }
}

}  // namespace platform
