// The sensor adjustment pane of the running program against a simulated sensor on a test bench,
// through the real serial code: a whole user adjustment after which the sensor streams by the new
// calibration, cancels at every step that leave the sensor's blocks as they were, the deletion of
// the user adjustment, the measurement uncertainty changed and deleted, and the refusal with the
// four sensors of an interface.
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/FrameIds.h"
#include "app/FrameNavigation.h"
#include "app/MenuCommands.h"
#include "measurement/DlgMeasureDiagram.h"
#include "program/ProgramCalibration.h"
#include "program/ProgramRun.h"
#include "program/ProgramSensorInfo.h"
#include "sensorlink/SensorLog.h"
#include "setup/DlgCalibInaccuracyDefine.h"
#include "setup/DlgCalibInaccuracyRangeFailure.h"
#include "setup/DlgCalibInaccuracyWarning.h"
#include "setup/DlgCalibMsgDeleteCalib.h"
#include "setup/DlgCalibMsgDoCalib.h"
#include "setup/DlgCalibMsgGetValueEnd.h"
#include "setup/DlgCalibMsgGetValueZero.h"
#include "setup/DlgCalibMsgWrongScaleValue.h"
#include "setup/DlgSensorCalibration.h"
#include "setup/DlgSensorInformationAmx.h"
#include "tests/program/ProgramFixture.h"

namespace {

using programtest::kLongWaitMs;
using testsupport::PumpFor;
using testsupport::PumpUntil;
using P = CDlgSensorCalibration;

// The user adjustment block (0x42) and the factory block (0x41) as the sensor stores them.
constexpr int kFactoryBlock = 5;
constexpr int kUserBlock = 6;

class AdjustmentE2E : public programtest::ProgramE2E {
protected:
    void TearDown() override { plat::SetModalDialogHook({}); }

    // The sensor on the bench, the program connected and the adjustment pane shown through the menu.
    void StartOnBench() {
        sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
        sim.Port(0).LoadToFullScale(false);
        Start();
        ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs)) << program.Describe();
        ShowPane();
        ASSERT_TRUE(
            PumpUntil([&] { return Pane().IsDlgItemEnabled(P::IDC_RUN_USER_ADJUSTMENT); }, kLongWaitMs));
    }
    void ShowPane() {
        ASSERT_TRUE(PumpUntil([&] {
            Frame().SendMessage(WM_COMMAND, menucmd::ID_MODE_SENSOR_ADJUSTMENT, 0);
            return Frame().GetPaneId() == P::PANE_ID;
        }));
        ASSERT_TRUE(PumpUntil([&] { return Pane().IsWindowVisible(); }));
    }
    CDlgSensorCalibration& Pane() { return *program.composition.Calibration()->Pane(); }
    auto StoredBlock(int index) { return sim.Port(0).Profile().blocks[static_cast<std::size_t>(index)]; }
    // The link rests and the sensor is back with the buttons on.
    bool Idle() { return Connected() && Pane().IsDlgItemEnabled(P::IDC_RUN_USER_ADJUSTMENT); }

    // Each modal dialog is handed to the script; a step the script does not know is a fault.
    void Script(std::function<void(CDialog&)> step) {
        plat::SetModalDialogHook([this, step](CDialog& dialog) {
            PumpFor(0);
            shown.push_back(dialog.GetWindowText());
            step(dialog);
        });
    }
    static bool Ends(CDialog& dialog, int ms = kLongWaitMs) {
        return PumpUntil([&] { return !dialog.IsWindowVisible(); }, ms);
    }
    double DisplayedA() {
        Frame().Link().COM_SingleShotAll(false, -1);
        PumpUntil([&] { return !Field(0, CAFormChannelX::kValue).empty(); }, kLongWaitMs);
        std::string text = Field(0, CAFormChannelX::kValue);
        for (char& c : text)
            if (c == ',') c = '.';
        return std::atof(text.c_str());
    }

    std::vector<std::string> shown;
};

// The whole adjustment: the warning, the zero point and the control reading of the unloaded sensor,
// the adjust value, entered as 40 N·m while the bench loads the full 50 N·m, and its read-in, once
// cancelled (which takes the run back to the entry and writes nothing) and once completed. The
// sensor then holds the new user calibration and its values follow it: the load reads 40 N·m. The
// information page shows the new adjustment's date, and the service log, switched on, holds the
// sensor's connect after the write with the block written.
TEST_F(AdjustmentE2E, AWholeAdjustmentWritesTheNewCalibrationAndTheValuesFollowIt) {
    StartOnBench();
    Frame().SendMessage(WM_COMMAND, frameid::ID_TOGGLE_SENSOR_LOG);
    ASSERT_TRUE(Frame().IsSensorLogOn());
    testsupport::ScriptedDialogs().Clear();
    sim.Port(0).LoadToFullScale(true);
    EXPECT_NEAR(DisplayedA(), 50.0, 0.3) << "before, under the full load";
    sim.Port(0).LoadToFullScale(false);
    const auto userBefore = StoredBlock(kUserBlock);
    const auto factoryBefore = StoredBlock(kFactoryBlock);
    bool readInCancelled = false;
    bool blocksKeptAfterCancel = false;
    Script([&](CDialog& dialog) {
        if (dynamic_cast<CDlgCalibMsgDoCalib*>(&dialog)) return dialog.ClickDlgItem(IDOK);
        if (auto* zero = dynamic_cast<CDlgCalibMsgGetValueZero*>(&dialog)) {
            // Channel B measures speed: it has no built-in control signal.
            zero->CheckDlgButton(CDlgCalibMsgGetValueZero::IDC_NO_CONTROL_B, BST_CHECKED);
            zero->ClickDlgItem(IDOK);
            EXPECT_FALSE(zero->IsDlgItemEnabled(IDCANCEL)) << "the read-in runs";
            EXPECT_TRUE(Ends(*zero)) << "closed by the link once both readings are in";
            return;
        }
        auto* adjust = dynamic_cast<CDlgCalibMsgGetValueEnd*>(&dialog);
        ASSERT_NE(adjust, nullptr) << dialog.GetWindowText();
        if (!adjust->IsReadingIn()) {
            EXPECT_EQ(adjust->UpperRangeField(0).GetWindowText(), "50.0");
            EXPECT_EQ(adjust->DigitsField(0).GetWindowText(), "20000") << "the user block's count";
            adjust->AdjustField(0).SetWindowText("40");
            sim.Port(0).LoadToFullScale(true);
            adjust->ClickDlgItem(IDOK);
            return;
        }
        if (!readInCancelled) {
            readInCancelled = true;
            ASSERT_TRUE(PumpUntil([&] { return Pane().GetProgress().count > 610; }, kLongWaitMs));
            adjust->ClickDlgItem(IDCANCEL);
            EXPECT_FALSE(adjust->IsWindowVisible());
            PumpFor(300);
            blocksKeptAfterCancel = Frame().Link().COM_GetZMCOMConfgFlow() == ZM_STOP_MEASURE &&
                                    StoredBlock(kUserBlock) == userBefore &&
                                    sim.Port(0).WrittenBlocks().empty();
            return;
        }
        EXPECT_TRUE(Ends(*adjust)) << "closed when the sensor is back with its new calibration";
    });
    Pane().ClickDlgItem(P::IDC_RUN_USER_ADJUSTMENT);
    plat::SetModalDialogHook({});
    EXPECT_TRUE(readInCancelled);
    EXPECT_TRUE(blocksKeptAfterCancel) << "a cancelled read-in stops and writes nothing";
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty())
        << testsupport::ScriptedDialogs().ShownBoxes().front().text;

    ASSERT_TRUE(PumpUntil([&] { return Idle(); }, kLongWaitMs)) << program.Describe();
    ASSERT_EQ(sim.Port(0).WrittenBlocks().size(), 1u);
    EXPECT_EQ(StoredBlock(kFactoryBlock), factoryBefore);
    EXPECT_NE(StoredBlock(kUserBlock), userBefore);
    const RotorCalibContent& user = Frame().Link().Sensor(0).sRotorUserCalib;
    EXPECT_EQ(Frame().Link().Sensor(0).byCalibState, 3);
    EXPECT_NEAR(static_cast<double>(user.nGainA), 32768.0, 200.0) << "20000 counts for 20000 digits";
    EXPECT_NEAR(user.nOffsetA, 0, 40);
    EXPECT_EQ(user.nNominalCountA, 25000u) << "20000 digits at 40 of 50 N·m";
    EXPECT_NEAR(DisplayedA(), 40.0, 0.3) << "the same load, by the new calibration";
    EXPECT_TRUE(Pane().IsDlgItemEnabled(P::IDC_DELETE_USER_ADJUSTMENT));

    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm today{};
    localtime_r(&now, &today);
    const BlockCalendar& date = Frame().Link().Sensor(0).sRotorUserCalib.tmDate;
    EXPECT_EQ(date.nYear, today.tm_year + 1900);
    EXPECT_EQ(date.nMonth, today.tm_mon + 1);
    CDlgSensorInformationAmx& page = *program.composition.SensorInfo()->Page();
    ASSERT_TRUE(PumpUntil([&] {
        Frame().SendMessage(WM_COMMAND, menucmd::ID_MODE_SENSOR_INFORMATION, 0);
        return Frame().GetPaneId() == CDlgSensorInformationAmx::PANE_ID && page.IsWindowVisible();
    }));
    const std::string shownDate = page.GetDlgItemText(CDlgSensorInformationAmx::IDC_USER_DATE);
    EXPECT_NE(shownDate.find(std::to_string(today.tm_year + 1900)), std::string::npos) << shownDate;
    EXPECT_EQ(shownDate.find("2023"), std::string::npos) << "the date the sensor held before";

    std::ifstream file(CSensorLog::FilePath(Frame().Link().Sensor(0).sStatorHeader.nSerialNumber));
    std::stringstream log;
    log << file.rdbuf();
    const std::string text = log.str();
    const std::size_t entry = text.find("\"Sensor Verbunden\"");
    ASSERT_NE(entry, std::string::npos) << "the connect after the write is logged:\n" << text;
    std::istringstream lines(text.substr(entry));
    int written = 0;
    for (std::string line; std::getline(lines, line);)
        written += line.rfind("WRITE CHECK", 0) == 0 && line.find("leer") == std::string::npos;
    EXPECT_EQ(written, 1) << "the user calibration block written:\n" << text;
}

// A cancel at every step before the read-in of the adjust value, and an adjust value out of its
// window: each ends the run, and the sensor's blocks stay byte for byte as they were.
TEST_F(AdjustmentE2E, ACancelAtEveryStepLeavesTheSensorAsItWas) {
    StartOnBench();
    const sensorsim::SensorProfile before = sim.Port(0).Profile();
    struct Run {
        const char* name;
        std::function<void(CDialog&)> step;
    };
    auto confirm = [](CDialog& d) { d.ClickDlgItem(IDOK); };
    const Run runs[] = {
        {"No to the warning", [](CDialog& d) { d.ClickDlgItem(IDCANCEL); }},
        {"Cancel before the zero point",
         [&](CDialog& d) {
             if (dynamic_cast<CDlgCalibMsgDoCalib*>(&d)) return confirm(d);
             d.ClickDlgItem(IDCANCEL);
         }},
        {"Cancel during the zero point's read-in",
         [&](CDialog& d) {
             if (dynamic_cast<CDlgCalibMsgDoCalib*>(&d)) return confirm(d);
             d.ClickDlgItem(IDOK);
             ASSERT_TRUE(PumpUntil([&] { return Pane().GetProgress().count > 20; }, kLongWaitMs));
             // The button is off during the read-in; the close box or Escape still cancel.
             d.SendMessage(WM_COMMAND, IDCANCEL, 0);
         }},
        {"Cancel at the adjust value",
         [&](CDialog& d) {
             if (dynamic_cast<CDlgCalibMsgGetValueEnd*>(&d)) return d.ClickDlgItem(IDCANCEL);
             d.ClickDlgItem(IDOK);
             if (dynamic_cast<CDlgCalibMsgGetValueZero*>(&d)) {
                 EXPECT_TRUE(Ends(d));
             }
         }},
        {"An adjust value of a quarter of the range",
         [&](CDialog& d) {
             if (auto* adjust = dynamic_cast<CDlgCalibMsgGetValueEnd*>(&d)) {
                 adjust->AdjustField(0).SetWindowText("12.5");
                 return d.ClickDlgItem(IDOK);
             }
             if (dynamic_cast<CDlgCalibMsgWrongScaleValue*>(&d)) {
                 EXPECT_NE(d.GetDlgItemText(1228).find("8.0"), std::string::npos) << d.GetDlgItemText(1228);
             }
             d.ClickDlgItem(IDOK);
             if (dynamic_cast<CDlgCalibMsgGetValueZero*>(&d)) {
                 EXPECT_TRUE(Ends(d));
             }
         }},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        shown.clear();
        Script(run.step);
        Pane().ClickDlgItem(P::IDC_RUN_USER_ADJUSTMENT);
        ASSERT_TRUE(PumpUntil([&] { return Idle(); }, kLongWaitMs)) << program.Describe();
        EXPECT_TRUE(Frame().Link().COM_IsControlOn()) << "the control flags are set again";
        EXPECT_TRUE(sim.Port(0).WrittenBlocks().empty());
        EXPECT_FALSE(sim.Port(0).ControlOn()) << "the control signal is off again";
    }
    EXPECT_EQ(sim.Port(0).Profile().blocks, before.blocks);
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty())
        << testsupport::ScriptedDialogs().ShownBoxes().front().text;
}

// Deleting the user adjustment: No keeps it; Yes lets the sensor fall back to its factory
// calibration, after which the button is off.
TEST_F(AdjustmentE2E, DeletingTheUserAdjustment) {
    StartOnBench();
    ASSERT_TRUE(Pane().IsDlgItemEnabled(P::IDC_DELETE_USER_ADJUSTMENT));
    Script([](CDialog& d) { d.ClickDlgItem(IDCANCEL); });
    Pane().ClickDlgItem(P::IDC_DELETE_USER_ADJUSTMENT);
    PumpFor(200);
    EXPECT_TRUE(sim.Port(0).WrittenBlocks().empty());
    Script([](CDialog& d) {
        EXPECT_NE(dynamic_cast<CDlgCalibMsgDeleteCalib*>(&d), nullptr);
        d.ClickDlgItem(IDOK);
    });
    Pane().ClickDlgItem(P::IDC_DELETE_USER_ADJUSTMENT);
    ASSERT_TRUE(PumpUntil([&] { return !sim.Port(0).WrittenBlocks().empty() && Idle(); }, kLongWaitMs));
    EXPECT_EQ(Frame().Link().Sensor(0).byCalibState, 2) << "the factory calibration";
    EXPECT_EQ(sim.Port(0).ActiveProfile().CalibrationState(), 2);
    EXPECT_FALSE(Pane().IsDlgItemEnabled(P::IDC_DELETE_USER_ADJUSTMENT));
    EXPECT_EQ(shown.size(), 2u);
}

// The uncertainty of channel B changed (after a value out of range), read back by the program and
// shown by the measuring pane; then deleted, which writes 0.0 although the check ran with 0.666.
TEST_F(AdjustmentE2E, TheUncertaintyIsChangedAndDeletedAndReadBack) {
    StartOnBench();
    using D = CDlgCalibInaccuracyDefine;
    std::vector<std::string> texts;
    std::string rangeRule;
    int defines = 0;
    Script([&](CDialog& d) {
        if (auto* define = dynamic_cast<D*>(&d)) {
            texts.push_back(define->ValueField(0).GetWindowText() + "|" +
                            define->ValueField(1).GetWindowText());
            define->ClickDlgItem(D::IDC_CHOOSE_B);
            define->ValueField(1).SetWindowText(++defines == 1 ? "5" : "0,5");
            return define->ClickDlgItem(D::IDC_CHANGE_B);
        }
        if (dynamic_cast<CDlgCalibInaccuracyRangeFailure*>(&d)) rangeRule = d.GetDlgItemText(1252);
        d.ClickDlgItem(IDOK);
    });
    Pane().ClickDlgItem(P::IDC_DEFINE_INACCURACY);
    ASSERT_TRUE(PumpUntil([&] { return !sim.Port(0).WrittenBlocks().empty() && Idle(); }, kLongWaitMs));
    EXPECT_EQ(defines, 2);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "0.04|0.000") << "the user block's 400 (0.04 %) for A, none for B";
    EXPECT_NE(rangeRule.find("[ 5 % ] > [ uncertainty of measurement ] > [ 0 % ]"), std::string::npos)
        << rangeRule;
    bool valid = false;
    EXPECT_DOUBLE_EQ(Frame().Link().COM_GetCalibValue(0, &valid, nullptr, nullptr, 0), 0.5);
    EXPECT_TRUE(valid);
    const CDlgMeasureDiagram& measuring = *program.composition.Run()->Pane();
    EXPECT_TRUE(PumpUntil(
        [&] {
            return measuring.GetDlgItemText(CDlgMeasureDiagram::IDC_UNCERTAINTY)
                       .find("( A / B ): 0.04 % / 0.5 %") != std::string::npos;
        },
        kLongWaitMs))
        << measuring.GetDlgItemText(CDlgMeasureDiagram::IDC_UNCERTAINTY);

    // Delete B: the channel chosen last is chosen again.
    sim.Port(0).ClearLogs();
    Script([&](CDialog& d) {
        if (auto* define = dynamic_cast<D*>(&d)) {
            EXPECT_TRUE(define->IsDlgButtonChecked(D::IDC_CHOOSE_B));
            return define->ClickDlgItem(D::IDC_DELETE_B);
        }
        EXPECT_NE(dynamic_cast<CDlgCalibInaccuracyWarning*>(&d), nullptr);
        d.ClickDlgItem(IDOK);
    });
    Pane().ClickDlgItem(P::IDC_DEFINE_INACCURACY);
    ASSERT_TRUE(PumpUntil([&] { return !sim.Port(0).WrittenBlocks().empty() && Idle(); }, kLongWaitMs));
    valid = true;
    EXPECT_DOUBLE_EQ(Frame().Link().COM_GetCalibValue(0, &valid, nullptr, nullptr, 0), 0.0);
    EXPECT_FALSE(valid);
    EXPECT_DOUBLE_EQ(Frame().Link().COM_GetCalibValue(0, &valid, nullptr, nullptr, 1), 0.04) << "A stays";
    EXPECT_TRUE(PumpUntil(
        [&] {
            return measuring.GetDlgItemText(CDlgMeasureDiagram::IDC_UNCERTAINTY).find("( A ): 0.04 %") !=
                   std::string::npos;
        },
        kLongWaitMs))
        << measuring.GetDlgItemText(CDlgMeasureDiagram::IDC_UNCERTAINTY);
}

// With the four sensors of an interface in use, each button says why it cannot go on and sends
// the user to the connection page, which separates the sensors as the message says: its search
// leaves each on its own port and connects one alone, on which the adjustment then works. The
// user's Update connects the interface as a whole again. No step dialog opens for a refusal and
// nothing is written.
TEST(AdjustmentMultiSensorE2E, FourSensorsAreRefusedAndSeparated) {
    sensorsim::CSensorSim sim;
    const std::vector<int> ports = sim.AddMultiSensorInterface(4);
    ASSERT_TRUE(sim.Start());
    programtest::ProgramRun program;
    ASSERT_TRUE(program.Start());
    CMainFrame& frame = program.Frame();
    const auto connected = [&](int sensors) {
        return !frame.IsBusy() && frame.Link().CountActivePorts() == sensors &&
               frame.Link().COM_GetZMCOMConfgFlow() == ZM_STOP_MEASURE &&
               !frame.IsTimerArmed(linktimer::FRAME_REACTIVATE_4XS) &&
               !frame.IsTimerArmed(linktimer::FRAME_END_PORT_SEARCH);
    };
    const auto showPane = [&](UINT command, int pane) {
        ASSERT_TRUE(PumpUntil(
            [&] {
                frame.SendMessage(WM_COMMAND, command, 0);
                return frame.GetPaneId() == pane;
            },
            kLongWaitMs))
            << program.Describe();
        // A user's click comes well after the switch to the pane.
        ASSERT_TRUE(PumpUntil([&] { return frame.IsModeSwitchAllowed(); }));
    };
    ASSERT_TRUE(PumpUntil([&] { return connected(4); }, kLongWaitMs)) << program.Describe();
    CNavigationTree& tree = frame.Navigation().Tree();
    constexpr int kConnectionItem = 7, kAdjustmentItem = 11;
    const auto markedInTree = [&] { return tree.Control().GetSelectedItem(); };
    int dialogs = 0;
    plat::SetModalDialogHook([&](CDialog&) { ++dialogs; });
    auto& boxes = testsupport::ScriptedDialogs();
    CDlgSensorCalibration& pane = *program.composition.Calibration()->Pane();
    for (const auto& [button, text] :
         {std::pair{P::IDC_RUN_USER_ADJUSTMENT, 5393}, std::pair{P::IDC_DELETE_USER_ADJUSTMENT, 5394},
          std::pair{P::IDC_DEFINE_INACCURACY, 5394}}) {
        SCOPED_TRACE(button);
        if (!connected(4)) {
            // The interface whole again: the user's Update on the connection page.
            showPane(menucmd::ID_MODE_SENSOR_CONNECTION, 133);
            program.ConnectionPage().SendMessage(WM_COMMAND,
                                                 MAKEWPARAM(CDlgSensorConnection::IDC_UPDATE, BN_CLICKED), 0);
            ASSERT_TRUE(PumpUntil([&] { return connected(4); }, kLongWaitMs)) << program.Describe();
            EXPECT_EQ(In(frame).m_iSeparateSensors, 0);
        }
        showPane(menucmd::ID_MODE_SENSOR_ADJUSTMENT, P::PANE_ID);
        EXPECT_EQ(markedInTree(), tree.Item(kAdjustmentItem));
        boxes.Clear();
        pane.SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        ASSERT_EQ(boxes.ShownBoxes().size(), 1u);
        EXPECT_EQ(boxes.ShownBoxes()[0].text, plat::LoadStringOrEmpty(static_cast<UINT>(text + 1000)));
        EXPECT_EQ(frame.GetPaneId(), 133) << "the connection page";
        EXPECT_EQ(markedInTree(), tree.Item(kConnectionItem)) << "the navigation tree follows the page shown";
        EXPECT_EQ(In(frame).m_iSeparateSensors, 2);
        // Separated: one sensor of the interface is connected alone; the rows are no group.
        ASSERT_TRUE(PumpUntil([&] { return connected(1); }, kLongWaitMs)) << program.Describe();
        EXPECT_EQ(program.ActiveRows(), 1) << program.Describe();
    }
    EXPECT_EQ(dialogs, 0);
    for (int port : ports) EXPECT_TRUE(sim.Port(port).WrittenBlocks().empty()) << port;

    // The adjustment works on the sensor connected alone: its dialog opens, with no refusal.
    showPane(menucmd::ID_MODE_SENSOR_ADJUSTMENT, P::PANE_ID);
    boxes.Clear();
    pane.SendMessage(WM_COMMAND, MAKEWPARAM(P::IDC_DEFINE_INACCURACY, BN_CLICKED), 0);
    EXPECT_TRUE(boxes.ShownBoxes().empty()) << boxes.ShownBoxes().front().text;
    EXPECT_EQ(dialogs, 1);
    plat::SetModalDialogHook({});
}

}  // namespace
