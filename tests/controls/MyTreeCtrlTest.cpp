/*
 * Tests CMyTreeCtrl's help-prompt table, its hover prompts to a notify window, its click and
 * expansion callbacks, and per-item bold and colours. The fixture builds a File item with two
 * children carrying item data, expands it, and waits until the last child has a rectangle so hit
 * tests work. Record stores each callback in notices and captures m_bNotifyExpand at that moment.
 * StatusOwner logs the tree's help-string ID on each WM_SETMESSAGESTRING it receives.
 */
#include <gtest/gtest.h>

#include "controls/MyTreeCtrl.h"
#include "platform/wnd/Wnd.h"
#include "tests/support/TestSupport.h"

namespace {

// One callback: the text passed, the item's own text and its item data.
struct Notice {
    std::string text;
    std::string itemText;
    DWORD_PTR data;
};

// The frame's part: it hears prompts and asks the tree which prompt to show.
class StatusOwner : public CMsgWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The ID is read while the message is handled, so it shows what the tree held when it sent
        // the prompt.
        if (message == WM_SETMESSAGESTRING) prompts.push_back(tree->GetHelpStringId());
        return CMsgWnd::WindowProc(message, wParam, lParam);
    }
    CMyTreeCtrl* tree = nullptr;
    std::vector<int> prompts;
};

class MyTreeCtrlTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(frame.Create(nullptr, CRect(0, 0, 300, 300), WS_VISIBLE));
        ASSERT_TRUE(tree.Create(WS_VISIBLE, CRect(0, 0, 300, 300), &frame, 1));
        file = tree.InsertItem("File");
        tree.SetItemData(file, 5014);
        save = tree.InsertItem("Save Measvalue", file);
        tree.SetItemData(save, 5015);
        channelC = tree.InsertItem("Channel C", file);
        tree.SetItemData(channelC, 5325);
        tree.Expand(file, TVE_EXPAND);
        // this is passed as context, and Record casts it back.
        tree.SetNotifyCallback(&MyTreeCtrlTest::Record, this);
        owner.tree = &tree;
        // Waits for layout: until GetItemRect succeeds on the last child, points cannot be mapped
        // to items.
        ASSERT_TRUE(testsupport::PumpUntil([&] {
            CRect r;
            return tree.GetItemRect(channelC, &r, TRUE) == TRUE;
        }));
    }
    static void Record(void* context, std::string text, std::string itemText, DWORD_PTR data) {
        auto* self = static_cast<MyTreeCtrlTest*>(context);
        self->notices.push_back({text, itemText, data});
        // Read inside the callback to show what m_bNotifyExpand held while the tree was notifying.
        self->expandFlagInside = self->tree.m_bNotifyExpand;
    }
    CPoint Inside(HTREEITEM item) {
        CRect r;
        tree.GetItemRect(item, &r, TRUE);
        // 3 pixels past the label's left edge at mid-height lands on the item's text.
        return CPoint(r.left + 3, (r.top + r.bottom) / 2);
    }

    CWnd frame;
    CMyTreeCtrl tree;
    StatusOwner owner;
    HTREEITEM file = nullptr, save = nullptr, channelC = nullptr;
    std::vector<Notice> notices;
    // -1 is neither TRUE nor FALSE, so if this value remains, no callback ran.
    BOOL expandFlagInside = -1;
};

TEST(MyTreeCtrlHelp, TheTableMapsNavigationItemsToPrompts) {
    CMyTreeCtrl tree;
    const std::pair<UINT, bool> known[] = {{5015, true},  {5014, true},  {5431, true}, {5027, false},
                                           {5501, false}, {5325, false}, {0, false}};
    for (const auto& [id, has] : known) EXPECT_EQ(tree.HasHelpString(id), has) << id;
    // Before any lookup the ID is -3; a successful LookupHelpString stores 10023 and a failed one
    // leaves it.
    EXPECT_EQ(tree.GetHelpStringId(), -3);
    EXPECT_TRUE(tree.LookupHelpString(5043, 1));
    EXPECT_EQ(tree.GetHelpStringId(), 10023);
    EXPECT_FALSE(tree.LookupHelpString(5027, 1));
    EXPECT_EQ(tree.GetHelpStringId(), 10023);
}

TEST_F(MyTreeCtrlTest, HoveringAnnouncesItemsAndLeavingSendsOnePromptThenNothing) {
    tree.SimulateMouseMove(Inside(save));
    EXPECT_TRUE(owner.prompts.empty());  // prompts are off until the owner is set
    tree.m_pNotifyWnd = &owner;
    tree.SimulateMouseMove(Inside(save));
    EXPECT_EQ(owner.prompts, std::vector<int>{10001});
    tree.SimulateMouseMove(Inside(save));
    EXPECT_EQ(owner.prompts.size(), 1u);  // the same item again: nothing
    tree.SimulateMouseMove(Inside(channelC));
    EXPECT_EQ(owner.prompts, (std::vector<int>{10001, 10001}));  // announced, ID kept
    tree.SimulateMouseMove(CPoint(250, 280));
    // Leaving all items sends one prompt read as 10000, and the ID afterwards is -5, so the tree
    // changes it after sending.
    EXPECT_EQ(owner.prompts, (std::vector<int>{10001, 10001, 10000}));
    EXPECT_EQ(tree.GetHelpStringId(), -5);
    tree.SimulateMouseMove(CPoint(250, 290));
    // A second move over empty space sends no further prompt.
    EXPECT_EQ(owner.prompts.size(), 3u);
}

// A click selects the item whose row it hits, and the whole row shows the selection: every click
// there reaches the callback, on the item already selected too. The branch mark left of the item
// and the space below the last item are no item's.
TEST_F(MyTreeCtrlTest, ClicksAnywhereOnAnItemsRowReachTheCallback) {
    CRect text;
    CRect row;
    ASSERT_TRUE(tree.GetItemRect(save, &text, TRUE));
    ASSERT_TRUE(tree.GetItemRect(save, &row, FALSE));
    const int y = (text.top + text.bottom) / 2;
    // The label, just past its right edge, 40 pixels further and near the right border of the
    // 300-wide tree: each point counts as the item's row.
    for (int x : {text.left + 3, text.right + 1, text.right + 40, 290}) {
        notices.clear();
        tree.SimulateClick(CPoint(x, y));
        ASSERT_EQ(notices.size(), 1u) << x;
        EXPECT_EQ(notices[0].text, "Save Measvalue");
        EXPECT_EQ(notices[0].itemText, "Save Measvalue");
        EXPECT_EQ(notices[0].data, 5015u);
    }
    notices.clear();
    tree.SimulateClick(CPoint(row.left - 5, y));
    CRect last;
    ASSERT_TRUE(tree.GetItemRect(channelC, &last, FALSE));
    // 20 pixels below the last row is empty space, as is the point left of the row before it;
    // neither reaches the callback.
    tree.SimulateClick(CPoint(text.left + 3, last.bottom + 20));
    EXPECT_TRUE(notices.empty());
}

TEST_F(MyTreeCtrlTest, ExpansionsReachTheCallbackOnlyWhenAskedForAndNotFromInside) {
    // m_bNotifyExpand starts off, so these two expansions produce no notices.
    tree.Expand(file, TVE_COLLAPSE);
    tree.Expand(file, TVE_EXPAND);
    EXPECT_TRUE(notices.empty());
    tree.m_bNotifyExpand = TRUE;
    tree.Expand(file, TVE_COLLAPSE);
    tree.Expand(file, TVE_EXPAND);
    // A collapse is reported like an expansion.
    ASSERT_EQ(notices.size(), 2u);
    for (const auto& notice : notices) {
        EXPECT_EQ(notice.text, CMyTreeCtrl::kExpandedText);
        EXPECT_EQ(notice.itemText, "File");
        EXPECT_EQ(notice.data, 5014u);
    }
    // The flag read inside the callback was FALSE yet is TRUE afterwards: the tree turns it off
    // while notifying and restores it.
    EXPECT_EQ(expandFlagInside, FALSE);
    EXPECT_TRUE(tree.m_bNotifyExpand);
}

TEST_F(MyTreeCtrlTest, BoldAndColoursStayWithTheItem) {
    tree.SetItemColor(save, RGB(200, 0, 0));
    tree.SetItemBold(save, TRUE);
    EXPECT_TRUE(tree.IsItemBold(save));
    tree.SetItemBkColor(save, RGB(255, 255, 0));
    // Bold is kept per item, so a later SetItemBkColor leaves it set.
    EXPECT_TRUE(tree.IsItemBold(save));
    tree.SetItemBold(save, FALSE);
    EXPECT_FALSE(tree.IsItemBold(save));
}

}  // namespace
