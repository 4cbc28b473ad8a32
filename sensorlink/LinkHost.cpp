#include "sensorlink/LinkHost.h"

CLinkHost::CLinkHost() {
    COM_SetFrameWindow(this);
}

CLinkHost::~CLinkHost() {
    // No message or timer reaches the link once its members start to go; a receive thread that
    // waits in a send to this window is answered with 0 and stops.
    ReleaseHandle();
}

LRESULT CLinkHost::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    const LRESULT result = COM_OnLinkMessage(message, wParam, lParam, &handled);
    return handled ? result : CMsgWnd::WindowProc(message, wParam, lParam);
}

void CLinkHost::OnTimer(UINT_PTR nIDEvent) {
    KillTimer(nIDEvent);
    COM_OnLinkTimer(nIDEvent);
}
