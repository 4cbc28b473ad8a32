// The rich-text log: coloured and bold texts, counted line breaks.
#include <gtest/gtest.h>

#include <QImage>
#include <QTextEdit>
#include <cstdlib>
#include <memory>

#include "controls/RichEditCtrlExtended.h"
#include "platform/wnd/Wnd.h"

namespace {

// Moves the selection to the range before reading its format, so a caller that needs the caret
// must set it again, as the later SetSel(6, 6) does.
CHARFORMAT FormatOf(CRichEditCtrlExtended& edit, long start, long end) {
    edit.SetSel(start, end);
    CHARFORMAT cf;
    edit.GetSelectionCharFormat(cf);
    return cf;
}

TEST(RichEditCtrlExtended, AppendedTextsKeepTheirOwnColourAndWeight) {
    CRichEditCtrlExtended edit;
    ASSERT_TRUE(edit.Create(nullptr, CRect(0, 0, 300, 200), 1234));
    edit.AppendText("abc", RGB(255, 0, 0), TRUE);
    edit.AppendFormattedText("def", RGB(0, 0, 0), FALSE);
    EXPECT_EQ(edit.GetWindowText(), "abcdef");
    // Appending leaves the caret at the end, 6.
    long start = 0, end = 0;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 6);

    // Characters 1 to 2 lie in "abc", 4 to 5 in "def".
    const CHARFORMAT first = FormatOf(edit, 1, 2);
    EXPECT_EQ(first.crTextColor, RGB(255, 0, 0));
    EXPECT_TRUE(first.dwEffects & CFE_BOLD);
    EXPECT_FALSE(first.dwEffects & CFE_AUTOCOLOR);
    const CHARFORMAT second = FormatOf(edit, 4, 5);
    EXPECT_EQ(second.crTextColor, RGB(0, 0, 0));
    EXPECT_FALSE(second.dwEffects & CFE_BOLD);

    edit.SetSel(6, 6);
    edit.AppendText("", RGB(0, 255, 0), TRUE);  // nothing at all
    EXPECT_EQ(edit.GetWindowText(), "abcdef");
    edit.GetSel(start, end);
    EXPECT_EQ(start, 6);
}

TEST(RichEditCtrlExtended, CountsTheLinesItAdds) {
    CRichEditCtrlExtended edit;
    ASSERT_TRUE(edit.Create(nullptr, CRect(0, 0, 300, 200), 1));
    edit.AppendText("Heading", RGB(0, 0, 128), TRUE);
    edit.AddNewLines(3);
    edit.AppendText("body\nwith a break", RGB(0, 0, 0), FALSE);  // not counted
    EXPECT_EQ(edit.GetWindowText(), "Heading\n\n\nbody\nwith a break");
    // A screenshot is saved only when TRQK_SHOT_DIR is set.
    if (const char* dir = std::getenv("TRQK_SHOT_DIR"))
        edit.Widget()->grab().toImage().save(QString(dir) + "/richedit.png");
    // Only AddNewLines counts: the call returns 3 and, with TRUE, resets the count, so the next
    // call returns 0; ResetLineCount clears it too.
    EXPECT_EQ(edit.GetLineCount(TRUE), 3);
    EXPECT_EQ(edit.GetLineCount(TRUE), 0);
    edit.AddNewLines(2);
    edit.ResetLineCount();
    EXPECT_EQ(edit.GetLineCount(FALSE), 0);
}

}  // namespace

namespace {

// Destroying the parent takes the widget with it; the control then reports no widget and drops
// later appends.
TEST(RichEditCtrlExtended, OutlivesAParentThatTookItsWidget) {
    auto parent = std::make_unique<CWnd>();
    ASSERT_TRUE(parent->Create(nullptr, CRect(0, 0, 200, 100)));
    CRichEditCtrlExtended edit;
    ASSERT_TRUE(edit.Create(parent.get(), CRect(5, 5, 195, 95), 7));
    edit.AppendText("text", RGB(0, 0, 0), FALSE);
    parent.reset();
    EXPECT_EQ(edit.Widget(), nullptr);
    edit.AppendText("more", RGB(0, 0, 0), FALSE);  // nothing to write into any more
    EXPECT_EQ(edit.GetWindowText(), "");
}

}  // namespace
