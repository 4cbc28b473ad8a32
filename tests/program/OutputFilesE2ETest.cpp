// The recorded files as a user gets them from the whole program against a simulated sensor: the
// measurement settings set on their pane, a run from the measuring pane, the ".csv" file read back.
// Every axis layout writes each channel under its own heading, as the chart names its curves; the
// header says what the sensor was configured with; a trigger series longer than one written slice
// goes on; files of all runs grow by appending; settings survive a program that is killed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "displays/AFormChannelX.h"
#include "displays/AFormDiagram.h"
#include "measurement/CsvTarget.h"
#include "measurement/DlgDocumentation.h"
#include "measurement/DlgMeasureAdjust.h"
#include "measurement/DlgMeasureDiagram.h"
#include "measurement/RunOutputs.h"
#include "measurement/RunRecorder.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "platform/FileWriter.h"
#include "platform/Profile.h"
#include "platform/SystemQueries.h"
#include "platform/ui/FrameInput.h"
#include "program/ProgramDocumentationPane.h"
#include "program/ProgramRun.h"
#include "program/ProgramSettingsPane.h"
#include "tests/program/ProgramFixture.h"
#include "tests/support/FileText.h"
#include "tests/support/MeasuredTable.h"
#include "tools/sensor-sim/SimWire.h"

namespace {

namespace fs = std::filesystem;
using programtest::kLongWaitMs;
using testsupport::PumpUntil;
using Pane = CDlgMeasureDiagram;
using Settings = CDlgMeasureAdjust;

using testsupport::FitResidual;
using testsupport::Lines;
using testsupport::MeasuredTable;
using testsupport::ReadFile;
using testsupport::ReadMeasuredTable;
using testsupport::SplitFields;

std::string Replaced(const std::string& text, const std::string& what, const std::string& by) {
    std::string out;
    for (std::size_t at = 0;;) {
        const std::size_t next = text.find(what, at);
        out += text.substr(at, next == std::string::npos ? std::string::npos : next - at);
        if (next == std::string::npos) return out;
        out += by;
        at = next + what.size();
    }
}

class OutputFilesE2E : public programtest::ProgramE2E {
protected:
    void StartConnected(const sensorsim::SensorProfile& profile = *sensorsim::MakeProfile("pair")) {
        sim.AddSensor(profile, {.baud = 115200});
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_TRUE(PumpUntil([&] { return Connected() && Run().Pane(); }, kLongWaitMs))
            << program.Describe();
        ASSERT_TRUE(PumpUntil([&] { return !Frame().Link().COM_HasPendingConfigWrite(); }, kLongWaitMs));
        ShowMeasuring();
        ASSERT_TRUE(PumpUntil([&] { return Pane().IsDlgItemEnabled(Pane::IDC_START); }, kLongWaitMs));
    }
    CProgramRun& Run() { return *program.composition.Run(); }
    CDlgMeasureDiagram& Pane() { return *Run().Pane(); }
    CAFormDiagram& Diagram() { return *Displays().DiagramForm(); }
    int RecordedPoints() { return Diagram().GetMaxCounterOfActiveSensors(); }
    CDlgMeasureAdjust& ShowSettings() {
        EXPECT_TRUE(PumpUntil([&] {
            Frame().ShowPane(CProgramSettingsPane::kPaneId);
            return Frame().GetCurrentPaneId() == CProgramSettingsPane::kPaneId;
        }));
        return *program.composition.SettingsPane()->Pane();
    }
    void ShowMeasuring() {
        EXPECT_TRUE(PumpUntil([&] {
            Frame().ShowPane(Pane::PANE_ID);
            return Frame().GetCurrentPaneId() == Pane::PANE_ID;
        }));
    }
    static void Choose(CDlgMeasureAdjust& settings, UINT list, const std::string& text) {
        for (int i = 0; i < settings.GetCount(list); ++i)
            if (settings.GetLBText(list, i) == text) return settings.ChooseItem(list, i);
        ADD_FAILURE() << "list " << list << " offers no entry " << text;
    }
    static std::string SelectedText(CDlgMeasureAdjust& settings, UINT list) {
        for (int i = 0; i < settings.GetCount(list); ++i)
            if (settings.ItemData(list, i) == settings.SelectedData(list)) return settings.GetLBText(list, i);
        return {};
    }
    static void TypeOver(CEdit& field, const std::string& text) {
        field.SetSel(0, -1);
        for (char c : text) field.ReplaceSel(std::string(1, c));
    }
    // A lower and an upper limit on channel A: the runs are judged.
    void SetLimitsOfChannelA(const std::string& lower, const std::string& upper) {
        CDlgMeasureAdjust& settings = ShowSettings();
        ChooseData(settings, Settings::IDC_MEASURAND[0], 0);
        TypeOver(settings.Field(Settings::IDC_LIMIT[0]), lower);
        TypeOver(settings.Field(Settings::IDC_LIMIT[1]), upper);
        ShowMeasuring();
    }
    static void ChooseData(CDlgMeasureAdjust& settings, UINT list, int data) {
        for (int i = 0; i < settings.GetCount(list); ++i)
            if (settings.ItemData(list, i) == data) return settings.ChooseItem(list, i);
        ADD_FAILURE() << "list " << list << " offers no entry " << data;
    }
    fs::path Folder() {
        const fs::path folder = testsupport::TestHome() / "runs";
        fs::create_directories(folder);
        return folder;
    }
    // The values of every run go into a file of their own, or all into one.
    void StoreValues(int mode) {
        CDocumentationRecord& record = Run().Documentation();
        record.m_strMWTargetDirectory = Folder().string();
        record.m_strMWPrefix = "TAB";
        record.m_s.sAutoStorageMW.iSelected = mode;
        program.composition.DocumentationPane()->Store();
    }
    // The IO/NIO results likewise, as "ERG".
    void StoreResults(int mode) {
        CDocumentationRecord& record = Run().Documentation();
        record.m_strIONIOTargetDirectory = Folder().string();
        record.m_strIONIOPrefix = "ERG";
        record.m_s.sAutoStorageIONIO.iSelected = mode;
        program.composition.DocumentationPane()->Store();
    }
    std::vector<fs::path> Files(const std::string& extension) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(Folder()))
            if (entry.path().extension() == extension) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    }
    bool RunWritten() {
        return Run().Recorder().m_bRecordAvailable && !Run().Recorder().IsExportPending() &&
               !Frame().IsBusy();
    }
    // Start, some hundred records, Stop, and the run in its file.
    void RecordARun(int points = 300) {
        sim.Port(0).ClearLogs();
        Pane().ClickDlgItem(Pane::IDC_START);
        ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= points; }, kLongWaitMs));
        Pane().ClickDlgItem(Pane::IDC_STOP);
        ASSERT_TRUE(PumpUntil([&] { return !Pane().Run().run.bRunning && RunWritten(); }, kLongWaitMs));
    }
    // What the sensor sent on channel c (0 A, 1 B) during the last run.
    std::vector<double> Sent(int c) {
        std::vector<double> values;
        for (const auto& reading : sim.Port(0).StreamedReadings())
            values.push_back(reading[static_cast<std::size_t>(c)]);
        return values;
    }
    std::string Separator() { return Run().Documentation().GetColumnSeparator(); }
    char DecimalSign() { return Run().Documentation().GetDecimalSeparator(); }

    // What the program made of what the sensor sent on channel c during the last run: each reading
    // times the channel's scale factor (no averaging, sign or tare is set).
    std::vector<double> Computed(int c) {
        const double factor = Frame().Link().ScaleFactors()[static_cast<std::size_t>(c)];
        std::vector<double> values;
        for (const auto& reading : sim.Port(0).StreamedReadings())
            values.push_back(reading[static_cast<std::size_t>(c)] * factor);
        return values;
    }
    // Value for value: row i of the column is the value computed from record first + i, rounded to
    // the column's decimals.
    static void ExpectRecords(const std::vector<double>& column, int decimals,
                              const std::vector<double>& computed, std::size_t first) {
        ASSERT_LE(first + column.size(), computed.size()) << "rows the sensor never sent";
        const double half = 0.51 * std::pow(10.0, -decimals);
        for (std::size_t i = 0; i < column.size(); ++i)
            ASSERT_NEAR(column[i], computed[first + i], half) << "row " << i << " of " << column.size();
    }
    // The last run, saved by hand into the file: every record the sensor sent, value for value.
    void ExpectSavedWhole(const fs::path& file) {
        ASSERT_TRUE(PumpUntil([&] { return !Run().Outputs().IsManualExportPending() && !Frame().IsBusy(); },
                              kLongWaitMs));
        const MeasuredTable table = ReadMeasuredTable(ReadFile(file), Separator(), DecimalSign());
        const std::vector<double> sent = Computed(0);
        ASSERT_EQ(table.columns.at(0).size(), sent.size());
        ASSERT_NO_FATAL_FAILURE(ExpectRecords(table.columns[0], table.decimals[0], sent, 0));
    }
    // Once a run has ended, the MIN and MAX of the channel's display are the least and the greatest
    // value of its column in the file.
    void ExpectHoldsOfTheFile(int channel, const MeasuredTable& table, std::size_t column) {
        const std::vector<double>& values = table.columns.at(column);
        ASSERT_FALSE(values.empty());
        const auto number = [](std::string text) {
            std::replace(text.begin(), text.end(), ',', '.');
            return std::strtod(text.c_str(), nullptr);
        };
        CAFormChannelX& form = *program.Displays().ChannelForm(channel);
        const double half = 0.51 * std::pow(10.0, -table.decimals.at(column));
        EXPECT_NEAR(number(form.GetFieldText(CAFormChannelX::kMin)),
                    *std::min_element(values.begin(), values.end()), half)
            << "MIN " << form.GetFieldText(CAFormChannelX::kMin);
        EXPECT_NEAR(number(form.GetFieldText(CAFormChannelX::kMax)),
                    *std::max_element(values.begin(), values.end()), half)
            << "MAX " << form.GetFieldText(CAFormChannelX::kMax);
    }
    // The settings pane's choice waits for the sensor to take what it writes.
    void SettingsWritten() {
        ASSERT_TRUE(PumpUntil(
            [&] { return !Frame().Link().COM_HasPendingConfigWrite() && !Frame().IsBusy(); }, kLongWaitMs));
    }
    // A trigger at 200 values a second without averaging: the run starts as channel A, shown in
    // unit, rises through start, and stops by stopSource (5 a duration in seconds, 6 a count) at stop.
    void SetChannelATrigger(const std::string& unit, const std::string& start, int stopSource,
                            const std::string& stop) {
        CDlgMeasureAdjust& settings = ShowSettings();
        Choose(settings, Settings::IDC_RATE, "200/sec");
        Choose(settings, Settings::IDC_UNIT[0], unit);
        Choose(settings, Settings::IDC_AVERAGING[0], "1");
        ChooseData(settings, Settings::IDC_START_SOURCE, 1);
        ChooseData(settings, Settings::IDC_START_DIRECTION, 0);
        TypeOver(settings.Field(Settings::IDC_START_VALUE), start);
        ChooseData(settings, Settings::IDC_STOP_SOURCE, stopSource);
        TypeOver(settings.Field(stopSource == 5 ? Settings::IDC_DURATION : Settings::IDC_COUNT), stop);
        ASSERT_NO_FATAL_FAILURE(SettingsWritten());
        ShowMeasuring();
    }
    // A run, or an armed trigger, has ended and its values are in their files.
    bool RunOver() { return !Pane().Run().run.bRunning && !Pane().m_bRunEndPending && RunWritten(); }
    // The number a label gives after its "(".
    static int NumberInParentheses(const std::string& label) {
        const std::size_t open = label.find('(');
        return open == std::string::npos ? -1 : std::atoi(label.c_str() + open + 1);
    }
    // Ctrl+M or Ctrl+D as the user presses it.
    bool PressCtrl(char key) {
        plat::InputMessage press;
        press.message = WM_KEYDOWN;
        press.key = static_cast<UINT>(key);
        press.ctrl = true;
        return Frame().HandleShortcut(press);
    }
    // The system's file or folder dialog that `open` brings up: the folder it opens in, the name it
    // offers and the filters it offers; it is then answered with each of the paths in turn (typed
    // into its name field and accepted) and, when none is left, cancelled.
    struct ShownDialog {
        fs::path folder;
        QString name;
        QStringList filters;
    };
    ShownDialog AnswerSystemDialog(const std::function<void()>& open, std::vector<fs::path> answers = {}) {
        ShownDialog shown;
        plat::SetDialogService(nullptr);
        QTimer look;
        look.setInterval(20);
        bool seen = false;
        std::size_t answered = 0;
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            if (!seen) {
                seen = true;
                shown.folder = dialog->directory().absolutePath().toStdString();
                shown.filters = dialog->nameFilters();
                if (name) shown.name = name->text();
            }
            if (answered == answers.size()) return dialog->reject();
            const fs::path& answer = answers[answered++];
            // The name typed into the name field, as a user does: a file selected by the dialog's
            // own call does not reach the field once the field has the focus, which the window,
            // made active later, gives it.
            if (name)
                name->setText(QString::fromStdString(answer.string()));
            else
                dialog->selectFile(QString::fromStdString(answer.string()));
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);  // as its Save button does
        });
        look.start();
        open();
        plat::SetDialogService(&testsupport::ScriptedDialogs());
        return shown;
    }
};

// Every axis layout the settings pane offers for one sensor: each column holds the channel its
// heading names, value for value what the sensor sent, and each chart curve the channel it is
// labelled with.
TEST_F(OutputFilesE2E, EveryAxisLayoutWritesEachChannelUnderItsOwnHeading) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    StoreValues(2);
    // Torque in N·m with three decimals, so that its ripple shows in the file.
    CDlgMeasureAdjust& units = ShowSettings();
    Choose(units, Settings::IDC_UNIT[0], "N·m");
    ChooseData(units, Settings::IDC_DECIMALS[0], 3);
    ASSERT_TRUE(PumpUntil([&] { return !Frame().Link().COM_HasPendingConfigWrite() && !Frame().IsBusy(); },
                          kLongWaitMs));
    struct Layout {
        const char* name;
        std::vector<std::pair<int, int>> choices;  // axis list (0 X, 1 Y1, 2 Y2) and source, in order
        std::array<int, 3> axes;                   // the sources that then stand on X, Y1 and Y2
        std::vector<std::string> headings;
    };
    const Layout layouts[] = {
        {"time, Y1 A, Y2 B", {}, {1, 2, 3}, {"Channel A", "Channel B"}},
        {"time, Y1 B, Y2 A", {{2, 0}, {1, 3}, {2, 2}}, {1, 3, 2}, {"Channel A", "Channel B"}},
        {"time, Y1 B, Y2 off", {{2, 0}}, {1, 3, 0}, {"Channel A", "Channel B"}},
        {"X channel A, Y1 B", {{0, 2}}, {2, 3, 0}, {"Channel A", "Channel B"}},
        {"X channel B, Y1 A", {{0, 3}}, {3, 2, 0}, {"Channel B", "Channel A"}},
        {"back to time", {{0, 1}}, {1, 2, 3}, {"Channel A", "Channel B"}},
    };
    std::size_t files = 0;
    const char* screenshots = std::getenv("TRQK_SCREENSHOTS");
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        CDlgMeasureAdjust& settings = ShowSettings();
        for (const auto& [axis, source] : layout.choices)
            ChooseData(settings, Settings::IDC_AXIS[static_cast<std::size_t>(axis)], source);
        const MeasureAdjustStruct& s = Run().MeasureSettings();
        ASSERT_EQ((std::array<int, 3>{s.sAxis[0].bOn ? s.sAxis[0].iSource : 0,
                                      s.sAxis[1].bOn ? s.sAxis[1].iSource : 0,
                                      s.sAxis[2].bOn ? s.sAxis[2].iSource : 0}),
                  layout.axes);
        ShowMeasuring();
        ASSERT_NO_FATAL_FAILURE(RecordARun());
        if (screenshots) {
            Frame().ShowControlBar(Frame().Bar(CMainFrame::BAR_DIAGRAM), true);
            testsupport::PumpFor(300);
            Frame().GrabToFile(fs::path(screenshots) / ("trqk-layout-" + std::to_string(files) + ".png"));
        }
        const std::vector<fs::path> written = Files(".csv");
        ASSERT_EQ(written.size(), ++files);
        const std::string file = ReadFile(written.back());
        const MeasuredTable table = ReadMeasuredTable(file, Separator(), DecimalSign());
        std::vector<std::string> headings;
        for (const std::string& heading : table.headings)
            headings.push_back(heading.substr(0, heading.find(" (")));
        ASSERT_EQ(headings, layout.headings) << file.substr(0, 1500);
        const std::array<std::vector<double>, 2> sent = {Sent(0), Sent(1)};
        ASSERT_EQ(table.columns[0].size(), sent[0].size()) << "one row per record the sensor sent";
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            const int channel = headings[c] == "Channel A" ? 0 : 1;
            // Rounding moves each value by up to half a step, the best line by some more.
            const double rounding = std::pow(10.0, -table.decimals[c]);
            EXPECT_LE(FitResidual(table.columns[c], sent[static_cast<std::size_t>(channel)]), rounding)
                << headings[c] << " holds what the sensor sent on its channel";
            EXPECT_GT(FitResidual(table.columns[c], sent[static_cast<std::size_t>(1 - channel)]),
                      10 * rounding)
                << headings[c] << " does not follow the other channel";
        }
        // The chart: each curve labelled with a channel holds that channel (on an X-Y diagram
        // against the X channel).
        for (int curve = 0; curve < 2; ++curve) {
            const int source = Diagram().CurveSource(curve);
            if (source < CAFormDiagram::kChannelA) continue;
            const TDataPoint* points = Diagram().Chart().Store().Data(curve);
            const auto count = static_cast<std::size_t>(Diagram().Chart().Store().getCount(curve));
            std::vector<double> ys, xs;
            for (std::size_t i = 0; i < count; ++i) ys.push_back(points[i].y), xs.push_back(points[i].x);
            const int channel = source - CAFormDiagram::kChannelA;
            auto rounding = [&](int c) { return std::pow(10.0, -Displays().ChannelDisplay(c).nDecimals); };
            EXPECT_LE(FitResidual(ys, sent[static_cast<std::size_t>(channel)]), rounding(channel))
                << "curve " << curve;
            EXPECT_GT(FitResidual(ys, sent[static_cast<std::size_t>(1 - channel)]), 10 * rounding(channel))
                << "curve " << curve;
            if (layout.axes[0] >= CAFormDiagram::kChannelA) {
                const int x = layout.axes[0] - CAFormDiagram::kChannelA;
                EXPECT_LE(FitResidual(xs, sent[static_cast<std::size_t>(x)]), rounding(x))
                    << "curve " << curve;
            }
        }
    }
}

// The header of a real run, line by line, against what the simulated sensor was configured with
// and what the user set: the documentation's texts and separators, the settings pane's rate,
// averaging and trigger choices.
TEST_F(OutputFilesE2E, TheHeaderSaysWhatTheSensorWasConfiguredWith) {
    sensorsim::SensorProfile profile = *sensorsim::MakeProfile("pair");
    sensorsim::Block& header = profile.BlockByNumber(0x00);
    header[1] = 0x00, header[2] = 0x12, header[3] = 0x67;  // type number 4711
    sensorsim::wire::SealBlock(header);
    sensorsim::Block& rotor = profile.BlockByNumber(0x83);
    const auto serials = sensorsim::wire::PackSerials("RA0042", "RB0043");
    std::copy(serials.begin(), serials.end(), rotor.begin() + 17);
    sensorsim::wire::SealBlock(rotor);
    ASSERT_NO_FATAL_FAILURE(StartConnected(profile));

    CDocumentationRecord& doc = Run().Documentation();
    doc.m_strMWTargetDirectory = Folder().string();
    doc.m_strMWPrefix = "TAB";
    doc.m_s.sAutoStorageMW.iSelected = 2;
    doc.m_s.iLineEnd = 0;           // CR LF
    doc.m_s.iColumnSeparator = 1;   // ";"
    doc.m_s.iDecimalSeparator = 0;  // ","
    doc.m_s.bHeadline = doc.m_s.bAddress = doc.m_s.bComment = doc.m_s.bUncertainty = 1;
    doc.m_strHeadline = "Test bench 4";
    doc.m_strAddress = "Hall 2, 12345 Town";
    doc.m_strComment = "Shaft after repair";
    ASSERT_TRUE(program.composition.DocumentationPane()->Store());

    CDlgMeasureAdjust& settings = ShowSettings();
    Choose(settings, Settings::IDC_AVERAGING[0], "4");
    ChooseData(settings, Settings::IDC_START_SOURCE, 0);
    ChooseData(settings, Settings::IDC_STOP_SOURCE, 6);
    TypeOver(settings.Field(Settings::IDC_COUNT), "100");
    ASSERT_TRUE(PumpUntil([&] { return !Frame().Link().COM_HasPendingConfigWrite() && !Frame().IsBusy(); },
                          kLongWaitMs));
    const std::string rate = SelectedText(settings, Settings::IDC_RATE);
    const std::string startSource = SelectedText(settings, Settings::IDC_START_SOURCE);
    const std::string stopSource = SelectedText(settings, Settings::IDC_STOP_SOURCE);
    const std::string unitA = SelectedText(settings, Settings::IDC_UNIT[0]);
    const std::string unitB = SelectedText(settings, Settings::IDC_UNIT[1]);
    ShowMeasuring();
    // A trigger run, started at once and stopped by its count.
    Pane().ClickDlgItem(Pane::IDC_TRIGGER);
    ASSERT_TRUE(PumpUntil([&] { return sim.Port(0).Stream().on; }, kLongWaitMs));
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return RunWritten(); }, kLongWaitMs));
    const std::vector<fs::path> files = Files(".csv");
    ASSERT_EQ(files.size(), 1u);
    const std::string file = ReadFile(files.front());
    ASSERT_NE(file.find("\r\n"), std::string::npos);
    const std::vector<std::string> lines = Lines(file);
    ASSERT_GT(lines.size(), 30u) << file;

    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char today[16];
    std::strftime(today, sizeof today, "%m/%d/%Y", &local);
    std::size_t i = 0;
    auto expect = [&](const std::string& line) { EXPECT_EQ(lines.at(i++), line) << "line " << i; };
    expect(std::string(55, '-'));
    for (const char* text : {"Headline:", "Test bench 4", "", "Address:", "Hall 2, 12345 Town", "",
                             "Comment:", "Shaft after repair", "", "Measurement informations:", ""})
        expect(text);
    // The stator and measurand names as the sensor information page gives them: the interface and
    // the measurands of its channels A and B.
    expect("Sensor:IF-USB;Torque;Miscellaneous;");
    expect("Sensortype:;4711");
    expect("Serial number (Channel):;RA0042;RB0043");
    const std::vector<std::string> range = SplitFields(lines.at(i++), ";");
    ASSERT_EQ(range.size(), 3u);
    EXPECT_EQ(range[0], "Upper range value:");
    EXPECT_EQ(range[1], "50,0 N·m") << "50 N·m, in the decimal sign of the documentation";
    EXPECT_EQ(range[2].rfind("10000", 0), 0u) << range[2];
    expect("Accuracy class:;0,5 %;0,5 %");
    // The user adjustment is active: its uncertainty of channel A, none of channel B.
    expect("Uncertainty of measurement:;0,040 %;n.a.");
    expect("");
    expect("Sampling rate:;" + rate);
    expect("moving average:;4;1");
    expect("Reducing the sampling rate by averaging via 1 value(Diagram).");
    expect("");
    expect("Factory adjustment:;05/01/2023 inactive");
    expect("User adjustment:;05/01/2023 active");
    expect("Trigger - Start - Source:;" + startSource);
    expect("Trigger - Stop - Source:;" + stopSource);
    expect("");
    const std::vector<std::string> start = SplitFields(lines.at(i++), ";");
    ASSERT_EQ(start.size(), 3u);
    EXPECT_EQ(start[0], "Start (Date Time):");
    EXPECT_EQ(start[1], today);
    EXPECT_EQ(start[2].size() >= 8 ? start[2][2] : ' ', ':') << start[2];
    expect("");
    expect("");
    expect("#;Channel A (" + unitA + ");Channel B (" + unitB + ");");
    expect("");
    const MeasuredTable table = ReadMeasuredTable(file, ";", ',');
    EXPECT_EQ(table.columns.at(0).size(), 100u) << "stopped by its count";
    // The sample numbers are right-aligned in the width of the count; the values carry the
    // documentation's decimal sign.
    for (const auto& [offset, number] : {std::pair{0, "  0;"}, {9, "  9;"}, {10, " 10;"}, {99, " 99;"}})
        EXPECT_EQ(lines.at(i + offset).substr(0, 4), number) << lines.at(i + offset);
    const std::vector<std::string> first = SplitFields(lines.at(i), ";");
    ASSERT_GE(first.size(), 3u) << lines.at(i);
    EXPECT_NE(first[1].find(','), std::string::npos) << first[1];
    EXPECT_EQ(first[1].find('.'), std::string::npos) << first[1];
}

// A trigger series with auto-repeat and the diagram stored automatically under one constant name:
// runs longer than one written slice follow one another, each run's values in a file of its own,
// and each run's diagram replaces the one diagram file.
TEST_F(OutputFilesE2E, ATriggerSeriesLongerThanOneWrittenSliceGoesOnAndKeepsOneDiagramFile) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    StoreValues(2);
    CDocumentationRecord& doc = Run().Documentation();
    doc.m_strDMTargetDirectory = Folder().string();
    doc.m_strDMPrefix = "DGM";
    doc.m_s.sAutoStorageDM.iSelected = 2;
    ASSERT_TRUE(program.composition.DocumentationPane()->Store());
    // Slices of 20 rows: a run of 150 values is written in eight of them, as a 10-second run at
    // 5000 values a second is written in two.
    Run().Outputs().SetSliceRows(20);

    // Each run starts when the torque rises through 20 N·m and stops after 150 values.
    CDlgMeasureAdjust& settings = ShowSettings();
    Choose(settings, Settings::IDC_UNIT[0], "N·m");
    ChooseData(settings, Settings::IDC_START_SOURCE, 1);
    ChooseData(settings, Settings::IDC_START_DIRECTION, 0);
    TypeOver(settings.Field(Settings::IDC_START_VALUE), "20");
    ChooseData(settings, Settings::IDC_STOP_SOURCE, 6);
    TypeOver(settings.Field(Settings::IDC_COUNT), "150");
    ASSERT_TRUE(PumpUntil([&] { return !Frame().Link().COM_HasPendingConfigWrite() && !Frame().IsBusy(); },
                          kLongWaitMs));
    ShowMeasuring();
    Pane().ClickDlgItem(Pane::IDC_AUTO_REPEAT);
    testsupport::ScriptedDialogs().Clear();
    Pane().ClickDlgItem(Pane::IDC_TRIGGER);
    ASSERT_TRUE(Pane().Run().run.bTriggerArmed);
    ASSERT_TRUE(PumpUntil([&] { return Files(".csv").size() >= 3; }, kLongWaitMs))
        << Files(".csv").size() << " runs, armed " << Pane().Run().run.bTriggerArmed << ", said: "
        << (testsupport::ScriptedDialogs().ShownTexts().empty()
                ? ""
                : testsupport::ScriptedDialogs().ShownTexts().front());
    // Off, while it waits or during a run of the series. A press while the frame shows its wait
    // cursor (a run's end being written) does nothing, so it comes once the frame is free again.
    ASSERT_TRUE(PumpUntil([&] { return !Frame().IsBusy(); }, kLongWaitMs));
    Pane().ClickDlgItem(Pane::IDC_TRIGGER);
    EXPECT_FALSE(Pane().Run().bTriggerSwitchedOn);
    ASSERT_TRUE(PumpUntil(
        [&] { return !Pane().m_bRunEndPending && !Frame().IsBusy() && !Run().Recorder().IsExportPending(); },
        kLongWaitMs));
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownTexts().empty())
        << testsupport::ScriptedDialogs().ShownTexts().front();

    // The last run may have been cut short by the switch.
    const std::vector<fs::path> runs = Files(".csv");
    for (std::size_t r = 0; r + 1 < runs.size(); ++r)
        EXPECT_EQ(ReadMeasuredTable(ReadFile(runs[r]), Separator(), DecimalSign()).columns.at(0).size(), 150u)
            << runs[r];
    EXPECT_EQ(Files(".bmp"), std::vector<fs::path>{Folder() / "DGM.bmp"}) << "one diagram file, replaced";
    EXPECT_EQ(ReadFile(Folder() / "DGM.bmp").substr(0, 2), "BM");
}

// All runs into one file: each run is appended whole, and a run whose write fails is cut off
// again, leaving the file as the runs before made it.
TEST_F(OutputFilesE2E, AllRunsGoIntoOneFileThatAFailedRunLeavesAsItWas) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    StoreValues(1);
    const fs::path file = Folder() / "TAB.csv";
    ASSERT_NO_FATAL_FAILURE(RecordARun());
    const std::string first = ReadFile(file);
    ASSERT_NO_FATAL_FAILURE(RecordARun());
    const std::string both = ReadFile(file);
    ASSERT_EQ(both.rfind(first, 0), 0u) << "the second run follows the first";
    const MeasuredTable second = ReadMeasuredTable(both.substr(first.size()), Separator(), DecimalSign());
    EXPECT_EQ(second.columns.at(0).size(), Sent(0).size());
    EXPECT_EQ(Files(".csv"), std::vector<fs::path>{file});

    // The disk fills up during the third run's write.
    testsupport::ScriptedDialogs().Clear();
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 100; }, kLongWaitMs));
    ASSERT_TRUE(Run().Outputs().ValuesFileOpen());
    Run().Outputs().ValuesTarget().File().InjectWriteFailure(0, ENOSPC);
    Pane().ClickDlgItem(Pane::IDC_STOP);
    ASSERT_TRUE(PumpUntil([&] { return !Pane().Run().run.bRunning && RunWritten(); }, kLongWaitMs));
    ASSERT_EQ(testsupport::ScriptedDialogs().ShownTexts().size(), 1u);
    EXPECT_NE(testsupport::ScriptedDialogs().ShownTexts().front().find("No space left on device"),
              std::string::npos)
        << testsupport::ScriptedDialogs().ShownTexts().front();
    EXPECT_NE(testsupport::ScriptedDialogs().ShownTexts().front().find(
                  "The existing file of that name is kept as it was."),
              std::string::npos)
        << testsupport::ScriptedDialogs().ShownTexts().front();
    EXPECT_EQ(ReadFile(file), both) << "back to its length before the run";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Folder()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"TAB.csv"}) << "no temporary left";
}

// Suites of their own, each within its time limit: the runs of a trigger, and what becomes of the
// targets the files go to.
class TriggerRunFilesE2E : public OutputFilesE2E {};
class StorageTargetsE2E : public OutputFilesE2E {};

// A trigger series with auto-repeat and the diagram stored with an own index at every run's end:
// no window comes up over the main window meanwhile, and the pane's buttons take their clicks where
// the user sees them. Trigger switch off is clicked through the window in the middle of the series,
// at the point where the button stands, and the series ends there.
TEST_F(TriggerRunFilesE2E, TheDiagramsOfASeriesAreStoredWithoutAWindowOverThePane) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    CDocumentationRecord& doc = Run().Documentation();
    doc.m_strDMTargetDirectory = Folder().string();
    doc.m_strDMPrefix = "DGM";
    doc.m_s.sAutoStorageDM.iSelected = 1;
    ASSERT_TRUE(program.composition.DocumentationPane()->Store());
    CDlgMeasureAdjust& settings = ShowSettings();
    Choose(settings, Settings::IDC_UNIT[0], "N·m");
    ChooseData(settings, Settings::IDC_START_SOURCE, 1);
    ChooseData(settings, Settings::IDC_START_DIRECTION, 0);
    TypeOver(settings.Field(Settings::IDC_START_VALUE), "20");
    ChooseData(settings, Settings::IDC_STOP_SOURCE, 6);
    TypeOver(settings.Field(Settings::IDC_COUNT), "100");
    ASSERT_NO_FATAL_FAILURE(SettingsWritten());
    ShowMeasuring();

    // Every window on show besides the main window, looked at every few milliseconds.
    const QWidget* main = Frame().GetWidget();
    std::vector<std::string> others;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != main && top->isVisible() && !qobject_cast<QMenu*>(top))
                others.push_back(top->windowTitle().toStdString() + " " + std::to_string(top->width()) + "x" +
                                 std::to_string(top->height()));
    });
    watch.start(2);
    Pane().ClickDlgItem(Pane::IDC_AUTO_REPEAT);
    testsupport::ScriptedDialogs().Clear();
    Pane().ClickDlgItem(Pane::IDC_TRIGGER);
    ASSERT_TRUE(Pane().Run().run.bTriggerArmed);
    ASSERT_TRUE(PumpUntil([&] { return Files(".bmp").size() >= 3; }, kLongWaitMs)) << Files(".bmp").size();
    EXPECT_TRUE(others.empty()) << others.size() << " looks found a window over the main one, first "
                                << others.front();

    // The click lands on what stands at the button's place on the screen.
    ASSERT_TRUE(PumpUntil([&] { return !Frame().IsBusy(); }, kLongWaitMs));
    QWidget* trigger = Pane().GetDlgItem(Pane::IDC_TRIGGER);
    ASSERT_NE(trigger, nullptr);
    const QPoint place = trigger->mapToGlobal(trigger->rect().center());
    QWidget* under = QApplication::widgetAt(place);
    ASSERT_EQ(under, trigger) << "the click would land on "
                              << (under ? under->window()->windowTitle().toStdString()
                                        : std::string("nothing"));
    auto* button = qobject_cast<QAbstractButton*>(under);
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_FALSE(Pane().Run().bTriggerSwitchedOn);
    // A run the click came in stores its diagram as it ends; then nothing more comes: no run starts
    // or is armed again, and no diagram is stored.
    std::size_t stored = Files(".bmp").size();
    for (int quiet = 0, waited = 0; quiet < 10 && waited < kLongWaitMs; waited += 100) {
        testsupport::PumpFor(100);
        const std::size_t now = Files(".bmp").size();
        const bool settled = now == stored && !Pane().Run().run.bRunning && !Pane().m_bRunEndPending &&
                             !Frame().IsBusy() && !Run().Recorder().IsExportPending();
        quiet = settled ? quiet + 1 : 0;
        stored = now;
    }
    bool again = false;
    for (int i = 0; i < 15; ++i) {
        testsupport::PumpFor(100);
        again = again || Pane().Run().run.bRunning || Pane().Run().run.bTriggerArmed;
    }
    EXPECT_FALSE(again) << "the series went on after Trigger switch off";
    EXPECT_EQ(Files(".bmp").size(), stored) << "the series went on after Trigger switch off";
    watch.stop();
    EXPECT_TRUE(others.empty()) << others.front();
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownTexts().empty())
        << testsupport::ScriptedDialogs().ShownTexts().front();
}

// A trigger run that the system time starts and its duration stops holds the values the duration
// gives, as many as the settings and the measuring pane announce, in its file and in its chart. The
// plain runs after it, with the trigger sources off again, are recorded whole however long they are.
TEST_F(TriggerRunFilesE2E, ATimedTriggerRunHoldsTheAnnouncedPointsAndLeavesLaterRunsWhole) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    StoreValues(2);
    CDlgMeasureAdjust& settings = ShowSettings();
    Choose(settings, Settings::IDC_RATE, "200/sec");
    Choose(settings, Settings::IDC_AVERAGING[0], "1");
    ChooseData(settings, Settings::IDC_START_SOURCE, 5);
    ChooseData(settings, Settings::IDC_STOP_SOURCE, 5);
    TypeOver(settings.Field(Settings::IDC_DURATION), "2");
    ASSERT_NO_FATAL_FAILURE(SettingsWritten());
    const int announced = NumberInParentheses(settings.GetDlgItemText(Settings::IDC_DURATION_LABEL));
    ASSERT_EQ(announced, 400) << settings.GetDlgItemText(Settings::IDC_DURATION_LABEL);
    Run().MeasureSettings().tStartTime = std::time(nullptr) - 1;  // the start time has come
    ShowMeasuring();

    sim.Port(0).ClearLogs();
    Pane().ClickDlgItem(Pane::IDC_TRIGGER);
    EXPECT_EQ(Pane().GetDlgItemText(Pane::IDC_MAX_POINTS), "400");
    ASSERT_TRUE(PumpUntil([&] { return Run().TriggerStarted() || Pane().Run().run.bTrggrWasActivLastTime; },
                          kLongWaitMs));
    ASSERT_TRUE(PumpUntil([&] { return RunOver(); }, kLongWaitMs));
    EXPECT_EQ(RecordedPoints(), announced) << "the chart";
    std::vector<fs::path> files = Files(".csv");
    ASSERT_EQ(files.size(), 1u);
    const MeasuredTable trigger = ReadMeasuredTable(ReadFile(files.back()), Separator(), DecimalSign());
    ASSERT_EQ(trigger.columns.at(0).size(), static_cast<std::size_t>(announced)) << "the file";
    // The first value tested after arming started the run: the rows are the first records.
    ASSERT_NO_FATAL_FAILURE(ExpectRecords(trigger.columns[0], trigger.decimals[0], Computed(0), 0));
    ASSERT_NO_FATAL_FAILURE(ExpectHoldsOfTheFile(0, trigger, 0));

    // Back to Start and Stop: a run four times as long as the trigger run is recorded whole.
    ShowSettings();
    ChooseData(settings, Settings::IDC_START_SOURCE, 0);
    ChooseData(settings, Settings::IDC_STOP_SOURCE, 0);
    ShowMeasuring();
    sim.Port(0).ClearLogs();
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(
        PumpUntil([&] { return sim.Port(0).StreamedReadings().size() >= 4u * announced; }, kLongWaitMs));
    Pane().ClickDlgItem(Pane::IDC_STOP);
    ASSERT_TRUE(PumpUntil([&] { return RunOver(); }, kLongWaitMs));
    files = Files(".csv");
    ASSERT_EQ(files.size(), 2u);
    const MeasuredTable plain = ReadMeasuredTable(ReadFile(files.back()), Separator(), DecimalSign());
    const std::vector<double> sent = Computed(0);
    EXPECT_EQ(static_cast<std::size_t>(RecordedPoints()), sent.size()) << "the chart";
    ASSERT_EQ(plain.columns.at(0).size(), sent.size()) << "every record the sensor sent";
    ASSERT_NO_FATAL_FAILURE(ExpectRecords(plain.columns[0], plain.decimals[0], sent, 0));
}

// A trigger run stopped when channel A rises through its stop value: its last row is the value
// before the one that crossed, which belongs to the stop, not to the run.
TEST_F(TriggerRunFilesE2E, AStopByAChannelEndsTheRunBeforeTheValueThatCrossed) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    StoreValues(2);
    CDlgMeasureAdjust& settings = ShowSettings();
    Choose(settings, Settings::IDC_RATE, "200/sec");
    Choose(settings, Settings::IDC_UNIT[0], "N·m");
    ChooseData(settings, Settings::IDC_DECIMALS[0], 3);
    Choose(settings, Settings::IDC_AVERAGING[0], "1");
    ChooseData(settings, Settings::IDC_START_SOURCE, 5);
    ChooseData(settings, Settings::IDC_STOP_SOURCE, 1);
    ChooseData(settings, Settings::IDC_STOP_DIRECTION, 0);
    TypeOver(settings.Field(Settings::IDC_STOP_VALUE), "23");
    ASSERT_NO_FATAL_FAILURE(SettingsWritten());
    Run().MeasureSettings().tStartTime = std::time(nullptr) - 1;
    ShowMeasuring();
    sim.Port(0).ClearLogs();
    Pane().ClickDlgItem(Pane::IDC_TRIGGER);
    ASSERT_DOUBLE_EQ(Run().Trigger().StopHysteresis(), 0.5) << "1 % of 50 N·m";
    ASSERT_TRUE(PumpUntil([&] { return Pane().Run().run.bTrggrWasActivLastTime; }, kLongWaitMs));
    ASSERT_TRUE(PumpUntil([&] { return RunOver(); }, kLongWaitMs));

    // The crossing as the stop test sees it: from the second record on (the first one started the
    // run), once a value has been 0.5 N·m below 23 N·m, the first one at 23 or above.
    const std::vector<double> computed = Computed(0);
    std::size_t crossing = 0;
    bool armed = false;
    for (std::size_t j = 1; j < computed.size() && crossing == 0; ++j) {
        armed = armed || computed[j] <= 22.5;
        if (armed && computed[j] >= 23.0) crossing = j;
    }
    ASSERT_GT(crossing, 0u);
    const MeasuredTable table = ReadMeasuredTable(ReadFile(Files(".csv").back()), Separator(), DecimalSign());
    ASSERT_EQ(table.columns.at(0).size(), crossing) << "the rows up to the value that crossed";
    EXPECT_EQ(static_cast<std::size_t>(RecordedPoints()), crossing) << "the chart";
    ASSERT_NO_FATAL_FAILURE(ExpectRecords(table.columns[0], table.decimals[0], computed, 0));
    // The value that crossed is in no hold, nor a value after it.
    ASSERT_NO_FATAL_FAILURE(ExpectHoldsOfTheFile(0, table, 0));
    ASSERT_NO_FATAL_FAILURE(ExpectHoldsOfTheFile(1, table, 1));
}

// A trigger run stopped when channel B (the speed) falls through its stop value: the value that
// crossed belongs to the stop, not to the run, and is in neither the file nor the displays' holds.
TEST_F(TriggerRunFilesE2E, AStopByAFallingChannelBLeavesTheValueThatCrossedOutOfTheHolds) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    StoreValues(2);
    CDlgMeasureAdjust& settings = ShowSettings();
    Choose(settings, Settings::IDC_RATE, "200/sec");
    Choose(settings, Settings::IDC_AVERAGING[1], "1");
    ChooseData(settings, Settings::IDC_START_SOURCE, 5);
    ChooseData(settings, Settings::IDC_STOP_SOURCE, 2);
    ChooseData(settings, Settings::IDC_STOP_DIRECTION, 1);
    TypeOver(settings.Field(Settings::IDC_STOP_VALUE), "1500");
    ASSERT_NO_FATAL_FAILURE(SettingsWritten());
    Run().MeasureSettings().tStartTime = std::time(nullptr) - 1;
    ShowMeasuring();
    sim.Port(0).ClearLogs();
    Pane().ClickDlgItem(Pane::IDC_TRIGGER);
    const double hysteresis = Run().Trigger().StopHysteresis();
    ASSERT_GT(hysteresis, 0.0);
    ASSERT_TRUE(PumpUntil([&] { return Pane().Run().run.bTrggrWasActivLastTime; }, kLongWaitMs));
    ASSERT_TRUE(PumpUntil([&] { return RunOver(); }, kLongWaitMs));

    // The crossing as the stop test sees it: the speed swings between 1000 and 2000 rpm, and the run
    // starts wherever the swing is. From the second record on, once a value has been the hysteresis
    // above 1500, the first one at 1500 or below.
    const std::vector<double> computed = Computed(1);
    std::size_t crossing = 0;
    bool armed = false;
    for (std::size_t j = 1; j < computed.size() && crossing == 0; ++j) {
        armed = armed || computed[j] >= 1500.0 + hysteresis;
        if (armed && computed[j] <= 1500.0) crossing = j;
    }
    ASSERT_GT(crossing, 0u);
    const MeasuredTable table = ReadMeasuredTable(ReadFile(Files(".csv").back()), Separator(), DecimalSign());
    ASSERT_GE(table.columns.size(), 2u);
    ASSERT_EQ(table.columns[1].size(), crossing)
        << "the rows up to the value that crossed, not past the stop";
    ASSERT_NO_FATAL_FAILURE(ExpectRecords(table.columns[1], table.decimals[1], computed, 0));
    ASSERT_NO_FATAL_FAILURE(ExpectHoldsOfTheFile(0, table, 0));
    ASSERT_NO_FATAL_FAILURE(ExpectHoldsOfTheFile(1, table, 1));
}

// A run ended by the watchdog (the stream stalls): its file leaves out the last vector, which a
// stalled stream leaves untrusted, and so do the displays' holds, a redisplay in the middle (a
// language switch) or not.
TEST_F(TriggerRunFilesE2E, TheHoldsOfARunEndedByTheWatchdogAreThoseOfItsFile) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    StoreValues(2);
    ShowMeasuring();
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 100; }, kLongWaitMs));
    sim.Port(0).SetStalled(true);
    Frame().UpdateDisplays(3);
    ASSERT_TRUE(PumpUntil([&] { return RunOver(); }, kLongWaitMs));
    sim.Port(0).SetStalled(false);
    EXPECT_TRUE(Run().Recorder().m_bRunEndedByProtocolError);
    const MeasuredTable table = ReadMeasuredTable(ReadFile(Files(".csv").back()), Separator(), DecimalSign());
    ASSERT_NO_FATAL_FAILURE(ExpectHoldsOfTheFile(0, table, 0));
    ASSERT_NO_FATAL_FAILURE(ExpectHoldsOfTheFile(1, table, 1));
}

// A start on channel A shown in cN·m needs the value 1 % of the sensor's 50 N·m below the start value
// first: near the bottom of the torque's swing that never happens, higher up it does, and the run's
// first row is the value that crossed.
TEST_F(TriggerRunFilesE2E, AChannelStartWaitsUntilTheValueHasLeftTheBandOfItsRange) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    StoreValues(2);
    ASSERT_NO_FATAL_FAILURE(SetChannelATrigger("cN·m", "1610", 6, "100"));
    CDlgMeasureAdjust& settings = *program.composition.SettingsPane()->Pane();

    // The torque swings between about 1595 and 2405 cN·m: it never falls to 1560.
    sim.Port(0).ClearLogs();
    Pane().ClickDlgItem(Pane::IDC_TRIGGER);
    EXPECT_DOUBLE_EQ(Run().Trigger().StartHysteresis(), 50.0) << "1 % of 5000 cN·m";
    ASSERT_TRUE(PumpUntil(
        [&] { return sim.Port(0).StreamedReadings().size() >= 600 || Run().TriggerStarted(); }, kLongWaitMs));
    std::vector<double> computed = Computed(0);
    ASSERT_LE(*std::min_element(computed.begin(), computed.end()), 1610.0)
        << "the value passed the start value";
    EXPECT_FALSE(Run().TriggerStarted());
    EXPECT_EQ(RecordedPoints(), 0);
    Pane().ClickDlgItem(Pane::IDC_TRIGGER);
    ASSERT_TRUE(
        PumpUntil([&] { return !Pane().Run().run.bRunning && !Pane().m_bRunEndPending && !Frame().IsBusy(); },
                  kLongWaitMs));
    EXPECT_TRUE(Files(".csv").empty()) << "no run started";

    // At 2000 cN·m it starts once the value has been at 1950 or below.
    ShowSettings();
    TypeOver(settings.Field(Settings::IDC_START_VALUE), "2000");
    ShowMeasuring();
    sim.Port(0).ClearLogs();
    Pane().ClickDlgItem(Pane::IDC_TRIGGER);
    ASSERT_TRUE(PumpUntil([&] { return Pane().Run().run.bTrggrWasActivLastTime; }, kLongWaitMs));
    ASSERT_TRUE(PumpUntil([&] { return RunOver(); }, kLongWaitMs));
    computed = Computed(0);
    std::size_t start = 0;
    bool armed = false;
    for (std::size_t j = 0; j < computed.size(); ++j) {
        armed = armed || computed[j] <= 1950.0;
        if (armed && computed[j] >= 2000.0) {
            start = j;
            break;
        }
    }
    const std::vector<fs::path> files = Files(".csv");
    ASSERT_EQ(files.size(), 1u);
    const MeasuredTable table = ReadMeasuredTable(ReadFile(files.back()), Separator(), DecimalSign());
    ASSERT_EQ(table.columns.at(0).size(), 100u);
    EXPECT_GE(table.columns[0].front(), 2000.0);
    ASSERT_NO_FATAL_FAILURE(ExpectRecords(table.columns[0], table.decimals[0], computed, start));
}

// A trigger series storing all runs into one file for the values and one for the results, and both
// files removed during a run of the series (a clean-up of the folder): that run is not lost when the
// next run of the series frees its record. It goes into a new file at each name, as a new series
// would make it: the values file with the run's header and rows, the results file with a results
// file's header and the run's result line. The runs after it are added to them, and the series goes
// on. Read back, each run in the values file holds the rows it announced.
TEST_F(TriggerRunFilesE2E, ARunOfASeriesWhoseFilesWereRemovedIsKeptAndTheSeriesGoesOn) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    ASSERT_NO_FATAL_FAILURE(SetLimitsOfChannelA("-100000", "100000"));
    StoreValues(1);
    StoreResults(1);
    ASSERT_NO_FATAL_FAILURE(SetChannelATrigger("N·m", "20", 6, "150"));
    const fs::path values = Folder() / "TAB.csv";
    const fs::path results = Folder() / "ERG.csv";
    const std::string header(55, '-');
    // A result line within the limits ends so; the heading line ends with "IO/NIO" instead.
    const std::string judged = Separator() + "IO" + Separator() + Run().Documentation().GetLineEnd();
    const auto count = [](const std::string& text, const std::string& what) {
        int found = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++found;
        return found;
    };
    const auto resultLines = [&] { return fs::exists(results) ? count(ReadFile(results), judged) : 0; };

    Pane().ClickDlgItem(Pane::IDC_AUTO_REPEAT);
    testsupport::ScriptedDialogs().Clear();
    Pane().ClickDlgItem(Pane::IDC_TRIGGER);
    // The first run of the series in its files, the second under way.
    ASSERT_TRUE(PumpUntil(
        [&] {
            return resultLines() >= 1 && Run().Recorder().m_bRecordingActive &&
                   Run().Outputs().ValuesFileOpen() && Run().Outputs().IoNioFileOpen();
        },
        kLongWaitMs));
    fs::remove(values);
    fs::remove(results);
    // That run in the new files, and one more after it.
    ASSERT_TRUE(PumpUntil([&] { return resultLines() >= 2; }, kLongWaitMs));
    ASSERT_TRUE(PumpUntil([&] { return !Frame().IsBusy(); }, kLongWaitMs));
    Pane().ClickDlgItem(Pane::IDC_TRIGGER);
    ASSERT_TRUE(PumpUntil(
        [&] { return !Pane().m_bRunEndPending && !Frame().IsBusy() && !Run().Recorder().IsExportPending(); },
        kLongWaitMs));

    const std::vector<std::string> said = testsupport::ScriptedDialogs().ShownTexts();
    ASSERT_EQ(said.size(), 2u);
    EXPECT_NE(said[0].find("'" + results.string() + "' was removed"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("IO/NIO result of the measurement was stored under that name again"),
              std::string::npos)
        << said[0];
    EXPECT_EQ(said[1], "The file '" + values.string() +
                           "' was removed while the measurement was being written to it: the measurement "
                           "was stored under that name again.");

    const std::string stored = ReadFile(results);
    EXPECT_EQ(stored.rfind(header, 0), 0u) << "the new results file begins with a header: " << stored;
    EXPECT_EQ(count(stored, "(Stop - Event)"), 1) << stored;
    EXPECT_GE(count(stored, judged), 2) << stored;

    // Every run of the new values file with its header; each but the last, which the switch may
    // have cut short, holds the 150 rows the stop announced.
    const std::string table = ReadFile(values);
    ASSERT_EQ(table.rfind(header, 0), 0u) << table;
    std::vector<std::size_t> rows;
    for (std::size_t at = 0; at != std::string::npos;) {
        const std::size_t next = table.find(header, at + header.size());
        const std::string run = table.substr(at, next == std::string::npos ? std::string::npos : next - at);
        rows.push_back(ReadMeasuredTable(run, Separator(), DecimalSign()).columns.at(0).size());
        at = next;
    }
    ASSERT_GE(rows.size(), 2u) << "the run whose file was removed and the run after it";
    for (std::size_t r = 0; r + 1 < rows.size(); ++r) EXPECT_EQ(rows[r], 150u) << "run " << r;
}

// Automatic storage into a folder that cannot be made (here a file of that name stands in its way,
// as a medium mounted read-only would): the user is told, with the folder and the reason, and the
// run can be saved by hand.
TEST_F(StorageTargetsE2E, AFolderThatCannotBeMadeIsReportedAndTheRunIsSavedByHand) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    StoreValues(2);
    std::ofstream(Folder() / "taken") << "a file, not a folder";
    const fs::path folder = Folder() / "taken" / "runs";
    Run().Documentation().m_strMWTargetDirectory = folder.string();
    testsupport::ScriptedDialogs().Clear();
    ASSERT_NO_FATAL_FAILURE(RecordARun());
    const std::vector<std::string> said = testsupport::ScriptedDialogs().ShownTexts();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said.front().find("creation of folder '" + folder.string() + "' failed"), std::string::npos)
        << said.front();
    EXPECT_NE(said.front().find("Not a directory"), std::string::npos) << said.front();

    const fs::path saved = Folder() / "by hand.csv";
    testsupport::ScriptedDialogs().AnswerFiles({saved.string()});
    ASSERT_TRUE(PressCtrl('M'));
    ASSERT_NO_FATAL_FAILURE(ExpectSavedWhole(saved));
}

// All runs into one file, and the file's name lost during a run. Its folder removed (a clean-up
// script, a share that was unmounted): the run's rows would go into a file that no longer has a
// name, so the run goes whole into a new file at that name, made as the next run would make it, and
// one box names the file and says so. The file moved away by an archiving script that puts a new file
// in its place, or its folder renamed: the rows are in the moved file, which the box says, and it
// claims nothing of the file now at the name. Either way the run is still there to be saved by hand,
// and the save dialog opens in a folder that is there, offering a file's name, not the lost folder's.
TEST_F(StorageTargetsE2E, ARunWhoseFileLostItsNameDuringItSaysWhereItsRowsAreAndIsSavedByHand) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    StoreValues(1);
    enum class Loss { FolderRemoved, FileArchived, FolderRenamed };
    const fs::path folder = Folder() / "store";
    const fs::path file = folder / "TAB.csv";
    struct Case {
        const char* name;
        Loss loss;
        fs::path holdsTheRun;  // where the run's rows are found afterwards, or empty
    };
    const Case cases[] = {
        {"the folder removed", Loss::FolderRemoved, file},
        {"the file archived", Loss::FileArchived, Folder() / "archive.csv"},
        {"the folder renamed", Loss::FolderRenamed, Folder() / "store.old" / "TAB.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::remove_all(Folder() / "store.old");
        fs::remove(Folder() / "archive.csv");
        fs::create_directories(folder);
        Run().Documentation().m_strMWTargetDirectory = folder.string();
        testsupport::ScriptedDialogs().Clear();
        sim.Port(0).ClearLogs();
        Pane().ClickDlgItem(Pane::IDC_START);
        ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 100; }, kLongWaitMs));
        ASSERT_TRUE(Run().Outputs().ValuesFileOpen());
        switch (c.loss) {
            case Loss::FolderRemoved:
                fs::remove_all(folder);
                break;
            case Loss::FileArchived:
                fs::rename(file, Folder() / "archive.csv");
                std::ofstream(file) << "another program's\n";
                break;
            case Loss::FolderRenamed:
                fs::rename(folder, Folder() / "store.old");
                break;
        }
        ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 300; }, kLongWaitMs));
        Pane().ClickDlgItem(Pane::IDC_STOP);
        ASSERT_TRUE(PumpUntil([&] { return !Pane().Run().run.bRunning && RunWritten(); }, kLongWaitMs));
        const std::vector<std::string> said = testsupport::ScriptedDialogs().ShownTexts();
        ASSERT_EQ(said.size(), 1u);
        if (c.loss == Loss::FolderRemoved) {
            EXPECT_EQ(said.front(), "The file '" + file.string() +
                                        "' was removed while the measurement was being written to it: the "
                                        "measurement was stored under that name again.");
        } else {
            EXPECT_EQ(said.front(),
                      "The file '" + file.string() +
                          "' was moved or renamed while the measurement was being written to it: "
                          "the measurement is in it, under its new name.");
        }
        const MeasuredTable table = ReadMeasuredTable(ReadFile(c.holdsTheRun), Separator(), DecimalSign());
        EXPECT_EQ(table.columns.at(0).size(), Sent(0).size()) << "the whole run is in " << c.holdsTheRun;
        EXPECT_EQ(said.front().find("kept"), std::string::npos) << "no file was kept: " << said.front();
        if (c.loss == Loss::FileArchived) {
            EXPECT_EQ(ReadFile(file), "another program's\n");
        }

        const fs::path saved = Folder() / "by hand.csv";
        testsupport::ScriptedDialogs().AnswerFiles({saved.string()});
        ASSERT_TRUE(PressCtrl('M'));
        ASSERT_NO_FATAL_FAILURE(ExpectSavedWhole(saved));
        const auto& asked = testsupport::ScriptedDialogs().ShownFileDialogs();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(fs::path(asked.back().initialPath).filename(), "*.csv");
        const fs::path opens = plat::DialogStartPath(asked.back().initialPath, true);
        EXPECT_TRUE(fs::is_directory(opens)) << opens;
        fs::remove(saved);
    }
}

// Values and IO/NIO results each into their file of all runs, and both files removed during a run
// (a clean-up of the folder). Each is made anew at its name, as the next run would make it, and a box
// says so for each: the values file with the run's header and every record the sensor sent, the
// results file with the run's header and its result line, the same line a hand save ends with.
TEST_F(StorageTargetsE2E, FilesOfAllRunsRemovedDuringARunAreMadeAgainWithTheRunAndItsResult) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    ASSERT_NO_FATAL_FAILURE(SetLimitsOfChannelA("-100000", "100000"));
    StoreValues(1);
    StoreResults(1);
    const fs::path values = Folder() / "TAB.csv";
    const fs::path results = Folder() / "ERG.csv";
    ASSERT_NO_FATAL_FAILURE(RecordARun());
    ASSERT_TRUE(fs::exists(values));
    ASSERT_TRUE(fs::exists(results));

    testsupport::ScriptedDialogs().Clear();
    sim.Port(0).ClearLogs();
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 100; }, kLongWaitMs));
    ASSERT_TRUE(Run().Outputs().ValuesFileOpen());
    ASSERT_TRUE(Run().Outputs().IoNioFileOpen());
    fs::remove(values);
    fs::remove(results);
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 300; }, kLongWaitMs));
    Pane().ClickDlgItem(Pane::IDC_STOP);
    ASSERT_TRUE(PumpUntil([&] { return !Pane().Run().run.bRunning && RunWritten(); }, kLongWaitMs));

    const std::vector<std::string> said = testsupport::ScriptedDialogs().ShownTexts();
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0], "The file '" + results.string() +
                           "' was removed while the measurement was being written to it: the IO/NIO result "
                           "of the measurement was stored under that name again.");
    EXPECT_EQ(said[1], "The file '" + values.string() +
                           "' was removed while the measurement was being written to it: the measurement "
                           "was stored under that name again.");
    const std::string valuesStored = ReadFile(values);
    EXPECT_EQ(valuesStored.rfind(std::string(55, '-'), 0), 0u) << "the file begins with the run's header";
    const MeasuredTable run = ReadMeasuredTable(valuesStored, Separator(), DecimalSign());
    ASSERT_EQ(run.columns.at(0).size(), Sent(0).size());
    ASSERT_NO_FATAL_FAILURE(ExpectRecords(run.columns[0], run.decimals[0], Computed(0), 0));

    // The results file anew: the header, which ends with the two heading lines and an empty line,
    // and the run's result line.
    const std::string lineEnd = Run().Documentation().GetLineEnd();
    const std::string stored = ReadFile(results);
    EXPECT_EQ(stored.rfind(std::string(55, '-'), 0), 0u) << stored;
    const std::size_t heading = stored.find("(Stop - Event)");
    ASSERT_NE(heading, std::string::npos) << stored;
    EXPECT_EQ(stored.find("(Stop - Event)", heading + 1), std::string::npos) << "one run only: " << stored;
    ASSERT_GT(stored.size(), lineEnd.size());
    ASSERT_EQ(stored.substr(stored.size() - lineEnd.size()), lineEnd) << stored;
    const std::string lines = stored.substr(0, stored.size() - lineEnd.size());
    const std::size_t lastEnd = lines.rfind(lineEnd);
    EXPECT_EQ(lastEnd, stored.find(lineEnd, heading) + lineEnd.size()) << "one result line: " << stored;
    const std::string resultLine = lines.substr(lastEnd + lineEnd.size());
    const std::string judged = Separator() + "IO" + Separator();  // within the limits
    EXPECT_EQ(resultLine.substr(resultLine.size() - std::min(resultLine.size(), judged.size())), judged)
        << resultLine;

    const fs::path saved = Folder() / "by hand.csv";
    testsupport::ScriptedDialogs().AnswerFiles({saved.string()});
    ASSERT_TRUE(PressCtrl('M'));
    ASSERT_NO_FATAL_FAILURE(ExpectSavedWhole(saved));
    const std::string byHand = ReadFile(saved);
    EXPECT_EQ(byHand.substr(byHand.size() - std::min(byHand.size(), resultLine.size())), resultLine)
        << "the same result line ends the values saved by hand";
}

// A run's outputs never go where a link at their name leads (one planted in a shared storage
// folder, leading to another user's file): the diagram stored under one name for every run, and the
// values saved by hand, each replace the link with a file of their own and leave the linked file as
// it was.
TEST_F(StorageTargetsE2E, ARunsOutputsReplaceALinkAtTheirNameAndNeverWriteWhereItLeads) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    const fs::path others = testsupport::TestHome() / "another user's";
    fs::create_directories(others);
    std::ofstream(others / "notes.txt") << "not to be touched";
    CDocumentationRecord& doc = Run().Documentation();
    doc.m_strDMTargetDirectory = Folder().string();
    doc.m_strDMPrefix = "DGM";
    doc.m_s.sAutoStorageDM.iSelected = 2;
    ASSERT_TRUE(program.composition.DocumentationPane()->Store());
    fs::create_symlink(others / "notes.txt", Folder() / "DGM.bmp");
    fs::create_symlink(others / "notes.txt", Folder() / "by hand.csv");
    testsupport::ScriptedDialogs().Clear();
    ASSERT_NO_FATAL_FAILURE(RecordARun());
    ASSERT_TRUE(PumpUntil([&] { return fs::is_regular_file(fs::symlink_status(Folder() / "DGM.bmp")); },
                          kLongWaitMs));
    testsupport::ScriptedDialogs().AnswerFiles({(Folder() / "by hand.csv").string()});
    ASSERT_TRUE(PressCtrl('M'));
    ASSERT_NO_FATAL_FAILURE(ExpectSavedWhole(Folder() / "by hand.csv"));
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownTexts().empty())
        << testsupport::ScriptedDialogs().ShownTexts().front();
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Folder() / "by hand.csv")));
    EXPECT_EQ(ReadFile(Folder() / "DGM.bmp").substr(0, 2), "BM");
    EXPECT_EQ(ReadFile(others / "notes.txt"), "not to be touched");
}

// A storage folder whose parent is not there yet either: the documentation pane took the path, so
// the run's start makes it whole, and the run is in its file without a word.
TEST_F(StorageTargetsE2E, AFolderTwoLevelsDeepIsMadeWhole) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    StoreValues(2);
    const fs::path folder = Folder() / "new" / "values2";
    Run().Documentation().m_strMWTargetDirectory = folder.string();
    testsupport::ScriptedDialogs().Clear();
    ASSERT_NO_FATAL_FAILURE(RecordARun());
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownTexts().empty())
        << testsupport::ScriptedDialogs().ShownTexts().front();
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    const MeasuredTable table = ReadMeasuredTable(ReadFile(files[0]), Separator(), DecimalSign());
    EXPECT_EQ(table.columns.at(0).size(), Sent(0).size());
}

// A full disk during a run of its own file: the box says what happened, and claims no earlier file
// of that name was kept where there was none.
TEST_F(StorageTargetsE2E, AWriteThatFailsSaysOnlyWhatHappened) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    StoreValues(2);
    testsupport::ScriptedDialogs().Clear();
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 100; }, kLongWaitMs));
    ASSERT_TRUE(Run().Outputs().ValuesFileOpen());
    Run().Outputs().ValuesTarget().File().InjectWriteFailure(0, ENOSPC);
    Pane().ClickDlgItem(Pane::IDC_STOP);
    ASSERT_TRUE(PumpUntil([&] { return !Pane().Run().run.bRunning && RunWritten(); }, kLongWaitMs));
    const std::vector<std::string> said = testsupport::ScriptedDialogs().ShownTexts();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said.front().find("No space left on device"), std::string::npos) << said.front();
    EXPECT_EQ(said.front().find("kept"), std::string::npos) << said.front();
    EXPECT_TRUE(Files(".csv").empty());
}

// The settings cannot be written as the program ends (their folder is gone, a file in its place):
// one message says so, with the file and the reason.
TEST_F(StorageTargetsE2E, SettingsThatCannotBeSavedAtTheEndAreReportedOnce) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    const fs::path file = plat::AppProfile().File();
    const fs::path folder = file.parent_path();
    fs::rename(folder, folder.string() + ".kept");
    std::ofstream(folder) << "in the folder's place";
    testsupport::ScriptedDialogs().Clear();
    ::PostMessage(Frame().GetSafeHwnd(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return !Frame().IsFrameCreated(); }, kLongWaitMs));
    std::vector<std::string> reports;
    for (const std::string& text : testsupport::ScriptedDialogs().ShownTexts())
        if (text.find("settings could not be saved") != std::string::npos) reports.push_back(text);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports.front().find(file.string()), std::string::npos) << reports.front();
    EXPECT_NE(reports.front().find("Not a directory"), std::string::npos) << reports.front();
    fs::remove(folder);
    fs::rename(folder.string() + ".kept", folder);
}

// Every line end the documentation offers: the values file and the IO/NIO file of all runs end
// every line with it, the lines of an address and a comment typed on several lines and each run's
// result line too; the values read back are the sensor's.
TEST_F(StorageTargetsE2E, EveryLineOfTheFilesEndsWithTheLineEndChosen) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    CDocumentationRecord& doc = Run().Documentation();
    doc.m_s.bHeadline = doc.m_s.bAddress = doc.m_s.bComment = 1;
    doc.m_strHeadline = "Test bench 4";
    doc.m_strAddress = "Hall 2\nTown";
    doc.m_strComment = "after repair\r\nsecond shift";
    const std::pair<int, std::string> lineEnds[] = {{0, "\r\n"}, {1, "\n\r"}, {2, "\r"}, {3, "\n"}};
    for (const auto& [code, lineEnd] : lineEnds) {
        SCOPED_TRACE(code);
        const fs::path folder = Folder() / ("line end " + std::to_string(code));
        fs::create_directories(folder);
        doc.m_s.iLineEnd = code;
        doc.m_strMWTargetDirectory = doc.m_strIONIOTargetDirectory = folder.string();
        doc.m_strMWPrefix = "TAB";
        doc.m_strIONIOPrefix = "ERG";
        doc.m_s.sAutoStorageMW.iSelected = 2;
        doc.m_s.sAutoStorageIONIO.iSelected = 1;
        ASSERT_TRUE(program.composition.DocumentationPane()->Store());
        std::vector<std::vector<double>> sent;
        for (int run = 0; run < 2; ++run) {
            ASSERT_NO_FATAL_FAILURE(RecordARun(100));
            sent.push_back(Computed(0));
        }
        std::vector<fs::path> values;
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::string text = ReadFile(entry.path());
            ASSERT_NE(text.find(lineEnd), std::string::npos) << entry.path();
            text = Replaced(text, lineEnd, "|");
            const std::size_t other = text.find_first_of("\r\n");
            EXPECT_EQ(other, std::string::npos)
                << entry.path() << ": " << text.substr(other < 60 ? 0 : other - 60, 80);
            if (entry.path().filename() != "ERG.csv") values.push_back(entry.path());
        }
        ASSERT_EQ(values.size(), 2u);
        std::sort(values.begin(), values.end());
        for (std::size_t run = 0; run < 2; ++run) {
            const std::string text = ReadFile(values[run]);
            const MeasuredTable table =
                ReadMeasuredTable(Replaced(text, lineEnd, "\n"), Separator(), DecimalSign());
            ASSERT_EQ(table.columns.at(0).size(), sent[run].size());
            ASSERT_NO_FATAL_FAILURE(ExpectRecords(table.columns[0], table.decimals[0], sent[run], 0));
        }
        // One result line per run in the file of all runs.
        const std::string results = ReadFile(folder / "ERG.csv");
        std::size_t lines = 0;
        const std::string lineTail = Separator() + "IO" + Separator() + lineEnd;
        for (std::size_t at = 0; (at = results.find(lineTail, at)) != std::string::npos; ++at) ++lines;
        EXPECT_EQ(lines, 2u) << results;
    }
}

// Ctrl+M, Ctrl+D and the documentation pane's folder buttons in the system's dialogs: each opens in
// the folder set for its output (or the nearest one above it that is there yet), shows its filter
// once, and a save opens next where the last one went.
TEST_F(StorageTargetsE2E, TheFileDialogsOpenInTheFoldersSetAndRememberTheLastSave) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    CDocumentationRecord& doc = Run().Documentation();
    const fs::path valuesFolder = Folder() / "values";
    fs::create_directories(valuesFolder);
    doc.m_strMWTargetDirectory = valuesFolder.string();
    doc.m_strDMTargetDirectory = (Folder() / "diagrams" / "not yet").string();
    ASSERT_NO_FATAL_FAILURE(RecordARun());

    const fs::path chosen = Folder() / "chosen";
    fs::create_directories(chosen);
    // The name offered is the kind's pattern: accepted as it stands it only filters the files
    // shown, and no file of that name is made.
    ShownDialog shown = AnswerSystemDialog([&] { PressCtrl('M'); }, {"*.csv", chosen / "first.csv"});
    EXPECT_EQ(shown.folder, valuesFolder);
    EXPECT_EQ(shown.name, "*.csv");
    EXPECT_EQ(shown.filters, QStringList{"(*.csv)"});
    ASSERT_NO_FATAL_FAILURE(ExpectSavedWhole(chosen / "first.csv"));
    EXPECT_FALSE(fs::exists(valuesFolder / "*.csv"));

    shown = AnswerSystemDialog([&] { PressCtrl('M'); });
    EXPECT_EQ(shown.folder, chosen) << "where the last one went";
    shown = AnswerSystemDialog([&] { PressCtrl('D'); });
    EXPECT_EQ(shown.folder, Folder()) << "the diagram folder is not made yet";
    EXPECT_EQ(shown.name, "*.bmp") << "not the name of the folder that is not there";
    EXPECT_EQ(shown.filters, QStringList{"(*.bmp)"});

    // The documentation pane's folder button for the values, with a folder typed that is not there.
    ASSERT_TRUE(PumpUntil([&] {
        Frame().ShowPane(CDlgDocumentation::PANE_ID);
        return Frame().GetCurrentPaneId() == CDlgDocumentation::PANE_ID;
    }));
    CBrowseCtrl& button =
        program.composition.DocumentationPane()->Pane()->FolderField(CDlgDocumentation::IDC_VALUES_FOLDER);
    button.SetPathName((valuesFolder / "later").string().c_str());
    shown = AnswerSystemDialog([&] { button.DoBrowse(); });
    EXPECT_EQ(shown.folder, valuesFolder);
}

// Saves by hand into a folder that cannot be written: a file stands where the folder would be
// (a folder that cannot be made, for any user), and, for a user other than root, a folder without
// the right to write in it. The diagram's save says why as the values' save does, and writes
// nothing; saved where it can be, it is a picture. A diagram stored automatically under a name that
// a folder has taken says so too, and the run ends as it should.
TEST_F(StorageTargetsE2E, ADiagramThatCannotBeWrittenSaysWhyAsItsValuesDo) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    ASSERT_NO_FATAL_FAILURE(RecordARun());
    std::ofstream(Folder() / "taken") << "a file, not a folder";
    const fs::path locked = Folder() / "locked";
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        const char* name;
        fs::path folder;
        const char* reason;
    };
    std::vector<Case> cases{{"a file in the folder's place", Folder() / "taken", "Not a directory"}};
    if (::geteuid() != 0)
        cases.push_back({"a folder without the right to write", locked, "Permission denied"});
    // What a box says of the file, with its path taken out.
    auto unnamed = [](std::string text, const fs::path& file) {
        return Replaced(text, file.string(), "FILE");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path values = c.folder / "run.csv";
        const fs::path diagram = c.folder / "run.bmp";
        testsupport::ScriptedDialogs().Clear();
        testsupport::ScriptedDialogs().AnswerFiles({values.string()});
        ASSERT_TRUE(PressCtrl('M'));
        testsupport::ScriptedDialogs().AnswerFiles({diagram.string()});
        ASSERT_TRUE(PressCtrl('D'));
        ASSERT_TRUE(PumpUntil(
            [&] { return testsupport::ScriptedDialogs().ShownTexts().size() >= 2 && !Frame().IsBusy(); },
            kLongWaitMs));
        const std::vector<std::string> said = testsupport::ScriptedDialogs().ShownTexts();
        ASSERT_EQ(said.size(), 2u);
        EXPECT_NE(said[0].find(std::string(c.reason) + ")"), std::string::npos) << said[0];
        EXPECT_NE(said[1].find(diagram.string()), std::string::npos) << said[1];
        EXPECT_EQ(unnamed(said[1], diagram), unnamed(said[0], values));
        EXPECT_FALSE(fs::exists(diagram));
    }
    fs::permissions(locked, fs::perms::owner_all);

    const fs::path picture = Folder() / "run.bmp";
    testsupport::ScriptedDialogs().Clear();
    testsupport::ScriptedDialogs().AnswerFiles({picture.string()});
    ASSERT_TRUE(PressCtrl('D'));
    ASSERT_TRUE(PumpUntil([&] { return fs::exists(picture) && !Frame().IsBusy(); }, kLongWaitMs));
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownTexts().empty());
    const std::string bmp = ReadFile(picture);
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<std::uint8_t>(bmp[2]) | static_cast<std::uint8_t>(bmp[3]) << 8 |
                  static_cast<std::uint8_t>(bmp[4]) << 16 |
                  static_cast<std::uint32_t>(static_cast<std::uint8_t>(bmp[5])) << 24,
              bmp.size())
        << "the size its header gives";

    // Every run's diagram under one name, which a folder has taken.
    CDocumentationRecord& doc = Run().Documentation();
    doc.m_strDMTargetDirectory = Folder().string();
    doc.m_strDMPrefix = "DGM";
    doc.m_s.sAutoStorageDM.iSelected = 2;
    ASSERT_TRUE(program.composition.DocumentationPane()->Store());
    fs::create_directories(Folder() / "DGM.bmp");
    testsupport::ScriptedDialogs().Clear();
    ASSERT_NO_FATAL_FAILURE(RecordARun());
    ASSERT_TRUE(PumpUntil([&] { return !testsupport::ScriptedDialogs().ShownTexts().empty(); }, kLongWaitMs));
    const std::vector<std::string> said = testsupport::ScriptedDialogs().ShownTexts();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("'" + (Folder() / "DGM.bmp").string() + "'"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("Is a directory)"), std::string::npos) << said[0];
    EXPECT_EQ(Frame().GetStatusText(), "Ready for use. Sensor connected");
    EXPECT_TRUE(Pane().IsDlgItemEnabled(Pane::IDC_START));
}

// The window's clock for the slices below: it moves on by a millisecond each time the window's
// thread reads it, so that a slice's length on it counts the looks at the clock the slice took,
// whatever the machine's speed. (Other threads read it unmoved.)
class CSteppingClock : public plat::IClock {
public:
    explicit CSteppingClock(std::int64_t startMs) : m_nowMs(startMs) {}
    std::int64_t NowMs() const override {
        return std::this_thread::get_id() == m_owner ? m_nowMs.fetch_add(1) : m_nowMs.load();
    }

private:
    const std::thread::id m_owner = std::this_thread::get_id();
    mutable std::atomic<std::int64_t> m_nowMs;
};

// The end of a long run is written a slice at a time, and each slice leaves most of a frame (16 ms)
// to the window: it ends once its time on the window's clock is up (10 ms at most, with the look
// that finds it so), not after a number of rows that a slow machine takes long over. The clock is
// the test's, so that the check does not depend on the machine (the slices' real length is a
// benchmark's figure). The file holds every value.
constexpr std::int64_t kSliceLimitMs = 10;
TEST_F(StorageTargetsE2E, TheEndOfALongRunIsWrittenInSlicesShorterThanAFrame) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    StoreValues(2);
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 10; }, kLongWaitMs));
    // The stream pauses, and the run's record grows by 300,000 points of its own meanwhile; the
    // watchdog then ends the run as a broken stream, whose last vector leaves the record.
    sim.Port(0).SetStalled(true);
    CDataManager& store = Diagram().Chart().Store();
    const int before = store.getCount(0);
    constexpr int kAdded = 300'000;
    for (int i = 0; i < kAdded; ++i)
        for (int c = 0; c < 2; ++c) store.addPoint(c, before + i, 1000.0 + c + 0.001 * (i % 1000), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Run().Recorder().IsWritingValues(); }, kLongWaitMs));
    CCsvTarget& target = Run().Outputs().ValuesTarget();
    int slices = 0;
    std::int64_t longest = 0;
    {
        CSteppingClock clock(plat::NowMs());
        plat::SetClock(&clock);
        std::size_t bytes = 0;
        while (Run().Recorder().IsWritingValues()) {
            // The file has taken the slice before (so that this one formats rows, and its length is
            // read while no thread writes).
            Run().Outputs().WaitForFiles();
            if (target.IsOpen() && target.File().BytesWritten() > bytes) {
                bytes = target.File().BytesWritten();
                ++slices;
            }
            const std::int64_t start = clock.NowMs();
            Run().Recorder().OnTimer(CRunRecorder::TIMER_WRITE_SLICE);
            // The reads of the clock within the slice; the last one here is not the slice's.
            longest = std::max(longest, clock.NowMs() - start - 1);
        }
        plat::SetClock(nullptr);
    }
    sim.Port(0).SetStalled(false);
    EXPECT_LE(longest, kSliceLimitMs) << slices << " slices";
    EXPECT_GT(slices, 20) << "a slice's rows are bounded by its time, not only by their number";
    ASSERT_TRUE(PumpUntil([&] { return RunOver(); }, kLongWaitMs));
    const MeasuredTable table = ReadMeasuredTable(ReadFile(Files(".csv").back()), Separator(), DecimalSign());
    const auto rows = static_cast<std::size_t>(store.getCount(0));
    ASSERT_EQ(table.columns.at(0).size(), rows);
    const TDataPoint* points = store.Data(0);
    const double half = 0.51 * std::pow(10.0, -table.decimals[0]);
    for (std::size_t i = 0; i < rows; ++i) ASSERT_NEAR(table.columns[0][i], points[i].y, half) << i;
}

// The file of all runs must be a regular file: a FIFO (read or not) and a symbolic link in its place
// are refused at the run's start with a message, without waiting and without writing through the
// link; the run goes on and is saved by hand.
TEST_F(StorageTargetsE2E, TheFileOfAllRunsIsRefusedUnlessItIsARegularFile) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    StoreValues(1);
    const fs::path file = Folder() / "TAB.csv";
    const fs::path elsewhere = Folder() / "elsewhere.txt";
    std::ofstream(elsewhere) << "not to be touched";
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    const int reader = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    struct Case {
        const char* name;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"a FIFO that is read", [] {}},
        {"a FIFO that no one reads", [&] { ::close(reader); }},
        {"a symbolic link",
         [&] {
             fs::remove(file);
             fs::create_symlink(elsewhere, file);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        testsupport::ScriptedDialogs().Clear();
        ASSERT_NO_FATAL_FAILURE(RecordARun(100));
        const std::vector<std::string> said = testsupport::ScriptedDialogs().ShownTexts();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said.front().find(file.string()), std::string::npos) << said.front();
        EXPECT_NE(said.front().find("not a regular file"), std::string::npos) << said.front();
    }
    EXPECT_EQ(ReadFile(elsewhere), "not to be touched");

    const fs::path saved = Folder() / "by hand.csv";
    testsupport::ScriptedDialogs().AnswerFiles({saved.string()});
    ASSERT_TRUE(PressCtrl('M'));
    ASSERT_NO_FATAL_FAILURE(ExpectSavedWhole(saved));
}

// The file of all runs in a folder that everyone may write to and that keeps each one's files their
// own (as /tmp), where another user has put a file of that name: the run is not added to it (that
// user would read it), the box says why as it does for a file that is not a regular file, the file
// stays as it was, and the run is saved by hand. Nor does the diagram stored under one name replace
// that user's file of its name there, though the program runs as root: the box says why.
TEST_F(StorageTargetsE2E, AnotherUsersFileOfAllRunsInASharedFolderIsNotAppendedTo) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user (nobody) takes root";
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    StoreValues(1);
    fs::permissions(Folder(), fs::perms::all | fs::perms::sticky_bit);
    const fs::path file = Folder() / "TAB.csv";
    std::ofstream(file) << "another user's\n";
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    testsupport::ScriptedDialogs().Clear();
    ASSERT_NO_FATAL_FAILURE(RecordARun(100));
    const std::vector<std::string> said = testsupport::ScriptedDialogs().ShownTexts();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said.front().find(file.string()), std::string::npos) << said.front();
    EXPECT_NE(said.front().find("another user's file in a folder that others may write to"),
              std::string::npos)
        << said.front();
    EXPECT_EQ(ReadFile(file), "another user's\n");

    const fs::path saved = Folder() / "by hand.csv";
    testsupport::ScriptedDialogs().AnswerFiles({saved.string()});
    ASSERT_TRUE(PressCtrl('M'));
    ASSERT_NO_FATAL_FAILURE(ExpectSavedWhole(saved));

    CDocumentationRecord& doc = Run().Documentation();
    doc.m_s.sAutoStorageMW.iSelected = 0;
    doc.m_strDMTargetDirectory = Folder().string();
    doc.m_strDMPrefix = "DGM";
    doc.m_s.sAutoStorageDM.iSelected = 2;
    ASSERT_TRUE(program.composition.DocumentationPane()->Store());
    const fs::path diagram = Folder() / "DGM.bmp";
    std::ofstream(diagram) << "another user's picture";
    ASSERT_EQ(::chown(diagram.c_str(), 65534, 65534), 0);
    testsupport::ScriptedDialogs().Clear();
    ASSERT_NO_FATAL_FAILURE(RecordARun(100));
    ASSERT_TRUE(
        PumpUntil([&] { return !testsupport::ScriptedDialogs().ShownTexts().empty() && !Frame().IsBusy(); },
                  kLongWaitMs));
    const std::string box = testsupport::ScriptedDialogs().ShownTexts().front();
    EXPECT_NE(box.find(diagram.string()), std::string::npos) << box;
    EXPECT_NE(box.find("another user's file in a folder that others may write to"), std::string::npos) << box;
    EXPECT_EQ(ReadFile(diagram), "another user's picture");
}

// The default output folder is made with the documents folder it lies in; a diagram whose name
// cannot be made is not written anywhere else (the working folder) but reported.
TEST_F(OutputFilesE2E, TheDefaultFolderIsMadeWholeAndADiagramWithoutANameIsReported) {
    const fs::path cwd = testsupport::TestHome() / "cwd";
    fs::create_directories(cwd);
    const fs::path before = fs::current_path();
    fs::current_path(cwd);
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    const fs::path documents = testsupport::TestHome() / "Documents";
    ASSERT_FALSE(fs::exists(documents));
    CDocumentationRecord& doc = Run().Documentation();
    ASSERT_EQ(doc.m_strMWTargetDirectory, (documents / "TRQ-K").string());
    doc.m_s.sAutoStorageMW.iSelected = 2;
    doc.m_s.sAutoStorageDM.iSelected = 1;
    doc.m_strDMPrefix = "../DGM";
    ASSERT_TRUE(program.composition.DocumentationPane()->Store());
    testsupport::ScriptedDialogs().Clear();
    ASSERT_NO_FATAL_FAILURE(RecordARun());
    ASSERT_TRUE(PumpUntil([&] { return !testsupport::ScriptedDialogs().ShownTexts().empty(); }, kLongWaitMs));
    fs::current_path(before);

    std::vector<fs::path> values;
    for (const auto& entry : fs::directory_iterator(documents / "TRQ-K")) values.push_back(entry.path());
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values.front().extension(), ".csv");
    EXPECT_TRUE(fs::is_empty(cwd)) << "nothing in the working folder";
    EXPECT_FALSE(fs::exists(documents / "DGM.bmp"));
    EXPECT_EQ(testsupport::ScriptedDialogs().ShownTexts(),
              std::vector<std::string>{"The automatic storage of the diagram was not executed because the "
                                       "creation of folder '" +
                                       (documents / "TRQ-K").string() + "' failed."});
}

// The program ends without its close command while a long run is still being written a slice at a
// time: the run's file is finished from the chart before the chart goes.
TEST_F(OutputFilesE2E, ARunStillBeingWrittenIsFinishedWhenTheProgramEndsWithoutItsClose) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    StoreValues(2);
    Run().Outputs().SetSliceRows(1);
    Pane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 300; }, kLongWaitMs));
    Pane().ClickDlgItem(Pane::IDC_STOP);
    ASSERT_TRUE(PumpUntil([&] { return Run().Recorder().IsWritingValues(); }, kLongWaitMs));
    const std::size_t sent = Sent(0).size();
    program.Exit();
    const std::vector<fs::path> files = Files(".csv");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(ReadMeasuredTable(ReadFile(files.front()), ",", '.').columns.at(0).size(), sent);
}

// Boxes that stand while the user reads them, as the system's do: the window goes on meanwhile (its
// timers, the sensor's stream) until the sensor has sent a second and a half more, or has sent
// nothing for two seconds. Each box's text and what the test looks at as it comes are kept in the
// order the boxes came (a box that comes while another stands is closed first).
class CStandingBoxes : public plat::CScriptedDialogs {
public:
    explicit CStandingBoxes(sensorsim::CSensorSim& sim) : m_sim(sim) {}
    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override {
        m_came.push_back({text, m_look ? m_look() : std::string()});
        const std::size_t before = m_sim.Port(0).StreamedReadings().size();
        std::size_t seen = before;
        auto lastReading = std::chrono::steady_clock::now();
        PumpUntil(
            [&] {
                const std::size_t now = m_sim.Port(0).StreamedReadings().size();
                if (now != seen) {
                    seen = now;
                    lastReading = std::chrono::steady_clock::now();
                }
                return now >= before + kStandReadings ||
                       std::chrono::steady_clock::now() - lastReading > std::chrono::seconds(2);
            },
            kLongWaitMs);
        return plat::CScriptedDialogs::MessageBox(owner, text, caption, type);
    }
    void LookAt(std::function<std::string()> look) { m_look = std::move(look); }
    struct Came {
        std::string text;
        std::string seen;
    };
    const std::vector<Came>& CameInOrder() const { return m_came; }
    static constexpr std::size_t kStandReadings = 300;  // 1.5 s at 200 values a second

private:
    sensorsim::CSensorSim& m_sim;
    std::function<std::string()> m_look;
    std::vector<Came> m_came;
};

// Runs whose storage fails, with boxes that stand as a user reads them.
class StorageFailureE2E : public OutputFilesE2E {
protected:
    void SetUp() override { plat::SetDialogService(&boxes); }
    void TearDown() override { plat::SetDialogService(&testsupport::ScriptedDialogs()); }
    static std::vector<std::string> ListTexts(CDlgMeasureAdjust& settings, UINT list) {
        std::vector<std::string> texts;
        for (int i = 0; i < settings.GetCount(list); ++i) texts.push_back(settings.GetLBText(list, i));
        return texts;
    }
    // The number a channel's display field shows ("16.15 N·m").
    double Shown(int channel, CAFormChannelX::Field field) {
        return std::strtod(Field(channel, field).c_str(), nullptr);
    }
    // The first record at which a start over 20 N·m fires: once a value has been 0.5 N·m (1 % of the
    // sensor's 50 N·m) below it, the first one at 20 or above.
    static std::size_t TriggerStart(const std::vector<double>& computed) {
        bool armed = false;
        for (std::size_t j = 0; j < computed.size(); ++j) {
            armed = armed || computed[j] <= 19.5;
            if (armed && computed[j] >= 20.0) return j;
        }
        return computed.size();
    }
    CStandingBoxes boxes{sim};
};

// A trigger run armed while neither the values' nor the diagram's folder can be made (a file stands
// where its parent would be): each box names the folder, and while the first stands the run records as the
// sensor streams. The sensor stays connected, the run is kept whole and is saved by hand, value for value;
// the displays, the status line, the trigger button and the settings end as the run left them.
TEST_F(StorageFailureE2E, ATriggerRunWhoseFoldersCannotBeMadeRecordsWhileTheBoxStands) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    std::ofstream(Folder() / "missing") << "a file in the folder's way";
    const fs::path folder = Folder() / "missing" / "runs";
    CDocumentationRecord& doc = Run().Documentation();
    doc.m_strMWTargetDirectory = doc.m_strDMTargetDirectory = folder.string();
    doc.m_strMWPrefix = "TAB";
    doc.m_strDMPrefix = "DGM";
    doc.m_s.sAutoStorageMW.iSelected = 2;
    doc.m_s.sAutoStorageDM.iSelected = 1;
    ASSERT_TRUE(program.composition.DocumentationPane()->Store());
    ASSERT_NO_FATAL_FAILURE(SetChannelATrigger("N·m", "20", 5, "2"));

    sim.Port(0).ClearLogs();
    boxes.Clear();
    // The status line and whether the run is kept, as each box comes.
    boxes.LookAt(
        [&] { return Frame().GetStatusText() + " | " + std::to_string(Frame().IsValuesRecorded()); });
    Pane().ClickDlgItem(Pane::IDC_TRIGGER);
    ASSERT_TRUE(PumpUntil([&] { return Pane().Run().run.bTrggrWasActivLastTime; }, kLongWaitMs));
    ASSERT_TRUE(PumpUntil(
        [&] {
            return !Pane().Run().run.bRunning && !Pane().m_bRunEndPending && !Frame().IsBusy() &&
                   boxes.ShownTexts().size() >= 2;
        },
        kLongWaitMs));
    testsupport::PumpFor(2000);  // longer than a run broken off takes to be told

    const std::string named = "creation of folder '" + folder.string() + "' failed";
    const std::vector<CStandingBoxes::Came> came = boxes.CameInOrder();
    ASSERT_EQ(came.size(), 2u) << came.back().text;
    EXPECT_EQ(came[0].text.find("The automatic storage of the measured values"), 0u) << came[0].text;
    EXPECT_NE(came[0].text.find(named), std::string::npos) << came[0].text;
    EXPECT_EQ(came[0].seen, "Measure! Wait for trigger stop event | 0") << "the run had started";
    EXPECT_EQ(came[1].text.find("The automatic storage of the diagram"), 0u) << came[1].text;
    EXPECT_NE(came[1].text.find(named), std::string::npos) << came[1].text;
    EXPECT_EQ(came[1].seen, "Ready for use. Sensor connected | 1") << "the run's end was through";

    EXPECT_TRUE(Pane().m_bSensorConnected);
    EXPECT_FALSE(Pane().m_bProtocolErrorEnd);
    EXPECT_EQ(Frame().GetStatusText(), "Ready for use. Sensor connected");
    EXPECT_FALSE(Pane().Run().run.bRunning);
    EXPECT_EQ(Pane().GetDlgItemText(Pane::IDC_TRIGGER), "Trigger\nswitch on");
    EXPECT_EQ(Run().MeasureSettings().iTrggrStartSource, 1);
    EXPECT_EQ(Run().MeasureSettings().iTrggrStopSource, 5);
    EXPECT_TRUE(fs::is_regular_file(folder.parent_path())) << "nothing was made in the file's place";

    // Two seconds at 200 values a second, from the value that crossed 20 N·m on.
    EXPECT_EQ(RecordedPoints(), 400);
    const fs::path saved = Folder() / "by hand.csv";
    boxes.AnswerFiles({saved.string()});
    ASSERT_TRUE(PressCtrl('M'));
    ASSERT_TRUE(PumpUntil([&] { return !Run().Outputs().IsManualExportPending() && !Frame().IsBusy(); },
                          kLongWaitMs));
    const MeasuredTable table = ReadMeasuredTable(ReadFile(saved), Separator(), DecimalSign());
    ASSERT_EQ(table.columns.at(0).size(), 400u);
    const std::vector<double> computed = Computed(0);
    ASSERT_NO_FATAL_FAILURE(
        ExpectRecords(table.columns[0], table.decimals[0], computed, TriggerStart(computed)));

    // The displays show what was measured: channel A and its minimum are values the sensor sent.
    const double half = 0.51 * std::pow(10.0, -table.decimals[0]);
    for (const auto field : {CAFormChannelX::kValue, CAFormChannelX::kMin}) {
        const double shown = Shown(0, field);
        EXPECT_TRUE(std::any_of(computed.begin(), computed.end(), [&](double value) {
            return std::abs(value - shown) <= half;
        })) << Field(0, field);
    }
}

// The sensor falls silent during a trigger run: it is let go, and once it answers again it is the
// same sensor on the same port. The measurement settings keep the trigger set for it (meanwhile
// they offer no source) and show its filters as before.
TEST_F(StorageFailureE2E, ASensorLetGoAndFoundAgainKeepsItsTriggerSettingsAndFilters) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    ASSERT_NO_FATAL_FAILURE(SetChannelATrigger("N·m", "20", 5, "2"));
    CDlgMeasureAdjust& settings = *program.composition.SettingsPane()->Pane();
    const std::array<std::vector<std::string>, 2> filters{ListTexts(settings, Settings::IDC_LOWPASS[0]),
                                                          ListTexts(settings, Settings::IDC_LOWPASS[1])};
    const std::array<std::string, 2> chosen{SelectedText(settings, Settings::IDC_LOWPASS[0]),
                                            SelectedText(settings, Settings::IDC_LOWPASS[1])};
    ASSERT_EQ(filters[0].size(), 4u);
    ASSERT_EQ(filters[1].size(), 4u);

    // What the settings show of the sensor as the user is told it is lost.
    boxes.Clear();
    boxes.LookAt([&] {
        return std::to_string(Pane().m_bSensorConnected) + " " +
               std::to_string(ListTexts(settings, Settings::IDC_START_SOURCE).size()) + " " +
               std::to_string(Run().MeasureSettings().iTrggrStartSource) + " " +
               std::to_string(Run().MeasureSettings().iTrggrStopSource);
    });
    Pane().ClickDlgItem(Pane::IDC_TRIGGER);
    ASSERT_TRUE(PumpUntil([&] { return Run().TriggerStarted(); }, kLongWaitMs));
    sim.Port(0).SetStalled(true);
    ASSERT_TRUE(PumpUntil([&] { return !boxes.ShownTexts().empty(); }, kLongWaitMs));
    ASSERT_EQ(boxes.ShownTexts().size(), 1u);
    EXPECT_NE(boxes.ShownTexts().front().find("No measurment values"), std::string::npos);
    EXPECT_EQ(boxes.CameInOrder().front().seen, "0 0 1 5")
        << "no sensor, no source offered, the trigger kept";
    sim.Port(0).SetStalled(false);
    ASSERT_TRUE(PumpUntil(
        [&] {
            return Pane().m_bSensorConnected && !Frame().IsBusy() &&
                   !settings.IsTimerArmed(linktimer::SETTINGS_REFRESH);
        },
        kLongWaitMs));

    EXPECT_EQ(Run().MeasureSettings().iTrggrStartSource, 1);
    EXPECT_EQ(Run().MeasureSettings().iTrggrStopSource, 5);
    EXPECT_DOUBLE_EQ(Run().MeasureSettings().dTrggrStartValue, 20.0);
    EXPECT_DOUBLE_EQ(Run().MeasureSettings().dMeasureDuration, 2.0);
    ShowSettings();
    EXPECT_EQ(SelectedText(settings, Settings::IDC_START_SOURCE), "Channel A");
    EXPECT_EQ(settings.Field(Settings::IDC_START_VALUE).GetWindowText(), "20");
    for (std::size_t c = 0; c < 2; ++c) {
        EXPECT_EQ(ListTexts(settings, Settings::IDC_LOWPASS[c]), filters[c]) << c;
        EXPECT_EQ(SelectedText(settings, Settings::IDC_LOWPASS[c]), chosen[c]) << c;
    }
}

// A series with auto-repeat whose diagram cannot be stored ends after its first run; the Trigger
// button then offers to switch the trigger off, and its press does so rather than arming it. The
// next press arms it again. A trigger run without auto-repeat ends its series: ticking auto-repeat
// afterwards leaves the button offering to switch it on, and its press arms it.
TEST_F(StorageFailureE2E, ASeriesThatCannotGoOnIsSwitchedOffAsTheTriggerButtonSays) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    CDocumentationRecord& doc = Run().Documentation();
    std::ofstream(Folder() / "missing") << "a file in the folder's way";
    doc.m_strDMTargetDirectory = (Folder() / "missing" / "runs").string();
    doc.m_strDMPrefix = "DGM";
    doc.m_s.sAutoStorageDM.iSelected = 1;
    ASSERT_TRUE(program.composition.DocumentationPane()->Store());
    ASSERT_NO_FATAL_FAILURE(SetChannelATrigger("N·m", "20", 6, "100"));
    Pane().ClickDlgItem(Pane::IDC_AUTO_REPEAT);
    boxes.Clear();
    Pane().ClickDlgItem(Pane::IDC_TRIGGER);
    ASSERT_TRUE(PumpUntil([&] { return !boxes.ShownTexts().empty() && RunOver(); }, kLongWaitMs));
    testsupport::PumpFor(500);
    ASSERT_EQ(boxes.ShownTexts().size(), 1u);
    EXPECT_EQ(boxes.ShownTexts().front().find("The automatic storage of the diagram"), 0u);
    ASSERT_FALSE(Pane().Run().run.bTriggerArmed) << "the series cannot go on";
    EXPECT_EQ(RecordedPoints(), 100);
    EXPECT_EQ(Pane().GetDlgItemText(Pane::IDC_TRIGGER), "Trigger\nswitch off");

    sim.Port(0).ClearLogs();
    Pane().ClickDlgItem(Pane::IDC_TRIGGER);
    EXPECT_FALSE(Pane().Run().run.bTriggerArmed);
    EXPECT_FALSE(Pane().Run().bTriggerSwitchedOn);
    EXPECT_EQ(Pane().GetDlgItemText(Pane::IDC_TRIGGER), "Trigger\nswitch on");
    EXPECT_EQ(Frame().GetStatusText(), "Ready for use. Sensor connected");
    EXPECT_TRUE(Pane().IsDlgItemEnabled(Pane::IDC_DURATION));
    testsupport::PumpFor(300);
    EXPECT_FALSE(sim.Port(0).Stream().on);
    EXPECT_EQ(RecordedPoints(), 100) << "the run is kept";

    Pane().ClickDlgItem(Pane::IDC_TRIGGER);
    EXPECT_TRUE(Pane().Run().run.bTriggerArmed);
    EXPECT_EQ(Pane().GetDlgItemText(Pane::IDC_TRIGGER), "Trigger\nswitch off");
    Pane().ClickDlgItem(Pane::IDC_TRIGGER);
    ASSERT_TRUE(
        PumpUntil([&] { return !Pane().Run().run.bRunning && !Pane().m_bRunEndPending && !Frame().IsBusy(); },
                  kLongWaitMs));
    // A trigger run without auto-repeat ends the series; ticked afterwards, auto-repeat leaves the
    // trigger off, and the button's press arms it.
    Pane().ClickDlgItem(Pane::IDC_AUTO_REPEAT);
    boxes.Clear();
    Pane().ClickDlgItem(Pane::IDC_TRIGGER);
    ASSERT_TRUE(PumpUntil([&] { return !boxes.ShownTexts().empty() && RunOver(); }, kLongWaitMs));
    EXPECT_EQ(Pane().GetDlgItemText(Pane::IDC_TRIGGER), "Trigger\nswitch on");
    Pane().ClickDlgItem(Pane::IDC_AUTO_REPEAT);
    EXPECT_EQ(Pane().GetDlgItemText(Pane::IDC_TRIGGER), "Trigger\nswitch on");
    Pane().ClickDlgItem(Pane::IDC_TRIGGER);
    EXPECT_TRUE(Pane().Run().run.bTriggerArmed);
    Pane().ClickDlgItem(Pane::IDC_TRIGGER);
    ASSERT_TRUE(
        PumpUntil([&] { return !Pane().Run().run.bRunning && !Pane().m_bRunEndPending && !Frame().IsBusy(); },
                  kLongWaitMs));
}

// The measurement settings and the documentation settings changed, and the program killed at once:
// the next start has them.
TEST_F(OutputFilesE2E, SettingsChangedAreKeptByAProgramKilledRightAfter) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    CDlgMeasureAdjust& settings = ShowSettings();
    ChooseData(settings, Settings::IDC_STOP_SOURCE, 6);
    TypeOver(settings.Field(Settings::IDC_COUNT), "321");
    CDocumentationRecord& doc = Run().Documentation();
    doc.m_s.bHeadline = 1;
    doc.m_strHeadline = "Kept without a close";
    doc.m_s.iColumnSeparator = 0;
    ASSERT_TRUE(program.composition.DocumentationPane()->Store());
    // What a killed program leaves is the settings file as it is now.
    const fs::path settingsFile = plat::AppProfile().File();
    const std::string left = ReadFile(settingsFile);
    program.Exit();
    std::ofstream(settingsFile, std::ios::binary | std::ios::trunc) << left;
    plat::ResetAppProfile();

    programtest::ProgramRun again;
    ASSERT_TRUE(again.Start());
    ASSERT_TRUE(PumpUntil([&] { return again.Connected(); }, kLongWaitMs)) << again.Describe();
    const MeasureAdjustStruct& kept = again.composition.Run()->MeasureSettings();
    EXPECT_EQ(kept.iTrggrStopSource, 6);
    EXPECT_DOUBLE_EQ(kept.dMeasureCount, 321.0);
    const CDocumentationRecord& keptDoc = again.composition.Run()->Documentation();
    EXPECT_EQ(keptDoc.m_s.bHeadline, 1);
    EXPECT_EQ(keptDoc.m_strHeadline, "Kept without a close");
    EXPECT_EQ(keptDoc.m_s.iColumnSeparator, 0);
}

}  // namespace

namespace {

// A multi-sensor interface of two sensors: each value column of a run's file is headed by its
// sensor and holds, value for value, what that sensor sent, for the sensor choices of the settings
// pane.
TEST(OutputFilesTwoSensorsE2E, EachColumnHoldsItsOwnSensorsValues) {
    sensorsim::CSensorSim sim;
    const std::vector<int> ports = sim.AddMultiSensorInterface(2);
    ASSERT_TRUE(sim.Start());
    programtest::ProgramRun program;
    ASSERT_TRUE(program.Start());
    CMainFrame& frame = program.Frame();
    CProgramRun& run = *program.composition.Run();
    ASSERT_TRUE(PumpUntil(
        [&] {
            return !frame.IsSetUpPending() && !frame.IsBusy() && frame.Link().SensorsInUse() == 2 &&
                   frame.Link().COM_GetZMCOMConfgFlow() == ZM_STOP_MEASURE &&
                   !frame.IsTimerArmed(linktimer::FRAME_REACTIVATE_4XS) && run.Pane();
        },
        kLongWaitMs))
        << program.Describe();
    const fs::path folder = testsupport::TestHome() / "runs";
    fs::create_directories(folder);
    CDocumentationRecord& doc = run.Documentation();
    doc.m_strMWTargetDirectory = folder.string();
    doc.m_strMWPrefix = "TAB";
    doc.m_s.sAutoStorageMW.iSelected = 2;
    ASSERT_TRUE(program.composition.DocumentationPane()->Store());
    auto show = [&](int pane) {
        EXPECT_TRUE(PumpUntil([&] {
            frame.ShowPane(pane);
            return frame.GetCurrentPaneId() == pane;
        }));
    };
    Pane& measuring = *run.Pane();

    struct Layout {
        const char* name;
        std::array<bool, 2> ticked;  // the sensors ticked on the settings pane
        std::vector<int> sensors;    // the sensor of each value column, in order
    };
    const Layout layouts[] = {
        {"both sensors", {true, true}, {0, 1}},
        {"sensor 1 only", {true, false}, {0}},
        {"sensor 2 only", {false, true}, {1}},
        {"both again", {true, true}, {0, 1}},
    };
    std::size_t files = 0;
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        show(CProgramSettingsPane::kPaneId);
        CDlgMeasureAdjust& settings = *program.composition.SettingsPane()->Pane();
        // Ticks first: a measurement always keeps a sensor, so the last one cannot be unticked.
        for (const bool tick : {true, false})
            for (std::size_t k = 0; k < 2; ++k)
                if (layout.ticked[k] == tick &&
                    (settings.IsDlgButtonChecked(Settings::IDC_CHECK[k]) != 0) != tick)
                    settings.ClickDlgItem(Settings::IDC_CHECK[k]);
        show(Pane::PANE_ID);
        ASSERT_TRUE(PumpUntil([&] { return measuring.IsDlgItemEnabled(Pane::IDC_START); }, kLongWaitMs))
            << program.Describe();
        for (int port : ports) sim.Port(port).ClearLogs();
        // Start right after a pane switch, while the frame still guards against a second one.
        frame.ShowPane(Pane::PANE_ID);
        measuring.ClickDlgItem(Pane::IDC_START);
        ASSERT_TRUE(
            PumpUntil([&] { return program.Displays().DiagramForm()->GetMaxCounterOfActiveSensors() >= 200; },
                      kLongWaitMs));
        measuring.ClickDlgItem(Pane::IDC_STOP);
        ASSERT_TRUE(PumpUntil(
            [&] {
                return !measuring.Run().run.bRunning && run.Recorder().m_bRecordAvailable &&
                       !run.Recorder().IsExportPending() && !frame.IsBusy() && !measuring.m_bRunEndPending;
            },
            kLongWaitMs));

        std::vector<fs::path> written;
        for (const auto& entry : fs::directory_iterator(folder)) written.push_back(entry.path());
        std::sort(written.begin(), written.end());
        ASSERT_EQ(written.size(), ++files);
        const std::string file = ReadFile(written.back());
        const MeasuredTable table = ReadMeasuredTable(file, run.Documentation().GetColumnSeparator(),
                                                      run.Documentation().GetDecimalSeparator());
        std::vector<std::string> headings, expected;
        for (const std::string& heading : table.headings)
            headings.push_back(heading.substr(0, heading.find(" (")));
        for (int sensor : layout.sensors) expected.push_back("Sensor " + std::to_string(sensor + 1));
        ASSERT_EQ(headings, expected) << file.substr(0, 1500);
        // A row is one reading of every sensor; a sensor that sent one reading more than the other
        // (the Stop reaches the ports one after another) has that one left out.
        for (const auto& column : table.columns) ASSERT_GE(column.size(), 200u);
        EXPECT_TRUE(testsupport::ColumnsHoldTheirSensors(table, programtest::SentReadingsA(sim, ports),
                                                         layout.sensors));
    }
}

// The diagram stored at a run's end is painted off the screen at the size chosen on the
// documentation pane: for "max", "normal" and "min" the chart as it stands in the diagram bar
// floated at that size for a capture (as Save Diagram floats it), for "window" the chart as the bar
// shows it; never at the size the chart happens to have on the screen, nor over its sliders' place.
// The stored file's header is read back for each size the pane offers.
class StoredDiagramE2E : public OutputFilesE2E {
protected:
    void TearDown() override { plat::SetMonitorsForTest(std::nullopt); }
    CDlgDocumentation& ShowDocumentation() {
        EXPECT_TRUE(PumpUntil([&] {
            Frame().ShowPane(CDlgDocumentation::PANE_ID);
            return Frame().GetCurrentPaneId() == CDlgDocumentation::PANE_ID;
        }));
        return *program.composition.DocumentationPane()->Pane();
    }
    // The width and height a ".bmp" file's header gives (a top-down picture's height is negative).
    static std::string BitmapSize(const fs::path& file) {
        const std::string bmp = ReadFile(file);
        if (bmp.size() < 54 || bmp.substr(0, 2) != "BM") return "no picture";
        const auto le32 = [&](std::size_t at) {
            std::uint32_t value = 0;
            for (std::size_t i = 0; i < 4; ++i)
                value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bmp[at + i])) << (8 * i);
            return static_cast<std::int32_t>(value);
        };
        return Dimensions(CSize(le32(18), std::abs(le32(22))));
    }
    static std::string Dimensions(CSize size) {
        return std::to_string(size.cx) + "x" + std::to_string(size.cy);
    }
};

TEST_F(StoredDiagramE2E, TheStoredDiagramHasTheSizeChosenOnTheDocumentationPane) {
    // Two monitors, so that the pane offers "max" and no two sizes are alike.
    plat::SetMonitorsForTest(
        std::vector<plat::MonitorInfo>{{CRect(0, 0, 1600, 1000), CRect(0, 0, 1600, 960), true},
                                       {CRect(1600, 0, 2880, 1024), CRect(1600, 0, 2880, 1024), false}});
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    CDocumentationRecord& doc = Run().Documentation();
    doc.m_strDMTargetDirectory = Folder().string();
    doc.m_strDMPrefix = "DGM";
    doc.m_s.sAutoStorageDM.iSelected = 2;
    ASSERT_TRUE(program.composition.DocumentationPane()->Store());
    const fs::path stored = Folder() / "DGM.bmp";
    CAFormDiagram& diagram = Diagram();
    // The chart's own area, beside the chart window's sliders.
    const auto chartSize = [&] { return diagram.Chart().GetChart()->GetClientRect().Size(); };
    // Until the condition holds and the chart's size stays as it is through one more pass of events.
    const auto settles = [&](const std::function<bool()>& done) {
        CSize last(-1, -1);
        return PumpUntil([&] {
            const CSize now = chartSize();
            const bool same = now == last;
            last = now;
            return same && done();
        });
    };

    struct Case {
        const char* text;
        int mode;  // the capture mode Save Diagram floats the bar for; none for "window"
        CSize expected;
    };
    std::vector<Case> cases{{"max", 0, {}}, {"normal", 1, {}}, {"min", 2, {}}, {"window", -1, {}}};
    // First the chart's size in the bar floated for each capture on the screen, as Save Diagram
    // floats it, the bar then put back; with the bar as it is, its size docked.
    const CSize docked = chartSize();
    for (Case& c : cases) {
        SCOPED_TRACE(c.text);
        c.expected = docked;
        if (c.mode < 0) continue;
        const CRect capture = Frame().PrepareDiagramCapture(&c.mode);
        ASSERT_FALSE(capture.IsRectEmpty());
        CDockPane& floated = *Frame().DiagramBar().GetPane();
        ASSERT_TRUE(
            settles([&] { return floated.GetWindowSize() == capture.Size() && chartSize() != docked; }));
        c.expected = chartSize();
        Frame().RestoreDiagramBar();
        ASSERT_TRUE(settles([&] { return !Frame().DiagramBar().IsFloatingBar() && chartSize() == docked; }));
    }
    // Then a run for each size chosen on the pane, its diagram stored: none takes the size of the
    // capture before it.
    std::set<std::string> sizes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CDlgDocumentation& pane = ShowDocumentation();
        int item = -1;
        for (int i = 0; i < pane.GetCount(CDlgDocumentation::IDC_SIZE); ++i)
            if (pane.GetLBText(CDlgDocumentation::IDC_SIZE, i) == c.text) item = i;
        ASSERT_GE(item, 0) << "the pane offers no " << c.text;
        pane.ChooseItem(CDlgDocumentation::IDC_SIZE, item);
        ShowMeasuring();
        fs::remove(stored);
        ASSERT_NO_FATAL_FAILURE(RecordARun(100));
        ASSERT_TRUE(PumpUntil([&] { return fs::exists(stored) && !Frame().IsBusy(); }, kLongWaitMs));
        EXPECT_EQ(BitmapSize(stored), Dimensions(c.expected)) << "on the screen " << Dimensions(chartSize());
        sizes.insert(BitmapSize(stored));
    }
    EXPECT_EQ(sizes.size(), cases.size()) << "each size a picture of its own";
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownTexts().empty())
        << testsupport::ScriptedDialogs().ShownTexts().front();
}

}  // namespace
