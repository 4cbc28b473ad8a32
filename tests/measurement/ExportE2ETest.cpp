// A run streamed by the simulated sensor through the real port and link code, recorded and written
// to ".csv" files: automatically at the end of the run, and by the save command on the export
// ticker's first count. Read back, the files hold every value the sensor sent, in order, and
// nothing else.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "measurement/AutoFileNames.h"
#include "measurement/DocumentationRecord.h"
#include "measurement/RunOutputs.h"
#include "measurement/ThreadedConvertFile.h"
#include "ports/PortManGui.h"
#include "sensorlink/LinkHost.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/sensorlink/LinkTestServices.h"
#include "tests/support/FileText.h"
#include "tests/support/TestSupport.h"
#include "tools/sensor-sim/SensorSim.h"

namespace {

using testsupport::PumpUntil;
// Every wait in the test is bounded by this, so a link, sensor or ticker that stops answering
// fails an assertion instead of hanging the run.
constexpr int kLongWaitMs = 15000;

using testsupport::ReadFile;

// The value rows of a file: the lines after the column headings that start with a running number.
std::vector<std::array<int, 2>> ReadRows(const std::string& file, int& firstNumber) {
    // Each row's two channel values, in file order; the running number is not kept per row, only
    // the first one through firstNumber.
    std::vector<std::array<int, 2>> rows;
    std::istringstream in(file);
    std::string line;
    bool inRows = false;
    // Stays -1 when the file has no value rows.
    firstNumber = -1;
    while (std::getline(in, line)) {
        // Drops the carriage return of a CR LF line end, so the prefix check and the scan below
        // see the same text either way.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A line starting with "#;" is the heading of the value columns; only the lines after it
        // are taken as rows.
        if (line.rfind("#;", 0) == 0) {
            inRows = true;
            continue;
        }
        if (!inRows || line.empty()) continue;
        int number = 0, a = 0, b = 0;
        char unitA[16], unitB[16];
        // A row is a running number, then two "value unit" cells separated by ';', with units of
        // up to 15 characters to fit the 16-byte buffers. The first line after the rows that does
        // not give all five fields ends the reading, so any text after the values is never counted
        // as a row.
        if (std::sscanf(line.c_str(), "%d;%d %15[^;];%d %15[^;];", &number, &a, unitA, &b, unitB) != 5) break;
        if (firstNumber < 0) firstNumber = number;
        rows.push_back({a, b});
    }
    return rows;
}

// The callbacks CRunOutputs makes into its host. Messages are collected so the test can require
// that none came, and wait-cursor ends are counted.
struct Host : IRunOutputsHost {
    // The same offset the test puts into header.languageOffset below.
    int LanguageOffset() const override { return 1000; }
    std::int64_t Now() const override { return std::time(nullptr); }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void ShowStorageProgress(int) override {}
    void ShowIdleStatus() override {}
    HeaderInputs CurrentHeaderInputs() const override { return header; }
    std::array<IoNioCondition, 2> IoNioConditions() const override { return {}; }
    int CsvDecimalOffset() const override { return 0; }
    // Does nothing until the test hands over the ticker, which happens only before the save
    // command.
    void AbortTicker() override {
        if (ticker) ticker->Abort();
    }
    void EndWaitCursor() override { ++waitCursorEnds; }

    HeaderInputs header;
    std::vector<std::string> messages;
    CThreadedConvertFile* ticker = nullptr;
    int waitCursorEnds = 0;
};

// The frame's side of the ticker's events: a count writes the pending export.
class TickerEvents : public CMsgWnd {
public:
    std::function<void()> onCount;
    std::vector<int> events;
    // Records the wParam of every notify message in arrival order and runs onCount on each count
    // event; every message still goes on to CMsgWnd.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == CThreadedConvertFile::NOTIFY_MESSAGE) {
            events.push_back(static_cast<int>(wParam));
            if (wParam == CThreadedConvertFile::EV_Count && onCount) onCount();
        }
        return CMsgWnd::WindowProc(message, wParam, lParam);
    }
};

}  // namespace

TEST(ExportE2E, AStreamedRunIsStoredAutomaticallyAndSavedByHandValueForValue) {
    // Times written into the header and stop line then come out in UTC whatever the machine's zone
    // is.
    setenv("TZ", "UTC", 1);
    tzset();
    sensorsim::CSensorSim sim;
    const int port = sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    ASSERT_TRUE(sim.Start());
    linktest::CLinkTestServices services;
    auto link = std::make_unique<CLinkHost>();
    services.Attach(*link);
    // The link's baud rate is set before the port manager is created and matches the 115200 the
    // simulated sensor was added with.
    In(*link).m_nBaudrate = 115200;
    link->COM_CreatePortMan(link->GetSafeHwnd());
    ASSERT_TRUE(In(*link).m_pPort->Open(sim.Port(port).ComName(), nullptr, 256));
    link->COM_StartInit();
    // The call of the SetViewBarTitles service is the point at which this test treats the link's
    // start-up as done.
    ASSERT_TRUE(PumpUntil([&] { return services.Called("SetViewBarTitles"); }, kLongWaitMs));

    // Documentation: each run into its own values file in the default folder.
    const auto documents = testsupport::TestHome() / "Documents";
    std::filesystem::create_directories(documents);
    CDocumentationRecord record;
    record.SetDefaults(0, -1, -1);
    record.SetDefaultFolders(documents);
    record.m_s.sAutoStorageMW.iSelected = 2;
    CDocumentationTexts texts(record);
    CAutoFileNames names;
    Host host;
    host.header.languageOffset = 1000;
    host.header.sensors.resize(1);
    // The header and the run below use the same column assignment, with channels A and B on, so
    // the file's headings and its rows agree.
    host.header.columns = AssignChannelCurves({true, true, false, false}, {1, 2, 3, 0, 0}).columns;
    host.header.unitText = {"digit", "digit", "", ""};
    CRunOutputs outputs(record, texts, names, host);

    // The run: start, a second of stream at 200 records a second, stop, everything received.
    ASSERT_TRUE(outputs.OpenStorageTargets(0));
    services.channelActive = {true, true};
    services.rateIndex = 6;
    // The period is the reciprocal of the simulator's records per second for rate index 6; it sets
    // the time of each recorded point below.
    services.measuringPeriod = 1.0 / sensorsim::RecordsPerSecond(sensorsim::RateCodeForIndex(6));
    link->COM_SetMeasureRate();
    link->COM_CalcWatchdogInterval();
    ASSERT_TRUE(link->COM_StartMeasure(-1, true));
    ASSERT_TRUE(PumpUntil([&] { return services.samples.size() >= 200; }, kLongWaitMs));
    ASSERT_TRUE(link->COM_StopMeasure());
    sensorsim::CSimPort& sensor = sim.Port(port);
    // After the stop, first wait until the sensor has stopped streaming, so StreamedReadings is
    // its complete list. Then wait until every reading has arrived; the equal count proves none
    // were lost or added.
    ASSERT_TRUE(PumpUntil([&] { return !sensor.Stream().on; }, kLongWaitMs));
    const auto sent = sensor.StreamedReadings();
    ASSERT_TRUE(PumpUntil([&] { return services.samples.size() >= sent.size(); }, kLongWaitMs));
    ASSERT_EQ(services.samples.size(), sent.size());

    // The record of the run: one point per received vector, as the chart's curve store keeps it.
    std::vector<TDataPoint> curveA, curveB;
    for (std::size_t i = 0; i < services.samples.size(); ++i) {
        // The i-th vector is placed at i periods, e.g. at 200 records a second vector 10 lies at
        // 0.05 s.
        const double t = static_cast<double>(i) * services.measuringPeriod;
        curveA.push_back({t, static_cast<double>(services.samples[i].a)});
        curveB.push_back({t, static_cast<double>(services.samples[i].b)});
    }
    CsvExportSnapshot snapshot;
    snapshot.lineEnd = record.GetLineEnd();
    snapshot.columnSeparator = record.GetColumnSeparator();
    snapshot.decimalOffset = record.GetDecimalLanguageOffset();
    snapshot.unitText = {" digit", " digit", "", ""};
    CsvRunInputs run;
    run.columns = AssignChannelCurves({true, true, false, false}, {1, 2, 3, 0, 0}).columns;
    run.curves = {curveA, curveB, {}, {}};
    // Gives the run a stop time, which the stop line checked below reports.
    texts.m_tStopTime = std::time(nullptr);
    const std::string autoName = names.m_strAutoNameMW + ".csv";
    outputs.WriteMeasuredValuesCsv(snapshot, run);
    // Nothing reported to the host means the write met no error.
    EXPECT_TRUE(host.messages.empty());

    // Compares the file with the sensor's readings: the same number of rows, each with the same
    // two values in the same order, and the running numbers starting at expectedFirstNumber.
    auto expectAllSent = [&](const std::string& file, int expectedFirstNumber) {
        int first = -1;
        const auto rows = ReadRows(file, first);
        ASSERT_EQ(rows.size(), sent.size());
        EXPECT_EQ(first, expectedFirstNumber);
        for (std::size_t i = 0; i < sent.size(); ++i) {
            ASSERT_EQ(rows[i][0], sent[i][0]) << "row " << i;
            ASSERT_EQ(rows[i][1], sent[i][1]) << "row " << i;
        }
    };
    const std::string autoFile = ReadFile(autoName);
    // rfind at position 0 returns 0 only when the file begins with the header text.
    EXPECT_EQ(autoFile.rfind(texts.m_strInfoHeader, 0), 0u) << "the file starts with the run's header";
    expectAllSent(autoFile, 0);
    EXPECT_NE(autoFile.find("Stop (Date Time Duration):;"), std::string::npos);

    // The save command: the header at once, the rows on the ticker's first count 3 s later.
    TickerEvents events;
    CThreadedConvertFile ticker(events.GetSafeHwnd(), CThreadedConvertFile::NOTIFY_MESSAGE);
    host.ticker = &ticker;
    // The ticker is marked busy for the length of the write and freed afterwards; the write runs
    // only while the save command is still pending.
    events.onCount = [&] {
        ticker.m_bBusy = true;
        if (outputs.IsManualExportPending()) outputs.WriteMeasuredValuesCsv(snapshot, run);
        ticker.m_bBusy = false;
    };
    const auto saved = documents / "saved by hand.csv";
    ASSERT_TRUE(outputs.OpenStorageTargets(1, saved.string()));
    ticker.m_bFirstInterval = false;
    ASSERT_EQ(ticker.Start(), 0);
    // The pending export is cleared by the count's write; after that the ticker's finish event is
    // awaited as well.
    ASSERT_TRUE(PumpUntil([&] { return !outputs.IsManualExportPending(); }, kLongWaitMs));
    ASSERT_TRUE(PumpUntil([&] { return events.events.size() >= 3; }, kLongWaitMs));
    EXPECT_EQ(events.events,
              (std::vector<int>{CThreadedConvertFile::EV_ConvertFileStarted, CThreadedConvertFile::EV_Count,
                                CThreadedConvertFile::EV_ConvertFileFinished}));
    EXPECT_EQ(host.waitCursorEnds, 1);
    // The saved file's running numbers go on from the automatic file, which began at 0: with 200
    // readings sent its first row is number 200.
    expectAllSent(ReadFile(saved), static_cast<int>(sent.size()));

    In(*link).m_pPort->Close(false);
}
