/*
 * Carries the measuring run's side of the program. It reads the measurement settings and drives
 * the displays through CProgramDisplays. It also lends its services to the recorder, outputs,
 * evaluation and trigger it builds over the documentation pane's record, texts and file names.
 * Install registers the measuring pane's factory and hooks the run into the value distribution,
 * which then hands each sample to RecordValues and CheckTriggerThresholds. Once made, the
 * measuring pane starts and stops runs, and PrepareRun fixes the curve assignment and the sensors
 * before each start. Run flags live in the measurement's shared run state, which the trigger and
 * the diagram also work on.
 */
#include "program/ProgramRun.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <utility>

#include "app/FrameNavigation.h"
#include "app/MainFrame.h"
#include "app/TrqView.h"
#include "common/NumberText.h"
#include "common/TextHelpers.h"
#include "displays/AFormChannelX.h"
#include "displays/AFormDiagram.h"
#include "displays/AFormLight.h"
#include "measurement/DlgDocumentation.h"
#include "measurement/DlgMeasureAdjustRules.h"
#include "platform/DialogService.h"
#include "platform/Profile.h"
#include "platform/ProgramStart.h"
#include "platform/StringTable.h"
#include "program/ProgramDisplays.h"
#include "program/ProgramDocumentationPane.h"
#include "program/ProgramSensorInfo.h"
#include "program/ProgramSettingsPane.h"
#include "sensorlink/SensorLink.h"
#include "sensorlink/Talvik_Send.h"
#include "sensorlink/ZMStates.h"

namespace {

constexpr int kStatusReady = 5270;
constexpr int kStatusProgress = 5291;

}  // namespace

CProgramRun::CProgramRun(CMainFrame& frame, CProgramDisplays& displays, CProgramSettingsPane& settings,
                         CProgramDocumentationPane& documentation, CMeasurementRun& measurement)
    : m_frame(frame),
      m_displays(displays),
      m_settings(settings),
      m_adjust(settings.Settings()),
      m_documentationPane(documentation),
      m_documentation(documentation.Documentation()),
      m_texts(documentation.Texts()),
      m_names(documentation.FileNames()),
      m_measurement(measurement),
      m_outputs(m_documentation, m_texts, m_names, *this),
      m_recorder(*this, m_outputs, measurement),
      m_evaluation(*this),
      m_trigger(*this, measurement.RunState().run) {}

CProgramRun::~CProgramRun() {
    // Stops any running export and unhooks the run from the distribution, which the displays own
    // and which the composition keeps alive longer than the run, so no sample reaches a destroyed
    // run.
    m_recorder.AbortExportTicker();
    m_displays.Distribution().SetMeasureRun(nullptr);
}

void CProgramRun::Install() {
    CTrqView::SetPaneFactory(CDlgMeasureDiagram::PANE_ID, [this](CWnd& view) -> std::unique_ptr<CWnd> {
        auto pane = std::make_unique<CDlgMeasureDiagram>(m_frame, *this);
        CRect client;
        view.GetClientRect(&client);
        // The page fills the view's client area; on a failed create the view gets null and nothing
        // is registered.
        if (!pane->CreatePage(&view, client)) return nullptr;
        m_pPane = pane.get();
        // The settings pane, the link's services and the frame's stored settings all learn of the
        // new pane; the link's services are read, changed and written back so their other entries
        // stay.
        m_settings.SetMeasuringPane(m_pPane);
        CLinkServices services = m_frame.Link().COM_GetServices();
        services.pMeasurePane = m_pPane;
        m_frame.Link().COM_SetServices(services);
        m_frame.AddPaneSettings(m_pPane);
        return pane;
    });
    // The converter reports to the frame's window with NOTIFY_MESSAGE; the recorder runs its
    // exports through it.
    m_pTicker =
        std::make_unique<CThreadedConvertFile>(m_frame.GetSafeHwnd(), CThreadedConvertFile::NOTIFY_MESSAGE);
    m_recorder.SetTicker(m_pTicker.get());
    // From here on the distribution hands each sample's values to this run.
    m_displays.Distribution().SetMeasureRun(this);
    m_frame.SetRecording(this);
    m_frame.SetRunControl(this);
    m_frame.SetStorageServices(this);
    m_frame.SetPaneLanguage(CTrqView::IndexOfPane(CDlgMeasureDiagram::PANE_ID), this);
    CLinkServices services = m_frame.Link().COM_GetServices();
    services.pDocumentation = this;
    m_frame.Link().COM_SetServices(services);
}

// --- Settings -----------------------------------------------------------------------------------

int CProgramRun::AxisSource(int axis) const {
    // An axis out of range gives source 0, and AxisOn gives false for it.
    if (axis < 0 || axis >= MeasureAdjustStruct::AXES) return 0;
    return m_adjust.m_s.sAxis[static_cast<std::size_t>(axis)].iSource;
}
bool CProgramRun::AxisOn(int axis) const {
    if (axis < 0 || axis >= MeasureAdjustStruct::AXES) return false;
    return m_adjust.m_s.sAxis[static_cast<std::size_t>(axis)].bOn != 0;
}
int CProgramRun::TriggerStopSource() const {
    return m_adjust.m_s.iTrggrStopSource;
}
double CProgramRun::MeasurePeriod() const {
    // A measuring-settings service on the link decides the period when there is one; the stored
    // setting is used otherwise.
    if (const ILinkMeasureSettings* settings = m_frame.Link().COM_GetServices().pMeasureSettings)
        return settings->GetMeasuringPeriod();
    return m_adjust.m_s.dMeasurePeriod;
}
// The measurement settings mark the recorded channels (one sensor) or sensors (several) in the
// value distribution.
bool CProgramRun::ChannelRecorded(int channel) const {
    const bool marked = m_displays.Distribution().IsChannelActive(channel);
    // E.g. with three sensors channel 3 is never recorded; with one sensor only channels 0 and 1
    // (A and B) can be.
    if (m_frame.Link().CountActivePorts() > 1) return channel < m_frame.Link().CountActivePorts() && marked;
    return channel < 2 && marked;
}
int CProgramRun::ReductionFactor() const {
    // A reduction factor below 1 is taken as 1, e.g. 0 gives 1.
    return std::max(1, m_displays.Records().m_nReductionFactor);
}
std::string CProgramRun::PlannedDurationText() const {
    return m_settings.PlannedDurationText();
}
std::string CProgramRun::PlannedTimeLabel() const {
    return m_settings.PlannedTimeLabel();
}
int CProgramRun::RecordedChannelCount() const {
    int count = 0;
    for (int c = 0; c < 4; ++c) count += ChannelRecorded(c) ? 1 : 0;
    return count;
}
std::string CProgramRun::StartAddOnProgram() const {
    return Unset(m_adjust.m_strStartAddProg);
}
std::string CProgramRun::StopAddOnProgram() const {
    return Unset(m_adjust.m_strStopAddProg);
}
bool CProgramRun::HasIoNioLimits() const {
    return CValidation_IO_NIO::HasAnyLimit(CurrentIoNioInputs().limits);
}
// The rate the first sensor keeps in its software configuration, by the rate list's text; the
// frame's rate until the sensor's configuration has been read.
std::string CProgramRun::SamplingRateText() const {
    if (m_frame.Link().CountActivePorts() < 1) return "n.a.";
    const std::uint32_t kept = m_frame.Link().Sensor(0).sStatorSoftwareConfig.nRateIndex;
    // A kept index at or beyond the list's RATES entries falls back to the frame's index, e.g.
    // before the sensor's configuration has been read.
    const int index = kept < static_cast<std::uint32_t>(CDlgMeasureAdjustRules::RATES)
                          ? static_cast<int>(kept)
                          : m_frame.GetMeasureRateIndex();
    const std::string text = plat::LoadStringOrEmpty(
        static_cast<UINT>(CDlgMeasureAdjustRules::RateIndexToStringId(index) + LanguageOffset()));
    // A rate whose string is missing from the table shows as "n.a." as well.
    return text.empty() ? "n.a." : text;
}
// A channel's upper range value in the display format of its channel form, with its unit.
std::string CProgramRun::RangeText(int form, unsigned code, std::uint8_t quantity) const {
    const std::string value = CTalvik_Send::VersionText(code);
    CAFormChannelX* channel = m_displays.ChannelForm(form);
    if (!channel) return value;
    // The quantity byte is passed to the form as a one-letter string; without a channel form the
    // range text stays unformatted.
    const char letter[2] = {static_cast<char>(quantity), '\0'};
    return channel->FormatDisplayValue(value, letter, 2, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr);
}
// The upper range values of the sensors, in their channels' display formats, as the pane's line
// shows them after its label.
std::string CProgramRun::UpperRangeText() const {
    const int ports = m_frame.Link().CountActivePorts();
    if (ports < 1) return ": n.a.";
    if (ports > 1) {
        // The text ends in a space, so the first entry gets no separator and each later one is
        // preceded by "; ". E.g. sensors 1 and 3 listed give ": \n     1) x; 3) y".
        std::string text = ": \n     ";
        for (int n = 0; n < std::min(ports, 4); ++n) {
            // A sensor whose check box on the measuring pane is cleared is left out; without a
            // pane every sensor up to the fourth is listed.
            if (m_pPane &&
                !m_pPane->IsDlgButtonChecked(CDlgMeasureDiagram::IDC_SENSOR_1 + static_cast<UINT>(n)))
                continue;
            if (text.back() != ' ') text += "; ";
            const RotorHeaderContent& header = m_frame.Link().Sensor(n).sRotorHeader;
            text += std::to_string(n + 1) + ") " + RangeText(n, header.nRangeCodeA, header.byQuantityA);
        }
        return text;
    }
    const SENSORRECORD& sensor = m_frame.Link().Sensor(0);
    const std::string a = RangeText(0, sensor.sRotorHeader.nRangeCodeA, sensor.sRotorHeader.byQuantityA);
    // A single sensor with stator id 5 and bAmxUsb set lists channel A only; any other single
    // sensor lists A and B.
    if (sensor.byStatorId == 5 && sensor.bAmxUsb) return " ( A ): " + a;
    return " ( A / B ): " + a + " / " +
           RangeText(1, sensor.sRotorHeader.nRangeCodeB, sensor.sRotorHeader.byQuantityB);
}

// --- Displays -----------------------------------------------------------------------------------

void CProgramRun::SetLightState(int state) {
    if (CAFormLight* light = m_displays.LightForm()) light->SetLightState(state);
}
void CProgramRun::EnableChannelFormButtons(bool enable) {
    for (int c = 0; c < 4; ++c)
        if (CAFormChannelX* form = m_displays.ChannelForm(c)) {
            // The tare, min-reset and max-reset buttons are switched together on each channel form
            // present.
            form->TaraButton().EnableWindow(enable);
            form->MinResetButton().EnableWindow(enable);
            form->MaxResetButton().EnableWindow(enable);
        }
}
void CProgramRun::ClearChannelForms() {
    for (int c = 0; c < 4; ++c)
        if (CAFormChannelX* form = m_displays.ChannelForm(c)) {
            form->SetValueText("---");
            form->SetTaraText("---");
            form->SetMinText("---");
            form->SetMaxText("---");
        }
    // After the forms show "---", the distribution is told that they hold no readings.
    m_displays.Distribution().MarkNoReadings();
}
void CProgramRun::KeepChannelForms() {
    m_displays.Distribution().KeepShownWithoutReadings();
}
void CProgramRun::InitChartForMeasurement(bool clear) {
    m_displays.InitChartForMeasurement(clear);
}
void CProgramRun::SetPointLimit(bool on, int points) {
    MeasureRunState& run = m_measurement.RunState().run;
    // The limit goes into the shared run state, which the diagram is then given.
    run.bPointLimit = on;
    run.nPointLimit = points;
    if (CAFormDiagram* diagram = m_displays.DiagramForm()) diagram->SetRunState(&run);
}
std::uint64_t CProgramRun::StreamSamplesTaken() const {
    return m_displays.Distribution().SamplesDistributed();
}
std::int64_t CProgramRun::MaxCounterOfActiveSensors() const {
    const CAFormDiagram* diagram = m_displays.DiagramForm();
    return diagram ? diagram->GetMaxCounterOfActiveSensors() : 0;
}
void CProgramRun::ReallocateChart(int points, int curves) {
    if (CAFormDiagram* diagram = m_displays.DiagramForm()) diagram->Chart().ReallocateMemory(points, curves);
}
void CProgramRun::StartAutoStoreDiagram() {
    if (CAFormDiagram* diagram = m_displays.DiagramForm()) diagram->StartAutoStoreDiagram();
}
// The curve shows at once; its Y-axis source (the settings' axis of the sensor, -1 while hidden)
// is the diagram's from the next run on.
void CProgramRun::ShowSensorCurve(int sensor, bool shown, int source) {
    // A negative source keeps the curve out of the next run even when shown is true; the chart
    // itself follows shown at once.
    m_displays.SetSensorCurveShown(sensor, shown && source >= 0);
    if (CAFormDiagram* diagram = m_displays.DiagramForm())
        diagram->Chart().showCurve(sensor, shown, shown, false);
}
void CProgramRun::ClearValuesRegistered() {
    m_displays.Distribution().ClearMaxHoldValid();
}
void CProgramRun::FetchTriggerSources() {
    m_displays.Distribution().FetchTriggerSources(m_adjust.m_s.iTrggrStartSource,
                                                  m_adjust.m_s.iTrggrStopSource);
}
void CProgramRun::ArmTrigger() {
    // The distribution derives its trigger flags before the settings are copied; the period comes
    // from MeasurePeriod, so the link's settings service wins over the stored value.
    m_displays.Distribution().DeriveTriggerFlags();
    const MeasureAdjustStruct& s = m_adjust.m_s;
    TriggerSettings settings;
    settings.iStartSource = s.iTrggrStartSource;
    settings.iStartDirection = s.iTrggrStartDirection;
    settings.tStartTime = s.tStartTime;
    settings.dStartValue = s.dTrggrStartValue;
    settings.iStopSource = s.iTrggrStopSource;
    settings.iStopDirection = s.iTrggrStopDirection;
    settings.dStopValue = s.dTrggrStopValue;
    settings.dMeasureCount = s.dMeasureCount;
    settings.dMeasureDuration = s.dMeasureDuration;
    settings.dMeasurePeriod = MeasurePeriod();
    m_trigger.Arm(settings, TriggerSensors());
}
// The band of a channel's threshold is a share of its sensor's upper range in the unit the channel
// shows: channel c is read from the sensor and the display record that the sensor index map gives
// it (with one sensor, channels A and B of sensor 0 in records 0 and 1).
TriggerSensorInputs CProgramRun::TriggerSensors() const {
    const ISensorLink& link = m_frame.Link();
    TriggerSensorInputs sensors;
    sensors.nActivePorts = link.CountActivePorts();
    sensors.nDeviceType0 = link.Sensor(0).byStatorId;
    sensors.bySensorByte5 = link.Sensor(0).bNoDigitalInput ? 1 : 0;
    sensors.dUpperRangeB0 = link.Sensor(0).sRotorHeader.dUpperRangeB;
    for (int c = 0; c < 4; ++c) {
        // The sensor index map is clamped to records 0..3, e.g. an entry of 6 reads record 3; with
        // one sensor every channel takes range A of sensor 0.
        const int record = std::clamp(link.COM_GetSensorIndex(c), 0, 3);
        const auto k = static_cast<std::size_t>(c);
        sensors.adUpperRangeA[k] =
            link.Sensor(sensors.nActivePorts > 1 ? record : 0).sRotorHeader.dUpperRangeA;
        sensors.apDisplay[k] = &m_displays.ChannelDisplay(record);
    }
    return sensors;
}
// The run that starts now: which channel feeds which curve and column, and the documentation
// settings its files follow kept in the stored settings.
void CProgramRun::PrepareRun() {
    m_documentationPane.Store();
    std::array<bool, 4> recorded{};
    std::array<int, 5> axes{};
    for (int c = 0; c < 4; ++c) recorded[static_cast<std::size_t>(c)] = ChannelRecorded(c);
    for (int k = 0; k < MeasureAdjustStruct::AXES; ++k)
        axes[static_cast<std::size_t>(k)] = AxisOn(k) ? AxisSource(k) : 0;
    m_measurement.AssignCurves(recorded, axes, m_frame.Link().CountActivePorts() > 1);
    m_measurement.SetPlot(m_displays.DiagramForm());
    // The sensors as they are at this start are kept in m_runSensors for the run.
    m_runSensors = CurrentSensors();
}
void CProgramRun::SetTriggerStarted(bool on) {
    m_trigger.m_bTriggerStarted = on;
}
void CProgramRun::EvaluateRun(bool trggrWasActive) {
    // The evaluation is told a run started before it evaluates, along with whether the recorder
    // holds values.
    m_evaluation.RunStarted();
    m_evaluation.EvaluateRun(trggrWasActive, m_recorder.RunHasValues());
}
void CProgramRun::StartAddOnProgramNow(const std::string& path) {
    // Any start result other than Started shows the failure text followed by the path in single
    // quotes.
    if (plat::StartDetachedProgram(path) != plat::ProgramStartResult::Started)
        ShowMessage(plat::LoadStringOrEmpty(
                        static_cast<UINT>(CRunEvaluation::STR_PROGRAM_FAILED + LanguageOffset())) +
                    " '" + path + "'");
}
void CProgramRun::HandleSensorLost() {
    m_displays.Distribution().HandleSensorLost(true);
}

// --- Recording ----------------------------------------------------------------------------------

bool CProgramRun::TriggerActive() const {
    return m_measurement.RunState().run.bTriggerArmed;
}
double CProgramRun::RunEndTime() const {
    // Without a measuring pane the end time is 0.
    return m_pPane ? m_pPane->Durations().MaxDuration() : 0.0;
}
void CProgramRun::StopForRunTime(bool disableStopButton) {
    if (m_pPane) m_pPane->StopForRunTime(disableStopButton);
}
CsvExportSnapshot CProgramRun::TakeExportSnapshot() const {
    CsvExportSnapshot snapshot;
    snapshot.decimalOffset = m_documentation.GetDecimalLanguageOffset();
    snapshot.lineEnd = m_documentation.GetLineEnd();
    snapshot.columnSeparator = m_documentation.GetColumnSeparator();
    const CProgramDisplays& displays = m_displays;
    for (int c = 0; c < 4; ++c) {
        const ChannelDisplayRecord& record = displays.ChannelDisplay(m_frame.Link().COM_GetSensorIndex(c));
        const auto unit =
            static_cast<std::size_t>(std::clamp(record.nSelectedUnit, 0, ChannelDisplayRecord::UNITS - 1));
        snapshot.unitText[static_cast<std::size_t>(c)] = " " + record.astrUnitText[unit];
    }
    return snapshot;
}
std::array<double, 4> CProgramRun::CurrentValues() const {
    return m_measurement.Values().adValue;
}
void CProgramRun::ShowFinalValues() {
    // The holds hold what the record, and so the file, holds: a broken stream's last vector, which
    // the record left out, leaves them as well, and so does a value the trigger's stop left out.
    CValueDistribution::RecordedRanges recorded;
    const auto ranges = m_recorder.RecordedRanges();
    for (std::size_t c = 0; c < recorded.size(); ++c)
        if (ranges[c]) recorded[c] = CValueDistribution::HoldRange{ranges[c]->least, ranges[c]->greatest};
    m_displays.Distribution().ShowRunHolds(m_recorder.m_bRunEndedByProtocolError, recorded);
    CAFormDiagram* diagram = m_displays.DiagramForm();
    if (!diagram) return;
    for (int c = 0; c < 4; ++c) {
        CAFormChannelX* form = m_displays.ChannelForm(c);
        const double value = diagram->LastValues()[static_cast<std::size_t>(c)];
        // A channel whose last diagram value is the inactive marker keeps its text.
        if (form && value != CAFormDiagram::kInactiveValue)
            form->SetValueText(CNumberText().FormatDecimals(
                value, -1, LanguageOffset(),
                m_displays.ChannelDisplay(m_frame.Link().COM_GetSensorIndex(c)).nDecimals));
    }
    // The periodic redraw stops, and the chart is drawn once more with the final values.
    diagram->KillTimer(CAFormDiagram::kTimerRedraw);
    diagram->UpdateChart(1);
}
void CProgramRun::EvaluateRun() {
    if (m_pPane) m_pPane->EvaluateRun();
}
void CProgramRun::OnRunEnded() {
    if (m_pPane) m_pPane->OnRunEnded();
}
CsvRunInputs CProgramRun::RunInputs() const {
    CsvRunInputs run;
    run.decimals = SensorsOfTheRun().decimals;
    run.physicalUnits = m_documentation.m_s.bPhysUnit != 0;
    run.stopSource = m_adjust.m_s.iTrggrStopSource;
    run.measureCount = m_adjust.m_s.dMeasureCount;
    return run;
}
void CProgramRun::Reconnect() {
    // The pending reconnect is cleared before the port is selected again.
    m_measurement.RunState().run.bReconnectPending = false;
    if (m_pPane) m_pPane->DisconnectSensor();
    m_frame.Link().COM_ReselectPort(0, 0);
    // A removal the frame has noticed is reported on the pane after the reselection.
    if (m_pPane && m_frame.IsSensorRemoved()) m_pPane->ReportSensorRemoved();
}
void CProgramRun::TakeUpArrivedPorts() {
    m_frame.TakeUpPortArrivedDuringRun();
}
// A run starts: what an earlier run's end was to carry out, or to report, is past.
void CProgramRun::ClearReconnectPending() {
    m_measurement.RunState().run.bReconnectPending = false;
    m_frame.ClearSensorRemoved();
}
void CProgramRun::ClearLinkRunFlags() {
    m_frame.Link().COM_EndRunStream();
    // The link's run stream is ended, and the run-ended flag is lowered for the next run.
    m_measurement.RunState().run.bRunEnded = false;
}
void CProgramRun::RebuildNavTree(bool recordAvailable) {
    m_frame.Navigation().SetValuesRecorded(recordAvailable);
    // The tree is rebuilt after the recorded flag is set, so its entries follow the new flag.
    m_frame.Navigation().Tree().BuildNavTree();
}
bool CProgramRun::AutoRepeatChecked() const {
    return m_pPane && m_pPane->IsDlgButtonChecked(CDlgMeasureDiagram::IDC_AUTO_REPEAT);
}
void CProgramRun::BeginWaitCursor() {
    m_frame.BeginWaitCursorOnce();
}
void CProgramRun::EndWaitCursor() {
    m_frame.EndWaitCursorOnce();
}
void CProgramRun::OnRunWritten() {
    if (m_pPane) m_pPane->OnRunWritten();
}

// --- Outputs ------------------------------------------------------------------------------------

int CProgramRun::LanguageOffset() const {
    return m_frame.GetLanguageOffset();
}
std::int64_t CProgramRun::Now() const {
    return static_cast<std::int64_t>(std::time(nullptr));
}
void CProgramRun::ShowMessage(const std::string& text) {
    if (m_bHoldMessages) {
        // While messages are held they queue in order; ShowHeldMessages shows them later.
        m_heldMessages.push_back(text);
        return;
    }
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}
void CProgramRun::ShowHeldMessages() {
    // The list is taken out with std::exchange before the loop, so a message held again goes into
    // the fresh list and not into the one being walked.
    for (const std::string& text : std::exchange(m_heldMessages, {})) ShowMessage(text);
}
void CProgramRun::ShowStorageProgress(int percent) {
    m_frame.SetStoreProgress(percent, m_dStoreSpeedKBs,
                             m_frame.StopWatch().IsRunning() && m_dStoreSpeedKBs > 0.0);
    m_frame.SetStatusMessage(kStatusProgress);
}
// The speed of the last slice; the lap at the start of a write only starts the watch.
void CProgramRun::OnSliceWritten(std::size_t bytes) {
    const double seconds = m_frame.StopWatch().Lap();
    // E.g. 524288 bytes in 0.5 s give 1024 KB/s; a lap of zero seconds gives 0, which hides the
    // speed.
    m_dStoreSpeedKBs = seconds > 0.0 ? static_cast<double>(bytes) / 1024.0 / seconds : 0.0;
}
void CProgramRun::ShowIdleStatus() {
    m_frame.SetStatusMessage(kStatusReady);
}
// What the file header says of sensor n, from the link's record of it and its channels' display
// records (with one sensor, channels A and B are records 0 and 1; with several, channel A of each
// sensor is the record the sensor index map gives).
HeaderSensor CProgramRun::HeaderSensorOf(int n, bool several) const {
    const SENSORRECORD& record = m_frame.Link().Sensor(n);
    const CProgramDisplays& displays = m_displays;
    // With one sensor channel A is record 0; with several it is the record the sensor index map
    // gives sensor n.
    const int recordA = several ? m_frame.Link().COM_GetSensorIndex(n) : 0;
    HeaderSensor sensor;
    const RotorHeaderContent& rotor = record.sRotorHeader;
    // Without the sensor information page, the type text, the measurands and the stator name keep
    // the values HeaderSensor starts them with.
    if (m_pSensorInfo) {
        const CSensorInfoTexts texts = m_pSensorInfo->Texts();
        const std::uint32_t type = record.sStatorHeader.nTypeNumber;
        sensor.typeText = texts.SensorTypeText(n, false, type, static_cast<char>(rotor.byQuantityA),
                                               &sensor.measurandA, &sensor.statorName);
        texts.SensorTypeText(n, false, type, static_cast<char>(rotor.byQuantityB), &sensor.measurandB,
                             nullptr);
    }
    // The uncertainty of the adjustment the sensor measures with, when it has a valid one.
    auto uncertainty = [&](int channelSelector) -> std::optional<double> {
        bool valid = false;
        const double value = m_frame.Link().COM_GetCalibValue(n, &valid, nullptr, nullptr, channelSelector);
        return valid ? std::optional<double>(value) : std::nullopt;
    };
    // Selector 1 reads channel A's adjustment and selector 0 channel B's.
    sensor.uncertaintyA = uncertainty(1);
    sensor.uncertaintyB = uncertainty(0);
    sensor.serialA = TrimBlanks(record.sRotorOperation.strSerialA);
    sensor.serialB = TrimBlanks(record.sRotorOperation.strSerialB);
    sensor.upperRangeA = RangeText(several ? n : 0, rotor.nRangeCodeA, rotor.byQuantityA);
    // Channel B always takes form 1 and display record 1, whatever sensor n is.
    sensor.upperRangeB = RangeText(1, rotor.nRangeCodeB, rotor.byQuantityB);
    sensor.accuracyA = CTalvik_Send::AccuracyClassText(rotor.byAccuracyCodeA);
    sensor.accuracyB = CTalvik_Send::AccuracyClassText(rotor.byAccuracyCodeB);
    sensor.averagingIndexA = displays.ChannelDisplay(recordA).nAveragingIndex;
    sensor.averagingIndexB = displays.ChannelDisplay(1).nAveragingIndex;
    auto date = [](const RotorCalibContent& calib) {
        return HeaderSensor::Date{calib.tmDate.nDay, calib.tmDate.nMonth, calib.tmDate.nYear};
    };
    sensor.factoryDate = date(record.sRotorFactoryCalib);
    sensor.userDate = date(record.sRotorUserCalib);
    sensor.calibrationState = record.byCalibState;
    sensor.userEqualsFactory = m_frame.Link().COM_IsUserCalibEqualFactory(n);
    return sensor;
}

CProgramRun::RunSensors CProgramRun::CurrentSensors() const {
    RunSensors now;
    // The count is clamped to 1..4, so without an active port the header still describes sensor 0.
    const int sensors = std::clamp(m_frame.Link().CountActivePorts(), 1, 4);
    for (int n = 0; n < sensors; ++n) now.sensors.push_back(HeaderSensorOf(n, sensors > 1));
    const SENSORRECORD& first = m_frame.Link().Sensor(0);
    now.statorType = first.byStatorId;
    // A sensor that tells its place among several is on a multi-sensor interface.
    now.interfaceFlag = first.sStatorHeader.bySensorCount > 0 ? 1 : 0;
    now.portDevice = m_frame.Link().ActivePort();
    const CProgramDisplays& displays = m_displays;
    for (int c = 0; c < 4; ++c) {
        const ChannelDisplayRecord& record = displays.ChannelDisplay(m_frame.Link().COM_GetSensorIndex(c));
        const auto unit =
            static_cast<std::size_t>(std::clamp(record.nSelectedUnit, 0, ChannelDisplayRecord::UNITS - 1));
        // Unit texts and decimals are taken for all four channels through the sensor index map,
        // whatever the sensor count.
        now.unitText[static_cast<std::size_t>(c)] = record.astrUnitText[unit];
        now.decimals[static_cast<std::size_t>(c)] = record.nDecimals;
    }
    return now;
}

HeaderInputs CProgramRun::CurrentHeaderInputs() const {
    HeaderInputs header;
    const int language = LanguageOffset();
    auto text = [&](int germanId) { return plat::LoadStringOrEmpty(static_cast<UINT>(germanId + language)); };
    header.languageOffset = language;
    const RunSensors run = SensorsOfTheRun();
    header.sensors = run.sensors;
    header.statorType = run.statorType;
    header.interfaceFlag = run.interfaceFlag;
    header.portDevice = run.portDevice;
    header.unitText = run.unitText;
    // The rate text comes from the frame's rate index, not from the sensor's kept index that
    // SamplingRateText prefers.
    header.samplingRateText =
        text(CDlgMeasureAdjustRules::RateIndexToStringId(m_frame.GetMeasureRateIndex()));
    header.reductionFactor = ReductionFactor();
    header.triggerActive = TriggerActive();
    header.startSourceText =
        text(CDlgMeasureAdjustRules::StartSourceStringId(m_adjust.m_s.iTrggrStartSource));
    header.stopSourceText = text(CDlgMeasureAdjustRules::StopSourceStringId(m_adjust.m_s.iTrggrStopSource));
    // Without a pane this is true; with one it holds for a series start or for any run whose
    // trigger is not armed.
    header.seriesStart = m_pPane ? m_pPane->m_bSeriesStart || !TriggerActive() : true;
    header.columns = m_measurement.Curves().columns;
    return header;
}
std::array<IoNioCondition, 2> CProgramRun::IoNioConditions() const {
    std::array<IoNioCondition, 2> conditions;
    const IoNioInputs inputs = CurrentIoNioInputs();
    for (int k = 0; k < 2; ++k) {
        IoNioCondition& condition = conditions[static_cast<std::size_t>(k)];
        const auto i = static_cast<std::size_t>(2 * k);
        // Condition 0 uses limit texts 0 and 1, condition 1 texts 2 and 3; either text being
        // present means the condition has limits.
        condition.hasLimits = !inputs.limits[i].empty() || !inputs.limits[i + 1].empty();
        condition.value = k == 0 ? m_evaluation.m_published.dValue1 : m_evaluation.m_published.dValue2;
        // A result counts as a pass only when it equals 1.
        condition.pass = (k == 0 ? m_evaluation.m_bIoResult1 : m_evaluation.m_bIoResult2) == 1;
        const int index = k == 0 ? inputs.nIndex1 : inputs.nIndex2;
        // An index of -1 (no limited measurand) leaves the decimals and the unit text as
        // IoNioCondition starts them.
        if (index >= 0 && index < 4) {
            const CProgramDisplays& displays = m_displays;
            const ChannelDisplayRecord& record =
                displays.ChannelDisplay(m_frame.Link().COM_GetSensorIndex(index));
            condition.decimals = record.nDecimals;
            const auto unit = static_cast<std::size_t>(
                std::clamp(record.nSelectedUnit, 0, ChannelDisplayRecord::UNITS - 1));
            condition.unitText = record.astrUnitText[unit];
        }
    }
    return conditions;
}
void CProgramRun::AbortTicker() {
    if (m_pTicker) m_pTicker->Abort();
}

// --- Evaluation ---------------------------------------------------------------------------------

IoNioInputs CProgramRun::CurrentIoNioInputs() const {
    IoNioInputs inputs;
    inputs.values = m_measurement.Values();
    inputs.nActivePorts = m_frame.Link().CountActivePorts();
    inputs.iTrggrStopSource = m_adjust.m_s.iTrggrStopSource;
    inputs.iTrggrStopDirection = m_adjust.m_s.iTrggrStopDirection;
    // Indices below -1 are raised to -1, which IoNioConditions treats as no measurand.
    inputs.nIndex1 = std::max(m_adjust.m_iIndexOfLimitedMeasurand[0], -1);
    inputs.nIndex2 = std::max(m_adjust.m_iIndexOfLimitedMeasurand[1], -1);
    for (std::size_t i = 0; i < 4; ++i) inputs.limits[i] = Unset(m_adjust.m_strLimitText[i]);
    return inputs;
}

// --- Trigger ------------------------------------------------------------------------------------

void CProgramRun::ResetDisplayDecimation() {
    m_frame.Link().COM_ResetDisplayCountdown();
}
void CProgramRun::StartTriggeredRun() {
    // Without a measuring pane no triggered run can start.
    if (!m_pPane) return;
    m_pPane->m_bSeriesStartCopy = m_pPane->m_bSeriesStart;
    m_pPane->StartMeasurement();
}
void CProgramRun::StopTriggeredRun() {
    if (!m_pPane) return;
    // The stop goes through the pane's stop-button handler first; only then are the recorder and
    // the run state marked as stopped at the trigger.
    m_pPane->OnBtnMeasureStop();
    m_recorder.m_bStopReached = true;
    m_measurement.RunState().run.bRunEnded = true;
}

// --- The value distribution's run services ------------------------------------------------------

bool CProgramRun::IsRunning() const {
    return m_measurement.RunState().run.bRunning;
}
void CProgramRun::CheckTriggerThresholds(int channel, double value) {
    m_trigger.CheckTriggerThresholds(channel, value, m_frame.Link().CountActivePorts());
}
void CProgramRun::RecordValues(const std::array<double, 4>& values) {
    m_recorder.RecordValues(values);
}
void CProgramRun::StopRunForLostSensor() {
    StopMeasure();
}

void CProgramRun::StopRunForLackOfMemory() {
    // Stops only while a run is on; otherwise the call does nothing.
    if (IsRunning()) StopMeasure();
}

// --- The frame's services -----------------------------------------------------------------------

bool CProgramRun::IsValueStorageActive() const {
    // Storage counts as active with a manual export pending or with any output enabled in the
    // documentation.
    return m_outputs.IsManualExportPending() || m_documentation.EnabledOutputs() != 0;
}
void CProgramRun::SetUncertaintyAvailable(bool attached, bool known) {
    if (m_pDocumentationPane) m_pDocumentationPane->SetUncertaintyAvailable(attached, known);
}
void CProgramRun::OnAutoStorageDone(int code) {
    if (m_pPane) m_pPane->OnAutoStorageDone(code);
}
void CProgramRun::StopMeasurement() {
    // The flags are set before the stop, so the stop already sees the run as one ended by the
    // pulled sensor.
    m_measurement.RunState().run.bReconnectPending = true;
    // The sensor was pulled out: the stream broke off, so the run's record ends as one that a
    // broken stream ended (its last, possibly cut, vector is not written).
    m_recorder.m_bRunEndedByProtocolError = true;
    StopMeasure();
}
void CProgramRun::NotePortRemoved() {
    // A crowded computer may notice the removal only after the silence of the stream it cut off
    // has ended the run: until that end has said why the stream broke off, the removal is why.
    if (m_pPane && m_pPane->IsRunLossUnreported()) m_measurement.RunState().run.bPortRemoved = true;
}
bool CProgramRun::IsTriggerArmedWaiting() const {
    return m_pPane && m_pPane->IsTriggerArmedWaiting();
}
bool CProgramRun::IsMeasureRunning() const {
    return IsRunning();
}
void CProgramRun::StopMeasure() {
    if (m_pPane) m_pPane->OnBtnMeasureStop();
}
bool CProgramRun::IsExportRunning() const {
    // An export counts as running while the ticker runs or while the recorder still has one
    // pending.
    return (m_pTicker && m_pTicker->m_bRunning) || m_recorder.IsExportPending();
}

// The save dialog of a run's file opens where the user saved such a file last, and before that in
// the output folder set for the kind (or the nearest folder above it that is there), offering the
// kind's pattern as the name; the folder chosen is the one for the next time.
std::optional<std::string> CProgramRun::ChooseSavePath(const std::string& extension, std::string& lastFolder,
                                                       const std::string& targetFolder) {
    plat::FileDialogRequest request;
    request.open = false;
    request.defaultExtension = extension;
    // E.g. lastFolder empty, the target folder "Out" and the extension "csv" give "Out" / "*.csv"
    // and the filter "(*.csv)|*.csv|".
    request.initialPath =
        (std::filesystem::path(lastFolder.empty() ? targetFolder : lastFolder) / ("*." + extension)).string();
    request.filter = "(*." + extension + ")|*." + extension + "|";
    std::vector<std::string> paths;
    // A cancelled dialog, or one that returns no path, gives nothing and leaves lastFolder
    // unchanged.
    if (plat::Dialogs().FileDialog(m_frame.GetSafeHwnd(), request, &paths) != IDOK || paths.empty())
        return std::nullopt;
    // The folder of the first chosen path becomes the starting folder for the next time.
    lastFolder = std::filesystem::path(paths.front()).parent_path().string();
    return paths.front();
}

void CProgramRun::SaveMeasuredValues() {
    // Nothing happens without a record or while an export runs.
    if (!m_recorder.m_bRecordAvailable || IsExportRunning()) return;
    const auto path = ChooseSavePath("csv", m_strLastValuesFolder, m_documentation.m_strMWTargetDirectory);
    if (!path) return;
    // The export starts only when the storage target opened.
    if (!m_outputs.OpenStorageTargets(1, *path)) return;
    m_recorder.BeginManualExport();
}

void CProgramRun::SaveDiagramBitmap() {
    if (!m_recorder.m_bRecordAvailable || IsExportRunning()) return;
    const auto path = ChooseSavePath("bmp", m_strLastDiagramFolder, m_documentation.m_strDMTargetDirectory);
    if (!path) return;
    m_frame.BeginWaitCursorOnce();
    // The chosen path is kept on the displays, which return it through GetChosenDiagramPath.
    m_displays.SetChosenDiagramPath(*path);
    CAFormDiagram* diagram = m_displays.DiagramForm();
    if (!diagram) {
        // Without a diagram form the wait cursor ends at once and nothing is captured.
        m_frame.EndWaitCursorOnce();
        return;
    }
    m_displays.PrepareDiagramCapture();
    diagram->StartSaveChosen();
}

void CProgramRun::UpdateLanguage() {
    if (!m_pPane) return;
    m_pPane->UpdateLanguage();
    // The pane's pending-retext flag is cleared once the pane has its new texts.
    m_frame.ClearPaneTextsPending(CTrqView::IndexOfPane(CDlgMeasureDiagram::PANE_ID));
}
