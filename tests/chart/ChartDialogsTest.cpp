/*
 * Exercises the colour picker button and its popup (keyboard, mouse, the messages sent to the
 * parent, the colour chooser), then the chart property sheet with its chart, axis and curve pages,
 * and then the label dialog. Recorder stands as parent and logs each picker notification, so whole
 * message sequences can be compared. Dialogs that would wait for a user are answered by scripted
 * dialog services, which also record what they were shown. Shot writes window pictures only when
 * TRQK_SHOTS is set, and otherwise does nothing.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "chart/Chart.h"
#include "chart/colourpicker/ColorButton.h"
#include "chart/dialogs/AxisDlg.h"
#include "chart/dialogs/ChartDialogIds.h"
#include "chart/dialogs/ChartDlg.h"
#include "chart/dialogs/ChartPage.h"
#include "chart/dialogs/CurveDlg.h"
#include "chart/dialogs/LabelDlg.h"
#include "platform/DialogService.h"
#include "platform/gdi/PngFile.h"
#include "platform/gdi/SysColor.h"
#include "platform/wnd/PopupWindow.h"
#include "platform/wnd/SystemMetrics.h"
#include "tests/support/TestSupport.h"

using namespace chartdlg;

namespace {

// A window that records the colour picker's messages its child button sends it.
class Recorder : public CWnd {
public:
    // One logged notification: the colour comes from wParam and the control id from lParam. The
    // defaulted == lets whole vectors of messages be compared.
    struct Message {
        UINT message;
        COLORREF colour;
        LPARAM id;
        bool operator==(const Message&) const = default;
    };
    // Only ids from WM_COLOURPICK_CHANGED to WM_COLOURPICK_CANCELLED inclusive are logged and
    // answered with 1. Every other message goes to the base window procedure.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= WM_COLOURPICK_CHANGED && message <= WM_COLOURPICK_CANCELLED) {
            log.push_back({message, static_cast<COLORREF>(wParam), lParam});
            return 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<Message> log;
};

// Saves a picture for a look when TRQK_SHOTS names a folder.
void Shot(const CWnd& wnd, const char* name) {
    // Without the variable no picture is taken, so ordinary runs write no files.
    const char* folder = std::getenv("TRQK_SHOTS");
    if (!folder) return;
    plat::SavePng(GrabWindowPicture(wnd), std::string(folder) + "/" + name + ".png");
}

// With no highlight the arrow keys reach the custom box first, then the automatic box, then cell 0.
void WalkTo(CColourPopup& popup, int cell) {
    // The guard of 60 is more than the 40 cells plus two boxes and no-highlight, so a cell that
    // can never be reached ends at the ASSERT rather than looping forever. The ASSERT only returns
    // from this helper.
    for (int guard = 0; guard < 60 && popup.GetHighlighted() != cell; ++guard)
        popup.OnKeyDown(VK_RIGHT, 1, 0);
    ASSERT_EQ(popup.GetHighlighted(), cell);
}

class PickerTest : public testing::Test {
protected:
    void SetUp() override {
        // The button's id 6047 is the lParam that every expected message below carries.
        ASSERT_TRUE(parent.Create(nullptr, CRect(100, 100, 300, 200), WS_CHILD | WS_VISIBLE));
        ASSERT_TRUE(button.Create(&parent, CRect(10, 10, 110, 35), WS_CHILD | WS_VISIBLE, 6047));
    }
    // The colour is set before the click, so the popup opens on it. The reference is to the popup
    // the button owns.
    CColourPopup& Open(COLORREF colour) {
        button.SetColor(colour);
        button.OnClicked();
        return *button.GetPopup();
    }
    Recorder parent;
    CColorButton button;
};

}  // namespace

// The keyboard moves the highlight as the table of the picker says, wrapping through the two boxes.
TEST_F(PickerTest, ArrowKeysMoveTheHighlight) {
    // The grid has 40 cells in 8 columns, so down from 3 goes to 11 and right from 7 goes to 8. -3
    // is the automatic box, -2 the custom box and -1 no highlight. Moving off the grid passes
    // through whichever boxes exist, and with none it wraps to the other end of the grid.
    const struct {
        const char* what;
        bool automatic;
        bool custom;
        int from;
        UINT key;
        int to;
    } cases[] = {
        {"down from automatic", true, true, -3, VK_DOWN, 0},
        {"down from custom", true, true, -2, VK_DOWN, -3},
        {"down from custom, no automatic", false, true, -2, VK_DOWN, 0},
        {"down within the grid", true, true, 3, VK_DOWN, 11},
        {"down off the grid", true, true, 35, VK_DOWN, -2},
        {"down off the grid, no custom", true, false, 35, VK_DOWN, -3},
        {"down off the grid, no boxes", false, false, 35, VK_DOWN, 0},
        {"up from automatic", true, true, -3, VK_UP, -2},
        {"up from automatic, no custom", true, false, -3, VK_UP, 39},
        {"up from custom", true, true, -2, VK_UP, 39},
        {"up within the grid", true, true, 11, VK_UP, 3},
        {"up off the grid", true, true, 3, VK_UP, -3},
        {"up off the grid, no boxes", false, false, 3, VK_UP, 39},
        {"right within a row", true, true, 0, VK_RIGHT, 1},
        {"right at the row's end", true, true, 7, VK_RIGHT, 8},
        {"right from the last cell", true, true, 39, VK_RIGHT, -2},
        {"right from the last cell, no boxes", false, false, 39, VK_RIGHT, 0},
        {"right from custom", true, true, -2, VK_RIGHT, -3},
        {"left within a row", true, true, 5, VK_LEFT, 4},
        {"left at the row's start", true, true, 8, VK_LEFT, 7},
        {"left from cell 0", true, true, 0, VK_LEFT, -3},
        {"left from cell 0, no boxes", false, false, 0, VK_LEFT, 39},
        {"left from automatic", true, true, -3, VK_LEFT, -2},
        {"left from custom", true, true, -2, VK_LEFT, 39},
        {"down with nothing highlighted", true, true, -1, VK_DOWN, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder owner;
        ASSERT_TRUE(owner.Create(nullptr, CRect(0, 0, 10, 10), WS_CHILD));
        // An empty text leaves that box out of the popup.
        CColourPopup popup(CPoint(50, 50), RGB(1, 2, 3), &owner, c.automatic ? "Automatic" : "",
                           c.custom ? "More Colors..." : "");
        // A row whose start equals kNone tests the popup as it opens, with no walk.
        if (c.from != CColourPopup::kNone) WalkTo(popup, c.from);
        popup.OnKeyDown(c.key, 1, 0);
        EXPECT_EQ(popup.GetHighlighted(), c.to);
    }
}

TEST_F(PickerTest, ChosenCellFollowsTheOpeningColour) {
    Recorder owner;
    ASSERT_TRUE(owner.Create(nullptr, CRect(0, 0, 10, 10), WS_CHILD));
    // Pure red matches grid cell 16, and CLR_DEFAULT chooses the automatic box. A colour outside
    // the grid chooses the custom box, or kNone without one. With neither box, 40 cells in 8
    // columns make 5 rows.
    EXPECT_EQ(CColourPopup(CPoint(0, 0), RGB(255, 0, 0), &owner, "A", "M").GetChosen(), 16);
    EXPECT_EQ(CColourPopup(CPoint(0, 0), CLR_DEFAULT, &owner, "A", "M").GetChosen(),
              CColourPopup::kAutomaticBox);
    EXPECT_EQ(CColourPopup(CPoint(0, 0), RGB(1, 2, 3), &owner, "A", "M").GetChosen(),
              CColourPopup::kCustomBox);
    EXPECT_EQ(CColourPopup(CPoint(0, 0), RGB(1, 2, 3), &owner, "A", "").GetChosen(), CColourPopup::kNone);
    EXPECT_EQ(CColourPopup(CPoint(0, 0), CLR_DEFAULT, &owner, "", "").GetRowCount(), 5);
}

// Each step of the walk sends CHANGED with the colour under the highlight. The custom box shows
// the opening colour. Accepting the colour the popup opened with sends only CLOSED and ACCEPTED.
TEST_F(PickerTest, AcceptingTheSameColourSendsNoChange) {
    CColourPopup& popup = Open(RGB(0, 0, 0));
    EXPECT_TRUE(button.IsPopupOpen());
    WalkTo(popup, 0);
    const std::vector<Recorder::Message> walked = {
        {WM_COLOURPICK_OPENED, RGB(0, 0, 0), 6047},
        {WM_COLOURPICK_CHANGED, RGB(0, 0, 0), 6047},  // custom box: the initial colour
        {WM_COLOURPICK_CHANGED, CLR_DEFAULT, 6047},   // automatic box
        {WM_COLOURPICK_CHANGED, RGB(0, 0, 0), 6047},  // cell 0
    };
    EXPECT_EQ(parent.log, walked);
    parent.log.clear();
    popup.OnKeyDown(VK_SPACE, 1, 0);
    const std::vector<Recorder::Message> accepted = {
        {WM_COLOURPICK_CLOSED, RGB(0, 0, 0), 6047},
        {WM_COLOURPICK_ACCEPTED, RGB(0, 0, 0), 6047},
    };
    EXPECT_EQ(parent.log, accepted);
    EXPECT_FALSE(button.IsPopupOpen());
}

// With a new colour, CHANGED comes after ACCEPTED, and the button already holds the new colour.
TEST_F(PickerTest, AcceptingANewColourReportsTheChangeLast) {
    CColourPopup& popup = Open(RGB(0, 0, 0));
    WalkTo(popup, 1);  // brown
    parent.log.clear();
    popup.OnKeyDown(VK_RETURN, 1, 0);
    const std::vector<Recorder::Message> expected = {
        {WM_COLOURPICK_CLOSED, RGB(165, 42, 0), 6047},
        {WM_COLOURPICK_ACCEPTED, RGB(165, 42, 0), 6047},
        {WM_COLOURPICK_CHANGED, RGB(165, 42, 0), 6047},
    };
    EXPECT_EQ(parent.log, expected);
    EXPECT_EQ(button.GetColor(), RGB(165, 42, 0));
    // The ended popup goes once its handlers have returned.
    EXPECT_TRUE(testsupport::PumpUntil([&] { return button.GetPopup() == nullptr; }));
}

// Each pass opens a fresh popup. Escape, a release at (-5,-5) outside the popup and the
// application losing activation each restore red, and CANCELLED is the last message sent.
TEST_F(PickerTest, EscapeOrAClickOutsideRestoresTheColour) {
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how);
        CColourPopup& popup = Open(RGB(255, 0, 0));
        WalkTo(popup, 9);
        if (how == 0) popup.OnKeyDown(VK_ESCAPE, 1, 0);
        if (how == 1) popup.OnLButtonUp(0, CPoint(-5, -5));
        if (how == 2) popup.SendMessage(WM_ACTIVATEAPP, FALSE, 0);
        EXPECT_EQ(button.GetColor(), RGB(255, 0, 0));
        EXPECT_EQ(parent.log.back(), (Recorder::Message{WM_COLOURPICK_CANCELLED, RGB(255, 0, 0), 6047}));
    }
}

// The +10,+6 offsets put each point inside its box or cell. Hovering sends CHANGED for the opening
// red, then CLR_DEFAULT, then cell 5's RGB(0,0,139), and the highlight follows the mouse.
TEST_F(PickerTest, HoverReportsColoursAndTrackSelectionFollowsThem) {
    CColourPopup& popup = Open(RGB(255, 0, 0));
    const CRect custom = popup.GetCellRect(CColourPopup::kCustomBox);
    const CRect automatic = popup.GetCellRect(CColourPopup::kAutomaticBox);
    const CRect cell5 = popup.GetCellRect(5);
    parent.log.clear();
    popup.OnMouseMove(0, CPoint(custom.left + 10, custom.top + 6));
    popup.OnMouseMove(0, CPoint(automatic.left + 10, automatic.top + 6));
    popup.OnMouseMove(0, CPoint(cell5.left + 6, cell5.top + 6));
    EXPECT_EQ(popup.GetHighlighted(), 5);
    const std::vector<Recorder::Message> hovered = {
        {WM_COLOURPICK_CHANGED, RGB(255, 0, 0), 6047},
        {WM_COLOURPICK_CHANGED, CLR_DEFAULT, 6047},
        {WM_COLOURPICK_CHANGED, RGB(0, 0, 139), 6047},
    };
    EXPECT_EQ(parent.log, hovered);
    EXPECT_EQ(button.GetColor(), RGB(255, 0, 0)) << "without tracking the swatch stays";
    // The margin left of the grid counts as its first column.
    const CRect cell8 = popup.GetCellRect(8);
    // One pixel left of cell 8, the first cell of the second row.
    popup.OnMouseMove(0, CPoint(cell8.left - 1, cell8.top + 6));
    EXPECT_EQ(popup.GetHighlighted(), 8);
    popup.OnKeyDown(VK_ESCAPE, 1, 0);

    // With tracking on, the button takes each hovered colour at once, and Escape puts the opening
    // colour back.
    button.SetTrackSelection(TRUE);
    CColourPopup& tracking = Open(RGB(255, 0, 0));
    tracking.OnMouseMove(0, CPoint(cell5.left + 6, cell5.top + 6));
    EXPECT_EQ(button.GetColor(), RGB(0, 0, 139));
    tracking.OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(button.GetColor(), RGB(255, 0, 0));
}

// Accepting the automatic box stores CLR_DEFAULT. The resolved colour is then the system's
// COLOR_APPWORKSPACE.
TEST_F(PickerTest, AutomaticIsDrawnAsTheDefaultColour) {
    CColourPopup& popup = Open(RGB(255, 0, 0));
    WalkTo(popup, CColourPopup::kAutomaticBox);
    popup.OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_EQ(button.GetColor(), CLR_DEFAULT);
    EXPECT_EQ(button.GetResolvedColor(), GetSysColor(COLOR_APPWORKSPACE));
}

// The chooser is opened with the current colour, red, and its scripted answer becomes the button's
// colour.
TEST_F(PickerTest, MoreColorsOpensTheColourChooser) {
    plat::CScriptedDialogs& dialogs = testsupport::ScriptedDialogs();
    dialogs.AnswerColor(RGB(12, 34, 56));
    CColourPopup& popup = Open(RGB(255, 0, 0));
    WalkTo(popup, CColourPopup::kCustomBox);
    popup.OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_EQ(button.GetColor(), RGB(12, 34, 56));
    ASSERT_EQ(dialogs.ShownColorDialogs().size(), 1u);
    EXPECT_EQ(dialogs.ShownColorDialogs()[0], RGB(255, 0, 0));

    // Cancelling the chooser cancels the popup.
    CColourPopup& again = Open(RGB(0, 255, 0));
    // The first answer has been used, and with no further answer queued the chooser is taken as
    // cancelled, so green stays.
    WalkTo(again, CColourPopup::kCustomBox);
    again.OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_EQ(button.GetColor(), RGB(0, 255, 0));
    EXPECT_EQ(parent.log.back().message, WM_COLOURPICK_CANCELLED);
}

namespace {
// A colour chooser during which the user switches to another program and back: the application
// is deactivated while the chooser is open, and the chooser's own event loop runs before the
// user picks a colour.
class SwitchAwayDuringChooser : public plat::CScriptedDialogs {
public:
    // Before answering, the popup's owner is told the application lost activation, and messages
    // are pumped as a user switching away would cause. Then the call counts itself and answers as
    // the base class would.
    int ColorDialog(HWND owner, COLORREF* colour) override {
        ::SendMessage(owner, WM_ACTIVATEAPP, FALSE, 0);
        testsupport::PumpFor(20);
        if (popup) Shot(*popup, "picker-after-switching-away");
        ++switched;
        return CScriptedDialogs::ColorDialog(owner, colour);
    }
    int switched = 0;
    const CWnd* popup = nullptr;
};
}  // namespace

// The popup stays while its chooser is open: switching to another program then neither ends it
// under the chooser nor keeps the colour picked afterwards from reaching the button.
TEST_F(PickerTest, SwitchingAwayWhileMoreColorsIsOpenKeepsThePicker) {
    // The local service lives only for one pass. It is replaced by the shared one again before any
    // check, so a failing ASSERT cannot leave a destroyed service installed.
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "chooser accepted" : "chooser cancelled");
        SwitchAwayDuringChooser dialogs;
        if (accept) dialogs.AnswerColor(RGB(12, 34, 56));
        plat::SetDialogService(&dialogs);
        parent.log.clear();
        CColourPopup& popup = Open(RGB(255, 0, 0));
        // The popup exists only after Open, so the shot taken inside the chooser can find it.
        dialogs.popup = &popup;
        WalkTo(popup, CColourPopup::kCustomBox);
        popup.OnKeyDown(VK_RETURN, 1, 0);
        plat::SetDialogService(&testsupport::ScriptedDialogs());
        EXPECT_EQ(dialogs.switched, 1);
        EXPECT_EQ(button.GetColor(), accept ? RGB(12, 34, 56) : RGB(255, 0, 0));
        ASSERT_FALSE(parent.log.empty());
        EXPECT_EQ(parent.log.back().message, accept ? WM_COLOURPICK_CHANGED : WM_COLOURPICK_CANCELLED);
        EXPECT_FALSE(button.IsPopupOpen());
        EXPECT_TRUE(testsupport::PumpUntil([&] { return button.GetPopup() == nullptr; }));
    }
}

// Near the right edge the popup's right side is clamped to the screen width. Near the bottom it
// opens above, by its own height plus 25, the height of the 100x25 owner. Without boxes it
// measures 8 cells of 18 plus 4 across and 5 rows of 18 plus 4 down.
TEST_F(PickerTest, PopupStaysOnTheScreen) {
    Recorder owner;
    ASSERT_TRUE(owner.Create(nullptr, CRect(0, 0, 100, 25), WS_CHILD));
    const int sx = GetSystemMetrics(SM_CXSCREEN);
    const int sy = GetSystemMetrics(SM_CYSCREEN);
    CColourPopup right(CPoint(sx - 20, 10), 0, &owner, "Automatic", "More Colors...");
    EXPECT_EQ(right.GetWindowRectangle().right, sx);
    CColourPopup below(CPoint(10, sy - 20), 0, &owner, "Automatic", "More Colors...");
    EXPECT_EQ(below.GetWindowRectangle().top, sy - 20 - 25 - below.GetWindowRectangle().Height());
    CColourPopup plain(CPoint(0, 0), 0, &owner, "", "");
    EXPECT_EQ(plain.GetWindowRectangle().Width(), 8 * 18 + 4);
    EXPECT_EQ(plain.GetWindowRectangle().Height(), 5 * 18 + 4);
}

namespace {

// Gives curve i a middle point of (1, (i+1)^2), so the four curves differ.
double Square(double x) {
    return x * x;
}

// A chart of four named curves on two X axes and one Y axis, with its property sheet.
class SheetTest : public testing::Test {
protected:
    // Curve 2 uses X axis 1 and the others X axis 0, so both X axes have a curve. All four share Y
    // axis 0.
    void SetUp() override {
        ASSERT_TRUE(chart.Create(nullptr, CRect(0, 0, 400, 300), WS_CHILD));
        for (int i = 0; i < 4; ++i) {
            points[static_cast<std::size_t>(i)] = {{0.0, 0.0}, {1.0, Square(i + 1.0)}, {2.0, 4.0}};
            const int xAxis = i == 2 ? 1 : 0;
            chart.SetData(points[static_cast<std::size_t>(i)].data(), 3, i, xAxis, 0, true, true, true);
            chart.GetCurve(i).SetLabel("Curve" + std::to_string(i));
        }
        chart.GetXAxis(0).SetLabel("Time");
        chart.GetXAxis(1).SetLabel("Angle");
        chart.GetYAxis(0).SetLabel("Torque");
        sheet.SetChart(&chart);
        ASSERT_TRUE(sheet.Create());
    }
    // These return the pages the sheet owns; tests reach them only after Create has succeeded.
    CChartDlg& ChartPage() { return *sheet.GetChartDlg(); }
    CAxisDlg& AxisPage() { return *sheet.GetAxisDlg(); }
    CCurveDlg& CurvePage() { return *sheet.GetCurveDlg(); }

    std::array<std::vector<TDataPoint>, 4> points;
    CChart chart;
    CChartPage sheet;
};

}  // namespace

// The page loads the chart's settings, and the lists number entries from 1, as in "4 Curve3" and
// "2 Angle". Apply starts disabled, and any edit enables it. The chart itself changes only on
// Apply, which also clamps the snap range of 250 to 100.
TEST_F(SheetTest, ChartPageLoadsTheChartAndApplyWritesIt) {
    chart.SetShowLegend(true);
    chart.SetLegendAlignment(1);
    chart.SetSnapRange(10);
    chart.SetBackColor(RGB(1, 2, 3));
    sheet.ShowSheet();
    CChartDlg& page = ChartPage();
    ASSERT_TRUE(page.IsWindowVisible());
    EXPECT_EQ(sheet.GetTabCount(IDC_TABS), 3);
    EXPECT_EQ(page.GetColorButton(IDC_BGCOL)->GetColor(), RGB(1, 2, 3));
    EXPECT_EQ(page.GetCurSel(IDC_LEGENDSIDE), 1);
    EXPECT_EQ(page.GetDlgItemInt(IDC_SNAPRANGE), 10);
    ASSERT_EQ(page.GetCount(IDC_SELCURVE), 4);
    EXPECT_EQ(page.GetLBText(IDC_SELCURVE, 3), "4 Curve3");
    EXPECT_EQ(page.GetLBText(IDC_SEL_XAXIS, 1), "2 Angle");
    EXPECT_EQ(page.GetCurSel(IDC_SEL_YAXIS), 0) << "the sheet starts on Y axis 0";
    EXPECT_EQ(page.GetCurSel(IDC_SELCURVE), 0);
    EXPECT_FALSE(page.IsDlgItemEnabled(IDC_APPLY));

    // Clearing the legend disables its side at once; the chart changes only on Apply.
    page.ClickDlgItem(IDC_CBSHOWLEGEND);
    EXPECT_FALSE(page.IsDlgItemEnabled(IDC_LEGENDSIDE));
    EXPECT_TRUE(page.IsDlgItemEnabled(IDC_APPLY));
    EXPECT_TRUE(chart.GetShowLegend());
    page.SetDlgItemInt(IDC_SNAPRANGE, 250);  // the field keeps to 0 ... 100
    page.ChooseItem(IDC_LEGENDSIDE, 0);
    page.ClickDlgItem(IDC_APPLY);
    EXPECT_FALSE(chart.GetShowLegend());
    EXPECT_EQ(chart.GetSnapRange(), 100);
    EXPECT_EQ(chart.GetLegendAlignment(), 0);
    EXPECT_FALSE(page.IsDlgItemEnabled(IDC_APPLY));

    // Cancel keeps what Apply set and hides the sheet.
    page.ClickDlgItem(IDCANCEL);
    EXPECT_FALSE(sheet.IsWindowVisible());
    EXPECT_FALSE(chart.GetShowLegend());
}

// An automatic choice is written as the button's default colour, here RGB(9,9,9), not as
// CLR_DEFAULT. OK writes and hides the sheet.
TEST_F(SheetTest, AnAutomaticColourIsStoredAsTheColourShown) {
    sheet.ShowSheet();
    CColorButton& inner = *ChartPage().GetColorButton(IDC_INTCOL);
    inner.SetDefaultColor(RGB(9, 9, 9));
    inner.SetColor(CLR_DEFAULT);
    ChartPage().ClickDlgItem(IDOK);
    EXPECT_EQ(chart.GetInnerColor(), RGB(9, 9, 9));
    EXPECT_FALSE(sheet.IsWindowVisible());
}

// Choosing in one axis list clears the other and points the axis page at that axis, and only the
// chosen axis is marked as selected. Choosing a curve loads it into the curve page.
TEST_F(SheetTest, ChoosingAnAxisClearsTheOtherListAndSwitchesTheAxisPage) {
    sheet.ShowSheet();
    CChartDlg& page = ChartPage();
    page.ChooseItem(IDC_SEL_XAXIS, 1);
    EXPECT_EQ(page.GetCurSel(IDC_SEL_YAXIS), -1);
    EXPECT_EQ(AxisPage().GetAxis(), &chart.GetXAxis(1));
    EXPECT_EQ(AxisPage().GetDlgItemText(IDC_AXLABEL), "Angle");
    EXPECT_TRUE(chart.GetXAxis(1).GetSelected());
    EXPECT_FALSE(chart.GetXAxis(0).GetSelected());

    page.ChooseItem(IDC_SEL_YAXIS, 0);
    EXPECT_EQ(page.GetCurSel(IDC_SEL_XAXIS), -1);
    EXPECT_EQ(AxisPage().GetDlgItemText(IDC_AXLABEL), "Torque");

    page.ChooseItem(IDC_SELCURVE, 2);
    EXPECT_EQ(CurvePage().GetDlgItemText(IDC_AXLABEL), "Curve2");
    EXPECT_TRUE(chart.GetCurve(2).GetSelected());

    // Curves added to the chart reallocate its curve list; the pages hold indexes, not pointers.
    std::vector<TDataPoint> more = {{0, 1}, {1, 2}};
    // This adds 36 curves, indexes 4 to 39.
    for (int i = 4; i < 40; ++i) chart.SetData(more.data(), 2, i, 0, 0, false, true, false);
    CurvePage().SetDlgItemText(IDC_AXLABEL, "Renamed");
    ASSERT_TRUE(CurvePage().Apply());
    EXPECT_EQ(chart.GetCurve(2).GetLabel(), "Renamed");
}

// Showing again reuses the same page objects and does not rebuild the lists, so the fifth curve
// added while closed is not listed. The X axis choice is kept, and the tabs go back to 0.
TEST_F(SheetTest, ShowingAgainKeepsThePagesAndTheirLists) {
    sheet.ShowSheet();
    CChartDlg* first = sheet.GetChartDlg();
    ChartPage().ChooseItem(IDC_SEL_XAXIS, 1);
    sheet.Close();
    std::vector<TDataPoint> more = {{0, 1}, {1, 2}};
    chart.SetData(more.data(), 2, 4, 0, 0, false, true, false);
    sheet.ShowSheet();
    EXPECT_EQ(sheet.GetChartDlg(), first);
    EXPECT_EQ(ChartPage().GetCount(IDC_SELCURVE), 4);
    EXPECT_EQ(ChartPage().GetCurSel(IDC_SEL_XAXIS), 1);
    EXPECT_EQ(sheet.GetCurTab(IDC_TABS), 0);

    sheet.ChooseTab(IDC_TABS, 2);
    EXPECT_TRUE(CurvePage().IsWindowVisible());
    EXPECT_FALSE(ChartPage().IsWindowVisible());
}

// With no curves there is no axis to load. Both pages refuse Apply with false, and the axis page
// is disabled.
TEST(SheetOnEmptyChart, ShowsWithThePagesDisabled) {
    CChart chart;
    ASSERT_TRUE(chart.Create(nullptr, CRect(0, 0, 200, 100), WS_CHILD));
    CChartPage sheet;
    sheet.SetChart(&chart);
    ASSERT_TRUE(sheet.Create());
    sheet.ShowSheet();
    EXPECT_TRUE(sheet.IsWindowVisible());
    EXPECT_EQ(sheet.GetAxisDlg()->GetAxis(), nullptr);
    EXPECT_FALSE(sheet.GetAxisDlg()->Apply());
    EXPECT_FALSE(sheet.GetCurveDlg()->Apply());
    sheet.ChooseTab(IDC_TABS, 1);
    EXPECT_FALSE(sheet.GetAxisDlg()->IsWindowEnabled());
}

// The step comes in days and is split into a count and a unit, where 0 to 3 are seconds, minutes,
// hours and days. One minute, one hour and one day become 60 seconds, 60 minutes and 24 hours. Two
// hours and two days use the larger unit, and 90 seconds stays 90.
TEST(AxisPage, TimeStepsSplitIntoTheLargestWholeUnit) {
    const struct {
        double seconds;
        int count;
        int unit;
    } cases[] = {{86400, 24, 2}, {3600, 60, 1}, {90, 90, 0}, {172800, 2, 3},
                 {7200, 2, 2},   {60, 60, 0},   {1, 1, 0}};
    for (const auto& c : cases) {
        int count = 0, unit = -1;
        CAxisDlg::SplitTimeStep(c.seconds / 86400.0, &count, &unit);
        EXPECT_EQ(count, c.count) << c.seconds;
        EXPECT_EQ(unit, c.unit) << c.seconds;
    }
}

// An exponent format is chosen when a bound is above a million in size (1000001, -1000001) or when
// the range is tiny (up to 0.0000005). Exactly 1000000, and 0.000001..1, stay fixed. The third
// argument sets the precision.
TEST(AxisPage, NumberFormatFollowsTheRange) {
    EXPECT_EQ(CAxisDlg::NumberFormat(0, 0.0000005, 3), "%5.3e");
    EXPECT_EQ(CAxisDlg::NumberFormat(0, 1000000, 3), "%5.3f");
    EXPECT_EQ(CAxisDlg::NumberFormat(0, 1000001, 2), "%5.2e");
    EXPECT_EQ(CAxisDlg::NumberFormat(-1000001, 0, 0), "%5.0e");
    EXPECT_EQ(CAxisDlg::NumberFormat(0.000001, 1, 1), "%5.1f");
}

// Placement 7 has no entry, so the side list shows no choice. The new maximum of 2000000 with 3
// decimals gives "%5.3e", the arrow size 99 is kept to 10, and the side stays 7.
TEST_F(SheetTest, AxisPageLoadsAndAppliesANumberAxis) {
    CChartAxis& axis = chart.GetYAxis(0);
    axis.SetAutoScale(false);
    axis.SetCurrentRange(0.0, 50.0, 5.0);
    axis.SetDisplayFmt("%5.2f");
    axis.SetPlacement(7);  // no side the list knows
    sheet.ShowSheet();
    sheet.ChooseTab(IDC_TABS, 1);
    CAxisDlg& page = AxisPage();
    EXPECT_EQ(page.GetDlgItemText(IDC_AXMIN), "0");
    EXPECT_EQ(page.GetDlgItemText(IDC_AXMAX), "50");
    EXPECT_EQ(page.GetDlgItemInt(IDC_DECPLACES), 2);
    EXPECT_EQ(page.GetCurSel(IDC_AXADJ), -1);
    EXPECT_TRUE(page.IsDlgItemEnabled(IDC_AXMIN));
    EXPECT_FALSE(page.IsDlgItemEnabled(IDC_MINDATE));
    EXPECT_FALSE(page.IsDlgItemEnabled(IDC_TIMEFORMAT));

    page.SetDlgItemText(IDC_AXMAX, "2000000");
    page.SetDlgItemInt(IDC_DECPLACES, 3);
    page.SetDlgItemInt(IDC_ARROWSZ, 99);  // kept to 1 ... 10
    page.SetDlgItemText(IDC_AXLABEL, "Nm");
    EXPECT_TRUE(page.IsDlgItemEnabled(IDC_APPLY));
    page.ClickDlgItem(IDC_APPLY);
    double min = 0, max = 0, step = 0;
    axis.GetRange(&min, &max, &step);
    EXPECT_EQ(max, 2000000.0);
    EXPECT_EQ(axis.GetDisplayFmt(), "%5.3e");
    EXPECT_EQ(axis.GetArrowSize(), 10);
    EXPECT_EQ(axis.GetLabel(), "Nm");
    EXPECT_EQ(axis.GetPlacement(), 7) << "no side chosen keeps the axis's side";
}

// "1x" is refused with the message shown. The label, although edited, is not written either, and
// Apply stays enabled.
TEST_F(SheetTest, AxisPageRefusesAnUnreadableNumber) {
    CChartAxis& axis = chart.GetYAxis(0);
    axis.SetAutoScale(false);
    axis.SetCurrentRange(0.0, 50.0, 5.0);
    sheet.ShowSheet();
    sheet.ChooseTab(IDC_TABS, 1);
    AxisPage().SetDlgItemText(IDC_AXMIN, "1x");
    AxisPage().SetDlgItemText(IDC_AXLABEL, "changed");
    AxisPage().ClickDlgItem(IDC_APPLY);
    EXPECT_EQ(testsupport::ScriptedDialogs().ShownTexts(), std::vector<std::string>{"Enter a number."});
    EXPECT_EQ(axis.GetLabel(), "Torque") << "nothing is written";
    EXPECT_TRUE(AxisPage().IsDlgItemEnabled(IDC_APPLY));
}

// The format's newline appears in the edit as the two characters backslash and n, and Apply turns
// it back into a newline. The step 1/24 of a day shows as 60 minutes. Under auto-scale the date
// fields are disabled but still hold the range's start, and Apply leaves 45000..45001 unchanged.
TEST_F(SheetTest, AxisPageKeepsTheRangeUnderAutoScaleAndRoundTripsATimeFormat) {
    CChartAxis& axis = chart.GetXAxis(0);
    axis.SetAutoScale(true);
    axis.SetTimeAxis(true);
    axis.SetCurrentRange(45000.0, 45001.0, 1.0 / 24.0);
    axis.SetDisplayFmt("%H:%M\n%d.%m.");
    sheet.ShowSheet();
    sheet.ShowXAxis(0);
    CAxisDlg& page = AxisPage();
    EXPECT_EQ(page.GetDlgItemText(IDC_TIMEFORMAT), "%H:%M\\n%d.%m.");
    EXPECT_EQ(page.GetDlgItemText(IDC_TIMESTEP), "60");
    EXPECT_EQ(page.GetCurSel(IDC_TIMEUNIT), 1);
    EXPECT_FALSE(page.IsDlgItemEnabled(IDC_MINDATE)) << "auto-scale leaves the dates off";
    EXPECT_DOUBLE_EQ(page.GetDateTime(IDC_MINDATE), 45000.0);
    ASSERT_TRUE(page.Apply());
    EXPECT_EQ(axis.GetDisplayFmt(), "%H:%M\n%d.%m.");
    double min = 0, max = 0, step = 0;
    axis.GetRange(&min, &max, &step);
    EXPECT_EQ(min, 45000.0);
    EXPECT_EQ(max, 45001.0);

    // Without auto-scale the dates, times and the time step make the range.
    page.CheckDlgButton(IDC_CBAUTOSCALE, BST_UNCHECKED);
    // Date plus time make each end: 45002 + 0.25 = 45002.25 and 45003 + 0.5 = 45003.5. Two of unit
    // 2 (hours) give a step of 2/24.
    page.SetDateTime(IDC_MINDATE, 45002.0);
    page.SetDateTime(IDC_MINTIME, 0.25);
    page.SetDateTime(IDC_MAXDATE, 45003.0);
    page.SetDateTime(IDC_MAXTIME, 0.5);
    page.SetDlgItemText(IDC_TIMESTEP, "2");
    page.SetCurSel(IDC_TIMEUNIT, 2);
    ASSERT_TRUE(page.Apply());
    axis.GetRange(&min, &max, &step);
    EXPECT_DOUBLE_EQ(min, 45002.25);
    EXPECT_DOUBLE_EQ(max, 45003.5);
    EXPECT_DOUBLE_EQ(step, 2.0 / 24.0);
}

// The fill-to list leaves out the curve's own entry. With own curve 2 of 4, items 0, 1 and 2 stand
// for curves 0, 1 and 3, and item 3 or -1 gives -1. In a chart of one curve nothing is left to
// list. FillToItem maps back, and gives -1 for the own curve or a curve the chart does not have.
TEST(CurvePage, FillToItemsSkipTheOwnCurve) {
    const struct {
        int item, own, count, curve;
    } cases[] = {{0, 2, 4, 0}, {1, 2, 4, 1}, {2, 2, 4, 3}, {3, 2, 4, -1}, {-1, 2, 4, -1}, {0, 0, 1, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(CCurveDlg::FillToCurve(c.item, c.own, c.count), c.curve) << c.item;
        if (c.curve >= 0) {
            EXPECT_EQ(CCurveDlg::FillToItem(c.curve, c.own, c.count), c.item);
        }
    }
    EXPECT_EQ(CCurveDlg::FillToItem(2, 2, 4), -1) << "the own curve";
    EXPECT_EQ(CCurveDlg::FillToItem(9, 2, 4), -1) << "not in the chart";
}

// Curve 2 fills to curve 3, which is item 2 of the three-entry list. Fill style 4 checks the fifth
// pattern button.
TEST_F(SheetTest, CurvePageLoadsAndAppliesACurve) {
    CChartDataSerie& curve = chart.GetCurve(2);
    curve.SetFillCurve(true, 3);
    curve.SetFillStyle(4);
    curve.SetLineSize(2);
    sheet.ShowSheet();
    sheet.ShowCurve(2);
    sheet.ChooseTab(IDC_TABS, 2);
    CCurveDlg& page = CurvePage();
    ASSERT_EQ(page.GetCount(IDC_FILLTO), 3);
    EXPECT_EQ(page.GetCurSel(IDC_FILLTO), 2);
    EXPECT_EQ(page.GetLBText(IDC_FILLTO, 2), "4 Curve3");
    EXPECT_EQ(page.GetCheckedRadioButton(IDC_PATTERN[0], IDC_PATTERN[6]), IDC_PATTERN[4]);

    // Turning fill off disables the patterns but keeps their values, which Apply still writes.
    page.ClickDlgItem(IDC_CBFILL);
    EXPECT_FALSE(page.IsDlgItemEnabled(IDC_PATTERN[0]));
    EXPECT_FALSE(page.IsDlgItemEnabled(IDC_FILLTO));
    // Line width 7 is kept to 5 on Apply.
    page.SetDlgItemInt(IDC_LINEWIDTH, 7);  // kept to 1 ... 5
    page.ChooseItem(IDC_DRAWKIND, 1);
    page.ClickDlgItem(IDC_APPLY);
    EXPECT_FALSE(curve.GetFillCurve());
    EXPECT_EQ(curve.GetFillStyle(), 4);
    EXPECT_EQ(curve.GetFillCurveIndex(), 3);
    EXPECT_EQ(curve.GetLineSize(), 5);
    EXPECT_EQ(curve.GetDrawKind(), 1);

    // Switching between curves leaves exactly eight symbols.
    sheet.ShowCurve(0);
    sheet.ShowCurve(3);
    EXPECT_EQ(page.GetCount(IDC_SYMBOL), 8);
    EXPECT_EQ(page.GetCount(IDC_FILLTO), 3);
    sheet.ShowCurve(2);
    EXPECT_EQ(page.GetCurSel(IDC_FILLTO), 2) << "reloading selects the fill-to curve again";
}

// With 12 curves the entries get two-digit numbers, "01" to "12". Curve -1 leaves the list
// unselected, and Apply without a choice keeps the label at -1.
TEST(LabelDialog, ListsCurvesAndAppliesTheLabel) {
    CChart chart;
    ASSERT_TRUE(chart.Create(nullptr, CRect(0, 0, 200, 100), WS_CHILD));
    std::vector<TDataPoint> p = {{0, 0}, {1, 1}};
    for (int i = 0; i < 12; ++i) {
        chart.SetData(p.data(), 2, i, 0, 0, false, true, false);
        chart.GetCurve(i).SetLabel("c" + std::to_string(i));
    }
    CChartLabel* label = chart.InsertLabel("note");
    ASSERT_NE(label, nullptr);
    label->SetCurve(-1);

    CLabelDlg dialog;
    dialog.SetLabel(label);
    ASSERT_TRUE(dialog.CreateDlg(nullptr, false));
    ASSERT_EQ(dialog.GetCount(IDC_CURVE), 12);
    EXPECT_EQ(dialog.GetLBText(IDC_CURVE, 0), "01 c0");
    EXPECT_EQ(dialog.GetLBText(IDC_CURVE, 11), "12 c11");
    EXPECT_EQ(dialog.GetCurSel(IDC_CURVE), -1);
    EXPECT_FALSE(dialog.IsDlgItemEnabled(IDC_APPLY));

    dialog.ClickDlgItem(IDC_CBBORDER);
    EXPECT_TRUE(dialog.IsDlgItemEnabled(IDC_APPLY));
    dialog.ChooseItem(IDC_ALIGNMENT, 2);
    dialog.GetColorButton()->SetColor(RGB(10, 20, 30));
    const bool border = label->GetBorder();
    dialog.ClickDlgItem(IDC_APPLY);
    EXPECT_EQ(label->GetBorder(), !border);
    EXPECT_EQ(label->GetAlignment(), 2);
    EXPECT_EQ(label->GetBkColor(), RGB(10, 20, 30));
    EXPECT_EQ(label->GetCurve(), -1) << "no curve chosen keeps it unconnected";
    EXPECT_FALSE(dialog.IsDlgItemEnabled(IDC_APPLY));

    // A font chosen takes effect at once and stays when the dialog is cancelled.
    plat::FontDialogRequest answer;
    answer.font.lfHeight = -20;
    answer.font.SetFaceName("Serif");
    answer.colour = RGB(200, 0, 0);
    testsupport::ScriptedDialogs().AnswerFont(answer);
    dialog.ClickDlgItem(IDC_FONT);
    dialog.ClickDlgItem(IDCANCEL);
    LOGFONT chosen;
    label->GetFont().GetLogFont(&chosen);
    EXPECT_EQ(chosen.lfHeight, -20);
    EXPECT_EQ(label->GetTextColor(), RGB(200, 0, 0));
    EXPECT_FALSE(dialog.IsWindowVisible());
}

// The dialog opens on the label's own settings. OK writes the two changed fields and keeps the
// untouched ones as they were.
TEST(LabelDialog, OpensWithTheLabelsSettingsAndWritesThemBack) {
    CChart chart;
    ASSERT_TRUE(chart.Create(nullptr, CRect(0, 0, 200, 100), WS_CHILD));
    std::vector<TDataPoint> p = {{0, 0}, {1, 1}};
    for (int i = 0; i < 4; ++i) chart.SetData(p.data(), 2, i, 0, 0, false, true, false);
    CChartLabel* label = chart.InsertLabel("note");
    label->SetBorder(false);
    label->SetTransparent(true);
    label->SetAlignment(1);
    label->SetBkColor(RGB(1, 2, 3));
    label->SetCurve(3);

    CLabelDlg dialog;
    dialog.SetLabel(label);
    ASSERT_TRUE(dialog.CreateDlg(nullptr, false));
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_CBBORDER), BST_UNCHECKED);
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_CBLABELTRANSPARENT), BST_CHECKED);
    EXPECT_EQ(dialog.GetCurSel(IDC_ALIGNMENT), 1);
    EXPECT_EQ(dialog.GetCurSel(IDC_CURVE), 3);
    EXPECT_EQ(dialog.GetColorButton()->GetColor(), RGB(1, 2, 3));

    dialog.ClickDlgItem(IDC_CBLABELTRANSPARENT);
    dialog.ChooseItem(IDC_CURVE, 0);
    dialog.ClickDlgItem(IDOK);
    EXPECT_FALSE(label->GetTransparent());
    EXPECT_EQ(label->GetCurve(), 0);
    EXPECT_FALSE(label->GetBorder());
    EXPECT_EQ(label->GetAlignment(), 1);
    EXPECT_EQ(label->GetBkColor(), RGB(1, 2, 3));
    EXPECT_FALSE(dialog.IsWindowVisible());
}

// Not a check: writes the dialogs as pictures to the folder TRQK_SHOTS names, for a look.
TEST_F(SheetTest, Pictures) {
    // Without TRQK_SHOTS the test is skipped, so it never fails an ordinary run.
    if (!std::getenv("TRQK_SHOTS")) GTEST_SKIP();
    chart.GetCurve(1).SetFillCurve(true, 2);
    sheet.ShowSheet();
    Shot(sheet, "sheet-chart");
    sheet.ChooseTab(IDC_TABS, 1);
    Shot(sheet, "sheet-axis");
    sheet.ShowCurve(1);
    sheet.ChooseTab(IDC_TABS, 2);
    Shot(sheet, "sheet-curve");
    CChartLabel* label = chart.InsertLabel("note");
    CLabelDlg dialog;
    dialog.SetLabel(label);
    dialog.CreateDlg(nullptr, false);
    Shot(dialog, "label");
    CColorButton* button = ChartPage().GetColorButton(IDC_BGCOL);
    button->SetColor(RGB(255, 0, 0));
    button->OnClicked();
    // UpdateWindow paints the highlight on cell 12 before the picture is grabbed.
    WalkTo(*button->GetPopup(), 12);
    button->GetPopup()->UpdateWindow();
    Shot(*button->GetPopup(), "popup");
}

TEST_F(PickerTest, ButtonShowsItsSwatchUnlessDisabled) {
    button.SetColor(RGB(0, 200, 0));
    const CRect client = button.GetClientRect();
    // The swatch is sampled a third of the way across and halfway down the button.
    const CPoint swatch(client.Width() / 3, client.Height() / 2);
    EXPECT_EQ(GrabWindowPicture(button).GetPixel(swatch.x, swatch.y), RGB(0, 200, 0));
    // CLR_DEFAULT is drawn in the button's default colour. A disabled button draws button face in
    // place of its colour.
    button.SetColor(CLR_DEFAULT);
    EXPECT_EQ(GrabWindowPicture(button).GetPixel(swatch.x, swatch.y), button.GetDefaultColor());
    button.EnableWindow(FALSE);
    EXPECT_EQ(GrabWindowPicture(button).GetPixel(swatch.x, swatch.y), GetSysColor(COLOR_BTNFACE));
}
