/*
 * Draws a chart label, runs its in-place text editing and offers its properties menu. The
 * constructor gives the label a 14-high Arial font and the window colour as background, and allows
 * moving, resizing and editing. Draw fills the box or leaves it transparent, draws the border and
 * a connector to the attached curve's middle point, and leaves the text out while an edit control
 * covers it. BeginEdit opens that control over the box, and EndEdit copies its text back and
 * destroys it. All labels share one properties callback.
 */
#include "chart/ChartLabel.h"

#include "chart/BrushSelector.h"
#include "chart/Chart.h"
#include "chart/FontSelector.h"
#include "chart/PenSelector.h"
#include "platform/gdi/SysColor.h"
#include "platform/wnd/InPlaceEdit.h"
#include "platform/wnd/PopupMenu.h"

namespace {
// One callback shared by every label and set through SetPropertiesDialog; while it is empty,
// choosing Properties opens nothing.
CChartLabel::PropertiesDialog g_propertiesDialog;
}

CChartLabel::CChartLabel() : m_crBackground(GetSysColor(COLOR_WINDOW)) {
    m_font.CreateFont(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_CHARACTER_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, "Arial");
    m_bMove = true;
    m_bResize = true;
    m_bEditable = true;
    m_bEditing = false;
}

CChartLabel::~CChartLabel() = default;

void CChartLabel::SetFont(const LOGFONT* lf) {
    if (lf) m_font.CreateFontIndirect(lf);
}

void CChartLabel::SetPropertiesDialog(PropertiesDialog dialog) {
    g_propertiesDialog = std::move(dialog);
}

void CChartLabel::Draw(CDCEx* dc) {
    if (!m_bVisible) return;
    const bool bw = dc->IsBlackWhite();
    CFontSelector font(m_font, dc, true);
    const CBrush oldBrush = m_bTransparent
                                ? dc->SelectObject(CBrush::Null())
                                : dc->SelectObject(CBrush(bw ? RGB(255, 255, 255) : m_crBackground));
    std::unique_ptr<CPenSelector> pen;
    // The selector lives until Draw returns, so both the connector and the border use the 1-pixel
    // black pen; without a border they use whatever pen the device context already holds.
    if (m_bBorder) pen = std::make_unique<CPenSelector>(RGB(0, 0, 0), 1, dc);

    // The connector runs from the middle point of the attached curve to the centre of the box; a
    // curve that is gone by now has no connector.
    if (m_iAttachedCurve != -1 && m_pOwner && m_iAttachedCurve >= 0 &&
        m_iAttachedCurve < m_pOwner->GetCurveCount()) {
        CChartDataSerie& curve = m_pOwner->GetCurve(m_iAttachedCurve);
        const int xi = curve.GetXAxisIndex(), yi = curve.GetYAxisIndex();
        if (curve.GetCount() > 0 && xi >= 0 && xi < m_pOwner->GetXAxisCount() && yi >= 0 &&
            yi < m_pOwner->GetYAxisCount()) {
            // Integer division picks the middle point: index 2 both for 5 points and for 4 points.
            const TDataPoint& p = curve.GetPoints()[curve.GetCount() / 2];
            const CPoint from(m_pOwner->GetXAxis(xi).ValueToPoint(&p).x,
                              m_pOwner->GetYAxis(yi).ValueToPoint(&p).y);
            dc->MoveTo(from);
            dc->LineTo(m_rect.CenterPoint());
        }
    }

    dc->SetBkMode(OPAQUE);
    if (!m_bTransparent)
        dc->FillSolidRect(m_rect, bw ? RGB(255, 255, 255) : m_crBackground);
    else
        dc->SetBkMode(TRANSPARENT);
    if (m_bBorder) dc->Rectangle(m_rect);
    dc->SetBkColor(bw ? RGB(255, 255, 255) : m_crBackground);
    const COLORREF oldText = dc->SetTextColor(bw ? RGB(0, 0, 0) : m_crText);
    if (m_bSizing) m_tracker.Draw(dc);
    // While the edit control is open it shows the text itself, so drawing the text here as well
    // would show it a second time under the control.
    if (!(m_bEditing && m_edit && m_edit->IsCreated())) {
        CRect inner = m_rect;
        inner.DeflateRect(1, 1);
        dc->DrawText(m_strText, &inner, static_cast<UINT>(m_iTextFormat));
    }
    dc->SetTextColor(oldText);
    dc->SelectObject(oldBrush);
}

void CChartLabel::BeginEdit() {
    if (!m_bEditable) return;
    m_edit.reset();
    m_bSizing = false;
    m_bEditing = true;
    // Without an owner window the label is marked as editing but gets no control, so Draw keeps
    // showing the text and EndEdit leaves it unchanged.
    if (!m_pOwner) return;
    CRect inner = m_rect;
    inner.DeflateRect(1, 1);
    m_edit = std::make_unique<CInPlaceEdit>();
    m_edit->Create(m_pOwner, inner, static_cast<UINT>(m_iTextFormat), kEditId, m_font.LogFont(), m_strText);
    m_pOwner->Invalidate();
}

void CChartLabel::EndEdit() {
    if (!m_bEditable) return;
    // Only a created control's text replaces the label's; in every other case the old text stays.
    if (m_edit && m_edit->IsCreated()) m_strText = m_edit->GetText();
    m_edit.reset();
    m_bEditing = false;
}

void CChartLabel::Edit() {
    CPopupMenu menu;
    menu.AppendMenu(kPropertiesCommand, "Properties");
    const CPoint at = m_pOwner ? m_pOwner->GetMousePos() : CPoint();
    CPoint screen = at;
    if (m_pOwner) m_pOwner->ClientToScreen(&screen);
    if (menu.TrackPopupMenu(screen, m_pOwner) == kPropertiesCommand && g_propertiesDialog)
        g_propertiesDialog(*this);
}

COLORREF ContrastColour(COLORREF c) {
    return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3 > 127 ? RGB(255, 255, 255) : RGB(0, 0, 0);
}
