// A finished run stays the user's, in the whole program against a simulated sensor: the duration
// the user chose and the run's record outlast a visit to another pane; the list keeps the choice as
// the recorded channels change; a run that received nothing keeps no record and leaves the time
// axis readable; a stream that breaks says so also when the sensor is let go after it; a run's files
// speak the language of its start; every click on a navigation item acts; and stored settings that
// did not read whole are told on every way the program starts. Each flow is checked in the file it
// writes, read back. The duration list is given back after every run started by hand.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/FrameNavigation.h"
#include "app/NavigationTree.h"
#include "chart/ChartDataNotation.h"
#include "chart/NiceSliderCtrl.h"
#include "chart/RangeSlider.h"
#include "displays/AFormDiagram.h"
#include "measurement/DlgMeasureAdjust.h"
#include "measurement/DlgMeasureDiagram.h"
#include "measurement/RunOutputs.h"
#include "measurement/RunRecorder.h"
#include "platform/DialogService.h"
#include "platform/Profile.h"
#include "program/ProgramDocumentationPane.h"
#include "program/ProgramRun.h"
#include "program/ProgramSettingsPane.h"
#include "tests/chart/ChartTestSupport.h"
#include "tests/program/ProgramFixture.h"
#include "tests/support/FileText.h"
#include "tests/support/MeasuredTable.h"

namespace {

namespace fs = std::filesystem;
using programtest::kLongWaitMs;
using testsupport::PumpUntil;
using Pane = CDlgMeasureDiagram;
using Settings = CDlgMeasureAdjust;

constexpr UINT kPaneSensorInformation = 202;
constexpr UINT kPaneSensorConnection = 133;
// Navigation items: Save Measvalue and Print.
constexpr int kSlotSaveValues = 1;
constexpr int kSlotPrint = 3;

using testsupport::ReadFile;

// The value rows of a measured-values file, each split at the separator: its number, its values
// and the empty field after the last separator.
std::vector<std::vector<std::string>> Rows(const std::string& file, const std::string& separator) {
    return testsupport::ReadMeasuredTable(file, separator, '.').rows;
}

// The live chart as a user handles it: the range slider's thumbs, an axis's range, the mouse on
// the plot, and the pixel of a value.
std::pair<double, double> Thumbs(CGraphicDisplayWnd& wnd) {
    double left = 0, right = 0;
    wnd.GetRangeSlider()->GetRange(&left, &right);
    return std::make_pair(left, right);
}
std::pair<double, double> Range(CChartAxis& axis) {
    double min = 0, max = 0, step = 0;
    axis.GetRange(&min, &max, &step);
    return std::make_pair(min, max);
}
void Mouse(CChart& chart, QEvent::Type type, CPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(p.x, p.y), QPointF(p.x, p.y), button, held, Qt::NoModifier);
    QApplication::sendEvent(chart.GetWidget(), &e);
}
CPoint Pixel(CChart& chart, double x, double y) {
    const TDataPoint p{x, y};
    return CPoint(chart.GetXAxis(0).ValueToPoint(&p).x, chart.GetYAxis(0).ValueToPoint(&p).y);
}

class FinishedRunE2E : public programtest::ProgramE2E {
protected:
    void StartConnected() {
        sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_TRUE(PumpUntil([&] { return Connected() && Run().Pane(); }, kLongWaitMs))
            << program.Describe();
        ASSERT_TRUE(PumpUntil([&] { return !Frame().Link().COM_HasPendingConfigWrite(); }, kLongWaitMs));
        ShowPane(Pane::PANE_ID);
        ASSERT_TRUE(PumpUntil([&] { return Pane().IsDlgItemEnabled(Pane::IDC_START); }, kLongWaitMs));
        testsupport::ScriptedDialogs().Clear();
    }
    CProgramRun& Run() { return *program.composition.Run(); }
    CDlgMeasureDiagram& Pane() { return *Run().Pane(); }
    CAFormDiagram& Diagram() { return *Displays().DiagramForm(); }
    int RecordedPoints() { return Diagram().Chart().Store().getCount(0); }
    // The pane on show, once the frame's pane switch is free again.
    void ShowPane(UINT pane) {
        EXPECT_TRUE(PumpUntil([&] {
            Frame().ShowPane(pane);
            return Frame().GetCurrentPaneId() == static_cast<int>(pane);
        }));
    }
    CDlgMeasureAdjust& ShowSettings() {
        ShowPane(CProgramSettingsPane::kPaneId);
        return *program.composition.SettingsPane()->Pane();
    }
    fs::path Folder() {
        const fs::path folder = testsupport::TestHome() / "runs";
        fs::create_directories(folder);
        return folder;
    }
    std::vector<fs::path> Files(const std::string& prefix) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(Folder()))
            if (entry.path().filename().string().rfind(prefix, 0) == 0) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    }
    // Each run's values, and its IO/NIO result, into files of their own.
    void StoreEachRun(bool results = false) {
        CDocumentationRecord& record = Run().Documentation();
        record.m_strMWTargetDirectory = record.m_strIONIOTargetDirectory = Folder().string();
        record.m_strMWPrefix = "TAB";
        record.m_strIONIOPrefix = "RES";
        record.m_s.sAutoStorageMW.iSelected = 2;
        record.m_s.sAutoStorageIONIO.iSelected = results ? 2 : 0;
        record.m_s.bDateTime = 1;
        program.composition.DocumentationPane()->Store();
    }
    // A lower and an upper limit on channel A: the runs are judged.
    void SetLimitsOfChannelA(const std::string& lower, const std::string& upper) {
        CDlgMeasureAdjust& settings = ShowSettings();
        for (int i = 0; i < settings.GetCount(Settings::IDC_MEASURAND[0]); ++i)
            if (settings.ItemData(Settings::IDC_MEASURAND[0], i) == 0)
                settings.ChooseItem(Settings::IDC_MEASURAND[0], i);
        TypeOver(settings.Field(Settings::IDC_LIMIT[0]), lower);
        TypeOver(settings.Field(Settings::IDC_LIMIT[1]), upper);
        ShowPane(Pane::PANE_ID);
    }
    static void TypeOver(CEdit& field, const std::string& text) {
        field.SetSel(0, -1);
        for (char c : text) field.ReplaceSel(std::string(1, c));
    }
    bool RunWritten() {
        return !Pane().Run().run.bRunning && !Pane().m_bRunEndPending &&
               !Run().Recorder().IsExportPending() && !Frame().IsBusy();
    }
    void RecordARun(int points = 100) {
        Pane().ClickDlgItem(Pane::IDC_START);
        ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= points; }, kLongWaitMs));
        Pane().ClickDlgItem(Pane::IDC_STOP);
        ASSERT_TRUE(
            PumpUntil([&] { return RunWritten() && Run().Recorder().m_bRecordAvailable; }, kLongWaitMs));
    }
    std::string Separator() { return Run().Documentation().GetColumnSeparator(); }
    // The save command (Ctrl+M) into this file, read back once its rows are in.
    std::string SaveValues(const fs::path& file) {
        testsupport::ScriptedDialogs().AnswerFiles({file.string()});
        Frame().OnFileSaveMeasuredValues();
        EXPECT_TRUE(PumpUntil([&] { return !Run().Outputs().IsManualExportPending() && !Frame().IsBusy(); },
                              kLongWaitMs));
        return ReadFile(file);
    }
    // A duration as the list names it, without the blanks that line the numbers up (a list built
    // anew lines them up wider than one relabelled in another language).
    std::string DurationText(int entry) {
        const std::string text = Pane().GetLBText(Pane::IDC_DURATION, entry);
        return text.substr(std::min(text.find_first_not_of(' '), text.size()));
    }
    std::string SelectedDuration() { return DurationText(Pane().GetCurSel(Pane::IDC_DURATION)); }
    int DurationEntry(const std::string& text) {
        for (int i = 0; i < Pane().GetCount(Pane::IDC_DURATION); ++i)
            if (DurationText(i) == text) return i;
        return -1;
    }
    // The navigation item's row, clicked right of its text, where only its selection shows.
    void ClickBesideItem(int slot) {
        CNavigationTree& tree = Frame().Navigation().Tree();
        CRect text;
        ASSERT_TRUE(tree.Control().GetItemRect(tree.Item(slot), &text, TRUE));
        tree.Control().SelectItem(tree.Item(slot));
        tree.Control().SimulateClick(CPoint(text.right + 25, (text.top + text.bottom) / 2));
    }
};

// Meas./Diagram Mode with a duration of the user's, a run started and stopped, Sensor Information,
// back (in German and in English): the duration and the run are still there, and Save Measvalue
// writes every value of it.
TEST_F(FinishedRunE2E, TheChosenDurationAndTheFinishedRunOutlastAPaneVisit) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    for (const int language : {0, 1000}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(Frame().ChangeLanguage(language) || Frame().GetLanguageOffset() == language);
        ShowPane(Pane::PANE_ID);
        const int entries = Pane().GetCount(Pane::IDC_DURATION);
        ASSERT_GE(entries, 3);
        // One of the shorter durations, not the longest the list starts with.
        Pane().ChooseItem(Pane::IDC_DURATION, entries - 2);
        const std::string chosen = SelectedDuration();
        const std::int64_t points = Pane().Durations().MaxPoints();
        ASSERT_NO_FATAL_FAILURE(RecordARun());
        const int recorded = RecordedPoints();

        for (const UINT other : {kPaneSensorInformation, kPaneSensorConnection}) {
            ShowPane(other);
            ShowPane(Pane::PANE_ID);
            EXPECT_EQ(SelectedDuration(), chosen);
            EXPECT_EQ(Pane().Durations().MaxPoints(), points);
            EXPECT_EQ(RecordedPoints(), recorded) << "the chart still shows the run";
            EXPECT_TRUE(Frame().IsValuesRecorded()) << "Save Measvalue still offers the run";
        }
        const fs::path saved = Folder() / ("visited-" + std::to_string(language) + ".csv");
        const std::string file = SaveValues(saved);
        EXPECT_EQ(file.find("No values registered"), std::string::npos);
        const auto rows = Rows(file, Separator());
        EXPECT_EQ(rows.size(), static_cast<std::size_t>(recorded));
        // The next run is planned with the duration the user chose.
        EXPECT_DOUBLE_EQ(Pane().Durations().MaxDuration(),
                         static_cast<double>(points) * Run().MeasurePeriod());
    }
}

// The number of recorded channels changes the list (the memory is shared among them): the user's
// duration stays chosen when the new list has it; where it has not, the nearest shorter one (or the
// shortest) stands in, and the choice comes back with a list that has it again.
TEST_F(FinishedRunE2E, TheDurationListKeepsTheUsersChoiceAsTheChannelsChange) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    StoreEachRun();
    auto setChannelB = [&](bool on) {
        CDlgMeasureAdjust& settings = ShowSettings();
        if ((settings.IsDlgButtonChecked(Settings::IDC_CHECK[1]) != 0) != on)
            settings.ClickDlgItem(Settings::IDC_CHECK[1]);
        ASSERT_TRUE(PumpUntil(
            [&] { return !Frame().Link().COM_HasPendingConfigWrite() && !Frame().IsBusy(); }, kLongWaitMs));
        ShowPane(Pane::PANE_ID);
    };
    // With both channels, the shortest duration and one in the middle.
    const int entries = Pane().GetCount(Pane::IDC_DURATION);
    ASSERT_GE(entries, 3);
    const std::string shortest = DurationText(entries - 1);
    const std::string middle = DurationText(entries - 3);
    Pane().ChooseItem(Pane::IDC_DURATION, entries - 3);
    ASSERT_NO_FATAL_FAILURE(setChannelB(false));
    // One channel: each duration holds twice the points, the list goes up by one step.
    ASSERT_GE(DurationEntry(middle), 0) << "the middle duration is on offer still";
    EXPECT_EQ(SelectedDuration(), middle);
    ASSERT_NO_FATAL_FAILURE(setChannelB(true));
    EXPECT_EQ(SelectedDuration(), middle);

    Pane().ChooseItem(Pane::IDC_DURATION, entries - 1);
    ASSERT_NO_FATAL_FAILURE(setChannelB(false));
    // The shortest duration of two channels is no longer offered: the shortest of one stands in.
    ASSERT_LT(DurationEntry(shortest), 0);
    EXPECT_EQ(Pane().GetCurSel(Pane::IDC_DURATION), Pane().GetCount(Pane::IDC_DURATION) - 1);
    // A run of one channel: its file has one column.
    ASSERT_NO_FATAL_FAILURE(RecordARun());
    const int recorded = RecordedPoints();
    ASSERT_EQ(Files("TAB").size(), 1u);
    const auto rows = Rows(ReadFile(Files("TAB").back()), Separator());
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(recorded));
    EXPECT_EQ(rows.front().size(), 3u) << "number, channel A, and the line's end";
    // Two channels again: the user's shortest duration is back, and the finished run stays.
    ASSERT_NO_FATAL_FAILURE(setChannelB(true));
    EXPECT_EQ(SelectedDuration(), shortest);
    EXPECT_EQ(RecordedPoints(), recorded);
    EXPECT_TRUE(Frame().IsValuesRecorded());
}

// Runs started by hand with every run stored: the duration list is given back at each end, also
// with the trigger's auto-repeat ticked (which keeps the list away only while a series goes on), and
// a Start pressed while the last run's end is still being written, which starts nothing, leaves the
// list as it was. A run started then is in its file whole.
TEST_F(FinishedRunE2E, TheDurationListIsGivenBackAfterEveryRunStartedByHand) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    StoreEachRun();
    Pane().ClickDlgItem(Pane::IDC_AUTO_REPEAT);
    ASSERT_NO_FATAL_FAILURE(RecordARun());
    EXPECT_TRUE(Pane().IsDlgItemEnabled(Pane::IDC_DURATION)) << "auto-repeat ticked";
    Pane().ClickDlgItem(Pane::IDC_AUTO_REPEAT);

    // The end of the next run is written a row at a time.
    Run().Outputs().SetSliceRows(1);
    Pane().ClickDlgItem(Pane::IDC_START);
    EXPECT_FALSE(Pane().IsDlgItemEnabled(Pane::IDC_DURATION)) << "during the run";
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 300; }, kLongWaitMs));
    Pane().ClickDlgItem(Pane::IDC_STOP);
    ASSERT_TRUE(PumpUntil([&] { return Run().Recorder().IsWritingValues(); }, kLongWaitMs));
    Pane().ClickDlgItem(Pane::IDC_START);
    EXPECT_FALSE(Pane().Run().run.bRunning) << "the start waits for the write";
    ASSERT_TRUE(PumpUntil([&] { return RunWritten(); }, kLongWaitMs));
    EXPECT_TRUE(Pane().IsDlgItemEnabled(Pane::IDC_DURATION));
    Run().Outputs().SetSliceRows(CRunOutputs::DEFAULT_SLICE_ROWS);

    testsupport::ScriptedDialogs().Clear();
    ASSERT_NO_FATAL_FAILURE(RecordARun());
    EXPECT_TRUE(Pane().IsDlgItemEnabled(Pane::IDC_DURATION));
    EXPECT_EQ(Rows(ReadFile(Files("TAB").back()), Separator()).size(),
              static_cast<std::size_t>(RecordedPoints()));
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownTexts().empty())
        << testsupport::ScriptedDialogs().ShownTexts().front();
}

// A run that received nothing (the stream acknowledged, no record sent): the user is told, the
// time axis keeps a readable range, nothing is offered for saving, and its automatic files say it
// had no values and state no verdict.
TEST_F(FinishedRunE2E, ARunThatReceivedNothingKeepsNoRecordAndStatesNoVerdict) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    StoreEachRun(true);
    ASSERT_NO_FATAL_FAILURE(SetLimitsOfChannelA("-1000", "1000"));
    // A run with values first, judged IO.
    ASSERT_NO_FATAL_FAILURE(RecordARun());
    ASSERT_EQ(Files("RES").size(), 1u);
    EXPECT_NE(ReadFile(Files("RES").back()).find(Separator() + "IO" + Separator() + " -"), std::string::npos)
        << ReadFile(Files("RES").back());

    sim.Port(0).SetStalled(true);
    testsupport::ScriptedDialogs().Clear();
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return !testsupport::ScriptedDialogs().ShownTexts().empty(); }, kLongWaitMs));
    ASSERT_TRUE(PumpUntil([&] { return RunWritten(); }, kLongWaitMs));
    sim.Port(0).SetStalled(false);
    EXPECT_NE(testsupport::ScriptedDialogs().ShownTexts().front().find("No measurment values"),
              std::string::npos)
        << testsupport::ScriptedDialogs().ShownTexts().front();

    double upper = 0.0, lower = 0.0, step = 0.0;
    Diagram().Chart().GetXRange(&upper, &lower, &step);
    EXPECT_LT(std::abs(upper), 1e6) << upper;
    EXPECT_LT(std::abs(lower), 1e6) << lower;
    EXPECT_FALSE(Run().Recorder().m_bRecordAvailable);
    EXPECT_FALSE(Frame().IsValuesRecorded()) << "Save Measvalue and Save Diagram offer nothing";
    // The commands do nothing: no file dialog comes.
    testsupport::ScriptedDialogs().Clear();
    Frame().OnFileSaveMeasuredValues();
    Frame().OnFileSaveDiagram();
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownFileDialogs().empty());

    ASSERT_EQ(Files("TAB").size(), 2u);
    const std::string values = ReadFile(Files("TAB").back());
    EXPECT_NE(values.find("No values registered, sorry!"), std::string::npos) << values;
    EXPECT_TRUE(Rows(values, Separator()).empty());
    ASSERT_EQ(Files("RES").size(), 2u);
    const std::string results = ReadFile(Files("RES").back());
    const std::string sep = Separator();
    EXPECT_EQ(results.find(sep + "IO" + sep), std::string::npos) << results;
    EXPECT_EQ(results.find(sep + "NIO" + sep), std::string::npos) << results;
    EXPECT_NE(results.find(" -" + sep + " -" + sep + " -" + sep + " -" + sep + " -" + sep + " -" + sep +
                           " -" + sep),
              std::string::npos)
        << results;
}

// The stream breaks (a record's counter arrives corrupted) and the sensor is let go before the user
// is told, as a search that cannot read it again lets go of it without a word: the user is told why
// the run ended all the same, once, and the run's values are in its file.
TEST_F(FinishedRunE2E, AStreamThatBreaksSaysSoAlsoWhenTheSensorIsLetGo) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    StoreEachRun();
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 100; }, kLongWaitMs));
    sim.Port(0).CorruptNextRecordCounter();
    ASSERT_TRUE(PumpUntil([&] { return RunWritten(); }, kLongWaitMs));
    ASSERT_TRUE(testsupport::ScriptedDialogs().ShownTexts().empty()) << "told once the run has ended";
    Pane().DisconnectSensor();
    ASSERT_TRUE(PumpUntil([&] { return !testsupport::ScriptedDialogs().ShownTexts().empty(); }, kLongWaitMs));
    testsupport::PumpFor(300);
    const std::vector<std::string> said = testsupport::ScriptedDialogs().ShownTexts();
    ASSERT_EQ(said.size(), 1u) << said.back();
    EXPECT_NE(said.front().find("arrived corrupted"), std::string::npos) << said.front();
    Frame().SetStatusMessage(0);
    EXPECT_EQ(Frame().GetStatusText(), "Sensor disconnected");
    ASSERT_EQ(Files("TAB").size(), 1u);
    const auto rows = Rows(ReadFile(Files("TAB").back()), Separator());
    EXPECT_GE(rows.size(), 99u);
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(RecordedPoints()));
}

// French at the start of the run, English by its end: the whole file speaks French, with one date
// form, and so does the save command's file of the run; the next run speaks English.
TEST_F(FinishedRunE2E, ARunsFilesSpeakTheLanguageOfItsStart) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    StoreEachRun(true);
    ASSERT_NO_FATAL_FAILURE(SetLimitsOfChannelA("-1000", "1000"));
    ASSERT_TRUE(Frame().ChangeLanguage(2000));
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 100; }, kLongWaitMs));
    ASSERT_TRUE(Frame().ChangeLanguage(1000));
    Pane().ClickDlgItem(Pane::IDC_STOP);
    ASSERT_TRUE(PumpUntil([&] { return RunWritten() && Run().Recorder().m_bRecordAvailable; }, kLongWaitMs));
    const std::string saved = SaveValues(Folder() / "saved later.csv");
    ASSERT_EQ(Files("TAB").size(), 1u);
    ASSERT_EQ(Files("RES").size(), 1u);
    for (const std::string& file : {ReadFile(Files("TAB").back()), ReadFile(Files("RES").back()), saved}) {
        // The French labels of the start and the stop lines, and the French forms of date and time.
        EXPECT_NE(file.find("Départ (date heure)"), std::string::npos) << file;
        EXPECT_EQ(file.find("Start (Date Time)"), std::string::npos) << file;
        EXPECT_EQ(file.find("Stop (Date Time Duration)"), std::string::npos) << file;
        EXPECT_EQ(file.find(" AM"), std::string::npos) << file;
        EXPECT_EQ(file.find(" PM"), std::string::npos) << file;
        EXPECT_NE(file.find("  h"), std::string::npos) << file;
        // One date form: day, month and year between dots, none with slashes.
        EXPECT_TRUE(std::regex_search(file, std::regex(R"(\d\d\.\d\d\.\d{4})"))) << file;
        EXPECT_FALSE(std::regex_search(file, std::regex(R"(\d\d/\d\d/\d{4})"))) << file;
    }
    EXPECT_EQ(Rows(saved, Separator()).size(), static_cast<std::size_t>(RecordedPoints()));
    EXPECT_EQ(saved.find("Maximum Value"), std::string::npos) << "the result headings are French too";

    // The next run starts in English and speaks it.
    ASSERT_NO_FATAL_FAILURE(RecordARun());
    const std::string next = ReadFile(Files("TAB").back());
    EXPECT_NE(next.find("Start (Date Time)"), std::string::npos) << next;
    EXPECT_NE(next.find("Stop (Date Time Duration)"), std::string::npos) << next;
}

// Save Measvalue and Print in the navigation tree, each clicked twice where its selected row shows,
// right of its text: each click acts. The second save writes the run into its file.
TEST_F(FinishedRunE2E, EveryClickOnASelectedActionItemActs) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    ASSERT_NO_FATAL_FAILURE(RecordARun());
    testsupport::ScriptedDialogs().Clear();
    ASSERT_NO_FATAL_FAILURE(ClickBesideItem(kSlotSaveValues));  // cancelled
    ASSERT_TRUE(PumpUntil([&] { return !Frame().IsBusy(); }, kLongWaitMs));
    const fs::path saved = Folder() / "clicked.csv";
    testsupport::ScriptedDialogs().AnswerFiles({saved.string()});
    ASSERT_NO_FATAL_FAILURE(ClickBesideItem(kSlotSaveValues));
    EXPECT_EQ(testsupport::ScriptedDialogs().ShownFileDialogs().size(), 2u);
    ASSERT_TRUE(PumpUntil([&] { return !Run().Outputs().IsManualExportPending() && !Frame().IsBusy(); },
                          kLongWaitMs));
    EXPECT_EQ(Rows(ReadFile(saved), Separator()).size(), static_cast<std::size_t>(RecordedPoints()));

    for (int click = 1; click <= 2; ++click) {
        ASSERT_NO_FATAL_FAILURE(ClickBesideItem(kSlotPrint));
        ASSERT_TRUE(PumpUntil(
            [&] {
                return testsupport::ScriptedDialogs().ShownPrintDialogs().size() ==
                       static_cast<std::size_t>(click);
            },
            kLongWaitMs))
            << "click " << click;
        ASSERT_TRUE(PumpUntil([&] { return !Frame().IsBusy(); }, kLongWaitMs));
    }
}

// Stored settings with a line that does not read, the program started with no sensor: the search
// finds none, and the user is told of the line while the start-up dialog waits, once. The file the
// program leaves holds every other value; the file as it was is kept beside it.
TEST(FinishedRunSettingsE2E, ASkippedSettingsLineIsToldWhenNoSensorIsFound) {
    const fs::path file = testsupport::TestHome() / ".config" / "Marvex" / "TRQ-K.ini";
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        << "[Version]\nVersion=sz:1.06\n[Language]\nLanguage=dword:1000\n"
           "Broken=dword:12x\n[DespiteReset]\nLastUsedSerialNo=dword:4711\n";
    plat::ResetAppProfile();
    testsupport::ScriptedDialogs().Clear();
    sensorsim::CSensorSim sim;  // no sensor
    ASSERT_TRUE(sim.Start());
    {
        programtest::ProgramRun program;
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(
            PumpUntil([&] { return !testsupport::ScriptedDialogs().ShownTexts().empty(); }, kLongWaitMs));
        testsupport::PumpFor(200);
        const std::vector<std::string> said = testsupport::ScriptedDialogs().ShownTexts();
        ASSERT_EQ(said.size(), 1u) << said.back();
        EXPECT_NE(said.front().find("could not be read completely"), std::string::npos) << said.front();
        EXPECT_NE(said.front().find("could not be read: 5."), std::string::npos) << said.front();
        EXPECT_FALSE(program.Frame().IsWindowVisible()) << "the start-up dialog waits for a sensor";
        // The close says nothing more.
        ::PostMessage(program.Frame().GetSafeHwnd(), WM_CLOSE, 0, 0);
        ASSERT_TRUE(PumpUntil([&] { return !program.Frame().IsFrameCreated(); }, kLongWaitMs));
        EXPECT_EQ(testsupport::ScriptedDialogs().ShownTexts().size(), 1u);
    }
    plat::ResetAppProfile();
    const std::string left = ReadFile(file);
    EXPECT_EQ(left.find("Broken"), std::string::npos) << left;
    EXPECT_NE(left.find("LastUsedSerialNo=dword:4711"), std::string::npos) << left;
    bool copied = false;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().rfind("TRQ-K.ini.damaged-", 0) == 0)
            copied = ReadFile(entry.path()).find("Broken=dword:12x") != std::string::npos;
    EXPECT_TRUE(copied);
}

// A line that loses bytes now and then (the simulator drops them at random): a lost byte shifts the
// record it was in, whose own counter still passes, and the stream breaks at the next one. During
// each run no hold field shows less than the value beside it; at its end the value fields, the MIN
// and MAX holds agree with the run's file read back: its last row, its smallest and largest values.
TEST_F(FinishedRunE2E, OnALineThatLosesBytesTheDisplaysAndHoldsShowWhatTheFileHolds) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    StoreEachRun();
    sensorsim::CSimPort& sensor = sim.Port(0);
    const auto number = [](std::string text) {
        text = text.substr(0, text.find(' '));
        std::replace(text.begin(), text.end(), ',', '.');
        return std::strtod(text.c_str(), nullptr);
    };
    const auto shown = [&](int channel, CAFormChannelX::Field field) {
        return number(Field(channel, field));
    };
    std::vector<std::string> behind;
    const auto holdsAhead = [&] {
        for (int c : {0, 1}) {
            const double value = shown(c, CAFormChannelX::kValue);
            if (shown(c, CAFormChannelX::kMax) < value || shown(c, CAFormChannelX::kMin) > value)
                behind.push_back("channel " + std::to_string(c) + ": " + Field(c, CAFormChannelX::kMin) +
                                 " / " + Field(c, CAFormChannelX::kValue) + " / " +
                                 Field(c, CAFormChannelX::kMax));
        }
    };
    const unsigned breaks0 = Frame().Link().COM_GetStreamProtocolErrors();
    constexpr int kRuns = 4;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(run);
        behind.clear();
        for (const fs::path& file : Files("TAB")) fs::remove(file);
        testsupport::ScriptedDialogs().Clear();
        Pane().ClickDlgItem(Pane::IDC_START);
        ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 20; }, kLongWaitMs));
        sensor.SetByteFaults({.drop = 0.002});
        ASSERT_TRUE(PumpUntil(
            [&] {
                holdsAhead();
                return !testsupport::ScriptedDialogs().ShownTexts().empty() && RunWritten();
            },
            kLongWaitMs));
        sensor.SetByteFaults({});
        EXPECT_NE(testsupport::ScriptedDialogs().ShownTexts().front().find("arrived corrupted"),
                  std::string::npos)
            << testsupport::ScriptedDialogs().ShownTexts().front();
        EXPECT_TRUE(behind.empty()) << behind.front();

        const std::vector<fs::path> files = Files("TAB");
        ASSERT_EQ(files.size(), 1u);
        const auto rows = Rows(ReadFile(files.front()), Separator());
        ASSERT_FALSE(rows.empty());
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(RecordedPoints()));
        const auto agreeWithTheFile = [&](const char* when) {
            SCOPED_TRACE(when);
            for (int c : {0, 1}) {
                SCOPED_TRACE(c);
                std::vector<double> column;
                for (const auto& row : rows)
                    column.push_back(number(row.at(static_cast<std::size_t>(c) + 1)));
                const double unit = std::pow(10.0, -Displays().ChannelDisplay(c).nDecimals);
                EXPECT_NEAR(shown(c, CAFormChannelX::kValue), column.back(), 0.51 * unit);
                EXPECT_NEAR(shown(c, CAFormChannelX::kMax), *std::max_element(column.begin(), column.end()),
                            0.51 * unit);
                EXPECT_NEAR(shown(c, CAFormChannelX::kMin), *std::min_element(column.begin(), column.end()),
                            0.51 * unit);
            }
        };
        agreeWithTheFile("at the run's end");
        // A language switch shows the values anew, from the last readings the file kept.
        const int language = Frame().GetLanguageOffset();
        Frame().ChangeLanguage(language == 0 ? 1000 : 0);
        agreeWithTheFile("in another language");
        Frame().ChangeLanguage(language);
        ASSERT_TRUE(PumpUntil([&] { return Pane().IsDlgItemEnabled(Pane::IDC_START) && !Frame().IsBusy(); },
                              kLongWaitMs));
    }
    EXPECT_EQ(Frame().Link().COM_GetStreamProtocolErrors() - breaks0, static_cast<unsigned>(kRuns))
        << "every run ended by a broken stream";
}

// The live chart after a run, worked as a user does: a zoom, "Zoom out" from its menu, the diagram
// saved, a call-out put on a point in cursor mode. Zoom out shows the whole run and puts the sliders
// back with it; the saved picture leaves the axes shown as they were; the call-out numbers its point
// from 1 where the run's file numbers its rows from 0, and both hold the same value.
TEST_F(FinishedRunE2E, TheLiveChartAfterARunZoomsOutSavesAndMarksAPointOfTheFile) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    StoreEachRun();
    Frame().Bar(CMainFrame::BAR_DIAGRAM).ShowWindow(SW_SHOW);
    ASSERT_NO_FATAL_FAILURE(RecordARun(400));
    CGraphicDisplayWnd& wnd = Diagram().Chart();
    CChart& chart = *wnd.GetChart();
    ASSERT_TRUE(chart.IsWindowVisible());
    testsupport::PumpFor(300);
    const auto full = Range(chart.GetXAxis(0));
    const auto shownY = Range(chart.GetYAxis(0));
    // The sliders span the run (the axis rounds its ends out to its ticks).
    const std::pair<double, double> run{wnd.GetLeft(), wnd.GetRight()};
    ASSERT_EQ(Thumbs(wnd), run);
    const auto spansTheRun = [&] {
        return Thumbs(wnd).first <= run.first && Thumbs(wnd).second >= run.second;
    };

    // Zoom in on the middle of the run.
    wnd.ZoomIn();
    const double t0 = full.first + (full.second - full.first) * 0.3,
                 t1 = full.first + (full.second - full.first) * 0.6;
    const CPoint a = Pixel(chart, t0, shownY.first + (shownY.second - shownY.first) * 0.8);
    const CPoint b = Pixel(chart, t1, shownY.first + (shownY.second - shownY.first) * 0.2);
    Mouse(chart, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    Mouse(chart, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
    Mouse(chart, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    ASSERT_LT(Range(chart.GetXAxis(0)).second - Range(chart.GetXAxis(0)).first, full.second - full.first);
    // The sliders follow the zoom.
    ASSERT_TRUE(
        PumpUntil([&] { return Thumbs(wnd).second - Thumbs(wnd).first < (run.second - run.first) / 2; }));

    // Zoom out: the whole run, and the sliders with it.
    wnd.OnMenuCommand(CGraphicDisplayWnd::ID_ZOOM_OUT);
    ASSERT_TRUE(PumpUntil(spansTheRun));
    EXPECT_EQ(wnd.GetSlider()->GetPos(), CGraphicDisplayWnd::kSliderSteps);
    testsupport::PumpFor(200);
    EXPECT_EQ(Range(chart.GetXAxis(0)), full);
    EXPECT_EQ(Range(chart.GetYAxis(0)), shownY);

    // The diagram saved: its picture in the file, the axes on screen as they were.
    const fs::path picture = Folder() / "diagram.bmp";
    testsupport::ScriptedDialogs().AnswerFiles({picture.string()});
    Frame().OnFileSaveDiagram();
    ASSERT_TRUE(PumpUntil([&] { return fs::exists(picture) && !Frame().IsBusy(); }, kLongWaitMs));
    EXPECT_EQ(ReadFile(picture).substr(0, 2), "BM");
    testsupport::PumpFor(200);
    EXPECT_EQ(Range(chart.GetYAxis(0)), shownY);
    EXPECT_EQ(Range(chart.GetXAxis(0)), full);

    // A call-out on a point of channel A, and the row of the file that holds it.
    wnd.CursorMode();
    const CChartDataSerie& curve = chart.GetCurve(0);
    const long k = curve.GetCount() / 3;
    const CPoint at = Pixel(chart, curve.GetX(k), curve.GetY(k));
    Mouse(chart, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    Mouse(chart, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Mouse(chart, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    const auto objects = chart.GetObjects();
    ASSERT_FALSE(objects.empty());
    const auto* note = dynamic_cast<const CChartDataNotation*>(objects.back());
    ASSERT_NE(note, nullptr);
    ASSERT_EQ(note->m_iCurve, 0);
    EXPECT_EQ(note->m_strText.rfind("[" + std::to_string(note->m_iPoint + 1) + "] : ", 0), 0u)
        << note->m_strText;
    const auto rows = Rows(ReadFile(Files("TAB").back()), Separator());
    ASSERT_LT(static_cast<std::size_t>(note->m_iPoint), rows.size());
    const auto& row = rows[static_cast<std::size_t>(note->m_iPoint)];
    EXPECT_EQ(std::stoi(row.at(0)), note->m_iPoint);
    std::string value = row.at(1).substr(0, row.at(1).find(' '));
    std::replace(value.begin(), value.end(), ',', '.');
    EXPECT_NEAR(std::strtod(value.c_str(), nullptr), note->m_dY, 1e-9) << note->m_strText;
}

// The live chart after a run, worked with the cursor, the wheel and a pan as a new user does, then
// "Zoom out" and the next run. The sliders show what the wheel and the pan scrolled to; Zoom out
// shows the whole run with readable ticks (a step of 1, 2 or 5 times a power of ten, ticks on its
// multiples), and so does the next run; a tooltip of the finished run's values goes when the next
// run starts.
TEST_F(FinishedRunE2E, TheLiveChartAfterTheCursorAndTheWheelStartsTheNextRunReadableAndClean) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    Frame().Bar(CMainFrame::BAR_DIAGRAM).ShowWindow(SW_SHOW);
    ASSERT_NO_FATAL_FAILURE(RecordARun(400));
    CGraphicDisplayWnd& wnd = Diagram().Chart();
    CChart& chart = *wnd.GetChart();
    ASSERT_TRUE(chart.IsWindowVisible());
    // The tooltip comes soon and stays, so that only the next run can take it away.
    wnd.SetTooltipDelay(100);
    wnd.SetTooltipDuration(600000);
    ASSERT_TRUE(PumpUntil([&] { return testsupport::ReadableTicks(chart.GetXAxis(0)); }, kLongWaitMs));
    // The run spans its first and its last sample: the range Zoom out goes back to is not a sample
    // short.
    const std::pair<double, double> run{wnd.GetLeft(), wnd.GetRight()};
    const CChartDataSerie& curve = chart.GetCurve(0);
    ASSERT_GT(curve.GetCount(), 1);
    EXPECT_EQ(run, std::make_pair(curve.GetX(0), curve.GetX(static_cast<int>(curve.GetCount()) - 1)));
    const auto inRun = [&](std::pair<double, double> r) {
        return std::make_pair(std::max(r.first, run.first), std::min(r.second, run.second));
    };

    // The cursor over the curve, then the wheel: the X axis scrolls by a tenth of its span, and the
    // sliders mark what of the run is shown.
    wnd.CursorMode();
    const CPoint middle =
        Pixel(chart, (run.first + run.second) / 2, curve.GetY(static_cast<int>(curve.GetCount() / 2)));
    Mouse(chart, QEvent::MouseMove, middle, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(PumpUntil([&] { return chart.GetBuiltInLabel().GetVisible(); }));
    const QPointF at(middle.x, middle.y);
    QWheelEvent wheel(at, at, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(chart.GetWidget(), &wheel);
    const auto scrolled = Range(chart.GetXAxis(0));
    ASSERT_GT(scrolled.first, run.first);
    EXPECT_TRUE(PumpUntil([&] { return Thumbs(wnd) == inRun(Range(chart.GetXAxis(0))); }))
        << Thumbs(wnd).first << " " << Thumbs(wnd).second;

    // "Scrolling" (the pan) back to the left, by the mouse.
    wnd.OnMenuCommand(CGraphicDisplayWnd::ID_PAN);
    Mouse(chart, QEvent::MouseButtonPress, middle, Qt::LeftButton, Qt::LeftButton);
    Mouse(chart, QEvent::MouseMove, middle, Qt::NoButton, Qt::LeftButton);
    Mouse(chart, QEvent::MouseMove, CPoint(middle.x + 40, middle.y), Qt::NoButton, Qt::LeftButton);
    Mouse(chart, QEvent::MouseButtonRelease, CPoint(middle.x + 40, middle.y), Qt::LeftButton, Qt::NoButton);
    ASSERT_LT(Range(chart.GetXAxis(0)).first, scrolled.first);
    EXPECT_TRUE(PumpUntil([&] { return Thumbs(wnd) == inRun(Range(chart.GetXAxis(0))); }))
        << Thumbs(wnd).first << " " << Thumbs(wnd).second;

    // Zoom out: the whole run, its ticks readable on both axes.
    wnd.OnMenuCommand(CGraphicDisplayWnd::ID_ZOOM_OUT);
    EXPECT_TRUE(PumpUntil(
        [&] {
            return testsupport::ReadableTicks(chart.GetXAxis(0)) &&
                   testsupport::ReadableTicks(chart.GetYAxis(0));
        },
        kLongWaitMs));
    EXPECT_LE(Range(chart.GetXAxis(0)).first, run.first);
    EXPECT_GE(Range(chart.GetXAxis(0)).second, run.second);
    EXPECT_TRUE(PumpUntil([&] { return Thumbs(wnd) == run; }));

    // A tooltip of a point of the finished run, and the next run.
    const long k = curve.GetCount() / 3;
    Mouse(chart, QEvent::MouseMove,
          Pixel(chart, curve.GetX(static_cast<int>(k)), curve.GetY(static_cast<int>(k))), Qt::NoButton,
          Qt::NoButton);
    ASSERT_TRUE(PumpUntil([&] { return wnd.GetTooltip()->GetVisible(); }, kLongWaitMs));
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 100; }, kLongWaitMs));
    EXPECT_FALSE(wnd.GetTooltip()->GetVisible()) << wnd.GetTooltip()->GetText();
    Pane().ClickDlgItem(Pane::IDC_STOP);
    ASSERT_TRUE(PumpUntil([&] { return RunWritten(); }, kLongWaitMs));
    EXPECT_TRUE(PumpUntil([&] { return testsupport::ReadableTicks(chart.GetXAxis(0)); }, kLongWaitMs));
    EXPECT_EQ(std::make_pair(wnd.GetLeft(), wnd.GetRight()),
              std::make_pair(curve.GetX(0), curve.GetX(static_cast<int>(curve.GetCount()) - 1)));
}

// The same settings, and the user closes the program while the search still runs: told at the close.
TEST(FinishedRunSettingsE2E, ASkippedSettingsLineIsToldAtACloseBeforeTheSearchEnds) {
    const fs::path file = testsupport::TestHome() / ".config" / "Marvex" / "TRQ-K.ini";
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << "[Version]\nVersion=sz:1.06\n[Language]\nLanguage=dword:1000\n"
                                             "Broken=dword:12x\n";
    plat::ResetAppProfile();
    testsupport::ScriptedDialogs().Clear();
    sensorsim::CSensorSim sim;
    ASSERT_TRUE(sim.Start());
    programtest::ProgramRun program;
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(testsupport::ScriptedDialogs().ShownTexts().empty());
    ::PostMessage(program.Frame().GetSafeHwnd(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return !program.Frame().IsFrameCreated(); }, kLongWaitMs));
    const std::vector<std::string> said = testsupport::ScriptedDialogs().ShownTexts();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said.front().find("could not be read completely"), std::string::npos) << said.front();
    plat::ResetAppProfile();
    EXPECT_EQ(ReadFile(file).find("Broken"), std::string::npos);
}

}  // namespace
