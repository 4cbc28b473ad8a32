// The connection page's actions against simulated sensors on pseudo-terminals, through the real link
// and port code: rows connected and let go, a row's baud rate and bus address, Update, the groups
// of a multi-sensor interface, the activation that waits for its timer, and the diagnosis pane's
// frames sent by hand.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>

#include "controls/list/EditListMessages.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "platform/wnd/Notify.h"
#include "ports/PortManGui.h"
#include "sensorlink/LinkHost.h"
#include "sensorlink/LinkTimers.h"
#include "sensorlink/PortNames.h"
#include "setup/DlgDiagnostic.h"
#include "setup/DlgSensorConnection.h"
#include "setup/DlgStartUp.h"
#include "setup/EthernetInterfaceModule.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/sensorlink/LinkTestServices.h"
#include "tests/setup/SetupLinkRig.h"
#include "tests/setup/SetupTestFrame.h"
#include "tests/support/TestSupport.h"
#include "tools/sensor-sim/SensorSim.h"

namespace {

using testsupport::PumpUntil;

constexpr int kWaitMs = 60000;

class ConnectionPageE2E : public testing::Test, public CSetupLinkRig<> {
public:
    // Starts the simulator and the page, and runs the start-up search to its end.
    void Start() {
        ASSERT_NO_FATAL_FAILURE(StartRig({.pageRect = CRect(0, 0, 1000, 400), .diagnosisWindow = true}));
        dialog->Show(true);
        ASSERT_TRUE(PumpUntil(
            [&] { return !dialog->IsWindowVisible() || dialog->SearchAgainButton().IsWindowVisible(); },
            kWaitMs));
    }
    ISensorLink& Link() { return *host; }
    CPortListCtrl& List() { return page->List(); }
    std::string State(int row) { return List().GetItemText(row, CDlgSensorConnection::COL_STATE); }
    // The sensor of the row is connected and its configuration read.
    bool Connected(int row) {
        return State(row) == "active" && Link().ActiveEntry() == row && Link().IsPortOpen() &&
               Link().COM_GetZMCOMConfgFlow() == ZM_STOP_MEASURE;
    }
    void DoubleClick(int row) {
        NMLISTVIEW nm;
        nm.hdr.idFrom = CDlgSensorConnection::IDC_PORT_LIST;
        nm.hdr.code = NM_DBLCLK;
        nm.iItem = row;
        nm.iSubItem = 0;
        page->SendMessage(WM_NOTIFY, CDlgSensorConnection::IDC_PORT_LIST, reinterpret_cast<LPARAM>(&nm));
    }
    void Key(int row, UINT key) {
        List().SelectItem(row, FALSE);
        QKeyEvent release(QEvent::KeyRelease, key == VK_RETURN ? Qt::Key_Return : Qt::Key_Space,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(List().GetWidget(), &release);
    }
    // The user chooses text in the in-place list of a cell.
    void Choose(int row, int column, const std::string& text) {
        List().SetItemText(row, column, text);
        List().SetModified(row, column, TRUE);
        page->SendMessage(WM_EDITLIST_COMBO_SELECTION, static_cast<WPARAM>(row), column);
    }
    void Click(UINT id) {
        page->SendMessage(WM_COMMAND, static_cast<WPARAM>(id) | (static_cast<WPARAM>(BN_CLICKED) << 16), 0);
    }
    std::vector<std::string> Boxes() { return testsupport::ScriptedDialogs().ShownTexts(); }
    // What a wait that ran out leaves to go on: the link's state, its ports and every row.
    std::string Describe() {
        std::string text = "state " + std::to_string(Link().COM_GetZMCOMConfgFlow()) + ", " +
                           std::to_string(Link().CountActivePorts()) + " ports active, " +
                           std::to_string(Link().SensorsInUse()) + " sensors in use; rows:";
        for (int row = 0; row < List().GetItemCount(); ++row)
            text += " [" + List().GetItemText(row, 0) + " " + State(row) + "]";
        for (const std::string& box : Boxes()) text += "; box \"" + box + "\"";
        return text;
    }
    // The link reads no sensor's configuration.
    bool ReadOver() { return Link().COM_GetZMCOMConfgFlow() != ZM_START_INIT; }
    // No step that ends a connection after its read is still to come.
    bool ConnectionEndOver() {
        return std::none_of(std::begin(linktimer::CONNECTION_END_STEPS),
                            std::end(linktimer::CONNECTION_END_STEPS),
                            [&](UINT_PTR step) { return host->IsTimerArmed(step); });
    }
    // The program's time moves on a millisecond at a time until done, for at most a second of it
    // (the steps of a connection's end take 140 ms, and the link is at work on no sensor's answer
    // meanwhile), or as long as asked.
    static bool StepUntil(plat::CManualClockScope& clock, const std::function<bool()>& done,
                          int maxMs = 1000) {
        for (int i = 0; i < maxMs && !done(); ++i) {
            clock.Advance(1);
            testsupport::PumpFor(1);
        }
        return done();
    }
    void ChooseABaudRateWhileTheConnectionEnds(int sensors, UINT_PTR firstStep);
};

// The cases the page's rows go through, with two sensors on ports of their own and a port where
// nothing answers: the row acted on, how, and what the rows and the link show afterwards.
struct ToggleCase {
    const char* name;
    std::function<void(ConnectionPageE2E&, int active, int other, int silent)> act;
    const char* activeRowAfter;  // the state text of the row connected before
    const char* otherRowAfter;
    bool portOpenAfter;
    const char* box;  // a message shown, or ""
};

TEST_F(ConnectionPageE2E, RowCasesAsTheUserMeetsThem) {
    const int a = sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    const int b = sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    const int silent = sim.AddDevice({.kind = sensorsim::PortKind::Silent});
    Start();
    const std::vector<ToggleCase> cases{
        {"double click on the active row lets it go", [](auto& t, int act, int, int) { t.DoubleClick(act); },
         "available", "available", false, ""},
        {"Enter on the active row lets it go", [](auto& t, int act, int, int) { t.Key(act, VK_RETURN); },
         "available", "available", false, ""},
        {"Space on another row connects it at once, letting the active one go",
         [](auto& t, int, int other, int) { t.Key(other, VK_SPACE); }, "available", "active", true, ""},
        {"a baud rate equal to the row's own changes nothing",
         [](auto& t, int act, int, int) { t.Choose(act, CDlgSensorConnection::COL_BAUD, "115,2k"); },
         "active", "available", true, ""},
        {"an address whose answer the search did not keep acts as a double click",
         [](auto& t, int act, int, int) { t.Choose(act, CDlgSensorConnection::COL_ADDRESS, "0"); },
         "available", "available", false, ""},
    };
    const int rowA = RowOf(a), rowB = RowOf(b), rowSilent = RowOf(silent);
    ASSERT_GE(rowA, 0);
    ASSERT_GE(rowB, 0);
    ASSERT_GE(rowSilent, 0);
    for (const ToggleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with the first sensor connected and the second available. A row is
        // taken only while the link reads no sensor's configuration.
        ASSERT_TRUE(PumpUntil([&] { return Link().COM_GetZMCOMConfgFlow() != ZM_START_INIT; }, kWaitMs));
        if (State(rowB) == "active") DoubleClick(rowB);
        if (State(rowA) != "active") DoubleClick(rowA);
        ASSERT_TRUE(PumpUntil([&] { return Connected(rowA); }, kWaitMs)) << State(rowA) << "/" << State(rowB);
        testsupport::ScriptedDialogs().Clear();
        c.act(*this, rowA, rowB, rowSilent);
        EXPECT_EQ(State(rowA), c.activeRowAfter);
        EXPECT_EQ(State(rowB), c.otherRowAfter);
        EXPECT_EQ(Link().IsPortOpen(), c.portOpenAfter);
        const auto boxes = Boxes();
        if (*c.box)
            EXPECT_TRUE(!boxes.empty() && boxes.front().find(c.box) != std::string::npos);
        else
            EXPECT_TRUE(boxes.empty()) << boxes.front();
        if (State(rowB) == "active") {
            EXPECT_EQ(Link().ActiveEntry(), rowB);
            ASSERT_TRUE(PumpUntil([&] { return Connected(rowB); }, kWaitMs));
            EXPECT_EQ(Link().Sensor(0).sStatorHeader.nSerialNumber,
                      Link().PortEntry(rowB).sSensor.sStatorHeader.nSerialNumber);
            DoubleClick(rowB);
        }
    }
}

TEST_F(ConnectionPageE2E, ABaudRateTheSensorTakesIsWrittenAndTheSensorFoundAgainAtIt) {
    const int port = sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    const int row = RowOf(port);
    ASSERT_TRUE(PumpUntil([&] { return Connected(row); }, kWaitMs));
    Choose(row, CDlgSensorConnection::COL_BAUD, "230,4k");
    EXPECT_TRUE(PumpUntil([&] { return page->IsBaudChangePending(); }, kWaitMs));
    ASSERT_TRUE(PumpUntil([&] { return sim.Port(port).OwnBaud() == 230400; }, kWaitMs));
    ASSERT_TRUE(PumpUntil([&] { return Connected(RowOf(port)) && Link().Baudrate() == 230400; }, kWaitMs))
        << State(RowOf(port)) << " at " << Link().Baudrate();
    EXPECT_EQ(List().GetItemText(RowOf(port), CDlgSensorConnection::COL_BAUD), "230,4k");
    EXPECT_FALSE(page->IsBaudChangePending());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ConnectionPageE2E, ABaudRateTheSensorRefusesLeavesTheRowAndTheLinkAtTheOldRate) {
    const int port = sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    const int row = RowOf(port);
    ASSERT_TRUE(PumpUntil([&] { return Connected(row); }, kWaitMs));
    sim.Port(port).NakNextWrites(1);
    Choose(row, CDlgSensorConnection::COL_BAUD, "230,4k");
    ASSERT_TRUE(PumpUntil([&] { return !Boxes().empty(); }, kWaitMs));
    EXPECT_EQ(Boxes().front(),
              "The sensor has refused the new settings. Its settings have not been changed.");
    EXPECT_EQ(List().GetItemText(row, CDlgSensorConnection::COL_BAUD), "115,2k");
    EXPECT_EQ(State(row), "active");
    EXPECT_EQ(Link().Baudrate(), 115200);
    EXPECT_EQ(sim.Port(port).OwnBaud(), 115200);
    // The page takes the user's rows again.
    EXPECT_FALSE(page->IsBaudChangePending());
    DoubleClick(row);
    EXPECT_EQ(State(row), "available");
}

// The long-status answer the search kept for address 1 of a row's bus: the simulated sensor at bus
// address 7 answers at address 1 too, as a second sensor on the bus would.
void KeepAnswerAtAddressOne(CLinkHost& host, int row) {
    CComPortProbe in(host);
    PORTENTRY& entry = in.m_aPortEntry[static_cast<std::size_t>(row)];
    const sensorsim::Bytes answer = sensorsim::StatusAnswerFrame(*sensorsim::MakeProfile("rs485"));
    entry.aszStatusAnswer[1].assign(answer.begin(), answer.end());
    entry.abyAnswerValid[1] = 1;
}

TEST_F(ConnectionPageE2E, AnAddressWhoseAnswerTheSearchKeptTakesThatSensorOnAnRs485Bus) {
    const int port = sim.AddSensor(*sensorsim::MakeProfile("rs485"), {.baud = 115200});
    Start();
    const int row = RowOf(port);
    ASSERT_TRUE(PumpUntil([&] { return Connected(row); }, kWaitMs));
    EXPECT_EQ(List().GetItemText(row, CDlgSensorConnection::COL_ADDRESS), "7");
    EXPECT_EQ(Link().PortEntry(row).byAddress, 7);
    KeepAnswerAtAddressOne(*host, row);
    sim.Port(port).ClearLogs();
    Choose(row, CDlgSensorConnection::COL_ADDRESS, "1");
    EXPECT_EQ(Link().PortEntry(row).byAddress, 1);
    EXPECT_EQ(State(row), "active") << "the row stays connected";
    EXPECT_EQ(Link().COM_GetZMCOMConfgFlow(), ZM_START_INIT) << "the sensor at the address is read";
    ASSERT_TRUE(PumpUntil([&] { return Connected(row) && ConnectionEndOver(); }, kWaitMs));
    EXPECT_EQ(Link().Sensor(0).sRotorOperation.nReadResult, 0) << "read to its last block";
    EXPECT_TRUE(Boxes().empty());
    // An address without a kept answer lets the row go, as a double click does.
    Choose(row, CDlgSensorConnection::COL_ADDRESS, "0");
    EXPECT_EQ(State(row), "available");
    EXPECT_FALSE(Link().IsPortOpen());
}

// The other address of an RS485 bus chosen while the end of the connection just read is still to
// come (the link set at rest 20 ms after the read): the other sensor's read is a new connection's,
// and that end must not break into it.
TEST_F(ConnectionPageE2E, AnAddressChosenWhileTheConnectionsEndIsPendingIsReadWhole) {
    const int port = sim.AddSensor(*sensorsim::MakeProfile("rs485"), {.baud = 115200});
    Start();
    const int row = RowOf(port);
    ASSERT_TRUE(PumpUntil([&] { return Connected(row) && ConnectionEndOver(); }, kWaitMs));
    KeepAnswerAtAddressOne(*host, row);
    ASSERT_EQ(Link().PortEntry(row).byAddress, 7);

    plat::CManualClockScope clock;
    sensorsim::CSimPort& sensor = sim.Port(port);
    testsupport::ScriptedDialogs().Clear();
    // The row connected anew and read whole; its end is to come.
    DoubleClick(row);
    ASSERT_EQ(State(row), "available");
    sensor.ClearLogs();
    DoubleClick(row);
    ASSERT_EQ(State(row), "active");
    ASSERT_TRUE(PumpUntil([&] { return ReadOver(); }, kWaitMs));
    ASSERT_TRUE(Connected(row));
    // The read without its long-status request, which the address's kept answer stands for.
    const std::size_t wholeRead = sensor.ReceivedFrames().size() - 1;
    ASSERT_GT(wholeRead, 0u);
    ASSERT_TRUE(StepUntil(clock, [&] { return host->IsTimerArmed(linktimer::FRAME_CONNECTION_END); }));
    clock.Advance(19);  // the link is set at rest a millisecond after the address is chosen
    ASSERT_TRUE(host->IsTimerArmed(linktimer::FRAME_CONNECTION_END));
    sensor.ClearLogs();
    Choose(row, CDlgSensorConnection::COL_ADDRESS, "1");
    ASSERT_EQ(Link().PortEntry(row).byAddress, 1);
    ASSERT_FALSE(ReadOver()) << "the sensor at the address is being read";
    clock.Advance(1);
    ASSERT_TRUE(PumpUntil([&] { return ReadOver() || !Boxes().empty(); }, kWaitMs));
    EXPECT_TRUE(StepUntil(clock, [&] { return ConnectionEndOver(); }));
    EXPECT_TRUE(Connected(row)) << State(row);
    EXPECT_GE(sensor.ReceivedFrames().size(), wholeRead) << "the read at the address was cut short";
    EXPECT_EQ(Link().Sensor(0).sRotorOperation.nReadResult, 0) << "read to its last block";
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

TEST_F(ConnectionPageE2E, UpdateSearchesAgainWithTheButtonsWaitingMeanwhile) {
    const int port = sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Connected(RowOf(port)); }, kWaitMs));
    const int before = sim.Port(port).Counters().answers;
    Click(CDlgSensorConnection::IDC_UPDATE);
    EXPECT_FALSE(page->UpdateButton().IsWindowEnabled());
    EXPECT_FALSE(page->UsbOnlyBox().IsWindowEnabled());
    EXPECT_FALSE(page->OnlyPreviousBox().IsWindowEnabled());
    ASSERT_TRUE(PumpUntil([&] { return page->UpdateButton().IsWindowEnabled(); }, kWaitMs));
    EXPECT_TRUE(page->UsbOnlyBox().IsWindowEnabled());
    EXPECT_GT(static_cast<int>(sim.Port(port).Counters().answers), before) << "the port was searched again";
    ASSERT_TRUE(PumpUntil([&] { return Connected(RowOf(port)); }, kWaitMs))
        << "the sensor stays connected: " << Describe();
}

// Update pressed as a connection has just been read, its last step (the link set at rest 20 ms
// later) still to come: that step must not come during the search's probe of the same sensor, or
// the sensor's answer belongs to no probe and the sensor is passed over.
TEST_F(ConnectionPageE2E, UpdateWhileTheConnectionsEndIsPendingFindsTheSensorAgain) {
    const int port = sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    const int row = RowOf(port);
    ASSERT_TRUE(PumpUntil([&] { return Connected(row) && ConnectionEndOver(); }, kWaitMs));

    plat::CManualClockScope clock;
    DoubleClick(row);
    ASSERT_EQ(State(row), "available");
    DoubleClick(row);
    ASSERT_TRUE(PumpUntil([&] { return ReadOver(); }, kWaitMs));
    ASSERT_TRUE(StepUntil(clock, [&] { return host->IsTimerArmed(linktimer::FRAME_CONNECTION_END); }));
    const int before = sim.Port(port).Counters().answers;
    Click(CDlgSensorConnection::IDC_UPDATE);
    clock.Advance(5);   // the probe's port is opened and the sensor asked
    clock.Advance(15);  // when the connection's end was due
    ASSERT_TRUE(
        PumpUntil([&] { return static_cast<int>(sim.Port(port).Counters().answers) > before; }, kWaitMs));
    testsupport::PumpFor(100);  // the answer is read
    EXPECT_TRUE(StepUntil(
        clock, [&] { return page->UpdateButton().IsWindowEnabled() && Connected(row); }, 5000))
        << Describe();
}

// While the frame deals with a vanished port, Update does not re-select through the link: the port
// is closed and the frame's search timer searches afresh.
TEST_F(ConnectionPageE2E, UpdateWhileAVanishedPortIsDealtWithSearchesAfresh) {
    const int port = sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Connected(RowOf(port)); }, kWaitMs));
    frame->ignoringDeviceChange = true;
    frame->log.clear();
    Click(CDlgSensorConnection::IDC_UPDATE);
    EXPECT_FALSE(Link().IsPortOpen());
    EXPECT_NE(std::find(frame->log.begin(), frame->log.end(), "set 31 200"), frame->log.end());
    EXPECT_FALSE(page->UpdateButton().IsWindowEnabled());
    frame->ignoringDeviceChange = false;
    ASSERT_TRUE(PumpUntil([&] { return page->UpdateButton().IsWindowEnabled(); }, kWaitMs));
    ASSERT_TRUE(PumpUntil([&] { return Connected(RowOf(port)); }, kWaitMs)) << "found again";
}

// The USB-only box starts from the start-up dialog's stored flag when the first search ends; from
// then on it is the user's, whatever later searches end.
TEST_F(ConnectionPageE2E, TheUsbOnlyBoxStartsFromTheStoredFlagOnce) {
    const int silent = sim.AddDevice({.kind = sensorsim::PortKind::Silent});
    ASSERT_GE(silent, 0);
    Start();
    CSetupTestFrame second(*host, host.get());
    second.usbOnly = true;
    CDlgSensorConnection fresh(second);
    ASSERT_TRUE(fresh.CreatePage(nullptr, CRect(0, 0, 1000, 400)));
    fresh.OnPortListUpdated();
    EXPECT_EQ(fresh.UsbOnlyBox().GetCheck(), BST_CHECKED);
    fresh.UsbOnlyBox().SetCheck(BST_UNCHECKED);
    fresh.OnPortListUpdated();
    EXPECT_EQ(fresh.UsbOnlyBox().GetCheck(), BST_UNCHECKED);
}

TEST_F(ConnectionPageE2E, UpdateWithoutASensorListsThePortsAgain) {
    const int silent = sim.AddDevice({.kind = sensorsim::PortKind::Silent});
    Start();
    // The start-up search has run to its end.
    ASSERT_TRUE(PumpUntil(
        [&] {
            return !host->IsTimerArmed(linktimer::FRAME_SEARCH_END_CLOSE) &&
                   !host->IsTimerArmed(linktimer::FRAME_RESELECT_PORT);
        },
        kWaitMs));
    EXPECT_TRUE(page->UpdateButton().IsWindowEnabled());
    sim.Port(silent).ClearLogs();
    Click(CDlgSensorConnection::IDC_UPDATE);
    EXPECT_FALSE(page->UpdateButton().IsWindowEnabled());
    ASSERT_TRUE(PumpUntil([&] { return page->UpdateButton().IsWindowEnabled(); }, kWaitMs));
    EXPECT_FALSE(sim.Port(silent).ReceivedBytes().empty()) << "the port was searched again";
    EXPECT_TRUE(page->UsbOnlyBox().IsWindowEnabled());
    EXPECT_GE(RowOf(silent), 0);
    EXPECT_FALSE(Link().IsPortOpen());
}

TEST_F(ConnectionPageE2E, AFourPortInterfaceIsOneGroupInTheFirstColourLetGoAndConnectedAsOne) {
    const std::vector<int> ports = sim.AddMultiSensorInterface(4);
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Link().CountActivePorts() == 4; }, kWaitMs));
    auto groupRows = [&](const char* state) {
        int count = 0;
        for (int port : ports) {
            COLORREF text = 0, back = 0;
            List().GetItemColors(RowOf(port), 0, text, back);
            count += back == CDlgSensorConnection::kGroupColours[0] && State(RowOf(port)) == state;
        }
        return count;
    };
    EXPECT_EQ(groupRows("active"), 4);
    EXPECT_EQ(List().GetItemText(RowOf(ports[1]), CDlgSensorConnection::COL_SERIAL), "777001 (2)");
    EXPECT_EQ(Link().LeaderRow(), RowOf(ports[0])) << "the group's first row leads it";

    DoubleClick(RowOf(ports[2]));
    EXPECT_EQ(groupRows("available"), 4) << "every row of the group is let go, in its colour";
    EXPECT_EQ(List().GetItemText(RowOf(ports[1]), CDlgSensorConnection::COL_SERIAL), "777001 (2)");
    EXPECT_EQ(Link().CountActivePorts(), 0);
    EXPECT_FALSE(Link().IsGroupActive(0));

    DoubleClick(RowOf(ports[0]));
    EXPECT_TRUE(Link().IsGroupActive(0));
    ASSERT_TRUE(
        PumpUntil([&] { return Link().CountActivePorts() == 4 && Link().SensorsInUse() == 4; }, kWaitMs));
    EXPECT_EQ(groupRows("active"), 4);
    EXPECT_EQ(Link().LeaderRow(), RowOf(ports[0]));
}

// The page's wait for the acknowledgements of a new baud rate for every sensor of an interface:
// it waits while sensors have still to answer, restarts them all once every one has, and does
// nothing once the link is past the baud state (the sensors restarted already, or the change was
// given up).
TEST_F(ConnectionPageE2E, TheGroupBaudWaitRestartsTheSensorsOnlyOnceAllHaveAnswered) {
    const std::vector<int> ports = sim.AddMultiSensorInterface(4);
    Start();
    ASSERT_TRUE(PumpUntil(
        [&] { return Link().CountActivePorts() == 4 && Link().COM_GetZMCOMConfgFlow() == ZM_STOP_MEASURE; },
        kWaitMs))
        << Describe();
    struct WaitCase {
        const char* name;
        int state;
        int answered;
        bool waitsAgain;
        bool restarts;
    };
    const std::vector<WaitCase> cases{
        {"two of four answered", ZMX_NEW_BAUDRATE_ALL, 2, true, false},
        {"all four answered", ZMX_NEW_BAUDRATE_ALL, 4, false, true},
        {"the link already past the baud state", ZM_STOP_MEASURE, 4, false, false},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(PumpUntil([&] { return Link().COM_GetZMCOMConfgFlow() == ZM_STOP_MEASURE; }, kWaitMs));
        std::vector<unsigned> before;
        for (int port : ports) before.push_back(sim.Port(port).Counters().restarts);
        page->KillTimer(CDlgSensorConnection::TIMER_GROUP_BAUD_WAIT);
        In(*host).m_iZMCOMConfgFlow = c.state;
        In(*host).m_nRestartIndex = c.answered;
        page->SendMessage(WM_TIMER, CDlgSensorConnection::TIMER_GROUP_BAUD_WAIT, 0);
        EXPECT_EQ(page->IsTimerArmed(CDlgSensorConnection::TIMER_GROUP_BAUD_WAIT), c.waitsAgain);
        page->KillTimer(CDlgSensorConnection::TIMER_GROUP_BAUD_WAIT);
        if (c.restarts) {
            EXPECT_EQ(Link().COM_GetZMCOMConfgFlow(), ZMX_RESTART_ALL_SENSORS);
            for (std::size_t i = 0; i < ports.size(); ++i)
                EXPECT_TRUE(
                    PumpUntil([&] { return sim.Port(ports[i]).Counters().restarts > before[i]; }, 5000))
                    << ports[i];
            // Once every sensor has announced itself the page updates its list, and the interface
            // is found and connected again.
            EXPECT_TRUE(PumpUntil(
                [&] {
                    return !page->IsTimerArmed(CDlgSensorConnection::TIMER_REFRESH_LIST) &&
                           page->UpdateButton().IsWindowEnabled() && Link().CountActivePorts() == 4 &&
                           Link().COM_GetZMCOMConfgFlow() == ZM_STOP_MEASURE;
                },
                kWaitMs));
        } else {
            testsupport::PumpFor(100);
            for (std::size_t i = 0; i < ports.size(); ++i)
                EXPECT_EQ(sim.Port(ports[i]).Counters().restarts, before[i]) << ports[i];
            In(*host).m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
        }
    }
}

// The activation of a row whose baud rate was chosen waits 100 ms for its timer after the active
// row is let go. A double click on another row meanwhile must neither connect that row nor make
// the timer connect a third.
TEST_F(ConnectionPageE2E, AClickWhileAnActivationWaitsIsIgnoredInVirtualTime) {
    const int a = sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    const int b = sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    const int rowA = RowOf(a), rowB = RowOf(b);
    ASSERT_TRUE(PumpUntil([&] { return Connected(rowA) || Connected(rowB); }, kWaitMs));
    const int active = Connected(rowA) ? rowA : rowB;
    const int other = active == rowA ? rowB : rowA;

    plat::CManualClockScope clock;
    Choose(other, CDlgSensorConnection::COL_BAUD, "230,4k");
    EXPECT_TRUE(page->IsActivationPending());
    EXPECT_EQ(State(active), "available");
    EXPECT_EQ(State(other), "available");
    clock.Advance(50);
    DoubleClick(active);  // within the 100 ms
    EXPECT_EQ(State(active), "available") << "the click is ignored";
    EXPECT_EQ(State(other), "available");
    EXPECT_TRUE(page->IsActivationPending());
    clock.Advance(50);
    EXPECT_FALSE(page->IsActivationPending());
    EXPECT_EQ(State(other), "active") << "the row whose rate was chosen";
    EXPECT_EQ(State(active), "available");
    EXPECT_EQ(Link().ActiveEntry(), other);
    EXPECT_TRUE(Link().IsPortOpen());
}

// With two sensors found, a connection ends in three steps after its sensor has been read, each on
// a timer: the port is closed for the grouping of an interface's ports (100 ms after the read), the
// active row is opened again (20 ms later) and the link is set at rest (20 ms later). A row the user
// connects while any of them is still to come starts a new read, which none of them may break into:
// the new sensor is read whole and connected, with no word about an unstable connection. The
// program's clock stands still while a sensor is read (the read waits for its sensor, not for a
// timer), and is moved by hand to the moment the step falls due.
TEST_F(ConnectionPageE2E, ARowConnectedWhileTheLastConnectionsEndIsPendingIsReadWhole) {
    const std::vector<int> ports = sim.AddSensors(*sensorsim::MakeProfile("pair"), 2, {.baud = 115200});
    Start();
    const int rowA = RowOf(ports[0]), rowB = RowOf(ports[1]);
    ASSERT_TRUE(PumpUntil([&] { return Connected(rowA) || Connected(rowB); }, kWaitMs));
    const int first = Connected(rowA) ? rowA : rowB;
    const int second = first == rowA ? rowB : rowA;
    sensorsim::CSimPort& firstPort = sim.Port(first == rowA ? ports[0] : ports[1]);
    sensorsim::CSimPort& secondPort = sim.Port(first == rowA ? ports[1] : ports[0]);

    plat::CManualClockScope clock;
    struct PendingStep {
        const char* name;
        UINT_PTR step;
        int delayMs;  // from the moment it is armed to the moment it falls due
    };
    const std::vector<PendingStep> cases{
        {"the port still to be closed for the grouping", linktimer::FRAME_END_PORT_SEARCH, 100},
        {"the row still to be opened again", linktimer::FRAME_CONNECT_AFTER_SEARCH, 20},
        {"the link still to be set at rest", linktimer::FRAME_CONNECTION_END, 20},
    };
    for (const PendingStep& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScriptedDialogs().Clear();
        // The first sensor connected anew and read whole; its end is to come.
        if (State(second) == "active") DoubleClick(second);
        if (State(first) == "active") DoubleClick(first);
        firstPort.ClearLogs();
        DoubleClick(first);
        ASSERT_EQ(State(first), "active");
        ASSERT_TRUE(PumpUntil([&] { return ReadOver(); }, kWaitMs));
        ASSERT_TRUE(Connected(first));
        const std::size_t wholeRead = firstPort.ReceivedFrames().size();
        ASSERT_GT(wholeRead, 0u);
        ASSERT_TRUE(host->IsTimerArmed(linktimer::FRAME_END_PORT_SEARCH))
            << "the end with the grouping follows";
        // Its steps run up to the case's, which then falls due a millisecond after the row is taken.
        ASSERT_TRUE(StepUntil(clock, [&] { return host->IsTimerArmed(c.step); }));
        clock.Advance(c.delayMs - 1);
        ASSERT_TRUE(host->IsTimerArmed(c.step));
        secondPort.ClearLogs();
        Key(second, VK_SPACE);
        ASSERT_EQ(State(second), "active");
        ASSERT_FALSE(ReadOver()) << "the second sensor is being read";
        clock.Advance(1);
        EXPECT_TRUE(Link().IsPortOpen());
        ASSERT_TRUE(PumpUntil([&] { return ReadOver() || !Boxes().empty(); }, kWaitMs));
        // The second connection's own end.
        EXPECT_TRUE(StepUntil(clock, [&] { return ConnectionEndOver(); }));
        EXPECT_TRUE(Connected(second)) << State(second);
        EXPECT_EQ(State(first), "available");
        EXPECT_GE(secondPort.ReceivedFrames().size(), wholeRead) << "the second sensor's read was cut short";
        EXPECT_EQ(Link().Sensor(0).sStatorHeader.nSerialNumber,
                  Link().PortEntry(second).sSensor.sStatorHeader.nSerialNumber);
        EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    }
}

// A baud rate chosen for a row with no row connected connects the row's sensor and asks for the
// write every 100 ms until the sensor has been read. The read over, the steps that end its connection
// are still to come (see above), and the request's next turn comes before them whenever the read
// ended less than their delay before it. The write waits for them too: none of them may break into
// it (the port closed, the link set at rest while it waits for the sensor's acknowledgement). The
// clock is held so that the read ends 10 ms before the request's turn, and then runs 150 ms at once,
// past the steps, before an acknowledgement of a write could come between.
void ConnectionPageE2E::ChooseABaudRateWhileTheConnectionEnds(int sensors, UINT_PTR firstStep) {
    const std::vector<int> ports = sim.AddSensors(*sensorsim::MakeProfile("pair"), sensors, {.baud = 115200});
    Start();
    const int port = ports[0];
    const int row = RowOf(port);
    ASSERT_TRUE(PumpUntil([&] { return Connected(row) || Link().IsPortOpen(); }, kWaitMs));
    ASSERT_TRUE(PumpUntil([&] { return ReadOver() && ConnectionEndOver(); }, kWaitMs));
    if (State(row) != "active") {
        // The other sensor was connected after the search: this row's is connected instead.
        DoubleClick(row);
        ASSERT_TRUE(PumpUntil([&] { return Connected(row) && ConnectionEndOver(); }, kWaitMs));
    }
    DoubleClick(row);
    ASSERT_EQ(State(row), "available");
    ASSERT_FALSE(Link().IsPortOpen());
    testsupport::ScriptedDialogs().Clear();
    {
        plat::CManualClockScope clock;
        sim.Port(port).HoldDelivery(true);
        Choose(row, CDlgSensorConnection::COL_BAUD, "230,4k");
        ASSERT_EQ(State(row), "active");
        ASSERT_TRUE(
            PumpUntil([&] { return host->IsTimerArmed(linktimer::FRAME_NEW_BAUDRATE_CHOSEN); }, kWaitMs));
        clock.Advance(90);
        sim.Port(port).HoldDelivery(false);
        ASSERT_TRUE(PumpUntil([&] { return ReadOver(); }, kWaitMs));
        ASSERT_TRUE(host->IsTimerArmed(firstStep)) << "the connection's end is to come";
        clock.Advance(150);
        ASSERT_TRUE(
            StepUntil(clock, [&] { return !host->IsTimerArmed(linktimer::FRAME_NEW_BAUDRATE_CHOSEN); }));
        EXPECT_TRUE(ConnectionEndOver());
    }
    ASSERT_TRUE(PumpUntil([&] { return sim.Port(port).OwnBaud() == 230400 || !Boxes().empty(); }, kWaitMs))
        << "the sensor never took the new rate";
    EXPECT_EQ(sim.Port(port).OwnBaud(), 230400);
    ASSERT_TRUE(PumpUntil([&] { return Connected(RowOf(port)) && Link().Baudrate() == 230400; }, kWaitMs))
        << State(RowOf(port)) << " at " << Link().Baudrate();
    EXPECT_EQ(List().GetItemText(RowOf(port), CDlgSensorConnection::COL_BAUD), "230,4k");
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

TEST_F(ConnectionPageE2E, ABaudRateChosenIsWrittenOnceTheLinkIsAtRestAfterTheRowsSensorWasRead) {
    ChooseABaudRateWhileTheConnectionEnds(1, linktimer::FRAME_CONNECTION_END);
}

TEST_F(ConnectionPageE2E, ABaudRateChosenIsWrittenOnceTheGroupingHasEndedAfterTheRowsSensorWasRead) {
    ChooseABaudRateWhileTheConnectionEnds(2, linktimer::FRAME_END_PORT_SEARCH);
}

// A double click on a row where nothing answers tells the user, in the page's language, which port
// cannot be taken, and changes nothing.
TEST_F(ConnectionPageE2E, ARowWhereNothingAnswersNamesItsPortInTheMessageInEveryLanguage) {
    const int port = sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    const int silent = sim.AddDevice({.kind = sensorsim::PortKind::Silent});
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Connected(RowOf(port)) && State(RowOf(silent)) == "not available"; },
                          kWaitMs));
    struct LanguageCase {
        int offset;
        const char* state;
        const char* before;
        const char* after;
    };
    const std::vector<LanguageCase> cases{
        {0, "nicht verfügbar", "Die COM-Schnittstelle", "ist belegt. Sie kann nicht aktiviert werden."},
        {1000, "not available", "The COM interface", "is busy. Can not activate it."},
        {2000, "non disponible", "L'interface COM", "est occupée. Impossible de l'activer."},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.offset);
        frame->offset = c.offset;
        page->UpdateLanguage();
        page->FillPortList(2);
        const int row = RowOf(silent);
        ASSERT_EQ(State(row), c.state);
        testsupport::ScriptedDialogs().Clear();
        DoubleClick(row);
        const std::string name = List().GetItemText(row, CDlgSensorConnection::COL_INTERFACE);
        EXPECT_EQ(Boxes(), std::vector<std::string>{std::string(c.before) + " \"" + name + "\" " + c.after});
        EXPECT_EQ(State(row), c.state);
        EXPECT_EQ(Link().ActiveEntry(), RowOf(port)) << "the sensor stays connected";
        EXPECT_TRUE(Link().IsPortOpen());
    }
    frame->offset = 1000;
}

// The row the Config button and its dialog act on follows the selection as the keys move it, not
// only as the mouse clicks it: the button shows over an Ethernet interface row selected by the
// keys, goes when the keys leave it, and its dialog is for that row's port.
TEST_F(ConnectionPageE2E, TheConfigButtonFollowsASelectionMovedByTheKeys) {
    const int port = sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    const int module =
        sim.AddDevice({.kind = sensorsim::PortKind::Silent, .description = "Lantronix CPR Port (simulated)"});
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Connected(RowOf(port)); }, kWaitMs));
    ASSERT_TRUE(PumpUntil([&] { return page->UpdateButton().IsWindowEnabled(); }, kWaitMs));
    page->ShowWindow(SW_SHOW);
    const int sensorRow = RowOf(port), moduleRow = RowOf(module);
    ASSERT_GE(moduleRow, 0);
    ASSERT_TRUE(CDlgSensorConnection::IsEthernetInterfaceRow(List().GetItemText(moduleRow, 0)));
    QWidget* list = List().GetWidget();
    const auto press = [&](Qt::Key key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &e);
    };
    // The key that moves the selection from one row to the other.
    const Qt::Key toModule = moduleRow > sensorRow ? Qt::Key_Down : Qt::Key_Up;
    const Qt::Key toSensor = moduleRow > sensorRow ? Qt::Key_Up : Qt::Key_Down;
    ASSERT_EQ(std::abs(moduleRow - sensorRow), 1);
    {
        CRect cell;
        ASSERT_TRUE(List().GetCellRect(sensorRow, 1, cell));
        const QPoint p(cell.CenterPoint().x, cell.CenterPoint().y);
        QMouseEvent down(QEvent::MouseButtonPress, p, list->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(list, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, p, list->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QCoreApplication::sendEvent(list, &up);
    }
    struct Step {
        const char* name;
        Qt::Key key;
        int selected;
        bool configShown;
    };
    const std::vector<Step> steps{
        {"the keys move to the module's row", toModule, moduleRow, true},
        {"and back to the sensor's", toSensor, sensorRow, false},
        {"and to the module's again", toModule, moduleRow, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        press(step.key);
        EXPECT_EQ(List().GetSelectedItem(), step.selected);
        EXPECT_EQ(page->GetSelectedRow(), step.selected);
        ASSERT_TRUE(PumpUntil(
            [&] { return (page->ConfigButton().IsWindowVisible() != FALSE) == step.configShown; }, 5000));
    }
    CRect row;
    ASSERT_TRUE(List().GetCellRect(moduleRow, 0, row));
    const QRect button = page->ConfigButton().GetWidget()->geometry();
    EXPECT_EQ(List().GetWidget()->mapTo(page->GetWidget(), QPoint(0, row.CenterPoint().y)).y(),
              button.center().y())
        << "over the module's row";

    // The dialog opened from the button is for the port of the row the keys chose.
    struct RecordingModule : IEthernetInterfaceModule {
        std::string portNumber;
        int RunConfigDialog(int, const std::string& number, int, CEditListCtrl*) override {
            portNumber = number;
            return IDCANCEL;
        }
        void SetModuleBaudrate(const std::string&, int, CEditListCtrl*, int, bool, Done done) override {
            done(false);
        }
        void TestModuleConnection(const std::string&, int, CEditListCtrl*, Done done) override {
            done(false);
        }
        void EchoModule(const std::string&, int, Done done) override { done(false); }
        bool IsBusy() const override { return false; }
        void CancelAll() override {}
    } recording;
    frame->module = &recording;
    Click(CDlgSensorConnection::IDC_CONFIG);
    frame->module = nullptr;
    EXPECT_EQ(recording.portNumber, ComNumberFromName(sim.Port(module).ComName()));
    EXPECT_TRUE(Boxes().empty());
}

// A baud rate chosen for a row while no row is connected connects that row's sensor at once and
// writes the rate to it; the row is marked in the port table of the search before, as the sensor
// whose rate changes, until the search after the change.
TEST_F(ConnectionPageE2E, ABaudRateChosenWithNoRowConnectedConnectsTheRowsSensorAndWritesIt) {
    const int port = sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    const int row = RowOf(port);
    // The connection after the search has come to its end.
    ASSERT_TRUE(PumpUntil(
        [&] { return Connected(row) && !host->IsTimerArmed(linktimer::FRAME_CONNECTION_END); }, kWaitMs));
    DoubleClick(row);
    ASSERT_EQ(State(row), "available");
    ASSERT_FALSE(Link().IsPortOpen());
    Choose(row, CDlgSensorConnection::COL_BAUD, "230,4k");
    EXPECT_EQ(State(row), "active");
    EXPECT_TRUE(frame->listProgress) << "the list shows the rate's way to the sensor";
    EXPECT_EQ(Link().ActiveEntry(), row);
    EXPECT_EQ(Link().PreviousPortEntry(row).nState, PORT_STATE_PREVIOUS_LIST);
    ASSERT_TRUE(PumpUntil([&] { return sim.Port(port).OwnBaud() == 230400; }, kWaitMs));
    ASSERT_TRUE(PumpUntil([&] { return Connected(RowOf(port)) && Link().Baudrate() == 230400; }, kWaitMs))
        << State(RowOf(port)) << " at " << Link().Baudrate();
    EXPECT_EQ(List().GetItemText(RowOf(port), CDlgSensorConnection::COL_BAUD), "230,4k");
    EXPECT_TRUE(Boxes().empty());
}

// The list shows the progress of a baud rate chosen in a row only while that rate is on its way
// to the sensor: when the row's port cannot be taken, the progress ends with the attempt.
TEST_F(ConnectionPageE2E, ABaudRateForARowWhosePortIsGoneShowsNoProgressAfterwards) {
    const int port = sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    const int row = RowOf(port);
    ASSERT_TRUE(PumpUntil(
        [&] { return Connected(row) && !host->IsTimerArmed(linktimer::FRAME_CONNECTION_END); }, kWaitMs));
    DoubleClick(row);
    ASSERT_EQ(State(row), "available");
    sim.Port(port).Unplug();
    Choose(row, CDlgSensorConnection::COL_BAUD, "230,4k");
    EXPECT_FALSE(Link().IsPortOpen());
    EXPECT_NE(State(row), "active");
    EXPECT_FALSE(frame->listProgress);
}

TEST_F(ConnectionPageE2E, EachDiagnosticFrameReachesTheSensorByteForByte) {
    const int port = sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Connected(RowOf(port)); }, kWaitMs));
    struct FrameCase {
        UINT button;
        sensorsim::Bytes wire;  // golden: the request at address 1, 0xFF
    };
    const std::vector<FrameCase> cases{
        {CDlgDiagnostic::IDC_READ_STATUS_LONG, {0x02, 0x42, 0x01, 0xFF, 0x00, 0x42, 0x0A}},
        {CDlgDiagnostic::IDC_ACK, {0x02, 0x06, 0x01, 0xFF, 0x00, 0x06, 0x19}},
        {CDlgDiagnostic::IDC_NACK, {}},
        {CDlgDiagnostic::IDC_RESTART_SENSOR, {0x02, 0x4B, 0x01, 0xFF, 0x00, 0x4B, 0x2E}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.button);
        sim.Port(port).ClearLogs();
        diagnosis->ClickDlgItem(c.button);
        ASSERT_TRUE(PumpUntil([&] { return !sim.Port(port).ReceivedFrames().empty(); }, 5000));
        const sensorsim::ReceivedFrame got = sim.Port(port).ReceivedFrames().front();
        EXPECT_TRUE(got.checkOk);
        if (c.wire.empty()) {
            // The negative acknowledgement: seven bytes whose check the sensor's own parser accepts.
            EXPECT_EQ(sim.Port(port).ReceivedBytes().size(), 7u);
            EXPECT_EQ(sensorsim::Bytes(got.frame.begin(), got.frame.begin() + 5),
                      (sensorsim::Bytes{0x02, 0x15, 0x01, 0xFF, 0x00}));
        } else {
            EXPECT_EQ(sim.Port(port).ReceivedBytes(), c.wire);
        }
        if (c.button == CDlgDiagnostic::IDC_READ_STATUS_LONG) {
            EXPECT_TRUE(PumpUntil([&] { return Link().COM_GetZMCOMConfgFlow() != ZM_GET_STATUS_LONG; }, 5000))
                << "the answer went to the link's status handler";
        }
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ConnectionPageE2E, AFrameWithoutAnOpenPortTellsTheUser) {
    const int port = sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Connected(RowOf(port)); }, kWaitMs));
    DoubleClick(RowOf(port));
    ASSERT_FALSE(Link().IsPortOpen());
    sim.Port(port).ClearLogs();
    testsupport::ScriptedDialogs().Clear();
    diagnosis->ClickDlgItem(CDlgDiagnostic::IDC_ACK);
    const auto& shown = testsupport::ScriptedDialogs().ShownBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "No sensor port is open. The frame has not been sent.");
    EXPECT_EQ(shown[0].type & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
    testsupport::PumpFor(50);
    EXPECT_TRUE(sim.Port(port).ReceivedBytes().empty());
}

}  // namespace
