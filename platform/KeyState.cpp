#include "KeyState.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <X11/Xlib.h>
#include <X11/keysym.h>
// Xlib's event-type macros would replace Qt's event names below.
#undef KeyPress
#undef KeyRelease

#include <bitset>

namespace platform {
namespace {

// The keys as the application's own input events report them. An application
// event filter sees each event before the widget it goes to (and again for
// every parent it propagates to: recording is idempotent).
class KeyTracker : public QObject {
public:
    using QObject::QObject;

    bool IsDown(int vk) const { return vk > 0 && vk < kKeys && m_down[vk]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::KeyRelease: Record(static_cast<QKeyEvent*>(event)); break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            RecordModifiers(static_cast<QMouseEvent*>(event)->modifiers());
            break;
        case QEvent::ApplicationDeactivate:
            // Keys released while another program has the keyboard never reach us.
            m_down.reset();
            break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr int kKeys = 256;

    void Record(const QKeyEvent* event) {
        const bool release = event->type() == QEvent::KeyRelease;
        if (release && event->isAutoRepeat())
            return;
        const int vk = VirtualKeyOf(event->key());
        switch (vk) {
        case VK_CONTROL:
        case VK_SHIFT:
        case VK_MENU:
            // A modifier's own event: its type says more than the modifier flags.
            RecordModifiers(event->modifiers());
            m_down[vk] = !release;
            return;
        default: break;
        }
        RecordModifiers(event->modifiers());
        if (vk > 0 && vk < kKeys)
            m_down[vk] = !release;
    }

    void RecordModifiers(Qt::KeyboardModifiers modifiers) {
        m_down[VK_CONTROL] = modifiers.testFlag(Qt::ControlModifier);
        m_down[VK_SHIFT] = modifiers.testFlag(Qt::ShiftModifier);
        m_down[VK_MENU] = modifiers.testFlag(Qt::AltModifier);
    }

    std::bitset<kKeys> m_down;
};

KeyTracker*& Tracker() {
    static KeyTracker* tracker = nullptr;
    return tracker;
}

void InstallKeyTracker() {
    if (Tracker() || !QCoreApplication::instance())
        return;
    Tracker() = new KeyTracker(QCoreApplication::instance());
    QObject::connect(Tracker(), &QObject::destroyed, [] { Tracker() = nullptr; });
    QCoreApplication::instance()->installEventFilter(Tracker());
}
// From the application's start, so that a key held before the first query counts.
Q_COREAPP_STARTUP_FUNCTION(InstallKeyTracker)

bool TrackedDown(int vk) {
    InstallKeyTracker();
    return Tracker() && Tracker()->IsDown(vk);
}

// Our own connection to the X server Qt draws on; none on other platforms.
Display* X11Keyboard() {
    static Display* display = nullptr;
    static bool looked = false;
    if (!looked && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        looked = true;
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            display = XOpenDisplay(nullptr);
    }
    return display;
}

// The keysyms a virtual key stands for (two where the keyboard has a left and a right one).
struct KeySyms {
    KeySym first = NoSymbol;
    KeySym second = NoSymbol;
};

KeySyms KeySymsOf(int vk) {
    if (vk >= 'A' && vk <= 'Z')
        return {static_cast<KeySym>(XK_a + (vk - 'A'))};
    if (vk >= '0' && vk <= '9')
        return {static_cast<KeySym>(XK_0 + (vk - '0'))};
    if (vk >= VK_F1 && vk <= VK_F24)
        return {static_cast<KeySym>(XK_F1 + (vk - VK_F1))};
    switch (vk) {
    case VK_CONTROL: return {XK_Control_L, XK_Control_R};
    case VK_SHIFT: return {XK_Shift_L, XK_Shift_R};
    case VK_MENU: return {XK_Alt_L, XK_Alt_R};
    case VK_BACK: return {XK_BackSpace};
    case VK_TAB: return {XK_Tab};
    case VK_RETURN: return {XK_Return, XK_KP_Enter};
    case VK_ESCAPE: return {XK_Escape};
    case VK_SPACE: return {XK_space};
    case VK_LEFT: return {XK_Left};
    case VK_UP: return {XK_Up};
    case VK_RIGHT: return {XK_Right};
    case VK_DOWN: return {XK_Down};
    case VK_DELETE: return {XK_Delete};
    default: return {};
    }
}

bool PhysicallyDown(Display* display, int vk) {
    char keys[32] = {};
    XQueryKeymap(display, keys);
    const KeySyms syms = KeySymsOf(vk);
    for (KeySym keysym : {syms.first, syms.second}) {
        if (keysym == NoSymbol)
            continue;
        const KeyCode code = XKeysymToKeycode(display, keysym);
        if (code != 0 && (keys[code >> 3] & (1 << (code & 7))))
            return true;
    }
    return false;
}

}  // namespace

short GetAsyncKeyState(int vk) {
    if (Display* display = X11Keyboard())
        return PhysicallyDown(display, vk) ? kKeyDown : 0;
    return TrackedDown(vk) ? kKeyDown : 0;
}

short GetKeyState(int vk) {
    return TrackedDown(vk) ? kKeyDown : 0;
}

int VirtualKeyOf(int qtKey) {
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;  // the same codes
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return VK_F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
    }
}

}  // namespace platform
