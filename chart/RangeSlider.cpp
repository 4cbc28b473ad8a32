/*
 * When the slider is inverted, values are stored negated, so the internal range always runs low to
 * high in drawing order and the getters negate them back. Layout turns the current size into the
 * pixel geometry shared by painting, hit testing, dragging and keys. The setters clamp to [min,
 * max] and repaint, and changes made by the mouse, the keys and clamping are announced through
 * Changed.
 */
#include "chart/RangeSlider.h"

#include <algorithm>
#include <cmath>

#include "chart/MemDC_Talvik.h"
#include "platform/gdi/SysColor.h"

// Set during static initialisation; RegisterWindowMessage gives the same number for the same name
// in every process, so a receiver can register kMessageName itself.
const UINT CRangeSlider::RANGE_CHANGED = RegisterWindowMessage(CRangeSlider::kMessageName);

CRangeSlider::~CRangeSlider() {
    ReleaseHandle();
}

BOOL CRangeSlider::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id) {
    return CWnd::Create(parent, rect, style, id);
}

// ---- values -------------------------------------------------------------------------------------

void CRangeSlider::SetMinMax(double a, double b) {
    const double lo = std::min(a, b), hi = std::max(a, b);
    // When inverted, the ends are negated and swapped: SetMinMax(0, 10) stores -10 and 0, and
    // GetMinMax reverses that.
    m_dMin = m_iInverted ? -hi : lo;
    m_dMax = m_iInverted ? -lo : hi;
    // Shrinking the outer range can move the thumbs, which sends RANGE_CHANGED before the repaint.
    ClampThumbs();
    Invalidate();
}

void CRangeSlider::GetMinMax(double* min, double* max) const {
    *min = m_iInverted ? -m_dMax : m_dMin;
    *max = m_iInverted ? -m_dMin : m_dMax;
}

void CRangeSlider::SetRange(double left, double right) {
    m_dLeft = m_iInverted ? -right : left;
    m_dRight = m_iInverted ? -left : right;
    ClampThumbs();
    Invalidate();
}

void CRangeSlider::GetRange(double* left, double* right) const {
    *left = m_iInverted ? -m_dRight : m_dLeft;
    *right = m_iInverted ? -m_dLeft : m_dRight;
}

void CRangeSlider::SetVisibleRange(double low, double high) {
    m_dVisibleLow = m_iInverted ? -high : low;
    m_dVisibleHigh = m_iInverted ? -low : high;
    ClampVisible();
    Invalidate();
}

void CRangeSlider::SetShowVisibleRange(int show) {
    if (show != m_iShowVisible) Invalidate();
    m_iShowVisible = show;
}

void CRangeSlider::SetVertical(int vertical) {
    if ((m_iHorizontal == 1 && vertical) || (m_iHorizontal == 0 && !vertical)) {
        m_iHorizontal = vertical ? 0 : 1;
        Invalidate();
    }
}

void CRangeSlider::SetInverted(int inverted) {
    if (inverted == m_iInverted) return;
    m_iInverted = inverted;
    // Negating both ends and swapping them keeps each pair ordered: [2, 5] becomes [-5, -2].
    const auto flip = [](double& a, double& b) {
        const double t = a;
        a = -b;
        b = -t;
    };
    flip(m_dMin, m_dMax);
    flip(m_dLeft, m_dRight);
    flip(m_dVisibleLow, m_dVisibleHigh);
    Invalidate();
}

void CRangeSlider::Changed(int part) {
    SendNotify(RANGE_CHANGED, static_cast<WPARAM>(part), 0);
}

void CRangeSlider::ClampThumbs() {
    // A thumb pulled back inside drags the other along when they would cross: with min 0, left -3
    // and right -1, both become 0, and the left thumb is announced first.
    if (m_dLeft < m_dMin) {
        m_dLeft = m_dMin;
        Changed(kLeftThumb);
        if (m_dRight < m_dLeft) {
            m_dRight = m_dLeft;
            Changed(kRightThumb);
        }
    }
    if (m_dRight > m_dMax) {
        m_dRight = m_dMax;
        Changed(kRightThumb);
        if (m_dRight < m_dLeft) {
            m_dLeft = m_dRight;
            Changed(kLeftThumb);
        }
    }
}

void CRangeSlider::ClampVisible() {
    // The visible range is only repaired and never announced: reversed ends are swapped and both
    // ends are kept within [min, max].
    if (m_dVisibleHigh < m_dVisibleLow) std::swap(m_dVisibleLow, m_dVisibleHigh);
    if (m_dVisibleLow < m_dMin) {
        m_dVisibleLow = m_dMin;
        if (m_dVisibleHigh < m_dVisibleLow) m_dVisibleHigh = m_dVisibleLow;
    }
    if (m_dVisibleHigh > m_dMax) {
        m_dVisibleHigh = m_dMax;
        if (m_dVisibleHigh < m_dVisibleLow) m_dVisibleLow = m_dVisibleHigh;
    }
}

// ---- geometry -----------------------------------------------------------------------------------

CRangeSlider::Geometry CRangeSlider::Layout() const {
    const CRect client = GetClientRect();
    Geometry g;
    g.across = m_iHorizontal ? client.Height() : client.Width();
    g.along = m_iHorizontal ? client.Width() : client.Height();
    // A horizontal bar of 200 by 20 pixels gets thumbs of 15 and a track of 170.
    g.thumb = 3 * g.across / 4;
    g.track = g.along - 2 * g.thumb;
    g.lp = ToPixel(m_dLeft, g);
    g.rp = ToPixel(m_dRight, g);
    return g;
}

int CRangeSlider::ToPixel(double v, const Geometry& g) const {
    // An empty range or a bar shorter than its two thumbs puts both thumbs at the start.
    if (!CanMap(g)) return 0;
    // The +0.5 rounds to the nearest pixel, and the clamp keeps the int conversion defined for
    // values far outside the range; m_dMax maps to g.track, 170 in the example.
    const double p = (v - m_dMin) / (m_dMax - m_dMin) * g.track + 0.5;
    return static_cast<int>(std::clamp(p, -1e9, 1e9));
}

CRect CRangeSlider::BarRect(int along0, int across0, int along1, int across1) const {
    return m_iHorizontal ? CRect(along0, across0, along1, across1) : CRect(across0, along0, across1, along1);
}

// ---- painting -----------------------------------------------------------------------------------

void CRangeSlider::OnPaint(CDC& target) {
    const CRect client = GetClientRect();
    CMemDC_Talvik dc(&target, CRect(), client, m_buffer);
    const Geometry g = Layout();
    const int w = g.thumb, h = g.across;

    dc.SelectStockObject(GRAY_BRUSH);
    dc.SelectStockObject(BLACK_PEN);
    dc.Rectangle(client);

    const COLORREF black = RGB(0, 0, 0);
    const auto point = [this](int along, int across) {
        return m_iHorizontal ? CPoint(along, across) : CPoint(across, along);
    };
    const auto thumb = [&](int start, bool leftThumb) {
        const CRect r = BarRect(start, 0, start + w, h);
        dc.SelectObject(CBrush(GetSysColor(COLOR_BTNFACE)));
        dc.SelectObject(CPen(PS_SOLID, 1, black));
        dc.Rectangle(r);
        // The thumb being dragged is drawn without its raised edges, so it looks pressed.
        const bool dragged = m_bDragging && m_iDragPart == (leftThumb ? kLeftThumb : kRightThumb);
        if (!dragged) {
            const CRect e(r.left + 1, r.top + 1, r.right - 2, r.bottom - 2);
            dc.SelectObject(CPen(PS_SOLID, 1, GetSysColor(COLOR_3DHILIGHT)));
            dc.MoveTo(e.left, e.bottom);
            dc.LineTo(e.left, e.top);
            dc.LineTo(e.right, e.top);
            dc.SelectObject(CPen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW)));
            dc.LineTo(e.right, e.bottom);
            dc.LineTo(e.left, e.bottom);
        }
        // The arrows point inwards: right on the left thumb, left on the right one.
        const int tip = leftThumb ? start + 2 * w / 3 : start + w / 3;
        const int base = leftThumb ? start + w / 3 : start + 2 * w / 3;
        const CPoint arrow[3] = {point(base, h / 3), point(base, 2 * h / 3), point(tip, h / 2)};
        dc.SelectObject(CBrush(black));
        dc.SelectObject(CPen(PS_SOLID, 1, black));
        dc.Polygon(arrow);
    };
    thumb(g.lp, true);
    // The left thumb covers [lp, lp + w] and the right one [rp + w, rp + 2w], so at full range
    // they fill the bar: 0 to 15 and 185 to 200 in the 200-pixel example.
    thumb(g.rp + w, false);

    dc.SelectObject(CBrush(RGB(255, 255, 255)));
    dc.SelectObject(CPen(PS_SOLID, 1, black));
    dc.Rectangle(BarRect(g.lp + w + 1, 1, g.rp + w, h - 1));

    // The visible range is drawn only where it overlaps [left, right], clipped to the inner edges
    // of the thumbs.
    if (m_iShowVisible && m_dVisibleLow < m_dRight && m_dLeft < m_dVisibleHigh) {
        const int x1 = std::max(g.lp, ToPixel(m_dVisibleLow, g)) + w;
        const int x2 = std::min(ToPixel(m_dVisibleHigh, g), g.rp) + w;
        dc.FillSolidRect(BarRect(x1, 1, x2, h - 1), 0x96FFFF);
    }
    if (m_bFocus) {
        CRect focus = BarRect(g.lp + w + 1, 1, g.rp + w, h - 1);
        focus.DeflateRect(3, 3);
        dc.DrawFocusRect(focus);
    }
}

// ---- mouse and keys -----------------------------------------------------------------------------

void CRangeSlider::OnLButtonDown(UINT, CPoint point) {
    SetFocus();
    Invalidate();
    if (m_bDragging) return;
    const Geometry g = Layout();
    const int w = g.thumb;
    const CRect left = BarRect(g.lp, 0, g.lp + w, g.across);
    const CRect right = BarRect(g.rp + w, 0, g.rp + 2 * w, g.across);
    const CRect middle = BarRect(g.lp + w + 1, 1, g.rp + w - 1, g.across - 1);
    int part = -1;
    CRect hit;
    if (left.PtInRect(point)) {
        part = kLeftThumb;
        hit = left;
    } else if (right.PtInRect(point)) {
        part = kRightThumb;
        hit = right;
    } else if (middle.PtInRect(point)) {
        part = kMiddle;
        hit = middle;
    }
    if (part < 0) return;
    m_bDragging = 1;
    m_iDragPart = part;
    // This is the grab point's distance from the part's centre; the move handler subtracts it so
    // the part does not jump to the cursor.
    m_iDragOffset = Along(point) - Along(hit.CenterPoint());
    SetCapture();
}

void CRangeSlider::OnMouseMove(UINT, CPoint point) {
    if (!m_bDragging) return;
    const Geometry g = Layout();
    if (!CanMap(g)) return;
    const double pos = Along(point) - m_iDragOffset;
    const double range = m_dMax - m_dMin, w = g.thumb, L = g.track;
    switch (m_iDragPart) {
        case kLeftThumb:
            // pos is where the left thumb's centre should be, lp + w/2, so w/2 comes off before
            // scaling; pos 92.5 with w 15, track 170 and range 0 to 170 gives 85. The value is
            // held at or below right first, then at or above min.
            m_dLeft = m_dMin + range * (pos - w / 2) / L;
            if (m_dLeft >= m_dRight) m_dLeft = m_dRight;
            if (m_dLeft <= m_dMin) m_dLeft = m_dMin;
            break;
        case kRightThumb:
            // The right thumb's centre lies at rp + 3w/2, because it is drawn one thumb further
            // on.
            m_dRight = m_dMin + range * (pos - 3 * w / 2) / L;
            if (m_dRight <= m_dLeft) m_dRight = m_dLeft;
            if (m_dRight >= m_dMax) m_dRight = m_dMax;
            break;
        default: {
            const double width = m_dRight - m_dLeft;
            // The middle's centre is the average of lp + w and rp + w, so w comes off. The width
            // stays fixed, and the range slides back from whichever end it crosses.
            const double c = m_dMin + range * (pos - w) / L;
            m_dLeft = c - width / 2;
            m_dRight = c + width / 2;
            if (m_dLeft <= m_dMin) {
                m_dLeft = m_dMin;
                m_dRight = m_dLeft + width;
            }
            if (m_dRight >= m_dMax) {
                m_dRight = m_dMax;
                m_dLeft = m_dRight - width;
            }
            break;
        }
    }
    // Sent on every mouse move during a drag, even when the values did not change.
    Changed(m_iDragPart);
    Invalidate();
}

void CRangeSlider::OnLButtonUp(UINT, CPoint) {
    if (!m_bDragging) return;
    m_bDragging = 0;
    ReleaseCapture();
    Invalidate();
}

void CRangeSlider::OnKeyDown(UINT key, UINT, UINT) {
    const UINT down = m_iHorizontal ? VK_LEFT : VK_UP;
    const UINT up = m_iHorizontal ? VK_RIGHT : VK_DOWN;
    if (key != down && key != up) return;
    if (GetKeyState(VK_CONTROL) & 0x8000) return;
    const Geometry g = Layout();
    if (!CanMap(g)) return;
    // This is the value of one pixel, so each key press moves by one pixel of track: a range of 0
    // to 170 over 170 pixels steps by 1.
    const double step = (m_dMax - m_dMin) / g.track;
    if (step == 0) return;
    // The thumbs are snapped to whole pixels before the step, so a value between pixels lands on
    // the nearest one.
    int lp = static_cast<int>((m_dLeft - m_dMin) / step + 0.5);
    int rp = static_cast<int>((m_dRight - m_dMin) / step + 0.5);
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const int d = key == down ? -1 : 1;
    // With Shift, only the right thumb moves; otherwise both move and the width stays the same.
    if (!shift) lp += d;
    rp += d;
    // A step that would carry either thumb off the track is dropped, but the change is still
    // announced.
    if (lp >= 0 && rp <= g.track) {
        m_dLeft = m_dMin + lp * step;
        m_dRight = m_dMin + rp * step;
    }
    Changed(shift ? kRightThumb : kMiddle);
    Invalidate();
}

void CRangeSlider::OnSetFocus(CWnd*) {
    m_bFocus = true;
    Invalidate();
}

void CRangeSlider::OnKillFocus(CWnd*) {
    m_bFocus = false;
    Invalidate();
}
