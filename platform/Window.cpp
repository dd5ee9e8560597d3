#include "Window.h"

#include "Gbk.h"
#include "ModalLoops.h"
#include "X11InstanceMark.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <map>
#include <string>

namespace platform {
namespace {

QPointer<QWidget>& MainWindowPointer() {
    static QPointer<QWidget> window;
    return window;
}

ShellOpenHook& OpenHook() {
    static ShellOpenHook hook;
    return hook;
}

QByteArray PropertyName(std::string_view name) {
    return QByteArray("lalora_prop_") + QByteArray(name.data(), static_cast<int>(name.size()));
}

// Keeps a top-level window's X11 properties on its X window. Qt makes the
// window a new X window when its surface changes (the first web view inside
// turns it into an OpenGL window); without this the new one would lack them,
// and a second start would no longer find the instance mark.
class X11PropertyKeeper : public QObject {
public:
    static void Keep(QWidget* window, std::string_view name, long value) {
        auto* keeper = dynamic_cast<X11PropertyKeeper*>(
            window->findChild<QObject*>(KeeperName(), Qt::FindDirectChildrenOnly));
        if (!keeper)
            keeper = new X11PropertyKeeper(window);
        keeper->m_values[std::string(name)] = value;
        SetX11Property(window->winId(), name, value);
    }

    static void Forget(QWidget* window) {
        auto* keeper = dynamic_cast<X11PropertyKeeper*>(
            window->findChild<QObject*>(KeeperName(), Qt::FindDirectChildrenOnly));
        if (!keeper)
            return;
        for (const auto& [name, value] : keeper->m_values) {
            window->setProperty(PropertyName(name).constData(), QVariant());
            DeleteX11Property(window->internalWinId(), name);
        }
        keeper->m_values.clear();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WinIdChange) {
            const auto* window = static_cast<QWidget*>(watched);
            if (window->isWindow() && window->internalWinId())
                for (const auto& [name, value] : m_values)
                    SetX11Property(window->internalWinId(), name, value);
        }
        return false;
    }

private:
    explicit X11PropertyKeeper(QWidget* window) : QObject(window) {
        setObjectName(KeeperName());
        window->installEventFilter(this);
    }
    static QString KeeperName() { return QStringLiteral("lalora_x11_properties"); }
    std::map<std::string, long> m_values;
};

bool IsOpenableScheme(std::string_view url) {
    const QString scheme = QUrl(GbkToQString(url)).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto");
}

}  // namespace

void ShowWindow(QWidget* window, int code) {
    if (!window)
        return;
    switch (code) {
    case SW_HIDE: window->hide(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        if (window->isWindow())
            window->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        if (window->isWindow())
            window->showMaximized();
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        if (window->isWindow())
            window->setWindowState(window->windowState() &
                                   ~(Qt::WindowMinimized | Qt::WindowMaximized));
        window->show();
        break;
    case SW_SHOWNA: {
        const bool quiet = window->testAttribute(Qt::WA_ShowWithoutActivating);
        window->setAttribute(Qt::WA_ShowWithoutActivating, true);
        window->show();
        window->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
        break;
    }
    default: window->show(); break;
    }
}

bool IsIconic(const QWidget* window) {
    return window && window->isMinimized();
}

void MoveWindow(QWidget* window, int x, int y, int width, int height) {
    if (window)
        window->setGeometry(x, y, width, height);
}

QRect GetWindowRect(const QWidget* window) {
    if (!window)
        return {};
    if (window->isWindow())
        return window->frameGeometry();
    return QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
}

void SetForegroundWindow(QWidget* window) {
    if (!window)
        return;
    window->raise();
    window->activateWindow();
}

QRect WorkArea(const QWidget* window) {
    QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void SetProp(QWidget* window, std::string_view name, long value) {
    if (!window)
        return;
    window->setProperty(PropertyName(name).constData(), QVariant::fromValue<qlonglong>(value));
    if (window->isWindow())
        X11PropertyKeeper::Keep(window, name, value);
}

void RemoveProps(QWidget* window) {
    if (window)
        X11PropertyKeeper::Forget(window);
}

long GetProp(const QWidget* window, std::string_view name) {
    if (!window)
        return 0;
    return static_cast<long>(window->property(PropertyName(name).constData()).toLongLong());
}

void SetShellOpenHook(ShellOpenHook hook) {
    OpenHook() = std::move(hook);
}

bool ShellOpen(std::string_view url) {
    if (!IsOpenableScheme(url))
        return false;
    if (OpenHook()) {
        OpenHook()(std::string(url));
        return true;
    }
    return QDesktopServices::openUrl(QUrl(GbkToQString(url)));
}

void SetMainWindow(QWidget* window) {
    MainWindowPointer() = window;
}

QWidget* MainWindow() {
    return MainWindowPointer().data();
}

void PostQuitMessage(int exitCode) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [exitCode] { EndAllModalLoops(exitCode); },
        Qt::QueuedConnection);
}

}  // namespace platform
