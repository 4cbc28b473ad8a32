// Every window of the running program read in German, English and French: each pane of the view,
// the measuring mode with its bars, every menu and sub-menu, and the dialogs the menus and panes
// open. A text that does not fit its control, two controls that overlap, a control across its frame
// or out of its window, or a menu narrower than its items fails the test with the place named.
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>

#include "app/Environment.h"
#include "app/MenuCommands.h"
#include "app/SettingsNames.h"
#include "app/TrqView.h"
#include "displays/AFormDiagram.h"
#include "measurement/DlgDocumentation.h"
#include "measurement/DlgMeasureAdjust.h"
#include "measurement/DlgMeasureDiagram.h"
#include "platform/Profile.h"
#include "platform/SystemQueries.h"
#include "platform/ui/DialogItemState.h"
#include "platform/ui/DialogWnd.h"
#include "program/ProgramCalibration.h"
#include "program/ProgramDocumentationPane.h"
#include "program/ProgramRun.h"
#include "program/ProgramSensorInfo.h"
#include "program/ProgramSettingsPane.h"
#include "setup/DlgCalibInaccuracyDefine.h"
#include "setup/DlgCalibInaccuracyWarning.h"
#include "setup/DlgCalibMsgDoCalib.h"
#include "setup/DlgCalibMsgGetValueEnd.h"
#include "setup/DlgCalibMsgGetValueZero.h"
#include "setup/DlgCalibMsgWrongScaleValue.h"
#include "setup/DlgSensorCalibration.h"
#include "setup/DlgSensorInformationAmx.h"
#include "tests/program/ProgramFixture.h"
#include "tests/support/LayoutAudit.h"

namespace {

using programtest::kLongWaitMs;
using testsupport::PumpFor;
using testsupport::PumpUntil;

constexpr int kLanguages[] = {0, 1000, 2000};
// The screens the window opens on at its default size: a common one, and the smallest common one,
// where the window leaves the panes the least room beside the navigation bar.
const CRect kScreens[] = {CRect(0, 0, 1920, 1080), CRect(0, 0, 1280, 1024)};
const CRect kScreen = kScreens[0];
// The panes that show whole in the window's default size, without scrolling. Not among them: the
// measuring pane, which shows a developer's figures beside its controls in these tests, and on the
// smaller screen the documentation pane, whose layout is wider than the view left there.
constexpr int kPanesWholeAtDefaultSize[] = {131, 133, 202, 135, 136, 137, 139};

const char* LanguageName(int offset) {
    return offset == 0 ? "de" : offset == 1000 ? "en" : "fr";
}

class LayoutAuditE2E : public programtest::ProgramE2E {
protected:
    void SetUp() override {
        // A developer's login: the measuring pane shows its diagnostics too.
        if (const char* user = std::getenv("USER")) m_user = user;
        setenv("USER", "k.nox", 1);
        // The window at its default size on the screen.
        const CRect screen = Screen();
        plat::SetMonitorsForTest(std::vector<plat::MonitorInfo>{{screen, screen, true}});
        plat::SetModalDialogHook([this](CDialog& dialog) {
            PumpFor(0);
            AuditWindow(dialog.GetWidget(), m_step + ", dialog \"" + dialog.GetWindowText() + "\"");
        });
    }
    virtual CRect Screen() const { return kScreen; }
    void TearDown() override {
        setenv("USER", m_user.c_str(), 1);
        plat::SetModalDialogHook({});
        plat::SetMonitorsForTest(std::nullopt);
    }

    // Every window on show.
    void AuditAll(const std::string& step) {
        m_step = std::string(LanguageName(Frame().GetLanguageOffset())) + ", " + step;
        PumpFor(0);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && !qobject_cast<QMenu*>(top)) AuditWindow(top, m_step);
        AuditPortListHeadings();
    }
    // At the window's default size the pane on show needs no scrolling.
    void AuditViewScrolling() {
        auto* main = qobject_cast<QMainWindow*>(Frame().GetWidget());
        const auto* view = main ? qobject_cast<const QScrollArea*>(main->centralWidget()) : nullptr;
        if (!view) {
            m_faults.push_back({m_step, "the main window has no scrolling view"});
            return;
        }
        const int across = view->horizontalScrollBar()->maximum();
        const int down = view->verticalScrollBar()->maximum();
        if (across > 0 || down > 0)
            m_faults.push_back({m_step, "the view scrolls " + std::to_string(across) + " px across and " +
                                            std::to_string(down) + " px down in a window of " +
                                            std::to_string(main->width()) + " x " +
                                            std::to_string(main->height())});
    }
    // The connection page's list draws its own headings: each column must be as wide as its heading.
    void AuditPortListHeadings() {
        CDlgSensorConnection& page = program.ConnectionPage();
        if (!page.IsWindowVisible()) return;
        std::vector<layoutaudit::Fault> faults;
        for (int c = 0; c < page.List().GetColumnCount(); ++c)
            if (page.List().GetColumnWidth(c) < page.List().GetHeadingWidth(c))
                faults.push_back({"sensor connection page, list",
                                  "heading of column " + std::to_string(c) + " cut: needs " +
                                      std::to_string(page.List().GetHeadingWidth(c)) + " px, has " +
                                      std::to_string(page.List().GetColumnWidth(c))});
        Note(m_step, faults);
    }
    void AuditWindow(QWidget* window, const std::string& step) {
        Note(step, layoutaudit::AuditWindow(window));
        Shoot(window, step);
    }
    void Note(const std::string& step, const std::vector<layoutaudit::Fault>& faults) {
        for (const layoutaudit::Fault& f : faults) {
            if (m_seen.insert(f.where + f.what).second) m_faults.push_back({step + ": " + f.where, f.what});
        }
    }
    // With TRQK_SCREENSHOT_DIR set, every window looked at is left there as a picture.
    void Shoot(QWidget* window, const std::string& step) {
        const char* dir = std::getenv("TRQK_SCREENSHOT_DIR");
        if (!dir) return;
        std::string name = step;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
        window->grab().save(QString::fromStdString(std::string(dir) + "/layout-" + name + ".png"));
    }

    // Each menu of the menu bar opened as a user opens it, and each of its sub-menus.
    void AuditMenus() {
        auto* main = qobject_cast<QMainWindow*>(Frame().GetWidget());
        ASSERT_NE(main, nullptr);
        QMenuBar* bar = main->menuBar();
        for (QAction* title : bar->actions()) {
            QMenu* popup = title->menu();
            if (!popup) continue;
            bar->setActiveAction(title);
            ASSERT_TRUE(PumpUntil([&] { return popup->isVisible(); })) << title->text().toStdString();
            AuditMenu(popup);
            CloseMenus();
        }
    }
    void AuditMenu(QMenu* popup) {
        Note(m_step + ", menu \"" + popup->title().toStdString() + "\"", layoutaudit::AuditMenu(popup));
        Shoot(popup, m_step + " menu " + popup->title().toStdString());
        for (QAction* item : popup->actions()) {
            QMenu* sub = item->menu();
            if (!sub || !item->isEnabled()) continue;
            popup->setActiveAction(item);
            if (!PumpUntil([&] { return sub->isVisible(); }, 20000)) {
                m_faults.push_back({m_step + ", menu \"" + popup->title().toStdString() + "\"",
                                    "sub-menu \"" + item->text().toStdString() + "\" does not open"});
                continue;
            }
            AuditMenu(sub);
        }
    }
    static void CloseMenus() {
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        PumpFor(0);
    }

    void ShowPane(int paneId) {
        // A pane switch is refused for a moment after the last one.
        ASSERT_TRUE(PumpUntil([&] {
            Frame().ShowPane(static_cast<UINT>(paneId));
            return Frame().GetPaneId() == paneId;
        })) << paneId;
        CWnd* pane = Frame().View().GetPane(CTrqView::IndexOfPane(paneId));
        ASSERT_TRUE(PumpUntil([&] { return pane && pane->IsWindowVisible(); })) << paneId;
        PumpFor(0);
    }

    // The settings pane with the fields each trigger source and each pass/fail measurand shows.
    void AuditSettingsStates() {
        CDlgMeasureAdjust& pane = *program.composition.SettingsPane()->Pane();
        using P = CDlgMeasureAdjust;
        for (const UINT list :
             {P::IDC_START_SOURCE, P::IDC_STOP_SOURCE, P::IDC_MEASURAND[0], P::IDC_MEASURAND[1]}) {
            const int kept = pane.GetCurSel(list);
            for (int item = 0; item < pane.GetCount(list); ++item) {
                pane.ChooseItem(list, item);
                AuditAll("pane 135, list " + std::to_string(list) + " item " + std::to_string(item));
            }
            if (kept >= 0) pane.ChooseItem(list, kept);
        }
    }

    // The measuring pane while a run is on.
    void AuditRun() {
        ShowPane(CDlgMeasureDiagram::PANE_ID);
        CDlgMeasureDiagram& pane = *program.composition.Run()->Pane();
        ASSERT_TRUE(
            PumpUntil([&] { return pane.IsDlgItemEnabled(CDlgMeasureDiagram::IDC_START); }, kLongWaitMs));
        pane.ClickDlgItem(CDlgMeasureDiagram::IDC_START);
        ASSERT_TRUE(PumpUntil([&] { return Displays().DiagramForm()->Chart().GetCurvePointCount(0) > 0; },
                              kLongWaitMs));
        ASSERT_TRUE(pane.m_bDeveloperMode);
        ASSERT_TRUE(pane.IsDlgItemVisible(CDlgMeasureDiagram::IDC_MONITOR_GROUP));
        AuditAll("pane 138 during a run");
        pane.ClickDlgItem(CDlgMeasureDiagram::IDC_STOP);
        ASSERT_TRUE(PumpUntil(
            [&] { return pane.IsDlgItemEnabled(CDlgMeasureDiagram::IDC_START) && !Frame().IsBusy(); },
            kLongWaitMs));
        AuditAll("pane 138 after a run");
    }

    // A multi-sensor interface's four sensors, connected and set up.
    void StartFourSensors() {
        sim.AddMultiSensorInterface(4);
        Start();
        ASSERT_TRUE(PumpUntil(
            [&] {
                return In(Frame()).m_nCountActivePorts == 4 && !Frame().IsSetUpPending() &&
                       !Frame().IsBusy() && Frame().Link().COM_GetZMCOMConfgFlow() == ZM_STOP_MEASURE;
            },
            kLongWaitMs))
            << program.Describe();
    }

    std::string m_user;
    std::string m_step;
    std::vector<layoutaudit::Fault> m_faults;
    std::set<std::string> m_seen;
};

// The window at its default size on each screen.
class LayoutAuditOnScreen : public LayoutAuditE2E, public testing::WithParamInterface<CRect> {
protected:
    CRect Screen() const override { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Screens, LayoutAuditOnScreen, testing::ValuesIn(kScreens),
                         [](const testing::TestParamInfo<CRect>& info) {
                             return std::to_string(info.param.Width()) + "x" +
                                    std::to_string(info.param.Height());
                         });

TEST_P(LayoutAuditOnScreen, EveryTextFitsItsControlInEveryLanguage) {
    sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs)) << program.Describe();
    for (const int language : kLanguages) {
        Frame().ChangeLanguage(language);
        for (const int paneId : CTrqView::kPaneIds) {
            ShowPane(paneId);
            AuditAll("pane " + std::to_string(paneId));
            const bool whole =
                std::ranges::find(kPanesWholeAtDefaultSize, paneId) != std::end(kPanesWholeAtDefaultSize) &&
                !(paneId == CDlgDocumentation::PANE_ID && Screen().Width() < kScreen.Width());
            if (whole) AuditViewScrolling();
        }
        AuditMenus();
        AuditRun();
        ShowPane(CProgramSettingsPane::kPaneId);
        AuditSettingsStates();
        // The documentation pane's notice of automatic storage.
        ShowPane(CDlgDocumentation::PANE_ID);
        CDlgDocumentation& documentation = *program.composition.DocumentationPane()->Pane();
        m_step = std::string(LanguageName(language)) + ", pane 136 storage switched on";
        documentation.ChooseItem(CDlgDocumentation::IDC_VALUES_MODE, 1);
        documentation.ChooseItem(CDlgDocumentation::IDC_VALUES_MODE, 0);
        m_step = std::string(LanguageName(language));
        // The dialogs of the help menu and the measurement settings' scaling dialog.
        Frame().SendMessage(WM_COMMAND, menucmd::ID_HELP_INFO, 0);
        Frame().SendMessage(WM_COMMAND, menucmd::ID_HELP_NOTE, 0);
        ShowPane(CProgramSettingsPane::kPaneId);
        program.composition.SettingsPane()->Pane()->ClickDlgItem(CDlgMeasureAdjust::IDC_SCALING[0]);
        ASSERT_TRUE(PumpUntil([&] { return !Frame().IsBusy(); }, kLongWaitMs)) << "the frame stays busy";
    }
    EXPECT_TRUE(m_faults.empty()) << m_faults.size() << " faults:\n" << layoutaudit::Describe(m_faults);
    program.Exit();
}

// The sensor adjustment's dialogs in each language, each audited as it opens: the warning and the
// zero-point step, the deletion's question, the uncertainty dialogs with the range failure and the
// warranty warning (answered No: nothing is written). One adjustment then goes through the zero
// point once and shows the adjust-value step in each language, for the entry and for the read-in
// (cancelled, which goes back to the entry); the wrong-value message ends it in the last language.
TEST_F(LayoutAuditE2E, TheAdjustmentDialogsFitTheirTextsInEveryLanguage) {
    // The sensor stands unloaded on a test bench.
    sim.Port(sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200})).LoadToFullScale(false);
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs)) << program.Describe();
    CDlgSensorCalibration& pane = *program.composition.Calibration()->Pane();
    using P = CDlgSensorCalibration;
    int shown = 0;
    auto script = [&](std::function<void(CDialog&)> step) {
        plat::SetModalDialogHook([this, step, &shown](CDialog& dialog) {
            PumpFor(0);
            AuditWindow(dialog.GetWidget(), m_step + ", dialog " + std::to_string(++shown) + " \"" +
                                                dialog.GetWindowText() + "\"");
            step(dialog);
        });
    };
    auto ready = [&] { return Connected() && pane.IsDlgItemEnabled(P::IDC_RUN_USER_ADJUSTMENT); };
    for (const int language : kLanguages) {
        Frame().ChangeLanguage(language);
        ShowPane(P::PANE_ID);
        AuditAll("pane 137");
        ASSERT_TRUE(PumpUntil(ready, kLongWaitMs));
        script([](CDialog& d) { d.ClickDlgItem(dynamic_cast<CDlgCalibMsgDoCalib*>(&d) ? IDOK : IDCANCEL); });
        pane.ClickDlgItem(P::IDC_RUN_USER_ADJUSTMENT);
        script([](CDialog& d) { d.ClickDlgItem(IDCANCEL); });
        pane.ClickDlgItem(P::IDC_DELETE_USER_ADJUSTMENT);
        int defines = 0;
        script([&](CDialog& d) {
            if (auto* define = dynamic_cast<CDlgCalibInaccuracyDefine*>(&d)) {
                define->ValueField(0).SetWindowText(++defines == 1 ? "7" : "1");
                return d.ClickDlgItem(IDOK);
            }
            d.ClickDlgItem(dynamic_cast<CDlgCalibInaccuracyWarning*>(&d) ? IDCANCEL : IDOK);
        });
        pane.ClickDlgItem(P::IDC_DEFINE_INACCURACY);
        EXPECT_EQ(defines, 2);
        AuditAll("pane 137 after its dialogs");
    }

    std::size_t language = 0;
    script([&](CDialog& d) {
        if (auto* zero = dynamic_cast<CDlgCalibMsgGetValueZero*>(&d)) {
            // Channel B measures speed: no built-in control signal.
            zero->CheckDlgButton(CDlgCalibMsgGetValueZero::IDC_NO_CONTROL_B, BST_CHECKED);
            zero->ClickDlgItem(IDOK);
            AuditWindow(d.GetWidget(), m_step + ", zero point read in");
            EXPECT_TRUE(PumpUntil([&] { return !d.IsWindowVisible(); }, kLongWaitMs));
            return;
        }
        auto* adjust = dynamic_cast<CDlgCalibMsgGetValueEnd*>(&d);
        if (!adjust) return d.ClickDlgItem(IDOK);
        if (adjust->IsReadingIn()) {
            d.ClickDlgItem(IDCANCEL);
            if (++language < std::size(kLanguages)) Frame().ChangeLanguage(kLanguages[language]);
            m_step = std::string(LanguageName(Frame().GetLanguageOffset())) + ", adjustment";
            return;
        }
        if (language + 1 == std::size(kLanguages)) adjust->AdjustField(0).SetWindowText("1");
        d.ClickDlgItem(IDOK);
    });
    Frame().ChangeLanguage(kLanguages[0]);
    m_step = std::string(LanguageName(kLanguages[0])) + ", adjustment";
    ASSERT_TRUE(PumpUntil(ready, kLongWaitMs));
    pane.ClickDlgItem(P::IDC_RUN_USER_ADJUSTMENT);
    plat::SetModalDialogHook({});
    EXPECT_EQ(language, std::size(kLanguages) - 1) << "the wrong-value message ends the run";
    EXPECT_TRUE(sim.Port(0).WrittenBlocks().empty());
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty())
        << testsupport::ScriptedDialogs().ShownBoxes().front().text;
    EXPECT_TRUE(m_faults.empty()) << m_faults.size() << " faults:\n" << layoutaudit::Describe(m_faults);
    program.Exit();
}

// The start-up window in each language, as the program shows it when it starts with that language
// stored: while it searches, and once it found no sensor.
TEST_F(LayoutAuditE2E, TheStartUpWindowFitsItsTextsInEveryLanguage) {
    ASSERT_TRUE(sim.Start());
    // English first: a first start takes the user's language (English here) and stores what the
    // later starts need to take the stored language.
    for (const int language : {1000, 0, 2000}) {
        CProfile& profile = plat::AppProfile();
        profile.WriteString(settings::kLanguageKey, settings::kFirstStartValue,
                            CEnvironment::kFirstStartMarkers[1]);
        profile.WriteInt(settings::kLanguageKey, "Language", language);
        programtest::ProgramRun run;
        ASSERT_TRUE(run.Start());
        ASSERT_EQ(run.Frame().GetLanguageOffset(), language);
        ASSERT_TRUE(PumpUntil([&] { return run.StartUpDialog() && run.StartUpDialog()->IsWindowVisible(); }));
        m_step = std::string(LanguageName(language)) + ", start-up";
        AuditWindow(run.StartUpDialog()->GetWidget(), m_step + " searching");
        ASSERT_TRUE(PumpUntil([&] { return run.StartUpDialog()->SearchAgainButton().IsWindowVisible(); },
                              kLongWaitMs));
        AuditWindow(run.StartUpDialog()->GetWidget(), m_step + " without a sensor");
        run.Exit();
    }
    EXPECT_TRUE(m_faults.empty()) << m_faults.size() << " faults:\n" << layoutaudit::Describe(m_faults);
}

// The sensor information page with the four sensors of a multi-sensor interface: its lists and
// serial-number fields in each language, beside the first sensor's channel B.
// The information page and the measurement settings of four sensors: on the settings pane the
// diagram's X-axis list stands above the first of the four Y-axis lists, which stand side by side,
// and the reduction label ends before its field, in two lines in French.
TEST_P(LayoutAuditOnScreen, TheInformationAndSettingsOfFourSensorsFitInEveryLanguage) {
    ASSERT_NO_FATAL_FAILURE(StartFourSensors());
    CDlgSensorInformationAmx& page = *program.composition.SensorInfo()->Page();
    for (const int language : kLanguages) {
        Frame().ChangeLanguage(language);
        ShowPane(CDlgSensorInformationAmx::PANE_ID);
        ASSERT_TRUE(PumpUntil(
            [&] {
                return page.IsMultiLayout() &&
                       page.List(CDlgSensorInformationAmx::IDC_PROPERTIES).GetItemCount() == 4;
            },
            kLongWaitMs));
        EXPECT_TRUE(page.IsDlgItemVisible(CDlgSensorInformationAmx::IDC_GROUP_CHANNEL_B));
        // Each list shows its columns whole, without scrolling sideways.
        using P = CDlgSensorInformationAmx;
        for (const UINT id :
             {P::IDC_IDENTIFICATION, P::IDC_FACTORY_LIST, P::IDC_USER_LIST, P::IDC_PROPERTIES})
            for (const QScrollBar* bar : page.List(id).GetWidget()->findChildren<QScrollBar*>())
                EXPECT_FALSE(bar->orientation() == Qt::Horizontal && bar->isVisible())
                    << LanguageName(language) << ", list " << id << " scrolls sideways";
        AuditAll("pane 202 with four sensors");
        AuditViewScrolling();

        using S = CDlgMeasureAdjust;
        ShowPane(CProgramSettingsPane::kPaneId);
        CDlgMeasureAdjust& settings = *program.composition.SettingsPane()->Pane();
        ASSERT_TRUE(PumpUntil([&] { return settings.GetCount(S::IDC_AXIS[4]) > 0; }, kLongWaitMs));
        PumpFor(0);
        const auto rect = [&](UINT id) { return plat::GetDlgItemRect(settings, id); };
        const CRect x = rect(S::IDC_AXIS[0]);
        EXPECT_EQ(x.left, rect(S::IDC_AXIS[1]).left) << LanguageName(language);
        EXPECT_LE(x.bottom, rect(S::IDC_AXIS[1]).top) << LanguageName(language);
        for (std::size_t k = 1; k < 4; ++k) {
            EXPECT_TRUE(settings.IsItemShown(S::IDC_AXIS[k + 1])) << LanguageName(language) << k;
            EXPECT_EQ(rect(S::IDC_AXIS[k]).top, rect(S::IDC_AXIS[k + 1]).top) << LanguageName(language) << k;
            EXPECT_LT(rect(S::IDC_AXIS[k]).right, rect(S::IDC_AXIS[k + 1]).left)
                << LanguageName(language) << k;
        }
        const CRect label = rect(S::IDC_REDUCTION_LABEL);
        EXPECT_LT(x.right, label.left) << LanguageName(language);
        EXPECT_LE(label.right, settings.Field(S::IDC_REDUCTION).GetWidget()->geometry().left())
            << LanguageName(language);
        AuditAll("pane 135 with four sensors");
        AuditViewScrolling();
    }
    EXPECT_TRUE(m_faults.empty()) << m_faults.size() << " faults:\n" << layoutaudit::Describe(m_faults);
    program.Exit();
}

// The measuring pane during a run of a multi-sensor interface's four sensors, with the window at
// the smallest size the program allows, in German and English: the run's controls, the sensor
// lines and the four channel forms show whole (a user's login: no developer figures beside them).
// The documentation pane in a window 1300 px wide, in every language: where the view is narrower or
// lower than the pane's controls need, it scrolls rather than cut them off.
TEST_F(LayoutAuditE2E, TheDocumentationPaneScrollsInANarrowWindow) {
    sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs)) << program.Describe();
    QWidget* window = Frame().GetWidget();
    for (const int language : kLanguages) {
        Frame().ChangeLanguage(language);
        ShowPane(CDlgDocumentation::PANE_ID);
        window->resize(1300, 800);
        ASSERT_TRUE(PumpUntil([&] { return window->width() == 1300; })) << window->width();
        AuditAll("pane 136 in a window 1300 px wide");
    }
    // Another pane takes back the view's least size and sets its own.
    ShowPane(CDlgMeasureDiagram::PANE_ID);
    ShowPane(CProgramSettingsPane::kPaneId);
    EXPECT_EQ(Frame().GetClientMinimumSize(), program.composition.SettingsPane()->Pane()->ViewNeed());
    EXPECT_TRUE(m_faults.empty()) << m_faults.size() << " faults:\n" << layoutaudit::Describe(m_faults);
    program.Exit();
}

// The information page and the measurement settings of four sensors in the smallest window the
// program allows, in every language: where the view is narrower or lower than a page's controls
// need, it scrolls rather than cut them off.
TEST_F(LayoutAuditE2E, TheInformationAndSettingsOfFourSensorsScrollInTheSmallestWindow) {
    ASSERT_NO_FATAL_FAILURE(StartFourSensors());
    QWidget* window = Frame().GetWidget();
    const auto* view = qobject_cast<const QScrollArea*>(qobject_cast<QMainWindow*>(window)->centralWidget());
    ASSERT_NE(view, nullptr);
    for (const int language : kLanguages) {
        Frame().ChangeLanguage(language);
        for (const int paneId : {CDlgSensorInformationAmx::PANE_ID, CProgramSettingsPane::kPaneId}) {
            ShowPane(paneId);
            window->resize(1, 1);
            ASSERT_TRUE(PumpUntil([&] { return window->size() == window->minimumSize(); }))
                << window->width() << " x " << window->height();
            AuditAll("pane " + std::to_string(paneId) + " of four sensors in the smallest window");
            EXPECT_GT(view->horizontalScrollBar()->maximum(), 0)
                << LanguageName(language) << ", pane " << paneId << ": the view does not scroll across";
        }
    }
    EXPECT_TRUE(m_faults.empty()) << m_faults.size() << " faults:\n" << layoutaudit::Describe(m_faults);
    program.Exit();
}

// The documentation pane in the window's default size on a screen of 1600 x 1000 (as the program's
// run script shows it): whole in every language, without scrolling sideways.
TEST_F(LayoutAuditE2E, TheDocumentationPaneFitsTheDefaultWindowInEveryLanguage) {
    const CRect screen(0, 0, 1600, 1000);
    plat::SetMonitorsForTest(std::vector<plat::MonitorInfo>{{screen, screen, true}});
    sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs)) << program.Describe();
    const auto* main = qobject_cast<QMainWindow*>(Frame().GetWidget());
    ASSERT_NE(main, nullptr);
    const auto* view = qobject_cast<QScrollArea*>(main->centralWidget());
    ASSERT_NE(view, nullptr);
    for (const int language : kLanguages) {
        Frame().ChangeLanguage(language);
        ShowPane(CDlgDocumentation::PANE_ID);
        PumpFor(50);
        EXPECT_FALSE(view->horizontalScrollBar()->isVisible())
            << LanguageName(language) << ": the pane needs " << Frame().GetClientMinimumSize().cx
            << " px, the view has " << view->viewport()->width() << " in a window " << main->width()
            << " px wide";
        AuditAll("pane 136 in the default window");
    }
    EXPECT_TRUE(m_faults.empty()) << m_faults.size() << " faults:\n" << layoutaudit::Describe(m_faults);
    program.Exit();
}

TEST_F(LayoutAuditE2E, TheMeasuringPaneOfFourSensorsFitsTheSmallestWindow) {
    setenv("USER", "tester", 1);
    ASSERT_NO_FATAL_FAILURE(StartFourSensors());
    CDlgMeasureDiagram& pane = *program.composition.Run()->Pane();
    ASSERT_FALSE(pane.m_bDeveloperMode);
    QWidget* window = Frame().GetWidget();
    for (const int language : {0, 1000}) {
        Frame().ChangeLanguage(language);
        ShowPane(CDlgMeasureDiagram::PANE_ID);
        window->resize(1, 1);
        ASSERT_TRUE(PumpUntil([&] { return window->size() == QSize(800, 735); }))
            << window->width() << " x " << window->height();
        ASSERT_TRUE(
            PumpUntil([&] { return pane.IsDlgItemEnabled(CDlgMeasureDiagram::IDC_START); }, kLongWaitMs));
        pane.ClickDlgItem(CDlgMeasureDiagram::IDC_START);
        ASSERT_TRUE(PumpUntil([&] { return Displays().DiagramForm()->Chart().GetCurvePointCount(3) > 0; },
                              kLongWaitMs));
        AuditAll("pane 138 during a run of four sensors in the smallest window");
        pane.ClickDlgItem(CDlgMeasureDiagram::IDC_STOP);
        ASSERT_TRUE(PumpUntil(
            [&] { return pane.IsDlgItemEnabled(CDlgMeasureDiagram::IDC_START) && !Frame().IsBusy(); },
            kLongWaitMs));
    }
    EXPECT_TRUE(m_faults.empty()) << m_faults.size() << " faults:\n" << layoutaudit::Describe(m_faults);
    program.Exit();
}

}  // namespace
