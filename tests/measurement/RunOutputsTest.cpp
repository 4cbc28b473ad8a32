// The outputs of runs: automatic storage over several runs, the save command's file, and failures
// that keep older files and say so once.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "measurement/AutoFileNames.h"
#include "measurement/DocumentationRecord.h"
#include "measurement/RunOutputs.h"
#include "tests/support/FileText.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr std::int64_t kStart = 1709647629;  // 2024-03-05 14:07:09 UTC

using testsupport::ReadFile;

struct FakeHost : IRunOutputsHost {
    int LanguageOffset() const override { return language; }
    std::int64_t Now() const override { return now; }
    void ShowMessage(const std::string& text) override {
        messages.push_back(text);
        now += messageSeconds;  // the user reads it
    }
    void ShowStorageProgress(int percent) override { progress.push_back(percent); }
    void ShowIdleStatus() override { ++idle; }
    HeaderInputs CurrentHeaderInputs() const override { return header; }
    std::array<IoNioCondition, 2> IoNioConditions() const override { return conditions; }
    int CsvDecimalOffset() const override { return 1000; }
    void AbortTicker() override { ++tickerAborts; }
    void EndWaitCursor() override { ++waitCursorEnds; }
    void OnSliceWritten(std::size_t bytes) override { slices += bytes > 0 ? 1 : 0; }

    int language = 1000;
    std::int64_t now = kStart;
    std::int64_t messageSeconds = 0;
    HeaderInputs header;
    std::array<IoNioCondition, 2> conditions{};
    std::vector<std::string> messages;
    std::vector<int> progress;
    int idle = 0;
    int tickerAborts = 0;
    int waitCursorEnds = 0;
    int slices = 0;
};

class RunOutputsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        folder = testsupport::TestHome() / "Documents" / "TRQ-K";
        std::filesystem::create_directories(folder.parent_path());
        record.SetDefaults(1000, -1, -1);  // CR LF, ",", "."
        record.SetDefaultFolders(testsupport::TestHome() / "Documents");
        record.m_s.bDateTime = 0;
        host.header.languageOffset = 1000;
        host.header.sensors.resize(1);
        host.header.columns = {{0, 0, false}};
        host.header.unitText = {"Nm", "", "", ""};
        snapshot.lineEnd = "\r\n";
        snapshot.columnSeparator = ",";
        snapshot.decimalOffset = 1000;
        snapshot.unitText = {" Nm", "", "", ""};
        run.columns = {{0, 0, false}};
        run.decimals = {1, 0, 0, 0};
    }
    CsvRunInputs Run(const std::vector<TDataPoint>& curve) {
        CsvRunInputs r = run;
        r.curves = {curve, {}, {}, {}};
        return r;
    }
    std::string Header() {
        CDocumentationTexts t(record);
        return t.BuildInfoHeader(CDocumentationTexts::VALUES, host.header, kStart);
    }

    std::filesystem::path folder;
    CDocumentationRecord record;
    CDocumentationTexts texts{record};
    CAutoFileNames names;
    FakeHost host;
    CsvExportSnapshot snapshot;
    CsvRunInputs run;
    CRunOutputs outputs{record, texts, names, host};
};

}  // namespace

TEST_F(RunOutputsTest, AutomaticStorageOfTwoRuns) {
    record.m_s.sAutoStorageMW.iSelected = 2;     // each run its own values file
    record.m_s.sAutoStorageIONIO.iSelected = 1;  // all results into one file
    host.conditions[0] = {true, 1.25, 2, "Nm", false};
    const std::vector<TDataPoint> curve{{0.001, 1.0}, {0.002, -0.04}};

    texts.m_tStopTime = kStart;                  // set by the stop of the run
    ASSERT_TRUE(outputs.OpenStorageTargets(0));  // the folder is made on the way
    EXPECT_FALSE(outputs.m_bOutputsClosed);
    EXPECT_TRUE(outputs.ValuesFileOpen());
    const std::string valuesName = names.m_strAutoNameMW + ".csv";
    EXPECT_FALSE(std::filesystem::exists(valuesName));  // nothing shows before the run is written
    outputs.WriteMeasuredValuesCsv(snapshot, Run(curve));
    EXPECT_TRUE(outputs.m_bOutputsClosed);
    EXPECT_FALSE(outputs.ValuesFileOpen());
    EXPECT_FALSE(outputs.IoNioFileOpen());
    EXPECT_EQ(outputs.m_nRowNumber, 2);
    const std::string header = Header();
    EXPECT_EQ(ReadFile(valuesName), header + "0,1.0 Nm,\r\n1,0.0 Nm,\r\n");

    // The second run of a trigger series adds only its result line to the IO/NIO file. It received
    // no values: its line states no verdict, whatever the last judgement was.
    host.header.seriesStart = false;
    host.now += 1;
    ASSERT_TRUE(outputs.OpenStorageTargets(0));
    EXPECT_EQ(outputs.m_nRowNumber, 0);
    outputs.WriteMeasuredValuesCsv(snapshot, Run({}));
    const std::string secondName = names.m_strAutoNameMW + ".csv";
    EXPECT_NE(secondName, valuesName);
    EXPECT_NE(ReadFile(secondName).find("No values registered, sorry!\r\n"), std::string::npos);

    const std::string line = "03/05/2024,02:07:09 PM,1.25,Nm,NIO, -, -, -,NIO,\r\n";
    const std::string noVerdict = "03/05/2024,02:07:09 PM, -, -, -, -, -, -, -,\r\n";
    std::string ioNioHeader;
    {
        CDocumentationTexts t(record);
        host.header.seriesStart = true;
        ioNioHeader = t.BuildInfoHeader(CDocumentationTexts::IONIO, host.header, kStart);
    }
    EXPECT_EQ(ReadFile(names.m_strFixedNameIONIO + ".csv"), ioNioHeader + line + noVerdict);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(RunOutputsTest, SaveCommandWritesHeaderRowsAndResultsOnItsCount) {
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "saved.csv").string();
    std::ofstream(path) << "an older save";
    ASSERT_TRUE(outputs.OpenStorageTargets(0));  // nothing automatic: the header is kept for the save
    const std::vector<TDataPoint> curve{{0.001, 1.0}, {0.002, 2.0}, {0.003, 3.0}};
    // The run's end: its judgement, which the save states.
    host.conditions[1] = {true, 3.0, 1, "Nm", true};
    outputs.WriteMeasuredValuesCsv(snapshot, Run(curve));
    // Limits changed after the run do not change what its file says of it.
    host.conditions[0] = {true, 9.0, 1, "Nm", false};

    ASSERT_TRUE(outputs.OpenStorageTargets(1, path));
    EXPECT_TRUE(outputs.IsManualExportPending());
    EXPECT_FALSE(outputs.OpenStorageTargets(0));  // no run may start into a pending export
    EXPECT_EQ(ReadFile(path), "an older save");
    // The ticker's count.
    outputs.WriteMeasuredValuesCsv(snapshot, Run(curve));
    EXPECT_FALSE(outputs.IsManualExportPending());
    EXPECT_EQ(host.tickerAborts, 1);
    EXPECT_EQ(host.waitCursorEnds, 1);
    EXPECT_EQ(ReadFile(path),
              Header() + "0,1.0 Nm,\r\n1,2.0 Nm,\r\n2,3.0 Nm,\r\n" +
                  "Date,Time,Test 1,,,Test 2,,,Common,\r\n"
                  "(Stop - Event),,Maximum Value,Unit,IO/NIO,Maximum Value,Unit,IO/NIO,IO/NIO,\r\n"
                  "01/01/1970,12:00:00 AM, -, -, -,3.0,Nm,IO,IO,");
    // A second save of the same run goes on numbering.
    ASSERT_TRUE(outputs.OpenStorageTargets(1, path));
    outputs.WriteMeasuredValuesCsv(snapshot, Run(curve));
    EXPECT_NE(ReadFile(path).find("3,1.0 Nm,\r\n"), std::string::npos);
}

TEST_F(RunOutputsTest, LongRunsAreWrittenInSlicesWithProgress) {
    record.m_s.sAutoStorageMW.iSelected = 1;
    ASSERT_TRUE(outputs.OpenStorageTargets(0));
    const std::vector<TDataPoint> curve(5001, TDataPoint{0.0, 0.5});
    outputs.BeginMeasuredValuesWrite(snapshot, Run(curve));
    // Five slices of 1000 rows and the last row; the calls after them wait for the file's sync.
    while (!outputs.ContinueMeasuredValuesWrite(1000)) {
    }
    EXPECT_EQ(host.slices, 6);
    EXPECT_EQ(host.progress.size(), 100u);
    EXPECT_EQ(host.progress.back(), 100);
    EXPECT_EQ(host.idle, 1);
    const std::string file = ReadFile(names.m_strFixedNameMW + ".csv");
    EXPECT_NE(file.find("5000,0.5 Nm,\r\n"), std::string::npos);
}

TEST_F(RunOutputsTest, FailuresKeepOlderFilesAndSaySoOnce) {
    // A full disk during the save command's rows.
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "saved.csv").string();
    std::ofstream(path) << "an older save";
    ASSERT_TRUE(outputs.OpenStorageTargets(0));
    ASSERT_TRUE(outputs.OpenStorageTargets(1, path));
    outputs.ManualTarget().File().InjectWriteFailure(10, ENOSPC);
    outputs.WriteMeasuredValuesCsv(snapshot, Run({{0.0, 1.0}}));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find("could not be written"), std::string::npos) << host.messages[0];
    EXPECT_FALSE(outputs.IsManualExportPending());
    EXPECT_EQ(host.tickerAborts, 1);
    EXPECT_EQ(host.waitCursorEnds, 1);
    EXPECT_EQ(ReadFile(path), "an older save");

    // A save into a folder that has gone.
    host.messages.clear();
    EXPECT_FALSE(outputs.OpenStorageTargets(1, (folder / "gone" / "x.csv").string()));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find("can not be opened"), std::string::npos);
    EXPECT_FALSE(outputs.IsManualExportPending());

    // Automatic storage into a folder that cannot be made (a file stands in its path), and into one
    // with no usable name.
    host.messages.clear();
    record.m_s.sAutoStorageMW.iSelected = 2;
    std::ofstream(testsupport::TestHome() / "a file") << "in the way";
    record.m_strMWTargetDirectory = (testsupport::TestHome() / "a file" / "such").string();
    ASSERT_TRUE(outputs.OpenStorageTargets(0));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find("creation of folder"), std::string::npos);
    EXPECT_FALSE(outputs.ValuesFileOpen());
    host.messages.clear();
    record.m_strMWTargetDirectory = "n.a.";
    ASSERT_TRUE(outputs.OpenStorageTargets(0));
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_FALSE(outputs.ValuesFileOpen());

    // Values and results under one name: the results are not written into the values file.
    host.messages.clear();
    record.m_strMWTargetDirectory = record.m_strIONIOTargetDirectory = folder.string();
    record.m_strMWPrefix = record.m_strIONIOPrefix = "RUN";
    record.m_s.sAutoStorageMW.iSelected = 1;
    record.m_s.sAutoStorageIONIO.iSelected = 1;
    ASSERT_TRUE(outputs.OpenStorageTargets(0));
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(outputs.ValuesFileOpen());
    EXPECT_FALSE(outputs.IoNioFileOpen());

    // A write error in the automatic values file keeps the file as it was before the run.
    host.messages.clear();
    outputs.ValuesTarget().File().InjectWriteFailure(0, EIO);
    outputs.WriteMeasuredValuesCsv(snapshot, Run({{0.0, 1.0}}));
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_FALSE(outputs.ValuesFileOpen());
    EXPECT_TRUE(outputs.m_bOutputsClosed);
    EXPECT_FALSE(std::filesystem::exists(folder / "RUN.csv"));
}

// A message about one target at a run's start (the user takes a while to read it) does not move the
// run's start time, which both files' headers and the end texts' duration give.
TEST_F(RunOutputsTest, AMessageAtTheStartLeavesTheRunsStartTime) {
    record.m_s.bDateTime = 1;
    record.m_s.sAutoStorageMW.iSelected = 2;
    std::ofstream(testsupport::TestHome() / "a file") << "in the way";
    record.m_strMWTargetDirectory = (testsupport::TestHome() / "a file" / "such").string();
    record.m_s.sAutoStorageIONIO.iSelected = 1;
    record.m_strIONIOTargetDirectory = folder.string();
    host.messageSeconds = 60;
    ASSERT_TRUE(outputs.OpenStorageTargets(0));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(texts.m_tStartTime, kStart);
    EXPECT_TRUE(outputs.IoNioFileOpen());
}

// The user switches the language during a run: the run's file ends, and its result line reads, in
// the language and date form its header was written in. A save command of the run afterwards too.
TEST_F(RunOutputsTest, ARunsFilesSpeakTheLanguageOfItsStart) {
    record.m_s.bDateTime = 1;
    record.m_s.sAutoStorageMW.iSelected = 2;
    record.m_s.sAutoStorageIONIO.iSelected = 2;
    host.conditions[0] = {true, 1.25, 2, "Nm", true};
    host.language = 2000;  // French at the start
    host.header.languageOffset = 2000;
    texts.m_tStopTime = kStart + 61;
    ASSERT_TRUE(outputs.OpenStorageTargets(0));
    const std::string valuesName = names.m_strAutoNameMW + ".csv";
    const std::string ioNioName = names.m_strAutoNameIONIO + ".csv";
    host.language = 1000;  // English by the end
    outputs.WriteMeasuredValuesCsv(snapshot, Run({{0.001, 1.0}}));
    const std::string values = ReadFile(valuesName);
    const std::string results = ReadFile(ioNioName);
    for (const std::string& file : {values, results}) {
        // The French forms: day first with dots, the time with dots and "h".
        EXPECT_NE(file.find("05.03.2024"), std::string::npos) << file;
        EXPECT_EQ(file.find("03/05/2024"), std::string::npos) << file;
        EXPECT_EQ(file.find(" PM"), std::string::npos) << file;
        EXPECT_NE(file.find("14.08.10  h"), std::string::npos) << file;
    }
    // The end block's label is the French one, not the English "Stop (Date Time Duration)".
    EXPECT_EQ(values.find("Stop (Date Time Duration)"), std::string::npos) << values;

    // A save command of the same run, now in English, still speaks French throughout.
    std::filesystem::create_directories(folder);
    const std::string saved = (folder / "saved.csv").string();
    ASSERT_TRUE(outputs.OpenStorageTargets(1, saved));
    outputs.WriteMeasuredValuesCsv(snapshot, Run({{0.001, 1.0}}));
    const std::string file = ReadFile(saved);
    EXPECT_EQ(file.find("03/05/2024"), std::string::npos) << file;
    EXPECT_EQ(file.find("Maximum Value"), std::string::npos) << file;
    EXPECT_NE(file.find("05.03.2024"), std::string::npos) << file;
}

// An automatic file removed during a run: by its name, with its folder, or with another file put at
// the results file's name meanwhile; in a file of all runs or in one of its own; in a trigger series
// too, whose next run would free the record. The run goes once more into a new file at each name, as
// the next run would make it: its values whole, its IO/NIO result with a results file's header (also
// in a series, whose later runs add no header to the file of all runs) after anything that stands
// there, and one message says so for each. Where the folder cannot be made again, the values are
// left to be saved by hand, and the message says how.
TEST_F(RunOutputsTest, AFileRemovedDuringARunIsStoredAgainUnderItsName) {
    host.conditions[0] = {true, 1.25, 2, "Nm", true};
    texts.m_tStopTime = kStart;
    enum class Loss { None, Files, Folder, AnotherFileInItsPlace, FolderTakenByAFile };
    const struct {
        const char* name;
        int mode;  // 1 all runs into one file, 2 a file per run
        Loss loss;
        bool series;
        std::string before;  // what stands at the IO/NIO file's name when the run ends
    } cases[] = {
        {"all runs, nothing removed", 1, Loss::None, false, ""},
        {"all runs, the files removed", 1, Loss::Files, false, ""},
        {"all runs, the folder removed", 1, Loss::Folder, false, ""},
        {"all runs, another file in its place", 1, Loss::AnotherFileInItsPlace, false,
         "another program's\r\n"},
        {"all runs, the files removed in a series", 1, Loss::Files, true, ""},
        {"a file per run, nothing removed", 2, Loss::None, false, ""},
        {"a file per run, the folder removed", 2, Loss::Folder, false, ""},
        {"a file per run, the folder removed in a series", 2, Loss::Folder, true, ""},
        {"all runs, the folder cannot be made again", 1, Loss::FolderTakenByAFile, false, ""},
    };
    std::map<int, std::pair<std::string, std::string>> whole;  // per mode: the files of a run kept whole
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        record.m_s.sAutoStorageMW.iSelected = c.mode;
        record.m_s.sAutoStorageIONIO.iSelected = c.mode;
        host.header.seriesStart = !c.series;
        std::filesystem::remove_all(folder);
        host.messages.clear();
        ASSERT_TRUE(outputs.OpenStorageTargets(0));
        ASSERT_TRUE(outputs.ValuesFileOpen());
        ASSERT_TRUE(outputs.IoNioFileOpen());
        const std::string values = (c.mode == 1 ? names.m_strFixedNameMW : names.m_strAutoNameMW) + ".csv";
        const std::string results =
            (c.mode == 1 ? names.m_strFixedNameIONIO : names.m_strAutoNameIONIO) + ".csv";
        if (c.loss == Loss::Folder || c.loss == Loss::FolderTakenByAFile) {
            std::filesystem::remove_all(folder);
            if (c.loss == Loss::FolderTakenByAFile) std::ofstream(folder) << "a file, not a folder";
        } else if (c.loss != Loss::None) {
            std::filesystem::remove(values);
            std::filesystem::remove(results);
        }
        if (!c.before.empty()) std::ofstream(results, std::ios::binary) << c.before;
        outputs.WriteMeasuredValuesCsv(snapshot, Run({{0.0, 1.0}, {0.001, 2.0}}));
        EXPECT_FALSE(outputs.ValuesFileOpen());
        EXPECT_FALSE(outputs.IoNioFileOpen());
        EXPECT_TRUE(outputs.m_bOutputsClosed);
        if (c.loss == Loss::None) {
            EXPECT_TRUE(host.messages.empty());
            whole[c.mode] = {ReadFile(values), ReadFile(results)};
            EXPECT_NE(whole[c.mode].first.find("0,1.0 Nm,\r\n1,2.0 Nm,\r\n"), std::string::npos);
            continue;
        }
        if (c.loss == Loss::FolderTakenByAFile) {
            ASSERT_EQ(host.messages.size(), 3u);
            EXPECT_NE(host.messages[0].find("creation of folder '" + folder.string() + "' failed"),
                      std::string::npos)
                << host.messages[0];
            EXPECT_EQ(host.messages[1], "The file '" + values +
                                            "' was removed while the measurement was being written to it: "
                                            "the measurement was not stored. Please save it with 'Save "
                                            "Measvalue' in the 'File' menu (Ctrl+M).");
            EXPECT_EQ(host.messages[2], host.messages[0]);
            std::filesystem::remove(folder);
            continue;
        }
        // The result's message comes first: the values are written anew after it.
        ASSERT_EQ(host.messages.size(), 2u);
        EXPECT_EQ(host.messages[1], "The file '" + values +
                                        "' was removed while the measurement was being written to it: the "
                                        "measurement was stored under that name again.");
        EXPECT_EQ(host.messages[0], "The file '" + results +
                                        "' was removed while the measurement was being written to it: the "
                                        "IO/NIO result of the measurement was stored under that name again.");
        EXPECT_EQ(ReadFile(values), whole.at(c.mode).first);
        EXPECT_EQ(ReadFile(results), c.before + whole.at(c.mode).second);
    }
}

// What became of a file's name belongs to that file alone: after a run whose file of all runs was
// moved away, a run into a file of its own whose write fails says that it could not be written, not
// that it was moved.
TEST_F(RunOutputsTest, ALostNameIsSaidOfTheFileThatLostItOnly) {
    record.m_s.sAutoStorageMW.iSelected = 1;
    ASSERT_TRUE(outputs.OpenStorageTargets(0));
    const std::string values = names.m_strFixedNameMW + ".csv";
    std::filesystem::rename(values, folder / "archived.csv");
    outputs.WriteMeasuredValuesCsv(snapshot, Run({{0.0, 1.0}}));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find("was moved or renamed"), std::string::npos) << host.messages[0];

    host.messages.clear();
    record.m_s.sAutoStorageMW.iSelected = 2;
    ASSERT_TRUE(outputs.OpenStorageTargets(0));
    outputs.ValuesTarget().File().InjectWriteFailure(0, EIO);
    outputs.WriteMeasuredValuesCsv(snapshot, Run({{0.0, 1.0}}));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find("could not be written"), std::string::npos) << host.messages[0];
    EXPECT_NE(host.messages[0].find("Input/output error"), std::string::npos) << host.messages[0];
}
