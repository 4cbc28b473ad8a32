// The ".csv" outputs: header and end texts, rows, the IO/NIO result line, whole files byte for
// byte, and files that are never torn.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <vector>

#include "measurement/CsvTarget.h"
#include "measurement/DocumentationRecord.h"
#include "measurement/DocumentationTexts.h"
#include "measurement/MeasuredValuesCsv.h"
#include "tests/support/FileText.h"
#include "tests/support/TestSupport.h"

namespace {

// The expected clock texts in this file come from this instant together with the UTC zone set in
// SetUp; kStart + 61 later gives the end block's duration "(00:01:01)".
constexpr std::int64_t kStart = 1709647629;  // 2024-03-05 14:07:09 UTC
// Each expected info header below opens with this line of 55 dashes, followed by the record's line
// end.
const std::string kDashes(55, '-');

using testsupport::ReadFile;

// Builds header inputs for one sensor with channels A and B recorded and shown on Y1 and Y2 over
// time; language is the offset the expected texts are written in (0, 1000 or 2000 below).
HeaderInputs OneSensor(int language) {
    HeaderInputs in;
    in.languageOffset = language;
    HeaderSensor s;
    s.statorName = "T40";
    s.measurandA = "Torque";
    s.measurandB = "Speed";
    // An empty type text still prints its line, as "Sensortype:," in the expected header shows.
    s.typeText = "";
    s.serialA = "123456";
    s.serialB = "123457";
    s.upperRangeA = "200.0 Nm";
    s.upperRangeB = "5000 rpm";
    s.accuracyA = "0.1";
    s.accuracyB = "n.a.";
    // Averaging indexes 0 and 2 appear in the header as "moving average:,1,4".
    s.averagingIndexA = 0;
    s.averagingIndexB = 2;
    // Day, month, year: English headers print it month first with slashes, German ones day first
    // with dots.
    s.factoryDate = {5, 3, 2024};
    // With this state the header reads the factory adjustment as active and the user adjustment as
    // "n.a. inactive".
    s.calibrationState = 2;
    in.sensors = {s};
    in.samplingRateText = "1000 1/s";
    // Axes 1, 2, 3 are time on X, channel A on Y1 and channel B on Y2, the first case of the axis
    // layout table below.
    in.columns = AssignChannelCurves({true, true, false, false}, {1, 2, 3, 0, 0}).columns;
    // These texts head the value columns, e.g. "Channel A (Nm)", and are separate from the unit
    // texts appended to each value.
    in.unitText = {"Nm", "rpm", "", ""};
    return in;
}

// x is increased before each point is stored, so the points get x 0.001, 0.002, 0.003 and so on;
// the X-Y rows and ranges below rely on these x values.
std::vector<TDataPoint> Curve(std::initializer_list<double> ys) {
    std::vector<TDataPoint> points;
    double x = 0.0;
    for (double y : ys) points.push_back({x += 0.001, y});
    return points;
}

// Collects every text WriteAll hands out into one string; firstNumber is the number of the first
// row, and WriteAll advances the counter, as the row count test shows.
std::string Rows(const CsvExportSnapshot& snapshot, const CsvRunInputs& run, int firstNumber = 0) {
    CMeasuredValuesCsv csv(snapshot, run);
    std::string out;
    int number = firstNumber;
    // The comma operator appends and then yields true, so the sink never reports a failed write.
    csv.WriteAll([&](std::string_view text) { return out.append(text), true; }, number);
    return out;
}

class OutputFilesTest : public ::testing::Test {
protected:
    // Setting TZ and calling tzset makes local time formatting of kStart give the same date and
    // clock texts on every machine.
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

}  // namespace

TEST_F(OutputFilesTest, HeaderWithEverySwitchOff) {
    CDocumentationRecord record;
    // Language 1000 gives the English texts, ',' between columns and '.' for decimals; -1 for both
    // locale indexes keeps the language's own separators.
    record.SetDefaults(1000, -1, -1);
    // With date and time off the header has no start line and the end block is empty, as the last
    // check of this test shows.
    record.m_s.bDateTime = 0;
    CDocumentationTexts texts(record);
    const std::string header = texts.BuildInfoHeader(CDocumentationTexts::VALUES, OneSensor(1000), kStart);
    const std::string expected = kDashes + "\r\n" +
                                 "Measurement informations:\r\n\r\n"
                                 "Sensor:T40,Torque,Speed,\r\n"
                                 "Sensortype:,\r\n"
                                 "Serial number (Channel):,123456,123457\r\n"
                                 "Upper range value:,200.0 Nm,5000 rpm\r\n"
                                 "Accuracy class:,0.1 %,n.a.\r\n"
                                 "Uncertainty of measurement:,\r\n"
                                 "Sampling rate:,1000 1/s\r\n"
                                 "moving average:,1,4\r\n"
                                 "Reducing the sampling rate by averaging via 1 value(Diagram).\r\n\r\n"
                                 "Factory adjustment:,03/05/2024 active\r\n"
                                 "User adjustment:,n.a. inactive\r\n"
                                 "#,Channel A (Nm),Channel B (rpm),\r\n"
                                 "\r\n";
    // Only the uncertainty line is printed without a value when uncertainty is switched off;
    // address, headline and trigger lines are left out altogether.
    EXPECT_EQ(header, expected);
    // BuildInfoHeader also keeps its result in m_strInfoHeader.
    EXPECT_EQ(texts.m_strInfoHeader, expected);
    EXPECT_EQ(texts.BuildMeasureInfo(1000), "");
}

TEST_F(OutputFilesTest, HeaderVariantsOfSensorsTriggerAndTexts) {
    CDocumentationRecord record;
    record.SetDefaults(2000, -1, -1);  // French: ";" and ","
    // Line end code 3 is "\n", so every expected fragment below ends lines with a bare newline.
    record.m_s.iLineEnd = 3;
    record.m_s.bDateTime = 0;
    record.m_s.bHeadline = 1;
    // With uncertainty on, 0.0526 prints as "0,053 %" (three decimals, French comma); the second
    // sensor, given no uncertainty, prints "n.a.".
    record.m_s.bUncertainty = 1;
    record.m_strHeadline = "Bench 4";
    CDocumentationTexts texts(record);
    HeaderInputs in = OneSensor(2000);
    // With these two values the sensor line starts with "IF-USB3" instead of the stator name, as
    // the expectation below shows.
    in.statorType = 5;
    in.interfaceFlag = 1;
    // A second sensor changes the serial line to one serial per sensor under the heading
    // "(Canal/Capteur)".
    in.sensors.push_back(in.sensors.front());
    in.sensors[0].uncertaintyA = 0.0526;
    in.sensors[1].measurandA = "Angle";
    // The reduction factor appears in the averaging sentence as "sur 4 valeurs".
    in.reductionFactor = 4;
    // An active trigger adds one line for the start source and one for the stop source, using the
    // texts given here.
    in.triggerActive = true;
    in.startSourceText = "Canal A";
    in.stopSourceText = "Durée";
    const std::string h = texts.BuildInfoHeader(CDocumentationTexts::VALUES, in, kStart);
    EXPECT_NE(h.find("Titre:\nBench 4\n\n"), std::string::npos) << h;
    EXPECT_NE(h.find("Capteur:IF-USB3;Torque;Angle\n"), std::string::npos) << h;
    EXPECT_NE(h.find("Numéro de série (Canal/Capteur):;123456;123456\n"), std::string::npos) << h;
    EXPECT_NE(h.find("Incertitude de mesure:;0,053 %;n.a.\n\n"), std::string::npos) << h;
    EXPECT_NE(h.find("sur 4 valeurs(Diagramme).\n\n"), std::string::npos) << h;
    EXPECT_NE(h.find("Déclencheur - Départ - Source:;Canal A\nDéclencheur - Arrêt - Source:;Durée\n\n"),
              std::string::npos)
        << h;
    // Several sensors are headed "Sensor k" in every language.
    EXPECT_NE(h.find("#;Sensor 1 (Nm);Sensor 2 (rpm);\n\n"), std::string::npos) << h;

    // The IO/NIO header of all runs into one file is empty for the repeated runs of a trigger series.
    record.m_s.sAutoStorageIONIO.iSelected = 1;
    // With a single IO/NIO file, only the first run of a series writes the header, so the shared
    // file holds it once.
    in.seriesStart = false;
    EXPECT_EQ(texts.BuildInfoHeader(CDocumentationTexts::IONIO, in, kStart), "");
}

TEST_F(OutputFilesTest, RowsOfARun) {
    CsvExportSnapshot snapshot;
    snapshot.lineEnd = "\r\n";
    snapshot.columnSeparator = ";";
    // Decimal offset 0 prints a comma in values, 1000 a point, as the two expectations below show.
    snapshot.decimalOffset = 0;
    snapshot.unitText = {" Nm", " rpm", "", ""};
    // Rounding cases: -0.004 with two decimals prints "0,00" without a minus, -0.0 prints "0", and
    // 3.5 with no decimals prints "4".
    const auto a = Curve({-0.004, 1.25, 2.0});
    const auto b = Curve({100.0, -0.0, 3.5});
    CsvRunInputs run;
    run.columns = AssignChannelCurves({true, true, false, false}, {1, 2, 3, 0, 0}).columns;
    // Decimals are per channel: A gets two, B none.
    run.decimals = {2, 0, 0, 0};
    run.curves = {a, b, {}, {}};
    // Each row is the row number, then each column's value with its unit text, each followed by
    // the separator, then the line end.
    EXPECT_EQ(Rows(snapshot, run), "0;0,00 Nm;100 rpm;\r\n1;1,25 Nm;0 rpm;\r\n2;2,00 Nm;4 rpm;\r\n");
    snapshot.decimalOffset = 1000;
    // Without physical units the unit texts are left off the values.
    run.physicalUnits = false;
    EXPECT_EQ(Rows(snapshot, run), "0;0.00;100;\r\n1;1.25;0;\r\n2;2.00;4;\r\n");

    // Y1 showing B and Y2 A: channel A is read from curve 1 and stays the first column, as headed.
    run.columns = AssignChannelCurves({true, true, false, false}, {1, 3, 2, 0, 0}).columns;
    // The curves are swapped to match the axes, so the rows are identical to the ones before.
    run.curves = {b, a, {}, {}};
    EXPECT_EQ(Rows(snapshot, run), "0;0.00;100;\r\n1;1.25;0;\r\n2;2.00;4;\r\n");

    // An X-Y diagram over channel A: x of curve 0 with A's format, then y (channel B) with B's.
    run.columns = AssignChannelCurves({true, true, false, false}, {2, 3, 0, 0, 0}).columns;
    // Channel A's three decimals format curve 0's x and channel B's one decimal its y: 1.25 prints
    // "1.2" and -0.004 prints "0.0".
    run.decimals = {3, 1, 0, 0};
    run.curves = {a, {}, {}, {}};
    EXPECT_EQ(Rows(snapshot, run), "0;0.001;0.0;\r\n1;0.002;1.2;\r\n2;0.003;2.0;\r\n");
}

// Every axis layout the settings pane offers: the curve of each channel and the file's columns.
TEST_F(OutputFilesTest, EachAxisLayoutGivesItsChannelsTheirCurvesAndColumns) {
    using Col = ChannelCurves::Column;
    // N marks a channel with no curve of its own.
    constexpr int N = ChannelCurves::NONE;
    struct Case {
        const char* name;
        // Which of channels A to D were recorded.
        std::array<bool, 4> recorded;
        // Axis codes with X first, then Y1 and Y2: 0 is off, 1 is time, 2 to 5 are channels A to
        // D, as the cases show.
        std::array<int, 5> axes;
        // Index of the curve holding each channel's values, or N.
        std::array<int, 4> curves;
        // Columns as {channel, curve, from x}; with true the column takes the curve's x values.
        std::vector<Col> columns;
    };
    // Over time, columns follow channel order, and a recorded channel not shown on an axis takes
    // the remaining curve (Y1 off, Y2 A gives B curve 0). In an X-Y layout, the X channel comes
    // first and reads curve 0's x, with no curve of its own.
    const Case cases[] = {
        {"time, Y1 A, Y2 B", {1, 1, 0, 0}, {1, 2, 3, 0, 0}, {0, 1, N, N}, {{0, 0, false}, {1, 1, false}}},
        {"time, Y1 B, Y2 A", {1, 1, 0, 0}, {1, 3, 2, 0, 0}, {1, 0, N, N}, {{0, 1, false}, {1, 0, false}}},
        {"time, Y1 A, Y2 off", {1, 1, 0, 0}, {1, 2, 0, 0, 0}, {0, 1, N, N}, {{0, 0, false}, {1, 1, false}}},
        {"time, Y1 B, Y2 off", {1, 1, 0, 0}, {1, 3, 0, 0, 0}, {1, 0, N, N}, {{0, 1, false}, {1, 0, false}}},
        {"time, Y1 off, Y2 A", {1, 1, 0, 0}, {1, 0, 2, 0, 0}, {1, 0, N, N}, {{0, 1, false}, {1, 0, false}}},
        {"time, only B", {0, 1, 0, 0}, {1, 3, 0, 0, 0}, {N, 0, N, N}, {{1, 0, false}}},
        {"X A, Y1 B", {1, 1, 0, 0}, {2, 3, 0, 0, 0}, {N, 0, N, N}, {{0, 0, true}, {1, 0, false}}},
        {"X B, Y1 A", {1, 1, 0, 0}, {3, 2, 0, 0, 0}, {0, N, N, N}, {{1, 0, true}, {0, 0, false}}},
        {"X A alone", {1, 0, 0, 0}, {2, 0, 0, 0, 0}, {0, N, N, N}, {{0, 0, true}}},
        {"four sensors",
         {1, 1, 1, 1},
         {1, 2, 3, 4, 5},
         {0, 1, 2, 3},
         {{0, 0, false}, {1, 1, false}, {2, 2, false}, {3, 3, false}}},
        {"sensors 1 and 3", {1, 0, 1, 0}, {1, 2, 0, 4, 0}, {0, N, 2, N}, {{0, 0, false}, {2, 2, false}}},
        {"X sensor 2, Y1 sensor 1",
         {1, 1, 1, 0},
         {3, 2, 0, 0, 0},
         {0, N, 2, N},
         {{1, 0, true}, {0, 0, false}, {2, 2, false}}},
    };
    for (const Case& c : cases) {
        // Each case checks both results of a single assignment, so channel curves and columns must
        // agree.
        const ChannelCurves assigned = AssignChannelCurves(c.recorded, c.axes);
        EXPECT_EQ(assigned.curveOfChannel, c.curves) << c.name;
        EXPECT_EQ(assigned.columns, c.columns) << c.name;
    }
}

TEST_F(OutputFilesTest, RowCountNumbersAndProgress) {
    CsvExportSnapshot snapshot;
    snapshot.lineEnd = "\n";
    snapshot.columnSeparator = "\t";
    // Tab between columns and point decimals; with a single channel recorded, each row is number,
    // value, tab, newline.
    snapshot.decimalOffset = 1000;
    std::vector<TDataPoint> many(250, TDataPoint{0.0, 1.0});
    CsvRunInputs run;
    run.columns = AssignChannelCurves({true, false, false, false}, {1, 2, 0, 0, 0}).columns;
    run.curves = {many, {}, {}, {}};
    std::string rows = Rows(snapshot, run);
    // Row numbers are right-aligned to the width of the largest one here ("  0" next to "249").
    EXPECT_EQ(rows.substr(0, 6), "  0\t1\t");
    EXPECT_EQ(rows.substr(rows.size() - 7), "249\t1\t\n");
    // A second save of the same run goes on counting.
    rows = Rows(snapshot, run, 250);
    EXPECT_EQ(rows.substr(0, 6), "250\t1\t");

    // Stop source 6 with a count limits the rows to that count when it is smaller than the number
    // of points: 100 of 250 rows here, while a count of 1000 keeps all 250.
    struct Case {
        std::size_t points;
        int stopSource;
        double count;
        std::size_t rows;
    };
    for (const Case& c :
         {Case{250, 0, 0, 250}, Case{250, 6, 100, 100}, Case{250, 6, 1000, 250}, Case{0, 0, 0, 0}}) {
        std::vector<TDataPoint> points(c.points);
        run.curves = {points, {}, {}, {}};
        run.stopSource = c.stopSource;
        run.measureCount = c.count;
        EXPECT_EQ(CMeasuredValuesCsv(snapshot, run).PointCount(), c.rows) << c.points;
        if (c.rows == 0) {
            // A run without points still writes one line, the no-values text with the snapshot's
            // line end.
            EXPECT_EQ(Rows(snapshot, run), "No values registered, sorry!\n");
        }
    }

    run.stopSource = 0;
    // With 4096 as the last argument, 5001 points give 100 progress calls ending at 100, while
    // 5000 points give none.
    for (const auto& [points, updates] : {std::pair{5001, 100}, std::pair{5000, 0}}) {
        std::vector<TDataPoint> curve(static_cast<std::size_t>(points));
        run.curves = {curve, {}, {}, {}};
        std::vector<int> progress;
        int number = 0;
        std::size_t bytes = 0;
        CMeasuredValuesCsv(snapshot, run)
            .WriteAll([&](std::string_view t) { return bytes += t.size(), true; }, number,
                      [&](int p) { progress.push_back(p); }, 4096);
        EXPECT_EQ(progress.size(), static_cast<std::size_t>(updates)) << points;
        if (updates) {
            EXPECT_EQ(progress.back(), 100);
        }
        // The counter is left at the number after the last row, ready for a following save.
        EXPECT_EQ(number, points);
    }
}

// A finished run's holds are each channel's least and greatest value over the rows its file holds:
// taken from those values alone, never from a value no row holds (a zero before the first one, the
// points a stop after a count left out), and none for a channel without any.
TEST_F(OutputFilesTest, ChannelRangesAreThoseOfTheRowsWritten) {
    using Range = std::optional<CMeasuredValuesCsv::Range>;
    // One curve stays above zero and one below, so a range seeded with zero would show up as a
    // wrong least or greatest value.
    const auto positive = Curve({1.5, 3.0, 2.0, 9.0});
    const auto negative = Curve({-4.0, -1.0, -2.5, -8.0});
    const std::vector<TDataPoint> none;
    struct Case {
        const char* name;
        std::array<bool, 4> recorded;
        std::array<int, 5> axes;
        std::array<std::span<const TDataPoint>, 4> curves;
        double count;  // stop after this many values; 0 no such stop
        std::array<Range, 4> ranges;
    };
    // After three values, 9.0 and -8.0 lie beyond the count and drop out; in the X-Y case, channel
    // A's range is the x of 0.001 to 0.004.
    const Case cases[] = {
        {"above and below zero",
         {1, 1, 0, 0},
         {1, 2, 3, 0, 0},
         {positive, negative, {}, {}},
         0,
         {Range{{1.5, 9.0}}, Range{{-8.0, -1.0}}, {}, {}}},
        {"stopped after three values",
         {1, 1, 0, 0},
         {1, 2, 3, 0, 0},
         {positive, negative, {}, {}},
         3,
         {Range{{1.5, 3.0}}, Range{{-4.0, -1.0}}, {}, {}}},
        {"X A, Y1 B: A from the points' x",
         {1, 1, 0, 0},
         {2, 3, 0, 0, 0},
         {positive, {}, {}, {}},
         0,
         {Range{{0.001, 0.004}}, Range{{1.5, 9.0}}, {}, {}}},
        {"no value yet", {1, 1, 0, 0}, {1, 2, 3, 0, 0}, {none, none, {}, {}}, 0, {}},
        {"sensors 1 and 3",
         {1, 0, 1, 0},
         {1, 2, 0, 4, 0},
         {negative, {}, positive, {}},
         0,
         {Range{{-8.0, -1.0}}, {}, Range{{1.5, 9.0}}, {}}},
    };
    CsvExportSnapshot snapshot;
    for (const Case& c : cases) {
        CsvRunInputs run;
        run.columns = AssignChannelCurves(c.recorded, c.axes).columns;
        run.curves = c.curves;
        // Stop source 6 is the stop after a count, as in the row count test.
        run.stopSource = c.count > 0 ? 6 : 0;
        run.measureCount = c.count;
        // One optional range per channel; a channel without rows has none.
        const auto ranges = CMeasuredValuesCsv(snapshot, run).ChannelRanges();
        for (std::size_t channel = 0; channel < ranges.size(); ++channel) {
            SCOPED_TRACE(std::string(c.name) + ", channel " + std::to_string(channel));
            const Range& expected = c.ranges[channel];
            // A mismatch stops the case here, so the dereferences below only happen on engaged
            // values.
            ASSERT_EQ(ranges[channel].has_value(), expected.has_value());
            if (!expected) continue;
            EXPECT_DOUBLE_EQ(ranges[channel]->least, expected->least);
            EXPECT_DOUBLE_EQ(ranges[channel]->greatest, expected->greatest);
        }
    }
}

TEST_F(OutputFilesTest, LongValuesAndNumbersAreNeverCut) {
    CsvExportSnapshot snapshot;
    snapshot.lineEnd = "\n";
    snapshot.columnSeparator = ",";
    snapshot.decimalOffset = 1000;
    snapshot.unitText = {" Nm", " Nm", " Nm", " Nm"};
    // The value has more digits than a double keeps, so with eight decimals the last digits
    // printed come from the stored binary value, giving "12345886".
    const auto big = Curve({-123456789012.123456789});
    CsvRunInputs run;
    run.columns = AssignChannelCurves({true, true, true, true}, {1, 2, 3, 4, 5}).columns;
    run.decimals = {8, 8, 8, 8};
    run.curves = {big, big, big, big};
    const std::string value = "-123456789012.12345886 Nm,";
    // Row number 1234567 and every 20-odd-character value are written whole in each of the four
    // columns.
    EXPECT_EQ(Rows(snapshot, run, 1234567), "1234567," + value + value + value + value + "\n");
}

TEST_F(OutputFilesTest, IoNioResultLineAndHeadings) {
    std::array<IoNioCondition, 2> conditions{};
    // A condition holds {active, value, decimals, unit, IO}; 12.3456 with two decimals gives
    // "12,35" when the decimal offset is 0.
    conditions[0] = {true, 12.3456, 2, "Nm", true};
    // An inactive condition prints " -" three times; the common result is IO when every active
    // condition is IO.
    EXPECT_EQ(BuildIoNioResultLine(kStart, 0, 0, ";", conditions),
              "05.03.2024;14:07:09  Uhr;12,35;Nm;IO; -; -; -;IO;");
    // -0.0001 with three decimals prints "0.000" without a minus; one NIO makes the common result
    // NIO.
    conditions[1] = {true, -0.0001, 3, "rpm", false};
    EXPECT_EQ(BuildIoNioResultLine(kStart, 0, 1000, ";", conditions),
              "05.03.2024;14:07:09  Uhr;12.35;Nm;IO;0.000;rpm;NIO;NIO;");

    CDocumentationRecord record;
    record.SetDefaults(1000, -1, -1);
    CDocumentationTexts texts(record);
    std::string headings;
    // The two heading lines are built with the English defaults: ',' between fields and "\r\n"
    // after each.
    texts.BuildIoNioText(headings, 1000);
    EXPECT_EQ(headings,
              "Date,Time,Test 1,,,Test 2,,,Common,\r\n"
              "(Stop - Event),,Maximum Value,Unit,IO/NIO,Maximum Value,Unit,IO/NIO,IO/NIO,\r\n");
}

// A run's values file and its IO/NIO file, as automatic storage writes them: header, rows, end
// block. Every line ends as the documentation says, the lines of an address typed on several lines,
// the no-values text and the IO/NIO file's run separator too.
TEST_F(OutputFilesTest, WholeFilesByteForByte) {
    const auto folder = testsupport::TestHome() / "out";
    std::filesystem::create_directories(folder);
    CDocumentationRecord record;
    // Language 0 gives German texts, ';' between columns, comma decimals and "\r\n".
    record.SetDefaults(0, -1, -1);
    record.m_s.sAutoStorageIONIO.iSelected = 1;
    record.m_s.bAddress = 1;
    // The address mixes "\n" and "\r\n"; the header ends each of its lines with the record's
    // "\r\n".
    record.m_strAddress = "Halle 2\nPrüffeld 4\r\nTor 1";
    CDocumentationTexts texts(record);
    HeaderInputs in = OneSensor(0);
    // The header column headings use these unit texts, while the values use the snapshot's, each
    // with a leading space.
    in.unitText = {"N·m", "1/min", "", ""};
    const std::string info = kDashes + "\r\n" +
                             "Adresse:\r\nHalle 2\r\nPrüffeld 4\r\nTor 1\r\n\r\n"
                             "Messinformationen:\r\n\r\n"
                             "Sensor:T40;Torque;Speed;\r\n"
                             "Sensortyp:;\r\n"
                             "Seriennummer (Kanal):;123456;123457\r\n"
                             "Nennbereich:;200,0 Nm;5000 rpm\r\n"
                             "Genauigkeitsklasse:;0,1 %;n.a.\r\n"
                             "Messunsicherheit:;\r\n"
                             "Messrate:;1000 1/s\r\n"
                             "gleitender Mittelwert:;1;4\r\n"
                             "Reduzierung der Messrate durch Mittelwertbildung über 1 Wert(Diagramm).\r\n\r\n"
                             "Werksjustage:;05.03.2024 aktiv\r\n"
                             "Anwenderjustage:;n.a. inaktiv\r\n"
                             "Start (Datum Uhrzeit):;05.03.2024;14:07:09  Uhr\r\n\r\n\r\n";
    const std::string end =
        "\r\n\r\nStopp (Datum Uhrzeit Dauer):;05.03.2024;14:08:10  Uhr;(00:01:01)\r\n\r\n\r\n";

    // The values file.
    CCsvTarget values;
    // With true as the second argument, the committed file keeps its earlier contents, as the
    // second run below shows.
    ASSERT_TRUE(values.Open((folder / "TAB.csv").string(), true, 0, nullptr));
    ASSERT_TRUE(values.Write(texts.BuildInfoHeader(CDocumentationTexts::VALUES, in, kStart), nullptr));
    CsvExportSnapshot snapshot;
    // A default-constructed snapshot gives ';', comma decimals and "\r\n", as the expected rows
    // show.
    snapshot.unitText = {" N·m", " 1/min", "", ""};
    const auto a = Curve({1.5, -2.25});
    const auto b = Curve({10, 20});
    CsvRunInputs run;
    run.columns = AssignChannelCurves({true, true, false, false}, {1, 2, 3, 0, 0}).columns;
    run.decimals = {2, 0, 0, 0};
    run.curves = {a, b, {}, {}};
    int number = 0;
    ASSERT_TRUE(CMeasuredValuesCsv(snapshot, run)
                    .WriteAll([&](std::string_view t) { return values.Write(t, nullptr); }, number));
    // The stop time must be set before BuildMeasureInfo, which prints the stop and the duration
    // from start to stop.
    texts.m_tStopTime = kStart + 61;
    ASSERT_TRUE(values.Write(texts.BuildMeasureInfo(0), nullptr));
    // Only after the commit can the file be read back with the header, rows and end block.
    ASSERT_TRUE(values.Commit(nullptr));
    const std::string valuesFile = info + "#;Kanal A (N·m);Kanal B (1/min);\r\n\r\n" +
                                   "0;1,50 N·m;10 1/min;\r\n1;-2,25 N·m;20 1/min;\r\n" + end;
    EXPECT_EQ(ReadFile(folder / "TAB.csv"), valuesFile);

    // A second run with no values appends to the same file.
    ASSERT_TRUE(values.Open((folder / "TAB.csv").string(), true, 0, nullptr));
    ASSERT_TRUE(values.Write(texts.BuildInfoHeader(CDocumentationTexts::VALUES, in, kStart), nullptr));
    // With no curves the rows part is the no-values text, but header and end block are written as
    // for any run.
    run.curves = {};
    ASSERT_TRUE(CMeasuredValuesCsv(snapshot, run)
                    .WriteAll([&](std::string_view t) { return values.Write(t, nullptr); }, number));
    ASSERT_TRUE(values.Write(texts.BuildMeasureInfo(0), nullptr));
    ASSERT_TRUE(values.Commit(nullptr));
    EXPECT_EQ(ReadFile(folder / "TAB.csv"), valuesFile + info + "#;Kanal A (N·m);Kanal B (1/min);\r\n\r\n" +
                                                "No values registered, sorry!\r\n" + end);

    // The IO/NIO file of all runs into one file: header once, then result lines each closed by the
    // line end.
    std::array<IoNioCondition, 2> conditions{};
    conditions[0] = {true, 1.5, 2, "N·m", true};
    CCsvTarget ionio;
    ASSERT_TRUE(ionio.Open((folder / "ERG.csv").string(), true, 0, nullptr));
    ASSERT_TRUE(ionio.Write(texts.BuildInfoHeader(CDocumentationTexts::IONIO, in, kStart), nullptr));
    ASSERT_TRUE(ionio.Write(BuildIoNioResultLine(kStart + 61, 0, 0, record.GetColumnSeparator(), conditions),
                            nullptr));
    // BuildIoNioResultLine adds no line end, so the caller writes the record's line end after each
    // result line.
    ASSERT_TRUE(ionio.Write(record.GetLineEnd(), nullptr));
    ASSERT_TRUE(ionio.Commit(nullptr));
    // The IO/NIO header is the same info block followed by the two heading lines and an empty
    // line.
    EXPECT_EQ(ReadFile(folder / "ERG.csv"),
              info +
                  "Datum;Zeit;Prüfung 1;;;Prüfung 2;;;Gesamt;\r\n"
                  "(Stop - Event);;Maximalwert;Einheit;IO/NIO;Maximalwert;Einheit;IO/NIO;IO/NIO;\r\n\r\n"
                  "05.03.2024;14:08:10  Uhr;1,50;N·m;IO; -; -; -;IO;\r\n");
}

TEST_F(OutputFilesTest, FailuresKeepTheOldFileAndSayWhy) {
    const auto folder = testsupport::TestHome() / "keep";
    std::filesystem::create_directories(folder);
    const auto target = folder / "run.csv";
    std::ofstream(target) << "old contents";
    // Counts the regular files in the folder; a temporary file left behind by a failed or
    // committed target would raise it above 1.
    auto leftovers = [&] {
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files += entry.is_regular_file();
        return files;
    };

    // A full disk in the middle of the rows.
    CCsvTarget full;
    // The false second argument means the commit replaces the old contents; 1000 gives English
    // messages.
    ASSERT_TRUE(full.Open(target.string(), false, 1000, nullptr));
    // The following write, longer than 10 bytes, fails with ENOSPC.
    full.File().InjectWriteFailure(10, ENOSPC);
    std::string message;
    // The message names the action, the target path and the system error text.
    EXPECT_FALSE(full.Write("header and rows beyond ten bytes", &message));
    EXPECT_NE(message.find("could not be written"), std::string::npos) << message;
    EXPECT_NE(message.find(target.string()), std::string::npos);
    EXPECT_NE(message.find("No space left"), std::string::npos) << message;
    // Once a write has failed, the commit fails too; the old file stays untouched and no other
    // file is left.
    EXPECT_FALSE(full.Commit(nullptr));
    EXPECT_EQ(ReadFile(target), "old contents");
    EXPECT_EQ(leftovers(), 1);

    // A vanished folder.
    CCsvTarget missing;
    // Open does not create missing folders, so a path under a vanished folder fails with a
    // message.
    EXPECT_FALSE(missing.Open((folder / "gone" / "run.csv").string(), false, 1000, &message));
    EXPECT_NE(message.find("can not be opened"), std::string::npos) << message;
    // Every level a folder lacks is made; one under a file is not.
    EXPECT_EQ(CCsvTarget::CreateTargetFolder((folder / "gone" / "deeper").string()),
              CCsvTarget::FolderResult::Created);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "gone" / "deeper"));
    std::filesystem::remove_all(folder / "gone");
    std::ofstream(folder / "a file") << "x";
    std::string why;
    // A path under a plain file cannot be made; the reason is given in why.
    EXPECT_EQ(CCsvTarget::CreateTargetFolder((folder / "a file" / "runs").string(), &why),
              CCsvTarget::FolderResult::OtherError);
    EXPECT_FALSE(why.empty());
    std::filesystem::remove(folder / "a file");
    // An existing folder is reported as such, not as created.
    EXPECT_EQ(CCsvTarget::CreateTargetFolder(folder.string()), CCsvTarget::FolderResult::AlreadyExists);
    EXPECT_EQ(CCsvTarget::CreateTargetFolder((folder / "new").string()), CCsvTarget::FolderResult::Created);
    std::filesystem::remove(folder / "new");
    EXPECT_NE(CCsvTarget::FolderErrorText(1000, "/x").find("creation of folder '/x' failed."),
              std::string::npos);

    // A read-only folder (root may write anyway, then there is nothing to test).
    ::chmod(folder.c_str(), 0555);
    // The effective user 0 ignores the permission bits, so the check would not fail there.
    if (::geteuid() != 0) {
        CCsvTarget readOnly;
        EXPECT_FALSE(readOnly.Open(target.string(), true, 1000, &message));
        EXPECT_EQ(ReadFile(target), "old contents");
    }
    ::chmod(folder.c_str(), 0755);

    // Nothing reaches the target before the commit; after it the new file replaces the old one whole.
    CCsvTarget good;
    ASSERT_TRUE(good.Open(target.string(), false, 1000, nullptr));
    ASSERT_TRUE(good.Write("new", nullptr));
    // Written text stays out of the target until the commit.
    EXPECT_EQ(ReadFile(target), "old contents");
    ASSERT_TRUE(good.Commit(nullptr));
    EXPECT_EQ(ReadFile(target), "new");
    // After the commit the new contents replace the old ones and no extra file remains.
    EXPECT_EQ(leftovers(), 1);
}
