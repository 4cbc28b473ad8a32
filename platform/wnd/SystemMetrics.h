// Sizes of the desktop the windows ask for: the screen, a menu bar line, the 3-D edges.
#pragma once

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;

// SM_CXSCREEN and SM_CYSCREEN: the size of the primary screen; SM_CYMENU: the height of a menu bar
// line for the menu font; SM_CXEDGE and SM_CYEDGE: 2 pixels. 0 for any other index.
int GetSystemMetrics(int index);
