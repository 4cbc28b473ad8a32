// Trends and moving averages of a curve, against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "chart/ChartDataSerie.h"

namespace {

CChartDataSerie Curve(const std::vector<TDataPoint>& points) {
    CChartDataSerie c;
    c.SetPoints(points.data(), static_cast<long>(points.size()), true);
    return c;
}

std::vector<TDataPoint> Ys(std::vector<double> ys) {
    std::vector<TDataPoint> p;
    for (std::size_t i = 0; i < ys.size(); ++i) p.push_back({static_cast<double>(i), ys[i]});
    return p;
}

void ExpectPoints(const std::vector<TDataPoint>& got, const std::vector<TDataPoint>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
    }
}

// A trend of a curve with some extra points, and the points it must give.
struct TrendCase {
    const char* what;
    std::vector<TDataPoint> curve;
    int extra;
    std::vector<TDataPoint> want;
};

TEST(TrendTest, LinearTrendIsAStraightLineOverThePointPosition) {
    const TrendCase cases[] = {
        {"slope 2, intercept 0",
         {{10, 2}, {20, 4}, {30, 6}},
         2,
         {{10, 2}, {20, 4}, {30, 6}, {40, 8}, {50, 10}}},
        // Uneven x: the line runs over the positions 1, 2, 3 (slope 10, intercept -35/3), not over x.
        {"uneven x",
         {{0, 1}, {1, 3}, {10, 21}},
         1,
         {{0, -5.0 / 3}, {1, 25.0 / 3}, {10, 55.0 / 3}, {11, 85.0 / 3}}},
        {"large x",
         {{45000.0, 1}, {45000.5, 2}, {45001.0, 3}},
         0,
         {{45000.0, 1}, {45000.5, 2}, {45001.0, 3}}},
        // The same x twice is no obstacle: the positions differ.
        {"equal x", {{1, 1}, {1, 5}}, 1, {{1, 1}, {1, 5}, {1, 9}}},
        {"one point", {{1, 1}}, 0, {}},
    };
    for (const TrendCase& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectPoints(Curve(c.curve).GetLinearTrend(c.extra), c.want);
    }
}

TEST(TrendTest, CubicTrendIsAPureCubicOverThePointPosition) {
    const TrendCase cases[] = {
        // y = 1, 8, 27 at any x: c = 794 / 794 = 1, and the extra point gets 4^3.
        {"cubes", {{5, 1}, {7, 8}, {9, 27}}, 1, {{5, 1}, {7, 8}, {9, 27}, {11, 64}}},
        // Through the origin, nearest to the values: c = (1 + 8) / (1 + 64).
        {"flat", {{0, 1}, {1, 1}}, 1, {{0, 9.0 / 65}, {1, 72.0 / 65}, {2, 243.0 / 65}}},
        {"one point", {{1, 1}}, 0, {}},
    };
    for (const TrendCase& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectPoints(Curve(c.curve).GetCubicTrend(c.extra), c.want);
    }
}

TEST(TrendTest, PolynomialTrendKeepsItsFitAndFailsOnSingularData) {
    CChartDataSerie line = Curve({{0, 3}, {1, 5}, {2, 7}, {4, 11}});
    const auto t = line.GetPolynomialTrend(2, 2);
    ASSERT_EQ(t.size(), 6u);
    EXPECT_NEAR(line.GetSolver().GetCoefficient(0), 3, 1e-9);
    EXPECT_NEAR(line.GetSolver().GetCoefficient(1), 2, 1e-9);
    // Extension points continue with the last step (4 - 2): 6 and 8.
    EXPECT_NEAR(t[4].x, 6, 1e-12);
    EXPECT_NEAR(t[5].x, 8, 1e-12);
    EXPECT_NEAR(t[5].y, 19, 1e-9);
    CChartDataSerie same = Curve({{2, 1}, {2, 5}, {2, 9}});
    EXPECT_TRUE(same.GetPolynomialTrend(2, 0).empty());
    EXPECT_TRUE(line.GetPolynomialTrend(22, 0).empty());
    EXPECT_EQ(line.GetLinearTrend(40).size(), 44u);
    EXPECT_TRUE(line.GetLinearTrend(41).empty());
    EXPECT_TRUE(line.GetPolynomialTrend(2, 100000000).empty());
}

TEST(TrendTest, SolverTakesTheFirstLargestPivot) {
    double m[] = {0, 2, 1, 1};
    double b[] = {4, 3};
    ASSERT_TRUE(CPolynomialSolver::Solve(m, b, 2));
    EXPECT_DOUBLE_EQ(b[0], 1);
    EXPECT_DOUBLE_EQ(b[1], 2);
    double singular[] = {1, 2, 2, 4};
    double rhs[] = {1, 2};
    EXPECT_FALSE(CPolynomialSolver::Solve(singular, rhs, 2));
}

TEST(TrendTest, MovingAveragesKeepPointZeroAndTheXValues) {
    const CChartDataSerie c = Curve(Ys({0, 10, 20, 30, 40}));
    ExpectPoints(c.GetSimpleMovingAverage(3), Ys({0, 10, 15, 20, 30}));
    // Weights 3, 2, 1 on the newest three; at i = 2 weights 2, 1 over points 2 and 1.
    ExpectPoints(c.GetLinearMovingAverage(3),
                 Ys({0, 10, 50.0 / 3, (3 * 30 + 2 * 20 + 10) / 6.0, (3 * 40 + 2 * 30 + 20) / 6.0}));
    // alpha = 2 / 4 = 0.5.
    ExpectPoints(c.GetExponentialMovingAverage(3), Ys({0, 5, 12.5, 21.25, 30.625}));
    ExpectPoints(c.GetExponentialMovingAverage(1), Ys({0, 10, 20, 30, 40}));
    // m = 2 at i = 2: weights w(1) = w(2) = (1 - |1 - 1.5| / 1.5) * 2 = 4/3, an even mean of 20 and 10.
    ExpectPoints(c.GetTriangularMovingAverage(2), Ys({0, 10, 15, 25, 35}));
    const double s1 = std::sin(3.14159265358979 / 3), s2 = std::sin(2 * 3.14159265358979 / 3);
    ExpectPoints(c.GetSineWeightedMovingAverage(2),
                 Ys({0, 10, (s2 * 20 + s1 * 10) / (s1 + s2), (s2 * 30 + s1 * 20) / (s1 + s2),
                     (s2 * 40 + s1 * 30) / (s1 + s2)}));
    EXPECT_TRUE(c.GetSimpleMovingAverage(0).empty());
    EXPECT_TRUE(CChartDataSerie().GetSimpleMovingAverage(3).empty());
}

TEST(TrendTest, TriangularWeightIsZeroForAnEmptyWindow) {
    EXPECT_EQ(TriangularWeight(0, 1, 3), 0);
    EXPECT_DOUBLE_EQ(TriangularWeight(4, 2, 3), 3);
    EXPECT_DOUBLE_EQ(TriangularWeight(4, 1, 3), 1.5);
}

}  // namespace
