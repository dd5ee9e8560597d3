#pragma once
// Window calls on Qt widgets in the vocabulary the program's windows use:
// ShowWindow codes, MoveWindow, window rectangles, the work area, window
// properties, the shell's "open" and the quit message.
#include <QRect>

#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace platform {

enum ShowWindowCode : int {
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOWMAXIMIZED = 3,
    SW_SHOW = 5,
    SW_MINIMIZE = 6,
    SW_SHOWNA = 8,  // shown without taking the activation
    SW_RESTORE = 9,
};

void ShowWindow(QWidget* window, int code);
bool IsIconic(const QWidget* window);
// x, y in the parent's client coordinates (screen coordinates for a top level).
void MoveWindow(QWidget* window, int x, int y, int width, int height);
// Screen coordinates of the whole window.
QRect GetWindowRect(const QWidget* window);
// Brings the window to the front and gives it the keyboard focus.
void SetForegroundWindow(QWidget* window);
// The usable part of the screen the window is on (the primary one without a window).
QRect WorkArea(const QWidget* window = nullptr);

// Has a top-level window composed with OpenGL from its creation on, as the
// web pages inside it need. A window that is not is switched over by Qt when
// its first page shows, by giving it a new native window: it blinks, and the
// window manager takes it for a new window (a new taskbar entry, the focus
// taken back). Call it before the window is created; where the platform
// draws no real windows, or windows are composed in software
// (ChooseComposition), it does nothing.
void ComposeWithOpenGl(QWidget* window);

// Window properties. On an X11 display a property of a top-level window is
// also stored on its X window, so other processes can find it.
void SetProp(QWidget* window, std::string_view name, long value);
long GetProp(const QWidget* window, std::string_view name);
// Takes every property SetProp gave the window away, as a destroyed window's go.
void RemoveProps(QWidget* window);

// Opens an address with the user's programs; only http, https and mailto
// addresses are handed on, anything else is dropped. A test hook sees every
// address that would be opened.
using ShellOpenHook = std::function<void(const std::string& url)>;
void SetShellOpenHook(ShellOpenHook hook);
bool ShellOpen(std::string_view url);

// The application's main window (the framework's main-window pointer): set by
// the main window when it initialises; panels that leave it for full screen
// and the download worker find it here. Null before and after its life.
void SetMainWindow(QWidget* window);
QWidget* MainWindow();

// Ends every running modal loop, as the quit message does, once control
// returns to the event loop.
void PostQuitMessage(int exitCode);

}  // namespace platform
