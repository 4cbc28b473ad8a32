#include "sensorlink/LinkHost.h"

#include "platform/DialogService.h"
#include "ports/PortManGui.h"
#include "sensorlink/LinkTimers.h"

CLinkHost::CLinkHost() {
    COM_SetFrameWindow(this);
}

CLinkHost::~CLinkHost() {
    // No message or timer reaches the link once its members start to go; a receive thread that
    // waits in a send to this window is answered with 0 and stops.
    ReleaseHandle();
}

LRESULT CLinkHost::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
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
    return CMsgWnd::WindowProc(message, wParam, lParam);
}

// A new baud rate chosen on the connection pane goes to the sensor of the row chosen.
void CLinkHost::OnNewBaudrateChosen() {
    m_strReceiveCOM.clear();
    const CLinkServices& services = COM_GetServices();
    if (services.pFrame && !services.pFrame->IsSensorInitialised()) return;
    ILinkConnectionPane* pane = services.pConnectionPane;
    if (!pane) return;
    const int row = pane->GetSelectedRow();
    const std::uint8_t code = COM_BaudTextToCode(pane->GetRowBaudText(row));
    m_nNewBaudrateEntry = row;
    COM_ZMCOMConfgSetNewBaudrate(row, code);
}

void CLinkHost::OnTimer(UINT_PTR nIDEvent) {
    KillTimer(nIDEvent);
    OnLinkTimer(nIDEvent);
}

bool CLinkHost::OnLinkTimer(UINT_PTR nIDEvent) {
    const CLinkServices& services = COM_GetServices();
    switch (nIDEvent) {
        case linktimer::FRAME_END_PORT_SEARCH:
            if (services.pFrame) services.pFrame->BeginWaitCursorOnce();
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
            COM_ShowNotAllSensorsReady();
            return true;
        case linktimer::FRAME_BAUD_CLOSE_PORT:
            m_strReceiveCOM.clear();
            if (m_pPort) m_pPort->Close(false);
            SetTimer(linktimer::FRAME_BAUD_SEARCH, 100);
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
        case linktimer::FRAME_SW_CONFIG_WRITE:
            if (services.pFrame) services.pFrame->PrepareSoftwareConfigBlock(m_nCurrentSensor);
            COM_ZMCOMConfgSetSoftwareConfigBlock(m_nCurrentSensor, ZM_CNFG_SW_CONFIG_EXPSTN_CONFIGS);
            return true;
        case linktimer::FRAME_SERIAL_NUMBER_WRITE:
            COM_WritePendingSerialNumbers();
            return true;
        case linktimer::FRAME_SW_CONFIG_RETRY:
            if (services.pMeasurePane && services.pMeasurePane->RunState().bRunning) {
                SetTimer(linktimer::FRAME_SW_CONFIG_RETRY, linktimer::SW_CONFIG_RETRY_MS);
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
