// The sequences the pane's buttons start: a user adjustment through its step dialogs, the deletion
// of the user adjustment, and the change or deletion of a measurement uncertainty.
#include <string>

#include "common/NumberText.h"
#include "platform/DialogService.h"
#include "setup/CalibrationFrame.h"
#include "setup/CalibrationLink.h"
#include "setup/DlgCalibInaccuracyDefine.h"
#include "setup/DlgCalibInaccuracyRangeFailure.h"
#include "setup/DlgCalibInaccuracyWarning.h"
#include "setup/DlgCalibMsgDeleteCalib.h"
#include "setup/DlgCalibMsgDoCalib.h"
#include "setup/DlgCalibMsgGetValueEnd.h"
#include "setup/DlgCalibMsgGetValueZero.h"
#include "setup/DlgCalibMsgWrongScaleValue.h"
#include "setup/DlgSensorCalibration.h"

namespace {
constexpr int kTextAdjustOneSensor = 5393;
constexpr int kTextOneSensorOnly = 5394;
constexpr int kTextZeroOutOfTolerance = 5266;
// The uncertainty query's channel selector for channel A (its override is what is checked).
constexpr int kSelectA = 1;

// Commas become points before parsing, so "12,5" and "12.5" give the same number; the text is
// taken by value, so the caller's string keeps its commas.
double TextValue(std::string text) {
    for (char& c : text)
        if (c == ',') c = '.';
    return CNumberText::ParseNumberText(text);
}
}  // namespace

// --- Buttons ------------------------------------------------------------------------------------

void CDlgSensorCalibration::OnBtnRunUserAdjustment() {
    // When RefuseForMultiSensor returns true, the button ends here and no dialog of the run opens.
    if (RefuseForMultiSensor(kTextAdjustOneSensor)) return;
    // A user adjustment with the confirmation shown; EndRun follows on every way out of the run,
    // including the one that only set the retry timer.
    RunAdjustment(true, 0);
    EndRun();
}

void CDlgSensorCalibration::OnBtnDeleteUserAdjustment() {
    if (RefuseForMultiSensor(kTextOneSensorOnly)) return;
    CDlgCalibMsgDeleteCalib confirmation(*this);
    confirmation.m_bUserCalib = true;
    confirmation.DoModal();
}

void CDlgSensorCalibration::OnBtnDefineInaccuracy() {
    if (RefuseForMultiSensor(kTextOneSensorOnly)) return;
    DefineInaccuracy(true);
}

void CDlgSensorCalibration::OnTimer(UINT_PTR nIDEvent) {
    // The timer is killed before the ID is checked, so every timer reaching this handler fires
    // once; only the retry timer starts a run.
    KillTimer(nIDEvent);
    if (nIDEvent != TIMER_RETRY_RUN) return;
    // The retry keeps the kind of the run that was put off and passes 1, so the confirmation the
    // user already answered is not asked again.
    RunAdjustment(m_bUserAdjustment, 1);
    EndRun();
}

// Clears what a run left set: the link's control flags are written again, its adjust-running flag
// dropped and the wait for the adjust value dialog ended.
void CDlgSensorCalibration::EndRun() {
    ICalibrationLink& link = Link();
    link.COM_SetControlFlags();
    link.SetAdjustRunning(false);
    m_bWaitForAdjustValueDialog = false;
}

// --- The adjustment run -------------------------------------------------------------------------

void CDlgSensorCalibration::RunAdjustment(bool kind, int skipConfirmation) {
    // m_iStep records how far the run got: 0 the confirmation, 1 the zero point, 2 the adjust
    // values and their read-in, 3 the wrong-value message.
    m_bUserAdjustment = kind;
    ResetProgress();
    m_bKeepDialogPlace = true;
    m_bSingleChannel = IsSingleChannelSensor();
    CDlgCalibMsgDoCalib confirmation(*this);
    CDlgCalibMsgGetValueZero zeroPoint(*this);
    CDlgCalibMsgGetValueEnd adjustValue(*this);
    CDlgCalibMsgWrongScaleValue wrongValue(*this);
    m_iStep = 0;

    // A first run (0 or less) asks for confirmation; a cancel leaves m_iStep at 0.
    if (skipConfirmation <= 0 && confirmation.DoModal() != IDOK) return;
    m_iStep = 1;
    if (s_bZeroPointDialogBusy) {
        // The zero-point dialog of the last run has not let go yet: try again shortly.
        SetTimer(TIMER_RETRY_RUN, RETRY_RUN_MS);
        return;
    }
    const int zero = zeroPoint.DoModal();
    // The wait cursor ends whether the zero-point dialog was confirmed or cancelled.
    m_frame.EndWaitCursorOnce();
    if (zero != IDOK) return;
    // Both channels' raw zero points must lie in tolerance; one outside stops the run after the
    // message.
    if (!CheckZeroPoints()) {
        AfxMessageBox(Text(kTextZeroOutOfTolerance), MB_OK);
        return;
    }
    RunAdjustValueSteps(adjustValue, wrongValue);
}

// The entry of the adjust values, then the read-in of the loaded sensor; a read-in the user
// cancels goes back to the entry.
void CDlgSensorCalibration::RunAdjustValueSteps(CDlgCalibMsgGetValueEnd& adjust, CDialog& wrongValue) {
    // Each pass shows the adjust dialog twice, first for the entry and then, with m_bReadInPhase
    // set, for the read-in; a cancelled entry ends the run, a cancelled read-in starts the next
    // pass.
    for (;;) {
        m_iStep = 2;
        m_bWaitForAdjustValueDialog = true;
        if (adjust.DoModal() != IDOK) return;
        // The wrong-value flag is set outside this method during the entry; it ends the run with
        // its message instead of the read-in.
        if (m_bAdjustValueWrong) {
            m_frame.EndWaitCursorOnce();
            m_iStep = 3;
            wrongValue.DoModal();
            return;
        }
        m_bReadInPhase = true;
        if (adjust.DoModal() == IDOK) return;
    }
}

bool CDlgSensorCalibration::IsZeroPointInTolerance(int rawZero) {
    // Both bounds count as in tolerance.
    return rawZero >= ZERO_POINT_MIN && rawZero <= ZERO_POINT_MAX;
}

bool CDlgSensorCalibration::CheckZeroPoints() const {
    ICalibrationLink& link = m_frame.Link();
    return IsZeroPointInTolerance(link.CalibRecord(0).nRawZero) &&
           IsZeroPointInTolerance(link.CalibRecord(1).nRawZero);
}

bool CDlgSensorCalibration::IsAdjustValueInRange(double upperRange, double adjust) {
    // Both bounds are strict: an upper range value of 100 accepts adjust values above 25 and below
    // 800, so 25 and 800 themselves fail.
    return upperRange / 4.0 < adjust && adjust < upperRange * 8.0;
}

// Both channels are parsed and their texts kept whether they pass or not; only a passing channel
// updates its accepted value and keep flag, so a failing one keeps what an earlier call accepted.
bool CDlgSensorCalibration::CheckAdjustValues(const std::string& upperA, const std::string& adjustA,
                                              const std::string& upperB, const std::string& adjustB) {
    m_dUpperRangeValueA = TextValue(upperA);
    m_dAdjustValueA = TextValue(adjustA);
    m_dUpperRangeValueB = TextValue(upperB);
    m_dAdjustValueB = TextValue(adjustB);
    // The values entered are shown again by the read-in and by the next run.
    m_strKeptAdjustTextA = adjustA;
    m_strKeptAdjustTextB = adjustB;
    const bool passA = IsAdjustValueInRange(m_dUpperRangeValueA, m_dAdjustValueA);
    const bool passB = IsAdjustValueInRange(m_dUpperRangeValueB, m_dAdjustValueB);
    if (passA) {
        m_dAcceptedAdjustValueA = m_dAdjustValueA;
        m_bKeepAdjustTextA = true;
    }
    if (passB) {
        m_dAcceptedAdjustValueB = m_dAdjustValueB;
        m_bKeepAdjustTextB = true;
    }
    return passA && passB;
}

// --- The measurement uncertainty ----------------------------------------------------------------

void CDlgSensorCalibration::DefineInaccuracy(bool kind) {
    CDlgCalibInaccuracyRangeFailure rangeFailure(*this);
    CDlgCalibInaccuracyWarning warning(*this);
    m_bKeepDialogPlace = true;
    m_bUserInaccuracy = kind;
    for (;;) {
        // Each pass starts with a zeroed value and a freshly built define dialog; cancelling it
        // ends the sequence.
        m_dInaccuracyValue = 0.0;
        CDlgCalibInaccuracyDefine define(*this);
        if (define.DoModal() != IDOK) return;
        bool valid = false;
        // Only the validity and the value are asked for, the second value pointer is left null; a
        // valid value ends with the warning, an invalid one shows the range failure and the define
        // dialog again.
        Link().COM_GetCalibValue(0, &valid, nullptr, &m_dInaccuracyValue, kSelectA);
        if (valid) {
            warning.DoModal();
            return;
        }
        rangeFailure.DoModal();
    }
}
