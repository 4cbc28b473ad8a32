// The connection page's Config button: over the selected row when that row is an Ethernet interface
// port, and the configuration dialog of the port's module behind it.
#include <algorithm>
#include <cctype>

#include "common/Helpers.h"
#include "platform/DialogService.h"
#include "sensorlink/PortNames.h"
#include "sensorlink/SensorLink.h"
#include "setup/DlgSensorConnection.h"
#include "setup/EthernetInterfaceModule.h"
#include "setup/SetupFrame.h"

namespace {

// The button as created, and the height it is shown at over a row.
constexpr int kConfigWidth = 60;
constexpr int kConfigHeight = 23;

}  // namespace

bool CDlgSensorConnection::IsEthernetInterfaceRow(std::string_view displayName) {
    std::string lower(displayName);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("lantronix cpr port") != std::string::npos;
}

void CDlgSensorConnection::OnListClick(int row) {
    m_nSelectedRow = row;
    m_frame.Link().COM_SetEthernetPort(row >= 0 && row < m_list.GetItemCount() &&
                                       IsEthernetInterfaceRow(m_list.GetItemText(row, COL_INTERFACE)));
    SetTimer(TIMER_PLACE_CONFIG, 100);
}

void CDlgSensorConnection::OnItemChanged(int row) {
    m_nSelectedRow = row;
    SetTimer(TIMER_PLACE_CONFIG, 100);
}

void CDlgSensorConnection::OnHeaderBeginTrack() {
    const int row = m_nSelectedRow;
    if (row < 0 || row >= m_list.GetItemCount() ||
        !IsEthernetInterfaceRow(m_list.GetItemText(row, COL_INTERFACE)))
        return;
    m_frame.Link().COM_SetEthernetPort(true);
    PlaceConfigButton();
    SetTimer(TIMER_PLACE_CONFIG, 200);
}

void CDlgSensorConnection::PlaceConfigButton() {
    if (m_configButtonSize.cx == 0)
        m_configButtonSize = CSize(kConfigWidth, static_cast<int>(kConfigHeight * 0.95));
    const int row = m_nSelectedRow;
    CRect cell;
    if (row < 0 || !IsEthernetInterfaceRow(m_list.GetItemText(row, COL_INTERFACE)) ||
        !m_list.GetCellRect(row, COL_INTERFACE, cell)) {
        m_btnConfig.ShowWindow(SW_HIDE);
        return;
    }
    // Over the right end of the row's interface cell, in the page's coordinates.
    CPoint origin(0, 0);
    m_list.ClientToScreen(&origin);
    ScreenToClient(&origin);
    const CSize size = m_configButtonSize;
    const int x = origin.x + cell.right - size.cx;
    const int y = origin.y + cell.top + (cell.Height() - size.cy) / 2;
    m_btnConfig.MoveWindow(CRect(x, y, x + size.cx, y + size.cy));
    SetTimer(TIMER_FOCUS_CONFIG, 100);
    m_frame.EndWaitCursorOnce();
}

void CDlgSensorConnection::OnBtnConfig() {
    const int row = m_nSelectedRow;
    // The number of the port part: the row shows "COM5   [description]", whose bracket the number
    // must not be looked for behind.
    const std::string number = row >= 0 ? ComNumberFromName(m_frame.Link().COM_SplitPortDisplayName(
                                              m_list.GetItemText(row, COL_INTERFACE)))
                                        : "";
    if (number.empty()) {
        AfxMessageBox("can't define the number of selected port");
        return;
    }
    IEthernetInterfaceModule* module = m_frame.EthernetModule();
    if (!module) {
        AfxMessageBox("The configuration of Ethernet interfaces is not available.");
        return;
    }
    if (module->RunConfigDialog(m_frame.GetLanguageOffset(), number, row, &m_list) == IDOK) OnBtnUpdate();
}
