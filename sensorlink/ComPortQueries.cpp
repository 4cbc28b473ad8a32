// The link's answers to the windows above it (ISensorLink's queries) and the small commands that
// are no sequence of their own.
#include <algorithm>
#include <cctype>

#include "ports/PortManGui.h"
#include "sensorlink/ComPort.h"

namespace {

// Clamps a sensor number into 0..SENSORS-1, so an out-of-range number reads an end slot instead of
// past the array: -3 gives slot 0, SENSORS+2 gives the last slot.
std::size_t Slot(int sensor) {
    return static_cast<std::size_t>(std::clamp(sensor, 0, ISensorLink::SENSORS - 1));
}

// Clamps a row number into the port table the same way: a negative row gives row 0.
std::size_t Row(int entry) {
    return static_cast<std::size_t>(std::clamp(entry, 0, ISensorLink::PORT_ENTRIES - 1));
}

std::string Lower(std::string text) {
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

const SENSORRECORD& CComPort::Sensor(int sensor) const {
    return m_aSensor[Slot(sensor)];
}

const TalSendBlockEntry& CComPort::BlockEntry(int entry) const {
    // The number is clamped before the cast, so only a valid block entry is ever looked up.
    return GetBlockEntry(static_cast<CTalvik_Send::BlockEntry>(std::clamp(entry, 0, BLOCK_COUNT - 1)));
}

const CalibChannelRecord& CComPort::CalibRecord(int channel) const {
    return m_sCalib[Slot(channel)];
}

void CComPort::COM_SetCalibRecord(int channel, const CalibChannelRecord& record) {
    m_sCalib[Slot(channel)] = record;
}

const PORTENTRY& CComPort::PortEntry(int entry) const {
    return m_aPortEntry[Row(entry)];
}

const PORTENTRY& CComPort::PreviousPortEntry(int entry) const {
    return m_aPortEntryPrev[Row(entry)];
}

int CComPort::GroupOfSensor(int sensor) const {
    return m_anGroupOfSensor[Slot(sensor)];
}

bool CComPort::IsPortOpen() const {
    return m_pPort && m_pPort->GetPortState() == PMS_OPEN;
}

void CComPort::COM_EndRunStream() {
    m_bGapPending = false;
    m_bStreaming = false;
}

void CComPort::COM_ClosePort() {
    if (m_pPort) m_pPort->Close(false);
}

void CComPort::COM_MarkPortNotAvailable(int entry) {
    // Unlike the clamping readers, this ignores an out-of-range row instead of changing an end
    // row.
    if (entry < 0 || entry >= PORT_ENTRIES) return;
    m_aPortEntry[static_cast<std::size_t>(entry)].nState = PORT_STATE_NOT_AVAILABLE;
}

void CComPort::COM_SetSoftwareConfig(int sensor, const StatorSoftwareConfigContent& config) {
    m_aSensor[Slot(sensor)].sStatorSoftwareConfig = config;
}

void CComPort::COM_SetSavedPorts(const std::vector<std::pair<std::string, int>>& ports) {
    // Copies only as many rows as both hold; rows beyond the saved list keep their old names.
    for (std::size_t i = 0; i < m_aPortEntry.size() && i < ports.size(); ++i) {
        m_aPortEntry[i].strSavedName = ports[i].first;
        m_aPortEntry[i].nSavedEnabled = ports[i].second;
    }
}

// --- What the frame, as the host, hands over --------------------------------------------------------

void CComPort::COM_BeginGroupReactivation() {
    m_nCountActivePorts = 0;
    // The entry to reselect is kept before m_nLastFoundEntry is moved on by 256.
    m_nReselectEntry = m_nLastFoundEntry;
    m_nLastFoundEntry += 256;
}

void CComPort::COM_NoteDeviceArrival(bool portArrived) {
    if (portArrived)
        m_bPortDeviceArrived = true;
    else
        m_bSearchDelayed = true;
}

void CComPort::COM_ClosePortsOnNodesChanged(HWND window) {
    if (m_pPort) {
        const std::string status = Lower(m_pPort->GetStatusText());
        // The status is compared in lower case, so the stored status and maker text must be lower
        // case too.
        if (status == m_strPortStatus ||
            (!m_strMakerUsbPortLower.empty() && status.find(m_strMakerUsbPortLower) != std::string::npos) ||
            m_strPortStatus == m_strActivePort)
            m_pPort->Close(false);
    }
    // A port still open after the status checks is closed as well.
    if (m_pPort && m_pPort->GetPortState() == PMS_OPEN) {
        m_pPort->Close(false);
        // When it was the master's port, the other slots' ports close too, and slot 0 is cleared
        // before a new port manager is made.
        if (m_pPort.get() == m_pPortOfSensor[0]) {
            COM_CloseSensorPorts(1, SENSORS);
            m_pPortOfSensor[0] = nullptr;
            COM_CreatePortMan(window);
            m_bPortManRecreated = true;
        }
    }
    // Reached with or without a port, so an update is always requested and the list saved.
    m_bUpdateRequested = true;
    COM_SavePortList();
}

std::string CComPort::COM_GetPortStatusText() const {
    return m_pPort ? m_pPort->GetStatusText() : m_strPortStatus;
}

bool CComPort::COM_HasSensorPort(int n) const {
    // Out-of-range numbers answer false here instead of being clamped.
    return n >= 0 && n < SENSORS && m_pPortOfSensor[static_cast<std::size_t>(n)] != nullptr;
}

void CComPort::COM_PassRemovalToPort(WPARAM event, LPARAM data) {
    if (m_pPort) m_pPort->OnDeviceChange(event, data);
}
