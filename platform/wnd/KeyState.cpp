/*
 * Answers GetKeyState from Qt's live keyboard-modifier and mouse-button state, returning 0x8000
 * for a key or button that is down and 0 otherwise.
 */
#include <QGuiApplication>

#include "platform/wnd/WndDefs.h"

short GetKeyState(int virtualKey) {
    constexpr short kDown = static_cast<short>(0x8000);
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    switch (static_cast<UINT>(virtualKey)) {
        case VK_SHIFT:
            return (mods & Qt::ShiftModifier) ? kDown : 0;
        case VK_CONTROL:
            return (mods & Qt::ControlModifier) ? kDown : 0;
        case VK_MENU:
            return (mods & Qt::AltModifier) ? kDown : 0;
        case VK_LBUTTON:
            return (buttons & Qt::LeftButton) ? kDown : 0;
        case VK_RBUTTON:
            return (buttons & Qt::RightButton) ? kDown : 0;
        case VK_MBUTTON:
            return (buttons & Qt::MiddleButton) ? kDown : 0;
        // Any other key, letters included, reads as up. The low toggle bit is never set.
        default:
            return 0;
    }
}
