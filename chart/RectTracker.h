// The frame with which the user moves and resizes a chart object: a hatched border and, with
// resizeOutside, eight handles outside the rectangle.
#pragma once

#include "platform/gdi/DC.h"

class CRectTracker {
public:
    enum Style : UINT {
        solidLine = 1,
        dottedLine = 2,
        hatchedBorder = 4,
        resizeInside = 8,
        resizeOutside = 16,
        hatchInside = 32,
    };
    enum Hit {
        hitNothing = -1,
        hitTopLeft = 0,
        hitTopRight,
        hitBottomRight,
        hitBottomLeft,
        hitTop,
        hitRight,
        hitBottom,
        hitLeft,
        hitMiddle
    };

    CRect m_rect;
    UINT m_nStyle = 0;
    int m_nHandleSize = 7;

    void Draw(CDC* dc) const;
    // Which part of the tracker a point is on.
    int HitTest(CPoint point) const;

private:
    CRect HandleRect(int which) const;
};
