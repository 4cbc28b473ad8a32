// The whole program with damaged or special files where it keeps its settings, its device map, its
// port names and its sensor logs: nothing of that holds the start or the window, everything that
// reads is kept, and what cannot be read is said once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "measurement/DlgDocumentation.h"
#include "platform/DeviceMap.h"
#include "platform/DialogService.h"
#include "platform/Folders.h"
#include "platform/Profile.h"
#include "program/ProgramDocumentationPane.h"
#include "program/ProgramRun.h"
#include "program/ProgramSettingsPane.h"
#include "program/ProgramSetup.h"
#include "sensorlink/SensorLog.h"
#include "tests/program/ProgramFixture.h"
#include "tests/support/FifoWatchdog.h"
#include "tests/support/FileText.h"
#include "tests/support/NoReadOverride.h"
#include "tests/support/SpecialFiles.h"

namespace {

namespace fs = std::filesystem;
using programtest::kLongWaitMs;
using testsupport::PumpUntil;

fs::path SettingsFile() {
    return plat::AppConfigDir() / "TRQ-K.ini";
}

// Writes the settings file as a user or another tool left it, for the next start to read.
void LeaveSettings(const std::string& text) {
    fs::create_directories(plat::AppConfigDir());
    std::ofstream(SettingsFile(), std::ios::binary | std::ios::trunc) << text;
    plat::ResetAppProfile();
}

constexpr const char* kStoredVersion =
    "[Version]\nVersion=sz:1.06\n[Language]\nLanguage=dword:1000\n[DespiteReset]\nApplicationVersion=sz:1."
    "06\n";

// Closes the program as the user does and waits until it is gone.
void CloseProgram(programtest::ProgramRun& program) {
    ::PostMessage(program.Frame().GetSafeHwnd(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return !program.Frame().IsFrameCreated(); }, kLongWaitMs));
}

// Something other than a regular file where the program keeps its settings or its device map (a
// FIFO, a folder, a socket, a device), or at the end of a link there, does not hold the start (the
// program would wait for a writer that never comes at a FIFO), is named once at the start, and is
// never written over: the settings are not saved while it stands there, which the start said, and
// the close says nothing more.
TEST(DamagedFilesE2E, ASettingsFileOrDeviceMapThatIsNoRegularFileIsNamedOnceAndNeverWritten) {
    const fs::path nodes = testsupport::TestHome() / "nodes";
    struct Case {
        std::string what;
        fs::path path;
        std::string kind;   // "FIFO", "folder", or a link to a node of that kind
        fs::path linkedTo;  // the node a link at the path leads to
        std::string named;  // what the start's box says
    };
    const std::string settingsSaid =
        "The settings file " + SettingsFile().string() +
        " is not a regular file (a folder or a FIFO, for instance) and was not read; the "
        "settings are not saved in it.";
    const std::string mapSaid = "The device map " + plat::DeviceMapFile().string() +
                                " could not be read; the ports listed in it are not searched.";
    std::vector<Case> cases = {
        {"a FIFO for the settings file", SettingsFile(), "FIFO", {}, settingsSaid},
        {"a folder for the settings file", SettingsFile(), "folder", {}, settingsSaid},
        {"a FIFO for the device map", plat::DeviceMapFile(), "FIFO", {}, mapSaid},
    };
    fs::remove_all(nodes);
    fs::create_directories(nodes);
    for (const testsupport::SpecialFile& node : testsupport::MakeSpecialFiles(nodes)) {
        cases.push_back({"the settings file a link to a " + node.kind, SettingsFile(), node.kind, node.path,
                         settingsSaid});
        cases.push_back({"the device map a link to a " + node.kind, plat::DeviceMapFile(), node.kind,
                         node.path, mapSaid});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(plat::AppConfigDir());
        fs::create_directories(plat::AppConfigDir());
        if (!c.linkedTo.empty()) {
            fs::create_symlink(c.linkedTo, c.path);
        } else if (c.kind == "folder") {
            fs::create_directories(c.path);
            std::ofstream(c.path / "notes.txt") << "kept\n";
        } else {
            ASSERT_TRUE(testsupport::CFifoWatchdog::Make(c.path));
        }
        std::optional<testsupport::CFifoWatchdog> watchdog;
        if (c.kind == "FIFO") watchdog.emplace(c.path);
        plat::ResetAppProfile();
        testsupport::ScriptedDialogs().Clear();
        sensorsim::CSensorSim sim;  // no sensor
        ASSERT_TRUE(sim.Start());
        {
            programtest::ProgramRun program;
            ASSERT_TRUE(program.Start());
            ASSERT_TRUE(
                PumpUntil([&] { return !testsupport::ScriptedDialogs().ShownTexts().empty(); }, kLongWaitMs));
            const std::vector<std::string> said = testsupport::ScriptedDialogs().ShownTexts();
            ASSERT_EQ(said.size(), 1u) << said.back();
            EXPECT_NE(said[0].find("could not be read completely"), std::string::npos) << said[0];
            EXPECT_NE(said[0].find(c.named), std::string::npos) << said[0];
            ASSERT_NO_FATAL_FAILURE(CloseProgram(program));
            program.Exit();
        }
        const std::vector<std::string> said = testsupport::ScriptedDialogs().ShownTexts();
        EXPECT_EQ(said.size(), 1u) << "the close said more: " << said.back();
        if (watchdog) {
            EXPECT_FALSE(watchdog->Disarm()) << "the program waited on the FIFO";
        }
        if (!c.linkedTo.empty()) {
            EXPECT_TRUE(fs::is_symlink(c.path));
            EXPECT_TRUE((testsupport::SpecialFile{c.kind, c.linkedTo}.Intact()));
        } else if (c.kind == "folder") {
            EXPECT_TRUE(fs::is_directory(c.path));
            EXPECT_EQ(testsupport::ReadFile(c.path / "notes.txt"), "kept\n");
        } else {
            EXPECT_TRUE(fs::is_fifo(fs::symlink_status(c.path)));
        }
    }
}

// A device map this user may not read holds the ports of the sensors the program is to search: the
// start's box names it at once (rather than a search that ends finding nothing), and it is left as
// it is.
TEST(DamagedFilesE2E, ADeviceMapThatCannotBeReadIsNamedAtTheStart) {
    LeaveSettings(kStoredVersion);
    sensorsim::CSensorSim sim;
    sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    ASSERT_TRUE(sim.Start());
    const std::string map = testsupport::ReadFile(plat::DeviceMapFile());
    ASSERT_NE(map.find(sim.Port(0).SlavePath()), std::string::npos) << map;
    testsupport::CNoReadOverride::DenyReading(plat::DeviceMapFile());
    testsupport::ScriptedDialogs().Clear();
    {
        const testsupport::CNoReadOverride noOverride;
        ASSERT_FALSE(std::ifstream(plat::DeviceMapFile()).is_open()) << "the map reads all the same";
        programtest::ProgramRun program;
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(
            PumpUntil([&] { return !testsupport::ScriptedDialogs().ShownTexts().empty(); }, kLongWaitMs));
        const std::vector<std::string> said = testsupport::ScriptedDialogs().ShownTexts();
        ASSERT_EQ(said.size(), 1u) << said.back();
        EXPECT_NE(said[0].find("The device map " + plat::DeviceMapFile().string() +
                               " could not be read; the ports listed in it are not searched."),
                  std::string::npos)
            << said[0];
        ASSERT_NO_FATAL_FAILURE(CloseProgram(program));
        program.Exit();
    }
    fs::permissions(plat::DeviceMapFile(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(testsupport::ReadFile(plat::DeviceMapFile()), map);
}

// A settings file that is there but cannot be read (no permission to read it) holds settings the
// program cannot see: it is moved aside before the start writes over it, the start's one box names
// it and says where it is kept, and the close saves a new settings file without a further word. The
// file kept holds every setting the user had.
TEST(DamagedFilesE2E, ASettingsFileThatCannotBeReadIsKeptBesideAndNamed) {
    const std::string text = std::string(kStoredVersion) + "Headline=sz:Gearbox 7, end of line\n";
    LeaveSettings(text);
    testsupport::CNoReadOverride::DenyReading(SettingsFile());
    testsupport::ScriptedDialogs().Clear();
    sensorsim::CSensorSim sim;  // no sensor
    ASSERT_TRUE(sim.Start());
    fs::path kept;
    {
        programtest::ProgramRun program;
        {
            const testsupport::CNoReadOverride noOverride;
            ASSERT_FALSE(std::ifstream(SettingsFile()).is_open()) << "the file reads all the same";
            ASSERT_TRUE(program.Start());
        }
        kept = plat::AppProfile().DamagedCopy();
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(kept.parent_path(), SettingsFile().parent_path());
        ASSERT_TRUE(
            PumpUntil([&] { return !testsupport::ScriptedDialogs().ShownTexts().empty(); }, kLongWaitMs));
        const std::vector<std::string> said = testsupport::ScriptedDialogs().ShownTexts();
        ASSERT_EQ(said.size(), 1u) << said.back();
        EXPECT_NE(said[0].find("could not be read completely"), std::string::npos) << said[0];
        EXPECT_NE(said[0].find("The settings file " + SettingsFile().string() +
                               " could not be read.\nThe file as it was is kept at " + kept.string() + "."),
                  std::string::npos)
            << said[0];
        ASSERT_NO_FATAL_FAILURE(CloseProgram(program));
        program.Exit();
    }
    EXPECT_EQ(testsupport::ScriptedDialogs().ShownTexts().size(), 1u) << "the close saved";
    plat::ResetAppProfile();
    EXPECT_FALSE(plat::AppProfile().WasDamaged());
    EXPECT_EQ(plat::AppProfile().GetString("Version", "Version", ""), "1.06");
    fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(testsupport::ReadFile(kept), text);
}

// A settings file that is a symbolic link to a file elsewhere (as dotfile managers keep them): read
// through, and saved through, into the file the link names; the link stays a link.
TEST(DamagedFilesE2E, ASettingsFileThatIsALinkIsSavedThroughIt) {
    const fs::path elsewhere = testsupport::TestHome() / "dotfiles" / "trqk.ini";
    fs::remove_all(plat::AppConfigDir());
    fs::create_directories(plat::AppConfigDir());
    fs::create_directories(elsewhere.parent_path());
    std::ofstream(elsewhere) << kStoredVersion << "Headline=sz:Gearbox 7\n";
    fs::create_symlink(elsewhere, SettingsFile());
    plat::ResetAppProfile();
    testsupport::ScriptedDialogs().Clear();
    sensorsim::CSensorSim sim;  // no sensor
    ASSERT_TRUE(sim.Start());
    {
        programtest::ProgramRun program;
        ASSERT_TRUE(program.Start());
        EXPECT_EQ(program.Frame().GetLanguageOffset(), 1000);
        ASSERT_NO_FATAL_FAILURE(CloseProgram(program));
        program.Exit();
    }
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownTexts().empty())
        << testsupport::ScriptedDialogs().ShownTexts().front();
    EXPECT_TRUE(fs::is_symlink(SettingsFile()));
    EXPECT_EQ(fs::read_symlink(SettingsFile()), elsewhere);
    const std::string saved = testsupport::ReadFile(elsewhere);
    EXPECT_NE(saved.find("Headline=sz:Gearbox 7"), std::string::npos) << saved;
    EXPECT_NE(saved.find("[AllViewState"), std::string::npos) << "the close saved into it: " << saved;
}

// A settings file that can be neither read whole nor kept beside it (a link to a file with a line
// that does not read, in a folder this user may not write; a loop of links): the start's one box
// says that it could not be kept and that the settings are not saved in it, the close says nothing
// more, and the file and the links stay as they were.
TEST(DamagedFilesE2E, ASettingsFileThatCanBeNeitherReadWholeNorKeptIsNamedOnceAndNeverWritten) {
    const fs::path store = testsupport::TestHome() / "store";
    const std::string text = std::string(kStoredVersion) + "no value\n";
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* why;
    };
    const Case cases[] = {
        {"a line that does not read, in a closed folder",
         [&] {
             std::ofstream(store / "x.ini") << text;
             fs::create_symlink(store / "x.ini", SettingsFile());
             fs::permissions(store, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
         },
         "Permission denied"},
        {"a loop of links",
         [&] {
             fs::create_symlink(store / "a.ini", SettingsFile());
             fs::create_symlink(SettingsFile(), store / "a.ini");
         },
         "Too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (fs::exists(store)) fs::permissions(store, fs::perms::owner_all);
        fs::remove_all(store);
        fs::remove_all(plat::AppConfigDir());
        fs::create_directories(store);
        fs::create_directories(plat::AppConfigDir());
        c.make();
        plat::ResetAppProfile();
        testsupport::ScriptedDialogs().Clear();
        sensorsim::CSensorSim sim;  // no sensor
        ASSERT_TRUE(sim.Start());
        {
            // Saves too are made as a user who may not write there.
            const testsupport::CNoReadOverride noOverride;
            programtest::ProgramRun program;
            ASSERT_TRUE(program.Start());
            ASSERT_TRUE(
                PumpUntil([&] { return !testsupport::ScriptedDialogs().ShownTexts().empty(); }, kLongWaitMs));
            ASSERT_NO_FATAL_FAILURE(CloseProgram(program));
            program.Exit();
        }
        fs::permissions(store, fs::perms::owner_all);
        const std::vector<std::string> said = testsupport::ScriptedDialogs().ShownTexts();
        ASSERT_EQ(said.size(), 1u) << "the close said more: " << said.back();
        EXPECT_NE(said[0].find("The file as it was could not be kept beside it (" + std::string(c.why) +
                               "); the settings are not saved in it."),
                  std::string::npos)
            << said[0];
        EXPECT_TRUE(fs::is_symlink(SettingsFile()));
        EXPECT_TRUE(testsupport::KeptBeside(SettingsFile()).empty());
        if (fs::is_symlink(store / "a.ini")) {
            EXPECT_EQ(fs::read_symlink(store / "a.ini"), SettingsFile());
        } else {
            EXPECT_EQ(testsupport::ReadFile(store / "x.ini"), text) << "not written";
            EXPECT_TRUE(testsupport::KeptBeside(store / "x.ini").empty());
        }
    }
}

// A settings file of random bytes has thousands of lines that do not read: the start's one box names
// a few of them and how many more, and fits the screen; the file as it was is kept beside it.
TEST(DamagedFilesE2E, ASettingsFileOfRandomBytesIsNamedInABoxThatFitsTheScreen) {
    fs::remove_all(plat::AppConfigDir());
    fs::create_directories(plat::AppConfigDir());
    const std::string noise = testsupport::RandomBytes(1 << 20, 4711);
    LeaveSettings(noise);
    testsupport::ScriptedDialogs().Clear();
    sensorsim::CSensorSim sim;  // no sensor
    ASSERT_TRUE(sim.Start());
    programtest::ProgramRun program;
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(PumpUntil([&] { return !testsupport::ScriptedDialogs().ShownTexts().empty(); }, kLongWaitMs));
    const std::vector<std::string> said = testsupport::ScriptedDialogs().ShownTexts();
    ASSERT_EQ(said.size(), 1u);
    const std::size_t skipped = plat::AppProfile().SkippedLines().size();
    ASSERT_GT(skipped, 1000u);
    EXPECT_NE(said[0].find(" and " + std::to_string(skipped - 10) + " more."), std::string::npos) << said[0];
    EXPECT_LT(said[0].size(), 1000u) << said[0];
    EXPECT_LT(std::count(said[0].begin(), said[0].end(), '\n'), 12) << said[0];
    const fs::path kept = plat::AppProfile().DamagedCopy();
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(testsupport::ReadFile(kept), noise);
    program.Exit();
}

// The port names file that cannot be read (no right to read it) when the program names its ports:
// it is moved aside whole before a new one is written, and the user's names are all in it.
TEST(DamagedFilesE2E, APortNamesFileThatCannotBeReadIsKeptBeside) {
    LeaveSettings(kStoredVersion);
    sensorsim::CSensorSim sim;
    sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    ASSERT_TRUE(sim.Start());
    // The user's names beside the one the simulator's port declared.
    const std::string names = testsupport::ReadFile(plat::ComNamesFile()) + "usb-A\t3\nusb-B\t7\n";
    std::ofstream(plat::ComNamesFile(), std::ios::binary | std::ios::trunc) << names;
    testsupport::CNoReadOverride::DenyReading(plat::ComNamesFile());
    testsupport::ScriptedDialogs().Clear();
    programtest::ProgramRun program;
    {
        const testsupport::CNoReadOverride noOverride;
        ASSERT_FALSE(std::ifstream(plat::ComNamesFile()).is_open()) << "the file reads all the same";
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(PumpUntil([&] { return program.Connected(); }, kLongWaitMs)) << program.Describe();
    }
    const std::vector<fs::path> kept = testsupport::KeptBeside(plat::ComNamesFile());
    ASSERT_EQ(kept.size(), 1u);
    fs::permissions(kept[0], fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(testsupport::ReadFile(kept[0]), names);
    const std::string now = testsupport::ReadFile(plat::ComNamesFile());
    EXPECT_NE(now.find(sim.Port(0).SlavePath() + "\t"), std::string::npos) << now;
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownTexts().empty())
        << testsupport::ScriptedDialogs().ShownTexts().front();
    program.Exit();
}

// With the log on, a FIFO where a sensor's log file belongs is left alone: the sensor connects and
// the window keeps running (it froze at the first log line when the log waited for a reader).
TEST(DamagedFilesE2E, ASensorLogThatIsAFifoDoesNotHoldTheWindow) {
    constexpr std::uint32_t kSerial = 424299;
    LeaveSettings(
        "[Version]\nVersion=sz:1.06\n[Language]\nLanguage=dword:1000\nWriteLogFile=dword:0\n"
        "[DespiteReset]\nApplicationVersion=sz:1.06\n");
    fs::create_directories(CSensorLog::Folder());
    const fs::path log = CSensorLog::FilePath(kSerial);
    ASSERT_TRUE(testsupport::CFifoWatchdog::Make(log));
    testsupport::CFifoWatchdog watchdog(log);
    testsupport::ScriptedDialogs().Clear();
    sensorsim::CSensorSim sim;
    sensorsim::SensorProfile profile = *sensorsim::MakeProfile("pair");
    profile.SetSerialNumber(kSerial);
    sim.AddSensor(std::move(profile), {.baud = 115200});
    ASSERT_TRUE(sim.Start());
    {
        programtest::ProgramRun program;
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(PumpUntil([&] { return program.Connected(); }, kLongWaitMs)) << program.Describe();
        EXPECT_TRUE(program.Frame().IsSensorLogOn());
        EXPECT_TRUE(program.Frame().IsWindowVisible());
        ASSERT_NO_FATAL_FAILURE(CloseProgram(program));  // the close writes the log once more
        program.Exit();
    }
    EXPECT_FALSE(watchdog.Disarm()) << "the log waited on the FIFO";
    EXPECT_TRUE(fs::is_fifo(log));
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownTexts().empty());
}

// A damaged stored record (of the wrong type, or one byte short) costs only itself: the values
// stored beside it (the documentation's headline, prefix and folder; the program run at a
// measurement's start and the IO/NIO limit) are kept, and the one box at the start names the record.
TEST(DamagedFilesE2E, ADamagedRecordKeepsTheValuesStoredBesideIt) {
    const fs::path runs = testsupport::TestHome() / "Prüfstand runs";
    const std::string beside =
        "Headline=sz:Gearbox 7, end of line\nMWPrefix=sz:GB7_\nMWTargetDirectory=sz:" + runs.string() +
        "\nPartOfMeasureStartAddProg=sz:/usr/bin/true\n"
        "IndexOfLimitedMeasurand_1=sz:0\nIOLowerLimitOfMeasurand_1=sz:12.5\n";
    struct Case {
        const char* what;
        std::string record;
        const char* named;
    };
    const Case cases[] = {
        {"documentation stored as a number", "DocumentationStruct=dword:7\n", "DocumentationStruct"},
        {"documentation one byte short", "DocumentationStruct=hex:" + std::string(2 * 59, '0') + "\n",
         "DocumentationStruct"},
        {"measurement settings stored as a number", "MeasureAdjustStruct=dword:7\n", "MeasureAdjustStruct"},
    };
    sensorsim::CSensorSim sim;
    sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    ASSERT_TRUE(sim.Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LeaveSettings(kStoredVersion + beside + c.record);
        testsupport::ScriptedDialogs().Clear();
        programtest::ProgramRun program;
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(
            PumpUntil([&] { return program.Connected() && !program.Frame().IsSetUpPending(); }, kLongWaitMs))
            << program.Describe();
        ASSERT_TRUE(
            PumpUntil([&] { return !testsupport::ScriptedDialogs().ShownTexts().empty(); }, kLongWaitMs));
        const std::vector<std::string> said = testsupport::ScriptedDialogs().ShownTexts();
        ASSERT_EQ(said.size(), 1u) << said.back();
        EXPECT_NE(said[0].find("could not be read completely"), std::string::npos) << said[0];
        EXPECT_NE(said[0].find("Stored records that could not be read: " + std::string(c.named) + "."),
                  std::string::npos)
            << said[0];

        const CDocumentationRecord& doc = program.composition.Run()->Documentation();
        const CMeasureAdjustRecord& adjust = program.composition.SettingsPane()->Settings();
        if (std::string(c.named) == "DocumentationStruct") {
            EXPECT_EQ(doc.m_strHeadline, "Gearbox 7, end of line");
            EXPECT_EQ(doc.m_strMWPrefix, "GB7_");
            EXPECT_EQ(doc.m_strMWTargetDirectory, runs.string());
            // What the user sees on the documentation pane.
            ASSERT_TRUE(PumpUntil([&] {
                program.Frame().ShowPane(CDlgDocumentation::PANE_ID);
                return program.Frame().GetCurrentPaneId() == CDlgDocumentation::PANE_ID;
            }));
            CDlgDocumentation& pane = *program.composition.DocumentationPane()->Pane();
            ASSERT_TRUE(PumpUntil([&] { return pane.IsWindowVisible() != FALSE; }));
            EXPECT_EQ(pane.GetDlgItemText(CDlgDocumentation::IDC_HEADLINE), "Gearbox 7, end of line");
            EXPECT_EQ(pane.GetDlgItemText(CDlgDocumentation::IDC_VALUES_PREFIX), "GB7_");
        } else {
            EXPECT_EQ(adjust.m_strStartAddProg, "/usr/bin/true");
            EXPECT_EQ(adjust.m_iIndexOfLimitedMeasurand[0], 0);
            EXPECT_EQ(adjust.m_strLimitText[0], "12.5");
        }
        ASSERT_NO_FATAL_FAILURE(CloseProgram(program));
        program.Exit();
        // The next save writes the record whole again, beside the values that were kept.
        plat::ResetAppProfile();
        CProfile& stored = plat::AppProfile();
        EXPECT_TRUE(stored.GetBinary("DespiteReset", c.named).has_value());
        EXPECT_EQ(stored.GetString("DespiteReset", "Headline"), "Gearbox 7, end of line");
        EXPECT_EQ(stored.GetString("DespiteReset", "MWPrefix"), "GB7_");
        EXPECT_EQ(stored.GetString("DespiteReset", "PartOfMeasureStartAddProg"), "/usr/bin/true");
        EXPECT_EQ(stored.GetString("DespiteReset", "IOLowerLimitOfMeasurand_1"), "12.5");
    }
}

// Two ports under one number in the port names file (a line given by hand the number of another
// port): the later one gets a number of its own, so both are listed, each with its own sensor, and
// the program connects.
TEST(DamagedFilesE2E, TwoPortsUnderOneNumberAreBothListed) {
    sensorsim::CSensorSim sim;
    for (std::uint32_t i = 0; i < 2; ++i) {
        sensorsim::SensorProfile profile = *sensorsim::MakeProfile("pair");
        profile.SetSerialNumber(424201 + i);
        sim.AddSensor(std::move(profile), {.baud = 115200});
    }
    ASSERT_TRUE(sim.Start());
    const std::string first = sim.Port(0).ComName().substr(3);
    std::istringstream lines(testsupport::ReadFile(plat::ComNamesFile()));
    std::string text;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(sim.Port(1).SlavePath() + "\t", 0) == 0) line = sim.Port(1).SlavePath() + "\t" + first;
        text += line + "\n";
    }
    ASSERT_NE(text.find(sim.Port(1).SlavePath() + "\t" + first + "\n"), std::string::npos) << text;
    std::ofstream(plat::ComNamesFile(), std::ios::binary | std::ios::trunc) << text;
    plat::ResetAppProfile();
    testsupport::ScriptedDialogs().Clear();

    programtest::ProgramRun program;
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(PumpUntil([&] { return program.Connected(); }, kLongWaitMs)) << program.Describe();
    ASSERT_TRUE(PumpUntil([&] {
        program.Frame().ShowPane(CProgramSetup::kConnectionPaneId);
        return program.ConnectionPage().IsWindowVisible() != FALSE;
    }));
    CPortListCtrl& list = program.ConnectionPage().List();
    // The machine's own serial ports may be listed beside them.
    std::set<std::string> names;
    std::set<std::string> serials;
    for (int r = 0; r < list.GetItemCount(); ++r) {
        const std::string serial = list.GetItemText(r, CDlgSensorConnection::COL_SERIAL);
        if (serial != "424201" && serial != "424202") continue;
        const std::string port = list.GetItemText(r, CDlgSensorConnection::COL_INTERFACE);
        names.insert(port.substr(0, port.find(' ')));
        serials.insert(serial);
    }
    EXPECT_EQ(serials, (std::set<std::string>{"424201", "424202"})) << "a row vanished";
    EXPECT_EQ(names.size(), 2u) << "each port under a name of its own";
    EXPECT_EQ(program.ActiveRows(), 1);
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownTexts().empty());
    program.Exit();
}

}  // namespace
