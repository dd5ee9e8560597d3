/*
 * Maps Win32-style window calls onto Qt widgets: show states, geometry, activation, work areas,
 * named per-window values, opening links, the main window and quitting. Each call that takes a
 * window does nothing, or gives an empty or zero result, for null. A named value is stored twice:
 * as a Qt dynamic property under a fixed prefix, which GetProp reads, and, on top-level windows,
 * as an X11 property. The main window pointer and the link-opening hook are process-wide statics
 * set by their own calls and read by MainWindow and ShellOpen.
 */
#include "Window.h"

#include "Composition.h"
#include "Gbk.h"
#include "ModalLoops.h"
#include "X11InstanceMark.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QMetaObject>
#include <QOpenGLWidget>
#include <QPointer>
#include <QScreen>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <string>

namespace platform {
namespace {

// A QPointer turns null when its widget is destroyed, so MainWindow then gives null rather than a
// pointer to a widget that is gone.
QPointer<QWidget>& MainWindowPointer() {
    static QPointer<QWidget> window;
    return window;
}

ShellOpenHook& OpenHook() {
    static ShellOpenHook hook;
    return hook;
}

// The dynamic properties that hold a window's properties start so.
constexpr char kPropertyPrefix[] = "lalora_prop_";

// "title" becomes "lalora_prop_title"; the prefix keeps these apart from any other dynamic
// properties of the widget.
QByteArray PropertyName(std::string_view name) {
    return QByteArray(kPropertyPrefix) + QByteArray(name.data(), static_cast<int>(name.size()));
}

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
        // Minimizing and maximizing only mean something for top-level windows; a child widget is
        // left as it is.
        if (window->isWindow())
            window->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        if (window->isWindow())
            window->showMaximized();
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        // Clearing both state bits returns the window to its normal size before it is shown.
        if (window->isWindow())
            window->setWindowState(window->windowState() &
                                   ~(Qt::WindowMinimized | Qt::WindowMaximized));
        window->show();
        break;
    case SW_SHOWNA: {
        // The attribute is only switched on for this one show and then set back to what it was.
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
    // For a top-level window the frame, title bar included; for a child, its own rectangle in
    // global coordinates.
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
    // Without a screen for the window, the primary screen is used; with no screen at all the
    // rectangle is empty.
    return screen ? screen->availableGeometry() : QRect();
}

void ComposeWithOpenGl(QWidget* window) {
    const QString platformName = QGuiApplication::platformName();
    // Nothing is added when composition runs in software or on the offscreen and minimal
    // platforms.
    if (!window || ComposesInSoftware() || platformName == QLatin1String("offscreen") ||
        platformName == QLatin1String("minimal"))
        return;
    static const QString kMarkerName = QStringLiteral("lalora_opengl_composition");
    QWidget* topLevel = window->window();
    // The marker is looked up by name among direct children, so repeated calls add only one per
    // top-level window.
    if (topLevel->findChild<QOpenGLWidget*>(kMarkerName, Qt::FindDirectChildrenOnly))
        return;
    // Qt composes a window with OpenGL when any widget inside draws with it,
    // shown or not; this one never is and never draws.
    auto* marker = new QOpenGLWidget(topLevel);
    marker->setObjectName(kMarkerName);
    marker->setAttribute(Qt::WA_DontShowOnScreen);
    marker->setGeometry(0, 0, 0, 0);
    marker->hide();
}

void SetProp(QWidget* window, std::string_view name, long value) {
    if (!window)
        return;
    window->setProperty(PropertyName(name).constData(), QVariant::fromValue<qlonglong>(value));
    // winId() only when there is no window yet: on a created window owned by
    // another one it would make the owner's controls native windows.
    if (window->isWindow())
        SetX11Property(window->internalWinId() ? window->internalWinId() : window->winId(), name,
                       value);
}

// Only properties with the prefix are cleared, each also removed from the X11 window under its
// name without the prefix.
void RemoveProps(QWidget* window) {
    if (!window)
        return;
    for (const QByteArray& property : window->dynamicPropertyNames()) {
        if (!property.startsWith(kPropertyPrefix))
            continue;
        window->setProperty(property.constData(), QVariant());
        // sizeof counts the terminating NUL, hence the -1: "lalora_prop_title" gives "title".
        const QByteArray name = property.mid(int(sizeof kPropertyPrefix) - 1);
        DeleteX11Property(window->internalWinId(), std::string_view(name.data(), name.size()));
    }
}

long GetProp(const QWidget* window, std::string_view name) {
    if (!window)
        return 0;
    // A property that was never set reads as an invalid QVariant, which converts to 0.
    return static_cast<long>(window->property(PropertyName(name).constData()).toLongLong());
}

void SetShellOpenHook(ShellOpenHook hook) {
    OpenHook() = std::move(hook);
}

bool ShellOpen(std::string_view url) {
    if (!IsOpenableScheme(url))
        return false;
    // When a hook is set, it takes every accepted link and the result is true, whatever the hook
    // then does with it.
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

// Queued on the application object, so the modal loops end from the event loop only after the
// current handler has returned.
void PostQuitMessage(int exitCode) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [exitCode] { EndAllModalLoops(exitCode); },
        Qt::QueuedConnection);
}

}  // namespace platform
