// The docking bars and the report list together in a frame, as the program shows them: two channel
// bars docked in one row with their value fields, and the port list in the centre. With
// TRQK_SCREENSHOT_DIR set, the window is saved there as a picture to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <cstdlib>
#include <string>

#include "controls/docking/DockingBarCF.h"
#include "controls/list/EditListCtrl.h"
#include "platform/gdi/SysColor.h"
#include "tests/support/TestSupport.h"

namespace {

// Stands in for a channel's value control. Values are drawn sunken, with the shadow at the top
// left, and right-aligned. Buttons are drawn raised and centred. The text is inset 3 pixels on
// each side, and the assigned font is selected only once one has been set.
class ValueField : public CWnd {
public:
    std::string text;
    CFont font;
    bool button = false;

protected:
    void OnPaint(CDC& dc) override {
        const CRect rc = GetClientRect();
        dc.FillSolidRect(rc, GetSysColor(button ? COLOR_BTNFACE : COLOR_WINDOW));
        if (button)
            dc.Draw3dRect(rc, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        else
            dc.Draw3dRect(rc, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        if (font.IsCreated()) dc.SelectObject(font);
        dc.SetBkMode(TRANSPARENT);
        CRect t = rc;
        t.DeflateRect(3, 0);
        dc.DrawText(text, &t, (button ? DT_CENTER : DT_RIGHT) | DT_SINGLELINE | DT_VCENTER);
    }
};

// Indices 0 to 3 are value fields and 4 to 6 buttons. Each starts at a 10 x 10 placeholder until
// the bar's layout calls PlaceValueControl, and SetValueFont repaints it with the fitted font.
class ChannelForm : public IChannelDisplayForm {
public:
    ValueField fields[7];
    void Create(CWnd& bar, const char* value) {
        const char* texts[7] = {value, "0.00", "-1.25", "12.80", "Tara", "min Reset", "max Reset"};
        for (int k = 0; k < 7; ++k) {
            fields[k].text = texts[k];
            fields[k].button = k >= 4;
            fields[k].Create(&bar, CRect(0, 0, 10, 10));
        }
    }
    void PlaceValueControl(int k, const CRect& r) override { fields[k].MoveWindow(r); }
    void SetValueFont(int k, const CFont& f) override {
        fields[k].font = f;
        fields[k].Invalidate();
    }
};

// Minimal frame services. Every view reports shown, startup is never pending, and only the view
// and channel slots the test fills are returned. Header-display IDs are 10026 + i.
struct DemoFrame : IMainFrameServices {
    CDockingBar* views[5] = {};
    ChannelForm* forms[4] = {};
    CDockingBar* GetViewBar(int i) const override { return i >= 0 && i < 5 ? views[i] : nullptr; }
    CDockingBar* GetDiagramBar() const override { return nullptr; }
    CDockingBar* GetNavigationBar() const override { return nullptr; }
    int GetShownFlag(int) const override { return 1; }
    bool IsStartupPending() const override { return false; }
    IChannelDisplayForm* GetChannelForm(int c) const override { return c >= 0 && c < 4 ? forms[c] : nullptr; }
    IDiagramForm* GetDiagramForm() const override { return nullptr; }
    BOOL ToggleViewOfBar(const CDockingBar*) override { return FALSE; }
    void OnViewDigitalDisplay(UINT) override {}
    void OnViewDiagram() override {}
    void OnViewNavigationBar() override {}
    UINT DIGITALVIEWS_GetIDOfHeaderDisplay(int i) const override { return 10026 + i; }
};

TEST(DockDemo, TwoChannelBarsAndThePortList) {
    DemoFrame frame;
    // The frame is registered before any bar is created and unregistered before it goes out of
    // scope.
    SetMainFrameServices(&frame);
    CDockSite site;
    site.SetTitle("TRQ-K");
    site.Resize(960, 640);
    CDockingBarCF a, b;
    ChannelForm formA, formB;
    ASSERT_TRUE(a.Create("Channel A", &site, CSize(470, 170), TRUE, 0xE900));
    ASSERT_TRUE(b.Create("Channel B", &site, CSize(470, 170), TRUE, 0xE901));
    formA.Create(a, "12.345 N·m");
    formB.Create(b, "-0.871 N·m");
    frame.views[0] = &a;
    frame.views[1] = &b;
    frame.forms[0] = &formA;
    frame.forms[1] = &formB;
    // Channel B docks beside A, so the two share one top row.
    a.GetPane()->Dock(DockArea::Top);
    b.GetPane()->DockBeside(*a.GetPane());

    CEditListCtrl list;
    ASSERT_TRUE(site.SetCentre(list));
    const char* headers[] = {"", "Port", "Description", "Baud rate", "Sensor", "Search"};
    const int widths[] = {30, 70, 230, 100, 110, 160};
    for (int c = 0; c < 6; ++c) list.InsertColumn(c, headers[c], LVCFMT_LEFT, widths[c]);
    // Turns on the check box in the header of column 0.
    list.SetHeaderCheckState(0, 1);
    list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    list.ModifyStyle(0, LVS_SHOWSELALWAYS);
    std::vector<std::string> bauds{"115200", "230400"};
    const char* descriptions[] = {"USB serial converter", "Multi-sensor interface, port 1",
                                  "Multi-sensor interface, port 2", "Onboard serial port"};
    for (int r = 0; r < 4; ++r) {
        list.InsertItem(r, "");
        list.SetCheckbox(r, 0, r < 2 ? 1 : 0);
        list.SetItemText(r, 1, "COM" + std::to_string(r + 3));
        list.SetItemText(r, 2, descriptions[r]);
        // The second row's baud-rate combo shows entry 1, 230400; the others show entry 0.
        list.SetComboBox(r, 3, TRUE, &bauds, 2, r == 1 ? 1 : 0, FALSE);
    }
    list.SetItemTextAndColors(0, 4, "DR-3000", RGB(0, 96, 0), static_cast<COLORREF>(-1));
    list.SetProgress(1, 5, TRUE);
    list.UpdateProgress(1, 5, 60);
    // Row 3 is disabled and labelled in use.
    list.SetItemEnabled(3, FALSE);
    list.SetItemText(3, 4, "in use");
    list.SelectItem(2, FALSE);

    site.SetLayoutHandler(&CDockingBar::LayoutSite, nullptr);
    site.Show();
    // Bars find the registered frame only after they are shown and processed by the event loop.
    // Their value fields and captions depend on that.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return a.HasFoundFrame() && b.HasFoundFrame(); }));
    testsupport::PumpFor(200);
    site.GetWidget()->activateWindow();
    // The result of this wait is not asserted. The caption wait below is the condition the test
    // requires.
    testsupport::PumpUntil([&] { return site.GetWidget()->isActiveWindow(); }, 1000);
    a.SetFocus();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return a.IsCaptionActive(); }));

    // The value fields sit inside their bar, and the caption of the focused bar is active.
    EXPECT_FALSE(b.IsCaptionActive());
    const CRect client = a.GetClientRect();
    // Rects 3 to 9 hold the seven form fields: field k is placed at Rect(3 + k).
    for (int k = 3; k <= 9; ++k) {
        EXPECT_GE(a.Rect(k).left, 0);
        EXPECT_LE(a.Rect(k).right, client.right);
        EXPECT_LE(a.Rect(k).bottom, client.bottom);
    }

    // A screenshot is taken only when the variable is set, so normal runs check the layout alone.
    if (const char* dir = std::getenv("TRQK_SCREENSHOT_DIR")) {
        const QImage shot = site.GetWidget()->grab().toImage();
        shot.save(QString::fromUtf8(dir) + "/dock-demo.png");
        // The baud-rate combo of the second row open, and the second bar floating.
        CRect cell;
        list.GetCellRect(1, 3, cell);
        QWidget* w = list.GetWidget();
        // A press in row 1, column 3 opens that cell's in-place combo, whose list is then dropped.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(cell.left + 5, cell.top + 5),
                          w->mapToGlobal(QPointF(cell.left + 5, cell.top + 5)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        testsupport::PumpFor(100);
        if (CEditListCombo* combo = list.GetInPlaceCombo()) combo->SendMessage(WM_DROPCOMBO_TOGGLE, 0, 0);
        b.GetPane()->Float(CRect(300, 300, 700, 480));
        testsupport::PumpFor(300);
        // The floating bar and the open drop-down lie outside the site window, so the whole screen
        // is captured.
        QScreen* screen = QGuiApplication::primaryScreen();
        screen->grabWindow(0).save(QString::fromUtf8(dir) + "/dock-demo-screen.png");
    }
    SetMainFrameServices(nullptr);
}

}  // namespace
