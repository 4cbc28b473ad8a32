// The detection of multi-sensor devices after a search: a single sensor, a four-sensor interface,
// and more candidates than the detector holds.
#include <gtest/gtest.h>

#include "platform/DialogService.h"
#include "sensorlink/ComPort.h"
#include "setup/DlgDiagnostic.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/setup/SetupTestFrame.h"
#include "tests/support/TestSupport.h"

namespace {

// Tests that DetectMultiportDevices groups ports that share a serial number into multiport groups.
// Each test fills the port table of a CComPort through Port, runs detection on a CDlgDiagnostic
// pane, and checks the pane's group queries, the frame's call log and any scripted dialog boxes.
// Members are built in declaration order, so link exists before frame takes it, and frame exists
// before pane takes it.
class MultiportDetection : public testing::Test {
protected:
    void SetUp() override {
        // Every entry starts unnamed, so only the entries a test sets through Port carry a name.
        for (PORTENTRY& entry : In(link).m_aPortEntry) entry.strName.clear();
    }
    // Port table entry i as the search leaves it, listed in the system's port list.
    void Port(int i, int state, std::uint32_t serial = 0, int index = 0, int count = 0) {
        PORTENTRY& entry = In(link).m_aPortEntry[static_cast<std::size_t>(i)];
        // For example, i = 1 gives "COM2   Port", the exact name the second test later passes to
        // IsPortGrouped.
        entry.strName = "COM" + std::to_string(i + 1) + "   Port";
        entry.nState = state;
        entry.sSensor.sStatorHeader.nSerialNumber = serial;
        entry.sSensor.sStatorHeader.bySensorIndex = static_cast<std::uint8_t>(index);
        entry.sSensor.sStatorHeader.bySensorCount = static_cast<std::uint8_t>(count);
        // The name also goes into the pane's system port list.
        pane.SystemPortList().AddString(entry.strName);
    }
    bool Logged(const std::string& entry) const {
        // Checks for presence anywhere in the log, whatever the order.
        return std::find(frame.log.begin(), frame.log.end(), entry) != frame.log.end();
    }

    CComPort link;
    CSetupTestFrame frame{link};
    CDlgDiagnostic pane{frame};
};

TEST_F(MultiportDetection, ASingleSensorIsConnectedAlone) {
    // A no-answer port is not counted, so the detector ends with one port and no group.
    Port(0, PORT_STATE_NO_ANSWER);
    Port(1, PORT_STATE_AVAILABLE, 4711, 0, 0);
    pane.DetectMultiportDevices();
    EXPECT_FALSE(pane.HasMultiportGroups());
    EXPECT_EQ(pane.MultiportGroupCount(), 0);
    EXPECT_EQ(pane.Detector().GetPortCount(), 1);
    EXPECT_FALSE(pane.IsPortGrouped(1));
    EXPECT_EQ(frame.log, (std::vector<std::string>{"end wait", "unlock panes", "set 14 20"}));
}

TEST_F(MultiportDetection, AFourSensorInterfaceIsOneGroup) {
    Port(0, PORT_STATE_NOT_SUPPORTED);
    // All four share one serial number, with indices 1 to 4 and count 4. The active first port is
    // grouped just like the available ones.
    for (int i = 1; i <= 4; ++i) Port(i, i == 1 ? PORT_STATE_ACTIVE : PORT_STATE_AVAILABLE, 777001, i, 4);
    // A different serial number with count 0 stays outside the group.
    Port(5, PORT_STATE_AVAILABLE, 5555, 0, 0);
    pane.DetectMultiportDevices();
    EXPECT_TRUE(pane.HasMultiportGroups());
    EXPECT_EQ(pane.MultiportGroupCount(), 1);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_TRUE(pane.IsPortGrouped(i)) << i;
        EXPECT_TRUE(pane.IsPortGrouped("COM" + std::to_string(i + 1) + "   Port")) << i;
    }
    EXPECT_FALSE(pane.IsPortGrouped(5)) << "a single sensor beside the group";
    EXPECT_FALSE(pane.IsPortGrouped("COM99   Elsewhere"));
    EXPECT_FALSE(pane.IsPortGrouped("no port"));
    std::vector<std::string> groups;
    pane.GetMultiportGroups(groups);
    ASSERT_EQ(groups.size(), 1u);
    // The one group string holds one character per member, with values 2 to 5.
    EXPECT_EQ(groups[0], std::string({2, 3, 4, 5}));
    EXPECT_TRUE(Logged("set 14 20"));
}

TEST_F(MultiportDetection, MoreCandidatesThanTheDetectorHoldsAreReported) {
    // Seventeen candidates is one more than the 16 named in the expected message. Their indices
    // cycle through 1 to 4.
    for (int i = 0; i < 17; ++i) Port(i, PORT_STATE_AVAILABLE, 777001, i % 4 + 1, 4);
    // Clearing the dialogs first means only boxes from this detection are counted.
    testsupport::ScriptedDialogs().Clear();
    pane.DetectMultiportDevices();
    const auto& boxes = testsupport::ScriptedDialogs().ShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "The Number of connected und compatible with this Application Sensor is greater as 16\n"
              "The recognition of multiport devices can not be realized");
    // Only the icon bits of the box type are compared.
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_FALSE(pane.HasMultiportGroups());
    EXPECT_EQ(pane.Detector().GetPortCount(), 0);
    EXPECT_TRUE(frame.log.empty()) << "no connection timer";

    // Without candidates nothing happens at all.
    for (PORTENTRY& entry : In(link).m_aPortEntry) entry.nState = PORT_STATE_NO_ANSWER;
    // With zero candidates, the second call adds nothing to the log.
    pane.DetectMultiportDevices();
    EXPECT_TRUE(frame.log.empty());
}

}  // namespace
