/*
 * Scale factors come from comparing the screen's and the device's resolution once. Each drawing
 * override copies its coordinates, multiplies them by those factors while scaling is on, and
 * passes them to the base drawing call, leaving the caller's points and rectangles as they were
 * except in DrawText with DT_CALCRECT.
 */
#include "chart/DCEx.h"

#include <vector>

#include "platform/gdi/ScreenDC.h"

void CDCEx::ComputeScale(HDC target) {
    CScreenDC screen;
    const float sx = static_cast<float>(screen.GetDeviceCaps(LOGPIXELSX));
    const float sy = static_cast<float>(screen.GetDeviceCaps(LOGPIXELSY));
    CDC device;
    device.Attach(target ? target : GetSafeHdc());
    const float tx = static_cast<float>(device.GetDeviceCaps(LOGPIXELSX));
    const float ty = static_cast<float>(device.GetDeviceCaps(LOGPIXELSY));
    const int colours = device.GetDeviceCaps(NUMCOLORS);
    // The temporary wrapper lets go of the handle before it leaves scope; the device is only read
    // here.
    device.Detach();
    // A device coarser than the screen is scaled up as well: the factor is never below 1.
    m_fXFactor = (tx >= sx) ? tx / sx : sx / tx;
    m_fYFactor = (ty >= sy) ? ty / sy : sy / ty;
    // Zero resolutions on both sides give 0/0, a NaN that fails this test and falls back to 1.
    if (!(m_fXFactor >= 1e-10f)) m_fXFactor = 1.0f;
    if (!(m_fYFactor >= 1e-10f)) m_fYFactor = 1.0f;
    // A count from 0 to 255 marks a palette device; a negative count or a larger one leaves colour
    // drawing on.
    m_bBlackWhite = colours >= 0 && colours <= 255;
    m_bScaleKnown = true;
}

void CDCEx::ScaleXY(int* x, int* y) {
    EnsureScale();
    // The product is truncated toward zero: 10 at 6.25 gives 62.
    if (x) *x = static_cast<int>(static_cast<float>(*x) * m_fXFactor);
    if (y) *y = static_cast<int>(static_cast<float>(*y) * m_fYFactor);
}

void CDCEx::ScalePoint(CPoint* p) {
    if (p) ScaleXY(&p->x, &p->y);
}

void CDCEx::ScaleRect(CRect* r) {
    if (!r) return;
    ScaleXY(&r->left, &r->top);
    ScaleXY(&r->right, &r->bottom);
}

CPoint CDCEx::MoveTo(int x, int y) {
    if (m_bScaling) ScaleXY(&x, &y);
    return CDC::MoveTo(x, y);
}

BOOL CDCEx::LineTo(int x, int y) {
    if (m_bScaling) ScaleXY(&x, &y);
    return CDC::LineTo(x, y);
}

BOOL CDCEx::LineSegments(std::span<const CPoint> ends) {
    if (!m_bScaling) return CDC::LineSegments(ends);
    // Scaled in a copy so the caller's points keep their screen values.
    std::vector<CPoint> scaled(ends.begin(), ends.end());
    for (CPoint& p : scaled) ScaleXY(&p.x, &p.y);
    return CDC::LineSegments(scaled);
}

void CDCEx::FillRect(const CRect& rect, const CBrush& brush) {
    CRect r = rect;
    if (m_bScaling) ScaleRect(&r);
    CDC::FillRect(r, brush);
}

void CDCEx::DrawFocusRect(const CRect& rect) {
    CRect r = rect;
    if (m_bScaling) ScaleRect(&r);
    CDC::DrawFocusRect(r);
}

BOOL CDCEx::Ellipse(const CRect& rect) {
    CRect r = rect;
    if (m_bScaling) ScaleRect(&r);
    return CDC::Ellipse(r);
}

BOOL CDCEx::Rectangle(const CRect& rect) {
    CRect r = rect;
    if (m_bScaling) ScaleRect(&r);
    return CDC::Rectangle(r);
}

BOOL CDCEx::Polygon(std::span<const CPoint> points) {
    if (!m_bScaling) return CDC::Polygon(points);
    std::vector<CPoint> scaled(points.begin(), points.end());
    for (CPoint& p : scaled) ScalePoint(&p);
    return CDC::Polygon(scaled);
}

int CDCEx::DrawText(std::string_view text, CRect* rect, UINT format) {
    if (!rect) return 0;
    if (format & DT_CALCRECT) {
        if (m_bScaling) ScaleRect(rect);
        return CDC::DrawText(text, rect, format);
    }
    CRect r = *rect;
    if (m_bScaling) ScaleRect(&r);
    return CDC::DrawText(text, &r, format);
}

void CDCEx::FillSolidRect(const CRect& rect, COLORREF colour) {
    CRect r = rect;
    if (m_bScaling) ScaleRect(&r);
    CDC::FillSolidRect(r, colour);
}

void CDCEx::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour) {
    if (m_bScaling) {
        ScaleXY(&x, &y);
        // Width and height take the same factors as the corner, so the size grows in step with the
        // position.
        ScaleXY(&cx, &cy);
    }
    CDC::FillSolidRect(x, y, cx, cy, colour);
}
