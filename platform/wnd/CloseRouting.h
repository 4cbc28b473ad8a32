// The close box of a top-level window made into a WM_CLOSE sent to it: the window decides in its
// handler what closing means (hide, end the program), and the system does not close it by itself.
#pragma once

class CWnd;

namespace plat {

// From now on a close request of wnd's window (its close box, the window manager) reaches wnd as
// WM_CLOSE. Call after the window is created.
void RouteCloseToWindow(CWnd& wnd);

}  // namespace plat
