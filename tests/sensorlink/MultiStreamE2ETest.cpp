// The multi-sensor receive core against the simulated four-port interface, through the real port
// managers and receive threads: slave set-up, a synchronised stream of four sensors, a stalled
// port and an unplugged port.
//
// The window below plays the link's part for the multi-port data messages: it gathers each port's
// receptions in its bounded buffer, counts the slaves' acknowledgements of the set-up, runs the
// stream decoder while the run is on, and ends the run as the link does: the watchdog or an event
// of the decoder stops every port.
//
// The tests of a broken stream run the watchdog in virtual time: the streams flow in real time, and
// the test lets watchdog time pass only once it has seen what the ports did meanwhile. On a loaded
// machine a real-time watchdog may run out before the records waiting for the window are read, or
// after a queue has already overflowed, and which of the two ends the run is what they check.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/MsgWnd.h"
#include "ports/PortManGui.h"
#include "sensorlink/MultiPortBuffer.h"
#include "sensorlink/MultiSensorSetup.h"
#include "sensorlink/MultiStreamDecoder.h"
#include "sensorlink/Talvik_Send.h"
#include "tests/support/TestSupport.h"
#include "tools/sensor-sim/SensorSim.h"

using testsupport::PumpFor;
using testsupport::PumpUntil;

namespace {

constexpr UINT_PTR kWatchdogTimer = 5;
constexpr UINT kWatchdogMs = 800;
constexpr int kRateIndex1000 = 3;  // rate code 5: 1000 records per second
constexpr int kRateIndex5000 = 0;  // rate code 1: 5000 records per second
// How long a wait for what must come may take: it only tells a hang from a loaded machine.
constexpr int kLongWaitMs = 60000;

class MultiPortLink : public CMsgWnd, public IMultiStreamSink {
public:
    explicit MultiPortLink(sensorsim::CSensorSim& sim, const std::vector<int>& ports) {
        m_proto.SetAddress(0x01, 0xFF);
        for (std::size_t n = 0; n < ports.size(); ++n) {
            auto pm = std::make_unique<CPortManGui>(GetSafeHwnd(), MultiPortEventMessage(static_cast<int>(n)),
                                                    MultiPortDataMessage(static_cast<int>(n)), true, false);
            pm->SetEventNotification(nullptr, PMEV_ARRIVAL | PMEV_REMOVAL);
            pm->Close(false);
            pm->m_dcb.BaudRate = 230400;
            pm->m_dcb.ByteSize = 8;
            pm->m_dcb.Parity = NOPARITY;
            pm->m_dcb.StopBits = ONESTOPBIT;
            pm->SetFlowControl(FLOW_NONE);
            opened = pm->Open(sim.Port(ports[n]).ComName()) && opened;
            m_ports.push_back(std::move(pm));
        }
    }
    ~MultiPortLink() override {
        ReleaseHandle();
        for (auto& pm : m_ports) pm->Close(false);
    }

    int Count() const { return static_cast<int>(m_ports.size()); }

    // The slave set-up: every slave must acknowledge before the master is started.
    bool SetUpSlaves() {
        m_setUp = true;
        slaveAcks = 0;
        for (auto& b : m_buffers) b.Clear();
        const std::string frame = BuildSlaveSetupFrame(m_proto);
        for (int n = 1; n < Count(); ++n)
            if (!m_ports[static_cast<std::size_t>(n)]->WriteString(frame)) return false;
        const bool all = PumpUntil([&] { return slaveAcks == Count() - 1; }, kLongWaitMs);
        m_setUp = false;
        return all;
    }

    bool Start(int rateIndex) {
        m_decoder.BeginRun(Count(), true, InterfaceAckFrame(m_proto));
        for (auto& b : m_buffers) b.Clear();
        running = true;
        m_proto.SetRateCode(rateIndex);
        std::string frame;
        m_proto.StartStreamA(&frame);
        SetTimer(kWatchdogTimer, kWatchdogMs);
        return m_ports[0]->WriteString(frame);
    }

    // Ends the run: ten 0x02 to every port, interleaved. Records already on their way are
    // dropped.
    void StopAllPorts() {
        KillTimer(kWatchdogTimer);
        running = false;
        SendStopSequence();
    }
    void SendStopSequence() {
        for (int i = 0; i < 10; ++i)
            for (auto& pm : m_ports) pm->WriteByte(CTalvik_Send::STX);
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        for (int n = 0; n < Count(); ++n) {
            if (message == MultiPortDataMessage(n)) {
                OnReceive(n, std::span(reinterpret_cast<const std::uint8_t*>(lParam), wParam));
                return 0;
            }
            if (message == MultiPortEventMessage(n)) {
                portEvents.push_back(static_cast<DWORD>(wParam));
                return 0;
            }
        }
        return CMsgWnd::WindowProc(message, wParam, lParam);
    }

    void OnTimer(UINT_PTR id) override {
        KillTimer(id);
        if (id != kWatchdogTimer || !running) return;
        protocolError = true;
        StopAllPorts();
    }

    bool OnSampleVector(std::span<const int> readings) override {
        vectors.emplace_back(readings.begin(), readings.end());
        return true;
    }
    void OnMissingValue(int) override { ++missing; }

    std::size_t Queued(int slot) const { return m_decoder.GetPort(slot).anQueue.size(); }

    bool opened = true;
    bool running = false;
    bool protocolError = false;
    int slaveAcks = 0;
    int missing = 0;
    std::vector<MultiStreamEvent> events;
    std::vector<std::vector<int>> vectors;
    std::vector<DWORD> portEvents;
    std::array<std::size_t, 4> slaveBytesBeforeStart{};  // read before the master's acknowledgement

private:
    void OnReceive(int n, std::span<const std::uint8_t> bytes) {
        if (bytes.empty()) return;
        CMultiPortBuffer& buffer = m_buffers[static_cast<std::size_t>(n)];
        if (!buffer.Append(bytes)) return;
        if (m_setUp) {
            for (auto cut = buffer.CutFrame(CTalvik_Send::CMD_STREAM); cut.result == MultiFrameCut::FRAME;
                 cut = buffer.CutFrame(CTalvik_Send::CMD_STREAM))
                if (static_cast<std::uint8_t>(cut.strFrame[1]) == CTalvik_Send::CMD_ACK) ++slaveAcks;
            return;
        }
        if (!running) {
            buffer.Clear();
            return;
        }
        if (n > 0 && !m_decoder.IsStreaming())
            slaveBytesBeforeStart[static_cast<std::size_t>(n)] += bytes.size();
        if (buffer.Size() < 3) return;
        const MultiStreamResult r = m_decoder.Decode(n, m_buffers, *this);
        if (r.bRearmWatchdog) SetTimer(kWatchdogTimer, kWatchdogMs);
        if (r.event == MultiStreamEvent::NONE || r.event == MultiStreamEvent::STREAM_STARTED) return;
        events.push_back(r.event);
        StopAllPorts();
    }

    CTalvik_Send m_proto;
    std::vector<std::unique_ptr<CPortManGui>> m_ports;
    std::array<CMultiPortBuffer, 4> m_buffers;
    CMultiStreamDecoder m_decoder;
    bool m_setUp = false;
};

class MultiSensorInterface : public ::testing::Test {
protected:
    void SetUp() override {
        ports = sim.AddMultiSensorInterface(4, {.baud = 230400, .oneShaftForTheInterface = true});
        ASSERT_TRUE(sim.Start());
        link = std::make_unique<MultiPortLink>(sim, ports);
        ASSERT_TRUE(link->opened);
    }
    void TearDown() override {
        link.reset();
        sim.Stop();
    }
    bool AllStreamsOff() {
        for (int p : ports)
            if (sim.Port(p).Stream().on) return false;
        return true;
    }
    // What the window and the ports have done, for a failure message.
    std::string Progress() {
        std::string text = "running " + std::to_string(link->running) + ", events " +
                           std::to_string(link->events.size()) + ", vectors " +
                           std::to_string(link->vectors.size());
        if (!link->events.empty())
            text += ", first event " + std::to_string(static_cast<int>(link->events[0]));
        for (int slot = 0; slot < 4; ++slot)
            text += "; port " + std::to_string(slot) + ": queued " + std::to_string(link->Queued(slot)) +
                    ", streamed " + std::to_string(Streamed(slot)) + ", on " +
                    std::to_string(sim.Port(ports[slot]).Stream().on);
        return text;
    }
    // Records a port has streamed, and those of them the window has read.
    std::size_t Streamed(int slot) { return sim.Port(ports[slot]).Counters().streamedRecords; }
    std::size_t Delivered(int slot) { return link->vectors.size() + link->Queued(slot); }
    // Every port has received the stop sequence.
    bool EveryPortStopped() {
        for (int p : ports)
            if (sim.Port(p).Counters().stopSequences == 0) return false;
        return true;
    }

    sensorsim::CSensorSim sim;
    std::vector<int> ports;
    std::unique_ptr<MultiPortLink> link;
};

TEST_F(MultiSensorInterface, SlavesAreSetUpBeforeTheMasterStarts) {
    ASSERT_TRUE(link->SetUpSlaves());
    for (int slot = 1; slot < 4; ++slot) EXPECT_TRUE(sim.Port(ports[slot]).Stream().armedAsSlave) << slot;
    EXPECT_FALSE(sim.Port(ports[0]).Stream().armedAsSlave);
    EXPECT_TRUE(sim.Port(ports[0]).ReceivedFrames().empty()) << "the master gets no set-up";
}

// Four sensors for ten seconds: every record of every port reaches a vector, cycle by cycle, in
// step (the simulated sensors read the same shaft at the same moments).
TEST_F(MultiSensorInterface, FourSensorsStreamInStepForTenSeconds) {
    ASSERT_TRUE(link->SetUpSlaves());
    ASSERT_TRUE(link->Start(kRateIndex1000));
    PumpFor(10000);
    EXPECT_TRUE(link->running);
    // The records on their way when the streams stop are decoded as well: every record streamed
    // ends in a vector or waits in its port's queue for the others.
    link->SendStopSequence();
    ASSERT_TRUE(PumpUntil([&] { return AllStreamsOff(); }, kLongWaitMs));
    auto allAccounted = [&] {
        for (int slot = 0; slot < 4; ++slot)
            if (Delivered(slot) != Streamed(slot)) return false;
        return true;
    };
    EXPECT_TRUE(PumpUntil(allAccounted, kLongWaitMs));
    link->StopAllPorts();

    EXPECT_TRUE(link->events.empty());
    EXPECT_FALSE(link->protocolError);
    EXPECT_EQ(link->missing, 0);
    EXPECT_GT(link->vectors.size(), 9000u);
    std::size_t unequal = 0;
    for (const auto& v : link->vectors) {
        ASSERT_EQ(v.size(), 4u);
        if (v[1] != v[0] || v[2] != v[0] || v[3] != v[0]) ++unequal;
    }
    EXPECT_EQ(unequal, 0u);
    for (int slot = 0; slot < 4; ++slot) {
        const auto c = sim.Port(ports[slot]).Counters();
        EXPECT_EQ(c.overrunRecords, 0u);
        EXPECT_EQ(c.skippedRecords, 0u);
    }
}

// Each port is a device of its own, read by a thread of its own: the slaves' first records may be
// read before the master's acknowledgement of the start. They belong to the run: its first vector
// holds every sensor's first reading, and the run goes on in step.
TEST_F(MultiSensorInterface, SlaveRecordsReadBeforeTheMasterAcknowledgesBelongToTheRun) {
    plat::CManualClockScope clock;  // the start's watchdog waits for what the test sees
    ASSERT_TRUE(link->SetUpSlaves());
    sim.Port(ports[0]).HoldDelivery(true);
    ASSERT_TRUE(link->Start(kRateIndex1000));
    auto slavesAhead = [&] {
        for (int slot = 1; slot < 4; ++slot)
            if (link->slaveBytesBeforeStart[static_cast<std::size_t>(slot)] < 30) return false;
        return true;
    };
    ASSERT_TRUE(PumpUntil(slavesAhead, kLongWaitMs)) << Progress();
    sim.Port(ports[0]).HoldDelivery(false);
    ASSERT_TRUE(PumpUntil([&] { return link->vectors.size() > 300; }, kLongWaitMs)) << Progress();
    EXPECT_TRUE(link->running);
    EXPECT_TRUE(link->events.empty());
    for (int slot = 0; slot < 4; ++slot) {
        const auto streamed = sim.Port(ports[slot]).StreamedReadings();
        ASSERT_FALSE(streamed.empty()) << slot;
        EXPECT_EQ(link->vectors[0][static_cast<std::size_t>(slot)], streamed[0][0]) << slot;
    }
    for (std::size_t k = 0; k < 300; ++k)
        ASSERT_EQ(link->vectors[k], std::vector<int>(4, link->vectors[k][0])) << k;
    link->StopAllPorts();
    EXPECT_TRUE(PumpUntil([&] { return AllStreamsOff(); }, kLongWaitMs));
}

// One port stalls: the others run ahead until the watchdog (at a moderate rate) or the bound of
// their queues (at a fast one) ends the run, and every port is told to stop. The records the other
// ports deliver meanwhile do not re-arm the watchdog.
TEST_F(MultiSensorInterface, StalledPortEndsTheRunAndEveryPortIsStopped) {
    plat::CManualClockScope clock;
    for (const int rateIndex : {kRateIndex1000, kRateIndex5000}) {
        SCOPED_TRACE(rateIndex);
        link->protocolError = false;
        link->events.clear();
        link->vectors.clear();
        ASSERT_TRUE(link->SetUpSlaves());
        ASSERT_TRUE(link->Start(rateIndex));
        // The stream flows. At the fast rate the bound of a queue is a fifth of a second, which a
        // loaded machine may take to read one port: the stall follows at once.
        const std::size_t flowing = rateIndex == kRateIndex1000 ? 200 : 20;
        ASSERT_TRUE(PumpUntil([&] { return link->vectors.size() > flowing; }, kLongWaitMs)) << Progress();
        // Complete cycles keep the watchdog armed.
        for (int step = 0; rateIndex == kRateIndex1000 && step < 3; ++step) {
            clock.Advance(kWatchdogMs / 2);
            ASSERT_TRUE(link->running) << step;
            const std::size_t streamed = link->vectors.size();
            ASSERT_TRUE(PumpUntil([&] { return link->vectors.size() > streamed + 100; }, kLongWaitMs))
                << Progress();
        }
        sim.Port(ports[2]).SetStalled(true);
        if (rateIndex == kRateIndex1000) {
            // A second's records fill a queue; the others get well ahead, still inside that bound,
            // once the stalled port's last records are in.
            ASSERT_TRUE(PumpUntil([&] { return Delivered(2) == Streamed(2) && link->Queued(0) >= 200; },
                                  kLongWaitMs));
            clock.Advance(kWatchdogMs / 2);
            ASSERT_TRUE(PumpUntil([&] { return link->Queued(0) >= 400; }, kLongWaitMs));
            ASSERT_TRUE(link->running);
            clock.Advance(kWatchdogMs / 2);
            EXPECT_TRUE(link->protocolError);
            EXPECT_TRUE(link->events.empty());
        } else {
            ASSERT_TRUE(PumpUntil([&] { return !link->running; }, kLongWaitMs));
            EXPECT_EQ(link->events, (std::vector<MultiStreamEvent>{MultiStreamEvent::QUEUE_OVERFLOW}));
            EXPECT_FALSE(link->protocolError);
        }
        EXPECT_FALSE(link->running);
        EXPECT_TRUE(PumpUntil([&] { return AllStreamsOff() && EveryPortStopped(); }, kLongWaitMs));
        sim.Port(ports[2]).SetStalled(false);
        for (int p : ports) sim.Port(p).ClearLogs();
    }
}

// An unplugged port delivers nothing more: the watchdog ends the run before the queues of the others
// overflow, and the others are stopped.
TEST_F(MultiSensorInterface, UnpluggedPortEndsTheRun) {
    plat::CManualClockScope clock;
    ASSERT_TRUE(link->SetUpSlaves());
    ASSERT_TRUE(link->Start(kRateIndex1000));
    ASSERT_TRUE(PumpUntil([&] { return link->vectors.size() > 300; }, kLongWaitMs)) << Progress();
    ASSERT_TRUE(link->running);
    sim.Port(ports[3]).Unplug();
    // The removal comes behind the port's last reception.
    ASSERT_TRUE(PumpUntil([&] { return !link->portEvents.empty() && link->Queued(0) >= 200; }, kLongWaitMs));
    clock.Advance(kWatchdogMs / 2);
    ASSERT_TRUE(PumpUntil([&] { return link->Queued(0) >= 400; }, kLongWaitMs));
    ASSERT_TRUE(link->running);
    clock.Advance(kWatchdogMs / 2);
    EXPECT_FALSE(link->running);
    EXPECT_TRUE(link->protocolError);
    EXPECT_TRUE(PumpUntil([&] { return !sim.Port(ports[0]).Stream().on; }, kLongWaitMs))
        << "the others are stopped";
    EXPECT_TRUE(link->events.empty());
}

}  // namespace
