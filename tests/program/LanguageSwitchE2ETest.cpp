// A switch of the UI language in the running program re-texts every open window at once: the
// status bar's weekday, date and time (its message pane starts blank), the channel displays'
// buttons and the live chart's axis titles, without a pane switch in between.
#include <chrono>
#include <ctime>
#include <string>

#include "app/FrameIds.h"
#include "app/MenuCommands.h"
#include "app/StatusClock.h"
#include "app/StatusTexts.h"
#include "chart/Chart.h"
#include "common/DateTimeText.h"
#include "displays/AFormDiagram.h"
#include "measurement/DlgMeasureDiagram.h"
#include "platform/StringTable.h"
#include "program/ProgramRun.h"
#include "program/ProgramSetup.h"
#include "setup/DlgDiagnostic.h"
#include "tests/program/ProgramFixture.h"

namespace {

using programtest::kLongWaitMs;
using programtest::ProgramE2E;
using testsupport::PumpUntil;

// Whole seconds since the epoch by the system clock; this one count feeds both the expected
// weekday text and, through localtime_r, the expected date.
std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Expected texts come from the string table by id: the language value is added to a base id, so
// base 5087 with language 2000 looks up id 7087.
std::string Text(int number) {
    return plat::LoadStringOrEmpty(static_cast<UINT>(number));
}

TEST_F(ProgramE2E, ALanguageSwitchRetextsEveryOpenWindowAtOnce) {
    sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs)) << program.Describe();
    // The pane switch is not tried until the link reports no pending configuration write.
    ASSERT_TRUE(PumpUntil([&] { return !Frame().Link().COM_HasPendingConfigWrite(); }, kLongWaitMs));
    ASSERT_TRUE(PumpUntil([&] {
        // The command is sent again on each poll until the frame reports the diagram pane, because
        // a pane switch can be refused for a moment after the last one.
        Frame().SendMessage(WM_COMMAND, menucmd::ID_MODE_MEASURE_DIAGRAM, 0);
        return Frame().GetPaneId() == CDlgMeasureDiagram::PANE_ID;
    }));
    // A short run gives the chart its axes.
    CDlgMeasureDiagram& pane = *program.composition.Run()->Pane();
    ASSERT_TRUE(PumpUntil([&] { return pane.IsDlgItemEnabled(CDlgMeasureDiagram::IDC_START); }, kLongWaitMs));
    pane.ClickDlgItem(CDlgMeasureDiagram::IDC_START);
    CChart& chart = *Displays().DiagramForm()->Chart().GetChart();
    // Curve 0 must hold more than 10 points before the run is stopped, so the chart's axes exist
    // with their titles.
    ASSERT_TRUE(
        PumpUntil([&] { return Displays().DiagramForm()->Chart().GetCurvePointCount(0) > 10; }, kLongWaitMs));
    pane.ClickDlgItem(CDlgMeasureDiagram::IDC_STOP);
    // Waiting for Start to be enabled again and the frame to be idle keeps the later language
    // switches out of the end of the run.
    ASSERT_TRUE(
        PumpUntil([&] { return pane.IsDlgItemEnabled(CDlgMeasureDiagram::IDC_START) && !Frame().IsBusy(); },
                  kLongWaitMs));
    ASSERT_FALSE(chart.GetYAxis(0).GetLabel().empty()) << "the axes have titles";
    CStatusBar& bar = Frame().StatusBar();
    ASSERT_GT(bar.GetPaneText(0).size(), 1u) << "a state message is on show";
    // The shown message's id is kept so that each language's expected text is this id plus the
    // language value, e.g. id 123 under language 2000 becomes 2123.
    const int stateMessage = Frame().GetLastStatusId();
    const std::string englishAxis = chart.GetYAxis(0).GetLabel();

    // Each step switches away from the previous language, and the last step goes back to 1000.
    for (const int language : {0, 2000, 1000}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(Frame().ChangeLanguage(language));
        // At once: the message pane blank, the buttons and the axis titles in the new language.
        EXPECT_EQ(bar.GetPaneText(0), " ");
        // The next state message speaks the new language.
        Frame().SetStatusMessage(0);
        // After SetStatusMessage(0), pane 0 must show the kept message's text in the new language.
        EXPECT_EQ(bar.GetPaneText(0), Text(stateMessage + language));
        for (int channel = 0; channel < 2; ++channel) {
            CAFormChannelX& form = *Displays().ChannelForm(channel);
            EXPECT_EQ(form.TaraButton().GetWindowText(), Text(5087 + language));
            EXPECT_EQ(form.MinResetButton().GetWindowText(), Text(5089 + language));
            EXPECT_EQ(form.MaxResetButton().GetWindowText(), Text(5090 + language));
        }
        EXPECT_EQ(chart.GetYAxis(0).GetLabel() == englishAxis, language == 1000)
            << chart.GetYAxis(0).GetLabel();
        // rfind with position 0 is a prefix test, so the label only has to begin with the
        // localized text; more may follow it.
        EXPECT_EQ(chart.GetYAxis(0).GetLabel().rfind(Text(5323 + language), 0), 0u)
            << "channel A's axis: " << chart.GetYAxis(0).GetLabel();
        // The clock's weekday and date within its next passes.
        const std::int64_t now = Now();
        const std::string weekday =
            " " + CDateTimeText(0, 1000, 2000, 3000, language, 0, true).WeekdayText(now, 0) + " ";
        std::tm local{};
        const std::time_t t = static_cast<std::time_t>(now);
        // localtime_r gives the local calendar date; tm_mon counts from 0 and tm_year from 1900,
        // hence the +1 and the +1900.
        localtime_r(&t, &local);
        const std::string date = FormatDate(language, local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
        // The panes are found by their command ids, not by fixed indexes.
        const int weekdayPane = bar.CommandToIndex(frameid::TIMER_STATUS_WEEKDAY);
        const int datePane = bar.CommandToIndex(frameid::TIMER_STATUS_DATE);
        // The clock rewrites these panes only on its own passes, so the check polls instead of
        // reading once.
        EXPECT_TRUE(PumpUntil(
            [&] { return bar.GetPaneText(weekdayPane) == weekday && bar.GetPaneText(datePane) == date; },
            kLongWaitMs))
            << "\"" << bar.GetPaneText(weekdayPane) << "\" \"" << bar.GetPaneText(datePane) << "\", wanted \""
            << weekday << "\" \"" << date << "\"";
        // One time text is made before the pane is read and another after it, so a second ticking
        // between the two reads still matches one of them.
        const std::string before = CStatusClock::TimeText(Now(), language);
        const std::string time = bar.GetPaneText(bar.CommandToIndex(frameid::TIMER_STATUS_TIME));
        EXPECT_TRUE(time == before || time == CStatusClock::TimeText(Now(), language)) << time;
    }
    program.Exit();
}

// The diagnosis pane's title follows a switch of the language while the pane shows.
TEST_F(ProgramE2E, TheDiagnosisPaneTitleFollowsALanguageSwitchWhileItShows) {
    sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs)) << program.Describe();
    ASSERT_TRUE(PumpUntil([&] {
        // As in the first test, the command is resent until the frame shows the diagnosis pane.
        Frame().SendMessage(WM_COMMAND, menucmd::ID_MODE_DIAGNOSTIC, 0);
        return Frame().GetPaneId() == CDlgDiagnostic::IDD;
    }));
    CDlgDiagnostic& pane = *program.composition.Setup()->Diagnosis();
    for (const int language : {0, 2000, 1000}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(Frame().ChangeLanguage(language));
        // The frame's title is read while the pane stays on show, with no pane switch after the
        // language change.
        EXPECT_EQ(pane.GetDlgItemText(CDlgDiagnostic::IDC_FRAME), Text(5027 + language));
    }
    program.Exit();
}

}  // namespace
