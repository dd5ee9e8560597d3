#pragma once
// The keyboard's state in the program's virtual-key vocabulary. GetAsyncKeyState
// reads the keys as they are physically held right now (from the X server);
// GetKeyState answers as of the input event being handled. Without an X
// display (offscreen runs) both answer from the key events the application
// has seen. A held key has the high bit (0x8000) set in the result.
namespace platform {

enum VirtualKey : int {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,  // Alt
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_DELETE = 0x2E,
    // '0' … '9' and 'A' … 'Z' are their own codes.
    VK_F1 = 0x70,
    VK_F5 = 0x74,
    VK_F12 = 0x7B,
    VK_F24 = 0x87,
};

inline constexpr short kKeyDown = static_cast<short>(0x8000);

short GetAsyncKeyState(int vk);
short GetKeyState(int vk);

// The virtual-key code of a Qt key code; 0 for a key without one.
int VirtualKeyOf(int qtKey);

}  // namespace platform
