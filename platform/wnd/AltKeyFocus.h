// The Alt key in a window that may stand in a window of its own (a floating bar): its owner is told
// when the key goes down while the keyboard focus is in the window or one of its children, and may
// hand the focus to the program's main window, whose menu the key then reaches.
#pragma once

#include <functional>

class CWnd;

namespace plat {
// onAlt runs for each press of the Alt key (not its repeats) while the focus is inside window; the
// watch ends with the window.
void WatchAltKey(CWnd& window, std::function<void()> onAlt);
// The main window the window belongs to, also from a floating bar's own window, gets the keyboard
// focus.
void FocusMainWindowOf(const CWnd& window);
}  // namespace plat
