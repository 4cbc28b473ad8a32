// The measurement settings pane against the simulated sensor through the real serial link: a rate,
// a low-pass filter and a scaling chosen in the pane reach the sensor's stored blocks exactly, and
// a write the sensor refuses leaves the pane showing what the sensor holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/DialogService.h"
#include "platform/StringTable.h"
#include "platform/gdi/PngFile.h"
#include "ports/PortManGui.h"
#include "sensorlink/LinkHost.h"
#include "sensorlink/LinkTimers.h"
#include "tests/measurement/MeasureAdjustTestFrame.h"
#include "tests/sensorlink/ChainExpect.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/sensorlink/LinkTestServices.h"
#include "tests/support/TestSupport.h"
#include "tools/sensor-sim/SensorSim.h"

namespace {

using linktest::Text;
using measuretest::ListTexts;
using testsupport::PumpUntil;

// Upper bound in milliseconds for every PumpUntil wait below: link start-up, a written block and
// its answer. A wait that runs out returns false, and the ASSERT around it stops the test.
constexpr int kLongWaitMs = 20000;
// Block numbers as the simulated sensor keys them in BlockAnswer and reports them in
// WrittenBlocks()[i].blockNumber: the operation block holds the low-pass filters and the baud
// code, and the software configuration block holds the rate, decimals and scaling.
constexpr std::uint8_t kOperationBlock = 0x02;
constexpr std::uint8_t kSoftwareConfigBlock = 0x03;

// The displays' part of the link's services: the link and the pane share the display records.
class CDisplayServices : public linktest::CLinkTestServices {
public:
    // Once a frame is attached, the link's display records are the frame's own records, so
    // whatever the link writes into them is what the pane reads. Without a frame, the base
    // services answer.
    ChannelDisplayRecord& ChannelDisplay(int channel) override {
        return frame ? frame->records.Record(channel) : linktest::CLinkTestServices::ChannelDisplay(channel);
    }
    // The base services handle the unit first; then, with a frame attached, the frame's records
    // apply the same sensor's scaling unit, so the pane's unit lists can show it.
    void ApplySoftwareScalingUnit(int sensor) override {
        linktest::CLinkTestServices::ApplySoftwareScalingUnit(sensor);
        if (frame) frame->records.ApplySoftwareScalingUnit(*frame, sensor);
    }
    // Not owned; it stays null until SetUp points it at the fixture's frame.
    measuretest::CSettingsTestFrame* frame = nullptr;
};

// One simulated sensor with the "multi" profile, a link brought up to the stopped-measurement
// state through its real port, and a pane created on that link and registered with it.
class MeasureAdjustPaneE2E : public testing::Test {
protected:
    void SetUp() override {
        port = sim.AddSensor(*sensorsim::MakeProfile("multi"));
        ASSERT_TRUE(sim.Start());
        services.frame = &frame;
        services.Attach(host);
        // The link must use the baud the simulated port itself runs at, and it is set before the
        // port manager is created and the port opened.
        In(host).m_nBaudrate = sim.Port(port).OwnBaud();
        In(host).m_nCountActivePorts = 1;
        host.COM_CreatePortMan(host.GetSafeHwnd());
        ASSERT_TRUE(In(host).m_pPort->Open(sim.Port(port).ComName(), nullptr, 256));
        host.COM_StartInit();
        // Start-up counts as done once the services have seen a SetViewBarTitles call; the next
        // two asserts check that the link stopped measuring and read the software configuration
        // block.
        ASSERT_TRUE(PumpUntil([&] { return services.CountOf("SetViewBarTitles") >= 1; }, kLongWaitMs));
        ASSERT_EQ(In(host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
        ASSERT_TRUE(In(host).m_aSensor[0].sStatorSoftwareConfig.bBlockRead);
        frame.baudrate = In(host).m_nBaudrate;
        // The frame takes its baud and records only after start-up, so they hold what the sensor
        // reported rather than defaults.
        frame.FillRecordsFromSensor();

        // The pane is created after the frame holds the sensor's records, so the lists it builds
        // reflect that sensor.
        pane = std::make_unique<CDlgMeasureAdjust>(frame);
        ASSERT_TRUE(pane->CreateDlg(nullptr, false, true));
        CLinkServices s = services.Services();
        s.pMeasureSettings = pane.get();
        // The pane becomes the link's measure settings only after it exists, so answers from the
        // link reach a live pane.
        host.COM_SetServices(s);
        // Language 1000 gives the texts the tests choose by, such as "100/sec".
        pane->UpdateLanguageTexts(1000);
    }
    // Decodes the block the simulated sensor would now answer with, using the link's own codec. A
    // nonzero decode result is reported as a failure, but the content is still returned.
    StatorSoftwareConfigContent StoredConfig() {
        StatorSoftwareConfigContent content;
        EXPECT_EQ(codec.TalSend_ReadBlockGetContentStatorSoftwareConfiguration(
                      Text(sim.Port(port).BlockAnswer(kSoftwareConfigBlock)), content),
                  0);
        return content;
    }
    StatorOperationContent StoredOperation() {
        StatorOperationContent content;
        EXPECT_EQ(codec.TalSend_ReadBlockGetContentStatorOperation(
                      Text(sim.Port(port).BlockAnswer(kOperationBlock)), content),
                  0);
        return content;
    }
    // Counting written blocks alone would return before the link has handled the answer. Also
    // waiting until the link has no pending config write means the link's copy is up to date when
    // this returns true.
    bool WriteAnswered(std::size_t writes) {
        return PumpUntil(
            [&] {
                return sim.Port(port).WrittenBlocks().size() >= writes && !host.COM_HasPendingConfigWrite();
            },
            kLongWaitMs);
    }
    // A text the list does not hold fails the test, but the fatal assert returns only from this
    // helper; the calling test keeps running and fails on its later checks.
    void Choose(UINT list, const std::string& text) {
        const auto texts = ListTexts(*pane, list);
        const auto it = std::find(texts.begin(), texts.end(), text);
        ASSERT_NE(it, texts.end()) << text;
        pane->ChooseItem(list, static_cast<int>(it - texts.begin()));
    }

    sensorsim::CSensorSim sim;
    int port = -1;
    CDisplayServices services;
    CLinkHost host;
    CTalvik_Send codec;
    // The frame is built on the host, so the host must be declared above it.
    measuretest::CSettingsTestFrame frame{host};
    // Declared last, so it is destroyed first, while the frame it was built on still exists.
    std::unique_ptr<CDlgMeasureAdjust> pane;
};

// "100/sec" chosen in the rate list: the software configuration block the sensor stores differs
// from the one it held in the rate alone, its sums are valid, and the link's copy is that frame.
TEST_F(MeasureAdjustPaneE2E, ARateReachesTheSensor) {
    // The configuration before the change; only the fields the choice may alter are then set on
    // it.
    StatorSoftwareConfigContent expected = StoredConfig();
    Choose(CDlgMeasureAdjust::IDC_RATE, "100/sec");
    ASSERT_TRUE(WriteAnswered(1));
    const auto written = sim.Port(port).WrittenBlocks();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].blockNumber, kSoftwareConfigBlock);
    EXPECT_TRUE(written[0].accepted);
    EXPECT_TRUE(written[0].sumsValid);
    EXPECT_EQ(Text(written[0].frame), In(host).m_strBlockStSoftwareConfig);
    StatorSoftwareConfigContent stored = StoredConfig();
    // "100/sec" is rate index 8, which the frame's rateIndex confirms below.
    expected.nRateIndex = 8;
    // The marker is not predicted, so it is copied across, and likewise the read result just
    // below. The comparison then covers every other field.
    expected.byConfigMarker = stored.byConfigMarker;
    stored.nReadResult = expected.nReadResult;
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(frame.rateIndex, 8);
    // 1 / 100 per second gives a period of 0.01 s.
    EXPECT_DOUBLE_EQ(pane->Settings().dMeasurePeriod, 0.01);
    // No dialog was shown, so the write produced no error message.
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownTexts().empty());
}

// Choosing the unit already shown writes nothing; three decimals for channel B reach the sensor's
// software configuration and leave the rest of it as it was.
TEST_F(MeasureAdjustPaneE2E, ChannelDecimalsReachTheSensor) {
    const UINT unit = CDlgMeasureAdjust::IDC_UNIT[0];
    // Reselecting the current item must not count as a change. Pumping for 100 ms gives the link
    // time to send, had it meant to.
    pane->ChooseItem(unit, pane->GetCurSel(unit));
    testsupport::PumpFor(100);
    EXPECT_TRUE(sim.Port(port).WrittenBlocks().empty());

    StatorSoftwareConfigContent expected = StoredConfig();
    // Three decimals must differ from the stored value, or no write would happen and WriteAnswered
    // would time out.
    ASSERT_NE(expected.byDecimalsB, 3);
    Choose(CDlgMeasureAdjust::IDC_DECIMALS[1], "3");
    ASSERT_TRUE(WriteAnswered(1));
    EXPECT_TRUE(sim.Port(port).WrittenBlocks()[0].accepted);
    StatorSoftwareConfigContent stored = StoredConfig();
    expected.byDecimalsB = 3;
    expected.byConfigMarker = stored.byConfigMarker;
    EXPECT_EQ(stored, expected);
    // Record 1 is channel B.
    EXPECT_EQ(frame.records.Record(1).nDecimals, 3);
    EXPECT_NE(std::find(frame.calls.begin(), frame.calls.end(), "UpdateDisplays(3)"), frame.calls.end());
}

// A low-pass filter of channel A: the operation block takes 300 Hz for channel A and keeps B.
TEST_F(MeasureAdjustPaneE2E, ALowPassFilterReachesTheSensor) {
    StatorOperationContent expected = StoredOperation();
    ASSERT_EQ(ListTexts(*pane, CDlgMeasureAdjust::IDC_LOWPASS[0]),
              (std::vector<std::string>{"30 Hz", "300 Hz", "1000 Hz", "3000 Hz"}));
    // Choosing a value the sensor does not already hold forces a write: with 300 Hz stored the
    // test takes 30 Hz, otherwise 300 Hz.
    Choose(CDlgMeasureAdjust::IDC_LOWPASS[0], expected.nLowPassA == 300 ? "30 Hz" : "300 Hz");
    const std::uint32_t chosen = expected.nLowPassA == 300 ? 30 : 300;
    // The first wait ends when the block reaches the simulated sensor. The second ends when the
    // link's copy of the operation block holds the new value, which happens only after the answer.
    ASSERT_TRUE(PumpUntil([&] { return !sim.Port(port).WrittenBlocks().empty(); }, kLongWaitMs));
    ASSERT_TRUE(
        PumpUntil([&] { return In(host).m_aSensor[0].sStatorOperation.nLowPassA == chosen; }, kLongWaitMs));
    const auto written = sim.Port(port).WrittenBlocks();
    EXPECT_EQ(written[0].blockNumber, kOperationBlock);
    EXPECT_TRUE(written[0].accepted);
    EXPECT_TRUE(written[0].sumsValid);
    const StatorOperationContent stored = StoredOperation();
    EXPECT_EQ(stored.nLowPassA, chosen);
    EXPECT_EQ(stored.nLowPassB, expected.nLowPassB);
    // Channel B's filter and the baud code live in the same block and must survive the write.
    EXPECT_EQ(stored.byBaudCode, expected.byBaudCode);
    EXPECT_EQ(pane->GetLowPassHz(0, 0), chosen);
}

// The scaling button of channel B opens the scaling dialog; "5 Nm equal 10 Kx" reaches the
// sensor as factor 2 and unit "Kx" of channel B, and the unit list then lists and selects "[Kx]".
TEST_F(MeasureAdjustPaneE2E, AScalingReachesTheSensor) {
    const StatorSoftwareConfigContent before = StoredConfig();
    // The button reads "Create" while channel B has no scaling and "Change" once it has one.
    EXPECT_EQ(pane->GetDlgItemText(CDlgMeasureAdjust::IDC_SCALING[1]), "Create");
    // Stands in for the user when the pane opens the scaling dialog: it selects the whole target
    // field, types 10, types the unit in two steps ("K", then "x"), presses OK and returns the
    // dialog's result. Against 5 Nm this gives the factor 10 / 5 = 2.
    frame.scaling = [](CDlgSoftwareConfig& dialog) {
        EXPECT_TRUE(dialog.CreateDlg(nullptr, false, true));
        dialog.TargetField().SetSel(0, -1);
        dialog.TargetField().ReplaceSel("10");
        dialog.UnitField().ReplaceSel("K");
        dialog.UnitField().ReplaceSel("x");
        dialog.ClickDlgItem(IDOK);
        return dialog.Result();
    };
    pane->ClickDlgItem(CDlgMeasureAdjust::IDC_SCALING[1]);
    ASSERT_TRUE(WriteAnswered(1));
    // The unit list is rebuilt only after the link has handled the sensor's answer, so the test
    // waits for "[Kx]" to appear as its last entry.
    ASSERT_TRUE(PumpUntil(
        [&] {
            const auto units = ListTexts(*pane, CDlgMeasureAdjust::IDC_UNIT[1]);
            return !units.empty() && units.back() == "[Kx]";
        },
        kLongWaitMs));
    EXPECT_EQ(
        pane->GetLBText(CDlgMeasureAdjust::IDC_UNIT[1], pane->GetCurSel(CDlgMeasureAdjust::IDC_UNIT[1])),
        "[Kx]");
    EXPECT_EQ(pane->GetDlgItemText(CDlgMeasureAdjust::IDC_SCALING[1]), "Change");
    const auto written = sim.Port(port).WrittenBlocks();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(written[0].accepted);
    EXPECT_EQ(Text(written[0].frame), In(host).m_strBlockStSoftwareConfig);
    const StatorSoftwareConfigContent stored = StoredConfig();
    EXPECT_NEAR(stored.dScaleFactorB, 2.0, 1e-9);
    EXPECT_EQ(stored.strUnitB, "Kx");
    EXPECT_TRUE(stored.bScalingOnB);
    // Channel A's scaling is in the same block and must stay as it was.
    EXPECT_EQ(stored.dScaleFactorA, before.dScaleFactorA);
    EXPECT_EQ(stored.strUnitA, before.strUnitA);
    EXPECT_NE(std::find(frame.calls.begin(), frame.calls.end(), "TakeReadingSoon"), frame.calls.end());
    // With TRQK_SCREENSHOT_DIR set, the pane with its sensor is saved there as a picture to look at.
    if (const char* dir = std::getenv("TRQK_SCREENSHOT_DIR")) {
        // The pane is shown and pumped for 50 ms so it is painted before it is grabbed.
        pane->ShowWindow(SW_SHOW);
        testsupport::PumpFor(50);
        EXPECT_TRUE(plat::SavePng(GrabWindowPicture(*pane), std::string(dir) + "/settings-sensor.png"));
    }
}

// The sensor refuses the new rate: the message shows, and the pane and the frame go back to the
// rate the sensor holds.
TEST_F(MeasureAdjustPaneE2E, ARefusedRateLeavesWhatTheSensorHolds) {
    // The stored block text, captured for a byte-for-byte comparison after the refusal.
    const std::string stored = Text(sim.Port(port).BlockAnswer(kSoftwareConfigBlock));
    const int heldRate = frame.rateIndex;
    const std::string heldText =
        pane->GetLBText(CDlgMeasureAdjust::IDC_RATE, pane->GetCurSel(CDlgMeasureAdjust::IDC_RATE));
    // The simulated sensor refuses the next single write.
    sim.Port(port).NakNextWrites(1, '?');
    Choose(CDlgMeasureAdjust::IDC_RATE, "10/sec");
    // The shown message is the sign that the link has handled the refusal.
    ASSERT_TRUE(PumpUntil([&] { return !testsupport::ScriptedDialogs().ShownTexts().empty(); }, kLongWaitMs));
    EXPECT_FALSE(sim.Port(port).WrittenBlocks().back().accepted);
    EXPECT_EQ(Text(sim.Port(port).BlockAnswer(kSoftwareConfigBlock)), stored);
    EXPECT_EQ(frame.rateIndex, heldRate);
    EXPECT_EQ(pane->GetLBText(CDlgMeasureAdjust::IDC_RATE, pane->GetCurSel(CDlgMeasureAdjust::IDC_RATE)),
              heldText);
    // The link's own copy of the configuration also keeps the rate the sensor holds.
    EXPECT_EQ(In(host).m_aSensor[0].sStatorSoftwareConfig.nRateIndex, static_cast<std::uint32_t>(heldRate));
}

// A trigger source on a channel that is not active is refused with its message, and nothing is
// sent to the sensor.
TEST_F(MeasureAdjustPaneE2E, ARefusedSourceSendsNothing) {
    // Channel B is made inactive while the start list is forced to offer entry 2. Entry 0 is
    // "Off/Measure Start" and entry 1 is channel A, so entry 2 is channel B.
    pane->Settings().sChannel[1].bActive = 0;
    pane->Settings().bTrggrStartOffered[2] = 1;
    pane->RefreshTrigger();
    // The scripted OK answers the message box, so choosing does not block.
    testsupport::ScriptedDialogs().Answer(IDOK);
    Choose(CDlgMeasureAdjust::IDC_START_SOURCE, "Channel B");
    const auto shown = testsupport::ScriptedDialogs().ShownTexts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "The channel you selected (channel B) is not active!");
    EXPECT_NE(pane->Settings().iTrggrStartSource, 2);
    // Gives the link 100 ms in which a write would have appeared.
    testsupport::PumpFor(100);
    EXPECT_TRUE(sim.Port(port).WrittenBlocks().empty());
}

// A multi-sensor interface of four simulated sensors, each on its own port, opened by the link in
// turn: a low-pass filter chosen in the row of sensor 3 reaches that sensor and no other.
class MeasureAdjustFourSensorsE2E : public testing::Test {
protected:
    static constexpr int kSensors = 4;

    void SetUp() override {
        // All four sensors sit on one interface at 230400 baud, each with its own port number kept
        // in order in ports.
        ports = sim.AddMultiSensorInterface(kSensors, {.baud = 230400});
        ASSERT_TRUE(sim.Start());
        services.frame = &frame;
        services.Attach(host);
        host.SetAddress(0x01, 0xFF);
        host.COM_EnableSequenceRecovery(true);
        // The port table holds one row per sensor plus a last row, whose column 6 reads "-".
        In(host).m_nPortCount = kSensors + 1;
        services.portList.rows.resize(kSensors + 1);
        services.portList.backgrounds.assign(kSensors + 1, LinkRgb{0, 200, 0});
        for (int n = 0; n < kSensors; ++n) {
            PORTENTRY& entry = In(host).m_aPortEntry[static_cast<std::size_t>(n)];
            const sensorsim::CSimPort& port = sim.Port(ports[static_cast<std::size_t>(n)]);
            entry.strName = port.ComName();
            entry.nBaudrate = 230400;
            // Each entry expects the record its simulated profile yields, with sensor indexes 1 to
            // 4.
            entry.sSensor = linktest::ExpectedRecord(port.Profile());
            entry.sSensor.sStatorHeader.bySensorIndex = static_cast<std::uint8_t>(n + 1);
            services.portList.rows[static_cast<std::size_t>(n)][6] =
                plat::LoadStringOrEmpty(static_cast<UINT>(5125 + services.languageOffset));
        }
        services.portList.rows[kSensors][6] = "-";
        // The counters start empty, with the last found entry set to sensor 4's index 3. The 50 ms
        // reactivation timer then works through the entries until the last found entry becomes -1,
        // after which all four ports must be active.
        In(host).m_nCountActivePorts = 0;
        In(host).m_nCurrentSensor = 0;
        In(host).m_nLastReactivatedEntry = -1;
        In(host).m_nLastFoundEntry = kSensors - 1;
        host.SetTimer(linktimer::FRAME_REACTIVATE_4XS, 50);
        ASSERT_TRUE(PumpUntil([&] { return In(host).m_nLastFoundEntry == -1; }, kLongWaitMs));
        ASSERT_EQ(In(host).m_nCountActivePorts, kSensors);

        frame.sensors = kSensors;
        frame.baudrate = 230400;
        // Display switch 1 means shown, so every sensor is ticked in the pane.
        for (int s = 0; s < kSensors; ++s) frame.records.Record(s).byDisplaySwitch = 1;
        for (int s = 0; s < kSensors; ++s) frame.SetDisplayBarEntry(s, 1);
        pane = std::make_unique<CDlgMeasureAdjust>(frame);
        ASSERT_TRUE(pane->CreateDlg(nullptr, false, true));
        CLinkServices s = services.Services();
        s.pMeasureSettings = pane.get();
        host.COM_SetServices(s);
        pane->UpdateLanguageTexts(1000);
    }

    sensorsim::CSensorSim sim;
    std::vector<int> ports;
    CDisplayServices services;
    CLinkHost host;
    measuretest::CSettingsTestFrame frame{host};
    std::unique_ptr<CDlgMeasureAdjust> pane;
};

// A rate reaches every sensor of the interface, one after the other.
TEST_F(MeasureAdjustFourSensorsE2E, ARateReachesEverySensor) {
    // The sensors keep a software configuration (the reactivation reads no blocks of its own).
    for (auto& sensor : In(host).m_aSensor) sensor.sStatorSoftwareConfig.bBlockRead = true;
    const auto rates = ListTexts(*pane, CDlgMeasureAdjust::IDC_RATE);
    // With four sensors the rate list ends at "20/sec", which is rate index 12.
    ASSERT_EQ(rates.back(), "20/sec");
    pane->ChooseItem(CDlgMeasureAdjust::IDC_RATE, static_cast<int>(rates.size()) - 1);
    EXPECT_EQ(frame.rateIndex, 12);
    // The sensors are written one after the other, so the test waits port by port. Each must
    // receive exactly one software configuration block holding index 12.
    for (int n = 0; n < kSensors; ++n) {
        SCOPED_TRACE(n);
        const int port = ports[static_cast<std::size_t>(n)];
        ASSERT_TRUE(PumpUntil([&] { return !sim.Port(port).WrittenBlocks().empty(); }, kLongWaitMs));
        const auto written = sim.Port(port).WrittenBlocks();
        EXPECT_EQ(written.size(), 1u);
        EXPECT_EQ(written[0].blockNumber, kSoftwareConfigBlock);
        EXPECT_TRUE(written[0].accepted);
        StatorSoftwareConfigContent stored;
        ASSERT_EQ(CTalvik_Send().TalSend_ReadBlockGetContentStatorSoftwareConfiguration(
                      Text(sim.Port(port).BlockAnswer(kSoftwareConfigBlock)), stored),
                  0);
        EXPECT_EQ(stored.nRateIndex, 12u);
    }
    // The link's copies are checked only once no config write is pending, that is, after every
    // answer has been handled.
    ASSERT_TRUE(PumpUntil([&] { return !host.COM_HasPendingConfigWrite(); }, kLongWaitMs));
    for (int n = 0; n < kSensors; ++n)
        EXPECT_EQ(In(host).m_aSensor[static_cast<std::size_t>(n)].sStatorSoftwareConfig.nRateIndex, 12u) << n;
}

TEST_F(MeasureAdjustFourSensorsE2E, ALowPassFilterReachesItsSensorOnly) {
    const UINT list = CDlgMeasureAdjust::IDC_LOWPASS[2];
    const auto texts = ListTexts(*pane, list);
    ASSERT_EQ(texts, (std::vector<std::string>{"30 Hz", "300 Hz", "1000 Hz", "3000 Hz"}));
    // Picks an item other than the current one: from "1000 Hz" (item 2) it goes to "300 Hz" (item
    // 1), otherwise to "1000 Hz". hz holds the matching value.
    const int chosen = pane->GetCurSel(list) == 2 ? 1 : 2;
    const std::uint32_t hz = chosen == 2 ? 1000 : 300;
    pane->ChooseItem(list, chosen);
    // Low-pass list 2 is the row of sensor 3, whose port is ports[2].
    const int port = ports[2];
    ASSERT_TRUE(PumpUntil([&] { return !sim.Port(port).WrittenBlocks().empty(); }, kLongWaitMs));
    ASSERT_TRUE(
        PumpUntil([&] { return In(host).m_aSensor[2].sStatorOperation.nLowPassA == hz; }, kLongWaitMs));
    const auto written = sim.Port(port).WrittenBlocks();
    EXPECT_EQ(written[0].blockNumber, kOperationBlock);
    EXPECT_TRUE(written[0].accepted);
    StatorOperationContent stored;
    ASSERT_EQ(CTalvik_Send().TalSend_ReadBlockGetContentStatorOperation(
                  Text(sim.Port(port).BlockAnswer(kOperationBlock)), stored),
              0);
    EXPECT_EQ(stored.nLowPassA, hz);
    // Sensors 1, 2 and 4 received no block at all.
    for (int other : {0, 1, 3})
        EXPECT_TRUE(sim.Port(ports[static_cast<std::size_t>(other)]).WrittenBlocks().empty()) << other;
}

}  // namespace
