/*
 * Edits one chart axis on a property page. LoadAxis copies the axis's label, range, colours,
 * sizes, grid and time settings into the controls. Apply checks the entries and writes them back,
 * then invalidates the chart. The axis is looked up again through GetAxis on every load, font
 * choice and apply; when there is none, the page is disabled and LoadAxis, ChooseFont and Apply
 * return early. OnControl turns each value-changing notification into a new run of
 * ApplyEnablingRule and an enabled Apply button. A time axis keeps its range as day numbers, split
 * across date and time pickers, and its step as a count of a chosen time unit.
 */
#include "chart/dialogs/AxisDlg.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "chart/Chart.h"
#include "chart/dialogs/ChartDialogIds.h"
#include "chart/dialogs/ItemText.h"
#include "platform/DialogService.h"

using namespace chartdlg;

namespace {
// Seconds in one step of each unit, indexed by the IDC_TIMEUNIT selection order (seconds, minutes,
// hours, days). Apply multiplies the step count by it.
constexpr int kSecondsPerUnit[4] = {1, 60, 3600, 86400};
constexpr const char* kEnterNumber = "Enter a number.";

// Local time now, in days since 30 December 1899.
double Now() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_gmtoff shifts the UTC seconds to local time before the division by the seconds in a day,
    // so the fraction is the local time of day.
    return 25569.0 + static_cast<double>(t + local.tm_gmtoff) / 86400.0;
}
}  // namespace

CAxisDlg::CAxisDlg(CChart* chart, CChartPage* sheet) : CChartPropertyPage(chart, sheet) {}

CAxisDlg::~CAxisDlg() {
    ReleaseHandle();
}

CChartAxis* CAxisDlg::GetAxis() const {
    // m_bYAxis picks the list, and an index past its end gives null rather than an axis; every
    // caller returns early on null.
    if (!m_pChart || m_iAxis < 0) return nullptr;
    if (m_bYAxis) return m_iAxis < m_pChart->GetYAxisCount() ? &m_pChart->GetYAxis(m_iAxis) : nullptr;
    return m_iAxis < m_pChart->GetXAxisCount() ? &m_pChart->GetXAxis(m_iAxis) : nullptr;
}

std::vector<DlgControl> CAxisDlg::Layout() const {
    using C = DlgControl;
    // Number entries name their spin control's id last, and drop lists carry their item texts. The
    // grid style list's five empty texts are replaced by pictures in OnInitDialog.
    return {
        {C::Static, 1015, "IDC_AXLABEL", 5, 5, 75, 10},
        {C::Edit, IDC_AXLABEL, "", 5, 15, 85, 14},
        {C::PushButton, IDC_AXFONT, "IDC_AXFONT", 100, 15, 70, 14},
        {C::PushButton, IDC_AXSCFONT, "IDC_AXSCFONT", 250, 15, 95, 14},
        {C::CheckBox, IDC_CBVISIBLE, "IDC_CBVISIBLE", 5, 35, 90, 10},
        {C::CheckBox, IDC_CBAUTOSCALE, "IDC_CBAUTOSCALE", 100, 35, 120, 10},
        {C::CheckBox, IDC_CBSHOWMARKERS, "IDC_CBSHOWMARKERS", 250, 35, 95, 10},
        {C::CheckBox, IDC_CBGRID, "IDC_CBGRID", 5, 52, 90, 10},
        {C::CheckBox, IDC_CBTIMEAXIS, "IDC_CBTIMEAXIS", 100, 53, 120, 10},
        {C::Edit, IDC_TIMEFORMAT, "", 250, 50, 95, 13},
        {C::Static, 1016, "IDC_DECPLACES", 5, 73, 95, 10},
        {C::Number, IDC_DECPLACES, "", 100, 70, 76, 13, false, {}, IDC_DECPLACESSPIN},
        {C::Static, 1022, "IDC_ARROWSZ", 178, 73, 70, 10},
        {C::Number, IDC_ARROWSZ, "", 250, 70, 95, 13, false, {}, IDC_ARROWSZSPIN},
        {C::Static, 1017, "IDC_TICKSZ", 5, 93, 95, 10},
        {C::Number, IDC_TICKSZ, "", 100, 90, 76, 13, false, {}, IDC_TICKSZSPIN},
        {C::Static, 1023, "IDC_AXMARKSZ", 178, 93, 70, 10},
        {C::Number, IDC_MARKSZ, "", 250, 90, 95, 13, false, {}, IDC_MARKSZSPIN},
        {C::Static, 1018, "IDC_GRIDSTYLE", 5, 112, 95, 10},
        {C::DropList, IDC_GRIDSTYLE, "", 100, 110, 76, 13, false, {"", "", "", "", ""}},
        {C::Static, 1024, "IDC_AXADJ", 178, 112, 70, 10},
        {C::DropList, IDC_AXADJ, "", 250, 110, 95, 13, false, {"Left", "Right"}},
        {C::Static, 1019, "IDC_AXCOL", 5, 132, 95, 10},
        {C::Custom, IDC_AXCOL, "", 100, 130, 76, 14},
        {C::Static, 1025, "IDC_GRIDCOL", 178, 133, 70, 10},
        {C::Custom, IDC_GRIDCOL, "", 250, 130, 95, 14},
        {C::Static, 1020, "IDC_AXMIN", 5, 150, 90, 10},
        {C::Edit, IDC_AXMIN, "", 5, 160, 85, 13},
        {C::Static, 1021, "IDC_AXMAX", 100, 150, 90, 10},
        {C::Edit, IDC_AXMAX, "", 100, 160, 76, 13},
        {C::Static, 1026, "IDC_AXSTEPWIDTH", 250, 150, 95, 10},
        {C::Edit, IDC_AXSTEPWIDTH, "", 250, 160, 95, 13},
        {C::Date, IDC_MINDATE, "", 5, 176, 85, 13, true},
        {C::Date, IDC_MAXDATE, "", 100, 176, 76, 13, true},
        {C::Edit, IDC_TIMESTEP, "", 250, 176, 95, 13, true},
        {C::Time, IDC_MINTIME, "", 5, 194, 85, 13, true},
        {C::Time, IDC_MAXTIME, "", 100, 194, 76, 13, true},
        {C::DropList, IDC_TIMEUNIT, "", 250, 194, 95, 13, true, {"Seconds", "Minutes", "Hours", "Days"}},
        {C::EtchedLine, 0xFFFF, "", 0, 215, kPageWidth - 1, 1},
        {C::DefPushButton, IDOK, "OK", 5, 220, 50, 14},
        {C::PushButton, IDCANCEL, "Cancel", 60, 220, 50, 14},
        {C::PushButton, IDC_APPLY, "Apply", 130, 220, 50, 14, true},
    };
}

BOOL CAxisDlg::OnInitDialog() {
    // Each of the five grid style items shows pen style 0 to 4 as a 100 by 16 picture, so the
    // selected index is the style number given to SetGridStyle.
    for (int style = 0; style < 5; ++style)
        SetItemImage(IDC_GRIDSTYLE, style, PenStylePicture(style, 100, 16));
    LoadAxis();
    return TRUE;
}

void CAxisDlg::SplitTimeStep(double days, int* count, int* unit) {
    // The step is cut to whole seconds. The largest unit is taken that divides it exactly and that
    // it strictly exceeds: 5400 s gives 90 minutes (5400 % 3600 is 1800), and one day (86400 s)
    // gives 24 hours, not 1 day.
    const auto s = static_cast<long long>(days * 86400.0);
    if (s > 86400 && s % 86400 == 0) {
        *count = static_cast<int>(s / 86400);
        *unit = 3;
    } else if (s > 3600 && s % 3600 == 0) {
        *count = static_cast<int>(s / 3600);
        *unit = 2;
    } else if (s > 60 && s % 60 == 0) {
        *count = static_cast<int>(s / 60);
        *unit = 1;
    } else {
        *count = static_cast<int>(s);
        *unit = 0;
    }
}

std::string CAxisDlg::NumberFormat(double min, double max, int decimals) {
    auto extreme = [](double v) {
        const double a = std::fabs(v);
        return a > 1000000.0 || (a != 0.0 && a < 0.000001);
    };
    char format[32];
    // The doubled percent leaves a literal one in the output. For example, min 0, max 2000000 and
    // 2 decimals give "%5.2e", while 0.5 to 10 with 3 decimals give "%5.3f".
    std::snprintf(format, sizeof format, (extreme(min) || extreme(max)) ? "%%5.%de" : "%%5.%df", decimals);
    return format;
}

void CAxisDlg::LoadAxis() {
    if (!IsCreated()) return;
    CChartAxis* axis = GetAxis();
    EnableWindow(axis != nullptr);
    if (!axis) return;
    double min = 0.0, max = 0.0, step = 0.0;
    axis->GetRange(&min, &max, &step);
    SetDlgItemText(IDC_AXLABEL, axis->GetLabel());
    SetDlgItemText(IDC_AXMIN, NumberText(min));
    SetDlgItemText(IDC_AXMAX, NumberText(max));
    SetDlgItemText(IDC_AXSTEPWIDTH, NumberText(step));
    CheckDlgButton(IDC_CBAUTOSCALE, axis->GetAutoScale() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CBTIMEAXIS, axis->GetTimeAxis() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CBGRID, axis->GetShowGrid() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CBVISIBLE, axis->GetVisible() ? BST_CHECKED : BST_UNCHECKED);
    GetColorButton(IDC_AXCOL)->SetColor(axis->GetColor());
    GetColorButton(IDC_GRIDCOL)->SetColor(axis->GetGridColor());
    CheckDlgButton(IDC_CBSHOWMARKERS, axis->GetShowMarker() ? BST_CHECKED : BST_UNCHECKED);
    SetCurSel(IDC_AXADJ, axis->GetPlacement());

    // The spin ranges are set before the values, so each value lands inside its limits.
    SetRange(IDC_DECPLACES, 0, 6);
    SetRange(IDC_ARROWSZ, 1, 10);
    SetRange(IDC_TICKSZ, 1, 10);
    SetRange(IDC_MARKSZ, 1, 20);
    SetDlgItemInt(IDC_ARROWSZ, axis->GetArrowSize());
    SetDlgItemInt(IDC_TICKSZ, axis->GetTickSize());
    SetDlgItemInt(IDC_MARKSZ, axis->GetMarkerSize());
    SetCurSel(IDC_GRIDSTYLE, axis->GetGridStyle());
    ApplyEnablingRule();
    SetDlgItemText(IDC_TIMESTEP, "1");

    if (axis->GetTimeAxis()) {
        std::string format = axis->GetDisplayFmt();
        // A line break in the format is shown as the two characters \n in the one-line edit. The
        // search resumes after the inserted pair, and Apply turns the pair back into a break.
        for (std::size_t at = format.find('\n'); at != std::string::npos; at = format.find('\n', at + 2))
            format.replace(at, 1, "\\n");
        SetDlgItemText(IDC_TIMEFORMAT, format);
        // Decimal places are disabled on a time axis, so this value only fills the field.
        SetDlgItemInt(IDC_DECPLACES, 1);
        int count = 1, unit = 0;
        SplitTimeStep(step, &count, &unit);
        SetDlgItemText(IDC_TIMESTEP, std::to_string(count));
        SetCurSel(IDC_TIMEUNIT, unit);
        SetDateTime(IDC_MINDATE, min);
        SetDateTime(IDC_MINTIME, min);
        SetDateTime(IDC_MAXDATE, max);
        SetDateTime(IDC_MAXTIME, max);
    } else {
        SetDlgItemText(IDC_TIMEFORMAT, "");
        // The pickers get the current moment, so that switching to a time axis starts from a real
        // date rather than an empty one.
        for (UINT id : {IDC_MINDATE, IDC_MINTIME, IDC_MAXDATE, IDC_MAXTIME}) SetDateTime(id, Now());
        const std::string format = axis->GetDisplayFmt();
        const std::size_t dot = format.find('.');
        if (dot != std::string::npos) {
            int places = 0;
            // Reads the digits after the first dot, so "%5.3f" gives 3. Reading stops once the
            // count reaches 100, which keeps it below 1000 however long the digit run is.
            for (std::size_t i = dot + 1;
                 i < format.size() && format[i] >= '0' && format[i] <= '9' && places < 100; ++i)
                places = places * 10 + (format[i] - '0');
            SetDlgItemInt(IDC_DECPLACES, places);
        }
    }
    // The controls now match the axis, so there is nothing yet to apply.
    EnableApply(false);
}

void CAxisDlg::ApplyEnablingRule() {
    // The numeric range edits are usable only for a fixed range that is not a time axis. The date,
    // time and step controls are usable only for a fixed time axis. The decimals and side controls
    // are usable only off a time axis, and the time format only on one.
    const bool a = IsDlgButtonChecked(IDC_CBAUTOSCALE) == BST_CHECKED;
    const bool t = IsDlgButtonChecked(IDC_CBTIMEAXIS) == BST_CHECKED;
    for (UINT id : {IDC_AXMIN, IDC_AXMAX, IDC_AXSTEPWIDTH}) EnableDlgItem(id, !a && !t);
    for (UINT id : {IDC_MINDATE, IDC_MINTIME, IDC_MAXDATE, IDC_MAXTIME, IDC_TIMESTEP, IDC_TIMEUNIT})
        EnableDlgItem(id, t && !a);
    EnableDlgItem(IDC_DECPLACES, !t);
    EnableDlgItem(IDC_AXADJ, !t);
    EnableDlgItem(IDC_TIMEFORMAT, t);
}

void CAxisDlg::OnControl(UINT id, WORD code) {
    // Only notifications that change a value pass; everything else, including other codes from the
    // same controls, returns here.
    switch (id) {
        case IDC_AXFONT:
        case IDC_AXSCFONT:
            if (code == BN_CLICKED) ChooseFont(id == IDC_AXFONT);
            return;
        case IDC_CBVISIBLE:
        case IDC_CBGRID:
        case IDC_CBTIMEAXIS:
        case IDC_CBAUTOSCALE:
        case IDC_CBSHOWMARKERS:
            if (code != BN_CLICKED) return;
            break;
        case IDC_AXLABEL:
        case IDC_AXMAX:
        case IDC_DECPLACES:
        case IDC_ARROWSZ:
        case IDC_TICKSZ:
        case IDC_MARKSZ:
        case IDC_AXSTEPWIDTH:
        case IDC_AXMIN:
        case IDC_TIMEFORMAT:
        case IDC_TIMESTEP:
            if (code != EN_CHANGE) return;
            break;
        case IDC_GRIDSTYLE:
        case IDC_AXADJ:
        case IDC_TIMEUNIT:
            if (code != CBN_SELCHANGE) return;
            break;
        case IDC_MINDATE:
        case IDC_MINTIME:
        case IDC_MAXDATE:
        case IDC_MAXTIME:
            if (code != DTN_DATETIMECHANGE) return;
            break;
        default:
            return;
    }
    if (!IsLive()) return;
    ApplyEnablingRule();
    EnableApply(true);
}

void CAxisDlg::ChooseFont(bool title) {
    CChartAxis* axis = GetAxis();
    if (!axis) return;
    // The chosen font goes to the axis at once, not through Apply; the page only enables its Apply
    // button afterwards.
    plat::FontDialogRequest request;
    if (plat::Dialogs().FontDialog(GetSafeHwnd(), &request) != IDOK) return;
    if (title)
        axis->SetTitleFont(&request.font);
    else
        axis->SetFont(&request.font);
    if (IsLive()) {
        ApplyEnablingRule();
        EnableApply(true);
    }
}

bool CAxisDlg::Apply() {
    CChartAxis* axis = GetAxis();
    if (!axis) return false;
    const bool autoScale = IsDlgButtonChecked(IDC_CBAUTOSCALE) == BST_CHECKED;
    const bool timeAxis = IsDlgButtonChecked(IDC_CBTIMEAXIS) == BST_CHECKED;

    // Every value is read first; one that does not read stops the whole Apply.
    const auto min = ParseNumberText(GetDlgItemText(IDC_AXMIN));
    const auto max = ParseNumberText(GetDlgItemText(IDC_AXMAX));
    const auto step = ParseNumberText(GetDlgItemText(IDC_AXSTEPWIDTH));
    // All three texts are parsed every time, but a failure counts only when the fixed numeric
    // range will be used. With autoscale on or on a time axis, bad text there is ignored.
    const bool numbersNeeded = !autoScale && !timeAxis;
    if (numbersNeeded && (!min || !max || !step)) {
        plat::Dialogs().MessageBox(GetSafeHwnd(), kEnterNumber, "TRQ-K", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const auto timeStep = ParseNumberText(GetDlgItemText(IDC_TIMESTEP));
    const bool timeStepNeeded = !autoScale && timeAxis;
    // The step count must be a whole number from 1 to 22118400, and it is checked before anything
    // on the axis changes.
    if (timeStepNeeded &&
        (!timeStep || *timeStep != std::floor(*timeStep) || *timeStep < 1 || *timeStep > 22118400)) {
        plat::Dialogs().MessageBox(GetSafeHwnd(), "Enter an integer between 1 and 22118400.", "TRQ-K",
                                   MB_OK | MB_ICONEXCLAMATION);
        return false;
    }

    // With no style selected, the axis keeps its grid style.
    if (GetCurSel(IDC_GRIDSTYLE) >= 0) axis->SetGridStyle(GetCurSel(IDC_GRIDSTYLE));
    axis->SetLabel(GetDlgItemText(IDC_AXLABEL));
    axis->SetAutoScale(autoScale);
    axis->SetVisible(IsDlgButtonChecked(IDC_CBVISIBLE) == BST_CHECKED);

    if (!autoScale) {
        if (!timeAxis) {
            axis->SetCurrentRange(*min, *max, *step);
        } else {
            // The day number is taken from the date picker and the time of day from the time
            // picker. Date 45000.7 and time 45001.25 give 45000.25.
            const double minValue = std::floor(GetDateTime(IDC_MINDATE)) +
                                    (GetDateTime(IDC_MINTIME) - std::floor(GetDateTime(IDC_MINTIME)));
            const double maxValue = std::floor(GetDateTime(IDC_MAXDATE)) +
                                    (GetDateTime(IDC_MAXTIME) - std::floor(GetDateTime(IDC_MAXTIME)));
            // The combined values are written back into the numeric edits, so those edits show the
            // range as day numbers.
            SetDlgItemText(IDC_AXMIN, NumberText(minValue));
            SetDlgItemText(IDC_AXMAX, NumberText(maxValue));
            const int unit = GetCurSel(IDC_TIMEUNIT);
            // With no unit selected, the count is taken as seconds. For example, 15 minutes gives
            // 900 seconds, and the step is stored as 900 / 86400 days.
            const double seconds = *timeStep * (unit >= 0 && unit < 4 ? kSecondsPerUnit[unit] : 1);
            axis->SetCurrentRange(minValue, maxValue, seconds / 86400.0);
        }
    }

    axis->SetShowGrid(IsDlgButtonChecked(IDC_CBGRID) == BST_CHECKED);
    // With no side chosen the axis keeps its side.
    if (GetCurSel(IDC_AXADJ) >= 0) axis->SetPlacement(GetCurSel(IDC_AXADJ));

    if (timeAxis) {
        std::string format = GetDlgItemText(IDC_TIMEFORMAT);
        // Turns each typed two-character \n back into a line break. The search resumes one place
        // on, just past the single character that replaced the pair.
        for (std::size_t at = format.find("\\n"); at != std::string::npos; at = format.find("\\n", at + 1))
            format.replace(at, 2, "\n");
        axis->SetDisplayFmt(format);
    } else {
        double lo = 0.0, hi = 0.0, s = 0.0;
        // The range is read back after SetCurrentRange, so under autoscale the axis's own range
        // decides between the e and f forms.
        axis->GetRange(&lo, &hi, &s);
        axis->SetDisplayFmt(NumberFormat(lo, hi, GetDlgItemInt(IDC_DECPLACES)));
    }

    axis->SetColor(GetColorButton(IDC_AXCOL)->GetResolvedColor());
    axis->SetGridColor(GetColorButton(IDC_GRIDCOL)->GetResolvedColor());
    axis->SetArrowSize(GetDlgItemInt(IDC_ARROWSZ));
    axis->SetTickSize(GetDlgItemInt(IDC_TICKSZ));
    axis->SetMarkerSize(GetDlgItemInt(IDC_MARKSZ));
    axis->SetTimeAxis(timeAxis);
    axis->SetShowMarker(IsDlgButtonChecked(IDC_CBSHOWMARKERS) == BST_CHECKED);
    // Redraws the chart so the new axis settings show.
    if (m_pChart) m_pChart->Invalidate();
    return true;
}
