// The navigation tree: its items in German and English, grey marking, view images, expand flags
// and what a click runs, against an owner whose state the tests set.
#include <gtest/gtest.h>

#include <QTreeWidget>
#include <vector>

#include "app/NavigationTree.h"
#include "platform/StringTable.h"
#include "platform/wnd/Wnd.h"
#include "tests/support/TestSupport.h"

namespace {

// Stands in for the owner the tree asks for its language, ports, view availability and recorded
// values. Each answer comes from a public field that the tests set directly. The defaults are
// German (offset 0), one active port, digital views available, nothing recorded, and leaving the
// pane allowed.
struct FakeOwner : INavTreeOwner {
    int NavLanguageOffset() const override { return offset; }
    int NavActivePortCount() const override { return ports; }
    bool NavDigitalViewsAvailable() const override { return views; }
    bool NavValuesRecorded() const override { return recorded; }
    // Counts every call, so a test can prove that some clicks never consult the owner. The
    // language items are the case that test checks.
    bool NavMayLeavePane() override {
        ++leaveAsked;
        return mayLeave;
    }
    // Keeps the ids in call order, so a test can compare the whole vector and so prove that a
    // click ran exactly one command or none.
    void NavRunCommand(unsigned id) override { commands.push_back(id); }
    int offset = 0;
    int ports = 1;
    bool views = true;
    bool recorded = false;
    bool mayLeave = true;
    int leaveAsked = 0;
    std::vector<unsigned> commands;
};

// Gives each test a visible 260 by 700 parent with the tree control created inside it and moved to
// fill it. The tree is built separately by each test through InitNavTree.
class NavigationTree : public testing::Test {
protected:
    // A failed ASSERT here ends SetUp, and gtest then skips the test body, so no test runs against
    // a control that was never created.
    void SetUp() override {
        ASSERT_TRUE(parent.Create(nullptr, CRect(0, 0, 260, 700), WS_VISIBLE));
        ASSERT_TRUE(nav.Create(&parent));
        nav.Control().MoveWindow(CRect(0, 0, 260, 700));
    }
    // Reads through nav.Item(slot), which is null for slots that have no item (13 and 29). Call
    // these helpers only with slots that exist.
    std::string Text(int slot) { return nav.Control().GetItemText(nav.Item(slot)); }
    int Image(int slot) { return nav.Control().GetItemImage(nav.Item(slot)); }
    // Masks the state with TVIS_EXPANDED, so other state bits such as selection do not count.
    bool Expanded(int slot) { return nav.Control().GetItemState(nav.Item(slot), TVIS_EXPANDED) != 0; }
    // The control reports a click on an item as its text.
    int Click(int slot) {
        // The third argument is the item's data, which the table test shows is the slot's
        // stringId. Dispatch keys on that number, not on the text.
        return nav.OnNavTreeNotify(Text(slot), Text(slot), nav.Control().GetItemData(nav.Item(slot)));
    }

    FakeOwner owner;
    CWnd parent;
    // Declared after owner, so the reference passed here refers to an already constructed
    // FakeOwner. Members are destroyed in reverse order, so nav goes before parent and owner.
    CNavigationTree nav{owner};
};

// Each row gives a slot, its parent slot (-1 for a root), its text for offset 0 and for offset
// 1000, and its image index.
TEST_F(NavigationTree, ItemsTextsParentsAndImagesInGermanAndEnglish) {
    struct Row {
        int slot;
        int parent;
        const char* german;
        const char* english;
        // This row image holds only for the fixture defaults: views available, one port, nothing
        // recorded, and default view states.
        int image;  // with every view shown and the digital views available
    };
    const Row rows[] = {
        {0, -1, "Datei", "File", 1},
        {1, 0, "Speichern Messwerte", "Save Measvalue", 16},
        {2, 0, "Speichern Diagramm", "Save Diagram", 17},
        {3, 0, "Drucken", "Print", 18},
        {4, 0, "Beenden", "Exit", 19},
        {5, -1, "Betriebsart", "Operating Mode", 1},
        {6, 5, "Konfigurationsmodus", "Adjust. Mode", 1},
        {7, 6, "Sensorverbindung", "Sensor Connection", 22},
        {8, 6, "Sensorinformation", "Sensor Information", 23},
        {9, 6, "Messeinstellungen", "Measure Adjust.", 24},
        {10, 6, "Dokumentation", "Documentation", 25},
        {11, 6, "Sensorjustierung", "Sensor Adjustment", 26},
        {12, 5, "Mess- und Diagrammmodus", "Meas./Diagram Mode", 27},
        {14, -1, "Ansicht", "View", 1},
        {15, 14, "Digitale Anzeigen", "Digital Views", 1},
        {16, 15, "Kanal A", "Channel A", 10},
        {17, 15, "Kanal B", "Channel B", 10},
        {18, 15, "", "", 10},
        {19, 15, "", "", 10},
        {20, 15, "IO/NIO-Bewertung", "IO/NIO-validation", 10},
        {21, 14, "Diagramm", "Diagram", 10},
        {22, 14, "Navigierleiste", "Navigation Bar", 10},
        {23, 14, "Statusleiste", "Status Bar", 10},
        {24, 14, "Ansicht zurücksetzen", "Reset Views", 31},
        {25, -1, "Sprache", "Language", 1},
        {26, 25, "Deutsch", "Deutsch", 3},
        {27, 25, "English", "English", 4},
        {28, 25, "Francais", "Francais", 7},
        {30, -1, "Hilfe", "Help", 1},
        {31, 30, "Info", "Info", 34},
        {32, 30, "Hinweis", "Advice", 35},
    };
    // Offset 0 yields the German texts and offset 1000 the English ones. The second pass calls
    // RebuildNavTree on the tree already built in German, so it checks that a rebuild replaces
    // every text and keeps the same parents and item data.
    for (int offset : {0, 1000}) {
        owner.offset = offset;
        if (offset == 0)
            ASSERT_EQ(nav.InitNavTree(), 1);
        else
            ASSERT_EQ(nav.RebuildNavTree(), 1);
        // Slots 13 and 29 exist in the slot table numbering but get no item, so the row table
        // skips them.
        EXPECT_EQ(nav.Item(13), nullptr) << "no diagnosis item";
        EXPECT_EQ(nav.Item(29), nullptr) << "no Spanish item";
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << "offset " << offset << " slot " << r.slot);
            ASSERT_NE(nav.Item(r.slot), nullptr);
            EXPECT_EQ(Text(r.slot), offset == 0 ? r.german : r.english);
            EXPECT_EQ(nav.Control().GetParentItem(nav.Item(r.slot)),
                      r.parent < 0 ? nullptr : nav.Item(r.parent));
            // Each item's data must equal the stringId of its entry in CNavigationTree::Slots().
            // The click and group tests later pass these numbers, for example 5028 for the View
            // group.
            EXPECT_EQ(
                nav.Control().GetItemData(nav.Item(r.slot)),
                static_cast<DWORD_PTR>(CNavigationTree::Slots()[static_cast<std::size_t>(r.slot)].stringId));
            EXPECT_EQ(Image(r.slot), r.image);
        }
        // Root items in table order.
        std::vector<HTREEITEM> roots;
        // Walks the root siblings from the first root, so the vector also checks that no extra
        // root item exists.
        for (HTREEITEM i = nav.Control().GetRootItem(); i; i = nav.Control().GetNextSiblingItem(i))
            roots.push_back(i);
        EXPECT_EQ(roots, (std::vector<HTREEITEM>{nav.Item(0), nav.Item(5), nav.Item(14), nav.Item(25),
                                                 nav.Item(30)}));
    }
}

// The image list and the control must both hold IMAGE_COUNT pictures. Each index is compared pixel
// by pixel with its resource loaded alone at 16 by 16, and more than 20 opaque pixels out of 256
// rule out a blank picture.
TEST_F(NavigationTree, EveryImageOfTheListIsDrawnAtItsIndex) {
    ASSERT_EQ(nav.InitNavTree(), 1);
    ASSERT_EQ(nav.Images().GetImageCount(), CNavigationTree::IMAGE_COUNT);
    EXPECT_EQ(nav.Control().GetImageCount(), CNavigationTree::IMAGE_COUNT);
    for (int index = 0; index < CNavigationTree::IMAGE_COUNT; ++index) {
        SCOPED_TRACE(index);
        CImageList one;
        ASSERT_TRUE(one.LoadResourceImage(
            CNavigationTree::ImageResourceIds()[static_cast<std::size_t>(index)], 16, 16));
        int opaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                opaque += nav.Images().IsOpaque(index, x, y);
                EXPECT_EQ(nav.Images().IsOpaque(index, x, y), one.IsOpaque(0, x, y));
            }
        EXPECT_GT(opaque, 20) << "a picture, not an empty square";
    }
}

// With 0 or 1 port, only channels A and B have text and slots 18 and 19 stay empty. With 2 or 4
// ports, all four slots show a numbered sensor; for example, offset 1000 with 2 ports still gives
// Sensor 1 to 4. Offset 2000 selects the French texts.
TEST_F(NavigationTree, ChannelTextsFollowTheActivePorts) {
    struct Case {
        int offset;
        int ports;
        std::array<const char*, 4> texts;
    };
    const Case cases[] = {
        {0, 1, {"Kanal A", "Kanal B", "", ""}},
        {1000, 0, {"Channel A", "Channel B", "", ""}},
        {0, 4, {"Sensor 1", "Sensor 2", "Sensor 3", "Sensor 4"}},
        {1000, 2, {"Sensor 1", "Sensor 2", "Sensor 3", "Sensor 4"}},
        {2000, 4, {"Capteur 1", "Capteur 2", "Capteur 3", "Capteur 4"}},
    };
    for (const Case& c : cases) {
        owner.offset = c.offset;
        owner.ports = c.ports;
        // InitNavTree is called again on the built tree for each case. This also checks that a
        // repeated init refreshes the channel texts.
        nav.InitNavTree();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Text(16 + i), c.texts[static_cast<std::size_t>(i)]) << c.offset << "/" << c.ports;
    }
}

// The view states written before the build decide grey marking and images for slots 16 to 23. The
// owner's recorded flag decides whether the two save items are grey.
TEST_F(NavigationTree, GreyMarkingAndViewImages) {
    struct Case {
        bool views;
        bool recorded;
        int ports;
        std::array<int, 8> states;
        std::array<bool, 8> grey;   // slots 16 to 23
        std::array<int, 8> images;  // slots 16 to 23
        bool saveGrey;
    };
    const Case cases[] = {
        {true, false, 1, {1, 1, 1, 1, 1, 1, 1, 1}, {}, {10, 10, 10, 10, 10, 10, 10, 10}, true},
        {true,
         true,
         1,
         {0, 1, 0, 1, 2, 3, 0, 7},
         {0, 0, 0, 0, 1, 0, 0, 0},
         {11, 10, 11, 10, 12, 13, 11, 14},
         false},
        // Not measuring: the digital views and the diagram are grey and dotted; C and D without a port
        // show the dotted circle; the bars keep their own state.
        {false,
         true,
         0,
         {1, 1, 1, 1, 1, 1, 0, 1},
         {1, 1, 1, 1, 1, 1, 0, 0},
         {12, 12, 13, 13, 12, 12, 11, 10},
         false},
        {false,
         false,
         1,
         {1, 1, 1, 1, 1, 1, 2, 1},
         {1, 1, 1, 1, 1, 1, 1, 0},
         {12, 12, 12, 12, 12, 12, 12, 10},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "views " << c.views << " ports " << c.ports);
        owner.views = c.views;
        owner.recorded = c.recorded;
        owner.ports = c.ports;
        // Written before InitNavTree so that the build reads the states; changing them afterwards
        // would not show until the next init or sync.
        nav.States().checkState = c.states;
        nav.InitNavTree();
        for (int v = 0; v < 8; ++v) {
            EXPECT_EQ(nav.IsGrey(16 + v), c.grey[static_cast<std::size_t>(v)]) << "view " << v;
            EXPECT_EQ(Image(16 + v), c.images[static_cast<std::size_t>(v)]) << "view " << v;
        }
        // The save items are grey exactly when nothing has been recorded. Print (slot 3) stays
        // black in every case.
        EXPECT_EQ(nav.IsGrey(1), c.saveGrey);
        EXPECT_EQ(nav.IsGrey(2), c.saveGrey);
        EXPECT_FALSE(nav.IsGrey(3));
    }
    // The grey text colour is what the item shows.
    auto* tree = static_cast<QTreeWidget*>(nav.Control().GetWidget());
    (void)tree;
    // The platform tree handle is treated as the Qt item pointer here. Item 1 is grey because the
    // last case left nothing recorded.
    const auto* item = reinterpret_cast<QTreeWidgetItem*>(nav.Item(1));
    EXPECT_EQ(item->foreground(0).color(), QColor(0xAD, 0xAD, 0xAD));
    EXPECT_EQ(reinterpret_cast<QTreeWidgetItem*>(nav.Item(3))->foreground(0).color(), QColor(0, 0, 0));
}

// Only the digital view items (slots 16 to 20) are marked onlyMeasuring. They run their command
// only while the owner reports digital views available. Every click still returns 0.
TEST_F(NavigationTree, ClickDispatchInGermanAndEnglish) {
    struct Row {
        int slot;
        unsigned command;  // 0: nothing runs
        bool onlyMeasuring;
    };
    const Row rows[] = {
        {0, 0, false},      {1, 10001, false},  {2, 10002, false},  {3, 10003, false},  {4, 10004, false},
        {5, 0, false},      {6, 0, false},      {7, 10005, false},  {8, 10006, false},  {9, 10007, false},
        {10, 10008, false}, {11, 10009, false}, {12, 10010, false}, {14, 0, false},     {15, 0, false},
        {16, 10026, true},  {17, 10027, true},  {18, 10028, true},  {19, 10029, true},  {20, 10030, true},
        {21, 10025, false}, {22, 10016, false}, {23, 10017, false}, {24, 10018, false}, {25, 0, false},
        {26, 10019, false}, {27, 10020, false}, {28, 10021, false}, {30, 0, false},     {31, 10023, false},
        {32, 10024, false},
    };
    for (int offset : {0, 1000}) {
        for (bool measuring : {true, false}) {
            owner.offset = offset;
            owner.views = measuring;
            nav.InitNavTree();
            for (const Row& r : rows) {
                SCOPED_TRACE(testing::Message()
                             << offset << " measuring " << measuring << " slot " << r.slot);
                owner.commands.clear();
                EXPECT_EQ(Click(r.slot), 0);
                // For example, slot 16 with measuring false gives runs == false, so the click must
                // leave commands empty. Group items carry command 0 and never run anything.
                const bool runs = r.command != 0 && (measuring || !r.onlyMeasuring);
                EXPECT_EQ(owner.commands, runs ? std::vector<unsigned>{r.command} : std::vector<unsigned>{});
            }
        }
    }
    // Item data the tree does not know runs nothing.
    owner.commands.clear();
    // 5027 matches no item's data, and 10001 is a command id rather than item data. Neither runs a
    // command.
    EXPECT_EQ(nav.OnNavTreeNotify("x", "x", 5027), 0);
    EXPECT_EQ(nav.OnNavTreeNotify("x", "x", 10001), 0);
    EXPECT_TRUE(owner.commands.empty());
}

// An action item runs its command at every click on its row, the one already selected too: the
// text, its icon, and the rest of the row its selection shows across the tree.
TEST_F(NavigationTree, EveryClickOnAnItemsRowRunsTheCommand) {
    // Pumping events lets the control lay out its items, so that GetItemRect returns real
    // coordinates.
    nav.InitNavTree();
    testsupport::PumpFor(50);
    CRect text;
    ASSERT_TRUE(nav.Control().GetItemRect(nav.Item(3), &text, TRUE));
    // Every simulated click uses this row height, so every x below hits the Print item's row.
    const int y = (text.top + text.bottom) / 2;
    // Whether the text rectangle starts after the picture: the icon lies in the 18 pixels left of it.
    CRect row;
    // TRUE returns only the text rectangle, and FALSE returns the whole row. Their left edges
    // differ by the icon and its spacing.
    ASSERT_TRUE(nav.Control().GetItemRect(nav.Item(3), &row, FALSE));
    EXPECT_GE(text.left - row.left, 16);
    // Clicks fall on the text start, the text end, the icon, and the empty row right of the text.
    // The last x repeats the first click on the item that is now already selected, which must run
    // Print's 10003 again.
    for (int x : {text.left + 3, text.right - 2, text.left - 10, text.right + 30, text.left + 3}) {
        owner.commands.clear();
        nav.Control().SimulateClick(CPoint(x, y));
        EXPECT_EQ(owner.commands, std::vector<unsigned>{10003}) << x;
    }
    // Left of the item, its group's branch mark.
    owner.commands.clear();
    // Four pixels left of the row lies the branch mark, which must not count as a click on the
    // item.
    nav.Control().SimulateClick(CPoint(row.left - 4, y));
    EXPECT_TRUE(owner.commands.empty());
}

TEST_F(NavigationTree, APaneThatMayNotBeLeftRefusesAllButTheLanguageItems) {
    nav.InitNavTree();
    // From here on, any click that consults the owner is refused.
    owner.mayLeave = false;
    // The slots are one item from each group other than Language. Each click returns 1 and runs
    // nothing.
    for (int slot : {1, 7, 12, 16, 24, 31}) {
        owner.commands.clear();
        EXPECT_EQ(Click(slot), 1) << slot;
        EXPECT_TRUE(owner.commands.empty());
    }
    // Expanding or collapsing a group other than the language group is refused too; the flag stays.
    EXPECT_EQ(nav.OnNavTreeNotify(CMyTreeCtrl::kExpandedText, "Ansicht", 5028), 1);
    EXPECT_EQ(nav.States().folderState[3], 1);
    // Taken after the refused clicks, which did ask. The language clicks below must leave the
    // count unchanged.
    const int asked = owner.leaveAsked;
    for (int slot : {26, 27, 28}) {
        owner.commands.clear();
        EXPECT_EQ(Click(slot), 0);
        EXPECT_EQ(owner.commands.size(), 1u);
    }
    // The Language group (5037, flag 5) still toggles, from 1 to 0.
    EXPECT_EQ(nav.OnNavTreeNotify(CMyTreeCtrl::kExpandedText, "Sprache", 5037), 0);
    EXPECT_EQ(nav.States().folderState[5], 0);
    EXPECT_EQ(owner.leaveAsked, asked) << "the language items do not ask";
}

// The control's Expand call is reported to the tree like a user's click on the button. The tree
// then flips folderState for that group and swaps the folder image.
TEST_F(NavigationTree, UserExpandAndCollapseFlipTheStoredFlagAndTheFolderImage) {
    nav.InitNavTree();
    ASSERT_TRUE(Expanded(14));
    // The user collapses "View" with its button: the control reports it, the frame flips the flag.
    nav.Control().Expand(nav.Item(14), TVE_COLLAPSE);
    EXPECT_EQ(nav.States().folderState[3], 0);
    EXPECT_FALSE(Expanded(14));
    EXPECT_EQ(Image(14), CNavigationTree::IMG_FOLDER_CLOSED);
    // The state survives a rebuild in another language.
    owner.offset = 1000;
    // The rebuild reads the stored flag, so View stays collapsed while its text changes to
    // English.
    nav.RebuildNavTree();
    EXPECT_FALSE(Expanded(14));
    EXPECT_EQ(Image(14), CNavigationTree::IMG_FOLDER_CLOSED);
    EXPECT_EQ(Text(14), "View");
    nav.Control().Expand(nav.Item(14), TVE_EXPAND);
    EXPECT_EQ(nav.States().folderState[3], 1);
    EXPECT_EQ(Image(14), CNavigationTree::IMG_FOLDER_OPEN);
    // Building and synchronising do not count as the user's.
    nav.States().folderState[0] = 0;
    nav.SyncNavTree();
    EXPECT_FALSE(Expanded(0));
    EXPECT_EQ(nav.States().folderState[0], 0);
}

// Each group's data maps to its index in folderState: 5014 to 0, 5028 to 3, 5037 to 5, and so on
// up to 5042 to 6. ToggleNavGroup flips a stored 0 or 1 and returns 1.
TEST_F(NavigationTree, GroupToggleRules) {
    nav.InitNavTree();
    struct Case {
        DWORD_PTR data;
        int group;
        std::int32_t before;
        int result;
        std::int32_t after;
    };
    const Case cases[] = {
        {5014, 0, 1, 1, 0},
        {5019, 1, 0, 1, 1},
        {5020, 2, 1, 1, 0},
        {5028, 3, 1, 1, 0},
        {5029, 4, 0, 1, 1},
        {5037, 5, 1, 1, 0},
        {5042, 6, 1, 1, 0},
        // A stored value other than 0 or 1 is shown expanded and not toggled.
        {5028, 3, 5, 0, 5},
    };
    // Each case sets the flag first, so the expected result does not depend on the earlier cases.
    for (const Case& c : cases) {
        nav.States().folderState[static_cast<std::size_t>(c.group)] = c.before;
        EXPECT_EQ(nav.ToggleNavGroup(c.data), c.result) << c.data;
        EXPECT_EQ(nav.States().folderState[static_cast<std::size_t>(c.group)], c.after) << c.data;
    }
    // The last case left folderState[3] at 5. Sync shows the View item (slot 14) expanded for that
    // value.
    nav.SyncNavTree();
    EXPECT_TRUE(Expanded(14));
    // 5015 and 5027 are not group data. They return 0 and change no flag.
    EXPECT_EQ(nav.ToggleNavGroup(5015), 0) << "not a group";
    EXPECT_EQ(nav.ToggleNavGroup(5027), 0);
}

}  // namespace
