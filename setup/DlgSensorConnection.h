#pragma once
// The sensor connection page: its port list shows one row per entry of the link's port table (the
// interface, the enabling, the baud rate in an in-place combo box, the bus address, the serial
// number, the upper range value, the state and the sensor type), with the page's buttons and check
// boxes below it. The page fills, lays out and re-texts the list; the link writes into it through
// ILinkConnectionPane.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/list/EditListCtrl.h"
#include "platform/ui/Button.h"
#include "platform/wnd/Wnd.h"
#include "sensorlink/LinkServices.h"

class ISetupFrame;

// The port list: the report list with its modified marker clearable by the page, and the release of
// Enter or Space passed to the page.
class CPortListCtrl : public CEditListCtrl {
public:
    void ClearListModified() { m_bListModified = FALSE; }
    // The interface column's least width: each row's port name whole, its description cut.
    int GetLeastInterfaceWidth() const;
    // Removes one row with its cell records.
    BOOL DeleteItem(int row);
    void SetToggleKeyHandler(std::function<void()> handler) { m_fnToggleKey = std::move(handler); }

protected:
    void OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    std::string OnToolTipText(CPoint point) override;

private:
    std::function<void()> m_fnToggleKey;
};

class CDlgSensorConnection : public CWnd, public ILinkConnectionPane {
public:
    // Control IDs of the page.
    static constexpr UINT IDC_PORT_LIST = 1076;
    static constexpr UINT IDC_GROUP = 1078;
    static constexpr UINT IDC_UPDATE = 1080;
    static constexpr UINT IDC_ONLY_PREVIOUS = 1355;
    static constexpr UINT IDC_USB_ONLY = 1484;
    static constexpr UINT IDC_CONFIG = 1480;
    static constexpr UINT IDC_NO_MULTIPORT = 1429;

    // Columns of the port list.
    enum Column {
        COL_INTERFACE = 0,
        COL_ENABLING = 1,
        COL_BAUD = 2,
        COL_ADDRESS = 3,
        COL_SERIAL = 4,
        COL_RANGE = 5,
        COL_STATE = 6,
        COL_TYPE = 7,
        COLUMN_COUNT = 8
    };
    static constexpr int kRows = 256;
    static constexpr COLORREF kWhite = 0xFFFFFF;
    static constexpr COLORREF kBlack = 0x000000;
    // The colours of the groups of multi-sensor interfaces, as the list takes them.
    static constexpr std::array<COLORREF, 4> kGroupColours = [] {
        std::array<COLORREF, 4> colours{};
        for (std::size_t g = 0; g < colours.size(); ++g) {
            const LinkRgb& c = kInterfaceGroupColours[g];
            colours[g] = RGB(c.r, c.g, c.b);
        }
        return colours;
    }();

    explicit CDlgSensorConnection(ISetupFrame& frame);
    ~CDlgSensorConnection() override;

    // The page as a hidden child of parent (nullptr: a window of its own), its columns built.
    BOOL CreatePage(CWnd* parent, const CRect& rect, BOOL visible = FALSE);

    // Rebuilds the list from the port table. Mode 1: every row "check interface" on white; modes 0
    // and 2: the entries' states, mode 2 keeping each row's background; other modes: states on white.
    BOOL FillPortList(int mode);
    // Writes one row; the fourth value is not read.
    BOOL UpdateRow(const std::string& displayName, int row, int state, int unused, COLORREF background);
    BOOL UpdateLanguage();
    // Sizes the page and its controls to the view's client rectangle.
    void RelayoutList(const CRect& viewClient);
    // The same for the view the page stands in (the page's own rectangle without a parent).
    void RelayoutList();
    int FindActiveRow() const;
    bool NoRowInState(std::string_view stateText) const;
    // The state text of an entry state for a row with this display name.
    std::string StateText(int state, std::string_view displayName) const;
    // The upper range value cell of an entry's sensor record.
    std::string UpperRangeText(const SENSORRECORD& record);
    std::string SensorTypeText(const std::string& name, const SENSORRECORD& record) const;

    static std::string BaudrateToText(int baud);
    // Unknown texts are reported in a box and give 9 (115200 baud).
    static std::uint8_t BaudTextToCode(std::string_view text);
    // 16 gives 230400, every other code 115200.
    static int BaudCodeToBaudrate(std::uint8_t code);
    static int BaudTextToBaudrate(std::string_view text);
    // The combo index of a baud rate: 115200 0, 230400 1; others are reported in a box and give 0.
    static int BaudrateArrayIndex(int baud);
    static bool IsKnownSensorInterface(std::string_view lowerName);

    // The height of the check boxes below the list, unless their text needs more.
    static constexpr int kCheckHeight = 27;

    CPortListCtrl& List() { return m_list; }
    const CPortListCtrl& List() const { return m_list; }
    CButton& UsbOnlyBox() { return m_checkUsbOnly; }
    CButton& OnlyPreviousBox() { return m_checkOnlyPrevious; }
    CButton& NoMultiportBox() { return m_checkNoMultiport; }
    CButton& UpdateButton() { return m_btnUpdate; }
    const CRect& GroupRect() const { return m_groupRect; }
    void SetOnlyPreviousFlag(int flag) { m_nOnlyPrevAvail = flag; }
    void SetShowMultiportBox(bool show) { m_bShowMultiportBox = show; }
    void SetTextsOutdated(bool outdated) { m_bTextsOutdated = outdated; }
    bool AreTextsOutdated() const { return m_bTextsOutdated; }
    // Update (button 1080 and F5): the buttons wait while the link searches the ports again.
    void OnBtnUpdate();

    // --- What the user does with the rows
    // Enables or disables a row: mode 0 a double click, Enter or Space; 1 after a baud change of
    // the row; 2 after an address change. An active row is let go, an available one connected
    // (the one active before let go first).
    void TogglePortEnabling(int row, int mode);
    // The activation left pending after a release (frame timer 34).
    void CompletePendingActivation() override;
    bool IsActivationPending() const { return m_pending.active; }
    // The enabling flag of every entry of both port tables.
    void SetAllPortsEnabling(int flag);
    void OnListDblClick(int row, int column);
    void OnColumnClick(int column);
    void OnComboSelection(int row, int column);
    void OnCheckbox(int row, int column);
    void OnEditEnd(int row, int column);
    // WM_USER+272: the baud rate of the row is to be written (frame timer 36).
    void OnBaudChangeRequest(int row);
    bool IsBaudChangePending() const { return m_bBaudChangePending; }
    // Colours and state texts of the multi-sensor interface groups the detection found; from user:
    // the row was chosen by the user, whose group becomes the active one.
    void ShowMultiportAssignment(int row, int fromUser) override;
    // The page's check boxes.
    void OnCheckOnlyPrevious();
    void OnCheckUsbOnly();
    void OnCheckNoMultiport();
    // The Ethernet interface module of a row: an echo test (a negative row is refused), and the
    // echo test followed by the check of its set-up port; done reports the result.
    using XPicoDone = std::function<void(bool ok)>;
    void TestEchoIP(int row, bool warn, XPicoDone done);
    void CheckXPicoConnection(int row, XPicoDone done);
    // The module of a row (below 0: the selected row) takes a channel baud rate (below 0: the rate
    // of the connected sensor's baud code, waiting for the module's reboot).
    void ApplyXPicoBaudrate(int row, int baud, bool waitForReboot, XPicoDone done) override;
    static constexpr UINT WM_BAUD_CHANGE_REQUEST = WM_USER + 272;
    static constexpr UINT_PTR TIMER_REFRESH_LIST = 3;
    static constexpr UINT_PTR TIMER_GROUP_BAUD_REFUSED = 5;
    static constexpr UINT_PTR TIMER_GROUP_BAUD = 6;
    static constexpr UINT_PTR TIMER_GROUP_BAUD_WAIT = 7;
    static constexpr UINT_PTR TIMER_SEARCH_GUARD = 8;

    // --- Ethernet interface rows: the Config button over the selected row's port
    // The port list was clicked on a row (-1: off the rows).
    void OnListClick(int row);
    // The list's selection moved, by the mouse or the keys: the row the Config button and its
    // dialog act on follows it.
    void OnItemChanged(int row);
    // A column's edge dragged: the Config button follows its cell.
    void OnHeaderBeginTrack();
    // Shows the Config button over column 0 of the selected row when it is an Ethernet interface
    // row (its focus follows on page timer 4), hides it otherwise.
    void PlaceConfigButton();
    // The configuration dialog of the selected row's module; IDOK is followed by an update.
    void OnBtnConfig();
    CButton& ConfigButton() { return m_btnConfig; }
    static bool IsEthernetInterfaceRow(std::string_view displayName);
    static constexpr UINT_PTR TIMER_PLACE_CONFIG = 2;
    static constexpr UINT_PTR TIMER_FOCUS_CONFIG = 4;

    // The page is shown: texts and rows are refreshed when a language change left them outdated.
    void OnShowPage();
    // The language changed: a visible page takes the new texts and rebuilds its rows keeping their
    // colours; a hidden one does so when it is next shown.
    void OnLanguageChanged();

    // ILinkConnectionPane
    CMsgWnd& Window() override { return *this; }
    ILinkPortList& PortList() override { return m_portList; }
    bool IsOnlyPreviousPortsChecked() const override { return m_nOnlyPrevAvail == 1; }
    void FillPortList() override { FillPortList(1); }
    void UpdateRow(const std::string& displayName, int row, int state, std::uint32_t serialNumber) override;
    void OnPortListUpdated() override;
    void EndSearchProgress() override;
    int CountSensorInterfacePorts() override;
    void ClearBaudChangeFlag() override { m_bBaudChangePending = false; }
    int GetSelectedRow() const override { return m_nSelectedRow; }
    int GetBaudRequestRow() const override { return m_nBaudRequestRow; }
    std::string GetRowBaudText(int row) const override { return m_list.GetItemText(row, COL_BAUD); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnPaint(CDC& dc) override;
    void OnDestroy() override;
    // Shown once the frame has started: the texts of a language switch that came while the page was
    // hidden, then the layout for the view's size. A new size of the shown page lays it out again.
    void OnShowWindow(BOOL show, UINT status) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // The list as the link sees it.
    // The link's texts change what the columns need: they are fitted again after each change, or
    // once at the end of a batch the link locks the list's drawing for.
    class PortListView : public ILinkPortList {
    public:
        explicit PortListView(CDlgSensorConnection& page) : m_page(page) {}
        bool GetItemColors(int row, int column, LinkRgb& text, LinkRgb& background) const override;
        int GetItemCount() const override { return m_page.m_list.GetItemCount(); }
        std::string GetItemText(int row, int column) const override {
            return m_page.m_list.GetItemText(row, column);
        }
        void SetItemText(int row, int column, const std::string& text) override;
        void DeleteAllItems() override { m_page.m_list.DeleteAllItems(); }
        void SetRedraw(bool on) override;
        bool IsRedrawLocked() const { return m_bRedrawLocked; }

    private:
        CDlgSensorConnection& m_page;
        bool m_bRedrawLocked = false;
    };

    void BuildColumns();
    void ResetList();
    void LayoutControls(const CRect& viewClient);
    void LayoutColumns(int listWidth);
    // The columns fitted to the rows' texts again, the list's width as it is.
    void RefitColumns();
    // A check box's width and height for its text in the current language.
    static CSize CheckBoxSize(const CButton& box);
    std::string Text(int germanNumber, bool* found = nullptr) const;

    ISetupFrame& m_frame;
    bool m_bColumnsToBuild = true;
    bool m_bTextsOutdated = false;
    CPortListCtrl m_list;
    PortListView m_portList{*this};
    CButton m_btnUpdate;
    CButton m_btnConfig;
    CButton m_checkOnlyPrevious;
    CButton m_checkUsbOnly;
    CButton m_checkNoMultiport;
    std::string m_groupText;
    CRect m_groupRect;
    std::array<std::vector<std::string>, kRows> m_baudLists;
    std::array<std::vector<std::string>, kRows> m_addressLists;
    bool m_bBaudChangePending = false;
    int m_nSelectedRow = -1;
    CSize m_configButtonSize;  // taken once from the button
    int m_nOnlyPrevAvail = 0;
    bool m_bShowMultiportBox = false;
    bool m_bLayingOut = false;
    bool m_bModuleBaudUnchanged = false;
    bool m_bUsbOnlyShown = false;
    int m_nBaudRequestRow = -1;
    int m_nBaudRow = -1;
    // The activation that waits for frame timer 34 after the active row was let go: one at a time,
    // and no other row is taken meanwhile.
    struct PendingActivation {
        bool active = false;
        int row = -1;
        std::string portName;
    } m_pending;

    // The parts of TogglePortEnabling.
    void ContinueToggle(int row, int mode);
    // True when the row's new baud rate is to be written next (the request is posted).
    // group: the row's interface group, -1 for a port of its own.
    bool ActivateRow(int row, const std::string& portName, int mode, int group);
    bool IsGroupRow(int row) const;
    void MarkModified();
    void SetOptionsEnabled(bool on);
    // The port search starts afresh a moment later (page timer 8: an Update or a search that
    // did not end in time).
    void StartSearchLater();
    std::string RowPortNumber(int row) const;
};
