// The measuring stream of a simulated sensor: acknowledgement, counted records at the rate the
// rate code asks for, the stop sequence, the control signal inside the stream, the line's limit, and
// the master and slaves of a multi-sensor interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "tests/sensor-sim/SimTestSupport.h"
#include "tools/sensor-sim/SensorSim.h"

using namespace sensorsim;
using namespace sensorsim_test;

namespace {

bool Consecutive(const std::vector<int>& counters, int first) {
    for (std::size_t i = 0; i < counters.size(); ++i)
        if (counters[i] != static_cast<int>((first + i) % 256)) return false;
    return true;
}

struct Streaming {
    CSensorSim sim;
    int port;
    CPtyClient client;
    explicit Streaming(int baud = 230400)
        : port(sim.AddSensor(*MakeProfile("pair"), {.baud = baud})),
          client((sim.Start(), sim.Port(port).SlavePath()), baud) {}
};

// Stops the stream and reads what of it is still to come: every record the sensor put on the line
// (`read` bytes of records have been read so far, `width` each), then nothing more. False when
// something else came or something was missing.
bool StopAndReadTheRest(CSensorSim& sim, int port, CPtyClient& client, std::size_t read, std::size_t width) {
    client.Write(req::kStop);
    if (!WaitUntil([&] { return !sim.Port(port).Stream().on; })) return false;
    const std::size_t sent = sim.Port(port).Counters().streamedRecords * width;
    return sent >= read && client.ReadCount(sent - read).size() == sent - read && client.ReadFor(200).empty();
}

// A stream at a rate code: the rate the sensor streams at, and counted records of one channel. (The
// rate the records arrive at on the machine's clock is a benchmark's figure.)
void ExpectStreamAt(const Bytes& start, double recordsPerSecond) {
    Streaming s;
    s.client.Write(start);
    ASSERT_EQ(s.client.ReadCount(7), ans::kAck);
    const auto info = s.sim.Port(s.port).Stream();
    EXPECT_TRUE(info.on);
    EXPECT_EQ(info.channels, 'A');
    EXPECT_DOUBLE_EQ(info.recordsPerSecond, recordsPerSecond);
    const Bytes records = s.client.ReadCount(3 * 500);
    ASSERT_EQ(records.size(), 3u * 500);
    EXPECT_TRUE(Consecutive(Counters(records, 3), 0));
    EXPECT_TRUE(StopAndReadTheRest(s.sim, s.port, s.client, records.size(), 3));
}

}  // namespace

TEST(SimStream, RecordsFollowTheAcknowledgementWithCountersAndStopOnTheStopSequence) {
    Streaming s;
    s.client.Write(req::kStreamBoth50);  // 100 records a second, both channels
    EXPECT_EQ(s.client.ReadCount(7), ans::kAck);
    const Bytes records = s.client.ReadCount(5 * 60);
    ASSERT_EQ(records.size(), 5u * 60);
    EXPECT_TRUE(Consecutive(Counters(records, 5), 0));
    const auto info = s.sim.Port(s.port).Stream();
    EXPECT_TRUE(info.on);
    EXPECT_EQ(info.channels, 'C');
    EXPECT_DOUBLE_EQ(info.recordsPerSecond, 100.0);

    // What was on the line already comes, then nothing.
    EXPECT_TRUE(StopAndReadTheRest(s.sim, s.port, s.client, records.size(), 5));
    EXPECT_FALSE(s.sim.Port(s.port).Stream().on);
    EXPECT_EQ(s.sim.Port(s.port).Counters().stopSequences, 1u);
    EXPECT_EQ(s.client.Request(req::kStatus, 21), ans::kStatusPair) << "answers again after the stop";
}

TEST(SimStream, PacingHoldsTheRateOfTheRateCodeAt1000PerSecond) {
    ExpectStreamAt(req::kStreamA5, 1000.0);
}

TEST(SimStream, PacingHoldsTheRateOfTheRateCodeAt2500PerSecond) {
    ExpectStreamAt(req::kStreamA2, 2500.0);
}

TEST(SimStream, ControlSignalInTheStreamIsAcknowledgedAtARecordBoundary) {
    Streaming s;
    s.client.Write(req::kStreamBoth25);  // 200 a second
    ASSERT_EQ(s.client.ReadCount(7), ans::kAck);
    s.client.ReadCount(5 * 10);
    s.client.Write(req::kControlOn);
    // Records, then the acknowledgement, then nothing.
    Bytes tail;
    while (tail.size() < 7 || !std::equal(ans::kAck.begin(), ans::kAck.end(), tail.end() - 7)) {
        const Bytes more = s.client.ReadCount(1);
        if (more.empty()) break;
        tail.insert(tail.end(), more.begin(), more.end());
    }
    ASSERT_GE(tail.size(), 7u);
    EXPECT_TRUE(s.client.ReadFor(200).empty()) << "nothing follows the acknowledgement";
    EXPECT_EQ((tail.size() - 7) % 5, 0u) << "whole records before it";
    EXPECT_TRUE(s.sim.Port(s.port).ControlOn());
    EXPECT_FALSE(s.sim.Port(s.port).Stream().on);

    s.client.Write(req::kStreamBoth25);
    EXPECT_EQ(s.client.ReadCount(7), ans::kAck);
    EXPECT_TRUE(Consecutive(Counters(s.client.ReadCount(5 * 5), 5), 0)) << "a new start counts from 0";
    s.client.Write(req::kStop);
}

// Of the records the sensor makes, the line takes what its baud rate carries on the sensor's own
// clock (11,520 bytes a second at 115200: 2,304 records of 5 bytes), and every record it took
// arrives. (The bytes a second on the machine's clock are a benchmark's figure.)
TEST(SimStream, TheLineCarriesNoMoreThanItsBaudRate) {
    Streaming s(115200);
    s.client.Write(req::kStreamBoth1);  // 5000 records of 5 bytes a second: twice what 115200 carries
    ASSERT_EQ(s.client.ReadCount(7), ans::kAck);
    const Bytes records = s.client.ReadCount(5 * 5000);
    ASSERT_EQ(records.size(), 5u * 5000);
    EXPECT_TRUE(StopAndReadTheRest(s.sim, s.port, s.client, records.size(), 5));
    const PortCounters counters = s.sim.Port(s.port).Counters();
    EXPECT_GT(counters.overrunRecords, 1000u);
    const double carried = static_cast<double>(counters.streamedRecords) /
                           static_cast<double>(counters.streamedRecords + counters.overrunRecords);
    EXPECT_NEAR(carried, 2304.0 / 5000.0, 0.01);
}

TEST(SimStream, SensorThatCannotStreamRefusesTheStart) {
    CSensorSim sim;
    const int port = sim.AddSensor(*MakeProfile("polled"));
    ASSERT_TRUE(sim.Start());
    CPtyClient client(sim.Port(port).SlavePath(), 115200);
    EXPECT_EQ(client.Request(req::kStreamBoth25, 8), ans::kNakRefused);
    EXPECT_EQ(client.RequestFrame(req::kSingleShot, 16).size(), 16u) << "but answers single readings";
}

TEST(SimMultiSensor, SlavesStartOnTheMastersSignalInLockStep) {
    CSensorSim sim;
    const auto ports = sim.AddMultiSensorInterface(3);
    ASSERT_TRUE(sim.Start());
    std::vector<std::unique_ptr<CPtyClient>> clients;
    for (int p : ports) clients.push_back(std::make_unique<CPtyClient>(sim.Port(p).SlavePath(), 230400));

    for (int slot = 0; slot < 3; ++slot) {
        const Bytes header = clients[slot]->RequestFrame(req::kBlock0, 40);
        ASSERT_EQ(header.size(), 40u);
        EXPECT_EQ(Bytes(header.begin() + 10, header.begin() + 14), Hex("00 0B DB 29"))
            << "one serial: 777001";
        EXPECT_EQ(header[14], slot + 1) << "position on the interface";
        EXPECT_EQ(header[15], 3) << "sensors on the interface";
    }
    EXPECT_EQ(clients[0]->Request(req::kSlaveSetUp, 8), ans::kNakRefused) << "the master is no slave";
    EXPECT_EQ(clients[1]->Request(req::kSlaveSetUp, 7), ans::kAck);
    EXPECT_EQ(clients[2]->Request(req::kSlaveSetUp, 7), ans::kAck);
    EXPECT_TRUE(sim.Port(ports[1]).Stream().armedAsSlave);

    clients[0]->Write(req::kStreamA25);
    EXPECT_EQ(clients[0]->ReadCount(7), ans::kAck);
    EXPECT_TRUE(clients[1]->ReadFor(20).empty())
        << "no slave record right behind the master's acknowledgement";
    for (auto& c : clients) EXPECT_TRUE(Consecutive(Counters(c->ReadCount(3 * 20), 3), 0));
    EXPECT_EQ(sim.Port(ports[2]).Stream().rateCode, 25);

    clients[0]->Write(req::kStop);  // the master's stop ends the slaves' streams as well
    ASSERT_TRUE(WaitUntil([&] {
        for (int p : ports)
            if (sim.Port(p).Stream().on) return false;
        return true;
    }));
    for (std::size_t slot = 0; slot < clients.size(); ++slot) {
        const std::size_t sent = sim.Port(ports[slot]).Counters().streamedRecords * 3;
        ASSERT_GE(sent, 3u * 20);
        EXPECT_EQ(clients[slot]->ReadCount(sent - 3 * 20).size(), sent - 3 * 20) << slot;
    }
    for (auto& c : clients) EXPECT_TRUE(c->ReadFor(150).empty());
    EXPECT_FALSE(sim.Port(ports[1]).Stream().armedAsSlave) << "a new run needs a new set-up";

    clients[0]->Write(req::kStreamA25);
    EXPECT_EQ(clients[0]->ReadCount(7), ans::kAck);
    EXPECT_EQ(clients[0]->ReadCount(3).size(), 3u);
    EXPECT_TRUE(clients[1]->ReadFor(150).empty()) << "a slave not set up stays silent";
    clients[0]->Write(req::kStop);
}
