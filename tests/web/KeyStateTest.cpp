// The keyboard state without an X display: answered from the key events the
// application has seen.
#include "platform/KeyState.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using namespace platform;

// Only the kKeyDown bit of the returned short counts; any other bits the state carries are ignored
// here.
bool Down(short state) {
    return (state & kKeyDown) != 0;
}

void Send(QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
          bool autoRepeat = false) {
    // The event has empty text and the given auto-repeat flag. sendEvent delivers it
    // synchronously, so the assertion right after it sees its effect without running an event
    // loop.
    QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(target, &event);
}

TEST(KeyState, VirtualKeysOfQtKeys) {
    // Letters and digits map to their own character codes, Key_Return and Key_Enter both map to
    // VK_RETURN, and a key with no mapping, such as Key_Eacute, gives 0.
    const std::pair<int, int> cases[] = {
        {Qt::Key_A, 'A'},
        {Qt::Key_O, 'O'},
        {Qt::Key_Z, 'Z'},
        {Qt::Key_0, '0'},
        {Qt::Key_9, '9'},
        {Qt::Key_F1, VK_F1},
        {Qt::Key_F5, VK_F5},
        {Qt::Key_F12, VK_F12},
        {Qt::Key_Control, VK_CONTROL},
        {Qt::Key_Shift, VK_SHIFT},
        {Qt::Key_Alt, VK_MENU},
        {Qt::Key_Return, VK_RETURN},
        {Qt::Key_Enter, VK_RETURN},
        {Qt::Key_Escape, VK_ESCAPE},
        {Qt::Key_Space, VK_SPACE},
        {Qt::Key_Left, VK_LEFT},
        {Qt::Key_Eacute, 0},
        {Qt::Key_unknown, 0},
    };
    for (const auto& [qtKey, vk] : cases)
        EXPECT_EQ(VirtualKeyOf(qtKey), vk) << std::hex << qtKey;
}

TEST(KeyState, HeldKeysAreDownUntilReleased) {
    // The test applies only when the platform plugin is not xcb.
    ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QWidget widget;
    // F5 must start up, or the press below would prove nothing.
    EXPECT_FALSE(Down(GetAsyncKeyState(VK_F5)));

    Send(&widget, QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    EXPECT_TRUE(Down(GetAsyncKeyState(VK_F5)));
    EXPECT_TRUE(Down(GetKeyState(VK_F5)));
    // An auto-repeated release must leave the key held.
    Send(&widget, QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier, /*autoRepeat=*/true);
    EXPECT_TRUE(Down(GetAsyncKeyState(VK_F5))) << "a repeat's release is no release";
    Send(&widget, QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier);
    EXPECT_FALSE(Down(GetAsyncKeyState(VK_F5)));

    // Ctrl+O: the modifier from the event, the letter by its own press.
    Send(&widget, QEvent::KeyPress, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(Down(GetKeyState(VK_CONTROL)));
    EXPECT_TRUE(Down(GetAsyncKeyState('O')));
    EXPECT_FALSE(Down(GetAsyncKeyState('P')));
    // The release event carries NoModifier, and that alone is enough to clear Control.
    Send(&widget, QEvent::KeyRelease, Qt::Key_O, Qt::NoModifier);
    EXPECT_FALSE(Down(GetKeyState(VK_CONTROL)));
    EXPECT_FALSE(Down(GetAsyncKeyState('O')));

    // The Ctrl key's own press and release.
    Send(&widget, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(Down(GetKeyState(VK_CONTROL)));
    // The release of Ctrl itself clears it even though the event still carries ControlModifier.
    Send(&widget, QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_FALSE(Down(GetKeyState(VK_CONTROL)));

    // Keys let go while another program has the keyboard are not held for ever.
    Send(&widget, QEvent::KeyPress, Qt::Key_N, Qt::NoModifier);
    ASSERT_TRUE(Down(GetAsyncKeyState('N')));
    // Deactivating the application drops every held key without a release event for each.
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &deactivate);
    EXPECT_FALSE(Down(GetAsyncKeyState('N')));
}

}  // namespace
