// What a drop-down popup window needs beyond a plain window: no frame and above the others, the
// keyboard while it is open, the screen's size, and word that the application lost the user's
// attention (WM_ACTIVATEAPP with wParam FALSE, sent to the window).
#pragma once

#include "platform/wnd/Wnd.h"

constexpr UINT WM_ACTIVATEAPP = 0x001C;

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;

// The screen size (of the primary screen) and the 3-D edge widths (2 pixels).
int PopupSystemMetrics(int index);

// Turns a top-level window made with CWnd::Create(nullptr, ...) into a frameless popup that stays
// above the other windows and is told when the application is deactivated.
void MakePopupWindow(CWnd& wnd);
// Shows the popup and gives it the keyboard.
void ActivatePopupWindow(CWnd& wnd);
