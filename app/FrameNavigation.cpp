/*
 * Answers the navigation tree's questions by asking the frame, and builds the window that hosts
 * the tree in the navigation bar. CreateInBar must run before the tree is used: it creates the
 * host, then the tree inside it, routes the tree's notifications to the frame and fills the tree.
 * Clicks come back through NavRunCommand, which runs them as frame commands and then keeps the
 * tree's marked item in line with the pane actually shown.
 */
#include "app/FrameNavigation.h"

#include "app/MainFrame.h"
#include "app/MenuCommands.h"
#include "platform/wnd/Wnd.h"

namespace {

// The navigation bar's window: the tree fills it.
class CNavTreeHost : public CWnd {
public:
    explicit CNavTreeHost(CTreeCtrl& tree) : m_tree(tree) {}

protected:
    // Every resize of the host makes the tree cover its whole client area.
    void OnSize(UINT, int cx, int cy) override { m_tree.MoveWindow(CRect(0, 0, cx, cy)); }

private:
    CTreeCtrl& m_tree;
};

}  // namespace

CFrameNavigation::CFrameNavigation(CMainFrame& frame) : m_frame(frame), m_tree(*this) {}

std::unique_ptr<CWnd> CFrameNavigation::CreateInBar(QWidget* barHost) {
    auto host = std::make_unique<CNavTreeHost>(m_tree.Control());
    // On either failure the host is destroyed with the unique_ptr and the bar gets no child.
    if (!host->CreateInWidget(barHost, CRect(), WS_CHILD | WS_VISIBLE)) return nullptr;
    if (!m_tree.Create(host.get())) return nullptr;
    m_tree.Control().m_pNotifyWnd = &m_frame;
    m_tree.InitNavTree();
    return host;
}

int CFrameNavigation::NavLanguageOffset() const {
    return m_frame.GetLanguageOffset();
}

int CFrameNavigation::NavActivePortCount() const {
    return m_frame.Link().CountActivePorts();
}

void CFrameNavigation::NavRunCommand(unsigned commandId) {
    // SendMessage is handled before it returns, so the pane id read below already reflects this
    // command.
    m_frame.SendMessage(WM_COMMAND, commandId, 0);
    const int pane = menucmd::PaneOfCommand(commandId);
    if (pane == 0) return;
    // A pane the frame did not switch to (a run on, the link busy, a switch a moment ago) is not
    // the one to mark or to tell of.
    if (m_frame.GetPaneId() == pane)
        m_tree.MarkCommandItem(commandId);
    else
        m_tree.ReturnToShownPane();
}

void CFrameNavigation::NavBeginWait() {
    m_frame.BeginWaitCursorOnce();
}

void CFrameNavigation::NavEndWait() {
    m_frame.EndWaitCursorOnce();
}

int CFrameNavigation::GetHelpStringId() const {
    return const_cast<CNavigationTree&>(m_tree).Control().GetHelpStringId();
}

bool CFrameNavigation::HasHelpString(UINT stringId) const {
    return const_cast<CNavigationTree&>(m_tree).Control().HasHelpString(stringId);
}

unsigned CFrameNavigation::NavShownPaneCommand() const {
    return menucmd::CommandOfPane(m_frame.GetPaneId());
}

void CFrameNavigation::NavShowPanePrompt() {
    m_frame.ShowPanePrompt();
}

bool CFrameNavigation::NavMayLeavePane() {
    return m_frame.CanLeaveCurrentPane();
}
