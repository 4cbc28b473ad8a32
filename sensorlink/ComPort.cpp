/*
 * Constructs the sensor link and holds its shared helpers. The constructor resets the records and
 * fills both port tables with marker values. COM_CreatePortMan builds a port manager set to 8 data
 * bits, no parity and one stop bit. The port-table helpers restore enabling flags and store status
 * answers by address slot. Small queries cover the table. Timer calls reach the frame,
 * measuring-pane or connection-pane window only when that window is set.
 */
#include "sensorlink/ComPort.h"

#include <algorithm>
#include <cctype>

#include "platform/StringTable.h"
#include "ports/PortManGui.h"

namespace {

// Placeholders that keep every table walk running over all entries until a search fills the table.
constexpr const char* kCurrentTablePlaceholder = "Konstruktor ComPort  AKT";
constexpr const char* kPreviousTablePlaceholder = "Construktor ComPort PREV";
// Code that reads byte positions of the software-configuration block before the first read finds
// bytes there.
constexpr const char* kEmptySoftwareConfigBlock =
    "EmptyBlockAndMakeSureThatThisAreMoreThanFourtyCharactersSoNeverCrashesBecauseTheStringIsTooShort";
// The description of the maker's USB sensor interface, as its driver reports it.
constexpr const char* kMakerUsbPortDescription = "Marvex USB sensor interface port";
constexpr std::string_view kMakerUsbMarker = "marvex usb";

// Only spaces are trimmed, then every character is lower-cased: "  Ab C " gives "ab c", and an
// empty or all-space text gives "".
std::string TrimmedLower(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    std::string out(text.substr(first, last - first + 1));
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

// The records are reset before the tables are filled. Current entries get enabling -2 and baud -1,
// previous entries get -6, and the per-entry rates get -3, so no entry starts with a name or flag
// a search would write.
CComPort::CComPort()
    : m_strBlockStSoftwareConfig(kEmptySoftwareConfigBlock),
      m_strMakerUsbPortLower(TrimmedLower(kMakerUsbPortDescription)),
      m_strMakerUsbPort(kMakerUsbPortDescription) {
    COM_ResetSensorRecords();
    COM_ResetMeasureValues();
    COM_InitChannelRecords();
    for (auto& entry : m_aPortEntry) {
        entry.nEnabled = -2;
        entry.strName = kCurrentTablePlaceholder;
        entry.nBaudrate = -1;
    }
    for (auto& entry : m_aPortEntryPrev) {
        entry.nEnabled = -6;
        entry.strName = kPreviousTablePlaceholder;
    }
    m_anComBaudrate.fill(-3);
}

CComPort::~CComPort() = default;

// Assigning the new manager destroys any earlier one. The manager is closed right away, and its
// status text is taken before the serial settings are set.
void CComPort::COM_CreatePortMan(HWND window) {
    SetAddress(1, 0xFF);
    m_pPort = std::make_unique<CPortManGui>(window, kPortEventMessage, kPortDataMessage, true, false);
    m_pPort->SetEventNotification(nullptr, PMEV_ARRIVAL | PMEV_REMOVAL);
    m_pPort->Close(false);
    m_strPortStatus = m_pPort->GetStatusText();
    m_pPort->m_dcb.BaudRate = static_cast<DWORD>(m_nBaudrate);
    m_pPort->m_dcb.ByteSize = 8;
    m_pPort->m_dcb.Parity = NOPARITY;
    m_pPort->m_dcb.StopBits = ONESTOPBIT;
}

void CComPort::COM_SavePortList() {
    for (int i = 0; i < PORT_ENTRIES; ++i) COM_CopyPortEntry(m_aPortEntryPrev[i], m_aPortEntry[i]);
}

PORTENTRY& CComPort::COM_CopyPortEntry(PORTENTRY& destination, const PORTENTRY& source) {
    destination = source;
    return destination;
}

SENSORRECORD& CComPort::COM_CopySensorRecord(SENSORRECORD& destination, const SENSORRECORD& source) {
    destination = source;
    return destination;
}

// Runs once unless force re-arms it. The count is clamped to 0..PORT_ENTRIES. For entry n, the
// first entry in the whole table whose saved name equals n's name gives its saved flag, with a
// negative flag or no match giving 0. Example: entry 2 is "COM3" and entry 0 saved "COM3" with 1,
// so entries 2 of both tables get 1. All flags are computed before any is written.
void CComPort::COM_RestorePortEnabling(int count, bool force) {
    if (force) m_bEnablingRestoreArmed = true;
    if (!m_bEnablingRestoreArmed) return;
    count = std::clamp(count, 0, PORT_ENTRIES);
    std::array<int, PORT_ENTRIES> flags{};
    for (int n = count - 1; n >= 0; --n) {
        const auto saved = std::find_if(m_aPortEntry.begin(), m_aPortEntry.end(), [&](const PORTENTRY& e) {
            return e.strSavedName == m_aPortEntry[n].strName;
        });
        flags[n] = saved != m_aPortEntry.end() && saved->nSavedEnabled >= 0 ? saved->nSavedEnabled : 0;
    }
    for (int i = 0; i < count; ++i) {
        m_aPortEntry[i].nEnabled = flags[i];
        m_aPortEntryPrev[i].nEnabled = flags[i];
    }
    m_bEnablingRestoreArmed = false;
}

bool CComPort::COM_IsMakerUsbDevice(std::string_view text) {
    // A plain substring test, so the text must already be lower case to match the lower-case
    // marker.
    return text.find(kMakerUsbMarker) != std::string_view::npos;
}

bool ISensorLink::COM_CheckDeviceVersion(std::uint8_t statorId, std::uint8_t statorRev, bool oem) {
    // Example: ID 5, revision 6, not OEM gives true; ID 4 with revision 5, or any OEM device,
    // gives false.
    return (statorId == 4 || statorId == 5) && !oem && statorRev >= 6;
}

bool CComPort::COM_StoreStatusAnswer(std::string_view answer) {
    if (m_nSearchIndex < 0 || m_nSearchIndex >= PORT_ENTRIES) return false;
    const std::uint8_t slot = CurrentSensor().byAddress;
    // The address byte selects the slot, and answers longer than STATUS_ANSWER_MAX are cut to that
    // length.
    if (slot > 1) return false;
    PORTENTRY& entry = m_aPortEntry[m_nSearchIndex];
    entry.aszStatusAnswer[slot] = std::string(answer.substr(0, PORTENTRY::STATUS_ANSWER_MAX));
    entry.abyAnswerValid[slot] = 1;
    entry.byAddress = slot;
    return true;
}

bool CComPort::COM_HasBothStatusAnswers(int entry) const {
    if (entry < 0 || entry >= PORT_ENTRIES) return false;
    const auto& valid = m_aPortEntry[entry].abyAnswerValid;
    return valid[0] != 0 && valid[1] != 0;
}

bool CComPort::COM_HasMultiSensorEntry() const {
    for (const auto& entry : m_aPortEntry) {
        // The table counts as filled from entry 0, so the first empty name ends the scan.
        if (entry.strName.empty()) break;
        if (entry.sSensor.sStatorHeader.bySensorIndex != 0) return true;
    }
    return false;
}

bool CComPort::COM_IsLastUsedPortMissing() const {
    // Without a last activated port nothing counts as missing; otherwise true when no listed name
    // matches it.
    if (m_strLastActivatedPort.empty()) return false;
    for (const auto& entry : m_aPortEntry) {
        if (entry.strName.empty()) break;
        if (entry.strName == m_strLastActivatedPort) return false;
    }
    return true;
}

void CComPort::COM_CalcWatchdogInterval() {
    if (!m_services.pMeasureSettings) return;
    // The period times 2100, clamped to 250..800: 0.1 gives 250, 0.2 gives 420, 0.5 gives 800.
    // Without measurement settings the previous interval stays.
    const double ms = 2100.0 * m_services.pMeasureSettings->GetMeasuringPeriod();
    if (ms <= 250.0)
        m_nWatchdogMs = 250;
    else if (ms >= 800.0)
        m_nWatchdogMs = 800;
    else
        m_nWatchdogMs = static_cast<int>(ms);
}

// --- Shared helpers -----------------------------------------------------------------------------

bool CComPort::COM_WritePort(std::string_view request) {
    return m_pPort && m_pPort->WriteString(request);
}

SENSORRECORD& CComPort::CurrentSensor() {
    // Clamping keeps any index inside the array: -1 reads slot 0, and 9 reads the last slot.
    return m_aSensor[std::clamp(m_nCurrentSensor, 0, SENSORS - 1)];
}

const SENSORRECORD& CComPort::CurrentSensor() const {
    return m_aSensor[std::clamp(m_nCurrentSensor, 0, SENSORS - 1)];
}

bool CComPort::IsDigitalInputSensor(int sensor) const {
    const SENSORRECORD& record = m_aSensor[std::clamp(sensor, 0, SENSORS - 1)];
    return record.bAmxUsb && !record.bNoDigitalInput && record.byStatorId == 5;
}

int CComPort::LanguageOffset() const {
    // With no frame registered the offset 1000 is used.
    return m_services.pFrame ? m_services.pFrame->GetLanguageOffset() : 1000;
}

std::string CComPort::LoadText(int number) const {
    // Example: text 292 at offset 1000 loads string 6292.
    return plat::LoadStringOrEmpty(static_cast<UINT>(5000 + number + LanguageOffset()));
}

void CComPort::ArmFrameTimer(UINT_PTR id, UINT ms) {
    // Without a frame window the timer is not armed, and the step it would carry does not run.
    if (m_pFrameWnd) m_pFrameWnd->SetTimer(id, ms);
}

void CComPort::KillFrameTimer(UINT_PTR id) {
    if (m_pFrameWnd) m_pFrameWnd->KillTimer(id);
}

void CComPort::ArmPaneTimer(UINT_PTR id, UINT ms) {
    if (m_services.pMeasurePane) m_services.pMeasurePane->Window().SetTimer(id, ms);
}

void CComPort::KillPaneTimer(UINT_PTR id) {
    if (m_services.pMeasurePane) m_services.pMeasurePane->Window().KillTimer(id);
}

void CComPort::ArmConnectionTimer(UINT_PTR id, UINT ms) {
    if (m_services.pConnectionPane) m_services.pConnectionPane->Window().SetTimer(id, ms);
}

void CComPort::KillConnectionTimer(UINT_PTR id) {
    if (m_services.pConnectionPane) m_services.pConnectionPane->Window().KillTimer(id);
}

void CComPort::EmptyMultiBuffers() {
    for (CMultiPortBuffer& buffer : m_aReceiveMulti) buffer.Clear();
}
