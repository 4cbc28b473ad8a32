/*
 * Runs the first step of a user adjustment, in which the user unloads the sensor and presses
 * Continue. OnOK writes each channel's no-control choice into the link's records and starts the
 * read-in, choosing the starting phase by the control signal. While it runs, the owner calls
 * DrawProgress. When both readings are in, StartCloseTimer ends the dialog with IDOK after 500 ms.
 * The static s_bZeroPointDialogBusy is set on opening and cleared on both the timer and the Cancel
 * path.
 */
#include "setup/DlgCalibMsgGetValueZero.h"

#include "setup/CalibrationFrame.h"
#include "setup/CalibrationLink.h"
#include "setup/DlgSensorCalibration.h"

namespace {
constexpr int kTextCaption = 5025;
constexpr int kTextInstruction = 5241;
constexpr int kTextContinue = 5238;
constexpr int kTextCancel = 5237;
constexpr int kTextNoControl = 5395;
constexpr int kTextPleaseWait = 5291;
// Read-in phases of the link: the zero point first, or the control value first.
constexpr int kPhaseZeroFirst = 0;
constexpr int kPhaseControlFirst = 2;

// Only the first "%s" is replaced, both characters of it, by the letter; a text without "%s" is
// returned unchanged.
std::string WithChannel(std::string text, char channel) {
    const auto at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, 1, channel);
    return text;
}
}  // namespace

CDlgCalibMsgGetValueZero::CDlgCalibMsgGetValueZero(CDlgSensorCalibration& pane)
    : CDlgCalibStep(pane, kTextCaption, 250, 124) {}

CDlgCalibMsgGetValueZero::~CDlgCalibMsgGetValueZero() {
    ReleaseHandle();
}

std::vector<DlgControl> CDlgCalibMsgGetValueZero::Layout() const {
    using C = DlgControl;
    return {
        {C::StaticMultiLine, IDC_INSTRUCTION, "", 10, 10, 230, 28},
        {C::CheckBox, IDC_NO_CONTROL_A, "", 10, 44, 230, 10},
        {C::CheckBox, IDC_NO_CONTROL_B, "", 10, 58, 230, 10},
        {C::Static, IDC_PLEASE_WAIT, "", 10, 74, 230, 10},
        {C::Custom, IDC_PROGRESS, "", 10, 86, 230, 10},
        {C::PushButton, IDOK, "", 66, 104, 54, 14},
        {C::DefPushButton, IDCANCEL, "", 130, 104, 54, 14},
    };
}

void CDlgCalibMsgGetValueZero::CreateCustom(UINT id, const CRect& rect) {
    if (id == IDC_PROGRESS) m_progress.Create(WS_VISIBLE, rect, this, id);
}

BOOL CDlgCalibMsgGetValueZero::OnInitDialog() {
    CDlgCalibStep::OnInitDialog();
    m_bReadingIn = false;
    RegisterWithFrame(CDlgSensorCalibration::WM_REGISTER_GET_VALUE_ZERO);
    CDlgSensorCalibration::s_bZeroPointDialogBusy = true;
    SetDlgItemText(IDC_INSTRUCTION, Text(kTextInstruction));
    SetDlgItemText(IDOK, Text(kTextContinue));
    SetDlgItemText(IDCANCEL, Text(kTextCancel));
    SetDlgItemText(IDC_NO_CONTROL_A, WithChannel(Text(kTextNoControl), 'A'));
    SetDlgItemText(IDC_NO_CONTROL_B, WithChannel(Text(kTextNoControl), 'B'));
    const std::string wait = Text(kTextPleaseWait);
    // Only the text before the first '.' is shown; with no '.', find gives npos and the whole text
    // is kept.
    SetDlgItemText(IDC_PLEASE_WAIT, wait.substr(0, wait.find('.')));
    ShowDlgItem(IDC_PLEASE_WAIT, FALSE);
    ShowDlgItem(IDC_NO_CONTROL_B, m_pane.m_bSingleChannel ? FALSE : TRUE);
    DrawProgress();
    PlaceAtStepRect();
    FocusDlgItem(IDCANCEL);
    return TRUE;
}

void CDlgCalibMsgGetValueZero::DrawProgress() {
    if (!m_progress.IsCreated()) return;
    const CDlgSensorCalibration::Progress& p = m_pane.GetProgress();
    m_progress.SetRange32(0, p.total);
    m_progress.SetPos(p.count);
}

void CDlgCalibMsgGetValueZero::OnOK() {
    if (m_bReadingIn) return;
    StoreStepRect();
    ShowDlgItem(IDC_PLEASE_WAIT, TRUE);
    EnableDlgItem(IDC_INSTRUCTION, FALSE);
    ICalibrationFrame& frame = m_pane.Frame();
    frame.BeginWaitCursorOnce();
    ICalibrationLink& link = m_pane.Link();
    // After the link's channel records are initialized, each one is read, given its checkbox state
    // and written back before the read-in starts.
    link.COM_InitChannelRecords();
    link.COM_ClearControlFlags();
    for (const UINT id : {UINT{IDOK}, UINT{IDCANCEL}, IDC_NO_CONTROL_A, IDC_NO_CONTROL_B})
        EnableDlgItem(id, FALSE);
    for (int channel = 0; channel < 2; ++channel) {
        CalibChannelRecord record = link.CalibRecord(channel);
        record.bNoControlCheck = IsDlgButtonChecked(channel == 0 ? IDC_NO_CONTROL_A : IDC_NO_CONTROL_B) != 0;
        link.SetCalibRecord(channel, record);
    }
    m_bReadingIn = true;
    link.SetAdjustRunning(true);
    link.COM_ZMCOMConfgReadRawCalibInit(frame.IsControlSignalOn() ? kPhaseControlFirst : kPhaseZeroFirst);
}

// Cancel (or the close box, which stays usable during the read-in) ends the run: the read-in stops
// where it is, so nothing it found is ever computed or written.
void CDlgCalibMsgGetValueZero::OnCancel() {
    // Killing the timer first keeps a pending IDOK close from following the cancel. The control
    // flags cleared in OnOK are set again before the read-in stops.
    KillTimer(TIMER_CLOSE);
    CDlgSensorCalibration::s_bZeroPointDialogBusy = false;
    if (m_bReadingIn) {
        m_bReadingIn = false;
        ICalibrationLink& link = m_pane.Link();
        link.COM_SetControlFlags();
        link.COM_StopCalibReadIn();
    }
    EndDialog(IDCANCEL);
}

void CDlgCalibMsgGetValueZero::StartCloseTimer() {
    SetTimer(TIMER_CLOSE, CLOSE_MS);
}

// Any timer that fires is killed, but only TIMER_CLOSE ends the dialog.
void CDlgCalibMsgGetValueZero::OnTimer(UINT_PTR nIDEvent) {
    KillTimer(nIDEvent);
    if (nIDEvent != TIMER_CLOSE) return;
    m_bReadingIn = false;
    CDlgSensorCalibration::s_bZeroPointDialogBusy = false;
    EndDialog(IDOK);
}

void CDlgCalibMsgGetValueZero::OnDestroy() {
    KillTimer(TIMER_CLOSE);
    m_progress.DestroyWindow();
    CDlgCalibStep::OnDestroy();
}
