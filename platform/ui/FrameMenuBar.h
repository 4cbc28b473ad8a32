#pragma once
// Puts a menu bar (a menu made with CMenu::CreateMenu) on a frame window's own menu bar; notify
// receives the menu's messages (WM_COMMAND, WM_INITMENUPOPUP, WM_MENUCHAR).

#include "platform/WinTypes.h"
#include "platform/wnd/OwnerDraw.h"

class CFrameWnd;

BOOL SetFrameMenu(CFrameWnd& frame, HMENU menu, HWND notify);
