// The measurement settings pane in the whole program against a simulated sensor on a
// pseudo-terminal: the program composes it into the view and registers it with the frame and the
// link; shown from the frame after the start-up search, a rate chosen in it reaches the sensor.
#include <cstdlib>
#include <string>

#include "measurement/DlgMeasureAdjust.h"
#include "platform/gdi/PngFile.h"
#include "program/ProgramSettingsPane.h"
#include "sensorlink/Talvik_Send.h"
#include "tests/program/ProgramFixture.h"

namespace {

using programtest::kLongWaitMs;
using programtest::ProgramE2E;
using testsupport::PumpUntil;

// The measurement settings pane of the running program: registered with the frame and the link,
// shown from the frame, and a rate chosen in it reaches the sensor.
TEST_F(ProgramE2E, TheSettingsPaneWritesTheRateToTheSensor) {
    sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs));
    CDlgMeasureAdjust* pane = program.composition.SettingsPane()->Pane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(Frame().Link().COM_GetServices().pMeasureSettings, pane);

    Frame().ShowPane(135);
    ASSERT_TRUE(
        PumpUntil([&] { return pane->IsWindowVisible() && pane->GetCount(CDlgMeasureAdjust::IDC_RATE) > 0; },
                  kLongWaitMs));
    EXPECT_EQ(pane->GetDlgItemText(CDlgMeasureAdjust::IDC_CHECK[0]), "Channel A");
    int index = -1;
    for (int i = 0; i < pane->GetCount(CDlgMeasureAdjust::IDC_RATE); ++i)
        if (pane->GetLBText(CDlgMeasureAdjust::IDC_RATE, i) == "100/sec") index = i;
    ASSERT_GE(index, 0);
    pane->ChooseItem(CDlgMeasureAdjust::IDC_RATE, index);
    EXPECT_EQ(Frame().GetMeasureRateIndex(), 8);
    ASSERT_TRUE(PumpUntil(
        [&] { return !sim.Port(0).WrittenBlocks().empty() && !Frame().Link().COM_HasPendingConfigWrite(); },
        kLongWaitMs));
    const auto written = sim.Port(0).WrittenBlocks();
    EXPECT_TRUE(written.back().accepted);
    StatorSoftwareConfigContent stored;
    std::string answer;
    for (auto byte : sim.Port(0).BlockAnswer(0x03)) answer.push_back(static_cast<char>(byte));
    ASSERT_EQ(CTalvik_Send().TalSend_ReadBlockGetContentStatorSoftwareConfiguration(answer, stored), 0);
    EXPECT_EQ(stored.nRateIndex, 8u);
    // With TRQK_SCREENSHOT_DIR set, the pane as the view shows it is saved there to look at.
    if (const char* dir = std::getenv("TRQK_SCREENSHOT_DIR")) {
        testsupport::PumpFor(200);
        EXPECT_TRUE(plat::SavePng(GrabWindowPicture(*pane), std::string(dir) + "/settings-in-program.png"));
    }
    program.Exit();
}

}  // namespace
