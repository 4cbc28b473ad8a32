/*
 * Draws the tracker frame and tells which part of it a point is on, always from a normalized copy
 * of m_rect, so a rectangle dragged past its own corner (right < left) still draws and hits
 * correctly. Draw and HitTest both place the eight handles through HandleRect, so the squares
 * drawn are the squares that hit. The style bits choose the frame line, the hatched band and
 * whether handles appear at all.
 */
#include "chart/RectTracker.h"

void CRectTracker::Draw(CDC* dc) const {
    CRect r = m_rect;
    r.NormalizeRect();
    // Saving and restoring the DC keeps the pen, brush and background mode selected below from
    // staying on the caller's DC.
    const int saved = dc->SaveDC();
    dc->SetBkMode(TRANSPARENT);
    if (m_nStyle & (solidLine | dottedLine)) {
        dc->SelectStockObject(NULL_BRUSH);
        dc->SelectObject(CPen((m_nStyle & dottedLine) ? PS_DOT : PS_SOLID, 1, RGB(0, 0, 0)));
        dc->Rectangle(r);
    }
    if (m_nStyle & hatchedBorder) {
        CRect outer = r;
        // The hatched band is m_nHandleSize - 1 pixels wide around r; with the default size 7 it
        // is 6 pixels.
        outer.InflateRect(m_nHandleSize - 1, m_nHandleSize - 1);
        const CBrush hatch(HS_BDIAGONAL, RGB(0, 0, 0));
        // The top and bottom strips span the full outer width, while the side strips run only from
        // r.top to r.bottom, so no corner is hatched twice.
        dc->FillRect(CRect(outer.left, outer.top, outer.right, r.top), hatch);
        dc->FillRect(CRect(outer.left, r.bottom, outer.right, outer.bottom), hatch);
        dc->FillRect(CRect(outer.left, r.top, r.left, r.bottom), hatch);
        dc->FillRect(CRect(r.right, r.top, outer.right, r.bottom), hatch);
    }
    if (m_nStyle & (resizeInside | resizeOutside)) {
        // Indices hitTopLeft through hitLeft are the eight handles, 0 to 7.
        for (int i = hitTopLeft; i <= hitLeft; ++i) dc->FillSolidRect(HandleRect(i), RGB(0, 0, 0));
    }
    dc->RestoreDC(saved);
}

CRect CRectTracker::HandleRect(int which) const {
    CRect r = m_rect;
    r.NormalizeRect();
    const int s = m_nHandleSize;
    const bool outside = (m_nStyle & resizeOutside) != 0;
    // For r = (10,10,50,30) and s = 7, outside handles start at left 3 and right 50; inside
    // handles start at left 10 and right 43.
    const int left = outside ? r.left - s : r.left, right = outside ? r.right : r.right - s;
    const int top = outside ? r.top - s : r.top, bottom = outside ? r.bottom : r.bottom - s;
    // Side handles are centred whichever placement is used: with the example above, cx = 10 + (40
    // - 7) / 2 = 26.
    const int cx = r.left + (r.Width() - s) / 2, cy = r.top + (r.Height() - s) / 2;
    // The order matches the Hit enum, so which must be 0 to 7 and indexes this array directly.
    const CPoint corners[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom},
                              {cx, top},   {right, cy},  {cx, bottom},    {left, cy}};
    const CPoint p = corners[which];
    return CRect(p.x, p.y, p.x + s, p.y + s);
}

int CRectTracker::HitTest(CPoint point) const {
    if (m_nStyle & (resizeInside | resizeOutside)) {
        // Handles are tested before the body, so a handle lying over the rectangle wins, and where
        // handles overlap on a small rectangle the lowest Hit value wins.
        for (int i = hitTopLeft; i <= hitLeft; ++i)
            if (HandleRect(i).PtInRect(point)) return i;
    }
    CRect r = m_rect;
    r.NormalizeRect();
    // A point on no handle is hitMiddle inside the rectangle and hitNothing outside it.
    return r.PtInRect(point) ? hitMiddle : hitNothing;
}
