// What the user reads off the running program after a run: the chart's tooltip and its cursor with
// the read-out box, the chart's picture saved and printed after a right click on a curve, and the
// numbers of the chart and of the IO/NIO limits in the decimal notation of each language.
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "app/MenuCommands.h"
#include "chart/Chart.h"
#include "common/NumberText.h"
#include "displays/AFormDiagram.h"
#include "measurement/DlgMeasureAdjust.h"
#include "measurement/DlgMeasureDiagram.h"
#include "platform/DialogService.h"
#include "platform/wnd/PopupMenu.h"
#include "program/ProgramRun.h"
#include "program/ProgramSettingsPane.h"
#include "tests/program/ProgramFixture.h"
#include "tests/support/FileText.h"

namespace {

namespace fs = std::filesystem;
using programtest::kLongWaitMs;
using testsupport::Lines;
using testsupport::PumpFor;
using testsupport::PumpUntil;

// The number a line shows after its " : " (up to the next blank or comma-blank).
std::string NumberAfterColon(const std::string& line) {
    const std::size_t at = line.find(" : ");
    if (at == std::string::npos) return {};
    const std::size_t begin = line.find_first_not_of(' ', at + 3);
    return begin == std::string::npos ? std::string() : line.substr(begin, line.find(' ', begin) - begin);
}

// Types into a field one character at a time, as the user does.
void Type(CEdit& field, const std::string& text) {
    for (char c : text) field.ReplaceSel(std::string(1, c));
}

bool Yellowish(const QColor& c) {
    return c.red() > 200 && c.green() > 200 && c.blue() < 90;
}
bool Bluish(const QColor& c) {
    return c.blue() > 200 && c.red() < 90 && c.green() < 90;
}
struct Colours {
    int yellow = 0;
    int blue = 0;
};
Colours Count(const QImage& image) {
    Colours n;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n.yellow += Yellowish(c);
            n.blue += Bluish(c);
        }
    return n;
}

class ReadingValues : public programtest::ProgramE2E {
protected:
    void SetUp() override { plat::SetDialogService(&dialogs); }
    void TearDown() override {
        CPopupMenu::SetScript({});
        plat::SetDialogService(nullptr);
    }

    CDlgMeasureDiagram& Pane() { return *program.composition.Run()->Pane(); }
    CGraphicDisplayWnd& Window() { return Displays().DiagramForm()->Chart(); }
    CChart& Chart() { return *Window().GetChart(); }

    void StartOnMeasuringPane() {
        sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
        Start();
        ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs)) << program.Describe();
        ASSERT_TRUE(PumpUntil([&] { return !Frame().Link().COM_HasPendingConfigWrite(); }, kLongWaitMs));
        ASSERT_TRUE(PumpUntil([&] {
            Frame().SendMessage(WM_COMMAND, menucmd::ID_MODE_MEASURE_DIAGRAM, 0);
            return Frame().GetPaneId() == CDlgMeasureDiagram::PANE_ID;
        }));
        ASSERT_TRUE(
            PumpUntil([&] { return Pane().IsDlgItemEnabled(CDlgMeasureDiagram::IDC_START); }, kLongWaitMs));
    }
    // A run of a second or so from the pane's buttons, painted on screen once it has ended.
    void ShortRun() {
        Pane().ClickDlgItem(CDlgMeasureDiagram::IDC_START);
        ASSERT_TRUE(PumpUntil([&] { return Window().GetCurvePointCount(0) > 100; }, kLongWaitMs));
        Pane().ClickDlgItem(CDlgMeasureDiagram::IDC_STOP);
        ASSERT_TRUE(PumpUntil(
            [&] { return Pane().IsDlgItemEnabled(CDlgMeasureDiagram::IDC_START) && !Frame().IsBusy(); },
            kLongWaitMs));
        Painted();
    }
    // The chart painted on screen now.
    void Painted() {
        PumpFor(50);
        Chart().GetWidget()->repaint();
        ASSERT_NE(Chart().GetLastPainting(), nullptr);
    }

    void Mouse(QEvent::Type type, CPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(p.x, p.y), QPointF(p.x, p.y), button, held, Qt::NoModifier);
        QApplication::sendEvent(Chart().GetWidget(), &e);
        PumpFor(20);
    }
    void Click(CPoint at, Qt::MouseButton button) {
        Mouse(QEvent::MouseButtonPress, at, button, button);
        Mouse(QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    }
    // A right click on the chart; its context menu is answered with `entry` (none: closed).
    void RightClick(CPoint at, const std::string& entry = {}) {
        CPopupMenu::SetScript([entry](const std::vector<CPopupMenuItem>& items) -> UINT {
            for (const auto& i : items)
                if (!entry.empty() && !i.separator && i.text == entry) return i.id;
            return 0;
        });
        Click(at, Qt::RightButton);
    }
    // The middle of a segment curve 0 drew last, well inside the plot.
    CPoint OnCurve0() {
        const CRect plot = Chart().GetPlotRect();
        for (const CRect& s : Chart().GetCurve(0).GetSegments()) {
            const CPoint mid((s.left + s.right) / 2, (s.top + s.bottom) / 2);
            // A run of many points draws one segment a pixel column, one pixel wide.
            if (s.left != s.right && mid.x > plot.left + plot.Width() / 3 &&
                mid.x < plot.right - plot.Width() / 3)
                return mid;
        }
        ADD_FAILURE() << "curve 0 has drawn no segment in the plot's middle";
        return plot.CenterPoint();
    }
    // A pixel of the plot's lower middle, where the read-out box does not lie.
    CPoint InPlot() {
        const CRect plot = Chart().GetPlotRect();
        return CPoint(plot.left + plot.Width() * 2 / 3, plot.bottom - plot.Height() / 4);
    }

    plat::CScriptedDialogs dialogs;
};

// In German the chart's numbers, its tooltip and its cursor read-out write a decimal comma; the
// read-out lists the axes on show only (one sensor: the time axis and the axes of channels A and B),
// each on one line with its title; the zoomed axis keeps a few decimals. In English all is written
// with a point.
TEST_F(ReadingValues, TheChartsNumbersTooltipAndCursorReadOutAsTheLanguageWritesThem) {
    ASSERT_NO_FATAL_FAILURE(StartOnMeasuringPane());
    for (const int language : {0, 2000, 1000}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(Frame().ChangeLanguage(language));
        const char sign = language == 1000 ? '.' : ',';
        const char other = language == 1000 ? ',' : '.';
        ASSERT_NO_FATAL_FAILURE(ShortRun());
        // The tick labels.
        for (CChartAxis* axis : {&Chart().GetXAxis(0), &Chart().GetYAxis(0), &Chart().GetYAxis(1)}) {
            double min = 0, max = 0, step = 0;
            axis->GetRange(&min, &max, &step);
            const std::string label = axis->FormatLabel((min + max) / 2 + step / 3, true);
            EXPECT_EQ(label.find(other), std::string::npos) << label;
            if (label.find_first_not_of("-0123456789 ") != std::string::npos) {
                EXPECT_NE(label.find(sign), std::string::npos) << label;
            }
        }

        // The mouse resting on curve 0, and its tooltip two seconds later (once the last one has gone:
        // the mouse over it rests on the tooltip, not on the curve).
        ASSERT_TRUE(PumpUntil([&] { return !Window().GetTooltip()->GetVisible(); }, kLongWaitMs));
        Mouse(QEvent::MouseMove, OnCurve0(), Qt::NoButton, Qt::NoButton);
        ASSERT_TRUE(PumpUntil([&] { return Window().IsTooltipShown(); }, kLongWaitMs))
            << "mode " << Chart().GetMode() << ", interactive " << Chart().GetInteractive() << ", curve "
            << Window().GetSelectedCurve();
        const std::vector<std::string> tip = Lines(Window().GetTooltip()->GetText());
        ASSERT_EQ(tip.size(), 3u) << Window().GetTooltip()->GetText();
        for (std::size_t i = 1; i < tip.size(); ++i) {
            const std::string value = tip[i].substr(0, tip[i].find(' '));
            EXPECT_NE(value.find(sign), std::string::npos) << tip[i];
            EXPECT_EQ(value.find(other), std::string::npos) << tip[i];
        }

        // The cursor, from the chart's menu, over the plot.
        RightClick(InPlot(), "Cursor");
        ASSERT_EQ(Chart().GetMode(), CChart::kModeCursor);
        Mouse(QEvent::MouseMove, InPlot(), Qt::NoButton, Qt::NoButton);
        Mouse(QEvent::MouseMove, InPlot() + CPoint(3, 1), Qt::NoButton, Qt::NoButton);
        ASSERT_NO_FATAL_FAILURE(Painted());
        const CChartLabel& box = Chart().GetBuiltInLabel();
        ASSERT_TRUE(box.GetVisible());
        std::vector<std::string> heads;
        for (const std::string& line : Lines(box.GetText())) {
            heads.push_back(line.substr(0, line.find(" : ")));
            // The snapped curve's line reads "x, y": the comma after x parts the pair.
            std::string number = NumberAfterColon(line);
            if (!number.empty() && number.back() == ',') number.pop_back();
            // The axes of the unused curves write whole numbers.
            if (number.find_first_not_of("-0123456789 ") != std::string::npos) {
                EXPECT_NE(number.find(sign), std::string::npos) << line;
            }
            EXPECT_EQ(number.find(other), std::string::npos) << line;
        }
        // A line for every axis: the X axis and the ten Y axes of the live chart's curves, on show
        // or not.
        ASSERT_GE(heads.size(), 11u) << box.GetText();
        EXPECT_EQ(std::vector<std::string>(heads.begin(), heads.begin() + 3),
                  (std::vector<std::string>{" X[01]", " Y[01]", " Y[02]"}))
            << box.GetText();
        EXPECT_EQ(heads[10], " Y[10]") << box.GetText();
        EXPECT_LE(heads.size(), 12u) << "at most the snapped curve's line besides: " << box.GetText();
        EXPECT_NE(box.GetText().find(Chart().GetYAxis(0).GetLabel().substr(0, 4)), std::string::npos);
        EXPECT_GE(box.GetRect().left, Chart().GetPlotRect().left) << "the box lies in the plot";

        // Zoomed in by the keyboard in cursor mode: the time axis keeps its few decimals.
        for (int i = 0; i < 3; ++i) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Plus, Qt::KeypadModifier);
            QApplication::sendEvent(Chart().GetWidget(), &press);
            QApplication::sendEvent(Chart().GetWidget(), &release);
        }
        ASSERT_NO_FATAL_FAILURE(Painted());
        double min = 0, max = 0, step = 0;
        Chart().GetXAxis(0).GetRange(&min, &max, &step);
        const std::string zoomed = Chart().GetXAxis(0).FormatLabel(min, true);
        const std::size_t decimals = zoomed.size() - zoomed.find(sign) - 1;
        EXPECT_LE(decimals, 3u) << zoomed << " for a step of " << step;
        Window().ResetMode();
    }
    program.Exit();
}

// A right click on a curve selects it, which shows in its inverse colour on screen; the picture
// saved by hand and the one printed show the curve in its own colour, as the legend does, and the
// next run starts with no curve selected.
TEST_F(ReadingValues, ACurveSelectedByARightClickIsInNeitherTheSavedNorThePrintedPictureNorTheNextRun) {
    ASSERT_NO_FATAL_FAILURE(StartOnMeasuringPane());
    ASSERT_NO_FATAL_FAILURE(ShortRun());
    RightClick(OnCurve0());
    ASSERT_TRUE(Chart().GetCurve(0).GetSelected());
    ASSERT_NO_FATAL_FAILURE(Painted());
    EXPECT_GT(Count(Chart().GetLastPainting()->Image()).yellow, 20) << "selected on screen";

    const fs::path saved = testsupport::TestHome() / "picked.bmp";
    dialogs.AnswerFiles({saved.string()});
    Frame().OnFileSaveDiagram();
    ASSERT_TRUE(PumpUntil([&] { return fs::exists(saved) && !Frame().IsBusy(); }, kLongWaitMs));
    const Colours file = Count(QImage(QString::fromStdString(saved.string())));
    EXPECT_EQ(file.yellow, 0);
    EXPECT_GT(file.blue, 20);

    const fs::path pdf = testsupport::TestHome() / "picked.pdf";
    dialogs.AnswerPrint({pdf.string(), 300});
    Frame().OnFilePrint();
    ASSERT_TRUE(PumpUntil([&] { return fs::exists(pdf) && !Frame().IsBusy(); }, kLongWaitMs));
    const Colours page = Count(QImage(QString::fromStdString(Frame().GetTempDiagramPath())));
    EXPECT_EQ(page.yellow, 0) << "the picture the page was printed from";
    EXPECT_GT(page.blue, 20);
    EXPECT_TRUE(Chart().GetCurve(0).GetSelected()) << "the screen keeps the selection";

    ASSERT_NO_FATAL_FAILURE(ShortRun());
    EXPECT_FALSE(Chart().GetCurve(0).GetSelected());
    EXPECT_EQ(Count(Chart().GetLastPainting()->Image()).yellow, 0);
    program.Exit();
}

// An IO/NIO limit typed as -5.5 in English reads -5,5 in German and French and -5.5 again in
// English; the limit judged stays -5.5 throughout.
TEST_F(ReadingValues, AnIoNioLimitShowsTheLanguagesDecimalSignAndKeepsItsValue) {
    sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs)) << program.Describe();
    ASSERT_EQ(Frame().GetLanguageOffset(), 1000) << "a first start is in English";
    CDlgMeasureAdjust& pane = *program.composition.SettingsPane()->Pane();
    Frame().ShowPane(135);
    ASSERT_TRUE(PumpUntil(
        [&] { return pane.IsWindowVisible() && pane.GetCount(CDlgMeasureAdjust::IDC_MEASURAND[0]) > 0; },
        kLongWaitMs));
    pane.ChooseItem(CDlgMeasureAdjust::IDC_MEASURAND[0], 0);
    CEdit& lower = pane.Field(CDlgMeasureAdjust::IDC_LIMIT[0]);
    Type(lower, "-5.5");
    ASSERT_EQ(lower.GetWindowText(), "-5.5");
    for (const auto& [language, shown] :
         std::vector<std::pair<int, std::string>>{{0, "-5,5"}, {2000, "-5,5"}, {1000, "-5.5"}}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(Frame().ChangeLanguage(language));
        EXPECT_EQ(lower.GetWindowText(), shown);
        EXPECT_EQ(pane.Record().m_strLimitText[0], shown);
        EXPECT_DOUBLE_EQ(pane.Settings().sIOLimit[0].dLower, -5.5);
        EXPECT_EQ(CNumberText::ReadWholeNumber(pane.Record().m_strLimitText[0]), -5.5);
        EXPECT_FALSE(pane.IsConditionWithoutLimits(1));
    }
    program.Exit();
}

}  // namespace
