/*
 * Warning dialog before an adjustment runs: Yes ends with IDOK, and No or closing ends without it.
 * It registers with the frame under WM_REGISTER_DO_CALIB so the frame can reach it while it is
 * shown.
 */
#include "setup/DlgCalibMsgDoCalib.h"

#include "common/TextHelpers.h"
#include "setup/DlgSensorCalibration.h"

namespace {
constexpr int kTextCaption = 5025;
constexpr int kTextWarning = 5240;
constexpr int kTextRestoreNote = 5262;
constexpr int kTextYes = 5263;
constexpr int kTextNo = 5264;
}  // namespace

CDlgCalibMsgDoCalib::CDlgCalibMsgDoCalib(CDlgSensorCalibration& pane)
    : CDlgCalibStep(pane, kTextCaption, 250, 112) {}

std::vector<DlgControl> CDlgCalibMsgDoCalib::Layout() const {
    using C = DlgControl;
    return {
        {C::StaticMultiLine, IDC_WARNING, "", 10, 10, 230, 40},
        {C::StaticMultiLine, IDC_RESTORE_NOTE, "", 10, 56, 230, 28},
        {C::PushButton, IDOK, "", 66, 92, 54, 14},
        {C::DefPushButton, IDCANCEL, "", 130, 92, 54, 14},
    };
}

BOOL CDlgCalibMsgDoCalib::OnInitDialog() {
    CDlgCalibStep::OnInitDialog();
    // Registration happens before the texts are set, so the frame's slot holds this dialog from
    // its start.
    RegisterWithFrame(CDlgSensorCalibration::WM_REGISTER_DO_CALIB);
    SetDlgItemText(IDC_WARNING, ReplaceCompanyName(Text(kTextWarning)));
    SetDlgItemText(IDC_RESTORE_NOTE, Text(kTextRestoreNote));
    SetDlgItemText(IDOK, Text(kTextYes));
    SetDlgItemText(IDCANCEL, Text(kTextNo));
    // The first dialog of a run opens where the system puts it; the next ones follow the user.
    if (m_pane.m_bKeepDialogPlace)
        m_pane.m_bKeepDialogPlace = false;
    else
        PlaceAtStepRect();
    FocusDlgItem(IDCANCEL);
    return TRUE;
}

void CDlgCalibMsgDoCalib::OnOK() {
    // The stored rect places the next step dialog at this dialog's position.
    StoreStepRect();
    EndDialog(IDOK);
}
