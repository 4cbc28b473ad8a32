// What a drop-down popup window needs beyond a plain window: no frame and above the others, the
// keyboard while it is open, and word that the application lost the user's
// attention (WM_ACTIVATEAPP with wParam FALSE, sent to the window).
#pragma once

#include "platform/wnd/Wnd.h"

constexpr UINT WM_ACTIVATEAPP = 0x001C;

// Turns a top-level window made with CWnd::Create(nullptr, ...) into a frameless popup that stays
// above the other windows and is told when the application is deactivated.
void MakePopupWindow(CWnd& wnd);
// Shows the popup and gives it the keyboard.
void ActivatePopupWindow(CWnd& wnd);
