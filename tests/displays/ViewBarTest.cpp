// The view bars in a bare dock site: the hosted form fills the bar, bars sharing a column get equal
// heights, the diagram bar ignores the mouse without interaction, the stored visibility, and the
// wait cursor shown at most once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <map>

#include "app/ViewBar.h"
#include "app/ViewBarLayout.h"
#include "displays/AFormChannelX.h"
#include "displays/AFormDiagram.h"
#include "displays/AFormLight.h"
#include "platform/ui/Edit.h"
#include "platform/wnd/WaitCursor.h"
#include "tests/displays/FakeFormFrame.h"
#include "tests/support/TestSupport.h"

namespace {

class ViewBars : public testing::Test {
protected:
    ViewBars() {
        site.Resize(900, 700);
        site.SetLayoutHandler(&CDockingBar::LayoutSite, nullptr);
    }
    // Creates the bar in slot index, which must be 0 to 4, with a CAFormChannelA form and an id of
    // 0xE900 plus the index, so that each slot's id differs; calling it again for a slot replaces
    // that slot's bar. EXPECT_TRUE stands here because gtest's ASSERT macros only work in
    // functions returning void.
    CViewBar* AddBar(int index, DockArea area) {
        auto& bar = bars[static_cast<std::size_t>(index)];
        bar = std::make_unique<CViewBar>();
        EXPECT_TRUE(bar->Create(&site, MakeFormFactory<CAFormChannelA>(), "Channel", CBRS_ALIGN_RIGHT,
                                0xE900 + static_cast<UINT>(index)));
        // Members are destroyed in reverse order of declaration, so the bars go before the site
        // and the site before the frame; reordering these declarations changes that teardown
        // order.
        bar->GetPane()->Dock(area);
        return bar.get();
    }
    // Empty slots stay null, so ArrangeViewBars always gets all five slots and has to pass over
    // the unused ones.
    std::array<CViewBar*, 5> All() {
        std::array<CViewBar*, 5> all{};
        for (std::size_t i = 0; i < 5; ++i) all[i] = bars[i].get();
        return all;
    }
    // A failed ASSERT inside this helper only returns from Show, not from the test. Waiting for
    // every created bar's widget to be visible, then forcing a layout and pumping 50 ms, lets the
    // docked geometry settle before any test measures it.
    void Show() {
        site.Show();
        ASSERT_TRUE(testsupport::PumpUntil([&] {
            for (auto& bar : bars)
                if (bar && !bar->GetWidget()->isVisible()) return false;
            return true;
        }));
        site.RecalcLayout();
        testsupport::PumpFor(50);
    }
    // The height comes from the pane's rectangle in site coordinates, which is the docked extent
    // the arrange step changes, not the bar's client area.
    static int Height(CViewBar* bar) { return bar->GetPane()->GetWindowRectInSite().Height(); }

    CFakeFormFrame frame;
    CDockSite site;
    std::array<std::unique_ptr<CViewBar>, 5> bars;
    std::array<CViewBarLayout::Counters, 5> counters{};
};

TEST_F(ViewBars, TheFormFillsTheBarAndRegisters) {
    CViewBar* bar = AddBar(0, DockArea::Right);
    Show();
    auto* form = dynamic_cast<CAFormChannelA*>(bar->GetForm());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetChannel(), 0);
    const CRect client = bar->GetClientRect();
    EXPECT_EQ(bar->InnerFrame().GetClientRect(), client);
    EXPECT_EQ(form->GetClientRect(), client);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !frame.window.received.empty(); }));
    EXPECT_EQ(frame.window.received[0].message, 1011u);
    // A bar that was never created still carries these default sizes.
    const CViewBar fresh;
    EXPECT_EQ(fresh.m_szVert, CSize(274, 111));
    EXPECT_EQ(fresh.m_szMinFloat, CSize(259, 93));
}

// Registered with the frame, the bar places the form's seven controls and fits their fonts.
TEST_F(ViewBars, TheBarLaysOutTheFormsFields) {
    CFakeBarFrame barFrame;
    CViewBar* bar = AddBar(0, DockArea::Right);
    auto* form = dynamic_cast<CAFormChannelA*>(bar->GetForm());
    barFrame.views[0] = bar;
    barFrame.forms[0] = form;
    Show();
    bar->Invalidate();
    // Rect(3) stays empty until the layout pass that follows Invalidate has run.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !bar->Rect(3).IsRectEmpty(); }));
    // Qt's right() and bottom() are inclusive while CRect's are exclusive: a widget at x 10 with
    // width 50 has right() 59, so the CRect gets 60.
    auto placed = [](QWidget* w) {
        const QRect g = w->geometry();
        return CRect(g.left(), g.top(), g.right() + 1, g.bottom() + 1);
    };
    EXPECT_EQ(placed(form->FieldEdit(CAFormChannelX::kValue).GetWidget()), bar->Rect(3));
    EXPECT_EQ(placed(form->FieldEdit(CAFormChannelX::kMax).GetWidget()), bar->Rect(6));
    EXPECT_EQ(placed(form->MaxResetButton().GetWidget()), bar->Rect(9));
    // Qt reports -1 for whichever font size was not set. The sum is therefore positive when the
    // size that was set is above 1.
    EXPECT_GT(form->FieldEdit(CAFormChannelX::kValue).GetWidget()->font().pixelSize() +
                  form->FieldEdit(CAFormChannelX::kValue).GetWidget()->font().pointSize(),
              0);
}

TEST_F(ViewBars, TwoBarsInAColumnGetEqualHeights) {
    CViewBar* a = AddBar(0, DockArea::Right);
    CViewBar* b = AddBar(1, DockArea::Right);
    Show();
    // The requested heights 100 and 200 only make the bars differ, which the ASSERT checks. The
    // sum is taken from the real heights because the site may not give exactly what was asked.
    a->SetBarSize(2, 274, 100);
    b->SetBarSize(2, 274, 200);
    testsupport::PumpFor(50);
    const int sum = Height(a) + Height(b);
    ASSERT_NE(Height(a), Height(b));

    // With real heights of, for example, 120 and 180, the sum is 300 and each bar should end near
    // 150.
    EXPECT_EQ(CViewBarLayout::ArrangeViewBars(All(), counters), 0) << "bar 0 starts the group";
    testsupport::PumpFor(50);
    EXPECT_NEAR(Height(a), sum / 2.0, 1.0);
    EXPECT_NEAR(Height(b), sum / 2.0, 1.0);
    EXPECT_EQ(counters[0].column, 1);
    EXPECT_EQ(counters[1].column, 1);
}

TEST_F(ViewBars, ThreeBarsInAColumnShareTheirHeightsAndAHiddenBarTakesNoPart) {
    AddBar(0, DockArea::Bottom);
    CViewBar* a = AddBar(1, DockArea::Right);
    CViewBar* b = AddBar(2, DockArea::Right);
    CViewBar* c = AddBar(3, DockArea::Right);
    CViewBar* hidden = AddBar(4, DockArea::Right);
    Show();
    hidden->ShowBar(false);
    a->SetBarSize(2, 274, 110);
    b->SetBarSize(2, 274, 140);
    c->SetBarSize(2, 274, 170);
    testsupport::PumpFor(50);
    // The target is the mean of the real heights: 110, 140 and 170 would give 140. The tolerance
    // of 1.5 allows for rounding when the sum does not divide by three.
    const double target = (Height(a) + Height(b) + Height(c)) / 3.0;

    // Bar 0 docked alone at the bottom and the hidden bar 4 are left out, so the column group
    // starts at slot 1, which is what the call returns.
    EXPECT_EQ(CViewBarLayout::ArrangeViewBars(All(), counters), 1);
    testsupport::PumpFor(50);
    for (CViewBar* bar : {a, b, c}) EXPECT_NEAR(Height(bar), target, 1.5);
    EXPECT_EQ(counters[0].column + counters[0].row, 0) << "alone at the bottom";
    EXPECT_EQ(counters[4].column, 0) << "hidden";
}

TEST_F(ViewBars, TwoBarsInARowGetEqualWidths) {
    CViewBar* a = AddBar(0, DockArea::Top);
    CViewBar* b = AddBar(1, DockArea::Top);
    b->GetPane()->DockBeside(*a->GetPane());
    Show();
    a->SetBarSize(1, 250, 95);
    b->SetBarSize(1, 500, 95);
    testsupport::PumpFor(50);
    auto width = [](CViewBar* bar) { return bar->GetPane()->GetWindowRectInSite().Width(); };
    const int sum = width(a) + width(b);
    // The widths have to differ by more than 2, so that evening them out shows up beyond the
    // 1-pixel tolerance below.
    ASSERT_GT(std::abs(width(a) - width(b)), 2);

    EXPECT_EQ(CViewBarLayout::ArrangeViewBars(All(), counters), 0) << "a row group answers 0";
    testsupport::PumpFor(50);
    EXPECT_NEAR(width(a), sum / 2.0, 1.0);
    EXPECT_NEAR(width(b), sum / 2.0, 1.0);
    EXPECT_EQ(counters[0].row, 1);
}

// A single bar forms no group: its height is untouched and its column counter stays 0.
TEST_F(ViewBars, ABarAloneKeepsItsSize) {
    CViewBar* a = AddBar(0, DockArea::Right);
    Show();
    const int before = Height(a);
    EXPECT_EQ(CViewBarLayout::ArrangeViewBars(All(), counters), 0);
    EXPECT_EQ(Height(a), before);
    EXPECT_EQ(counters[0].column, 0);
}

TEST_F(ViewBars, TheDiagramBarIgnoresTheMouseWithoutInteraction) {
    CViewBarDiagram diagram;
    ASSERT_TRUE(diagram.Create(&site, nullptr, "Diagram", CBRS_ALIGN_BOTTOM, 0xE910));
    diagram.GetPane()->Dock(DockArea::Bottom);
    EXPECT_EQ(diagram.m_szMinVert, CSize(200, 160));
    EXPECT_EQ(diagram.GetParentSite(), &site);
    EXPECT_FALSE(diagram.GetInteraction()) << "the frame allows it once it is set up";
    // While interaction is off, a press on the non-client band is consumed and the bar stays
    // docked.
    EXPECT_TRUE(diagram.OnNonClientPress(CPoint(3, 3))) << "taken and dropped: the bar does not move";
    EXPECT_FALSE(diagram.IsFloatingBar());
    diagram.SetInteraction(true);
    EXPECT_FALSE(diagram.OnNonClientPress(CPoint(3, 3))) << "the band moves the bar again";

    // The rectangle is given as left, top, right, bottom: 410 - 10 = 400 wide and 320 - 20 = 300
    // high.
    diagram.SetFloatingRect(10, 20, 410, 320);
    EXPECT_EQ(diagram.GetFloatingSize(), CSize(400, 300));
}

// The Alt key in a floating display gives the main window the focus, so its menu can be reached;
// in a docked display the focus stays.
TEST_F(ViewBars, TheAltKeyInAFloatingDisplayFocusesTheMainWindow) {
    CViewBar* bar = AddBar(0, DockArea::Right);
    Show();
    auto* form = dynamic_cast<CAFormChannelA*>(bar->GetForm());
    QWidget* field = form->FieldEdit(CAFormChannelX::kValue).GetWidget();
    auto pressAlt = [&] {
        QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &alt);
    };
    auto focusField = [&] {
        // The field's own top-level window is activated first; once the bar floats, that window is
        // the floating one rather than the site.
        QApplication::setActiveWindow(field->window());
        field->setFocus();
        return testsupport::PumpUntil([&] { return QApplication::focusWidget() == field; });
    };
    // Docked comes first, then floating. The toggle happens only once, so the bar stays floating
    // for the rest of the loop.
    for (const bool floating : {false, true}) {
        SCOPED_TRACE(floating);
        if (floating) {
            bar->GetPane()->ToggleDocking();
            ASSERT_TRUE(testsupport::PumpUntil([&] { return bar->IsFloatingBar() != FALSE; }));
        }
        ASSERT_TRUE(focusField());
        pressAlt();
        testsupport::PumpFor(50);
        const bool inForm = QApplication::focusWidget() == field;
        // Docked, the focus stays in the value field. Floating, it leaves the field and the site's
        // window becomes active.
        EXPECT_EQ(inForm, !floating);
        if (floating) {
            EXPECT_TRUE(testsupport::PumpUntil([&] { return site.GetWidget()->isActiveWindow(); }));
        }
    }
}

// Shown again, the diagram takes the texts of a language chosen while it was hidden.
TEST_F(ViewBars, TheDiagramShownAgainTakesTheCurrentLanguage) {
    CViewBarDiagram diagram;
    ASSERT_TRUE(
        diagram.Create(&site, MakeFormFactory<CAFormDiagram>(), "Diagram", CBRS_ALIGN_BOTTOM, 0xE910));
    diagram.GetPane()->Dock(DockArea::Bottom);
    // With nLanguage at 1000 menu text 3 reads "Scrolling". Switching it to 0 while the diagram is
    // hidden changes nothing until the diagram is shown again, and then the text becomes
    // "Verschieben".
    frame.displays.nLanguage = 1000;
    Show();
    auto* form = dynamic_cast<CAFormDiagram*>(diagram.GetForm());
    ASSERT_NE(form, nullptr);
    // The texts are set explicitly, so the first check does not depend on when the form would set
    // them itself.
    form->SetContextMenuTexts();
    EXPECT_EQ(form->Chart().GetMenuText(3), "Scrolling");
    diagram.ShowWindow(SW_HIDE);
    frame.displays.nLanguage = 0;
    testsupport::PumpFor(20);
    EXPECT_EQ(form->Chart().GetMenuText(3), "Scrolling") << "hidden: nothing yet";
    diagram.ShowWindow(SW_SHOW);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return form->Chart().GetMenuText(3) == "Verschieben"; }));
}

// Records each show, hide and toggle as text, in call order. IsBarVisible uses at(), so asking
// about a bar missing from the map throws std::out_of_range; that is why the tests list bars 0 to
// 7.
class FakeBarHost : public IBarVisibilityHost {
public:
    bool IsBarVisible(int bar) const override { return visible.at(bar); }
    void ShowBar(int bar, bool show) override {
        visible[bar] = show;
        calls.push_back((show ? "show " : "hide ") + std::to_string(bar));
    }
    void ToggleViewBar(int bar) override {
        visible[bar] = !visible[bar];
        calls.push_back("toggle " + std::to_string(bar));
    }
    std::map<int, bool> visible;
    std::vector<std::string> calls;
};

TEST(StoredBarVisibility, StatesDecideWhatIsShown) {
    FakeBarHost host;
    host.visible = {{0, true},  {1, true},  {2, true}, {3, false},
                    {4, false}, {5, false}, {6, true}, {7, true}};
    StoredBarStates states;
    // Read against the map, the expected calls leave visible bar 0 and hidden bar 4 alone, toggle
    // bar 1, hide bar 2 and show bar 3. Bars 5 and 6 are shown and hidden, and bar 7 gets no call
    // while the status value 7 comes back as 1.
    states.viewBar = {1, 2, 3, 1, 0};
    states.diagram = 1;
    states.navigation = 0;
    states.status = 7;
    ApplyStoredBarVisibility(host, true, states);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"toggle 1", "hide 2", "show 3", "show 5", "hide 6"}));
    EXPECT_EQ(states.status, 1);

    // Without digital views every view bar and the diagram go.
    host.calls.clear();
    // Here the visible view bars 0, 1, 4 and 5 are hidden and the already hidden 2 and 3 get no
    // call. Bars 6 and 7 get no call even with navigation at 1.
    host.visible = {{0, true}, {1, true}, {2, false}, {3, false}, {4, true}, {5, true}, {6, true}, {7, true}};
    states.navigation = 1;
    ApplyStoredBarVisibility(host, false, states);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"hide 0", "hide 1", "hide 4", "hide 5"}));
}

TEST(FocusAndSelect, TheEditGetsTheFocusWithAllItsTextSelected) {
    CWnd parent;
    parent.Create(nullptr, CRect(0, 0, 200, 60), WS_VISIBLE);
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(0, 0, 60, 24), &parent, 1));
    // The text is longer than the 60-pixel field, and the selection starts empty at offset 3. A
    // selection from 0 to the full length can therefore only come from FocusAndSelectEdit.
    edit.SetWindowText("a text longer than the field");
    edit.SetSel(3, 3);
    FocusAndSelectEdit(edit);
    int start = -1, end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, edit.GetWindowTextLength());
}

TEST(WaitCursorOnce, EveryBeginIsMatchedByAtMostOneEnd) {
    CWaitCursorOnce wait;
    // An End before any Begin shows nothing. After two Begins a single End hides the cursor, so
    // the second Begin was not counted, and a further End changes nothing.
    wait.End();
    EXPECT_FALSE(plat::IsWaitCursorShown());
    wait.Begin();
    wait.Begin();
    EXPECT_TRUE(plat::IsWaitCursorShown());
    wait.End();
    EXPECT_FALSE(plat::IsWaitCursorShown());
    EXPECT_FALSE(wait.IsBusy());
    wait.End();
    EXPECT_FALSE(plat::IsWaitCursorShown());
}

}  // namespace
