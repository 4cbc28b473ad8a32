// An integer point in device or logical pixels.
#pragma once

struct CPoint {
    int x = 0;
    int y = 0;
    constexpr CPoint() = default;
    constexpr CPoint(int px, int py) : x(px), y(py) {}
    constexpr void Offset(int dx, int dy) {
        x += dx;
        y += dy;
    }
    // These return new points component by component: (3, 4) + (1, -2) gives (4, 2). Offset
    // changes the point in place instead.
    constexpr CPoint operator+(CPoint o) const { return {x + o.x, y + o.y}; }
    constexpr CPoint operator-(CPoint o) const { return {x - o.x, y - o.y}; }
    constexpr bool operator==(const CPoint&) const = default;
};
