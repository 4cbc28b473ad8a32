// The frame's operating modes: which of the eight panes the view shows, the short guard against a
// second switch, the measuring mode that offers the digital views and the diagram, and the order in
// which Ctrl+Tab walks the panes.
#include "app/FrameIds.h"
#include "app/FrameLink.h"
#include "app/FrameNavigation.h"
#include "app/MainFrame.h"
#include "app/MenuCommands.h"

namespace {

constexpr UINT kPaneSwitchGuardMs = 50;

// The Ctrl+Tab walk; the start page and the diagnosis pane are not in it.
constexpr std::array<int, 6> kTabOrder{133, 202, 135, 136, 137, 138};

bool IsPaneId(int paneId) {
    return CTrqView::IndexOfPane(paneId) >= 0;
}

}  // namespace

int CMainFrame::GetNextPaneId(int paneId) {
    for (std::size_t i = 0; i < kTabOrder.size(); ++i)
        if (kTabOrder[i] == paneId) return kTabOrder[(i + 1) % kTabOrder.size()];
    return kTabOrder.front();
}

int CMainFrame::GetPrevPaneId(int paneId) {
    for (std::size_t i = 0; i < kTabOrder.size(); ++i)
        if (kTabOrder[i] == paneId) return kTabOrder[(i + kTabOrder.size() - 1) % kTabOrder.size()];
    return kTabOrder.front();
}

void CMainFrame::SwitchPaneByTab(bool forward) {
    ShowPane(static_cast<UINT>(forward ? GetNextPaneId(m_nPaneId) : GetPrevPaneId(m_nPaneId)));
}

bool CMainFrame::CanLeaveCurrentPane() {
    if (m_nPaneId != kPaneDocumentation || !m_pDocumentationPane) return true;
    return m_pDocumentationPane->CheckTargetSettings();
}

// The run state of the measuring pane: the frame's run control once registered, else the link's view
// of the pane.
bool CMainFrame::IsRunInProgress() const {
    if (m_pRunControl && m_pRunControl->IsMeasureRunning()) return true;
    return IsMeasuring();
}

int CMainFrame::ShowPane(UINT paneId) {
    const int requested = static_cast<int>(paneId);
    if (!m_bSetUpPending && !CanLeaveCurrentPane()) return 0;
    if (IsRunInProgress() || IsBusy()) return 0;
    if (!m_bModeSwitchAllowed) return 0;
    m_bModeSwitchAllowed = false;
    SetTimer(frameid::TIMER_PANE_SWITCH_GUARD, kPaneSwitchGuardMs);
    // No other pane while a configuration write to the sensor is under way.
    if (requested != 0 && OwnLink().IsConfigBusy()) return 0;

    if (requested == 0) {
        if (m_nPaneId == 0) {
            m_nPaneId = kPaneMeasureDiagram;
            UpdateViewsForMode(3);
            return 0;
        }
        return ReshowCurrentPane();
    }
    if (m_nPaneId == 0) return 0;
    if (m_nPaneId == requested) {
        // A start with no stored pane chooses the measuring mode without showing its pane: asked
        // for, it comes up with its bars, rather than the view staying empty for good.
        const CWnd* pane = m_wndView.GetPane(CTrqView::IndexOfPane(requested));
        if (pane && !pane->IsWindowVisible()) {
            ReshowCurrentPane();
            return 1;
        }
        if (requested == kPaneMeasureDiagram) ArrangeViewBars();
        return 1;
    }
    // A pane id the view does not have leaves the shown pane as it is, rather than an empty view.
    if (!IsPaneId(requested)) return 0;

    int result = 0;
    if (IsPaneId(m_nPaneId)) {
        if (CWnd* pane = m_wndView.GetPane(CTrqView::IndexOfPane(m_nPaneId)))
            result = pane->ShowWindow(SW_HIDE) ? 1 : 0;
        if (m_nPaneId == kPaneMeasureDiagram) {
            Bar(BAR_DIAGRAM).ShowWindow(SW_HIDE);
            UpdateViewsForMode(0);
        }
    }
    m_nPaneId = requested;
    if (CWnd* pane = m_wndView.GetPane(CTrqView::IndexOfPane(requested))) pane->ShowWindow(SW_SHOW);
    if (requested == kPaneMeasureDiagram) {
        Bar(BAR_DIAGRAM).ShowWindow(SW_SHOW);
        UpdateViewsForMode(1);
    } else if (m_pNavigation) {
        m_pNavigation->Tree().SyncNavTree();
    }
    // The tree marks the pane now shown, however it was asked for.
    if (m_pNavigation) m_pNavigation->Tree().MarkCommandItem(menucmd::CommandOfPane(requested));
    ApplyMinTrackSize();
    return result;
}

int CMainFrame::ReshowCurrentPane() {
    if (!IsPaneId(m_nPaneId)) m_nPaneId = kPaneStart;
    CWnd* pane = m_wndView.GetPane(CTrqView::IndexOfPane(m_nPaneId));
    const BOOL wasVisible = pane ? pane->ShowWindow(SW_SHOW) : TRUE;
    if (m_nPaneId == kPaneMeasureDiagram) Bar(BAR_DIAGRAM).ShowWindow(SW_SHOW);
    UpdateViewsForMode(m_nPaneId == kPaneMeasureDiagram ? 3 : 2);
    ApplyMinTrackSize();
    return wasVisible ? 0 : 1;
}

void CMainFrame::UpdateViewsForMode(int mode) {
    m_bDigitalViewsAvailable = mode == 1 || mode == 3;
    ApplyStoredBarVisibility(m_bDigitalViewsAvailable);
    if (m_pNavigation) {
        m_pNavigation->SetDigitalViewsAvailable(m_bDigitalViewsAvailable);
        m_pNavigation->Tree().SyncNavTree();
        m_pNavigation->Tree().BuildNavTree();
    }
    if (m_nPaneId == kPaneMeasureDiagram) ArrangeViewBars();
}
