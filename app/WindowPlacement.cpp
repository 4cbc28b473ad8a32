/*
 * Computes window placement from monitor rectangles in integer and floating-point arithmetic.
 * Monitors are reduced to two slots, and each slot's share of a window rectangle is found by
 * intersecting the two rectangles and comparing their areas in 64-bit integers. The remaining
 * functions combine two monitor rectangles, clamp a rectangle into an area, and derive the main
 * window's default position from an area's size and aspect ratio.
 */
#include "app/WindowPlacement.h"

#include <algorithm>
#include <cstdint>

MonitorSlots MonitorSlotsOf(const std::vector<plat::MonitorInfo>& monitors) {
    MonitorSlots slots{};
    int seen = 0;
    for (const plat::MonitorInfo& m : monitors) {
        // Several non-primary monitors overwrite one another, so the last of the first three wins
        // slot 1. A list without a primary monitor leaves slot 0 empty.
        slots[m.primary ? 0 : 1] = m.rect;
        if (++seen >= 3) break;
    }
    return slots;
}

namespace {

std::int64_t Area(const CRect& r) {
    // Empty or inverted rectangles count as zero, so disjoint rectangles have no overlap.
    if (r.right <= r.left || r.bottom <= r.top) return 0;
    return std::int64_t(r.right - r.left) * std::int64_t(r.bottom - r.top);
}

std::int64_t OverlapArea(const CRect& a, const CRect& b) {
    const CRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom));
    return Area(r);
}

}  // namespace

MonitorShare MonitorIndexOfRect(const CRect& rect, const MonitorSlots& monitors) {
    MonitorShare result;
    const std::int64_t total = Area(rect);
    // A rectangle without area returns with valid false and every present flag still 0.
    if (total == 0) return result;
    result.valid = true;
    for (int slot = 0; slot < 2; ++slot) {
        const CRect& m = monitors[static_cast<std::size_t>(slot)];
        result.present[static_cast<std::size_t>(slot)] = m.IsRectNull() ? 0 : 1;
        if (m.IsRectNull()) continue;
        // For example, a 200 x 100 rectangle with 150 x 100 on slot 0 has a share of 75.
        const double share = double(OverlapArea(rect, m)) * 100.0 / double(total);
        (slot == 0 ? result.share0 : result.share1) = share;
        // The strict comparison keeps slot 0 on a tie, and keeps index 0 when neither slot
        // overlaps.
        if (share > result.best) {
            result.best = share;
            result.index = slot;
        }
    }
    return result;
}

CRect CombineMonitorRects(const CRect& r0, const CRect& r1) {
    if (r0.IsRectNull() && r1.IsRectNull()) return r0;
    if (r0.IsRectNull()) return r1;
    if (r1.IsRectNull()) return r0;
    if (r0.top == r1.top) {
        const int left = std::min(r0.left, r1.left);
        // For example, (0,0,1920,1080) and (1920,0,3200,1024) give (0,0,3200,1024).
        return CRect(left, r0.top, left + r0.Width() + r1.Width(),
                     r0.top + std::min(r0.Height(), r1.Height()));
    }
    if (r0.left == r1.left) {
        const int top = std::min(r0.top, r1.top);
        return CRect(r0.left, top, r0.left + std::min(r0.Width(), r1.Width()),
                     top + r0.Height() + r1.Height());
    }
    return CRect(std::min(r0.left, r1.left), std::min(r0.top, r1.top), std::max(r0.right, r1.right),
                 std::max(r0.bottom, r1.bottom));
}

bool FitRectIntoArea(CRect& rect, int areaLeft, int areaTop, int areaRight, int areaBottom) {
    int left = rect.left;
    int top = rect.top;
    int w = rect.right - rect.left;
    int h = rect.bottom - rect.top;
    // Example: area 0,0,1920,1080 and rect (-100,50,1900,1000). Here w becomes 1900 at left 0, is
    // capped at 1600, and the result is (0,50,1600,1000).
    if (left < areaLeft) {
        w -= areaLeft - left;
        left = areaLeft;
    }
    if (top < areaTop) {
        h -= areaTop - top;
        top = areaTop;
    }
    // A rectangle that starts behind the area's right or bottom edge comes back into it whole.
    if (left >= areaRight) left = std::max(areaLeft, areaRight - std::max(w, 0));
    if (top >= areaBottom) top = std::max(areaTop, areaBottom - std::max(h, 0));
    // The cap is a width: measured from the area's left edge it would leave nothing (or less) of a
    // window that starts on a monitor right of the area's first 1600 pixels.
    if (w > areaRight - areaLeft) {
        w = areaRight - left;
    } else if (w > 1600) {
        w = 1600;
    }
    // This keeps the right edge inside the area after the left edge has been moved.
    w = std::min(w, areaRight - left);
    if (h > areaBottom - areaTop) h = areaBottom - top;
    h = std::min(h, areaBottom - top);
    rect = CRect(left, top, left + w, top + h);
    return true;
}

bool DefaultPlacement(const CRect& area, int& x, int& y, int& width, int& height) {
    x = area.left;
    y = area.top;
    width = area.right - area.left;
    height = area.bottom - area.top;
    // A zero height returns before the aspect ratio divides by it.
    if ((x == 0 && y == 0 && width == 0 && height == 0) || height == 0) return false;
    // A square area counts as landscape.
    const bool landscape = double(width) / double(height) >= 1.0;
    const int minWidth = landscape ? 1280 : 800;
    const int minHeight = landscape ? 800 : 1280;
    if (width >= minWidth && height >= minHeight) {
        x += 25;
        y += 25;
        // For a 1920 x 1080 area the result is x 25, y 25, width 1632 and height 1020 (1632 * 10 /
        // 16).
        width = static_cast<int>(width * 0.85);
        height = width * 10 / 16;
        // A very wide area would put a 16:10 window below its bottom edge.
        if (height > area.bottom - area.top) height = area.bottom - y;
    }
    return true;
}
