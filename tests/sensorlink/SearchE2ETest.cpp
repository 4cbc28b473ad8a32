// The port search against simulated devices through the real port enumeration and port manager:
// which ports hold sensors and at what rate, the devices that are passed over, the activation of
// the chosen port, the choice of another row, and a sensor that comes back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>

#include <memory>
#include <thread>
#include <chrono>

#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "platform/MessageLoop.h"
#include "platform/StringTable.h"
#include "platform/UniqueFd.h"
#include "ports/PortManGui.h"
#include "sensorlink/LinkHost.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/sensorlink/LinkTestServices.h"
#include "tests/support/TestSupport.h"
#include "tools/sensor-sim/SensorSim.h"

namespace {

using testsupport::PumpUntil;

constexpr int kSearchWaitMs = 60000;

class SearchE2E : public testing::Test {
protected:
    void Start() {
        ASSERT_TRUE(sim.Start());
        host = std::make_unique<CLinkHost>();
        services.Attach(*host);
        host->COM_CreatePortMan(host->GetSafeHwnd());
        ASSERT_EQ(In(*host).m_strPortStatus, "OffLine");
    }
    // Runs a search through its end: the re-selection has run and the link rests. The first search
    // that finds no sensor ends with the offer to search again instead; the wait ends there too,
    // so a sensor that did not answer in time is reported at once rather than waited for.
    void Search(int mode) {
        services.calls.clear();
        host->COM_SearchPorts(mode);
        ASSERT_TRUE(PumpUntil(
            [&] { return services.Called("OnPortListUpdated") || FirstSearchFoundNothing(); }, kSearchWaitMs))
            << "search index " << In(*host).m_nSearchIndex << ", state " << In(*host).m_iZMCOMConfgFlow;
        ASSERT_FALSE(FirstSearchFoundNothing()) << "the search found no sensor: " << EntryStates();
    }
    // The connection after a search or an activation. A search that has ended without any sensor
    // connects none, and the wait ends with it.
    void WaitConnected() {
        const auto searchFoundNothing = [&] {
            return FirstSearchFoundNothing() ||
                   (services.Called("OnPortListUpdated") && In(*host).m_nSensorsFound == 0);
        };
        ASSERT_TRUE(PumpUntil([&] { return services.Called("SetViewBarTitles") || searchFoundNothing(); },
                              kSearchWaitMs))
            << "state " << In(*host).m_iZMCOMConfgFlow;
        ASSERT_FALSE(searchFoundNothing()) << "the search found no sensor: " << EntryStates();
        EXPECT_EQ(In(*host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
    }
    bool FirstSearchFoundNothing() {
        return services.Called("ShowNoSensorFound") && In(*host).m_bFirstSearch;
    }
    std::string EntryStates() {
        std::string states;
        for (int i = 0; i < In(*host).m_nPortCount; ++i)
            states += "[" + In(*host).m_aPortEntry[i].strName + ": " +
                      std::to_string(In(*host).m_aPortEntry[i].nState) + "] ";
        return states;
    }
    // The table entry of a simulated port.
    int EntryOf(int simPort) {
        const std::string com = sim.Port(simPort).ComName();
        for (int i = 0; i < In(*host).m_nPortCount; ++i)
            if (In(*host).m_aPortEntry[i].strName.rfind(com + " ", 0) == 0) return i;
        return -1;
    }
    const PORTENTRY& Entry(int simPort) {
        const int i = EntryOf(simPort);
        EXPECT_GE(i, 0) << sim.Port(simPort).ComName();
        return In(*host).m_aPortEntry[std::max(i, 0)];
    }
    std::vector<std::string> Boxes() { return testsupport::ScriptedDialogs().ShownTexts(); }
    std::string Text(int n) { return plat::LoadStringOrEmpty(static_cast<UINT>(6000 + n)); }

    sensorsim::CSensorSim sim;
    linktest::CLinkTestServices services;
    std::unique_ptr<CLinkHost> host;
};

TEST_F(SearchE2E, FiveDevicesGiveExactlyTheTwoSensorsAndTheChosenOneIsActivated) {
    const std::vector<int> ports = sim.AddSearchScenario();
    const int fast = ports[0], slow = ports[1], silent = ports[2], noise = ports[3], streaming = ports[4];
    Start();
    ASSERT_NO_FATAL_FAILURE(Search(4));
    ASSERT_NO_FATAL_FAILURE(WaitConnected());

    EXPECT_EQ(In(*host).m_nSensorsFound, 2);
    // The five simulated ports are the whole table: none of the machine's own was searched.
    EXPECT_EQ(In(*host).m_nPortCount, 5) << EntryStates();
    for (const auto& [port, baud, serial] :
         {std::tuple{fast, 230400, 230400u}, std::tuple{slow, 115200, 115200u}}) {
        SCOPED_TRACE(baud);
        const PORTENTRY& entry = Entry(port);
        EXPECT_EQ(entry.nBaudrate, baud);
        EXPECT_EQ(entry.sSensor.sStatorHeader.nSerialNumber, serial);
        EXPECT_TRUE(entry.nState == PORT_STATE_AVAILABLE || entry.nState == PORT_STATE_ACTIVE)
            << entry.nState;
    }
    EXPECT_EQ(Entry(silent).nState, PORT_STATE_NO_ANSWER);
    EXPECT_EQ(Entry(noise).nState, PORT_STATE_FLOODING);
    EXPECT_EQ(Entry(streaming).nState, PORT_STATE_FLOODING);
    // The sensor left streaming was told to stop, and the program goes on.
    EXPECT_GE(sim.Port(streaming).Counters().stopSequences, 1u);
    EXPECT_FALSE(sim.Port(streaming).Stream().on);
    EXPECT_FALSE(services.Called("PostAppExit"));
    ASSERT_EQ(Boxes().size(), 1u) << "the flooding ports are reported once";
    EXPECT_EQ(Boxes()[0].rfind(Text(952), 0), 0u);

    // The first available entry of the table is activated, opened at its rate and read anew.
    const int active = In(*host).m_nActiveEntry;
    const PORTENTRY& chosen = In(*host).m_aPortEntry[active];
    EXPECT_EQ(chosen.nState, PORT_STATE_ACTIVE);
    EXPECT_EQ(In(*host).m_strActivePort, chosen.strName);
    EXPECT_EQ(In(*host).m_pPort->GetStatusText(), chosen.strName);
    const int chosenSim = active == EntryOf(fast) ? fast : slow;
    EXPECT_EQ(sim.Port(chosenSim).SeenBaud(), chosen.nBaudrate);
    EXPECT_EQ(In(*host).m_aSensor[0].sStatorHeader.nSerialNumber, chosen.sSensor.sStatorHeader.nSerialNumber);
    EXPECT_FALSE(In(*host).m_bFirstSearch);
    EXPECT_TRUE(services.Called("HideStartUp"));
    EXPECT_FALSE(services.Called("ShowNoSensorFound"));
    // The connection pane's rows show every entry with its state and serial number.
    EXPECT_EQ(services.portList.GetItemText(active, 6), Text(125));
    EXPECT_EQ(services.portList.GetItemText(EntryOf(silent), 4), "n.a.");
    EXPECT_EQ(host->COM_SplitPortDisplayName(services.portList.GetItemText(active, 0)), chosen.strName);
}

// The probe's answer has come but waits unread on the program's side of the line (the thread that
// reads the port has not run since, on a crowded computer) when the probe's wait falls due: it is
// waited for and read, and the sensor is found, rather than passed over as silent.
TEST_F(SearchE2E, AProbeAnswerNotReadYetIsReadBeforeTheProbeGivesUp) {
    sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    sensorsim::CSimPort& sensor = sim.Port(0);
    plat::CManualClockScope clock(plat::NowMs());
    sensor.HoldDelivery(true);
    services.calls.clear();
    host->COM_SearchPorts(0);
    // The search steps on as its clock moves, until the sensor's port is probed and its answer held.
    const auto probed = [&] {
        CPortManGui* port = In(*host).m_pPort.get();
        return In(*host).m_iZMCOMConfgFlow == ZM_CHECK_IF_AMX_USB_QRT_CHECK_ADDRESSES &&
               host->IsTimerArmed(linktimer::FRAME_SEARCH_NO_ANSWER) && port &&
               port->GetStatusText().rfind(sensor.ComName() + " ", 0) == 0 && sensor.HeldBytes() > 0;
    };
    for (int i = 0; i < 3000 && !probed(); ++i) {
        clock.Advance(5);
        testsupport::PumpFor(1);
    }
    ASSERT_TRUE(probed()) << EntryStates();
    // The answer goes onto the line a byte at a time until some of it waits unread.
    CPortManGui& port = *In(*host).m_pPort;
    sensor.HoldProgramReading(true);
    while (sensor.HeldBytes() > 0 && port.GetInQueueCount() == 0) {
        sensor.ReleaseHeldBytes(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    sensor.ReleaseHeldBytes(sensor.HeldBytes());
    ASSERT_GT(port.GetInQueueCount(), 0u);
    // Past the probe's own wait: the answer is still waited for.
    clock.Advance(800);
    EXPECT_NE(Entry(0).nState, PORT_STATE_NO_ANSWER) << EntryStates();
    sensor.HoldProgramReading(false);
    sensor.HoldDelivery(false);
    clock.Release();
    ASSERT_TRUE(PumpUntil([&] { return services.Called("OnPortListUpdated") || FirstSearchFoundNothing(); },
                          kSearchWaitMs));
    EXPECT_EQ(In(*host).m_nSensorsFound, 1) << EntryStates();
    EXPECT_NE(Entry(0).nState, PORT_STATE_NO_ANSWER);
}

// A port that another program holds at the probe's first try is given the port's pause, on a timer
// that leaves the window running, and tried once more: let go meanwhile, it is found with its sensor.
TEST_F(SearchE2E, APortHeldAtTheFirstTryIsTriedAgainAfterThePause) {
    sensorsim::SensorProfile profile = *sensorsim::MakeProfile("pair");
    profile.SetSerialNumber(424277);
    const int port = sim.AddSensor(profile, {.baud = 115200});
    Start();
    plat::CUniqueFd holder(
        ::open(sim.Port(port).SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_TRUE(holder.IsValid());
    ASSERT_EQ(::flock(holder.Get(), LOCK_EX | LOCK_NB), 0);
    services.calls.clear();
    {
        // In virtual time, so the pause is measured by the timers alone, whatever the machine's load.
        plat::CManualClockScope clock;
        host->COM_SearchPorts(0);
        const auto heldPortWaits = [&] {
            return In(*host).m_bProbeOpenRetry && In(*host).m_nSearchIndex == EntryOf(port);
        };
        for (int ms = 0; ms < 600000 && !heldPortWaits(); ms += 5) {
            clock.Advance(5);
            plat::ProcessEvents();
        }
        ASSERT_TRUE(heldPortWaits()) << EntryStates();
        ASSERT_NE(In(*host).m_pPort->GetPortState(), PMS_OPEN);
        holder.Reset();  // let go during the pause
        clock.Advance(CPortMan::OPEN_RETRY_PAUSE_MS - 1);
        EXPECT_TRUE(heldPortWaits()) << "tried again before the pause was over";
        clock.Advance(1);
        EXPECT_FALSE(In(*host).m_bProbeOpenRetry);
        EXPECT_EQ(In(*host).m_pPort->GetPortState(), PMS_OPEN);
    }
    ASSERT_TRUE(PumpUntil([&] { return services.Called("OnPortListUpdated") || FirstSearchFoundNothing(); },
                          kSearchWaitMs));
    EXPECT_EQ(Entry(port).sSensor.sStatorHeader.nSerialNumber, 424277u) << EntryStates();
}

TEST_F(SearchE2E, AnotherRowIsActivatedAndReadInsteadOfTheFirst) {
    const std::vector<int> ports = sim.AddSearchScenario();
    Start();
    ASSERT_NO_FATAL_FAILURE(Search(4));
    ASSERT_NO_FATAL_FAILURE(WaitConnected());
    const int first = In(*host).m_nActiveEntry;
    const int other = first == EntryOf(ports[0]) ? EntryOf(ports[1]) : EntryOf(ports[0]);
    const int otherSim = other == EntryOf(ports[0]) ? ports[0] : ports[1];
    ASSERT_GE(other, 0);

    // What the connection pane does when the user picks the other row.
    services.calls.clear();
    EXPECT_TRUE(host->COM_FillPortListTexts(first, "", 0));
    EXPECT_EQ(In(*host).m_aPortEntry[first].nState, PORT_STATE_AVAILABLE);
    EXPECT_EQ(services.portList.GetItemText(first, 6), Text(126));
    In(*host).m_pPort->Close(false);
    PORTENTRY& entry = In(*host).m_aPortEntry[other];
    entry.nState = host->COM_ActivateSelectedPort(0, entry.strName, other, entry.nState);
    EXPECT_EQ(entry.nState, PORT_STATE_ACTIVE);
    ASSERT_NO_FATAL_FAILURE(WaitConnected());
    EXPECT_TRUE(host->COM_FillPortListTexts(other, "", 1));
    EXPECT_EQ(services.portList.GetItemText(other, 6), Text(125));
    EXPECT_EQ(services.portList.GetItemText(other, 4),
              std::to_string(entry.sSensor.sStatorHeader.nSerialNumber));
    EXPECT_EQ(In(*host).m_aSensor[0].sStatorHeader.nSerialNumber, entry.sSensor.sStatorHeader.nSerialNumber);
    EXPECT_EQ(sim.Port(otherSim).SeenBaud(), entry.nBaudrate);
    EXPECT_EQ(sim.Port(otherSim).ReceivedFrames().back().frame[1], 'A')
        << "read through to its first reading";
}

TEST_F(SearchE2E, ASensorThatComesBackIsActivatedAgain) {
    const int port = sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 230400});
    Start();
    ASSERT_NO_FATAL_FAILURE(Search(4));
    ASSERT_NO_FATAL_FAILURE(WaitConnected());
    const int entry = EntryOf(port);
    EXPECT_EQ(In(*host).m_aPortEntry[entry].nState, PORT_STATE_ACTIVE);

    // Gone: the search finds nothing and lets the sensor go.
    sim.Port(port).Vanish();
    ASSERT_NO_FATAL_FAILURE(Search(0));
    EXPECT_EQ(In(*host).m_nSensorsFound, 0);
    EXPECT_EQ(In(*host).m_aPortEntry[entry].nState, PORT_STATE_NO_ANSWER);
    EXPECT_TRUE(services.Called("ShowNoSensorFound"));
    EXPECT_TRUE(services.Called("DisconnectSensor"));
    EXPECT_NE(In(*host).m_pPort->GetStatusText(), In(*host).m_aPortEntry[entry].strName);

    // Back: found at the rate it answered at before, activated and read again. It is back once it
    // has started again: a search within its moment of silence before would rightly miss it.
    sim.Port(port).Return();
    ASSERT_TRUE(PumpUntil([&] { return sim.Port(port).Powered(); }, kSearchWaitMs));
    sim.Port(port).ClearLogs();
    ASSERT_NO_FATAL_FAILURE(Search(0));
    ASSERT_NO_FATAL_FAILURE(WaitConnected());
    EXPECT_EQ(In(*host).m_nSensorsFound, 1);
    EXPECT_EQ(In(*host).m_aPortEntry[entry].nState, PORT_STATE_ACTIVE);
    EXPECT_EQ(In(*host).m_pPort->GetStatusText(), In(*host).m_aPortEntry[entry].strName);
    const auto frames = sim.Port(port).ReceivedFrames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().frame[1], 'A');
}

TEST_F(SearchE2E, TheTableIsSortedByTextAndProbedFromItsEnd) {
    std::vector<int> ports;
    for (int i = 0; i < 10; ++i) ports.push_back(sim.AddDevice({.kind = sensorsim::PortKind::Silent}));
    Start();
    host->COM_SearchPorts(4);
    ASSERT_TRUE(PumpUntil([&] { return services.Called("ShowNoSensorFound"); }, kSearchWaitMs));
    // COM1, COM10, COM2, ...: the order of the texts.
    const int com1 = EntryOf(ports[0]), com10 = EntryOf(ports[9]), com2 = EntryOf(ports[1]);
    ASSERT_EQ(sim.Port(ports[9]).ComName(), "COM10");
    EXPECT_EQ(com10, com1 + 1);
    EXPECT_LT(com10, com2);
    for (int i = 1; i < In(*host).m_nPortCount; ++i)
        EXPECT_LT(In(*host).m_aPortEntry[i - 1].strName, In(*host).m_aPortEntry[i].strName);
    // Probed from the last entry down, each at both rates, none answering.
    std::vector<int> probed;
    for (int port : services.beganPorts)
        if (probed.empty() || probed.back() != port) probed.push_back(port);
    std::vector<int> expected;
    for (int i = In(*host).m_nPortCount - 1; i >= 0; --i) expected.push_back(i);
    EXPECT_EQ(std::vector<int>(probed.begin(), probed.begin() + std::min(probed.size(), expected.size())),
              expected);
    for (int port : ports) EXPECT_EQ(Entry(port).nState, PORT_STATE_NO_ANSWER);
    EXPECT_EQ(In(*host).m_nSensorsFound, 0);
    EXPECT_TRUE(In(*host).m_bFirstSearch) << "the start-up dialog stays with its no-sensor text";
    EXPECT_FALSE(services.waitCursor);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SearchE2E, ASearchWhileConnectedKeepsTheConnectedSensorWithoutReadingItAgain) {
    const std::vector<int> ports = sim.AddSearchScenario();
    Start();
    ASSERT_NO_FATAL_FAILURE(Search(4));
    ASSERT_NO_FATAL_FAILURE(WaitConnected());
    const int active = In(*host).m_nActiveEntry;
    const std::string name = In(*host).m_aPortEntry[active].strName;
    const int activeSim = active == EntryOf(ports[0]) ? ports[0] : ports[1];
    const std::uint32_t serial = In(*host).m_aSensor[0].sStatorHeader.nSerialNumber;

    services.armConnectAfterSearch = true;
    sim.Port(activeSim).ClearLogs();
    ASSERT_NO_FATAL_FAILURE(Search(0));
    EXPECT_EQ(In(*host).m_strPortBeforeSearch, name);
    // Two sensors and a new port manager: the grouping runs, then the active row is re-opened.
    ASSERT_TRUE(PumpUntil([&] { return services.Called("SetViewBarTitles"); }, kSearchWaitMs));
    EXPECT_TRUE(services.Called("DetectMultiportDevices"));
    EXPECT_EQ(In(*host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
    EXPECT_EQ(In(*host).m_nActiveEntry, active);
    EXPECT_EQ(In(*host).m_aPortEntry[active].nState, PORT_STATE_ACTIVE);
    EXPECT_EQ(In(*host).m_pPort->GetStatusText(), name);
    EXPECT_EQ(In(*host).m_aSensor[0].sStatorHeader.nSerialNumber, serial);
    for (const auto& frame : sim.Port(activeSim).ReceivedFrames())
        EXPECT_NE(frame.frame[1], 'A') << "probed by the search, but not initialised again";
    EXPECT_TRUE(services.Called("OnSensorConnected(0)"));
}

// A new rate counts only once the sensor has acknowledged it: after a change it refused or never
// acknowledged, the next search still probes the sensor's port at the rates it may run at.
TEST_F(SearchE2E, ABaudRateChangeTheSensorDidNotTakeLeavesTheSearchItsRates) {
    auto profile = *sensorsim::MakeProfile("pair");
    profile.SetBaud(115200);
    const int port = sim.AddSensor(profile);
    Start();
    ASSERT_NO_FATAL_FAILURE(Search(4));
    ASSERT_NO_FATAL_FAILURE(WaitConnected());
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "never acknowledged");
        testsupport::ScriptedDialogs().Clear();
        if (refused)
            sim.Port(port).NakNextWrites(1, '?');
        else
            sim.Port(port).Vanish();
        services.selectedRow = In(*host).m_nActiveEntry;
        services.rowBaudText = "230.4k";
        host->SetTimer(linktimer::FRAME_NEW_BAUDRATE_CHOSEN, 10);
        ASSERT_TRUE(PumpUntil([&] { return !Boxes().empty(); }, kSearchWaitMs));
        EXPECT_EQ(Boxes()[0],
                  Text(refused ? CComPort::TEXT_WRITE_REFUSED : CComPort::TEXT_WRITE_NOT_CONFIRMED));
        if (!refused) {
            sim.Port(port).Return();
            ASSERT_TRUE(PumpUntil([&] { return sim.Port(port).Powered(); }, kSearchWaitMs));
            testsupport::PumpFor(300);
        }
        ASSERT_EQ(sim.Port(port).OwnBaud(), 115200);
        ASSERT_NO_FATAL_FAILURE(Search(4));
        EXPECT_TRUE(Entry(port).nState == PORT_STATE_AVAILABLE || Entry(port).nState == PORT_STATE_ACTIVE)
            << Entry(port).nState;
        EXPECT_EQ(Entry(port).nBaudrate, 115200);
    }
}

// A probe request that cannot be written ends that probe at once, and only that probe: the
// candidate is still tried at its other rate, and the next candidate gets its own probes and is
// found.
TEST_F(SearchE2E, AProbeThatCannotBeWrittenEndsThatProbeAlone) {
    auto profile = *sensorsim::MakeProfile("pair");
    profile.SetBaud(115200);
    const int sensor = sim.AddSensor(profile);
    const int held = sim.AddSensor(profile);
    Start();
    sim.Port(held).HoldProgramOutput(true);
    ASSERT_NO_FATAL_FAILURE(Search(4));
    EXPECT_EQ(Entry(held).nState, PORT_STATE_NO_ANSWER);
    EXPECT_EQ(sim.Port(held).SeenBaud(), 230400) << "probed at its second rate as well";
    EXPECT_TRUE(Entry(sensor).nState == PORT_STATE_AVAILABLE || Entry(sensor).nState == PORT_STATE_ACTIVE)
        << Entry(sensor).nState;
    EXPECT_EQ(Entry(sensor).nBaudrate, 115200);
    EXPECT_EQ(In(*host).m_nSensorsFound, 1);
    sim.Port(held).HoldProgramOutput(false);
}

// A port manager that the link merely points at for slot 0 (as the multi-sensor tests open their
// slots themselves) stays its holder's: a new search lets go of it without destroying it.
TEST_F(SearchE2E, ASearchLetsGoOfASlotPortItDoesNotOwn) {
    auto profile = *sensorsim::MakeProfile("pair");
    sim.AddSensor(profile);
    const int other = sim.AddSensor(profile);
    Start();
    ASSERT_NO_FATAL_FAILURE(Search(4));
    ASSERT_NO_FATAL_FAILURE(WaitConnected());
    auto held = std::make_unique<CPortManGui>(host->GetSafeHwnd(), MultiPortEventMessage(0),
                                              MultiPortDataMessage(0), true, false);
    ASSERT_TRUE(held->Open(sim.Port(other).ComName()));
    In(*host).m_pPortOfSensor[0] = held.get();
    ASSERT_NO_FATAL_FAILURE(Search(0));
    EXPECT_EQ(In(*host).m_pPortOfSensor[0], nullptr);
    EXPECT_EQ(held->GetStatusText().rfind(sim.Port(other).ComName() + " ", 0), 0u)
        << "still open, still its holder's";
    held->Close(false);
}

TEST_F(SearchE2E, ANewBaudRateIsFoundAgainByTheSearchAndTheSensorReconnected) {
    auto profile = *sensorsim::MakeProfile("pair");
    profile.SetBaud(115200);
    const int port = sim.AddSensor(profile);
    Start();
    ASSERT_NO_FATAL_FAILURE(Search(4));
    ASSERT_NO_FATAL_FAILURE(WaitConnected());
    ASSERT_EQ(sim.Port(port).SeenBaud(), 115200);

    services.calls.clear();
    services.selectedRow = In(*host).m_nActiveEntry;
    services.rowBaudText = "230.4k";
    host->SetTimer(linktimer::FRAME_NEW_BAUDRATE_CHOSEN, 10);
    // Write, restart at the new rate, close, search, activate and read the sensor anew.
    ASSERT_TRUE(PumpUntil([&] { return services.Called("OnPortListUpdated"); }, kSearchWaitMs))
        << "state " << In(*host).m_iZMCOMConfgFlow;
    ASSERT_NO_FATAL_FAILURE(WaitConnected());
    EXPECT_EQ(sim.Port(port).OwnBaud(), 230400);
    EXPECT_EQ(sim.Port(port).SeenBaud(), 230400) << "the link is connected at the new rate";
    EXPECT_EQ(In(*host).m_aPortEntry[In(*host).m_nActiveEntry].nBaudrate, 230400);
    EXPECT_EQ(In(*host).m_aPortEntry[In(*host).m_nActiveEntry].nState, PORT_STATE_ACTIVE);
    EXPECT_TRUE(Boxes().empty());
}

// A port that arrives while a search runs is not in that search's list: its arrival stays pending
// for the search that follows it, while an arrival the search has listed is done with.
TEST_F(SearchE2E, APortArrivingWhileASearchRunsStaysPendingForTheNextSearch) {
    auto profile = *sensorsim::MakeProfile("pair");
    profile.SetBaud(115200);
    sim.AddSensor(profile);
    Start();
    ASSERT_NO_FATAL_FAILURE(Search(4));
    ASSERT_NO_FATAL_FAILURE(WaitConnected());
    for (const bool duringSearch : {true, false}) {
        SCOPED_TRACE(duringSearch ? "arrived while the search ran" : "arrived before the search");
        services.calls.clear();
        In(*host).m_bPortDeviceArrived = !duringSearch;
        host->COM_SearchPorts(0);
        if (duringSearch) In(*host).m_bPortDeviceArrived = true;
        ASSERT_TRUE(PumpUntil([&] { return services.Called("OnPortListUpdated"); }, kSearchWaitMs));
        EXPECT_EQ(In(*host).m_bPortDeviceArrived, duringSearch);
        EXPECT_EQ(In(*host).m_nSensorsFound, 1);
    }
}

// The connected sensor is unplugged, and a sensor is plugged in under a port name the search has not
// seen before. The same sensor (its serial number) is connected again on its new port and read anew;
// another sensor is listed as available and left for the user to choose.
class SearchReplugE2E : public SearchE2E {
protected:
    void UnplugAndPlugIn(bool sameSensor) {
        auto profile = *sensorsim::MakeProfile("pair");
        profile.SetBaud(115200);
        profile.SetSerialNumber(1001);
        const int first = sim.AddSensor(profile);
        profile.SetSerialNumber(1002);
        const int other = sim.AddSensor(profile);
        Start();
        sim.Port(other).Unplug();
        ASSERT_NO_FATAL_FAILURE(Search(4));
        ASSERT_NO_FATAL_FAILURE(WaitConnected());
        const std::string oldName = In(*host).m_strActivePort;
        ASSERT_EQ(oldName.rfind(sim.Port(first).ComName() + " ", 0), 0u) << oldName;

        sim.Port(first).Unplug();
        ASSERT_NO_FATAL_FAILURE(Search(0));
        EXPECT_EQ(In(*host).m_nSensorsFound, 0);
        const int plugged = sameSensor ? first : other;
        ASSERT_TRUE(sim.Port(plugged).Replug());
        ASSERT_NE(oldName.rfind(sim.Port(plugged).ComName() + " ", 0), 0u) << "plugged in under a new name";
        ASSERT_TRUE(PumpUntil([&] { return sim.Port(plugged).Powered(); }, kSearchWaitMs));
        sim.Port(plugged).ClearLogs();

        ASSERT_NO_FATAL_FAILURE(Search(0));
        EXPECT_EQ(In(*host).m_nSensorsFound, 1);
        const int entry = EntryOf(plugged);
        ASSERT_GE(entry, 0);
        const PORTENTRY& found = In(*host).m_aPortEntry[entry];
        if (!sameSensor) {
            EXPECT_EQ(found.nState, PORT_STATE_AVAILABLE);
            EXPECT_NE(In(*host).m_strActivePort, found.strName);
            EXPECT_EQ(services.portList.GetItemText(entry, 6), Text(126));
            return;
        }
        EXPECT_EQ(found.nState, PORT_STATE_ACTIVE);
        EXPECT_EQ(In(*host).m_strActivePort, found.strName);
        EXPECT_EQ(services.portList.GetItemText(entry, 6), Text(125));
        ASSERT_NO_FATAL_FAILURE(WaitConnected());
        EXPECT_EQ(In(*host).m_pPort->GetStatusText(), found.strName);
        EXPECT_TRUE(sim.Port(plugged).OpenedByProgram());
        EXPECT_EQ(In(*host).m_aSensor[0].sStatorHeader.nSerialNumber, 1001u);
        bool readAgain = false;
        for (const auto& frame : sim.Port(plugged).ReceivedFrames()) readAgain |= frame.frame[1] == 'A';
        EXPECT_TRUE(readAgain) << "initialised on its new port";
    }
};

TEST_F(SearchReplugE2E, TheSameSensorIsConnectedAgainOnItsNewPort) {
    UnplugAndPlugIn(true);
}

TEST_F(SearchReplugE2E, AnotherSensorOnANewPortIsLeftForTheUserToChoose) {
    UnplugAndPlugIn(false);
}

}  // namespace
