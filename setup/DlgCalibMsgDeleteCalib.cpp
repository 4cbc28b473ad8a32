#include "setup/DlgCalibMsgDeleteCalib.h"

#include "setup/CalibrationFrame.h"
#include "setup/CalibrationLink.h"
#include "setup/DlgSensorCalibration.h"

namespace {
constexpr int kTextCaption = 5025;
constexpr int kTextQuestion = 5239;
constexpr int kTextYes = 5263;
constexpr int kTextNo = 5264;
}  // namespace

CDlgCalibMsgDeleteCalib::CDlgCalibMsgDeleteCalib(CDlgSensorCalibration& pane)
    : CDlgCalibStep(pane, kTextCaption, 230, 62) {}

std::vector<DlgControl> CDlgCalibMsgDeleteCalib::Layout() const {
    using C = DlgControl;
    return {
        {C::StaticMultiLine, IDC_QUESTION, "", 10, 10, 210, 22},
        {C::PushButton, IDOK, "", 56, 40, 54, 14},
        {C::DefPushButton, IDCANCEL, "", 120, 40, 54, 14},
    };
}

BOOL CDlgCalibMsgDeleteCalib::OnInitDialog() {
    CDlgCalibStep::OnInitDialog();
    RegisterWithFrame(CDlgSensorCalibration::WM_REGISTER_DELETE_CALIB);
    SetDlgItemText(IDC_QUESTION, Text(kTextQuestion));
    SetDlgItemText(IDOK, Text(kTextYes));
    SetDlgItemText(IDCANCEL, Text(kTextNo));
    FocusDlgItem(IDCANCEL);
    return TRUE;
}

// The link writes the user block back with spoiled check bytes: the sensor falls back to its factory
// calibration, and the link restarts it.
void CDlgCalibMsgDeleteCalib::OnOK() {
    if (m_bUserCalib) {
        ICalibrationFrame& frame = m_pane.Frame();
        frame.BeginWaitCursorOnce();
        // The wait ends when the sensor is back after the write; a write never sent ends it now.
        if (!m_pane.Link().COM_ZMCOMConfgUserCalibDeactivate(0)) frame.EndWaitCursorOnce();
    }
    EndDialog(IDOK);
}
