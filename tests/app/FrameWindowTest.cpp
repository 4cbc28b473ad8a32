// The main window as it shows: its size, its seven bars where they belong, its status bar, and its
// close from the title bar. Run on a virtual X server; the picture is left in the temporary folder
// for a look.
#include <gtest/gtest.h>

#include <QDockWidget>
#include <QImage>
#include <QMainWindow>
#include <QStatusBar>
#include <filesystem>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "app/FrameMenu.h"
#include "app/MenuCommands.h"
#include "platform/Profile.h"
#include "platform/wnd/Menu.h"
#include "platform/StringTable.h"
#include "tests/app/BarDock.h"
#include "tests/app/FrameTestSupport.h"

namespace {

using testsupport::PumpUntil;

TEST(FrameWindow, ShowsItsBarsAroundTheViewAndItsStatusBar) {
    apptest::FrameFixture f;
    ASSERT_TRUE(f.Load());
    ASSERT_TRUE(f.WaitSetUp());
    CMainFrame& frame = *f.frame;
    frame.ShowWindow(SW_SHOW);
    QMainWindow* main = frame.GetWidget();
    ASSERT_TRUE(PumpUntil([&] { return main->isVisible() && main->width() > 0; }));
    testsupport::PumpFor(300);

    // The window fits the screen's work area.
    const CRect work = CFrameWnd::GetWorkArea();
    EXPECT_LE(main->width(), work.Width());
    EXPECT_LE(main->height(), work.Height());
    EXPECT_GE(main->width(), 640);
    EXPECT_GE(main->height(), 480);

    const QRect view = main->centralWidget()->geometry();
    EXPECT_GT(view.width(), main->width() / 3) << "the view keeps most of the window";
    struct Expect {
        int bar;
        int title;
        Qt::DockWidgetArea area;
    };
    const Expect expected[] = {{0, 6323, Qt::RightDockWidgetArea}, {1, 6324, Qt::RightDockWidgetArea},
                               {2, 6325, Qt::RightDockWidgetArea}, {3, 6326, Qt::RightDockWidgetArea},
                               {4, 6437, Qt::RightDockWidgetArea}, {5, 6140, Qt::BottomDockWidgetArea},
                               {6, 6076, Qt::LeftDockWidgetArea}};
    int previousBottom = -1;
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.bar);
        QDockWidget* dock = apptest::DockOf(frame.Bar(e.bar));
        ASSERT_NE(dock, nullptr);
        EXPECT_EQ(dock->windowTitle().toStdString(), plat::LoadStringOrEmpty(static_cast<UINT>(e.title)));
        EXPECT_EQ(main->dockWidgetArea(dock), e.area);
        if (e.bar == CMainFrame::BAR_DIAGRAM) {
            EXPECT_TRUE(dock->isVisible()) << "nothing stored: the start chose the measuring mode";
            EXPECT_GE(dock->geometry().top(), view.bottom()) << "below the view";
            continue;
        }
        EXPECT_TRUE(dock->isVisible());
        const QRect g = dock->geometry();
        EXPECT_GT(g.height(), 40);
        if (e.area == Qt::RightDockWidgetArea) {
            EXPECT_GE(g.left(), view.right()) << "right of the view";
            EXPECT_GT(g.top(), previousBottom) << "one below the other";
            previousBottom = g.bottom();
        } else {
            EXPECT_LE(g.right(), view.left()) << "left of the view";
        }
    }
    EXPECT_EQ(main->statusBar()->geometry().bottom(), main->rect().bottom());
    EXPECT_EQ(frame.StatusBar().GetPaneText(0), plat::LoadStringOrEmpty(6271));

    const auto png = std::filesystem::temp_directory_path() / "trqk-frame.png";
    ASSERT_TRUE(frame.GrabToFile(png));
    QImage picture(QString::fromStdString(png.string()));
    EXPECT_EQ(picture.width(), static_cast<int>(main->width() * main->devicePixelRatio()));
    EXPECT_EQ(picture.height(), static_cast<int>(main->height() * main->devicePixelRatio()));

    // Closed from the title bar: the frame's own close runs, saves the settings and destroys the
    // window outside the window's event.
    main->close();
    ASSERT_TRUE(PumpUntil([&] { return !frame.IsFrameCreated(); }));
    EXPECT_EQ(plat::AppProfile().GetString("Version", "Version", ""), "1.06");
}

// Closed at a place with its bars moved, the next start shows the window at that place with the
// bars where they were left.
TEST(FrameWindow, ComesBackWhereItWasClosedWithItsBars) {
    // A known program version: the start keeps the measuring pane with its digital views.
    plat::AppProfile().WriteString("DespiteReset", "ApplicationVersion", "1.06");
    {
        apptest::FrameFixture f;
        ASSERT_TRUE(f.Load());
        ASSERT_TRUE(f.WaitSetUp());
        f.frame->RestoreWindowAndBarState();
        f.frame->SetPlacedWindowRect(CRect(120, 90, 1320, 890));
        f.frame->Bar(CMainFrame::BAR_NAVIGATION).ShowWindow(SW_HIDE);
        ASSERT_TRUE(PumpUntil([&] { return f.frame->GetPlacedWindowRect().left == 120; }));
        f.frame->DestroyWindow();
    }
    plat::ResetAppProfile();
    apptest::FrameFixture f;
    ASSERT_TRUE(f.Load());
    ASSERT_TRUE(f.WaitSetUp());
    f.frame->RestoreWindowAndBarState();
    QMainWindow* main = f.frame->GetWidget();
    ASSERT_TRUE(PumpUntil([&] { return main->isVisible(); }));
    testsupport::PumpFor(300);
    // Placed as it was left once the window system has had its say.
    PumpUntil([&] { return f.frame->GetPlacedWindowRect() == CRect(120, 90, 1320, 890); }, 20000);
    EXPECT_EQ(f.frame->GetPlacedWindowRect(), CRect(120, 90, 1320, 890));
    EXPECT_FALSE(f.frame->Bar(CMainFrame::BAR_NAVIGATION).GetWidget()->isVisible());
    EXPECT_TRUE(f.frame->Bar(0).GetWidget()->isVisible());
    const auto png = std::filesystem::temp_directory_path() / "trqk-frame-restored.png";
    ASSERT_TRUE(f.frame->GrabToFile(png));
}

// The menu opened as the user opens it: the item under the pointer shows its prompt in the status
// line, and closing the menu brings back the status text. With TRQK_SCREENSHOT_DIR set, the screen
// is saved there in German and English.
TEST(FrameWindow, AnOpenMenuPromptsForTheItemUnderThePointer) {
    apptest::FrameFixture f;
    ASSERT_TRUE(f.Load());
    ASSERT_TRUE(f.WaitSetUp());
    CMainFrame& frame = *f.frame;
    ASSERT_TRUE(frame.InstallMenu());
    frame.ShowWindow(SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return frame.GetWidget()->isVisible(); }));
    const struct {
        int language;
        const char* prompt;
        const char* name;
    } cases[] = {{0, "Statusleiste ein-/ausblenden.", "de"}, {1000, "Show/Hide status bar.", "en"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame.ChangeLanguage(c.language);
        const std::string idle = frame.GetStatusText();
        CMenu* view = frame.MainMenu()->Menu().GetSubMenu(2);
        ASSERT_TRUE(plat::OpenMenuBarPopup(frame.MainMenu()->Menu().GetSafeHmenu(), 2));
        ASSERT_TRUE(PumpUntil([&] { return plat::IsMenuPopupVisible(view->GetSafeHmenu()); }));
        ASSERT_TRUE(plat::HiliteMenuPopupItem(view->GetSafeHmenu(), 3));
        EXPECT_TRUE(PumpUntil([&] { return frame.StatusBar().GetPaneText(0) == c.prompt; }, 20000))
            << frame.StatusBar().GetPaneText(0);
        if (const char* dir = std::getenv("TRQK_SCREENSHOT_DIR")) {
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                QString::fromStdString(std::string(dir) + "/frame-menu-" + c.name + ".png"));
        }
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        EXPECT_TRUE(PumpUntil([&] { return frame.StatusBar().GetPaneText(0) == idle; }))
            << "the menu closed: the status text again";
    }
}

}  // namespace
