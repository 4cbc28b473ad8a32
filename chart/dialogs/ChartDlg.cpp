/*
 * Builds and drives the chart page of the property sheet. OnInitDialog fills the controls from the
 * chart and selects the axis or curve the sheet currently edits. OnControl reacts in two ways:
 * editing a setting only enables Apply, while choosing from the axis or curve lists takes effect
 * at once, telling the sheet which axis or curve to load and selecting it in the chart. Apply
 * writes the settings back and repaints the chart.
 */
#include "chart/dialogs/ChartDlg.h"

#include "chart/Chart.h"
#include "chart/dialogs/ChartDialogIds.h"
#include "chart/dialogs/ChartPage.h"
#include "chart/dialogs/ItemText.h"

using namespace chartdlg;

CChartDlg::CChartDlg(CChart* chart, CChartPage* sheet) : CChartPropertyPage(chart, sheet) {}

CChartDlg::~CChartDlg() {
    ReleaseHandle();
}

// Each entry gives the control kind, ID, text and x, y, width, height. The snap-radius field is
// paired with its spin control IDC_SNAPSPIN.
std::vector<DlgControl> CChartDlg::Layout() const {
    using C = DlgControl;
    return {
        {C::Static, 1001, "IDC_BGCOL", 10, 13, 80, 10},
        {C::Custom, IDC_BGCOL, "", 115, 10, 85, 15},
        {C::Static, 1002, "IDC_EXTCOL", 10, 33, 80, 10},
        {C::Custom, IDC_EXTCOL, "", 115, 30, 85, 15},
        {C::Static, 1003, "IDC_INTCOL", 10, 53, 80, 10},
        {C::Custom, IDC_INTCOL, "", 115, 50, 85, 15},
        {C::CheckBox, IDC_CBSHOWLEGEND, "IDC_CBSHOWLEGEND", 10, 75, 100, 10},
        {C::DropList, IDC_LEGENDSIDE, "", 115, 72, 85, 14, false, {"Left", "Right"}},
        {C::CheckBox, IDC_CBSNAP, "IDC_CBSNAP", 10, 93, 80, 10},
        {C::Static, 1004, "IDC_SNAPRANGE", 10, 105, 100, 10},
        {C::Number, IDC_SNAPRANGE, "", 115, 100, 100, 15, false, {}, IDC_SNAPSPIN},
        {C::Static, 1005, "IDC_SEL_XAXIS", 10, 133, 80, 10},
        {C::DropList, IDC_SEL_XAXIS, "", 115, 130, 85, 14},
        {C::Static, 1006, "IDC_SEL_YAXIS", 10, 151, 80, 10},
        {C::DropList, IDC_SEL_YAXIS, "", 115, 148, 85, 14},
        {C::Static, 1007, "IDC_SELCURVE", 10, 170, 80, 10},
        {C::DropList, IDC_SELCURVE, "", 115, 167, 85, 14},
        {C::CheckBox, IDC_CBDOUBLEBUFFER, "IDC_CBDOUBLEBUFFER", 10, 185, 110, 10},
        {C::EtchedLine, 0xFFFF, "", 0, 215, kPageWidth - 1, 1},
        {C::DefPushButton, IDOK, "OK", 5, 220, 50, 14},
        {C::PushButton, IDCANCEL, "Cancel", 60, 220, 50, 14},
        {C::PushButton, IDC_APPLY, "Apply", 130, 220, 50, 14, true},
    };
}

BOOL CChartDlg::OnInitDialog() {
    CChart& chart = *m_pChart;
    GetColorButton(IDC_BGCOL)->SetColor(chart.GetBackColor());
    GetColorButton(IDC_EXTCOL)->SetColor(chart.GetOuterColor());
    GetColorButton(IDC_INTCOL)->SetColor(chart.GetInnerColor());
    CheckDlgButton(IDC_CBSHOWLEGEND, chart.GetShowLegend() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CBDOUBLEBUFFER, chart.GetDoubleBuffer() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CBSNAP, chart.GetSnapCursor() ? BST_CHECKED : BST_UNCHECKED);
    // The snap radius is limited to 0 ... 100 before the chart's value goes into the field.
    SetRange(IDC_SNAPRANGE, 0, 100);
    SetDlgItemInt(IDC_SNAPRANGE, chart.GetSnapRange());
    SetCurSel(IDC_LEGENDSIDE, chart.GetLegendAlignment());
    // The legend side can only be chosen while the legend is shown; OnControl keeps this rule on
    // every later change.
    EnableDlgItem(IDC_LEGENDSIDE, chart.GetShowLegend());

    // The lists are filled in index order, so list position i is the chart's index i. Each entry
    // reads "index label"; curve 2 labelled "Temp" shows as "2 Temp".
    for (int i = 0; i < chart.GetCurveCount(); ++i)
        AddString(IDC_SELCURVE, NumberedName("%d %s", i, chart.GetCurve(i).GetLabel()));
    for (int i = 0; i < chart.GetXAxisCount(); ++i)
        AddString(IDC_SEL_XAXIS, NumberedName("%d %s", i, chart.GetXAxis(i).GetLabel()));
    for (int i = 0; i < chart.GetYAxisCount(); ++i)
        AddString(IDC_SEL_YAXIS, NumberedName("%d %s", i, chart.GetYAxis(i).GetLabel()));
    if (m_pSheet) {
        SetCurSel(IDC_SELCURVE, m_pSheet->GetCurrentCurve());
        // Only the list of the kind the sheet edits (X or Y) gets a selection; an axis index of -1
        // leaves it empty.
        SetCurSel(m_pSheet->IsCurrentAxisY() ? IDC_SEL_YAXIS : IDC_SEL_XAXIS, m_pSheet->GetCurrentAxis());
    }
    return TRUE;
}

void CChartDlg::OnControl(UINT id, WORD code) {
    switch (id) {
        case IDC_CBSHOWLEGEND:
        case IDC_CBDOUBLEBUFFER:
        case IDC_CBSNAP:
        case IDC_LEGENDSIDE:
        case IDC_SNAPRANGE:
            if (!IsLive()) return;
            // For the drop list and the edit field only a selection change or text change counts,
            // so other notifications from them do not enable Apply. Check box notifications are
            // not filtered.
            if ((id == IDC_LEGENDSIDE && code != CBN_SELCHANGE) || (id == IDC_SNAPRANGE && code != EN_CHANGE))
                return;
            EnableApply(true);
            EnableDlgItem(IDC_LEGENDSIDE, IsDlgButtonChecked(IDC_CBSHOWLEGEND) == BST_CHECKED);
            return;
        case IDC_SEL_XAXIS:
            if (code != CBN_SELCHANGE) return;
            if (m_pSheet) m_pSheet->ShowXAxis(GetCurSel(IDC_SEL_XAXIS));
            // The axis page edits one axis at a time, so picking an X axis clears the Y list. The
            // sheet is told first, which reloads the axis page before the chart selects the axis.
            SetCurSel(IDC_SEL_YAXIS, -1);
            m_pChart->SelectXAxis(GetCurSel(IDC_SEL_XAXIS));
            return;
        case IDC_SEL_YAXIS:
            if (code != CBN_SELCHANGE) return;
            if (m_pSheet) m_pSheet->ShowYAxis(GetCurSel(IDC_SEL_YAXIS));
            SetCurSel(IDC_SEL_XAXIS, -1);
            m_pChart->SelectYAxis(GetCurSel(IDC_SEL_YAXIS));
            return;
        case IDC_SELCURVE:
            if (code != CBN_SELCHANGE) return;
            // The curve choice takes effect at once and is not held back for Apply.
            if (m_pSheet) m_pSheet->ShowCurve(GetCurSel(IDC_SELCURVE));
            m_pChart->SelectCurve(GetCurSel(IDC_SELCURVE));
            return;
        default:
            return;
    }
}

bool CChartDlg::Apply() {
    CChart& chart = *m_pChart;
    // An automatic choice stores the colour the button shows for it.
    chart.SetBackColor(GetColorButton(IDC_BGCOL)->GetResolvedColor());
    chart.SetOuterColor(GetColorButton(IDC_EXTCOL)->GetResolvedColor());
    chart.SetInnerColor(GetColorButton(IDC_INTCOL)->GetResolvedColor());
    chart.SetShowLegend(IsDlgButtonChecked(IDC_CBSHOWLEGEND) == BST_CHECKED);
    chart.SetDoubleBuffer(IsDlgButtonChecked(IDC_CBDOUBLEBUFFER) == BST_CHECKED);
    // With no side selected (-1), the chart's legend alignment is left as it was.
    if (GetCurSel(IDC_LEGENDSIDE) >= 0) chart.SetLegendAlignment(GetCurSel(IDC_LEGENDSIDE));
    chart.SetSnapCursor(IsDlgButtonChecked(IDC_CBSNAP) == BST_CHECKED);
    chart.SetSnapRange(GetDlgItemInt(IDC_SNAPRANGE));
    chart.Invalidate();
    // This page never rejects its values, so Apply and OK always go through.
    return true;
}
