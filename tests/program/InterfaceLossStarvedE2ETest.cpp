// A multi-sensor interface that loses a sensor, or gets one back, while it measures on a crowded
// computer. The program's own thread is held up there, so what happened meanwhile reaches it all at
// once: the timers that fell due and the messages that came. Here the program's clock stands still
// while the sensors go on, and the test lets the timers fall due together, in the order a held-up
// thread meets them. One loss is said once, every value that reached the program before it is in
// the run's file, each column its own sensor's, and a port that comes back during a run is taken
// back once the run is over.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "app/FrameIds.h"
#include "measurement/DlgMeasureDiagram.h"
#include "platform/Clock.h"
#include "platform/MsgWnd.h"
#include "platform/devices/DeviceWatcher.h"
#include "program/ProgramRun.h"
#include "sensorlink/LinkTimers.h"
#include "sensorlink/MultiStreamDecoder.h"
#include "sensorlink/ZMStates.h"
#include "tests/program/InterfaceFixture.h"
#include "tests/program/ProgramFixture.h"
#include "tests/support/MeasuredTable.h"

namespace starvedloss {

using Pane = CDlgMeasureDiagram;
using interfacetest::kSensors;
using programtest::kLongWaitMs;
using testsupport::PumpUntil;

constexpr int kTextSensorGone = 5950;
constexpr int kTextSensorSilent = 5376;


class InterfaceLossStarvedE2E : public interfacetest::InterfaceE2E<> {
protected:
    std::size_t Queued(int slot) {
        return In(Frame()).Link().COM_GetMultiStream().GetPort(slot).anQueue.size();
    }
    // How many records sensor n streamed.
    std::size_t Sent(int n) { return sim.Port(ports[static_cast<std::size_t>(n)]).StreamedReadings().size(); }

    // The interface of `sensors` ports at rest, all of them in use, and Start offered.
    bool InterfaceAtRest(int sensors) {
        return In(Frame()).m_nSensorsInUse == sensors && In(Frame()).m_nCountActivePorts == sensors &&
               !Frame().IsSetUpPending() && !Frame().IsBusy() &&
               !Frame().IsTimerArmed(linktimer::FRAME_REACTIVATE_4XS);
    }
    // The interface at rest and the measuring pane shown, Start offered (the pane sets the slaves
    // up when it is shown, and offers Start once they have acknowledged).
    void WaitUntilReadyToRun(int sensors) {
        ASSERT_TRUE(PumpUntil([&] { return InterfaceAtRest(sensors); }, kLongWaitMs)) << Describe();
        ASSERT_TRUE(PumpUntil(
            [&] {
                Frame().ShowPane(Pane::PANE_ID);
                return Frame().GetCurrentPaneId() == Pane::PANE_ID &&
                       MeasuringPane().IsDlgItemEnabled(Pane::IDC_START) && InterfaceAtRest(sensors);
            },
            kLongWaitMs))
            << Describe();
    }
    void StartTheInterface(int sensors = kSensors) {
        ports = sim.AddMultiSensorInterface(sensors);
        ASSERT_TRUE(sim.Start());
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_NO_FATAL_FAILURE(WaitUntilReadyToRun(sensors));
    }
    void StartARun() {
        MeasuringPane().ClickDlgItem(Pane::IDC_START);
        ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 100; }, kLongWaitMs)) << Describe();
    }
    bool RunOver() { return !MeasuringPane().Run().run.bRunning && !MeasuringPane().m_bRunEndPending; }
    // A record of the sensor on `slave` left waiting unread on the program's side of its line: its
    // delivery and the program's reading held, records go onto the line one at a time until one
    // stays there. The reader takes what comes within a hand-over interval of its last read (later
    // on a crowded computer); one that has read nothing since sleeps until a full line has come. A
    // record counts as waiting only in the line itself, and only when it is still there a while
    // later: not what the reader took and the receive queue holds on its way to this thread (with
    // the clock held, it may hold it until the clock moves on).
    void LeaveARecordUnread(sensorsim::CSimPort& slave, CPortManGui& port) {
        constexpr std::size_t kRecord = CMultiStreamDecoder::RECORD_LENGTH;
        slave.HoldDelivery(true);
        slave.HoldProgramReading(true);
        // Only the reader adds to the receive queue, and only this thread takes from it: the queue
        // read after the whole count leaves out no byte that the count found in the line.
        const auto inTheLine = [&] {
            const std::size_t unread = port.GetInQueueCount();
            return unread > port.ReceiveQueue().UndeliveredBytes();
        };
        for (int i = 0; i < 200; ++i) {
            ASSERT_TRUE(PumpUntil([&] { return slave.HeldBytes() >= kRecord; }, kLongWaitMs));
            slave.ReleaseHeldBytes(kRecord);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!inTheLine()) continue;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (inTheLine()) return;
        }
        FAIL() << "no record stayed unread on the line";
    }
    // The held clock moves on until the run's report, the end of the slaves' set-up wait and the
    // removal's follow-up have fallen due, each at its own time. The search for the sensors that
    // follows runs on the real clock: its answers come in real time.
    void AdvanceThroughTheLoss(plat::CManualClockScope& clock) {
        const auto pending = [&] {
            return MeasuringPane().IsTimerArmed(Pane::TIMER_RUN_BROKE_OFF) ||
                   Frame().IsTimerArmed(linktimer::FRAME_SLAVES_NOT_READY) ||
                   Frame().IsTimerArmed(frameid::TIMER_REMOVAL_FOLLOW_UP);
        };
        for (int ms = 0; ms < 10000 && pending(); ms += 10) clock.Advance(10);
        ASSERT_FALSE(pending());
    }
    // The run's values saved as the user saves them, once the run's own file is written, and read
    // back.
    testsupport::MeasuredTable SaveRun(const std::string& name) {
        EXPECT_TRUE(PumpUntil([&] { return !Run().Recorder().IsWritingValues(); }, kLongWaitMs));
        return programtest::ReadRunTable(Run(),
                                         programtest::SaveMeasuredValues(Frame(), Run(), dialogs, name));
    }
    // One sensor of the interface connected alone, at rest, the measuring pane shown and Start
    // offered.
    void WaitUntilConnectedAlone() {
        ASSERT_TRUE(PumpUntil(
            [&] {
                Frame().ShowPane(Pane::PANE_ID);
                return In(Frame()).m_nCountActivePorts == 1 && !Frame().IsSetUpPending() && !Frame().IsBusy() &&
                       Frame().Link().COM_GetZMCOMConfgFlow() == ZM_STOP_MEASURE &&
                       MeasuringPane().IsDlgItemEnabled(Pane::IDC_START);
            },
            kLongWaitMs))
            << Describe();
    }
    // A run of the sensor on `port`, connected alone, saved and read back: a row for every point,
    // its torque the first column, beside what else a sensor of its own shows.
    void ExpectMeasuredAlone(int port, const std::string& name) {
        sim.Port(port).ClearLogs();
        ASSERT_NO_FATAL_FAILURE(StartARun());
        MeasuringPane().ClickDlgItem(Pane::IDC_STOP);
        ASSERT_TRUE(PumpUntil([&] { return RunOver() && Run().Recorder().m_bRecordAvailable; }, kLongWaitMs));
        testsupport::MeasuredTable table = SaveRun(name);
        EXPECT_FALSE(table.noValues);
        EXPECT_EQ(table.rowsOfOtherWidth, 0);
        EXPECT_EQ(static_cast<int>(table.rows.size()), RecordedPoints());
        ASSERT_GE(table.columns.size(), 1u);
        table.columns.resize(1);
        EXPECT_TRUE(testsupport::ColumnsHoldTheirSensors(table, programtest::SentReadingsA(sim, {port})));
    }
    // A value of every sensor in each row, each column what its own sensor sent, row for row.
    void ExpectEachColumnItsOwnSensors(const testsupport::MeasuredTable& table) {
        EXPECT_FALSE(table.noValues);
        EXPECT_EQ(table.headings.size(), static_cast<std::size_t>(kSensors));
        EXPECT_EQ(table.rowsOfOtherWidth, 0) << "a value of each sensor in every row";
        EXPECT_TRUE(testsupport::ColumnsHoldTheirSensors(table, programtest::SentReadingsA(sim, ports)));
    }
};

// --- One loss, one box --------------------------------------------------------------------------

class RemovalReadLate : public InterfaceLossStarvedE2E, public testing::WithParamInterface<int> {};

// A port of the interface is pulled out during a run. Its stream falls silent at once, but the
// program reads the removal late: the silence has ended the run, and the pane has set the slaves up
// for the next one, before the removal is dealt with. Then the run's report, the end of the set-up's
// wait and the removal's follow-up fall due together. The run broke off because the connection is
// gone, and that is said once.
TEST_P(RemovalReadLate, TheLossIsSaidOnceWhateverFallsDueTogether) {
    const auto lost = static_cast<std::size_t>(GetParam());
    ASSERT_NO_FATAL_FAILURE(StartTheInterface());
    ASSERT_NO_FATAL_FAILURE(StartARun());
    // The program's clock stands still from here on: its timers fall due only as the test moves it.
    plat::CManualClockScope clock(plat::NowMs());
    const CPortManGui* port = In(Frame()).m_pPortOfSensor[lost];
    ASSERT_NE(port, nullptr);
    sim.Port(ports[lost]).Unplug();
    // The removal is on its way to the program's thread; the test holds that thread meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // The silence ends the run: a warning after one watchdog interval, the end after the next.
    for (int ms = 0; ms < 10000 && !RunOver(); ms += 10) clock.Advance(10);
    ASSERT_TRUE(RunOver());
    EXPECT_TRUE(MeasuringPane().IsTimerArmed(Pane::TIMER_RUN_BROKE_OFF));
    // The pane sets the slaves up for the next run: the port still looks open.
    clock.Advance(Frame().Link().WatchdogMs() + 60);
    ASSERT_TRUE(Frame().IsTimerArmed(linktimer::FRAME_SLAVES_NOT_READY)) << Describe();
    clock.Advance(300);
    // Now the removal is read.
    ASSERT_TRUE(PumpUntil([&] { return port->GetPortState() != PMS_OPEN; }, kLongWaitMs));
    ASSERT_NO_FATAL_FAILURE(AdvanceThroughTheLoss(clock));
    clock.Release();
    testsupport::PumpFor(3000);
    EXPECT_EQ(dialogs.ShownTexts(), std::vector<std::string>{Text(kTextSensorGone)}) << Describe();
}

INSTANTIATE_TEST_SUITE_P(EachPort, RemovalReadLate, testing::Values(0, 1, 3));

class SilenceReadLate : public InterfaceLossStarvedE2E, public testing::WithParamInterface<int> {};

// A slave of the interface falls silent during a run, its port still open. The silence ends the run,
// and the program's thread comes back only after every timer of what follows has fallen due: the
// run's report and, should the pane have set the slaves up for the next run, the end of that wait
// with the silent slave not acknowledging. The run broke off because a sensor stopped answering,
// and that is the one box: no second one says the sensors could not all be prepared.
TEST_P(SilenceReadLate, TheSilenceIsSaidOnceWhateverFallsDueTogether) {
    const auto lost = static_cast<std::size_t>(GetParam());
    ASSERT_NO_FATAL_FAILURE(StartTheInterface());
    ASSERT_NO_FATAL_FAILURE(StartARun());
    plat::CManualClockScope clock(plat::NowMs());
    sim.Port(ports[lost]).Vanish();
    // The thread reads, late, what the other sensors sent meanwhile.
    for (int ms = 0; ms < 10000 && !RunOver(); ms += 10) {
        clock.Advance(10);
        testsupport::PumpFor(1);
    }
    ASSERT_TRUE(RunOver());
    EXPECT_TRUE(MeasuringPane().IsTimerArmed(Pane::TIMER_RUN_BROKE_OFF));
    // The pane sets the slaves up for the next run, the silent one with them.
    clock.Advance(Frame().Link().WatchdogMs() + 60);
    ASSERT_NO_FATAL_FAILURE(AdvanceThroughTheLoss(clock));
    clock.Release();
    ASSERT_TRUE(PumpUntil(
        [&] {
            return !Frame().IsSetUpPending() && !Frame().IsBusy() &&
                   Frame().Link().COM_GetZMCOMConfgFlow() == ZM_STOP_MEASURE &&
                   !Frame().IsTimerArmed(linktimer::FRAME_REACTIVATE_4XS);
        },
        kLongWaitMs))
        << Describe();
    testsupport::PumpFor(3000);
    EXPECT_EQ(dialogs.ShownTexts(), std::vector<std::string>{Text(kTextSensorSilent)}) << Describe();
}

// A slave falls silent during a run while the program's thread reads nothing at all: what the other
// sensors sent meanwhile waits unread, and every timer of the run's end and of what follows falls due
// before the thread reads again. Once it does, the sensors left are taken anew without the user's
// help, and the next run measures them, a column of each in its file.
TEST_P(SilenceReadLate, TheSensorsLeftAreMeasuredNextWhenNothingWasReadMeanwhile) {
    const auto lost = static_cast<std::size_t>(GetParam());
    ASSERT_NO_FATAL_FAILURE(StartTheInterface());
    ASSERT_NO_FATAL_FAILURE(StartARun());
    plat::CManualClockScope clock(plat::NowMs());
    sim.Port(ports[lost]).Vanish();
    for (int ms = 0; ms < 10000 && !RunOver(); ms += 10) clock.Advance(10);
    ASSERT_TRUE(RunOver());
    clock.Advance(Frame().Link().WatchdogMs() + 60);
    ASSERT_NO_FATAL_FAILURE(AdvanceThroughTheLoss(clock));
    clock.Release();
    ASSERT_NO_FATAL_FAILURE(WaitUntilReadyToRun(kSensors - 1));
    testsupport::PumpFor(3000);
    EXPECT_EQ(dialogs.ShownTexts(), std::vector<std::string>{Text(kTextSensorSilent)}) << Describe();

    std::vector<int> left = ports;
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(lost));
    for (int port : left) sim.Port(port).ClearLogs();
    ASSERT_NO_FATAL_FAILURE(StartARun());
    MeasuringPane().ClickDlgItem(Pane::IDC_STOP);
    ASSERT_TRUE(PumpUntil([&] { return RunOver() && Run().Recorder().m_bRecordAvailable; }, kLongWaitMs));
    ASSERT_NO_FATAL_FAILURE(programtest::ExpectTheRunSaved(Frame(), Run(), dialogs, "the sensors left.csv",
                                                           RecordedPoints(),
                                                           programtest::SentReadingsA(sim, left)));
    EXPECT_EQ(dialogs.ShownTexts(), std::vector<std::string>{Text(kTextSensorSilent)}) << Describe();
}

INSTANTIATE_TEST_SUITE_P(EachSlave, SilenceReadLate, testing::Values(1, 3));

// Two slaves pulled out three seconds apart during a run: the first ends the run and is said; the
// second comes while the program takes the sensors left anew, with no run on, and the status line
// says it. The two sensors left are then measured as the interface.
TEST_F(InterfaceLossStarvedE2E, TwoSlavesPulledOutThreeSecondsApartAreSaidOnceForTheRun) {
    ASSERT_NO_FATAL_FAILURE(StartTheInterface());
    ASSERT_NO_FATAL_FAILURE(StartARun());
    sim.Port(ports[1]).Unplug();
    testsupport::PumpFor(3000);
    sim.Port(ports[3]).Unplug();
    ASSERT_NO_FATAL_FAILURE(WaitUntilReadyToRun(kSensors - 2));
    testsupport::PumpFor(3000);
    EXPECT_EQ(dialogs.ShownTexts(), std::vector<std::string>{Text(kTextSensorGone)}) << Describe();
}

// The second slave goes while the program takes the sensors left anew after the first: at each step
// of that, as a crowded computer stretches it until the second removal lands there. The program's
// clock is held at the step while the removal is delivered, so the loss reaches the program in that
// step and no other. The first loss is said once; the second, with no run on, is said by the status
// line; the two sensors left are taken as the interface without the user's help.
class SecondSlaveGoesDuring : public InterfaceLossStarvedE2E, public testing::WithParamInterface<UINT_PTR> {};

// Counts the removals of one port as every window subscribed to the device changes hears of them.
class RemovalListener : public CMsgWnd {
public:
    explicit RemovalListener(std::string name) : m_name(std::move(name)) {
        plat::CDeviceWatcher::Subscribe(GetSafeHwnd());
    }
    ~RemovalListener() override {
        plat::CDeviceWatcher::Unsubscribe(GetSafeHwnd());
        ReleaseHandle();
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_DEVICECHANGE || wParam != DBT_DEVICEREMOVECOMPLETE || lParam == 0) return 0;
        if (reinterpret_cast<const DeviceChangeRecord*>(lParam)->name == m_name) ++removals;
        return 1;
    }
    int removals = 0;

private:
    std::string m_name;
};

TEST_P(SecondSlaveGoesDuring, TheSensorsLeftAreTakenAsTheInterfaceWithOneBox) {
    const UINT_PTR step = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartTheInterface());
    ASSERT_NO_FATAL_FAILURE(StartARun());
    RemovalListener second(sim.Port(ports[3]).ComName());
    sim.Port(ports[1]).Unplug();
    ASSERT_TRUE(PumpUntil([&] { return RunOver(); }, kLongWaitMs));
    ASSERT_TRUE(PumpUntil([&] { return Frame().IsTimerArmed(step); }, kLongWaitMs)) << Describe();
    {
        plat::CManualClockScope clock(plat::NowMs());
        sim.Port(ports[3]).Unplug();
        ASSERT_TRUE(PumpUntil([&] { return second.removals > 0; }, kLongWaitMs));
        testsupport::PumpFor(20);  // every window subscribed has heard of it
        EXPECT_EQ(second.removals, 1);
    }
    ASSERT_NO_FATAL_FAILURE(WaitUntilReadyToRun(kSensors - 2));
    testsupport::PumpFor(3000);
    EXPECT_EQ(dialogs.ShownTexts(), std::vector<std::string>{Text(kTextSensorGone)}) << Describe();
}

INSTANTIATE_TEST_SUITE_P(EachStep, SecondSlaveGoesDuring,
                         testing::Values(linktimer::FRAME_SEARCH_PROBE_OPEN, linktimer::FRAME_SEARCH_CHECK,
                                         linktimer::FRAME_SEARCH_NEXT_PORT, linktimer::FRAME_REACTIVATE_4XS,
                                         linktimer::FRAME_SLAVES_NOT_READY));

// --- The master lost -----------------------------------------------------------------------------

class MasterLost : public InterfaceLossStarvedE2E, public testing::WithParamInterface<int> {
protected:
    // The master of the interface falls silent during a run, its port still open. The slaves cannot
    // measure as the interface without it: the search that follows the run's end finds them, and the
    // first of them is connected alone, as a sensor of its own, with the record the search has just
    // read; the user has read that the run broke off, and that is the one box, even when the slave
    // would answer a new reading of it too late for its waits (its answers held back here while the
    // program's clock runs on). The sensor is measured alone next, its column in the run's file.
    // The master pulled out instead: its removal ends the run, and that is the one box.
    void OneSlaveIsConnectedAlone(int sensors, bool pulledOut) {
        // A silent port besides the interface's, last in the table and so probed first. The search
        // that the removal starts may begin while this test still holds the clock through the run's
        // end: its wait on the silent port runs out then, and the slave's probe comes once the clock
        // runs again. Probed first, the slave would have no time to answer a probe whose wait the
        // held clock ran out at once, as on a computer that stood still for seconds.
        if (pulledOut) sim.Port(sim.AddDevice({.kind = sensorsim::PortKind::Silent})).SetComNumber(9);
        ASSERT_NO_FATAL_FAILURE(StartTheInterface(sensors));
        ASSERT_NO_FATAL_FAILURE(StartARun());
        plat::CManualClockScope clock(plat::NowMs());
        if (pulledOut)
            sim.Port(ports[0]).Unplug();
        else
            sim.Port(ports[0]).Vanish();
        const std::vector<std::string> said{Text(pulledOut ? kTextSensorGone : kTextSensorSilent)};
        for (int ms = 0; ms < 10000 && !RunOver(); ms += 10) {
            clock.Advance(10);
            testsupport::PumpFor(1);
        }
        ASSERT_TRUE(RunOver());
        clock.Advance(Frame().Link().WatchdogMs() + 60);
        ASSERT_NO_FATAL_FAILURE(AdvanceThroughTheLoss(clock));
        // The search after the loss, its clock no faster than the real one, until it has read the
        // sensors it found and hands over to the connection.
        sensorsim::CSimPort& slave = sim.Port(ports[1]);
        const auto searchOver = [&] {
            return Frame().IsTimerArmed(linktimer::FRAME_SEARCH_END_CLOSE) ||
                   Frame().IsTimerArmed(linktimer::FRAME_RESELECT_PORT);
        };
        for (int ms = 0; ms < 60000 && !searchOver(); ms += 10) {
            clock.Advance(10);
            testsupport::PumpFor(10);
        }
        ASSERT_TRUE(searchOver()) << Describe();
        // The slave's row: the second, or the first once the master's port has gone from the list.
        const auto& entries = In(Frame()).m_aPortEntry;
        const auto row = std::find_if(entries.begin(), entries.end(), [&](const PORTENTRY& entry) {
            return entry.strName.rfind(slave.ComName() + " ", 0) == 0;
        });
        ASSERT_NE(row, entries.end()) << Describe();
        EXPECT_EQ(row->nState, PORT_STATE_AVAILABLE) << Describe();
        // From now on the first slave answers, but late: after every wait of the program has run out,
        // its clock moving on at once, as a thread held up meets the timers due meanwhile.
        slave.SetAnswerDelay(5000);
        for (int ms = 0; ms < 5000; ms += 10) clock.Advance(10);
        slave.SetAnswerDelay(0);
        clock.Release();
        ASSERT_NO_FATAL_FAILURE(WaitUntilConnectedAlone());
        testsupport::PumpFor(3000);
        EXPECT_EQ(dialogs.ShownTexts(), said) << Describe();
        EXPECT_EQ(In(Frame()).m_nSensorsInUse, 1) << Describe();
        EXPECT_EQ(In(Frame()).m_pPort->GetStatusText().rfind(slave.ComName(), 0), 0u) << Describe();

        ASSERT_NO_FATAL_FAILURE(ExpectMeasuredAlone(ports[1], "the slave alone.csv"));
        EXPECT_EQ(dialogs.ShownTexts(), said) << Describe();
    }
};

TEST_P(MasterLost, SilentOneSlaveIsConnectedAloneWithOneBox) {
    OneSlaveIsConnectedAlone(GetParam(), false);
}

TEST_P(MasterLost, PulledOutOneSlaveIsConnectedAloneWithOneBox) {
    OneSlaveIsConnectedAlone(GetParam(), true);
}

INSTANTIATE_TEST_SUITE_P(InterfaceSizes, MasterLost, testing::Values(2, 4));

// The slave of a two-port interface falls silent during a run: the master is left alone, and is
// measured next as a sensor of its own, its column in the run's file. One box says why the run
// ended.
TEST_F(InterfaceLossStarvedE2E, TheMasterLeftAloneIsMeasuredNext) {
    ASSERT_NO_FATAL_FAILURE(StartTheInterface(2));
    ASSERT_NO_FATAL_FAILURE(StartARun());
    sim.Port(ports[1]).Vanish();
    ASSERT_TRUE(PumpUntil([&] { return RunOver(); }, kLongWaitMs));
    ASSERT_NO_FATAL_FAILURE(WaitUntilConnectedAlone());
    testsupport::PumpFor(3000);
    const std::vector<std::string> said{Text(kTextSensorSilent)};
    EXPECT_EQ(dialogs.ShownTexts(), said) << Describe();
    EXPECT_EQ(In(Frame()).m_pPort->GetStatusText().rfind(sim.Port(ports[0]).ComName(), 0), 0u) << Describe();

    ASSERT_NO_FATAL_FAILURE(ExpectMeasuredAlone(ports[0], "the master alone.csv"));
    EXPECT_EQ(dialogs.ShownTexts(), said) << Describe();
}

// --- Every value that reached the program -------------------------------------------------------

// The master's port is pulled out while the other sensors are ahead of it: its last reception ends
// inside a record, as a pulled cable cuts a stream, and the others deliver nothing more. The whole
// records of that reception are samples of the run all the same: every sample whose readings all
// reached the program is in the file, but for the last, which a broken stream leaves untrusted.
TEST_F(InterfaceLossStarvedE2E, TheLastReceptionOfAPulledPortCutInsideARecordLosesNoSample) {
    constexpr std::size_t kRecord = CMultiStreamDecoder::RECORD_LENGTH;
    constexpr std::size_t kLastRecords = 5;
    ASSERT_NO_FATAL_FAILURE(StartTheInterface());
    ASSERT_NO_FATAL_FAILURE(StartARun());
    plat::CManualClockScope clock(plat::NowMs());
    sensorsim::CSimPort& master = sim.Port(ports[0]);
    master.HoldDelivery(true);
    ASSERT_TRUE(PumpUntil([&] { return master.HeldBytes() >= (kLastRecords + 3) * kRecord; }, kLongWaitMs));
    for (int n = 1; n < kSensors; ++n) sim.Port(ports[static_cast<std::size_t>(n)]).SetStalled(true);
    // All the slaves sent is in: they are ahead of the master, whose every reading read so far is a
    // point of the run.
    const auto slavesIn = [&] {
        for (int n = 1; n < kSensors; ++n)
            if (Sent(n) != static_cast<std::size_t>(RecordedPoints()) + Queued(n)) return false;
        return Queued(0) == 0;
    };
    ASSERT_TRUE(PumpUntil(slavesIn, kLongWaitMs));
    const int before = RecordedPoints();
    ASSERT_GE(Sent(1), static_cast<std::size_t>(before) + kLastRecords);
    // The master's last reception: five records and the first byte of the next.
    master.ReleaseHeldBytes(kLastRecords * kRecord + 1);
    ASSERT_TRUE(
        PumpUntil([&] { return RecordedPoints() + Queued(0) == before + kLastRecords; }, kLongWaitMs));
    master.Unplug();
    ASSERT_TRUE(PumpUntil([&] { return MeasuringPane().Run().run.bPortRemoved; }, kLongWaitMs));
    for (int ms = 0; ms < 10000 && !RunOver(); ms += 10) clock.Advance(10);
    ASSERT_TRUE(RunOver());
    ASSERT_NO_FATAL_FAILURE(AdvanceThroughTheLoss(clock));
    clock.Release();
    ASSERT_TRUE(PumpUntil(
        [&] { return !Run().Recorder().IsWritingValues() && !dialogs.ShownBoxes().empty(); }, kLongWaitMs));
    for (int n = 1; n < kSensors; ++n) sim.Port(ports[static_cast<std::size_t>(n)]).SetStalled(false);

    EXPECT_EQ(dialogs.ShownTexts(), std::vector<std::string>{Text(kTextSensorGone)}) << Describe();
    const int expected = before + static_cast<int>(kLastRecords) - 1;
    EXPECT_EQ(RecordedPoints(), expected);
    const testsupport::MeasuredTable table = SaveRun("pulled.csv");
    EXPECT_EQ(static_cast<int>(table.rows.size()), expected);
    ExpectEachColumnItsOwnSensors(table);
}

// --- Late is not silent ---------------------------------------------------------------------------

// A sensor's records reach the program's side of its line, but the thread that reads them is held
// up: when the stream's watchdog falls due they wait there unread. They are late, not missing: the
// run goes on with no warning, and once they are read every complete sample is in the run.
TEST_F(InterfaceLossStarvedE2E, RecordsWaitingUnreadAreLateNotSilence) {
    ASSERT_NO_FATAL_FAILURE(StartTheInterface());
    ASSERT_NO_FATAL_FAILURE(StartARun());
    plat::CManualClockScope clock(plat::NowMs());
    sensorsim::CSimPort& slave = sim.Port(ports[2]);
    CPortManGui* port = In(Frame()).m_pPortOfSensor[2];
    ASSERT_NE(port, nullptr);
    ASSERT_NO_FATAL_FAILURE(LeaveARecordUnread(slave, *port));
    // Long enough for a warning and the end of the run, had the stream fallen silent.
    clock.Advance(3 * Frame().Link().WatchdogMs());
    EXPECT_TRUE(MeasuringPane().Run().run.bRunning);
    EXPECT_FALSE(MeasuringPane().m_bWatchdogWarned);
    slave.HoldProgramReading(false);
    slave.HoldDelivery(false);
    clock.Release();
    const int now = RecordedPoints();
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= now + 100; }, kLongWaitMs)) << Describe();
    MeasuringPane().ClickDlgItem(Pane::IDC_STOP);
    ASSERT_TRUE(PumpUntil([&] { return RunOver() && Run().Recorder().m_bRecordAvailable; }, kLongWaitMs));
    EXPECT_FALSE(Run().Recorder().m_bRunEndedByProtocolError);
    std::size_t complete = SIZE_MAX;
    for (int n = 0; n < kSensors; ++n) complete = std::min(complete, Sent(n));
    const testsupport::MeasuredTable table = SaveRun("late.csv");
    EXPECT_EQ(table.rows.size(), complete);
    ExpectEachColumnItsOwnSensors(table);
    EXPECT_TRUE(dialogs.ShownBoxes().empty()) << Describe();
}

// Input that keeps waiting unread and never makes a sample (a reader that never catches up, bytes
// that never make a record): the watchdog waits for it a bounded while only, then ends the run as
// it would a silent stream's, with its warning first.
TEST_F(InterfaceLossStarvedE2E, InputThatWaitsUnreadForEverEndsTheRunAfterABoundedWait) {
    ASSERT_NO_FATAL_FAILURE(StartTheInterface());
    ASSERT_NO_FATAL_FAILURE(StartARun());
    plat::CManualClockScope clock(plat::NowMs());
    sensorsim::CSimPort& slave = sim.Port(ports[2]);
    CPortManGui* port = In(Frame()).m_pPortOfSensor[2];
    ASSERT_NE(port, nullptr);
    ASSERT_NO_FATAL_FAILURE(LeaveARecordUnread(slave, *port));
    const int interval = Frame().Link().WatchdogMs();
    clock.Advance(3 * interval);
    EXPECT_TRUE(MeasuringPane().Run().run.bRunning) << "late input is waited for a while";
    // Far longer than any input takes to be read: the stream counts as silent.
    for (int i = 0; i < 20 && MeasuringPane().Run().run.bRunning; ++i) {
        clock.Advance(interval);
        testsupport::PumpFor(5);
    }
    EXPECT_FALSE(MeasuringPane().Run().run.bRunning) << Describe();
    EXPECT_TRUE(Run().Recorder().m_bRunEndedByProtocolError);
    slave.HoldProgramReading(false);
    slave.HoldDelivery(false);
    clock.Release();
    ASSERT_TRUE(PumpUntil([&] { return RunOver(); }, kLongWaitMs)) << Describe();
}

// --- A port that comes back during a run ----------------------------------------------------------

class PortBackDuringRun : public InterfaceLossStarvedE2E, public testing::WithParamInterface<int> {};

// A port of the interface is pulled out while no run is on, and the sensors left are measured. The
// port comes back during their run, early in it or late: once the run is over, the program takes it
// back, and the next run measures the whole interface, each column its own sensor's.
TEST_P(PortBackDuringRun, ThePortIsTakenBackOnceTheRunIsOver) {
    const int runOnMs = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartTheInterface());
    sensorsim::CSimPort& pulled = sim.Port(ports[2]);
    pulled.Unplug();
    ASSERT_NO_FATAL_FAILURE(WaitUntilReadyToRun(kSensors - 1));
    ASSERT_NO_FATAL_FAILURE(StartARun());
    ASSERT_TRUE(pulled.Replug());
    testsupport::PumpFor(runOnMs);
    ASSERT_TRUE(MeasuringPane().Run().run.bRunning) << "the run is still on";
    MeasuringPane().ClickDlgItem(Pane::IDC_STOP);
    ASSERT_TRUE(PumpUntil([&] { return RunOver(); }, kLongWaitMs));

    ASSERT_NO_FATAL_FAILURE(WaitUntilReadyToRun(kSensors));
    EXPECT_EQ(In(Frame()).m_pPortOfSensor[2]->GetStatusText().rfind(pulled.ComName(), 0), 0u);
    for (int port : ports) sim.Port(port).ClearLogs();
    ASSERT_NO_FATAL_FAILURE(StartARun());
    MeasuringPane().ClickDlgItem(Pane::IDC_STOP);
    ASSERT_TRUE(PumpUntil([&] { return RunOver() && Run().Recorder().m_bRecordAvailable; }, kLongWaitMs));
    ExpectEachColumnItsOwnSensors(SaveRun("whole again.csv"));
    EXPECT_TRUE(dialogs.ShownBoxes().empty()) << Describe();
}

INSTANTIATE_TEST_SUITE_P(RunOnAfterwards, PortBackDuringRun, testing::Values(200, 12000));

}  // namespace starvedloss
