// The documentation pane in the whole program against a simulated sensor: what the user sets there
// (headline, comment, separators, automatic storage with its folder and prefix) is what the next
// run's ".csv" file says, and what the program shows again after a restart. The pane is not left
// while its storage targets cannot be used.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/FrameNavigation.h"
#include "app/MenuCommands.h"
#include "app/NavigationTree.h"
#include "app/StatusTexts.h"
#include "displays/AFormDiagram.h"
#include "measurement/DlgDocumentation.h"
#include "measurement/DlgMeasureDiagram.h"
#include "platform/DialogService.h"
#include "platform/StringTable.h"
#include "platform/ui/DialogItemState.h"
#include "program/ProgramCalibration.h"
#include "program/ProgramDocumentationPane.h"
#include "program/ProgramRun.h"
#include "setup/DlgSensorCalibration.h"
#include "tests/program/ProgramFixture.h"
#include "tests/support/FileText.h"

namespace {

namespace fs = std::filesystem;
using programtest::kLongWaitMs;
using testsupport::PumpUntil;
using D = CDlgDocumentation;
using Pane = CDlgMeasureDiagram;

using testsupport::ReadFile;

class DocumentationE2E : public programtest::ProgramE2E {
protected:
    void TearDown() override { plat::SetModalDialogHook({}); }
    static D& DocPane(programtest::ProgramRun& run) { return *run.composition.DocumentationPane()->Pane(); }
    static bool ShowPane(programtest::ProgramRun& run, int paneId) {
        // A pane switch is refused for a moment after the last one.
        return PumpUntil([&] {
            run.Frame().ShowPane(static_cast<UINT>(paneId));
            return run.Frame().GetCurrentPaneId() == paneId;
        });
    }
    static int Find(D& pane, UINT list, const std::string& text) {
        for (int i = 0; i < pane.GetCount(list); ++i)
            if (pane.GetLBText(list, i) == text) return i;
        return -1;
    }
    static void Choose(D& pane, UINT list, const std::string& text) {
        const int i = Find(pane, list, text);
        ASSERT_GE(i, 0) << "list " << list << " offers no " << text;
        pane.ChooseItem(list, i);
    }
};

// The notice of automatic storage, left with "Continue", leaves its place on the screen to the
// adjustment's next step dialog; left with Escape, it leaves nothing.
TEST_F(DocumentationE2E, TheStorageNoticeLeavesItsPlaceToTheAdjustmentSteps) {
    sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs)) << program.Describe();
    ASSERT_TRUE(ShowPane(program, D::PANE_ID));
    D& doc = DocPane(program);
    ASSERT_TRUE(PumpUntil([&] { return doc.IsWindowVisible() && doc.GetCount(D::IDC_VALUES_MODE) > 0; }));
    const CRect& stepPlace = program.composition.Calibration()->Pane()->m_rcStepDialog;
    struct Case {
        UINT list;
        CPoint moveBy;
        bool goOn;
    };
    CRect kept = stepPlace;
    for (const Case& c :
         {Case{D::IDC_VALUES_MODE, {37, 23}, true}, Case{D::IDC_IONIO_MODE, {90, 60}, false}}) {
        SCOPED_TRACE(c.list);
        int notices = 0;
        plat::SetModalDialogHook([&](CDialog& dialog) {
            ++notices;
            CRect place;
            dialog.GetWindowRect(&place);
            dialog.MoveWindow(place.left + c.moveBy.x, place.top + c.moveBy.y, place.Width(), place.Height());
            if (!c.goOn) return;
            dialog.GetWindowRect(&kept);
            dialog.ClickDlgItem(IDOK);
        });
        doc.ChooseItem(c.list, 1);
        ASSERT_EQ(notices, 1);
        EXPECT_FALSE(kept.IsRectEmpty());
        EXPECT_EQ(stepPlace, kept);
    }
    program.Exit();
}

TEST_F(DocumentationE2E, WhatThePaneSetsIsInTheFileAndKeptAfterARestart) {
    sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs)) << program.Describe();
    ASSERT_TRUE(PumpUntil([&] { return !Frame().Link().COM_HasPendingConfigWrite(); }, kLongWaitMs));
    const fs::path folder = testsupport::TestHome() / "Messwerte Prüfstand";

    // The user on the documentation pane, as the navigation reaches it.
    ASSERT_TRUE(ShowPane(program, D::PANE_ID));
    D& doc = DocPane(program);
    ASSERT_TRUE(PumpUntil([&] { return doc.IsWindowVisible() && doc.GetCount(D::IDC_COLUMN) > 0; }));
    int notices = 0;
    plat::SetModalDialogHook([&](CDialog& dialog) {
        ++notices;
        dialog.ClickDlgItem(IDOK);
    });
    Choose(doc, D::IDC_VALUES_MODE, "Save each measurement with an own index");
    EXPECT_EQ(notices, 1);
    Choose(doc, D::IDC_COLUMN, "TAB");
    Choose(doc, D::IDC_DECIMAL, ",");
    doc.ClickDlgItem(D::IDC_HEADLINE_ON);
    doc.ClickDlgItem(D::IDC_COMMENT_ON);
    doc.SetDlgItemText(D::IDC_HEADLINE, "Gearbox 7, end of line");
    doc.SetDlgItemText(D::IDC_COMMENT, "second shift");
    // A relative folder cannot be left behind.
    doc.FolderField(D::IDC_VALUES_FOLDER).GetEdit().SetWindowText("runs");
    testsupport::ScriptedDialogs().Clear();
    // The check comes before anything else a switch waits for: one try is refused.
    Frame().ShowPane(Pane::PANE_ID);
    EXPECT_EQ(Frame().GetCurrentPaneId(), D::PANE_ID);
    ASSERT_EQ(testsupport::ScriptedDialogs().ShownBoxes().size(), 1u);
    EXPECT_EQ(testsupport::ScriptedDialogs().ShownBoxes()[0].text.rfind(
                  "The target directory must be a full path", 0),
              0u);
    // Through the navigation tree, as the user points at its item and clicks it: refused with the
    // same warning, and the tree marks the pane still on show, not the item clicked, and the status
    // line tells of that pane, not of the item.
    {
        constexpr int kDocumentationItem = 10, kMeasureDiagramItem = 12;
        CNavigationTree& tree = Frame().Navigation().Tree();
        ASSERT_TRUE(PumpUntil([&] { return tree.Control().GetSelectedItem() == tree.Item(kDocumentationItem); }));
        testsupport::ScriptedDialogs().Clear();
        CRect text;
        ASSERT_TRUE(tree.Control().GetItemRect(tree.Item(kMeasureDiagramItem), &text, TRUE));
        const CPoint item((text.left + text.right) / 2, (text.top + text.bottom) / 2);
        const auto prompt = [&](UINT command) {
            return statustext::PromptLine(
                plat::LoadStringOrEmpty(command + static_cast<UINT>(Frame().GetLanguageOffset())));
        };
        tree.Control().SimulateMouseMove(item);
        ASSERT_EQ(Frame().StatusBar().GetPaneText(0), prompt(menucmd::ID_MODE_MEASURE_DIAGRAM));
        tree.Control().SelectItem(tree.Item(kMeasureDiagramItem));
        tree.Control().SimulateClick(item);
        testsupport::PumpFor(100);
        EXPECT_EQ(Frame().GetCurrentPaneId(), D::PANE_ID);
        ASSERT_EQ(testsupport::ScriptedDialogs().ShownBoxes().size(), 1u);
        EXPECT_EQ(testsupport::ScriptedDialogs().ShownBoxes()[0].text.rfind(
                      "The target directory must be a full path", 0),
                  0u);
        EXPECT_EQ(tree.Control().GetSelectedItem(), tree.Item(kDocumentationItem))
            << "the tree marks " << tree.Control().GetItemText(tree.Control().GetSelectedItem());
        EXPECT_EQ(Frame().StatusBar().GetPaneText(0), prompt(menucmd::ID_MODE_DOCUMENTATION));
    }
    doc.FolderField(D::IDC_VALUES_FOLDER).GetEdit().SetWindowText(folder.string());
    // A "." typed into the prefix goes at once, as any character but a plain letter or digit, "_"
    // and a blank.
    doc.SetDlgItemText(D::IDC_VALUES_PREFIX, "GB7_");
    doc.SetDlgItemText(D::IDC_VALUES_PREFIX, "GB7_.");
    EXPECT_EQ(doc.GetDlgItemText(D::IDC_VALUES_PREFIX), "GB7_");

    // A run from the measuring pane.
    ASSERT_TRUE(ShowPane(program, Pane::PANE_ID));
    CProgramRun& run = *program.composition.Run();
    Pane& pane = *run.Pane();
    ASSERT_TRUE(PumpUntil([&] { return pane.IsDlgItemEnabled(Pane::IDC_START); }, kLongWaitMs));
    pane.ClickDlgItem(Pane::IDC_START);
    ASSERT_TRUE(PumpUntil([&] { return Displays().DiagramForm()->GetMaxCounterOfActiveSensors() >= 100; },
                          kLongWaitMs));
    pane.ClickDlgItem(Pane::IDC_STOP);
    ASSERT_TRUE(PumpUntil(
        [&] {
            return !pane.Run().run.bRunning && run.Recorder().m_bRecordAvailable &&
                   !run.Recorder().IsExportPending() && !Frame().IsBusy();
        },
        kLongWaitMs));

    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename().string().rfind("GB7_", 0), 0u) << files[0];
    EXPECT_EQ(files[0].extension(), ".csv");
    const std::string file = ReadFile(files[0]);
    EXPECT_EQ(file.rfind(std::string(55, '-') + "\r\nHeadline:\r\nGearbox 7, end of line\r\n\r\n"
                                                "Comment:\r\nsecond shift\r\n\r\nMeasurement informations:",
                         0),
              0u)
        << file.substr(0, 300);
    EXPECT_NE(file.find("Sampling rate:\t"), std::string::npos);
    program.Exit();

    // The next start shows and uses what was set.
    programtest::ProgramRun again;
    ASSERT_TRUE(again.Start());
    ASSERT_TRUE(PumpUntil([&] { return !again.Frame().IsSetUpPending(); }, kLongWaitMs));
    ASSERT_TRUE(ShowPane(again, D::PANE_ID));
    D& shown = DocPane(again);
    ASSERT_TRUE(PumpUntil([&] { return shown.IsWindowVisible() && shown.GetCount(D::IDC_COLUMN) > 0; }));
    EXPECT_EQ(shown.GetDlgItemText(D::IDC_HEADLINE), "Gearbox 7, end of line");
    EXPECT_EQ(shown.GetDlgItemText(D::IDC_COMMENT), "second shift");
    EXPECT_EQ(shown.GetDlgItemText(D::IDC_VALUES_PREFIX), "GB7_");
    EXPECT_EQ(shown.FolderField(D::IDC_VALUES_FOLDER).GetPathName(), folder.string());
    EXPECT_EQ(shown.GetLBText(D::IDC_COLUMN, shown.GetCurSel(D::IDC_COLUMN)), "TAB");
    EXPECT_EQ(shown.GetLBText(D::IDC_VALUES_MODE, shown.GetCurSel(D::IDC_VALUES_MODE)),
              "Save each measurement with an own index");
    EXPECT_EQ(shown.IsDlgButtonChecked(D::IDC_HEADLINE_ON), 1u);
    EXPECT_EQ(again.composition.Run()->Documentation().EnabledOutputs(), 1);
    again.Exit();
}

// In every language the frames of the pane line up at their right edge, and the groups of the
// additional information fill their frame: a longer text in the right column widens the frames and
// what they hold together.
TEST_F(DocumentationE2E, TheAdditionalInformationGroupsFillTheirFrameInEveryLanguage) {
    sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs));
    ASSERT_TRUE(ShowPane(program, D::PANE_ID));
    D& doc = DocPane(program);
    for (const int language : {1000, 0, 2000}) {
        SCOPED_TRACE(language);
        Frame().ChangeLanguage(language);
        ASSERT_EQ(Frame().GetLanguageOffset(), language);
        testsupport::PumpFor(50);
        const auto rect = [&](UINT id) { return plat::GetDlgItemRect(doc, id); };
        const CRect texts = rect(D::IDC_GROUP_TEXTS);
        EXPECT_EQ(texts.right, rect(D::IDC_GROUP_DIAGRAM_OUTER).right);
        EXPECT_LE(std::abs(texts.right - rect(D::IDC_GROUP_FORMAT).right), 3);
        // The inner groups keep the frame's margin on the right, as they do on the left.
        const int margin = rect(D::IDC_GROUP_HEADLINE).left - texts.left;
        for (const UINT inner : {D::IDC_GROUP_HEADLINE, D::IDC_GROUP_COMMENT})
            EXPECT_LE(texts.right - rect(inner).right, margin + 2) << inner;
        EXPECT_LE(rect(D::IDC_GROUP_HEADLINE).right - rect(D::IDC_HEADLINE).right, margin + 2);
        EXPECT_LE(rect(D::IDC_GROUP_COMMENT).right - rect(D::IDC_COMMENT).right, margin + 2);
        // Address and comment share the width.
        EXPECT_LE(std::abs(rect(D::IDC_GROUP_ADDRESS).Width() - rect(D::IDC_GROUP_COMMENT).Width()), 4);
        EXPECT_LE(std::abs(rect(D::IDC_ADDRESS).Width() - rect(D::IDC_COMMENT).Width()), 4);
    }
}

}  // namespace
