// A scaling made in the channel's scaling dialog reaches the simulated sensor's software
// configuration block through the real serial link; a refused write leaves the sensor record with
// what the sensor holds.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "measurement/SoftwareScalingWrite.h"
#include "platform/DialogService.h"
#include "ports/PortManGui.h"
#include "sensorlink/LinkHost.h"
#include "setup/DlgSoftwareConfig.h"
#include "setup/SoftwareConfigFrame.h"
#include "tests/sensorlink/ChainExpect.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/sensorlink/LinkTestServices.h"
#include "tests/support/TestSupport.h"
#include "tools/sensor-sim/SensorSim.h"

namespace {

using linktest::CLinkTestServices;
using linktest::Text;
using testsupport::PumpUntil;

// Upper bound in milliseconds for each wait on the link and the simulated sensor.
constexpr int kLongWaitMs = 20000;

// The frame of a single sensor whose shown unit is a thousand times its own.
class Frame : public ISoftwareConfigFrame {
public:
    int GetLanguageOffset() const override { return 1000; }
    int ActiveSensorCount() const override { return 1; }
    int SensorPosition(int) const override { return 0; }
    std::string MeasurandLabel(int) const override { return "Torque"; }
    ShownRange UpperRangeValue(int) override { return {"5", "kNm", 0.001}; }
    int FullScaleCount(int) const override { return 20000; }
    double ValuePerCount(int) const override { return 0.25; }
    // 0 makes the dialog treat the channel as not yet scaled.
    double SoftwareUnitFactor(int) const override { return 0.0; }
    // Nothing is read or run here; the tests write the result through WriteSoftwareScaling
    // themselves.
    void RequestReadingForScaling(int) override {}
    void SetMeasureRunning(bool) override {}
    // The decimals are ignored, and std::to_string prints six of them.
    std::string FormatDecimals(double value, int) const override { return std::to_string(value); }
};

class SoftwareScalingE2E : public testing::Test {
protected:
    void SetUp() override {
        // The sensor must be added before Start, since the simulator creates its ports then.
        port = sim.AddSensor(*sensorsim::MakeProfile("pair"));
        ASSERT_TRUE(sim.Start());
        services.Attach(host);
        // The link is set to the sensor's own baud rate before the port manager is created and the
        // port is opened.
        In(host).m_nBaudrate = sim.Port(port).OwnBaud();
        host.COM_CreatePortMan(host.GetSafeHwnd());
        ASSERT_TRUE(In(host).m_pPort->Open(sim.Port(port).ComName(), nullptr, 256));
        host.COM_StartInit();
        // Init runs until the view bar titles are set. The two checks after it require the init to
        // have stopped measuring and read the software configuration block, which both tests
        // compare against.
        ASSERT_TRUE(PumpUntil([&] { return services.CountOf("SetViewBarTitles") >= 1; }, kLongWaitMs));
        ASSERT_EQ(In(host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
        ASSERT_TRUE(In(host).m_aSensor[0].sStatorSoftwareConfig.bBlockRead);
    }
    // The user scales channel B: 5 kNm equal 10 Kx.
    CDlgSoftwareConfig& Scale() {
        dialog.m_iChannel = 1;
        EXPECT_TRUE(dialog.CreateDlg(nullptr, false, true));
        // Selecting everything first makes "10" replace the target the dialog opened with.
        dialog.TargetField().SetSel(0, -1);
        dialog.TargetField().ReplaceSel("10");
        // Two single-character insertions, as keystrokes, put "Kx" into the unit field.
        dialog.UnitField().ReplaceSel("K");
        dialog.UnitField().ReplaceSel("x");
        dialog.ClickDlgItem(IDOK);
        EXPECT_EQ(dialog.Result(), IDOK);
        return dialog;
    }
    // Decodes the block answer the simulated sensor currently holds; a nonzero codec result fails
    // the test.
    StatorSoftwareConfigContent StoredConfig() {
        StatorSoftwareConfigContent content;
        EXPECT_EQ(codec.TalSend_ReadBlockGetContentStatorSoftwareConfiguration(
                      Text(sim.Port(port).BlockAnswer(0x03)), content),
                  0);
        return content;
    }

    sensorsim::CSensorSim sim;
    int port = -1;
    CLinkTestServices services;
    CLinkHost host;
    CTalvik_Send codec;
    Frame frame;
    CDlgSoftwareConfig dialog{frame};
};

TEST_F(SoftwareScalingE2E, TheNewScalingReachesTheSensor) {
    const StatorSoftwareConfigContent before = StoredConfig();
    Scale();
    ASSERT_TRUE(WriteSoftwareScaling(host, 0, true, dialog.m_dFactor, dialog.m_strUnit));
    // Waits for the refresh of channel 1's texts, which comes once the write has been answered.
    ASSERT_TRUE(PumpUntil([&] { return services.Called("RefreshChannelTexts(1)"); }, kLongWaitMs));
    const auto written = sim.Port(port).WrittenBlocks();
    // Exactly one block was written; it must be accepted, carry valid sums and equal the frame the
    // link kept in m_strBlockStSoftwareConfig.
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(written.back().accepted);
    EXPECT_TRUE(written.back().sumsValid);
    EXPECT_EQ(Text(written.back().frame), In(host).m_strBlockStSoftwareConfig);

    const StatorSoftwareConfigContent stored = StoredConfig();
    // 10 / 5 × 0.001 = 0.002, now both in the sensor and in the host's record.
    EXPECT_NEAR(stored.dScaleFactorB, 0.002, 1e-9);
    EXPECT_EQ(stored.strUnitB, "Kx");
    EXPECT_TRUE(stored.bScalingOnB);
    // Channel A's scaling is left as it was.
    EXPECT_EQ(stored.dScaleFactorA, before.dScaleFactorA);
    EXPECT_EQ(stored.strUnitA, before.strUnitA);
    EXPECT_EQ(stored.bScalingOnA, before.bScalingOnA);
    EXPECT_NEAR(In(host).m_aSensor[0].sStatorSoftwareConfig.dScaleFactorB, 0.002, 1e-9);
    EXPECT_EQ(In(host).m_aSensor[0].sStatorSoftwareConfig.strUnitB, "Kx");
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownTexts().empty());
}

TEST_F(SoftwareScalingE2E, ARefusedWriteLeavesWhatTheSensorHolds) {
    const StatorSoftwareConfigContent record = In(host).m_aSensor[0].sStatorSoftwareConfig;
    const std::string stored = Text(sim.Port(port).BlockAnswer(0x03));
    Scale();
    // The sensor answers the next write with '?'; the test then waits for the box the refusal
    // brings up.
    sim.Port(port).NakNextWrites(1, '?');
    ASSERT_TRUE(WriteSoftwareScaling(host, 0, true, dialog.m_dFactor, dialog.m_strUnit));
    ASSERT_TRUE(PumpUntil([&] { return !testsupport::ScriptedDialogs().ShownTexts().empty(); }, kLongWaitMs));
    EXPECT_FALSE(sim.Port(port).WrittenBlocks().back().accepted);
    // Both the host record and the sensor's stored block equal the copies taken before the write,
    // and the link is back in its stopped-measurement state.
    EXPECT_EQ(In(host).m_aSensor[0].sStatorSoftwareConfig, record);
    EXPECT_EQ(Text(sim.Port(port).BlockAnswer(0x03)), stored);
    EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
}

}  // namespace
