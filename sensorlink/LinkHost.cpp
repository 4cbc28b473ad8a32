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
    return CMsgWnd::WindowProc(message, wParam, lParam);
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
        default:
            return COM_OnSearchTimer(nIDEvent);
    }
}
