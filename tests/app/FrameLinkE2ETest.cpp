// The frame's timer chains against a simulated sensor on a pseudo-terminal, through the real port
// code: the search the finishing set-up starts, the connection, a configuration write, and the
// sensor's port unplugged and plugged in again.
#include <gtest/gtest.h>

#include "app/MainFrame.h"
#include "platform/StringTable.h"
#include "ports/PortManGui.h"
#include "sensorlink/LinkTimers.h"
#include "tests/app/FrameTestSupport.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tools/sensor-sim/SensorSim.h"

namespace {

using testsupport::PumpUntil;

constexpr int kLongWaitMs = 60000;

class FrameLinkE2E : public testing::Test {
protected:
    void SetUp() override {
        sensorsim::SensorProfile profile = *sensorsim::MakeProfile("pair");
        profile.SetSerialNumber(424242);
        port = sim.AddSensor(profile, {.baud = 115200});
        ASSERT_TRUE(sim.Start());
    }
    sensorsim::CSimPort& Sensor() { return sim.Port(port); }
    CMainFrame& Frame() { return *f.frame; }
    bool Connected() {
        return Frame().IsSensorInitialised() && Frame().Link().COM_GetZMCOMConfgFlow() == ZM_STOP_MEASURE &&
               In(Frame()).m_pPort && In(Frame()).m_pPort->GetPortState() == PMS_OPEN &&
               In(Frame()).m_strActivePort.rfind(Sensor().ComName(), 0) == 0 && !Frame().IsBusy();
    }
    // No step of a search or of the connection after it is pending.
    bool SearchIdle() {
        using namespace linktimer;
        for (UINT_PTR id :
             {FRAME_START_SEARCH, FRAME_SEARCH_PROBE_OPEN, FRAME_SEARCH_NO_ANSWER, FRAME_SEARCH_CHECK,
              FRAME_SEARCH_NEXT_PORT, FRAME_SEARCH_END_CLOSE, FRAME_RESELECT_PORT, FRAME_SEARCH_NEXT_RATE,
              FRAME_END_PORT_SEARCH, FRAME_CONNECTION_END})
            if (Frame().IsTimerArmed(id)) return false;
        return true;
    }
    int EntryOf(const std::string& com) {
        for (int i = 0; i < In(Frame()).m_nPortCount; ++i)
            if (In(Frame()).m_aPortEntry[i].strName.rfind(com + " ", 0) == 0) return i;
        return -1;
    }
    std::string Describe() {
        return "state " + std::to_string(Frame().Link().COM_GetZMCOMConfgFlow()) + ", ready " +
               std::to_string(Frame().IsSensorInitialised()) + ", port " +
               (In(Frame()).m_pPort ? std::to_string(In(Frame()).m_pPort->GetPortState()) : "none") +
               ", busy " + std::to_string(Frame().IsBusy()) + ", active " + In(Frame()).m_strActivePort;
    }

    sensorsim::CSensorSim sim;
    int port = -1;
    apptest::FrameFixture f{true};
};

TEST_F(FrameLinkE2E, SearchConnectWriteAndAReturningPort) {
    ASSERT_TRUE(f.Load());
    ASSERT_TRUE(f.WaitSetUp());
    EXPECT_TRUE(Frame().IsWindowVisible()) << "no start-up dialog: the frame shows itself";

    // The set-up's search finds the sensor, the connection reads it, and the link rests.
    ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs)) << Describe();
    EXPECT_EQ(In(Frame()).m_aSensor[0].sStatorHeader.nSerialNumber, 424242u);
    EXPECT_EQ(Sensor().SeenBaud(), 115200);
    EXPECT_EQ(Frame().Bar(0).GetWindowText(), plat::LoadStringOrEmpty(6331)) << "titles of one sensor";
    EXPECT_EQ(Frame().Bar(3).GetWindowText(), plat::LoadStringOrEmpty(6334));
    EXPECT_EQ(Frame().GetStatusText(), plat::LoadStringOrEmpty(6270)) << "the ready text";
    EXPECT_EQ(Frame().StatusBar().GetPaneText(0), plat::LoadStringOrEmpty(6270));

    // A configuration follow-up: a rotor serial number typed, written through the frame's timer.
    const std::size_t before = Sensor().WrittenBlocks().size();
    Frame().Link().COM_SetRotorSerialNumber(0, 0, "NEW1");
    Frame().SetTimer(linktimer::FRAME_SERIAL_NUMBER_WRITE, 1000);
    ASSERT_TRUE(PumpUntil([&] { return Sensor().WrittenBlocks().size() > before; }, kLongWaitMs));
    EXPECT_EQ(Sensor().WrittenBlocks().back().blockNumber, 0x83);
    EXPECT_TRUE(Sensor().WrittenBlocks().back().accepted);
    ASSERT_TRUE(
        PumpUntil([&] { return Frame().Link().COM_GetZMCOMConfgFlow() == ZM_STOP_MEASURE; }, kLongWaitMs));
    EXPECT_FALSE(Frame().IsTimerArmed(linktimer::FRAME_SERIAL_NUMBER_WRITE));
    EXPECT_EQ(In(Frame()).m_aSensor[0].sRotorOperation.strSerialA, "NEW1");

    // Unplugged: the frame lets the sensor go and searches; nothing is found.
    Sensor().Unplug();
    ASSERT_TRUE(PumpUntil(
        [&] { return In(Frame()).m_pPort && In(Frame()).m_pPort->GetPortState() != PMS_OPEN; }, kLongWaitMs));
    ASSERT_TRUE(PumpUntil(
        [&] { return In(Frame()).m_nSensorsFound == 0 && !Frame().IsIgnoringDeviceChange() && SearchIdle(); },
        kLongWaitMs));

    // Plugged in again: the node changes settle, and the frame's follow-up searches the ports, which
    // finds the sensor again. (Which port the link then connects is the measuring pane's and the
    // link's matter, once the pane has let the old port go.)
    ASSERT_TRUE(Sensor().Replug());
    ASSERT_TRUE(PumpUntil([&] { return In(Frame()).m_bPortDeviceArrived; }, kLongWaitMs));
    ASSERT_TRUE(PumpUntil([&] { return In(Frame()).m_nSensorsFound == 1 && SearchIdle(); }, kLongWaitMs))
        << Describe();
    EXPECT_FALSE(In(Frame()).m_bPortDeviceArrived) << "the follow-up took the arrival";
    const int entry = EntryOf(Sensor().ComName());
    ASSERT_GE(entry, 0);
    EXPECT_TRUE(In(Frame()).m_aPortEntry[entry].nState == PORT_STATE_AVAILABLE ||
                In(Frame()).m_aPortEntry[entry].nState == PORT_STATE_ACTIVE)
        << In(Frame()).m_aPortEntry[entry].nState;
}

}  // namespace
