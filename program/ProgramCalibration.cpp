/*
 * Connects the sensor adjustment pane to the main frame and its link. Install gives CTrqView a
 * factory that builds the pane when the view needs it. The factory records the pane and publishes
 * it in the link's services. The other methods pass the pane's frame and link calls on to m_frame
 * and m_frame.Link(). m_pPane stays null until the factory has made the page.
 */
#include "program/ProgramCalibration.h"

#include <memory>

#include "app/FrameIds.h"
#include "app/MainFrame.h"
#include "app/MenuCommands.h"
#include "app/TrqView.h"
#include "sensorlink/LinkTimers.h"
#include "setup/DlgSensorCalibration.h"

namespace {

// The frame's switch to the connection page has the page search the ports this soon.
constexpr UINT kRefreshListMs = 20;

}  // namespace

CProgramCalibration::CProgramCalibration(CMainFrame& frame) : m_frame(frame) {}

CProgramCalibration::~CProgramCalibration() = default;

void CProgramCalibration::Install() {
    constexpr int paneId = CDlgSensorCalibration::PANE_ID;
    // The factory runs when the view makes the pane, not during Install, and it captures this, so
    // this object must outlive the view's use of it.
    CTrqView::SetPaneFactory(paneId, [this](CWnd& view) -> std::unique_ptr<CWnd> {
        auto pane = std::make_unique<CDlgSensorCalibration>(*this);
        CRect client;
        view.GetClientRect(&client);
        // A page that cannot be created yields null and leaves m_pPane and the link's services
        // unchanged.
        if (!pane->CreatePage(&view, client)) return nullptr;
        m_pPane = pane.get();
        // The services are read, amended and written back, so the link's other entries keep their
        // values.
        CLinkServices services = m_frame.Link().COM_GetServices();
        services.pCalibrationPane = m_pPane;
        m_frame.Link().COM_SetServices(services);
        // Registers this object for language switches of the pane, which arrive at UpdateLanguage.
        m_frame.SetPaneLanguage(CTrqView::IndexOfPane(paneId), this);
        return pane;
    });
}

// --- ICalibrationFrame --------------------------------------------------------------------------

int CProgramCalibration::GetLanguageOffset() const {
    return m_frame.GetLanguageOffset();
}
bool CProgramCalibration::IsSetUpFinished() const {
    return !m_frame.IsSetUpPending();
}
void CProgramCalibration::BeginWaitCursorOnce() {
    m_frame.BeginWaitCursorOnce();
}
void CProgramCalibration::EndWaitCursorOnce() {
    m_frame.EndWaitCursorOnce();
}
void CProgramCalibration::ShowSensorConnectionPane() {
    // SendMessage returns only after the frame has handled the mode switch, so the page is looked
    // up below after the switch.
    m_frame.SendMessage(WM_COMMAND, menucmd::ID_MODE_SENSOR_CONNECTION, 0);
    // The page searches the ports in a moment, as its Update does; with the sensors to be
    // separated, the search leaves them each on its own port.
    if (ILinkConnectionPane* page = m_frame.Link().COM_GetServices().pConnectionPane)
        page->Window().SetTimer(linktimer::CONNECTION_REFRESH_LIST, kRefreshListMs);
}
void CProgramCalibration::StopMeasure() {
    // Stops only a run that is in progress; without a run control nothing happens.
    if (IFrameRunControl* run = m_frame.RunControl(); run && run->IsMeasureRunning()) run->StopMeasure();
}
bool CProgramCalibration::IsControlSignalOn() const {
    ILinkMeasurePane* pane = m_frame.Link().COM_GetServices().pMeasurePane;
    // Without a measure pane the control signal counts as off.
    return pane && pane->RunState().nControlSignal == 1;
}
// Reports and clears the pane's pending-texts flag in one call, so each pending change is taken
// once.
bool CProgramCalibration::TakePaneTextsPending() {
    const int index = CTrqView::IndexOfPane(CDlgSensorCalibration::PANE_ID);
    if (!m_frame.IsPaneTextsPending(index)) return false;
    m_frame.ClearPaneTextsPending(index);
    return true;
}
void CProgramCalibration::RegisterStepDialog(CMsgWnd* dialog, UINT message) {
    // Each step dialog is registered under the frame's dialog tag together with its message.
    m_frame.RegisterChildWindow(dialog, static_cast<int>(frameid::DIALOG_REGISTER_TAG), message);
}
CMsgWnd* CProgramCalibration::StepDialog(UINT message) const {
    return m_frame.CalibDialog(message);
}

void CProgramCalibration::UpdateLanguage() {
    // Does nothing until the factory has made the pane.
    if (m_pPane) m_pPane->UpdateLanguage();
}

// --- ICalibrationLink ---------------------------------------------------------------------------

int CProgramCalibration::CountActivePorts() const {
    // These link methods pass each call and its arguments unchanged to the frame's link.
    return m_frame.Link().CountActivePorts();
}
const SENSORRECORD& CProgramCalibration::Sensor(int sensor) const {
    return m_frame.Link().Sensor(sensor);
}
const CalibChannelRecord& CProgramCalibration::CalibRecord(int channel) const {
    return m_frame.Link().CalibRecord(channel);
}
double CProgramCalibration::COM_GetCalibValue(int sensor, bool* valid, std::uint8_t* calibState,
                                              const double* override, int channelSelector) const {
    return m_frame.Link().COM_GetCalibValue(sensor, valid, calibState, override, channelSelector);
}
bool CProgramCalibration::COM_IsControlOn() const {
    return m_frame.Link().COM_IsControlOn();
}
void CProgramCalibration::SetCalibRecord(int channel, const CalibChannelRecord& record) {
    // SetCalibRecord and SetAdjustRunning reach link methods with the COM_ prefix; the others keep
    // the link's names.
    m_frame.Link().COM_SetCalibRecord(channel, record);
}
void CProgramCalibration::COM_InitChannelRecords() {
    m_frame.Link().COM_InitChannelRecords();
}
void CProgramCalibration::COM_ClearControlFlags() {
    m_frame.Link().COM_ClearControlFlags();
}
void CProgramCalibration::COM_SetControlFlags() {
    m_frame.Link().COM_SetControlFlags();
}
void CProgramCalibration::SetAdjustRunning(bool running) {
    m_frame.Link().COM_SetAdjustRunning(running);
}
bool CProgramCalibration::COM_ZMCOMConfgReadRawCalibInit(int phase) {
    return m_frame.Link().COM_ZMCOMConfgReadRawCalibInit(phase);
}
bool CProgramCalibration::COM_StopCalibReadIn() {
    return m_frame.Link().COM_StopCalibReadIn();
}
void CProgramCalibration::COM_RequestSensorSeparation() {
    m_frame.Link().COM_RequestSensorSeparation();
}
bool CProgramCalibration::COM_ZMCOMConfgUserCalibDeactivate(int sensor) {
    return m_frame.Link().COM_ZMCOMConfgUserCalibDeactivate(sensor);
}
bool CProgramCalibration::COM_ZMCOMConfgSetInaccuracyUserCalib(int sensor, double uncertainty) {
    return m_frame.Link().COM_ZMCOMConfgSetInaccuracyUserCalib(sensor, uncertainty);
}
