// The chart worked with real mouse, wheel and key events: modes, the hit test and the notifications
// it posts, zoom, pan, measurements, the cursor with its read-out, call-outs and trend commands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <cmath>

#include "chart/ChartDataNotation.h"
#include "platform/MsgWnd.h"
#include "platform/wnd/PopupMenu.h"
#include "tests/chart/ChartTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr UINT kDone = WM_APP + 77;

// The chart's parent as far as notifications go: it keeps what arrives, in order.
class Recorder : public CMsgWnd {
public:
    struct Post {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kDone)
            done = true;
        else
            posts.push_back({message, wParam, lParam});
        if (message == CChart::kPointEdited) edited.push_back(*reinterpret_cast<const TEditedPoint*>(wParam));
        return 0;
    }
    // Everything posted so far, once it has arrived.
    std::vector<Post> Take() {
        done = false;
        PostMessage(kDone);
        EXPECT_TRUE(testsupport::PumpUntil([this] { return done; }));
        std::vector<Post> result;
        result.swap(posts);
        return result;
    }
    std::vector<Post> posts;
    std::vector<TEditedPoint> edited;
    bool done = false;
};

std::vector<UINT> Messages(const std::vector<Recorder::Post>& posts) {
    std::vector<UINT> m;
    for (const auto& p : posts) m.push_back(p.message);
    return m;
}

// The same without the hover reports every mouse move brings.
std::vector<UINT> WithoutHover(const std::vector<Recorder::Post>& posts) {
    std::vector<UINT> m;
    for (const auto& p : posts)
        if (p.message != CChart::kCurveHover) m.push_back(p.message);
    return m;
}

class InteractionTest : public ChartFixture {
protected:
    void SetUp() override {
        ChartFixture::SetUp();
        chart.SetOwner(&parent);
        chart.SetShowLegend(false);
        for (int i = 0; i <= 20; ++i) {
            rising.push_back({i * 0.5, i * 0.5});
            flat.push_back({i * 0.5, 2.0});
        }
        chart.SetData(rising.data(), static_cast<long>(rising.size()), 0, 0, 0, false, true, true);
        chart.SetData(flat.data(), static_cast<long>(flat.size()), 1, 0, 0, false, true, false);
        chart.GetCurve(0).SetLabel("torque");
        Paint();
    }

    CPoint At(double x, double y) {
        const TDataPoint p{x, y};
        return CPoint(chart.GetXAxis(0).ValueToPoint(&p).x, chart.GetYAxis(0).ValueToPoint(&p).y);
    }
    void Mouse(QEvent::Type type, CPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(p.x, p.y), QPointF(p.x, p.y), button, held, Qt::NoModifier);
        QApplication::sendEvent(chart.GetWidget(), &e);
    }
    void Move(CPoint p, Qt::MouseButtons held = Qt::NoButton) {
        Mouse(QEvent::MouseMove, p, Qt::NoButton, held);
    }
    void Press(CPoint p, Qt::MouseButton b = Qt::LeftButton) { Mouse(QEvent::MouseButtonPress, p, b, b); }
    void Release(CPoint p, Qt::MouseButton b = Qt::LeftButton) {
        Mouse(QEvent::MouseButtonRelease, p, b, Qt::NoButton);
    }
    void Drag(CPoint from, CPoint to) {
        Press(from);
        Move(from, Qt::LeftButton);
        Move(to, Qt::LeftButton);
        Release(to);
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent down(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(chart.GetWidget(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(chart.GetWidget(), &up);
    }
    void Wheel(int delta, Qt::KeyboardModifiers mods) {
        const QPointF p(100, 100);
        QWheelEvent e(p, p, QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(chart.GetWidget(), &e);
    }
    static std::pair<double, double> Range(CChartAxis& axis) {
        double min, max, step;
        axis.GetRange(&min, &max, &step);
        return {min, max};
    }

    Recorder parent;
    std::vector<TDataPoint> rising, flat;
};

TEST_F(InteractionTest, ZoomNeedsFifteenPixelsAndZoomBackStepsBack) {
    chart.SetZoomMode();
    const auto x0 = Range(chart.GetXAxis(0)), y0 = Range(chart.GetYAxis(0));
    const CPoint a = At(2, 8);
    Drag(a, CPoint(a.x + 14, a.y + 40));
    EXPECT_EQ(Range(chart.GetXAxis(0)), x0);
    EXPECT_TRUE(WithoutHover(parent.Take()).empty());

    const double left = chart.GetXAxis(0).PixelToValue(a.x);
    Drag(a, CPoint(a.x + 15, a.y + 15));
    const auto x1 = Range(chart.GetXAxis(0)), y1 = Range(chart.GetYAxis(0));
    EXPECT_NEAR(x1.first, left, 1e-9);
    EXPECT_LT(x1.second - x1.first, x0.second - x0.first);
    EXPECT_LT(y1.second - y1.first, y0.second - y0.first);
    EXPECT_EQ(WithoutHover(parent.Take()), std::vector<UINT>{CChart::kZoomChanged});
    Paint();
    const auto x1Painted = Range(chart.GetXAxis(0));
    Drag(a, CPoint(a.x + 30, a.y + 30));
    EXPECT_EQ(chart.GetZoomDepth(), 2);

    chart.ZoomBack();
    EXPECT_EQ(Range(chart.GetXAxis(0)), x1Painted);
    chart.ZoomBack();
    EXPECT_EQ(Range(chart.GetXAxis(0)), x0);
    EXPECT_EQ(Range(chart.GetYAxis(0)), y0);
    chart.ZoomBack();  // empty stacks: nothing changes, the parent still hears of it
    EXPECT_EQ(Range(chart.GetXAxis(0)), x0);
    EXPECT_EQ(WithoutHover(parent.Take()), (std::vector<UINT>{CChart::kZoomChanged, CChart::kZoomChanged,
                                                              CChart::kZoomChanged, CChart::kZoomChanged}));
}

TEST_F(InteractionTest, PanMovesTheDataWithTheMouse) {
    chart.SetPanMode();
    EXPECT_FALSE(chart.GetXAxis(0).GetAutoScale());
    const auto x0 = Range(chart.GetXAxis(0)), y0 = Range(chart.GetYAxis(0));
    const CPoint a = At(5, 5);
    const double dx = chart.GetXAxis(0).PixelToValue(a.x + 20) - chart.GetXAxis(0).PixelToValue(a.x);
    parent.Take();
    Drag(a, CPoint(a.x + 20, a.y));
    const auto x1 = Range(chart.GetXAxis(0));
    EXPECT_NEAR(x1.first, x0.first - dx, 1e-9);
    EXPECT_NEAR(x1.second, x0.second - dx, 1e-9);
    EXPECT_EQ(Range(chart.GetYAxis(0)), y0);
    // The range panned to is told to the parent as a zoom is, so what shows the range beside the
    // chart can follow it.
    EXPECT_EQ(WithoutHover(parent.Take()), std::vector<UINT>{CChart::kZoomChanged});
}

TEST_F(InteractionTest, WheelAndKeysScrollAndZoomByATenthOfTheSpan) {
    const auto x0 = Range(chart.GetXAxis(0)), y0 = Range(chart.GetYAxis(0));
    const double sx = (x0.second - x0.first) / 10, sy = (y0.second - y0.first) / 10;
    parent.Take();
    // Every range the wheel or a key scrolls or zooms to is told to the parent as a zoom is.
    Wheel(-120, Qt::NoModifier);
    EXPECT_NEAR(Range(chart.GetXAxis(0)).first, x0.first - sx, 1e-9);
    EXPECT_FALSE(chart.GetXAxis(0).GetAutoScale());
    EXPECT_EQ(WithoutHover(parent.Take()), std::vector<UINT>{CChart::kZoomChanged});
    Wheel(120, Qt::ShiftModifier);
    EXPECT_NEAR(Range(chart.GetYAxis(0)).second, y0.second + sy, 1e-9);
    EXPECT_EQ(WithoutHover(parent.Take()), std::vector<UINT>{CChart::kZoomChanged});
    Key(Qt::Key_Home);
    EXPECT_EQ(Range(chart.GetXAxis(0)), std::make_pair(0.0, 10.0));
    // The full range back is a change of what is shown, as a zoom is: the parent hears of it.
    EXPECT_EQ(WithoutHover(parent.Take()), std::vector<UINT>{CChart::kZoomChanged});
    chart.ResetAxes();
    EXPECT_EQ(WithoutHover(parent.Take()), std::vector<UINT>{CChart::kZoomChanged});

    // Keypad plus, three times: each narrows the span by a fifth.
    double span = 10;
    for (int i = 0; i < 3; ++i) {
        Key(Qt::Key_Plus, Qt::KeypadModifier);
        span *= 0.8;
        const auto r = Range(chart.GetXAxis(0));
        EXPECT_NEAR(r.second - r.first, span, 1e-9);
        EXPECT_EQ(WithoutHover(parent.Take()), std::vector<UINT>{CChart::kZoomChanged});
    }
    Key(Qt::Key_Home);
    parent.Take();
    const struct {
        int key;
        double xShift, yShift;
    } cases[] = {{Qt::Key_Left, 1, 0}, {Qt::Key_Right, -1, 0}, {Qt::Key_Up, 0, -1}, {Qt::Key_Down, 0, 1}};
    for (const auto& c : cases) {
        const auto x = Range(chart.GetXAxis(0)), y = Range(chart.GetYAxis(0));
        Key(c.key);
        EXPECT_NEAR(Range(chart.GetXAxis(0)).first, x.first + c.xShift * (x.second - x.first) / 10, 1e-9)
            << c.key;
        EXPECT_NEAR(Range(chart.GetYAxis(0)).first, y.first + c.yShift * (y.second - y.first) / 10, 1e-9)
            << c.key;
        EXPECT_EQ(WithoutHover(parent.Take()), std::vector<UINT>{CChart::kZoomChanged}) << c.key;
    }

    chart.SetCursorMode();
    Move(At(5, 5));
    parent.Take();
    const CPoint before = chart.GetMousePos();
    const auto x = Range(chart.GetXAxis(0));
    Key(Qt::Key_Right);
    Key(Qt::Key_Down);
    EXPECT_EQ(chart.GetMousePos(), CPoint(before.x + 1, before.y + 1));
    EXPECT_EQ(Range(chart.GetXAxis(0)), x);
    EXPECT_TRUE(WithoutHover(parent.Take()).empty()) << "the cursor moved, the range did not";
}

TEST_F(InteractionTest, ClicksOnAxesAndCurvesAreReportedToTheParent) {
    const CPoint yAxis = chart.GetYAxis(0).GetRect().CenterPoint();
    const CPoint xAxis = chart.GetXAxis(0).GetRect().CenterPoint();
    Press(yAxis);
    Release(yAxis);
    auto posts = parent.Take();
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(posts[0].message, CChart::kYAxisClick);
    EXPECT_EQ(posts[0].wParam, 0u);
    EXPECT_EQ(posts[0].lParam, reinterpret_cast<LPARAM>(&chart));
    Press(xAxis);
    Release(xAxis);
    EXPECT_EQ(parent.Take()[0].message, CChart::kXAxisClick);
    Mouse(QEvent::MouseButtonDblClick, yAxis, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(parent.Take()[0].message, CChart::kYAxisDblClick);
    Mouse(QEvent::MouseButtonDblClick, xAxis, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(parent.Take()[0].message, CChart::kXAxisDblClick);

    // A click on the flat curve (curve 1): a click, then "no hover" once per visible curve.
    const CPoint onFlat = At(7.2, 2);
    Press(onFlat);
    Release(onFlat);
    posts = parent.Take();
    ASSERT_EQ(Messages(posts),
              (std::vector<UINT>{CChart::kCurveHover, CChart::kCurveClick, CChart::kCurveHover}));
    EXPECT_EQ(posts[1].wParam, 1u);
    EXPECT_EQ(chart.GetSelectedCurve(), 1);
    EXPECT_TRUE(chart.GetCurve(1).GetSelected());

    Mouse(QEvent::MouseButtonDblClick, At(9, 6), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(Messages(parent.Take()).back(), CChart::kEmptyDblClick);
    Press(At(9, 6), Qt::RightButton);
    Release(At(9, 6), Qt::RightButton);
    EXPECT_EQ(Messages(parent.Take()).back(), CChart::kRightButtonUp);
}

TEST_F(InteractionTest, AClickOnALegendLineSelectsItsCurve) {
    chart.SetShowLegend(true);
    chart.SetCurveVisible(0, false);
    Paint();
    // The legend lists visible curves only: its one line is curve 1's.
    ASSERT_EQ(chart.GetLegendEntries().size(), 1u);
    const CPoint line = chart.GetLegendEntries()[0].rect.CenterPoint();
    Press(line);
    Release(line);
    EXPECT_TRUE(chart.GetCurve(1).GetSelected());
    Press(At(9, 6));
    Release(At(9, 6));
    EXPECT_FALSE(chart.GetCurve(1).GetSelected());
}

TEST_F(InteractionTest, HoverReportsTheCurveUnderTheMouseOrNoneForEachCurve) {
    Move(At(7.2, 2));
    auto posts = parent.Take();
    ASSERT_EQ(Messages(posts), (std::vector<UINT>{CChart::kCurveHover, CChart::kCurveHover}));
    EXPECT_EQ(static_cast<int>(posts[0].wParam), -1);
    EXPECT_EQ(posts[1].wParam, 1u);
    Move(At(8, 5));
    posts = parent.Take();
    ASSERT_EQ(posts.size(), 2u);
    for (const auto& p : posts) EXPECT_EQ(static_cast<int>(p.wParam), -1);
    chart.SetInteractive(false);
    Move(At(7.2, 2));
    EXPECT_TRUE(parent.Take().empty());
}

TEST_F(InteractionTest, ASelectedAxisGetsAMarkerWhereTheNextClickLands) {
    const CPoint yAxis = chart.GetYAxis(0).GetRect().CenterPoint();
    Press(yAxis);
    Release(yAxis);
    EXPECT_TRUE(chart.GetYAxis(0).GetSelected());
    const CPoint elsewhere = At(8, 6);
    Press(elsewhere);
    Release(elsewhere);
    EXPECT_FALSE(chart.GetYAxis(0).GetSelected());
    ASSERT_EQ(chart.GetYAxis(0).GetMarkerCount(), 1);
    EXPECT_NEAR(chart.GetYAxis(0).GetMarker(0).value, chart.GetYAxis(0).PixelToValue(elsewhere.y), 1e-9);

    // The marker's line follows a drag that starts near it, and goes when the right button is held
    // over it.
    const CPoint near(elsewhere.x - 60, elsewhere.y + 6);
    Press(near);
    Move(near, Qt::LeftButton);
    Move(CPoint(near.x, near.y + 30), Qt::LeftButton);
    Release(CPoint(near.x, near.y + 30));
    EXPECT_NEAR(chart.GetYAxis(0).GetMarker(0).value, chart.GetYAxis(0).PixelToValue(near.y + 30), 1e-9);
    Paint();
    const TDataPoint markerAt{0, chart.GetYAxis(0).GetMarker(0).value};
    const CPoint over(near.x, chart.GetYAxis(0).ValueToPoint(&markerAt).y);
    Press(over, Qt::RightButton);
    Move(over, Qt::RightButton);
    Release(over, Qt::RightButton);
    EXPECT_EQ(chart.GetYAxis(0).GetMarkerCount(), 0);

    // Every marker under the mouse goes at once; one elsewhere stays.
    CChartAxis& axis = chart.GetYAxis(0);
    axis.SetMarker(0, 5, 0, 0);
    axis.SetMarker(1, 5, 0, 0);
    axis.SetMarker(2, 1, 0, 0);
    Paint();
    const CPoint onBoth(near.x, At(0, 5).y);
    Press(onBoth, Qt::RightButton);
    Release(onBoth, Qt::RightButton);
    ASSERT_EQ(axis.GetMarkerCount(), 1);
    EXPECT_EQ(axis.GetMarker(0).value, 1);
}

TEST_F(InteractionTest, SetCursorValuePutsTheCursorOnAPointAndKeepsItInView) {
    chart.SetCursorMode();
    chart.SetCursorValue(0, 3.2, 0, false);
    // At x = 3.2, on the height of the point found there (the next one, (3.5, 3.5)).
    EXPECT_EQ(chart.GetMousePos(), CPoint(At(3.2, 0).x, At(0, 3.5).y));
    EXPECT_EQ(chart.GetCursorValue(0).y, 3.5);
    // Outside the range: the range moves to centre it; inside: it stays, unless flag 8 asks.
    const auto x0 = Range(chart.GetXAxis(0));
    chart.SetCursorValue(0, 3.2, 0, true);
    EXPECT_EQ(Range(chart.GetXAxis(0)), x0);
    chart.SetCursorFlags(chart.GetCursorFlags() | 8);
    chart.SetCursorValue(0, 3.2, 0, true);
    const auto x1 = Range(chart.GetXAxis(0));
    EXPECT_NEAR((x1.first + x1.second) / 2, 3.2, 1e-9);
    EXPECT_NEAR(x1.second - x1.first, x0.second - x0.first, 1e-9);
}

TEST_F(InteractionTest, EditingABorrowedCurveLeavesTheCallersPointsAlone) {
    std::vector<TDataPoint> recorded = rising;
    chart.SetData(recorded.data(), static_cast<long>(recorded.size()), 0, 0, 0, false, false, false);
    Paint();
    chart.SetEditMode();
    const CPoint on = At(5, 5);
    Move(on);
    Press(on);
    Move(CPoint(on.x, on.y - 20), Qt::LeftButton);
    auto posts = parent.Take();
    ASSERT_EQ(parent.edited.size(), 1u);
    const TEditedPoint e = parent.edited[0];
    EXPECT_EQ(e.curve, 0);
    EXPECT_DOUBLE_EQ(e.oldY, recorded[static_cast<std::size_t>(e.point)].y);
    EXPECT_NEAR(e.newY, chart.GetYAxis(0).PixelToValue(on.y - 20), 1e-9);
    EXPECT_DOUBLE_EQ(chart.GetCurve(0).GetY(e.point), e.newY);
    EXPECT_TRUE(chart.GetCurve(0).OwnsPoints());
    EXPECT_EQ(recorded[static_cast<std::size_t>(e.point)].y, rising[static_cast<std::size_t>(e.point)].y);
    Release(CPoint(on.x, on.y - 20));
}

TEST_F(InteractionTest, AMeasurementJoinsTwoCurvePointsAndShowsItsDifferences) {
    chart.SetMeasureMode();
    chart.GetYAxis(0).SetLabel("Nm");
    // From the rising curve at x = 1 to the flat one at x = 8: the ends snap to the curves.
    Drag(CPoint(At(1, 1).x, At(1, 1).y + 3), CPoint(At(8, 2).x, At(8, 2).y - 2));
    ASSERT_EQ(chart.GetMeasures().size(), 1u);
    const TMeasure m = chart.GetMeasures()[0];
    EXPECT_EQ(m.curve1, 0);
    EXPECT_EQ(m.curve2, 1);
    EXPECT_NEAR(rising[static_cast<std::size_t>(m.point1)].x, 1, 0.5);
    EXPECT_NEAR(flat[static_cast<std::size_t>(m.point2)].x, 8, 0.5);

    // Stored with the chart; a load replaces the measurements (they named the curves it replaces).
    const std::string file = (testsupport::TestHome() / "m.chart").string();
    ASSERT_TRUE(chart.SaveToFile(file, 7));
    ASSERT_TRUE(chart.LoadFromFile(file));
    ASSERT_EQ(chart.GetMeasures().size(), 1u);
    EXPECT_EQ(chart.GetMeasures()[0].point2, m.point2);
    Paint();

    chart.SetSelectMode();
    std::string texts;
    for (const CRecordedCall& call : Record("DrawText")) texts += call.text + "|";
    const double dy =
        std::fabs(flat[static_cast<std::size_t>(m.point2)].y - rising[static_cast<std::size_t>(m.point1)].y);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%5.3f Nm|", dy);
    EXPECT_NE(texts.find(expected), std::string::npos) << texts;
}

TEST_F(InteractionTest, AMeasurementDraggedOutOfThePlotKeepsItsEndAtThePlotsEdge) {
    chart.SetMeasureMode();
    const CRect plot = chart.GetPlotRect();
    const CPoint from = At(1, 1);
    Press(from);
    Move(from, Qt::LeftButton);
    // The mouse leaves the plot to the right (its height snapped to the flat curve's last point): the
    // measurement ends at the plot's right edge, where its downward arrow (red, 6 pixels) shows.
    Move(CPoint(plot.right + 30, At(10, 2).y), Qt::LeftButton);
    const CBitmap picture = Paint();
    int red = 0;
    for (int x = plot.right - 4; x < plot.right; ++x)
        for (int y = At(10, 2).y - 6; y < At(10, 2).y; ++y)
            if (picture.GetPixel(x, y) == RGB(255, 0, 0)) ++red;
    EXPECT_GT(red, 0);
    Release(CPoint(plot.right + 30, At(10, 2).y));
}

TEST_F(InteractionTest, CursorReadOutHasALineForEveryAxisAndTheSnappedCurve) {
    chart.SetData(rising.data(), static_cast<long>(rising.size()), 2, 1, 0, false, true, true);
    chart.GetXAxis(1).SetLabel("s");
    chart.GetCurve(2).SetVisible(false);
    Paint();
    chart.SetCursorMode();
    // Between two points the cursor takes the next one (4.5, 4.5), 3 pixels above the mouse.
    Move(CPoint(At(4.3, 4.5).x, At(4.3, 4.5).y + 3));
    EXPECT_EQ(Messages(parent.Take()).front(), CChart::kCursorMoved);
    EXPECT_EQ(chart.GetCursorCurve(), 0);
    Paint();
    const std::string text = chart.GetBuiltInLabel().GetText();
    EXPECT_TRUE(chart.GetBuiltInLabel().GetVisible());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;
    EXPECT_EQ(text.rfind(" X[01] : ", 0), 0u) << text;
    EXPECT_NE(text.find("\r\n X[02] : "), std::string::npos);
    EXPECT_NE(text.find(" s\r\n Y[01] : "), std::string::npos);
    EXPECT_NE(text.find("\r\n torque[01] : 4."), std::string::npos) << text;
    EXPECT_NE(text.find(", 4.500\r\n"), std::string::npos) << text;

    // A release puts a call-out on the cursor's point, numbered from 1.
    Press(chart.GetMousePos());
    Release(chart.GetMousePos());
    const auto objects = chart.GetObjects();
    ASSERT_EQ(objects.size(), 2u);
    auto* callout = dynamic_cast<CChartDataNotation*>(objects[1]);
    ASSERT_NE(callout, nullptr);
    EXPECT_EQ(callout->m_strText, "[10] : 4.500 ,4.500 ");

    chart.SetSnapCursor(false);
    Move(At(4, 6));
    Paint();
    EXPECT_EQ(chart.GetCursorCurve(), -1);
    const std::string free = chart.GetBuiltInLabel().GetText();
    EXPECT_EQ(std::count(free.begin(), free.end(), '\n'), 3) << free;
}

// The cursor's read-out is made at every drawing: with the mouse still, curves that change under it
// (a run going on) show their new values, not those of the last mouse move.
TEST_F(InteractionTest, TheReadOutFollowsTheCurveUnderAStillCursor) {
    chart.SetCursorMode();
    Move(At(4.5, 4.5));
    Paint();
    ASSERT_EQ(chart.GetCursorCurve(), 0);
    ASSERT_NE(chart.GetBuiltInLabel().GetText().find(", 4.500\r\n"), std::string::npos)
        << chart.GetBuiltInLabel().GetText();

    std::vector<TDataPoint> risen = rising;
    for (TDataPoint& p : risen) p.y += 0.1;
    chart.SetData(risen.data(), static_cast<long>(risen.size()), 0, 0, 0, false, true, false);
    Paint();
    EXPECT_EQ(chart.GetCursorCurve(), 0);
    EXPECT_NE(chart.GetBuiltInLabel().GetText().find(", 4.600\r\n"), std::string::npos)
        << chart.GetBuiltInLabel().GetText();
}

// The read-out has a line for an axis that is not drawn as well; a title over two lines (name over
// unit) stays on its value's line; the numbers have the chart's decimal sign; the box stays inside
// the plot when the axes beside it grow.
TEST_F(InteractionTest, TheCursorReadOutShowsEveryAxisOneLineEach) {
    chart.SetData(flat.data(), static_cast<long>(flat.size()), 2, 0, 1, false, true, true);
    chart.GetYAxis(1).SetVisible(false);
    chart.GetCurve(2).SetVisible(false);
    chart.GetYAxis(0).SetLabel("Kanal A\n[Nm]");
    chart.GetYAxis(0).SetDisplayFmt("%0.2f");
    chart.SetDecimalSign(',');
    Paint();
    chart.SetCursorMode();
    Move(At(4.3, 4.5));
    Paint();
    const std::string text = chart.GetBuiltInLabel().GetText();
    EXPECT_NE(text.find("\r\n Y[02] : "), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << "X[01], Y[01], Y[02] and the curve: " << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(text.begin(), text.end(), '\r')) << text;
    EXPECT_NE(text.find(" Y[01] : "), std::string::npos) << text;
    EXPECT_NE(text.find(" Kanal A [Nm]\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find('.'), std::string::npos) << text;
    EXPECT_NE(text.find(','), std::string::npos) << text;

    // Wider tick labels push the plot's left edge to the right, past where the box stood.
    const CRect before = chart.GetBuiltInLabel().GetRect();
    chart.GetYAxis(0).SetDisplayFmt("%0.8f");
    Paint();
    ASSERT_GT(chart.GetPlotRect().left, before.left);
    EXPECT_EQ(chart.GetBuiltInLabel().GetRect().left, chart.GetPlotRect().left + 1);
    EXPECT_EQ(chart.GetBuiltInLabel().GetRect().top, before.top);
}

TEST_F(InteractionTest, TrendCommandsAddAnOwnedCurveOfTheSelectedOne) {
    chart.SendMessage(WM_COMMAND, CChart::kCmdLinearTrend);
    EXPECT_EQ(chart.GetCurveCount(), 2);  // nothing selected: nothing to do
    Press(At(3, 3));
    Release(At(3, 3));
    ASSERT_EQ(chart.GetSelectedCurve(), 0);
    chart.SendMessage(WM_COMMAND, CChart::kCmdLinearTrend);
    ASSERT_EQ(chart.GetCurveCount(), 3);
    const CChartDataSerie& trend = chart.GetCurve(2);
    EXPECT_EQ(trend.GetLabel(), "torque linear trend");
    EXPECT_TRUE(trend.OwnsPoints());
    EXPECT_EQ(trend.GetCount(), 21);
    EXPECT_NEAR(trend.GetY(20), 10, 1e-9);
    chart.SendMessage(WM_COMMAND, CChart::kCmdCubicTrend);
    EXPECT_EQ(chart.GetCurve(3).GetLabel(), "torque cubic trend");
}

TEST_F(InteractionTest, ALabelBeingSizedMovesWithItsFrame) {
    CChartLabel* label = chart.InsertLabel(CRect(250, 40, 330, 80), "note");
    Paint();
    Press(CPoint(290, 60));
    Release(CPoint(290, 60));
    ASSERT_TRUE(label->IsSizing());
    Press(CPoint(290, 60));
    Move(CPoint(300, 70), Qt::LeftButton);
    Move(CPoint(310, 75), Qt::LeftButton);
    Release(CPoint(310, 75));
    EXPECT_EQ(label->GetRect(), CRect(270, 55, 350, 95));
}

TEST_F(InteractionTest, DeleteRemovesTheLabelBeingSizedButNeverTheReadOut) {
    CChartLabel* label = chart.InsertLabel(CRect(250, 40, 330, 80), "note");
    Paint();
    Press(CPoint(290, 60));
    Release(CPoint(290, 60));
    EXPECT_TRUE(label->IsSizing());
    Press(CPoint(290, 60));
    Key(Qt::Key_Delete);
    EXPECT_EQ(chart.GetObjects().size(), 1u);
    Release(CPoint(290, 60));

    chart.GetBuiltInLabel().SetVisible(true);
    chart.GetBuiltInLabel().SetRect(20, 20, 100, 60);
    Press(CPoint(50, 40));
    Release(CPoint(50, 40));
    Press(CPoint(50, 40));
    Key(Qt::Key_Delete);
    EXPECT_EQ(chart.GetObjects().size(), 1u);
    Release(CPoint(50, 40));
}

TEST_F(InteractionTest, ALabelAnswersARightClickWithItsMenuAndTheEditCommandWithItsEditor) {
    CChartLabel* label = chart.InsertLabel(CRect(250, 40, 330, 80), "note");
    Paint();
    int menus = 0;
    CPopupMenu::SetScript([&menus](const std::vector<CPopupMenuItem>& items) {
        ++menus;
        EXPECT_EQ(items.at(0).text, "Properties");
        return 0u;
    });
    Press(CPoint(290, 60));
    Release(CPoint(290, 60));
    parent.Take();
    Press(CPoint(290, 60), Qt::RightButton);
    Release(CPoint(290, 60), Qt::RightButton);
    CPopupMenu::SetScript({});
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(WithoutHover(parent.Take()), std::vector<UINT>{});

    Move(CPoint(290, 60));
    chart.SendMessage(WM_COMMAND, CChart::kCmdEditObject);
    EXPECT_TRUE(label->IsEditing());
}

TEST_F(InteractionTest, AMouseMoveRepaintsOnlyTheToolsAndLooksLikeAFullPainting) {
    chart.SetZoomMode();
    Paint();
    const CPoint a = At(2, 8);
    Press(a);
    Move(CPoint(a.x + 40, a.y + 40), Qt::LeftButton);
    const CBitmap quick = Paint();  // the tools over the kept picture
    chart.Invalidate();
    const CBitmap full = Paint();
    ASSERT_EQ(quick.GetSize(), full.GetSize());
    int differ = 0;
    for (int y = 0; y < full.GetHeight(); ++y)
        for (int x = 0; x < full.GetWidth(); ++x) differ += quick.GetPixel(x, y) != full.GetPixel(x, y);
    EXPECT_EQ(differ, 0);
    // The zoom rectangle is in it: its inside is no longer the plain inner colour.
    EXPECT_NE(full.GetPixel(a.x + 20, a.y + 20), chart.GetInnerColor());

    // A change the mouse did not make (a new title) while the rectangle moves: all is painted.
    chart.GetXAxis(0).SetLabel("a much longer title");
    chart.Invalidate();
    Move(CPoint(a.x + 50, a.y + 50), Qt::LeftButton);
    const CBitmap retitled = Paint();
    chart.Invalidate();
    const CBitmap reference = Paint();
    differ = 0;
    for (int y = 0; y < reference.GetHeight(); ++y)
        for (int x = 0; x < reference.GetWidth(); ++x)
            differ += retitled.GetPixel(x, y) != reference.GetPixel(x, y);
    EXPECT_EQ(differ, 0);
    Release(CPoint(a.x + 50, a.y + 50));
}

// The picture below the cursor is kept in the painting itself while no tool is drawn, set apart when
// the cursor first shows, and taken again from each full painting with the cursor: after every move,
// whichever way the picture below was kept, the quick painting is the full one.
TEST_F(InteractionTest, EveryCursorMoveRepaintsQuicklyAndLooksLikeAFullPainting) {
    const auto differing = [](const CBitmap& a, const CBitmap& b) {
        EXPECT_EQ(a.GetSize(), b.GetSize());
        int differ = 0;
        for (int y = 0; y < std::min(a.GetHeight(), b.GetHeight()); ++y)
            for (int x = 0; x < std::min(a.GetWidth(), b.GetWidth()); ++x)
                differ += a.GetPixel(x, y) != b.GetPixel(x, y);
        return differ;
    };
    chart.SetCursorMode();
    const CBitmap plain = Paint();
    const CPoint moves[] = {At(3, 3), At(6, 5), At(8, 2), At(1, 7)};
    // Quick paintings only, one after the other.
    std::vector<CBitmap> quick;
    for (const CPoint& p : moves) {
        Move(p);
        quick.push_back(Paint());
        EXPECT_GT(differing(quick.back(), quick.size() > 1 ? quick[quick.size() - 2] : plain), 0);
    }
    // The same moves, each painted in full (the painting after the quick one).
    for (std::size_t i = 0; i < std::size(moves); ++i) {
        Move(moves[i]);
        Paint();
        const CBitmap full = Paint();
        EXPECT_EQ(differing(quick[i], full), 0) << i;
        // And a quick painting over the picture the full one set apart.
        Move(moves[(i + 1) % std::size(moves)]);
        EXPECT_EQ(differing(Paint(), quick[(i + 1) % std::size(moves)]), 0) << i;
    }
    // Back to plain pointing: the cursor goes, and the picture is the one from before.
    chart.SetSelectMode();
    chart.Invalidate();
    EXPECT_EQ(differing(Paint(), plain), 0);
}

}  // namespace
