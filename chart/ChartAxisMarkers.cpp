// The decorations of an axis: colour bands, reference markers, and the curve markers that tell
// which curves an axis scales.
#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "chart/BrushSelector.h"
#include "chart/Chart.h"
#include "chart/ChartAxis.h"
#include "chart/DCEx.h"
#include "chart/FontSelector.h"
#include "chart/PenSelector.h"
#include "chart/QuickFont.h"

namespace {

// The font of the curve numbers in the markers of the size given.
CQuickFont CurveMarkerFont(int size) {
    // DrawCurveMarker and PrepareFonts share this font, so the font prepared ahead is the one
    // drawn with.
    return CQuickFont("Arial", size, FW_THIN);
}

}  // namespace

// Each band's ends go through ValueToPoint and are clamped to the plot rectangle. std::max keeps
// the clamp's lower bound at or below its upper bound even for an inverted plot. Bands are drawn
// on a transparent background, which is restored afterwards.
void CChartAxis::DrawColorRanges(CDCEx* dc) {
    if (m_colorRanges.empty()) return;
    const CRect plot = PlotRect();
    CQuickFont font("Arial", 12, FW_BOLD);
    CFontSelector selected(font, dc, true);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    for (const TColorRange& range : m_colorRanges) {
        const TDataPoint from{range.from, range.from}, to{range.to, range.to};
        CRect r;
        if (m_iKind == 1) {
            const int y1 = std::clamp(ValueToPoint(&from).y, plot.top, std::max(plot.top, plot.bottom));
            const int y2 = std::clamp(ValueToPoint(&to).y, plot.top, std::max(plot.top, plot.bottom));
            // A higher value has a smaller y, so the "to" end forms the top of the rectangle when
            // to > from.
            r = CRect(plot.left, y2, plot.right, y1);
        } else {
            const int x1 = std::clamp(ValueToPoint(&from).x, plot.left, std::max(plot.left, plot.right));
            const int x2 = std::clamp(ValueToPoint(&to).x, plot.left, std::max(plot.left, plot.right));
            r = CRect(x1, plot.top, x2, plot.bottom);
        }
        // Fill style 6 fills solidly only when both colours are equal. With differing colours this
        // code paints no fill, only the caption.
        if (range.fillStyle == 6) {
            if (range.colour == range.colour2) dc->FillSolidRect(r, range.colour);
        } else {
            CPenSelector pen(range.colour, 1, dc);
            // Other styles draw a border in the band colour and fill it with a brush of that
            // style.
            CBrushSelector brush(range.colour, range.fillStyle, dc);
            dc->Rectangle(r);
        }
        if (!range.caption.empty()) {
            r.DeflateRect(2, 2);
            dc->DrawText(range.caption, &r, 0);
        }
    }
    dc->SetBkMode(oldMode);
}

void CChartAxis::DrawMarkers(CDCEx* dc) {
    if (m_markers.empty()) return;
    const CRect plot = PlotRect();
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    for (const TAxisMarker& m : m_markers) {
        CPenSelector pen(m.colour, m.penWidth, dc, m.penStyle);
        const TDataPoint p{m.value, m.value};
        int pos;
        if (m_iKind == 1) {
            pos = ValueToPoint(&p).y;
            // A marker whose pixel lies outside the plot is skipped entirely, caption included.
            if (pos < plot.top || pos > plot.bottom) continue;
            dc->MoveTo(plot.left, pos);
            dc->LineTo(plot.right, pos);
        } else {
            pos = ValueToPoint(&p).x;
            if (pos < plot.left || pos > plot.right) continue;
            dc->MoveTo(pos, plot.bottom);
            dc->LineTo(pos, plot.top);
        }
        CQuickFont font(m.font);
        CSize w;
        {
            CFontSelector measure(font, dc, false);
            // The extent of "W" gives the text height and width used to offset the captions.
            w = dc->GetTextExtent("W");
        }
        CFontSelector selected(font, dc, true);
        CPoint at = m_iKind == 1 ? CPoint(plot.left, pos) : CPoint(pos, plot.bottom);
        // The value text position is scaled only when the context scales; the Y caption rectangle
        // is never scaled here.
        if (dc->IsScaling()) dc->ScalePoint(&at);
        if (m.showValue) dc->TextOut(at.x, at.y, FormatLabel(m.value));
        if (m.caption.empty()) continue;
        if (m_iKind == 1) {
            CRect r(plot.left, pos - w.cy, plot.right, pos);
            r.NormalizeRect();
            dc->DrawText(m.caption, &r, DT_SINGLELINE | DT_RIGHT);
        } else {
            CRect r(pos, plot.top + w.cy, pos + w.cx, plot.bottom);
            r.NormalizeRect();
            if (dc->IsScaling()) dc->ScaleRect(&r);
            dc->TextOut(r.left - w.cy, r.top + w.cx, m.caption);
        }
    }
    dc->SetBkMode(oldMode);
}

// Places one marker per visible curve bound to this axis and returns the space they take. Y
// markers fill rows of three from the draw-area top, with columns moving right for placement 1 and
// left otherwise. X markers fill columns of two leftward from plot.right. With draw false it only
// counts.
int CChartAxis::DrawCurveMarkers(CDCEx* dc, bool draw) {
    if (!m_bShowMarker) return 0;
    const int s = m_iMarkerSize;
    const int self = IndexInChart();
    int n = 0, row = 0, column = 0, offset = s;
    if (m_pOwner) {
        const CRect plot = PlotRect();
        for (int i = 0; i < m_pOwner->GetCurveCount(); ++i) {
            const CChartDataSerie& curve = m_pOwner->GetCurve(i);
            const int axis = m_iKind == 1 ? curve.GetYAxisIndex() : curve.GetXAxisIndex();
            if (!curve.GetVisible() || axis != self) continue;
            const bool symbol = curve.GetMarkerType() == 1;
            const int shown = symbol ? curve.GetMarkerSymbol() : i;
            if (m_iKind == 1) {
                const int x = m_iPlacement == 1 ? m_iOriginX - s / 2 + column : m_iOriginX - s / 2 - column;
                const int y = static_cast<int>(m_rcDrawArea.top + row);
                if (draw) DrawCurveMarker(dc, x, y, shown, s, curve.GetColor(), symbol);
                ++n;
                if (n % 3 == 0) {
                    row += s;
                    column = 0;
                } else {
                    column += s;
                }
            } else {
                const int x = plot.right - offset;
                const int y = m_iOriginY - s / 2 + row;
                if (draw) DrawCurveMarker(dc, x, y, shown, s, curve.GetColor(), symbol);
                ++n;
                if (n % 2 == 0) {
                    offset += s;
                    row = 0;
                } else {
                    row += s;
                }
            }
        }
    }
    // For example, with s = 10, four Y markers give row 10 plus 10 for the partial row, so 20.
    // Three X markers give 20 + 10 = 30. With no matching curve, Y returns 0 but X returns s.
    if (m_iKind == 1) return row + (n % 3 != 0 ? s : 0);
    return offset + (n % 2 != 0 ? s : 0);
}

// Symbol markers go to the owner's drawer for that symbol, and nothing is drawn without an owner
// or a drawer. Otherwise a filled square shows the curve number plus one.
void CChartAxis::DrawCurveMarker(CDCEx* dc, int x, int y, int index, int size, COLORREF colour, bool symbol) {
    if (symbol) {
        if (m_pOwner) {
            if (MarkerDrawer draw = m_pOwner->GetMarkerDrawer(index)) draw(x, y, size, colour, 0, dc);
        }
        return;
    }
    const bool bw = dc->IsBlackWhite();
    CRect box(x, y, x + size, y + size);
    dc->FillSolidRect(box, bw ? RGB(0, 0, 0) : colour);
    const CQuickFont font = CurveMarkerFont(size);
    CFontSelector selected(font, dc, true);
    char text[16];
    std::snprintf(text, sizeof text, "%d", index + 1);
    COLORREF textColour = RGB(255, 255, 255);
    if (!bw) {
        // The text is black when the largest of red, green and half of blue exceeds 128, and white
        // otherwise. For example, (200,50,50) gives 200, so black; (0,0,255) gives 127, so white.
        int m = std::max(GetRValue(colour), GetGValue(colour));
        if (m <= GetBValue(colour) / 2) m = GetBValue(colour) / 2;
        textColour = m > 128 ? RGB(0, 0, 0) : RGB(255, 255, 255);
    }
    const COLORREF old = dc->SetTextColor(textColour);
    dc->DrawText(text, &box, DT_CENTER);
    dc->SetTextColor(old);
}

// Selecting each font and querying its metrics and one extent makes the context resolve the font
// now rather than at the first real painting.
void CChartAxis::PrepareFonts(CDCEx* dc) {
    const CQuickFont marker = CurveMarkerFont(m_iMarkerSize);
    for (const CFont* font : std::initializer_list<const CFont*>{&m_font, &m_titleFont, &marker}) {
        CFontSelector selected(*font, dc, true);
        TEXTMETRIC tm;
        dc->GetTextMetrics(&tm);
        dc->GetTextExtent("0");
    }
}
