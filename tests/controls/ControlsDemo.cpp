// Not a test: shows the image menu and the controls on a real window for a look under a virtual X
// server (run with --gtest_also_run_disabled_tests; screenshot the screen while it waits).
// TRQK_DEMO_POPUP opens that menu-bar popup (-1: none).
#include <gtest/gtest.h>

#include <cstdlib>

#include "controls/CheckBox.h"
#include "controls/KombiBox.h"
#include "controls/LedButton.h"
#include "controls/MyEdit.h"
#include "controls/MyTreeCtrl.h"
#include "controls/browse/BrowseCtrl.h"
#include "controls/browse/MeasurementPages.h"
#include "platform/DialogService.h"
#include "platform/MessageLoop.h"
#include "platform/gdi/SysColor.h"
#include "platform/wnd/Wnd.h"
#include "tests/controls/MenuFixture.h"

using namespace menutest;

namespace {

// Returns the fallback only when the variable is unset; a value that is set but not numeric reads
// as 0 through atoi.
int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v ? std::atoi(v) : fallback;
}

// Draws a grey-outlined circle on magenta and adds it to the list with magenta as the mask colour,
// so only the round lamp shows.
CImageList Lamp(COLORREF colour) {
    CImageDC dc(14, 14, RGB(255, 0, 255));
    dc.SelectObject(CPen(PS_SOLID, 1, RGB(60, 60, 60)));
    dc.SelectObject(CBrush(colour));
    dc.Ellipse(0, 0, 14, 14);
    CImageList icon;
    icon.Create(14, 14);
    icon.Add(dc.GetBitmap(), RGB(255, 0, 255));
    return icon;
}

// Fills the whole client area with the button-face colour, so the controls sit on a plain dialog
// background.
class DemoWindow : public CWnd {
protected:
    void OnPaint(CDC& dc) override { dc.FillSolidRect(GetClientRect(), GetSysColor(COLOR_BTNFACE)); }
};

}  // namespace

// Builds one window with each custom control in a typical state, then keeps the message loop
// running for a while. Only the creation of the window and the menu is asserted.
TEST(ControlsDemo, DISABLED_Show) {
    DemoWindow window;
    ASSERT_TRUE(window.Create(nullptr, CRect(0, 0, 640, 420), WS_VISIBLE));
    window.SetWindowText("TRQ-K controls");
    CImageMenu menu;
    ASSERT_TRUE(menu.LoadMenu(DemoTemplate()));
    const CImageList images = DemoImages();
    // Items take images by index from one list. The toolbar item reuses image 0 and is also
    // checked, so a checked item with an image appears.
    menu.ModifyOwnerDrawItemA(nullptr, kOpen, &images, 0);
    menu.ModifyOwnerDrawItemA(nullptr, kSave, &images, 1);
    menu.ModifyOwnerDrawItemA(nullptr, kPrint, &images, 2);
    menu.ModifyOwnerDrawItemA(nullptr, kToolbar, &images, 0);
    menu.CheckMenuItem(kToolbar, MF_CHECKED);
    menu.CheckMenuItem(kStatus, MF_CHECKED);
    // The items from kGerman to kEnglish form a radio group with kEnglish chosen, and the print
    // item is greyed.
    menu.CheckMenuRadioItem(kGerman, kEnglish, kEnglish, MF_BYCOMMAND);
    menu.EnableMenuItem(kPrint, MF_GRAYED);
    ASSERT_TRUE(SetMenu(&window, menu.GetSafeHmenu(), window.GetSafeHwnd()));
    // The controls start 10 pixels below the menu bar, whose height is read only after the menu is
    // attached.
    const int top = GetMenuBarHeight(&window) + 10;

    // A two-level tree with both parents expanded and bold, one item with coloured text, one with
    // a coloured background and one selected.
    CMyTreeCtrl tree;
    tree.Create(WS_VISIBLE, CRect(10, top, 220, top + 240), &window, 100);
    HTREEITEM file = tree.InsertItem("File");
    HTREEITEM save = tree.InsertItem("Save Measvalue", file);
    HTREEITEM print = tree.InsertItem("Print", file);
    HTREEITEM mode = tree.InsertItem("Operating Mode");
    HTREEITEM meas = tree.InsertItem("Meas./Diagram Mode", mode);
    tree.InsertItem("Sensor Connection", mode);
    tree.Expand(file, TVE_EXPAND);
    tree.Expand(mode, TVE_EXPAND);
    tree.SetItemBold(file, TRUE);
    tree.SetItemBold(mode, TRUE);
    tree.SetItemColor(save, RGB(0, 110, 0));
    tree.SetItemBkColor(print, RGB(255, 240, 200));
    tree.SetItemColor(meas, RGB(180, 0, 0));
    tree.SelectItem(meas);
    tree.SetItemState(meas, TVIS_SELECTED, TVIS_SELECTED);

    const int x = 240;
    CMyEdit number;
    int language = 0;
    number.Create(WS_VISIBLE, CRect(x, top, x + 120, top + 26), &window, 101);
    number.Init("0123456789.,-", 0, 1000, 2000, 3000, &language, true, nullptr, false);
    number.SetText("1250.75");

    CKombiBox unit;
    unit.Create(WS_VISIBLE, CRect(x + 130, top, x + 380, top + 26), &window, 102);
    unit.AddItem("Torque [N·m]", 1);
    unit.AddItem("Angle [°]", 2);
    unit.AddItem("Speed [1/min]", 3);
    // The selection is looked up by item data through IndexOfData rather than by position.
    unit.SetCurSel(unit.IndexOfData(1));

    // One two-state box shown checked and one three-state box shown indeterminate.
    CCheckBox trigger, tara;
    trigger.Create("Activate trigger", BS_AUTOCHECKBOX | WS_VISIBLE, CRect(x, top + 36, x + 180, top + 60),
                   &window, 103);
    trigger.SetChecked(1);
    tara.Create("Tare at start", BS_AUTO3STATE | WS_VISIBLE, CRect(x + 190, top + 36, x + 380, top + 60),
                &window, 104);
    tara.SetCheck(BST_INDETERMINATE);

    CBrowseCtrl folder, program;
    folder.Create(CRect(x, top + 72, x + 380, top + 98), &window, 105,
                  BC_BTN_ICON | BC_BTN_FLAT | BC_ICO_EXPLORER | BC_CTL_ALLOWEDIT | BC_CTL_FOLDERSONLY,
                  kMwTargetDirectory);
    folder.SetPathName("/home/user/Documents/TRQ-K/Measured values");
    // The caption is set before Create. Without BC_BTN_ICON the button shows this text rather than
    // a glyph, as in the layout test.
    program.SetWindowText("...");
    program.Create(CRect(x, top + 108, x + 380, top + 134), &window, 106, BC_CTL_ALLOWEDIT, kStartAddProg);
    program.SetPathName("/usr/local/bin/on-start.sh");
    CBrowseCtrl arrow;
    arrow.Create(CRect(x, top + 144, x + 185, top + 170), &window, 107, BC_BTN_ICON | BC_ICO_ARROWFOLDER, 0);
    arrow.SetPathName("/tmp");
    CBrowseCtrl closed;
    closed.Create(CRect(x + 195, top + 144, x + 380, top + 170), &window, 108,
                  BC_BTN_ICON | BC_ICO_FOLDER | BC_BTN_LEFT, 0);
    closed.SetPathName("/var/log");
    // Disabled so the pale glyph colours checked in the painting test can be seen.
    closed.EnableWindow(FALSE);

    // Each LED button takes its lamp image per state: run has a grey state 0 and a green state 1
    // and is switched to 1, while fault and idle have only state 0.
    CLedButton run, fault, idle;
    run.Create("Measuring", WS_VISIBLE, CRect(x, top + 184, x + 120, top + 210), &window, 109);
    run.SetStateIconHandle(0, Lamp(RGB(128, 128, 128)));
    run.SetStateIconHandle(1, Lamp(RGB(0, 200, 0)));
    run.SetState(1, FALSE);
    fault.Create("Fault", WS_VISIBLE | BS_LEFTTEXT | BS_CENTER, CRect(x + 130, top + 184, x + 250, top + 210),
                 &window, 110);
    fault.SetStateIconHandle(0, Lamp(RGB(220, 0, 0)));
    idle.Create(" - ", WS_VISIBLE | WS_DISABLED, CRect(x + 260, top + 184, x + 380, top + 210), &window, 111);
    idle.SetStateIconHandle(0, Lamp(RGB(0, 120, 255)));

    // Lets the window and controls appear and paint before any popup is opened over them.
    plat::ProcessEvents(200);
    const int popup = EnvInt("TRQK_DEMO_POPUP", 0);
    if (popup >= 0) {
        plat::OpenMenuBarPopup(menu.GetSafeHmenu(), popup);
        plat::ProcessEvents(300);
        // TRQK_DEMO_HOT, when 0 or more, highlights that item in the open popup.
        const int hot = EnvInt("TRQK_DEMO_HOT", -1);
        if (hot >= 0) plat::HiliteMenuPopupItem(menu.GetSubMenuHandle(popup), hot);
    }
    // The real choosers (the demo then waits in them until it is ended).
    const int browse = EnvInt("TRQK_DEMO_BROWSE", 0);
    // Removing the dialog service makes the control use the real choosers. A value of 1 opens the
    // folder control's chooser, and any other non-zero value opens the program control's.
    if (browse) {
        plat::SetDialogService(nullptr);
        (browse == 1 ? folder : program).DoBrowse();
    }
    // Runs the loop in 50 ms slices, 20 per second, for TRQK_DEMO_SECONDS seconds, 5 by default.
    const int seconds = EnvInt("TRQK_DEMO_SECONDS", 5);
    for (int i = 0; i < seconds * 20; ++i) plat::ProcessEvents(50);
}
