/*
 * Checks the combo box as a list that keeps items in the order added and gives each its index:
 * adding never selects, exact search ignores case but needs the whole text, prefix search starts
 * after the given index and wraps, a failed selection keeps the old one, and out-of-range reads
 * give empty text.
 */
#include <gtest/gtest.h>

#include "platform/ui/ComboBox.h"

TEST(ComboBox, AddsWithoutSelectingAndFindsLikeAListUserExpects) {
    CComboBox combo;
    EXPECT_EQ(combo.AddString("COM3   Simulated sensor"), 0);
    EXPECT_EQ(combo.AddString("COM10   FTDI FT232R USB UART"), 1);
    EXPECT_EQ(combo.AddString("COM1   Communications Port"), 2);
    EXPECT_EQ(combo.GetCount(), 3);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR) << "adding selects nothing";

    EXPECT_EQ(combo.FindStringExact(-1, "com10   ftdi ft232r usb uart"), 1);
    EXPECT_EQ(combo.FindStringExact(-1, "COM1"), CB_ERR) << "exact means the whole text";
    // "COM3" at 0 fails the prefix, so "COM10" at 1 is hit first; from index 2 the search wraps to
    // 0 and then reaches 1.
    EXPECT_EQ(combo.FindString(-1, "COM1"), 1) << "prefix search from the top";
    EXPECT_EQ(combo.FindString(1, "COM1"), 2) << "starts after the given item";
    EXPECT_EQ(combo.FindString(2, "COM1"), 1) << "and wraps round";

    EXPECT_EQ(combo.SelectString(-1, ""), 0) << "the empty text selects the first item";
    EXPECT_EQ(combo.SelectString(-1, "COM9"), CB_ERR);
    EXPECT_EQ(combo.GetCurSel(), 0) << "a failed selection keeps the old one";
    EXPECT_EQ(combo.SetCurSel(2), 2);
    EXPECT_EQ(combo.GetLBText(combo.GetCurSel()), "COM1   Communications Port");
    EXPECT_EQ(combo.SetCurSel(-1), CB_ERR);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    EXPECT_EQ(combo.GetLBText(7), "");

    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);
    EXPECT_EQ(combo.SelectString(-1, ""), CB_ERR);
}
