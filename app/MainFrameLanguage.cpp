// The frame's UI language: the offset and its setter, the switch at run time that re-texts the
// window, and the panes' texts-pending marks; and the hand-over of measured values to the value
// distribution of the displays.
#include <string>

#include "app/FrameClock.h"
#include "app/FrameMenu.h"
#include "app/FrameNavigation.h"
#include "app/LanguageOffset.h"
#include "app/MainFrame.h"
#include "common/Helpers.h"

namespace {
constexpr int kStartPage = 0;  // the start page keeps its texts
constexpr int kRedisplayEvent = 3;

bool IsPane(int pane) {
    return pane >= 0 && pane < CTrqView::PANE_COUNT;
}
}  // namespace

BOOL CMainFrame::SetLanguage(int requested) {
    const BOOL changed = requested != m_nLanguageOffset;
    if (changed) m_nLanguageOffset = CLanguageOffset::Validated(requested);
    SetGlobalLanguageOffset(m_nLanguageOffset);
    return changed;
}

BOOL CMainFrame::ChangeLanguage(int requested) {
    if (!SetLanguage(requested)) return FALSE;
    bool result = true;
    SetViewBarTitles();
    if (m_pRetexting) result = m_pRetexting->SetChannelFormButtonTexts() && result;
    if (m_pMenu) result = m_pMenu->SetMenuTexts(false) && result;
    if (m_pNavigation) {
        result = m_pNavigation->Tree().RebuildNavTree() == 1 && result;
        // The tree's texts in the new language get the room they take.
        if (FitNavigationBarToTree() && m_pDockSite) {
            m_pDockSite->RecalcLayout();
            m_pDockSite->ApplyLayoutNow();
        }
    }
    result = MarkPanesLanguageDirty() && result;
    // The numbers take the new decimal sign.
    UpdateDisplays(kRedisplayEvent);
    if (m_pRetexting) m_pRetexting->SetChartContextMenuTexts();
    // The status bar's date, weekday and time in the new language at the next pass.
    if (m_pClock) m_pClock->OnLanguageChange();
    // The message pane starts the new language blank; the next state message fills it.
    SetStatusText(std::string(" "));
    return result ? TRUE : FALSE;
}

// The visible pane keeps its mark as well, so it reads its texts once more when it is shown again.
BOOL CMainFrame::MarkPanesLanguageDirty() {
    for (int pane = 0; pane < CTrqView::PANE_COUNT; ++pane)
        if (pane != kStartPage) m_abTextsPending[static_cast<std::size_t>(pane)] = true;
    SetGlobalLanguageOffset(m_nLanguageOffset);
    for (int pane = 0; pane < CTrqView::PANE_COUNT; ++pane) {
        if (pane == kStartPage) continue;
        IPaneLanguage* language = m_apPaneLanguage[static_cast<std::size_t>(pane)];
        const CWnd* window = m_wndView.GetPane(pane);
        if (language && window && window->IsWindowVisible()) language->UpdateLanguage();
    }
    return TRUE;
}

BOOL CMainFrame::RefreshPaneTexts() {
    if (m_wndView.IsCreated()) {
        const CRect client = m_wndView.GetClientRect();
        m_wndView.LayOut(client.Width(), client.Height());
    }
    bool result = m_wndView.IsCreated();
    for (int pane = 0; pane < CTrqView::PANE_COUNT; ++pane) {
        if (pane == kStartPage) continue;
        if (IPaneLanguage* language = m_apPaneLanguage[static_cast<std::size_t>(pane)])
            language->UpdateLanguage();
        else
            result = false;
    }
    if (m_pSetupPages)
        m_pSetupPages->RelayoutPortList();
    else
        result = false;
    // During the start-up the panes leave out what depends on the sensor, which is not connected
    // yet (and so does a pane's refresh from its stored record): each reads its texts once more
    // when it is first shown.
    if (m_bSetUpPending)
        for (int pane = 0; pane < CTrqView::PANE_COUNT; ++pane)
            if (pane != kStartPage) m_abTextsPending[static_cast<std::size_t>(pane)] = true;
    return result ? TRUE : FALSE;
}

void CMainFrame::SetPaneLanguage(int pane, IPaneLanguage* language) {
    if (IsPane(pane)) m_apPaneLanguage[static_cast<std::size_t>(pane)] = language;
}

bool CMainFrame::IsPaneTextsPending(int pane) const {
    return IsPane(pane) && m_abTextsPending[static_cast<std::size_t>(pane)];
}

void CMainFrame::ClearPaneTextsPending(int pane) {
    if (IsPane(pane)) m_abTextsPending[static_cast<std::size_t>(pane)] = false;
}

void CMainFrame::UpdateDisplays(int event) {
    if (m_pValueDistribution) m_pValueDistribution->UpdateDisplays(event);
}
