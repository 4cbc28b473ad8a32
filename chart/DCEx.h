// The drawing context every chart object draws with. On screen it draws the coordinates it is given;
// while the chart prints it multiplies them by the ratio of the printer's to the screen's
// resolution, so a chart laid out in screen pixels comes out at the same size on paper, and it tells
// the painters whether the device has so few colours that they should draw in black and white.
#pragma once

#include <span>
#include <string_view>

#include "platform/gdi/DC.h"

class CDCEx : public CDC {
public:
    CDCEx() = default;
    explicit CDCEx(HDC hdc) { Attach(hdc); }

    // Factors and black-and-white flag for the target (the own context when target is null).
    void ComputeScale(HDC target);
    void ScaleRect(CRect* rect);
    void ScalePoint(CPoint* point);
    void ScaleXY(int* x, int* y);

    bool IsScaleKnown() const { return m_bScaleKnown; }
    bool IsBlackWhite() const { return m_bBlackWhite; }
    void SetBlackWhite(bool on) { m_bBlackWhite = on; }
    bool IsScaling() const { return m_bScaling; }
    void SetScaling(bool on) { m_bScaling = on; }
    float GetXFactor() const { return m_fXFactor; }
    float GetYFactor() const { return m_fYFactor; }
    void EnsureScale() {
        if (!m_bScaleKnown) ComputeScale(GetSafeHdc());
    }

    // The drawing operations, scaled while the scaling flag is set.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(CPoint p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(CPoint p) { return LineTo(p.x, p.y); }
    BOOL LineSegments(std::span<const CPoint> ends);
    void FillRect(const CRect& rect, const CBrush& brush);
    void DrawFocusRect(const CRect& rect);
    BOOL Ellipse(int x1, int y1, int x2, int y2) { return Ellipse(CRect(x1, y1, x2, y2)); }
    BOOL Ellipse(const CRect& rect);
    BOOL Rectangle(int x1, int y1, int x2, int y2) { return Rectangle(CRect(x1, y1, x2, y2)); }
    BOOL Rectangle(const CRect& rect);
    BOOL Polygon(std::span<const CPoint> points);
    // With DT_CALCRECT while scaling, the caller's rectangle itself is scaled and comes back in
    // device units.
    int DrawText(std::string_view text, CRect* rect, UINT format);
    void FillSolidRect(const CRect& rect, COLORREF colour);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour);

private:
    bool m_bScaleKnown = false;
    bool m_bBlackWhite = false;
    bool m_bScaling = false;
    float m_fXFactor = 1.0f;
    float m_fYFactor = 1.0f;
};
