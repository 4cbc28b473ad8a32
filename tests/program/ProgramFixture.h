// The whole program in the test process: the application object, the program's composition of the
// displays and set-up pages over its frame, and simulated sensors on pseudo-terminals that the
// program's own port search finds through the device map.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/TrqApp.h"
#include "displays/AFormChannelX.h"
#include "measurement/DlgMeasureDiagram.h"
#include "platform/DialogService.h"
#include "platform/StringTable.h"
#include "ports/PortManGui.h"
#include "program/ProgramComposition.h"
#include "program/ProgramDisplays.h"
#include "program/ProgramRun.h"
#include "program/ProgramSetup.h"
#include "sensorlink/LinkTimers.h"
#include "setup/DlgSensorConnection.h"
#include "setup/DlgStartUp.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/support/FileText.h"
#include "tests/support/MeasuredTable.h"
#include "tests/support/TestSupport.h"
#include "tools/sensor-sim/SensorSim.h"

namespace programtest {

constexpr int kLongWaitMs = 60000;

struct CommandLine {
    int argc = 1;
    std::string name = "trqk";
    std::vector<char*> argv{name.data(), nullptr};
};

// One program lifetime: construction to ExitInstance. A test that starts the program twice makes
// two of these one after the other.
class ProgramRun {
public:
    ProgramRun() = default;
    ~ProgramRun() {
        if (m_started) app.ExitInstance();
    }
    bool Start() {
        composition.Attach();
        m_started = app.InitInstance() && app.GetMainFrame() != nullptr;
        return m_started;
    }
    void Exit() {
        if (m_started) app.ExitInstance();
        m_started = false;
    }
    CMainFrame& Frame() { return *app.GetMainFrame(); }
    CProgramDisplays& Displays() { return *composition.Displays(); }
    CDlgSensorConnection& ConnectionPage() { return *composition.Setup()->ConnectionPage(); }
    // Made by the frame's finishing set-up, which runs once the program's windows are there.
    CDlgStartUp* StartUpDialog() { return composition.Setup()->StartUpDialog(); }
    // The link rests with its port open and no step pending.
    bool Connected() {
        return Frame().IsSensorInitialised() && Frame().Link().COM_GetZMCOMConfgFlow() == ZM_STOP_MEASURE &&
               In(Frame()).m_pPort && In(Frame()).m_pPort->GetPortState() == PMS_OPEN && !Frame().IsBusy();
    }
    std::string Field(int channel, CAFormChannelX::Field field) {
        return Displays().ChannelForm(channel)->GetFieldText(field);
    }
    // Rows of the connection page's port list in the state "active", in the current language.
    int ActiveRows() {
        CDlgSensorConnection& page = ConnectionPage();
        const std::string active =
            plat::LoadStringOrEmpty(static_cast<UINT>(5125 + Frame().GetLanguageOffset()));
        int count = 0;
        for (int r = 0; r < page.List().GetItemCount(); ++r) count += page.List().GetItemText(r, 6) == active;
        return count;
    }
    std::string Describe() {
        CMainFrame& f = Frame();
        return "state " + std::to_string(f.Link().COM_GetZMCOMConfgFlow()) + ", active ports " +
               std::to_string(In(f).m_nCountActivePorts) + ", sensors found " +
               std::to_string(In(f).m_nSensorsFound) + ", in use " + std::to_string(In(f).m_nSensorsInUse) +
               ", active rows " + std::to_string(ActiveRows());
    }

    CommandLine line;
    CTrqApp app{line.argc, line.argv.data()};
    CProgramComposition composition;

private:
    bool m_started = false;
};

// The readings of channel A each port streamed since its logs were last cleared, in the order of
// the ports given: what the value column of each port's sensor must hold, row for row.
inline std::vector<std::vector<double>> SentReadingsA(sensorsim::CSensorSim& sim,
                                                      const std::vector<int>& ports) {
    std::vector<std::vector<double>> sent;
    for (int port : ports) {
        sent.emplace_back();
        for (const auto& reading : sim.Port(port).StreamedReadings()) sent.back().push_back(reading[0]);
    }
    return sent;
}

// The run last started has ended and its file is written: not merely a record available, which an
// earlier run's record already is while a later run still ends.
inline bool RunEndedAndWritten(CMainFrame& frame, CProgramRun& run) {
    return !run.Pane()->Run().run.bRunning && !run.Pane()->m_bRunEndPending &&
           run.Recorder().m_bRecordAvailable && !run.Recorder().IsExportPending() && !frame.IsBusy();
}

// Save Measvalue into a file of the given name in the test's home, the file dialog answered by
// dialogs; written at once, as the export ticker's first count would write it. The file's text.
inline std::string SaveMeasuredValues(CMainFrame& frame, CProgramRun& run, plat::CScriptedDialogs& dialogs,
                                      const std::string& name) {
    const auto saved = testsupport::TestHome() / name;
    dialogs.AnswerFiles({saved.string()});
    frame.OnFileSaveMeasuredValues();
    EXPECT_TRUE(run.Outputs().IsManualExportPending());
    run.AbortExportTicker();
    return testsupport::ReadFile(saved);
}

// The run's table in a file the run wrote, read with the run's column separator and decimal sign.
inline testsupport::MeasuredTable ReadRunTable(CProgramRun& run, const std::string& text) {
    const CsvExportSnapshot& written = run.Recorder().Snapshot();
    return testsupport::ReadMeasuredTable(text, written.columnSeparator,
                                          written.decimalOffset == 1000 ? '.' : ',');
}

// The run's values saved by hand (as SaveMeasuredValues) once the run's own file is written, and read
// back: a row for each of the run's points and a value column for each sensor, holding what that
// sensor sent (sent[k] for the k-th column, as SentReadingsA gives them).
inline void ExpectTheRunSaved(CMainFrame& frame, CProgramRun& run, plat::CScriptedDialogs& dialogs,
                              const std::string& name, int points,
                              const std::vector<std::vector<double>>& sent) {
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !run.Recorder().IsWritingValues(); }, kLongWaitMs));
    const testsupport::MeasuredTable table = ReadRunTable(run, SaveMeasuredValues(frame, run, dialogs, name));
    EXPECT_FALSE(table.noValues);
    EXPECT_EQ(table.headings.size(), sent.size());
    EXPECT_EQ(static_cast<int>(table.rows.size()), points);
    EXPECT_TRUE(testsupport::ColumnsHoldTheirSensors(table, sent));
}

// A test with one simulated sensor set and one program lifetime: the test adds its sensors to sim,
// then starts both.
class ProgramE2E : public testing::Test {
protected:
    void Start() {
        ASSERT_TRUE(sim.Start());
        ASSERT_TRUE(program.Start());
    }
    CMainFrame& Frame() { return program.Frame(); }
    CProgramDisplays& Displays() { return program.Displays(); }
    bool Connected() { return program.Connected(); }
    std::string Field(int channel, CAFormChannelX::Field field) { return program.Field(channel, field); }

    sensorsim::CSensorSim sim;
    ProgramRun program;
};

}  // namespace programtest
