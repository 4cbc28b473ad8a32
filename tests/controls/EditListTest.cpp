// The report list: cell rules, notifications driven by real mouse and key events, the in-place
// editors, the drawn cells; the combo box's selection semantics and its drop-down placement.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "controls/combo/DropWnd.h"
#include "controls/combo/ThemeLibrary.h"
#include "controls/list/EditListCtrl.h"
#include "controls/list/EditListMessages.h"
#include "platform/gdi/FontMap.h"
#include "platform/gdi/ImageDC.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/ScreenDC.h"
#include "platform/gdi/SysColor.h"
#include "platform/wnd/Notify.h"
#include "tests/support/TestSupport.h"

namespace {

// Test parent window that records what the list and the combo send it: the three edit-list
// messages and WM_COMMAND codes go to log, each LVN_ITEMCHANGED row goes to selections, and every
// other WM_NOTIFY goes to notes. It then hands each message on to CWnd::WindowProc, so default
// handling still runs.
struct Parent : CWnd {
    // Entries read "name wParam,lParam" or "cbn code". Tests compare them as whole strings, so
    // this format must stay as it is.
    std::vector<std::string> log;
    // Each entry is "click", "track" or "column" followed by the notice's iItem,iSubItem.
    std::vector<std::string> notes;
    std::vector<int> selections;                     // the rows the selection moved to
    std::vector<std::size_t> selectionsBeforeCheck;  // how many there were when a box was clicked
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Only the three edit-list messages get a name; for any other message name stays null and
        // nothing is logged on this path.
        const char* name = message == WM_EDITLIST_CHECKBOX_CLICKED  ? "check"
                           : message == WM_EDITLIST_COMBO_SELECTION ? "combo"
                           : message == WM_EDITLIST_EDIT_END        ? "edit"
                                                                    : nullptr;
        if (name)
            log.push_back(std::string(name) + " " + std::to_string(wParam) + "," + std::to_string(lParam));
        // Stores how many selection moves had arrived when the box message came. A test can then
        // tell whether the row was selected before or after the parent heard of the click.
        if (message == WM_EDITLIST_CHECKBOX_CLICKED) selectionsBeforeCheck.push_back(selections.size());
        // The high word of a WM_COMMAND wParam is the notification code. The low-word control id
        // is dropped, so commands from different controls look alike here.
        if (message == WM_COMMAND) log.push_back("cbn " + std::to_string(wParam >> 16));
        // LVN_ITEMCHANGED is the selection notice: its iItem is the row the selection moved to, or
        // -1 when no row is left selected.
        if (message == WM_NOTIFY &&
            reinterpret_cast<const NMLISTVIEW*>(lParam)->hdr.code == LVN_ITEMCHANGED) {
            selections.push_back(reinterpret_cast<const NMLISTVIEW*>(lParam)->iItem);
        } else if (message == WM_NOTIFY) {
            const auto* nm = reinterpret_cast<const NMLISTVIEW*>(lParam);
            // Any code other than NM_CLICK and HDN_BEGINTRACK is logged as "column"; the header
            // click reaches the tests by this route.
            notes.push_back(std::string(nm->hdr.code == NM_CLICK         ? "click "
                                        : nm->hdr.code == HDN_BEGINTRACK ? "track "
                                                                         : "column ") +
                            std::to_string(nm->iItem) + "," + std::to_string(nm->iSubItem));
        }
        // Forwarding after recording keeps the base handling, so recording never swallows a
        // message.
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Builds one left-button mouse event at the widget-local point p, with the global position mapped
// from it. A release carries NoButton as the held state, because the button is no longer down.
void Press(QWidget* w, QPoint p, QEvent::Type type = QEvent::MouseButtonPress) {
    QMouseEvent e(type, p, w->mapToGlobal(p), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers synchronously, so the widget has reacted by the time Press returns and
    // the caller can check results at once.
    QApplication::sendEvent(w, &e);
}

// The open in-place edit of a list (closed ones linger hidden until the event loop deletes them).
QLineEdit* OpenEdit(CEditListCtrl& list) {
    // findChildren searches the whole subtree. The first visible edit wins, and null means no
    // editor is open.
    for (QLineEdit* e : list.GetWidget()->findChildren<QLineEdit*>())
        if (e->isVisible()) return e;
    return nullptr;
}

// Sends a single key press with no modifiers and no text, synchronously. No release follows.
void Key(QWidget* w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A 500 by 300 parent holds a list of the same size, with columns 60, 120, 120 and 150 wide and
// four rows. Column 0 of each row is an unchecked box, and column 1 holds COM1 to COM4.
struct ListFixture : ::testing::Test {
    Parent parent;
    CEditListCtrl list;
    void SetUp() override {
        ASSERT_TRUE(parent.Create(nullptr, CRect(0, 0, 500, 300)));
        ASSERT_TRUE(list.Create(&parent, CRect(0, 0, 500, 300)));
        list.InsertColumn(0, "Use", LVCFMT_LEFT, 60);
        list.InsertColumn(1, "Port", LVCFMT_LEFT, 120);
        list.InsertColumn(2, "Baud", LVCFMT_LEFT, 120);
        list.InsertColumn(3, "Search", LVCFMT_LEFT, 150);
        for (int r = 0; r < 4; ++r) {
            list.InsertItem(r, "");
            list.SetItemText(r, 1, "COM" + std::to_string(r + 1));
            // The tests read a box state of 0 as unchecked, 1 as checked and -1 as no box in the
            // cell.
            list.SetCheckbox(r, 0, 0);
        }
        // The header box of column 0 starts at 1. The test below shows 1 while not every box is
        // checked and 2 once all are.
        list.SetHeaderCheckState(0, 1);
        // Focus-dependent steps, such as an editor taking focus or the selection colours, need an
        // active window. Activation is awaited for up to 1000 ms, and the result is not asserted.
        parent.GetWidget()->activateWindow();
        testsupport::PumpUntil([&] { return parent.GetWidget()->isActiveWindow(); }, 1000);
    }
    // Integer centre of the cell in list-widget coordinates. For example, a cell spanning x 60 to
    // 180 and y 20 to 40 gives (120, 30).
    QPoint CellCentre(int row, int column) {
        CRect rc;
        list.GetCellRect(row, column, rc);
        return QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    }
};

TEST_F(ListFixture, CheckBoxClicksNotifyAndDriveTheHeaderBox) {
    // Clicks each row's box in turn; each click reports its row and column as wParam,lParam.
    for (int r = 0; r < 4; ++r) Press(list.GetWidget(), CellCentre(r, 0));
    EXPECT_EQ(parent.log, (std::vector<std::string>{"check 0,0", "check 1,0", "check 2,0", "check 3,0"}));
    // Each click selects its row after the parent heard of the box.
    EXPECT_EQ(parent.selectionsBeforeCheck, (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(parent.selections, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(list.GetHeaderCheckState(0), 2);  // the last unchecked cell checked
    EXPECT_TRUE(list.GetModified(2, 0));
    EXPECT_TRUE(list.GetListModified());
    // Unchecking row 1 again leaves one box unchecked, so the header drops back to 1.
    Press(list.GetWidget(), CellCentre(1, 0));
    EXPECT_EQ(list.GetHeaderCheckState(0), 1);

    // A header click flips every box of the column, marks the cells, and sends nothing.
    parent.log.clear();
    // Row 1's modified flag is cleared first, so the next check shows that the header click sets
    // it again.
    list.SetModified(1, 0, FALSE);
    // (20, 10) lies in the header strip over column 0, which spans x 0 to 60 and is the box
    // column.
    Press(list.GetWidget(), QPoint(20, 10));
    EXPECT_EQ(list.GetHeaderCheckState(0), 2);
    EXPECT_EQ(list.CountCheckedCells(0), 4);
    EXPECT_TRUE(list.GetModified(1, 0));
    EXPECT_TRUE(parent.log.empty());
    // The parent still learns of the clicks.
    EXPECT_EQ(parent.notes.back(), "column -1,0");
    EXPECT_EQ(parent.notes.front(), "click 0,0");
    // A double click acts as two clicks.
    Press(list.GetWidget(), QPoint(20, 10));
    Press(list.GetWidget(), QPoint(20, 10), QEvent::MouseButtonDblClick);
    EXPECT_EQ(list.GetHeaderCheckState(0), 2);
}

TEST_F(ListFixture, DraggingAColumnsEdgeInTheHeaderResizesItAndTellsTheParent) {
    QWidget* w = list.GetWidget();
    const int use = list.GetColumnWidth(0);
    const int port = list.GetColumnWidth(1);
    // Column 0 starts at x 0, so use + port is the x of the boundary between the Port and Baud
    // columns.
    const int edge = use + port;  // right edge of the port column
    // Half the header height puts the pointer in the middle of the header strip.
    const int y = CEditListCtrl::kHeaderHeight / 2;
    // A move carries no button change but left held; press and release carry LeftButton as the
    // changing button.
    auto mouse = [&](QEvent::Type type, int x) {
        const QPoint p(x, y);
        QMouseEvent e(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    // A press 2 pixels right of the boundary still grabs it. The header reports a begin-track for
    // column 1 and no column click.
    mouse(QEvent::MouseButtonPress, edge + 2);
    EXPECT_EQ(parent.notes, (std::vector<std::string>{"track -1,1"}));  // no column click
    // The drag spans from x edge+2 to edge+42, so the width grows by exactly 40.
    mouse(QEvent::MouseMove, edge + 42);
    mouse(QEvent::MouseButtonRelease, edge + 42);
    EXPECT_EQ(list.GetColumnWidth(1), port + 40);
    // Once let go, moving the mouse changes nothing; a drag to the left stops at no width.
    mouse(QEvent::MouseMove, edge + 80);
    EXPECT_EQ(list.GetColumnWidth(1), port + 40);
    // The second drag starts on the new boundary. Going to x -500 would make the width negative,
    // so it is held at 0, and column 0 keeps its width.
    mouse(QEvent::MouseButtonPress, edge + 40);
    mouse(QEvent::MouseMove, -500);
    mouse(QEvent::MouseButtonRelease, -500);
    EXPECT_EQ(list.GetColumnWidth(1), 0);
    EXPECT_EQ(list.GetColumnWidth(0), use);
}

TEST_F(ListFixture, DisabledRowsTakeNoClickAndKeysSkipThem) {
    list.SetItemEnabled(1, FALSE);
    list.SetItemEnabled(2, FALSE);
    // A click on disabled row 1 changes neither its box nor the selection, and sends the parent
    // nothing.
    Press(list.GetWidget(), CellCentre(1, 0));
    EXPECT_EQ(list.GetCheckbox(1, 0), 0);
    EXPECT_TRUE(parent.log.empty());
    EXPECT_EQ(list.GetSelectedItem(), -1);

    // From row 0, Down skips disabled rows 1 and 2 and lands on 3; Up skips them back to 0.
    list.SelectItem(0, FALSE);
    Key(list.GetWidget(), Qt::Key_Down);
    EXPECT_EQ(list.GetSelectedItem(), 3);
    Key(list.GetWidget(), Qt::Key_Up);
    EXPECT_EQ(list.GetSelectedItem(), 0);

    // No row selected before an unknown key: nothing gets selected, never every row.
    list.SelectItem(-1, FALSE);
    Key(list.GetWidget(), Qt::Key_A);
    EXPECT_EQ(list.GetSelectedItem(), -1);
}

// The parent hears of every move of the selection, by the mouse, the keys or the program, and of
// nothing else: a key that leaves the selection where it is, a click on the selected row.
TEST_F(ListFixture, TheParentHearsWhereTheSelectionMoved) {
    // Each step pairs a labelled action with the rows the parent should hear in selections; an
    // empty list means nothing at all.
    struct Move {
        const char* name;
        std::function<void()> act;
        std::vector<int> heard;
    };
    // The steps run in order and each one starts where the previous left the selection. For
    // example, "Down on the last row" relies on End having reached row 3.
    const std::vector<Move> moves{
        {"a click on row 1", [&] { Press(list.GetWidget(), CellCentre(1, 1)); }, {1}},
        {"the same row clicked again", [&] { Press(list.GetWidget(), CellCentre(1, 1)); }, {}},
        {"Down", [&] { Key(list.GetWidget(), Qt::Key_Down); }, {2}},
        {"End", [&] { Key(list.GetWidget(), Qt::Key_End); }, {3}},
        {"Down on the last row", [&] { Key(list.GetWidget(), Qt::Key_Down); }, {}},
        {"Home", [&] { Key(list.GetWidget(), Qt::Key_Home); }, {0}},
        {"a letter", [&] { Key(list.GetWidget(), Qt::Key_A); }, {}},
        {"the program selects row 2", [&] { list.SelectItem(2, FALSE); }, {2}},
        {"the program selects no row", [&] { list.SelectItem(-1, FALSE); }, {-1}},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.name);
        // Clearing before each action makes each expectation cover that step alone.
        parent.selections.clear();
        move.act();
        EXPECT_EQ(parent.selections, move.heard);
    }
}

TEST_F(ListFixture, CellOperationsCheckTheRowsOwnRecords) {
    // Rows created before this column have no cell record for it, so box operations on column 4
    // fail and report -1.
    list.InsertColumn(4, "Late", LVCFMT_LEFT, 80);  // after the rows: they have no record for it
    EXPECT_FALSE(list.SetCheckbox(0, 4, 1));
    EXPECT_EQ(list.GetCheckbox(0, 4), -1);
    // Row 9 does not exist among the four rows, so setting its text fails.
    EXPECT_FALSE(list.SetItemText(9, 1, "x"));
    // Both colours start nonzero, so the check below shows that the failing call still writes 0
    // into the text colour.
    COLORREF t = 1, b = 1;
    EXPECT_FALSE(list.GetItemColors(0, 7, t, b));
    EXPECT_EQ(t, 0u);
    // 250 is above the range and is held at 100 percent.
    list.UpdateProgress(0, 3, 250);
    EXPECT_EQ(list.GetCell(0, 3)->progressPercent, 100);
    const QPoint p = CellCentre(3, 1);
    EXPECT_EQ(list.ToolHitTest(CPoint(p.x(), p.y())), 3002);
    // Deleting a column takes its texts and records along: the later columns move up.
    EXPECT_TRUE(list.DeleteColumn(0));
    EXPECT_EQ(list.GetItemText(2, 0), "COM3");
    EXPECT_EQ(list.GetCheckbox(2, 0), -1);
}

TEST_F(ListFixture, EditCommitsOnReturnAndKeepsTheTextWithoutAnEdit) {
    list.SetEditable(2, 1, TRUE);
    // A click on an editable cell opens the in-place edit.
    Press(list.GetWidget(), CellCentre(2, 1));
    ASSERT_NE(list.GetInPlaceEdit(), nullptr);
    // The text is set through the wrapper; OpenEdit finds the Qt line edit behind it, which must
    // hold the focus.
    list.GetInPlaceEdit()->SetWindowText("COM9");
    auto* editWidget = OpenEdit(list);
    ASSERT_NE(editWidget, nullptr);
    EXPECT_TRUE(editWidget->hasFocus());
    // Return commits: the editor closes, the text and the modified flag are stored, and one
    // edit-end message names row 2, column 1.
    Key(editWidget, Qt::Key_Return);
    EXPECT_EQ(list.GetInPlaceEdit(), nullptr);
    EXPECT_EQ(list.GetItemText(2, 1), "COM9");
    EXPECT_TRUE(list.GetModified(2, 1));
    EXPECT_EQ(parent.log, std::vector<std::string>{"edit 2,1"});  // exactly one, despite the focus loss

    // Scrolling the list ends an open edit.
    Press(list.GetWidget(), CellCentre(2, 1));
    ASSERT_NE(list.GetInPlaceEdit(), nullptr);
    // A vertical scroll message with position 0 in the high word.
    list.SendMessage(WM_VSCROLL, SB_THUMBTRACK, 0);
    EXPECT_EQ(list.GetInPlaceEdit(), nullptr);
    // Closing by scroll commits too, and the parent hears the edit end for the same cell.
    EXPECT_EQ(parent.log.back(), "edit 2,1");

    // Escape puts the text back.
    Press(list.GetWidget(), CellCentre(2, 1));
    ASSERT_NE(list.GetInPlaceEdit(), nullptr);
    list.GetInPlaceEdit()->SetWindowText("junk");
    // Escape closes the editor and leaves the committed COM9 in place of the typed junk.
    Key(OpenEdit(list), Qt::Key_Escape);
    EXPECT_EQ(list.GetItemText(2, 1), "COM9");

    // A commit with no edit window left keeps the cell's text.
    Press(list.GetWidget(), CellCentre(2, 1));
    // The edit window is destroyed before the kill-focus message, so the commit finds no window to
    // read text from.
    list.GetInPlaceEdit()->DestroyWindow();
    list.SendMessage(WM_XEDIT_KILL_FOCUS, 0, 0);
    EXPECT_EQ(list.GetItemText(2, 1), "COM9");
}

TEST_F(ListFixture, ComboCellOpensAtItsInitialSelectionAndCompletes) {
    std::vector<std::string> bauds{"115200", "230400", "57600"};
    // Row 1, column 2 becomes a combo cell whose initial index 2, "57600", becomes the cell's text
    // at once.
    list.SetComboBox(1, 2, TRUE, &bauds, 4, 2, FALSE);
    EXPECT_EQ(list.GetItemText(1, 2), "57600");
    Press(list.GetWidget(), CellCentre(1, 2));
    CEditListCombo* combo = list.GetInPlaceCombo();
    ASSERT_NE(combo, nullptr);
    // The in-place combo opens with the cell's initial entry selected.
    EXPECT_EQ(combo->GetCurSel(), 2);
    // The same entry again: a message, but no modification.
    combo->SendMessage(WM_XCOMBOLIST_COMPLETE, 0, 0);
    list.SendMessage(WM_XCOMBOLIST_COMPLETE, 0, 0);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return list.GetInPlaceCombo() == nullptr; }));
    // Choosing the entry the cell already shows leaves the cell unmodified, but the parent is
    // still told of the combo selection.
    EXPECT_FALSE(list.GetModified(1, 2));
    EXPECT_EQ(parent.log.back(), "combo 1,2");

    // Keyboard choice, then focus loss: commits what the combo shows, once.
    parent.log.clear();
    Press(list.GetWidget(), CellCentre(1, 2));
    combo = list.GetInPlaceCombo();
    ASSERT_NE(combo, nullptr);
    // Up moves from entry 2 to entry 1, "230400".
    Key(combo->GetWidget(), Qt::Key_Up);
    // Moving the focus to the list closes the combo and commits what it shows.
    list.SetFocus();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return list.GetInPlaceCombo() == nullptr; }));
    EXPECT_EQ(list.GetItemText(1, 2), "230400");
    EXPECT_TRUE(list.GetModified(1, 2));
    // The messages are counted rather than compared, so other messages may appear; the combo
    // message must appear exactly once.
    EXPECT_EQ(std::count(parent.log.begin(), parent.log.end(), "combo 1,2"), 1);
}

// What the user picks or types in a cell looks like the cells around it: the in-place combo and
// the in-place edit take the list's font, whichever font the list has.
TEST_F(ListFixture, TheInPlaceEditorsWriteInTheListsFont) {
    CFont font;
    // The negative height -17 requests a character height of 17 pixels, which the edit's pixelSize
    // is later checked against.
    font.CreateFont(-17, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Times New Roman");
    list.SetFont(font);
    std::vector<std::string> bauds{"115200", "230400"};
    list.SetComboBox(1, 2, TRUE, &bauds, 4, 0, FALSE);
    Press(list.GetWidget(), CellCentre(1, 2));
    CEditListCombo* combo = list.GetInPlaceCombo();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetFont(), font);
    CScreenDC dc;
    dc.SelectObject(font);
    // The expected row height is the text extent of "Ag" in that font, measured on a screen DC,
    // plus 3.
    EXPECT_EQ(combo->GetItemHeight(), dc.GetTextExtent("Ag").cy + 3) << "its drop-down rows as well";
    // The escape message closes the combo without a choice, before the edit part of the test
    // starts.
    list.SendMessage(WM_XCOMBOLIST_VK_ESCAPE, 0, 0);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return list.GetInPlaceCombo() == nullptr; }));

    list.SetEditable(2, 1, TRUE);
    Press(list.GetWidget(), CellCentre(2, 1));
    QLineEdit* edit = OpenEdit(list);
    ASSERT_NE(edit, nullptr);
    // The family is compared against the Qt font made from the same LOGFONT. A substituted family
    // on the test machine therefore still matches.
    EXPECT_EQ(edit->font().family(), plat::MakeQFont(font.LogFont()).family());
    EXPECT_EQ(edit->font().pixelSize(), 17);
    EXPECT_EQ(edit->font().weight(), QFont::Bold);
    Key(edit, Qt::Key_Escape);
}

TEST(EditListNarrow, ACellNarrowerThanFivePixelsOpensNoEditor) {
    Parent parent;
    ASSERT_TRUE(parent.Create(nullptr, CRect(0, 0, 300, 200)));
    CEditListCtrl list;
    ASSERT_TRUE(list.Create(&parent, CRect(0, 0, 300, 200)));
    list.InsertColumn(0, "Port", LVCFMT_LEFT, 100);
    // Column 1 is only 4 pixels wide, spanning x 100 to 104.
    list.InsertColumn(1, "", LVCFMT_LEFT, 4);
    list.InsertItem(0, "COM1");
    std::vector<std::string> entries{"a", "b"};
    list.SetComboBox(0, 1, TRUE, &entries, 2, 0, FALSE);
    // x 102 falls inside that 4-pixel column, and y sits 5 pixels below the header in row 0.
    Press(list.GetWidget(), QPoint(102, CEditListCtrl::kHeaderHeight + 5));
    EXPECT_EQ(list.GetInPlaceCombo(), nullptr);
}

TEST_F(ListFixture, PicturesOfCells) {
    // Row 0 gets a bar at 50 percent and row 1 a bar at 0 percent; row 2's box is checked and row
    // 3's stays unchecked.
    list.SetProgress(0, 3, TRUE);
    list.UpdateProgress(0, 3, 50);
    list.SetProgress(1, 3, TRUE);
    list.UpdateProgress(1, 3, 0);
    list.SetCheckbox(2, 0, 1);
    // grab renders the widget into an image. The lambda converts each QRgb to a COLORREF so it
    // compares with GetSysColor values.
    QImage shot = list.GetWidget()->grab().toImage();
    const auto pixel = [&](QPoint p) {
        const QRgb c = shot.pixel(p);
        return RGB(qRed(c), qGreen(c), qBlue(c));
    };
    CRect rc;
    list.GetCellRect(0, 3, rc);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    // Half the cell is bar, the rest grey; nothing of the bar beyond the cell.
    EXPECT_EQ(pixel(QPoint(rc.left + 5, rc.top + 3)), highlight);
    EXPECT_EQ(pixel(QPoint(rc.right - 5, rc.top + 3)), RGB(224, 224, 224));
    EXPECT_NE(pixel(QPoint(rc.right + 2, rc.top + 3)), highlight);
    list.GetCellRect(1, 3, rc);
    EXPECT_EQ(pixel(QPoint(rc.left + 5, rc.top + 3)), RGB(224, 224, 224));
    // The checked box has its green tick; the unchecked one has none.
    list.GetCellRect(2, 0, rc);
    // The box is Height-1 pixels square and centred in the cell. For a cell spanning x 0 to 60 and
    // 20 high: 0 + 30 - 9 - 1 = 20. Row 3 is in the same column, so it reuses this x.
    const int boxLeft = rc.left + rc.Width() / 2 - (rc.Height() - 1) / 2 - 1;
    EXPECT_EQ(pixel(QPoint(boxLeft + 6, rc.top + 7)), RGB(51, 153, 51));
    list.GetCellRect(3, 0, rc);
    // At the tick's spot, the unchecked box shows the window colour.
    EXPECT_EQ(pixel(QPoint(boxLeft + 6, rc.top + 7)), GetSysColor(COLOR_WINDOW));
}

// A cell with an image of the list's small images shows it a spacing in from its left, centred in
// the row, on the cell's background, and its text after it; without an image list, or with index -1,
// the text keeps its place.
TEST_F(ListFixture, ACellShowsItsImageBeforeItsText) {
    // An 8 by 8 red image, with magenta as the mask colour. As the first image added, it gets
    // index 0.
    CImageDC red(8, 8, RGB(200, 0, 0));
    CImageList images;
    ASSERT_TRUE(images.Create(8, 8));
    ASSERT_EQ(images.Add(red.GetBitmap(), RGB(255, 0, 255)), 0);
    // Rows 0 and 1 get the same text and a yellow background. Only row 0 gets image 0; row 1
    // serves as the reference.
    list.SetItemTextAndColors(0, 2, "115200", RGB(0, 0, 0), RGB(255, 255, 0));
    ASSERT_TRUE(list.SetItemImage(0, 2, 0));
    list.SetItemTextAndColors(1, 2, "115200", RGB(0, 0, 0), RGB(255, 255, 0));
    // Scans the cell column by column from the left and returns the offset of the first pure black
    // pixel, which is the black text, or -1 if there is none.
    const auto textLeft = [&](const QImage& shot, int row) {
        CRect rc;
        list.GetCellRect(row, 2, rc);
        for (int x = rc.left; x < rc.right; ++x)
            for (int y = rc.top; y < rc.bottom; ++y)
                if (shot.pixel(x, y) == qRgb(0, 0, 0)) return x - rc.left;
        return -1;
    };
    QImage shot = list.GetWidget()->grab().toImage();
    // The image index is already set, but with no image list attached nothing is drawn for it.
    EXPECT_EQ(textLeft(shot, 0), textLeft(shot, 1)) << "no image list: no image";
    // SetImageList returns the list it replaces, which is none at first.
    EXPECT_EQ(list.SetImageList(&images), nullptr);
    shot = list.GetWidget()->grab().toImage();
    CRect rc;
    list.GetCellRect(0, 2, rc);
    // Centre minus 4 makes the 8-pixel image span top to top+7, centred in the row.
    const int top = (rc.top + rc.bottom) / 2 - 4;
    // The image's opposite corners sit at 6 and 13 pixels in from the cell's left, so pixel 5 is
    // still the spacing.
    EXPECT_EQ(shot.pixel(rc.left + 6, top), qRgb(200, 0, 0));
    EXPECT_EQ(shot.pixel(rc.left + 13, top + 7), qRgb(200, 0, 0));
    EXPECT_EQ(shot.pixel(rc.left + 5, top), qRgb(255, 255, 0)) << "the spacing on the background";
    // The text moves right by the spacing plus the image width: 6 + 8 = 14 pixels. The measured
    // content width grows by the same amount.
    EXPECT_EQ(textLeft(shot, 0), textLeft(shot, 1) + 6 + 8) << "the text after the image";
    EXPECT_EQ(list.GetCellContentWidth(0, 2), list.GetCellContentWidth(1, 2) + 6 + 8);
    ASSERT_TRUE(list.SetItemImage(0, 2, -1));
    shot = list.GetWidget()->grab().toImage();
    EXPECT_EQ(textLeft(shot, 0), textLeft(shot, 1));
    list.SetImageList(nullptr);
}

TEST_F(ListFixture, AScrollBarAppearsWhenRowsOutgrowTheList) {
    // Reports the visibility of the first child that inherits QScrollBar; false if there is none.
    const auto scrollVisible = [&] {
        for (QWidget* w : list.GetWidget()->findChildren<QWidget*>())
            if (w->inherits("QScrollBar")) return w->isVisible();
        return false;
    };
    EXPECT_FALSE(scrollVisible());
    // 36 more rows make 40 in all, more than the 300-pixel list can show.
    for (int r = 4; r < 40; ++r) list.InsertItem(r, "");
    EXPECT_TRUE(scrollVisible());
    // The position in the high word counts rows, so thumb position 10 puts row 10 directly under
    // the header.
    list.SendMessage(WM_VSCROLL, (10u << 16) | SB_THUMBTRACK, 0);
    CRect rc;
    list.GetCellRect(10, 0, rc);
    EXPECT_EQ(rc.top, CEditListCtrl::kHeaderHeight);  // row 10 is the top row now
    // With every row gone, the vertical bar hides again.
    list.DeleteAllItems();
    EXPECT_FALSE(scrollVisible());
}

// Columns wider together than the list scroll sideways: cells, clicks and the header follow the
// scrolled position; columns that fit again show from the first.
TEST_F(ListFixture, ColumnsWiderThanTheListScrollSideways) {
    // Reports the visibility of the first horizontal scroll bar found; false if there is none.
    const auto sideways = [&] {
        for (const QScrollBar* bar : list.GetWidget()->findChildren<QScrollBar*>())
            if (bar->orientation() == Qt::Horizontal) return bar->isVisible();
        return false;
    };
    EXPECT_FALSE(sideways());
    // The heading's width must exceed the padding alone by at least 20, so its text is counted.
    EXPECT_GE(list.GetHeadingWidth(1), list.GetColumnPadding() + 20) << "the heading's text counts";
    // The widths now total 60 + 120 + 120 + 400 = 700, wider than the 500-pixel list.
    list.SetColumnWidth(3, 400);
    EXPECT_TRUE(sideways());
    // Sideways, the position is in pixels: 100 shifts every column 100 pixels left.
    list.SendMessage(WM_HSCROLL, (100u << 16) | SB_THUMBTRACK, 0);
    EXPECT_EQ(list.GetScrollX(), 100);
    CRect rc;
    list.GetCellRect(2, 1, rc);
    // Column 1 starts at 60, and after the 100-pixel shift it starts at 60 - 100 = -40.
    EXPECT_EQ(rc.left, 60 - 100);
    list.SetEditable(2, 3, TRUE);
    Press(list.GetWidget(), CellCentre(2, 3));
    EXPECT_NE(list.GetInPlaceEdit(), nullptr) << "the click reaches the scrolled cell";
    Key(OpenEdit(list), Qt::Key_Return);
    ASSERT_EQ(list.GetInPlaceEdit(), nullptr);
    // A cell whose column starts left of the view scrolls the list until it starts at the left.
    list.SetEditable(2, 1, TRUE);
    // Column 1 starts at -40, partly out of view. The click scrolls by 60 so the column starts at
    // x 0, and the edit sits 2 pixels inside it.
    Press(list.GetWidget(), CellCentre(2, 1));
    ASSERT_NE(list.GetInPlaceEdit(), nullptr);
    EXPECT_EQ(list.GetScrollX(), 60);
    ASSERT_NE(OpenEdit(list), nullptr);
    EXPECT_EQ(OpenEdit(list)->geometry().left(), 2);
    Key(OpenEdit(list), Qt::Key_Return);
    // As far as the last column's end, no further.
    list.SendMessage(WM_HSCROLL, (1000u << 16) | SB_THUMBTRACK, 0);
    list.GetCellRect(0, 3, rc);
    EXPECT_EQ(rc.right, list.GetClientRect().right);
    // Column widths now total 400, which fits in 500. The bar goes away and the position returns
    // to 0.
    list.SetColumnWidth(3, 100);
    EXPECT_FALSE(sideways());
    EXPECT_EQ(list.GetScrollX(), 0);
}

TEST_F(ListFixture, SelectionColoursFollowTheStyles) {
    // Row 1 gets a yellow background in columns 2 and 0; column 0 gets its colours with a null
    // text.
    list.SetItemTextAndColors(1, 2, "x", RGB(0, 0, 0), RGB(255, 255, 0));
    list.SetItemTextAndColors(1, 0, nullptr, RGB(0, 0, 0), RGB(255, 255, 0));
    list.SelectItem(1, FALSE);
    // Samples 3 pixels in from the cell's right and 2 down, clear of the text and the box.
    const auto backAt = [&](int column) {
        CRect rc;
        list.GetCellRect(1, column, rc);
        const QRgb c = list.GetWidget()->grab().toImage().pixel(rc.right - 3, rc.top + 2);
        return RGB(qRed(c), qGreen(c), qBlue(c));
    };
    struct Case {
        const char* name;
        DWORD exStyle, style;
        bool focus;
        COLORREF column0, column2;
    } cases[] = {
        {"focused, column 0 only", 0, 0, true, GetSysColor(COLOR_HIGHLIGHT), RGB(255, 255, 0)},
        {"focused, full row", LVS_EX_FULLROWSELECT, 0, true, GetSysColor(COLOR_HIGHLIGHT),
         GetSysColor(COLOR_HIGHLIGHT)},
        {"unfocused, shown always", LVS_EX_FULLROWSELECT, LVS_SHOWSELALWAYS, false,
         GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE)},
        {"unfocused", LVS_EX_FULLROWSELECT, 0, false, RGB(255, 255, 0), RGB(255, 255, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetExtendedStyle replaces the extended style for each case, and ModifyStyle removes
        // LVS_SHOWSELALWAYS before adding the case's style. The cases therefore do not leak into
        // each other.
        list.SetExtendedStyle(c.exStyle);
        list.ModifyStyle(LVS_SHOWSELALWAYS, c.style);
        if (c.focus)
            list.SetFocus();
        else
            parent.SetFocus();
        // Waits until the focus really matches the case before sampling, since focus changes may
        // arrive through the event loop.
        ASSERT_TRUE(testsupport::PumpUntil([&] { return (CWnd::GetFocus() == &list) == c.focus; }));
        EXPECT_EQ(backAt(0), c.column0);
        EXPECT_EQ(backAt(2), c.column2);
    }
}

TEST(EditListProgress, TextFormats) {
    struct Case {
        const char* format;
        const char* expected;
    } cases[] = {
        {"", "50%"},      {"%d of 100", "50 of 100"}, {"search %d%%", "search 50%"}, {"%3d%%", " 50%"},
        {"%s", "50%"},     // a conversion that would read what is not there
        {"%d %d", "50%"},  // two numbers asked for
        {"%n", "50%"},    {"no number", "no number"},
    };
    // Per the cases, a format with one number conversion is filled with 50, field width included.
    // An empty format, or one with a wrong or extra conversion, gives plain "50%", and text
    // without a conversion is kept as it is.
    for (const Case& c : cases)
        EXPECT_EQ(CEditListCtrl::FormatProgressText(c.format, 50), c.expected) << c.format;
}

// A list with a column but no rows draws its empty text below the header. More than 20 pixels
// darker than gray 100 count as text; once a row exists, none may remain.
TEST(EditListEmpty, ShowsTheEmptyText) {
    Parent parent;
    ASSERT_TRUE(parent.Create(nullptr, CRect(0, 0, 400, 200)));
    CEditListCtrl list;
    ASSERT_TRUE(list.Create(&parent, CRect(0, 0, 400, 200)));
    list.InsertColumn(0, "Port", LVCFMT_LEFT, 200);
    const auto darkBelowHeader = [&] {
        const QImage shot = list.GetWidget()->grab().toImage();
        int dark = 0;
        // Scans a band from 10 to 30 pixels below the header top, across the full 400-pixel width.
        for (int y = CEditListCtrl::kHeaderHeight + 10; y < CEditListCtrl::kHeaderHeight + 30; ++y)
            for (int x = 0; x < 400; ++x)
                if (qGray(shot.pixel(x, y)) < 100) ++dark;
        return dark;
    };
    EXPECT_GT(darkBelowHeader(), 20);
    list.InsertItem(0, "");
    EXPECT_EQ(darkBelowHeader(), 0);
}

// --- combo --------------------------------------------------------------------------------------

struct ComboFixture : ::testing::Test {
    Parent parent;
    // The combo takes its parent pointer at construction, while the window itself is created in
    // SetUp.
    CDropComboBox combo{&parent};
    void SetUp() override {
        ASSERT_TRUE(parent.Create(nullptr, CRect(0, 0, 300, 200)));
        // Creates the combo as control id 5, 150 by 22 pixels, then fills it with five items,
        // indices 0 to 4.
        ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 160, 32), &parent, 5));
        for (const char* s : {"one", "two", "three", "four", "five"}) combo.AddString(s);
    }
};

TEST_F(ComboFixture, KeysWheelAndSelectionRules) {
    combo.SetCurSel(0);
    Key(combo.GetWidget(), Qt::Key_Down);
    EXPECT_EQ(combo.GetCurSel(), 1);
    // Down from item 0 reaches item 1 and sends two codes in this order.
    EXPECT_EQ(parent.log, (std::vector<std::string>{"cbn 9", "cbn 1"}));  // SELENDOK, SELCHANGE
    combo.SetCurSel(4);
    parent.log.clear();
    Key(combo.GetWidget(), Qt::Key_Down);
    // On the last item, Down changes nothing and sends nothing.
    EXPECT_TRUE(parent.log.empty());  // already on the last item

    combo.SetCurSel(2);
    // PageDown from item 2 stops at the last item, 4, of the five.
    Key(combo.GetWidget(), Qt::Key_PageDown);
    EXPECT_EQ(combo.GetCurSel(), 4);

    combo.SetCurSel(3);
    // From item 3, Up skips disabled item 2 and lands on 1.
    combo.SetItemDisabled(2, TRUE);
    Key(combo.GetWidget(), Qt::Key_Up);
    EXPECT_EQ(combo.GetCurSel(), 1);  // the disabled item is skipped

    // Two notches of +60 select the previous item once.
    for (int i = 0; i < 2; ++i) {
        // Each event has an angle delta of +60, half a notch. Together the two make one full step
        // up, from item 1 to item 0.
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 60), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo.GetWidget(), &wheel);
    }
    EXPECT_EQ(combo.GetCurSel(), 0);

    struct Case {
        int start;
        const char* text;
        int expected;
    } finds[] = {{1, "one", -1}, {-1, "ONE", -1}, {-1, "three", 2}, {9, "one", -1}};
    for (const Case& c : finds) EXPECT_EQ(combo.FindStringExact(c.start, c.text), c.expected) << c.text;
    EXPECT_EQ(combo.SendMessage(CB_GETLBTEXTLEN, 2, 0), 6);
    // Index 7 lies past the five items and gives -1.
    EXPECT_EQ(combo.SendMessage(CB_GETLBTEXTLEN, 7, 0), -1);

    // A combo that was never created and has no items.
    CDropComboBox empty(&parent);
    EXPECT_EQ(empty.SetCurSel(0), -1);  // nothing to select: nothing stored
    EXPECT_EQ(empty.GetCurSel(), -1);
}

TEST_F(ComboFixture, DropDownChoiceAndCancelNotifyInOrder) {
    combo.SetCurSel(0);
    // The toggle message opens the drop-down.
    combo.SendMessage(WM_DROPCOMBO_TOGGLE, 0, 0);
    ASSERT_TRUE(combo.IsDropped());
    parent.log.clear();
    // Choosing row 3 of the open list by message sends three codes in this order and makes 3 the
    // current item.
    combo.SendMessage(WM_DROPCOMBO_CHOOSE, 3, 0);
    EXPECT_EQ(parent.log, (std::vector<std::string>{"cbn 9", "cbn 8", "cbn 1"}));
    EXPECT_EQ(combo.GetCurSel(), 3);

    combo.SendMessage(WM_DROPCOMBO_TOGGLE, 0, 0);
    parent.log.clear();
    Key(combo.GetWidget(), Qt::Key_Escape);
    // Escape in the open list sends a different pair of codes and closes it.
    EXPECT_EQ(parent.log, (std::vector<std::string>{"cbn 10", "cbn 8"}));
    EXPECT_FALSE(combo.IsDropped());
}

// A combo that counts its hooks.
struct HookedCombo : CDropComboBox {
    using CDropComboBox::CDropComboBox;
    // Each hook only counts its calls, so the test can see which closing paths count as
    // completion.
    void OnCancel() override { ++cancels; }
    void OnComplete() override { ++completes; }
    int cancels = 0, completes = 0;
};

TEST(DropComboHooks, ReturnInTheOpenListChoosesAndCompletes) {
    Parent parent;
    ASSERT_TRUE(parent.Create(nullptr, CRect(0, 0, 300, 200)));
    HookedCombo combo{&parent};
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 160, 32), &parent, 5));
    for (const char* s : {"one", "two", "three"}) combo.AddString(s);
    combo.SetCurSel(0);
    combo.SendMessage(WM_DROPCOMBO_TOGGLE, 0, 0);
    ASSERT_TRUE(combo.IsDropped());
    // Moves the open list's own selection to row 2 without touching the combo's current item.
    combo.GetDropWnd()->List().SetCurSel(2);
    parent.log.clear();
    // Return takes the list's row: the combo closes, moves to item 2, sends the choice codes and
    // calls OnComplete once.
    Key(combo.GetWidget(), Qt::Key_Return);
    EXPECT_FALSE(combo.IsDropped());
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(parent.log, (std::vector<std::string>{"cbn 9", "cbn 8", "cbn 1"}));
    EXPECT_EQ(combo.completes, 1);
    EXPECT_EQ(combo.cancels, 0);

    // Closing a list without a choice is no completion; closing with none open is.
    combo.SendMessage(WM_DROPCOMBO_TOGGLE, 0, 0);
    // Opening and then closing with no choice leaves completes at 1. A second close, with no list
    // open, counts as a completion.
    combo.SendMessage(WM_DROPCOMBO_CLOSE, 0, 0);
    EXPECT_EQ(combo.completes, 1);
    combo.SendMessage(WM_DROPCOMBO_CLOSE, 0, 0);
    EXPECT_EQ(combo.completes, 2);
}

TEST(DropComboHooks, WithATextFieldOnlyTheButtonOpensTheList) {
    Parent parent;
    ASSERT_TRUE(parent.Create(nullptr, CRect(0, 0, 300, 200)));
    CDropComboBox combo{&parent};
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 10, 160, 32), &parent, 5));
    combo.AddString("one");
    // (1, 1) lies in the frame, left of the text field, and opens nothing.
    Press(combo.GetWidget(), QPoint(1, 1));  // the frame beside the text field
    EXPECT_FALSE(combo.IsDropped());
    // The combo is 150 pixels wide, so this x is the middle of the button at its right end. y 11
    // is mid-height of the 22-pixel combo.
    Press(combo.GetWidget(), QPoint(150 - CDropComboBox::kButtonWidth / 2, 11));
    EXPECT_TRUE(combo.IsDropped());
}

TEST(DropWindow, WidthFollowsTheLongestItemAndTheGripSizesWithinLimits) {
    Parent parent;
    ASSERT_TRUE(parent.Create(nullptr, CRect(0, 0, 300, 200)));
    CDropComboBox combo{&parent};
    // The combo is only 40 pixels wide, narrower than its long second item.
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 50, 32), &parent, 5));
    for (const char* s : {"a", "a rather long entry of the list", "b"}) combo.AddString(s);
    // Opens the drop-down, reads its client size and closes it again, so each call measures from a
    // closed combo.
    const auto dropSize = [&] {
        combo.SendMessage(WM_DROPCOMBO_TOGGLE, 0, 0);
        const CRect client = combo.GetDropWnd()->GetClientRect();
        combo.SendMessage(WM_DROPCOMBO_CLOSE, 0, 0);
        return client.Size();
    };
    const CSize plain = dropSize();
    EXPECT_GT(plain.cx, 40) << "wider than the combo for its longest item";
    combo.SetExtendedStyle(combo.GetExtendedStyle() | DCBS_WIDELIST);
    // The wide-list flag adds 14 pixels to the width.
    EXPECT_EQ(dropSize().cx, plain.cx + 14);

    // The grip: the width stays between the combo's and the first width plus 100; the height grows
    // with the pointer plus 2, and stays between a scroll arrow's size plus 1 and the first plus 100.
    combo.SetExtendedStyle(DCBS_INSETEDIT);
    combo.SendMessage(WM_DROPCOMBO_TOGGLE, 0, 0);
    CDropWnd* drop = combo.GetDropWnd();
    ASSERT_NE(drop, nullptr);
    QWidget* w = drop->GetWidget();
    const CSize first = drop->GetClientRect().Size();
    const int arrow = CDropWnd::ScrollWidth();
    const auto drag = [&](QPoint to) {
        QMouseEvent move(QEvent::MouseMove, to, w->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        return drop->GetClientRect().Size();
    };
    // The press lands 2 pixels inside the bottom-right corner, on the grip.
    Press(w, QPoint(first.cx - 2, first.cy - 2));  // 2 pixels inside the corner
    // The pointer ends 10 pixels past the press point in each direction: the width grows by 10 and
    // the height by 10 + 2 = 12.
    EXPECT_EQ(drag(QPoint(first.cx + 8, first.cy + 8)), CSize(first.cx + 10, first.cy + 12));
    EXPECT_EQ(drag(QPoint(first.cx + 500, first.cy + 500)), CSize(first.cx + 100, first.cy + 100));
    // Dragging to the origin holds the width at the combo's 40 and the height at a scroll arrow
    // plus 1.
    EXPECT_EQ(drag(QPoint(0, 0)), CSize(40, arrow + 1));
    // The release ends the grip drag before the list is closed.
    Press(w, QPoint(0, 0), QEvent::MouseButtonRelease);
    combo.SendMessage(WM_DROPCOMBO_CLOSE, 0, 0);
}

TEST_F(ComboFixture, AClickElsewhereClosesTheDropDown) {
    combo.SetCurSel(1);
    combo.SendMessage(WM_DROPCOMBO_TOGGLE, 0, 0);
    ASSERT_TRUE(combo.IsDropped());
    parent.log.clear();
    // (250, 150) lies outside the combo's rectangle, which spans 10 to 160 by 10 to 32.
    Press(parent.GetWidget(), QPoint(250, 150));  // a spot that takes no focus
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !combo.IsDropped(); }));
    ASSERT_GE(parent.log.size(), 2u);  // the window system may hand the focus back afterwards
    EXPECT_EQ(parent.log[0], "cbn 10");
    EXPECT_EQ(parent.log[1], "cbn 8");
    // Closing by a click elsewhere leaves the current item as it was.
    EXPECT_EQ(combo.GetCurSel(), 1);
}

TEST_F(ComboFixture, AClickInTheDropDownListChoosesTheRow) {
    // The window must be active before the combo can take the focus the test checks later.
    parent.GetWidget()->activateWindow();
    testsupport::PumpUntil([&] { return parent.GetWidget()->isActiveWindow(); }, 1000);
    combo.SetFocus();
    combo.SetCurSel(0);
    // Press and release on the combo's face open the list.
    Press(combo.GetWidget(), QPoint(20, 5));
    Press(combo.GetWidget(), QPoint(20, 5), QEvent::MouseButtonRelease);
    ASSERT_TRUE(combo.IsDropped());
    CDropListBox& list = combo.GetDropWnd()->List();
    // Two rows down plus 2 pixels puts the point just inside row 2.
    const QPoint row2(10, list.GetItemHeight() * 2 + 2);
    // A move with no button held is enough to select the row under the pointer.
    QMouseEvent move(QEvent::MouseMove, row2, list.GetWidget()->mapToGlobal(row2), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(list.GetWidget(), &move);
    EXPECT_EQ(list.GetCurSel(), 2);  // the row under the pointer is selected
    Press(list.GetWidget(), row2);
    Press(list.GetWidget(), row2, QEvent::MouseButtonRelease);
    EXPECT_EQ(CWnd::GetFocus(), &combo);  // the click in the drop-down left the focus with the combo
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !combo.IsDropped(); }));
    EXPECT_EQ(combo.GetCurSel(), 2);
}

// Like Key, but the event carries text, which the line edit needs in order to insert a character.
// Backspace is sent with empty text.
void Type(QWidget* w, int key, const char* text) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString::fromUtf8(text));
    QApplication::sendEvent(w, &e);
}

TEST(DropComboTyping, AutoAppendAndSuggest) {
    Parent parent;
    ASSERT_TRUE(parent.Create(nullptr, CRect(0, 0, 300, 200)));
    CDropComboBox combo(&parent);
    // The items are added before Create, so the created combo must show them.
    for (const char* s : {"one", "two", "three", "ten"}) combo.AddString(s);
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 10, 160, 34), &parent, 5));
    ASSERT_NE(combo.GetEdit(), nullptr);
    parent.GetWidget()->activateWindow();
    testsupport::PumpUntil([&] { return parent.GetWidget()->isActiveWindow(); }, 1000);
    combo.SetFocus();
    // The text field is a QLineEdit child of the combo's widget.
    QLineEdit* field = combo.GetWidget()->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return field->hasFocus(); }));
    // Taking the focus sends its code exactly once.
    EXPECT_EQ(parent.log, std::vector<std::string>{"cbn 3"});  // SETFOCUS, once

    struct Step {
        int key;
        const char* text;
        const char* field;
        const char* selected;
    };
    // After each keystroke, checks the field's whole text and its selected part, which is the
    // appended completion.
    const auto run = [&](std::initializer_list<Step> steps) {
        for (const Step& st : steps) {
            Type(field, st.key, st.text);
            EXPECT_EQ(field->text().toStdString(), st.field) << "after " << st.text;
            EXPECT_EQ(field->selectedText().toStdString(), st.selected) << "after " << st.text;
        }
    };
    // Without the flag, typing is only typing.
    run({{Qt::Key_T, "t", "t", ""}});
    field->clear();
    // The auto-append flag is added to the current extended style.
    combo.SetExtendedStyle(combo.GetExtendedStyle() | DCBS_AUTOAPPEND);
    parent.log.clear();
    run({
        {Qt::Key_T, "t", "two", "wo"},      // the first item that begins with the typed text
        {Qt::Key_H, "h", "three", "ree"},   // typing replaces the completion
        {Qt::Key_Backspace, "", "th", ""},  // deleting completes nothing
        {Qt::Key_E, "e", "the", ""},        // no item begins with it
    });
    // Typing also sends edit-update and edit-change codes; only their presence is checked, not
    // their count or order.
    EXPECT_NE(std::find(parent.log.begin(), parent.log.end(), "cbn 6"), parent.log.end());  // EDITUPDATE
    EXPECT_NE(std::find(parent.log.begin(), parent.log.end(), "cbn 5"), parent.log.end());  // EDITCHANGE

    // Suggestions: the items that begin with the text open as a list of their own.
    field->clear();
    // This replaces the style, so auto-append is off while suggestions are tested.
    combo.SetExtendedStyle(DCBS_INSETEDIT | DCBS_AUTOSUGGEST);
    Type(field, Qt::Key_T, "t");
    ASSERT_TRUE(combo.IsDropped());
    // Three items begin with "t", so the suggestion list holds three entries.
    EXPECT_EQ(combo.GetDropWnd()->List().GetCount(), 3);  // two, three, ten
    Type(field, Qt::Key_W, "w");
    EXPECT_FALSE(combo.IsDropped());  // one match is no list
    // Backspace returns the text to "t", and the three-item list opens again.
    Type(field, Qt::Key_Backspace, "");
    ASSERT_TRUE(combo.IsDropped());
    Key(field, Qt::Key_Down);
    // Down then Return puts "three" in the field. The combo's current item is 2, its index in the
    // full list of four, not its place among the suggestions.
    Key(field, Qt::Key_Return);
    EXPECT_FALSE(combo.IsDropped());
    EXPECT_EQ(field->text().toStdString(), "three");
    EXPECT_EQ(combo.GetCurSel(), 2);
}

TEST(DropPlacement, BelowAboveAndByRows) {
    struct Case {
        int top, bottom, count, rows;
        DropPlacement expected;
    } cases[] = {
        {900, 980, 20, -1, {980, 100}},  // 100 pixels left below: clipped to the screen
        {400, 1030, 20, -1, {78, 322}},  // 50 left below: opens above the top at 400
        {100, 120, 20, 4, {120, 4 * 16 + 2}},
    };
    for (const Case& c : cases) {
        // Every case uses a row height of 16 and a screen height of 1080. The first case is
        // clipped to the 100 pixels left below 980, and the second opens above at 400 with height
        // 400 - 78 = 322. In the third, rows 4 gives four rows plus 2.
        const DropPlacement p = CalcDropPlacement(c.top, c.bottom, 16, c.count, 1080, c.rows, 5, 17);
        EXPECT_EQ(p.top, c.expected.top);
        EXPECT_EQ(p.height, c.expected.height);
    }
}

// The theme wrapper reports no theming: opening data gives null, the application is not themed and
// the colour query fails.
TEST(ThemeLibrary, ClassicDrawingEverywhere) {
    EXPECT_EQ(CThemeLibrary::OpenThemeData(nullptr, L"COMBOBOX"), nullptr);
    EXPECT_FALSE(CThemeLibrary::IsAppThemed());
    COLORREF c = 0;
    EXPECT_EQ(CThemeLibrary::GetThemeColor(nullptr, 1, 1, 3801, &c), E_FAIL_RESULT);
    EXPECT_EQ(CThemeLibrary::UseVisualStyles(), 0);
    // A repeated call gives the same answer as the first.
    EXPECT_EQ(CThemeLibrary::UseVisualStyles(), 0);
}

}  // namespace
