// The tools the interaction modes drive: zoom rectangle and zoom back, panning, measurements, the
// cross-hair cursor with its read-out, call-outs at curve points, and trend curves.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string_view>

#include "chart/Archive.h"
#include "chart/BrushSelector.h"
#include "chart/Chart.h"
#include "chart/ChartDataNotation.h"
#include "chart/FontSelector.h"
#include "chart/NumberFormat.h"
#include "chart/OleDateTime.h"
#include "chart/PenSelector.h"
#include "chart/QuickFont.h"

namespace {

// Smallest side, in pixels, of a zoom rectangle; a rectangle narrower or lower than 15 pixels
// changes no range.
constexpr int kMinZoom = 15;

// The read-out joins its lines with CR LF, so a carriage return or line feed inside a format or
// title would split one value over two lines; each one becomes a space.
std::string WithoutLineBreaks(std::string format) {
    std::replace(format.begin(), format.end(), '\r', ' ');
    std::replace(format.begin(), format.end(), '\n', ' ');
    return format;
}

}  // namespace

// ---- zoom and pan -------------------------------------------------------------------------------

void CChart::Zoom() {
    const CRect z = m_rcZoom;
    if (z.Width() < kMinZoom || z.Height() < kMinZoom) return;
    // Each axis pushes its current range on its own zoom stack before taking the new one, so
    // ZoomBack steps back one zoom at a time; an axis whose two values are equal keeps its range
    // and pushes nothing.
    const auto apply = [](CChartAxis& axis, double a, double b) {
        double min, max, step;
        axis.GetRange(&min, &max, &step);
        if (a == b) return;
        axis.ZoomStack().push_back({min, max});
        // The ends are ordered whichever way the axis runs on screen, and RecalcStep then replaces
        // the step of 0.
        axis.SetCurrentRange(std::min(a, b), std::max(a, b), 0);
        axis.RecalcStep();
    };
    // The rectangle is clipped to the plot first: a drag from y 40 to y 300 over a plot spanning
    // 50 to 280 zooms the Y axes to the values at pixels 280 and 50.
    for (CChartAxis& axis : m_yAxes)
        apply(axis, axis.PixelToValue(std::min(z.bottom, m_rcPlot.bottom)),
              axis.PixelToValue(std::max(m_rcPlot.top, z.top)));
    for (CChartAxis& axis : m_xAxes)
        apply(axis, axis.PixelToValue(std::max(m_rcPlot.left, z.left)),
              axis.PixelToValue(std::min(z.right, m_rcPlot.right)));
    Notify(kZoomChanged, 0);
    // Emptied so that DrawZoomRect stops drawing it.
    m_rcZoom.SetRectEmpty();
}

void CChart::ZoomBack() {
    const auto back = [](CChartAxis& axis) {
        auto& stack = axis.ZoomStack();
        // An axis with nothing stacked keeps its range, so zooming back with no zoom done only
        // notifies and repaints.
        if (stack.empty()) return;
        const AxisZoomEntry top = stack.back();
        stack.pop_back();
        axis.SetCurrentRange(top.min, top.max, 0);
        axis.RecalcStep();
    };
    for (CChartAxis& axis : m_yAxes) back(axis);
    for (CChartAxis& axis : m_xAxes) back(axis);
    Notify(kZoomChanged, 0);
    m_rcZoom.SetRectEmpty();
    Invalidate();
}

void CChart::Pan(CPoint point) {
    for (CChartAxis& axis : m_yAxes) {
        // The value difference between the mouse and the anchor, taken off both ends: if the mouse
        // moves from where the axis reads 5 to where it reads 7, d is 2 and a range of 0..100
        // becomes -2..98, so the value 5 sits under the mouse again. Panning pushes nothing on the
        // zoom stacks.
        const double d = axis.PixelToValue(point.y) - axis.PixelToValue(m_ptPanAnchor.y);
        double min, max, step;
        axis.GetRange(&min, &max, &step);
        axis.SetCurrentRange(min - d, max - d, 0);
    }
    for (CChartAxis& axis : m_xAxes) {
        const double d = axis.PixelToValue(point.x) - axis.PixelToValue(m_ptPanAnchor.x);
        double min, max, step;
        axis.GetRange(&min, &max, &step);
        axis.SetCurrentRange(min - d, max - d, 0);
    }
    // The anchor follows the mouse, so the next call pans only by the further movement.
    m_ptPanAnchor = point;
    // The parent hears of the range panned to as it hears of a zoom (see the wheel).
    Notify(kZoomChanged, 0);
    Invalidate();
}

// ---- measurements -------------------------------------------------------------------------------

bool CChart::IsValidMeasure(const TMeasure& m) const {
    // A measure holds curve and point indices; it stays valid only while both curves exist, both
    // indices lie inside their curves and each curve's axes exist.
    const auto valid = [this](int curve, int point) {
        if (curve < 0 || curve >= GetCurveCount()) return false;
        const CChartDataSerie& c = GetCurve(curve);
        return point >= 0 && point < c.GetCount() && c.GetXAxisIndex() >= 0 &&
               c.GetXAxisIndex() < GetXAxisCount() && c.GetYAxisIndex() >= 0 &&
               c.GetYAxisIndex() < GetYAxisCount();
    };
    return valid(m.curve1, m.point1) && valid(m.curve2, m.point2);
}

void CChart::SnapMeasurePoint(CPoint& point) {
    // Among the curves that have points and valid axes, the one whose point at the mouse's X lies
    // vertically nearest the mouse wins; on a tie the lower curve index wins, because only a
    // strictly smaller distance replaces the current winner.
    int best = 10000000, winner = -1, winnerY = point.y;
    long winnerIndex = 0;
    for (int i = 0; i < GetCurveCount(); ++i) {
        const CChartDataSerie& curve = GetCurve(i);
        const int xa = curve.GetXAxisIndex(), ya = curve.GetYAxisIndex();
        if (curve.GetCount() < 1 || xa < 0 || xa >= GetXAxisCount() || ya < 0 || ya >= GetYAxisCount())
            continue;
        CChartAxis& xAxis = GetXAxis(xa);
        long index = 0;
        xAxis.FindPointIndex(&index, xAxis.PixelToValue(point.x), i);
        const int y = GetYAxis(ya).ValueToPoint(&curve.GetPoints()[index]).y;
        if (std::abs(y - point.y) < best) {
            best = std::abs(y - point.y);
            winner = i;
            winnerIndex = index;
            winnerY = y;
        }
    }
    if (winner < 0) return;
    // A point equal to where the button went down becomes the measure's first end, and any other
    // point becomes its second end.
    if (point == m_ptMouseDown) {
        m_currentMeasure.curve1 = winner;
        m_currentMeasure.point1 = static_cast<std::int32_t>(winnerIndex);
        m_measureCurves[0] = winner;
    } else {
        m_currentMeasure.curve2 = winner;
        m_currentMeasure.point2 = static_cast<std::int32_t>(winnerIndex);
        m_measureCurves[1] = winner;
    }
    // Only the height moves onto the winning curve, so the measure's end lies on that curve while
    // its X stays where the mouse is.
    point.y = winnerY;
}

std::string CChart::AxisText(const CChartAxis& axis, double value) const {
    // A time axis formats the value as a date; every other axis uses its number format with the
    // chart's decimal sign.
    if (axis.GetTimeAxis()) return COleDateTime(value).Format(axis.GetDisplayFmt());
    return NumberText(axis.GetDisplayFmt(), value);
}

std::string CChart::NumberText(std::string_view format, double value) const {
    return chart::FormatNumber(format, value, m_cDecimalSign);
}

void CChart::DrawMeasure(CDCEx* dc, CRect ends, const TMeasure& measure) {
    if (!IsValidMeasure(measure)) return;
    const COLORREF oldBk = dc->SetBkColor(m_crInnerColor);
    CQuickFont font("Arial", -11, FW_BOLD);
    CFontSelector selectedFont(font, dc, true);
    // The rectangle is not normalised: left and top are the first end, right and bottom the
    // second, so right may lie left of left.
    const int x1 = ends.left, y1 = ends.top, x2 = ends.right, y2 = ends.bottom;
    {
        // Grey dotted guides across the whole plot, one through the first end's height and one
        // through the second end's X.
        CPenSelector grey(RGB(200, 200, 200), 1, dc, PS_DOT);
        dc->MoveTo(m_rcPlot.left, y1);
        dc->LineTo(m_rcPlot.right, y1);
        dc->MoveTo(x2, m_rcPlot.top);
        dc->LineTo(x2, m_rcPlot.bottom);
    }
    {
        // The red path is an L shape: it runs horizontally from the first end to the corner (x2,
        // y1), then vertically to the second end.
        CPenSelector red(RGB(255, 0, 0), 1, dc, PS_DOT);
        dc->MoveTo(x1, y1);
        dc->LineTo(x2, y1);
        dc->LineTo(x2, y2);
    }
    const COLORREF red = RGB(255, 0, 0);
    const int w = std::abs(x2 - x1), h = std::abs(y2 - y1);
    // With more than 6 pixels between the ends, arrow heads on each leg point along it; on a
    // shorter leg the head is turned to sit at the corner instead.
    if (w > 6)
        DrawMarkerTriangleLeft(x1, y1 - 3, 6, red, 0, dc);
    else
        DrawMarkerTriangleUp(x2 - 3, y1 + 3, 6, red, 0, dc);
    if (h > 6)
        DrawMarkerTriangleDown(x2 - 3, y2 - 6, 6, red, 0, dc);
    else
        DrawMarkerTriangleRight(x2 - 6, y2 - 6, 6, red, 0, dc);

    const CChartDataSerie& c1 = GetCurve(measure.curve1);
    const CChartDataSerie& c2 = GetCurve(measure.curve2);
    CChartAxis& x1Axis = GetXAxis(c1.GetXAxisIndex());
    CChartAxis& x2Axis = GetXAxis(c2.GetXAxisIndex());
    CChartAxis& y1Axis = GetYAxis(c1.GetYAxisIndex());
    // Both X values are read at the drawn ends through each curve's own X axis, and their
    // difference takes the first curve's X format, so on a time axis it is formatted as a date.
    const double v1 = x1Axis.PixelToValue(x1), v2 = x2Axis.PixelToValue(x2);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const std::string dxText = AxisText(x1Axis, v2 - v1);
    CRect box(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    // The dx text is drawn only when the ends lie further apart than the text is wide; it is
    // centred on a 1-pixel-high rectangle at the horizontal leg and drawn unclipped.
    if (w > dc->GetTextExtent(dxText).cx) {
        CRect r(box.left, y1, box.right, y1 + 1);
        dc->DrawText(dxText, &r, DT_CENTER | DT_SINGLELINE | DT_NOCLIP);
    }
    // dy comes from the data rather than from pixels: it is the absolute difference of the stored
    // Y values at the points found for each end's X, shown with the first curve's Y format and
    // title.
    long i1 = 0, i2 = 0;
    x1Axis.FindPointIndex(&i1, v1, measure.curve1);
    x2Axis.FindPointIndex(&i2, v2, measure.curve2);
    const double dy = std::fabs(c2.GetY(static_cast<int>(i2)) - c1.GetY(static_cast<int>(i1)));
    const std::string dyText = NumberText(y1Axis.GetDisplayFmt(), dy) + " " + y1Axis.GetLabel();
    // The dy text is drawn only when the vertical leg is taller than the text, against the box's
    // right edge and centred vertically.
    if (h > dc->GetTextExtent(dyText).cy) {
        CRect r = box;
        dc->DrawText(dyText, &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    }
    dc->SetBkMode(oldMode);
    dc->SetBkColor(oldBk);
}

void CChart::DrawMeasures(CDCEx* dc) {
    // Stored measures are drawn where their points lie now, so they follow zooms and pans; invalid
    // ones are skipped.
    for (const TMeasure& m : m_measures) {
        if (!IsValidMeasure(m)) continue;
        const CChartDataSerie& c1 = GetCurve(m.curve1);
        const CChartDataSerie& c2 = GetCurve(m.curve2);
        const TDataPoint* p1 = &c1.GetPoints()[m.point1];
        const TDataPoint* p2 = &c2.GetPoints()[m.point2];
        const CRect ends(
            GetXAxis(c1.GetXAxisIndex()).ValueToPoint(p1).x, GetYAxis(c1.GetYAxisIndex()).ValueToPoint(p1).y,
            GetXAxis(c2.GetXAxisIndex()).ValueToPoint(p2).x, GetYAxis(c2.GetYAxisIndex()).ValueToPoint(p2).y);
        DrawMeasure(dc, ends, m);
    }
}

// ---- zoom rectangle and cursor ------------------------------------------------------------------

void CChart::DrawZoomRect(CDCEx* dc) {
    if (m_rcZoom.IsRectEmpty()) return;
    // Mixed with what lies below, so the curves inside the rectangle stay visible.
    const int oldRop = dc->SetROP2(R2_NOTXORPEN);
    const COLORREF oldBk = dc->SetBkColor(m_crInnerColor);
    {
        CBrushSelector brush(RGB(150, 150, 255), dc);
        CPenSelector pen(RGB(150, 150, 255), 1, dc);
        dc->Rectangle(m_rcZoom);
    }
    dc->SetROP2(oldRop);
    dc->SetBkColor(oldBk);
    // The dotted frame is drawn in the restored mode, over the mixed outline.
    dc->DrawFocusRect(m_rcZoom);
}

void CChart::SetCursorMode() {
    // Cursor mode starts from the pan mode's settings, then drops any snapped curve and clears the
    // placement, so nothing is drawn until the cursor is placed.
    SetPanMode();
    m_measureCurves[0] = -1;
    m_ptPrevCursor = CPoint(-1, -1);
    m_bCursorPlaced = false;
    m_iMode = kModeCursor;
    // Flag 4 turns on the read-out; it starts as a 150 by 50 box in the plot's top-left corner and
    // DrawCursorLabel widens it as needed.
    if (m_iCursorFlags & 4)
        m_builtInLabel.SetRect(m_rcPlot.left + 1, m_rcPlot.top, m_rcPlot.left + 150, m_rcPlot.top + 50);
}

void CChart::SnapCursor() {
    // Clearing this first means that, with snapping off or no curve in range, the read-out shows
    // no curve line.
    m_measureCurves[0] = -1;
    if (!m_bSnap) return;
    // Curves are tried in index order, and the first one within m_iSnapRange pixels of the mouse
    // vertically is taken, even if a later one is nearer; the cursor values are overwritten for
    // every curve tried.
    for (int i = 0; i < GetCurveCount(); ++i) {
        const CChartDataSerie& curve = GetCurve(i);
        const int xa = curve.GetXAxisIndex(), ya = curve.GetYAxisIndex();
        if (curve.GetCount() < 1 || xa < 0 || xa >= GetXAxisCount() || ya < 0 || ya >= GetYAxisCount())
            continue;
        CChartAxis& xAxis = GetXAxis(xa);
        m_dCursorX = xAxis.PixelToValue(m_ptMouse.x);
        long index = 0;
        xAxis.FindPointIndex(&index, m_dCursorX, i);
        m_dCursorY = curve.GetPoints()[index].y;
        const int y = GetYAxis(ya).ValueToPoint(&curve.GetPoints()[index]).y;
        if (std::abs(y - m_ptMouse.y) < m_iSnapRange) {
            m_measureCurves[0] = i;
            // The mouse's height moves onto the curve, so the cross-hair sits on the point.
            m_ptMouse.y = y;
            return;
        }
    }
}

void CChart::DrawCursor(CDCEx* dc) {
    // The curves may have changed since the mouse last moved (a run going on, a zoom, a new run): the
    // cursor takes the point under it anew at every drawing, so its read-out never shows a point
    // that is no longer there.
    SnapCursor();
    const int oldRop = dc->SetROP2(R2_NOTXORPEN);
    CPenSelector pen(RGB(0, 0, 0), 1, dc);
    const int r = m_iSnapRange;
    const CPoint p = m_ptMouse;
    if (m_iCursorFlags & 2) {
        dc->MoveTo(p.x, m_rcPlot.top);
        dc->LineTo(p.x, m_rcPlot.bottom);
    }
    if (m_iCursorFlags & 1) {
        dc->MoveTo(m_rcPlot.left, p.y);
        dc->LineTo(m_rcPlot.right, p.y);
    }
    // A small square around the mouse: with a range of 10 at (100, 50), its corners are (95, 45)
    // and (106, 56).
    const int l = p.x - r / 2, t = p.y - r / 2, rr = p.x + 1 + r / 2, b = p.y + 1 + r / 2;
    dc->MoveTo(l, t);
    dc->LineTo(rr, t);
    dc->LineTo(rr, b);
    dc->LineTo(l, b);
    dc->LineTo(l, t);
    // The last drawn cursor position; PrintPage and RenderBitmap reset it to (-1, -1).
    m_ptPrevCursor = p;
    // The read-out is drawn after the mode is restored, so its box and text are not mixed with the
    // picture below.
    dc->SetROP2(oldRop);
    if (m_iCursorFlags & 4) DrawCursorLabel(dc);
}

void CChart::DrawCursorLabel(CDCEx* dc) {
    // Made visible on every drawing, because Draw does nothing for a hidden label.
    m_builtInLabel.SetVisible(true);
    std::string text;
    // Each value on a line of its own: a title written on two lines (name over unit) is one here.
    const auto line = [&text](const std::string& s) { text += " " + WithoutLineBreaks(s) + "\r\n"; };
    char head[32];
    // Every axis has its line, one on show or not: where the mouse is in its scale.
    for (int i = 0; i < GetXAxisCount(); ++i) {
        CChartAxis& axis = GetXAxis(i);
        const double v = axis.PixelToValue(m_ptMouse.x);
        std::snprintf(head, sizeof head, "X[%02d] : ", i + 1);
        const std::string value = axis.GetTimeAxis()
                                      ? COleDateTime(v).Format(WithoutLineBreaks(axis.GetDisplayFmt()))
                                      : NumberText(axis.GetDisplayFmt(), v);
        line(head + value + " " + axis.GetLabel());
    }
    for (int i = 0; i < GetYAxisCount(); ++i) {
        CChartAxis& axis = GetYAxis(i);
        std::snprintf(head, sizeof head, "Y[%02d] : ", i + 1);
        line(head + NumberText(axis.GetDisplayFmt(), axis.PixelToValue(m_ptMouse.y)) + " " + axis.GetLabel());
    }
    // Only a snapped curve adds a line; it shows the curve's X and Y as SnapCursor found them,
    // which is the data point's Y, not the mouse's. SnapCursor has already checked that curve's
    // axes.
    const int c = m_measureCurves[0];
    if (c >= 0 && c < GetCurveCount()) {
        const CChartDataSerie& curve = GetCurve(c);
        const CChartAxis& xAxis = GetXAxis(curve.GetXAxisIndex());
        const CChartAxis& yAxis = GetYAxis(curve.GetYAxisIndex());
        std::snprintf(head, sizeof head, "[%02d] : ", c + 1);
        const std::string x = xAxis.GetTimeAxis()
                                  ? COleDateTime(m_dCursorX).Format(WithoutLineBreaks(xAxis.GetDisplayFmt()))
                                  : NumberText(WithoutLineBreaks(xAxis.GetDisplayFmt()), m_dCursorX);
        line(curve.GetLabel() + head + x + ", " + NumberText(yAxis.GetDisplayFmt(), m_dCursorY));
    }
    m_builtInLabel.SetText(text);
    // The box grows with long read-outs (dates, many axes) so no line is cut off, and stays inside
    // the plot when the axes beside it grow and push the plot's edge over it.
    {
        // The label's own font is selected so that the measured extent matches what Draw shows.
        CFontSelector font(m_builtInLabel.GetFont(), dc, false);
        const CSize size = GetMultiLineTextExtent(dc, text);
        CRect r = m_builtInLabel.GetRect();
        // The box is pushed right or down only when it starts left of the plot's left edge plus 1
        // or above its top: a box at left 40 with the plot now starting at 60 moves 21 pixels
        // right.
        r.OffsetRect(std::max(0, m_rcPlot.left + 1 - r.left), std::max(0, m_rcPlot.top - r.top));
        // The box only grows, to at least the text's width plus 10 and height plus 6 pixels, and
        // never below the size it had before.
        r.right = std::max(r.right, r.left + size.cx + 10);
        r.bottom = std::max(r.bottom, r.top + size.cy + 6);
        m_builtInLabel.SetRect(r);
    }
    m_builtInLabel.Draw(dc);
}

TDataPoint CChart::GetCursorValue(int curve) {
    // A curve out of range, without points or with an invalid X axis gives an empty point.
    if (curve < 0 || curve >= GetCurveCount()) return {};
    const CChartDataSerie& c = GetCurve(curve);
    const int xa = c.GetXAxisIndex();
    if (xa < 0 || xa >= GetXAxisCount() || c.GetCount() < 1) return {};
    CChartAxis& xAxis = GetXAxis(xa);
    const double x = xAxis.PixelToValue(m_ptMouse.x);
    long index = 0;
    xAxis.FindPointIndex(&index, x, curve);
    // X is the mouse's own value, so it need not be a data value; Y is the curve's point found for
    // that X.
    return {x, c.GetPoints()[index].y};
}

void CChart::SetCursorValue(int curve, double x, double y, bool keepVisible) {
    if (curve < 0 || curve >= GetCurveCount()) return;
    const CChartDataSerie& c = GetCurve(curve);
    const int xa = c.GetXAxisIndex(), ya = c.GetYAxisIndex();
    if (xa < 0 || xa >= GetXAxisCount() || ya < 0 || ya >= GetYAxisCount() || c.GetCount() < 1) return;
    CChartAxis& xAxis = GetXAxis(xa);
    CChartAxis& yAxis = GetYAxis(ya);
    // Only the X of this point is used, to place the cursor horizontally.
    const TDataPoint at{x, 0.0};
    m_ptMouse.x = xAxis.ValueToPoint(&at).x;
    long index = 0;
    xAxis.FindPointIndex(&index, x, curve);
    // The caller's y is replaced by the curve's stored Y at x, so the cursor always stands on
    // data.
    y = c.GetPoints()[index].y;
    const auto keep = [this, keepVisible](CChartAxis& axis, double v) {
        if (!keepVisible) return;
        double min, max, step;
        axis.GetRange(&min, &max, &step);
        const double w = max - min;
        // With flag 8 the axis is recentred on every call, otherwise only when the value lies
        // outside its range; the width is kept, so a range of 0..100 and a value of 130 give
        // 80..180.
        if ((m_iCursorFlags & 8) || v < min || v > max) axis.SetCurrentRange(v - w / 2, v + w / 2, 0);
    };
    keep(xAxis, x);
    keep(yAxis, y);
    // The cursor stands on the point: its height follows the (possibly moved) Y axis.
    const TDataPoint point{x, y};
    // Both coordinates are recomputed after keep, because the X range may have moved as well.
    m_ptMouse.y = yAxis.ValueToPoint(&point).y;
    m_ptMouse.x = xAxis.ValueToPoint(&point).x;
    // SnapCursor may settle on a lower-indexed curve within range at this height and overwrites
    // the cursor values, which is why X and Y are set again below.
    SnapCursor();
    m_bCursorPlaced = true;
    m_dCursorX = x;
    m_dCursorY = y;
    Invalidate();
}

// ---- call-outs and trends -----------------------------------------------------------------------

void CChart::InsertDataNotation(int curve, long point) {
    if (curve < 0 || curve >= GetCurveCount()) return;
    const CChartDataSerie& c = GetCurve(curve);
    const int xa = c.GetXAxisIndex(), ya = c.GetYAxisIndex();
    if (point < 0 || point >= c.GetCount() || xa < 0 || xa >= GetXAxisCount() || ya < 0 ||
        ya >= GetYAxisCount())
        return;
    const TDataPoint p = c.GetPoints()[point];
    const CChartAxis& xAxis = GetXAxis(xa);
    const CChartAxis& yAxis = GetYAxis(ya);
    char head[32];
    // Points are numbered from 1 in the text, so index 0 reads "[1] : ".
    std::snprintf(head, sizeof head, "[%ld] : ", point + 1);
    // Each axis title follows its value directly, with no space between them.
    const std::string text =
        head + AxisText(xAxis, p.x) + xAxis.GetLabel() + "," + AxisText(yAxis, p.y) + yAxis.GetLabel();
    auto notation = std::make_unique<CChartDataNotation>(p.x, p.y, curve, static_cast<int>(point), text);
    notation->SetOwner(this);
    // From here the chart owns the call-out and draws it with its other objects.
    m_objects.push_back(std::move(notation));
    Invalidate();
}

void CChart::AddTrend(const CChartDataSerie& curve, std::vector<TDataPoint> points, std::string_view suffix) {
    if (points.empty()) return;
    // The source is an element of the curve list, which the new curve may move: copy what is needed.
    const std::string name = curve.GetLabel() + std::string(suffix);
    const int xAxis = curve.GetXAxisIndex(), yAxis = curve.GetYAxisIndex();
    // The trend is added as a new curve at the next free index, on the source curve's axes; it
    // gets a name only when SetData returns the new curve.
    if (CChartDataSerie* added = SetData(points.data(), static_cast<long>(points.size()), GetCurveCount(),
                                         xAxis, yAxis, true, true, false))
        added->SetLabel(name);
}

void CChart::LinearTrend(const CChartDataSerie& curve) {
    AddTrend(curve, curve.GetLinearTrend(0), " linear trend");
}

void CChart::CubicTrend(const CChartDataSerie& curve) {
    AddTrend(curve, curve.GetCubicTrend(0), " cubic trend");
}

void CChart::OnLinearTrend() {
    // Without a selected curve in range, the trend commands do nothing.
    if (m_iSelectedCurve < 0 || m_iSelectedCurve >= GetCurveCount()) return;
    LinearTrend(GetCurve(m_iSelectedCurve));
    Invalidate();
}

void CChart::OnCubicTrend() {
    if (m_iSelectedCurve < 0 || m_iSelectedCurve >= GetCurveCount()) return;
    CubicTrend(GetCurve(m_iSelectedCurve));
    Invalidate();
}

// ---- drawing during a painting ------------------------------------------------------------------

void CChart::DrawTools(CDCEx& dc) {
    // Only stored measures belong to the picture; the measure being dragged, the zoom rectangle
    // and the cursor are drawn by DrawTransientTools.
    DrawMeasures(&dc);
}

bool CChart::TransientToolsShown() const {
    // These are the same three conditions under which DrawTransientTools draws.
    return (m_iMode == kModeZoom && m_bDragging) ||
           (m_iMode == kModeMeasure && m_bDragging && !m_rcMeasure.IsRectNull()) ||
           (m_iMode == kModeCursor && m_bCursorPlaced);
}

void CChart::DrawTransientTools(CDCEx& dc) {
    if (m_iMode == kModeZoom && m_bDragging) DrawZoomRect(&dc);
    if (m_iMode == kModeMeasure && m_bDragging && !m_rcMeasure.IsRectNull()) {
        // From where the button went down to the mouse, held inside the plot: arrows and texts stay
        // in sight while the mouse is outside.
        m_rcMeasure = CRect(std::max(m_ptMouseDown.x, m_rcPlot.left), std::max(m_ptMouseDown.y, m_rcPlot.top),
                            std::min(m_ptMouse.x, m_rcPlot.right), std::min(m_ptMouse.y, m_rcPlot.bottom));
        DrawMeasure(&dc, m_rcMeasure, m_currentMeasure);
    }
    if (m_iMode == kModeCursor && m_bCursorPlaced) DrawCursor(&dc);
}

void CChart::InvalidateTools() {
    // The flag is set before invalidating, so the next painting sees that only the tools need
    // drawing again.
    m_bToolsOnly = true;
    Invalidate(FALSE);
}

// Everything is turned into doubles so that two signatures can be compared as plain vectors; any
// change in a listed value, or in the vector's length, makes them unequal.
std::vector<double> CChart::PictureSignature() {
    // Everything a mouse move or a new batch of data can change in the picture below the tools.
    std::vector<double> s;
    const CRect client = GetClientRect();
    s.insert(s.end(), {double(client.Width()), double(client.Height()), double(m_iMode),
                       double(m_bShowLegend), double(m_iLegendPosition), double(m_crBackColor),
                       double(m_crOuterColor), double(m_crInnerColor), double(m_bShowEditedValue),
                       m_dEditedValue, double(m_measures.size()), double(m_iSelectedCurve)});
    for (const CChartDataSerie& c : m_curves)
        s.insert(s.end(), {double(reinterpret_cast<std::uintptr_t>(c.GetPoints())), double(c.GetCount()),
                           double(c.GetVisible()), double(c.GetSelected()), double(c.GetColor())});
    for (std::vector<CChartAxis>* axes : {&m_xAxes, &m_yAxes}) {
        for (CChartAxis& a : *axes) {
            double min, max, step;
            a.GetRange(&min, &max, &step);
            s.insert(s.end(), {min, max, step, double(a.GetVisible()), double(a.GetSelected())});
            // Marker values are appended as they come, so the vector's length changes with the
            // number of markers.
            for (int j = 0; j < a.GetMarkerCount(); ++j) s.push_back(a.GetMarker(static_cast<UINT>(j)).value);
        }
    }
    // Titles, formats, names, texts and styles, through the records the archive stores (points
    // left out: their array and count are above).
    CArchive record;
    for (std::vector<CChartAxis>* axes : {&m_xAxes, &m_yAxes})
        for (CChartAxis& a : *axes) a.Serialize(record);
    for (const auto& o : m_objects) {
        // Only labels and call-outs write records; every object, of any type, adds its rectangles
        // and flags below.
        if (auto* label = dynamic_cast<CChartLabel*>(o.get())) label->Serialize(record);
        if (auto* notation = dynamic_cast<CChartDataNotation*>(o.get())) notation->Serialize(record);
    }
    for (const CChartDataSerie& c : m_curves) {
        record.WriteString(c.GetLabel());
        for (int v :
             {c.GetLineSize(), c.GetLineStyle(), c.GetDrawKind(), c.GetFillStyle(), int(c.GetFillCurve()),
              int(c.GetFillCurveIndex()), int(c.GetShowMarker()), c.GetMarkerType(), c.GetMarkerSymbol(),
              c.GetMarkerSize(), int(c.GetFillColor()), c.GetXAxisIndex(), c.GetYAxisIndex()})
            record.WriteInt(v);
    }
    const auto& bytes = record.Bytes();
    // All the written bytes are folded into one hash, so a changed title or text alters a single
    // element.
    s.push_back(double(std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))));
    // Both the object's rectangle and its tracker's rectangle are included, so the signature
    // changes while a tracker is being dragged, even before the rectangle is taken over.
    for (const auto& o : m_objects) {
        const CRect& r = o->GetRect();
        const CRect& t = o->GetTracker().m_rect;
        s.insert(s.end(), {double(r.left), double(r.top), double(r.right), double(r.bottom), double(t.left),
                           double(t.top), double(t.right), double(t.bottom), double(o->GetVisible()),
                           double(o->GetSelected()), double(o->IsSizing()), double(o->IsEditing())});
    }
    return s;
}
