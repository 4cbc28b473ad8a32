// The live chart as the user works it: the context menu (what it offers, what each entry does), the
// tooltip of the curve under the mouse, the texts of the property sheet; and the window's settings by
// index, the x decimals for a span, and the curves as a delimited data file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "chart/dialogs/AxisDlg.h"
#include "chart/dialogs/ChartDialogIds.h"
#include "chart/dialogs/ChartDlg.h"
#include "chart/dialogs/CurveDlg.h"
#include "displays/GraphicDisplayWnd.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "platform/MsgWnd.h"
#include "platform/wnd/PopupMenu.h"
#include "tests/chart/ChartTestSupport.h"
#include "tests/support/FileText.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr UINT kDone = WM_APP + 78;

// A window that notes when a message posted after the chart's notices has arrived.
class Marker : public CMsgWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override {
        if (message == kDone) done = true;
        return 0;
    }
    // Runs the loop until everything posted before now was handled.
    void Drain() {
        done = false;
        PostMessage(kDone);
        EXPECT_TRUE(testsupport::PumpUntil([this] { return done; }));
    }
    bool done = false;
};

// What a menu showed: its entries, "-" for a separator, "[x] " before a checked entry.
std::vector<std::string> Shown(const std::vector<CPopupMenuItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.separator ? "-" : (i.checked ? "[x] " : "") + i.text);
    return out;
}

class ChartMenu : public testing::Test {
protected:
    ChartMenu() {
        parent.Create(nullptr, CRect(0, 0, 600, 300), WS_VISIBLE);
        wnd.CWnd::Create(&parent, CRect(0, 0, 600, 300), WS_CHILD | WS_VISIBLE, 1209);
        EXPECT_TRUE(wnd.Create(&parent, 1209, 0));
        wnd.ReallocateMemory(1000, 4);
        for (int x = 0; x <= 20; ++x) wnd.AddPoint(0, x, x);
        wnd.showCurve(0, true, true, true);
        wnd.SetCurveLabel(0, "Kanal A [N·m]");
        wnd.SetXAxisLabel("Zeit [s]");
        // The hit test finds the curve where it was last painted.
        Chart().Invalidate();
        EXPECT_TRUE(testsupport::PumpUntil([this] { return Chart().GetLastPainting() != nullptr; }));
        CPopupMenu::SetScript([this](const std::vector<CPopupMenuItem>& items) -> UINT {
            menus.push_back(Shown(items));
            for (const auto& i : items)
                if (!i.separator && i.text == choose) return i.id;
            return 0;
        });
    }
    ~ChartMenu() override { CPopupMenu::SetScript({}); }

    CChart& Chart() { return *wnd.GetChart(); }
    // The pixel of a point of curve 0.
    CPoint At(double x, double y) {
        const TDataPoint p{x, y};
        return CPoint(Chart().GetXAxis(0).ValueToPoint(&p).x, Chart().GetYAxis(0).ValueToPoint(&p).y);
    }
    void Mouse(QEvent::Type type, CPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(p.x, p.y), QPointF(p.x, p.y), button, held, Qt::NoModifier);
        QApplication::sendEvent(Chart().GetWidget(), &e);
    }
    // A right click on the chart, and the menu it brings (if any) answered with `entry`.
    void RightClick(CPoint at, std::string entry = {}) {
        choose = std::move(entry);
        Mouse(QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
        Mouse(QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
        marker.Drain();
    }
    void Hover(CPoint at) {
        Mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        marker.Drain();
    }
    CPoint Empty() { return At(15, 2); }

    CWnd parent;
    CGraphicDisplayWnd wnd;
    Marker marker;
    std::string choose;
    std::vector<std::vector<std::string>> menus;
};

TEST_F(ChartMenu, WhatTheMenuOffers) {
    const std::vector<std::string> all = {"Selektieren",
                                          "Zoom in",
                                          "Zoom out",
                                          "Verschieben",
                                          "Cursor",
                                          "Raster ein/aus",
                                          "Auf X-Achse einpassen",
                                          "Auf Y-Achse einpassen",
                                          "Legende anzeigen",
                                          "Graph ein/aus",
                                          "Graph ausmessen",
                                          "Rücksetzen",
                                          "-",
                                          "Eigenschaften"};
    const auto only = [&](int keep) {
        for (int i = 0; i < CGraphicDisplayWnd::kMenuTexts; ++i)
            if (i != keep) wnd.SetMenuText(i, "");
    };
    const struct {
        const char* what;
        std::function<void()> setUp;
        std::vector<std::vector<std::string>> menus;
    } cases[] = {
        {"the German defaults", [] {}, {all}},
        {"all texts empty: no menu", [&] { only(-1); }, {}},
        {"only the properties: one entry, no separator", [&] { only(12); }, {{"Eigenschaften"}}},
        {"only the properties on a chart without curves: no menu",
         [&] {
             only(12);
             while (Chart().GetCurveCount() > 0) Chart().DeleteCurve(0);
         },
         {}},
        {"the legend shown: its entry checked",
         [&] {
             only(8);
             Chart().SetShowLegend(true);
         },
         {{"[x] Legende anzeigen"}}},
    };
    std::array<std::string, CGraphicDisplayWnd::kMenuTexts> defaults;
    for (int i = 0; i < CGraphicDisplayWnd::kMenuTexts; ++i) defaults[std::size_t(i)] = wnd.GetMenuText(i);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < CGraphicDisplayWnd::kMenuTexts; ++i) wnd.SetMenuText(i, defaults[std::size_t(i)]);
        menus.clear();
        c.setUp();
        RightClick(Empty());
        EXPECT_EQ(menus, c.menus);
    }
}

TEST_F(ChartMenu, EachEntryDoesItsCommand) {
    CChart& chart = Chart();
    const auto range = [](CChartAxis& axis) {
        double lo = 0, hi = 0, step = 0;
        axis.GetRange(&lo, &hi, &step);
        return std::make_pair(lo, hi);
    };

    RightClick(Empty(), "Zoom in");
    EXPECT_EQ(chart.GetMode(), CChart::kModeZoom);
    RightClick(Empty(), "Verschieben");
    EXPECT_EQ(chart.GetMode(), CChart::kModePan);
    RightClick(Empty(), "Cursor");
    EXPECT_EQ(chart.GetMode(), CChart::kModeCursor);
    RightClick(Empty(), "Graph ausmessen");
    EXPECT_EQ(chart.GetMode(), CChart::kModeMeasure);
    RightClick(Empty(), "Rücksetzen");
    EXPECT_EQ(chart.GetMode(), CChart::kModeSelect);
    EXPECT_FALSE(chart.GetInteractive());
    RightClick(Empty(), "Zoom in");
    EXPECT_TRUE(chart.GetInteractive()) << "a mode entry turns interaction on again";

    chart.GetXAxis(0).SetRange(3, 4);
    RightClick(Empty(), "Auf X-Achse einpassen");
    EXPECT_EQ(range(chart.GetXAxis(0)), std::make_pair(0.0, 20.0)) << "fitted to the curve with points";
    chart.GetYAxis(0).SetRange(-50, 50);
    RightClick(Empty(), "Auf Y-Achse einpassen");
    EXPECT_EQ(range(chart.GetYAxis(0)), std::make_pair(0.0, 20.0));

    chart.GetXAxis(0).SetShowGrid(true);
    chart.GetYAxis(1).SetShowGrid(false);
    RightClick(Empty(), "Raster ein/aus");
    EXPECT_FALSE(chart.GetXAxis(0).GetShowGrid());
    EXPECT_TRUE(chart.GetYAxis(1).GetShowGrid());

    const bool legend = chart.GetShowLegend();
    RightClick(Empty(), "Legende anzeigen");
    EXPECT_NE(chart.GetShowLegend(), legend);
    EXPECT_EQ(menus.back()[8], "Legende anzeigen");
    RightClick(Empty(), "Legende anzeigen");
    EXPECT_EQ(chart.GetShowLegend(), legend);
    EXPECT_EQ(menus.back()[8], "[x] Legende anzeigen") << "the check mark follows the legend";

    // The entries for "the curve selected last" act on the curve the chart reported last. The
    // chart's own hit test of a click reports no curve, so a right click leaves them nothing to act
    // on; a curve the mouse rested on before is theirs.
    Hover(At(10, 10));
    ASSERT_EQ(wnd.GetSelectedCurve(), 0);
    wnd.OnMenuCommand(CGraphicDisplayWnd::ID_SELECT);
    EXPECT_TRUE(chart.GetCurve(0).GetSelected());
    wnd.OnMenuCommand(CGraphicDisplayWnd::ID_CURVE_ON_OFF);
    EXPECT_FALSE(chart.GetCurve(0).GetVisible());
    wnd.SetCurveVisible(0, true);
    RightClick(Empty(), "Graph ein/aus");
    EXPECT_EQ(wnd.GetSelectedCurve(), -1);
    EXPECT_TRUE(chart.GetCurve(0).GetVisible()) << "no curve selected: nothing changes";

    RightClick(Empty(), "Eigenschaften");
    ASSERT_NE(wnd.GetPropertySheet(), nullptr);
    EXPECT_TRUE(wnd.GetPropertySheet()->IsWindowVisible());
    wnd.HideProperties();
    EXPECT_FALSE(wnd.GetPropertySheet()->IsWindowVisible());
}

// Resting on a curve shows its values at the mouse 2 s later, for 3 s; moving off it within the
// delay shows nothing.
TEST_F(ChartMenu, TheTooltipOfTheCurveUnderTheMouse) {
    plat::CManualClockScope clock;
    CChartLabel& tip = *wnd.GetTooltip();
    const CPoint on = At(8, 8);
    Hover(on);
    ASSERT_EQ(wnd.GetSelectedCurve(), 0);
    clock.Advance(1999);
    EXPECT_FALSE(tip.GetVisible());
    clock.Advance(1);
    ASSERT_TRUE(tip.GetVisible());
    EXPECT_TRUE(wnd.IsTooltipShown());
    const double x = Chart().GetXAxis(0).PixelToValue(on.x);
    long index = 0;
    Chart().GetXAxis(0).FindPointIndex(&index, x, 0);
    char values[128];
    std::snprintf(values, sizeof values, "%f Zeit [s]\r\n%f Kanal A [N·m]", x,
                  Chart().GetCurve(0).GetY(int(index)));
    EXPECT_EQ(tip.GetText(), std::string("Kurve 1\n") + values);
    EXPECT_EQ(tip.GetRect().TopLeft(), on);
    EXPECT_GE(tip.GetRect().Width(), 100);
    EXPECT_GE(tip.GetRect().Height(), 50);
    clock.Advance(2999);
    EXPECT_TRUE(tip.GetVisible());
    clock.Advance(1);
    EXPECT_FALSE(tip.GetVisible());
    EXPECT_FALSE(wnd.IsTooltipShown());

    // Near the chart's right edge the tooltip, as wide as its text, stays on the chart.
    const CPoint end = At(20, 20);
    Hover(end);
    clock.Advance(2000);
    ASSERT_TRUE(tip.GetVisible());
    EXPECT_GT(tip.GetRect().Width(), 100) << "wide enough for its values";
    EXPECT_LE(tip.GetRect().right, Chart().GetClientRect().right);
    EXPECT_LT(tip.GetRect().left, end.x);
    clock.Advance(3000);

    Hover(on);
    clock.Advance(1500);
    Hover(Empty());
    EXPECT_EQ(wnd.GetSelectedCurve(), -1);
    clock.Advance(5000);
    EXPECT_FALSE(tip.GetVisible()) << "moved off the curve within the delay";

    for (auto off : {std::function<void()>([&] { wnd.SetTooltipDelay(0); }),
                     std::function<void()>([&] { wnd.SetTooltipWidth(0); })}) {
        wnd.SetTooltipDelay(2000);
        wnd.SetTooltipWidth(100);
        off();
        Hover(on);
        clock.Advance(5000);
        EXPECT_FALSE(tip.GetVisible());
        Hover(Empty());
    }
}

// A tooltip holds the values of the points it was made from: when the curve is cleared for the next
// run it goes, whether on show or still waiting for its delay, and does not come up over the new
// points.
TEST_F(ChartMenu, ATooltipGoesWithThePointsItShows) {
    plat::CManualClockScope clock;
    CChartLabel& tip = *wnd.GetTooltip();
    Hover(At(8, 8));
    clock.Advance(2000);
    ASSERT_TRUE(tip.GetVisible());
    ASSERT_TRUE(wnd.ClearCurve(0));
    EXPECT_FALSE(tip.GetVisible());
    EXPECT_FALSE(wnd.IsTooltipShown());

    const auto nextRun = [&] {
        for (int x = 0; x <= 20; ++x) wnd.AddPoint(0, x, 20 - x);
        wnd.showCurve(0, true, true, true);
        wnd.Redraw();
    };
    nextRun();
    Hover(At(8, 12));
    ASSERT_EQ(wnd.GetSelectedCurve(), 0);
    clock.Advance(1500);
    ASSERT_TRUE(wnd.ClearCurve(0));
    nextRun();
    clock.Advance(1000);
    EXPECT_FALSE(tip.GetVisible()) << "its delay is over: " << tip.GetText();
    clock.Advance(5000);

    // The next run's own tooltip comes as before.
    Hover(At(8, 12));
    clock.Advance(2000);
    EXPECT_TRUE(tip.GetVisible());
}

// "Zoom out" after the cursor (which keeps the range the user chose, its ticks as they were) shows
// the whole range with readable ticks again: a step of 1, 2 or 5 times a power of ten, and ticks on
// its multiples, not the span cut in tenths.
TEST_F(ChartMenu, ZoomOutAfterTheCursorGivesReadableTicks) {
    CChart& chart = Chart();
    // A run of 4.47 s on the X axis, 15.95 to 24.04 on the Y axis.
    wnd.SetXRange(0, 4.47);
    chart.GetYAxis(0).SetRange(15.95, 24.04);
    wnd.Redraw();
    ASSERT_TRUE(testsupport::ReadableTicks(chart.GetXAxis(0)));
    ASSERT_TRUE(testsupport::ReadableTicks(chart.GetYAxis(0)));

    RightClick(Empty(), "Cursor");
    RightClick(Empty(), "Zoom out");
    wnd.Redraw();
    EXPECT_TRUE(testsupport::ReadableTicks(chart.GetXAxis(0)));
    EXPECT_TRUE(testsupport::ReadableTicks(chart.GetYAxis(0)));
    double lo = 0, hi = 0, step = 0;
    chart.GetXAxis(0).GetRange(&lo, &hi, &step);
    EXPECT_LE(lo, 0.0);
    EXPECT_GE(hi, 4.47) << "the whole range shown";

    // And so in the next run, whose range the window sets again.
    wnd.SetXRange(0, 1.995);
    wnd.Redraw();
    EXPECT_TRUE(testsupport::ReadableTicks(chart.GetXAxis(0)));
}

// The tooltip texts are read by the window's own formatter: a text that asks for other values than
// the window gives still gives a text, never a read of what was not passed.
TEST(ChartTooltipText, FormatsTakeTheirValuesInOrder) {
    EXPECT_EQ(CGraphicDisplayWnd::FormatTooltipTitle("Kurve %i", 3), "Kurve 3");
    EXPECT_EQ(CGraphicDisplayWnd::FormatTooltipTitle("Curve %d of %s %n %p", 3), "Curve 3 of   ");
    EXPECT_EQ(CGraphicDisplayWnd::FormatTooltipTitle("%s|%5.1f|%%", 3), "3||%");
    EXPECT_EQ(CGraphicDisplayWnd::FormatTooltipValues("%f %s\r\n%f %s", 1.5, "Zeit [s]", -2.0, "A"),
              "1.500000 Zeit [s]\r\n-2.000000 A");
    EXPECT_EQ(CGraphicDisplayWnd::FormatTooltipValues("%.2f %d %s %lu %s %s", 1.5, "t", 2.0, "A"),
              "1.50 t 2 A  ");
    // In German and French the numbers take a decimal comma; the texts keep their points.
    EXPECT_EQ(CGraphicDisplayWnd::FormatTooltipValues("%f %s\r\n%.1f %s", 1.5, "t.", -2.0, "A", ','),
              "1,500000 t.\r\n-2,0 A");
    EXPECT_EQ(CGraphicDisplayWnd::FormatTooltipValues("%999999.999999f|%", 1.25, "", 0, ""),
              "1.250000000000000000000000000000|");
}

TEST_F(ChartMenu, ThePropertySheetTakesTheTextTables) {
    wnd.ShowProperties();
    CChartPage& sheet = *wnd.GetPropertySheet();
    const auto tabs = [&] {
        std::vector<std::string> t;
        for (int i = 0; i < sheet.GetTabCount(chartdlg::IDC_TABS); ++i)
            t.push_back(sheet.GetPage(sheet.GetPageOfTab(i))->GetWindowText());
        return t;
    };
    EXPECT_EQ(tabs(), (std::vector<std::string>{"Diagramm", "Achse", "Meßkurve"}));
    EXPECT_EQ(sheet.GetWindowText(), "Einstellungen") << "each table sets the caption, the curve table last";
    EXPECT_EQ(sheet.GetChartDlg()->GetDlgItemText(1001), "Hintergrund");
    EXPECT_EQ(sheet.GetAxisDlg()->GetDlgItemText(6039), "Aut. anpassen");
    EXPECT_EQ(sheet.GetCurveDlg()->GetDlgItemText(IDCANCEL), "Abbrechen");
    EXPECT_EQ(sheet.GetCurveDlg()->GetDlgItemText(IDOK), "OK") << "OK has no row";

    // A table without a tab row leaves its page out; a row for a control the page lacks is passed over.
    auto axis = wnd.GetAxisDlgTexts();
    std::erase_if(axis, [](const auto& row) { return row.nControlId == -2; });
    axis.push_back({4242, "nowhere"});
    axis.push_back({1015, "Titel"});
    wnd.SetAxisDlgTexts(axis);
    EXPECT_EQ(sheet.GetAxisDlg()->GetDlgItemText(1015), "Bezeichner")
        << "new texts wait for the next showing";
    wnd.ShowProperties();
    EXPECT_EQ(sheet.GetTabCount(chartdlg::IDC_TABS), 2);
    EXPECT_EQ(sheet.GetPageOfTab(1), 2);
    sheet.ChooseTab(chartdlg::IDC_TABS, 1);
    EXPECT_TRUE(sheet.GetCurveDlg()->IsWindowVisible()) << "the second tab is the curve page now";
    EXPECT_EQ(sheet.GetAxisDlg()->GetDlgItemText(1015), "Titel");
}

TEST_F(ChartMenu, SettingsByIndexActOnlyInsideTheChart) {
    const int curves = wnd.GetCurveCount();
    ASSERT_EQ(curves, 10);
    const COLORREF before = Chart().GetCurve(9).GetColor();
    wnd.SetCurveColor(curves, RGB(1, 2, 3));
    wnd.SetCurveColor(-1, RGB(1, 2, 3));
    EXPECT_EQ(Chart().GetCurve(9).GetColor(), before);
    const struct {
        const char* what;
        long long answer, expected;
    } defaults[] = {{"line size", wnd.GetCurveLineSize(curves), -1},
                    {"line style", wnd.GetCurveLineStyle(-1), -1},
                    {"marker symbol", wnd.GetCurveMarkerSymbol(curves), -1},
                    {"marker size", wnd.GetCurveMarkerSize(curves), -1},
                    {"marker type", wnd.GetCurveMarkerType(curves), -1},
                    {"show marker", wnd.GetCurveShowMarker(curves), 0},
                    {"curve colour", wnd.GetCurveColor(curves), 0},
                    {"axis colour", wnd.GetYAxisColor(10), 0},
                    {"auto scale", wnd.GetYAxisAutoScale(10), 0}};
    for (const auto& d : defaults) EXPECT_EQ(d.answer, d.expected) << d.what;
    EXPECT_EQ(wnd.GetCurveLabel(curves), "");
    EXPECT_EQ(wnd.GetYAxisLabel(-1), "");

    wnd.SetYAxisColor(3, RGB(9, 8, 7));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Chart().GetYAxis(i).GetColor() == RGB(9, 8, 7), i == 3) << i;
    wnd.SetCurveMarkerSize(2, 6);
    EXPECT_EQ(wnd.GetCurveMarkerSize(2), 6);

    const COLORREF inner = Chart().GetInnerColor();
    wnd.SetInnerColor(RGB(10, 20, 30));
    EXPECT_EQ(wnd.GetInnerColor(), RGB(10, 20, 30));
    EXPECT_EQ(Chart().GetInnerColor(), inner) << "the chart keeps the colour it was built with";
}

// The decimals for a span go to the chart only when they differ from the last ones any window gave.
TEST_F(ChartMenu, XDecimalsFollowTheSpan) {
    const auto format = [&] { return Chart().GetXAxis(0).GetDisplayFmt(); };
    wnd.SetXAxisDecimalsForSpan(0, 10);
    wnd.SetXAxisDecimalsForSpan(0, 0.1);
    EXPECT_EQ(format(), "%5.3f");
    Chart().GetXAxis(0).SetDisplayFmt("%g");
    wnd.SetXAxisDecimalsForSpan(0, 0.1);
    EXPECT_EQ(format(), "%g") << "the same choice again leaves the chart alone";
    wnd.SetXAxisDecimalsForSpan(0, 3);
    EXPECT_EQ(format(), "%5.1f");
    wnd.SetXAxisDecimalsForSpan(0, 10);
    EXPECT_EQ(format(), "%5.0f");
    const struct {
        double span;
        int decimals;
    } spans[] = {{0.0, 3}, {0.1999, 3}, {0.2, 2}, {0.999, 2}, {1.0, 1}, {4.99, 1}, {5.0, 0}, {-1.0, 3}};
    for (const auto& s : spans)
        EXPECT_EQ(CGraphicDisplayWnd::XAxisDecimalsForSpan(s.span), s.decimals) << s.span;
}

// Two curves of 3 and 5 points go out as five rows under X1, Y1, X2, Y2 (and the empty columns of
// the other curves), and come back as the same two curves.
TEST_F(ChartMenu, CurvesGoOutToADelimitedFileAndComeBack) {
    wnd.ClearCurve(0);
    for (int i = 0; i < 3; ++i) wnd.AddPoint(0, i, 10 + i);
    for (int i = 0; i < 5; ++i) wnd.AddPoint(1, 0.5 * i, static_cast<double>(-i));
    const std::string path = (testsupport::TestHome() / "curves.csv").string();
    ASSERT_TRUE(wnd.ExportDataFile(path, ";"));
    const std::string file = testsupport::ReadFile(path);
    std::string header = "X1;Y1;X2;Y2";
    for (int c = 3; c <= 10; ++c) header += ";X" + std::to_string(c) + ";Y" + std::to_string(c);
    const std::string empties(16, ';');
    EXPECT_EQ(file, header + "\r\n0;10;0;0" + empties + "\r\n1;11;0.5;-1" + empties + "\r\n2;12;1;-2" +
                        empties + "\r\n;;1.5;-3" + empties + "\r\n;;2;-4" + empties + "\r\n");

    CWnd other;
    other.Create(nullptr, CRect(0, 0, 600, 300), WS_VISIBLE);
    CGraphicDisplayWnd back;
    back.CWnd::Create(&other, CRect(0, 0, 600, 300), WS_CHILD | WS_VISIBLE, 1209);
    ASSERT_TRUE(back.Create(&other, 1209, 0));
    back.ReallocateMemory(100, 4);
    ASSERT_TRUE(back.ImportDataFile(path, ";"));
    for (int c = 0; c < 2; ++c) {
        ASSERT_EQ(back.GetCurvePointCount(c), wnd.GetCurvePointCount(c)) << c;
        for (int i = 0; i < back.GetCurvePointCount(c); ++i) {
            EXPECT_EQ(back.GetPointX(c, i), wnd.Store().Data(c)[i].x);
            EXPECT_EQ(back.GetPointY(c, i), wnd.Store().Data(c)[i].y);
        }
        EXPECT_TRUE(back.GetChart()->GetCurve(c).GetVisible());
    }
    EXPECT_EQ(back.GetCurvePointCount(2), 0);
    EXPECT_EQ(back.GetLeft(), 0.0);
    EXPECT_EQ(back.GetRight(), 2.0);

    // A damaged file is refused with its reason, and the curves stay.
    std::ofstream(path, std::ios::binary) << "X1;Y1;X2\r\n1;2\r\n";
    testsupport::ScriptedDialogs().Clear();
    EXPECT_FALSE(back.ImportDataFile(path, ";"));
    EXPECT_EQ(testsupport::ScriptedDialogs().ShownTexts(),
              std::vector<std::string>{
                  "ERROR 0008: The Number of Headers is different than the Number of Data Columns!"});
    EXPECT_EQ(back.GetCurvePointCount(1), 5);
    EXPECT_FALSE(back.ImportDataFile((testsupport::TestHome() / "none.csv").string(), ";"));
    EXPECT_EQ(back.GetCurvePointCount(1), 5);

    // Nothing to write: no file.
    for (int c = 0; c < 10; ++c) wnd.ClearCurve(c);
    const std::string empty = (testsupport::TestHome() / "empty.csv").string();
    EXPECT_TRUE(wnd.ExportDataFile(empty, ";"));
    EXPECT_FALSE(std::filesystem::exists(empty));
}

}  // namespace
