/*
 * Checks two controls. CKombiBox::IndexOfData returns an index only when exactly one item added
 * through AddItem carries the data. It stops searching at an item whose data reads as CB_ERR, and
 * starts afresh after ResetContent. CCheckBox's SetChecked, SetEnabled and SetVisible return
 * whether they asked for the on state, and SetChecked leaves an indeterminate check as it is.
 */
#include <gtest/gtest.h>

#include "controls/CheckBox.h"
#include "controls/KombiBox.h"
#include "platform/wnd/Wnd.h"

namespace {

TEST(KombiBox, IndexOfDataFindsOnlyTheSingleMatchAmongCountedItems) {
    CKombiBox box;
    box.AddItem("Torque", 10);
    box.AddItem("Angle", 20);
    box.AddItem("Speed", 20);
    EXPECT_EQ(box.IndexOfData(10), 0);
    EXPECT_EQ(box.IndexOfData(20), -1);  // two items carry it
    EXPECT_EQ(box.IndexOfData(99), -1);

    // Items added past the combo box's own call are neither counted nor searched.
    box.AddString("Power");
    box.SetItemData(3, 40);
    EXPECT_EQ(box.IndexOfData(40), -1);

    // An item whose data reads as CB_ERR ends the search after it.
    CKombiBox stop;
    stop.AddItem("a", 1);
    // 0xFFFFFFFF is CB_ERR (-1) read as unsigned, so this item's data looks like a failed read;
    // the search ends at "b" and never reaches "c".
    stop.AddItem("b", 0xFFFFFFFFu);
    stop.AddItem("c", 3);
    EXPECT_EQ(stop.IndexOfData(1), 0);
    EXPECT_EQ(stop.IndexOfData(3), -1);

    // ResetContent drops the count to 0, so the earlier duplicate 20s are gone and the next
    // AddItem's 20 is a single match at index 0.
    box.ResetContent();
    EXPECT_EQ(box.GetCount(), 0);
    box.AddItem("Torque", 20);
    EXPECT_EQ(box.IndexOfData(20), 0);
}

TEST(CheckBox, SettersChangeOnlyWhatIsNeededAndAnswerTheRequest) {
    CWnd page;
    ASSERT_TRUE(page.Create(nullptr, CRect(0, 0, 200, 60), 0));
    CCheckBox box;
    ASSERT_TRUE(box.Create("Trigger", BS_AUTO3STATE | WS_VISIBLE, CRect(5, 5, 150, 25), &page, 7));
    EXPECT_TRUE(box.SetChecked(1));
    EXPECT_TRUE(box.IsChecked());
    EXPECT_FALSE(box.SetChecked(0));
    EXPECT_FALSE(box.IsChecked());
    box.SetCheck(BST_INDETERMINATE);
    // On an indeterminate box SetChecked(1) returns TRUE but keeps BST_INDETERMINATE;
    // SetChecked(2) returns FALSE and keeps it too.
    EXPECT_TRUE(box.SetChecked(1));
    EXPECT_EQ(box.GetCheck(), BST_INDETERMINATE);
    EXPECT_FALSE(box.SetChecked(2));
    EXPECT_EQ(box.GetCheck(), BST_INDETERMINATE);
    EXPECT_FALSE(box.SetEnabled(0));
    EXPECT_FALSE(box.IsWindowEnabled());
    EXPECT_TRUE(box.SetEnabled(1));
    EXPECT_TRUE(box.IsWindowEnabled());
    // 5 is not 1, so SetVisible hides the box and returns FALSE.
    EXPECT_FALSE(box.SetVisible(5));
    EXPECT_FALSE(box.IsWindowVisible());
    EXPECT_TRUE(box.SetVisible(1));
}

}  // namespace
