// The frame's creation, the registration hub and its finishing set-up, the services it gives the
// link, and its end.
#include "app/MainFrame.h"

#include <algorithm>
#include <map>
#include <optional>

#include "app/AppNames.h"
#include "app/FrameClock.h"
#include "app/FrameIds.h"
#include "app/FrameLink.h"
#include "app/FrameMenu.h"
#include "app/FrameNavigation.h"
#include "app/MenuCommands.h"
#include "app/PlaceholderWnd.h"
#include "platform/DialogService.h"
#include "platform/Folders.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "platform/WinApp.h"
#include "platform/devices/DeviceWatcher.h"
#include "ports/PortManGui.h"
#include "sensorlink/LinkTimers.h"
#include "sensorlink/ZMStates.h"

namespace {

constexpr std::string_view kBarStateKey = "AllViewState\\BarState";
constexpr std::string_view kBarStateValue = "ViewBar";
constexpr int kCalibRingSize = 300;
constexpr int kStatusSensorDisconnected = 5271;
constexpr int kDiagramStartHeight = 300;
// What the digital-view lookup answers for an index that names no digital view.
constexpr UINT kNoDigitalViewCommand = 123;

// The bars in creation order: title string, id, and the registration of the form they host.
struct BarLayout {
    int title;
    UINT id;
    UINT registerMessage;
    LPARAM tag;
};
constexpr std::array<BarLayout, CMainFrame::BAR_COUNT> kBars{{
    {5323, frameid::ID_BAR_CHANNEL_A, frameid::WM_REGISTER_CHANNEL_FIRST, 0},
    {5324, frameid::ID_BAR_CHANNEL_A + 1, frameid::WM_REGISTER_CHANNEL_FIRST + 1, 0},
    {5325, frameid::ID_BAR_CHANNEL_A + 2, frameid::WM_REGISTER_CHANNEL_FIRST + 2, 0},
    {5326, frameid::ID_BAR_CHANNEL_A + 3, frameid::WM_REGISTER_CHANNEL_FIRST + 3, 0},
    {5437, frameid::ID_BAR_LIGHT, frameid::WM_REGISTER_LIGHT, 0},
    {5140, frameid::ID_BAR_DIAGRAM, frameid::WM_REGISTER_DIAGRAM, frameid::DIAGRAM_REGISTER_TAG},
    {5076, frameid::ID_BAR_NAVIGATION, 0, 0},
}};

std::map<int, CMainFrame::FormFactory>& FormFactories() {
    static std::map<int, CMainFrame::FormFactory> factories;
    return factories;
}

}  // namespace

void CMainFrame::SetBarFormFactory(int bar, FormFactory factory) {
    FormFactories()[bar] = std::move(factory);
}

CMainFrame::CMainFrame() : m_pLink(std::make_unique<CComPort>()) {
    for (auto& ring : m_aCalibRings) ring.SetSize(kCalibRingSize);
    OwnLink().COM_SetFrameWindow(this);
    CLinkServices services = OwnLink().COM_GetServices();
    services.pFrame = this;
    OwnLink().COM_SetServices(services);
    SetMainFrameServices(this);
}

CMainFrame::~CMainFrame() {
    // A run's values still on their way to a file are read from the chart and reported to the
    // measuring pane: they are written before either goes.
    if (!m_bDestroyed && m_pRunControl) m_pRunControl->AbortExportTicker();
    const HWND handle = GetSafeHwnd();
    // Nothing reaches the frame's handlers once it starts to go.
    ReleaseHandle();
    m_pInputWatch.reset();
    if (!m_bDestroyed && IsFrameCreated()) {
        plat::CDeviceWatcher::Unsubscribe(handle);
        m_wndView.DestroyWindow();
        DestroyBarForms();
        DestroyFrame();
    }
    if (GetMainFrameServices() == this) SetMainFrameServices(nullptr);
}

bool CMainFrame::LoadFrame(CWinApp* app) {
    m_sPointer.pApp = app;
    OwnLink().COM_EnableSequenceRecovery(true);
    CProfile& profile = plat::AppProfile();
    m_bVersionMatch = CSettingsStore(profile).ApplicationVersionMatches();
    LoadSettings();
    if (!CreateFrame(*this, trqapp::kAppTitle)) return false;
    PrepareTempBitmapPaths();
    if (!m_wndStatusBar.Create(*this, frameid::ID_STATUS_BAR)) return false;
    const std::array<UINT, 4> indicators{ID_SEPARATOR, frameid::TIMER_STATUS_WEEKDAY,
                                         frameid::TIMER_STATUS_DATE, frameid::TIMER_STATUS_TIME};
    if (!m_wndStatusBar.SetIndicators(indicators)) return false;
    m_pClock = std::make_unique<CFrameClock>(m_wndStatusBar, [this] { return m_nLanguageOffset; });
    m_pClock->Start();
    if (!CreateBars()) return false;
    if (!m_wndView.CreateView(GetClientHost())) return false;

    // A size that fits the screen until the stored placement is restored.
    const CRect work = CFrameWnd::GetWorkArea();
    const int width = std::min(1280, work.Width() - 40);
    const int height = std::min(860, work.Height() - 40);
    MoveWindow(work.left + (work.Width() - width) / 2, work.top + (work.Height() - height) / 2, width,
               height);

    for (UINT_PTR id :
         {frameid::TIMER_STATUS_TIME, frameid::TIMER_STATUS_DATE, frameid::TIMER_STATUS_WEEKDAY})
        SetTimer(id, 1000);
    // The shortcuts are read from the input of every window of the frame, before any control.
    m_pInputWatch = std::make_unique<plat::CInputWatch>(
        *this, [this](const plat::InputMessage& message) { return HandleShortcut(message); });
    ApplyMinTrackSize();
    plat::CDeviceWatcher::Subscribe(GetSafeHwnd());
    // The view's first update: it creates its panes and announces them.
    m_wndView.OnInitialUpdate(GetSafeHwnd());
    return true;
}

CMainFrame::FormFactory CMainFrame::BarFormFactory(int bar) const {
    const auto it = FormFactories().find(bar);
    if (it != FormFactories().end() && it->second) return it->second;
    const BarLayout& layout = kBars[static_cast<std::size_t>(bar)];
    const HWND frame = GetSafeHwnd();
    return [layout, frame](CWnd* inner, const CRect&) -> std::unique_ptr<CWnd> {
        auto form = std::make_unique<CPlaceholderWnd>(layout.registerMessage, layout.tag);
        if (!form->CreateAndAnnounce(nullptr, inner, frame, true)) return nullptr;
        return form;
    };
}

CDockingBarCF& CMainFrame::Bar(int index) {
    if (index == BAR_DIAGRAM) return m_wndDiagramBar;
    if (index == BAR_NAVIGATION) return m_wndNaviBar;
    return m_aViewBar[static_cast<std::size_t>(std::clamp(index, 0, VIEW_BARS - 1))];
}

bool CMainFrame::CreateBars() {
    m_pDockSite = std::make_unique<CDockSite>(static_cast<CFrameWnd&>(*this));
    m_pDockSite->SetLayoutHandler(&CDockingBar::LayoutSite, nullptr);
    // The diagram docked at the bottom starts high enough for the chart's axes and texts.
    m_wndDiagramBar.m_szHorz.cy = std::max(m_wndDiagramBar.m_szHorz.cy, kDiagramStartHeight);
    // The diagram and the navigation bar size their child and show their edges.
    for (CDockingBar* bar :
         {static_cast<CDockingBar*>(&m_wndDiagramBar), static_cast<CDockingBar*>(&m_wndNaviBar)})
        bar->m_dwSCBStyle = (bar->m_dwSCBStyle | SZBARF_SIZE_CHILD | SZBARF_SHOW_EDGES) & ~SZBARF_EDGES;
    constexpr DWORD kStyle = CBRS_ALIGN_TOP | CBRS_SIZE_DYNAMIC;
    for (int i = 0; i < BAR_COUNT; ++i) {
        const BarLayout& layout = kBars[static_cast<std::size_t>(i)];
        const std::string title =
            plat::LoadStringOrEmpty(static_cast<UINT>(layout.title + m_nLanguageOffset));
        BOOL created = FALSE;
        if (i < VIEW_BARS)
            created = ViewBar(i).Create(m_pDockSite.get(), BarFormFactory(i), title, kStyle, layout.id);
        else if (i == BAR_DIAGRAM)
            created = m_wndDiagramBar.Create(m_pDockSite.get(), BarFormFactory(i), title, kStyle, layout.id);
        else
            created = m_wndNaviBar.Create(title, m_pDockSite.get(), layout.id, kStyle);
        if (!created) return false;
    }
    CreateNavigationTree();
    if (!m_pNavTreeWnd) return false;

    for (int i = 0; i < VIEW_BARS; ++i) ViewBar(i).GetPane()->EnableDocking(true, true, false, false);
    m_wndNaviBar.GetPane()->EnableDocking(true, true, false, false);
    m_wndDiagramBar.GetPane()->EnableDocking(false, false, true, true);
    // The channel bars and the light bar one below the other on the right, the navigation on the
    // left, the diagram at the bottom, hidden until the measuring pane shows it.
    ViewBar(0).GetPane()->Dock(DockArea::Right);
    for (int i = 1; i < VIEW_BARS; ++i) ViewBar(i).GetPane()->DockBeside(*ViewBar(i - 1).GetPane());
    m_wndNaviBar.GetPane()->Dock(DockArea::Left);
    m_wndDiagramBar.GetPane()->Dock(DockArea::Bottom);
    ShowControlBar(m_wndDiagramBar, false);
    m_pDockSite->DelayRecalcLayout();
    return true;
}

// The navigation bar hosts the navigation tree, filled and synchronised with the stored states.
void CMainFrame::CreateNavigationTree() {
    m_pNavigation = std::make_unique<CFrameNavigation>(*this);
    // One set of check and folder states: the frame's commands change it, the tree shows it.
    m_pNavigation->Tree().ShareStates(m_sTreeStates);
    m_pNavTreeWnd = m_pNavigation->CreateInBar(m_wndNaviBar.GetWidget());
    m_wndNaviBar.SetChild(m_pNavTreeWnd.get());
    if (!m_pNavTree) m_pNavTree = m_pNavigation.get();
    FitNavigationBarToTree();
}

// Wide enough for the tree's texts in the system's font and the current language; the band and
// frame come on top. A bar the user made wider stays so. True when the bar grew.
bool CMainFrame::FitNavigationBarToTree() {
    if (!m_pNavigation) return false;
    const int tree = m_pNavigation->Tree().Control().GetIdealWidth();
    const CRect client = m_wndNaviBar.PaneClientRect(DockArea::Left, CSize(400, 400));
    const int width = tree + 400 - client.Width();
    if (width <= m_wndNaviBar.m_szVert.cx) return false;
    m_wndNaviBar.m_szVert.cx = width;
    return true;
}

// At once: the other bars take their new places before anything reads them.
void CMainFrame::ShowControlBar(CDockingBar& bar, bool show) {
    bar.ShowBar(show);
    if (!m_pDockSite) return;
    m_pDockSite->RecalcLayout();
    m_pDockSite->ApplyLayoutNow();
}

// The forms go while their windows are still there; the site lays nothing out any more.
void CMainFrame::DestroyBarForms() {
    for (CViewBar& bar : m_aViewBar) bar.InnerFrame().SetForm(nullptr);
    m_wndDiagramBar.InnerFrame().SetForm(nullptr);
    m_wndNaviBar.SetChild(nullptr);
    m_pNavTreeWnd.reset();
    m_pDockSite.reset();
}

// --- What the bars ask of the frame -------------------------------------------------------------

CDockingBar* CMainFrame::GetViewBar(int index) const {
    if (index < 0 || index >= VIEW_BARS) return nullptr;
    return const_cast<CViewBar*>(&m_aViewBar[static_cast<std::size_t>(index)]);
}

CDockingBar* CMainFrame::GetDiagramBar() const {
    return const_cast<CViewBarDiagram*>(&m_wndDiagramBar);
}

CDockingBar* CMainFrame::GetNavigationBar() const {
    return const_cast<CViewBarNavi*>(&m_wndNaviBar);
}

int CMainFrame::GetShownFlag(int index) const {
    if (index < 0 || index >= static_cast<int>(m_sTreeStates.checkState.size())) return 0;
    return m_sTreeStates.checkState[static_cast<std::size_t>(index)];
}

IChannelDisplayForm* CMainFrame::GetChannelForm(int channel) const {
    if (channel < 0 || channel >= 4) return nullptr;
    return dynamic_cast<IChannelDisplayForm*>(m_aViewBar[static_cast<std::size_t>(channel)].GetForm());
}

IDiagramForm* CMainFrame::GetDiagramForm() const {
    return dynamic_cast<IDiagramForm*>(m_wndDiagramBar.GetForm());
}

BOOL CMainFrame::ToggleViewOfBar(const CDockingBar* bar) {
    for (int i = 0; i < BAR_COUNT; ++i)
        if (bar == &Bar(i)) return ToggleViewOfBar(i);
    return FALSE;
}

UINT CMainFrame::DIGITALVIEWS_GetIDOfHeaderDisplay(int index) const {
    if (const std::optional<UINT> command = menucmd::DigitalViewCommand(index)) return *command;
    // Callers pass only 0 to 4; the answer to any other index names no view command, so the view
    // command it is handed to does nothing.
    AfxMessageBox("CMainFrame::DIGITALVIEWS_GetIDOfHeaderDisplay( int iHeader ): false ID", MB_OK);
    return kNoDigitalViewCommand;
}

// --- Arranging the bars -------------------------------------------------------------------------

int CMainFrame::ArrangeViewBars() {
    std::array<CViewBar*, VIEW_BARS> bars{};
    for (int i = 0; i < VIEW_BARS; ++i) bars[static_cast<std::size_t>(i)] = &ViewBar(i);
    return CViewBarLayout::ArrangeViewBars(bars, m_aBarCounters);
}

namespace {

// The frame's bars as the stored visibility sees them: 0 to 4 the view bars, 5 the diagram bar,
// 6 the navigation bar, 7 the status bar.
class CFrameBarVisibility : public IBarVisibilityHost {
public:
    explicit CFrameBarVisibility(CMainFrame& frame) : m_frame(frame) {}
    bool IsBarVisible(int bar) const override {
        if (bar == kStatus) return m_frame.StatusBar().IsWindowVisible() != FALSE;
        return m_frame.Bar(bar).IsWindowVisible() != FALSE;
    }
    void ShowBar(int bar, bool show) override {
        if (bar == kStatus)
            m_frame.StatusBar().ShowWindow(show ? SW_SHOW : SW_HIDE);
        else
            m_frame.ShowControlBar(m_frame.Bar(bar), show);
    }
    void ToggleViewBar(int bar) override {
        m_frame.OnViewDigitalDisplay(m_frame.DIGITALVIEWS_GetIDOfHeaderDisplay(bar));
    }

private:
    CMainFrame& m_frame;
};

}  // namespace

void CMainFrame::ApplyStoredBarVisibility(bool digitalViewsAvailable) {
    auto& check = m_sTreeStates.checkState;
    StoredBarStates states;
    for (std::size_t i = 0; i < states.viewBar.size(); ++i) states.viewBar[i] = check[i];
    states.diagram = check[BAR_DIAGRAM];
    states.navigation = check[BAR_NAVIGATION];
    states.status = check[IBarVisibilityHost::kStatus];
    CFrameBarVisibility host(*this);
    ::ApplyStoredBarVisibility(host, digitalViewsAvailable, states);
    check[BAR_NAVIGATION] = states.navigation;
    check[IBarVisibilityHost::kStatus] = states.status;
}

// --- Registration hub ---------------------------------------------------------------------------

void CMainFrame::RegisterChildWindow(CMsgWnd* window, int tag, UINT code) {
    using namespace frameid;
    if (tag == START_UP_REGISTER_TAG && code == START_UP_REGISTER_CODE) OnRegisterWindow(code, window);
    // A step dialog is created anew for every run: the slot follows the dialog registered last.
    if (tag == DIALOG_REGISTER_TAG && code >= WM_REGISTER_CALIB_FIRST && code <= WM_REGISTER_CALIB_LAST)
        m_sPointer.hCalibDialog[code - WM_REGISTER_CALIB_FIRST] = window ? window->GetSafeHwnd() : nullptr;
}

CMsgWnd* CMainFrame::CalibDialog(UINT message) const {
    using namespace frameid;
    if (message < WM_REGISTER_CALIB_FIRST || message > WM_REGISTER_CALIB_LAST) return nullptr;
    const HWND handle = m_sPointer.hCalibDialog[message - WM_REGISTER_CALIB_FIRST];
    return handle ? CMsgWnd::FromHandle(handle) : nullptr;
}

void CMainFrame::OnRegisterWindow(UINT message, CMsgWnd* window) {
    CMsgWnd** slot = nullptr;
    using namespace frameid;
    if (message == WM_REGISTER_VIEW) {
        slot = &m_sPointer.pView;
    } else if (message >= WM_REGISTER_PANE_FIRST && message <= WM_REGISTER_PANE_LAST) {
        slot = &m_sPointer.pPane[message - WM_REGISTER_PANE_FIRST];
    } else if (message >= WM_REGISTER_CHANNEL_FIRST && message <= WM_REGISTER_CHANNEL_LAST) {
        slot = &m_sPointer.pFormChannel[message - WM_REGISTER_CHANNEL_FIRST];
    } else if (message == WM_REGISTER_DIAGRAM) {
        slot = &m_sPointer.pDiagram;
    } else if (message == WM_REGISTER_LIGHT) {
        slot = &m_sPointer.pLight;
    } else if (message == START_UP_REGISTER_CODE) {
        slot = &m_sPointer.pDlgStartUp;
    }
    if (!slot) return;
    if (!*slot) *slot = window;
    if (m_bSetUpPending && IsRegistrationComplete()) RunFinishingSetUp();
}

// The light form, the dialogs and the start-up dialog are not waited for.
bool CMainFrame::IsRegistrationComplete() const {
    const FramePointers& p = m_sPointer;
    if (!p.pApp || !p.pView || !p.pDiagram) return false;
    for (CMsgWnd* form : p.pFormChannel)
        if (!form) return false;
    for (CMsgWnd* pane : p.pPane)
        if (!pane) return false;
    return true;
}

void CMainFrame::RunFinishingSetUp() {
    ++m_nSetUpRuns;
    if (m_pRetexting) m_pRetexting->SetChannelFormButtonTexts();
    if (!VerifyBarState()) {
        // A stored layout that cannot be read must not keep the program from starting: it is
        // dropped, and the bars keep their default places.
        plat::Warn("the stored bar layout cannot be read; the default layout is used");
        plat::AppProfile().DeleteValue(kBarStateKey, kBarStateValue);
    }
    LoadDeferredSettings();
    if (m_pMenu) m_pMenu->SetMenuTexts(true);
    // The pane of the last session again, or the measuring mode when none is stored.
    ShowPane(0);
    // The panes hold their stored records only once these have passed their check: their texts
    // are read from those records, not from the defaults they start with.
    CheckPaneRecords();
    RefreshPaneTexts();
    m_bSetUpPending = false;
    SetStatusText(kStatusSensorDisconnected);
    // The diagram bar takes the mouse on every system.
    m_wndDiagramBar.SetInteraction(true);
    OwnLink().COM_CreatePortMan(GetSafeHwnd());
    if (!OwnLink().IsFirstSearch()) return;
    if (m_pSetupPages) {
        m_pSetupPages->ShowStartUpDialog();
        return;
    }
    // Without the start-up dialog the frame itself is shown and starts the search the dialog
    // would start once shown.
    ShowWindow(SW_SHOW);
    SetTimer(linktimer::FRAME_START_SEARCH, frameid::START_SEARCH_MS);
}

bool CMainFrame::VerifyBarState() {
    const auto state = plat::AppProfile().GetBinary(kBarStateKey, kBarStateValue);
    return !state || IsDockStateReadable(*state);
}

// --- Status bar and bar titles ------------------------------------------------------------------

void CMainFrame::SetStatusText(int messageNumber) {
    SetStatusMessage(messageNumber);
}

void CMainFrame::SetViewBarTitles() {
    auto text = [this](int number) {
        return plat::LoadStringOrEmpty(static_cast<UINT>(number + m_nLanguageOffset));
    };
    for (int i = 0; i < 4; ++i) {
        if (OwnLink().CountActivePorts() < 2)
            Bar(i).SetWindowText(text(5331 + i));
        else
            Bar(i).SetWindowText(text(5111) + " " + std::to_string(i + 1));
    }
    Bar(4).SetWindowText(text(5437));
    Bar(BAR_DIAGRAM).SetWindowText(text(5140));
    Bar(BAR_NAVIGATION).SetWindowText(text(5076));
}

// --- Services to the link -----------------------------------------------------------------------

void CMainFrame::BeginWaitCursorOnce() {
    m_waitCursor.Begin();
}

void CMainFrame::EndWaitCursorOnce() {
    m_waitCursor.End();
}

// The averaging rings belong to the value distribution of the displays once it is registered.
void CMainFrame::InitAveraging(int mode) {
    if (m_pValueDistribution) m_pValueDistribution->InitAveraging(mode);
}

void CMainFrame::ResetCalibrationFifos() {
    if (m_pValueDistribution) return m_pValueDistribution->ResetCalibrationFifos();
    for (auto& ring : m_aCalibRings) ring.SetSize(kCalibRingSize);
}

CMovingAverage* CMainFrame::CalibrationRing(int ring) {
    if (m_pValueDistribution) return m_pValueDistribution->CalibrationRing(ring);
    return ring >= 0 && ring < static_cast<int>(m_aCalibRings.size())
               ? &m_aCalibRings[static_cast<std::size_t>(ring)]
               : nullptr;
}

void CMainFrame::WriteSensorLog(int sensor, const std::string& title, const std::string& body) {
    if (sensor < 0 || sensor >= ISensorLink::SENSORS) return;
    const auto optional = [](const std::string& s) { return s.empty() ? std::nullopt : std::optional(s); };
    // The dump ends with what the user had ticked and shown, which a service engineer compares with
    // the blocks read.
    SensorLogPanes panes;
    if (const ILinkMeasureSettings* settings = OwnLink().COM_GetServices().pMeasureSettings) {
        panes.bCheckChannelA = settings->IsChannelActive(0);
        panes.bCheckChannelB = settings->IsChannelActive(1);
    }
    panes.bDisplayAVisible = ViewBar(0).IsWindowVisible() != FALSE;
    panes.bDisplayBVisible = ViewBar(1).IsWindowVisible() != FALSE;
    m_SensorLog.WriteSensorLog(OwnLink().Sensor(sensor), OwnLink(), optional(title), optional(body), panes);
}

void CMainFrame::PostAppExit() {
    PostMessage(WM_COMMAND, ID_APP_EXIT, 0);
}

void CMainFrame::SetIgnoreDeviceChange(bool on) {
    m_bIgnoreDeviceChange = on;
    if (!on) return;
    OwnLink().COM_SetIdle();
    SetTimer(linktimer::FRAME_DEVICE_CHANGE_GUARD, frameid::DEVICE_GUARD_MS);
}

// --- The end ------------------------------------------------------------------------------------

void CMainFrame::DestroyWindow() {
    if (m_bDestroyed || !IsFrameCreated()) return;
    if (std::string error; !SaveSettings(&error)) ReportSettingsNotSaved(error);
    m_bDestroyed = true;
    m_pInputWatch.reset();
    plat::CDeviceWatcher::Unsubscribe(GetSafeHwnd());
    EndWaitCursorOnce();
    // The link's ports close first, so no receive thread sends into windows that go.
    OwnLink().COM_ClosePort();
    // From here on the frame's panes go: a frame timer still armed, or a message posted before the
    // close and handled before the program ends, must not reach them.
    ReleaseHandle();
    // So does the status bar's clock, whose passes write into the bar.
    m_pClock.reset();
    m_wndView.DestroyWindow();
    DestroyBarForms();
    DestroyFrame();
    CWinApp::PostQuitMessage(0);
}
