/*
 * Provides a diagnostic pane whose four buttons send protocol frames over the sensor link,
 * reporting a closed port in a message box. Its group frame follows the parent view's size, with a
 * minimum, and showing the pane stops any measurement first. It also finds multiport devices.
 * FillSystemPortList builds a sorted list of the system's ports; DetectMultiportDevices feeds the
 * link's available or active port entries into the detector and then starts the frame's connect
 * timer. The group queries read the detector's result afterwards.
 */
#include "setup/DlgDiagnostic.h"

#include <algorithm>
#include <charconv>

#include "platform/DialogService.h"
#include "platform/StringTable.h"
#include "ports/PortManGui.h"
#include "sensorlink/LinkTimers.h"
#include "sensorlink/PortNames.h"
#include "sensorlink/SensorLink.h"
#include "sensorlink/ZMStates.h"
#include "setup/SetupFrame.h"

namespace {

constexpr int kOwner = 139;
constexpr UINT kConnectDelayMs = 20;
constexpr int kTextTitle = 5027;
constexpr int kTextNoPort = 5967;
// The pane's size in dialog units, and the least its frame takes in pixels.
constexpr int kPaneWidthDlu = 518;
constexpr int kPaneHeightDlu = 419;
constexpr int kMinFrameWidth = 500;
constexpr int kMinFrameHeight = 400;

// The port's COM number, or -1 when the name has none that fits a byte.
int PortNumber(std::string_view name) {
    const std::string digits = ComNumberFromName(name);
    int number = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size() || number < 0 || number > 255) return -1;
    return number;
}

}  // namespace

CDlgDiagnostic::CDlgDiagnostic(ISetupFrame& frame)
    : CDialog("", kPaneWidthDlu, kPaneHeightDlu), m_frame(frame), m_detector(kOwner) {}

CDlgDiagnostic::~CDlgDiagnostic() = default;

BOOL CDlgDiagnostic::CreatePane(CWnd* view) {
    if (!CreateDlg(view, view != nullptr, true)) return FALSE;
    ShowDlgItem(IDC_PORTS_LABEL, FALSE);
    ShowDlgItem(IDC_HIDDEN_DEFAULT, FALSE);
    UpdateLanguage();
    return TRUE;
}

std::vector<DlgControl> CDlgDiagnostic::Layout() const {
    using D = DlgControl;
    // The button texts are the protocol's own names and stay as they are in every language.
    return {
        {D::GroupBox, IDC_FRAME, "", 7, 7, 390, 369},
        {D::PushButton, IDC_ACK, "ACK", 20, 65, 100, 14},
        {D::PushButton, IDC_NACK, "NACK", 20, 80, 100, 14},
        {D::PushButton, IDC_READ_STATUS_LONG, "ReadStatusLong", 20, 95, 100, 14},
        {D::PushButton, IDC_RESTART_SENSOR, "Restart Sensor", 20, 110, 100, 14},
        {D::StatusLine, IDC_OUTPUT, "", 39, 313, 329, 14},
        // Hidden: the label of the system's port list, and a default button without a function, so
        // that Enter in the pane does nothing.
        {D::Static, IDC_PORTS_LABEL, "gefundene COM Ports im System:", 14, 22, 117, 8},
        {D::DefPushButton, IDC_HIDDEN_DEFAULT, "", 437, 26, 50, 14},
    };
}

// The string id is the title base plus the language offset; if it fails to load, the frame's title
// stays as it was and FALSE is returned.
BOOL CDlgDiagnostic::UpdateLanguage() {
    std::string title;
    if (!plat::LoadString(static_cast<UINT>(kTextTitle + m_frame.GetLanguageOffset()), title)) return FALSE;
    SetDlgItemText(IDC_FRAME, title);
    return TRUE;
}

// Example: an 800x600 client gives w 781 and h 585, while 510x400 gives the minimum of 500x400.
// m_bLayingOut keeps OnSize from laying out again during the MoveWindow.
void CDlgDiagnostic::LayoutControls() {
    CWnd* view = GetParent();
    if (!view) return;
    const CRect client = view->GetClientRect();
    const int w = client.Width() < kMinFrameWidth + 19 ? kMinFrameWidth : client.Width() - 19;
    const int h = client.Height() < kMinFrameHeight + 15 ? kMinFrameHeight : client.Height() - 15;
    m_bLayingOut = true;
    MoveWindow(0, 0, client.Width(), client.Height());
    m_bLayingOut = false;
    MoveDlgItem(IDC_FRAME, CRect(10, 5, 10 + w, 5 + h));
    // The output field keeps its place near the frame's foot, within the frame.
    const CRect output = GetDlgItemRect(IDC_OUTPUT);
    const int x = output.left;
    // The width is capped so the right edge stays at least 20 pixels inside the frame; y puts the
    // bottom 20 pixels above the frame's foot.
    const int width = std::min(output.Width(), w - (x - 10) - 20);
    const int y = 5 + h - output.Height() - 20;
    MoveDlgItem(IDC_OUTPUT, CRect(x, y, x + width, y + output.Height()));
}

void CDlgDiagnostic::OnShowWindow(BOOL show, UINT) {
    if (!show || m_frame.IsStartingUp()) return;
    // Frames sent by hand would break into a run's stream.
    m_frame.StopMeasurement();
    UpdateLanguage();
    LayoutControls();
}

void CDlgDiagnostic::OnSize(UINT, int, int) {
    // Resizes that arrive while the pane is hidden or the frame is starting up are skipped;
    // OnShowWindow lays out again on the next show.
    if (m_bLayingOut || !IsWindowVisible() || m_frame.IsStartingUp()) return;
    LayoutControls();
}

BOOL CDlgDiagnostic::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) != BN_CLICKED) return CDialog::OnCommand(wParam, lParam);
    using F = ISensorLink::DiagnosticFrame;
    switch (LOWORD(wParam)) {
        case IDC_READ_STATUS_LONG:
            SendFrame(F::ReadStatusLong);
            return TRUE;
        case IDC_ACK:
            SendFrame(F::Ack);
            return TRUE;
        case IDC_NACK:
            SendFrame(F::Nack);
            return TRUE;
        case IDC_RESTART_SENSOR:
            SendFrame(F::RestartSensor);
            return TRUE;
        default:
            return CDialog::OnCommand(wParam, lParam);
    }
}

void CDlgDiagnostic::SendFrame(ISensorLink::DiagnosticFrame frame) {
    ISensorLink& link = m_frame.Link();
    // A frame for a closed port would go nowhere: the user hears of it rather than believe it sent.
    if (link.IsPortOpen() && link.COM_SendDiagnosticFrame(frame)) return;
    std::string text;
    plat::LoadString(static_cast<UINT>(kTextNoPort + m_frame.GetLanguageOffset()), text);
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
}

// A temporary combo is filled with the system's ports, and the names are sorted as strings, so
// "COM10" comes before "COM2".
void CDlgDiagnostic::FillSystemPortList() {
    CComboBox found;
    CPortManGui::FillPortCombo(&found, std::string(), true);
    std::vector<std::string> names;
    for (int i = 0; i < found.GetCount(); ++i) names.push_back(found.GetLBText(i));
    std::sort(names.begin(), names.end());
    m_systemPorts.ResetContent();
    for (const std::string& name : names) m_systemPorts.AddString(name);
}

// At most the shown port count or PORT_ENTRIES entries are scanned. Every available or active
// entry is counted, but only the first MAX_PORTS are stored; a port name without a usable number
// is passed as 255.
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
    // Counting continues past MAX_PORTS so that an overflow is noticed; in that case the detector
    // is reset and nothing is detected.
    if (candidates > CMasterSlaveDetector::MAX_PORTS) {
        m_detector.Reset();
        AfxMessageBox("The Number of connected und compatible with this Application Sensor is greater as " +
                          std::to_string(CMasterSlaveDetector::MAX_PORTS) +
                          "\nThe recognition of multiport devices can not be realized",
                      MB_OK | MB_ICONERROR);
        return;
    }
    // With no candidates, the detector stays reset and the wait cursor, lock and connect timer are
    // left untouched.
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
    return m_detector.IsGrouped(portName);
}
