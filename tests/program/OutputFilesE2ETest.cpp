// The recorded files as a user gets them from the whole program against a simulated sensor: the
// measurement settings set on their pane, a run from the measuring pane, the ".csv" file read back.
// Every axis layout writes each channel under its own heading, as the chart names its curves; the
// header says what the sensor was configured with; a trigger series longer than one written slice
// goes on; files of all runs grow by appending; settings survive a program that is killed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "displays/AFormDiagram.h"
#include "measurement/DlgMeasureAdjust.h"
#include "measurement/DlgMeasureDiagram.h"
#include "platform/Profile.h"
#include "program/ProgramDocumentationPane.h"
#include "program/ProgramRun.h"
#include "program/ProgramSettingsPane.h"
#include "tests/program/ProgramFixture.h"
#include "tools/sensor-sim/SimWire.h"

namespace {

namespace fs = std::filesystem;
using programtest::kLongWaitMs;
using testsupport::PumpUntil;
using Pane = CDlgMeasureDiagram;
using Settings = CDlgMeasureAdjust;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Split(const std::string& line, const std::string& separator) {
    std::vector<std::string> fields;
    for (std::size_t at = 0;;) {
        const std::size_t next = line.find(separator, at);
        fields.push_back(line.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) return fields;
        at = next + separator.size();
    }
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// One run's table as a spreadsheet program reads it: the headings after "#" and the value columns
// (numbers with the file's decimal sign, their units cut off).
struct Table {
    std::vector<std::string> headings;
    std::vector<std::vector<double>> columns;
    std::vector<int> decimals;  // of each column's numbers
};

Table ReadTable(const std::string& file, const std::string& separator, char decimalSign) {
    Table table;
    bool inRows = false;
    for (const std::string& line : Lines(file)) {
        if (!inRows) {
            if (line.rfind("#" + separator, 0) != 0) continue;
            std::vector<std::string> fields = Split(line, separator);
            table.headings.assign(fields.begin() + 1, fields.end() - 1);  // every line ends with SEP
            table.columns.resize(table.headings.size());
            table.decimals.assign(table.headings.size(), 0);
            inRows = true;
            continue;
        }
        if (line.empty()) {
            if (!table.columns.empty() && !table.columns[0].empty()) break;
            continue;
        }
        const std::vector<std::string> fields = Split(line, separator);
        if (fields.size() != table.headings.size() + 2) break;
        for (std::size_t c = 0; c < table.headings.size(); ++c) {
            std::string number = fields[c + 1].substr(0, fields[c + 1].find(' '));
            const std::size_t sign = number.find(decimalSign);
            table.decimals[c] = sign == std::string::npos ? 0 : static_cast<int>(number.size() - sign - 1);
            if (sign != std::string::npos) number[sign] = '.';
            table.columns[c].push_back(std::strtod(number.c_str(), nullptr));
        }
    }
    return table;
}

// The largest distance of values from the straight line that fits them best against what the
// sensor sent: a column holds a channel when that distance is within about its rounding, and
// another channel's values lie far from any line.
double FitResidual(const std::vector<double>& values, const std::vector<double>& sent) {
    const std::size_t n = std::min(values.size(), sent.size());
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < n; ++i) mx += sent[i], my += values[i];
    mx /= static_cast<double>(n), my /= static_cast<double>(n);
    double sxy = 0, sxx = 0;
    for (std::size_t i = 0; i < n; ++i)
        sxy += (sent[i] - mx) * (values[i] - my), sxx += (sent[i] - mx) * (sent[i] - mx);
    const double slope = sxx > 0 ? sxy / sxx : 0.0;
    double worst = 0;
    for (std::size_t i = 0; i < n; ++i)
        worst = std::max(worst, std::abs(values[i] - my - slope * (sent[i] - mx)));
    return worst;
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
        const Table table = ReadTable(file, Separator(), DecimalSign());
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
    const std::vector<std::string> range = Split(lines.at(i++), ";");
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
    const std::vector<std::string> start = Split(lines.at(i++), ";");
    ASSERT_EQ(start.size(), 3u);
    EXPECT_EQ(start[0], "Start (Date Time):");
    EXPECT_EQ(start[1], today);
    EXPECT_EQ(start[2].size() >= 8 ? start[2][2] : ' ', ':') << start[2];
    expect("");
    expect("");
    expect("#;Channel A (" + unitA + ");Channel B (" + unitB + ");");
    expect("");
    const Table table = ReadTable(file, ";", ',');
    EXPECT_EQ(table.columns.at(0).size(), 100u) << "stopped by its count";
    // The sample numbers are right-aligned in the width of the count; the values carry the
    // documentation's decimal sign.
    for (const auto& [offset, number] : {std::pair{0, "  0;"}, {9, "  9;"}, {10, " 10;"}, {99, " 99;"}})
        EXPECT_EQ(lines.at(i + offset).substr(0, 4), number) << lines.at(i + offset);
    const std::vector<std::string> first = Split(lines.at(i), ";");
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
    doc.m_s.sAutoStorageDMiSelected = 2;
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
        EXPECT_EQ(ReadTable(ReadFile(runs[r]), Separator(), DecimalSign()).columns.at(0).size(), 150u)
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
    const Table second = ReadTable(both.substr(first.size()), Separator(), DecimalSign());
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
    EXPECT_EQ(ReadFile(file), both) << "back to its length before the run";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Folder()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"TAB.csv"}) << "no temporary left";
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
    doc.m_s.sAutoStorageDMiSelected = 1;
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
    EXPECT_EQ(ReadTable(ReadFile(files.front()), ",", '.').columns.at(0).size(), sent);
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
        const Table table = ReadTable(file, run.Documentation().GetColumnSeparator(),
                                      run.Documentation().GetDecimalSeparator());
        std::vector<std::string> headings, expected;
        for (const std::string& heading : table.headings)
            headings.push_back(heading.substr(0, heading.find(" (")));
        for (int sensor : layout.sensors) expected.push_back("Sensor " + std::to_string(sensor + 1));
        ASSERT_EQ(headings, expected) << file.substr(0, 1500);
        // A row is one reading of every sensor; a sensor that sent one reading more than the other
        // (the Stop reaches the ports one after another) has that one left out.
        std::array<std::vector<double>, 2> sent;
        for (std::size_t k = 0; k < 2; ++k)
            for (const auto& reading : sim.Port(ports[k]).StreamedReadings()) sent[k].push_back(reading[0]);
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            const auto k = static_cast<std::size_t>(layout.sensors[c]);
            ASSERT_GE(table.columns[c].size(), 200u);
            EXPECT_LE(table.columns[c].size(), sent[k].size()) << headings[c];
            const double rounding = std::pow(10.0, -table.decimals[c]);
            EXPECT_LE(FitResidual(table.columns[c], sent[k]), rounding)
                << headings[c] << " holds its sensor's values";
            if (!sent[1 - k].empty()) {
                EXPECT_GT(FitResidual(table.columns[c], sent[1 - k]), 10 * rounding)
                    << headings[c] << " does not follow the other sensor";
            }
        }
    }
}

}  // namespace
