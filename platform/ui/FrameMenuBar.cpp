#include "platform/ui/FrameMenuBar.h"

#include <QMainWindow>

#include "platform/ui/FrameWnd.h"
#include "platform/wnd/Menu.h"

BOOL SetFrameMenu(CFrameWnd& frame, HMENU menu, HWND notify) {
    QMainWindow* window = frame.GetWidget();
    return window ? SetMenu(window, menu, notify) : FALSE;
}
