// What the user does with the rows of the connection pane's port list: a row's sensor connected or
// let go, a multi-sensor interface's group chosen, another sensor on a row's bus taken, and frames
// sent by hand from the diagnosis pane.
#include <algorithm>
#include <array>

#include "ports/PortManGui.h"
#include "sensorlink/ComPort.h"
#include "sensorlink/LinkTimers.h"

namespace {

constexpr int TEXT_ACTIVE = 125;
constexpr int COLUMN_STATE = 6;

}  // namespace

std::string CComPort::CurrentPortName() const {
    return m_pPort ? m_pPort->GetStatusText() : std::string();
}

bool CComPort::IsGroupActive(int group) const {
    return group >= 0 && group < SENSORS && m_anGroupOfSensor[static_cast<std::size_t>(group)] == 1;
}

bool CComPort::COM_ActivateRow(int row, const std::string& portName, bool newPortMan) {
    if (row < 0 || row >= PORT_ENTRIES) return false;
    if (newPortMan || !m_pPort) COM_CreatePortMan(m_pFrameWnd ? m_pFrameWnd->GetSafeHwnd() : nullptr);
    m_bConfigDone = false;
    if (m_services.pMeasurePane) m_services.pMeasurePane->DisconnectSensor();
    m_nActivationSlot = 0;
    m_nCountActivePorts = 1;
    m_nSensorsInUse = 1;
    m_nCurrentSensor = 0;
    // The row's sensor is a new one for the activation: its configuration is read, not taken from
    // the sensor that was connected before a search.
    m_strPortBeforeSearch.clear();
    COM_FillPortListTexts(-1, portName, 1);
    PORTENTRY& entry = m_aPortEntry[static_cast<std::size_t>(row)];
    const int state = COM_ActivateSelectedPort(0, portName, row, PORT_STATE_AVAILABLE);
    if (state == PORT_STATE_ACTIVE) return true;
    // The port did not open (taken by another program, or gone): its row says so.
    entry.nState = state;
    m_nCountActivePorts = 0;
    if (m_services.pConnectionPane)
        m_services.pConnectionPane->UpdateRow(COM_MakePortDisplayName(entry.strName), row, entry.nState,
                                              entry.sSensor.sStatorHeader.nSerialNumber);
    return false;
}

void CComPort::COM_ReleaseRow(const std::string& portName) {
    COM_ClosePort();
    m_strActivePort = m_strPortStatus;
    COM_FillPortListTexts(-1, portName, 0);
    m_nCountActivePorts = 0;
    m_bConfigDone = false;
    if (m_services.pMeasurePane) m_services.pMeasurePane->DisconnectSensor();
    if (m_services.pInfoPane) m_services.pInfoPane->Window().SetTimer(linktimer::INFO_UPDATE_ALL, 10);
}

void CComPort::COM_ReleaseGroup() {
    ILinkConnectionPane* pane = m_services.pConnectionPane;
    const std::string active = LoadText(TEXT_ACTIVE);
    const int ports = std::clamp(m_nCountActivePorts, 0, SENSORS);
    for (int n = 0; n < ports; ++n) {
        if (pane) {
            ILinkPortList& list = pane->PortList();
            for (int r = 0; r < list.GetItemCount(); ++r) {
                if (list.GetItemText(r, COLUMN_STATE) != active) continue;
                COM_FillPortListTexts(r, "?", 2);
                break;
            }
        }
        if (CPortManGui* port = m_pPortOfSensor[static_cast<std::size_t>(n)]) port->Close(false);
    }
    // Slot 0's port manager is the link's own port manager; the others go.
    COM_CloseSensorPorts(1, SENSORS);
    COM_ClosePort();
    m_strActivePort = m_strPortStatus;
    m_nCountActivePorts = 0;
    m_nSensorsInUse = 1;
    m_bConfigDone = false;
    for (int& flag : m_anGroupOfSensor)
        if (flag == 1) flag = -1;
    if (m_services.pMeasurePane) m_services.pMeasurePane->DisconnectSensor();
    if (m_services.pInfoPane) m_services.pInfoPane->Window().SetTimer(linktimer::INFO_UPDATE_ALL, 10);
}

void CComPort::COM_ReleaseActive() {
    if (m_nCountActivePorts >= 2) {
        COM_ReleaseGroup();
        return;
    }
    // The row is found by its port's name. At the end of a connection its port stands closed for
    // a moment, while the ports of an interface are grouped: the name is then the one the row was
    // connected under, or the row would stay "active" and be opened again with the next one.
    const std::string name = IsPortOpen() ? CurrentPortName() : m_strActivePort;
    COM_FillPortListTexts(-1, name, 2);
    COM_ClosePort();
    m_strActivePort = m_strPortStatus;
    m_nCountActivePorts = 0;
    m_bConfigDone = false;
}

void CComPort::COM_BeginGroupActivation(int group) {
    const int g = std::clamp(group, 0, SENSORS - 1);
    m_anGroupOfSensor[static_cast<std::size_t>(g)] = 1;
    m_nCurrentSensor = 0;
    m_nCountActivePorts = 0;
    m_nLastReactivatedEntry = -1;
    m_nLastFoundEntry = -1;
    m_bOpenGroupedRows = false;
    m_bConfigDone = false;
    // The single port manager gives way to the interface's port managers, slot 0's of which becomes
    // the link's own once all are open.
    if (m_pPort) m_pPort->Close(false);
    m_pPort.reset();
    if (m_services.pMeasurePane) m_services.pMeasurePane->DisconnectSensor();
}

bool CComPort::COM_CloseMultiSensorPorts() {
    if (m_nSensorsInUse < 2 || !m_pPort || m_pPort.get() != m_pPortOfSensor[0]) return false;
    DropSlaveSetUp();
    // Slot 0's port manager is the link's own; the others belong to their slots.
    COM_CloseSensorPorts(1, SENSORS);
    m_pPort->Close(false);
    m_pPortOfSensor[0] = nullptr;
    m_apPortOfSensorOwned[0].reset();
    m_pPort.reset();
    m_nCurrentSensor = 0;
    // No port of the interface is open any more until the search has found them again.
    m_nCountActivePorts = 0;
    COM_CreatePortMan(m_pFrameWnd ? m_pFrameWnd->GetSafeHwnd() : nullptr);
    m_bPortManRecreated = true;
    return true;
}

void CComPort::COM_SetMultiportDetectionOff(bool off) {
    m_nMultiportDetectionOff = off ? 1 : 0;
}

bool CComPort::COM_SelectBusAddress(int row, std::uint8_t address) {
    // Only the connected sensor's bus is read on: the stored answer is taken as a new answer there.
    if (row < 0 || row >= PORT_ENTRIES || address > 1 || row != m_nActiveEntry || !IsPortOpen()) return false;
    PORTENTRY& entry = m_aPortEntry[static_cast<std::size_t>(row)];
    if (entry.abyAnswerValid[address] == 0) return false;
    entry.byAddress = address;
    // The other sensor is read as a new connection is: whole, before the last one's end.
    DropPendingConnectionEnd();
    m_strReceiveCOM = entry.aszStatusAnswer[address];
    SetAddress(address, 0xFF);
    m_iZMCOMConfgFlow = ZM_START_INIT;
    ZMCOMConfg_AnalyseStatusLong();
    return true;
}

void CComPort::COM_SetEntryBaudrate(int row, int baud) {
    if (row < 0 || row >= PORT_ENTRIES) return;
    m_aPortEntry[static_cast<std::size_t>(row)].nBaudrate = baud;
}

void CComPort::COM_SetPreviousEntryState(int row, int state) {
    if (row < 0 || row >= PORT_ENTRIES) return;
    m_aPortEntryPrev[static_cast<std::size_t>(row)].nState = state;
}

void CComPort::COM_SetPortEnabling(int entry, int flag) {
    if (entry < 0) {
        for (auto& e : m_aPortEntry) e.nEnabled = flag;
        for (auto& e : m_aPortEntryPrev) e.nEnabled = flag;
        return;
    }
    if (entry >= PORT_ENTRIES) return;
    m_aPortEntry[static_cast<std::size_t>(entry)].nEnabled = flag;
    m_aPortEntryPrev[static_cast<std::size_t>(entry)].nEnabled = flag;
}

bool CComPort::COM_SendDiagnosticFrame(DiagnosticFrame frame) {
    m_strReceiveCOM.clear();
    if (!m_pPort) return false;
    std::string request;
    switch (frame) {
        case DiagnosticFrame::ReadStatusLong:
            ReadStatusLong(&request);
            COM_SetZMCOMConfgFlow(ZM_GET_STATUS_LONG);
            return m_pPort->WriteString(request);
        case DiagnosticFrame::Ack:
            BuildAck(&request, false);
            return m_pPort->WriteString(request);
        case DiagnosticFrame::Nack: {
            std::array<std::uint8_t, 16> buffer{};
            const int length = BuildNack(buffer);
            return length > 0 && m_pPort->Write(buffer.data(), static_cast<DWORD>(length));
        }
        case DiagnosticFrame::RestartSensor:
            RestartSensor(&request);
            return m_pPort->WriteString(request);
    }
    return false;
}
