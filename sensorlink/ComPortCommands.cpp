// The commands that drive a connected sensor: initialisation, measuring, control signal, single
// readings, restart and the start of a calibration read-in.
#include <algorithm>
#include <array>

#include "platform/DialogService.h"
#include "platform/Sync.h"
#include "ports/PortManGui.h"
#include "sensorlink/ComPort.h"
#include "sensorlink/LinkTimers.h"
#include "sensorlink/MultiSensorSetup.h"
#include "sensorlink/MultimediaTimer.h"

namespace {

constexpr int kStopBytes = 10;
constexpr UINT kCalibPollMs = 25;
// Pause between the requests to the ports of a multi-sensor interface.
constexpr DWORD kMultiPortWriteGapMs = 10;

}  // namespace

bool CComPort::COM_StartInit() {
    m_iZMCOMConfgFlow = ZM_START_INIT;
    MAIN_FKTPTR = &CComPort::ZMCOMConfg_AnalyseStatusLong;
    ArmPaneTimer(linktimer::PANE_INIT_TIMEOUT, linktimer::INIT_TIMEOUT_MS);
    std::string request;
    ReadStatusLong(&request);
    m_strReceiveCOM.clear();
    // A new initialisation: whatever the previous one waited for is not awaited any more.
    m_nInitRetries = 0;
    m_nInitUnreadWaits = 0;
    m_byAwaitedCommand = 0;
    KillFrameTimer(linktimer::FRAME_ANSWER_TIMEOUT);
    if (!COM_WritePort(request)) return false;
    if (m_services.pFrame) m_services.pFrame->BeginWaitCursorOnce();
    return true;
}

void CComPort::COM_BeginInit() {
    COM_StartInit();
}

void CComPort::COM_CloseUnstableConnection() {
    // The initialisation this wait was for is over, one way or another: what the link does now
    // (the ports of an interface being opened, a search) is no unstable connection.
    if (m_iZMCOMConfgFlow != ZM_START_INIT) return;
    const std::array<CPortManGui*, 1> port{m_pPort.get()};
    if (ExtendForUnreadInput(port, m_nInitUnreadWaits)) {
        ArmPaneTimer(linktimer::PANE_INIT_TIMEOUT, linktimer::UNREAD_INPUT_WAIT_MS);
        return;
    }
    if (m_nInitRetries == 0) {
        // Asked once more, the status gets the patience of any other answer of the read: a busy
        // host or adapter can hold an answer back for longer than the first short wait, and a
        // sensor that answers late is still connected.
        ++m_nInitRetries;
        std::string request;
        ReadStatusLong(&request);
        ArmPaneTimer(linktimer::PANE_INIT_TIMEOUT, linktimer::ANSWER_TIMEOUT_MS);
        COM_WritePort(request);
        return;
    }
    DetachAndClose(TEXT_UNSTABLE_CONNECTION);
}

// The port whose sensor is being read is closed for something else (the grouping of an interface's
// ports at a search's end, which opens them again one by one with the records the search read): the
// read is given up, and its waits with it. Left armed, they would decide about a sensor nobody reads
// any more, in whatever the link does by then.
void CComPort::AbandonInitRead() {
    if (m_iZMCOMConfgFlow != ZM_START_INIT) return;
    KillPaneTimer(linktimer::PANE_INIT_TIMEOUT);
    KillFrameTimer(linktimer::FRAME_ANSWER_TIMEOUT);
    m_byAwaitedCommand = 0;
    m_nInitRetries = 0;
    MAIN_FKTPTR = nullptr;
    m_strReceiveCOM.clear();
    m_bConfigBusy = false;
    m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
}

// A wait has run out. What it waits for may have come and sit in a port unread: bytes the port's
// receive thread has not read yet, on a computer too busy to run it. A late reader is no missing
// answer, so the wait goes on a little, and decides once they are read; a few times at most, so
// that a port that never falls quiet cannot hold the decision off for ever.
bool CComPort::ExtendForUnreadInput(std::span<CPortManGui* const> ports, int& waits) {
    if (waits >= linktimer::UNREAD_INPUT_WAITS) return false;
    for (CPortManGui* port : ports) {
        if (!port || port->GetPortState() != PMS_OPEN || port->GetInQueueCount() == 0) continue;
        ++waits;
        return true;
    }
    return false;
}

void CComPort::DetachAndClose(int textNumber) {
    m_bConfigBusy = false;
    m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
    if (m_services.pMeasurePane) m_services.pMeasurePane->OnSensorDetached();
    COM_FillPortListTexts(-1, m_strActivePort, 2);
    m_strActivePort = m_strPortStatus;
    if (m_pPort) m_pPort->Close(false);
    if (m_services.pFrame) m_services.pFrame->EndWaitCursorOnce();
    AfxMessageBox(LoadText(textNumber), MB_OK | MB_ICONEXCLAMATION);
}

bool CComPort::COM_StartMeasure(int iState, bool bClearChart) {
    m_bStreamEndedBySensor = false;
    ILinkFrame* frame = m_services.pFrame;
    if (!frame) return false;
    frame->SetTriggerMode(false);
    SetRateCode(frame->GetMeasureRateIndex());

    // The request goes out before anything of the last run is touched: a start that cannot reach
    // the sensor leaves its chart and its record as they were.
    bool written = false;
    const int stateBefore = m_iZMCOMConfgFlow;
    if (m_bStreamMode) {
        const bool multi = m_nCountActivePorts >= 2;
        m_iZMCOMConfgFlow = iState != -1 ? iState : multi ? ZM_4xS_START_SSOSM : ZM_START_MEASURE_SOSM;
        written = multi ? COM_StartStreamMulti() : COM_StartStream();
    } else {
        written = COM_SingleShot();
    }
    if (!written) {
        KillPaneTimer(linktimer::PANE_WATCHDOG);
        m_iZMCOMConfgFlow = stateBefore;
        AfxMessageBox(LoadText(TEXT_START_NOT_SENT), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }

    frame->InitAveraging(0);
    if (m_services.pDisplays) m_services.pDisplays->InitChartForMeasurement(bClearChart);
    frame->SetProtocolError(false);
    ILinkMeasurePane* pane = m_services.pMeasurePane;
    if (pane) pane->RunState().bRunning = true;
    m_bMeasureRunning = true;
    if (pane) pane->ClearWatchdogFlags();
    if (m_bStreamMode && m_nCountActivePorts >= 2) {
        // The frame's guard against a second pane switch stays: killed while armed, it would never
        // allow a switch again.
        for (UINT_PTR id : {linktimer::FRAME_MOUSE_MOVED, linktimer::FRAME_STATUS_DATE,
                            linktimer::FRAME_STATUS_TIME, linktimer::FRAME_STATUS_CLOCK})
            frame->KillFrameTimer(id);
    }
    // A sensor that cannot stream is asked for one reading per period.
    if (!m_bStreamMode && pane)
        pane->MultimediaTimer().Start(static_cast<UINT>(m_nPollPeriodMs), &ILinkMeasurePane::MeasureTimerProc,
                                      pane, plat::TIME_PERIODIC);
    return true;
}

bool CComPort::COM_StartStream() {
    ILinkMeasureSettings* settings = m_services.pMeasureSettings;
    const bool a = settings && settings->IsChannelActive(0);
    const bool b = settings && settings->IsChannelActive(1);
    std::string request;
    if (a && !b)
        StartStreamA(&request);
    else if (!a && b)
        StartStreamB(&request);
    else
        StartStreamBoth(&request);
    m_strReceiveCOM.clear();
    m_bStreaming = false;
    m_bMultiOverflowReported = false;
    // Should the stream never start, the watchdog still ends the run.
    ArmPaneTimer(linktimer::PANE_WATCHDOG, linktimer::STREAM_START_WATCHDOG_MS);
    return COM_WritePort(request);
}

bool CComPort::COM_StartStreamMulti() {
    std::string request;
    StartStreamA(&request);
    EmptyMultiBuffers();
    m_bStreaming = false;
    m_bMultiRunEnded = false;
    m_bMultiOverflowReported = false;
    m_MultiStream.BeginRun(m_nCountActivePorts, m_bSequenceRecovery, InterfaceAckFrame(*this));
    ArmPaneTimer(linktimer::PANE_WATCHDOG, linktimer::STREAM_START_WATCHDOG_MS);
    return m_pPortOfSensor[0] && m_pPortOfSensor[0]->WriteString(request);
}

bool CComPort::COM_StopMeasure() {
    ILinkMeasurePane* pane = m_services.pMeasurePane;
    if (pane && pane->RunState().bRunning) {
        KillPaneTimer(linktimer::PANE_RUN_LIGHT);
        MeasureRunState& run = pane->RunState();
        run.nRunLight = 0;
        run.bRunning = false;
        run.bTriggerArmed = false;
        if (m_services.pFrame) m_services.pFrame->SetTriggerStarted(false);
    }
    if (!m_bStreamMode) {
        if (pane) pane->MultimediaTimer().Stop();
        ArmPaneTimer(linktimer::PANE_WATCHDOG, static_cast<UINT>(m_nWatchdogMs));
        return true;
    }
    if (m_bStreamEndedBySensor) {
        m_bStreamEndedBySensor = false;  // the sensor has ended the stream itself
        return true;
    }
    const bool multi = m_nCountActivePorts >= 2;
    for (int pass = 0; pass < kStopBytes; ++pass) {
        if (!multi) {
            if (m_pPort) m_pPort->WriteByte(STX);
            continue;
        }
        for (int n = 0; n < std::min(m_nCountActivePorts, SENSORS); ++n)
            if (m_pPortOfSensor[n]) m_pPortOfSensor[n]->WriteByte(STX);
    }
    if (multi) {
        if (pane) pane->SetSlavesReady(false);
        ArmPaneTimer(linktimer::PANE_SLAVE_SETUP, static_cast<UINT>(m_nWatchdogMs + 50));
    }
    return true;
}

bool CComPort::COM_RestartSensor() {
    std::string request;
    CTalvik_Send::RestartSensor(&request);
    if (!COM_WritePort(request)) return false;
    m_bStreaming = false;
    return true;
}

bool CComPort::COM_SingleShot() {
    std::string request;
    CTalvik_Send::SingleShot(&request);
    m_iZMCOMConfgFlow = ZM_SINGLE_SHOT;
    return COM_WritePort(request);
}

bool CComPort::COM_SendSingleShot() {
    std::string request;
    CTalvik_Send::SingleShot(&request);
    return COM_WriteChainRequest(request);
}

void CComPort::COM_SingleShotAll(bool bForSwConfig, int nSensor) {
    m_bShowReadingInSwConfig = bForSwConfig;
    if (m_nCountActivePorts < 2)
        COM_SingleShot();
    else
        COM_SingleShotMulti(nSensor);
}

namespace {

template <typename Build>
bool WriteToActivePorts(const std::array<CPortManGui*, CComPort::SENSORS>& ports, int count, Build build) {
    std::string request;
    build(&request);
    bool all = true;
    for (int n = 0; n < std::min(count, CComPort::SENSORS); ++n) {
        all = ports[n] && ports[n]->WriteString(request) && all;
        plat::Sleep(kMultiPortWriteGapMs);
    }
    return all;
}

}  // namespace

bool CComPort::COM_SetControlOn() {
    if (m_nCountActivePorts < 2) {
        std::string request;
        CTalvik_Send::SetControlOn(&request);
        m_iZMCOMConfgFlow = ZM_SET_CTRL_ON;
        return COM_WritePort(request);
    }
    m_iZMCOMConfgFlow = ZMX_4xS_CTRL_ON;
    EmptyMultiBuffers();
    m_abAckMulti.fill(false);
    return WriteToActivePorts(m_pPortOfSensor, m_nCountActivePorts,
                              [this](std::string* out) { CTalvik_Send::SetControlOn(out); });
}

bool CComPort::COM_SetControlOff() {
    if (m_nCountActivePorts < 2) {
        std::string request;
        CTalvik_Send::SetControlOff(&request);
        m_iZMCOMConfgFlow = ZM_SET_CTRL_OFF;
        return COM_WritePort(request);
    }
    m_iZMCOMConfgFlow = ZMX_4xS_CTRL_OFF;
    EmptyMultiBuffers();
    m_abAckMulti.fill(false);
    return WriteToActivePorts(m_pPortOfSensor, m_nCountActivePorts,
                              [this](std::string* out) { CTalvik_Send::SetControlOff(out); });
}

bool CComPort::COM_SetControlOnSOSM() {
    m_iZMCOMConfgFlowOnAck = ZM_SET_CTRL_ON_SOSM;
    std::string request;
    CTalvik_Send::SetControlOn(&request);
    return COM_WritePort(request);
}

bool CComPort::COM_SetControlOffSOSM() {
    m_iZMCOMConfgFlowOnAck = ZM_SET_CTRL_OFF_SOSM;
    std::string request;
    CTalvik_Send::SetControlOff(&request);
    return COM_WritePort(request);
}

bool CComPort::COM_ZMCOMConfgReadRawCalibInit(int nStep) {
    if (m_services.pFrame) m_services.pFrame->ResetCalibrationFifos();
    m_nCalibStep = nStep;
    m_iZMCOMConfgFlow = ZM_READ_RAW_CALIB_INIT;
    MAIN_FKTPTR = &CComPort::ZMCOMConfg_AnalyseReadRawInit;
    m_nCalibSamples = 0;
    if (ILinkMeasurePane* pane = m_services.pMeasurePane)
        pane->MultimediaTimer().Start(kCalibPollMs, &ILinkMeasurePane::MeasureTimerProc, pane,
                                      plat::TIME_PERIODIC);
    return true;
}

bool CComPort::COM_IsSensorReady() const {
    const int state = m_iZMCOMConfgFlow;
    return state != ZM_START_INIT && state != ZM_RESTART_SENSOR && state != ZM_RESTART_SENSOR_AFTER_INIT;
}

int CComPort::COM_GetSensorIndex(int nChannel) const {
    if (m_nCountActivePorts < 2) return nChannel;
    return m_anChannelSensor[std::clamp(nChannel, 0, SENSORS - 1)];
}
