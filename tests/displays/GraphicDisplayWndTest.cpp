// The live chart window: what Create builds, the store's readiness, the visible x interval (moving
// window or whole run), the two sliders that move it, and the layout of chart and sliders.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <memory>

#include "chart/Chart.h"
#include "chart/NiceSliderCtrl.h"
#include "chart/RangeSlider.h"
#include "displays/GraphicDisplayWnd.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "tests/support/TestSupport.h"

namespace {

class LiveChart : public testing::Test {
protected:
    LiveChart() {
        parent.Create(nullptr, CRect(0, 0, 600, 300), WS_VISIBLE);
        wnd.CWnd::Create(&parent, CRect(0, 0, 600, 300), WS_CHILD | WS_VISIBLE, 1209);
        EXPECT_TRUE(wnd.Create(&parent, 1209, 0));
        wnd.ReallocateMemory(1000, 4);
    }
    // Curve 0 with points at x from `first` to `last` in steps of 1.
    void Fill(double first, double last) {
        for (double x = first; x <= last; x += 1.0) wnd.AddPoint(0, x, x / 10);
        wnd.showCurve(0, true, true, false);
    }
    std::pair<double, double> Axis() {
        double upper = 0, lower = 0, step = 0;
        wnd.GetXRange(&upper, &lower, &step);
        return {lower, upper};
    }
    CWnd parent;
    CGraphicDisplayWnd wnd;
};

TEST_F(LiveChart, CreateMakesTenHiddenEmptyCurvesOnce) {
    EXPECT_FALSE(wnd.Create(&parent, 1209, 0));
    ASSERT_EQ(wnd.GetCurveCount(), 10);
    CChart& chart = *wnd.GetChart();
    EXPECT_EQ(chart.GetYAxisCount(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(wnd.GetCurvePointCount(i), 0) << i;
        EXPECT_FALSE(chart.GetCurve(i).GetVisible()) << i;
        EXPECT_EQ(chart.GetYAxis(i).GetVisible(), i == 0) << i;
        EXPECT_EQ(chart.GetYAxis(i).GetPlacement(), i >= 8 ? 1 : 0) << i;
    }
    EXPECT_FALSE(chart.GetShowLegend());
    EXPECT_EQ(wnd.GetVersion(), "1.01");
    EXPECT_EQ(wnd.GetSlider()->GetRangeMax(), 10000);
}

// A record kept by its owner (the run's) takes the window's points, the chart draws from its arrays,
// and the points stay with the owner once the window is gone.
TEST(LiveChartRecord, TheChartDrawsFromTheRecordItIsGivenAndTheOwnerKeepsIt) {
    auto record = std::make_shared<CDataManager>();
    {
        CWnd parent;
        parent.Create(nullptr, CRect(0, 0, 600, 300), WS_VISIBLE);
        CGraphicDisplayWnd wnd;
        wnd.UseRecord(record);
        wnd.CWnd::Create(&parent, CRect(0, 0, 600, 300), WS_CHILD | WS_VISIBLE, 1209);
        ASSERT_TRUE(wnd.Create(&parent, 1209, 0));
        EXPECT_EQ(&wnd.Store(), record.get());
        wnd.ReallocateMemory(4, 2);
        // Past the reserved points the array grows: the chart is pointed at the new one.
        for (int i = 0; i < 10; ++i) wnd.AddPoint(0, i, 2.0 * i);
        wnd.showCurve(0, true, true, false);
        EXPECT_EQ(wnd.GetChart()->GetCurve(0).GetPoints(), record->Data(0));
        EXPECT_EQ(wnd.GetChart()->GetCurve(0).GetCount(), 10);
    }
    ASSERT_EQ(record->getCount(0), 10);
    EXPECT_EQ(record->Data(0)[9].y, 18.0);
}

// The count is the store's; a cleared curve counts 0, and the chart lets go of its points, which
// the next run writes over.
TEST_F(LiveChart, ACurveCountsWhatTheStoreHolds) {
    Fill(0, 49);
    EXPECT_EQ(wnd.GetCurvePointCount(0), 50);
    EXPECT_TRUE(wnd.ClearCurve(0));
    EXPECT_EQ(wnd.GetCurvePointCount(0), 0);
    EXPECT_EQ(wnd.GetChart()->GetCurve(0).GetCount(), 0);
    EXPECT_EQ(wnd.AddPoint(0, 1.0, 2.0), 1);
    EXPECT_EQ(wnd.GetCurvePointCount(0), 1);
    EXPECT_EQ(wnd.AddPoint(10, 1.0, 2.0), CDataManager::BAD_CURVE);
}

TEST(LiveChartStore, PointsBeforeTheStoreIsReadyAreDroppedWithOneMessage) {
    CWnd parent;
    parent.Create(nullptr, CRect(0, 0, 400, 300), 0);
    CGraphicDisplayWnd a, b;
    for (CGraphicDisplayWnd* w : {&a, &b}) {
        w->CWnd::Create(&parent, CRect(0, 0, 400, 300), WS_CHILD | WS_VISIBLE, 1209);
        ASSERT_TRUE(w->Create(&parent, 1209, 0));
    }
    CGraphicDisplayWnd::ResetNotReadyMessage();
    EXPECT_EQ(a.AddPoint(0, 1.0, 1.0), 0);
    EXPECT_EQ(a.AddPoint(0, 2.0, 1.0), 0);
    EXPECT_EQ(b.AddPoint(1, 1.0, 1.0), 0);
    EXPECT_EQ(testsupport::ScriptedDialogs().ShownTexts(),
              std::vector<std::string>{std::string(CGraphicDisplayWnd::kNotReadyMessage)});
    EXPECT_EQ(a.GetCurvePointCount(0), 0);
}

TEST_F(LiveChart, SetXRangeOrdersItsEnds) {
    wnd.SetXRange(10, 5);
    EXPECT_EQ(Axis(), std::make_pair(5.0, 10.0));
    EXPECT_EQ(wnd.GetLeft(), 5.0);
    EXPECT_EQ(wnd.GetRight(), 10.0);
    wnd.SetXRange(3, 3);
    EXPECT_EQ(Axis(), std::make_pair(2.0, 4.0)) << "the axis widens an empty range";

    CGraphicDisplayWnd bare;
    double upper = 1, lower = 1, step = 1;
    bare.GetXRange(&upper, &lower, &step);
    EXPECT_EQ(upper + lower + step, 0.0);
}

TEST_F(LiveChart, AMovingWindowEndsAtTheNewestPoint) {
    const struct { double newest, left, right; } cases[] = {{100, 40, 100}, {30, -30, 30}};
    for (const auto& c : cases) {
        wnd.ClearCurve(0);
        Fill(0, c.newest);
        wnd.SetIntervalWidth(60.0);
        EXPECT_EQ(wnd.GetViewMode(), 1);
        EXPECT_EQ(Axis(), std::make_pair(c.left, c.right)) << c.newest;
        EXPECT_EQ(wnd.GetSlider()->GetPos(), 10000);
    }
    // Width 0 keeps the interval as it is.
    wnd.SetXRange(5, 25);
    wnd.SetIntervalWidth(0.0);
    EXPECT_EQ(Axis(), std::make_pair(5.0, 25.0));
    // Any other mode shows the whole run.
    wnd.ClearCurve(0);
    Fill(12, 70);
    wnd.SetViewMode(0);
    EXPECT_EQ(Axis(), std::make_pair(12.0, 70.0));
}

TEST_F(LiveChart, AShownCurveLeavesTheAxisToItsCaller) {
    Fill(0, 100);
    wnd.SetIntervalWidth(60.0);
    wnd.SetXRange(0, 5);
    wnd.AddPoint(0, 101, 0);
    wnd.showCurve(0, true, true, false);
    EXPECT_EQ(Axis(), std::make_pair(0.0, 5.0)) << "a nested SetXRange does nothing";
    EXPECT_EQ(wnd.GetLeft(), 41.0);
    EXPECT_EQ(wnd.GetRight(), 101.0);
}

// A rescaled curve spans its points on both axes, as a walk over them would give: also after the
// curve was emptied and filled anew with smaller values.
TEST_F(LiveChart, ARescaleSpansTheStoredPoints) {
    auto yAxis = [&] {
        double lower = 0, upper = 0, step = 0;
        wnd.GetChart()->GetYAxis(0).GetRange(&lower, &upper, &step);
        return std::make_pair(lower, upper);
    };
    auto chartScan = [&] {
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        CChart::GetMinMax(wnd.GetChart()->GetCurve(0), &x0, &x1, &y0, &y1);
        return std::make_pair(std::make_pair(x0, x1), std::make_pair(y0, y1));
    };
    for (double x = 0; x <= 20; x += 1.0) wnd.AddPoint(0, x, x == 7 ? 500.0 : x - 10);
    wnd.showCurve(0, true, true, true);
    EXPECT_EQ(chartScan(), std::make_pair(std::make_pair(0.0, 20.0), std::make_pair(-10.0, 500.0)));
    EXPECT_EQ(yAxis(), chartScan().second);
    EXPECT_EQ(Axis(), chartScan().first);

    wnd.ClearCurve(0);
    for (double x = 30; x <= 35; x += 1.0) wnd.AddPoint(0, x, x / 100);
    wnd.showCurve(0, true, true, true);
    EXPECT_EQ(yAxis(), chartScan().second);
    EXPECT_EQ(yAxis(), std::make_pair(0.30, 0.35));
}

// The scroll slider moves the window's upper end through the run; the axis follows once, 50 ms
// after the last slider event.
TEST_F(LiveChart, TheScrollSliderMovesTheWindow) {
    plat::CManualClockScope clock;
    Fill(10, 200);
    wnd.SetIntervalWidth(60.0);
    ASSERT_EQ(Axis(), std::make_pair(140.0, 200.0));

    wnd.GetSlider()->SetPos(5000);
    wnd.SendMessage(WM_HSCROLL, TB_THUMBTRACK, 0);
    EXPECT_EQ(wnd.GetLeft(), 40.0);
    EXPECT_EQ(wnd.GetRight(), 100.0);
    EXPECT_EQ(Axis(), std::make_pair(140.0, 200.0)) << "not before the timer";
    clock.Advance(50);
    EXPECT_EQ(Axis(), std::make_pair(40.0, 100.0));

    // Near the start the window does not reach below 0.
    wnd.GetSlider()->SetPos(1000);
    wnd.SendMessage(WM_HSCROLL, TB_THUMBTRACK, 0);
    clock.Advance(50);
    EXPECT_EQ(Axis(), std::make_pair(0.0, 20.0));

    // Without a width the window starts at the run's first x.
    wnd.SetIntervalWidth(0.0);
    wnd.GetSlider()->SetPos(5000);
    wnd.SendMessage(WM_HSCROLL, TB_THUMBTRACK, 0);
    clock.Advance(50);
    EXPECT_EQ(Axis(), std::make_pair(10.0, 100.0));
}

TEST_F(LiveChart, TheRangeSliderSetsTheWidthAndMovesTheScrollSlider) {
    plat::CManualClockScope clock;
    Fill(0, 200);
    wnd.SetViewMode(0);
    wnd.GetRangeSlider()->SetRange(50, 150);
    wnd.SendMessage(CRangeSlider::RANGE_CHANGED, CRangeSlider::kMiddle, 0);
    EXPECT_EQ(wnd.GetIntervalWidth(), 100.0);
    EXPECT_EQ(wnd.GetSlider()->GetPos(), 7500);
    clock.Advance(49);
    EXPECT_EQ(Axis(), std::make_pair(0.0, 200.0));
    clock.Advance(1);
    EXPECT_EQ(Axis(), std::make_pair(50.0, 150.0));
}

// A zoom moves the sliders to what it shows; "Zoom out" (the axes back to their full range) moves
// them back, so that the scroll slider, once moved, shows the run and not the zoomed window again.
TEST_F(LiveChart, TheSlidersFollowAZoomAndAZoomOut) {
    plat::CManualClockScope clock;
    Fill(0, 200);
    wnd.SetViewMode(0);
    CChart& chart = *wnd.GetChart();
    const auto thumbs = [&] {
        double left = 0, right = 0;
        wnd.GetRangeSlider()->GetRange(&left, &right);
        return std::make_pair(left, right);
    };
    ASSERT_EQ(thumbs(), std::make_pair(0.0, 200.0));
    // What the chart's zoom does to the X axis, and the notice it posts.
    chart.GetXAxis(0).SetCurrentRange(50, 100, 0);
    ::PostMessage(wnd.GetSafeHwnd(), CChart::kZoomChanged, 0, reinterpret_cast<LPARAM>(&chart));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return thumbs() == std::make_pair(50.0, 100.0); }));
    EXPECT_EQ(wnd.GetSlider()->GetPos(), 5000);

    wnd.ZoomOut();
    EXPECT_EQ(Axis(), std::make_pair(0.0, 200.0));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return thumbs() == std::make_pair(0.0, 200.0); }));
    EXPECT_EQ(wnd.GetSlider()->GetPos(), 10000);
    // The scroll slider moved: the window ends where it is, from the run's start.
    wnd.GetSlider()->SetPos(5000);
    wnd.SendMessage(WM_HSCROLL, TB_THUMBTRACK, 0);
    clock.Advance(50);
    EXPECT_EQ(Axis(), std::make_pair(0.0, 100.0));
}

// The range scrolled with the chart's wheel or panned with the mouse is what the sliders show, as a
// zoomed one is; and the scroll slider's own wheel moves the window as a drag of its thumb does.
TEST_F(LiveChart, TheSlidersFollowTheWheelAndThePan) {
    plat::CManualClockScope clock;
    Fill(0, 200);
    wnd.SetViewMode(0);
    wnd.Redraw();
    CChart& chart = *wnd.GetChart();
    const auto thumbs = [&] {
        double left = 0, right = 0;
        wnd.GetRangeSlider()->GetRange(&left, &right);
        return std::make_pair(left, right);
    };
    const auto wheel = [](QWidget* w, int delta) {
        const QPointF at(100, 10);
        QWheelEvent e(at, at, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
        QApplication::sendEvent(w, &e);
    };
    ASSERT_EQ(thumbs(), std::make_pair(0.0, 200.0));

    // The chart's wheel scrolls the axis by a tenth of its span: the thumbs mark what of the run is
    // shown.
    wheel(chart.GetWidget(), 120);
    ASSERT_EQ(Axis(), std::make_pair(20.0, 220.0));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return thumbs() == std::make_pair(20.0, 200.0); }))
        << thumbs().first << " " << thumbs().second;

    // A pan back to the left.
    wnd.PanMode();
    wnd.Redraw();
    const auto mouse = [&](QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(x, 100), QPointF(x, 100), button, held, Qt::NoModifier);
        QApplication::sendEvent(chart.GetWidget(), &e);
    };
    mouse(QEvent::MouseButtonPress, 200, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, 200, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, 220, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, 220, Qt::LeftButton, Qt::NoButton);
    const auto panned = Axis();
    ASSERT_GT(panned.first, 0.0);
    ASSERT_LT(panned.first, 20.0);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return thumbs() == std::make_pair(panned.first, 200.0); }))
        << thumbs().first << " " << thumbs().second;

    // The scroll slider's wheel: the window's upper end moves with its thumb, from the run's start.
    wnd.SetViewMode(0);
    const int pos = wnd.GetSlider()->GetPos();
    wheel(wnd.GetSlider()->GetWidget(), -120);
    ASSERT_LT(wnd.GetSlider()->GetPos(), pos);
    const double right = wnd.GetSlider()->GetPos() * 200.0 / CGraphicDisplayWnd::kSliderSteps;
    EXPECT_EQ(thumbs(), std::make_pair(0.0, right));
    clock.Advance(50);
    EXPECT_EQ(Axis(), std::make_pair(0.0, right));
}

TEST_F(LiveChart, SlidersTakeTheirBandsAndTheChartTheRest) {
    CRect chart, slider, range;
    const CRect client(0, 0, 600, 300);
    wnd.ComputeLayout(client, &chart, &slider, &range);
    EXPECT_EQ(chart, CRect(0, 20, 600, 280));
    EXPECT_EQ(slider, CRect(0, 0, 600, 20));
    EXPECT_EQ(range, CRect(0, 280, 600, 300));

    wnd.SetSliderOnTop(0);
    wnd.SetRangeSliderHeight(30);
    wnd.ComputeLayout(client, &chart, &slider, &range);
    EXPECT_EQ(chart, CRect(0, 0, 600, 250));
    EXPECT_EQ(slider, CRect(0, 280, 600, 300)) << "the outer band";
    EXPECT_EQ(range, CRect(0, 250, 600, 280)) << "next to the chart";

    wnd.SetSliderOnTop(1);
    wnd.SetRangeSliderHeight(20);
    wnd.MoveWindow(0, 0, 500, 200);
    EXPECT_EQ(wnd.GetChart()->GetClientRect(), CRect(0, 0, 500, 160));
}

}  // namespace
