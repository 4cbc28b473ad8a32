/*
 * Adapts the main frame, its link, the displays, the setup and the run to the interfaces the
 * sensor information page calls. Install gives the view a factory. When the view builds the page,
 * the factory keeps a pointer to it, enters it as the link's info pane and registers this object
 * as the handler of that pane's language switches. Nearly every other method forwards to the frame
 * or its link, some clamping a record or form index into 0..3 first. UpdateLanguage does nothing
 * until the factory has built the page.
 */
#include "program/ProgramSensorInfo.h"

#include <algorithm>

#include "app/MainFrame.h"
#include "app/TrqView.h"
#include "program/ProgramDisplays.h"
#include "program/ProgramRun.h"
#include "program/ProgramSetup.h"
#include "sensorlink/LinkTimers.h"
#include "setup/DlgSensorInformationAmx.h"

namespace {

// Delay handed to the frame timer that ArmSerialNumberWrite sets; nothing is written from here.
constexpr UINT kSerialNumberWriteDelayMs = 1000;
// Display switches of a channel the connected sensor has: its display hidden or shown.
constexpr std::uint8_t kDisplayHidden = 0;
constexpr std::uint8_t kDisplayShown = 1;

}  // namespace

CProgramSensorInfo::CProgramSensorInfo(CMainFrame& frame, CProgramDisplays& displays, CProgramSetup& setup,
                                       CProgramRun& run)
    : m_frame(frame), m_displays(displays), m_setup(setup), m_run(run) {}

CProgramSensorInfo::~CProgramSensorInfo() = default;

void CProgramSensorInfo::Install() {
    // The lambda keeps a raw this pointer, so this object has to outlive every use of the factory.
    // If CreatePane fails, the factory returns nullptr and leaves m_pPage and the link's services
    // as they were.
    CTrqView::SetPaneFactory(CDlgSensorInformationAmx::PANE_ID, [this](CWnd& view) -> std::unique_ptr<CWnd> {
        auto page = std::make_unique<CDlgSensorInformationAmx>(*this);
        if (!page->CreatePane(&view)) return nullptr;
        m_pPage = page.get();
        // The services are read, one field is replaced and the whole set is written back, so
        // entries that other panes registered, such as pMeasureSettings, stay in place.
        CLinkServices services = m_frame.Link().COM_GetServices();
        services.pInfoPane = m_pPage;
        m_frame.Link().COM_SetServices(services);
        // This object, not the page, takes the language switch, so a switch reaches the page
        // through UpdateLanguage and its null check.
        m_frame.SetPaneLanguage(CTrqView::IndexOfPane(CDlgSensorInformationAmx::PANE_ID), this);
        return page;
    });
}

// --- The frame ---------------------------------------------------------------------------------------

int CProgramSensorInfo::GetLanguageOffset() const {
    return m_frame.GetLanguageOffset();
}
bool CProgramSensorInfo::IsStartUpPending() const {
    return m_frame.IsSetUpPending();
}
bool CProgramSensorInfo::TakeTextsPending() {
    const int index = CTrqView::IndexOfPane(CDlgSensorInformationAmx::PANE_ID);
    // Read-and-clear: the first caller after the frame sets the flag gets true, and every later
    // call gets false until the flag is set again.
    if (!m_frame.IsPaneTextsPending(index)) return false;
    m_frame.ClearPaneTextsPending(index);
    return true;
}
void CProgramSensorInfo::StopMeasurement() {
    m_run.StopMeasure();
}
bool CProgramSensorInfo::IsChannelPresent(int record) const {
    // The record is clamped first, so 7 reads record 3 and -1 reads record 0. Only a switch byte
    // of exactly 0 or 1 counts as present; any other value means the channel is absent.
    const std::uint8_t shown = m_displays.ChannelDisplay(std::clamp(record, 0, 3)).byDisplaySwitch;
    return shown == kDisplayHidden || shown == kDisplayShown;
}
std::string CProgramSensorInfo::FormatUpperRangeValue(int form, const std::string& valueText, char quantity) {
    // The form is clamped into 0..3 the same way before the setup formats the value.
    return m_setup.FormatUpperRangeValue(std::clamp(form, 0, 3), valueText, quantity);
}
// Bit 0 of the stored view setting.
bool CProgramSensorInfo::HideUnavailable() const {
    return m_frame.GetDeferredSettings().firstViewFlag;
}
void CProgramSensorInfo::ArmSerialNumberWrite() {
    m_frame.SetTimer(linktimer::FRAME_SERIAL_NUMBER_WRITE, kSerialNumberWriteDelayMs);
}
void CProgramSensorInfo::SetViewNeed(CSize need) {
    m_frame.SetClientMinimumSize(need);
}
void CProgramSensorInfo::UpdateLanguage() {
    // A switch that comes before the page exists, or after CreatePane failed, is dropped here.
    if (m_pPage) m_pPage->UpdateLanguage();
}

// --- The link ------------------------------------------------------------------------------------------

int CProgramSensorInfo::CountActivePorts() const {
    return m_frame.Link().CountActivePorts();
}
const SENSORRECORD& CProgramSensorInfo::Sensor(int sensor) const {
    return m_frame.Link().Sensor(sensor);
}
const PORTENTRY& CProgramSensorInfo::PortEntry(int entry) const {
    return m_frame.Link().PortEntry(entry);
}
int CProgramSensorInfo::ActiveEntry() const {
    return m_frame.Link().ActiveEntry();
}
const std::string& CProgramSensorInfo::ActivePort() const {
    return m_frame.Link().ActivePort();
}
int CProgramSensorInfo::COM_GetSensorIndex(int channel) const {
    return m_frame.Link().COM_GetSensorIndex(channel);
}
bool CProgramSensorInfo::IsStopped() const {
    return m_frame.Link().IsStopped();
}
double CProgramSensorInfo::COM_GetCalibValue(int sensor, bool* valid, std::uint8_t* calibState,
                                             const double* override, int channelSelector) const {
    // The output pointers and the override go to the link unchanged; what they receive is the
    // link's business.
    return m_frame.Link().COM_GetCalibValue(sensor, valid, calibState, override, channelSelector);
}
bool CProgramSensorInfo::COM_IsUserCalibEqualFactory(int sensor) const {
    return m_frame.Link().COM_IsUserCalibEqualFactory(sensor);
}
void CProgramSensorInfo::COM_SetRotorSerialNumber(int sensor, int channel, const std::string& text) {
    m_frame.Link().COM_SetRotorSerialNumber(sensor, channel, text);
}
std::optional<std::string> CProgramSensorInfo::COM_PendingRotorSerialNumber(int sensor, int channel) const {
    return m_frame.Link().COM_PendingRotorSerialNumber(sensor, channel);
}
