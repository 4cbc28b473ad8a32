#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/DeviceMap.h"
#include "platform/Folders.h"
#include "tests/platform/LongDeviceMap.h"
#include "tests/support/FifoWatchdog.h"
#include "tests/support/FileText.h"
#include "tests/support/NoReadOverride.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TestSupport.h"

TEST(DeviceMap, EntriesAreAddedReplacedAndRemoved) {
    EXPECT_TRUE(plat::ReadMappedDevices().empty());
    EXPECT_TRUE(plat::AddMappedDevice("/dev/pts/7", "Simulated sensor"));
    EXPECT_TRUE(plat::AddMappedDevice("/dev/pts/8", "Other"));
    EXPECT_TRUE(plat::AddMappedDevice("/dev/pts/7", "Simulated sensor, again"));
    EXPECT_FALSE(plat::AddMappedDevice("relative", "x"));
    EXPECT_FALSE(plat::AddMappedDevice("/dev/pts/9", "tab\tin description"));
    auto devices = plat::ReadMappedDevices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[1].path, "/dev/pts/7");
    EXPECT_EQ(devices[1].description, "Simulated sensor, again");
    EXPECT_TRUE(plat::RemoveMappedDevice("/dev/pts/8"));
    EXPECT_FALSE(plat::RemoveMappedDevice("/dev/pts/8"));
    EXPECT_EQ(plat::ReadMappedDevices().size(), 1u);
}

TEST(DeviceMap, ComNamesAreStableAndUniqueEvenUnderConcurrentCallers) {
    EXPECT_EQ(plat::ComNameFor("usb-Maker_Sensor_123"), "COM1");
    EXPECT_EQ(plat::ComNameFor("/dev/pts/3"), "COM2");
    EXPECT_EQ(plat::ComNameFor("usb-Maker_Sensor_123"), "COM1");
    EXPECT_EQ(plat::ComNameFor(""), "");

    std::vector<std::thread> threads;
    std::vector<std::string> names(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([i, &names] { names[i] = plat::ComNameFor("dev" + std::to_string(i)); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 8u);
    EXPECT_EQ(plat::ComNameFor("dev3"), names[3]);
}

// Test equipment may stand under a name of its choice: the device that held the name is named anew.
TEST(DeviceMap, AnAssignedNameIsTakenFromTheDeviceThatHeldIt) {
    EXPECT_EQ(plat::ComNameFor("/dev/pts/3"), "COM1");
    EXPECT_EQ(plat::ComNameFor("/dev/pts/4"), "COM2");
    EXPECT_EQ(plat::AssignComName("/dev/pts/5", 599), "COM599");
    EXPECT_EQ(plat::ComNameFor("/dev/pts/5"), "COM599");
    EXPECT_EQ(plat::AssignComName("/dev/pts/5", 1), "COM1");
    EXPECT_EQ(plat::ComNameFor("/dev/pts/5"), "COM1");
    EXPECT_EQ(plat::ComNameFor("/dev/pts/3"), "COM3") << "the lowest number free";
    EXPECT_EQ(plat::ComNameFor("/dev/pts/4"), "COM2");
    for (int bad : {0, -1, 10000}) EXPECT_EQ(plat::AssignComName("/dev/pts/6", bad), "") << bad;
    EXPECT_EQ(plat::AssignComName("", 7), "");
    EXPECT_EQ(plat::AssignComName("tab\tin key", 7), "");
}

// A port is a terminal device or a declared TCP target: anything else the map names is skipped and
// said, and never gets a COM number.
// A number given to two devices in the names file (a line added by hand) would give two ports one
// name, and one of them would vanish: the first keeps it, the later one gets the lowest free number
// from then on, and the file is mended.
TEST(DeviceMap, ANumberGivenTwiceIsGivenAnewToTheLaterDevice) {
    std::filesystem::create_directories(plat::ComNamesFile().parent_path());
    std::ofstream(plat::ComNamesFile()) << "# by hand\nusb-Maker_Sensor_123\t1\ntcp:127.0.0.1:10001\t1\n"
                                           "/dev/ttyS0\t2\n/dev/pts/9\t02\nusb-Other\t4\n";
    EXPECT_EQ(plat::ComNameFor("usb-Maker_Sensor_123"), "COM1");
    EXPECT_EQ(plat::ComNameFor("tcp:127.0.0.1:10001"), "COM3");
    EXPECT_EQ(plat::ComNameFor("/dev/ttyS0"), "COM2");
    EXPECT_EQ(plat::ComNameFor("/dev/pts/9"), "COM5");
    EXPECT_EQ(plat::ComNameFor("usb-Other"), "COM4");
    const std::string mended = testsupport::ReadFile(plat::ComNamesFile());
    EXPECT_NE(mended.find("tcp:127.0.0.1:10001\t3\n"), std::string::npos) << mended;
    EXPECT_NE(mended.find("/dev/pts/9\t5\n"), std::string::npos) << mended;
    // Taking a number by name still takes it from the one device that holds it.
    EXPECT_EQ(plat::AssignComName("/dev/pts/10", 2), "COM2");
    EXPECT_EQ(plat::ComNameFor("/dev/ttyS0"), "COM6");
    EXPECT_EQ(plat::ComNameFor("/dev/pts/9"), "COM5");
}

// The map and the names file are read only when they are regular files: a FIFO in their place would
// hold the device watcher until some other program wrote to it. Nor is anything but a regular file
// written over, in their place or at the end of their link: the map is then empty, and the names
// are given for this run only, each device a name of its own, which is said once.
TEST(DeviceMap, AMapOrNamesFileThatIsNoRegularFileIsNeitherWaitedForNorWritten) {
    namespace fs = std::filesystem;
    const fs::path folder = plat::DeviceMapFile().parent_path();
    const fs::path nodes = testsupport::TestHome() / "nodes";
    fs::create_directories(folder);
    fs::create_directories(nodes);
    std::vector<testsupport::SpecialFile> special = testsupport::MakeSpecialFiles(nodes);
    ASSERT_FALSE(special.empty());
    // The names file a FIFO itself, or a link to each kind of node in turn.
    special.insert(special.begin(), {"FIFO", plat::ComNamesFile()});
    testing::internal::CaptureStderr();
    for (const testsupport::SpecialFile& names : special) {
        SCOPED_TRACE(names.kind + " " + names.path.string());
        fs::remove(plat::ComNamesFile());
        fs::remove(plat::DeviceMapFile());
        if (names.path == plat::ComNamesFile())
            ASSERT_TRUE(testsupport::CFifoWatchdog::Make(names.path));
        else
            fs::create_symlink(names.path, plat::ComNamesFile());
        fs::create_symlink(special.back().path, plat::DeviceMapFile());
        testsupport::CFifoWatchdog namesWatch(plat::ComNamesFile());
        std::vector<std::string> skipped;
        EXPECT_TRUE(plat::ReadMappedDevices(&skipped).empty());
        EXPECT_TRUE(skipped.empty());
        EXPECT_FALSE(plat::AddMappedDevice("/dev/ttyS7", "bench"));
        const std::string first = plat::ComNameFor("/dev/pts/3");
        EXPECT_EQ(plat::ComNameFor("/dev/pts/4"), first == "COM1" ? "COM2" : "COM1") << "a name of its own";
        EXPECT_EQ(plat::ComNameFor("/dev/pts/3"), first) << "the same name while the program runs";
        EXPECT_FALSE(namesWatch.Disarm()) << "the names file's FIFO was waited on";
        EXPECT_TRUE(names.Intact());
        EXPECT_TRUE(special.back().Intact());
        EXPECT_EQ(fs::is_symlink(plat::ComNamesFile()), names.path != plat::ComNamesFile());
    }
    const std::vector<std::string> said = testsupport::Lines(testing::internal::GetCapturedStderr());
    const std::string unwritten = plat::ComNamesFile().string() + " is not written (";
    EXPECT_TRUE(std::any_of(said.begin(), said.end(), [&](const std::string& line) {
        return line.find(unwritten) != std::string::npos;
    }));
    for (const std::string& line : said)
        EXPECT_EQ(std::count(said.begin(), said.end(), line), 1) << "said more than once: " << line;
    const std::vector<fs::path> left = {fs::directory_iterator(folder), fs::directory_iterator()};
    for (const fs::path& file : left)
        EXPECT_EQ(file.filename().string().find(".trqk-"), std::string::npos) << "a temporary left: " << file;
}

TEST(DeviceMap, OnlyTerminalDevicesAndTcpDeclarationsArePorts) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string pty = ::ptsname(master);
    const std::string folder = testsupport::TestHome().string();
    std::filesystem::create_directories(plat::DeviceMapFile().parent_path());
    {
        std::ofstream map(plat::DeviceMapFile());
        map << "# comment\n"
            << pty << "\tSimulated sensor\n"
            << "/dev/zero\tzero\n/dev/urandom\tnoise\n/etc/passwd\tfile\n"
            << folder << "\tfolder\n"
            << "/dev/pts/99999\tnot there now\n"
            << "tcp:127.0.0.1:10001\n"
            << "tcp:127.0.0.1\tno port\ntcp:1.2.3.4:0\tport 0\ntcp:01.2.3.4:5\tleading zero\n"
            << "no tab here\n";
    }
    std::vector<std::string> skipped;
    const auto devices = plat::ReadMappedDevices(&skipped);
    std::vector<std::string> paths;
    for (const auto& d : devices) paths.push_back(d.path);
    EXPECT_EQ(paths, (std::vector<std::string>{pty, "/dev/pts/99999", "tcp:127.0.0.1:10001"}));
    EXPECT_EQ(skipped, (std::vector<std::string>{
                           "line 12: no tab here",
                           "line 3: /dev/zero (no terminal device)",
                           "line 4: /dev/urandom (no terminal device)",
                           "line 5: /etc/passwd (no terminal device)",
                           "line 6: " + folder + " (no terminal device)",
                           "line 9: tcp:127.0.0.1 (no tcp:ADDRESS:PORT declaration)",
                           "line 10: tcp:1.2.3.4:0 (no tcp:ADDRESS:PORT declaration)",
                           "line 11: tcp:01.2.3.4:5 (no tcp:ADDRESS:PORT declaration)",
                       }));
    ::close(master);

    // A declaration that names no port gets no number; one an earlier version gave it is dropped.
    {
        std::ofstream names(plat::ComNamesFile());
        names << "tcp:1.2.3.4:0\t1\n/dev/pts/3\t2\n";
    }
    EXPECT_EQ(plat::ComNameFor("tcp:127.0.0.1"), "");
    EXPECT_EQ(plat::ComNameFor("tcp:127.0.0.1:10001"), "COM1");
    EXPECT_EQ(plat::ComNameFor("/dev/pts/3"), "COM2");
    std::ifstream names(plat::ComNamesFile());
    const std::string kept((std::istreambuf_iterator<char>(names)), {});
    EXPECT_EQ(kept.find("tcp:1.2.3.4:0"), std::string::npos) << kept;
}

// The names file or the map not read whole (lines that do not read, a file this user may not read)
// is never written over: before the file is written anew with what did read, the file as it stood is
// kept beside it, and that is said once. The user's own entries are in the copy, byte for byte.
TEST(DeviceMap, AFileNotReadWholeIsKeptBesideBeforeItIsWrittenAnew) {
    namespace fs = std::filesystem;
    fs::create_directories(plat::ComNamesFile().parent_path());
    std::string garbage = "usb-A\t3\n";
    for (int i = 0; i < 2000; ++i) garbage += std::string("\x01\xfe\x80 no tab ") + std::to_string(i) + "\n";
    garbage += "usb-B\t7\n";
    std::ofstream(plat::ComNamesFile(), std::ios::binary) << garbage;
    testing::internal::CaptureStderr();
    EXPECT_EQ(plat::ComNameFor("usb-A"), "COM3") << "a lookup writes nothing";
    EXPECT_TRUE(testsupport::KeptBeside(plat::ComNamesFile()).empty());
    EXPECT_EQ(plat::ComNameFor("usb-C"), "COM1");
    EXPECT_EQ(plat::ComNameFor("usb-D"), "COM2");
    const std::string said = testing::internal::GetCapturedStderr();
    const auto kept = testsupport::KeptBeside(plat::ComNamesFile());
    ASSERT_EQ(kept.size(), 1u) << said;
    EXPECT_EQ(testsupport::ReadFile(kept[0]), garbage);
    EXPECT_EQ(testsupport::ReadFile(plat::ComNamesFile()),
              "# Stable port names: device key, tab, COM number.\nusb-A\t3\nusb-B\t7\nusb-C\t1\nusb-D\t2\n");
    EXPECT_NE(said.find(plat::ComNamesFile().string() +
                        " could not be read whole (2000 of its lines did not "
                        "read); it is kept at " +
                        kept[0].string()),
              std::string::npos)
        << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    // Not readable at all: moved aside whole (no right to read is needed for that), and the names
    // start afresh. Each file is named once, in one line with where it went.
    const std::string names = "# by hand\nusb-A\t3\nusb-B\t7\n";
    std::ofstream(plat::ComNamesFile(), std::ios::trunc) << names;
    std::ofstream(plat::DeviceMapFile()) << "/dev/ttyS4\tbench\n/dev/ttyS5\tbench\n";
    testsupport::CNoReadOverride::DenyReading(plat::ComNamesFile());
    testsupport::CNoReadOverride::DenyReading(plat::DeviceMapFile());
    testing::internal::CaptureStderr();
    {
        const testsupport::CNoReadOverride noOverride;
        ASSERT_FALSE(std::ifstream(plat::ComNamesFile()).is_open()) << "the file reads all the same";
        EXPECT_EQ(plat::ComNameFor("usb-C"), "COM1");
        EXPECT_EQ(plat::ComNameFor("usb-D"), "COM2");
        EXPECT_TRUE(plat::AddMappedDevice("/dev/ttyS6", "bench"));
    }
    const std::vector<std::string> saidOfUnread = testsupport::Lines(testing::internal::GetCapturedStderr());
    ASSERT_EQ(saidOfUnread.size(), 2u) << testing::PrintToString(saidOfUnread);
    for (const fs::path& file : {plat::ComNamesFile(), plat::DeviceMapFile()}) {
        const auto aside = testsupport::KeptBeside(file);
        ASSERT_FALSE(aside.empty()) << file;
        EXPECT_EQ(std::count_if(saidOfUnread.begin(), saidOfUnread.end(),
                                [&](const std::string& line) {
                                    return line.find(file.string() +
                                                     " could not be read whole (Permission denied); it is "
                                                     "kept at " +
                                                     aside.back().string()) != std::string::npos;
                                }),
                  1)
            << file;
        fs::permissions(aside.back(), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(testsupport::ReadFile(aside.back()),
                  file == plat::ComNamesFile() ? names : "/dev/ttyS4\tbench\n/dev/ttyS5\tbench\n")
            << file;
    }
    EXPECT_EQ(testsupport::ReadFile(plat::ComNamesFile()),
              "# Stable port names: device key, tab, COM number.\nusb-C\t1\nusb-D\t2\n");
}

// A map of random bytes names no port in thousands of lines: standard error gets the first few,
// each as printable text, and how many more, not a line for each.
TEST(DeviceMap, AMapOfRandomBytesIsNamedInAFewPrintableLines) {
    std::filesystem::create_directories(plat::DeviceMapFile().parent_path());
    std::ofstream(plat::DeviceMapFile(), std::ios::binary) << testsupport::RandomBytes(200000, 12345);
    std::vector<std::string> skipped;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(plat::ReadMappedDevices(&skipped).size() < 10u);
    plat::ReadMappedDevices();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_GT(skipped.size(), 100u);
    EXPECT_LE(std::count(said.begin(), said.end(), '\n'), 6) << said;
    EXPECT_LT(said.size(), 1500u);
    for (const char c : said) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << static_cast<int>(c);
    EXPECT_NE(said.find(" more lines; they are skipped"), std::string::npos) << said;
}

// Comments and blank lines of the names file and the map are the user's own: a rewrite keeps each
// where it stood, they count as read (no copy is kept for them), and the program's header goes only
// into a file without a comment of its own.
TEST(DeviceMap, CommentsAndBlankLinesAreKeptWhenAFileIsWrittenAnew) {
    std::filesystem::create_directories(plat::ComNamesFile().parent_path());
    const std::string names = "# bench 3, by hand\nusb-A\t3\n\n# the old adapter\nusb-B\t4\n";
    std::ofstream(plat::ComNamesFile()) << names;
    std::ofstream(plat::DeviceMapFile()) << "# simulators\n/dev/pts/40\tsim\n\n";
    EXPECT_EQ(plat::ComNameFor("usb-C"), "COM1");
    EXPECT_TRUE(plat::AddMappedDevice("/dev/pts/41", "sim 2"));
    EXPECT_TRUE(plat::RemoveMappedDevice("/dev/pts/40"));
    EXPECT_EQ(testsupport::ReadFile(plat::ComNamesFile()), names + "usb-C\t1\n");
    EXPECT_EQ(testsupport::ReadFile(plat::DeviceMapFile()), "# simulators\n\n/dev/pts/41\tsim 2\n");
    EXPECT_TRUE(testsupport::KeptBeside(plat::ComNamesFile()).empty());
    EXPECT_TRUE(testsupport::KeptBeside(plat::DeviceMapFile()).empty());
}

// A names file that did not read whole and cannot be kept beside where it is (a link to a file in a
// folder this user may not write) is not written, however often names are looked up: no copy
// anywhere, that said once in one line, and each new device a name of its own meanwhile. A file
// whose numbers had to be mended as well is written once, from one reading: the one copy is the
// user's file as it was, never the program's own new one.
TEST(DeviceMap, AFileNotReadWholeIsKeptOnceAndWrittenFromOneReading) {
    namespace fs = std::filesystem;
    const fs::path locked = testsupport::TestHome() / "locked";
    fs::create_directories(locked);
    fs::create_directories(plat::ComNamesFile().parent_path());
    const std::string text = "usb-A\t3\nno tab here\n";
    std::ofstream(locked / "comnames") << text;
    fs::create_symlink(locked / "comnames", plat::ComNamesFile());
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    testing::internal::CaptureStderr();
    std::vector<std::string> given;
    {
        const testsupport::CNoReadOverride noOverride;  // root may write there all the same
        for (int i = 0; i < 5; ++i) given.push_back(plat::ComNameFor("usb-new"));
        given.push_back(plat::ComNameFor("usb-other"));
        given.push_back(plat::ComNameFor("usb-A"));
    }
    const std::string said = testing::internal::GetCapturedStderr();
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(given, (std::vector<std::string>{"COM1", "COM1", "COM1", "COM1", "COM1", "COM2", "COM3"}));
    EXPECT_TRUE(testsupport::KeptBeside(plat::ComNamesFile()).empty()) << "a link is never what is kept";
    EXPECT_TRUE(testsupport::KeptBeside(locked / "comnames").empty());
    EXPECT_EQ(testsupport::ReadFile(locked / "comnames"), text) << "nothing could be stored";
    EXPECT_TRUE(fs::is_symlink(plat::ComNamesFile()));
    const auto times = [&](const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = said.find(what); at != std::string::npos; at = said.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(times("could not be read whole"), 1u) << said;
    EXPECT_EQ(times("is not written"), 1u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << "one thing said: " << said;

    fs::remove(plat::ComNamesFile());
    const std::string twice = "usb-A\t1\nusb-B\t1\nno tab here\n";
    std::ofstream(plat::ComNamesFile()) << twice;
    testing::internal::CaptureStderr();
    EXPECT_EQ(plat::ComNameFor("usb-C"), "COM3");
    EXPECT_EQ(plat::ComNameFor("usb-B"), "COM2");
    testing::internal::GetCapturedStderr();
    const auto keptOnce = testsupport::KeptBeside(plat::ComNamesFile());
    ASSERT_EQ(keptOnce.size(), 1u);
    EXPECT_EQ(testsupport::ReadFile(keptOnce[0]), twice);
    EXPECT_EQ(testsupport::ReadFile(plat::ComNamesFile()),
              "# Stable port names: device key, tab, COM number.\nusb-A\t1\nusb-B\t2\nusb-C\t3\n");
}

namespace {

using testsupport::MappedPresent;
using testsupport::SettleMap;
using testsupport::WriteLongMap;

// Waits for what a later listing shows, with a bound that only tells a judgement kept for ever from
// one kept a while.
bool PresentBecomes(const std::filesystem::path& port, bool present) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (MappedPresent(port) != present) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace

// A long map's judgement of which listed devices are there is kept a while, since looking at each
// again takes long. A device the system says has come or gone (a sensor plugged in again) ends it
// at once; one the system does not tell of (a pseudo-terminal made at a listed name) is seen once
// the judgement has grown old.
TEST(DeviceMap, ALongMapSeesADeviceComeAtOnceWhenTheSystemSaysSoAndSoonWhenItDoesNot) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::filesystem::path port = testsupport::TestHome() / "port";
    WriteLongMap(port);
    EXPECT_FALSE(MappedPresent(port));
    std::filesystem::create_symlink(::ptsname(master), port);
    plat::NoteDeviceChange();
    EXPECT_TRUE(MappedPresent(port)) << "a device change ends the judgement";
    std::filesystem::remove(port);
    EXPECT_TRUE(PresentBecomes(port, false)) << "the judgement is kept for ever";
    ::close(master);
}

// The map read is kept while the file stays as it was; a change of its rights alone (it can no
// longer be read) is a change too, and is said at the start.
TEST(DeviceMap, AMapThatCanNoLongerBeReadIsReadAgain) {
    namespace fs = std::filesystem;
    fs::create_directories(plat::DeviceMapFile().parent_path());
    std::ofstream(plat::DeviceMapFile()) << "/dev/pts/40\tsim\n";
    SettleMap();
    EXPECT_EQ(plat::ReadMappedDevices().size(), 1u);
    EXPECT_FALSE(plat::DeviceMapNotRead());
    testsupport::CNoReadOverride::DenyReading(plat::DeviceMapFile());
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    testing::internal::CaptureStderr();
    {
        const testsupport::CNoReadOverride noOverride;
        ASSERT_FALSE(std::ifstream(plat::DeviceMapFile()).is_open()) << "the file reads all the same";
        std::string why;
        EXPECT_TRUE(plat::DeviceMapNotRead(&why));
        EXPECT_EQ(why, "Permission denied");
        EXPECT_TRUE(plat::ReadMappedDevices().empty());
        EXPECT_TRUE(plat::ReadMappedDevices().empty());
    }
    EXPECT_EQ(testsupport::Lines(testing::internal::GetCapturedStderr()),
              std::vector<std::string>{"trqk: warning: " + plat::DeviceMapFile().string() +
                                       " could not be read (Permission denied)"})
        << "said once as the ports are listed";
    fs::permissions(plat::DeviceMapFile(), fs::perms::owner_read | fs::perms::owner_write);
}
