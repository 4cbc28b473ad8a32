// The main window with its navigation tree and clock panes, in German and in English, on a virtual
// X server; the pictures are left in the temporary folder for a look.
#include <gtest/gtest.h>

#include <QDockWidget>
#include <QMainWindow>
#include <QTreeWidget>
#include <filesystem>

#include "app/FrameNavigation.h"
#include "platform/Profile.h"
#include "tests/app/BarDock.h"
#include "tests/app/FrameTestSupport.h"

namespace {

using testsupport::PumpUntil;

TEST(NavigationWindow, TheTreeFillsTheNavigationBarInEachLanguage) {
    struct Case {
        int offset;
        const char* name;
        const char* view;
        const char* channelA;
    };
    for (const Case& c : {Case{0, "de", "Ansicht", "Kanal A"}, Case{1000, "en", "View", "Channel A"}}) {
        SCOPED_TRACE(c.name);
        plat::AppProfile().WriteInt("Language", "Language", c.offset);
        // A later start: on the very first one the language follows the user's locale instead.
        plat::AppProfile().WriteString("Language", "IsFirstTimeOfApp", CEnvironment::kFirstStartMarkers[4]);
        apptest::FrameFixture f;
        ASSERT_TRUE(f.Load());
        ASSERT_TRUE(f.WaitSetUp());
        CMainFrame& frame = *f.frame;
        frame.ShowWindow(SW_SHOW);
        QMainWindow* main = frame.GetWidget();
        ASSERT_TRUE(PumpUntil([&] { return main->isVisible() && main->width() > 0; }));

        CNavigationTree& nav = frame.Navigation().Tree();
        auto* tree = static_cast<QTreeWidget*>(nav.Control().GetWidget());
        ASSERT_NE(tree, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return tree->isVisible() && tree->height() > 100; }));
        EXPECT_EQ(nav.Control().GetDlgCtrlID(), 10000u);
        QDockWidget* dock = apptest::DockOf(frame.Bar(CMainFrame::BAR_NAVIGATION));
        EXPECT_TRUE(dock->isAncestorOf(tree));
        EXPECT_GE(tree->width(), frame.Bar(CMainFrame::BAR_NAVIGATION).GetWidget()->width() - 2)
            << "the tree fills the bar";
        EXPECT_EQ(nav.Control().GetItemText(nav.Item(14)), c.view);
        EXPECT_EQ(nav.Control().GetItemText(nav.Item(16)), c.channelA);
        EXPECT_EQ(nav.Control().GetItemImage(nav.Item(26)), 3);
        // The clock panes have their texts after the first passes.
        ASSERT_TRUE(PumpUntil([&] { return frame.StatusBar().GetPaneText(1) != " XXX "; }, 60000));
        EXPECT_NE(frame.StatusBar().GetPaneText(2), " TT.MM.JJJJ ");

        testsupport::PumpFor(200);
        const auto png =
            std::filesystem::temp_directory_path() / (std::string("trqk-navigation-") + c.name + ".png");
        ASSERT_TRUE(frame.GrabToFile(png));
        const auto treePng =
            std::filesystem::temp_directory_path() / (std::string("trqk-navigation-tree-") + c.name + ".png");
        ASSERT_TRUE(dock->grab().save(QString::fromStdString(treePng.string())));
        main->close();
        ASSERT_TRUE(PumpUntil([&] { return !frame.IsFrameCreated(); }));
    }
}

}  // namespace
