// The frame's menu commands: file, operating mode, view toggles, language and help. The menu, the
// navigation tree and the keyboard shortcuts all end here.
#include "app/FrameLink.h"
#include "app/FrameMenu.h"
#include "app/FrameNavigation.h"
#include "app/MainFrame.h"
#include "app/MenuCommands.h"
#include "sensorlink/ZMStates.h"

using namespace menucmd;

namespace {
// Added to the language offset in OnHelpNote to pick the advice caption in the current language.
constexpr int kAdviceCaption = 5044;
}  // namespace

// The menu object is created on the first call only; later calls reuse it and run Install again.
bool CMainFrame::InstallMenu() {
    if (!m_pMenu) m_pMenu = std::make_unique<CFrameMenu>(*this);
    return m_pMenu->Install();
}

bool CMainFrame::IsValuesRecorded() const {
    return m_pNavigation && m_pNavigation->NavValuesRecorded();
}

MenuState CMainFrame::GetMenuState() const {
    MenuState state;
    state.paneId = m_nPaneId;
    state.digitalViewsAvailable = m_bDigitalViewsAvailable;
    state.valuesRecorded = IsValuesRecorded();
    state.languageOffset = m_nLanguageOffset;
    for (std::size_t i = 0; i < state.checkState.size(); ++i)
        state.checkState[i] = m_sTreeStates.checkState[i];
    // Bar is reached through this cast so the const method can read each bar's visibility; nothing
    // is changed through it.
    auto& self = const_cast<CMainFrame&>(*this);
    for (int i = 0; i < BAR_COUNT; ++i)
        state.barVisible[static_cast<std::size_t>(i)] = self.Bar(i).IsWindowVisible();
    // Written after the loop, so the status bar's own window decides this slot even if the loop
    // set it.
    state.barVisible[ITEM_STATUS] = m_wndStatusBar.IsWindowVisible();
    return state;
}

// --- File

void CMainFrame::OnFileSaveMeasuredValues() {
    // Saving is skipped when nothing was recorded, when there are no storage services, or while an
    // export runs.
    if (!IsValuesRecorded() || !m_pStorageServices || m_pStorageServices->IsExportRunning()) return;
    m_pStorageServices->SaveMeasuredValues();
}

void CMainFrame::OnFileSaveDiagram() {
    if (!IsValuesRecorded() || !m_pStorageServices || m_pStorageServices->IsExportRunning()) return;
    m_pStorageServices->SaveDiagramBitmap();
}

void CMainFrame::OnFilePrint() {
    if (m_pMenuServices) m_pMenuServices->PrintDiagram();
}

void CMainFrame::OnFileExit() {
    PostAppExit();
}

// --- View

void CMainFrame::ToggleBar(int item, bool statusBar) {
    int& check = m_sTreeStates.checkState[static_cast<std::size_t>(item)];
    check = ToggledBarState(check);
    // Only a check state of exactly 1 shows the bar; any other value hides it.
    const int show = check == 1 ? SW_SHOW : SW_HIDE;
    if (statusBar)
        m_wndStatusBar.ShowWindow(show);
    else
        ShowControlBar(Bar(item), show == SW_SHOW);
    // The tree is resynced so its check marks follow the new bar state.
    if (m_pNavigation) m_pNavigation->Tree().SyncNavTree();
}

void CMainFrame::OnViewNavigationBar() {
    ToggleBar(ITEM_NAVIGATION, false);
}

void CMainFrame::OnViewStatusBar() {
    ToggleBar(ITEM_STATUS, true);
}

void CMainFrame::OnViewDiagram() {
    ToggleBar(ITEM_DIAGRAM, false);
}

void CMainFrame::OnViewDigitalDisplay(UINT commandId) {
    const int item = ItemOfViewCommand(commandId);
    // A command that maps to no digital view bar (negative, or VIEW_BARS and above) is ignored.
    if (item < 0 || item >= VIEW_BARS) return;
    int& check = m_sTreeStates.checkState[static_cast<std::size_t>(item)];
    const DigitalToggle toggle = ToggledDigitalView(check);
    const bool changed = toggle.checkState != check;
    check = toggle.checkState;
    ShowControlBar(Bar(item), toggle.show);
    // The tree is resynced only when the check state actually changed.
    if (changed && m_pNavigation) m_pNavigation->Tree().SyncNavTree();

    // A channel's choice is kept in its display record and, once the frame is set up and a sensor
    // is connected, stored in the sensor with its software configuration.
    if (item < 4 && m_pDisplayRecords) {
        m_pDisplayRecords->SetDigitalDisplaySwitch(item, check);
        if (!m_bSetUpPending && OwnLink().HasPort() && OwnLink().CountActivePorts() > 0) {
            // With a single active port every channel goes to sensor 0; with two or more, the link
            // maps the channel to its sensor.
            const int sensor = OwnLink().CountActivePorts() < 2 ? 0 : OwnLink().COM_GetSensorIndex(item);
            // The block is filled from the display records before it is written to the sensor on
            // the next line.
            PrepareSoftwareConfigBlock(sensor);
            OwnLink().COM_ZMCOMConfgSetSoftwareConfigBlock(sensor, ZM_CNFG_SW_CONFIG_EXPSTN_CONFIGS);
        }
    }
    // The view bars are arranged anew whether or not anything was stored in the sensor.
    ArrangeViewBars();
}

void CMainFrame::PrepareSoftwareConfigBlock(int sensor) {
    if (m_pDisplayRecords) m_pDisplayRecords->PrepareSoftwareConfigBlock(sensor);
}

// --- Help

void CMainFrame::OnHelpInfo() {
    if (m_pMenuServices) m_pMenuServices->ShowInfo();
}

void CMainFrame::OnHelpNote() {
    // With offset 0 the caption id is 5044; a nonzero offset shifts it by the same amount.
    if (m_pMenuServices) m_pMenuServices->ShowAdvice(m_nLanguageOffset, kAdviceCaption + m_nLanguageOffset);
}

int CMainFrame::ToggleViewOfBar(int bar) {
    // An out-of-range bar returns 0 without toggling anything; a valid bar returns 1.
    if (bar < 0 || bar >= BAR_COUNT) return 0;
    // Digital view bars go through their view command, so they take the same path as the menu,
    // including the sensor store.
    if (bar < VIEW_BARS)
        OnViewDigitalDisplay(*DigitalViewCommand(bar));
    else if (bar == BAR_DIAGRAM)
        OnViewDiagram();
    else
        OnViewNavigationBar();
    return 1;
}
