// The measuring stream of a simulated sensor: acknowledgement, counted records at the rate the
// rate code asks for, the stop sequence, the control signal inside the stream, the line's limit, and
// the master and slaves of a multi-sensor interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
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

bool AllStreamsOff(CSensorSim& sim, const std::vector<int>& ports) {
    return std::none_of(ports.begin(), ports.end(), [&](int p) { return sim.Port(p).Stream().on; });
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
    ASSERT_TRUE(WaitUntil([&] { return AllStreamsOff(sim, ports); }));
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

namespace {

// The lowest and highest reading of channel A in records of the given width (counter first).
struct Span {
    int lowest = INT_MAX;
    int highest = INT_MIN;
    std::size_t records = 0;
};

Span SpanOfA(const Bytes& records, std::size_t width) {
    Span span;
    for (std::size_t at = 0; at + width <= records.size(); at += width) {
        const int a = static_cast<std::int16_t>(records[at + 1] << 8 | records[at + 2]);
        span.lowest = std::min(span.lowest, a);
        span.highest = std::max(span.highest, a);
        ++span.records;
    }
    return span;
}

// No two sensors' readings of A meet: each lies in a band of its own, apart from the others' by
// more than 800 counts (2 N*m of a 50 N*m sensor), and within the sensor's range.
void ExpectBandsApart(const std::vector<Span>& spans) {
    for (std::size_t i = 0; i < spans.size(); ++i) {
        EXPECT_GT(spans[i].records, 100u) << i;
        EXPECT_GE(spans[i].lowest, -20000) << i;
        EXPECT_LE(spans[i].highest, 20000) << i;
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_TRUE(spans[i].lowest > spans[j].highest + 800 || spans[j].lowest > spans[i].highest + 800)
                << i << " [" << spans[i].lowest << ", " << spans[i].highest << "] and " << j << " ["
                << spans[j].lowest << ", " << spans[j].highest << "]";
    }
}

// The trace's line of a port's stream that ended: "stream off after N records, A LOW to HIGH N*m".
struct TracedSpan {
    std::size_t records = 0;
    double lowest = 0, highest = 0;
    std::string unit;
};

std::map<std::string, TracedSpan> TracedSpans(std::FILE* trace) {
    std::map<std::string, TracedSpan> spans;
    std::rewind(trace);
    char line[256];
    while (std::fgets(line, sizeof line, trace)) {
        char port[32] = {}, unit[16] = {};
        TracedSpan span;
        unsigned long long records = 0;
        double seconds = 0;
        if (std::sscanf(line, "%lf %31s stream off after %llu records, A %lf to %lf %15s", &seconds, port,
                        &records, &span.lowest, &span.highest, unit) == 6) {
            span.records = records;
            span.unit = unit;
            spans[port] = span;
        }
    }
    return spans;
}

}  // namespace

// Each sensor of an interface turns a shaft of its own: its readings lie in a band no other port's
// reach, and the trace names each stream's span in the channel's unit (the nominal count, 20000,
// reads as 50 N*m).
TEST(SimMultiSensor, EachPortStreamsALoadOfItsOwnAndTheTraceNamesItsSpan) {
    std::FILE* trace = std::tmpfile();
    ASSERT_NE(trace, nullptr);
    std::vector<Span> spans;
    std::vector<std::string> names;
    {
        CSensorSim sim;
        const auto ports = sim.AddMultiSensorInterface(4);
        sim.SetTrace(trace);
        ASSERT_TRUE(sim.Start());
        std::vector<std::unique_ptr<CPtyClient>> clients;
        for (int p : ports) {
            clients.push_back(std::make_unique<CPtyClient>(sim.Port(p).SlavePath(), 230400));
            names.push_back(sim.Port(p).ComName());
        }
        for (std::size_t slot = 1; slot < clients.size(); ++slot)
            ASSERT_EQ(clients[slot]->Request(req::kSlaveSetUp, 7), ans::kAck) << slot;
        clients[0]->Write(req::kStreamA25);
        ASSERT_EQ(clients[0]->ReadCount(7), ans::kAck);
        std::vector<Bytes> records(clients.size());
        for (std::size_t slot = 0; slot < clients.size(); ++slot)
            records[slot] = clients[slot]->ReadCount(3 * 300);
        clients[0]->Write(req::kStop);
        ASSERT_TRUE(WaitUntil([&] { return AllStreamsOff(sim, ports); }));
        for (std::size_t slot = 0; slot < clients.size(); ++slot) {
            const std::size_t sent = sim.Port(ports[slot]).Counters().streamedRecords * 3;
            ASSERT_GE(sent, records[slot].size());
            const Bytes rest = clients[slot]->ReadCount(sent - records[slot].size());
            records[slot].insert(records[slot].end(), rest.begin(), rest.end());
            spans.push_back(SpanOfA(records[slot], 3));
        }
    }
    ExpectBandsApart(spans);
    const auto traced = TracedSpans(trace);
    std::fclose(trace);
    for (std::size_t slot = 0; slot < spans.size(); ++slot) {
        ASSERT_EQ(traced.count(names[slot]), 1u) << names[slot];
        const TracedSpan& t = traced.at(names[slot]);
        EXPECT_EQ(t.records, spans[slot].records) << slot;
        EXPECT_NEAR(t.lowest, spans[slot].lowest * 50.0 / 20000, 0.001) << slot;  // 3 decimals
        EXPECT_NEAR(t.highest, spans[slot].highest * 50.0 / 20000, 0.001) << slot;
        EXPECT_EQ(t.unit, "N*m") << slot;
    }
}

// Sensors of one kind, each on a port of its own, turn shafts of their own as well.
TEST(SimStream, SensorsOfOneKindStreamLoadsOfTheirOwn) {
    CSensorSim sim;
    const auto ports = sim.AddSensors(*MakeProfile("pair"), 4, {.baud = 230400});
    ASSERT_TRUE(sim.Start());
    std::vector<Span> spans;
    for (int p : ports) {
        CPtyClient client(sim.Port(p).SlavePath(), 230400);
        client.Write(req::kStreamBoth25);
        ASSERT_EQ(client.ReadCount(7), ans::kAck);
        const Bytes records = client.ReadCount(5 * 200);
        ASSERT_EQ(records.size(), 5u * 200);
        spans.push_back(SpanOfA(records, 5));
        EXPECT_TRUE(StopAndReadTheRest(sim, p, client, records.size(), 5));
    }
    ExpectBandsApart(spans);
}
