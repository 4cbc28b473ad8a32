// A four-port multi-sensor interface on a crowded computer, where answers come late (the simulator
// holds them back on the line): one that comes late is asked for again or waited for a second time,
// a sequence that was given up leaves no time-out behind to act on the next one, and the interface
// comes up whole without a message box. The user reads each box that comes up while the program goes
// on behind it, as a modal box lets it. (That an answer which came but waits unread is read before a
// time-out decides is shown where the reading can be held: the link's, the search's and the
// interface's own tests.)
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "measurement/DlgMeasureDiagram.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "program/ProgramRun.h"
#include "sensorlink/LinkTimers.h"
#include "tests/program/InterfaceFixture.h"
#include "tests/program/ProgramFixture.h"
#include "tests/support/TestSupport.h"

// A namespace of its own: the sources of this folder are compiled in batches.
namespace starvedtest {

using Pane = CDlgMeasureDiagram;
using interfacetest::kSensors;
using programtest::kLongWaitMs;
using testsupport::PumpUntil;

// How long the user takes to read a message box.
constexpr int kReadingMs = 1500;

// A user who reads each message box before answering it: meanwhile the box's own event loop runs,
// as a modal box's does, so timers fall due and the ports deliver while it is up.
class CReadingUser : public plat::CScriptedDialogs {
public:
    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override {
        const int answer = CScriptedDialogs::MessageBox(owner, text, caption, type);
        testsupport::PumpFor(kReadingMs);
        return answer;
    }
};

// The program's thread does not run for a while (a crowded computer gives it no time); the
// simulated sensors and the ports' receive threads go on.
void Starve(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class InterfaceStarvedE2E : public interfacetest::InterfaceE2E<CReadingUser> {
protected:
    // Slave set-up frames a sensor has received.
    int SetUpsReceived(int sensor) {
        int count = 0;
        for (const sensorsim::ReceivedFrame& f : Port(sensor).ReceivedFrames())
            if (f.frame.size() > 6 && f.frame[1] == 'Z' && f.frame[4] == 2 && f.frame[5] == 0x04) ++count;
        return count;
    }
};

// The interface's ports connected, as many as are there, and the link at rest.
bool Settled(CMainFrame& frame, int ports) {
    return !frame.IsSetUpPending() && !frame.IsBusy() && In(frame).m_nCountActivePorts == ports &&
           frame.Link().COM_GetZMCOMConfgFlow() == ZM_STOP_MEASURE &&
           !frame.IsTimerArmed(linktimer::FRAME_REACTIVATE_4XS);
}

// The answer to the status request of the chosen port's activation comes only once the search's end has
// closed its port to group the interface's ports: the wait for it is over with the activation, and
// does not end the interface's connection, while its ports are being opened, as unstable.
void HoldTheActivationsAnswer(sensorsim::CSimPort& chosen, CMainFrame& frame) {
    ASSERT_TRUE(PumpUntil(
        [&] {
            return frame.IsTimerArmed(linktimer::FRAME_SEARCH_END_CLOSE) ||
                   frame.IsTimerArmed(linktimer::FRAME_RESELECT_PORT);
        },
        kLongWaitMs));
    chosen.HoldDelivery(true);
    ASSERT_TRUE(PumpUntil([&] { return frame.IsTimerArmed(linktimer::FRAME_REACTIVATE_4XS); }, kLongWaitMs));
    chosen.HoldDelivery(false);
}

// The ports' names sort a slave's first: the search's end activates that port, not the master's it
// had open before, and reads its sensor anew.
TEST_F(InterfaceStarvedE2E, AnUpdateWhoseActivationIsAnsweredLateConnectsTheWholeInterface) {
    ASSERT_NO_FATAL_FAILURE(StartInterface({14, 15, 16, 12}));
    ASSERT_NO_FATAL_FAILURE(WaitForTheWholeInterface());
    ASSERT_TRUE(dialogs.ShownTexts().empty()) << Describe();
    program().composition.Setup()->UpdatePorts();
    ASSERT_NO_FATAL_FAILURE(HoldTheActivationsAnswer(Port(3), Frame()));
    ASSERT_NO_FATAL_FAILURE(WaitForTheWholeInterface());
    testsupport::PumpFor(2000);  // whatever else was to be said has had its time
    EXPECT_TRUE(dialogs.ShownTexts().empty()) << Describe();
    EXPECT_TRUE(InterfaceWhole()) << Describe();
    ASSERT_NO_FATAL_FAILURE(RunSaveAndReadBack("after update.csv"));
    EXPECT_TRUE(dialogs.ShownTexts().empty()) << Describe();
}

// The slaves acknowledge the set-up that follows a reading of every sensor only after the set-up's
// wait has run out: their acknowledgements count within a second wait, and Start is offered with no
// message box; the run that follows records every sensor. The program's timers run in virtual time
// from the reading on, so that the wait runs out only once the test has seen the set-up go out.
TEST_F(InterfaceStarvedE2E, SlavesAcknowledgingTheirSetUpLateStillLetTheRunStart) {
    ASSERT_NO_FATAL_FAILURE(StartInterface());
    ASSERT_NO_FATAL_FAILURE(WaitForTheWholeInterface());
    ASSERT_NO_FATAL_FAILURE(ShowMeasuringPane());
    ASSERT_TRUE(PumpUntil([&] { return StartOffered(); }, kLongWaitMs)) << Describe();
    std::vector<int> before;
    for (int n = 0; n < kSensors; ++n) before.push_back(SetUpsReceived(n));
    const auto setUpsSince = [&](int count) {
        for (int n = 1; n < kSensors; ++n)
            if (SetUpsReceived(n) != before[static_cast<std::size_t>(n)] + count) return false;
        return true;
    };
    {
        plat::CManualClockScope clock;
        for (int n = 1; n < kSensors; ++n) Port(n).HoldDelivery(true);
        MeasuringPane().ClickDlgItem(Pane::IDC_SINGLE);
        EXPECT_FALSE(MeasuringPane().IsDlgItemEnabled(Pane::IDC_START));
        // The set-up follows the reading by a second.
        for (int ms = 0; ms < 10000 && State() != ZM_4xS_SET_234_TO_SLAVE; ms += 10) clock.Advance(10);
        ASSERT_EQ(State(), ZM_4xS_SET_234_TO_SLAVE) << Describe();
        ASSERT_TRUE(PumpUntil([&] { return setUpsSince(1); }, kLongWaitMs));
        clock.Advance(1250);
        EXPECT_TRUE(dialogs.ShownTexts().empty()) << Describe();
        EXPECT_FALSE(MeasuringPane().IsDlgItemEnabled(Pane::IDC_START));
        for (int n = 1; n < kSensors; ++n) Port(n).HoldDelivery(false);
        ASSERT_TRUE(PumpUntil([&] { return StartOffered(); }, kLongWaitMs)) << Describe();
        clock.Advance(5000);
        EXPECT_TRUE(dialogs.ShownTexts().empty()) << Describe();
        EXPECT_TRUE(setUpsSince(1)) << "nobody asked again";
    }
    ASSERT_NO_FATAL_FAILURE(RunSaveAndReadBack("after a late set-up.csv"));
    EXPECT_TRUE(dialogs.ShownTexts().empty()) << Describe();
}

// A port of the interface, the master's or a slave's, pulled out while no run is on and plugged in
// again under a new name: the search that follows ends on a crowded computer, where the program's
// thread stalls as the chosen port's sensor is read and no port answers before its port is closed
// for the grouping. The interface comes back whole, with no message box.
class InterfacePlugIn : public InterfaceStarvedE2E, public testing::WithParamInterface<int> {};

TEST_P(InterfacePlugIn, AfterAStalledSearchTheInterfaceComesBackWhole) {
    const int pulled = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartInterface());
    ASSERT_NO_FATAL_FAILURE(WaitForTheWholeInterface());
    Port(pulled).Unplug();
    ASSERT_TRUE(PumpUntil([&] { return !InterfaceWhole(); }, kLongWaitMs)) << Describe();
    // Without its master the slaves are no interface: the first of them is connected alone.
    const int left = pulled == 0 ? 1 : kSensors - 1;
    ASSERT_TRUE(PumpUntil([&] { return Settled(Frame(), left); }, kLongWaitMs)) << Describe();
    EXPECT_TRUE(dialogs.ShownTexts().empty()) << Describe();

    const std::string before = Port(pulled).ComName();
    ASSERT_TRUE(Port(pulled).Replug());
    ASSERT_NE(Port(pulled).ComName(), before);
    ASSERT_TRUE(PumpUntil(
        [&] {
            return Frame().IsTimerArmed(linktimer::FRAME_SEARCH_END_CLOSE) ||
                   Frame().IsTimerArmed(linktimer::FRAME_RESELECT_PORT);
        },
        kLongWaitMs))
        << Describe();
    for (int n = 0; n < kSensors; ++n) Port(n).HoldDelivery(true);
    ASSERT_TRUE(PumpUntil([&] { return State() == ZM_START_INIT; }, kLongWaitMs)) << Describe();
    Starve(1500);
    ASSERT_TRUE(PumpUntil([&] { return Frame().IsTimerArmed(linktimer::FRAME_REACTIVATE_4XS); }, kLongWaitMs))
        << Describe();
    for (int n = 0; n < kSensors; ++n) Port(n).HoldDelivery(false);
    ASSERT_NO_FATAL_FAILURE(WaitForTheWholeInterface());
    testsupport::PumpFor(2000);  // whatever else was to be said has had its time
    EXPECT_TRUE(dialogs.ShownTexts().empty()) << Describe();
    ASSERT_NO_FATAL_FAILURE(RunSaveAndReadBack("after the plug-in.csv"));
    EXPECT_TRUE(dialogs.ShownTexts().empty()) << Describe();
}

INSTANTIATE_TEST_SUITE_P(MasterAndSlave, InterfacePlugIn, testing::Values(0, 2));

}  // namespace starvedtest
