// An integer rectangle whose right and bottom edges are exclusive: (0, 0, 10, 5) covers the columns
// 0 to 9 and the rows 0 to 4, the way the drawing code computes its layouts.
#pragma once

#include <algorithm>

#include "platform/gdi/Point.h"
#include "platform/gdi/Size.h"

struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    constexpr CRect(CPoint topLeft, CSize size)
        : left(topLeft.x), top(topLeft.y), right(topLeft.x + size.cx), bottom(topLeft.y + size.cy) {}

    // Width and Height go negative for a rectangle that is not normalised: (10, 0, 4, 5) has width
    // -6.
    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr CSize Size() const { return {Width(), Height()}; }
    constexpr CPoint TopLeft() const { return {left, top}; }
    constexpr CPoint BottomRight() const { return {right, bottom}; }
    // Integer division truncates toward zero, so (0, 0, 5, 5) gives (2, 2). For (-5, 0, 0, 0) the
    // centre x is -2.
    constexpr CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
    // A zero or negative extent counts as empty, so (3, 3, 3, 9) is empty though not null.
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    constexpr bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    constexpr bool PtInRect(CPoint p) const {
        // (0, 0, 10, 5) contains (9, 4) but not (10, 4), since the right and bottom edges are
        // excluded.
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }

    constexpr void SetRect(int l, int t, int r, int b) { *this = CRect(l, t, r, b); }
    constexpr void SetRectEmpty() { *this = CRect(); }
    constexpr void NormalizeRect() {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }
    constexpr void InflateRect(int dx, int dy) { InflateRect(dx, dy, dx, dy); }
    // Positive values move each side outward; DeflateRect passes negative values to move them
    // inward.
    constexpr void InflateRect(int l, int t, int r, int b) {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    constexpr void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    constexpr void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    constexpr void OffsetRect(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    // The common part of a and b; an empty rectangle (all 0) when they do not overlap.
    constexpr bool IntersectRect(const CRect& a, const CRect& b) {
        // (0, 0, 10, 10) and (5, 5, 20, 20) give (5, 5, 10, 10). Touching rectangles such as (0,
        // 0, 5, 5) and (5, 0, 9, 5) give the all-zero result, so IsRectNull then holds.
        CRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
        *this = r.IsRectEmpty() ? CRect() : r;
        return !IsRectEmpty();
    }
    constexpr bool operator==(const CRect&) const = default;
};
