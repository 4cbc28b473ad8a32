// The diagram form: a run's value vectors become chart points (rounded, thinned, routed to their
// curves), the time axis shows a moving 60 s window on the redraw timer, labels and formats follow
// the channels, and the picture is saved at the end of a run.
#include <gtest/gtest.h>

#include <QEvent>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "chart/dialogs/AxisDlg.h"
#include "chart/dialogs/ChartDialogIds.h"
#include "chart/dialogs/ChartDlg.h"
#include "chart/dialogs/CurveDlg.h"
#include "controls/docking/DockingBar.h"
#include "displays/AFormDiagram.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "platform/gdi/PngFile.h"
#include "sensorlink/MeasureRunState.h"
#include "tests/displays/FakeFormFrame.h"
#include "tests/support/TestSupport.h"

namespace {

class DiagramForm : public testing::Test {
protected:
    DiagramForm() {
        for (int c = 0; c < 4; ++c) {
            ChannelDisplayRecord& r = frame.displays.records.Record(c);
            r.astrUnitText[0] = "N·m";
            r.nSelectedUnit = 0;
            r.nDecimals = 2;
        }
        frame.settings.dMeasuringPeriod = 0.01;
        frame.settings.nXSource = 1;
        frame.settings.bChannelOn = {true, true, false, false};
        frame.settings.nChannelSource = {2, 3, 0, 0};
        parent.Create(nullptr, CRect(0, 0, 700, 400), WS_VISIBLE);
        form.Create(&parent, CRect(0, 0, 700, 400));
        form.OnInitialUpdate();
        form.Chart().ReallocateMemory(100000, 4);
    }
    void Add(std::array<double, 4> values, std::array<std::uint8_t, 4> active, bool multi = false,
             std::array<int, 4> curves = {0, 1, 2, 3}) {
        form.AddMeasuredPoint(values.data(), multi, active.data(), curves, &xOut);
    }
    // Point i of a curve as the store holds it.
    TDataPoint Point(int curve, int i) { return form.Chart().Store().Data(curve)[i]; }
    std::pair<double, double> Axis() {
        double upper = 0, lower = 0;
        form.Chart().GetXRange(&upper, &lower, nullptr);
        return {lower, upper};
    }
    CFakeFormFrame frame;
    CWnd parent;
    CAFormDiagram form;
    double xOut = 0.0;
};

TEST(DiagramRedraw, PeriodFollowsTheSampleRate) {
    const std::pair<double, UINT> cases[] = {{0.001, 450}, {0.3, 450}, {0.675, 450}, {0.9, 600}, {2.0, 1333}};
    for (const auto& [step, period] : cases) EXPECT_EQ(CAFormDiagram::RedrawPeriod(step), period) << step;
}

TEST_F(DiagramForm, RegistersAndSetsUpTheRunsCurves) {
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !frame.window.received.empty(); }));
    EXPECT_EQ(frame.window.received[0].message, WM_USER + 186);
    EXPECT_EQ(frame.window.received[0].tag, 222);

    frame.displays.nLanguage = 1000;
    form.SetContextMenuTexts();
    form.InitChartForMeasurement(true);
    EXPECT_TRUE(form.CurveVisible(0));
    EXPECT_TRUE(form.CurveVisible(1));
    EXPECT_FALSE(form.CurveVisible(2));
    EXPECT_EQ(form.CurveSource(2), -1);
    EXPECT_EQ(form.GetRedrawPeriod(), 450u);
    EXPECT_EQ(form.CurrentX(), 0.0);
    EXPECT_EQ(form.XMin(), 1e99);
    CChart& chart = *form.Chart().GetChart();
    EXPECT_EQ(chart.GetXAxis(0).GetLabel(), "Time [sec]");
    EXPECT_EQ(chart.GetYAxis(0).GetLabel(), "Channel A\n[N·m]");
    EXPECT_EQ(chart.GetCurve(1).GetLabel(), "Channel B [N·m]");
    EXPECT_EQ(chart.GetCurve(0).GetColor(), 0xFF0000u);
    EXPECT_EQ(chart.GetYAxis(2).GetColor(), 0xC0C0C0u);
    EXPECT_EQ(form.Chart().GetMenuText(3), "Scrolling");

    frame.displays.nActivePorts = 2;
    EXPECT_EQ(form.SourceLabel(4, 0, false), "Sens.3 [N·m]");
    EXPECT_EQ(form.SourceLabel(7, 0, false), "n.a. [default]");
    int decimals = -1;
    frame.displays.records.Record(3).nDecimals = 11;
    EXPECT_EQ(form.SourceFormat(5, &decimals), "%0.8f");
    EXPECT_EQ(decimals, 8);
}

// A whole recorded run on a time axis at 100 values a second: every vector becomes a point of each
// active channel's curve, and the redraw timer keeps the axis on the last 60 s.
TEST_F(DiagramForm, EveryPointOfARunReachesTheChartAndTheAxisFollowsTheLast60s) {
    plat::CManualClockScope clock;
    form.InitChartForMeasurement(true);
    const int vectors = 7000;  // 70 s
    std::vector<double> xs;
    for (int k = 0; k < vectors; ++k) {
        std::array<double, 4> v = {std::sin(k * 0.01) * 12.3456, k * 0.001234, 0.0, 0.0};
        const std::array<double, 4> sent = v;
        form.AddMeasuredPoint(v.data(), false, std::array<std::uint8_t, 4>{1, 1, 0, 0}.data(), {0, 1, 2, 3},
                              &xOut);
        EXPECT_EQ(v, sent) << "the caller's values stay as they were";
        xs.push_back(xOut);
        clock.Advance(10);
        if (k == 2999) {
            // Before 60 s the whole run is shown.
            EXPECT_EQ(Axis().first, 0.0);
            EXPECT_NEAR(Axis().second, 29.98, 0.02 + 3.6);
        }
    }
    EXPECT_EQ(form.Chart().GetCurvePointCount(0), vectors);
    EXPECT_EQ(form.Chart().GetCurvePointCount(1), vectors);
    EXPECT_EQ(form.Chart().GetCurvePointCount(2), 0);
    EXPECT_EQ(form.PointCounters()[0], vectors);
    EXPECT_DOUBLE_EQ(Point(0, 0).x, 0.0);
    EXPECT_NEAR(Point(0, vectors - 1).x, 69.99, 1e-9);
    EXPECT_DOUBLE_EQ(Point(0, 100).y, std::floor(std::sin(1.0) * 12.3456 * 100 + 0.5) / 100)
        << "rounded to 2 decimals";
    EXPECT_EQ(form.Chart().GetChart()->GetCurve(0).GetPoints(), form.Chart().Store().Data(0))
        << "drawn in place";
    EXPECT_EQ(xs[0], 0.0);
    EXPECT_NEAR(xs[300], 3.0 + 1e-8, 1e-12) << "x from 2 s on carries the small offset";

    clock.Advance(3600);
    const auto [left, right] = Axis();
    EXPECT_NEAR(right, 69.99, 1e-9);
    EXPECT_NEAR(right - left, 60.0, 1e-9);
    EXPECT_EQ(form.Chart().GetViewMode(), 1);

    form.UpdateChart(1);  // the end of the run: the whole run
    EXPECT_EQ(Axis().first, 0.0);
    EXPECT_NEAR(Axis().second, 69.99, 1e-9);
}

// The redraw timer sets every curve and the time axis, and draws the chart once with all of it:
// drawn after every step, a four-curve run held the window for five redraws of every point.
TEST_F(DiagramForm, TheRedrawTimerDrawsTheChartOnce) {
    struct PaintCounter : QObject {
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++paints;
            return false;
        }
        int paints = 0;
    } counter;
    frame.settings.bChannelOn = {true, true, true, true};
    frame.settings.nChannelSource = {2, 3, 4, 5};
    form.InitChartForMeasurement(true);
    for (int k = 0; k < 500; ++k) Add({k * 0.1, k * 0.2, k * 0.3, k * 0.4}, {1, 1, 1, 1});
    QWidget* chart = form.Chart().GetChart()->GetWidget();
    chart->installEventFilter(&counter);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return counter.paints > 0; })) << "shown and painted";

    counter.paints = 0;
    form.UpdateChart(0);
    EXPECT_EQ(counter.paints, 1);
    EXPECT_GE(Axis().second, 4.99) << "the axis reaches the last point";
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(form.CurveVisible(c)) << c;
}

// The cursor (or a pan, or the wheel) chosen while a run goes on switches the axes' scaling off; the
// run sets its x range again at every redraw, and with it the readable ticks of every axis, x too.
TEST_F(DiagramForm, TheCursorDuringARunLeavesItsTicksReadable) {
    plat::CManualClockScope clock;
    form.InitChartForMeasurement(true);
    for (int k = 0; k < 300; ++k) Add({k * 0.1, k * 0.2, 0.0, 0.0}, {1, 1, 0, 0});
    form.UpdateChart(0);
    CChart& chart = *form.Chart().GetChart();
    form.Chart().CursorMode();
    ASSERT_FALSE(chart.GetXAxis(0).GetAutoScale());
    for (int k = 300; k < 447; ++k) Add({k * 0.1, k * 0.2, 0.0, 0.0}, {1, 1, 0, 0});
    form.UpdateChart(0);
    EXPECT_TRUE(chart.GetXAxis(0).GetAutoScale());
    EXPECT_TRUE(chart.GetYAxis(0).GetAutoScale());
    // Painted, the x axis has a step of 1, 2 or 5 times a power of ten, its ticks on its multiples.
    const auto readable = [&] {
        double lo = 0, hi = 0, step = 0;
        chart.GetXAxis(0).GetRange(&lo, &hi, &step);
        if (!(step > 0)) return false;
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
        const auto near = [](double a, double b) { return std::fabs(a - b) < 1e-6; };
        return (near(mantissa, 1) || near(mantissa, 2) || near(mantissa, 5)) &&
               near(lo / step, std::round(lo / step)) && lo <= 0.0 && hi >= Point(0, 446).x;
    };
    EXPECT_TRUE(testsupport::PumpUntil(readable));
}

TEST_F(DiagramForm, WhileATriggerIsAwaitedNothingIsDrawnAndTheRedrawComesSoon) {
    plat::CManualClockScope clock;
    form.InitChartForMeasurement(true);
    for (int k = 0; k < 10; ++k) Add({k * 1.0, 0.0, 0.0, 0.0}, {1, 0, 0, 0});
    form.Chart().SetXRange(-5, -1);
    frame.bTriggerWait = true;
    form.UpdateChart(0);
    EXPECT_EQ(Axis(), std::make_pair(-5.0, -1.0));
    EXPECT_TRUE(form.IsTimerArmed(CAFormDiagram::kTimerRedraw));
    form.UpdateChart(1);
    EXPECT_FALSE(form.IsTimerArmed(CAFormDiagram::kTimerRedraw)) << "the end of a run arms nothing";

    frame.bTriggerWait = false;
    form.SetTimer(CAFormDiagram::kTimerRedraw, 50);
    clock.Advance(50);
    EXPECT_EQ(Axis().first, 0.0) << "the whole run so far";
    EXPECT_EQ(form.GetRedrawPeriod(), 3600u) << "values faster than every 20 ms";
}

TEST_F(DiagramForm, InactiveChannelsGetNoPointsAndTheMarkerValue) {
    form.InitChartForMeasurement(true);
    Add({1.234, 5.678, 9.0, 1.0}, {1, 0, 0, 0});
    EXPECT_EQ(form.LastValues(), (std::array<double, 4>{1.23, 8888888888.0, 8888888888.0, 8888888888.0}));
    EXPECT_EQ(form.Chart().GetCurvePointCount(0), 1);
    EXPECT_EQ(form.Chart().GetCurvePointCount(1), 0);
}

TEST_F(DiagramForm, AReductionFactorAddsTheMeanOfEveryNValues) {
    frame.settings.nReductionFactor = 3;
    form.InitChartForMeasurement(true);
    frame.StartRecord(3);
    for (int k = 1; k <= 9; ++k) Add({double(k), 0.0, 0.0, 0.0}, {1, 0, 0, 0});
    ASSERT_EQ(form.Chart().GetCurvePointCount(0), 3);
    EXPECT_EQ(Point(0, 0).y, 2.0);
    EXPECT_EQ(Point(0, 2).y, 8.0);
}

// The point limit counts the points of the active channels: a sensor on channel B alone stops too.
TEST_F(DiagramForm, ThePointLimitStopsARunWithoutChannelA) {
    form.InitChartForMeasurement(true);
    MeasureRunState run;
    run.bPointLimit = true;
    run.nPointLimit = 5;
    form.SetRunState(&run);
    for (int k = 0; k < 20; ++k) Add({0.0, double(k), 0.0, 0.0}, {0, 1, 0, 0}, false, {-1, 0, -1, -1});
    EXPECT_EQ(form.GetMaxCounterOfActiveSensors(), 5);
    EXPECT_EQ(form.Chart().GetCurvePointCount(0), 5);
    run.bPointLimit = false;
    Add({0.0, 1.0, 0.0, 0.0}, {0, 1, 0, 0}, false, {-1, 0, -1, -1});
    EXPECT_EQ(form.Chart().GetCurvePointCount(0), 6);
}

// A store that can take no more points stops the run once, keeps every point it took and says so;
// the refusal never becomes a point count.
TEST_F(DiagramForm, RunningOutOfMemoryStopsTheRunKeepsItsPointsAndSaysSo) {
    auto& store = form.Chart().Store();
    auto refuse = std::make_shared<bool>(false);
    store.SetAllocator({[refuse](std::size_t bytes) { return *refuse ? nullptr : std::malloc(bytes); },
                        [](void* p) { std::free(p); }});
    form.Chart().ReallocateMemory(4, 4);
    form.InitChartForMeasurement(true);
    *refuse = true;
    auto& dialogs = testsupport::ScriptedDialogs();
    dialogs.Clear();
    for (int k = 0; k < 8; ++k) Add({double(k), -double(k), 0.0, 0.0}, {1, 1, 0, 0});
    EXPECT_EQ(std::count(frame.calls.begin(), frame.calls.end(), "stop: out of memory"), 1);
    EXPECT_TRUE(form.IsOutOfMemory());
    EXPECT_EQ(form.PointCounters()[0], 4);
    EXPECT_EQ(form.PointCounters()[1], 4);
    EXPECT_EQ(form.GetMaxCounterOfActiveSensors(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Point(1, i).y, -i);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !dialogs.ShownTexts().empty(); }));
    EXPECT_EQ(dialogs.ShownTexts(), std::vector<std::string>{CAFormDiagram::kOutOfMemoryText});

    // The next run starts afresh.
    *refuse = false;
    form.InitChartForMeasurement(true);
    EXPECT_FALSE(form.IsOutOfMemory());
    store.SetAllocator({});
}

// Each channel's points go to the curve the run gave it, or nowhere; an X-Y diagram plots them
// against the X channel's value.
TEST_F(DiagramForm, CurvesOfTheChannels) {
    struct Case {
        const char* name;
        int xSource;
        std::array<int, 4> curves;
        std::array<double, 4> y;  // of the one point per curve, 0 for none
    };
    const Case cases[] = {
        {"each channel its own curve", 1, {0, 1, 2, 3}, {10.0, 20.0, 30.0, 40.0}},
        {"A and B change places", 1, {1, 0, 2, 3}, {20.0, 10.0, 30.0, 40.0}},
        {"C on no curve", 1, {0, 1, -1, 3}, {10.0, 20.0, 0.0, 40.0}},
        {"x from B, A on curve 0", 3, {0, -1, -1, -1}, {10.0, 0.0, 0.0, 0.0}},
    };
    for (const Case& c : cases) {
        frame.settings.nXSource = c.xSource;
        frame.settings.bChannelOn = {true, true, true, true};
        frame.settings.nChannelSource = {2, 3, 4, 5};
        form.InitChartForMeasurement(true);
        Add({10.0, 20.0, 30.0, 40.0}, {1, 1, 1, 1}, true, c.curves);
        for (int curve = 0; curve < 4; ++curve) {
            const double y = c.y[static_cast<std::size_t>(curve)];
            ASSERT_EQ(form.Chart().GetCurvePointCount(curve), y != 0.0 ? 1 : 0)
                << c.name << ", curve " << curve;
            if (y != 0.0) {
                EXPECT_EQ(Point(curve, 0).y, y) << c.name << ", curve " << curve;
            }
        }
        if (c.xSource == 3) {
            EXPECT_EQ(Point(0, 0).x, 20.0) << c.name;
        }
    }
}

TEST_F(DiagramForm, AChannelAsXStartsAtMinus1000UntilItsFirstValue) {
    frame.settings.nXSource = 3;
    form.InitChartForMeasurement(true);
    EXPECT_EQ(form.CurrentX(), -1000.0);
    Add({1.0, 7.5, 0.0, 0.0}, {1, 1, 0, 0}, false, {0, -1, -1, -1});
    EXPECT_EQ(form.CurrentX(), 7.5);
    EXPECT_EQ(form.XMin(), 7.5);
    EXPECT_EQ(form.XMax(), 7.5);
}

TEST_F(DiagramForm, TheEndOfARunSavesThePictureOrSaysWhyNot) {
    frame.nAutoStorage = 1;
    frame.folder = (testsupport::TestHome() / "diagrams").string();
    form.InitChartForMeasurement(true);
    for (int k = 0; k < 50; ++k) Add({k * 0.1, 0.0, 0.0, 0.0}, {1, 0, 0, 0});
    form.UpdateChart(1);
    form.StartAutoStoreDiagram();
    EXPECT_FALSE(form.IsChartActive());
    ASSERT_TRUE(
        testsupport::PumpUntil([&] { return !frame.calls.empty() && frame.calls.back() == "stored 0"; }));
    EXPECT_TRUE(std::filesystem::exists(frame.folder + "/diagram.bmp"));
    EXPECT_EQ(frame.calls, (std::vector<std::string>{"capture", "restore", "displays 5", "status 5270",
                                                     "focus", "end wait", "stored 0"}));

    frame.calls.clear();
    frame.folder = (testsupport::TestHome() / "missing" / "diagrams").string();
    frame.displays.nLanguage = 1000;
    form.StartAutoStoreDiagram();
    // The box comes once the end of the run is through, not inside it.
    ASSERT_TRUE(testsupport::PumpUntil([] { return !testsupport::ScriptedDialogs().ShownTexts().empty(); }));
    EXPECT_EQ(testsupport::ScriptedDialogs().ShownTexts(),
              std::vector<std::string>{"The automatic storage of the diagram was not executed because the "
                                       "creation of folder '" +
                                       frame.folder + "' failed."});
    EXPECT_FALSE(std::filesystem::exists(frame.folder));
    EXPECT_EQ(frame.calls, (std::vector<std::string>{"displays 5", "status 5270", "focus", "end wait"}));
}

}  // namespace

// The chart's property sheet in the form's language: the tabs and fields get the texts of the
// language, the axis title field is named as the curve's title field is ("Bezeichner", "Label"),
// and the page for the curve's marker type reads as a choice. With TRQK_SCREENSHOT_DIR set, the
// three pages are kept there as pictures in each language.
TEST_F(DiagramForm, ThePropertySheetSpeaksTheFormsLanguage) {
    const struct {
        int language;
        std::vector<std::string> tabs;
        const char* axisTitle;
        const char* apply;
    } cases[] = {{0, {"Diagramm", "Achse", "Meßkurve"}, "Bezeichner", "Übernehmen"},
                 {1000, {"Diagram", "Axis", "Measured curve"}, "Label", "Appy"},
                 {2000, {"Diagramme", "Axe", "Courbe mesurée"}, "Libellé", "Appliquer"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        frame.displays.nLanguage = c.language;
        form.SetContextMenuTexts();
        CGraphicDisplayWnd& chart = form.Chart();
        chart.ShowProperties();
        CChartPage& sheet = *chart.GetPropertySheet();
        std::vector<std::string> tabs;
        for (int t = 0; t < sheet.GetTabCount(chartdlg::IDC_TABS); ++t)
            tabs.push_back(sheet.GetPage(sheet.GetPageOfTab(t))->GetWindowText());
        EXPECT_EQ(tabs, c.tabs);
        EXPECT_EQ(sheet.GetAxisDlg()->GetDlgItemText(1015), c.axisTitle);
        EXPECT_EQ(sheet.GetCurveDlg()->GetDlgItemText(1008), c.axisTitle);
        EXPECT_EQ(sheet.GetChartDlg()->GetDlgItemText(chartdlg::IDC_APPLY), c.apply);
        for (int page = 0; page < 3; ++page) {
            for (const UINT id : {1001u, 1015u, 1011u, 6039u, 6062u}) {
                if (!sheet.GetPage(page)->GetDlgItem(id)) continue;
                EXPECT_FALSE(sheet.GetPage(page)->GetDlgItemText(id).empty()) << page << " " << id;
            }
        }
        if (const char* dir = std::getenv("TRQK_SCREENSHOT_DIR")) {
            for (int tab = 0; tab < 3; ++tab) {
                sheet.ChooseTab(chartdlg::IDC_TABS, tab);
                const auto png = std::filesystem::path(dir) / ("chart-sheet-" + std::to_string(c.language) +
                                                               "-" + std::to_string(tab) + ".png");
                plat::SavePng(GrabWindowPicture(sheet), png.string());
            }
        }
        chart.HideProperties();
    }
}

// The picture of a capture is the chart at the size it takes in the diagram bar of the capture's
// rectangle, whatever the bar shows on the screen yet; with the bar left as it is, at its own size.
// The chart window's sliders take their bands of it on the screen, and none in the picture.
TEST_F(DiagramForm, TheCapturedPictureHasTheSizeOfTheCapture) {
    CFakeBarFrame bars;
    CDockingBar bar;
    bars.diagramBar = &bar;
    form.InitChartForMeasurement(true);
    for (int k = 0; k < 50; ++k) Add({k * 0.1, 0.0, 0.0, 0.0}, {1, 0, 0, 0});
    form.UpdateChart(1);
    const auto path = testsupport::TestHome() / "capture.bmp";
    const int bands = form.Chart().GetSliderHeight() + form.Chart().GetRangeSliderHeight();
    ASSERT_GT(bands, 0);

    frame.captureRect = CRect(100, 50, 1660, 1050);
    const CRect client = bar.PaneClientRect(DockArea::Float, CSize(1560, 1000));
    ASSERT_TRUE(form.SaveCapture(path.string()));
    QImage picture(QString::fromStdString(path.string()));
    EXPECT_EQ(picture.size(), QSize(client.Width() - 19, client.Height() - 19 - bands));
    EXPECT_GT(picture.width(), 1400) << "not the chart's size on the screen";

    frame.captureRect = CRect();
    ASSERT_TRUE(form.SaveCapture(path.string()));
    picture = QImage(QString::fromStdString(path.string()));
    const CRect shown = form.Chart().GetChart()->GetClientRect();
    EXPECT_EQ(picture.size(), QSize(shown.Width(), shown.Height()));
    EXPECT_EQ(shown.Height(), form.Chart().GetClientRect().Height() - bands);
}
