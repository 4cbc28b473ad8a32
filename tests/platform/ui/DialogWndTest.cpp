#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>
#include <utility>
#include <vector>

#include "platform/ui/DialogItemState.h"
#include "platform/ui/DialogWnd.h"
#include "tests/support/TestSupport.h"

namespace {

// A small dialog that logs every notification it receives.
class TestDialog : public CDialog {
public:
    TestDialog() : CDialog("Test", 200, 120) {}
    std::vector<std::pair<UINT, WORD>> log;
    int cancelled = 0;

protected:
    std::vector<DlgControl> Layout() const override {
        using C = DlgControl;
        return {
            {C::Static, 100, "A label whose text is longer than its place", 5, 5, 40, 10},
            {C::Edit, 101, "", 5, 20, 60, 14},
            {C::Number, 102, "", 70, 20, 40, 14, false, {}, 103},
            {C::RadioFirst, 110, "one", 5, 40, 40, 10},
            {C::Radio, 111, "two", 50, 40, 40, 10},
            {C::RadioFirst, 120, "other group", 100, 40, 60, 10},
            {C::DropList, 130, "", 5, 55, 60, 14, false, {"a", "b"}},
            {C::Date, 140, "", 70, 55, 60, 14},
            {C::Time, 141, "", 135, 55, 60, 14},
            {C::DefPushButton, IDOK, "OK", 5, 100, 50, 14},
            {C::PushButton, IDCANCEL, "Cancel", 60, 100, 50, 14},
        };
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        log.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return CDialog::OnCommand(wParam, lParam);
    }
    void OnCancel() override {
        ++cancelled;
        CDialog::OnCancel();
    }
};

}  // namespace

TEST(DialogWnd, ControlsByIdNotifyTheDialog) {
    TestDialog d;
    ASSERT_TRUE(d.CreateDlg(nullptr, false));
    d.log.clear();
    d.SetDlgItemText(101, "x");
    d.ClickDlgItem(111);
    d.ChooseItem(130, 1);
    d.SetDlgItemInt(103, 7);  // the up-down arrows name the number field too
    const std::vector<std::pair<UINT, WORD>> expected = {
        {101, EN_CHANGE}, {111, BN_CLICKED}, {130, CBN_SELCHANGE}, {102, EN_CHANGE}};
    EXPECT_EQ(d.log, expected);
    EXPECT_EQ(d.GetDlgItemInt(102), 7);
    d.SetRange(102, 1, 5);
    EXPECT_EQ(d.GetDlgItemInt(102), 5);
    EXPECT_EQ(d.GetLBText(130, 1), "b");
}

TEST(DialogWnd, RadioGroupsExcludeWithinTheGroupAndMayHaveNoneChecked) {
    TestDialog d;
    ASSERT_TRUE(d.CreateDlg(nullptr, false));
    EXPECT_EQ(d.GetCheckedRadioButton(110, 111), 0u);
    d.ClickDlgItem(110);
    d.ClickDlgItem(120);
    d.ClickDlgItem(111);
    EXPECT_EQ(d.GetCheckedRadioButton(110, 111), 111u);
    EXPECT_EQ(d.IsDlgButtonChecked(120), static_cast<UINT>(BST_CHECKED)) << "another group stays";
    d.CheckRadioButton(110, 111, 0);
    EXPECT_EQ(d.GetCheckedRadioButton(110, 111), 0u);
}

TEST(DialogWnd, DatesAndTimesAreDaysSince1899) {
    TestDialog d;
    ASSERT_TRUE(d.CreateDlg(nullptr, false));
    d.log.clear();
    d.SetDateTime(140, 45000.75);  // 15 March 2023, 18:00
    EXPECT_DOUBLE_EQ(d.GetDateTime(140), 45000.75);
    d.SetDateTime(141, 2.5);
    EXPECT_DOUBLE_EQ(d.GetDateTime(141), 2.5);
    EXPECT_TRUE(d.log.empty()) << "only the user's changes are reported";
}

TEST(DialogWnd, CloseBoxCancelsAndLongTextsTakeTheFreeRoom) {
    TestDialog d;
    ASSERT_TRUE(d.CreateDlg(nullptr, false));
    EXPECT_GT(d.GetDlgItem(100)->width(), d.DluToPixels(0, 0, 40, 10).Width());
    d.GetDlgItem(100)->window()->close();
    EXPECT_EQ(d.cancelled, 1);
    EXPECT_FALSE(d.IsWindowVisible());
}

namespace {

// A row of controls in a frame, a field below the first of them, and a button outside the frame.
class RowDialog : public CDialog {
public:
    RowDialog() : CDialog("Row", 200, 60) {}
    std::vector<DlgControl> Layout() const override {
        using C = DlgControl;
        return {
            {C::GroupBox, 90, "Frame", 2, 2, 150, 40},
            {C::Static, 100, "Short", 6, 12, 40, 10},
            {C::DropList, 101, "", 48, 10, 60, 12, false, {"a"}},
            {C::PushButton, 102, "Go", 112, 10, 30, 14},
            {C::Edit, 104, "", 48, 26, 60, 14},
            {C::PushButton, IDCANCEL, "Cancel", 160, 40, 36, 14},
        };
    }
};

QRect Place(const CDialog& d, UINT id) {
    return d.GetDlgItem(id)->geometry();
}

}  // namespace

// A text or a list item longer than its place widens it: what stands after it moves on, what is
// aligned with it stays aligned, the frame around it and the window grow, and a shorter text gives
// the room back.
TEST(DialogWnd, ControlsMakeRoomForTheirTexts) {
    RowDialog d;
    ASSERT_TRUE(d.CreateDlg(nullptr, false));
    testsupport::PumpFor(0);
    const QRect frame = Place(d, 90);
    const QRect list = Place(d, 101);
    const QRect cancel = Place(d, IDCANCEL);
    const QSize window = d.GetWidget()->size();

    d.SetDlgItemText(100, "A label whose text is much longer than its place");
    testsupport::PumpFor(0);
    const QLabel& label = *static_cast<QLabel*>(d.GetDlgItem(100));
    EXPECT_GE(label.width(), label.sizeHint().width());
    EXPECT_GE(Place(d, 101).left(), Place(d, 100).right()) << "the list moves on";
    EXPECT_EQ(Place(d, 101).width(), list.width());
    EXPECT_EQ(Place(d, 104).left(), Place(d, 101).left()) << "the field below stays aligned with the list";
    EXPECT_GE(Place(d, 102).left(), Place(d, 101).right());
    EXPECT_GE(Place(d, 90).right(), Place(d, 102).right()) << "the frame grows around its row";
    EXPECT_GT(Place(d, IDCANCEL).left(), cancel.left());
    EXPECT_GT(d.GetWidget()->width(), window.width()) << "the window takes the room";
    EXPECT_EQ(d.DluToPixels(2, 2, 150, 40).Width(), Place(d, 90).width()) << "dialog units include the room";

    d.AddString(101, "an item far longer than the list is wide");
    testsupport::PumpFor(0);
    EXPECT_GT(Place(d, 101).width(), list.width());
    EXPECT_GE(Place(d, 102).left(), Place(d, 101).right());

    d.ResetContent(101);
    d.SetDlgItemText(100, "Short");
    testsupport::PumpFor(0);
    EXPECT_EQ(Place(d, 90), frame);
    EXPECT_EQ(Place(d, 101), list);
    EXPECT_EQ(d.GetWidget()->size(), window);
}

// A control the dialog's own code places stays where it was put, through the layout's passes.
TEST(DialogWnd, AControlPlacedByTheDialogStaysThere) {
    RowDialog d;
    ASSERT_TRUE(d.CreateDlg(nullptr, false));
    testsupport::PumpFor(0);
    plat::MoveDlgItem(d, 102, CRect(300, 5, 340, 25));
    d.SetDlgItemText(100, "A label whose text is much longer than its place");
    testsupport::PumpFor(0);
    EXPECT_EQ(Place(d, 102), QRect(300, 5, 40, 20));
    EXPECT_EQ(plat::GetDlgItemNeed(d, 100).cx, static_cast<QLabel*>(d.GetDlgItem(100))->sizeHint().width());
}

// A control given another place in dialog units is arranged by the layout from there: it stands
// where those units are, and a longer text before it moves it on as it does the template's places,
// also after the dialog's code had moved it itself.
TEST(DialogWnd, AControlPlacedInDialogUnitsIsArrangedFromThere) {
    RowDialog d;
    ASSERT_TRUE(d.CreateDlg(nullptr, false));
    testsupport::PumpFor(0);
    plat::MoveDlgItem(d, 104, CRect(1, 1, 20, 20));
    d.PlaceDlgItem(104, 112, 26, 30, 14);
    EXPECT_EQ(plat::GetDlgItemRect(d, 104), d.DluToPixels(112, 26, 30, 14)) << "placed at once";
    EXPECT_EQ(Place(d, 104).left(), Place(d, 102).left()) << "aligned with the button above";
    d.SetDlgItemText(100, "A label whose text is much longer than its place");
    testsupport::PumpFor(0);
    EXPECT_GE(Place(d, 101).left(), Place(d, 100).right());
    EXPECT_EQ(Place(d, 104).left(), Place(d, 102).left()) << "moved on with the row above";
}

namespace {

// A field listed before the label to its left, whose text needs more room than its place.
class LateLabelDialog : public CDialog {
public:
    LateLabelDialog() : CDialog("Late label", 200, 40) {}
    std::vector<DlgControl> Layout() const override {
        using C = DlgControl;
        return {
            {C::Edit, 101, "", 50, 5, 60, 14},
            {C::Static, 100, "A label whose text is much longer than its place", 5, 7, 40, 10},
            {C::PushButton, IDCANCEL, "Cancel", 150, 22, 40, 14},
        };
    }
};

}  // namespace

// The dialog's code reads its controls' places as soon as it is built, before any event has run:
// each control stands where the whole arrangement puts it, also one listed before the text that
// moves it on.
TEST(DialogWnd, ControlsStandInTheWholeArrangementOnceBuilt) {
    LateLabelDialog d;
    ASSERT_TRUE(d.CreateDlg(nullptr, false, true));
    EXPECT_GE(Place(d, 101).left(), Place(d, 100).right());
    EXPECT_EQ(plat::GetDlgItemRect(d, 101), d.DluToPixels(50, 5, 60, 14));
    EXPECT_EQ(plat::GetDlgItemRect(d, 100), d.DluToPixels(5, 7, 40, 10));
    EXPECT_EQ(plat::GetDlgItemRect(d, IDCANCEL), d.DluToPixels(150, 22, 40, 14));
}

// With a modal hook set, the hook meets the dialog shown in place of the modal loop; a click of
// the hook ends it with that button, and a dialog the hook leaves open is cancelled.
TEST(DialogWnd, AModalHookAnswersInPlaceOfTheUser) {
    bool seenShown = false;
    plat::SetModalDialogHook([&](CDialog& dialog) {
        seenShown = dialog.IsWindowVisible() != FALSE;
        dialog.ClickDlgItem(IDOK);
    });
    TestDialog clicked;
    EXPECT_EQ(clicked.DoModal(), IDOK);
    EXPECT_TRUE(seenShown);
    plat::SetModalDialogHook([](CDialog&) {});
    TestDialog left;
    EXPECT_EQ(left.DoModal(), IDCANCEL);
    EXPECT_EQ(left.cancelled, 1) << "through the dialog's own Cancel";
    plat::SetModalDialogHook({});
}
