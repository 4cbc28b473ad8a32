/*
 * The sensor connection page builds its port list from the link's port table and keeps it laid out
 * and in the current language. FillPortList clears the list through ResetList and writes each
 * entry through UpdateRow, which picks the cells and combo boxes by the entry's state; the link
 * rewrites single rows and cells through the ILinkConnectionPane overrides and PortListView.
 * LayoutControls sizes the page, list, button and check boxes to the view, and LayoutColumns
 * shares the list's width among the columns by their weights. A language change on a hidden page
 * only sets m_bTextsOutdated, and OnShowPage catches up with texts and rows when the page is next
 * shown.
 */
#include "setup/DlgSensorConnection.h"

#include <algorithm>
#include <cstdio>

#include "common/Helpers.h"
#include "platform/DialogService.h"
#include "platform/StringTable.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SysColor.h"
#include "platform/ui/ScrollBar.h"
#include "platform/wnd/Notify.h"
#include "sensorlink/SensorLink.h"
#include "sensorlink/ZMStates.h"
#include "setup/EthernetInterfaceModule.h"
#include "setup/SetupFrame.h"

namespace {

constexpr int kTextGroup = 5021;
constexpr int kTextUpdate = 5130;
constexpr int kTextUsbOnly = 5405;
constexpr int kTextOnlyPrevious = 5446;
constexpr int kTextNoMultiport = 5447;
constexpr int kTextAvailable = 5126;
constexpr int kTextNotAvailable = 5129;
constexpr int kTextNotSupported = 5133;
constexpr int kTextActive = 5125;
constexpr int kTextCheckInterface = 5355;
constexpr int kTextFlooding = 5957;
constexpr int kTextUndefined = 5385;
constexpr UINT kAppTitle = 57344;
// The language offset of French, whose two check box texts get no leading space.
constexpr int kFrench = 2000;

// A column's heading text number, its alignment, its weight in sharing spare width and the width
// it is inserted with before LayoutColumns fits it.
struct ColumnDef {
    int heading;
    UINT format;
    int weight;
    int placeholderWidth;
};
constexpr std::array<ColumnDef, CDlgSensorConnection::COLUMN_COUNT> kColumns{{
    {5127, LVCFMT_LEFT, 36, 2},
    {5342, LVCFMT_CENTER, 5, 4},
    {5343, LVCFMT_LEFT, 10, 4},
    {5215, LVCFMT_LEFT, 4, 4},
    {5135, LVCFMT_LEFT, 12, 6},
    {5118, LVCFMT_RIGHT, 12, 8},
    {5128, LVCFMT_CENTER, 17, 12},
    {5112, LVCFMT_CENTER, 30, 10},
}};
// The sum of the eight weights (36+5+10+4+12+12+17+30), so each column's share is its weight over
// 126 of the spare width.
constexpr int kWeightSum = 126;
// The columns end this much short of the list's right edge.
constexpr int kColumnsShort = 4;

std::string Lower(std::string_view text) {
    std::string out(text);
    // Each byte goes to tolower as unsigned char, keeping bytes above 127 in its valid range.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Only spaces are trimmed; empty or all-space text gives an empty string.
std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

LinkRgb ToRgb(COLORREF colour) {
    return LinkRgb{static_cast<std::uint8_t>(GetRValue(colour)), static_cast<std::uint8_t>(GetGValue(colour)),
                   static_cast<std::uint8_t>(GetBValue(colour))};
}

}  // namespace

int CPortListCtrl::GetLeastInterfaceWidth() const {
    // A row shows "COM5   [description]": the port name and an ellipsis in place of the rest.
    int widest = 0;
    for (int row = 0; row < GetItemCount(); ++row) {
        const std::string text = GetItemText(row, 0);
        // Text without a space keeps its whole text, since find gives npos and substr then takes
        // everything.
        widest = std::max(widest, GetTextWidth(text.substr(0, text.find(' ')) + " \u2026"));
    }
    // Text margins on both sides plus one pixel; an empty list gives 0.
    return widest > 0 ? widest + 2 * m_nTextMargin + 1 : 0;
}

std::string CPortListCtrl::OnToolTipText(CPoint point) {
    // A cell too narrow for its text shows it whole here.
    const int row = HitRow(point);
    // Off the rows the column stays -1 and the base class answers.
    const int column = row < 0 ? -1 : HitColumn(row, point);
    if (column >= 0 && IsCellTextCut(row, column)) return GetItemText(row, column);
    return CEditListCtrl::OnToolTipText(point);
}

BOOL CPortListCtrl::DeleteItem(int row) {
    if (row < 0 || row >= GetItemCount()) return FALSE;
    // An edit open on the row is cancelled before its record goes.
    if (m_nEditRow == row) CancelEdit();
    m_rows.erase(m_rows.begin() + row);
    UpdateScrollBar();
    Invalidate();
    return TRUE;
}

CDlgSensorConnection::CDlgSensorConnection(ISetupFrame& frame) : m_frame(frame) {}

CDlgSensorConnection::~CDlgSensorConnection() {
    ReleaseHandle();
}

BOOL CDlgSensorConnection::CreatePage(CWnd* parent, const CRect& rect, BOOL visible) {
    const DWORD style = (parent ? WS_CHILD : 0u) | (visible ? WS_VISIBLE : 0u);
    // The Config button and the no-multiport box are created without WS_VISIBLE and hidden again;
    // PlaceConfigButton and LayoutControls show them when needed.
    if (!Create(parent, rect, style, 133)) return FALSE;
    m_list.Create(this, CRect(20, 25, 400, 300), WS_CHILD | WS_VISIBLE, IDC_PORT_LIST);
    m_btnUpdate.Create("", BS_PUSHBUTTON | WS_VISIBLE, CRect(20, 310, 120, 333), this, IDC_UPDATE);
    m_btnConfig.Create("Config", BS_PUSHBUTTON, CRect(0, 0, 60, 23), this, IDC_CONFIG);
    m_checkUsbOnly.Create("", BS_AUTOCHECKBOX | WS_VISIBLE, CRect(0, 0, 90, kCheckHeight), this,
                          IDC_USB_ONLY);
    m_checkOnlyPrevious.Create("", BS_AUTOCHECKBOX | WS_VISIBLE, CRect(0, 0, 130, kCheckHeight), this,
                               IDC_ONLY_PREVIOUS);
    m_checkNoMultiport.Create("", BS_AUTOCHECKBOX, CRect(0, 0, 300, 23), this, IDC_NO_MULTIPORT);
    m_btnConfig.ShowWindow(SW_HIDE);
    m_checkNoMultiport.ShowWindow(SW_HIDE);
    // Enter or Space toggles the selected row as a double click would (mode 0).
    m_list.SetToggleKeyHandler([this] { TogglePortEnabling(m_list.GetSelectedItem(), 0); });
    BuildColumns();
    UpdateLanguage();
    return TRUE;
}

std::string CDlgSensorConnection::Text(int germanNumber, bool* found) const {
    std::string text;
    // Text numbers are the German ones; the frame's language offset picks the current language's
    // string, and found reports whether it was loaded.
    const bool ok = plat::LoadString(static_cast<UINT>(germanNumber + m_frame.GetLanguageOffset()), text);
    if (found) *found = ok;
    return text;
}

void CDlgSensorConnection::BuildColumns() {
    // The flag keeps a second call from inserting the columns again; ResetList sets it before
    // rebuilding.
    if (!m_bColumnsToBuild) return;
    m_list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    m_list.ModifyStyle(0, LVS_SHOWSELALWAYS);
    for (int c = 0; c < COLUMN_COUNT; ++c)
        m_list.InsertColumn(c, Text(kColumns[c].heading), kColumns[c].format, kColumns[c].placeholderWidth);
    // The enabling column's heading shows an unchecked box, the others none.
    for (int c = 0; c < COLUMN_COUNT; ++c) m_list.SetHeaderCheckState(c, c == COL_ENABLING ? 1 : 0);
    // During the frame's start-up the layout is left to a later OnShowWindow or OnSize.
    if (!m_frame.IsStartingUp()) RelayoutList();
    m_bColumnsToBuild = false;
}

void CDlgSensorConnection::ResetList() {
    // Columns are deleted from the last, so each index is still valid when its turn comes.
    for (int c = m_list.GetColumnCount() - 1; c >= 0; --c) m_list.DeleteColumn(c);
    m_bColumnsToBuild = true;
    BuildColumns();
    m_list.DeleteAllItems();
}

BOOL CDlgSensorConnection::FillPortList(int mode) {
    std::array<COLORREF, kRows> backgrounds;
    backgrounds.fill(kWhite);
    // Mode 2 reads each row's interface background before ResetList wipes the rows, for at most
    // kRows rows.
    if (mode == 2) {
        const int rows = std::min(m_list.GetItemCount(), kRows);
        for (int r = 0; r < rows; ++r) {
            COLORREF text = kBlack, back = kWhite;
            if (m_list.GetItemColors(r, COL_INTERFACE, text, back))
                backgrounds[static_cast<std::size_t>(r)] = back;
        }
    }
    ResetList();
    ISensorLink& link = m_frame.Link();
    // With the only-previous flag at 1 or USB-only checked, an empty current entry takes the
    // previous table's entry: entries 0 and 1 named, entry 2 empty and previous entry 2 named
    // lists three rows.
    const bool continueFromPrevious = m_nOnlyPrevAvail == 1 || m_checkUsbOnly.GetCheck() == BST_CHECKED;
    BOOL ok = TRUE;
    for (int i = 0; i < kRows; ++i) {
        const PORTENTRY& entry = link.PortEntry(i);
        std::string name = entry.strName;
        int state = entry.nState;
        if (continueFromPrevious && name.empty()) {
            const PORTENTRY& previous = link.PreviousPortEntry(i);
            name = previous.strName;
            state = previous.nState;
        }
        // The first entry still without a name ends the list; later entries are not shown.
        if (name.empty()) break;
        const std::string displayName = link.COM_MakePortDisplayName(name);
        BOOL rowOk;
        if (mode == 1)
            rowOk = UpdateRow(displayName, i, PORT_STATE_TO_CHECK, 0, kWhite);
        else if (mode == 0 || mode == 2)
            rowOk = UpdateRow(displayName, i, state, 0, backgrounds[static_cast<std::size_t>(i)]);
        else
            rowOk = UpdateRow(displayName, i, state, 0, kWhite);
        // rowOk is computed before the and, so a failed row does not stop the rows after it.
        ok = ok && rowOk;
    }
    RefitColumns();
    m_list.Invalidate();
    return ok;
}

std::string CDlgSensorConnection::StateText(int state, std::string_view displayName) const {
    switch (state) {
        case PORT_STATE_AVAILABLE:
            return Text(kTextAvailable);
        case PORT_STATE_NOT_AVAILABLE:
        // These three states show the same "not available" text.
        case PORT_STATE_NO_ANSWER:
        case PORT_STATE_DISABLED:
            return Text(kTextNotAvailable);
        case PORT_STATE_NOT_SUPPORTED:
            return Text(kTextNotSupported);
        case PORT_STATE_ACTIVE:
            return Text(kTextActive);
        case PORT_STATE_TO_CHECK:
            return Text(kTextCheckInterface);
        case PORT_STATE_FLOODING:
            return Text(kTextFlooding);
        case PORT_STATE_CPR_UNCHECKED:
            // The undefined text is only for display names holding the CPR port name, matched
            // case-insensitively; any other name gets the error string.
            if (Lower(displayName).find("lantronix cpr port") != std::string::npos)
                return Text(kTextUndefined);
            return "ERROR 1266655";
        default:
            return "ERROR 1266656";
    }
}

std::string CDlgSensorConnection::UpperRangeText(const SENSORRECORD& record) {
    const RotorHeaderContent& header = record.sRotorHeader;
    const std::string a = m_frame.FormatUpperRangeValue(0, CTalvik_Send::VersionText(header.nRangeCodeA),
                                                        static_cast<char>(header.byQuantityA));
    const std::string b = m_frame.FormatUpperRangeValue(1, CTalvik_Send::VersionText(header.nRangeCodeB),
                                                        static_cast<char>(header.byQuantityB));
    // Type 5 with the single-channel flag and type 7 have channel A only.
    const bool singleChannel = (record.byStatorId == 5 && record.bAmxUsb) || record.byStatorId == 7;
    // Otherwise both channels are shown as "A/B".
    return singleChannel ? a : a + "/" + b;
}

std::string CDlgSensorConnection::SensorTypeText(const std::string& name, const SENSORRECORD& record) const {
    const int offset = m_frame.GetLanguageOffset();
    std::string type = CTalvik_Send::StatorTypeName(record.byStatorId, record.byStatorRev, record.bAmxUsb,
                                                    record.bNoDigitalInput, offset);
    // Behind anything but the maker's USB interface the interface's own name is shown.
    if (name.find("Marvex USB") == std::string::npos) InterfaceTypeName(name, offset, type);
    return type + " (Rev.: " + std::to_string(record.byStatorRev) + ")";
}

BOOL CDlgSensorConnection::UpdateRow(const std::string& displayName, int row, int state, int /*unused*/,
                                     COLORREF background) {
    const std::string stateText = StateText(state, displayName);
    // A row that cannot be inserted returns FALSE with none of its cells written.
    if (m_list.InsertItem(row, displayName, kBlack, background) < 0) return FALSE;
    BOOL ok = m_list.SetItemTextAndColors(row, COL_STATE, stateText.c_str(), kBlack, background);
    auto set = [&](int column, const std::string& text) {
        // Each cell is written even after an earlier failure; ok only records it.
        ok = m_list.SetItemTextAndColors(row, column, text.c_str(), kBlack, background) && ok;
    };
    // Rows beyond the table get no entry and so take the last branch whatever their state.
    const PORTENTRY* entry = row >= 0 && row < kRows ? &m_frame.Link().PortEntry(row) : nullptr;
    if ((state == PORT_STATE_ACTIVE || state == PORT_STATE_AVAILABLE) && entry) {
        set(COL_ENABLING, "");
        // The choices live in a member list per row, whose address SetComboBox is given and which
        // outlives this call.
        std::vector<std::string>& bauds = m_baudLists[static_cast<std::size_t>(row)];
        bauds = {BaudrateToText(115200), BaudrateToText(230400)};
        ok =
            m_list.SetComboBox(row, COL_BAUD, TRUE, &bauds, 2, BaudrateArrayIndex(entry->nBaudrate), FALSE) &&
            ok;
        m_list.SetItemColors(row, COL_BAUD, kBlack, background);
        // The bus address is chosen among 0 and 1, whose sensors' answers a search keeps, and the
        // sensor's own.
        std::vector<std::string>& addresses = m_addressLists[static_cast<std::size_t>(row)];
        addresses = {"0", "1"};
        if (entry->byAddress > 1) addresses.push_back(std::to_string(entry->byAddress));
        // The selected index is the address up to 2: address 0 picks "0", 1 picks "1", 5 picks the
        // appended "5".
        ok = m_list.SetComboBox(row, COL_ADDRESS, TRUE, &addresses, static_cast<int>(addresses.size()),
                                std::min<int>(entry->byAddress, 2), FALSE) &&
             ok;
        set(COL_ADDRESS, std::to_string(entry->byAddress));
        // Each row the number of the sensor found on its own port; the rows of a multi-sensor
        // interface, which keep their group's colour through a rebuild, with the sensor's position.
        const bool interfaceRow = InterfaceGroupOfColour(ToRgb(background)) >= 0;
        set(COL_SERIAL, PortEntrySerialText(*entry, interfaceRow));
        set(COL_RANGE, UpperRangeText(entry->sSensor));
        set(COL_TYPE, SensorTypeText(entry->strName, entry->sSensor));
    } else if (state == PORT_STATE_NOT_SUPPORTED && entry) {
        for (int column : {COL_BAUD, COL_ADDRESS, COL_SERIAL, COL_RANGE}) set(column, "n.a.");
        const SENSORRECORD& record = entry->sSensor;
        set(COL_TYPE, CTalvik_Send::StatorTypeName(record.byStatorId, record.byStatorRev, record.bAmxUsb,
                                                   record.bNoDigitalInput, m_frame.GetLanguageOffset()) +
                          " (Rev.: " + std::to_string(record.byStatorRev) + ")");
    } else if (state == PORT_STATE_TO_CHECK) {
        for (int column : {COL_BAUD, COL_ADDRESS, COL_SERIAL, COL_RANGE, COL_TYPE}) set(column, "n.a.");
    } else {
        // Baud and address are written without colours, unlike the other cells.
        ok = m_list.SetItemText(row, COL_BAUD, "n.a.") && ok;
        ok = m_list.SetItemText(row, COL_ADDRESS, "n.a.") && ok;
        for (int column : {COL_SERIAL, COL_RANGE, COL_TYPE}) set(column, "n.a.");
    }
    return ok;
}

void CDlgSensorConnection::UpdateRow(const std::string& displayName, int row, int state,
                                     std::uint32_t serialNumber) {
    // The link rewrites rows that are already listed: the row is replaced, keeping its colour.
    COLORREF text = kBlack, background = kWhite;
    // A row past the list's end is appended on white; an existing row gives up its interface
    // background first.
    if (row < m_list.GetItemCount()) {
        m_list.GetItemColors(row, COL_INTERFACE, text, background);
        m_list.DeleteItem(row);
    }
    UpdateRow(displayName, row, state, static_cast<int>(serialNumber), background);
    // While the link has the list's drawing locked, the columns are fitted once when it unlocks.
    if (!m_portList.IsRedrawLocked()) RefitColumns();
}

BOOL CDlgSensorConnection::UpdateLanguage() {
    const bool french = m_frame.GetLanguageOffset() == kFrench;
    const std::string lead = french ? "" : " ";
    bool all = true;
    auto load = [&](int number) {
        bool found = false;
        std::string text = Text(number, &found);
        all = all && found;
        return std::pair{found, text};
    };
    // A text that did not load leaves its control's text as it was; the others are still applied,
    // and the result is FALSE.
    if (auto [found, text] = load(kTextGroup); found) {
        m_groupText = text;
        Invalidate();
    }
    if (auto [found, text] = load(kTextUpdate); found) m_btnUpdate.SetWindowText(text);
    if (auto [found, text] = load(kTextUsbOnly); found) m_checkUsbOnly.SetWindowText(lead + text);
    if (auto [found, text] = load(kTextOnlyPrevious); found) m_checkOnlyPrevious.SetWindowText(text);
    if (auto [found, text] = load(kTextNoMultiport); found) m_checkNoMultiport.SetWindowText(lead + text);
    return all ? TRUE : FALSE;
}

void CDlgSensorConnection::OnShowPage() {
    // A pending text change reported by the frame is taken over here, so it is acted on only once.
    if (m_frame.TakePaneTextsPending()) m_bTextsOutdated = true;
    if (!m_bTextsOutdated) return;
    m_bTextsOutdated = false;
    UpdateLanguage();
    FillPortList(0);
}

void CDlgSensorConnection::OnLanguageChanged() {
    // A hidden page only marks its texts as outdated; OnShowPage rebuilds with mode 0 when it is
    // shown.
    if (!IsWindowVisible()) {
        m_bTextsOutdated = true;
        return;
    }
    UpdateLanguage();
    FillPortList(2);
}

void CDlgSensorConnection::RelayoutList(const CRect& viewClient) {
    LayoutControls(viewClient);
    m_list.Invalidate();
    // The Config button follows its row.
    if (m_nSelectedRow >= 0) {
        // The button is placed now and again on the timer after 200 ms.
        PlaceConfigButton();
        SetTimer(TIMER_PLACE_CONFIG, 200);
    }
}

void CDlgSensorConnection::RelayoutList() {
    RelayoutList(GetParent() ? GetParent()->GetClientRect() : GetClientRect());
}

void CDlgSensorConnection::OnShowWindow(BOOL show, UINT status) {
    // Leaving the page ends the module operations of its rows (their done reports a failure); a
    // minimised window is not left.
    if (!show) {
        IEthernetInterfaceModule* module = m_frame.EthernetModule();
        // A page hidden while its parent closes leaves the module operations running.
        if (module && status != SW_PARENTCLOSING) module->CancelAll();
        return;
    }
    if (m_frame.IsStartingUp()) return;
    // The page changes connections: no run may go on meanwhile.
    m_frame.StopMeasurement();
    OnShowPage();
    RelayoutList();
    // The sensors of a multi-sensor interface are listed each on its own port: the interface's
    // ports are let go and searched again, and the detection groups them anew.
    ISensorLink& link = m_frame.Link();
    // The port is reselected only when closing the multi-sensor ports reported true.
    if (link.COM_CloseMultiSensorPorts()) link.COM_ReselectPort(0, 0);
}

void CDlgSensorConnection::OnSize(UINT, int, int) {
    // Laying out moves the page itself; that move is no new size to follow.
    if (m_bLayingOut || !IsWindowVisible() || m_frame.IsStartingUp()) return;
    RelayoutList();
}

CSize CDlgSensorConnection::CheckBoxSize(const CButton& box) {
    const CSize ideal = box.GetIdealSize();
    // The ideal width, and a height of at least 27.
    return CSize(ideal.cx, std::max(kCheckHeight, ideal.cy));
}

void CDlgSensorConnection::LayoutControls(const CRect& view) {
    const int L = view.left, T = view.top, W = view.Width(), H = view.Height();
    // The check boxes take the width their texts need in the current language; the Update button
    // the rest of the row, at least what its own text needs. A view too small for that row, or for
    // a list with two rows, leaves the page larger than the view rather than its controls on top
    // of each other.
    const CSize usbOnly = CheckBoxSize(m_checkUsbOnly);
    const CSize onlyPrevious = CheckBoxSize(m_checkOnlyPrevious);
    const CSize noMultiport = m_checkNoMultiport.GetIdealSize();
    // m is the width of the check box row, the two boxes side by side or the no-multiport box,
    // whichever is wider.
    const int m = std::max(usbOnly.cx + onlyPrevious.cx, m_bShowMultiportBox ? noMultiport.cx : 0);
    const int multiport = m_bShowMultiportBox ? 23 : 0;
    // With boxes of 90 and 130 and an Update button needing 75, the fitting width is 20+220+10+75
    // = 325.
    const int fitWidth = 20 + m + 10 + m_btnUpdate.GetIdealSize().cx;
    const int fitHeight = 65 + multiport + CEditListCtrl::kHeaderHeight + 2 * m_list.GetRowHeight();
    // A view 800 wide gives w = 781; one 300 wide gives 350, so the page becomes 369 wide, wider
    // than the view.
    const int w = std::max(W < 369 ? 350 : W - 19, fitWidth);
    const int h = std::max(H < 365 ? 350 : H - 15, fitHeight);
    m_bLayingOut = true;
    MoveWindow(0, 0, std::max(W, w + 19), std::max(H, h + 15));
    m_bLayingOut = false;
    m_groupRect = CRect(L + 10, T + 5, L + 10 + w, T + 5 + h);
    // The list takes the group box's height less 65 for the row below, and 23 more when the
    // multiport box is shown.
    const int listHeight = h - 65 - multiport;
    m_list.MoveWindow(L + 20, T + 25, w - 20, listHeight);
    LayoutColumns(w - 20);
    m_checkNoMultiport.ShowWindow(m_bShowMultiportBox ? SW_SHOW : SW_HIDE);
    const int y = T + 25 + listHeight + 10 + multiport;
    const int inner = w - 20;
    // The Update button fills the row's left part up to 10 pixels short of the check boxes.
    m_btnUpdate.MoveWindow(CRect(L + 20, y, L + 20 + inner - m - 10, y + 23));
    const int usbX = L + 19 + inner - m;
    m_checkUsbOnly.MoveWindow(CRect(usbX, y - 3, usbX + usbOnly.cx, y - 3 + usbOnly.cy));
    const int prevX = L + 20 + inner - m + usbOnly.cx;
    m_checkOnlyPrevious.MoveWindow(CRect(prevX, y - 3, prevX + onlyPrevious.cx, y - 3 + onlyPrevious.cy));
    if (m_bShowMultiportBox) {
        const int multiX = L + 16 + inner - m;
        // The multiport box sits above the check box row.
        m_checkNoMultiport.MoveWindow(CRect(multiX, y - 27, multiX + noMultiport.cx + 5, y - 4));
    }
    Invalidate();
}

void CDlgSensorConnection::LayoutColumns(int listWidth) {
    // Every column is at least as wide as its heading and its cells need in the current language;
    // what the list has beyond that is shared by the columns' weights. Where the list has less, the
    // interface column gives up its long descriptions first, down to the port names, and shows each
    // whole in its tool tip; a list narrower still scrolls sideways rather than cut a column.
    std::array<int, COLUMN_COUNT> widths{};
    int needed = 0;
    for (int c = 0; c < COLUMN_COUNT; ++c) {
        // A column's need is the wider of its heading and its widest cell.
        widths[c] = std::max(m_list.GetHeadingWidth(c), m_list.GetColumnContentWidth(c));
        needed += widths[c];
    }
    const int rowsHeight = m_list.GetItemCount() * m_list.GetRowHeight();
    // A vertical scroll bar is expected when the rows are higher than the client area below the
    // header; its width is then not available to the columns.
    const bool vertical = rowsHeight > m_list.GetClientRect().Height() - CEditListCtrl::kHeaderHeight;
    const int room = listWidth - kColumnsShort - (vertical ? CScrollBarCtrl::GetSystemWidth() : 0);
    if (needed > room) {
        const int least = std::max(m_list.GetHeadingWidth(COL_INTERFACE), m_list.GetLeastInterfaceWidth());
        // With room 500, need 560, interface 200 and least 120 the interface column becomes
        // max(120, 140) = 140; with need 700 it stops at 120 and the list scrolls.
        const int shrunk =
            std::max(std::min(least, widths[COL_INTERFACE]), widths[COL_INTERFACE] - (needed - room));
        needed -= widths[COL_INTERFACE] - shrunk;
        widths[COL_INTERFACE] = shrunk;
    }
    const int spare = std::max(0, room - needed);
    int shared = 0;
    for (int c = 0; c < COL_TYPE; ++c) {
        // Integer shares round down: a spare of 100 gives 28, 3, 7, 3, 9, 9 and 13 to the first
        // seven columns.
        const int share = spare * kColumns[c].weight / kWeightSum;
        widths[c] += share;
        shared += share;
    }
    // The type column takes the remainder, the rounding losses included: 100 - 72 = 28.
    widths[COL_TYPE] += spare - shared;
    // The list's padding is subtracted from each width before it is set.
    for (int c = 0; c < COLUMN_COUNT; ++c) m_list.SetColumnWidth(c, widths[c] - m_list.GetColumnPadding());
}

void CDlgSensorConnection::RefitColumns() {
    LayoutColumns(m_list.GetClientRect().Width());
}

void CDlgSensorConnection::OnPaint(CDC& dc) {
    const CRect client = GetClientRect();
    dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
    if (m_groupRect.IsRectEmpty()) return;
    // The group box: an etched frame whose title interrupts its top edge.
    CRect frame = m_groupRect;
    // The frame starts 7 pixels below the group's top so the title's text straddles its line.
    frame.top += 7;
    dc.Draw3dRect(frame, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    frame.DeflateRect(1, 1);
    dc.Draw3dRect(frame, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    if (m_groupText.empty()) return;
    const CSize size = dc.GetTextExtent(m_groupText);
    CRect title(m_groupRect.left + 8, m_groupRect.top, m_groupRect.left + 12 + size.cx,
                m_groupRect.top + size.cy);
    // The title's rectangle is filled with the face colour so the frame line does not run through
    // the text.
    dc.FillSolidRect(title, GetSysColor(COLOR_BTNFACE));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc.TextOut(title.left + 2, title.top, m_groupText);
}

void CDlgSensorConnection::OnDestroy() {
    m_list.DeleteAllItems();
    // The controls go before the page's window, which would take their windows with it and leave
    // them pointing at nothing.
    for (CButton* button :
         {&m_btnUpdate, &m_btnConfig, &m_checkOnlyPrevious, &m_checkUsbOnly, &m_checkNoMultiport})
        button->DestroyWindow();
    m_list.DestroyWindow();
    CWnd::OnDestroy();
}

int CDlgSensorConnection::FindActiveRow() const {
    // Rows are compared by the state text in the current language; the first row showing the
    // active text is returned, -1 when none does.
    const std::string active = Text(kTextActive);
    for (int r = 0; r < m_list.GetItemCount(); ++r)
        if (m_list.GetItemText(r, COL_STATE) == active) return r;
    return -1;
}

bool CDlgSensorConnection::NoRowInState(std::string_view stateText) const {
    for (int r = 0; r < m_list.GetItemCount(); ++r)
        if (m_list.GetItemText(r, COL_STATE) == stateText) return false;
    return true;
}

void CDlgSensorConnection::EndSearchProgress() {
    m_list.ClearListModified();
    for (int r = 0; r < m_list.GetItemCount(); ++r) {
        for (int c = 0; c < m_list.GetColumnCount(); ++c) {
            m_list.SetModified(r, c, FALSE);
            const EditListCell* cell = m_list.GetCell(r, c);
            // Cells with a check state get " " in the enabling column and "OK" in the others.
            if (cell && cell->checkState != -1) m_list.SetItemText(r, c, c == COL_ENABLING ? " " : "OK");
        }
    }
    m_list.Invalidate();
    m_list.UpdateWindow();
    std::string title;
    // The window title goes back to the application's title when it loads.
    if (plat::LoadString(kAppTitle, title)) SetWindowText(title);
}

int CDlgSensorConnection::CountSensorInterfacePorts() {
    const ISensorLink& link = m_frame.Link();
    // The link's port count is clamped to 0..kRows before the table is read.
    const int n = std::clamp(link.PortCount(), 0, kRows);
    int count = 0;
    for (int i = 0; i < n; ++i)
        if (IsKnownSensorInterface(Lower(Trim(link.PortEntry(i).strName)))) ++count;
    return count;
}

bool CDlgSensorConnection::IsKnownSensorInterface(std::string_view lowerName) {
    for (std::string_view known : {"marvex usb", "talvik usb", "lantronix cpr port"})
        if (lowerName.find(known) != std::string_view::npos) return true;
    return false;
}

std::string CDlgSensorConnection::BaudrateToText(int baud) {
    // The rates are written with a decimal comma; BaudTextToCode also accepts a point.
    if (baud == 115200) return "115,2k";
    if (baud == 230400) return "230,4k";
    return "unknown(error)";
}

std::uint8_t CDlgSensorConnection::BaudTextToCode(std::string_view text) {
    std::string normal(text);
    // Points become commas, so "115.2k" and "115,2k" both give code 9.
    std::replace(normal.begin(), normal.end(), '.', ',');
    if (normal == "115,2k") return 9;
    if (normal == "230,4k") return 16;
    // An unknown text is reported in a box and treated as 115200 baud.
    AfxMessageBox("Fehler 321KLM4354\n\n" + std::string(text));
    return 9;
}

int CDlgSensorConnection::BaudCodeToBaudrate(std::uint8_t code) {
    return code == 16 ? 230400 : 115200;
}

int CDlgSensorConnection::BaudTextToBaudrate(std::string_view text) {
    return BaudCodeToBaudrate(BaudTextToCode(text));
}

int CDlgSensorConnection::BaudrateArrayIndex(int baud) {
    if (baud == 115200) return 0;
    if (baud == 230400) return 1;
    AfxMessageBox("int CDlgSensorConnection::BaudrateArrayIndex( int )Error: Baudrate = " +
                  std::to_string(baud));
    return 0;
}

void CDlgSensorConnection::PortListView::SetItemText(int row, int column, const std::string& text) {
    m_page.m_list.SetItemText(row, column, text);
    // Each change fits the columns again unless the link has locked drawing for a batch.
    if (!m_bRedrawLocked) m_page.RefitColumns();
}

void CDlgSensorConnection::PortListView::SetRedraw(bool on) {
    // Turning drawing off only locks; turning it on unlocks, fits the columns once and redraws.
    m_bRedrawLocked = !on;
    if (!on) return;
    m_page.RefitColumns();
    m_page.m_list.Invalidate();
}

bool CDlgSensorConnection::PortListView::GetItemColors(int row, int column, LinkRgb& text,
                                                       LinkRgb& background) const {
    COLORREF t = kBlack, b = kWhite;
    // When the list has no colours for the cell, false is returned and the outputs are left as
    // they were.
    if (!m_page.m_list.GetItemColors(row, column, t, b)) return false;
    text = ToRgb(t);
    background = ToRgb(b);
    return true;
}
