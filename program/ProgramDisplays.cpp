/*
 * Builds the display side over the main frame and answers the frame's, the forms' and the link's
 * questions about it. Install registers bar-form factories that the frame calls whenever it makes
 * a bar's form. Each factory keeps the form it created, so that later calls for retexting, chart
 * set-up and the run's display work reach it. For a channel, the factory also attaches the form to
 * the value distribution through a CChannelFormValues adapter. The distribution is built over the
 * display records and the measurement's values, and Install registers it with the link as its
 * sample sink. Most other methods forward to the frame, its link or the run given by SetRun, and
 * give an empty or zero answer while no run is set.
 */
#include "program/ProgramDisplays.h"

#include <functional>

#include "app/MainFrame.h"
#include "displays/AFormChannelX.h"
#include "displays/AFormDiagram.h"
#include "displays/AFormLight.h"
#include "measurement/CsvTarget.h"
#include "measurement/MeasurementRun.h"
#include "platform/DialogService.h"
#include "program/ProgramRun.h"

namespace {

// A form in the inner frame of its bar, which keeps it filling the bar.
template <class Form, class Base = Form>
std::unique_ptr<CWnd> MakeForm(CWnd* innerFrame, const CRect& rect, Base** created,
                               const std::function<void(Form&)>& prepare = {}) {
    // The prepare step runs on the form before its window exists, so a binding such as the diagram
    // chart's record is in place before Create and OnInitialUpdate.
    auto form = std::make_unique<Form>();
    if (prepare) prepare(*form);
    // On a failed Create the form goes with its unique_ptr and *created keeps its value; the
    // channel factory starts it at null, so a failed channel form leaves the distribution without
    // that channel's form.
    if (!form->Create(innerFrame, rect)) return nullptr;
    form->OnInitialUpdate();
    *created = form.get();
    return form;
}

}  // namespace

bool CChannelFormValues::MayUpdate(int /*field*/) const {
    // The form holds a text that comes within its 100 ms and writes it when they end.
    return m_pForm != nullptr;
}
void CChannelFormValues::SetValueText(const std::string& text) {
    // Each setter drops the text while no form is attached; the field id chooses which of the
    // form's four fields is offered the text.
    if (m_pForm) m_pForm->OfferFieldText(CAFormChannelX::kValue, text);
}
void CChannelFormValues::SetTaraText(const std::string& text) {
    if (m_pForm) m_pForm->OfferFieldText(CAFormChannelX::kTara, text);
}
void CChannelFormValues::SetMinText(const std::string& text) {
    if (m_pForm) m_pForm->OfferFieldText(CAFormChannelX::kMin, text);
}
void CChannelFormValues::SetMaxText(const std::string& text) {
    if (m_pForm) m_pForm->OfferFieldText(CAFormChannelX::kMax, text);
}

// m_records is declared before m_pDistribution, so it is already constructed when its reference is
// handed to the distribution in the initializer list.
CProgramDisplays::CProgramDisplays(CMainFrame& frame, CMeasurementRun& measurement)
    : m_frame(frame),
      m_pDistribution(std::make_unique<CValueDistribution>(frame.Link(), m_records, measurement.Values())) {
    // Until the measurement settings choose, every channel of a connected sensor is shown.
    m_pDistribution->SetChannelSelection(3);
    // All four channels start active; GetDiagramSettings reads these flags for every curve while
    // no run is set.
    for (int c = 0; c < 4; ++c) m_pDistribution->SetChannelActive(c, true);
}

CProgramDisplays::~CProgramDisplays() {
    // The global form frame is cleared only while it still points here, so a CProgramDisplays
    // installed later for another frame keeps its registration.
    if (GetDisplayFormFrame() == this) SetDisplayFormFrame(nullptr);
}

void CProgramDisplays::Install() {
    SetDisplayFormFrame(this);
    // Channel bars use factories 0 to 3 and the light bar factory 4; c picks the form class and
    // the bar, i the slot in m_apChannel and m_aFormValues.
    for (int c = 0; c < 4; ++c) {
        const auto i = static_cast<std::size_t>(c);
        CMainFrame::SetBarFormFactory(
            c, [this, c, i](CWnd* inner, const CRect& rect) -> std::unique_ptr<CWnd> {
                std::unique_ptr<CWnd> form;
                CAFormChannelX* created = nullptr;
                switch (c) {
                    case 0:
                        form = MakeForm<CAFormChannelA>(inner, rect, &created);
                        break;
                    case 1:
                        form = MakeForm<CAFormChannelB>(inner, rect, &created);
                        break;
                    case 2:
                        form = MakeForm<CAFormChannelC>(inner, rect, &created);
                        break;
                    default:
                        form = MakeForm<CAFormChannelD>(inner, rect, &created);
                        break;
                }
                // Each time the frame makes this bar's form again, the new form replaces the old
                // one in its slot and in the adapter; a failed create leaves both null and takes
                // the channel's form out of the distribution.
                m_apChannel[i] = created;
                m_aFormValues[i].Attach(created);
                m_pDistribution->SetChannelForm(c, created ? &m_aFormValues[i] : nullptr);
                return form;
            });
    }
    CMainFrame::SetBarFormFactory(
        4, [this](CWnd* inner, const CRect& rect) { return MakeForm<CAFormLight>(inner, rect, &m_pLight); });
    CMainFrame::SetBarFormFactory(CMainFrame::BAR_DIAGRAM, [this](CWnd* inner, const CRect& rect) {
        return MakeForm<CAFormDiagram>(inner, rect, &m_pDiagram, [this](CAFormDiagram& diagram) {
            // The record is bound only if SetRunRecord was called before the frame made the
            // diagram form.
            if (m_pRunRecord) diagram.Chart().UseRecord(m_pRunRecord);
        });
    });

    m_frame.SetValueDistribution(m_pDistribution.get());
    m_frame.SetDisplayRecords(this);
    m_frame.SetDocumentation(this);
    m_frame.SetRetexting(this);
    // The link's services are read, changed and written back, so entries that other parts set
    // there, such as the run's measuring pane and documentation, are kept.
    CLinkServices services = m_frame.Link().COM_GetServices();
    services.pDisplays = this;
    m_frame.Link().COM_SetServices(services);
    // From here on the link delivers its samples to the distribution.
    m_frame.Link().COM_SetSampleSink(m_pDistribution.get());
}

bool CProgramDisplays::SetChannelFormButtonTexts() {
    bool all = true;
    // SetButtonTexts runs for every form present even after one has failed, because all is tested
    // last; a missing form makes the result false. E.g. forms A to C present with B failing and D
    // missing gives false, with A and C still retexted.
    for (CAFormChannelX* form : m_apChannel) all = form && form->SetButtonTexts() && all;
    return all;
}

void CProgramDisplays::SetChartContextMenuTexts() {
    if (!m_pDiagram) return;
    m_pDiagram->SetContextMenuTexts();
    // The axis titles and curve names show in the new language at once, not with the next points.
    m_pDiagram->Chart().Redraw();
}

int CProgramDisplays::GetLanguageOffset() const {
    return m_frame.GetLanguageOffset();
}
int CProgramDisplays::GetCountActivePorts() const {
    return m_frame.Link().CountActivePorts();
}
bool CProgramDisplays::IsReactivatingSensors() const {
    return m_frame.Link().IsReactivatingSensors();
}
const SENSORRECORD& CProgramDisplays::SensorRecord(int sensor) const {
    return m_frame.Link().Sensor(sensor);
}
void CProgramDisplays::SetSoftwareConfig(int sensor, const StatorSoftwareConfigContent& config) {
    m_frame.Link().COM_SetSoftwareConfig(sensor, config);
}
void CProgramDisplays::SetDisplayEntry(int position, const std::array<std::uint8_t, 4>& bytes) {
    if (position >= 0 && position < 4) m_aDisplayEntry[static_cast<std::size_t>(position)] = bytes;
}
void CProgramDisplays::SetDigitalViewFlag(int position, std::uint8_t displaySwitch) {
    if (position >= 0 && position < 4) SetDisplayBarEntry(position, displaySwitch);
}
std::uint8_t CProgramDisplays::DisplayBarEntry(int channel) const {
    const auto& check = m_frame.GetTreeStates().checkState;
    // The channel is clamped to 0..3, so e.g. channel 7 reads the entry of channel 3;
    // SetDisplayBarEntry clamps the same way.
    return static_cast<std::uint8_t>(check[static_cast<std::size_t>(std::clamp(channel, 0, 3))]);
}
void CProgramDisplays::SetDisplayBarEntry(int channel, std::uint8_t entry) {
    m_frame.GetTreeStates().checkState[static_cast<std::size_t>(std::clamp(channel, 0, 3))] = entry;
}

HWND CProgramDisplays::GetMainWindow() const {
    return m_frame.GetSafeHwnd();
}
int CProgramDisplays::GetSensorIndex(int channel) const {
    return m_frame.Link().COM_GetSensorIndex(channel);
}
bool CProgramDisplays::HasRunRecord() const {
    // True only once the run's recorder has taken its first vector; false while no run is set.
    return m_pRun && m_pRun->Recorder().m_bFirstVectorRecorded;
}
DiagramRunSettings CProgramDisplays::GetDiagramSettings() const {
    DiagramRunSettings settings;
    for (int c = 0; c < 4; ++c) {
        settings.bChannelOn[static_cast<std::size_t>(c)] = m_pDistribution->IsChannelActive(c);
        // Without a run, channel c feeds its own curve (kChannelA + c) and is on when the
        // distribution has it active.
        settings.nChannelSource[static_cast<std::size_t>(c)] = CAFormDiagram::kChannelA + c;
    }
    if (!m_pRun) return settings;
    settings.dMeasuringPeriod = m_pRun->MeasurePeriod();
    settings.nReductionFactor = m_pRun->ReductionFactor();
    // The diagram axes as the measurement settings assign them; a sensor's check box on the
    // measuring pane hides its curve.
    const MeasureAdjustStruct& s = m_pRun->MeasureSettings();
    settings.bXEnabled = s.sAxis[0].bOn != 0;
    // Axis 0 of the settings is the X axis; settings axes 1 to 4 give the four channels' curves.
    settings.nXSource = s.sAxis[0].iSource;
    for (std::size_t c = 0; c < 4; ++c) {
        settings.nChannelSource[c] = s.sAxis[c + 1].iSource;
        settings.bChannelOn[c] = s.sAxis[c + 1].bOn != 0 && m_aSensorCurveShown[c];
    }
    return settings;
}
bool CProgramDisplays::IsTriggerWaiting() const {
    return m_pRun && m_pRun->Recorder().m_bWaitForTriggerStart;
}
int CProgramDisplays::GetDiagramShownFlag() const {
    return m_frame.Bar(CMainFrame::BAR_DIAGRAM).IsWindowVisible() ? 1 : 0;
}
bool CProgramDisplays::IsSetupPending() const {
    return m_frame.IsSetUpPending();
}
int CProgramDisplays::GetDiagramAutoStorageMode() const {
    return m_pRun ? m_pRun->DiagramAutoStorageMode() : 0;
}
std::string CProgramDisplays::GetDiagramFolder() const {
    return m_pRun ? m_pRun->Documentation().m_strDMTargetDirectory : std::string();
}
std::string CProgramDisplays::MakeAutoSaveDiagramName() {
    if (!m_pRun) return {};
    // The automatic names are made afresh from the documentation and the current time, then the
    // diagram's name for the storage mode is returned; PreparedDiagramName returns that same name
    // later without making it again.
    m_pRun->FileNames().MakeAutoSaveFileNames(1, m_pRun->Documentation(), m_pRun->Now());
    return m_pRun->FileNames().DiagramName(m_pRun->DiagramAutoStorageMode());
}
std::string CProgramDisplays::PreparedDiagramName() const {
    return m_pRun ? m_pRun->FileNames().DiagramName(m_pRun->DiagramAutoStorageMode()) : std::string();
}
bool CProgramDisplays::CreateDiagramFolder(const std::string& folder) {
    const CCsvTarget::FolderResult result = CCsvTarget::CreateTargetFolder(folder);
    // A folder that is already there counts as success, as does one just created.
    return result == CCsvTarget::FolderResult::Created || result == CCsvTarget::FolderResult::AlreadyExists;
}
std::string CProgramDisplays::GetChosenDiagramPath() const {
    return m_strChosenDiagramPath;
}
void CProgramDisplays::PrepareDiagramCapture() {
    m_frame.PrepareDiagramCapture(nullptr);
}
void CProgramDisplays::PrepareDiagramCaptureOffScreen() {
    m_frame.PrepareDiagramCaptureOffScreen();
}
CRect CProgramDisplays::GetCaptureRect() const {
    return m_frame.GetCaptureRect();
}
void CProgramDisplays::RestoreDiagramBar() {
    m_frame.RestoreDiagramBar();
}
void CProgramDisplays::PrintDiagramPage() {
    m_frame.PrintDiagramPage();
}
std::string CProgramDisplays::GetTempDiagramPath() const {
    return m_frame.GetTempDiagramPath();
}
std::string CProgramDisplays::GetHeadline() const {
    return m_pRun ? m_pRun->Documentation().m_strHeadline : std::string();
}
std::string CProgramDisplays::GetComment() const {
    return m_pRun ? m_pRun->Documentation().m_strComment : std::string();
}
std::string CProgramDisplays::GetAddress() const {
    return m_pRun ? m_pRun->Documentation().m_strAddress : std::string();
}
int CProgramDisplays::GetDiagramSize() const {
    return m_pRun ? m_pRun->Documentation().m_s.iDiagramSize : 0;
}
bool CProgramDisplays::IsSensorRemoved() const {
    return m_frame.IsSensorRemoved();
}
void CProgramDisplays::UpdateDisplays(int event) {
    m_frame.UpdateDisplays(event);
}
void CProgramDisplays::SetStatusMessage(int stringId) {
    m_frame.SetStatusText(stringId);
}
void CProgramDisplays::EndWaitCursorOnce() {
    m_frame.EndWaitCursorOnce();
}
void CProgramDisplays::OnAutoStorageDone(int result) {
    if (m_pRun) m_pRun->OnAutoStorageDone(result);
}

// As a run's ".csv" that cannot be written is told.
void CProgramDisplays::ReportDiagramNotSaved(const std::string& path, const std::string& reason) {
    // The reason follows the open-error text in brackets, e.g. the text then " (disk full)".
    AfxMessageBox(CCsvTarget::FileOpenErrorText(m_frame.GetLanguageOffset(), path) + " (" + reason + ")",
                  MB_OK | MB_ICONEXCLAMATION);
}
void CProgramDisplays::StopRunForLackOfMemory() {
    if (m_pRun) m_pRun->StopRunForLackOfMemory();
}

void CProgramDisplays::SetDigitalDisplaySwitch(int channel, int state) {
    // A channel outside the record table is ignored; the state is truncated to one byte.
    if (channel < 0 || channel >= CChannelDisplayRecords::RECORDS) return;
    m_records.Record(channel).byDisplaySwitch = static_cast<std::uint8_t>(state);
}
void CProgramDisplays::PrepareSoftwareConfigBlock(int sensor) {
    m_records.PrepareSoftwareConfigBlock(*this, sensor);
}

void CProgramDisplays::UpdateChannelTables(int sensor, int mode, const SENSORRECORD* record) {
    m_records.UpdateChannelTables(*this, sensor, mode, record);
    // The rate the sensor keeps is the rate it measures with: filled from the sensor, the frame's
    // rate index (the one the settings list shows and a run starts with) takes it over with the
    // channels' other settings.
    if (mode == 1) m_frame.SetMeasureRateIndex(m_records.m_nMeasuringRateIndex);
}
void CProgramDisplays::ApplySoftwareScalingUnit(int sensor) {
    m_records.ApplySoftwareScalingUnit(*this, sensor);
}
void CProgramDisplays::InitChartForMeasurement(bool clear) {
    // Without a diagram form there is no chart to set up, so the call does nothing.
    if (m_pDiagram) m_pDiagram->InitChartForMeasurement(clear);
}
