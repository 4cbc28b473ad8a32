// The command line of trqk-sensor-sim, and the program itself as the run command starts it: one
// line per port, serving until SIGTERM, the device map cleaned up on the way out.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>

#include "platform/DeviceMap.h"
#include "tests/sensor-sim/SimTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/sensor-sim/SimCommandLine.h"

// The test's environment, handed to posix_spawn so the simulator starts with the same variables as
// the test.
extern char** environ;

using namespace sensorsim;
using namespace sensorsim_test;

// Every good list must parse, and every bad one must fail with a non-empty message; "--help"
// parses and sets HelpRequested, and Usage() must contain each listed option and fault word.
TEST(SimCommandLine, AcceptsTheDocumentedOptionsAndRefusesTheRest) {
    const std::vector<std::vector<std::string>> good = {
        {},
        {"--profile", "multi", "--ports", "4"},
        {"--profile", "rs485", "--baud", "115200", "--fault", "slow=200"},
        {"--scenario", "search"},
        {"--fault", "1:drop=0.01", "--fault", "noise=100", "--fault", "vanish=1000:500", "--fault",
         "unplug=0"},
        {"--fault", "nak-write=3", "--fault", "stall", "--fault", "streaming", "--seed", "9"},
        {"--profile", "multi", "--ports", "4", "--signal-port", "3", "--trace"},
        {"--profile", "multi", "--ports", "4", "--com-names", "14,15,16,12"},
        {"--scenario", "search", "--com-names", "9999,1"},
    };
    // A fresh CSimCommandLine per list, so nothing one list sets leaks into the next; a failure
    // prints the parser's message.
    for (const auto& args : good) {
        CSimCommandLine cl;
        std::string error;
        EXPECT_TRUE(cl.Parse(args, &error)) << error;
    }
    // From the cases here, multi takes 4 ports but not 5, and --signal-port 16 is refused. Each
    // --com-names entry must be a number from 1 to 9999, with no repeats, no empty entry and no
    // more names than ports, though fewer are accepted, as the search scenario in the good list
    // shows.
    const std::vector<std::vector<std::string>> bad = {
        {"--profile", "nosuch"},
        {"--ports", "0"},
        {"--profile", "multi", "--ports", "5"},
        {"--baud", "9600"},
        {"--fault", "drop=2"},
        {"--fault", "vanish=100"},
        {"--fault", "teleport"},
        {"--ports"},
        {"--description", "a\tb"},
        {"--frobnicate"},
        {"--signal-port", "16"},
        {"--signal-port"},
        {"--com-names", "3,x"},
        {"--com-names", "0"},
        {"--com-names", "10000"},
        {"--ports", "2", "--com-names", "5,5"},
        {"--ports", "2", "--com-names", "5,6,7"},
        {"--com-names", ""},
        {"--com-names", "4,"},
    };
    for (const auto& args : bad) {
        CSimCommandLine cl;
        std::string error;
        // Each bad list has at least one element, so args[0] is always there to show which case
        // failed.
        EXPECT_FALSE(cl.Parse(args, &error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
    CSimCommandLine help;
    std::string error;
    ASSERT_TRUE(help.Parse({"--help"}, &error));
    EXPECT_TRUE(help.HelpRequested());
    for (const char* word : {"--profile", "--ports", "--baud", "--fault", "--scenario", "vanish", "unplug",
                             "--signal-port", "--trace"})
        EXPECT_NE(CSimCommandLine::Usage().find(word), std::string::npos) << word;
}

// The "2:" prefix puts the stall on port 2 alone, so port 1 still streams. The unprefixed
// "unplug=50" is listed in TimedFaults with afterMs 50, for someone to apply later.
TEST(SimCommandLine, ConfiguresPortsAndFaults) {
    CSimCommandLine cl;
    std::string error;
    ASSERT_TRUE(cl.Parse({"--profile", "multi", "--ports", "3", "--fault", "2:stall", "--fault", "unplug=50"},
                         &error));
    CSensorSim sim;
    cl.Configure(sim);
    ASSERT_EQ(sim.PortCount(), 3);
    EXPECT_EQ(sim.Port(2).Profile().blocks[0][8], 3);
    EXPECT_TRUE(sim.Port(2).Stream().stalled);
    EXPECT_FALSE(sim.Port(1).Stream().stalled);
    ASSERT_EQ(cl.TimedFaults().size(), 1u);
    EXPECT_EQ(cl.TimedFaults()[0].afterMs, 50);
}

namespace {

// The simulator as a child process whose standard output the test reads.
class CSimProcess {
public:
    // The child's standard output is the pipe's write end, and the read end is closed in the
    // child; the program path goes in as argv[0]. When the spawn fails, m_pid is -1; when pipe
    // fails, m_out stays null and ReadLine returns empty.
    explicit CSimProcess(std::vector<std::string> args) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        args.insert(args.begin(), TRQK_SENSOR_SIM_PATH);
        std::vector<char*> argv;
        // data() gives the writable char* posix_spawn wants; the strings live in args until the
        // constructor returns, which is after the spawn.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, TRQK_SENSOR_SIM_PATH, &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        m_out = ::fdopen(fds[0], "r");
    }
    // Kills and reaps a child still running, so a failed assertion leaves no simulator behind;
    // after Terminate has reaped the child, m_pid is -1 and this is skipped.
    ~CSimProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out) ::fclose(m_out);
    }
    std::string ReadLine() {
        char line[512];
        // Returns one line of up to 511 characters with its trailing newline kept, or an empty
        // string at end-of-file, on error or without a stream.
        return m_out && std::fgets(line, sizeof line, m_out) ? std::string(line) : std::string();
    }
    void Signal(int signal) { ::kill(m_pid, signal); }
    // Sends the signal and returns the exit status (-1 when it did not exit normally in time).
    int Terminate(int signal) {
        ::kill(m_pid, signal);
        // 6000 checks 10 ms apart give the child about a minute to exit. Called with signal 0,
        // kill sends nothing, so this only waits for a child that ends on its own.
        for (int i = 0; i < 6000; ++i) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            ::usleep(10'000);
        }
        return -1;
    }

private:
    pid_t m_pid = -1;
    FILE* m_out = nullptr;
};

}  // namespace

// Each printed line is name, tab, slave path, tab, description, one for each of the two ports. The
// device map holds both entries while the program runs and is empty after a SIGTERM exit with
// status 0.
TEST(SimProgram, PrintsItsPortsServesThemAndCleansUpOnSigterm) {
    CSimProcess sim({"--ports", "2", "--baud", "115200"});
    std::vector<std::string> paths;
    for (int i = 0; i < 2; ++i) {
        std::istringstream line(sim.ReadLine());
        std::string com, path, description;
        std::getline(line, com, '\t');
        std::getline(line, path, '\t');
        std::getline(line, description);
        // rfind with position 0 can only match at the start, so this is a starts-with check.
        EXPECT_EQ(com.rfind("COM", 0), 0u) << com;
        EXPECT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
        EXPECT_EQ(description, "Marvex USB sensor interface port (simulated)");
        EXPECT_EQ(plat::ComNameFor(path), com);
        paths.push_back(path);
    }
    ASSERT_EQ(plat::ReadMappedDevices().size(), 2u);
    {
        // The client is scoped so that the port is closed again before the program is told to
        // stop.
        CPtyClient client(paths[1], 115200);
        const Bytes status = client.Request(req::kStatus, 21);
        ASSERT_EQ(status.size(), 21u);
        EXPECT_TRUE(CheckOk(status));
    }
    EXPECT_EQ(sim.Terminate(SIGTERM), 0);
    EXPECT_TRUE(plat::ReadMappedDevices().empty());
}

// Ports named out of their interface's order, as they come to be once devices were plugged in
// another order: each comes up under the name given, and one plugged in again under a new one.
TEST(SimProgram, TheInterfacesPortsComeUpUnderTheNamesGiven) {
    // With no simulator running, an unmapped path gets COM1. Once --com-names hands COM1 to the
    // third port, the same query moves on to COM2.
    ASSERT_EQ(plat::ComNameFor("/dev/pts/elsewhere"), "COM1");
    CSimProcess sim({"--profile", "multi", "--ports", "4", "--com-names", "14,15,1,599", "--signal-port", "3",
                     "--baud", "115200"});
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i) {
        const std::string line = sim.ReadLine();
        names.push_back(line.substr(0, line.find('\t')));
        // The path is the text between the line's first tab and its last.
        EXPECT_EQ(plat::ComNameFor(line.substr(line.find('\t') + 1, line.rfind('\t') - line.find('\t') - 1)),
                  names.back());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"COM14", "COM15", "COM1", "COM599"}));
    EXPECT_EQ(plat::ComNameFor("/dev/pts/elsewhere"), "COM2") << "the name given away is replaced";
    // --signal-port 3 picks the fourth printed port, so SIGUSR1 unplugs only that one and three
    // stay mapped. After SIGUSR2 all four lines are printed again, and the fourth now begins with
    // COM3 instead of COM599.
    sim.Signal(SIGUSR1);
    ASSERT_TRUE(testsupport::PumpUntil([] { return plat::ReadMappedDevices().size() == 3u; }));
    sim.Signal(SIGUSR2);
    std::vector<std::string> again;
    for (int i = 0; i < 4; ++i) again.push_back(sim.ReadLine());
    EXPECT_EQ(again[3].rfind("COM3\t", 0), 0u) << again[3];
    EXPECT_EQ(sim.Terminate(SIGTERM), 0);
}

// The cable pulled and plugged in again at a moment of the user's choosing: the port leaves the
// device map and comes back under a new name, which the simulator prints.
TEST(SimProgram, UserSignalsUnplugThePortsAndPlugThemInAgain) {
    // With no --ports, the program serves a single port: one line and one mapped device.
    CSimProcess sim({"--baud", "115200"});
    const std::string first = sim.ReadLine();
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(plat::ReadMappedDevices().size(), 1u);
    sim.Signal(SIGUSR1);
    // Waiting until the map is empty makes sure the unplug has finished before SIGUSR2 plugs the
    // port in again.
    ASSERT_TRUE(testsupport::PumpUntil([] { return plat::ReadMappedDevices().empty(); }, kWaitMs));
    sim.Signal(SIGUSR2);
    const std::string again = sim.ReadLine();
    ASSERT_FALSE(again.empty());
    EXPECT_NE(again.substr(0, again.find('\t')), first.substr(0, first.find('\t'))) << again;
    const auto mapped = plat::ReadMappedDevices();
    ASSERT_EQ(mapped.size(), 1u);
    EXPECT_EQ(again.rfind(plat::ComNameFor(mapped.front().path) + "\t" + mapped.front().path + "\t", 0), 0u)
        << again;
    EXPECT_EQ(sim.Terminate(SIGTERM), 0);
}

// A script unplugs one port of an interface during a run: the others stay.
TEST(SimProgram, TheSignalPortAloneIsUnpluggedAndPluggedInAgain) {
    CSimProcess sim({"--profile", "multi", "--ports", "3", "--signal-port", "1", "--baud", "115200"});
    std::vector<std::string> lines;
    for (int i = 0; i < 3; ++i) lines.push_back(sim.ReadLine());
    ASSERT_EQ(plat::ReadMappedDevices().size(), 3u);
    sim.Signal(SIGUSR1);
    ASSERT_TRUE(testsupport::PumpUntil([] { return plat::ReadMappedDevices().size() == 2u; }, kWaitMs));
    sim.Signal(SIGUSR2);
    std::vector<std::string> again;
    for (int i = 0; i < 3; ++i) again.push_back(sim.ReadLine());
    // With --signal-port 1 only the second line may change; the other ports keep their names and
    // paths.
    EXPECT_EQ(again[0], lines[0]);
    EXPECT_NE(again[1], lines[1]);
    EXPECT_EQ(again[2], lines[2]);
    EXPECT_EQ(plat::ReadMappedDevices().size(), 3u);
    EXPECT_EQ(sim.Terminate(SIGTERM), 0);
}

// The trace says what the program did on each port, in the order it happened.
TEST(SimTrace, NamesThePortsEventsInOrder) {
    // The simulator lives in the inner scope, so it is destroyed before the file is rewound and
    // read back.
    FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    {
        CSensorSim sim;
        sim.AddSensor(*MakeProfile("pair"), {.baud = 115200});
        sim.SetTrace(out);
        ASSERT_TRUE(sim.Start());
        {
            CPtyClient client(sim.Port(0).SlavePath(), 115200);
            ASSERT_EQ(client.Request(req::kStatus, 21).size(), 21u);
        }
        // Waiting until the program's side has let go of the port puts "closed" in the trace
        // before "unplugged".
        ASSERT_TRUE(testsupport::PumpUntil([&] { return !sim.Port(0).OpenedByProgram(); }, kWaitMs));
        sim.Port(0).Unplug();
    }
    std::rewind(out);
    std::string events;
    char line[256];
    // Each trace line is seconds, port, then the event. getline keeps the space left after the
    // port, which is why the expected patterns start with a space. The events are joined with ';'
    // so that sequences can be searched.
    while (std::fgets(line, sizeof line, out)) {
        std::istringstream fields(line);
        std::string seconds, port, event;
        fields >> seconds >> port;
        std::getline(fields, event);
        events += event + ";";
    }
    std::fclose(out);
    EXPECT_NE(events.find(" rx B(0); tx B;"), std::string::npos) << events;
    EXPECT_NE(events.find(" closed; unplugged; power off;"), std::string::npos) << events;
}

TEST(SimProgram, InterruptEndsItCleanlyAndBadOptionsFail) {
    // The search scenario prints and maps five ports, and SIGINT ends it with status 0 and an
    // empty device map.
    CSimProcess sim({"--scenario", "search"});
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(sim.ReadLine().empty());
    EXPECT_EQ(plat::ReadMappedDevices().size(), 5u);
    EXPECT_EQ(sim.Terminate(SIGINT), 0);
    EXPECT_TRUE(plat::ReadMappedDevices().empty());

    CSimProcess bad({"--profile", "nosuch"});
    // A refused option prints nothing and the child exits, so the pipe reaches end-of-file and the
    // read returns empty; exit status 2 is expected.
    EXPECT_TRUE(bad.ReadLine().empty());
    EXPECT_EQ(bad.Terminate(0), 2);
}
