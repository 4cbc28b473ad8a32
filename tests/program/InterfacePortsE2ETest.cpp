// A four-port multi-sensor interface whose ports are not named in the interface's own order, as
// ports come to be named once they were plugged in another order or several interfaces were seen,
// and whose ports are pulled out and plugged in again (each then comes back under a new name). Every
// time the whole interface is measured: its master leads, each sensor has the display channel of
// its position on the interface, and the ".csv" of a run holds one column per sensor, each with what
// its own sensor sent.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QWidget>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/DialogWnd.h"
#include "sensorlink/LinkTimers.h"
#include "tests/program/InterfaceFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using interfacetest::kPointsPerRun;
using interfacetest::kSensors;
using programtest::kLongWaitMs;
using testsupport::PumpUntil;

using InterfacePortsE2E = interfacetest::InterfaceE2E<>;

// --- Names out of the interface's order -------------------------------------------------------

class InterfacePortNames : public InterfacePortsE2E, public testing::WithParamInterface<std::vector<int>> {};

// The ports, master first, come up under these names.
TEST_P(InterfacePortNames, TheWholeInterfaceIsMeasuredWhateverItsPortsAreCalled) {
    ASSERT_NO_FATAL_FAILURE(StartInterface(GetParam()));
    ASSERT_NO_FATAL_FAILURE(WaitForTheWholeInterface());
    ASSERT_NO_FATAL_FAILURE(RunSaveAndReadBack("names.csv"));
    EXPECT_TRUE(dialogs.ShownBoxes().empty()) << Describe();
    // Connected anew by the user: the same.
    program().composition.Setup()->UpdatePorts();
    ASSERT_TRUE(PumpUntil([&] { return !InterfaceWhole(); }, kLongWaitMs)) << Describe();
    ASSERT_NO_FATAL_FAILURE(WaitForTheWholeInterface());
    ASSERT_NO_FATAL_FAILURE(RunSaveAndReadBack("after update.csv"));
    EXPECT_TRUE(dialogs.ShownBoxes().empty()) << Describe();
}

INSTANTIATE_TEST_SUITE_P(Orders, InterfacePortNames,
                         testing::Values(std::vector<int>{14, 15, 16, 12},      // the master's sorts second
                                         std::vector<int>{599, 598, 597, 596},  // the master's last
                                         std::vector<int>{3, 1, 4, 2}, std::vector<int>{2, 10, 1, 3},
                                         std::vector<int>{1, 2, 3, 4}));

// --- A port pulled out and plugged in again ----------------------------------------------------

struct Pulled {
    int port;  // the port's index on the interface: 0 the master
    bool duringRun;
};

void PrintTo(const Pulled& p, std::ostream* out) {
    *out << "port " << p.port + 1 << (p.duringRun ? " during a run" : " while idle");
}

class InterfacePortReplug : public InterfacePortsE2E, public testing::WithParamInterface<Pulled> {};

// A port of the interface (the master's among them) is pulled out, during a run or while none is on,
// and plugged in again: a run's loss is said once, and the interface comes back whole, the port
// under a new name, which the names of the others no longer follow. So it stays after a new start.
TEST_P(InterfacePortReplug, ThePortComesBackAndTheInterfaceIsMeasuredWhole) {
    const auto pulled = static_cast<std::size_t>(GetParam().port);
    const bool duringRun = GetParam().duringRun;
    ASSERT_NO_FATAL_FAILURE(StartInterface({}));
    ASSERT_NO_FATAL_FAILURE(WaitForTheWholeInterface());
    if (duringRun)
        ASSERT_NO_FATAL_FAILURE(StartRunUntilEverySensorRecorded());
    else
        ASSERT_NO_FATAL_FAILURE(ShowMeasuringPaneReady());
    const std::string before = sim.Port(ports[pulled]).ComName();
    sim.Port(ports[pulled]).Unplug();
    ASSERT_TRUE(
        PumpUntil([&] { return !InterfaceWhole() && !MeasuringPane().Run().run.bRunning; }, kLongWaitMs))
        << Describe();
    testsupport::PumpFor(3000);  // whatever else was to be said has had its time
    // A run's loss is said once: the connection is gone. Without a run the status line says it, as
    // for a sensor of its own.
    const std::vector<std::string> said =
        duringRun ? std::vector<std::string>{Text(5950)} : std::vector<std::string>{};
    EXPECT_EQ(dialogs.ShownTexts(), said);

    ASSERT_TRUE(sim.Port(ports[pulled]).Replug());
    ASSERT_NE(sim.Port(ports[pulled]).ComName(), before);
    ASSERT_NO_FATAL_FAILURE(WaitForTheWholeInterface());
    EXPECT_EQ(dialogs.ShownTexts(), said) << Describe();
    ASSERT_NO_FATAL_FAILURE(RunSaveAndReadBack("after the plug-in.csv"));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(WaitForTheWholeInterface());
    ASSERT_NO_FATAL_FAILURE(RunSaveAndReadBack("after a new start.csv"));
    EXPECT_EQ(dialogs.ShownTexts(), said) << Describe();
}

INSTANTIATE_TEST_SUITE_P(EachPort, InterfacePortReplug,
                         testing::Values(Pulled{0, true}, Pulled{1, true}, Pulled{2, true}, Pulled{3, true},
                                         Pulled{0, false}, Pulled{2, false}));

// --- A port plugged in again whose sensor fails -----------------------------------------------

constexpr int kTextNotAvailable = 5129;
constexpr int kTextAvailable = 5126;
constexpr int kTextNotSupported = 5133;

// What is wrong with the sensor behind the port plugged in again.
enum class PlugInFault {
    Silent,         // it does not answer at all
    Late,           // every answer comes, but long after the program has stopped waiting for it
    OldFirmware,    // it answers, as a sensor of a revision the program does not support
    CountMismatch,  // it answers, but names another number of sensors than its interface's master
};

struct FailedPlugInCase {
    int port;  // the port's index on the interface: 1 to 3, a slave
    PlugInFault fault;
    int rowText;  // what the connection page's port list says of the port
    bool box;     // whether a box says it (one at most), naming the port
};

void PrintTo(const FailedPlugInCase& c, std::ostream* out) {
    static constexpr const char* kFaults[] = {"silent", "late", "old firmware", "count mismatch"};
    *out << "port " << c.port + 1 << ", " << kFaults[static_cast<int>(c.fault)];
}

class FailedPlugIn : public InterfacePortsE2E, public testing::WithParamInterface<FailedPlugInCase> {
protected:
    void SetUp() override {
        InterfacePortsE2E::SetUp();
        // A dialog of the program's own is a box too: counted, and closed as by its close box.
        plat::SetModalDialogHook(
            [this](CDialog& dialog) { m_modalDialogs.push_back(dialog.GetWindowText()); });
    }
    void TearDown() override {
        plat::SetModalDialogHook({});
        InterfacePortsE2E::TearDown();
    }
    // Every window besides the main window that the program has shown, whatever its title: its
    // message boxes, its modal dialogs, and any other window on show now.
    std::vector<std::string> Boxes() {
        std::vector<std::string> boxes = dialogs.ShownTexts();
        for (const std::string& title : m_modalDialogs) boxes.push_back("dialog \"" + title + "\"");
        const QWidget* main = Frame().GetWidget();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != main && top->isVisible() && !qobject_cast<QMenu*>(top))
                boxes.push_back("window \"" + top->windowTitle().toStdString() + "\"");
        return boxes;
    }
    // The interface's sensors but the one at this position connected in their order, all in use,
    // and the link at rest.
    bool TheOthersAtRest(int missing) {
        if (!LinkAtRest(kSensors - 1)) return false;
        for (int slot = 0; slot < kSensors - 1; ++slot) {
            const CPortManGui* port = In(Frame()).m_pPortOfSensor[static_cast<std::size_t>(slot)];
            const int sensor = slot < missing ? slot : slot + 1;
            if (!port || port->GetPortState() != PMS_OPEN ||
                port->GetStatusText().rfind(Port(sensor).ComName(), 0) != 0)
                return false;
        }
        return program().ActiveRows() == kSensors - 1;
    }
    // The state the connection page's port list gives the port of this name, or "none" without a row.
    std::string RowState(const std::string& comName) {
        CDlgSensorConnection& page = program().ConnectionPage();
        for (int r = 0; r < page.List().GetItemCount(); ++r)
            if (page.List().GetItemText(r, 0).rfind(comName + " ", 0) == 0)
                return page.List().GetItemText(r, 6);
        return "none";
    }

    std::vector<std::string> m_modalDialogs;
};

// A slave's port is pulled out while no run is on, and plugged in again; the sensor behind it does
// not answer, answers too late, or answers wrong. The port list says what the port holds; a box
// says it once at the most, and names the port; the other three sensors go on: the next run records
// them, a column of each in its file, each holding what its own sensor sent.
TEST_P(FailedPlugIn, SaidOnceAtMostAndTheOtherSensorsAreMeasured) {
    const FailedPlugInCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartInterface());
    ASSERT_NO_FATAL_FAILURE(WaitForTheWholeInterface());
    ASSERT_NO_FATAL_FAILURE(ShowMeasuringPaneReady());
    sensorsim::CSimPort& pulled = Port(c.port);
    pulled.Unplug();
    ASSERT_TRUE(PumpUntil([&] { return TheOthersAtRest(c.port); }, kLongWaitMs)) << Describe();
    testsupport::PumpFor(2000);  // whatever else was to be said has had its time
    ASSERT_TRUE(Boxes().empty()) << testing::PrintToString(Boxes());

    ASSERT_TRUE(pulled.Replug());
    // Before the program's thread can look at the port.
    switch (c.fault) {
        case PlugInFault::Silent:
            pulled.Vanish();
            break;
        case PlugInFault::Late:
            pulled.SetAnswerDelay(5000);
            break;
        case PlugInFault::OldFirmware:
            pulled.EditProfile([](sensorsim::SensorProfile& p) { p.statorRev = 5; });
            break;
        case PlugInFault::CountMismatch:
            pulled.EditProfile([&](sensorsim::SensorProfile& p) {
                p.SetMultiSensorPosition(static_cast<std::uint8_t>(c.port + 1), kSensors - 1);
            });
            break;
    }
    ASSERT_TRUE(PumpUntil([&] { return !pulled.ReceivedFrames().empty(); }, kLongWaitMs)) << Describe();
    ASSERT_TRUE(PumpUntil([&] { return RowState(pulled.ComName()) == Text(c.rowText); }, kLongWaitMs))
        << RowState(pulled.ComName()) << "; " << Describe();
    ASSERT_TRUE(PumpUntil([&] { return TheOthersAtRest(c.port); }, kLongWaitMs)) << Describe();
    testsupport::PumpFor(3000);  // whatever else was to be said has had its time
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), c.box ? 1u : 0u) << testing::PrintToString(boxes);
    if (c.box) {
        EXPECT_NE(boxes.front().find(pulled.ComName() + " "), std::string::npos) << boxes.front();
    }
    EXPECT_EQ(RowState(pulled.ComName()), Text(c.rowText));

    // The next run: the three sensors left.
    std::vector<int> left = ports;
    left.erase(left.begin() + c.port);
    ASSERT_NO_FATAL_FAILURE(ShowMeasuringPane());
    ASSERT_TRUE(PumpUntil(
        [&] { return MeasuringPane().IsDlgItemEnabled(Pane::IDC_START) && TheOthersAtRest(c.port); },
        kLongWaitMs))
        << Describe();
    for (int port : left) sim.Port(port).ClearLogs();
    MeasuringPane().ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (int curve = 0; curve < kSensors - 1; ++curve)
                if (RecordedPoints(curve) < kPointsPerRun) return false;
            return true;
        },
        kLongWaitMs))
        << Describe();
    ASSERT_NO_FATAL_FAILURE(StopRun());
    ASSERT_NO_FATAL_FAILURE(programtest::ExpectTheRunSaved(
        Frame(), Run(), dialogs, "the others.csv", RecordedPoints(0), programtest::SentReadingsA(sim, left)));
    EXPECT_EQ(Boxes(), boxes);
}

INSTANTIATE_TEST_SUITE_P(
    EachFault, FailedPlugIn,
    testing::Values(FailedPlugInCase{1, PlugInFault::Silent, kTextNotAvailable, false},
                    FailedPlugInCase{3, PlugInFault::Late, kTextNotAvailable, false},
                    FailedPlugInCase{1, PlugInFault::OldFirmware, kTextNotSupported, false},
                    FailedPlugInCase{2, PlugInFault::CountMismatch, kTextAvailable, true}));

}  // namespace
