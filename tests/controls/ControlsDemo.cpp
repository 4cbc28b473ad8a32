// Not a test: shows the image menu and the controls on a real window for a look under a virtual X
// server (run with --gtest_also_run_disabled_tests; screenshot the screen while it waits).
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/MessageLoop.h"
#include "platform/wnd/Wnd.h"
#include "tests/controls/MenuFixture.h"

using namespace menutest;

TEST(ControlsDemo, DISABLED_Show) {
    CWnd window;
    ASSERT_TRUE(window.Create(nullptr, CRect(0, 0, 640, 420), WS_VISIBLE));
    window.SetWindowText("TRQ-K controls");
    CImageMenu menu;
    ASSERT_TRUE(menu.LoadMenu(DemoTemplate()));
    const CImageList images = DemoImages();
    menu.ModifyOwnerDrawItemA(nullptr, kOpen, &images, 0);
    menu.ModifyOwnerDrawItemA(nullptr, kSave, &images, 1);
    menu.ModifyOwnerDrawItemA(nullptr, kPrint, &images, 2);
    menu.ModifyOwnerDrawItemA(nullptr, kToolbar, &images, 0);
    menu.CheckMenuItem(kToolbar, MF_CHECKED);
    menu.CheckMenuItem(kStatus, MF_CHECKED);
    menu.CheckMenuRadioItem(kGerman, kEnglish, kEnglish, MF_BYCOMMAND);
    menu.EnableMenuItem(kPrint, MF_GRAYED);
    ASSERT_TRUE(SetMenu(&window, menu.GetSafeHmenu(), window.GetSafeHwnd()));
    const int popup = std::getenv("TRQK_DEMO_POPUP") ? std::atoi(std::getenv("TRQK_DEMO_POPUP")) : 0;
    plat::ProcessEvents(200);
    plat::OpenMenuBarPopup(menu.GetSafeHmenu(), popup);
    const int seconds = std::getenv("TRQK_DEMO_SECONDS") ? std::atoi(std::getenv("TRQK_DEMO_SECONDS")) : 5;
    for (int i = 0; i < seconds * 20; ++i) plat::ProcessEvents(50);
}
