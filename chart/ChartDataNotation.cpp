#include "chart/ChartDataNotation.h"

#include "chart/Chart.h"
#include "chart/FontSelector.h"
#include "chart/PenSelector.h"

namespace {
constexpr int kTextRoom = 2;
}  // namespace

CChartDataNotation::CChartDataNotation() {
    m_font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_CHARACTER_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, "Arial");
    m_bMove = false;
    m_bResize = false;
    m_bEditable = false;
}

CChartDataNotation::CChartDataNotation(double x, double y, int curve, int point, std::string_view text)
    : CChartDataNotation() {
    m_dX = x;
    m_dY = y;
    m_iCurve = curve;
    m_iPoint = point;
    m_strText = text;
}

void CChartDataNotation::Draw(CDCEx* dc) {
    if (!m_bVisible || !m_pOwner) return;
    // The curve may have been deleted since the call-out was made: then there is nothing to mark.
    if (m_iCurve < 0 || m_iCurve >= m_pOwner->GetCurveCount()) return;
    const CChartDataSerie& curve = m_pOwner->GetCurve(m_iCurve);
    const int xi = curve.GetXAxisIndex(), yi = curve.GetYAxisIndex();
    if (xi < 0 || xi >= m_pOwner->GetXAxisCount() || yi < 0 || yi >= m_pOwner->GetYAxisCount()) return;
    if (m_bSizing) m_tracker.Draw(dc);
    CFontSelector font(m_font, dc, true);
    const TDataPoint p{m_dX, m_dY};
    const int px = m_pOwner->GetXAxis(xi).ValueToPoint(&p).x;
    const int py = m_pOwner->GetYAxis(yi).ValueToPoint(&p).y;
    if (!m_bLaidOut) {
        m_rect = CRect(px, py - 20, px + 1, py);
        dc->DrawText(m_strText, &m_rect, DT_CALCRECT | DT_CENTER);
        // The text keeps a little room to the frame on either side: the width a text advances is
        // not always all its glyphs cover (a bracket at its start reaches into the frame).
        m_rect.right += 2 * kTextRoom;
        m_bLaidOut = true;
    }
    m_rect.OffsetRect(px - m_rect.left, py - 20 - m_rect.top);
    CRect frame = m_rect;
    frame.InflateRect(1, 1);
    dc->FillSolidRect(frame, RGB(0, 0, 0));
    dc->FillSolidRect(m_rect, RGB(255, 255, 255));
    CRect text = m_rect;
    dc->DrawText(m_strText, &text, DT_CENTER);
    dc->FillSolidRect(px - 1, py - 1, 3, 3, RGB(0, 0, 0));
    CPenSelector pen(RGB(0, 0, 0), 1, dc);
    dc->MoveTo(px, py);
    dc->LineTo(px, m_rect.bottom);
}
