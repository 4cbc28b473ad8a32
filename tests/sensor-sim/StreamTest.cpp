// The measuring stream of a simulated sensor: acknowledgement, counted records at the rate the
// rate code asks for, the stop sequence, the control signal inside the stream, the line's limit, and
// the master and slaves of a multi-sensor interface.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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

// Streams for the given time and returns the records a second, as the slope of a least-squares line
// through (arrival time, records so far): a late delivery at either end, as on a loaded machine,
// then moves the result by little.
double MeasureRate(const Bytes& start, std::size_t width, int seconds) {
    Streaming s;
    s.client.Write(start);
    EXPECT_EQ(s.client.ReadCount(7), ans::kAck);
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::pair<double, double>> points;
    std::size_t bytes = 0;
    while (std::chrono::steady_clock::now() - t0 < std::chrono::seconds(seconds)) {
        bytes += s.client.ReadFor(20).size();
        points.emplace_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
                            static_cast<double>(bytes / width));
    }
    s.client.Write(req::kStop);
    double mt = 0, mr = 0;
    for (const auto& [t, r] : points) mt += t, mr += r;
    mt /= points.size(), mr /= points.size();
    double num = 0, den = 0;
    for (const auto& [t, r] : points) num += (t - mt) * (r - mr), den += (t - mt) * (t - mt);
    return num / den;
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

    s.client.Write(req::kStop);
    s.client.ReadFor(100);  // what was on the line already
    EXPECT_TRUE(s.client.ReadFor(200).empty());
    EXPECT_FALSE(s.sim.Port(s.port).Stream().on);
    EXPECT_EQ(s.sim.Port(s.port).Counters().stopSequences, 1u);
    EXPECT_EQ(s.client.Request(req::kStatus, 21), ans::kStatusPair) << "answers again after the stop";
}

TEST(SimStream, PacingHoldsTheRateOfTheRateCodeAt1000PerSecond) {
    EXPECT_NEAR(MeasureRate(req::kStreamA5, 3, 4), 1000.0, 10.0);
}

TEST(SimStream, PacingHoldsTheRateOfTheRateCodeAt2500PerSecond) {
    EXPECT_NEAR(MeasureRate(req::kStreamA2, 3, 4), 2500.0, 25.0);
}

TEST(SimStream, ControlSignalInTheStreamIsAcknowledgedAtARecordBoundary) {
    Streaming s;
    s.client.Write(req::kStreamBoth25);  // 200 a second
    ASSERT_EQ(s.client.ReadCount(7), ans::kAck);
    s.client.ReadCount(5 * 10);
    s.client.Write(req::kControlOn);
    Bytes tail = s.client.ReadFor(300);
    ASSERT_GE(tail.size(), 7u);
    const Bytes last(tail.end() - 7, tail.end());
    EXPECT_EQ(last, ans::kAck) << "nothing follows the acknowledgement";
    EXPECT_EQ((tail.size() - 7) % 5, 0u) << "whole records before it";
    EXPECT_TRUE(s.sim.Port(s.port).ControlOn());
    EXPECT_FALSE(s.sim.Port(s.port).Stream().on);

    s.client.Write(req::kStreamBoth25);
    EXPECT_EQ(s.client.ReadCount(7), ans::kAck);
    EXPECT_TRUE(Consecutive(Counters(s.client.ReadCount(5 * 5), 5), 0)) << "a new start counts from 0";
    s.client.Write(req::kStop);
}

TEST(SimStream, TheLineCarriesNoMoreThanItsBaudRate) {
    Streaming s(115200);
    s.client.Write(req::kStreamBoth1);  // 5000 records of 5 bytes a second: twice what 115200 carries
    ASSERT_EQ(s.client.ReadCount(7), ans::kAck);
    const auto t0 = std::chrono::steady_clock::now();
    std::size_t bytes = 0;
    while (std::chrono::steady_clock::now() - t0 < std::chrono::seconds(2))
        bytes += s.client.ReadFor(50).size();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    s.client.Write(req::kStop);
    EXPECT_LT(bytes / elapsed, 11520 * 1.03);
    EXPECT_GT(bytes / elapsed, 11520 * 0.8);
    EXPECT_GT(s.sim.Port(s.port).Counters().overrunRecords, 1000u);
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
    for (auto& c : clients) c->ReadFor(100);
    for (auto& c : clients) EXPECT_TRUE(c->ReadFor(150).empty());
    EXPECT_FALSE(sim.Port(ports[1]).Stream().armedAsSlave) << "a new run needs a new set-up";

    clients[0]->Write(req::kStreamA25);
    EXPECT_EQ(clients[0]->ReadCount(7), ans::kAck);
    EXPECT_EQ(clients[0]->ReadCount(3).size(), 3u);
    EXPECT_TRUE(clients[1]->ReadFor(150).empty()) << "a slave not set up stays silent";
    clients[0]->Write(req::kStop);
}
