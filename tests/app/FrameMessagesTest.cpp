// The frame's timer dispatcher, device changes, export-ticker events, prompts, the log switch and
// the close, driven by messages and timers in virtual time.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>

#include "app/FrameIds.h"
#include "app/MainFrame.h"
#include "platform/Clock.h"
#include "platform/DeviceMap.h"
#include "platform/DialogService.h"
#include "platform/MessageLoop.h"
#include "platform/Profile.h"
#include "platform/devices/DeviceWatcher.h"
#include "sensorlink/LinkTimers.h"
#include "tests/app/FrameTestSupport.h"
#include "tests/platform/devices/PtyPair.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/sensorlink/LinkTestServices.h"

namespace {

// Logs the frame's recording requests as strings in call order. storageActive and diagramMode are
// read by the frame to choose what it does.
class CRecordingRecording : public IFrameRecording {
public:
    bool IsValueStorageActive() const override { return storageActive; }
    void OnConvertFileCount() override { calls.push_back("Count"); }
    int DiagramAutoStorageMode() const override { return diagramMode; }
    void OnAutoStorageDone(int code) override { calls.push_back("Done(" + std::to_string(code) + ")"); }
    void StopMeasurement() override { calls.push_back("Stop"); }
    void NotePortRemoved() override { calls.push_back("PortRemoved"); }
    bool storageActive = false;
    int diagramMode = 0;
    std::vector<std::string> calls;
};

// Records into the same call list, so the order of the frame's requests shows.
class CRecordingSettingsPane : public IFrameSettingsPane {
public:
    explicit CRecordingSettingsPane(std::vector<std::string>& calls) : m_calls(calls) {}
    void CancelSoftwareConfigDialog() override { m_calls.push_back("CancelSwConfig"); }

private:
    // A reference to the recording's list, so the settings pane's cancel lands in the same
    // sequence as the recording's calls.
    std::vector<std::string>& m_calls;
};

// HasHelpString is true only for 5323. That is how MenuSelectPromptId decides whether to add the
// language offset.
class CFixedTree : public IFrameNavigationTree {
public:
    int GetHelpStringId() const override { return prompt; }
    // 5323 becomes 6323 at offset 1000, while 5324 has no help string and comes back unchanged.
    bool HasHelpString(UINT id) const override { return id == 5323; }
    int prompt = -1;
};

class FrameMessages : public testing::Test {
protected:
    // One link test double stands in for the measure, connection and diagnosis panes, so
    // pane.Called sees calls to any of them. The pages' call list is cleared so counts start after
    // the start-up.
    void SetUp() override {
        ASSERT_TRUE(f.Load());
        ASSERT_TRUE(f.WaitSetUp());
        f.frame->SetRecording(&recording);
        f.frame->SetSettingsPane(&settingsPane);
        CLinkServices s = f.frame->Link().COM_GetServices();
        s.pMeasurePane = &pane;
        s.pConnectionPane = &pane;
        s.pDiagnosisPane = &pane;
        f.frame->Link().COM_SetServices(s);
        f.pages.calls.clear();
    }
    CMainFrame& Frame() { return *f.frame; }
    LRESULT Send(UINT message, WPARAM w = 0, LPARAM l = 0) {
        return ::SendMessage(Frame().GetSafeHwnd(), message, w, l);
    }
    // The record's address travels in the LPARAM, so it is a member that outlives every sent
    // message.
    LRESULT PortEvent(WPARAM event) {
        return Send(WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&portRecord));
    }
    std::vector<std::string> Boxes() { return testsupport::ScriptedDialogs().ShownTexts(); }

    // Declared first, so the manual clock is in force before the frame exists and after it is
    // gone. Timers fire only when Advance moves time on.
    plat::CManualClockScope clock;
    apptest::FrameFixture f;
    CRecordingRecording recording;
    // Constructed after recording, whose call list it keeps a reference to.
    CRecordingSettingsPane settingsPane{recording.calls};
    linktest::CLinkTestServices pane;
    // Its COM7 name matches the active port set in the removal-during-a-run case.
    DeviceChangeRecord portRecord{DBT_DEVTYP_PORT, "COM7", "/dev/pts/7"};
};

TEST_F(FrameMessages, EveryFrameTimerFiresOnceWhetherItHasAStepOrNot) {
    // Each timer is armed for 100 ms and the clock moved exactly 100 ms. Not being armed
    // afterwards shows each fires once and is not re-armed, whether or not the dispatcher has a
    // step for it.
    for (UINT_PTR id : {UINT_PTR{16}, UINT_PTR{17}, UINT_PTR{21}, UINT_PTR{22}, UINT_PTR{36}, UINT_PTR{99},
                        UINT_PTR{32782}, UINT_PTR{32783}, UINT_PTR{32784}}) {
        SCOPED_TRACE(id);
        Frame().SetTimer(id, 100);
        clock.Advance(100);
        EXPECT_FALSE(Frame().IsTimerArmed(id));
    }
    EXPECT_TRUE(Frame().IsModeSwitchAllowed());
    EXPECT_TRUE(Frame().IsMouseMoved());
}

TEST_F(FrameMessages, ANewBaudRateWaitsForAReadySensor) {
    pane.selectedRow = 3;
    pane.rowBaudText = "230,4k";
    Frame().SetTimer(linktimer::FRAME_NEW_BAUDRATE_CHOSEN, 100);
    clock.Advance(100);
    // The chosen row 3 is taken over only when a sensor is initialised; until then the entry stays
    // at -1.
    EXPECT_EQ(In(Frame()).m_nNewBaudrateEntry, -1) << "no sensor ready: nothing changes";
    Frame().SetSensorInitialised(true);
    Frame().SetTimer(linktimer::FRAME_NEW_BAUDRATE_CHOSEN, 100);
    clock.Advance(100);
    EXPECT_EQ(In(Frame()).m_nNewBaudrateEntry, 3);
}

TEST_F(FrameMessages, MoreSensorsOnMultiSensorInterfacesThanSlotsConnectTheFirstFour) {
    // Both counts are covered, below and above the four slots. For 6 found, the reselect entry
    // becomes 5 and the last found entry 5 + 256 = 261. The active count drops to 0 while the
    // sensors are reopened one by one.
    for (int found : {3, 6}) {
        SCOPED_TRACE(found);
        pane.multiportGroups = 2;
        for (int i = 0; i < CComPort::PORT_ENTRIES; ++i)
            In(Frame()).m_aPortEntry[i].nState = i < found ? PORT_STATE_AVAILABLE : PORT_STATE_RESET;
        In(Frame()).m_nReselectEntry = -1;
        In(Frame()).m_nLastFoundEntry = found - 1;
        In(Frame()).m_nCountActivePorts = 1;
        Frame().SetTimer(linktimer::FRAME_CONNECT_AFTER_SEARCH, 20);
        clock.Advance(20);
        EXPECT_TRUE(Frame().IsTimerArmed(linktimer::FRAME_REACTIVATE_4XS))
            << "the sensors are opened in turn";
        EXPECT_EQ(In(Frame()).m_nCountActivePorts, 0);
        EXPECT_EQ(In(Frame()).m_nReselectEntry, found - 1);
        EXPECT_EQ(In(Frame()).m_nLastFoundEntry, found - 1 + 256);
        // Killed so the next count starts without a pending reactivation.
        Frame().KillTimer(linktimer::FRAME_REACTIVATE_4XS);
    }
}

TEST_F(FrameMessages, AProbedSensorFoundStreamingEndsTheProgramAfterItsMessage) {
    Frame().SetTimer(frameid::TIMER_STREAMING_SENSOR_EXIT, 500);
    clock.Advance(500);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("kontinuierlichen Messmodus"), std::string::npos);
    // The frame is gone only after the box is answered, so the pump waits for the destruction.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !Frame().IsFrameCreated(); }));
    EXPECT_EQ(plat::AppProfile().GetString("Version", "Version", ""), "1.06")
        << "settings saved on the way out";
}

TEST_F(FrameMessages, WhileDeviceChangesAreIgnoredNothingIsPassedOn) {
    In(Frame()).m_iZMCOMConfgFlow = ZM_START_INIT;
    // Turning the guard on also drops the link flow from ZM_START_INIT to ZM_STOP_MEASURE and arms
    // the guard timer.
    Frame().SetIgnoreDeviceChange(true);
    EXPECT_EQ(Frame().Link().COM_GetZMCOMConfgFlow(), ZM_STOP_MEASURE);
    EXPECT_TRUE(Frame().IsTimerArmed(linktimer::FRAME_DEVICE_CHANGE_GUARD));
    EXPECT_EQ(PortEvent(DBT_DEVICEARRIVAL), FALSE);
    EXPECT_EQ(Send(WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0), FALSE);
    EXPECT_TRUE(f.pages.calls.empty());
    EXPECT_FALSE(In(Frame()).m_bPortDeviceArrived);
    In(Frame()).m_nCountActivePorts = 1;
    // 2500 ms lets the guard timer run out. Its end clears the active port count and the busy
    // state.
    clock.Advance(2500);
    EXPECT_EQ(In(Frame()).m_nCountActivePorts, 0) << "the guard's end";
    EXPECT_FALSE(Frame().IsBusy());
}

TEST_F(FrameMessages, APortArrivalSearchesOnceTheNodeChangesHaveSettled) {
    EXPECT_EQ(PortEvent(DBT_DEVICEARRIVAL), TRUE);
    EXPECT_TRUE(In(Frame()).m_bPortDeviceArrived);
    // The arrival only sets a flag. The node change arms a follow-up, and the port search waits
    // for it.
    EXPECT_EQ(Send(WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0), TRUE);
    EXPECT_TRUE(Frame().IsTimerArmed(frameid::TIMER_NODES_CHANGED_FOLLOW_UP));
    EXPECT_TRUE(Frame().IsBusy());
    EXPECT_EQ(f.pages.CountOf("UpdatePorts"), 0) << "the first node change only waits";
    EXPECT_EQ(f.pages.CountOf("OnlyPrevious(2)"), 2);
    // At 999 ms nothing has run, and at 1000 ms the search runs once and consumes the arrival
    // flag. Later time adds no second search.
    clock.Advance(999);
    EXPECT_EQ(f.pages.CountOf("UpdatePorts"), 0);
    clock.Advance(1);
    EXPECT_EQ(f.pages.CountOf("UpdatePorts"), 1);
    EXPECT_FALSE(In(Frame()).m_bPortDeviceArrived);
    clock.Advance(5000);
    EXPECT_EQ(f.pages.CountOf("UpdatePorts"), 1);
}

// A port that arrives during a run is searched for once the run has ended, as it would have been
// without the run; a run that ended with no arrival searches for nothing.
TEST_F(FrameMessages, APortArrivalDuringARunIsSearchedForOnceTheRunHasEnded) {
    pane.runState.bRunning = true;
    EXPECT_EQ(PortEvent(DBT_DEVICEARRIVAL), TRUE);
    EXPECT_EQ(Send(WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0), TRUE);
    // During a run the arrival flag is not kept. Whether a search is still owed is held in
    // m_bSearchDelayed.
    EXPECT_FALSE(In(Frame()).m_bPortDeviceArrived);
    EXPECT_TRUE(In(Frame()).m_bSearchDelayed) << "the search waits a little after the device change";
    clock.Advance(5000);
    EXPECT_EQ(f.pages.CountOf("UpdatePorts"), 0) << "not during the run";
    pane.runState.bRunning = false;
    Frame().TakeUpPortArrivedDuringRun();
    EXPECT_EQ(f.pages.CountOf("UpdatePorts"), 1);
    EXPECT_FALSE(In(Frame()).m_bPortDeviceArrived);
    // The owed search is consumed by the first take-up, so a second one searches nothing.
    Frame().TakeUpPortArrivedDuringRun();
    EXPECT_EQ(f.pages.CountOf("UpdatePorts"), 1) << "once";
    // An arrival during a run that the next run's start has made past is not searched for.
    pane.runState.bRunning = true;
    PortEvent(DBT_DEVICEARRIVAL);
    // Clearing the removed state stands for the next run's start, after which the arrival no
    // longer counts.
    Frame().ClearSensorRemoved();
    pane.runState.bRunning = false;
    Frame().TakeUpPortArrivedDuringRun();
    EXPECT_EQ(f.pages.CountOf("UpdatePorts"), 1);
}

TEST_F(FrameMessages, ARemovedPortWhileIdleLetsTheSensorGoAndSearchesAgain) {
    // A port that stays silent: the search started anew probes it, and is busy while it waits.
    PtyPair silent;
    ASSERT_TRUE(silent.Ok());
    ASSERT_TRUE(plat::AddMappedDevice(silent.SlavePath(), "Silent port"));
    // With the first search already past, the removal leads to a re-selection that searches the
    // ports anew.
    In(Frame()).m_bFirstSearch = false;
    EXPECT_EQ(PortEvent(DBT_DEVICEREMOVECOMPLETE), TRUE);
    EXPECT_TRUE(pane.Called("DisconnectSensor"));
    EXPECT_TRUE(pane.Called("FillPortList")) << "the re-selection searches the ports anew";
    EXPECT_TRUE(Frame().IsBusy());
    EXPECT_FALSE(Frame().IsSensorRemoved());
}

TEST_F(FrameMessages, ARemovedPortDuringARunStopsItAndMarksTheSensorRemoved) {
    pane.runState.bRunning = true;
    In(Frame()).m_strActivePort = "COM7";
    EXPECT_EQ(PortEvent(DBT_DEVICEREMOVECOMPLETE), TRUE);
    EXPECT_TRUE(Frame().IsSensorRemoved());
    // The order matters: the removal is noted before the run is stopped, and the software
    // configuration dialog is cancelled last. The sensor is not disconnected while running.
    EXPECT_EQ(recording.calls, (std::vector<std::string>{"PortRemoved", "Stop", "CancelSwConfig"}));
    // The active port name is replaced by the port status text.
    EXPECT_EQ(In(Frame()).m_strActivePort, In(Frame()).m_strPortStatus);
    EXPECT_FALSE(pane.Called("DisconnectSensor"));
}

TEST_F(FrameMessages, ARemovalOnAMultiSensorInterfaceWaitsForItsFollowUp) {
    // A sensor in group 1 sits on a multi-sensor interface. Its removal is deferred to a follow-up
    // timer instead of disconnecting at once.
    In(Frame()).m_anGroupOfSensor[0] = 1;
    PortEvent(DBT_DEVICEREMOVECOMPLETE);
    EXPECT_TRUE(Frame().IsTimerArmed(frameid::TIMER_REMOVAL_FOLLOW_UP));
    EXPECT_FALSE(pane.Called("DisconnectSensor"));
    PortEvent(DBT_DEVICEREMOVECOMPLETE);
    EXPECT_TRUE(In(Frame()).m_bPortManRecreated) << "a second removal marks the port list changed";
    // The follow-up is due 1000 ms after the removal and only then disconnects the sensor.
    clock.Advance(1000);
    EXPECT_TRUE(pane.Called("DisconnectSensor"));
}

// The stream of the pulled port falls silent before the removal's follow-up: the run is told at the
// first notice, so that its end, whoever brings it about, says the connection is gone.
TEST_F(FrameMessages, APortOfAnInterfaceRemovedDuringARunIsNotedBeforeItsFollowUp) {
    In(Frame()).m_anGroupOfSensor[0] = 1;
    pane.runState.bRunning = true;
    PortEvent(DBT_DEVICEREMOVECOMPLETE);
    // Only the note at first. The stop is left to whatever ends the run.
    EXPECT_EQ(recording.calls, std::vector<std::string>{"PortRemoved"});
    pane.runState.bRunning = false;
    clock.Advance(1000);
    EXPECT_TRUE(pane.Called("DisconnectSensor"));
    // The run ended before the follow-up, so the follow-up disconnects without a second stop.
    EXPECT_EQ(recording.calls, std::vector<std::string>{"PortRemoved"}) << "not stopped twice";
}

TEST_F(FrameMessages, ExportTickerEventsReachTheRecordingOnlyWhenItStores) {
    // The message is answered with 1 even when nothing is passed on, because storage is off.
    EXPECT_EQ(Send(frameid::WM_EXPORT_TICKER, frameid::EV_Count), 1);
    EXPECT_TRUE(recording.calls.empty());
    recording.storageActive = true;
    Send(frameid::WM_EXPORT_TICKER, frameid::EV_Count);
    Send(frameid::WM_EXPORT_TICKER, frameid::EV_ConvertFileFinished);
    recording.diagramMode = 2;
    Send(frameid::WM_EXPORT_TICKER, frameid::EV_ConvertFileFinished);
    Send(frameid::WM_EXPORT_TICKER, frameid::EV_Error, 3);
    // With storage active, the count passes through. The two finish events, with modes 0 and 2,
    // give a single Done(0). The error event with code 3 adds no call.
    EXPECT_EQ(recording.calls, (std::vector<std::string>{"Count", "Done(0)"}));
}

TEST_F(FrameMessages, PromptsFollowTheLanguage) {
    ASSERT_EQ(Frame().GetLanguageOffset(), 1000);
    // At offset 1000 a prompt id is shifted by 1000: 10027 gives 11027, while 10031 is returned as
    // it is.
    EXPECT_EQ(Frame().GetMessageString(10027), 11027u);
    EXPECT_EQ(Frame().GetMessageString(10000), 11000u) << "no tree item under the mouse";
    EXPECT_EQ(Frame().GetMessageString(10031), 10031u);
    CFixedTree tree;
    Frame().SetNavigationTree(&tree);
    // A tree whose help id is -1 leaves 10000 shifted as before.
    EXPECT_EQ(Frame().GetMessageString(10000), 11000u);
    tree.prompt = 10014;
    // A tree help id replaces 10000 and is then shifted: 10014 gives 11014.
    EXPECT_EQ(Frame().GetMessageString(10000), 11014u);
    EXPECT_EQ(Frame().MenuSelectPromptId(5323), 6323u);
    EXPECT_EQ(Frame().MenuSelectPromptId(5324), 5324u);
}

// The five digital views by index; any other index is a caller's fault, said in a box, and its
// answer runs no view command.
TEST_F(FrameMessages, DigitalViewCommandsByIndex) {
    for (int index = 0; index < 5; ++index)
        EXPECT_EQ(Frame().DIGITALVIEWS_GetIDOfHeaderDisplay(index), 10026u + static_cast<UINT>(index));
    EXPECT_TRUE(Boxes().empty());
    const std::array<std::int32_t, 8> checkStates = Frame().GetTreeStates().checkState;
    for (int index : {-1, 5}) {
        const UINT command = Frame().DIGITALVIEWS_GetIDOfHeaderDisplay(index);
        EXPECT_EQ(command, 123u) << index;
        // Running the fallback command must leave the tree's check states as they were, as the
        // comparison below shows.
        Frame().OnViewDigitalDisplay(command);
    }
    EXPECT_EQ(Boxes(), (std::vector<std::string>(
                           2, "CMainFrame::DIGITALVIEWS_GetIDOfHeaderDisplay( int iHeader ): false ID")));
    EXPECT_EQ(Frame().GetTreeStates().checkState, checkStates);
}

TEST_F(FrameMessages, TheLogSwitchTogglesAndTheCloseWritesEachSensorsEntry) {
    ASSERT_FALSE(Frame().IsSensorLogOn());
    Send(WM_COMMAND, frameid::ID_TOGGLE_SENSOR_LOG);
    EXPECT_TRUE(Frame().IsSensorLogOn());
    Send(WM_COMMAND, frameid::ID_TOGGLE_SENSOR_LOG);
    EXPECT_FALSE(Frame().IsSensorLogOn());
    Send(WM_COMMAND, frameid::ID_TOGGLE_SENSOR_LOG);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Log active", "Log inactive", "Log active"}));

    In(Frame()).m_aSensor[0].sStatorHeader.nSerialNumber = 4711;
    In(Frame()).m_aSensor[1].sStatorHeader.nSerialNumber = 4712;
    // Two active ports, so the close writes the first two sensors' logs.
    In(Frame()).m_nCountActivePorts = 2;
    Send(WM_CLOSE);
    EXPECT_FALSE(Frame().IsFrameCreated());
    for (std::uint32_t serial : {4711u, 4712u}) {
        std::ifstream in(CSensorLog::FilePath(serial));
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find("OnCloseApp()"), std::string::npos) << serial;
    }
    // The default of 1 makes a read of 0 show that the close wrote the switch off.
    EXPECT_EQ(plat::AppProfile().GetInt("Language", "WriteLogFile", 1), 0);
}

// Once the close has destroyed the frame, nothing that was posted to it or due before runs: its
// panes and its status bar are gone (the status bar's clock passes every second).
TEST_F(FrameMessages, NothingPostedOrDueBeforeTheCloseRunsOnceTheFrameIsGone) {
    const std::size_t boxes = Boxes().size();
    // A posted toggle and a timer due in 10 ms are both pending when the close runs.
    EXPECT_TRUE(::PostMessage(Frame().GetSafeHwnd(), WM_COMMAND, frameid::ID_TOGGLE_SENSOR_LOG, 0));
    Frame().SetTimer(frameid::TIMER_STREAMING_SENSOR_EXIT, 10);
    Send(WM_CLOSE);
    ASSERT_FALSE(Frame().IsFrameCreated());
    // 3000 ms covers the timer and several of the status clock's seconds. No new box and the log
    // still off show that nothing ran.
    clock.Advance(3000);
    plat::ProcessEvents();
    EXPECT_EQ(Boxes().size(), boxes);
    EXPECT_FALSE(Frame().IsSensorLogOn());
}

}  // namespace
