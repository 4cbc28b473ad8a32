// The start-up search as the user sees it, against simulated devices on pseudo-terminals through the
// real port enumeration and port manager: showing the dialog starts the search, its progress runs
// to the end, the dialog goes and the port list shows the sensor as active; with no sensor the
// dialog offers "Search again", which searches anew.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <memory>

#include "platform/StringTable.h"
#include "ports/PortManGui.h"
#include "sensorlink/LinkHost.h"
#include "setup/DlgDiagnostic.h"
#include "setup/DlgSensorConnection.h"
#include "setup/DlgStartUp.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/sensorlink/LinkTestServices.h"
#include "tests/setup/SetupLinkRig.h"
#include "tests/support/TestSupport.h"
#include "tools/sensor-sim/SensorSim.h"

namespace {

using testsupport::PumpUntil;

// The bound each PumpUntil in these tests is given, so a search that never ends fails its
// assertion instead of holding up the run.
constexpr int kSearchWaitMs = 60000;

// The dialog, recording the highest bar position it showed.
class CWatchedStartUp : public CDlgStartUp {
public:
    using CDlgStartUp::CDlgStartUp;
    // After the base has moved the bar, records its position, so a test can see that the bar
    // reached its end even after the dialog has hidden it.
    void StepProgress(int mode) override {
        CDlgStartUp::StepProgress(mode);
        highest = std::max(highest, ProgressBar().GetPos());
    }
    // Counts each port the search begins; NoSensorOffersSearchAgain compares this count before and
    // after its click to see a new search start.
    void BeginPort(int port) override {
        CDlgStartUp::BeginPort(port);
        highest = std::max(highest, ProgressBar().GetPos());
        ++ports;
    }
    int highest = 0;
    int ports = 0;
};

// The simulator, host, dialog, page, services, diagnosis and frame the tests use come from
// CSetupLinkRig; each test adds its simulated devices before calling Start.
class StartUpSearchE2E : public testing::Test, protected CSetupLinkRig<CWatchedStartUp> {
protected:
    void Start() { StartRig({.pageRect = CRect(0, 0, 900, 400)}); }
};

TEST_F(StartUpSearchE2E, TheSensorIsFoundAndListedAsActive) {
    const int port = sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    dialog->Show(true);
    // The page's view bar titles being set is taken as the sign that the search ended with a
    // sensor; on timeout the message shows the host's connection flow state.
    ASSERT_TRUE(PumpUntil([&] { return services.Called("SetViewBarTitles"); }, kSearchWaitMs))
        << "state " << In(*host).m_iZMCOMConfgFlow;
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_FALSE(dialog->IsBarShown());
    EXPECT_GE(dialog->ports, 1);
    // 100 is the bar's end position, so this proves the progress ran to the end and did not stop
    // part way.
    EXPECT_EQ(dialog->highest, 100) << "the bar reached its end";
    const int row = RowOf(port);
    ASSERT_GE(row, 0);
    // Column 6 of the port list holds the port's state and column 2 its baud rate, 115200 being
    // shown as "115,2k".
    EXPECT_EQ(page->List().GetItemText(row, 6), "active");
    EXPECT_EQ(page->FindActiveRow(), row);
    EXPECT_EQ(page->List().GetItemText(row, 2), "115,2k");
    EXPECT_FALSE(services.Called("ShowNoSensorFound"));
}

TEST_F(StartUpSearchE2E, AMultiSensorInterfaceIsDetectedAsOneGroup) {
    const std::vector<int> ports = sim.AddMultiSensorInterface(2);
    Start();
    dialog->Show(true);
    // Waits until the detector holds two ports, one for each port of the two-port interface.
    ASSERT_TRUE(PumpUntil([&] { return diagnosis->Detector().GetPortCount() == 2; }, kSearchWaitMs))
        << "state " << In(*host).m_iZMCOMConfgFlow;
    EXPECT_TRUE(diagnosis->HasMultiportGroups());
    EXPECT_EQ(diagnosis->MultiportGroupCount(), 1);
    // Each port of the interface must be grouped under its COM name followed by " x".
    for (int port : ports) EXPECT_TRUE(diagnosis->IsPortGrouped(sim.Port(port).ComName() + " x")) << port;
    EXPECT_NE(std::find(frame->log.begin(), frame->log.end(), "set 14 20"), frame->log.end());
    EXPECT_FALSE(dialog->IsWindowVisible());
}

TEST_F(StartUpSearchE2E, NoSensorOffersSearchAgain) {
    // A silent device answers nothing, so the search finds no sensor and the dialog stays open.
    const int silent = sim.AddDevice({.kind = sensorsim::PortKind::Silent});
    Start();
    dialog->Show(true);
    ASSERT_TRUE(PumpUntil([&] { return dialog->SearchAgainButton().IsWindowVisible(); }, kSearchWaitMs));
    EXPECT_TRUE(dialog->InfoButton().IsWindowVisible());
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_GE(RowOf(silent), 0) << "the port is listed";

    // Ports begun so far; a higher count after the click shows that a new search started.
    const int before = dialog->ports;
    // Clicks the Qt widget behind the button wrapper, the way a user's click arrives.
    static_cast<QAbstractButton*>(dialog->SearchAgainButton().GetWidget())->click();
    ASSERT_TRUE(PumpUntil([&] { return dialog->ports > before; }, kSearchWaitMs)) << "searched anew";
    EXPECT_FALSE(dialog->InfoButton().IsWindowVisible());
    // Right after the new search starts, the info button is hidden again and the message line
    // shows the search text.
    EXPECT_EQ(dialog->MessageLine().GetWindowText(), "Searching for supported sensor...");
    // The second search ends with no sensor as well and offers "Search again" once more.
    ASSERT_TRUE(PumpUntil([&] { return dialog->SearchAgainButton().IsWindowVisible(); }, kSearchWaitMs));
}

}  // namespace
