// The frame's print and help commands as the program serves them: the diagram's page printed to the
// chosen printer (a PDF file here), the about box and the notice, each driven without a modal loop.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "app/DlgAdvice.h"
#include "app/DlgInfo.h"
#include "app/MenuCommands.h"
#include "measurement/MeasurementRun.h"
#include "platform/gdi/PngFile.h"
#include "platform/ui/LinkLabel.h"
#include "program/ProgramDisplays.h"
#include "program/ProgramMenuServices.h"
#include "tests/app/FrameTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace menucmd;

// Runs the frame with its displays and menu services installed, and has every modal dialog created
// modeless so a test can look at it: each one shown is recorded in shown and handed to inspect
// before it is destroyed.
class ProgramMenuServices : public testing::Test {
protected:
    // Displays are installed before the frame loads, while the services and the menu come only
    // after the frame's set-up has finished.
    void SetUp() override {
        displays.Install();
        ASSERT_TRUE(f.Load());
        ASSERT_TRUE(f.WaitSetUp());
        services.Install();
        ASSERT_TRUE(f.frame->InstallMenu());
        // There is no modal loop here: the dialog exists only while inspect runs, and every dialog
        // is answered IDOK whatever it holds.
        services.SetModalRunner([this](CDialog& dialog) {
            dialog.CreateDlg(nullptr, false);
            shown.push_back(&dialog);
            inspect(dialog);
            dialog.DestroyWindow();
            return IDOK;
        });
    }
    // SendMessage is synchronous, so the command's handler has run, and any dialog has been
    // inspected, by the time Send returns.
    LRESULT Send(UINT message, WPARAM w = 0, LPARAM l = 0) {
        return ::SendMessage(f.frame->GetSafeHwnd(), message, w, l);
    }

    apptest::FrameFixture f;
    CMeasurementRun measurement;
    // These members are built in declaration order, so f, and with it f.frame, exists before
    // displays and services bind to it.
    CProgramDisplays displays{*f.frame, measurement};
    CProgramMenuServices services{*f.frame, displays};
    std::vector<CDialog*> shown;
    // By default this does nothing; each test sets it before sending the command whose dialog it
    // checks.
    std::function<void(CDialog&)> inspect = [](CDialog&) {};
};

// Print: the diagram bar sized for the print's capture, the chart saved on the diagram form's next
// tick, the page printed on the printer chosen (a PDF file here), the bar put back; cancelled,
// nothing is printed.
TEST_F(ProgramMenuServices, PrintCapturesTheDiagramAndPrintsThePageOnThePrinterChosen) {
    plat::CScriptedDialogs& dialogs = testsupport::ScriptedDialogs();
    const auto pdf = testsupport::TestHome() / "diagram.pdf";
    CDockingBar& bar = f.frame->Bar(CMainFrame::BAR_DIAGRAM);
    // The bar starts hidden, so the print must show it for the capture and hide it again
    // afterwards.
    f.frame->ShowControlBar(bar, false);
    Send(WM_COMMAND, ID_FILE_PRINT);
    EXPECT_TRUE(bar.IsWindowVisible()) << "shown for the capture";
    // No print answer is scripted yet, so this first print is cancelled; the wait ends when
    // exactly one print dialog has been shown and the frame is idle.
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return dialogs.ShownPrintDialogs().size() == 1 && !f.frame->IsBusy(); }, 60000));
    EXPECT_FALSE(std::filesystem::exists(pdf)) << "cancelled: nothing printed";
    EXPECT_FALSE(bar.IsWindowVisible()) << "hidden again";

    // Names the PDF path and 300 dpi, which GetPrintResolution must then report.
    dialogs.AnswerPrint({pdf.string(), 300});
    Send(WM_COMMAND, ID_FILE_PRINT);
    ASSERT_TRUE(
        testsupport::PumpUntil([&] { return std::filesystem::exists(pdf) && !f.frame->IsBusy(); }, 60000));
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u);
    EXPECT_EQ(f.frame->GetPrintResolution(), 300);
    // The chart image the capture left behind must be taller than wide.
    const QImage turned(QString::fromStdString(f.frame->GetTempDiagramPath()));
    EXPECT_GT(turned.height(), turned.width()) << "the captured chart, turned upright";
    EXPECT_FALSE(bar.IsWindowVisible());
    EXPECT_FALSE(bar.IsFloatingBar());
}

TEST_F(ProgramMenuServices, TheAboutBoxShowsTheSameTextsInEveryLanguage) {
    // Each language offset (German 0, English 1000, French 2000) must give the identical about
    // box.
    for (int language : {0, 1000, 2000}) {
        SCOPED_TRACE(language);
        f.frame->ChangeLanguage(language);
        inspect = [&](CDialog& d) {
            auto& info = static_cast<CDlgInfo&>(d);
            EXPECT_EQ(info.GetWindowText(), "Info");
            EXPECT_EQ(info.GetDlgItemText(CDlgInfo::IDC_PRODUCT), "TRQ-K");
            EXPECT_EQ(info.GetDlgItemText(CDlgInfo::IDC_VERSION), "Version 1.06");
            EXPECT_EQ(info.Picture().GetFitMode(), 3);
            EXPECT_FALSE(info.Picture().GetPictureRect().IsRectEmpty()) << "the program's picture";
            // A picture of the box is saved once, for the English offset only.
            if (language == 1000) {
                const auto png = std::filesystem::temp_directory_path() / "trqk-info.png";
                plat::SavePng(GrabWindowPicture(info), png.string());
            }
        };
        Send(WM_COMMAND, ID_HELP_INFO);
        // One dialog is added per pass, so offsets 0, 1000 and 2000 give counts of 1, 2 and 3.
        EXPECT_EQ(shown.size(), static_cast<std::size_t>(language / 1000 + 1));
    }
}

TEST_F(ProgramMenuServices, TheNoticeHasItsLanguagesTermsAndLinks) {
    struct Case {
        int language;
        const char* title;
        const char* termsStart;
        const char* web;
    };
    const Case cases[] = {{0, "Hinweis", "Lizenzbedingungen", "https://www.example.com/de/trq-k"},
                          {1000, "Advice", "Licence terms", "https://www.example.com/en/trq-k"},
                          {2000, "Indication", "Licence terms", "https://www.example.com/en/trq-k"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        f.frame->ChangeLanguage(c.language);
        inspect = [&](CDialog& d) {
            auto& advice = static_cast<CDlgAdvice&>(d);
            EXPECT_EQ(advice.GetWindowText(), c.title);
            // rfind with position 0 returns 0 only if the terms text starts with termsStart.
            EXPECT_EQ(advice.Terms().GetWindowText().rfind(c.termsStart, 0), 0u);
            EXPECT_EQ(advice.Terms().GetFirstVisibleLine(), 0) << "the title is in view";
            EXPECT_NE(advice.GetDlgItemText(CDlgAdvice::IDC_WEB).find(c.web), std::string::npos);
            // The link's target is checked apart from its visible text.
            EXPECT_EQ(plat::GetLinkTarget(advice.GetDlgItem(CDlgAdvice::IDC_WEB)), c.web);
            EXPECT_EQ(plat::GetLinkTarget(advice.GetDlgItem(CDlgAdvice::IDC_MAIL)),
                      "mailto:support@example.com");
            if (c.language == 0) {
                const auto png = std::filesystem::temp_directory_path() / "trqk-advice.png";
                plat::SavePng(GrabWindowPicture(advice), png.string());
            }
        };
        Send(WM_COMMAND, ID_HELP_NOTE);
    }
    EXPECT_EQ(shown.size(), 3u);
}

// For "n.a." the target is empty whichever flag is given. With the flag true, a text holding '@'
// gains a mailto: prefix and one without '@' stays as it is. With the flag false, the text is
// returned unchanged.
TEST(AdviceLinks, WhatAClickOpens) {
    EXPECT_EQ(CDlgAdvice::LinkTarget("n.a.", true), "");
    EXPECT_EQ(CDlgAdvice::LinkTarget("n.a.", false), "");
    EXPECT_EQ(CDlgAdvice::LinkTarget("support@example.com", true), "mailto:support@example.com");
    EXPECT_EQ(CDlgAdvice::LinkTarget("support.example.com", true), "support.example.com") << "no '@'";
    EXPECT_EQ(CDlgAdvice::LinkTarget("https://www.example.com", false), "https://www.example.com");
}

}  // namespace
