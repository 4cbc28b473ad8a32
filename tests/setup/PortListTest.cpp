// The connection page's port list: the rows written from a port table (state texts, the cells of
// each state, display names, colours), the continuation from the previous table, the baud-rate
// texts and codes, the column and control layout, and the end of a search's progress.
#include <gtest/gtest.h>

#include <tuple>
#include <utility>

#include "platform/DialogService.h"
#include "platform/StringTable.h"
#include "sensorlink/ComPort.h"
#include "setup/DlgSensorConnection.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/setup/SetupTestFrame.h"
#include "tests/support/TestSupport.h"

namespace {

using Page = CDlgSensorConnection;

// Each test gets a fresh link, test frame and page, created and laid out at 900 by 500. Entry
// writes rows of the link's current port table, and Cell reads the page's list back.
class PortList : public testing::Test {
protected:
    // Every name in both tables is cleared before the page exists, so FillPortList sees only the
    // entries a test writes. The first empty name ends the rows, which gives ten rows in
    // RowsFromThePortTable and none when entry 0 is emptied.
    void SetUp() override {
        // As a search leaves the tables: the entries after the last port are empty.
        for (auto* table : {&In(link).m_aPortEntry, &In(link).m_aPortEntryPrev})
            for (PORTENTRY& entry : *table) entry.strName.clear();
        frame.page = &page;
        // A fatal failure in SetUp keeps the test body from running, so no test reads a list that
        // was never created.
        ASSERT_TRUE(page.CreatePage(nullptr, CRect(0, 0, 900, 500), TRUE));
        // Gives the columns their widths before any fill, at the same size CreatePage used.
        page.RelayoutList(CRect(0, 0, 900, 500));
    }
    // Writes name and state into entry i of m_aPortEntry and returns it, so one more field can be
    // chained, as in Entry(0, ...).nBaudrate = 115200.
    PORTENTRY& Entry(int i, const std::string& name, int state) {
        PORTENTRY& e = In(link).m_aPortEntry[static_cast<std::size_t>(i)];
        e.strName = name;
        e.nState = state;
        return e;
    }
    // Column 0 holds the display name, 1 the enabling check box, 2 the baud rate, 3 the address, 4
    // the serial number, 5 the ranges, 6 the state text and 7 the type, as RowsFromThePortTable
    // reads them.
    std::string Cell(int row, int column) const { return page.List().GetItemText(row, column); }
    // Texts of the message boxes shown through the scripted dialog service.
    std::vector<std::string> Boxes() const { return testsupport::ScriptedDialogs().ShownTexts(); }

    // Members are built in declaration order: the frame takes the link and the page takes the
    // frame. Reordering them would hand over an object not yet constructed.
    CComPort link;
    CSetupTestFrame frame{link};
    Page page{frame};
};

TEST_F(PortList, ColumnsAndTexts) {
    ASSERT_EQ(page.List().GetColumnCount(), 8);
    // A header check state of 1 is the unchecked box.
    EXPECT_EQ(page.List().GetHeaderCheckState(1), 1) << "the enabling column shows an unchecked box";
    EXPECT_EQ(page.UpdateButton().GetWindowText(), "Update");
    EXPECT_EQ(page.UsbOnlyBox().GetWindowText(), " USB Only");
    EXPECT_EQ(page.NoMultiportBox().GetWindowText(), " Without detection of multiport devices");
    EXPECT_EQ(page.OnlyPreviousBox().GetWindowText(), "Only previously\navailable");
    // A language offset of 2000 selects the French texts. UpdateLanguage returns true when the
    // texts were changed.
    frame.offset = 2000;
    EXPECT_TRUE(page.UpdateLanguage());
    EXPECT_EQ(page.UsbOnlyBox().GetWindowText(), "USB uniquement") << "no leading blank in French";
}

TEST_F(PortList, ALanguageChangeRetextsTheHeadingsAndRows) {
    Entry(0, "COM1   A", PORT_STATE_NO_ANSWER);
    page.FillPortList(0);
    // The row's colour is set by hand so that retexting can be shown to keep it.
    page.List().SetItemColors(0, 0, 0, Page::kGroupColours[1]);
    // Visible: at once, the rows keeping their colours.
    frame.offset = 0;
    page.OnLanguageChanged();
    EXPECT_EQ(Cell(0, 6), "nicht verfügbar");
    EXPECT_EQ(page.UpdateButton().GetWindowText(), "Aktualisieren");
    COLORREF text = 0, back = 0;
    page.List().GetItemColors(0, 0, text, back);
    EXPECT_EQ(back, Page::kGroupColours[1]);
    // Hidden: at the next show.
    page.ShowWindow(SW_HIDE);
    // While hidden, the switch to offset 1000 leaves the German row text in place. OnShowPage then
    // applies the English texts and clears the outdated flag.
    frame.offset = 1000;
    page.OnLanguageChanged();
    EXPECT_EQ(Cell(0, 6), "nicht verfügbar");
    page.ShowWindow(SW_SHOW);
    page.OnShowPage();
    EXPECT_EQ(Cell(0, 6), "not available");
    EXPECT_EQ(page.UpdateButton().GetWindowText(), "Update");
    EXPECT_FALSE(page.AreTextsOutdated());
}

TEST_F(PortList, RowsFromThePortTable) {
    // The connected sensor's rotor number is no row's number: each row shows its own sensor's.
    In(link).m_aSensor[0].sRotorOperation.strSerialA = "  R-4711 ";
    PORTENTRY& usb = Entry(0, "COM3   Marvex USB Interface", PORT_STATE_ACTIVE);
    // Row 0 shows this entry's stator serial number, not the rotor text of m_aSensor[0] set above.
    usb.sSensor.sStatorHeader.nSerialNumber = 4711001;
    usb.nBaudrate = 230400;
    usb.byAddress = 1;
    usb.sSensor.byStatorId = 5;
    usb.sSensor.byStatorRev = 7;
    usb.sSensor.bAmxUsb = true;  // the single-channel amplifier: channel A only
    usb.sSensor.bNoDigitalInput = true;
    usb.sSensor.sRotorHeader.nRangeCodeA = 0x1100;
    usb.sSensor.sRotorHeader.byQuantityA = 'T';
    PORTENTRY& rs485 = Entry(1, "COM4   USB Serial Port", PORT_STATE_AVAILABLE);
    rs485.nBaudrate = 115200;
    rs485.sSensor.byStatorId = 5;
    rs485.sSensor.byStatorRev = 2;
    rs485.sSensor.bAmxUsb = false;  // two channels behind an interface: A/B
    rs485.sSensor.sRotorHeader.nRangeCodeA = 0x1100;
    rs485.sSensor.sRotorHeader.nRangeCodeB = 0x1200;
    rs485.sSensor.sRotorHeader.byQuantityA = 'T';
    rs485.sSensor.sRotorHeader.byQuantityB = 'F';
    // A not-supported entry still shows its stator type and revision, while its other cells are
    // "n.a.".
    Entry(2, "COM5   Something", PORT_STATE_NOT_SUPPORTED).sSensor.byStatorId = 7;
    Entry(3, "COM6   Other", PORT_STATE_NO_ANSWER);
    // These two PORT_STATE_CPR_UNCHECKED entries differ only in name, yet their state texts
    // differ. The state text therefore depends on the port's name as well as its state, and the
    // raw state 3 gets an error text of its own.
    Entry(4, "COM7   Lantronix CPR Port 1", PORT_STATE_CPR_UNCHECKED);
    Entry(5, "COM8   Plain", PORT_STATE_CPR_UNCHECKED);
    Entry(6, "COM9   Plain", 3);
    Entry(7, "COM10   Plain", PORT_STATE_DISABLED);
    Entry(8, "COM11   Plain", PORT_STATE_NOT_AVAILABLE);
    // A port that sent without pause: what it sent shows as no sensor.
    Entry(9, "COM12   Lantronix CPR Port (127.66.0.1:10001)", PORT_STATE_FLOODING);

    EXPECT_TRUE(page.FillPortList(0));
    ASSERT_EQ(page.List().GetItemCount(), 10);
    // The expected ranges are built from VersionText itself, so only the framing is checked: "A:"
    // or "B:", the version text, then the quantity letter. Two channels are joined by '/'.
    const std::string a = "A:" + CTalvik_Send::VersionText(0x1100) + "T";
    const std::string b = "B:" + CTalvik_Send::VersionText(0x1200) + "F";
    struct Row {
        int row;
        std::string state, baud, address, serial, range, type;
    };
    const std::string na = "n.a.";
    const std::vector<Row> rows{
        {0, "active", "230,4k", "1", "4711001", a, "AMX-USB2 (Rev.: 7)"},
        {1, "available", "115,2k", "0", na, a + "/" + b, "IF-RS485 (Rev.: 2)"},
        {2, "not supported", na, na, na, na, "NX-USB (Rev.: 0)"},
        {3, "not available", na, na, na, na, na},
        {4, "UNDEFINED", na, na, na, na, na},
        {5, "ERROR 1266655", na, na, na, na, na},
        {6, "ERROR 1266656", na, na, na, na, na},
        {7, "not available", na, na, na, na, na},
        {8, "not available", na, na, na, na, na},
        {9, "sends nonstop", na, na, na, na, na},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(Cell(r.row, 6), r.state);
        EXPECT_EQ(Cell(r.row, 2), r.baud);
        EXPECT_EQ(Cell(r.row, 3), r.address);
        EXPECT_EQ(Cell(r.row, 4), r.serial);
        EXPECT_EQ(Cell(r.row, 5), r.range);
        EXPECT_EQ(Cell(r.row, 7), r.type);
        // The display name may differ from the entry's name, but COM_SplitPortDisplayName must
        // turn it back into exactly that name.
        EXPECT_EQ(link.COM_SplitPortDisplayName(Cell(r.row, 0)), In(link).m_aPortEntry[r.row].strName);
    }
    // The sensor rows have their baud rate as a two-entry combo box and an empty enabling cell.
    const EditListCell* combo = page.List().GetCell(0, 2);
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->comboEnabled);
    ASSERT_NE(combo->comboEntries, nullptr);
    EXPECT_EQ(*combo->comboEntries, (std::vector<std::string>{"115,2k", "230,4k"}));
    // Selection 1 is row 0's 230400, the same index BaudrateArrayIndex gives for that rate.
    EXPECT_EQ(combo->comboInitialSel, 1);
    // FindActiveRow finds the active row. NoRowInState compares state texts, so "check interface"
    // matches nothing after a mode 0 fill.
    EXPECT_EQ(page.FindActiveRow(), 0);
    EXPECT_FALSE(page.NoRowInState("available"));
    EXPECT_TRUE(page.NoRowInState("check interface"));
    // Filling shows no message box, even for the unknown raw state 3.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(PortList, ModesAndColours) {
    Entry(0, "COM1   A", PORT_STATE_NO_ANSWER);
    Entry(1, "COM2   B", PORT_STATE_NO_ANSWER);
    page.FillPortList(0);
    // Only row 1 gets group colour 2, so the next fills can show whether that colour survives.
    page.List().SetItemColors(1, 0, 0, Page::kGroupColours[2]);

    // Mode 2 keeps each row's background, mode 0 and others do not.
    page.FillPortList(2);
    COLORREF text = 0, back = 0;
    ASSERT_TRUE(page.List().GetItemColors(1, 4, text, back));
    EXPECT_EQ(back, Page::kGroupColours[2]);
    LinkRgb t, bg;
    // The link's view of the same row, through PortList(), reports the kept colour as separate
    // red, green and blue values.
    ASSERT_TRUE(page.PortList().GetItemColors(1, 0, t, bg));
    EXPECT_EQ(std::tuple(bg.r, bg.g, bg.b), std::tuple(127, 255, 212));
    // Mode 3, like every mode but 2, paints the rows white again.
    page.FillPortList(3);
    page.List().GetItemColors(1, 0, text, back);
    EXPECT_EQ(back, Page::kWhite);

    // Mode 1: every row is being checked, on white.
    page.FillPortList(1);
    EXPECT_EQ(Cell(0, 6), "check interface");
    EXPECT_EQ(Cell(1, 7), "n.a.");
    // No row is active while every row shows "check interface", so the search gives -1.
    EXPECT_EQ(page.FindActiveRow(), -1);

    // An empty first entry gives an empty list.
    In(link).m_aPortEntry[0].strName.clear();
    page.FillPortList(0);
    EXPECT_EQ(page.List().GetItemCount(), 0);
}

// The page colours a group's rows, the link reads them: both by one rule, a row in one of the four
// group colours belongs to that group, a row in any other colour to no interface.
TEST_F(PortList, ARowBelongsToTheInterfaceGroupOfItsColourAlone) {
    // The baud rate makes row 0 a sensor row.
    Entry(0, "COM1   A", PORT_STATE_AVAILABLE).nBaudrate = 115200;
    page.FillPortList(0);
    struct Case {
        COLORREF background;
        int group;
    };
    // RGB(255, 226, 176) holds group colour 0's bytes in reverse order, since 0xFFE2B0 has 176 in
    // its low byte. It maps to no group, so the rule compares the whole COLORREF.
    const Case cases[] = {
        {Page::kGroupColours[0], 0}, {Page::kGroupColours[1], 1}, {Page::kGroupColours[2], 2},
        {Page::kGroupColours[3], 3}, {Page::kWhite, -1},          {RGB(45, 45, 45), -1},
        {RGB(255, 226, 176), -1},
    };
    for (const Case& c : cases) {
        page.List().SetItemColors(0, 0, Page::kBlack, c.background);
        EXPECT_EQ(InterfaceGroupOfRow(page.PortList(), 0), c.group) << std::hex << c.background;
    }
    EXPECT_EQ(Page::kGroupColours[0], 0xFFE2B0u) << "light blue: blue in the high byte";
    // Row 1 does not exist in a one-row list; the lookup still answers -1.
    EXPECT_EQ(InterfaceGroupOfRow(page.PortList(), 1), -1) << "no such row";
}

TEST_F(PortList, AShorterTableIsContinuedFromThePreviousOneWhenAsked) {
    Entry(0, "COM1   A", PORT_STATE_NO_ANSWER);
    In(link).m_aPortEntryPrev[0].strName = "COM1   A";
    In(link).m_aPortEntryPrev[1].strName = "COM2   B";
    In(link).m_aPortEntryPrev[1].nState = PORT_STATE_NOT_SUPPORTED;
    // With neither option, the list stops where the shorter current table ends.
    page.FillPortList(0);
    EXPECT_EQ(page.List().GetItemCount(), 1);
    // Round 0 sets only the only-previous flag and round 1 only the USB-only box. Either one makes
    // the fill take row 1 from m_aPortEntryPrev, keeping that entry's name and state.
    for (int how = 0; how < 2; ++how) {
        SCOPED_TRACE(how);
        page.SetOnlyPreviousFlag(how == 0 ? 1 : 0);
        page.UsbOnlyBox().SetCheck(how == 1 ? BST_CHECKED : BST_UNCHECKED);
        page.FillPortList(0);
        ASSERT_EQ(page.List().GetItemCount(), 2);
        EXPECT_EQ(Cell(1, 6), "not supported");
        EXPECT_EQ(link.COM_SplitPortDisplayName(Cell(1, 0)), "COM2   B");
    }
    // The last round set the flag to 0, and the page reports the only-previous choice as
    // unchecked.
    EXPECT_FALSE(page.IsOnlyPreviousPortsChecked());
}

TEST_F(PortList, TheLinkRewritesARowInPlace) {
    Entry(0, "COM1   A", PORT_STATE_AVAILABLE).nBaudrate = 115200;
    Entry(1, "COM2   B", PORT_STATE_NO_ANSWER);
    page.FillPortList(0);
    page.List().SetItemColors(0, 0, 0, Page::kGroupColours[0]);
    // Called through ILinkConnectionPane, as the link calls it. The display name locates the
    // existing row, which is rewritten in place, not appended.
    static_cast<ILinkConnectionPane&>(page).UpdateRow(link.COM_MakePortDisplayName("COM1   A"), 0,
                                                      PORT_STATE_NO_ANSWER, 0u);
    ASSERT_EQ(page.List().GetItemCount(), 2) << "no second row for the same entry";
    EXPECT_EQ(Cell(0, 6), "not available");
    EXPECT_EQ(Cell(1, 6), "not available");
    COLORREF text = 0, back = 0;
    page.List().GetItemColors(0, 0, text, back);
    EXPECT_EQ(back, Page::kGroupColours[0]) << "the row keeps its group colour";
}

TEST(PortListBaud, TextsCodesAndIndexes) {
    // Both a comma and a point are accepted as the decimal mark; the two rates map to codes 9 and
    // 16.
    for (const auto& [text, code] : std::vector<std::pair<std::string, int>>{
             {"115,2k", 9}, {"230,4k", 16}, {"230.4k", 16}, {"115.2k", 9}}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(CDlgSensorConnection::BaudTextToCode(text), code);
    }
    // Valid texts show no box.
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownTexts().empty());
    // An upper-case K, an empty text and bare digits all fall back to code 9. Each shows exactly
    // one error box with the bad text after a blank line; the list is cleared first so the boxes
    // are counted per call.
    for (const std::string bad : {"230,4K", "", "230400"}) {
        testsupport::ScriptedDialogs().Clear();
        EXPECT_EQ(CDlgSensorConnection::BaudTextToCode(bad), 9);
        EXPECT_EQ(testsupport::ScriptedDialogs().ShownTexts(),
                  std::vector<std::string>{"Fehler 321KLM4354\n\n" + bad});
    }
    EXPECT_EQ(CDlgSensorConnection::BaudTextToBaudrate("230.4k"), 230400);
    // Every code other than 16, neighbours 15 and 17 included, gives 115200.
    for (int code : {0, 9, 15, 17, 255}) EXPECT_EQ(CDlgSensorConnection::BaudCodeToBaudrate(code), 115200);
    EXPECT_EQ(CDlgSensorConnection::BaudCodeToBaudrate(16), 230400);
    EXPECT_EQ(CDlgSensorConnection::BaudrateToText(115200), "115,2k");
    EXPECT_EQ(CDlgSensorConnection::BaudrateToText(230400), "230,4k");
    // A rate outside the two known ones gets a text that reports the error, not a number.
    EXPECT_EQ(CDlgSensorConnection::BaudrateToText(9600), "unknown(error)");
    // Cleared so that only the boxes from BaudrateArrayIndex are counted. The two known rates show
    // none, and -1 shows one box naming the function and the rate.
    testsupport::ScriptedDialogs().Clear();
    EXPECT_EQ(CDlgSensorConnection::BaudrateArrayIndex(230400), 1);
    EXPECT_EQ(CDlgSensorConnection::BaudrateArrayIndex(115200), 0);
    EXPECT_EQ(CDlgSensorConnection::BaudrateArrayIndex(-1), 0);
    EXPECT_EQ(
        testsupport::ScriptedDialogs().ShownTexts(),
        std::vector<std::string>{"int CDlgSensorConnection::BaudrateArrayIndex( int )Error: Baudrate = -1"});
}

TEST_F(PortList, LayoutOfColumnsAndControls) {
    // Weights of columns 0 to 6 in sharing the spare width; column 7 has none.
    const int weights[] = {36, 5, 10, 4, 12, 12, 17};
    int headings = 0;
    for (int c = 0; c < 8; ++c) headings += page.List().GetHeadingWidth(c);
    // The group box is max(350, width - 19) wide and max(350, height - 15) high. For example, 900
    // gives 881 and 369 gives 350, while 368 would give 349 and is raised to 350.
    for (const auto& [width, height, group] : {std::tuple{900, 500, 881}, std::tuple{368, 364, 350},
                                               std::tuple{369, 365, 350}, std::tuple{200, 100, 350}}) {
        SCOPED_TRACE(width);
        page.RelayoutList(CRect(0, 0, width, height));
        EXPECT_EQ(page.GroupRect().Width(), group);
        EXPECT_EQ(page.GroupRect().Height(), height < 365 ? 350 : height - 15);
        // Each column its heading's width, and the list's spare width shared by the weights; the
        // columns end 4 pixels short of the list's edge, or with no spare width at their headings.
        const int spare = std::max(0, (group - 20) - 4 - headings);
        int sum = 0;
        // spare is what the list (group - 20) leaves after the 4-pixel margin and the heading
        // widths. Each column then adds its weight's share, rounded down by the integer division,
        // to its heading width.
        for (int c = 0; c < 7; ++c) {
            EXPECT_EQ(page.List().GetColumnWidth(c),
                      page.List().GetHeadingWidth(c) + spare * weights[c] / 126)
                << c;
            sum += page.List().GetColumnWidth(c);
        }
        // Column 7 takes what the others leave, so the eight widths add up exactly to the list
        // width less 4. Where the headings alone are wider, they add up to the headings' sum, and
        // column 7 never drops below its own heading.
        EXPECT_EQ(sum + page.List().GetColumnWidth(7), std::max(headings, (group - 20) - 4));
        EXPECT_GE(page.List().GetColumnWidth(7), page.List().GetHeadingWidth(7));
    }
    // The widths follow the headings of the language.
    frame.offset = 0;
    page.FillPortList(0);
    // At 200 by 100 there is no spare width, so every German column is exactly its heading's
    // width.
    page.RelayoutList(CRect(0, 0, 200, 100));
    for (int c = 0; c < 8; ++c) {
        const int width = page.List().GetColumnWidth(c);
        EXPECT_EQ(width, page.List().GetHeadingWidth(c)) << c;
    }
    frame.offset = 1000;
    page.FillPortList(0);
    // The multiport box shortens the list by 23 and stands above the row of controls.
    page.RelayoutList(CRect(0, 0, 900, 500));
    CRect list;
    page.List().GetWindowRect(&list);
    // Showing the multiport box takes 23 pixels from the list's height, with the same outer
    // rectangle.
    page.SetShowMultiportBox(true);
    page.RelayoutList(CRect(0, 0, 900, 500));
    CRect shorter;
    page.List().GetWindowRect(&shorter);
    EXPECT_EQ(list.Height() - shorter.Height(), 23);
    EXPECT_TRUE(page.NoMultiportBox().IsWindowVisible());
}

TEST_F(PortList, EndOfTheSearchProgressAndInterfaceCount) {
    Entry(0, "COM1   Marvex USB Interface", PORT_STATE_NO_ANSWER);
    Entry(1, "COM2   Lantronix CPR Port 2 ", PORT_STATE_NO_ANSWER);
    Entry(2, "COM3   Talvik USB", PORT_STATE_NO_ANSWER);
    Entry(3, "COM4   USB Serial", PORT_STATE_NO_ANSWER);
    page.FillPortList(0);
    // One check box and two modified cells are set, giving EndSearchProgress something to reset.
    page.List().SetCheckbox(0, 1, 1);
    page.List().SetModified(0, 1, TRUE);
    page.List().SetModified(1, 3, TRUE);
    page.EndSearchProgress();
    EXPECT_EQ(Cell(0, 1), " ");
    EXPECT_FALSE(page.List().GetModified(0, 1));
    EXPECT_FALSE(page.List().GetModified(1, 3));
    EXPECT_FALSE(page.List().GetListModified());
    // The page's window text after the search is compared as it stands.
    EXPECT_EQ(page.GetWindowText(), "TRQ-K");

    // CountSensorInterfacePorts reads only the first m_nPortCount entries. Of the four names
    // above, three count; with a count of 1, the first one does.
    In(link).m_nPortCount = 4;
    EXPECT_EQ(page.CountSensorInterfacePorts(), 3);
    In(link).m_nPortCount = 1;
    EXPECT_EQ(page.CountSensorInterfacePorts(), 1);
}

}  // namespace

namespace {

// A click on the enabling column's heading gives every entry of both tables the state of row 0's
// enabling cell: -1 where that cell has no check box, and also when the list has no row 0.
TEST_F(PortList, TheEnablingHeadingSetsEveryEntryFromRowZero) {
    // Reads nEnabled of entry i in the current and the previous table together.
    auto enabling = [&](int i) {
        return std::pair{In(link).m_aPortEntry[static_cast<std::size_t>(i)].nEnabled,
                         In(link).m_aPortEntryPrev[static_cast<std::size_t>(i)].nEnabled};
    };
    struct Case {
        const char* name;
        int rowZeroCheck;  // -2: no rows at all
        int expected;
    };
    // A check of -1 leaves row 0 without a check box. A check of -2 gives no row at all.
    for (const Case& c : {Case{"no rows", -2, -1}, Case{"a row without a check box", -1, -1},
                          Case{"a checked box", 1, 1}, Case{"an unchecked box", 0, 0}}) {
        SCOPED_TRACE(c.name);
        // Emptying entry 0 ends the table at once, so the "no rows" case fills an empty list; the
        // other cases write the entry again.
        In(link).m_aPortEntry[0].strName.clear();
        if (c.rowZeroCheck != -2) Entry(0, "COM1   [USB Serial Port]", PORT_STATE_AVAILABLE);
        page.FillPortList(0);
        if (c.rowZeroCheck >= 0) page.List().SetCheckbox(0, Page::COL_ENABLING, c.rowZeroCheck);
        // Entries 0, 5 and 255 are preset to 7, a value no case expects, so any entry the click
        // skips would show.
        for (int i : {0, 5, 255}) {
            In(link).m_aPortEntry[static_cast<std::size_t>(i)].nEnabled = 7;
            In(link).m_aPortEntryPrev[static_cast<std::size_t>(i)].nEnabled = 7;
        }
        // Every checked entry of both tables must end with row 0's value, including entries past
        // the list's last row.
        page.OnColumnClick(Page::COL_ENABLING);
        for (int i : {0, 5, 255}) EXPECT_EQ(enabling(i), std::pair(c.expected, c.expected)) << i;
    }
}

}  // namespace
