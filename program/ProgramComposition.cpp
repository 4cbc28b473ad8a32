/*
 * Builds the program's parts for each main frame the app creates. Attach registers Compose as the
 * frame-created hook. Compose replaces the parts of any earlier frame, creating them in dependency
 * order and wiring them through references, setters and callbacks. The destructor removes the
 * hook, so the app no longer calls into this object.
 */
#include "program/ProgramComposition.h"

#include "app/TrqApp.h"
#include "chart/dialogs/LabelDlg.h"
#include "displays/AFormChannelX.h"
#include "measurement/MeasurementRun.h"
#include "program/ProgramCalibration.h"
#include "program/ProgramDisplays.h"
#include "program/ProgramDocumentationPane.h"
#include "program/ProgramMenuServices.h"
#include "program/ProgramRun.h"
#include "program/ProgramSensorInfo.h"
#include "program/ProgramSettingsPane.h"
#include "program/ProgramSetup.h"

CProgramComposition::CProgramComposition() = default;

CProgramComposition::~CProgramComposition() {
    CTrqApp::SetFrameCreatedHook(nullptr);
}

void CProgramComposition::Attach() {
    CTrqApp::SetFrameCreatedHook([this](CMainFrame& frame) { Compose(frame); });
    // A chart label's "Properties" item runs the label's properties dialog.
    CLabelDlg::UseForChartLabels();
}

void CProgramComposition::Compose(CMainFrame& frame) {
    // The run of an earlier frame reads its settings and documentation panes and displays: it
    // goes first.
    m_pSensorInfo.reset();
    m_pRun.reset();
    m_pDocumentationPane.reset();
    m_pSettingsPane.reset();
    // The remaining parts of an earlier frame are replaced by assignment; each old object is
    // destroyed as its new one is stored.
    m_pMeasurement = std::make_unique<CMeasurementRun>();
    m_pDisplays = std::make_unique<CProgramDisplays>(frame, *m_pMeasurement);
    m_pDisplays->SetRunRecord(m_pMeasurement->RecordForChart());
    m_pSetup = std::make_unique<CProgramSetup>(frame);
    m_pDisplays->Install();
    m_pSetup->Install();
    m_pCalibration = std::make_unique<CProgramCalibration>(frame);
    m_pCalibration->Install();
    m_pMenuServices = std::make_unique<CProgramMenuServices>(frame, *m_pDisplays);
    m_pMenuServices->Install();
    m_pSettingsPane = std::make_unique<CProgramSettingsPane>(frame, *m_pDisplays);
    m_pDocumentationPane = std::make_unique<CProgramDocumentationPane>(frame);
    // The run takes references to the displays, the settings pane, the documentation pane and the
    // measurement, so all four are built before it.
    m_pRun = std::make_unique<CProgramRun>(frame, *m_pDisplays, *m_pSettingsPane, *m_pDocumentationPane,
                                           *m_pMeasurement);
    m_pRun->Install();
    // The documentation pane and the displays get the run through setters, since the run needs
    // them at construction.
    m_pDocumentationPane->SetRun(m_pRun.get());
    m_pDocumentationPane->SetCalibration(m_pCalibration.get());
    m_pDocumentationPane->Install();
    m_pDisplays->SetRun(m_pRun.get());
    m_pSettingsPane->Install();
    // Sensor info needs the displays, the setup and the run; the run and the settings pane are
    // handed it afterwards.
    m_pSensorInfo = std::make_unique<CProgramSensorInfo>(frame, *m_pDisplays, *m_pSetup, *m_pRun);
    m_pSensorInfo->Install();
    m_pRun->SetSensorInfo(m_pSensorInfo.get());
    m_pSettingsPane->SetSensorInfo(m_pSensorInfo.get());
    CProgramRun* run = m_pRun.get();
    // The setup reaches the run and the displays only through these callbacks, which capture plain
    // pointers to the current objects.
    m_pSetup->SetMeasureStopper([run] { run->StopMeasure(); });
    CProgramDisplays* displays = m_pDisplays.get();
    m_pSetup->SetRangeFormatter([displays](int channel, const std::string& valueText, char quantity) {
        CAFormChannelX* form = displays->ChannelForm(channel);
        // Without a form for the channel, the value text is returned unformatted.
        if (!form) return valueText;
        const char letter[2] = {quantity, '\0'};
        // The sensor's range in the unit its size calls for ("50.0 N·m"), not in the display's unit.
        return form->FormatDisplayValue(valueText, letter, 2, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
    });
}
