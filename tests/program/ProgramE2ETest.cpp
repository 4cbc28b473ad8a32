// The whole program against a simulated sensor on a pseudo-terminal, through the real port code:
// the application object makes the frame, the program composes the displays and the set-up pages
// over it, the start-up dialog's search finds the sensor, and its readings reach the channel
// displays.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWidget>
#include <array>
#include <filesystem>
#include <set>
#include <string>

#include "app/MenuCommands.h"
#include "chart/Archive.h"
#include "chart/Chart.h"
#include "chart/ChartLabel.h"
#include "chart/dialogs/ChartDialogIds.h"
#include "chart/dialogs/LabelDlg.h"
#include "displays/AFormDiagram.h"
#include "displays/AFormLight.h"
#include "displays/ValueDistributionServices.h"
#include "measurement/DlgMeasureDiagram.h"
#include "platform/SystemQueries.h"
#include "platform/ui/DialogWnd.h"
#include "platform/wnd/PopupMenu.h"
#include "program/ProgramRun.h"
#include "program/ProgramSetup.h"
#include "setup/DlgDiagnostic.h"
#include "tests/program/ProgramFixture.h"
#include "tests/support/LayoutAudit.h"

namespace {

using programtest::kLongWaitMs;
using programtest::ProgramE2E;
using testsupport::PumpFor;
using testsupport::PumpUntil;

TEST_F(ProgramE2E, TheSearchFindsTheSensorAndItsReadingsReachTheDisplays) {
    sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    // The finishing set-up shows the start-up dialog, whose search finds and connects the sensors.
    ASSERT_TRUE(PumpUntil([&] { return !Frame().IsSetUpPending(); }, 10000));
    // The bars host the real forms, each registered with the frame.
    for (int c = 0; c < 4; ++c) {
        ASSERT_NE(Displays().ChannelForm(c), nullptr) << c;
        EXPECT_EQ(Frame().Pointers().pFormChannel[static_cast<std::size_t>(c)], Displays().ChannelForm(c))
            << c;
    }
    ASSERT_NE(Displays().DiagramForm(), nullptr);
    EXPECT_EQ(Frame().Pointers().pDiagram, Displays().DiagramForm());
    ASSERT_NE(Displays().LightForm(), nullptr);
    EXPECT_EQ(Frame().Pointers().pLight, Displays().LightForm());

    CDlgStartUp* dialog = program.composition.Setup()->StartUpDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Frame().Pointers().pDlgStartUp, dialog);
    ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs))
        << "state " << Frame().Link().COM_GetZMCOMConfgFlow() << ", active ports "
        << In(Frame()).m_nCountActivePorts;
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_TRUE(Frame().IsWindowVisible());

    // The connection page (pane 133 of the view) lists the sensors.
    CDlgSensorConnection* page = program.composition.Setup()->ConnectionPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Frame().Pointers().pPane[1], page);
    int active = 0;
    for (int r = 0; r < page->List().GetItemCount(); ++r)
        active += page->List().GetItemText(r, 6) == "active";
    EXPECT_EQ(active, 1);

    // A reading of the sensor's two channels reaches displays A and B through the value
    // distribution.
    Frame().Link().COM_SingleShotAll(false, -1);
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (int c = 0; c < 2; ++c)
                if (Field(c, CAFormChannelX::kValue).empty()) return false;
            return true;
        },
        kLongWaitMs))
        << Field(0, CAFormChannelX::kValue) << "|" << Field(1, CAFormChannelX::kValue) << "|"
        << Field(2, CAFormChannelX::kValue) << "|" << Field(3, CAFormChannelX::kValue);
    for (int c = 0; c < 2; ++c) {
        const std::string text = Field(c, CAFormChannelX::kValue);
        EXPECT_NE(text.find_first_of("0123456789"), std::string::npos) << c << ": " << text;
    }
    // Channel B reports the speed as raw converter counts: shown in their unit, in the display and in
    // the unit the settings offer as chosen; its quantity is "other", so the measuring pane's upper
    // range value names the unknown unit.
    const std::string b = Field(1, CAFormChannelX::kValue);
    EXPECT_EQ(b.substr(b.rfind(' ') + 1), "ADU") << b;
    const ChannelDisplayRecord& record = Displays().ChannelDisplay(1);
    EXPECT_EQ(record.astrUnitText[static_cast<std::size_t>(record.nSelectedUnit)], "ADU");
    const CDlgMeasureDiagram& measuring = *program.composition.Run()->Pane();
    EXPECT_TRUE(PumpUntil([&] { return !measuring.GetDlgItemText(CDlgMeasureDiagram::IDC_RANGE).empty(); },
                          kLongWaitMs))
        << "the sensor lines are written";
    EXPECT_NE(measuring.GetDlgItemText(CDlgMeasureDiagram::IDC_RANGE).find("50.0 N·m / 10000 UKN"),
              std::string::npos)
        << measuring.GetDlgItemText(CDlgMeasureDiagram::IDC_RANGE);
    // The measuring pane names the sensor by its rotor's serial number (channel A); the connection
    // page lists the sensor's own number, as the information page's identification does.
    EXPECT_EQ(measuring.GetDlgItemText(CDlgMeasureDiagram::IDC_SERIAL), "Serial number: AB1234");
    for (int r = 0; r < page->List().GetItemCount(); ++r) {
        if (page->List().GetItemText(r, 6) == "active") {
            EXPECT_EQ(page->List().GetItemText(r, 4),
                      std::to_string(Frame().Link().Sensor(0).sStatorHeader.nSerialNumber));
        }
    }

    // A stream of both channels: the displays follow it, the torque of channel A in N·m (the
    // sensor's own unit for it) as well as the speed of channel B.
    ASSERT_TRUE(Frame().Link().COM_StartMeasure(-1, true));
    std::array<std::set<std::string>, 2> seen;
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (int c = 0; c < 2; ++c)
                seen[static_cast<std::size_t>(c)].insert(Field(c, CAFormChannelX::kValue));
            return seen[0].size() > 5 && seen[1].size() > 5;
        },
        kLongWaitMs))
        << seen[0].size() << " " << seen[1].size() << " A: " << *seen[0].begin();
    EXPECT_NE(Field(0, CAFormChannelX::kValue).find(" N·m"), std::string::npos)
        << Field(0, CAFormChannelX::kValue);
    EXPECT_NE(Field(0, CAFormChannelX::kMax).find_first_of("0123456789"), std::string::npos);
    EXPECT_TRUE(Frame().Link().COM_StopMeasure());
    ASSERT_TRUE(PumpUntil([&] { return !sim.Port(0).Stream().on; }, kLongWaitMs));
    program.Exit();
}

// Stands in for the measuring pane's recorder: every value vector of the run goes to the diagram.
class CDiagramRecorder : public IMeasureRunServices {
public:
    explicit CDiagramRecorder(CAFormDiagram& diagram) : m_diagram(diagram) {}
    bool IsRunning() const override { return true; }
    bool IsRunEnding() const override { return false; }
    bool IsOutputClosed() const override { return false; }
    bool IsWaitingForTrigger() const override { return false; }
    bool IsRecordStarted() const override { return false; }
    void CheckTriggerThresholds(int, double) override {}
    void RecordValues(const std::array<double, 4>& values) override {
        static constexpr std::uint8_t kActive[4] = {1, 1, 0, 0};
        double x = 0.0;
        m_diagram.AddMeasuredPoint(values.data(), false, kActive, {0, 1, 2, 3}, &x);
        ++recorded;
    }
    void StopRunForLostSensor() override {}
    int recorded = 0;

private:
    CAFormDiagram& m_diagram;
};

// The measuring mode shows the display bars of the sensor's two channels and the diagram; during a run the
// displays and the chart follow the sensor (the frame's picture is left in the temporary folder); hiding a
// channel display afterwards is stored in the sensor.
// Connected, the sensor's reading of its initialisation is on the channel displays: the first
// time the measuring mode shows them they carry the sensor's values, not empty fields, before any
// run or single reading.
TEST_F(ProgramE2E, TheDisplaysShowTheSensorsReadingOnTheirFirstShowing) {
    sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs)) << program.Describe();
    Frame().ShowPane(CDlgMeasureDiagram::PANE_ID);
    ASSERT_EQ(Frame().GetCurrentPaneId(), CDlgMeasureDiagram::PANE_ID);
    const std::array<CAFormChannelX::Field, 4> fields{CAFormChannelX::kValue, CAFormChannelX::kTara,
                                                      CAFormChannelX::kMin, CAFormChannelX::kMax};
    auto filled = [&] {
        for (int c = 0; c < 2; ++c)
            for (const auto field : fields)
                if (Field(c, field).find_first_of("0123456789") == std::string::npos) return false;
        return true;
    };
    for (int c = 0; c < 2; ++c) EXPECT_TRUE(Displays().ChannelForm(c)->IsWindowVisible()) << c;
    EXPECT_TRUE(PumpUntil(filled, kLongWaitMs))
        << Field(0, CAFormChannelX::kValue) << "|" << Field(0, CAFormChannelX::kTara) << "|"
        << Field(1, CAFormChannelX::kValue) << "|" << Field(1, CAFormChannelX::kMax);
    EXPECT_NE(Field(1, CAFormChannelX::kValue).find("ADU"), std::string::npos)
        << Field(1, CAFormChannelX::kValue);
}

TEST_F(ProgramE2E, TheFrameDuringARunFromTheSensor) {
    sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs))
        << "state " << Frame().Link().COM_GetZMCOMConfgFlow() << ", active ports "
        << In(Frame()).m_nCountActivePorts;
    Frame().SendMessage(WM_COMMAND, menucmd::ID_MODE_MEASURE_DIAGRAM, 0);
    for (int bar : {0, 1, CMainFrame::BAR_DIAGRAM, CMainFrame::BAR_NAVIGATION})
        EXPECT_TRUE(Frame().Bar(bar).IsWindowVisible()) << bar;
    for (int bar : {2, 3}) EXPECT_FALSE(Frame().Bar(bar).IsWindowVisible()) << bar;

    CAFormDiagram& diagram = *Displays().DiagramForm();
    // Before the first run: each Y axis's labels, a tick apart, all differ.
    CChart& chart = *diagram.Chart().GetChart();
    ASSERT_GT(chart.GetYAxisCount(), 0);
    for (int i = 0; i < chart.GetYAxisCount(); ++i) {
        CChartAxis& axis = chart.GetYAxis(i);
        double min = 0, max = 0, step = 0;
        axis.GetRange(&min, &max, &step);
        ASSERT_GT(axis.TickStep(), 0) << i;
        std::vector<std::string> labels;
        for (double v = min; v <= max && labels.size() < 100; v += axis.TickStep())
            labels.push_back(axis.FormatLabel(v, true));
        ASSERT_GE(labels.size(), 3u) << i;
        for (std::size_t k = 1; k < labels.size(); ++k)
            EXPECT_NE(labels[k], labels[k - 1]) << "axis " << i << " " << axis.GetDisplayFmt();
    }
    CDiagramRecorder recorder(diagram);
    Displays().Distribution().SetMeasureRun(&recorder);
    diagram.Chart().ReallocateMemory(200000, 4);
    diagram.InitChartForMeasurement(true);
    // One sensor: the chart has the curves and Y axes of its two channels only.
    for (int curve = 0; curve < 4; ++curve) EXPECT_EQ(diagram.CurveVisible(curve), curve < 2) << curve;
    ASSERT_TRUE(Frame().Link().COM_StartMeasure(-1, true));
    ASSERT_TRUE(PumpUntil([&] { return recorder.recorded > 1000 && !Field(1, CAFormChannelX::kMax).empty(); },
                          kLongWaitMs))
        << recorder.recorded << " recorded, state " << Frame().Link().COM_GetZMCOMConfgFlow();
    EXPECT_GT(diagram.Chart().GetCurvePointCount(0), 0);
    // The picture with at least one redraw of the chart.
    const int drawn = diagram.Chart().GetCurvePointCount(0);
    EXPECT_TRUE(PumpUntil([&] { return diagram.Chart().GetCurvePointCount(0) > drawn; }, kLongWaitMs));
    const auto png = std::filesystem::temp_directory_path() / "trqk-frame-run.png";
    EXPECT_TRUE(Frame().GrabToFile(png));
    EXPECT_TRUE(Frame().Link().COM_StopMeasure());
    ASSERT_TRUE(PumpUntil([&] { return !sim.Port(0).Stream().on; }, kLongWaitMs));
    // The measuring pane's end of a run: the link back to idle.
    Displays().Distribution().SetMeasureRun(nullptr);
    In(Frame()).m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
    ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs));

    // Channel B's display off and on again: each time the sensor takes the software configuration
    // with the display switch.
    for (const int shown : {0, 1}) {
        SCOPED_TRACE(shown);
        const std::size_t writes = sim.Port(0).WrittenBlocks().size();
        Frame().SendMessage(WM_COMMAND, menucmd::ID_VIEW_DIGITAL_FIRST + 1, 0);
        EXPECT_EQ(Frame().Bar(1).IsWindowVisible() != FALSE, shown == 1);
        // The record takes the new settings with the sensor's acknowledgement.
        ASSERT_TRUE(PumpUntil(
            [&] {
                return sim.Port(0).WrittenBlocks().size() > writes &&
                       In(Frame()).m_aSensor[0].sStatorSoftwareConfig.byDisplaySwitchB == shown;
            },
            kLongWaitMs))
            << "writes " << sim.Port(0).WrittenBlocks().size() << ", state "
            << Frame().Link().COM_GetZMCOMConfgFlow();
        EXPECT_TRUE(sim.Port(0).WrittenBlocks().back().accepted);
    }
    program.Exit();
}

// The sensor connection page as the user opens it: the list and its group frame fill the view; each
// column of the list is at least as wide as its heading and its cells in the current language and
// the list's width beyond that is shared by the columns' weights, at any window size; a list
// narrower than that scrolls sideways rather than cut them; the check boxes below it take the room
// their texts need beside the Update button; nothing on the page is cut or overlaps. The page's
// texts follow the language: at once while it is shown, at its next showing when the switch came
// while it was hidden.
TEST_F(ProgramE2E, TheConnectionPageFillsTheViewAndFollowsTheLanguage) {
    sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs));
    Frame().SendMessage(WM_COMMAND, menucmd::ID_MODE_SENSOR_CONNECTION, 0);
    CDlgSensorConnection& page = program.ConnectionPage();
    ASSERT_TRUE(PumpUntil([&] { return page.IsWindowVisible() != FALSE; }));
    const auto geometry = [](CButton& control) {
        const QRect r = control.GetWidget()->geometry();
        return CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    };
    const auto listWidth = [&] {
        CRect list;
        page.List().GetWindowRect(&list);
        return list.Width();
    };
    const auto sideways = [&] {
        for (const QScrollBar* bar : page.List().GetWidget()->findChildren<QScrollBar*>())
            if (bar->orientation() == Qt::Horizontal) return bar->isVisible();
        return false;
    };
    // Each column against what its heading and its cells need; the list's spare width beyond that
    // by the weights, or, where there is none, the interface column shorter (down to its port
    // names) and the list scrolls. Nothing on the page is cut or overlaps.
    constexpr std::array<int, 8> kWeights{36, 5, 10, 4, 12, 12, 17, 30};
    const auto checkColumns = [&](const std::string& where) {
        SCOPED_TRACE(where);
        CPortListCtrl& list = page.List();
        const auto need = [&](int c) {
            return std::max(list.GetHeadingWidth(c), list.GetColumnContentWidth(c));
        };
        int needed = 0, sum = 0;
        for (int c = 0; c < 8; ++c) needed += need(c);
        const int room = listWidth() - 4;
        for (int c = 0; c < 8; ++c) {
            EXPECT_GE(list.GetColumnWidth(c), list.GetHeadingWidth(c)) << "heading of column " << c << " cut";
            if (c > 0) {
                EXPECT_GE(list.GetColumnWidth(c), need(c)) << "a cell of column " << c << " cut";
            }
            if (c < 7 && needed <= room) {
                EXPECT_EQ(list.GetColumnWidth(c) - need(c),
                          (room - needed) * kWeights[static_cast<std::size_t>(c)] / 126)
                    << c;
            }
            sum += list.GetColumnWidth(c);
        }
        EXPECT_GE(list.GetColumnWidth(0), list.GetLeastInterfaceWidth());
        if (needed <= room) {
            EXPECT_EQ(sum, room);
        }
        EXPECT_EQ(sideways(), sum > listWidth()) << "columns " << sum << ", list " << listWidth();
        const std::vector<layoutaudit::Fault> faults = layoutaudit::AuditWindow(page.GetWidget());
        EXPECT_TRUE(faults.empty()) << layoutaudit::Describe(faults);
    };

    int narrowFirstColumn = 0;
    for (const CSize size : {CSize(1000, 700), CSize(1500, 950), CSize(760, 560)}) {
        SCOPED_TRACE(size.cx);
        Frame().MoveWindow(0, 0, size.cx, size.cy);
        // The page follows the view once the event loop has passed the new size on.
        ASSERT_TRUE(PumpUntil([&] {
            const CRect view = Frame().View().GetClientRect();
            return view.Width() > size.cx / 3 && listWidth() == view.Width() - 39;
        })) << "list "
            << listWidth() << ", view " << Frame().View().GetClientRect().Width();
        const CRect view = Frame().View().GetClientRect();
        EXPECT_EQ(page.GroupRect(), CRect(10, 5, view.Width() - 9, view.Height() - 10));
        checkColumns("English, " + std::to_string(size.cx));
        if (size.cx != 760) {
            EXPECT_GT(page.List().GetColumnWidth(0), narrowFirstColumn);
            narrowFirstColumn = page.List().GetColumnWidth(0);
        } else {
            EXPECT_TRUE(sideways()) << "a window this narrow leaves the list narrower than its columns need";
        }

        // Update, then the two check boxes, side by side in the frame, each as wide as its text needs.
        const CRect update = geometry(page.UpdateButton());
        const CRect usbOnly = geometry(page.UsbOnlyBox());
        const CRect onlyPrevious = geometry(page.OnlyPreviousBox());
        EXPECT_LT(update.right, usbOnly.left);
        EXPECT_LE(usbOnly.right, onlyPrevious.left);
        for (CButton* box : {&page.UsbOnlyBox(), &page.OnlyPreviousBox()})
            EXPECT_GE(geometry(*box).Width(), box->GetIdealSize().cx);
        EXPECT_LE(onlyPrevious.right, page.GroupRect().right);
        EXPECT_LE(onlyPrevious.bottom, page.GroupRect().bottom);
    }
    // The list scrolled to its end shows the last column whole.
    for (QScrollBar* bar : page.List().GetWidget()->findChildren<QScrollBar*>())
        if (bar->orientation() == Qt::Horizontal) bar->setValue(bar->maximum());
    CRect last;
    ASSERT_TRUE(page.List().GetCellRect(0, 7, last));
    EXPECT_GT(page.List().GetScrollX(), 0);
    EXPECT_LE(last.right, page.List().GetClientRect().right);
    Frame().MoveWindow(0, 0, 1500, 950);
    ASSERT_TRUE(PumpUntil([&] { return listWidth() == Frame().View().GetClientRect().Width() - 39; }));
    EXPECT_EQ(page.List().GetScrollX(), 0) << "a list wide enough shows its first column";

    // The connected sensor's row: its upper range values with their units.
    EXPECT_EQ(page.List().GetItemText(0, 5), "50.0 N·m/10000 UKN");

    // Shown: the switch re-texts the page and its rows at once.
    const auto activeRows = [&](const char* active) {
        int rows = 0;
        for (int r = 0; r < page.List().GetItemCount(); ++r) rows += page.List().GetItemText(r, 6) == active;
        return rows;
    };
    Frame().SendMessage(WM_COMMAND, menucmd::ID_LANGUAGE_GERMAN, 0);
    EXPECT_EQ(page.UpdateButton().GetWindowText(), "Aktualisieren");
    EXPECT_EQ(page.UsbOnlyBox().GetWindowText(), " Nur USB");
    EXPECT_EQ(page.OnlyPreviousBox().GetWindowText(), "Nur zuvor\nverfügbare");
    EXPECT_EQ(activeRows("aktiv"), 1);
    for (CButton* box : {&page.UsbOnlyBox(), &page.OnlyPreviousBox()})
        EXPECT_GE(geometry(*box).Width(), box->GetIdealSize().cx) << box->GetWindowText();
    checkColumns("German");
    // Hidden: at the next showing.
    // Each switch is asked again until the frame's short guard against a second one has passed.
    const auto show = [&](UINT command, bool pageShown) {
        return PumpUntil([&] {
            Frame().SendMessage(WM_COMMAND, command, 0);
            return (page.IsWindowVisible() != FALSE) == pageShown;
        });
    };
    ASSERT_TRUE(show(menucmd::ID_MODE_MEASURE_ADJUST, false));
    Frame().SendMessage(WM_COMMAND, menucmd::ID_LANGUAGE_FRENCH, 0);
    EXPECT_EQ(page.UpdateButton().GetWindowText(), "Aktualisieren");
    ASSERT_TRUE(show(menucmd::ID_MODE_SENSOR_CONNECTION, true));
    EXPECT_EQ(page.UpdateButton().GetWindowText(), "Actualiser");
    EXPECT_EQ(page.UsbOnlyBox().GetWindowText(), "USB uniquement");
    EXPECT_EQ(activeRows("Actif"), 1);
    checkColumns("French");
    program.Exit();
}

// The diagnosis pane in the assembled program: its command shows it (the menu offers no item for
// it), and its buttons send their frames to the connected sensor through the program's own link.
TEST_F(ProgramE2E, TheDiagnosisPaneSendsItsFramesThroughTheProgramsLink) {
    const int port = sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs));
    Frame().SendMessage(WM_COMMAND, menucmd::ID_MODE_DIAGNOSTIC, 0);
    CDlgDiagnostic* pane = program.composition.Setup()->Diagnosis();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return pane->IsWindowVisible() != FALSE; }));
    EXPECT_EQ(Frame().GetCurrentPaneId(), CProgramSetup::kDiagnosisPaneId);
    sim.Port(port).ClearLogs();
    testsupport::ScriptedDialogs().Clear();
    pane->ClickDlgItem(CDlgDiagnostic::IDC_ACK);
    ASSERT_TRUE(PumpUntil([&] { return !sim.Port(port).ReceivedFrames().empty(); }, kLongWaitMs));
    EXPECT_EQ(sim.Port(port).ReceivedBytes(), (sensorsim::Bytes{0x02, 0x06, 0x01, 0xFF, 0x00, 0x06, 0x19}));
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownTexts().empty());
    // The label of the system's port list and the default button stay hidden; Enter in the pane
    // sends nothing and leaves it on show.
    EXPECT_FALSE(pane->IsDlgItemVisible(CDlgDiagnostic::IDC_PORTS_LABEL));
    EXPECT_FALSE(pane->IsDlgItemVisible(CDlgDiagnostic::IDC_HIDDEN_DEFAULT));
    sim.Port(port).ClearLogs();
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent enter(type, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(pane->GetWidget(), &enter);
    }
    testsupport::PumpFor(100);
    EXPECT_TRUE(pane->IsWindowVisible());
    EXPECT_TRUE(sim.Port(port).ReceivedBytes().empty());
    program.Exit();
}

// At its default size on a 1400 x 950 screen the frame in measuring mode, with one sensor of two
// channels, gives the diagram bar room for a chart of more than the bar's own minimum height: the
// displays of the absent channels C and D take no room in the right column.
TEST_F(ProgramE2E, TheChartHasRoomAtTheDefaultWindowSize) {
    const CRect screen(0, 0, 1400, 950);
    plat::SetMonitorsForTest(std::vector<plat::MonitorInfo>{{screen, screen, true}});
    sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs));
    Frame().SendMessage(WM_COMMAND, menucmd::ID_MODE_MEASURE_DIAGRAM, 0);
    CDockingBarCF& bar = Frame().Bar(CMainFrame::BAR_DIAGRAM);
    CGraphicDisplayWnd& chart = Displays().DiagramForm()->Chart();
    // The chart follows the bar's layout once the event loop has run.
    ASSERT_TRUE(PumpUntil([&] { return bar.IsWindowVisible() && chart.GetClientRect().Height() >= 160; },
                          kLongWaitMs))
        << "bar " << bar.GetClientRect().Height() << ", chart " << chart.GetClientRect().Height();
    EXPECT_LE(Frame().GetWindowRect().Height(), screen.Height());
    for (int channel : {2, 3}) EXPECT_FALSE(Frame().Bar(channel).IsWindowVisible()) << channel;
    program.Exit();
    plat::SetMonitorsForTest(std::nullopt);
}

// A label in the diagram's chart (as the curve page's formula puts one there): its pop-up item
// "Properties", clicked with the right button on the label, runs the label's properties dialog,
// whose choices the label takes and its archive keeps.
TEST_F(ProgramE2E, ALabelsPropertiesItemRunsItsDialog) {
    sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs));
    Frame().SendMessage(WM_COMMAND, menucmd::ID_MODE_MEASURE_DIAGRAM, 0);
    CChart& chart = *Displays().DiagramForm()->Chart().GetChart();
    ASSERT_TRUE(PumpUntil([&] { return chart.IsWindowVisible() && chart.GetClientRect().Height() >= 100; },
                          kLongWaitMs));
    CChartLabel* label = chart.InsertLabel(CRect(30, 30, 150, 60), "Gearbox 7");
    ASSERT_NE(label, nullptr);
    label->SetBorder(false);
    label->SetTransparent(false);
    label->SetAlignment(0);
    chart.Invalidate();
    PumpFor(50);

    std::vector<std::string> offered;
    CPopupMenu::SetScript([&](const std::vector<CPopupMenuItem>& items) {
        for (const CPopupMenuItem& item : items) offered.push_back(item.text);
        for (const CPopupMenuItem& item : items)
            if (item.text == "Properties") return item.id;
        return 0u;
    });
    std::vector<std::string> dialogs;
    plat::SetModalDialogHook([&](CDialog& dialog) {
        dialogs.push_back(dialog.GetWindowText());
        if (!dynamic_cast<CLabelDlg*>(&dialog)) return dialog.EndDialog(IDCANCEL);
        EXPECT_EQ(dialog.IsDlgButtonChecked(chartdlg::IDC_CBBORDER), BST_UNCHECKED);
        dialog.ClickDlgItem(chartdlg::IDC_CBBORDER);
        dialog.ClickDlgItem(chartdlg::IDC_CBLABELTRANSPARENT);
        dialog.ChooseItem(chartdlg::IDC_ALIGNMENT, 2);
        if (dialog.GetCount(chartdlg::IDC_CURVE) > 0) dialog.ChooseItem(chartdlg::IDC_CURVE, 0);
        dialog.ClickDlgItem(IDOK);
    });
    // The label chosen with the left button, then the right button on it.
    const CPoint inside = label->GetRect().CenterPoint();
    const auto mouse = [&](QEvent::Type type, Qt::MouseButton button) {
        QMouseEvent event(type, QPointF(inside.x, inside.y), QPointF(inside.x, inside.y), button,
                          type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(chart.GetWidget(), &event);
    };
    mouse(QEvent::MouseMove, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton);
    mouse(QEvent::MouseButtonPress, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, Qt::RightButton);
    PumpFor(50);
    CPopupMenu::SetScript(nullptr);
    plat::SetModalDialogHook({});
    EXPECT_EQ(offered, std::vector<std::string>{"Properties"});
    ASSERT_EQ(dialogs, std::vector<std::string>{"Properties"});
    EXPECT_TRUE(label->GetBorder());
    EXPECT_TRUE(label->GetTransparent());
    EXPECT_EQ(label->GetAlignment(), 2);

    // The chart's archive keeps what the dialog set.
    CArchive out;
    label->Serialize(out);
    CChartLabel kept;
    CArchive in(out.Bytes());
    kept.Serialize(in);
    EXPECT_TRUE(kept.GetBorder());
    EXPECT_TRUE(kept.GetTransparent());
    EXPECT_EQ(kept.GetAlignment(), 2);
    EXPECT_EQ(kept.GetCurve(), label->GetCurve());
    program.Exit();
}

}  // namespace
