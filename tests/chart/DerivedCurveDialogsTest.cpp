#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "chart/Chart.h"
#include "chart/ChartLabel.h"
#include "chart/PolynomialSolver.h"
#include "chart/dialogs/ChartDialogIds.h"
#include "chart/dialogs/CurveDlg.h"
#include "chart/dialogs/MovingAvgDlg.h"
#include "chart/dialogs/TrendDlg.h"
#include "platform/DialogService.h"
#include "platform/gdi/PngFile.h"
#include "platform/gdi/ScreenDC.h"

using namespace chartdlg;

namespace {

// A curve page whose dialogs are answered by a script instead of a modal loop: the dialog is
// shown modeless, the script fills it in and presses a button, and the dialog's answer is OK only
// when it closed on OK.
class ScriptedCurvePage : public CCurveDlg {
public:
    using CCurveDlg::CCurveDlg;
    // Fills in the dialog; the button to press (IDOK or IDCANCEL).
    std::function<int(CDialog&)> script = [](CDialog&) { return IDOK; };
    int dialogsRun = 0;
    bool stayedOpen = false;

protected:
    int RunModal(CDialog& dialog) override {
        ++dialogsRun;
        dialog.CreateDlg(nullptr, false);
        const int button = script(dialog);
        dialog.ClickDlgItem(static_cast<UINT>(button));
        stayedOpen = dialog.IsWindowVisible() != FALSE;
        if (stayedOpen) dialog.ClickDlgItem(IDCANCEL);
        return button == IDOK && !stayedOpen ? IDOK : IDCANCEL;
    }
};

// Two curves on one pair of axes: "Torque" (six uneven values) and "Speed" (an exact quadratic in
// x), with the curve page on "Speed" unless a test switches it.
class DerivedCurveTest : public testing::Test {
protected:
    void SetUp() override {
        plat::SetDialogService(&dialogs);
        ASSERT_TRUE(chart.Create(nullptr, CRect(0, 0, 400, 300), WS_CHILD));
        const double torque[] = {1, 3, 2, 6, 4, 8};
        std::vector<TDataPoint> a, b;
        for (int i = 0; i < 6; ++i) {
            const double x = i;
            a.push_back({x, torque[i]});
            b.push_back({x, 2 - 3 * x + 0.5 * x * x});
        }
        chart.SetData(a.data(), 6, 0, 0, 0, true, true, true);
        chart.SetData(b.data(), 6, 1, 0, 0, true, true, true);
        chart.GetCurve(0).SetLabel("Torque");
        chart.GetCurve(1).SetLabel("Speed");
        page.SetCurve(1);
        ASSERT_TRUE(page.CreateDlg(nullptr, false, true));
    }
    void TearDown() override { plat::SetDialogService(nullptr); }

    const CChartDataSerie& Last() { return chart.GetCurve(chart.GetCurveCount() - 1); }
    static std::vector<double> Ys(const CChartDataSerie& curve) {
        std::vector<double> ys;
        for (long i = 0; i < curve.GetCount(); ++i) ys.push_back(curve.GetPoints()[i].y);
        return ys;
    }
    static std::vector<double> Xs(const CChartDataSerie& curve) {
        std::vector<double> xs;
        for (long i = 0; i < curve.GetCount(); ++i) xs.push_back(curve.GetPoints()[i].x);
        return xs;
    }

    plat::CScriptedDialogs dialogs;
    CChart chart;
    ScriptedCurvePage page{&chart, nullptr};
};

void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << what << " point " << i;
}

}  // namespace

TEST_F(DerivedCurveTest, MovingAveragesOfEveryKindAreAddedAfterTheCurve) {
    // y = 1 3 2 6 4 8, window 3. Point 0 stays; point i averages the min(i, 3) points up to i.
    const double s = std::sqrt(0.5);  // sine weights with a window of 3: sin(k pi / 4)
    const struct {
        int kind;
        const char* name;
        std::vector<double> ys;
    } cases[] = {
        {0, "Torque AVG, simple", {1, 3, 2.5, 11.0 / 3, 4, 6}},
        {1, "Torque AVG, linear", {1, 3, 7.0 / 3, 25.0 / 6, 13.0 / 3, 19.0 / 3}},
        {2, "Torque AVG, exponential", {1, 2, 2, 4, 4, 6}},
        {3, "Torque AVG, triangular", {1, 3, 2.5, 13.0 / 4, 4.5, 5.5}},
        {4,
         "Torque AVG, sine weighted",
         {1, 3, (2 + 3 * s) / (1 + s), (9 * s + 2) / (1 + 2 * s), (6 * s + 6) / (1 + 2 * s),
          (14 * s + 4) / (1 + 2 * s)}},
    };
    page.SetCurve(0);
    page.LoadCurve();
    for (const auto& c : cases) {
        page.script = [&](CDialog& dialog) {
            dialog.ChooseItem(IDC_AVGKIND, c.kind);
            dialog.SetDlgItemInt(IDC_WINDOWSIZE, 3);
            return IDOK;
        };
        const int before = chart.GetCurveCount();
        page.AddMovingAverage();
        ASSERT_EQ(chart.GetCurveCount(), before + 1) << c.name;
        const CChartDataSerie& added = Last();
        EXPECT_EQ(added.GetLabel(), c.name);
        EXPECT_EQ(added.GetCurveIndex(), before);
        EXPECT_EQ(added.GetXAxisIndex(), 0);
        EXPECT_EQ(added.GetYAxisIndex(), 0);
        ExpectNear(Xs(added), {0, 1, 2, 3, 4, 5}, c.name);
        ExpectNear(Ys(added), c.ys, c.name);
    }
    // The page still edits the curve it showed, though the chart's curve list has grown.
    EXPECT_EQ(page.GetCurve(), &chart.GetCurve(0));
    EXPECT_EQ(page.GetDlgItemText(IDC_AXLABEL), "Torque");
    EXPECT_EQ(chart.GetCurve(0).GetCount(), 6);
}

TEST_F(DerivedCurveTest, MovingAverageWindowIsLimitedToHalfTheCurve) {
    int maximumShown = -1;
    page.script = [&](CDialog& dialog) {
        dialog.SetDlgItemInt(IDC_WINDOWSIZE, 50);  // the field holds it to 6 / 2
        maximumShown = dialog.GetDlgItemInt(IDC_WINDOWSIZE);
        return IDOK;
    };
    page.AddMovingAverage();
    EXPECT_EQ(maximumShown, 3);
    EXPECT_EQ(Last().GetLabel(), "Speed AVG, simple");

    // A curve of one point allows no window at all: OK is refused with a message, only Cancel closes.
    const TDataPoint single{0, 1};
    chart.SetData(&single, 1, chart.GetCurveCount(), 0, 0, true, true, false);
    page.SetCurve(chart.GetCurveCount() - 1);
    const int before = chart.GetCurveCount();
    page.script = [](CDialog&) { return IDOK; };
    page.AddMovingAverage();
    EXPECT_TRUE(page.stayedOpen);
    EXPECT_EQ(chart.GetCurveCount(), before);
    EXPECT_EQ(dialogs.ShownTexts(), std::vector<std::string>{"Enter an integer between 1 and 0."});
}

TEST_F(DerivedCurveTest, CancelAddsNothing) {
    page.script = [](CDialog&) { return IDCANCEL; };
    page.AddMovingAverage();
    page.AddLinearTrend();
    page.AddCubicTrend();
    page.AddPolynomialTrend();
    EXPECT_EQ(page.dialogsRun, 4);
    EXPECT_EQ(chart.GetCurveCount(), 2);
    EXPECT_EQ(chart.GetObjects().size(), 1u) << "no formula label";
}

TEST_F(DerivedCurveTest, LinearAndCubicTrendsRunOnByTheExtension) {
    page.script = [](CDialog& dialog) {
        dialog.SetDlgItemInt(IDC_EXTENSION, 2);
        return IDOK;
    };
    // Torque: the straight line over the positions t = 1 .. 6 is 1.2 t - 0.2, so 1 + 1.2 x here.
    page.SetCurve(0);
    page.AddLinearTrend();
    ASSERT_EQ(chart.GetCurveCount(), 3);
    EXPECT_EQ(Last().GetLabel(), "Torque Trend (lin.)");
    ExpectNear(Xs(Last()), {0, 1, 2, 3, 4, 5, 6, 7}, "linear x");
    ExpectNear(Ys(Last()), {1, 2.2, 3.4, 4.6, 5.8, 7, 8.2, 9.4}, "linear y");

    // Speed (2, -0.5, -2, -2.5, -2, -0.5): the cubic c t^3 through the origin nearest to it has
    // c = (sum of t^3 y) / (sum of t^6) = -574 / 67171.
    page.SetCurve(1);
    page.AddCubicTrend();
    ASSERT_EQ(chart.GetCurveCount(), 4);
    EXPECT_EQ(Last().GetLabel(), "Speed Trend (cub.)");
    std::vector<double> want;
    for (double t = 1; t <= 8; ++t) want.push_back(-574.0 / 67171.0 * t * t * t);
    ExpectNear(Xs(Last()), {0, 1, 2, 3, 4, 5, 6, 7}, "cubic x");
    ExpectNear(Ys(Last()), want, "cubic y");
    EXPECT_EQ(page.GetCurve(), &chart.GetCurve(1));
}

TEST_F(DerivedCurveTest, TrendExtensionIsHeldToTenTimesTheCurve) {
    page.script = [](CDialog& dialog) {
        dialog.SetDlgItemInt(IDC_EXTENSION, 100000000);
        return IDOK;
    };
    page.AddLinearTrend();
    ASSERT_EQ(chart.GetCurveCount(), 3);
    EXPECT_EQ(Last().GetCount(), 6 + 60);
    EXPECT_DOUBLE_EQ(Last().GetPoints()[65].x, 65.0);

    // On its own the dialog offers the full range.
    CTrendDlg dialog(nullptr);
    dialog.CreateDlg(nullptr, false, true);
    dialog.SetDlgItemInt(IDC_EXTENSION, 100000000);
    EXPECT_EQ(dialog.GetDlgItemInt(IDC_EXTENSION), 100000000);
}

TEST_F(DerivedCurveTest, TooFewPointsForATrendAddNothing) {
    const TDataPoint single{0, 1};
    chart.SetData(&single, 1, 2, 0, 0, true, true, false);
    page.SetCurve(2);
    page.AddLinearTrend();  // a trend runs on with the curve's first step, which one point lacks
    page.AddCubicTrend();
    EXPECT_EQ(chart.GetCurveCount(), 3);
    const TDataPoint three[] = {{0, 1}, {1, 2}, {2, 0}};
    chart.SetData(three, 3, 3, 0, 0, true, true, false);
    page.SetCurve(3);
    page.script = [](CDialog& dialog) {
        dialog.SetDlgItemInt(IDC_MAXDEGREE, 5);  // six coefficients from three points
        return IDOK;
    };
    page.AddPolynomialTrend();
    EXPECT_EQ(chart.GetCurveCount(), 4);
    EXPECT_EQ(chart.GetObjects().size(), 1u);
    // Three points are enough for the cubic through the origin.
    page.AddCubicTrend();
    EXPECT_EQ(chart.GetCurveCount(), 5);
}

TEST_F(DerivedCurveTest, PolynomialTrendAddsTheCurveAndItsFormula) {
    page.script = [](CDialog& dialog) {
        dialog.SetDlgItemInt(IDC_EXTENSION, 10);
        dialog.SetDlgItemInt(IDC_MAXDEGREE, 2);
        return IDOK;
    };
    page.AddPolynomialTrend();
    ASSERT_EQ(chart.GetCurveCount(), 3);
    const CChartDataSerie& added = Last();
    EXPECT_EQ(added.GetLabel(), "Speed Trend (poly.) ");
    ASSERT_EQ(added.GetCount(), 16) << "ten values more than the source";
    std::vector<double> want;
    for (double x = 0; x < 16; ++x) want.push_back(2 - 3 * x + 0.5 * x * x);
    ExpectNear(Xs(added), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, "poly x");
    ExpectNear(Ys(added), want, "poly y");

    // Degree 2 is three coefficients, kept in the source curve.
    EXPECT_EQ(chart.GetCurve(1).GetSolver().GetCount(), 3);
    const std::vector<CChartObject*> objects = chart.GetObjects();
    ASSERT_EQ(objects.size(), 2u);
    auto* label = dynamic_cast<CChartLabel*>(objects.back());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), "f(x)=2.0000e+00*X^0+\n-3.0000e+00*X^1+\n5.0000e-01*X^2");
    const CRect r = label->GetRect();
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 200);
    CScreenDC dc;
    dc.SelectObject(label->GetFont());
    CRect widest(0, 0, 1, 1), line(0, 0, 1, 1);
    dc.DrawText("f(x)=2.0000e+00*X^0+", &widest, DT_CALCRECT | DT_SINGLELINE);
    dc.DrawText("f(x)=", &line, DT_CALCRECT | DT_SINGLELINE);
    // In the label's font, with the pixel the label keeps free inside its edge on every side.
    EXPECT_EQ(r.Width(), widest.Width() + 2) << "as wide as the widest line";
    EXPECT_EQ(r.Height(), 3 * line.Height() + 2) << "three lines high";
    EXPECT_EQ(page.GetCurve(), &chart.GetCurve(1));
}

TEST_F(DerivedCurveTest, DegreeIsTheHighestPowerUpToTwenty) {
    const struct { int typed, coefficients; } cases[] = {{2, 3}, {5, 6}, {20, 21}, {25, 21}, {1, 3}};
    for (const auto& c : cases) {
        page.script = [&](CDialog& dialog) {
            dialog.SetDlgItemInt(IDC_MAXDEGREE, c.typed);
            return IDOK;
        };
        page.AddPolynomialTrend();
        EXPECT_EQ(chart.GetCurve(1).GetSolver().GetCount(), c.coefficients) << c.typed;
    }
    EXPECT_LE(CTrendDlg::kMaxDegree + 1, CPolynomialSolver::kMaxCoefficients);
}

TEST(PolynomialFormula, SkipsZeroCoefficients) {
    CPolynomialSolver fit;
    // y = x through symmetric points: the constant and square terms come out exactly zero.
    const TDataPoint odd[] = {{-1, -1}, {0, 0}, {1, 1}};
    ASSERT_TRUE(fit.Fit(3, 3, odd));
    EXPECT_EQ(CCurveDlg::PolynomialFormula(fit, 3), "f(x)=1.0000e+00*X^1+\n");
    const TDataPoint flat[] = {{0, 0}, {1, 0}, {2, 0}};
    ASSERT_TRUE(fit.Fit(3, 2, flat));
    EXPECT_EQ(CCurveDlg::PolynomialFormula(fit, 2), "f(x)=");
    const TDataPoint line[] = {{0, 1234.5678}, {1, 1234.5678}};
    ASSERT_TRUE(fit.Fit(2, 1, line));
    EXPECT_EQ(CCurveDlg::PolynomialFormula(fit, 1), "f(x)=1.2346e+03*X^0");
}

TEST_F(DerivedCurveTest, PageButtonsStartTheOperations) {
    page.script = [](CDialog&) { return IDOK; };
    const UINT buttons[] = {IDC_ADDMOVINGAVG, IDC_ADDLINEARTREND, IDC_ADDCUBICTREND, IDC_ADDPOLYTREND};
    for (UINT id : buttons) page.ClickDlgItem(id);
    EXPECT_EQ(page.dialogsRun, 4);
    ASSERT_EQ(chart.GetCurveCount(), 6);
    EXPECT_EQ(chart.GetCurve(2).GetLabel(), "Speed AVG, simple");
    EXPECT_EQ(chart.GetCurve(3).GetLabel(), "Speed Trend (lin.)");
    EXPECT_EQ(chart.GetCurve(4).GetLabel(), "Speed Trend (cub.)");
    EXPECT_EQ(chart.GetCurve(5).GetLabel(), "Speed Trend (poly.) ");
}

TEST(DerivedCurveDialogs, StartWithTheirDefaults) {
    CMovingAvgDlg average(nullptr);
    average.CreateDlg(nullptr, false, true);
    EXPECT_EQ(average.GetCurSel(IDC_AVGKIND), 0);
    EXPECT_EQ(average.GetCount(IDC_AVGKIND), 5);
    EXPECT_EQ(average.GetDlgItemInt(IDC_WINDOWSIZE), 10);
    CTrendDlg trend(nullptr);
    trend.CreateDlg(nullptr, false, true);
    EXPECT_EQ(trend.GetDlgItemInt(IDC_EXTENSION), 0);
    EXPECT_EQ(trend.GetDlgItemInt(IDC_MAXDEGREE), 5);
}

// Not a check: writes the chart with a polynomial trend and its formula as a picture to the folder
// TRQK_SHOTS names, for a look.
TEST_F(DerivedCurveTest, Picture) {
    const char* folder = std::getenv("TRQK_SHOTS");
    if (!folder) GTEST_SKIP();
    page.script = [](CDialog& dialog) {
        dialog.SetDlgItemInt(IDC_EXTENSION, 3);
        dialog.SetDlgItemInt(IDC_MAXDEGREE, 3);
        return IDOK;
    };
    page.SetCurve(0);
    page.AddPolynomialTrend();
    chart.MoveWindow(CRect(0, 0, 700, 450));
    chart.ShowWindow(SW_SHOW);
    chart.UpdateWindow();
    plat::SavePng(GrabWindowPicture(chart), std::string(folder) + "/chart-formula.png");
}

// Not a check: writes the dialogs as pictures to the folder TRQK_SHOTS names, for a look.
TEST(DerivedCurveDialogs, Pictures) {
    const char* folder = std::getenv("TRQK_SHOTS");
    if (!folder) GTEST_SKIP();
    CMovingAvgDlg average(nullptr);
    average.CreateDlg(nullptr, false);
    plat::SavePng(GrabWindowPicture(average), std::string(folder) + "/moving-average.png");
    CTrendDlg trend(nullptr);
    trend.CreateDlg(nullptr, false);
    trend.SetDlgItemInt(IDC_EXTENSION, 100000000);
    plat::SavePng(GrabWindowPicture(trend), std::string(folder) + "/trend.png");
}
