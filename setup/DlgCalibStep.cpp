/*
 * Provides the base for step dialogs: it keeps the pane and the caption id, sets the caption when
 * the dialog opens, and looks texts up through the pane. Each dialog stores its screen rectangle
 * in the pane's m_rcStepDialog, and the next one opens at that rectangle's top-left corner.
 */
#include "setup/DlgCalibStep.h"

#include "setup/CalibrationFrame.h"
#include "setup/DlgSensorCalibration.h"

CDlgCalibStep::CDlgCalibStep(CDlgSensorCalibration& pane, int captionId, int cxDlu, int cyDlu)
    : CDialog("", cxDlu, cyDlu), m_pane(pane), m_iCaptionId(captionId) {}

CDlgCalibStep::~CDlgCalibStep() {
    ReleaseHandle();
}

BOOL CDlgCalibStep::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(Text(m_iCaptionId));
    return TRUE;
}

std::string CDlgCalibStep::Text(int germanId) const {
    return m_pane.Text(germanId);
}

void CDlgCalibStep::PlaceAtStepRect() {
    const CRect& place = m_pane.m_rcStepDialog;
    // The dialog stays at its default place until the frame's setup is finished and a rectangle
    // has been stored (the rectangle is empty before the first store).
    if (!m_pane.Frame().IsSetUpFinished() || place.IsRectEmpty()) return;
    CRect own;
    GetWindowRect(&own);
    MoveWindow(place.left, place.top, own.Width(), own.Height());
}

void CDlgCalibStep::StoreStepRect() {
    GetWindowRect(&m_pane.m_rcStepDialog);
}

void CDlgCalibStep::RegisterWithFrame(UINT message) {
    m_pane.Frame().RegisterStepDialog(this, message);
}
