// What the window hosting the link hands it: the ports' data and event messages, and the steps of
// the link's frame timers. The host (the main frame, or a CLinkHost of its own) kills each timer
// first and passes its id here.
#include "ports/PortManGui.h"
#include "sensorlink/ComPort.h"
#include "sensorlink/LinkTimers.h"

LRESULT CComPort::COM_OnLinkMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
    *handled = true;
    if (message == kPortDataMessage) {
        m_bDataReceived = true;
        return COM_OnReceive(static_cast<std::size_t>(wParam), reinterpret_cast<const std::uint8_t*>(lParam));
    }
    if (message == kPortEventMessage) return COM_OnPortEvent(wParam, lParam);
    for (int n = 0; n < SENSORS; ++n) {
        if (message == MultiPortDataMessage(n)) {
            m_bDataReceived = true;
            return COM_OnReceiveMultiPort(static_cast<std::size_t>(wParam),
                                          reinterpret_cast<const std::uint8_t*>(lParam), n);
        }
        if (message == MultiPortEventMessage(n)) return COM_OnPortEvent(wParam, lParam, n);
    }
    *handled = false;
    return 0;
}

namespace {

// The state in which the link reads a connected sensor's configuration after opening its port. The
// search's check of a candidate is no such read: its state stays behind once the search is over.
bool IsConfigReadState(int state) {
    return state == ZM_START_INIT;
}

}  // namespace

bool CComPort::IsConnectionEndPending() const {
    if (!m_pFrameWnd) return false;
    for (UINT_PTR step : linktimer::CONNECTION_END_STEPS)
        if (m_pFrameWnd->IsTimerArmed(step)) return true;
    return false;
}

void CComPort::DropPendingConnectionEnd() {
    for (UINT_PTR step : linktimer::CONNECTION_END_STEPS) KillFrameTimer(step);
}

// A new baud rate chosen on the connection pane goes to the sensor of the row chosen, once that
// sensor's connection has been made. A row that was activated for the change is still being read
// when the request comes, or the steps that end its connection are still to come: the request waits
// for them rather than being lost, or broken into by them, as long as the link is at work on the
// connection.
void CComPort::OnNewBaudrateChosen() {
    ILinkConnectionPane* pane = m_services.pConnectionPane;
    if (!pane) return;
    // The link is still at work on the row's connection: wait. What the read has received so far
    // stays, or the answer it waits for would lose its beginning.
    if ((IsPortOpen() && IsConfigReadState(m_iZMCOMConfgFlow)) || IsConnectionEndPending()) {
        if (++m_nBaudRequestWaits < kBaudRequestMaxWaits) {
            ArmFrameTimer(linktimer::FRAME_NEW_BAUDRATE_CHOSEN, kBaudRequestWaitMs);
        } else {
            m_nBaudRequestWaits = 0;
            pane->ClearBaudChangeFlag();
        }
        return;
    }
    m_strReceiveCOM.clear();
    if (m_services.pFrame && !m_services.pFrame->IsSensorInitialised()) {
        m_nBaudRequestWaits = 0;
        pane->ClearBaudChangeFlag();
        return;
    }
    m_nBaudRequestWaits = 0;
    const int row = pane->GetBaudRequestRow();
    const std::uint8_t code = COM_BaudTextToCode(pane->GetRowBaudText(row));
    m_nNewBaudrateEntry = row;
    COM_ZMCOMConfgSetNewBaudrate(row, code);
}

bool CComPort::COM_OnLinkTimer(UINT_PTR nIDEvent) {
    const CLinkServices& services = m_services;
    switch (nIDEvent) {
        case linktimer::FRAME_END_PORT_SEARCH:
            if (services.pFrame) services.pFrame->BeginWaitCursorOnce();
            AbandonInitRead();
            if (m_pPort) m_pPort->Close(false);
            if (services.pDiagnosisPane) services.pDiagnosisPane->DetectMultiportDevices();
            return true;
        case linktimer::FRAME_REACTIVATE_4XS:
            COM_ReactivateStep();
            return true;
        case linktimer::FRAME_CONNECTION_END:
            if (services.pFrame) services.pFrame->SetViewBarTitles();
            if (services.pMeasureSettings)
                services.pMeasureSettings->Window().SetTimer(linktimer::SETTINGS_REFRESH, 20);
            m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
            return true;
        case linktimer::FRAME_RESTART_SENSOR:
            COM_RestartSensor();
            return true;
        case linktimer::FRAME_ANSWER_TIMEOUT:
            COM_OnAnswerTimeout();
            return true;
        case linktimer::FRAME_CONTROL_SINGLE_SHOT:
            COM_SingleShot();
            return true;
        case linktimer::FRAME_SLAVES_NOT_READY:
            COM_OnSlaveSetUpTimeout();
            return true;
        case linktimer::FRAME_SEARCH_UNREAD_ROW:
            SearchAgainForUnreadRow();
            return true;
        case linktimer::FRAME_BAUD_CLOSE_PORT:
            m_strReceiveCOM.clear();
            if (m_pPort) m_pPort->Close(false);
            ArmFrameTimer(linktimer::FRAME_BAUD_SEARCH, 100);
            return true;
        case linktimer::FRAME_BAUD_SEARCH:
            // The sensor now answers at its new rate only: find it again.
            m_strReceiveCOM.clear();
            COM_SearchPorts(2);
            return true;
        case linktimer::FRAME_NEW_BAUDRATE_SET:
            m_strReceiveCOM.clear();
            COM_ZMCOMConfgSetNewBaudrateIsSetRestartDevice();
            return true;
        case linktimer::FRAME_NEW_BAUDRATE_CHOSEN:
            OnNewBaudrateChosen();
            return true;
        case linktimer::FRAME_REACTIVATE_ROW:
            m_strReceiveCOM.clear();
            if (services.pConnectionPane) services.pConnectionPane->CompletePendingActivation();
            return true;
        case linktimer::FRAME_SW_CONFIG_WRITE:
            if (services.pFrame) services.pFrame->PrepareSoftwareConfigBlock(m_nCurrentSensor);
            COM_ZMCOMConfgSetSoftwareConfigBlock(m_nCurrentSensor, ZM_CNFG_SW_CONFIG_EXPSTN_CONFIGS);
            return true;
        case linktimer::FRAME_SERIAL_NUMBER_WRITE:
            COM_WritePendingSerialNumbers();
            return true;
        case linktimer::FRAME_SW_CONFIG_RETRY:
            if (services.pMeasurePane && services.pMeasurePane->RunState().bRunning) {
                ArmFrameTimer(linktimer::FRAME_SW_CONFIG_RETRY, linktimer::SW_CONFIG_RETRY_MS);
                return true;
            }
            COM_ZMCOMConfgSetSoftwareConfigBlock(m_nCurrentSensor, ZM_CNFG_SW_CONFIG_EXPSTN_CONFIGS);
            return true;
        case linktimer::FRAME_NEW_LOW_PASS_SET:
            m_strReceiveCOM.clear();
            COM_ZMCOMConfgNewLowPassFilterIsSetRestartThatDevice();
            return true;
        case linktimer::FRAME_CALIB_ANSWER_TIMEOUT:
            COM_OnCalibAnswerTimeout();
            return true;
        case linktimer::FRAME_WRITE_ACK_TIMEOUT:
            COM_OnConfigWriteTimeout();
            return true;
        case linktimer::FRAME_MULTI_OVERFLOW_REPORT:
            COM_ReportMultiBufferOverflow();
            return true;
        default:
            return COM_OnSearchTimer(nIDEvent);
    }
}
