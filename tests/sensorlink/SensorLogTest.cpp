// The per-sensor log: entry format, file rules and the switch.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../support/TestSupport.h"
#include "ProtocolTestHelpers.h"
#include "platform/DialogService.h"
#include "platform/Folders.h"
#include "platform/Profile.h"
#include "sensorlink/SensorLog.h"
#include "sensorlink/Talvik_Send.h"
#include "tests/support/FifoWatchdog.h"
#include "tests/support/FileText.h"

namespace fs = std::filesystem;
using prototest::Bytes;
using prototest::Hex;

namespace {

constexpr std::time_t kNow = 1709647387;  // 5 March 2024, 14:03:07 UTC
constexpr const char* kHeader =
    "TRQ-K Version: 1.06  05.03.2024  14:03:07  Uhr   Stator Serien Nr.: 123456   \"Sensor Verbunden\"\n"
    "---------------------------------------------------------------------\n";
constexpr const char* kStartBanner =
    "#############################################################################\n\n"
    "\t*****************************\n\t* Anwendung wurde gestartet *\n\t*****************************\n\n";
constexpr const char* kEndBanner =
    "\n\t*****************************\n\t* Anwendung wurde beendet   *\n\t*****************************\n\n";
constexpr const char* kSystemInfo =
    "------------------------\n\t\tSystem Informationen\n\tLinux test machine\n";

using testsupport::ReadFile;

SENSORRECORD Sensor(std::uint32_t serial) {
    SENSORRECORD s;
    s.sStatorHeader.nSerialNumber = serial;
    return s;
}

class SensorLogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        log.SetSwitch(CSensorLog::LOG_ON);
        log.SetSystemInformation(kSystemInfo);
        log.SetClock([] { return kNow; });
    }
    bool Write(std::uint32_t serial, std::optional<std::string> title = std::nullopt,
               std::optional<std::string> body = std::string("body\n")) {
        return log.WriteSensorLog(Sensor(serial), proto, title, body, SensorLogPanes{});
    }
    CSensorLog log;
    CTalvik_Send proto;
};

// The stator header answer of a sensor with serial number 123456, index 2 of 3.
std::string StatorHeaderFrame() {
    return Bytes({0x02, 0x44, 0xFF, 0x01, 0x21, 0x00, 0x10, 0x00, 0x0B, 0xB8, 0x00, 0x01, 0xE2, 0x40,
                  0x02, 0x03, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                  0,    0,    0,    0,    0,    0,    0x01, 0xFB, 0x2D, 0xFA, 0x83, 0x71});
}

TEST_F(SensorLogFixture, BlockDumpPutsEachByteUnderItsRulerCell) {
    StatorHeaderContent header;
    ASSERT_EQ(proto.TalSend_ReadBlockGetContentStatorHeader(StatorHeaderFrame(), header), 0);
    ASSERT_EQ(header.nSerialNumber, 123456u);

    const std::string dump =
        CSensorLog::BlockDump(proto, SensorLogPanes{.bCheckChannelA = true, .bDisplayBVisible = true});
    std::string expected = "Byte-Index                                        ";
    for (int i = 0; i < 4; ++i) expected += " 0| 1| 2| 3| 4| 5| 6| 7| 8| 9|";
    expected += "\n";
    expected +=
        "READ  CHECK 0       Stator Header                 "
        " 2|44|ff| 1|21| 0|10| 0| b|b8| 0| 1|e2|40| 2| 3| 0| 0| 0| 0| 0| 0| 0| 0| 0| 0| 0| 0| 0| 0| 0| 0| 0| "
        "0|"
        " 1|fb|2d|fa|83|71|\n";
    expected += "WRITE CHECK -3      Stator Header                 leer\n";
    const char* names[] = {"Stator Hardware", "Stator Operation",    "Stator SoftwareConfig",
                           "Rotor  Header",   "Rotor  FactoryCalib", "Rotor  UserCalib",
                           "Rotor  Operation"};
    for (const char* name : names) {
        std::string padded = std::string(name) + std::string(30 - std::string(name).size(), ' ');
        expected += "READ  CHECK -2      " + padded + "leer\n";
        expected += "WRITE CHECK -3      " + padded + "leer\n";
    }
    expected += "   Checkbox:\n---------\n\t\tKanal A: X\n\t\tKanal B:  \n";
    expected += "Messanzeige:\n---------\n\t\tKanal A:  \n\t\tKanal B: X\n";
    EXPECT_EQ(dump, expected);
}

TEST_F(SensorLogFixture, HeaderCarriesGermanDateAndTimeAndTheTitle) {
    EXPECT_EQ(CSensorLog::HeaderLine(123456, "Sensor Verbunden", kNow), kHeader);
    EXPECT_EQ(
        CSensorLog::HeaderLine(7, "Sensor getrennt", kNow),
        "TRQ-K Version: 1.06  05.03.2024  14:03:07  Uhr   Stator Serien Nr.: 7   \"Sensor getrennt\"\n" +
            std::string(69, '-') + "\n");
}

// First entry of the process into a new file, then a second one: system information and start
// banner only at the top, "\n\n" between entries.
TEST_F(SensorLogFixture, NewFileThenSecondEntry) {
    ASSERT_TRUE(Write(123456, std::nullopt, std::nullopt));
    const fs::path file = plat::AppDataDir() / "Sensors" / "123456.txt";
    const std::string first =
        std::string(kSystemInfo) + kStartBanner + kHeader + CSensorLog::BlockDump(proto, {});
    EXPECT_EQ(ReadFile(file), first);

    ASSERT_TRUE(Write(123456, std::string("Sensor getrennt"), std::string("text\n")));
    EXPECT_EQ(ReadFile(file),
              first + "\n\n" + CSensorLog::HeaderLine(123456, "Sensor getrennt", kNow) + "text\n");
}

// A program of another version adds the system information once, to the first existing file it
// writes to; later entries follow without a separator.
TEST_F(SensorLogFixture, ChangedVersionAddsSystemInformationOncePerProcess) {
    const fs::path dir = plat::AppDataDir() / "Sensors";
    fs::create_directories(dir);
    std::ofstream(dir / "11.txt") << "old\n";
    std::ofstream(dir / "12.txt") << "old\n";
    log.SetVersionUnchanged(false);
    ASSERT_TRUE(Write(11));
    ASSERT_TRUE(Write(12));
    ASSERT_TRUE(Write(11));
    EXPECT_EQ(ReadFile(dir / "11.txt"), std::string("old\n\n\n") + kSystemInfo + kStartBanner +
                                            CSensorLog::HeaderLine(11, "Sensor Verbunden", kNow) + "body\n" +
                                            CSensorLog::HeaderLine(11, "Sensor Verbunden", kNow) + "body\n");
    EXPECT_EQ(ReadFile(dir / "12.txt"),
              "old\n" + CSensorLog::HeaderLine(12, "Sensor Verbunden", kNow) + "body\n");
}

// Closing with two sensors: both get an entry, the end banner stands only in the first.
TEST_F(SensorLogFixture, ClosingWithTwoSensors) {
    ASSERT_TRUE(Write(21));
    ASSERT_TRUE(Write(22));
    log.SetEndBannerPending();
    ASSERT_TRUE(Write(21, std::string("OnCloseApp()"), std::nullopt));
    ASSERT_TRUE(Write(22, std::string("OnCloseApp()"), std::nullopt));
    const fs::path dir = plat::AppDataDir() / "Sensors";
    const std::string dump = CSensorLog::BlockDump(proto, {});
    const std::string a = ReadFile(dir / "21.txt");
    const std::string b = ReadFile(dir / "22.txt");
    EXPECT_TRUE(a.ends_with(std::string("\n\n") + kEndBanner +
                            CSensorLog::HeaderLine(21, "OnCloseApp()", kNow) + dump));
    EXPECT_TRUE(b.ends_with("body\n\n\n" + CSensorLog::HeaderLine(22, "OnCloseApp()", kNow) + dump));
    EXPECT_EQ(a.find(kEndBanner), a.rfind(kEndBanner));
    EXPECT_EQ(b.find(kEndBanner), std::string::npos);
    // The start banner belongs to the first entry of the process only.
    EXPECT_EQ(a.find(kStartBanner), std::string(kSystemInfo).size());
    EXPECT_EQ(b.find(kStartBanner), std::string::npos);
}

// A file past 1 MiB is started anew; one of exactly 1 MiB is appended to.
TEST_F(SensorLogFixture, FileLargerThanOneMebibyteStartsAnew) {
    const fs::path dir = plat::AppDataDir() / "Sensors";
    fs::create_directories(dir);
    std::ofstream(dir / "31.txt") << std::string(CSensorLog::MAX_FILE_SIZE + 1, 'x');
    std::ofstream(dir / "32.txt") << std::string(CSensorLog::MAX_FILE_SIZE, 'x');
    ASSERT_TRUE(Write(31));
    ASSERT_TRUE(Write(32));
    EXPECT_EQ(ReadFile(dir / "31.txt"), std::string(kSystemInfo) + kStartBanner +
                                            CSensorLog::HeaderLine(31, "Sensor Verbunden", kNow) + "body\n");
    EXPECT_EQ(
        fs::file_size(dir / "32.txt"),
        CSensorLog::MAX_FILE_SIZE + 2 + CSensorLog::HeaderLine(32, "Sensor Verbunden", kNow).size() + 5);
}

// A record without serial number (the detached sensor's, already cleared) writes into the file of
// the last sensor seen, and before any into the file of serial number 1.
TEST_F(SensorLogFixture, SensorWithoutSerialNumberWritesIntoTheLastSensorsFile) {
    const fs::path dir = plat::AppDataDir() / "Sensors";
    ASSERT_TRUE(Write(0, std::string("Sensor getrennt"), std::string("first\n")));
    EXPECT_NE(ReadFile(dir / "1.txt").find("Stator Serien Nr.: 1   \"Sensor getrennt\"\n"),
              std::string::npos);
    ASSERT_TRUE(Write(41));
    ASSERT_TRUE(Write(0, std::string("3 Zeichen in Empfangskette"), std::string("ZM steht auf: \t...\n")));
    EXPECT_NE(ReadFile(dir / "41.txt").find("Stator Serien Nr.: 41   \"3 Zeichen in Empfangskette\"\n"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "0.txt"));
}

TEST_F(SensorLogFixture, LogOffWritesNothing) {
    log.SetSwitch(CSensorLog::LOG_OFF);
    EXPECT_FALSE(Write(51));
    EXPECT_FALSE(fs::exists(plat::AppDataDir() / "Sensors"));
    log.SetSwitch(5);  // any value but 0 is off
    EXPECT_FALSE(Write(51));
}

// A log that cannot be written costs the caller nothing: no exception, no message, no file.
TEST_F(SensorLogFixture, UnwritableFolderOnlyShowsInTheResult) {
    fs::create_directories(plat::AppDataDir());
    std::ofstream(plat::AppDataDir() / "Sensors") << "a file where the folder belongs";
    EXPECT_FALSE(Write(61));
    fs::remove(plat::AppDataDir() / "Sensors");
    fs::create_directories(plat::AppDataDir() / "Sensors" / "62.txt");  // a folder where the file belongs
    EXPECT_FALSE(Write(62));
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty());
    // The banners were not spent on the failed entries.
    ASSERT_TRUE(Write(63));
    EXPECT_NE(ReadFile(plat::AppDataDir() / "Sensors" / "63.txt").find(kStartBanner), std::string::npos);
}

// A log file is appended to only when it is a regular file of its own: a FIFO in its place would
// hold the program at the first entry until some other program read it, and a symbolic link could
// lead anywhere. Such a file is left as it is, and the other sensors' logs go on.
TEST_F(SensorLogFixture, AFifoOrALinkInALogFilesPlaceIsLeftAlone) {
    const fs::path dir = plat::AppDataDir() / "Sensors";
    fs::create_directories(dir);
    const fs::path elsewhere = testsupport::TestHome() / "elsewhere.txt";
    std::ofstream(elsewhere) << "not a log\n";
    ASSERT_TRUE(testsupport::CFifoWatchdog::Make(dir / "71.txt"));
    testsupport::CFifoWatchdog watchdog(dir / "71.txt");
    fs::create_symlink(elsewhere, dir / "72.txt");
    fs::create_symlink(dir / "71.txt", dir / "73.txt");
    for (const std::uint32_t serial : {71u, 72u, 73u, 71u}) EXPECT_FALSE(Write(serial)) << serial;
    EXPECT_FALSE(watchdog.Disarm()) << "the log waited on the FIFO";
    EXPECT_TRUE(fs::is_fifo(dir / "71.txt"));
    EXPECT_TRUE(fs::is_symlink(dir / "72.txt"));
    EXPECT_EQ(ReadFile(elsewhere), "not a log\n");
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty());
    ASSERT_TRUE(Write(74));
    EXPECT_EQ(ReadFile(dir / "74.txt"), std::string(kSystemInfo) + kStartBanner +
                                            CSensorLog::HeaderLine(74, "Sensor Verbunden", kNow) + "body\n");
}

TEST(SensorLogSwitch, StoredValueAndShortcut) {
    CProfile profile(testsupport::TestHome() / "settings.ini");
    CSensorLog log;
    log.LoadSwitch(profile);
    EXPECT_FALSE(log.IsOn());  // off unless stored otherwise
    EXPECT_EQ(log.ToggleSwitch(), "Log active");
    EXPECT_EQ(log.ToggleSwitch(), "Log inactive");
    EXPECT_EQ(log.GetSwitch(), CSensorLog::LOG_OFF);

    profile.WriteInt("Language", "WriteLogFile", 0);
    log.LoadSwitch(profile);
    EXPECT_TRUE(log.IsOn());
    EXPECT_EQ(log.ToggleSwitch(), "Log inactive");
    EXPECT_EQ(log.ToggleSwitch(), "Log active");

    profile.WriteInt("Language", "WriteLogFile", 7);
    log.LoadSwitch(profile);
    EXPECT_FALSE(log.IsOn());
    EXPECT_EQ(log.ToggleSwitch(), "Log active");
}

}  // namespace
