/*
 * CProgramSetup connects the main frame to the set-up windows: the sensor connection page, the
 * diagnosis pane and the start-up search dialog. Install hands the view one factory per pane. Each
 * factory builds its window, keeps a non-owning pointer, writes that pointer into the link's
 * services and registers a language handler with the frame. The start-up dialog is owned here and
 * made on first show. Most interface methods forward to the frame, the link or the application
 * profile. Those that need a pane or the dialog fall back or do nothing while it is absent.
 */
#include "program/ProgramSetup.h"

#include "app/FrameIds.h"
#include "app/MainFrame.h"
#include "ethernet/EthernetModule.h"
#include "platform/Profile.h"
#include "sensorlink/LinkTimers.h"
#include "setup/DlgDiagnostic.h"
#include "setup/DlgSensorConnection.h"
#include "setup/DlgStartUp.h"

namespace {

// The diagnosis pane's title follows a language switch while the pane shows.
class CDiagnosisLanguage final : public IPaneLanguage {
public:
    // Forwards the frame's language call to the one diagnosis pane it was made for, since
    // CProgramSetup's own UpdateLanguage serves the connection page.
    explicit CDiagnosisLanguage(CDlgDiagnostic& pane) : m_pane(pane) {}
    void UpdateLanguage() override { m_pane.UpdateLanguage(); }

private:
    CDlgDiagnostic& m_pane;
};

}  // namespace

CProgramSetup::CProgramSetup(CMainFrame& frame)
    : m_frame(frame), m_pEthernet(std::make_unique<CEthernetModule>()) {}

CProgramSetup::~CProgramSetup() = default;

IEthernetInterfaceModule* CProgramSetup::EthernetModule() {
    return m_pEthernet.get();
}

void CProgramSetup::Install() {
    // When CreatePage fails the factory returns nullptr and registers nothing, so m_pPage stays as
    // it was; on success the pointer is kept before ownership moves to the view.
    CTrqView::SetPaneFactory(kConnectionPaneId, [this](CWnd& view) -> std::unique_ptr<CWnd> {
        auto page = std::make_unique<CDlgSensorConnection>(*this);
        CRect client;
        view.GetClientRect(&client);
        if (!page->CreatePage(&view, client)) return nullptr;
        m_pPage = page.get();
        // The services are read, changed in one field and written back, so the pointers that the
        // diagnosis pane or start-up dialog put there are kept.
        CLinkServices services = m_frame.Link().COM_GetServices();
        services.pConnectionPane = m_pPage;
        m_frame.Link().COM_SetServices(services);
        // The frame calls this object's UpdateLanguage for the pane's index, which reaches the
        // page through m_pPage.
        m_frame.SetPaneLanguage(CTrqView::IndexOfPane(kConnectionPaneId), this);
        return page;
    });
    CTrqView::SetPaneFactory(kDiagnosisPaneId, [this](CWnd& view) -> std::unique_ptr<CWnd> {
        auto pane = std::make_unique<CDlgDiagnostic>(*this);
        if (!pane->CreatePane(&view)) return nullptr;
        m_pDiagnosis = pane.get();
        CLinkServices services = m_frame.Link().COM_GetServices();
        services.pDiagnosisPane = m_pDiagnosis;
        m_frame.Link().COM_SetServices(services);
        // The adapter is owned here; a second run of the factory replaces it together with
        // m_pDiagnosis.
        m_pDiagnosisLanguage = std::make_unique<CDiagnosisLanguage>(*m_pDiagnosis);
        m_frame.SetPaneLanguage(CTrqView::IndexOfPane(kDiagnosisPaneId), m_pDiagnosisLanguage.get());
        return pane;
    });
    m_frame.SetSetupPages(this);
}

int CProgramSetup::GetLanguageOffset() const {
    return m_frame.GetLanguageOffset();
}
ISensorLink& CProgramSetup::Link() {
    return m_frame.Link();
}
void CProgramSetup::SetFrameTimer(UINT_PTR id, UINT elapseMs) {
    m_frame.SetTimer(id, elapseMs);
}
void CProgramSetup::KillFrameTimer(UINT_PTR id) {
    m_frame.KillTimer(id);
}
void CProgramSetup::PostCloseToMainWindow() {
    m_frame.PostMessage(WM_CLOSE);
}
void CProgramSetup::SetMainWindowTitle(const std::string& title) {
    m_frame.SetWindowText(title);
}
void CProgramSetup::RegisterChildWindow(CMsgWnd* window, int tag, UINT code) {
    m_frame.RegisterChildWindow(window, tag, code);
}
int CProgramSetup::GetProfileInt(const std::string& section, const std::string& name, int def) const {
    return plat::AppProfile().GetInt(section, name, def);
}
bool CProgramSetup::IsStartingUp() const {
    return m_frame.Link().IsFirstSearch();
}
void CProgramSetup::EndWaitCursorOnce() {
    m_frame.EndWaitCursorOnce();
}
void CProgramSetup::BeginWaitCursorOnce() {
    m_frame.BeginWaitCursorOnce();
}
void CProgramSetup::StopMeasurement() {
    if (m_fnStopMeasurement) m_fnStopMeasurement();
}
bool CProgramSetup::IsIgnoringDeviceChange() const {
    return m_frame.IsIgnoringDeviceChange();
}

void CProgramSetup::ShowSettingsMessageOnce() {
    m_frame.ShowSettingsMessageOnce();
}
bool CProgramSetup::IsUsbOnly() const {
    // The open dialog's setting wins; without it, any nonzero Settings/SearchForOnlyUSBPorts value
    // in the profile counts as on.
    if (m_pStartUp) return m_pStartUp->IsUsbOnly();
    return plat::AppProfile().GetInt("Settings", "SearchForOnlyUSBPorts", 0) != 0;
}
void CProgramSetup::SetUsbOnly(bool on) {
    // Without the start-up dialog the frame keeps what the settings hold.
    if (m_pStartUp)
        m_pStartUp->SetUsbOnly(on);
    else
        plat::AppProfile().WriteInt("Settings", "SearchForOnlyUSBPorts", on ? 1 : 0);
}
std::vector<std::vector<std::string>> CProgramSetup::MultiportGroups() const {
    std::vector<std::vector<std::string>> groups;
    // Without the diagnosis pane the result is an empty list.
    if (m_pDiagnosis) m_pDiagnosis->GetMultiportGroupPortNames(groups);
    return groups;
}
void CProgramSetup::RefreshSystemPortList() {
    if (m_pDiagnosis) m_pDiagnosis->FillSystemPortList();
}
std::string CProgramSetup::FormatUpperRangeValue(int channel, const std::string& valueText, char quantity) {
    // Without a formatter the value text comes back unchanged.
    return m_fnFormatRange ? m_fnFormatRange(channel, valueText, quantity) : valueText;
}

bool CProgramSetup::TakePaneTextsPending() {
    const int index = CTrqView::IndexOfPane(kConnectionPaneId);
    // Returns true once per pending flag, because it clears the flag it reports.
    if (!m_frame.IsPaneTextsPending(index)) return false;
    m_frame.ClearPaneTextsPending(index);
    return true;
}

void CProgramSetup::UpdateLanguage() {
    if (m_pPage) m_pPage->OnLanguageChanged();
}

void CProgramSetup::RelayoutPortList() {
    if (m_pPage) m_pPage->RelayoutList();
}

void CProgramSetup::SetOnlyPreviousPortsState(int state) {
    if (m_pPage) m_pPage->SetOnlyPreviousFlag(state);
}

// A new search over the ports as the system lists them now: the connection page's Update, or
// without the page the search it would start.
void CProgramSetup::UpdatePorts() {
    if (m_pPage) {
        m_pPage->OnBtnUpdate();
        return;
    }
    // Without the page, this does what its Update does: it releases the interface's ports, lists
    // the system's ports anew and arms the frame timer that starts the search.
    m_frame.Link().COM_ReleaseInterfacePorts();
    RefreshSystemPortList();
    m_frame.SetTimer(linktimer::FRAME_START_SEARCH, frameid::START_SEARCH_MS);
}

void CProgramSetup::EnableListProgress(bool on) {
    if (m_pStartUp) m_pStartUp->EnableListProgress(on);
}

// Showing the dialog closes the link's port and arms the search.
void CProgramSetup::ShowStartUpDialog() {
    // The dialog is made once and reused. If it cannot be created, it is dropped, the search
    // starts directly and the main window is shown, so start-up goes on without it. Only a created
    // dialog enters the link's services.
    if (!m_pStartUp) {
        m_pStartUp = std::make_unique<CDlgStartUp>(*this);
        if (!m_pStartUp->CreateDlg()) {
            m_pStartUp.reset();
            UpdatePorts();
            m_frame.ShowWindow(SW_SHOW);
            return;
        }
        CLinkServices services = m_frame.Link().COM_GetServices();
        services.pStartUpDialog = m_pStartUp.get();
        m_frame.Link().COM_SetServices(services);
    }
    // Each show lists the system's ports anew before the dialog appears.
    RefreshSystemPortList();
    m_pStartUp->Show(true);
}
