#include <gtest/gtest.h>

#include <QWidget>
#include <utility>
#include <vector>

#include "platform/ui/DialogWnd.h"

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
