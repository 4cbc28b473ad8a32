#include "setup/DlgDiagnostic.h"

#include <algorithm>
#include <charconv>

#include "platform/DialogService.h"
#include "ports/PortManGui.h"
#include "sensorlink/LinkTimers.h"
#include "sensorlink/PortNames.h"
#include "sensorlink/SensorLink.h"
#include "sensorlink/ZMStates.h"
#include "setup/SetupFrame.h"

namespace {

constexpr int kOwner = 139;
constexpr UINT kConnectDelayMs = 20;

// The port's COM number, or -1 when the name has none that fits a byte.
int PortNumber(std::string_view name) {
    const std::string digits = ComNumberFromName(name);
    int number = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size() || number < 0 || number > 255) return -1;
    return number;
}

}  // namespace

CDlgDiagnostic::CDlgDiagnostic(ISetupFrame& frame) : m_frame(frame), m_detector(kOwner) {}

CDlgDiagnostic::~CDlgDiagnostic() = default;

void CDlgDiagnostic::FillSystemPortList() {
    CComboBox found;
    CPortManGui::FillPortCombo(&found, std::string(), true);
    std::vector<std::string> names;
    for (int i = 0; i < found.GetCount(); ++i) names.push_back(found.GetLBText(i));
    std::sort(names.begin(), names.end());
    m_systemPorts.ResetContent();
    for (const std::string& name : names) m_systemPorts.AddString(name);
}

void CDlgDiagnostic::DetectMultiportDevices() {
    const int n = std::min(m_systemPorts.GetCount(), ISensorLink::PORT_ENTRIES);
    m_detector.Reset();
    m_detector.ClearGroups();
    const ISensorLink& link = m_frame.Link();
    int candidates = 0;
    int stored = 0;
    for (int i = 0; i < n; ++i) {
        const PORTENTRY& entry = link.PortEntry(i);
        if (entry.nState != PORT_STATE_AVAILABLE && entry.nState != PORT_STATE_ACTIVE) continue;
        ++candidates;
        if (stored >= CMasterSlaveDetector::MAX_PORTS) continue;
        const StatorHeaderContent& header = entry.sSensor.sStatorHeader;
        const int number = PortNumber(entry.strName);
        m_detector.SetPort(stored, static_cast<std::uint8_t>(number < 0 ? 255 : number), entry.strName,
                           header.nSerialNumber, header.bySensorIndex, header.bySensorCount);
        ++stored;
    }
    if (candidates > CMasterSlaveDetector::MAX_PORTS) {
        m_detector.Reset();
        AfxMessageBox("The Number of connected und compatible with this Application Sensor is greater as " +
                          std::to_string(CMasterSlaveDetector::MAX_PORTS) +
                          "\nThe recognition of multiport devices can not be realized",
                      MB_OK | MB_ICONERROR);
        return;
    }
    if (candidates == 0) return;
    m_detector.SetPortCount(stored);
    m_detector.Detect();
    m_frame.EndWaitCursorOnce();
    m_frame.ClearPaneSwitchLock();
    m_frame.SetFrameTimer(linktimer::FRAME_CONNECT_AFTER_SEARCH, kConnectDelayMs);
}

int CDlgDiagnostic::MultiportGroupCount() const {
    std::vector<std::string> groups;
    m_detector.GetGroups(groups);
    return static_cast<int>(groups.size());
}

bool CDlgDiagnostic::IsPortGrouped(int entry) const {
    if (entry < 0 || entry >= ISensorLink::PORT_ENTRIES) return false;
    return IsPortGrouped(m_frame.Link().PortEntry(entry).strName);
}

bool CDlgDiagnostic::IsPortGrouped(std::string_view portName) const {
    const int number = PortNumber(portName);
    return number >= 0 && m_detector.IsGrouped(static_cast<std::uint8_t>(number));
}
