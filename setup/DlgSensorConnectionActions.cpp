// What the connection page does when the user works with its rows, buttons and check boxes: rows
// enabled and disabled, a row's baud rate and bus address chosen, Update, the search options, the
// groups of multi-sensor interfaces, and the page's timers.
#include <algorithm>
#include <cctype>
#include <charconv>

#include "common/Helpers.h"
#include "controls/list/EditListMessages.h"
#include "platform/DialogService.h"
#include "platform/StringTable.h"
#include "platform/wnd/Notify.h"
#include "sensorlink/LinkTimers.h"
#include "sensorlink/MasterSlaveDetector.h"
#include "sensorlink/PortNames.h"
#include "sensorlink/SensorLink.h"
#include "setup/DlgSensorConnection.h"
#include "setup/EthernetInterfaceModule.h"
#include "setup/SetupFrame.h"

namespace {

// Ids of strings fetched through Text(); the three state texts are compared with each row's state
// column to decide what a click on that row does.
constexpr int kTextActive = 5125;
constexpr int kTextAvailable = 5126;
constexpr int kTextNotAvailable = 5129;
constexpr int kTextComInterface = 5131;
constexpr int kTextIsBusy = 5132;
constexpr UINT kAppTitle = 57344;
constexpr COLORREF kModifiedText = 0x0000FF;

// Delay before FRAME_REACTIVATE_ROW, which is set once the active port has been released and the
// chosen row still waits in m_pending.
constexpr UINT kToggleWaitMs = 100;
constexpr UINT kBaudRequestMs = 100;
constexpr UINT kGroupActivationMs = 10;
// After Update, this guard timer hands over to StartSearchLater. A search is then due 8000 + 1000
// ms after the click unless it starts sooner.
constexpr UINT kSearchGuardMs = 8000;
constexpr UINT kSearchLaterMs = 1000;
// Poll interval while TIMER_GROUP_BAUD_WAIT waits for every active port to acknowledge the new
// rate.
constexpr UINT kGroupBaudWaitMs = 500;

constexpr const char* kGroupBaudRefused =
    "Um die Baudrate eines IF-USB3 zu ändern, setzen Sie es bitte zuerst aktiv.";
constexpr const char* kModuleBaudUnchanged = "n.l. Die Baudrate des XPico-Gerätes wurde nicht geändert";
constexpr const char* kEchoInvalidRow = "Error.\nTestEchoIP: invalid port serial number.\nTry once more.";

// Works on unsigned char so that bytes above 127 reach tolower with a valid value. Callers use it
// to match port names regardless of case.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Gives -1 unless the whole text parses as an int. For example "17" gives 17, while "17a", "" and
// "300000000000" give -1. A leading minus parses, so callers must still reject negatives.
int ToNumber(std::string_view digits) {
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return error == std::errc() && end == digits.data() + digits.size() ? number : -1;
}

}  // namespace

// Enter or Space toggles the row only while no in-place combo or edit is open, so those keys still
// reach the editors. Everything else goes to the base list.
void CPortListCtrl::OnKeyUp(UINT key, UINT repeat, UINT flags) {
    if ((key == VK_RETURN || key == VK_SPACE) && m_fnToggleKey && !GetInPlaceCombo() && !GetInPlaceEdit()) {
        m_fnToggleKey();
        return;
    }
    CEditListCtrl::OnKeyUp(key, repeat, flags);
}

// --- Enabling a row ------------------------------------------------------------------------------

bool CDlgSensorConnection::IsGroupRow(int row) const {
    // A row belongs to an interface group when InterfaceGroupOfRow finds one for it.
    return InterfaceGroupOfRow(m_portList, row) >= 0;
}

// The mode comes from the caller: 0 from a double-click, 1 after a new baud rate in the combo, 2
// after a bus address that COM_SelectBusAddress did not apply.
void CDlgSensorConnection::TogglePortEnabling(int row, int mode) {
    m_frame.EnableListProgress(true);
    // Nothing is toggled while a baud write posted through WM_BAUD_CHANGE_REQUEST is under way.
    if (m_bBaudChangePending) return;
    // One activation at a time: while one waits for its timer, a click on any row would be taken
    // for it (and connect the wrong sensor), so other rows are ignored until it is done.
    if (m_pending.active) return;
    ISensorLink& link = m_frame.Link();
    const bool inList = row >= 0 && row < m_list.GetItemCount();
    // For a rate change on an Ethernet module row, the module is first echoed and tested
    // asynchronously. The toggle goes on only from the callback when both succeed.
    if (mode == 1 && inList && IsEthernetInterfaceRow(Lower(link.PortEntry(row).strName))) {
        // The module behind the port must answer before its sensor can take a new rate.
        m_frame.BeginWaitCursorOnce();
        CheckXPicoConnection(row, [this, row, mode](bool ok) {
            if (ok) {
                ContinueToggle(row, mode);
                return;
            }
            // On failure the row shows 115200 again and the entry's rate becomes -1.
            // m_bModuleBaudUnchanged makes the next OnPortListUpdated report the unchanged rate.
            // TIMER_REFRESH_LIST then runs OnBtnUpdate after 500 ms.
            m_list.SetComboBox(row, COL_BAUD, FALSE, &m_baudLists[static_cast<std::size_t>(row)], 2, 0,
                               FALSE);
            m_list.SetItemText(row, COL_BAUD, BaudrateToText(115200));
            m_frame.Link().COM_SetEntryBaudrate(row, -1);
            m_bModuleBaudUnchanged = true;
            SetTimer(TIMER_REFRESH_LIST, 500);
            m_frame.EndWaitCursorOnce();
        });
        return;
    }
    ContinueToggle(row, mode);
}

void CDlgSensorConnection::ContinueToggle(int row, int mode) {
    ISensorLink& link = m_frame.Link();
    // No row is toggled while the link is still initializing.
    if (link.IsInitializing()) {
        m_frame.EnableListProgress(false);
        return;
    }
    // The baud rate of the connected sensor's row was changed: it is written to that sensor.
    if (mode == 1 && row >= 0 && row == link.ActiveEntry() && link.IsPortOpen() &&
        link.CurrentPortName() == link.PortEntry(row).strName) {
        m_frame.BeginWaitCursorOnce();
        // Posting defers the write until the current notification has returned. WindowProc then
        // passes it to OnBaudChangeRequest.
        PostMessage(WM_BAUD_CHANGE_REQUEST, static_cast<WPARAM>(row), 0);
        return;
    }
    // The range check comes after the active-row case, which needs only row >= 0 and a match with
    // ActiveEntry.
    if (row < 0 || row >= m_list.GetItemCount()) {
        m_frame.EnableListProgress(false);
        return;
    }
    if (!link.HasPort()) {
        AfxMessageBox("Please update ports");
        return;
    }
    // The row's interface group, or -1 for a port of its own.
    const int group = InterfaceGroupOfRow(m_portList, row);
    const std::string portName = link.COM_SplitPortDisplayName(m_list.GetItemText(row, COL_INTERFACE));
    const std::string state = m_list.GetItemText(row, COL_STATE);
    // Active rows are released, as a whole group or by port name. Available rows are activated,
    // after letting go of whichever row is active. Busy rows only get a message.
    if (state == Text(kTextActive)) {
        if (group >= 0)
            link.COM_ReleaseGroup();
        else
            link.COM_ReleaseRow(portName);
    } else if (state == Text(kTextAvailable)) {
        // NoRowInState returns false when some row still shows the active text.
        if (!NoRowInState(Text(kTextActive))) {
            link.COM_ReleaseActive();
            if (mode == 1) {
                // The sensor whose rate was chosen is connected once its port has been let go.
                m_pending = {true, row, portName};
                m_frame.SetFrameTimer(linktimer::FRAME_REACTIVATE_ROW, kToggleWaitMs);
                return;
            }
        }
        // The rate chosen in the row is written next: the list goes on showing the progress.
        if (ActivateRow(row, portName, mode, group)) return;
    } else if (state == Text(kTextNotAvailable)) {
        AfxMessageBox(Text(kTextComInterface) + " \"" +
                      link.COM_MakePortDisplayName(link.PortEntry(row).strName) + "\" " + Text(kTextIsBusy));
    }
    m_frame.EnableListProgress(false);
}

// For a group, activation is begun for the whole group and the rows are recoloured as user-chosen.
// FRAME_REACTIVATE_4XS follows after 10 ms and false is returned. A single row becomes the leader
// and is activated, and its rate is written only for mode 1 when it really became the active
// entry.
bool CDlgSensorConnection::ActivateRow(int row, const std::string& portName, int mode, int group) {
    ISensorLink& link = m_frame.Link();
    if (group >= 0) {
        link.COM_BeginGroupActivation(group);
        ShowMultiportAssignment(row, 1);
        m_frame.SetFrameTimer(linktimer::FRAME_REACTIVATE_4XS, kGroupActivationMs);
        return false;
    }
    link.COM_SetLeaderRow(row);
    if (!link.COM_ActivateRow(row, portName, true) || mode != 1 || row != link.ActiveEntry()) return false;
    // The sensor was connected for the baud rate chosen in its row, which is written to it next.
    link.COM_SetPreviousEntryState(row, PORT_STATE_PREVIOUS_LIST);
    m_frame.BeginWaitCursorOnce();
    PostMessage(WM_BAUD_CHANGE_REQUEST, static_cast<WPARAM>(row), 0);
    return true;
}

// m_pending is copied and cleared before activating, so the page takes clicks again even if the
// activation fails. The row's rate is written only after a successful activation.
void CDlgSensorConnection::CompletePendingActivation() {
    if (!m_pending.active) return;
    const PendingActivation pending = m_pending;
    m_pending = {};
    if (!m_frame.Link().COM_ActivateRow(pending.row, pending.portName, false)) return;
    m_frame.BeginWaitCursorOnce();
    PostMessage(WM_BAUD_CHANGE_REQUEST, static_cast<WPARAM>(pending.row), 0);
}

// The row is kept in m_nBaudRequestRow for when FRAME_NEW_BAUDRATE_CHOSEN fires. Until then
// m_bBaudChangePending blocks further toggles.
void CDlgSensorConnection::OnBaudChangeRequest(int row) {
    m_nBaudRequestRow = row;
    m_bBaudChangePending = true;
    m_frame.SetFrameTimer(linktimer::FRAME_NEW_BAUDRATE_CHOSEN, kBaudRequestMs);
}

void CDlgSensorConnection::SetAllPortsEnabling(int flag) {
    // Row -1 applies the flag to every entry.
    m_frame.Link().COM_SetPortEnabling(-1, flag);
}

// --- List notifications --------------------------------------------------------------------------

void CDlgSensorConnection::OnListDblClick(int row, int column) {
    // Clicks outside a cell report -1 and are ignored. A valid cell toggles with mode 0.
    if (row >= 0 && column >= 0) TogglePortEnabling(row, 0);
}

void CDlgSensorConnection::MarkModified() {
    std::string title;
    // The title is loaded afresh each time, so repeated calls do not stack asterisks. If the
    // string cannot be loaded, the title stays as it is.
    if (plat::LoadString(kAppTitle, title)) SetWindowText(title + " *");
}

void CDlgSensorConnection::OnColumnClick(int column) {
    // Row 0's enabling cell sets every entry's flag (-1 where it has no check box, or no row 0).
    if (column == COL_ENABLING) SetAllPortsEnabling(m_list.GetCheckbox(0, COL_ENABLING));
    // Any column click marks the page modified and clears the selection. The config button is
    // placed again 100 ms later through TIMER_PLACE_CONFIG.
    MarkModified();
    m_nSelectedRow = -1;
    SetTimer(TIMER_PLACE_CONFIG, 100);
}

void CDlgSensorConnection::OnComboSelection(int row, int column) {
    // Cleared on every selection so that an earlier module failure is not reported after a newer
    // choice.
    m_bModuleBaudUnchanged = false;
    if (row < 0 || column < 0 || !m_list.GetModified(row, column)) return;
    ISensorLink& link = m_frame.Link();
    const PORTENTRY& entry = link.PortEntry(row);
    if (column == COL_BAUD) {
        // Choosing the rate the entry already has does nothing.
        if (BaudTextToBaudrate(m_list.GetItemText(row, column)) == entry.nBaudrate) return;
        // Group rates are changed only for an active group, by writing to all sensors from
        // TIMER_GROUP_BAUD. An inactive group gets the refusal message from OnTimer.
        if (IsGroupRow(row)) {
            if (m_list.GetItemText(row, COL_STATE) == Text(kTextActive)) {
                m_nBaudRow = row;
                SetTimer(TIMER_GROUP_BAUD, 100);
            } else {
                SetTimer(TIMER_GROUP_BAUD_REFUSED, 20);
            }
            return;
        }
        TogglePortEnabling(row, 1);
    } else if (column == COL_ADDRESS) {
        const int address = ToNumber(m_list.GetItemText(row, column));
        // The address must fit a byte, so "300" or "-1" is dropped, as is the entry's current
        // address. Only when COM_SelectBusAddress returns false is the row toggled with mode 2.
        if (address < 0 || address > 255 || address == entry.byAddress) return;
        if (!link.COM_SelectBusAddress(row, static_cast<std::uint8_t>(address))) TogglePortEnabling(row, 2);
    }
}

void CDlgSensorConnection::OnCheckbox(int row, int column) {
    if (row < 0 || column < 0 || !m_list.GetModified(row, column)) return;
    ISensorLink& link = m_frame.Link();
    const PORTENTRY& entry = link.PortEntry(row);
    // The maker's USB interface is always searched, unless nothing answers on it.
    if (Lower(entry.strName).find("marvex usb") != std::string::npos)
        m_list.SetCheckbox(row, column, entry.nState == PORT_STATE_NO_ANSWER ? 0 : 1);
    // Whatever the box shows after that override becomes the entry's enabling flag.
    link.COM_SetPortEnabling(row, m_list.GetCheckbox(row, column));
}

void CDlgSensorConnection::OnEditEnd(int row, int column) {
    if (row < 0 || column < 0) return;
    COLORREF text = kBlack, back = kWhite;
    // Only the background read here is kept; the text colour is replaced. Modified cells get
    // kModifiedText, and unmodified ones go back to black.
    m_list.GetItemColors(row, column, text, back);
    const bool modified = m_list.GetModified(row, column);
    m_list.SetItemColors(row, column, modified ? kModifiedText : kBlack, back);
    if (modified) MarkModified();
}

// --- Update and the options ----------------------------------------------------------------------

void CDlgSensorConnection::SetOptionsEnabled(bool on) {
    // The four controls are switched together: off while Update runs, and back on in
    // OnPortListUpdated.
    for (CButton* control : {&m_btnUpdate, &m_checkOnlyPrevious, &m_checkUsbOnly, &m_checkNoMultiport})
        control->EnableWindow(on ? TRUE : FALSE);
}

// The order matters: options off, progress on, update requested, interface ports released, guard
// armed, system list refreshed. Only then is the search started in one of three ways.
void CDlgSensorConnection::OnBtnUpdate() {
    SetOptionsEnabled(false);
    m_frame.EnableListProgress(true);
    ISensorLink& link = m_frame.Link();
    link.COM_RequestPortUpdate();
    link.COM_ReleaseInterfacePorts();
    SetTimer(TIMER_SEARCH_GUARD, kSearchGuardMs);
    m_frame.RefreshSystemPortList();
    if (m_frame.IsIgnoringDeviceChange()) {
        // A vanished port is being dealt with: the ports are searched afresh once it is over.
        link.COM_ClosePort();
        m_frame.SetFrameTimer(linktimer::FRAME_START_SEARCH, 200);
    } else if (link.IsFirstSearch())
        m_frame.SetFrameTimer(linktimer::FRAME_START_SEARCH, 200);
    else
        link.COM_ReselectPort(0, 0);
}

void CDlgSensorConnection::StartSearchLater() {
    m_frame.SetFrameTimer(linktimer::FRAME_START_SEARCH, kSearchLaterMs);
}

void CDlgSensorConnection::OnPortListUpdated() {
    // The module message is shown once per failure, then the flag is cleared.
    if (m_bModuleBaudUnchanged) {
        AfxMessageBox(kModuleBaudUnchanged);
        m_bModuleBaudUnchanged = false;
    }
    // The box starts from the start-up dialog's stored flag; from then on the user sets both.
    if (!m_bUsbOnlyShown) {
        m_bUsbOnlyShown = true;
        m_checkUsbOnly.SetCheck(m_frame.IsUsbOnly() ? BST_CHECKED : BST_UNCHECKED);
    }
    SetOptionsEnabled(true);
    // m_nOnlyPrevAvail mirrors the box as 1 or 0. It is read again here and on each click of the
    // box.
    m_nOnlyPrevAvail = m_checkOnlyPrevious.GetCheck() == BST_CHECKED ? 1 : 0;
    m_list.Invalidate();
}

void CDlgSensorConnection::OnCheckOnlyPrevious() {
    m_nOnlyPrevAvail = m_checkOnlyPrevious.GetCheck() == BST_CHECKED ? 1 : 0;
}

// Both boxes pass their state straight on when clicked.
void CDlgSensorConnection::OnCheckUsbOnly() {
    m_frame.SetUsbOnly(m_checkUsbOnly.GetCheck() == BST_CHECKED);
}

void CDlgSensorConnection::OnCheckNoMultiport() {
    m_frame.Link().COM_SetMultiportDetectionOff(m_checkNoMultiport.GetCheck() == BST_CHECKED);
}

// --- Groups of multi-sensor interfaces -----------------------------------------------------------

void CDlgSensorConnection::ShowMultiportAssignment(int row, int fromUser) {
    // found counts entries that are available or active among the first kRows ports, across all
    // ports and not per group.
    const std::vector<std::vector<std::string>> groups = m_frame.MultiportGroups();
    ISensorLink& link = m_frame.Link();
    const std::string active = Text(kTextActive);
    const std::string available = Text(kTextAvailable);
    int found = 0;
    for (int i = 0; i < link.PortCount() && i < kRows; ++i) {
        const int state = link.PortEntry(i).nState;
        found += state == PORT_STATE_AVAILABLE || state == PORT_STATE_ACTIVE;
    }
    const int rows = m_list.GetItemCount();
    // Only as many groups as there are colours are marked; further groups keep their plain rows.
    for (std::size_t g = 0; g < groups.size() && g < kGroupColours.size(); ++g) {
        // The ports by their names: their COM numbers need not follow the interface's order, nor
        // be small enough to stand for them.
        const std::vector<std::string>& members = groups[g];
        auto inGroup = [&](int r) {
            return r >= 0 && r < rows &&
                   std::any_of(members.begin(), members.end(), [&](const std::string& m) {
                       return CMasterSlaveDetector::IsSamePort(m, link.PortEntry(r).strName);
                   });
        };
        std::string groupState;
        bool first = true;
        for (int r = 0; r < rows; ++r) {
            if (!inGroup(r)) continue;
            for (int c = 0; c < COLUMN_COUNT; ++c) m_list.SetItemColors(r, c, kBlack, kGroupColours[g]);
            if (first) {
                first = false;
                const bool lastMissing = link.COM_IsLastUsedPortMissing();
                // The first member row decides the state for the whole group. It is active when
                // the user clicked a member, or when found equals the group size and the last-used
                // port is present. For example, 4 members and 4 found ports give active. Otherwise
                // it is available if the last-used port is missing, else that row's current state.
                if ((fromUser && inGroup(row)) || (found == static_cast<int>(members.size()) && !lastMissing))
                    groupState = active;
                else if (lastMissing)
                    groupState = available;
                else
                    groupState = m_list.GetItemText(r, COL_STATE);
            }
            // The group's leader is its master, wherever its row stands.
            if (CMasterSlaveDetector::IsSamePort(link.PortEntry(r).strName, members.front()) &&
                groupState == active)
                link.COM_SetLeaderRow(r);
            // A group that the link does not report as active always shows the available text.
            m_list.SetItemText(r, COL_STATE,
                               link.IsGroupActive(static_cast<int>(g)) ? groupState : available);
            m_list.SetItemText(r, COL_SERIAL, PortEntrySerialText(link.PortEntry(r), true));
        }
    }
    RefitColumns();
    // Hiding and showing the list makes it redraw with the new colours and texts.
    m_list.ShowWindow(SW_HIDE);
    m_list.ShowWindow(SW_SHOW);
    m_frame.EndWaitCursorOnce();
}

// --- Ethernet interface modules ------------------------------------------------------------------

std::string CDlgSensorConnection::RowPortNumber(int row) const {
    // An empty number tells the callers below that the row cannot reach a module.
    if (row < 0 || row >= m_list.GetItemCount()) return {};
    return ComNumberFromName(m_frame.Link().COM_SplitPortDisplayName(m_list.GetItemText(row, COL_INTERFACE)));
}

void CDlgSensorConnection::ApplyXPicoBaudrate(int row, int baud, bool waitForReboot, XPicoDone done) {
    // A negative row falls back to the selected row. A negative rate takes sensor 0's baud code
    // and always waits for the reboot.
    if (row < 0) row = m_nSelectedRow;
    if (baud < 0) {
        // The rate the connected sensor was given; the module reboots to take it.
        baud = BaudCodeToBaudrate(m_frame.Link().Sensor(0).sStatorOperation.byBaudCode);
        waitForReboot = true;
    }
    IEthernetInterfaceModule* module = m_frame.EthernetModule();
    const std::string number = RowPortNumber(row);
    // Without a module or port number, done(false) is called at once, before returning.
    if (!module || number.empty()) {
        done(false);
        return;
    }
    module->SetModuleBaudrate(number, row, &m_list, baud, waitForReboot, std::move(done));
}

// The second argument is not used. A negative row reports an error and fails through done(false).
void CDlgSensorConnection::TestEchoIP(int row, bool, XPicoDone done) {
    if (row < 0) {
        AfxMessageBox(kEchoInvalidRow);
        done(false);
        return;
    }
    IEthernetInterfaceModule* module = m_frame.EthernetModule();
    const std::string number = RowPortNumber(row);
    if (!module || number.empty()) {
        done(false);
        return;
    }
    module->EchoModule(number, 1, std::move(done));
}

void CDlgSensorConnection::CheckXPicoConnection(int row, XPicoDone done) {
    if (row < 0) row = m_nSelectedRow;
    // The row is resolved before it is captured, so a later change of m_nSelectedRow does not
    // affect it. The module is looked up again in the callback, which may run later, and done is
    // called false if either stage fails.
    TestEchoIP(row, true, [this, row, done = std::move(done)](bool ok) {
        IEthernetInterfaceModule* module = m_frame.EthernetModule();
        if (!ok || !module) {
            done(false);
            return;
        }
        module->TestModuleConnection(RowPortNumber(row), row, &m_list, done);
    });
}

// --- Messages and timers -------------------------------------------------------------------------

LRESULT CDlgSensorConnection::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Every WM_NOTIFY returns 0. Only those from IDC_PORT_LIST are dispatched.
    if (message == WM_NOTIFY) {
        const auto* nm = reinterpret_cast<const NMLISTVIEW*>(lParam);
        if (!nm || nm->hdr.idFrom != IDC_PORT_LIST) return 0;
        if (nm->hdr.code == NM_CLICK)
            OnListClick(nm->iItem);
        else if (nm->hdr.code == NM_DBLCLK)
            OnListDblClick(nm->iItem, nm->iSubItem);
        else if (nm->hdr.code == LVN_COLUMNCLICK)
            OnColumnClick(nm->iSubItem);
        else if (nm->hdr.code == HDN_BEGINTRACK)
            OnHeaderBeginTrack();
        else if (nm->hdr.code == LVN_ITEMCHANGED)
            OnItemChanged(nm->iItem);
        return 0;
    }
    // The list's own messages carry the row in wParam and the column in lParam.
    // WM_BAUD_CHANGE_REQUEST carries only the posted row.
    const int row = static_cast<int>(wParam);
    const int column = static_cast<int>(lParam);
    if (message == WM_EDITLIST_COMBO_SELECTION) {
        OnComboSelection(row, column);
        return 0;
    }
    if (message == WM_EDITLIST_CHECKBOX_CLICKED) {
        OnCheckbox(row, column);
        return 0;
    }
    if (message == WM_EDITLIST_EDIT_END) {
        OnEditEnd(row, column);
        return 0;
    }
    if (message == WM_BAUD_CHANGE_REQUEST) {
        OnBaudChangeRequest(row);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CDlgSensorConnection::OnTimer(UINT_PTR id) {
    // Each timer is killed first, so all are one-shot; the ones that need to repeat set themselves
    // again.
    KillTimer(id);
    ISensorLink& link = m_frame.Link();
    switch (id) {
        case TIMER_PLACE_CONFIG:
            PlaceConfigButton();
            return;
        case TIMER_REFRESH_LIST:
            // With multiport detection off, the box is shown checked and the list is relaid out if
            // visible. A full Update follows either way.
            if (link.IsMultiportDetectionOff()) {
                m_bShowMultiportBox = true;
                m_checkNoMultiport.SetCheck(BST_CHECKED);
                if (IsWindowVisible()) RelayoutList();
            }
            OnBtnUpdate();
            return;
        case TIMER_FOCUS_CONFIG:
            m_btnConfig.ShowWindow(SW_SHOW);
            m_btnConfig.SetFocus();
            return;
        case TIMER_GROUP_BAUD_REFUSED:
            AfxMessageBox(kGroupBaudRefused);
            return;
        case TIMER_GROUP_BAUD:
            // The code comes from the text of m_nBaudRow's combo and goes to all sensors of the
            // group.
            link.COM_ZMCOMConfgSetNewBaudrateAll(BaudTextToCode(m_list.GetItemText(m_nBaudRow, COL_BAUD)));
            return;
        case TIMER_GROUP_BAUD_WAIT:
            // Past the baud state the sensors were restarted already, or the change was given up:
            // a second restart would only break into the first.
            if (!link.IsSettingBaudRateOfAll()) return;
            // Polls every 500 ms until the acknowledgements reach the count of active ports. For
            // example, 3 of 4 waits again, while 4 of 4 restarts all sensors.
            if (link.AckCountAll() < link.CountActivePorts()) {
                SetTimer(TIMER_GROUP_BAUD_WAIT, kGroupBaudWaitMs);
                return;
            }
            link.COM_RestartAllSensors();
            return;
        case TIMER_SEARCH_GUARD:
            StartSearchLater();
            return;
        default:
            return;
    }
}

BOOL CDlgSensorConnection::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) != BN_CLICKED) return CWnd::OnCommand(wParam, lParam);
    switch (LOWORD(wParam)) {
        case IDC_CONFIG:
            OnBtnConfig();
            return TRUE;
        case IDC_UPDATE:
            // Only the button ends sensor separation; the refresh timer runs Update without it.
            m_frame.Link().COM_EndSensorSeparation();
            OnBtnUpdate();
            return TRUE;
        case IDC_ONLY_PREVIOUS:
            OnCheckOnlyPrevious();
            return TRUE;
        case IDC_USB_ONLY:
            OnCheckUsbOnly();
            return TRUE;
        case IDC_NO_MULTIPORT:
            OnCheckNoMultiport();
            return TRUE;
        default:
            return CWnd::OnCommand(wParam, lParam);
    }
}
