#pragma once
// Window placement arithmetic on monitor rectangles: which monitor shows most of a rectangle, the
// rectangle covered by two monitors, fitting a rectangle into an area and the default size and place
// of the main window in an area. Slot 0 is the primary monitor, slot 1 one other; a rectangle of all
// zeros is an empty slot.

#include <array>
#include <vector>

#include "platform/SystemQueries.h"
#include "platform/gdi/Rect.h"

using MonitorSlots = std::array<CRect, 2>;

// The primary monitor into slot 0, any other into slot 1 (a later one replaces an earlier one); at
// most three monitors are looked at.
MonitorSlots MonitorSlotsOf(const std::vector<plat::MonitorInfo>& monitors);

struct MonitorShare {
    int index = 0;                 // the slot showing the largest part; 0 on a tie or when none shows any
    double best = 0.0;             // its percentage
    double share0 = 0.0;           // percentage on slot 0
    double share1 = 0.0;           // percentage on slot 1
    bool valid = false;            // false for a rectangle without any point
    std::array<int, 2> present{};  // 1 for a slot that holds a monitor
};
MonitorShare MonitorIndexOfRect(const CRect& rect, const MonitorSlots& monitors);

// The rectangle covered by both monitors. Monitors that share their top edge give a band as high as
// the lower one, monitors that share their left edge a column as wide as the narrower one; monitors
// offset both ways give the bounding rectangle of the two.
CRect CombineMonitorRects(const CRect& r0, const CRect& r1);

// Moves the rectangle into the area at the left and top and shrinks it to end inside the area and
// to at most 1600 pixels wide. Always true.
bool FitRectIntoArea(CRect& rect, int areaLeft, int areaTop, int areaRight, int areaBottom);

// The main window's default place in an area: 25 pixels in from the top left corner, 85 % of the
// area's width and a 16:10 height, when the area reaches 1280 x 800 (800 x 1280 for a portrait
// area); a smaller area is used whole. False, with the area's values, for an area of zero height.
bool DefaultPlacement(const CRect& area, int& x, int& y, int& width, int& height);
