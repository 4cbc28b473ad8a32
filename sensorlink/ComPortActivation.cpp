// After a search: the choice of the port to connect to, its opening, and the display names of the
// connection pane's port list.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/DialogService.h"
#include "ports/PortManGui.h"
#include "sensorlink/ComPort.h"
#include "sensorlink/LinkTimers.h"

namespace {

constexpr std::string_view kMakerUsbShown = "Marvex USB";

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

int CComPort::COM_ActivateSelectedPort(int sensor, const std::string& name, int index, int state) {
    m_nActiveEntry = index;
    if (state == PORT_STATE_NO_ANSWER || state == PORT_STATE_NOT_SUPPORTED || state == PORT_STATE_FLOODING)
        return state;
    if (index < 0 || index >= PORT_ENTRIES || !m_pPort) return PORT_STATE_NO_ANSWER;
    const PORTENTRY& entry = m_aPortEntry[index];
    COM_TakeKnownBaudrate(entry.nBaudrate, &m_nBaudrate);
    SetAddress(entry.byAddress, 0xFF);
    m_pPort->m_dcb.BaudRate = static_cast<DWORD>(m_nBaudrate);
    m_pPort->m_dcb.ByteSize = 8;
    m_pPort->m_dcb.Parity = NOPARITY;
    m_pPort->m_dcb.StopBits = ONESTOPBIT;
    if (!m_pPort->Open(name, nullptr, 256)) return PORT_STATE_NO_ANSWER;
    DropPendingConnectionEnd();  // a new connection, read whole
    m_strActivePort = name;
    const int slot = std::clamp(sensor, 0, SENSORS - 1);
    const bool connectedBefore =
        m_strActivePort == m_strPortBeforeSearch && m_nReselectEntry >= 0 && m_nReselectEntry < PORT_ENTRIES;
    const bool ofInterfaceInUse = !connectedBefore && IsSensorOfInterfaceInUse(index);
    // The master of the interface in use, found alone (its slaves fell silent or went): it is a
    // sensor of its own now, as a slave left alone is.
    const bool leftAlone = connectedBefore && m_nSensorsFound < 2 && m_nCountActivePorts >= 2;
    const bool connectedAlone = ofInterfaceInUse || leftAlone;
    if (connectedBefore || ofInterfaceInUse) {
        // The sensor that was connected before the search is still there, or another sensor of the
        // interface that was: its record stands, as the search has just read it whole. The latter,
        // and a master found alone, are new to the panes as sensors of their own: each is connected
        // alone, and the link rests, before they hear of it, so that they offer what it can do (the
        // grouping of the interface's ports, should the search have found more of them, decides
        // anew).
        if (connectedAlone) {
            m_nCountActivePorts = 1;
            m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
        }
        COM_CopySensorRecord(m_aSensor[slot],
                             m_aPortEntry[connectedBefore ? m_nReselectEntry : index].sSensor);
        if (m_services.pDisplays) m_services.pDisplays->UpdateChannelTables(slot, 1, &m_aSensor[slot]);
        if (m_services.pMeasurePane) m_services.pMeasurePane->OnSensorConnected(0);
        // The measurement settings were laid out without a sensor when it was let go: they are
        // laid out for it again, as after any connection. (An interface's sensors are laid out
        // once the last of them is back.)
        if (m_services.pMeasureSettings && m_nCountActivePorts <= 1)
            m_services.pMeasureSettings->Window().SetTimer(linktimer::SETTINGS_REFRESH, 20);
        // Nothing is read from it: the link rests, rather than staying in the search's check of
        // its last candidate, whose answers would be taken for a search's.
        m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
        // Its connection ends as a read one's does: alone, or with the grouping of the interface's
        // ports when the search found more of them.
        if (connectedAlone) ZMCOMConfg_ScheduleConnectionEnd();
        // Taken back as it was, it has no end of its own: the displays' reading that the search
        // kept from going out beside its probe is asked for now, by the pane's refresh.
        if (!connectedAlone && std::exchange(m_bPaneReadingDropped, false))
            ArmPaneTimer(linktimer::PANE_SENSORS_CHANGED, 120);
    } else {
        COM_BeginInit();
    }
    m_nCurrentSensor = 0;
    m_strLastActivatedPort = entry.strName;
    m_nLastActivatedSerial = entry.sSensor.sStatorHeader.nSerialNumber;
    return PORT_STATE_ACTIVE;
}

void CComPort::COM_ReselectPort(int sensor, int mode) {
    if (mode != 3) {
        if (!m_bFirstSearch) COM_SearchPorts(0);
        return;
    }
    COM_SavePortList();
    if (m_bFirstSearch) {
        // No sensor has been found yet: nothing is re-selected, but an Update of the connection
        // pane that ran this search is over, and its buttons come back.
        if (m_services.pConnectionPane) m_services.pConnectionPane->OnPortListUpdated();
        ReportFloodingPortLater();
        return;
    }
    if (m_iZMCOMConfgFlow == ZM_START_INIT) return;
    int row = -1;
    if (m_services.pFrame) {
        const int choice = ChooseReselectCase(row);
        const bool activate =
            choice == 1 || choice == 2 || choice == 10 ||
            (choice == 4 && (!COM_IsLastUsedPortMissing() || IsLastActivatedSensorBack(row)));
        if (activate && row >= 0 && row < PORT_ENTRIES) {
            m_nReselectEntry = row;
            PORTENTRY& entry = m_aPortEntry[row];
            entry.nState = COM_ActivateSelectedPort(sensor, entry.strName, row, entry.nState);
        } else if (choice == 6) {
            m_nCountActivePorts = 0;
            if (m_services.pInfoPane) m_services.pInfoPane->Window().SetTimer(linktimer::INFO_UPDATE_ALL, 10);
            m_services.pFrame->EndWaitCursorOnce();
        } else if (choice == 7) {
            m_services.pFrame->EndWaitCursorOnce();
        } else if (choice == 8) {
            ZMCOMConfg_ScheduleConnectionEnd();
        }
        RebuildPortListRows(sensor, row);
    }
    if (m_services.pConnectionPane) m_services.pConnectionPane->OnPortListUpdated();
    ReportFloodingPortLater();
    const bool portOpen = m_pPort && m_pPort->GetStatusText() != m_strPortStatus;
    // While the sensors are to be used one by one, the ports of an interface are not grouped.
    if (m_nSensorsFound > 1 && m_nMultiportDetectionOff == 0 && m_iSeparateSensors == 0 &&
        (m_bUpdateRequested || (m_bPortManRecreated && (portOpen || COM_HasMultiSensorEntry()))))
        ArmFrameTimer(linktimer::FRAME_END_PORT_SEARCH, 20);
    m_bUpdateRequested = false;
    m_bPortManRecreated = false;
}

void CComPort::COM_ReleaseInterfacePorts() {
    if (m_nCountActivePorts < 2) return;
    DropSlaveSetUp();
    COM_CloseSensorPorts(1, std::min(m_nCountActivePorts, SENSORS));
    m_nCountActivePorts = 0;
}

void CComPort::COM_CloseSensorPorts(int first, int end) {
    for (int n = std::max(first, 0); n < std::min(end, SENSORS); ++n) {
        const auto i = static_cast<std::size_t>(n);
        CPortManGui* port = m_pPortOfSensor[i];
        if (!port || port == m_pPort.get()) continue;
        port->Close(false);
        if (m_apPortOfSensorOwned[i].get() == port) m_apPortOfSensorOwned[i].reset();
        m_pPortOfSensor[i] = nullptr;
    }
}

// A slave of the interface that was in use when the search began (the displays are still laid out
// for its sensors), chosen by the re-selection: the search found the interface without its master
// (fallen silent or pulled out), or found a slave's port before the master's. Reading it anew gains
// nothing over the record the search has just read, and the read's waits would run while the user
// reads why the run broke off: a slave answering them late on a busy computer would be let go as not
// stable, a second message for the one loss, and the interface left neither connected nor free.
bool CComPort::IsSensorOfInterfaceInUse(int row) const {
    if (m_nSensorsInUse < 2 || row < 0 || row >= PORT_ENTRIES) return false;
    const PORTENTRY& entry = m_aPortEntry[row];
    const SENSORRECORD& record = entry.sSensor;
    return entry.nState == PORT_STATE_AVAILABLE && record.sStatorHeader.bySensorIndex > 1 &&
           record.sStatorHeader.nSerialNumber == m_nLastActivatedSerial &&
           COM_CheckDeviceVersion(record.byStatorId, record.byStatorRev, record.bOem);
}

// The sensor last activated has gone from its port and was found by this search on another: a USB
// sensor unplugged and plugged in again may come back under a new port name while its old one is
// still taken. It is the same sensor (its serial number), so it is connected again on its new port.
bool CComPort::IsLastActivatedSensorBack(int row) const {
    if (m_strLastActivatedPort.empty() || row < 0 || row >= PORT_ENTRIES) return false;
    const PORTENTRY& entry = m_aPortEntry[row];
    return entry.nState == PORT_STATE_AVAILABLE && entry.strName != m_strLastActivatedPort &&
           entry.sSensor.sStatorHeader.nSerialNumber == m_nLastActivatedSerial;
}

bool CComPort::COM_ConnectAfterSearch() {
    m_nCurrentSensor = 0;
    m_nLastReactivatedEntry = -1;
    m_bOpenGroupedRows = false;
    m_anGroupOfSensor.fill(-1);
    ILinkDiagnosisPane* diagnosis = m_services.pDiagnosisPane;
    if (diagnosis && diagnosis->HasMultiportGroups()) return ConnectGroupsAfterSearch(*diagnosis);
    if (COM_IsLastUsedPortMissing()) {
        m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
        if (m_services.pFrame) m_services.pFrame->EndWaitCursorOnce();
        return true;
    }
    // One sensor is connected: one interface's sensor without its master among them, too.
    m_nCountActivePorts = 1;
    m_nSensorsInUse = 1;
    COM_ReopenPorts(m_pFrameWnd ? m_pFrameWnd->GetSafeHwnd() : nullptr);
    ArmFrameTimer(linktimer::FRAME_CONNECTION_END, 20);
    if (m_services.pFrame) m_services.pFrame->BeginWaitCursorOnce();
    return true;
}

// The search found ports that belong to a multi-sensor device: its ports are opened one by one,
// unless the chosen port stands alone.
bool CComPort::ConnectGroupsAfterSearch(ILinkDiagnosisPane& diagnosis) {
    const int groups = std::clamp(diagnosis.MultiportGroupCount(), 0, SENSORS);
    for (int n = 0; n < groups; ++n) m_anGroupOfSensor[static_cast<std::size_t>(n)] = 1;
    if (m_services.pConnectionPane) m_services.pConnectionPane->ShowMultiportAssignment(-1, 0);
    ILinkFrame* frame = m_services.pFrame;
    if (COM_IsLastUsedPortMissing()) {
        m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
        if (frame) frame->EndWaitCursorOnce();
        return true;
    }
    if (m_nReselectEntry > -1) {
        if (diagnosis.IsPortGrouped(m_nReselectEntry)) {
            // Only the chosen port shows "active"; the rest of its interface shows "available" and
            // would otherwise be passed over, leaving one sensor of the interface connected.
            m_bOpenGroupedRows = true;
            m_nCountActivePorts = 0;
            ArmFrameTimer(linktimer::FRAME_REACTIVATE_4XS, 50);
        } else {
            m_nCountActivePorts = 1;
            m_nSensorsInUse = 1;
            COM_ReopenPorts(m_pFrameWnd ? m_pFrameWnd->GetSafeHwnd() : nullptr);
            ArmFrameTimer(linktimer::FRAME_CONNECTION_END, 20);
        }
    } else if (CountFoundSensors() <= SENSORS) {
        m_nCountActivePorts = 0;
        m_nReselectEntry = m_nLastFoundEntry;
        // Marks that the available rows, not only the active one, are to be opened.
        m_nLastFoundEntry += 256;
        ArmFrameTimer(linktimer::FRAME_REACTIVATE_4XS, 50);
    }
    if (frame) frame->BeginWaitCursorOnce();
    return true;
}

int CComPort::CountFoundSensors() const {
    return static_cast<int>(std::count_if(m_aPortEntry.begin(), m_aPortEntry.end(), [](const PORTENTRY& e) {
        return e.nState == PORT_STATE_AVAILABLE || e.nState == PORT_STATE_ACTIVE;
    }));
}

void CComPort::COM_ReopenPorts(HWND window) {
    m_pPortOfSensor[0] = nullptr;
    ILinkConnectionPane* pane = m_services.pConnectionPane;
    if (!pane) return;
    const std::string active = LoadText(125);
    const std::string available = LoadText(126);
    const int count = std::clamp(m_nPortCount, 0, PORT_ENTRIES);
    for (int i = 0; i < count; ++i) {
        PORTENTRY& entry = m_aPortEntry[i];
        const std::string state = pane->PortList().GetItemText(i, 6);
        if (state == available) {
            entry.nState = PORT_STATE_AVAILABLE;
            continue;
        }
        if (state != active) continue;
        m_pPort = std::make_unique<CPortManGui>(window, kPortEventMessage, kPortDataMessage, true, false);
        m_pPort->Close(false);
        m_pPort->m_dcb.BaudRate = static_cast<DWORD>(entry.nBaudrate);
        m_pPort->m_dcb.ByteSize = 8;
        m_pPort->m_dcb.Parity = NOPARITY;
        m_pPort->m_dcb.StopBits = ONESTOPBIT;
        m_pPort->SetFlowControl(FLOW_NONE);
        if (!m_pPort->Open(entry.strName, nullptr, 256)) {
            // Not shown as active when it did not open.
            entry.nState = PORT_STATE_NO_ANSWER;
            pane->UpdateRow(COM_MakePortDisplayName(entry.strName), i, entry.nState,
                            entry.sSensor.sStatorHeader.nSerialNumber);
            continue;
        }
        entry.nState = PORT_STATE_ACTIVE;
        COM_CopySensorRecord(m_aSensor[0], entry.sSensor);
        const int slot = std::clamp(m_nCurrentSensor, 0, SENSORS - 1);
        if (m_services.pDisplays) m_services.pDisplays->UpdateChannelTables(slot, 1, &m_aSensor[slot]);
        COM_CalcScaleFactors(slot);
        if (m_services.pMeasurePane) m_services.pMeasurePane->OnSensorConnected(0);
    }
}

// The case of the re-selection and the entry it names (-1 for none).
int CComPort::ChooseReselectCase(int& row) {
    const int count = std::clamp(m_nPortCount, 0, PORT_ENTRIES);
    auto firstAvailable = [&] {
        for (int i = 0; i < count; ++i)
            if (m_aPortEntry[i].nState == PORT_STATE_AVAILABLE) return i;
        return -1;
    };
    bool oneSerial = true;
    std::optional<std::uint32_t> serial;
    for (int i = 0; i < count; ++i) {
        if (m_aPortEntry[i].nState != PORT_STATE_AVAILABLE) continue;
        const std::uint32_t s = m_aPortEntry[i].sSensor.sStatorHeader.nSerialNumber;
        if (serial && *serial != s) oneSerial = false;
        serial = s;
    }
    if (m_nSensorsFound == 1 || oneSerial) {
        row = firstAvailable();
        return 4;
    }
    // Among several sensors, the one last connected has gone from its port and is back under
    // another (USB sensors unplugged and plugged in again): that one is connected again.
    if (COM_IsLastUsedPortMissing()) {
        for (int i = 0; i < count; ++i) {
            if (IsLastActivatedSensorBack(i)) {
                row = i;
                return 1;
            }
        }
    }
    const bool activeSet = !m_strActivePort.empty() && m_strActivePort != m_strPortStatus;
    if (m_strLastUsedComPort.empty() && !activeSet) {
        if (m_nSensorsFound < 1) return 0;
        row = firstAvailable();
        return 10;
    }
    if (activeSet) {
        if (!m_strPortBeforeSearch.empty() && m_strPortBeforeSearch != m_strPortStatus) {
            row = m_nEntryBeforeSearch;
            return 2;
        }
        for (int i = 0; i < PORT_ENTRIES; ++i) {
            if (m_aPortEntry[i].strName.empty()) {
                m_strActivePort = m_strPortStatus;  // the active port has gone
                return 6;
            }
            if (m_aPortEntry[i].strName == m_strActivePort) {
                row = i;
                return 2;
            }
        }
        return 0;
    }
    if (m_strLastUsedComPort != m_strPortStatus) {
        for (int i = 0; i < PORT_ENTRIES; ++i) {
            const PORTENTRY& entry = m_aPortEntry[i];
            if (entry.strName.empty()) {
                // The remembered port is not there (the sensors plugged in now are others, or an
                // interface used last time has gone): one of them is connected, as at a first
                // start with no port remembered.
                m_strActivePort = m_strPortStatus;
                m_strLastUsedComPort = m_strPortStatus;
                row = firstAvailable();
                return row >= 0 ? 10 : 7;
            }
            if (entry.strName == m_strLastUsedComPort && entry.nState == PORT_STATE_AVAILABLE) {
                row = i;
                return 1;
            }
        }
        return 0;
    }
    return 8;
}

void CComPort::RebuildPortListRows(int sensor, int row) {
    const int slot = std::clamp(sensor, 0, SENSORS - 1);
    int last = -1;
    if (ILinkConnectionPane* pane = m_services.pConnectionPane) {
        ILinkPortList& list = pane->PortList();
        list.SetRedraw(false);
        list.DeleteAllItems();
        for (int i = 0; i < PORT_ENTRIES && !m_aPortEntry[i].strName.empty(); ++i) {
            const PORTENTRY& entry = m_aPortEntry[i];
            pane->UpdateRow(COM_MakePortDisplayName(entry.strName), i, entry.nState,
                            entry.sSensor.sStatorHeader.nSerialNumber);
            last = i;
        }
        list.SetRedraw(true);
    }
    const int from = row >= 0 && row < PORT_ENTRIES ? row : last;
    if (from >= 0) m_aSensor[slot].byStatorId = m_aPortEntry[from].sSensor.byStatorId;
    const bool portClosed = !m_pPort || m_pPort->GetStatusText() == m_strPortStatus;
    if (portClosed && m_nSensorsFound <= 1 && m_services.pMeasurePane)
        m_services.pMeasurePane->DisconnectSensor();
    // A port that arrived while this search ran is not in its list: its arrival stays pending, so
    // that the device change's follow-up searches again and finds it.
    if (m_bArrivalListedBySearch) m_bPortDeviceArrived = false;
    m_bArrivalListedBySearch = false;
}

std::string CComPort::COM_MakePortDisplayName(std::string_view name) {
    const auto blank = name.find(' ');
    const std::string port = blank == std::string_view::npos ? std::string() : Trimmed(name.substr(0, blank));
    std::string description = Trimmed(blank == std::string_view::npos ? name : name.substr(blank + 1));
    if (Lower(description).find(m_strMakerUsbPortLower) != std::string::npos) {
        // Several such interfaces may be listed: each port keeps its own description.
        m_strMakerUsbPort = description;
        m_mapMakerUsbPort[port] = description;
        description = kMakerUsbShown;
    }
    return port + "   [" + description + "]";
}

std::string CComPort::COM_SplitPortDisplayName(std::string_view displayName) const {
    std::string text;
    for (char c : displayName)
        if (c != '[' && c != ']') text.push_back(c);
    const auto blank = text.find(' ');
    const std::string port =
        blank == std::string::npos ? text : Trimmed(std::string_view(text).substr(0, blank));
    std::string description =
        blank == std::string::npos ? std::string() : Trimmed(std::string_view(text).substr(blank + 1));
    if (description == kMakerUsbShown) {
        const auto known = m_mapMakerUsbPort.find(port);
        description = known != m_mapMakerUsbPort.end() ? known->second : m_strMakerUsbPort;
    }
    return port + "   " + description;
}

namespace {

constexpr const char* kReactivateNoPortText =
    "COM_ReactivateInMode4xS( int nSensor, HWND hWnd )  ++++++   m_pPort == NULL";
constexpr const char* kOnlyOneSensorText =
    "TRQ has detected a device IF-USB3. Activation was only successful with one sensor. Try to fix this "
    "error condition. There are some possibilities to do it:\n\n  - the 'update' in the dialogue sensor "
    "connection\n  - the restarting the application\n  - unplugging and reinserting the USB cable\n  - "
    "switching the device off and on again.";
constexpr const char* kOnlyOneSensorTextGerman =
    "TRQ hat ein IF-USB3 erkannt. Die Aktivierung war aber dabei nur mit einem Sensor erfolgreich. Versuchen "
    "Sie diesen Fehlerzustand zu beheben. Die vorhandenen Möglichkeiten dafür sind:\n\n  - die "
    "'Aktualisierung' im Dialog Sensor Verbindung\n  - der neue Start der Anwendung\n  - das Aus- und wieder "
    "Einstecken des Steckers des Gerätes\n  - das Aus- und wieder Einschalten des Gerätes.";

}  // namespace

// The rows in the order their ports take the slots: an interface's ports in the order its sensors
// report (their index on the interface), whatever the ports are called, so that its master, index 1,
// takes slot 0, from which the link speaks to the interface, and each slave a slave's slot. The
// rows of the interface chosen come first; other interfaces' rows, and sensors of no interface,
// follow in the order their serial numbers first appear in the table.
std::vector<int> CComPort::ReactivationOrder(int count) const {
    struct Key {
        int serialRank;
        int index;
        int row;
    };
    const bool chosen = m_nReselectEntry >= 0 && m_nReselectEntry < count;
    const std::uint32_t chosenSerial =
        chosen ? m_aPortEntry[m_nReselectEntry].sSensor.sStatorHeader.nSerialNumber : 0;
    std::vector<std::uint32_t> serials;
    std::vector<Key> keys;
    for (int i = 0; i < count; ++i) {
        const SENSORRECORD& sensor = m_aPortEntry[i].sSensor;
        const std::uint32_t serial = sensor.sStatorHeader.nSerialNumber;
        auto seen = std::find(serials.begin(), serials.end(), serial);
        if (seen == serials.end()) seen = serials.insert(serials.end(), serial);
        const int rank = chosen && serial == chosenSerial ? -1 : static_cast<int>(seen - serials.begin());
        const int index = sensor.sStatorHeader.bySensorIndex;
        keys.push_back({rank, index >= 1 && index <= SENSORS ? index : 255, i});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        return a.serialRank != b.serialRank ? a.serialRank < b.serialRank : a.index < b.index;
    });
    std::vector<int> rows;
    for (const Key& k : keys) rows.push_back(k.row);
    return rows;
}

void CComPort::COM_ReactivateInMode4xS(int nSensor, HWND window) {
    ILinkConnectionPane* pane = m_services.pConnectionPane;
    const int slot = m_nCountActivePorts;
    if (m_nLastReactivatedEntry < 0) {
        // A new opening of the interface's ports.
        m_abReactivatedRow.fill(false);
        m_anSlotEntry.fill(-1);
        m_bRowRecordUnread = false;
    }
    if (pane && slot >= 0 && slot < SENSORS && nSensor >= 0 && nSensor < SENSORS) {
        const std::string active = LoadText(125);
        const std::string available = LoadText(126);
        ILinkDiagnosisPane* diagnosis = m_services.pDiagnosisPane;
        const int count = std::clamp(m_nPortCount, 0, PORT_ENTRIES);
        for (int i : ReactivationOrder(count)) {
            if (m_abReactivatedRow[static_cast<std::size_t>(i)]) continue;
            PORTENTRY& entry = m_aPortEntry[i];
            const std::string state = pane->PortList().GetItemText(i, 6);
            const bool takeAvailable =
                m_nLastFoundEntry > 255 || (m_bOpenGroupedRows && diagnosis && diagnosis->IsPortGrouped(i));
            if (state == available && !takeAvailable) {
                entry.nState = PORT_STATE_AVAILABLE;
                continue;
            }
            if (state != active && state != available) continue;
            // A row that is not connected is not shown as active; the next row takes the slot.
            const auto passOver = [&] {
                entry.nState = PORT_STATE_NO_ANSWER;
                pane->UpdateRow(COM_MakePortDisplayName(entry.strName), i, entry.nState,
                                entry.sSensor.sStatorHeader.nSerialNumber);
                m_nLastReactivatedEntry = i;
                m_abReactivatedRow[static_cast<std::size_t>(i)] = true;
            };
            // The search did not read this port's sensor whole (its answers came too late on a busy
            // computer, or stopped): an empty record is no sensor of the interface, and would be
            // taken for an unsupported one. Update reads it again.
            const SENSORRECORD& record = entry.sSensor;
            if (!COM_CheckDeviceVersion(record.byStatorId, record.byStatorRev, record.bOem)) {
                passOver();
                m_bRowRecordUnread = true;
                continue;
            }
            auto port = std::make_unique<CPortManGui>(window, MultiPortEventMessage(slot),
                                                      MultiPortDataMessage(slot), true, false);
            if (takeAvailable) pane->PortList().SetItemText(i, 6, active);
            port->Close(false);
            port->m_dcb.BaudRate = static_cast<DWORD>(entry.nBaudrate);
            port->m_dcb.ByteSize = 8;
            port->m_dcb.Parity = NOPARITY;
            port->m_dcb.StopBits = ONESTOPBIT;
            port->SetFlowControl(FLOW_NONE);
            if (!port->Open(entry.strName, nullptr, 256)) {
                passOver();
                continue;
            }
            m_pPortOfSensor[slot] = port.get();
            m_apPortOfSensorOwned[static_cast<std::size_t>(slot)] = std::move(port);
            m_abReactivatedRow[static_cast<std::size_t>(i)] = true;
            m_anSlotEntry[static_cast<std::size_t>(slot)] = i;
            entry.nState = PORT_STATE_ACTIVE;
            COM_CopySensorRecord(m_aSensor[nSensor], entry.sSensor);
            if (m_services.pDisplays)
                m_services.pDisplays->UpdateChannelTables(nSensor, 1, &m_aSensor[nSensor]);
            if (m_services.pMeasurePane) m_services.pMeasurePane->OnSensorConnected(0);
            m_nLastReactivatedEntry = i;
            m_nCountActivePorts = slot + 1;
            if (slot == 0) {
                m_strActivePort = entry.strName;
                m_nActiveEntry = i;
                m_nBaudrateMulti = entry.nBaudrate;
            } else {
                m_nBaudrateMulti = std::min(m_nBaudrateMulti, entry.nBaudrate);
            }
            break;
        }
    }
    if (!m_pPort && !m_apPortOfSensorOwned[0]) AfxMessageBox(kReactivateNoPortText, MB_OK);
}

std::string CComPort::UnreadInterfaceSensorText() const {
    std::string text = LoadText(987);
    if (const auto at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, std::to_string(m_nCountActivePorts));
    return text;
}

// As the connection pane's Update does. A run started meanwhile is not broken off: the user is
// told instead.
void CComPort::SearchAgainForUnreadRow() {
    if (m_services.pMeasurePane && m_services.pMeasurePane->RunState().bRunning) {
        m_bSearchedAgainForUnreadRow = false;
        AfxMessageBox(UnreadInterfaceSensorText(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_bUpdateRequested = true;
    COM_ReleaseInterfacePorts();
    m_bUnreadRowSearchStarting = true;
    COM_SearchPorts(0);
}

bool CComPort::COM_ReactivateStep() {
    // A message shown while a port is opened (the measuring pane's, for the sensor it is told of)
    // runs the window's timers: the next port waits until this one has its slot, or it would take
    // the same slot and replace it.
    if (m_bReactivationStepRunning) {
        ArmFrameTimer(linktimer::FRAME_REACTIVATE_4XS, linktimer::REACTIVATE_4XS_STEP_MS);
        return true;
    }
    m_bReactivationStepRunning = true;
    const bool more = m_nCurrentSensor + 1 < SENSORS;
    if (more) ArmFrameTimer(linktimer::FRAME_REACTIVATE_4XS, linktimer::REACTIVATE_4XS_STEP_MS);
    m_iZMCOMConfgFlow = ZMX_REACTIVATE_SENSORS;
    COM_ReactivateInMode4xS(m_nCurrentSensor, m_pFrameWnd ? m_pFrameWnd->GetSafeHwnd() : nullptr);
    ++m_nCurrentSensor;
    m_bReactivationStepRunning = false;
    if (!more) FinishReactivation();
    return more;
}

// Every slot has had its turn: slot 0's port becomes the link's port, and the sensors are put on
// their display channels.
void CComPort::FinishReactivation() {
    if (m_apPortOfSensorOwned[0]) m_pPort = std::move(m_apPortOfSensorOwned[0]);
    m_pPortOfSensor[0] = m_pPort.get();
    m_nLastFoundEntry = -1;
    m_bOpenGroupedRows = false;
    m_nSensorsInUse = m_nCountActivePorts;
    ILinkFrame* frame = m_services.pFrame;
    if (m_nCountActivePorts > 1) {
        COM_BuildSensorIndexMap();
        for (int n = 0; n < std::min(m_nCountActivePorts, SENSORS); ++n) COM_CalcScaleFactors(n);
        if (frame) frame->SetViewBarTitles();
        if (m_services.pMeasureSettings)
            m_services.pMeasureSettings->Window().SetTimer(linktimer::SETTINGS_REFRESH, 20);
        ArmPaneTimer(linktimer::PANE_SENSORS_CHANGED, 120);
        if (m_services.pInfoPane) m_services.pInfoPane->Window().SetTimer(linktimer::INFO_UPDATE_ALL, 220);
    }
    m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
    SetAddress(1, 0xFF);
    // A sensor of the interface that the search could not read whole (its answers came too late on
    // a busy computer) is read by one more search, without the user's help; only when that one does
    // not read it either is the user told, once.
    const bool unread = std::exchange(m_bRowRecordUnread, false);
    const bool searchAgain = unread && !m_bSearchedAgainForUnreadRow;
    m_bSearchedAgainForUnreadRow = searchAgain;
    // Still unread after the second search: the box says how many of the interface's sensors are
    // connected and how to connect the rest, also when only one is, rather than that activation
    // succeeded with one sensor only, which does not say why.
    if (searchAgain)
        ArmFrameTimer(linktimer::FRAME_SEARCH_UNREAD_ROW, linktimer::SEARCH_UNREAD_ROW_MS);
    else if (unread)
        AfxMessageBox(UnreadInterfaceSensorText(), MB_OK | MB_ICONEXCLAMATION);
    else if (m_nCountActivePorts <= 1)
        AfxMessageBox(LanguageOffset() == 0 ? kOnlyOneSensorTextGerman : kOnlyOneSensorText, MB_OK);
    if (!frame) return;
    if (m_nCountActivePorts < SENSORS)
        frame->EndWaitCursorOnce();
    else
        frame->BeginWaitCursorOnce();
}
