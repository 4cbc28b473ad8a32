/*
 * Asks the kind and window size of a moving average in a small modal dialog. The caller sets
 * m_iMaximum, and may preset m_iKind and m_iWindowSize, before running it; OnInitDialog shows
 * them, and OnOK writes the choices back only when the size is valid, so the fields read after an
 * IDOK answer always hold a size from 1 to m_iMaximum.
 */
#include "chart/dialogs/MovingAvgDlg.h"

#include <array>
#include <string>

#include "chart/dialogs/ChartDialogIds.h"
#include "platform/DialogService.h"

using namespace chartdlg;

namespace {
constexpr std::array<const char*, 5> kKindTexts = {"simple", "linear", "exponential", "triangular",
                                                   "sine weighted"};
}  // namespace

CMovingAvgDlg::CMovingAvgDlg(CWnd*) : CDialog("Moving average", 167, 66) {}

CMovingAvgDlg::~CMovingAvgDlg() {
    ReleaseHandle();
}

// Any kind outside 0 to 4 gives an empty text.
const char* CMovingAvgDlg::KindText(int kind) {
    return (kind >= 0 && kind < static_cast<int>(kKindTexts.size()))
               ? kKindTexts[static_cast<std::size_t>(kind)]
               : "";
}

std::vector<DlgControl> CMovingAvgDlg::Layout() const {
    using C = DlgControl;
    return {
        {C::Static, 0xFFFF, "Type", 5, 10, 60, 10},
        {C::DropList,
         IDC_AVGKIND,
         "",
         70,
         5,
         93,
         14,
         false,
         {"Simple", "Linear", "Exponential", "Triangular", "Sine-weighted"}},
        {C::Static, 0xFFFF, "Windowsize", 5, 28, 55, 10},
        {C::Number, IDC_WINDOWSIZE, "", 70, 23, 93, 15, false, {}, IDC_WINDOWSPIN},
        {C::DefPushButton, IDOK, "OK", 5, 45, 50, 14},
        {C::PushButton, IDCANCEL, "Cancel", 63, 45, 50, 14},
    };
}

BOOL CMovingAvgDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The spin buttons cover 1 to m_iMaximum, but typed values are checked only in OnOK.
    SetRange(IDC_WINDOWSPIN, 1, m_iMaximum);
    SetCurSel(IDC_AVGKIND, m_iKind);
    SetDlgItemInt(IDC_WINDOWSIZE, m_iWindowSize);
    return TRUE;
}

void CMovingAvgDlg::OnOK() {
    const int size = GetDlgItemInt(IDC_WINDOWSIZE);
    // With a maximum of 12, typing 15 shows the message and keeps the dialog open. With a maximum
    // below 1, as for a curve of one point, every size is refused.
    if (size < 1 || size > m_iMaximum) {
        plat::Dialogs().MessageBox(GetSafeHwnd(),
                                   "Enter an integer between 1 and " + std::to_string(m_iMaximum) + ".",
                                   "TRQ-K", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // No selection counts as the first kind.
    m_iKind = GetCurSel(IDC_AVGKIND) >= 0 ? GetCurSel(IDC_AVGKIND) : 0;
    m_iWindowSize = size;
    CDialog::OnOK();
}
