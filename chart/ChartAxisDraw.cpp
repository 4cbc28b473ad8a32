// Drawing of an axis: line and arrow, ticks, labels, grid, title; fixes the layout values the
// mapping uses afterwards and the axis's hit rectangle.
#include <algorithm>
#include <cmath>

#include "chart/Chart.h"
#include "chart/ChartAxis.h"
#include "chart/ChartDrawing.h"
#include "chart/DCEx.h"
#include "chart/FontSelector.h"
#include "chart/PenSelector.h"
#include "platform/gdi/ScreenDC.h"

namespace {

// Beyond this many ticks the step is taken as unusable: no axis has room for them.
constexpr double kMaxTicks = 10000.0;

}  // namespace

// Returns m_dStep only when it is positive, finite and fits the current range at most 10000 times.
// Otherwise it falls back to the automatic step for ten labels. A result of 0 tells the drawing
// code to draw no ticks. For example, a range of 0..1 with a step of 1e-6 would need a million
// ticks, so the automatic step is used.
double CChartAxis::TickStep() const {
    const double span = m_dCurrentMax - m_dCurrentMin;
    if (m_dStep > 0 && std::isfinite(m_dStep) && span / m_dStep <= kMaxTicks) return m_dStep;
    // A step of zero or below, or one too small for the range, would never end the tick loop: use
    // the automatic step of ten labels instead.
    double step = 0;
    // The automatic step passes the same limit, because a range of nearly equal values can still
    // yield a step too small to loop over.
    if (CalcNumberStep(&step, 10, m_dCurrentMin, m_dCurrentMax) && span / step <= kMaxTicks) return step;
    return 0;
}

void CChartAxis::Draw(CDCEx* dc) {
    // Logarithmic axes take a separate path that repeats the scaling and layout below in its own
    // form.
    if (IsLog()) {
        DrawLog(dc);
        return;
    }
    // An invisible axis still computes its scale, its layout and its hit rectangle. It draws into
    // a context that shows nothing, without its ticks: their labels, formatted and measured one by
    // one, were most of a live chart's painting, which keeps ten axes and shows four.
    CScreenDC hidden;
    CDCEx hiddenDc(hidden.GetSafeHdc());
    CDCEx* d = m_bVisible ? dc : &hiddenDc;
    // Automatic scaling may change the current range, so the span is taken only after it.
    if (m_bAutoScale) AutoScale(d);
    m_dCurrentSpan = m_dCurrentMax - m_dCurrentMin;
    if (m_iKind == 1)
        DrawLinearY(d);
    else
        DrawLinearX(d);
    // m_rect was just set by DrawLinearY or DrawLinearX, so the focus frame matches this painting.
    if (m_bSelected) d->DrawFocusRect(m_rect);
}

void CChartAxis::DrawTitle(CDCEx* dc, int y0, int x1) {
    if (m_strLabel.empty()) return;
    const CSize t = GetTitleSize(dc);
    CFontSelector font(m_titleFont, dc, true);
    CRect r;
    UINT format = DT_LEFT;
    // An X title ends at x1 and sits below the line, one tick length down. A Y title starts at y0,
    // on the left of the line for placement 0 (right-aligned) and on the right otherwise.
    if (m_iKind == 0) {
        r = CRect(x1 - t.cx, m_iOriginY + m_iTickSize, x1, m_iOriginY + m_iTickSize + t.cy);
    } else if (m_iPlacement == 0) {
        r = CRect(m_iOriginX - t.cx - m_iTickSize, y0, m_iOriginX - m_iTickSize, y0 + t.cy);
        format = DT_RIGHT;
    } else {
        r = CRect(m_iOriginX + m_iTickSize, y0, m_iOriginX + t.cx + m_iTickSize, y0 + t.cy);
    }
    dc->DrawText(m_strLabel, &r, format);
}

// One tick at a pixel position along the axis, with its label when label is set.
void CChartAxis::DrawTick(CDCEx* dc, double value, int pos, bool label) {
    const CRect plot = PlotRect();
    const bool yAxis = m_iKind == 1;
    // A Y axis draws neither labels nor tick lines for any placement other than 0 or 1.
    if (yAxis && m_iPlacement != 0 && m_iPlacement != 1) return;
    if (label) {
        const std::string text = FormatLabel(value, yAxis && !IsLog());
        CSize size;
        {
            CFontSelector measure(m_font, dc, false);
            size = GetMultiLineTextExtent(dc, text);
        }
        CFontSelector font(m_font, dc, true);
        CRect r;
        UINT format = DT_CENTER;
        if (!yAxis) {
            // An X label is centred on the tick and placed below the line. Halving an odd width
            // drops one pixel from the box.
            r = CRect(pos - size.cx / 2, m_iOriginY + m_iTickSize, pos + size.cx / 2,
                      m_iOriginY + size.cy + m_iTickSize);
        } else if (m_iPlacement == 0) {
            r = CRect(m_iOriginX - size.cx - m_iTickSize, pos - size.cy / 2, m_iOriginX - m_iTickSize,
                      pos + size.cy / 2);
            format = DT_RIGHT;
        } else {
            r = CRect(m_iOriginX + m_iTickSize, pos - size.cy / 2, m_iOriginX + size.cx + m_iTickSize,
                      pos + size.cy / 2);
            format = DT_LEFT;
        }
        dc->DrawText(text, &r, format);
    }
    CPenSelector pen(m_crGridColor, 1, dc, m_iGridStyle);
    // Linear axes draw their tick and grid lines on a transparent background; logarithmic ones keep
    // the opaque background of the axis.
    const int oldMode = IsLog() ? dc->GetBkMode() : dc->SetBkMode(TRANSPARENT);
    if (!yAxis) {
        // Without a grid, or at the origin pixel, only the short tick outside the plot is drawn.
        // Otherwise the line runs on across the plot as a grid line.
        const bool shortTick = !m_bShowGrid || pos == m_iOriginX;
        dc->MoveTo(pos, m_iOriginY + m_iTickSize);
        dc->LineTo(pos, shortTick ? m_iOriginY : m_rcDrawArea.top);
    } else if (m_iPlacement == 0) {
        const bool shortTick = !m_bShowGrid || pos == m_iOriginY;
        dc->MoveTo(m_iOriginX - m_iTickSize, pos);
        dc->LineTo(shortTick ? m_iOriginX : plot.right, pos);
    } else {
        const bool shortTick = !m_bShowGrid || pos == m_iOriginY;
        dc->MoveTo(m_iOriginX + m_iTickSize, pos);
        dc->LineTo(shortTick ? m_iOriginX : plot.left, pos);
    }
    // On the logarithmic path oldMode is the current mode, so this restore changes nothing.
    dc->SetBkMode(oldMode);
}

void CChartAxis::DrawLinearY(CDCEx* dc) {
    const CRect plot = PlotRect();
    // The Y end margin is two arrow sizes plus the title height. The curve markers are first
    // measured without drawing, so the axis length is known before anything is painted.
    m_dEndMargin = 2.0 * m_iArrowSize;
    m_dMarkerSpace = DrawCurveMarkers(dc, false);
    if (!m_strLabel.empty()) m_dEndMargin += GetTitleSize(dc).cy;
    const int y0 = static_cast<int>(m_rcDrawArea.top + m_dMarkerSpace);
    // m_iLength is the length the value-to-pixel mapping uses afterwards.
    m_iLength = plot.bottom - static_cast<int>(plot.top + m_dEndMargin + m_dMarkerSpace);
    const bool ticks = HasUsableRange();
    const double step = ticks ? TickStep() : 0;
    // With no usable step, n and perStep are not finite, but the tick loop is skipped because it
    // requires step > 0. For example, a range of 0..100 with step 10, origin 500, y0 100 and end
    // margin 10 gives n = 10 and perStep = 39, so ticks fall at 500, 461, … 110.
    const double n = (m_dCurrentMax - m_dCurrentMin) / step;
    const double perStep = ((m_iOriginY - y0) - m_dEndMargin) / n;

    DrawColorRanges(dc);
    DrawMarkers(dc);
    // The second call draws the markers, and its result replaces the measured space.
    m_dMarkerSpace = DrawCurveMarkers(dc, true);
    // Opaque labels get the owner's outer colour as background. They get white on black-and-white
    // contexts or when there is no owner.
    dc->SetBkColor(dc->IsBlackWhite() || !m_pOwner ? RGB(255, 255, 255) : m_pOwner->GetOuterColor());
    dc->SetBkMode(OPAQUE);
    DrawTitle(dc, y0, 0);

    if (step > 0 && m_bVisible) {
        double y = m_iOriginY;
        // Each value comes from the index times the step, so rounding does not accumulate in the
        // value; the pixel position does accumulate perStep. The negated test also stops on
        // not-a-number. Y ticks include the maximum itself.
        for (int i = 0; i <= static_cast<int>(kMaxTicks); ++i, y -= perStep) {
            const double v = m_dCurrentMin + i * step;
            if (!(v <= m_dCurrentMax)) break;
            DrawTick(dc, v, static_cast<int>(y), true);
        }
    }
    {
        CPenSelector pen(m_colour, 1, dc);
        dc->MoveTo(m_iOriginX, m_iOriginY);
        dc->LineTo(m_iOriginX, y0);
        DrawArrow(dc, m_iOriginX, y0, 1, m_iArrowSize);
    }
    // The hit rectangle is a 10-pixel band around the axis line.
    m_rect = CRect(m_iOriginX - 5, y0, m_iOriginX + 5, m_iOriginY);
}

void CChartAxis::DrawLinearX(CDCEx* dc) {
    const CRect plot = PlotRect();
    // The X end margin is four arrow sizes plus the title width.
    m_dEndMargin = 4.0 * m_iArrowSize;
    m_dMarkerSpace = DrawCurveMarkers(dc, false);
    if (!m_strLabel.empty()) m_dEndMargin += GetTitleSize(dc).cx;
    const int x1 = static_cast<int>(plot.right - m_dMarkerSpace);
    const bool ticks = HasUsableRange();
    const double step = ticks ? TickStep() : 0;
    const double n = (m_dCurrentMax - m_dCurrentMin) / step;
    const double perStep = ((x1 - m_iOriginX) - m_dEndMargin) / n;
    // With a step, n * perStep equals the free width up to rounding. Without one, the whole free
    // width is used. The clamp keeps the conversion to int within range.
    const double length = step > 0 ? n * perStep : (x1 - m_iOriginX) - m_dEndMargin;
    m_iLength = static_cast<int>(std::clamp(length, -1e9, 1e9));

    DrawColorRanges(dc);
    DrawMarkers(dc);
    m_dMarkerSpace = DrawCurveMarkers(dc, true);
    dc->SetBkColor(dc->IsBlackWhite() || !m_pOwner ? RGB(255, 255, 255) : m_pOwner->GetOuterColor());
    dc->SetBkMode(OPAQUE);
    DrawTitle(dc, 0, x1);

    if (step > 0 && m_bVisible) {
        double x = m_iOriginX;
        for (int i = 0; i <= static_cast<int>(kMaxTicks); ++i, x += perStep) {
            const double v = m_dCurrentMin + i * step;
            // The strict test leaves out a tick at the maximum, unlike the Y axis.
            if (!(v < m_dCurrentMax)) break;
            DrawTick(dc, v, static_cast<int>(x), true);
        }
    }
    {
        CPenSelector pen(m_colour, 1, dc);
        dc->MoveTo(m_iOriginX, m_iOriginY);
        dc->LineTo(x1, m_iOriginY);
        DrawArrow(dc, x1, m_iOriginY, 2, m_iArrowSize);
    }
    m_rect = CRect(m_iOriginX, m_iOriginY - 5, x1, m_iOriginY + 5);
}

// Repeats Draw's hidden context, scaling and span steps, then lays out either kind of axis in one
// body. Unlike the linear path, it draws the focus frame itself.
void CChartAxis::DrawLog(CDCEx* dc) {
    CScreenDC hidden;
    CDCEx hiddenDc(hidden.GetSafeHdc());
    CDCEx* d = m_bVisible ? dc : &hiddenDc;
    if (m_bAutoScale) AutoScale(d);
    m_dCurrentSpan = m_dCurrentMax - m_dCurrentMin;
    const CRect plot = PlotRect();
    const bool yAxis = m_iKind == 1;
    m_dEndMargin = yAxis ? 2.0 * m_iArrowSize : 4.0 * m_iArrowSize;
    m_dMarkerSpace = DrawCurveMarkers(d, false);
    if (!m_strLabel.empty()) m_dEndMargin += yAxis ? GetTitleSize(d).cy : GetTitleSize(d).cx;
    const int y0 = static_cast<int>(m_rcDrawArea.top + m_dMarkerSpace);
    const int x1 = static_cast<int>(plot.right - m_dMarkerSpace);
    // The X length here is measured from plot.left, not from the origin.
    m_iLength = yAxis ? plot.bottom - static_cast<int>(plot.top + m_dEndMargin + m_dMarkerSpace)
                      : static_cast<int>(plot.right - m_dEndMargin - m_dMarkerSpace) - plot.left;

    DrawColorRanges(d);
    DrawMarkers(d);
    m_dMarkerSpace = DrawCurveMarkers(d, true);
    d->SetBkColor(d->IsBlackWhite() || !m_pOwner ? RGB(255, 255, 255) : m_pOwner->GetOuterColor());
    d->SetBkMode(OPAQUE);
    DrawTitle(d, y0, x1);
    if (m_bVisible) DrawLogTicks(d);
    {
        CPenSelector pen(m_colour, 1, d);
        d->MoveTo(m_iOriginX, m_iOriginY);
        if (yAxis) {
            d->LineTo(m_iOriginX, y0);
            DrawArrow(d, m_iOriginX, y0, 1, m_iArrowSize);
        } else {
            d->LineTo(x1, m_iOriginY);
            DrawArrow(d, x1, m_iOriginY, 2, m_iArrowSize);
        }
    }
    m_rect = yAxis ? CRect(m_iOriginX - 5, y0, m_iOriginX + 5, m_iOriginY)
                   : CRect(m_iOriginX, m_iOriginY - 5, x1, m_iOriginY + 5);
    if (m_bSelected) d->DrawFocusRect(m_rect);
}

// Ticks fall at 1…9 times each power of ten between the floored and ceiled decades, and only the
// decade starts get labels. For example, a range of 3..250 gives ticks at 3–9, 10–90 and 100, 200,
// with labels at 10 and 100. A minimum of zero or below draws nothing.
void CChartAxis::DrawLogTicks(CDCEx* dc) {
    if (!HasUsableRange() || !(m_dCurrentMin > 0)) return;
    const double lo = std::pow(10.0, std::floor(std::log10(m_dCurrentMin)));
    const double hi = std::pow(10.0, std::ceil(std::log10(m_dCurrentMax)));
    int decades = 0;
    // The loop stops after 700 decades at most.
    for (double d = lo; d < hi && decades < 700; d *= 10, ++decades) {
        for (double v = d; v < 10 * d; v += d) {
            if (v < m_dCurrentMin || v > m_dCurrentMax) continue;
            TDataPoint p{v, v};
            const CPoint pixel = ValueToPoint(&p);
            DrawTick(dc, v, m_iKind == 1 ? pixel.y : pixel.x, v == d);
        }
    }
}

// Draws s lines that shrink or grow one pixel per step. Direction 0 points left with its apex at
// x. Direction 1 points up with its apex at y. Direction 2 points right, its base at x-s narrowing
// toward x. Any other direction points down from a base at y.
void CChartAxis::DrawArrow(CDCEx* dc, int x, int y, int direction, int s) {
    for (int i = 0; i < s; ++i) {
        switch (direction) {
            case 0:
                dc->MoveTo(x + i, y - i);
                dc->LineTo(x + i, y + i);
                break;
            case 1:
                dc->MoveTo(x - i, y + i);
                dc->LineTo(x + i, y + i);
                break;
            case 2:
                dc->MoveTo(x - s + i, y - (s - i));
                dc->LineTo(x - s + i, y + (s - i));
                break;
            default:
                dc->MoveTo(x - (s - i), y + i);
                dc->LineTo(x + (s - i), y + i);
                break;
        }
    }
}
