#pragma once
// The main window's side of the navigation tree: what the tree asks of the frame (language,
// active ports, measuring mode, whether the pane may be left) and the commands its clicks run,
// which reach the frame as WM_COMMAND like the menu's.

#include <memory>

#include "app/FrameServices.h"
#include "app/NavigationTree.h"

class CMainFrame;
class QWidget;

class CFrameNavigation : public INavTreeOwner, public IFrameNavigationTree {
public:
    explicit CFrameNavigation(CMainFrame& frame);

    // The window that fills the navigation bar, with the tree in it, filled and synchronised.
    std::unique_ptr<CWnd> CreateInBar(QWidget* barHost);
    CNavigationTree& Tree() { return m_tree; }

    // The measuring mode (the measure-and-diagram pane is shown) and whether a measuring run has
    // ended with values to save; both take effect with the next BuildNavTree.
    void SetDigitalViewsAvailable(bool on) { m_bDigitalViewsAvailable = on; }
    void SetValuesRecorded(bool on) { m_bValuesRecorded = on; }

    // INavTreeOwner
    int NavLanguageOffset() const override;
    int NavActivePortCount() const override;
    bool NavDigitalViewsAvailable() const override { return m_bDigitalViewsAvailable; }
    bool NavValuesRecorded() const override { return m_bValuesRecorded; }
    bool NavMayLeavePane() override;
    void NavRunCommand(unsigned commandId) override;
    unsigned NavShownPaneCommand() const override;
    void NavShowPanePrompt() override;
    void NavBeginWait() override;
    void NavEndWait() override;

    // IFrameNavigationTree
    int GetHelpStringId() const override;
    bool HasHelpString(UINT stringId) const override;

private:
    CMainFrame& m_frame;
    CNavigationTree m_tree;
    bool m_bDigitalViewsAvailable = false;
    bool m_bValuesRecorded = false;
};
