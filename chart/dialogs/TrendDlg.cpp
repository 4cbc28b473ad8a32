/*
 * Asks how many values a trend runs on past the curve and the highest degree of a polynomial
 * trend. The caller may set m_iExtensionLimit, m_iExtension and m_iMaxDegree before running the
 * dialog; OnOK copies the typed values back only when both lie in their ranges, so after IDOK the
 * extension is within 0 to the limit and the degree within 2 to 20.
 */
#include "chart/dialogs/TrendDlg.h"

#include <algorithm>
#include <string>

#include "chart/dialogs/ChartDialogIds.h"
#include "platform/DialogService.h"

using namespace chartdlg;

// Wider than the texts need in the smallest fonts, so that they are not cut off in the desktop's font,
// and the extension field holds its largest value.
CTrendDlg::CTrendDlg(CWnd*) : CDialog("Trend", 215, 66) {}

CTrendDlg::~CTrendDlg() {
    ReleaseHandle();
}

std::vector<DlgControl> CTrendDlg::Layout() const {
    using C = DlgControl;
    return {
        {C::Static, 0xFFFF, "Expand trend with", 5, 10, 75, 10},
        {C::Number, IDC_EXTENSION, "", 82, 5, 60, 15, false, {}, IDC_EXTENSIONSPIN},
        {C::Static, 0xFFFF, "values", 147, 10, 50, 10},
        {C::Static, 0xFFFF, "Max. degree for polynomial regression", 5, 30, 160, 10},
        {C::Number, IDC_MAXDEGREE, "", 167, 25, 40, 15, false, {}, IDC_MAXDEGREESPIN},
        {C::DefPushButton, IDOK, "OK", 5, 45, 50, 14},
        {C::PushButton, IDCANCEL, "Cancel", 60, 45, 50, 14},
    };
}

BOOL CTrendDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // A limit outside 0 to kMaxExtension is clamped into it: a negative limit allows only 0.
    SetRange(IDC_EXTENSIONSPIN, 0, std::clamp(m_iExtensionLimit, 0, kMaxExtension));
    SetRange(IDC_MAXDEGREESPIN, kMinDegree, kMaxDegree);
    SetDlgItemInt(IDC_EXTENSION, m_iExtension);
    SetDlgItemInt(IDC_MAXDEGREE, m_iMaxDegree);
    return TRUE;
}

void CTrendDlg::OnOK() {
    const int limit = std::clamp(m_iExtensionLimit, 0, kMaxExtension);
    const int extension = GetDlgItemInt(IDC_EXTENSION);
    const int degree = GetDlgItemInt(IDC_MAXDEGREE);
    std::string problem;
    // The extension is checked before the degree, so one press shows at most one message: with a
    // limit of 5000, typing 6000 asks for an integer between 0 and 5000.
    if (extension < 0 || extension > limit)
        problem = "Enter an integer between 0 and " + std::to_string(limit) + ".";
    else if (degree < kMinDegree || degree > kMaxDegree)
        problem = "Enter an integer between " + std::to_string(kMinDegree) + " and " +
                  std::to_string(kMaxDegree) + ".";
    if (!problem.empty()) {
        plat::Dialogs().MessageBox(GetSafeHwnd(), problem, "TRQ-K", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_iExtension = extension;
    m_iMaxDegree = degree;
    CDialog::OnOK();
}
