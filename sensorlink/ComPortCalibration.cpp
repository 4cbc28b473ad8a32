// Calibration read-in: the zero point, the scaling value and the control value of both channels,
// each the mean of 300 single readings polled every 25 ms, and the adjustment that follows.
#include <cmath>

#include "platform/DialogService.h"
#include "sensorlink/ComPort.h"
#include "sensorlink/LinkTimers.h"
#include "sensorlink/MovingAverage.h"
#include "sensorlink/MultimediaTimer.h"

namespace {

// Both adjustment results the trial computation can flag that make asking the user pointless.
constexpr unsigned kTrialFlagsNoAsk = 0x10 | 0x20;

int WholeOf(double mean) {
    return static_cast<int>(std::floor(mean + 0.5));
}

}  // namespace

void CComPort::COM_CalibPollTick() {
    if (m_iZMCOMConfgFlow != ZM_READ_RAW_CALIB_INIT || !m_bRawAnswered) return;
    m_bRawAnswered = false;
    // A sensor that falls silent must not leave the read-in waiting for ever.
    ArmFrameTimer(linktimer::FRAME_CALIB_ANSWER_TIMEOUT, linktimer::CALIB_ANSWER_TIMEOUT_MS);
    COM_SendSingleShot();
}

void CComPort::StopCalibPolling() {
    if (m_services.pMeasurePane) m_services.pMeasurePane->MultimediaTimer().Stop();
    KillFrameTimer(linktimer::FRAME_CALIB_ANSWER_TIMEOUT);
}

void CComPort::COM_OnCalibAnswerTimeout() {
    if (m_iZMCOMConfgFlow != ZM_READ_RAW_CALIB_INIT) return;
    StopCalibPolling();
    m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
    MAIN_FKTPTR = nullptr;
    m_strReceiveCOM.clear();
    m_bRawAnswered = true;
    m_bAdjustRunning = false;
    if (m_services.pCalibrationPane) m_services.pCalibrationPane->EnableButtons(true);
    if (m_services.pFrame) m_services.pFrame->EndWaitCursorOnce();
    AfxMessageBox(LoadText(TEXT_CALIB_NO_ANSWER), MB_OK | MB_ICONEXCLAMATION);
}

bool CComPort::COM_StopCalibReadIn() {
    const int state = m_iZMCOMConfgFlow;
    const bool readingIn = state == ZM_READ_RAW_CALIB_INIT;
    // Past the read-in the new calibration is on its way to the sensor (or the sensor restarts with
    // it): that cannot be called back.
    if (!readingIn && state != ZM_SET_CTRL_ON && state != ZM_SET_CTRL_OFF) return state == ZM_STOP_MEASURE;
    StopCalibPolling();
    m_bAdjustRunning = false;
    m_bRawAnswered = true;
    // The control signal is on during the control step, and once its switch-on is acknowledged;
    // the switch-off's acknowledgement (with the control flags set again) ends in a plain reading.
    if ((readingIn && m_nCalibStep == 2) || state == ZM_SET_CTRL_ON) {
        COM_SetControlOff();
        return true;
    }
    if (!readingIn) return true;  // a switch-off under way ends the same way
    m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
    MAIN_FKTPTR = nullptr;
    return true;
}

// One answer in state 22 (already decoded and counted).
void CComPort::AddCalibAnswer() {
    KillFrameTimer(linktimer::FRAME_CALIB_ANSWER_TIMEOUT);
    ILinkFrame* frame = m_services.pFrame;
    if (frame) {
        // With a digital input, channel B is that input: its rings take channel A's values.
        const bool digital = IsDigitalInputSensor(m_nCurrentSensor);
        const double values[4] = {
            static_cast<double>(m_anRawWord[0]), static_cast<double>(m_anRawWord[digital ? 0 : 1]),
            static_cast<double>(m_sValues.anRaw[0]), static_cast<double>(m_sValues.anRaw[digital ? 0 : 1])};
        for (int ring = 0; ring < 4; ++ring)
            if (CMovingAverage* r = frame->CalibrationRing(ring)) r->AddValue(values[ring]);
    }
    // Only the 300th answer completes the step; a late one after it completes nothing.
    if (m_nCalibSamples == CALIB_SAMPLES) EndCalibStep();
}

void CComPort::EndCalibStep() {
    StopCalibPolling();
    double means[4] = {0.0, 0.0, 0.0, 0.0};
    if (ILinkFrame* frame = m_services.pFrame)
        for (int ring = 0; ring < 4; ++ring)
            if (CMovingAverage* r = frame->CalibrationRing(ring)) r->GetAverage(&means[ring]);

    CalibChannelRecord& a = m_sCalib[0];
    CalibChannelRecord& b = m_sCalib[1];
    auto store = [&](double CalibChannelRecord::*raw, double CalibChannelRecord::*scal,
                     int CalibChannelRecord::*rawWhole, int CalibChannelRecord::*scalWhole,
                     bool CalibChannelRecord::*done) {
        a.*raw = means[0];
        a.*scal = means[2];
        b.*raw = means[1];
        b.*scal = means[3];
        for (CalibChannelRecord* c : {&a, &b}) {
            c->*rawWhole = WholeOf(c->*raw);
            c->*scalWhole = WholeOf(c->*scal);
            c->*done = true;
        }
    };
    switch (m_nCalibStep) {
        case 0:
            store(&CalibChannelRecord::dRawZero, &CalibChannelRecord::dScalZero,
                  &CalibChannelRecord::nRawZero, &CalibChannelRecord::nScalZero,
                  &CalibChannelRecord::bZeroDone);
            if (a.bControlDone || b.bControlDone) {
                if (m_services.pCalibrationPane) m_services.pCalibrationPane->StartZeroPointCloseTimer();
            } else {
                COM_SetControlOn();  // its acknowledgement starts the control step
            }
            break;
        case 2:
            store(&CalibChannelRecord::dRawControl, &CalibChannelRecord::dScalControl,
                  &CalibChannelRecord::nRawControl, &CalibChannelRecord::nScalControl,
                  &CalibChannelRecord::bControlDone);
            COM_SetControlOff();
            break;
        case 1:
            store(&CalibChannelRecord::dRawScale, &CalibChannelRecord::dScalScale,
                  &CalibChannelRecord::nRawScale, &CalibChannelRecord::nScalScale,
                  &CalibChannelRecord::bScaleDone);
            if (a.bZeroDone && a.bScaleDone && a.bControlDone && b.bZeroDone && b.bScaleDone &&
                b.bControlDone)
                RunAdjustment();
            break;
        default:
            break;
    }
}

void CComPort::RunAdjustment() {
    ILinkCalibrationPane* pane = m_services.pCalibrationPane;
    if (!pane) return;
    unsigned flags = 0;
    pane->CalcualteCalibValues(false, 0, &flags);
    const bool ask = (flags & kTrialFlagsNoAsk) != kTrialFlagsNoAsk;
    flags = 0;
    bool done = pane->CalcualteCalibValues(ask, 0, &flags);
    if (!done && CurrentSensor().byCalibState == 1) done = pane->CalcualteCalibValues(true, 1, &flags);
    if (done) {
        COM_ZMCOMConfgSetNewUserCalib();
        return;
    }
    AfxMessageBox(LoadText(TEXT_ADJUSTMENT_FAILED), MB_OK | MB_ICONEXCLAMATION);
    if (COM_IsControlOn()) return;
    m_bAdjustRunning = false;
    pane->CloseScalingDialogWithOk();
}
