// The whole program with a sensor behind a simulated Ethernet interface module: the port declared
// for the module's data port is found by the start-up search like any serial port, a run is
// recorded through it, and the connection page's Config button opens the module's dialog, whose
// search finds the module and whose default set-up makes it reboot; the program finds the sensor
// again afterwards.
#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <functional>

#include "controls/list/EditListMessages.h"
#include "displays/AFormDiagram.h"
#include "ethernet/ConfigEthernetInterfaceDlg.h"
#include "ethernet/EthernetModule.h"
#include "measurement/DlgMeasureDiagram.h"
#include "platform/DeviceMap.h"
#include "platform/MessageLoop.h"
#include "program/ProgramRun.h"
#include "tests/ethernet/EthernetTestSupport.h"
#include "tests/program/ProgramFixture.h"

namespace {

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
        PumpUntil([&] { return run.Recorder().m_bRecordAvailable && !Frame().IsBusy(); }, kLongWaitMs));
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
        shownWhileAway = pump([&] {
            return dialog.GetDlgItemText(Dlg::IDC_STATUS).rfind("Waiting for reboot", 0) == 0 &&
                   module->Rebooting() && dialog.IsBusy();
        });
        module->SetFault(modulesim::Fault::None);
        EXPECT_TRUE(pump([&] { return dialog.SetupStarted() && !dialog.IsBusy() && !module->Rebooting(); }));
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

}  // namespace
