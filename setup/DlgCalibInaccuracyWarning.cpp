#include "setup/DlgCalibInaccuracyWarning.h"

#include "common/TextHelpers.h"
#include "setup/CalibrationFrame.h"
#include "setup/CalibrationLink.h"
#include "setup/DlgSensorCalibration.h"

namespace {
constexpr int kTextCaption = 5300;
constexpr int kTextWarning = 5298;
constexpr int kTextRestoreNote = 5299;
constexpr int kTextYes = 5263;
constexpr int kTextNo = 5264;
// Actions 2 and 3 delete the uncertainty of channel A or B.
constexpr int kFirstDeleteAction = 2;
}  // namespace

CDlgCalibInaccuracyWarning::CDlgCalibInaccuracyWarning(CDlgSensorCalibration& pane)
    : CDlgCalibStep(pane, kTextCaption, 250, 112) {}

std::vector<DlgControl> CDlgCalibInaccuracyWarning::Layout() const {
    using C = DlgControl;
    return {
        {C::StaticMultiLine, IDC_WARNING, "", 10, 10, 230, 40},
        {C::StaticMultiLine, IDC_RESTORE_NOTE, "", 10, 56, 230, 28},
        {C::DefPushButton, IDOK, "", 66, 92, 54, 14},
        {C::PushButton, IDCANCEL, "", 130, 92, 54, 14},
    };
}

BOOL CDlgCalibInaccuracyWarning::OnInitDialog() {
    CDlgCalibStep::OnInitDialog();
    SetDlgItemText(IDC_WARNING, ReplaceCompanyName(Text(kTextWarning)));
    SetDlgItemText(IDC_RESTORE_NOTE, Text(kTextRestoreNote));
    SetDlgItemText(IDOK, Text(kTextYes));
    SetDlgItemText(IDCANCEL, Text(kTextNo));
    PlaceAtStepRect();
    FocusDlgItem(IDOK);
    return TRUE;
}

// A deletion writes 0.0 (no uncertainty); the value 0.666 it was checked with only passed the range.
void CDlgCalibInaccuracyWarning::OnOK() {
    ICalibrationFrame& frame = m_pane.Frame();
    frame.BeginWaitCursorOnce();
    const bool deletion = m_pane.m_iInaccuracyAction >= kFirstDeleteAction;
    // The wait ends when the sensor is back after the write; a write never sent ends it now.
    if (!m_pane.Link().COM_ZMCOMConfgSetInaccuracyUserCalib(0, deletion ? 0.0 : m_pane.m_dInaccuracyValue))
        frame.EndWaitCursorOnce();
    EndDialog(IDOK);
}

void CDlgCalibInaccuracyWarning::OnCancel() {
    StoreStepRect();
    EndDialog(IDCANCEL);
}
