// The link with a multi-sensor interface of four simulated sensors, through the real port managers:
// the slave set-up and its time-out, single readings and the control signal for all sensors, a
// synchronised stream, and the ways a stream breaks (a sensor out of step, a stalled or unplugged
// port), each of which stops every port.
//
// The ports are opened here as the activation will open them: one port manager per slot, each
// sending its receptions to the link with the slot's data message.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "platform/StringTable.h"
#include "ports/PortManGui.h"
#include "sensorlink/LinkHost.h"
#include "tests/sensorlink/ChainExpect.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/sensorlink/HeldPortReader.h"
#include "tests/sensorlink/LinkTestServices.h"
#include "tests/support/TestSupport.h"
#include "tools/sensor-sim/SensorSim.h"

namespace {

using testsupport::PumpFor;
using testsupport::PumpUntil;

constexpr int kSensors = 4;
constexpr int kRateIndex1000 = 3;  // rate code 5: 1000 records per second
// How long a wait for what must come may take: it only tells a hang from a loaded machine.
constexpr int kLongWaitMs = 60000;

// Keeps every stream sample the link hands to the displays; the measuring pane's watchdog ends the
// run the way the pane does, by stopping it.
class CRecordingServices : public linktest::CLinkTestServices {
public:
    void Attach(CLinkHost& host) {
        m_host = &host;
        linktest::CLinkTestServices::Attach(host);
        paneWindow.onTimer = [this](UINT_PTR id) {
            if (id != linktimer::PANE_WATCHDOG) return;
            ++watchdogExpiries;
            m_host->COM_StopMeasure();
            m_host->COM_SetZMCOMConfgFlow(ZM_STOP_MEASURE);
        };
    }
    void OnStreamSample(const RawSample& sample) override { samples.push_back(sample.anRaw); }

    std::vector<std::array<int, 4>> samples;
    int watchdogExpiries = 0;

private:
    CLinkHost* m_host = nullptr;
};

class MultiSensorLink : public ::testing::Test {
protected:
    void SetUp() override {
        ports = sim.AddMultiSensorInterface(kSensors, {.baud = 230400, .oneShaftForTheInterface = true});
        ASSERT_TRUE(sim.Start());
        host = std::make_unique<CLinkHost>();
        services.Attach(*host);
        services.rateIndex = kRateIndex1000;
        host->SetAddress(0x01, 0xFF);
        host->COM_EnableSequenceRecovery(true);
        In(*host).m_nWatchdogMs = 800;
        In(*host).m_nCountActivePorts = kSensors;
        for (int n = 0; n < kSensors; ++n) {
            auto pm = std::make_unique<CPortManGui>(host->GetSafeHwnd(), MultiPortEventMessage(n),
                                                    MultiPortDataMessage(n), true, false);
            pm->SetEventNotification(nullptr, PMEV_ARRIVAL | PMEV_REMOVAL);
            pm->Close(false);
            pm->m_dcb.BaudRate = 230400;
            pm->m_dcb.ByteSize = 8;
            pm->m_dcb.Parity = NOPARITY;
            pm->m_dcb.StopBits = ONESTOPBIT;
            pm->SetFlowControl(FLOW_NONE);
            ASSERT_TRUE(pm->Open(sim.Port(ports[n]).ComName()));
            In(*host).m_pPortOfSensor[n] = pm.get();
            portMans.push_back(std::move(pm));
        }
    }
    void TearDown() override {
        portMans.clear();
        host.reset();
    }

    void SetUpSlaves() {
        services.slavesReady = false;
        host->COM_Set234ToSlave();
        ASSERT_TRUE(PumpUntil([&] { return services.slavesReady; }, kLongWaitMs));
    }
    bool Fired(UINT_PTR id) const {
        return std::find(services.paneWindow.fired.begin(), services.paneWindow.fired.end(), id) !=
               services.paneWindow.fired.end();
    }
    bool AllStreamsOff() {
        for (int p : ports)
            if (sim.Port(p).Stream().on) return false;
        return true;
    }
    bool EveryPortGotTheStop() {
        for (int p : ports)
            if (sim.Port(p).Counters().stopSequences == 0) return false;
        return true;
    }
    // Starts a run and waits until the first samples come.
    void StartRun() {
        SetUpSlaves();
        ASSERT_TRUE(host->COM_StartMeasure(-1, true));
        EXPECT_EQ(In(*host).m_iZMCOMConfgFlow, ZM_4xS_START_SSOSM);
        ASSERT_TRUE(PumpUntil([&] { return services.samples.size() > 100; }, kLongWaitMs));
    }

    sensorsim::CSensorSim sim;
    std::vector<int> ports;
    CRecordingServices services;
    std::unique_ptr<CLinkHost> host;
    std::vector<std::unique_ptr<CPortManGui>> portMans;
};

TEST_F(MultiSensorLink, SlavesAcknowledgeTheirSetUpInTime) {
    SetUpSlaves();
    EXPECT_EQ(In(*host).m_nSlaveAckCount, kSensors - 1);
    EXPECT_FALSE(host->IsTimerArmed(linktimer::FRAME_SLAVES_NOT_READY));
    for (int slot = 1; slot < kSensors; ++slot) EXPECT_TRUE(sim.Port(ports[slot]).Stream().armedAsSlave);
    EXPECT_TRUE(sim.Port(ports[0]).ReceivedFrames().empty());
    PumpFor(1400);
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty());
}

// A set-up acknowledged already is undone with the interface's ports: the measuring pane hears it,
// so that it sends the set-up again to the sensors connected next instead of waiting for
// acknowledgements that no longer count.
TEST_F(MultiSensorLink, ASetUpUndoneAfterItsAcknowledgementIsSaidToThePane) {
    SetUpSlaves();
    ASSERT_EQ(In(*host).m_nSlaveAckCount, kSensors - 1);
    // The link has gone on to rest since (as after a reading or a run's end): the set-up is no
    // longer awaited, only in place.
    In(*host).m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
    host->COM_ReleaseInterfacePorts();
    EXPECT_EQ(In(*host).m_nSlaveAckCount, 0);
    EXPECT_FALSE(services.slavesReady);
}

TEST_F(MultiSensorLink, SlaveThatDoesNotAnswerIsReported) {
    sim.Port(ports[2]).Vanish();
    services.slavesReady = false;
    host->COM_Set234ToSlave();
    ASSERT_TRUE(PumpUntil([&] { return !testsupport::ScriptedDialogs().ShownBoxes().empty(); }, kLongWaitMs));
    EXPECT_FALSE(services.slavesReady);
    EXPECT_EQ(In(*host).m_nSlaveAckCount, 2);
    EXPECT_EQ(testsupport::ScriptedDialogs().ShownBoxes()[0].text.substr(0, 43),
              "Not all four sensors could be prepared for ");
}

// --- The slaves' set-up on a crowded computer ----------------------------------------------------
// The waits run in virtual time: the test lets the set-up's time run out only once it has seen what
// the ports did meanwhile.

int SetUpsReceived(sensorsim::CSimPort& port) {
    int count = 0;
    for (const sensorsim::ReceivedFrame& f : port.ReceivedFrames())
        if (f.frame.size() > 6 && f.frame[1] == 'Z' && f.frame[4] == 2 && f.frame[5] == 0x04) ++count;
    return count;
}

// A slave's acknowledgement comes only after the wait, within a second one: it counts, and nobody is
// asked again (a slave that answered twice would send its second acknowledgement into the run). A
// slave that does not answer within the second wait either is reported
// (SlaveThatDoesNotAnswerIsReported).
TEST_F(MultiSensorLink, ASlaveAcknowledgingLateWithinASecondWaitCounts) {
    plat::CManualClockScope clock;
    sensorsim::CSimPort& late = sim.Port(ports[2]);
    // The set-up, with the late slave's acknowledgement held back and the others' taken.
    const auto setUpWithOneLate = [&] {
        late.HoldDelivery(true);
        services.slavesReady = false;
        host->COM_Set234ToSlave();
        return PumpUntil([&] { return In(*host).m_nSlaveAckCount == kSensors - 2; }, kLongWaitMs) &&
               PumpUntil([&] { return late.HeldBytes() > 0; }, kLongWaitMs);
    };
    ASSERT_TRUE(setUpWithOneLate());
    clock.Advance(1250);
    EXPECT_TRUE(host->IsTimerArmed(linktimer::FRAME_SLAVES_NOT_READY)) << "a second wait";
    EXPECT_FALSE(services.slavesReady);
    late.HoldDelivery(false);
    ASSERT_TRUE(PumpUntil([&] { return services.slavesReady; }, kLongWaitMs));
    EXPECT_EQ(In(*host).m_nSlaveAckCount, kSensors - 1);
    EXPECT_FALSE(host->IsTimerArmed(linktimer::FRAME_SLAVES_NOT_READY));
    clock.Advance(5000);
    for (int n = 1; n < kSensors; ++n) EXPECT_EQ(SetUpsReceived(sim.Port(ports[n])), 1) << n;
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty());

    // Silent through both waits: reported once the second has run out.
    ASSERT_TRUE(setUpWithOneLate());
    clock.Advance(2499);
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty());
    clock.Advance(1);
    ASSERT_EQ(testsupport::ScriptedDialogs().ShownBoxes().size(), 1u);
    EXPECT_EQ(testsupport::ScriptedDialogs().ShownBoxes()[0].text.substr(0, 43),
              "Not all four sensors could be prepared for ");
    late.HoldDelivery(false);
}

// A reading of every sensor asked for while the set-up awaits its acknowledgements undoes the set-up
// (the measuring pane sends it again afterwards): its wait running out tells of no sensor.
TEST_F(MultiSensorLink, ASetUpUndoneByAReadingIsNotReportedAsNotPrepared) {
    plat::CManualClockScope clock;
    for (int n = 1; n < kSensors; ++n) sim.Port(ports[n]).HoldDelivery(true);
    services.slavesReady = false;
    host->COM_Set234ToSlave();
    host->COM_SingleShotAll(false, -1);
    for (int n = 1; n < kSensors; ++n) sim.Port(ports[n]).HoldDelivery(false);
    ASSERT_TRUE(PumpUntil([&] { return In(*host).m_iZMCOMConfgFlow == ZM_STOP_MEASURE; }, kLongWaitMs));
    EXPECT_EQ(services.CountOf("OnSingleSample"), 1);
    clock.Advance(5000);
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty());
}

// The acknowledgement has come but the port's receive thread has not read it yet when the wait runs
// out (a busy computer has not run it; here it is held in the middle of handing over the first
// byte): the wait goes on, asks nobody again, and takes the acknowledgement once it is read.
TEST_F(MultiSensorLink, AnAcknowledgementNotReadYetIsReadBeforeTheWaitDecides) {
    plat::CManualClockScope clock;
    CHeldPortReader reader;
    CPortManGui& slow = *portMans[1];
    slow.Close(false);
    ASSERT_TRUE(slow.Open(sim.Port(ports[1]).ComName(), &reader.Callback(), 256));
    sim.Port(ports[1]).SplitNextAck(1, 20);
    {
        std::unique_lock hold(reader.gate);
        services.slavesReady = false;
        host->COM_Set234ToSlave();
        ASSERT_TRUE(PumpUntil([&] { return reader.calls == 1 && slow.GetInQueueCount() == 6; }, kLongWaitMs))
            << slow.GetInQueueCount();
        ASSERT_TRUE(PumpUntil([&] { return In(*host).m_nSlaveAckCount == kSensors - 2; }, kLongWaitMs));
        clock.Advance(1250);
        EXPECT_TRUE(host->IsTimerArmed(linktimer::FRAME_SLAVES_NOT_READY)) << "the wait goes on";
        EXPECT_EQ(SetUpsReceived(sim.Port(ports[1])), 1) << "nobody asked again";
        // Past the end of the wait's second turn, had the acknowledgement been taken for missing
        // at the first: the time it waited unread does not count against it.
        clock.Advance(1450);
        EXPECT_TRUE(host->IsTimerArmed(linktimer::FRAME_SLAVES_NOT_READY)) << "the wait still goes on";
        EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty());
    }
    ASSERT_TRUE(PumpUntil(
        [&] {
            reader.HandOver([&](std::span<const std::uint8_t> bytes) {
                host->COM_OnReceiveMultiPort(bytes.size(), bytes.data(), 1);
            });
            return services.slavesReady;
        },
        kLongWaitMs));
    clock.Advance(5000);
    EXPECT_EQ(SetUpsReceived(sim.Port(ports[1])), 1);
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty());
}

// One reading of every sensor; the displays get them together once the last has answered. With
// the control signal switched on for all, every sensor reports it in that reading.
TEST_F(MultiSensorLink, SingleReadingAndControlSignalForAllSensors) {
    host->COM_SingleShotAll(false, -1);
    ASSERT_TRUE(PumpUntil([&] { return In(*host).m_iZMCOMConfgFlow == ZM_STOP_MEASURE; }, kLongWaitMs));
    EXPECT_EQ(services.CountOf("OnSingleSample"), 1);
    for (int slot = 0; slot < kSensors; ++slot) EXPECT_EQ(sim.Port(ports[slot]).ReceivedFrames().size(), 1u);

    ASSERT_TRUE(host->COM_SetControlOn());
    ASSERT_TRUE(PumpUntil([&] { return services.CountOf("OnSingleSample") == 2; }, kLongWaitMs));
    EXPECT_EQ(In(*host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
    EXPECT_TRUE(services.controlReported);
    for (int channel = 0; channel < kSensors; ++channel)
        EXPECT_TRUE(In(*host).m_abControlReportedMulti[channel]);
}

// Four sensors for ten seconds: every sample carries a reading of each, taken at the same moment
// (the simulated sensors read one shaft), and none is lost.
TEST_F(MultiSensorLink, FourSensorsStreamInStepForTenSeconds) {
    StartRun();
    // Ten seconds of records at 1000 a second. A loaded machine hands them over late, and what is
    // still on its way when the stop goes out is dropped: the test waits for the records, not for
    // ten seconds of its own clock.
    ASSERT_TRUE(PumpUntil([&] { return services.samples.size() > 9500u; }, 30000)) << services.samples.size();
    EXPECT_TRUE(In(*host).m_bMeasureRunning);
    EXPECT_EQ(services.watchdogExpiries, 0);
    host->COM_StopMeasure();
    ASSERT_TRUE(PumpUntil([&] { return AllStreamsOff(); }, kLongWaitMs));
    EXPECT_TRUE(EveryPortGotTheStop());

    std::size_t unequal = 0;
    for (const auto& s : services.samples)
        if (s[1] != s[0] || s[2] != s[0] || s[3] != s[0]) ++unequal;
    EXPECT_EQ(unequal, 0u);
    for (int slot = 0; slot < kSensors; ++slot) {
        const auto c = sim.Port(ports[slot]).Counters();
        EXPECT_EQ(c.overrunRecords, 0u);
        EXPECT_LE(services.samples.size(), c.streamedRecords);
    }
}

// A counter far off: the run stops on every port, and the link falls back to one port until the
// interface is set up again.
TEST_F(MultiSensorLink, SensorOutOfStepStopsEveryPort) {
    StartRun();
    sim.Port(ports[2]).CorruptNextRecordCounter();
    ASSERT_TRUE(PumpUntil([&] { return In(*host).m_nCountActivePorts == 1; }, kLongWaitMs));
    EXPECT_FALSE(In(*host).m_bMeasureRunning);
    EXPECT_TRUE(PumpUntil([&] { return AllStreamsOff() && EveryPortGotTheStop(); }, kLongWaitMs));
}

TEST_F(MultiSensorLink, StalledPortEndsTheRunThroughTheWatchdog) {
    StartRun();
    sim.Port(ports[1]).SetStalled(true);
    ASSERT_TRUE(PumpUntil([&] { return services.watchdogExpiries > 0; }, kLongWaitMs));
    EXPECT_TRUE(PumpUntil([&] { return AllStreamsOff() && EveryPortGotTheStop(); }, kLongWaitMs));
    const std::size_t samples = services.samples.size();
    PumpFor(300);
    EXPECT_EQ(services.samples.size(), samples);
}

TEST_F(MultiSensorLink, UnpluggedPortEndsTheRunThroughTheWatchdog) {
    StartRun();
    sim.Port(ports[3]).Unplug();
    ASSERT_TRUE(PumpUntil([&] { return services.watchdogExpiries > 0; }, kLongWaitMs));
    EXPECT_TRUE(PumpUntil([&] { return !sim.Port(ports[0]).Stream().on; }, kLongWaitMs));
    EXPECT_EQ(sim.Port(ports[1]).Counters().stopSequences, 1u);
}

// Every sensor restarts on request; once each has announced itself the link rests and the connection
// pane refreshes its list.
TEST_F(MultiSensorLink, RestartOfAllSensors) {
    ASSERT_TRUE(host->COM_RestartAllSensors());
    EXPECT_EQ(In(*host).m_iZMCOMConfgFlow, ZMX_RESTART_ALL_SENSORS);
    ASSERT_TRUE(PumpUntil([&] { return In(*host).m_iZMCOMConfgFlow == ZM_STOP_MEASURE; }, kLongWaitMs));
    EXPECT_EQ(In(*host).m_nRestartIndex, kSensors);
    for (int p : ports) EXPECT_EQ(sim.Port(p).Counters().restarts, 1u);
    EXPECT_TRUE(PumpUntil([&] { return Fired(linktimer::CONNECTION_REFRESH_LIST); }, kLongWaitMs));
}

// A new baud rate goes into every sensor's operation block; after the last acknowledgement all of
// them restart, once.
TEST_F(MultiSensorLink, NewBaudRateForAllSensorsThenOneRestart) {
    In(*host).m_nCountActivePorts = 3;
    ASSERT_TRUE(host->COM_ZMCOMConfgSetNewBaudrateAll(16));
    EXPECT_EQ(In(*host).m_iZMCOMConfgFlow, ZMX_NEW_BAUDRATE_ALL);
    EXPECT_TRUE(services.waitCursor);
    ASSERT_TRUE(PumpUntil([&] { return In(*host).m_iZMCOMConfgFlow == ZM_STOP_MEASURE; }, kLongWaitMs));
    for (int n = 0; n < 3; ++n) {
        const auto blocks = sim.Port(ports[n]).WrittenBlocks();
        ASSERT_EQ(blocks.size(), 1u) << n;
        EXPECT_EQ(blocks[0].blockNumber, 2);
        EXPECT_TRUE(blocks[0].sumsValid);
        EXPECT_TRUE(blocks[0].accepted);
        EXPECT_EQ(sim.Port(ports[n]).Counters().restarts, 1u) << n;
        EXPECT_EQ(In(*host).m_aSensor[n].sStatorOperation.byBaudCode, 16);
    }
    EXPECT_TRUE(sim.Port(ports[3]).WrittenBlocks().empty());
    // The pane's waiting timer does not start a second restart.
    PumpFor(1500);
    for (int n = 0; n < 3; ++n) EXPECT_EQ(sim.Port(ports[n]).Counters().restarts, 1u) << n;
}

// A sensor of the interface that falls silent leaves no request waiting for good: a write to its
// own port, and a new baud rate for every sensor, end as a single sensor's unacknowledged write
// does, with the message, the link idle and nothing restarted.
TEST_F(MultiSensorLink, ARequestToASilentSensorTimesOut) {
    struct Case {
        const char* what;
        std::function<bool()> send;
    };
    const std::vector<Case> cases{
        {"low-pass filter of slot 2", [&] { return host->COM_ZMCOMConfgSetNewLowPassFilter(2); }},
        {"baud rate for all", [&] { return host->COM_ZMCOMConfgSetNewBaudrateAll(16); }},
    };
    sim.Port(ports[2]).Vanish();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScriptedDialogs().Clear();
        ASSERT_TRUE(c.send());
        ASSERT_TRUE(
            PumpUntil([&] { return !testsupport::ScriptedDialogs().ShownBoxes().empty(); }, kLongWaitMs));
        EXPECT_EQ(testsupport::ScriptedDialogs().ShownTexts(),
                  std::vector<std::string>{plat::LoadStringOrEmpty(static_cast<UINT>(
                      5000 + CComPort::TEXT_WRITE_NOT_CONFIRMED + services.languageOffset))});
        EXPECT_EQ(In(*host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
        EXPECT_FALSE(In(*host).m_bConfigBusy);
        EXPECT_FALSE(services.waitCursor);
        EXPECT_FALSE(services.paneWindow.IsTimerArmed(linktimer::CONNECTION_BAUD_ALL_WAIT));
    }
    PumpFor(300);
    for (int p : ports) EXPECT_EQ(sim.Port(p).Counters().restarts, 0u);
}

// A port whose bytes nothing consumes (a device chattering while the link is idle) overflows its
// buffer again and again: every byte thrown away is counted, and the user is told once.
TEST_F(MultiSensorLink, AnOverflowingPortBufferIsCountedAndReportedOnce) {
    sim.Port(ports[1]).SetNoise(40000);
    ASSERT_TRUE(PumpUntil([&] { return host->COM_GetDroppedBytes() >= 3 * CMultiPortBuffer::CAPACITY; },
                          kLongWaitMs));
    sim.Port(ports[1]).SetNoise(0);
    PumpFor(100);
    const auto shown = testsupport::ScriptedDialogs().ShownTexts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("The receive buffer of sensor port 2 ", 0), 0u) << shown[0];
    EXPECT_LE(host->COM_GetDroppedBytes(), sim.Port(ports[1]).Counters().noiseBytes);
}

// A code the sensors do not know is refused before anything is sent.
TEST_F(MultiSensorLink, UnknownBaudCodeIsRefused) {
    EXPECT_FALSE(host->COM_ZMCOMConfgSetNewBaudrateAll(3));
    EXPECT_EQ(testsupport::ScriptedDialogs().ShownBoxes().size(), 1u);
    PumpFor(300);
    for (int p : ports) EXPECT_TRUE(sim.Port(p).WrittenBlocks().empty());
}

// The ports of a multi-sensor interface are opened one a second after the search, each for the next
// sensor slot in the interface's own order, which its sensors report (their index on it), whatever
// order the port list has them in: the master leads from slot 0. The sensors go on the display
// channels by the same index, and the interface streams in step.
class MultiSensorReactivation : public ::testing::Test {
protected:
    void SetUp() override {
        ports = sim.AddMultiSensorInterface(kSensors, {.baud = 230400, .oneShaftForTheInterface = true});
        ASSERT_TRUE(sim.Start());
        host = std::make_unique<CLinkHost>();
        services.Attach(*host);
        services.rateIndex = kRateIndex1000;
        host->SetAddress(0x01, 0xFF);
        host->COM_EnableSequenceRecovery(true);
        In(*host).m_nWatchdogMs = 800;
        // The search found the interface's four ports, the grouping coloured their rows. Their names
        // list them out of the interface's order: row n holds the port of the sensor of index
        // index[n] (the master's on row 1).
        In(*host).m_nPortCount = kSensors + 1;
        services.portList.rows.resize(kSensors + 1);
        services.portList.backgrounds.assign(kSensors + 1, kInterfaceGroupColours[0]);
        for (int n = 0; n < kSensors; ++n) {
            PORTENTRY& entry = In(*host).m_aPortEntry[static_cast<std::size_t>(n)];
            const sensorsim::CSimPort& port = sim.Port(ports[static_cast<std::size_t>(index[n] - 1)]);
            entry.strName = port.ComName();
            entry.nBaudrate = 230400;
            entry.sSensor = linktest::ExpectedRecord(port.Profile());
            entry.sSensor.sStatorHeader.nSerialNumber = 777001;
            entry.sSensor.sStatorHeader.bySensorIndex = static_cast<std::uint8_t>(index[n]);
        }
        services.portList.rows[kSensors][6] = "-";
    }
    void TearDown() override { host.reset(); }
    void ShowRow(int row, int text) {
        services.portList.rows[static_cast<std::size_t>(row)][6] =
            plat::LoadStringOrEmpty(static_cast<UINT>(5000 + text + services.languageOffset));
    }
    void Reactivate() {
        In(*host).m_nCountActivePorts = 0;
        In(*host).m_nCurrentSensor = 0;
        In(*host).m_nLastReactivatedEntry = -1;
        In(*host).m_nLastFoundEntry = 3;  // the entry the search found last; cleared once all slots are done
        host->SetTimer(linktimer::FRAME_REACTIVATE_4XS, 50);
        ASSERT_TRUE(PumpUntil([&] { return In(*host).m_nLastFoundEntry == -1; }, kLongWaitMs));
        EXPECT_EQ(In(*host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
    }

    static constexpr std::array<int, kSensors> index{2, 1, 4, 3};
    sensorsim::CSensorSim sim;
    std::vector<int> ports;
    CRecordingServices services;
    std::unique_ptr<CLinkHost> host;
};

TEST_F(MultiSensorReactivation, FourPortsOpenedInTurnThenAStreamInStep) {
    for (int n = 0; n < kSensors; ++n) ShowRow(n, 125);
    Reactivate();
    EXPECT_EQ(In(*host).m_nCountActivePorts, kSensors);
    EXPECT_EQ(In(*host).m_nSensorsInUse, kSensors);
    ASSERT_TRUE(In(*host).m_pPort);
    EXPECT_EQ(In(*host).m_pPort.get(), In(*host).m_pPortOfSensor[0]);
    for (int n = 0; n < kSensors; ++n) {
        ASSERT_NE(In(*host).m_pPortOfSensor[n], nullptr) << n;
        EXPECT_EQ(In(*host).m_aPortEntry[static_cast<std::size_t>(n)].nState, PORT_STATE_ACTIVE);
        // Slot n holds the port of the sensor of index n + 1.
        EXPECT_EQ(In(*host).m_pPortOfSensor[n]->GetStatusText().rfind(sim.Port(ports[n]).ComName() + " ", 0),
                  0u)
            << n;
        EXPECT_EQ(In(*host).m_aSensor[static_cast<std::size_t>(n)].sStatorHeader.bySensorIndex, n + 1);
    }
    EXPECT_EQ(In(*host).m_strActivePort, sim.Port(ports[0]).ComName());
    EXPECT_EQ(In(*host).m_nActiveEntry, 1) << "the master's row";
    EXPECT_EQ(In(*host).m_anSensorChannel, (std::array<int, 4>{0, 1, 2, 3}));
    EXPECT_EQ(In(*host).m_anChannelSensor, (std::array<int, 4>{0, 1, 2, 3}));
    EXPECT_TRUE(PumpUntil(
        [&] {
            const auto& f = services.paneWindow.fired;
            return std::count(f.begin(), f.end(), linktimer::PANE_SENSORS_CHANGED) == 1 &&
                   std::count(f.begin(), f.end(), linktimer::SETTINGS_REFRESH) == 1;
        },
        kLongWaitMs));
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty());

    // Slot n's sensor streams into channel m_anSensorChannel[n].
    services.slavesReady = false;
    host->COM_Set234ToSlave();
    ASSERT_TRUE(PumpUntil([&] { return services.slavesReady; }, kLongWaitMs));
    ASSERT_TRUE(host->COM_StartMeasure(-1, true));
    ASSERT_TRUE(PumpUntil([&] { return services.samples.size() > 100; }, kLongWaitMs));
    // Each channel carries its own sensor's stream: none of them stands still.
    for (int k = 0; k < kSensors; ++k) {
        const bool moves = std::any_of(services.samples.begin(), services.samples.end(),
                                       [&](const auto& v) { return v[k] != services.samples.front()[k]; });
        EXPECT_TRUE(moves) << k;
    }
    host->COM_StopMeasure();
}

// A port of the interface that does not open (here: another opener holds it) is shown as not
// available, and the next sensor's port takes its slot.
TEST_F(MultiSensorReactivation, APortThatDoesNotOpenIsNotShownActive) {
    for (int n = 0; n < kSensors; ++n) ShowRow(n, 125);
    CPortManGui holder(host->GetSafeHwnd(), MultiPortEventMessage(3), MultiPortDataMessage(3), true, false);
    ASSERT_TRUE(holder.Open(In(*host).m_aPortEntry[2].strName));  // index 4's
    Reactivate();
    EXPECT_EQ(In(*host).m_nCountActivePorts, kSensors - 1);
    EXPECT_EQ(In(*host).m_aPortEntry[2].nState, PORT_STATE_NO_ANSWER);
    EXPECT_NE(services.portList.GetItemText(2, 6),
              plat::LoadStringOrEmpty(static_cast<UINT>(5125 + services.languageOffset)));
    const std::array<int, 3> opened{1, 0, 3};  // the rows of indexes 1, 2 and 3
    for (int slot = 0; slot < kSensors - 1; ++slot) {
        SCOPED_TRACE(slot);
        const auto entry = static_cast<std::size_t>(opened[static_cast<std::size_t>(slot)]);
        EXPECT_EQ(In(*host).m_aPortEntry[entry].nState, PORT_STATE_ACTIVE);
        ASSERT_NE(In(*host).m_pPortOfSensor[slot], nullptr);
        EXPECT_EQ(In(*host).m_pPortOfSensor[slot]->GetStatusText().rfind(
                      In(*host).m_aPortEntry[entry].strName + " ", 0),
                  0u);
    }
    EXPECT_EQ(In(*host).m_pPortOfSensor[kSensors - 1], nullptr);
    holder.Close(false);
}

// The search did not read the sensor of one of the rows (its answers came too late): the row is no
// sensor of the interface, it takes no slot and its empty record is given to nobody, who
// would take it for an unsupported sensor. The other three are connected.
TEST_F(MultiSensorReactivation, APortWhoseSensorWasNotReadIsNotCounted) {
    for (int n = 0; n < kSensors; ++n) ShowRow(n, 125);
    const std::string unread = In(*host).m_aPortEntry[0].strName;  // index 2's
    In(*host).m_aPortEntry[0].sSensor = SENSORRECORD{};
    Reactivate();
    EXPECT_EQ(In(*host).m_nCountActivePorts, kSensors - 1);
    EXPECT_EQ(In(*host).m_nSensorsInUse, kSensors - 1);
    EXPECT_EQ(In(*host).m_aPortEntry[0].nState, PORT_STATE_NO_ANSWER);
    EXPECT_NE(services.portList.GetItemText(0, 6),
              plat::LoadStringOrEmpty(static_cast<UINT>(5125 + services.languageOffset)));
    EXPECT_EQ(services.CountOf("OnSensorConnected(0)"), kSensors - 1);
    for (int slot = 0; slot < kSensors - 1; ++slot) {
        SCOPED_TRACE(slot);
        ASSERT_NE(In(*host).m_pPortOfSensor[slot], nullptr);
        EXPECT_NE(In(*host).m_pPortOfSensor[slot]->GetStatusText().rfind(unread + " ", 0), 0u);
        const SENSORRECORD& record = In(*host).m_aSensor[static_cast<std::size_t>(slot)];
        EXPECT_TRUE(ISensorLink::COM_CheckDeviceVersion(record.byStatorId, record.byStatorRev, record.bOem));
    }
    EXPECT_EQ(In(*host).m_pPortOfSensor[kSensors - 1], nullptr);
    // No word to the user yet: the ports are searched once more, as Update would.
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty());
    EXPECT_FALSE(services.waitCursor);
    ASSERT_TRUE(PumpUntil([&] { return services.waitCursor; }, kLongWaitMs));
    EXPECT_TRUE(In(*host).m_bSearchedAgainForUnreadRow);
}

// A search of the user's (Update) or of a device change, started while the second search for an
// unread row waits to start, takes its place: the waiting one does not come in the middle of it and
// release its ports. And a row it leaves unread in turn gets a second search of its own: the one
// before was for another search's row.
TEST_F(MultiSensorReactivation, ASearchStartedMeanwhileTakesThePlaceOfTheSecondSearch) {
    for (int n = 0; n < kSensors; ++n) ShowRow(n, 125);
    In(*host).m_aPortEntry[0].sSensor = SENSORRECORD{};
    Reactivate();
    ASSERT_TRUE(host->IsTimerArmed(linktimer::FRAME_SEARCH_UNREAD_ROW));
    ASSERT_TRUE(In(*host).m_bSearchedAgainForUnreadRow);
    host->COM_SearchPorts(0);
    EXPECT_FALSE(host->IsTimerArmed(linktimer::FRAME_SEARCH_UNREAD_ROW)) << "the waiting search is dropped";
    EXPECT_FALSE(In(*host).m_bSearchedAgainForUnreadRow);
    // Longer than the dropped one would have waited: it never comes.
    testsupport::PumpFor(static_cast<int>(2 * linktimer::SEARCH_UNREAD_ROW_MS));
    EXPECT_FALSE(In(*host).m_bSearchedAgainForUnreadRow);
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty());

    // The user's search ends, and the detection groups the interface's rows. It did not read the
    // sensor of another row whole (its answers came too late), and its activation passes that row over.
    ASSERT_TRUE(PumpUntil([&] { return services.Called("DetectMultiportDevices"); }, kLongWaitMs));
    const int unread = 2;
    ASSERT_NE(In(*host).m_aPortEntry[unread].nState, PORT_STATE_NO_ANSWER) << "the search found it";
    In(*host).m_aPortEntry[unread].sSensor = SENSORRECORD{};
    services.multiportGroups = 1;
    services.groupedEntries = {0, 1, 2, 3};
    host->SetTimer(linktimer::FRAME_CONNECT_AFTER_SEARCH, 20);
    ASSERT_TRUE(PumpUntil([&] { return In(*host).m_nLastFoundEntry == -1; }, kLongWaitMs));
    EXPECT_EQ(In(*host).m_nCountActivePorts, kSensors - 1);
    EXPECT_EQ(In(*host).m_aPortEntry[unread].nState, PORT_STATE_NO_ANSWER);
    // That row gets a second search of its own, without a word to the user.
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty());
    ASSERT_TRUE(host->IsTimerArmed(linktimer::FRAME_SEARCH_UNREAD_ROW));
    services.calls.clear();
    ASSERT_TRUE(PumpUntil([&] { return services.Called("FillPortList"); }, kLongWaitMs)) << "it starts";
    EXPECT_TRUE(In(*host).m_bSearchedAgainForUnreadRow) << "a row it leaves unread is the user's to connect";
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty());
}

// After the second search the interface's sensors are still not all read and at most one is
// connected: the box says that not all could be read and how many are connected, as it does with
// more, not that the activation succeeded with one sensor, which would not say why.
TEST_F(MultiSensorReactivation, OneSensorLeftAfterTheSecondSearchIsToldAsUnread) {
    for (int n = 0; n < kSensors; ++n) ShowRow(n, 125);
    for (std::size_t row : {0u, 1u, 2u}) In(*host).m_aPortEntry[row].sSensor = SENSORRECORD{};
    In(*host).m_bSearchedAgainForUnreadRow = true;
    Reactivate();
    EXPECT_EQ(In(*host).m_nCountActivePorts, 1);
    ASSERT_EQ(testsupport::ScriptedDialogs().ShownTexts().size(), 1u);
    EXPECT_EQ(testsupport::ScriptedDialogs().ShownTexts()[0].rfind(
                  "TRQ has detected a device IF-USB3, but not all of its sensors could be read: 1 of them "
                  "are connected.",
                  0),
              0u)
        << testsupport::ScriptedDialogs().ShownTexts()[0];
}

// The search started again did not read the sensor either: one box says how many sensors are
// connected and what to do, and no further search is started on its own.
TEST_F(MultiSensorReactivation, ASensorUnreadAfterTheSecondSearchIsReportedOnce) {
    for (int n = 0; n < kSensors; ++n) ShowRow(n, 125);
    In(*host).m_aPortEntry[0].sSensor = SENSORRECORD{};
    In(*host).m_bSearchedAgainForUnreadRow = true;
    Reactivate();
    EXPECT_EQ(In(*host).m_nCountActivePorts, kSensors - 1);
    ASSERT_EQ(testsupport::ScriptedDialogs().ShownTexts().size(), 1u);
    EXPECT_EQ(
        testsupport::ScriptedDialogs().ShownTexts()[0].rfind("TRQ has detected a device IF-USB3, but not all "
                                                             "of its sensors could be read: 3 of them are "
                                                             "connected.",
                                                             0),
        0u)
        << testsupport::ScriptedDialogs().ShownTexts()[0];
    EXPECT_FALSE(In(*host).m_bSearchedAgainForUnreadRow);
    EXPECT_FALSE(services.waitCursor);
}

// The box sends the user to the button and the page that connect the rest: each named as it is
// labelled, in every language.
TEST(UnreadInterfaceSensorText, NamesTheUpdateButtonAndItsPageAsTheyAreLabelled) {
    constexpr UINT kText = 5987, kUpdateButton = 5130, kConnectionPage = 5021;
    for (const UINT language : {0u, 1000u, 2000u}) {
        const std::string text = plat::LoadStringOrEmpty(kText + language);
        for (const UINT label : {kUpdateButton, kConnectionPage})
            EXPECT_NE(text.find("'" + plat::LoadStringOrEmpty(label + language) + "'"), std::string::npos)
                << label + language << " in: " << text;
    }
}

// The measuring pane shows a message when a sensor of the interface comes in, and the window's
// timers run while it is up, as they do under a modal box: the interface's next port comes meanwhile
// and takes the next slot, it does not replace the one whose message is shown.
TEST_F(MultiSensorReactivation, APortsMessageDoesNotLetTheNextPortTakeItsSlot) {
    for (int n = 0; n < kSensors; ++n) ShowRow(n, 125);
    int shown = 0;
    services.onSensorConnected = [&](int) {
        ++shown;
        testsupport::PumpFor(static_cast<int>(linktimer::REACTIVATE_4XS_STEP_MS) + 300);
    };
    Reactivate();
    EXPECT_EQ(shown, kSensors);
    EXPECT_EQ(In(*host).m_nCountActivePorts, kSensors);
    for (int n = 0; n < kSensors; ++n) {
        ASSERT_NE(In(*host).m_pPortOfSensor[n], nullptr) << n;
        EXPECT_EQ(In(*host).m_pPortOfSensor[n]->GetPortState(), PMS_OPEN) << n;
        EXPECT_EQ(In(*host).m_pPortOfSensor[n]->GetStatusText().rfind(sim.Port(ports[n]).ComName() + " ", 0),
                  0u)
            << n;
        EXPECT_EQ(In(*host).m_aSensor[static_cast<std::size_t>(n)].sStatorHeader.bySensorIndex, n + 1);
    }
    for (int port : ports) EXPECT_TRUE(sim.Port(port).OpenedByProgram()) << port;
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty());
}

// Only one of the interface's ports could be opened: the user learns what to try.
TEST_F(MultiSensorReactivation, OnlyOnePortOpenedIsReported) {
    ShowRow(0, 125);
    for (int n = 1; n < kSensors; ++n) services.portList.rows[static_cast<std::size_t>(n)][6] = "-";
    Reactivate();
    EXPECT_EQ(In(*host).m_nCountActivePorts, 1);
    ASSERT_EQ(testsupport::ScriptedDialogs().ShownBoxes().size(), 1u);
    EXPECT_EQ(
        testsupport::ScriptedDialogs().ShownBoxes()[0].text.rfind("TRQ has detected a device IF-USB3.", 0),
        0u);
    EXPECT_FALSE(services.waitCursor);
}

// After a search that found one multi-sensor device and no chosen entry, every available port of it
// is opened, and its row shows it as active.
TEST_F(MultiSensorReactivation, GroupedPortsAfterTheSearchAreAllOpened) {
    for (int n = 0; n < kSensors; ++n) {
        ShowRow(n, 126);
        In(*host).m_aPortEntry[static_cast<std::size_t>(n)].nState = PORT_STATE_AVAILABLE;
    }
    services.multiportGroups = 1;
    In(*host).m_nReselectEntry = -1;
    In(*host).m_nLastFoundEntry = 0;
    host->SetTimer(linktimer::FRAME_CONNECT_AFTER_SEARCH, 20);
    ASSERT_TRUE(PumpUntil([&] { return In(*host).m_nLastFoundEntry == -1; }, kLongWaitMs));
    EXPECT_TRUE(services.Called("ShowMultiportAssignment(-1,0)"));
    EXPECT_EQ(In(*host).m_anGroupOfSensor, (std::array<int, 4>{1, -1, -1, -1}));
    EXPECT_EQ(In(*host).m_nReselectEntry, 0);
    EXPECT_EQ(In(*host).m_nCountActivePorts, kSensors);
    const std::string active = plat::LoadStringOrEmpty(static_cast<UINT>(5125 + services.languageOffset));
    for (int n = 0; n < kSensors; ++n) {
        EXPECT_NE(In(*host).m_pPortOfSensor[n], nullptr) << n;
        EXPECT_EQ(services.portList.GetItemText(n, 6), active) << n;
    }
}

// A chosen port outside the device is opened on its own.
TEST_F(MultiSensorReactivation, ChosenPortOutsideTheGroupOpensAlone) {
    ShowRow(0, 125);
    for (int n = 1; n < kSensors; ++n) ShowRow(n, 126);
    services.multiportGroups = 1;
    services.groupedEntries = {1, 2, 3};
    In(*host).m_nReselectEntry = 0;
    In(*host).m_iZMCOMConfgFlow = ZM_4xS_SINGLE_SHOT;
    host->SetTimer(linktimer::FRAME_CONNECT_AFTER_SEARCH, 20);
    ASSERT_TRUE(PumpUntil([&] { return In(*host).m_iZMCOMConfgFlow == ZM_STOP_MEASURE; }, kLongWaitMs));
    EXPECT_EQ(In(*host).m_nCountActivePorts, 1);
    EXPECT_EQ(In(*host).m_nSensorsInUse, 1);
    ASSERT_TRUE(In(*host).m_pPort);
    EXPECT_EQ(In(*host).m_aPortEntry[0].nState, PORT_STATE_ACTIVE);
    EXPECT_EQ(In(*host).m_pPortOfSensor[1], nullptr);
}

}  // namespace
