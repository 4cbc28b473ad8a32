/*
 * Builds and runs the curve page of the chart property sheet and the derived-curve commands on it.
 * The page holds only a curve index, resolved through GetCurve at each use, so every method copes
 * with the curve being gone. LoadCurve copies the curve's values into the controls and turns Apply
 * off; OnControl turns Apply on and re-runs EnableDependents on each edit of a live page; Apply
 * writes everything back. The four derived-curve buttons each open a modal parameter dialog,
 * compute points from the curve and append them through AddDerived as a new curve on the same
 * axes.
 */
#include "chart/dialogs/CurveDlg.h"

#include <algorithm>
#include <charconv>

#include "chart/Chart.h"
#include "chart/ChartLabel.h"
#include "chart/PolynomialSolver.h"
#include "chart/dialogs/ChartDialogIds.h"
#include "chart/dialogs/ItemText.h"
#include "chart/dialogs/MovingAvgDlg.h"
#include "chart/dialogs/TrendDlg.h"
#include "platform/gdi/ScreenDC.h"

using namespace chartdlg;

namespace {
constexpr UINT kPatternPicture = 0xF000;  // the pictures beside the hatch patterns, 0 ... 5
constexpr int kHatchStyles = 6;
}  // namespace

CCurveDlg::CCurveDlg(CChart* chart, CChartPage* sheet) : CChartPropertyPage(chart, sheet) {}

CCurveDlg::~CCurveDlg() {
    ReleaseHandle();
}

CChartDataSerie* CCurveDlg::GetCurve() const {
    if (!m_pChart || m_iCurve < 0 || m_iCurve >= m_pChart->GetCurveCount()) return nullptr;
    return &m_pChart->GetCurve(m_iCurve);
}

int CCurveDlg::FillToCurve(int item, int ownCurve, int curveCount) {
    if (item < 0) return -1;
    const int curve = item < ownCurve ? item : item + 1;
    return curve < curveCount ? curve : -1;
}

int CCurveDlg::FillToItem(int curve, int ownCurve, int curveCount) {
    if (curve < 0 || curve == ownCurve || curve >= curveCount) return -1;
    return curve < ownCurve ? curve : curve - 1;
}

std::vector<DlgControl> CCurveDlg::Layout() const {
    using C = DlgControl;
    std::vector<DlgControl> layout = {
        {C::Static, 1008, "IDC_EDLABEL", 5, 5, 85, 10},
        {C::Edit, IDC_AXLABEL, "", 5, 15, 85, 14},
        {C::Static, 1009, "IDC_EDSTYLE", 95, 5, 90, 10},
        {C::DropList, IDC_LINESTYLE, "", 95, 15, 85, 14, false, {"", "", "", "", ""}},
        {C::Static, 1010, "IDC_EDLINEWIDTH", 190, 5, 100, 10},
        {C::Number, IDC_LINEWIDTH, "", 190, 15, 96, 14, false, {}, IDC_LINEWIDTHSPIN},
        {C::Static, 1011, "IDC_EDMARKERSIZE", 5, 40, 85, 10},
        {C::Number, IDC_MARKSZ, "", 5, 50, 85, 14, false, {}, IDC_MARKSZSPIN},
        {C::Static, 1012, "IDC_EDTYPE", 95, 40, 90, 10},
        {C::DropList, IDC_DRAWKIND, "", 95, 50, 85, 14, false, {"Line", "Scatter"}},
        {C::Static, 1013, "IDC_EDLINECOLOR", 190, 40, 100, 10},
        {C::Custom, IDC_AXCOL, "", 190, 50, 96, 14},
        {C::CheckBox, IDC_CBVISIBLE, "IDC_CBVISIBLE", 5, 81, 85, 10},
        {C::DropCombo, IDC_FILLTO, "", 95, 79, 85, 14},
        {C::GroupBox, 1014, "IDC_FRLABEL", 5, 98, 290, 37},
        {C::CheckBox, IDC_CBMARKER, "IDC_CBMARKER", 10, 115, 78, 10},
        {C::RadioFirst, IDC_MARKERTYPE, "IDC_MARKERTYPE", 90, 115, 75, 10, true},
        {C::Radio, IDC_RDSYM, "IDC_RDSYM", 168, 115, 58, 10, true},
        {C::DropList, IDC_SYMBOL, "", 230, 113, 55, 14, true, {"", "", "", "", "", "", "", ""}},
        {C::CheckBox, IDC_CBFILL, "IDC_CBFILL", 5, 145, 90, 10},
        {C::CheckBox, IDC_CBTRANSPARENT, "IDC_CBTRANSPARENT", 100, 145, 120, 10, true},
    };
    // Seven fill-pattern radios, 35 dialog units apart; only the first starts the radio group.
    for (int i = 0; i < 7; ++i)
        layout.push_back({i == 0 ? C::RadioFirst : C::Radio, IDC_PATTERN[i], "", 5 + 35 * i, 162, 10, 10});
    // Six hatch pictures sit 12 units right of the first six radios; the black frame at 227 sits
    // in the same place beside the seventh radio.
    for (int i = 0; i < kHatchStyles; ++i)
        layout.push_back({C::Picture, kPatternPicture + static_cast<UINT>(i), "", 17 + 35 * i, 160, 12, 11});
    layout.push_back({C::BlackFrame, 0xFFFF, "", 227, 160, 12, 11});
    layout.push_back({C::EtchedLine, 0xFFFF, "", 0, 182, kPageWidth - 1, 1});
    layout.push_back({C::PushButton, IDC_ADDMOVINGAVG, "Moving average...", 5, 192, 80, 14});
    layout.push_back({C::PushButton, IDC_ADDLINEARTREND, "Linear trend...", 90, 192, 80, 14});
    layout.push_back({C::PushButton, IDC_ADDCUBICTREND, "Cubic trend...", 175, 192, 80, 14});
    layout.push_back({C::PushButton, IDC_ADDPOLYTREND, "Polynomial trend...", 260, 192, 85, 14});
    layout.push_back({C::DefPushButton, IDOK, "OK", 5, 220, 50, 14});
    layout.push_back({C::PushButton, IDCANCEL, "Cancel", 60, 220, 50, 14});
    layout.push_back({C::PushButton, IDC_APPLY, "Apply", 130, 220, 50, 14, true});
    return layout;
}

BOOL CCurveDlg::OnInitDialog() {
    // The five blank line-style items get their pictures here, 100 by 16 pixels each.
    for (int style = 0; style < 5; ++style)
        SetItemImage(IDC_LINESTYLE, style, PenStylePicture(style, 100, 16));
    for (int i = 0; i < kHatchStyles; ++i) {
        // Pixel size of the 12 by 11 dialog-unit picture controls, so each hatch bitmap fills its
        // control.
        const CRect r = DluToPixels(0, 0, 12, 11);
        SetPicture(kPatternPicture + static_cast<UINT>(i), HatchPicture(i, r.Width(), r.Height()));
    }
    LoadCurve();
    return TRUE;
}

void CCurveDlg::LoadCurve() {
    // Before the window exists there are no controls to fill, so the page is loaded at
    // OnInitDialog instead.
    if (!IsCreated()) return;
    CChartDataSerie* curve = GetCurve();
    // With no curve the whole page is disabled and its controls keep whatever they held.
    EnableWindow(curve != nullptr);
    if (!curve) return;
    const int count = m_pChart->GetCurveCount();
    // Both lists are emptied first, so loading again, for another curve or a changed chart, never
    // doubles their items.
    ResetContent(IDC_FILLTO);
    ResetContent(IDC_SYMBOL);
    for (int i = 0; i < 8; ++i) {
        AddString(IDC_SYMBOL, "");
        SetItemImage(IDC_SYMBOL, i, MarkerPicture(*m_pChart, i, false));
    }
    // The fill-to list leaves out the page's own curve. With four curves and the page on curve 1,
    // the items read "1 …", "3 …", "4 …", and FillToItem/FillToCurve translate between these items
    // and curve indices.
    for (int i = 0; i < count; ++i)
        if (i != m_iCurve) AddString(IDC_FILLTO, NumberedName("%d %s", i, m_pChart->GetCurve(i).GetLabel()));
    SetRange(IDC_MARKSZ, 1, 20);
    SetRange(IDC_LINEWIDTH, 1, 5);

    SetCurSel(IDC_DRAWKIND, curve->GetDrawKind());
    SetDlgItemInt(IDC_LINEWIDTH, curve->GetLineSize());
    GetColorButton(IDC_AXCOL)->SetColor(curve->GetColor());
    SetCurSel(IDC_LINESTYLE, curve->GetLineStyle());
    CheckDlgButton(IDC_CBVISIBLE, curve->GetVisible() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CBMARKER, curve->GetShowMarker() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CBFILL, curve->GetFillCurve() ? BST_CHECKED : BST_UNCHECKED);
    const int pattern = curve->GetFillStyle();
    // A fill style outside 0 to 6 passes 0, which checks none of the pattern radios.
    CheckRadioButton(IDC_PATTERN[0], IDC_PATTERN[6],
                     (pattern >= 0 && pattern < 7) ? IDC_PATTERN[pattern] : 0);
    CheckDlgButton(IDC_CBTRANSPARENT, curve->GetFillTransparent() ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(IDC_AXLABEL, curve->GetLabel());
    CheckRadioButton(IDC_MARKERTYPE, IDC_RDSYM, curve->GetMarkerType() == 1 ? IDC_RDSYM : IDC_MARKERTYPE);
    SetDlgItemInt(IDC_MARKSZ, curve->GetMarkerSize());
    SetCurSel(IDC_SYMBOL, curve->GetMarkerSymbol());
    SetCurSel(IDC_FILLTO, FillToItem(curve->GetFillCurveIndex(), m_iCurve, count));

    // The controls that depend on fill and markers follow them from the start, as after any change.
    EnableDependents();
    // Filling the edits above sends their change notifications, which on a visible page enable
    // Apply; turning it off last leaves a freshly loaded page with nothing to apply.
    EnableApply(false);
}

// Pattern radios, transparency and the fill-to list are usable only while fill is checked; both
// marker-type radios only while markers are checked; the symbol list needs markers checked and the
// symbol radio chosen.
void CCurveDlg::EnableDependents() {
    const bool fill = IsDlgButtonChecked(IDC_CBFILL) == BST_CHECKED;
    for (UINT id : IDC_PATTERN) EnableDlgItem(id, fill);
    EnableDlgItem(IDC_CBTRANSPARENT, fill);
    EnableDlgItem(IDC_FILLTO, fill);
    const bool markers = IsDlgButtonChecked(IDC_CBMARKER) == BST_CHECKED;
    EnableDlgItem(IDC_MARKERTYPE, markers);
    EnableDlgItem(IDC_RDSYM, markers);
    EnableDlgItem(IDC_SYMBOL, markers && GetCheckedRadioButton(IDC_MARKERTYPE, IDC_RDSYM) == IDC_RDSYM);
}

void CCurveDlg::OnControl(UINT id, WORD code) {
    // The four derived-curve buttons act at once and return, so they never enable Apply.
    if (code == BN_CLICKED) {
        switch (id) {
            case IDC_ADDMOVINGAVG:
                AddMovingAverage();
                return;
            case IDC_ADDLINEARTREND:
                AddLinearTrend();
                return;
            case IDC_ADDCUBICTREND:
                AddCubicTrend();
                return;
            case IDC_ADDPOLYTREND:
                AddPolynomialTrend();
                return;
            default:
                break;
        }
    }
    bool relevant = false;
    switch (id) {
        case IDC_DRAWKIND:
        case IDC_LINESTYLE:
        case IDC_FILLTO:
            relevant = code == CBN_SELCHANGE;
            break;
        case IDC_SYMBOL:
            // Opening the symbol list counts as a change as well as choosing in it.
            relevant = code == CBN_SELCHANGE || code == CBN_DROPDOWN;
            break;
        case IDC_CBVISIBLE:
        case IDC_CBMARKER:
        case IDC_CBFILL:
        case IDC_CBTRANSPARENT:
        case IDC_MARKERTYPE:
        case IDC_RDSYM:
            relevant = code == BN_CLICKED;
            break;
        case IDC_LINEWIDTH:
        case IDC_AXLABEL:
        case IDC_MARKSZ:
            relevant = code == EN_CHANGE;
            break;
        default:
            // Any pattern radio id not matched above counts when clicked.
            for (UINT pattern : IDC_PATTERN) relevant = relevant || (id == pattern && code == BN_CLICKED);
            break;
    }
    // Notifications on a page that is not created or not visible, such as those sent while it is
    // filled, leave Apply as it is.
    if (!relevant || !IsLive()) return;
    EnableApply(true);
    EnableDependents();
}

// Returns false only when the page has no curve. A list with no selection leaves that setting of
// the curve unchanged, as does having no pattern radio checked.
bool CCurveDlg::Apply() {
    CChartDataSerie* curve = GetCurve();
    if (!curve) return false;
    const int count = m_pChart->GetCurveCount();
    if (GetCurSel(IDC_DRAWKIND) >= 0) curve->SetDrawKind(GetCurSel(IDC_DRAWKIND));
    curve->SetLineSize(GetDlgItemInt(IDC_LINEWIDTH));
    curve->SetColor(GetColorButton(IDC_AXCOL)->GetResolvedColor());
    if (GetCurSel(IDC_LINESTYLE) >= 0) curve->SetLineStyle(GetCurSel(IDC_LINESTYLE));
    curve->SetVisible(IsDlgButtonChecked(IDC_CBVISIBLE) == BST_CHECKED);
    curve->SetShowMarker(IsDlgButtonChecked(IDC_CBMARKER) == BST_CHECKED);
    curve->SetFillCurve(IsDlgButtonChecked(IDC_CBFILL) == BST_CHECKED, -1);
    for (int i = 0; i < 7; ++i)
        if (GetCheckedRadioButton(IDC_PATTERN[0], IDC_PATTERN[6]) == IDC_PATTERN[i]) curve->SetFillStyle(i);
    curve->SetFillTransparent(IsDlgButtonChecked(IDC_CBTRANSPARENT) == BST_CHECKED);
    curve->SetLabel(GetDlgItemText(IDC_AXLABEL));
    curve->SetMarkerType(GetCheckedRadioButton(IDC_MARKERTYPE, IDC_RDSYM) == IDC_RDSYM ? 1 : 0);
    curve->SetMarkerSize(GetDlgItemInt(IDC_MARKSZ));
    if (GetCurSel(IDC_SYMBOL) >= 0) curve->SetMarkerSymbol(GetCurSel(IDC_SYMBOL));
    // A fill-to item is turned back into a chart index: with the page on curve 1, item 1 is curve
    // 2; no selection, or text typed into the combo that matches no item, gives -1.
    curve->SetFillCurveIndex(static_cast<short>(FillToCurve(GetCurSel(IDC_FILLTO), m_iCurve, count)));
    m_pChart->Invalidate();
    return true;
}

// ---- derived curves -----------------------------------------------------------------------------

namespace {

// A trend runs on for at most ten times the curve's own length (the curve's trends refuse more).
int ExtensionLimit(long count) {
    // Ten times the curve's length, kept between 0 and CTrendDlg::kMaxExtension: 500 points give
    // 5000, 20000000 points give 100000000.
    return static_cast<int>(std::clamp<long>(10 * count, 0, CTrendDlg::kMaxExtension));
}

// "%5.4e" whatever the C locale is.
std::string Scientific(double value) {
    // std::to_chars with precision 4 gives "%.4e" output, for example 12345.678 as "1.2346e+04";
    // the padding only widens shorter texts such as "inf" to "  inf".
    char digits[64];
    const auto result =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific, 4);
    std::string text(digits, result.ptr);
    if (text.size() < 5) text.insert(0, 5 - text.size(), ' ');
    return text;
}

}  // namespace

// Virtual so that a subclass can replace the modal run; the derived-curve commands compare its
// answer with IDOK.
int CCurveDlg::RunModal(CDialog& dialog) {
    return dialog.DoModal();
}

CChartDataSerie* CCurveDlg::AddDerived(const std::vector<TDataPoint>& points, const std::string& suffix) {
    CChartDataSerie* curve = GetCurve();
    // Nothing is added for an empty point list.
    if (!curve || points.empty()) return nullptr;
    // Adding a curve may move the curve list: keep what is needed of the source, not a pointer.
    const std::string name = curve->GetLabel() + suffix;
    // The curve index passed is the current curve count, so the new curve goes to the end of the
    // list.
    CChartDataSerie* added =
        m_pChart->SetData(points.data(), static_cast<long>(points.size()), m_pChart->GetCurveCount(),
                          curve->GetXAxisIndex(), curve->GetYAxisIndex(), true, true, false);
    if (added) added->SetLabel(name);
    m_pChart->Invalidate();
    return added;
}

void CCurveDlg::AddMovingAverage() {
    CChartDataSerie* curve = GetCurve();
    if (!curve) return;
    CMovingAvgDlg dialog(nullptr);
    // The window size may be at most half the curve's points, rounded down: 25 points allow 12.
    dialog.m_iMaximum = static_cast<int>(curve->GetCount() / 2);
    if (RunModal(dialog) != IDOK) return;
    // The curve is resolved again after the modal dialog, since the chart may have changed while
    // it ran.
    curve = GetCurve();
    if (!curve) return;
    std::vector<TDataPoint> points;
    switch (dialog.m_iKind) {
        case 0:
            points = curve->GetSimpleMovingAverage(dialog.m_iWindowSize);
            break;
        case 1:
            points = curve->GetLinearMovingAverage(dialog.m_iWindowSize);
            break;
        case 2:
            points = curve->GetExponentialMovingAverage(dialog.m_iWindowSize);
            break;
        case 3:
            points = curve->GetTriangularMovingAverage(dialog.m_iWindowSize);
            break;
        case 4:
            points = curve->GetSineWeightedMovingAverage(dialog.m_iWindowSize);
            break;
        // A kind outside 0 to 4 adds nothing. The new curve's name is the label plus, for example,
        // " AVG, exponential".
        default:
            return;
    }
    AddDerived(points, std::string(" AVG, ") + CMovingAvgDlg::KindText(dialog.m_iKind));
}

void CCurveDlg::AddLinearTrend() {
    CChartDataSerie* curve = GetCurve();
    if (!curve) return;
    CTrendDlg dialog(nullptr);
    dialog.m_iExtensionLimit = ExtensionLimit(curve->GetCount());
    if (RunModal(dialog) != IDOK || !(curve = GetCurve())) return;
    AddDerived(curve->GetLinearTrend(dialog.m_iExtension), " Trend (lin.)");
}

void CCurveDlg::AddCubicTrend() {
    CChartDataSerie* curve = GetCurve();
    if (!curve) return;
    CTrendDlg dialog(nullptr);
    dialog.m_iExtensionLimit = ExtensionLimit(curve->GetCount());
    if (RunModal(dialog) != IDOK || !(curve = GetCurve())) return;
    AddDerived(curve->GetCubicTrend(dialog.m_iExtension), " Trend (cub.)");
}

void CCurveDlg::AddPolynomialTrend() {
    CChartDataSerie* curve = GetCurve();
    if (!curve) return;
    CTrendDlg dialog(nullptr);
    dialog.m_iExtensionLimit = ExtensionLimit(curve->GetCount());
    if (RunModal(dialog) != IDOK || !(curve = GetCurve())) return;
    // The dialog asks the highest power of x; the fit counts coefficients, one more.
    const int k = dialog.m_iMaxDegree + 1;
    const std::vector<TDataPoint> points = curve->GetPolynomialTrend(k, dialog.m_iExtension);
    // An empty fit adds neither a curve nor a label.
    if (points.empty()) return;
    // The formula is taken from the curve's solver before AddDerived, which may move the curve
    // list.
    const std::string formula = PolynomialFormula(curve->GetSolver(), k);
    if (!AddDerived(points, " Trend (poly.) ")) return;
    // The label starts as a 10 by 10 box at (200, 200); its size is worked out below.
    CChartLabel* label = m_pChart->InsertLabel(CRect(200, 200, 210, 210), formula);
    // The box fits the formula as the label draws it: in the label's font, one pixel inside its edge.
    CScreenDC dc;
    dc.SelectObject(label->GetFont());
    CRect rect(200, 200, 210, 210);
    // DT_CALCRECT only measures: it widens the rectangle to the text without drawing it.
    dc.DrawText(formula, &rect, DT_CALCRECT);
    // Two pixels more to the right and bottom leave one pixel on each side of the text.
    rect.InflateRect(0, 0, 2, 2);
    label->SetRect(rect);
    m_pChart->Invalidate();
}

// Terms go from x^0 upwards. With k = 3 and coefficients 2, 0 and 0.5 the text is
// "f(x)=2.0000e+00*X^0+", a line break, then "5.0000e-01*X^2"; coefficients exactly zero are left
// out.
std::string CCurveDlg::PolynomialFormula(const CPolynomialSolver& fit, int k) {
    std::string text = "f(x)=";
    for (int j = 0; j < k; ++j) {
        const double c = fit.GetCoefficient(j);
        if (c == 0) continue;
        text += Scientific(c) + "*X^" + std::to_string(j);
        if (j < k - 1) text += "+\n";
    }
    return text;
}
