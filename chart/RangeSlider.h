// A bar with two thumbs that select a sub-range [left, right] of an outer range [min, max]: a thumb
// moves one end, the part between them moves the whole range, the arrow keys step by one pixel.
// Every change is sent to the owner (or the parent) as the registered message RANGE_CHANGED with
// wParam 0 (left), 1 (right) or 2 (both). A second, highlighted range (the visible range) can be
// shown inside the bar.
#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/wnd/Wnd.h"

class CRangeSlider : public CWnd {
public:
    static constexpr std::string_view kClassName = "RangeSliderWnd";
    static constexpr std::string_view kMessageName =
        "RANGE_CHANGED{7C1F3B52-9A4E-4D21-8E6B-2F5A0C9D4E17}CRangeSlider";
    // The message number, registered once for the process.
    static const UINT RANGE_CHANGED;

    enum Part { kLeftThumb = 0, kRightThumb = 1, kMiddle = 2 };

    CRangeSlider() = default;
    ~CRangeSlider() override;

    BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);

    void SetMinMax(double a, double b);
    void GetMinMax(double* min, double* max) const;
    void SetRange(double left, double right);
    void GetRange(double* left, double* right) const;
    void SetVisibleRange(double low, double high);
    void SetShowVisibleRange(int show);
    void SetVertical(int vertical);
    void SetInverted(int inverted);
    bool IsDragging() const { return m_bDragging != 0; }

protected:
    void OnPaint(CDC& dc) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void OnSetFocus(CWnd* oldWnd) override;
    void OnKillFocus(CWnd* newWnd) override;

private:
    // The pixel geometry of the current size: thumb size (3/4 of the bar's width), track length (the
    // bar's length less two thumbs) and the thumb positions. Painting, mouse and keys all use it.
    struct Geometry {
        int across = 0, along = 0, thumb = 0, track = 0, lp = 0, rp = 0;
    };
    Geometry Layout() const;
    // False where the range or the bar is too small to map values to pixels.
    bool CanMap(const Geometry& g) const { return m_dMax > m_dMin && g.track > 0; }
    int ToPixel(double v, const Geometry& g) const;
    // A rectangle given along the bar and across it, in client coordinates.
    CRect BarRect(int along0, int across0, int along1, int across1) const;
    int Along(CPoint p) const { return m_iHorizontal ? p.x : p.y; }
    void ClampThumbs();
    void ClampVisible();
    void Changed(int part);

    double m_dMin = 0.0;
    double m_dMax = 1.0;
    double m_dLeft = 0.0;
    double m_dRight = 1.0;
    double m_dVisibleLow = 0.0;
    double m_dVisibleHigh = 0.0;
    int m_iHorizontal = 1;
    int m_iShowVisible = 0;
    int m_iInverted = 0;
    int m_bDragging = 0;
    int m_iDragPart = 0;
    int m_iDragOffset = 0;
    bool m_bFocus = false;
    // The off-screen picture, kept from painting to painting: the bar is painted again with every
    // move of the live chart's window.
    CBitmap m_buffer;
};
