// The whole program with a sensor behind a simulated Ethernet interface module: the port declared
// for the module's data port is found by the start-up search like any serial port, a run is
// recorded through it, and the connection page's Config button opens the module's dialog, whose
// search finds the module and whose default set-up makes it reboot; the program finds the sensor
// again afterwards. Beside a simulated USB sensor: a module that does not take its set-up, each
// failure said however many came before, a module's data port that floods, and the port names
// after a set-up.
#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <functional>

#include "controls/list/EditListMessages.h"
#include "displays/AFormDiagram.h"
#include "ethernet/ConfigEthernetInterfaceDlg.h"
#include "ethernet/EthernetModule.h"
#include "ethernet/UtilitiesETH.h"
#include "measurement/DlgMeasureDiagram.h"
#include "platform/DeviceMap.h"
#include "platform/MessageLoop.h"
#include "program/ProgramRun.h"
#include "tests/ethernet/EthernetTestSupport.h"
#include "tests/ethernet/HostilePeer.h"
#include "tests/program/ProgramFixture.h"
#include "tools/module-sim/ModuleMenu.h"

namespace {

using ethernettest::HostilePeer;
using programtest::kLongWaitMs;
using testsupport::PumpUntil;
using Dlg = CConfigEthernetInterfaceDlg;
using Pane = CDlgMeasureDiagram;

class EthernetE2E : public testing::Test {
protected:
    void SetUp() override {
        modulesim::ModuleOptions options;
        options.setupPort = 0;
        options.dataPort = 0;
        options.rebootMs = 300;
        module = std::make_unique<modulesim::CModuleSim>(options);
        std::string error;
        ASSERT_TRUE(module->Start(&error)) << error;
        EthernetModuleTimings() = ethernettest::FastTimings(static_cast<std::uint16_t>(module->SetupPort()));
        declaration = "tcp:" + module->DataTarget();
        ASSERT_TRUE(plat::AddMappedDevice(declaration, ""));
    }
    void TearDown() override {
        program.Exit();
        module->Stop();
        EthernetModuleTimings() = ModuleTimings{};
    }
    CMainFrame& Frame() { return program.Frame(); }
    CDlgSensorConnection& Page() { return program.ConnectionPage(); }
    int EthernetRow() {
        for (int r = 0; r < Page().List().GetItemCount(); ++r)
            if (CDlgSensorConnection::IsEthernetInterfaceRow(Page().List().GetItemText(r, 0))) return r;
        return -1;
    }
    void ClickRow(int row) {
        CRect cell;
        ASSERT_TRUE(Page().List().GetCellRect(row, 1, cell));
        const QPoint p(cell.CenterPoint().x, cell.CenterPoint().y);
        Mouse(QEvent::MouseButtonPress, p);
        Mouse(QEvent::MouseButtonRelease, p);
    }
    void Mouse(QEvent::Type type, QPoint p) {
        QWidget* w = Page().List().GetWidget();
        QMouseEvent e(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // The program connected through the module, on the connection page.
    void StartOnConnectionPage() {
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(PumpUntil([&] { return program.Connected(); }, kLongWaitMs)) << program.Describe();
        ASSERT_TRUE(PumpUntil([&] { return !Frame().Link().COM_HasPendingConfigWrite(); }, kLongWaitMs));
        ASSERT_TRUE(PumpUntil([&] {
            Frame().ShowPane(CProgramSetup::kConnectionPaneId);
            return Frame().GetCurrentPaneId() == CProgramSetup::kConnectionPaneId;
        }));
    }
    // A baud rate chosen in the row's list, as the user chooses it.
    void ChooseBaud(int row, const char* text) {
        CPortListCtrl& list = Page().List();
        list.SetItemText(row, CDlgSensorConnection::COL_BAUD, text);
        list.SetModified(row, CDlgSensorConnection::COL_BAUD, TRUE);
        Page().SendMessage(WM_EDITLIST_COMBO_SELECTION, static_cast<WPARAM>(row),
                           CDlgSensorConnection::COL_BAUD);
    }
    int RecordedPoints() {
        CAFormDiagram* diagram = program.Displays().DiagramForm();
        return diagram ? diagram->Chart().Store().getCount(0) : 0;
    }

    std::unique_ptr<modulesim::CModuleSim> module;
    std::string declaration;
    programtest::ProgramRun program;
};

TEST_F(EthernetE2E, ASensorBehindTheModuleIsFoundRecordedAndTheModuleSetUpFromTheConfigButton) {
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(PumpUntil([&] { return program.Connected(); }, kLongWaitMs)) << program.Describe();
    const int row = EthernetRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(program.ActiveRows(), 1);
    EXPECT_EQ(Page().List().GetItemText(row, 6), "active");
    EXPECT_NE(In(Frame()).m_pPort->GetStatusText().find(plat::ComNameFor(declaration)), std::string::npos);

    // A run through the module's data port: every record the sensor sent becomes a point.
    CProgramRun& run = *program.composition.Run();
    ASSERT_TRUE(PumpUntil([&] { return !Frame().Link().COM_HasPendingConfigWrite(); }, kLongWaitMs));
    ASSERT_TRUE(PumpUntil([&] {
        Frame().ShowPane(Pane::PANE_ID);
        return Frame().GetCurrentPaneId() == Pane::PANE_ID;
    }));
    ASSERT_TRUE(PumpUntil([&] { return run.Pane()->IsDlgItemEnabled(Pane::IDC_START); }, kLongWaitMs));
    run.Pane()->ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return RecordedPoints() >= 100; }, kLongWaitMs));
    run.Pane()->ClickDlgItem(Pane::IDC_STOP);
    ASSERT_TRUE(
        PumpUntil([&] { return programtest::RunEndedAndWritten(Frame(), run); }, kLongWaitMs));
    EXPECT_EQ(static_cast<std::size_t>(RecordedPoints()),
              module->Sensor()->Port(0).StreamedReadings().size());

    // The Config button shows over the Ethernet interface row once it is clicked.
    ASSERT_TRUE(PumpUntil([&] {
        Frame().ShowPane(CProgramSetup::kConnectionPaneId);
        return Frame().GetCurrentPaneId() == CProgramSetup::kConnectionPaneId;
    }));
    ClickRow(row);
    ASSERT_TRUE(PumpUntil([&] { return Page().ConfigButton().IsWindowVisible(); }, kLongWaitMs));

    // The interface column's right edge dragged 60 pixels wider in the header: the button follows
    // the end of its cell.
    {
        CRect cell;
        ASSERT_TRUE(Page().List().GetCellRect(row, CDlgSensorConnection::COL_INTERFACE, cell));
        const int before = Page().ConfigButton().GetWidget()->x();
        const int y = CEditListCtrl::kHeaderHeight / 2;
        Mouse(QEvent::MouseButtonPress, QPoint(cell.right, y));
        Mouse(QEvent::MouseMove, QPoint(cell.right + 60, y));
        Mouse(QEvent::MouseButtonRelease, QPoint(cell.right + 60, y));
        CRect widened;
        ASSERT_TRUE(Page().List().GetCellRect(row, CDlgSensorConnection::COL_INTERFACE, widened));
        EXPECT_EQ(widened.right, cell.right + 60);
        ASSERT_TRUE(
            PumpUntil([&] { return Page().ConfigButton().GetWidget()->x() == before + 60; }, kLongWaitMs))
            << Page().ConfigButton().GetWidget()->x() << " after " << before;
    }

    // The dialog as the user works it: the search finds the module's address, the default set-up
    // and the reboot wait run while the window goes on: it shows the wait while the module stays
    // away (until the test lets it return, far within the wait's time).
    bool searched = false;
    bool shownWhileAway = false;
    int result = 0;
    program.composition.Setup()->Ethernet().SetDialogRunner([&](Dlg& dialog) {
        EXPECT_TRUE(dialog.CreateDlg(nullptr, false));
        auto pump = [&](const std::function<bool()>& done) { return PumpUntil(done, kLongWaitMs); };
        dialog.ClickDlgItem(Dlg::IDC_SEARCH);
        searched = pump([&] {
            return dialog.GetDlgItemText(Dlg::IDC_IP_ADDRESS) == module->Address() && !dialog.IsBusy();
        });
        module->SetFault(modulesim::Fault::RebootNeverReturns);
        EthernetModuleTimings().rebootAttempts = 1'000'000;
        EthernetModuleTimings().rebootWaitMs = 3'600'000;
        dialog.ClickDlgItem(Dlg::IDC_SET_DEFAULTS);
        // The dialog's status line tells of the set-up and the reboot wait; the port's row behind
        // it shows no progress of them.
        bool rowProgress = false;
        const auto noteRowProgress = [&] {
            const EditListCell* state = Page().List().GetCell(row, CDlgSensorConnection::COL_STATE);
            rowProgress = rowProgress || (state && state->progressShown);
        };
        shownWhileAway = pump([&] {
            noteRowProgress();
            return dialog.GetDlgItemText(Dlg::IDC_STATUS).rfind("Waiting for reboot", 0) == 0 &&
                   module->Rebooting() && dialog.IsBusy();
        });
        module->SetFault(modulesim::Fault::None);
        EXPECT_TRUE(pump([&] {
            noteRowProgress();
            return dialog.SetupStarted() && !dialog.IsBusy() && !module->Rebooting();
        }));
        EXPECT_FALSE(rowProgress);
        dialog.ClickDlgItem(Dlg::IDC_CLOSE);
        result = dialog.Result();
        return result;
    });
    // The button's click reaches the page as a message, as a user's does.
    qobject_cast<QAbstractButton*>(Page().ConfigButton().GetWidget())->click();
    ASSERT_TRUE(PumpUntil([&] { return result != 0; }, kLongWaitMs))
        << testsupport::ScriptedDialogs().ShownTexts().size();
    EXPECT_TRUE(searched);
    EXPECT_TRUE(shownWhileAway);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(module->Reboots(), 1);
    EXPECT_EQ(module->Setting("channel.baud"), "115200");
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownTexts().empty())
        << testsupport::ScriptedDialogs().ShownTexts().size();

    // OK is followed by an update: the sensor is found again behind the rebooted module.
    ASSERT_TRUE(PumpUntil([&] { return program.Connected() && program.ActiveRows() == 1; }, kLongWaitMs))
        << program.Describe();
    EXPECT_GE(module->DataConnections(), 2);
}

// A new baud rate chosen for the sensor behind the module: the module answers its echo and its
// set-up port first, the sensor takes the rate and restarts at it, and the module's channel follows
// (with a reboot) before the search looks for the sensor again, which it then finds at the new rate.
TEST_F(EthernetE2E, ANewBaudRateForTheSensorBehindTheModuleIsTakenByTheModuleToo) {
    ASSERT_NO_FATAL_FAILURE(StartOnConnectionPage());
    const int row = EthernetRow();
    ASSERT_GE(row, 0);
    ClickRow(row);
    EXPECT_TRUE(Frame().Link().IsEthernetPort());
    ChooseBaud(row, "230,4k");

    CPortListCtrl& list = Page().List();
    ASSERT_TRUE(PumpUntil([&] { return module->Setting("channel.baud") == "230400"; }, kLongWaitMs))
        << program.Describe() << ", sensor at " << module->Sensor()->Port(0).OwnBaud();
    ASSERT_TRUE(PumpUntil(
        [&] {
            const int r = EthernetRow();
            return program.Connected() && r >= 0 &&
                   list.GetItemText(r, CDlgSensorConnection::COL_STATE) == "active";
        },
        kLongWaitMs))
        << program.Describe();
    EXPECT_EQ(module->Sensor()->Port(0).OwnBaud(), 230400);
    EXPECT_EQ(list.GetItemText(EthernetRow(), CDlgSensorConnection::COL_BAUD), "230,4k");
    EXPECT_EQ(module->Reboots(), 1);
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownTexts().empty())
        << testsupport::ScriptedDialogs().ShownTexts().front();
}

// The module does not come back from the reboot that takes the new rate: the row's operation waits
// for it, until the connection page is left, which ends it at once.
TEST_F(EthernetE2E, LeavingTheConnectionPageEndsTheRowsModuleOperation) {
    ASSERT_NO_FATAL_FAILURE(StartOnConnectionPage());
    // An hour of attempts, were the wait not ended: far longer than the test waits.
    EthernetModuleTimings().rebootRetryMs = 500;
    EthernetModuleTimings().rebootAttempts = 1'000'000;
    EthernetModuleTimings().rebootWaitMs = 3'600'000;
    module->SetFault(modulesim::Fault::RebootNeverReturns);
    const int row = EthernetRow();
    ASSERT_GE(row, 0);
    ClickRow(row);
    ChooseBaud(row, "230,4k");
    CModuleWorker& worker = program.composition.Setup()->Ethernet().Worker();
    ASSERT_TRUE(PumpUntil([&] { return module->Reboots() == 1 && worker.IsBusy(); }, kLongWaitMs))
        << program.Describe();

    // The page hidden, as the frame hides it when another pane is chosen.
    Page().ShowWindow(SW_HIDE);
    ASSERT_TRUE(PumpUntil([&] { return !worker.IsBusy(); }, kLongWaitMs));
}

// Message boxes as the user has them: each stays open, the program going on beneath it, until the
// user has read it. This user reads a box once readUntil holds (at the latest after the hang guard).
class PatientDialogs : public plat::CScriptedDialogs {
public:
    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override {
        const int answer = CScriptedDialogs::MessageBox(owner, text, caption, type);
        if (readUntil) PumpUntil(readUntil, kLongWaitMs);
        return answer;
    }
    std::function<bool()> readUntil;
};

// A simulated USB sensor, and hostile peers on loopback addresses of their own standing for a
// module: its set-up port (the port the program's module code uses) and its data port, declared as
// an Ethernet interface port.
class EthernetPeerE2E : public testing::Test {
protected:
    void SetUp() override {
        usb = sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
        ASSERT_TRUE(sim.Start());
        plat::SetDialogService(&boxes);
    }
    void TearDown() override {
        program.Exit();
        plat::SetDialogService(&testsupport::ScriptedDialogs());
        EthernetModuleTimings() = ModuleTimings{};
    }
    // The module's data port, declared as the program's Ethernet interface port.
    void DeclareDataPort(std::vector<HostilePeer::Part> script, HostilePeer::Ending ending) {
        dataPeer = std::make_unique<HostilePeer>("127.66.0.1", 0, std::move(script), ending);
        ASSERT_TRUE(dataPeer->Listening());
        declaration = "tcp:127.66.0.1:" + std::to_string(dataPeer->Port());
        ASSERT_TRUE(plat::AddMappedDevice(declaration, ""));
    }
    // A module without a sensor on address, its set-up port setupPort (0: a free one).
    static modulesim::ModuleOptions ModuleOn(const char* address, int setupPort, modulesim::Fault fault) {
        modulesim::ModuleOptions options;
        options.address = address;
        options.setupPort = setupPort;
        options.dataPort = 0;
        options.sensor = false;
        options.rebootMs = 300;
        options.fault = fault;
        return options;
    }
    // The program started and connected, on the connection page once its search has ended; no box
    // shown so far counts.
    void StartOnPage() {
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(PumpUntil([&] { return program.Connected(); }, kLongWaitMs)) << program.Describe();
        ASSERT_NO_FATAL_FAILURE(ShowPage());
        ASSERT_TRUE(PumpUntil([&] { return !Searching(); }, kLongWaitMs));
        boxes.Clear();
    }
    CMainFrame& Frame() { return program.Frame(); }
    CDlgSensorConnection& Page() { return program.ConnectionPage(); }
    CPortListCtrl& List() { return Page().List(); }
    std::string Text(int german) {
        return plat::LoadStringOrEmpty(static_cast<UINT>(german + Frame().GetLanguageOffset()));
    }
    // The list's row of the port with this COM name, -1 when it has none.
    int RowOf(const std::string& comName) {
        for (int r = 0; r < List().GetItemCount(); ++r)
            if (List().GetItemText(r, CDlgSensorConnection::COL_INTERFACE).rfind(comName + " ", 0) == 0)
                return r;
        return -1;
    }
    std::string Cell(const std::string& comName, int column) {
        const int row = RowOf(comName);
        return row < 0 ? std::string("(no row)") : List().GetItemText(row, column);
    }
    std::string UsbName() { return sim.Port(usb).ComName(); }
    std::string EthernetName() { return plat::ComNameFor(declaration); }
    bool UsbActive() {
        return program.Connected() && Cell(UsbName(), CDlgSensorConnection::COL_STATE) == Text(5125);
    }
    bool Searching() { return !Page().UpdateButton().IsWindowEnabled(); }
    void ShowPage() {
        ASSERT_TRUE(PumpUntil([&] {
            Frame().ShowPane(CProgramSetup::kConnectionPaneId);
            return Frame().GetCurrentPaneId() == CProgramSetup::kConnectionPaneId;
        }));
    }
    // The row's Config button clicked, as a user clicks it; work runs the dialog and gives its result.
    int RunConfigDialog(const std::function<void(Dlg& dialog)>& work) {
        int result = 0;
        program.composition.Setup()->Ethernet().SetDialogRunner([&](Dlg& dialog) {
            EXPECT_TRUE(dialog.CreateDlg(nullptr, false));
            work(dialog);
            dialog.ClickDlgItem(Dlg::IDC_CLOSE);
            result = dialog.Result();
            return result;
        });
        const int row = RowOf(EthernetName());
        EXPECT_GE(row, 0);
        CRect cell;
        EXPECT_TRUE(List().GetCellRect(row, 1, cell));
        QWidget* w = List().GetWidget();
        const QPoint p(cell.CenterPoint().x, cell.CenterPoint().y);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, p, w->mapToGlobal(p), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        }
        EXPECT_TRUE(PumpUntil([&] { return Page().ConfigButton().IsWindowVisible(); }, kLongWaitMs));
        qobject_cast<QAbstractButton*>(Page().ConfigButton().GetWidget())->click();
        EXPECT_TRUE(PumpUntil([&] { return result != 0; }, kLongWaitMs));
        return result;
    }

    sensorsim::CSensorSim sim;
    int usb = -1;
    PatientDialogs boxes;
    std::unique_ptr<HostilePeer> dataPeer;
    std::string declaration;
    programtest::ProgramRun program;
};

// A module's data port that floods the line with bytes: the search names it as such and passes it
// over, at the start and at every Update, and the USB sensor beside it is found and connected as
// without it. The box that names the flooding port comes once the search has ended; the sensor's
// connection goes on while it is open.
TEST_F(EthernetPeerE2E, AFloodingPortIsNamedAndPassedOverAndTheOtherPortsAreConnected) {
    std::string noise(1 << 16, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    ASSERT_NO_FATAL_FAILURE(DeclareDataPort({{noise}}, HostilePeer::Ending::RepeatLast));
    boxes.readUntil = [&] { return program.Connected(); };
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(PumpUntil([&] { return program.Connected(); }, kLongWaitMs)) << program.Describe();
    ASSERT_NO_FATAL_FAILURE(ShowPage());
    const auto floodingNamed = [&](const std::string& step) {
        SCOPED_TRACE(step);
        // Said once the search has ended.
        ASSERT_TRUE(PumpUntil([&] { return !boxes.ShownTexts().empty(); }, kLongWaitMs));
        EXPECT_TRUE(UsbActive()) << program.Describe();
        EXPECT_EQ(Cell(EthernetName(), CDlgSensorConnection::COL_STATE), "sends nonstop");
        // Nothing read from it is shown as a sensor.
        EXPECT_EQ(Cell(EthernetName(), CDlgSensorConnection::COL_TYPE), "n.a.");
        EXPECT_EQ(Cell(EthernetName(), CDlgSensorConnection::COL_SERIAL), "n.a.");
        EXPECT_NE(Frame().GetStatusText(), Text(5271));
        // One box, naming the port as one that sends without pause, and none blaming a sensor.
        ASSERT_EQ(boxes.ShownTexts().size(), 1u) << testing::PrintToString(boxes.ShownTexts());
        EXPECT_EQ(boxes.ShownTexts().front().rfind(Text(5952), 0), 0u) << boxes.ShownTexts().front();
        EXPECT_NE(boxes.ShownTexts().front().find(EthernetName()), std::string::npos);
        boxes.Clear();
    };
    floodingNamed("start");

    boxes.readUntil = [&] { return !Searching() && UsbActive(); };
    for (int update = 0; update < 2; ++update) {
        qobject_cast<QAbstractButton*>(Page().UpdateButton().GetWidget())->click();
        ASSERT_TRUE(PumpUntil([&] { return Searching(); }, kLongWaitMs));
        ASSERT_TRUE(PumpUntil([&] { return !Searching() && UsbActive(); }, kLongWaitMs))
            << program.Describe();
        floodingNamed("update " + std::to_string(update + 1));
    }
    EXPECT_GE(dataPeer->Connections(), 3) << "the flooding port was probed at every search";
}

// The Config dialog in the program, against modules that do not take a set-up or do not restart as
// they should: each ends with at most one box that says what the module did and with the status
// line saying how it ended, however many failures came before it in the same dialog; closing then
// gives OK (each set-up may have reached its module), and the page looks at its ports again.
TEST_F(EthernetPeerE2E, TheConfigDialogSaysHowEverySetUpEndedHoweverManyFailedBefore) {
    ASSERT_NO_FATAL_FAILURE(DeclareDataPort({}, HostilePeer::Ending::Hold));
    // The module at the declared address reads nothing and repeats its menu.
    HostilePeer menu("127.66.0.1", 0,
                     {{modulesim::BannerText(modulesim::Banner::Good)}, {modulesim::MainMenuText(), 10}},
                     HostilePeer::Ending::RepeatLast);
    ASSERT_TRUE(menu.Listening());
    EthernetModuleTimings() = ethernettest::FastTimings(static_cast<std::uint16_t>(menu.Port()));
    EthernetModuleTimings().rebootAttempts = 100;
    HostilePeer silent("127.66.0.2", menu.Port(), {}, HostilePeer::Ending::Hold);
    HostilePeer closing("127.66.0.3", menu.Port(), {}, HostilePeer::Ending::Close);
    std::vector<std::unique_ptr<modulesim::CModuleSim>> modules;
    const auto startModule = [&](const char* address, modulesim::Fault fault) {
        modulesim::ModuleOptions options = ModuleOn(address, menu.Port(), fault);
        // Longer than a receive waits, shorter than two.
        options.stallMs = EthernetModuleTimings().receiveMs * 3 / 2;
        modules.push_back(std::make_unique<modulesim::CModuleSim>(options));
        std::string error;
        ASSERT_TRUE(modules.back()->Start(&error)) << error;
    };
    ASSERT_NO_FATAL_FAILURE(startModule("127.66.0.4", modulesim::Fault::RebootNeverReturns));
    ASSERT_NO_FATAL_FAILURE(startModule("127.66.0.5", modulesim::Fault::StallInSection));
    ASSERT_NO_FATAL_FAILURE(startModule("127.66.0.6", modulesim::Fault::StoredToEverything));
    ASSERT_NO_FATAL_FAILURE(startModule("127.66.0.7", modulesim::Fault::NeverRestarts));
    ASSERT_NO_FATAL_FAILURE(startModule("127.66.0.8", modulesim::Fault::NewFirmware));
    ASSERT_NO_FATAL_FAILURE(StartOnPage());
    const int searches = dataPeer->Connections();

    struct Step {
        const char* address;
        std::string status;
        std::string box;
    };
    const int offset = Frame().GetLanguageOffset();
    const auto said = [&](int text, const char* address) {
        return CUtilitiesETH::TextWithAddress(text, offset, address);
    };
    const std::string failed = Text(5819);
    const Step steps[] = {
        // Every prompt seemed answered, but the store was answered with the menu.
        {"127.66.0.1", failed, said(CUtilitiesETH::kTextStoreNotConfirmed, "127.66.0.1")},
        // Stored, and never back from the reboot.
        {"127.66.0.4", Text(5821), CUtilitiesETH::ReconnectErrorText(3, "127.66.0.4")},
        {"127.66.0.2", failed, CSetDefaults::ConnectFailureText(CSetDefaults::Silent, "127.66.0.2", offset)},
        {"127.66.0.3", failed, CSetDefaults::ConnectFailureText(CSetDefaults::Silent, "127.66.0.3", offset)},
        // Silent in the middle of a section, then its menu as if nothing had happened.
        {"127.66.0.5", failed, said(CUtilitiesETH::kTextStoppedAnswering, "127.66.0.5")},
        // "Parameters stored ? " to everything.
        {"127.66.0.6", failed, said(CUtilitiesETH::kTextNotItsMenu, "127.66.0.6")},
        // Stored, and taking every connection after it: no restart.
        {"127.66.0.7", Text(5823), said(CUtilitiesETH::kTextNotRestarted, "127.66.0.7")},
        // Stored, and back with a firmware that is not accepted: one box for the whole wait.
        {"127.66.0.8", Text(5824),
         "The application version 1.01\ndoes not match the detected firmware version\nV6.10.0.2 (150310) "
         "XPC\n\n" +
             CUtilitiesETH::ReconnectErrorText(4, "127.66.0.8")},
        {"127.66.0.1", failed, said(CUtilitiesETH::kTextStoreNotConfirmed, "127.66.0.1")},
    };
    const int result = RunConfigDialog([&](Dlg& dialog) {
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_IP_ADDRESS), "127.66.0.1");
        for (const Step& step : steps) {
            SCOPED_TRACE(step.address);
            const std::size_t before = boxes.ShownTexts().size();
            dialog.SetDlgItemText(Dlg::IDC_IP_ADDRESS, step.address);
            dialog.ClickDlgItem(Dlg::IDC_SET_DEFAULTS);
            ASSERT_TRUE(PumpUntil([&] { return dialog.IsBusy(); }, kLongWaitMs));
            ASSERT_TRUE(PumpUntil([&] { return !dialog.IsBusy() && !dialog.IsTimerArmed(Dlg::TIMER_REBOOT); },
                                  kLongWaitMs));
            EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_STATUS), step.status);
            ASSERT_EQ(boxes.ShownTexts().size(), before + 1);
            EXPECT_EQ(boxes.ShownTexts().back(), step.box);
        }
        EXPECT_TRUE(dialog.SetupStarted());
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(modules[0]->Reboots(), 1);
    EXPECT_EQ(modules[1]->Reboots() + modules[2]->Reboots() + modules[3]->Reboots(), 0) << "nothing stored";
    EXPECT_EQ(modules[4]->Reboots(), 1);
    EXPECT_EQ(menu.Connections(), 2) << "no reboot was waited for at the module that stored nothing";
    // OK is followed by an update: the USB sensor is connected again.
    ASSERT_TRUE(PumpUntil([&] { return dataPeer->Connections() > searches && !Searching() && UsbActive(); },
                          kLongWaitMs))
        << program.Describe();
    for (auto& module : modules) module->Stop();
}

// A dialog whose only set-up failed still has the page look at its ports again once it is closed:
// the module may have taken part of the set-up.
TEST_F(EthernetPeerE2E, AFailedSetUpIsFollowedByAnUpdateOnceTheDialogCloses) {
    ASSERT_NO_FATAL_FAILURE(DeclareDataPort({}, HostilePeer::Ending::Hold));
    modulesim::CModuleSim module(ModuleOn("127.66.0.1", 0, modulesim::Fault::DropInSection));
    std::string error;
    ASSERT_TRUE(module.Start(&error)) << error;
    EthernetModuleTimings() = ethernettest::FastTimings(static_cast<std::uint16_t>(module.SetupPort()));
    ASSERT_NO_FATAL_FAILURE(StartOnPage());
    const int searches = dataPeer->Connections();
    const int result = RunConfigDialog([&](Dlg& dialog) {
        dialog.ClickDlgItem(Dlg::IDC_SET_DEFAULTS);
        ASSERT_TRUE(PumpUntil([&] { return dialog.IsBusy(); }, kLongWaitMs));
        ASSERT_TRUE(PumpUntil([&] { return !dialog.IsBusy(); }, kLongWaitMs));
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_STATUS), Text(5819));
    });
    EXPECT_EQ(result, IDOK);
    // The module cut the connection it had taken: the box says so, and claims no failed connect.
    EXPECT_EQ(boxes.ShownTexts(), std::vector<std::string>{CUtilitiesETH::TextWithAddress(
                                      CUtilitiesETH::kTextConnectionCut, Frame().GetLanguageOffset(), "127.66.0.1")});
    ASSERT_TRUE(PumpUntil([&] { return dataPeer->Connections() > searches && !Searching() && UsbActive(); },
                          kLongWaitMs))
        << program.Describe();
    module.Stop();
}

// After a default set-up the module took, closing the dialog searches the ports again: every port
// keeps its name all the while (the rows are the ports' own, each under the name the port has for
// good), and the Ethernet interface port's row stays listed.
TEST_F(EthernetPeerE2E, AfterASetUpEveryPortKeepsItsNameAndItsRow) {
    modulesim::CModuleSim module(ModuleOn("127.66.0.1", 0, modulesim::Fault::None));
    std::string error;
    ASSERT_TRUE(module.Start(&error)) << error;
    EthernetModuleTimings() = ethernettest::FastTimings(static_cast<std::uint16_t>(module.SetupPort()));
    declaration = "tcp:" + module.DataTarget();
    ASSERT_TRUE(plat::AddMappedDevice(declaration, ""));
    ASSERT_NO_FATAL_FAILURE(StartOnPage());
    ASSERT_GE(RowOf(UsbName()), 0);
    ASSERT_GE(RowOf(EthernetName()), 0);

    // Each row's name, and whether the Ethernet interface port is listed, at every turn.
    std::vector<std::string> wrong;
    const auto look = [&] {
        const int rows = List().GetItemCount();
        bool ethernetListed = false;
        for (int r = 0; r < rows; ++r) {
            const std::string text = List().GetItemText(r, CDlgSensorConnection::COL_INTERFACE);
            const bool isUsb = text.find("[Marvex USB]") != std::string::npos;
            const bool isEthernet = CDlgSensorConnection::IsEthernetInterfaceRow(text);
            ethernetListed = ethernetListed || isEthernet;
            if ((isUsb && text.rfind(UsbName() + " ", 0) != 0) ||
                (isEthernet && text.rfind(EthernetName() + " ", 0) != 0))
                wrong.push_back(text);
        }
        if (rows > 0 && !ethernetListed)
            wrong.push_back("no Ethernet interface row among " + std::to_string(rows));
    };
    const int result = RunConfigDialog([&](Dlg& dialog) {
        dialog.ClickDlgItem(Dlg::IDC_SET_DEFAULTS);
        EXPECT_TRUE(PumpUntil(
            [&] {
                return dialog.GetDlgItemText(Dlg::IDC_STATUS) ==
                           "Default settings stored, module restarted." &&
                       !dialog.IsBusy();
            },
            kLongWaitMs))
            << dialog.GetDlgItemText(Dlg::IDC_STATUS);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(module.Reboots(), 1);
    EXPECT_TRUE(boxes.ShownTexts().empty()) << testing::PrintToString(boxes.ShownTexts());
    // The update that follows OK, watched turn by turn.
    ASSERT_TRUE(PumpUntil(
        [&] {
            look();
            return !Searching() && UsbActive();
        },
        kLongWaitMs))
        << program.Describe();
    look();
    EXPECT_TRUE(wrong.empty()) << testing::PrintToString(wrong);
    EXPECT_GE(RowOf(EthernetName()), 0);
    module.Stop();
}

}  // namespace
