// Every fault the simulator injects on request shows at the program's end of the port.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/DeviceMap.h"
#include "platform/UniqueFd.h"
#include "tests/platform/devices/PtyPair.h"
#include "tests/sensor-sim/SimTestSupport.h"
#include "tools/sensor-sim/SensorSim.h"

using namespace sensorsim;
using namespace sensorsim_test;

namespace {

class SimFaults : public testing::Test {
protected:
    void SetUp() override {
        port = sim.AddSensor(*MakeProfile("pair"), {.baud = 230400});
        ASSERT_TRUE(sim.Start());
        client = std::make_unique<CPtyClient>(sim.Port(port).SlavePath(), 230400);
    }
    CSimPort& Port() { return sim.Port(port); }
    // Starts both channels at 200 records a second and returns the first records.
    Bytes StartStream(std::size_t records) {
        client->Write(req::kStreamBoth25);
        EXPECT_EQ(client->ReadCount(7), ans::kAck);
        return client->ReadCount(records * 5);
    }

    CSensorSim sim;
    int port = 0;
    std::unique_ptr<CPtyClient> client;
};

// Another hold on the pseudo-terminal master behind slavePath (the simulator's own), as the I/O
// thread has one while it waits on it.
plat::CUniqueFd HoldMasterOf(const std::string& slavePath) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error).filename() != "ptmx") continue;
        const int fd = std::stoi(entry.path().filename().string());
        char name[128] = {};
        if (::ptsname_r(fd, name, sizeof name) == 0 && slavePath == name) return plat::CUniqueFd(::dup(fd));
    }
    return {};
}

bool Opens(const std::string& path) {
    return plat::CUniqueFd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)).IsValid();
}

int BitsDiffering(const Bytes& a, const Bytes& b) {
    int bits = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) bits += __builtin_popcount(a[i] ^ b[i]);
    return bits;
}

}  // namespace

TEST_F(SimFaults, LineNoiseArrivesUnasked) {
    Port().SetNoise(4000);
    EXPECT_EQ(client->ReadCount(301).size(), 301u);
    EXPECT_GT(Port().Counters().noiseBytes, 300u);
    Port().SetNoise(0);
    // The noise made before comes, then nothing.
    const std::size_t made = Port().Counters().noiseBytes;
    EXPECT_EQ(client->ReadCount(made - 301).size(), made - 301);
    EXPECT_TRUE(client->ReadFor(200).empty());
}

TEST_F(SimFaults, BytesAreDroppedDoubledAndCorrupted) {
    Port().SetByteFaults({.drop = 1.0});
    EXPECT_TRUE(client->Request(req::kStatus, 21, 300).empty());
    EXPECT_EQ(Port().Counters().droppedBytes, 21u);

    Port().SetByteFaults({.duplicate = 1.0});
    const Bytes doubled = client->Request(req::kStatus, 42);
    ASSERT_EQ(doubled.size(), 42u);
    for (std::size_t i = 0; i < 21; ++i) EXPECT_EQ(doubled[2 * i], doubled[2 * i + 1]);

    Port().SetByteFaults({.corrupt = 1.0});
    const Bytes corrupted = client->Request(req::kStatus, 21);
    EXPECT_EQ(BitsDiffering(corrupted, ans::kStatusPair), 21) << "one flipped bit in every byte";

    Port().SetByteFaults({});
    Port().DropNextBytes(3);
    const Bytes cut = client->Request(req::kStatus, 21, 300);
    EXPECT_EQ(cut, Bytes(ans::kStatusPair.begin() + 3, ans::kStatusPair.end()));
}

TEST_F(SimFaults, RecordsAreSkippedRepeatedAndMiscounted) {
    // Steps between consecutive counters over everything received so far.
    Bytes all = StartStream(5);
    auto steps = [&] {
        std::vector<int> s;
        const auto counters = Counters(all, 5);
        for (std::size_t i = 1; i < counters.size(); ++i)
            s.push_back((counters[i] - counters[i - 1] + 256) % 256);
        return s;
    };
    // Reads on until the fault shows: records generated before it may still be queued for the reader.
    auto until = [&](auto shows) {
        for (int i = 0; i < 100 && !shows(steps()); ++i) {
            const Bytes b = client->ReadCount(5 * 5);
            all.insert(all.end(), b.begin(), b.end());
        }
        return shows(steps());
    };
    auto count = [](int step) {
        return [step](const std::vector<int>& s) { return std::count(s.begin(), s.end(), step); };
    };
    Port().SkipRecords(2);
    EXPECT_TRUE(until([&](const auto& s) { return count(3)(s) > 0; }));
    EXPECT_EQ(count(3)(steps()), 1) << "two records missing once";
    EXPECT_EQ(Port().Counters().skippedRecords, 2u);

    Port().RepeatNextRecord();
    EXPECT_TRUE(until([&](const auto& s) { return count(0)(s) > 0; }));
    EXPECT_EQ(count(0)(steps()), 1) << "one record twice";

    Port().CorruptNextRecordCounter();
    EXPECT_TRUE(until([](const auto& s) {
        return std::count_if(s.begin(), s.end(), [](int x) { return x > 3; }) > 0;
    })) << "a counter far off";
    EXPECT_EQ(Port().Counters().corruptedCounters, 1u);
    client->Write(req::kStop);
}

TEST_F(SimFaults, StalledStreamPausesAndResumesWithoutAGap) {
    const Bytes first = StartStream(10);
    Port().SetStalled(true);
    // Whatever was under way comes, then nothing.
    const std::size_t sent = Port().Counters().streamedRecords * 5;
    ASSERT_GE(sent, first.size());
    const Bytes before = client->ReadCount(sent - first.size());
    EXPECT_EQ(before.size(), sent - first.size());
    EXPECT_TRUE(client->ReadFor(300).empty());
    EXPECT_TRUE(Port().Stream().stalled);
    Port().SetStalled(false);
    const Bytes after = client->ReadCount(5 * 5);
    Bytes all = first;
    all.insert(all.end(), before.begin(), before.end());
    all.insert(all.end(), after.begin(), after.end());
    const auto counters = Counters(all, 5);
    for (std::size_t i = 1; i < counters.size(); ++i) EXPECT_EQ(counters[i], (counters[i - 1] + 1) % 256);
    client->Write(req::kStop);
}

TEST_F(SimFaults, VanishedSensorIsSilentThenSaysHello) {
    // Away for far longer than the look at its silence takes, even on a loaded machine.
    Port().VanishFor(1500);
    EXPECT_FALSE(Port().Powered());
    EXPECT_TRUE(client->Request(req::kStatus, 21, 200).empty());
    EXPECT_EQ(client->ReadCount(8), ans::kHello);
    EXPECT_EQ(client->Request(req::kStatus, 21), ans::kStatusPair);

    Port().Vanish();
    EXPECT_TRUE(client->Request(req::kStatus, 21, 300).empty());
    Port().Return();
    EXPECT_EQ(client->ReadCount(8), ans::kHello);
}

TEST_F(SimFaults, UnpluggedPortHangsUpAndLeavesTheDeviceMap) {
    const std::string oldPath = Port().SlavePath();
    Port().Unplug();
    EXPECT_TRUE(client->WaitHangUp(kWaitMs));
    EXPECT_TRUE(plat::ReadMappedDevices().empty());
    client.reset();

    ASSERT_TRUE(Port().Replug());
    EXPECT_NE(Port().SlavePath(), oldPath) << "plugged in again under a new name, though the old one is free";
    const auto devices = plat::ReadMappedDevices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].path, Port().SlavePath());
    CPtyClient again(Port().SlavePath(), 230400);
    // The hello after power-up may or may not have found the port open.
    ASSERT_TRUE(WaitUntil([&] { return Port().Powered(); }));
    again.ReadFor(300);
    EXPECT_EQ(again.Request(req::kStatus, 21), ans::kStatusPair);
}

// A port unplugged opens for nobody from then on: not while its pseudo-terminal is still held (the
// kernel ends it only once the last holder of the master lets go), nor once a new pseudo-terminal
// could take its number.
TEST_F(SimFaults, AnUnpluggedPortOpensForNobody) {
    const std::string path = Port().SlavePath();
    client.reset();
    plat::CUniqueFd lateHolder = HoldMasterOf(path);
    ASSERT_TRUE(lateHolder);
    Port().Unplug();
    EXPECT_FALSE(Opens(path)) << "while its pseudo-terminal is still held";
    lateHolder.Reset();
    // New pseudo-terminals take the lowest numbers free.
    std::vector<std::unique_ptr<PtyPair>> others;
    for (int i = 0; i < 16; ++i) {
        others.push_back(std::make_unique<PtyPair>());
        EXPECT_NE(others.back()->SlavePath(), path);
    }
    EXPECT_FALSE(Opens(path));
}

TEST_F(SimFaults, SlowAnswersComeLate) {
    Port().SetAnswerDelay(300);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(client->Request(req::kStatus, 21), ans::kStatusPair);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(280));
}

TEST(SimSearchScenario, FivePortsForTheSearch) {
    CSensorSim sim;
    const auto ports = sim.AddSearchScenario();
    ASSERT_EQ(ports.size(), 5u);
    ASSERT_TRUE(sim.Start());
    EXPECT_EQ(plat::ReadMappedDevices().size(), 5u);
    for (int baud : {115200, 230400}) {
        for (int p : ports) {
            CPtyClient client(sim.Port(p).SlavePath(), baud);
            client.ReadFor(30);
            const int sensorBaud = p == ports[0] ? 230400 : p == ports[1] ? 115200 : 0;
            // What must come is waited for; where nothing may come, a short look.
            const bool streaming = p == ports[4] && baud == 115200;
            const bool comes = baud == sensorBaud || p == ports[3] || streaming;
            const Bytes answer = client.Request(req::kStatus,
                                                baud == sensorBaud ? 21
                                                : streaming        ? 43
                                                : comes            ? 1
                                                                   : 43,
                                                comes ? kWaitMs : 250);
            const bool status = answer.size() == 21 && answer[1] == 'B';
            EXPECT_EQ(status, baud == sensorBaud) << "port " << p << " at " << baud;
            if (p == ports[3]) {
                EXPECT_FALSE(answer.empty()) << "the noisy device chatters at any rate";
            }
            if (p == ports[2]) {
                EXPECT_TRUE(answer.empty()) << "the silent port";
            }
            if (p == ports[4] && baud == 115200) {
                EXPECT_GT(answer.size(), 42u) << "already streaming";
            }
        }
    }
    // The streaming sensor stops on the stop sequence and then answers like any other.
    CPtyClient streaming(sim.Port(ports[4]).SlavePath(), 115200);
    streaming.Write(req::kStop);
    ASSERT_TRUE(WaitUntil([&] { return !sim.Port(ports[4]).Stream().on; }));
    streaming.ReadFor(150);
    EXPECT_EQ(streaming.Request(req::kStatus, 21).size(), 21u);
}
