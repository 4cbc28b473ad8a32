// Docking on the layer: a host main window with four dock areas and panes that dock in them or float.
// A pane shows a band drawn by its owner (gripper or caption with a hide button) at its left edge when
// docked at the top or bottom and at its top edge otherwise, a drawn frame around the client area, and
// the owner's client window inside. Moving a pane is the layer's own (drag the band, double-click it to
// float or dock again); the owner decides every size.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/gdi/DC.h"
#include "platform/gdi/Rect.h"

class QWidget;
class CWnd;
class CFrameWnd;
class CDockPane;
class CDockPaneWidgets;
class CDockSiteImpl;

enum class DockArea { Float = 0, Top, Left, Right, Bottom };

// What a pane asks of its owner.
class IDockPaneClient {
public:
    virtual ~IDockPaneClient() = default;
    // The client rectangle inside a pane window of the given size (window coordinates).
    virtual CRect PaneClientRect(DockArea area, CSize window) = 0;
    // Draws everything of the pane window outside the client rectangle.
    virtual void PaintNonClient(CDC& dc, CSize window) = 0;
    // Mouse on the band or frame, window coordinates. Pressed answers true when the owner took the
    // press (it then gets the release); false lets the layer move the pane.
    virtual bool OnNonClientPress(CPoint point) = 0;
    virtual void OnNonClientRelease(CPoint point) = 0;
    virtual void OnNonClientMove(CPoint point, bool leftDown) = 0;
    virtual void OnNonClientLeave() = 0;
    // The pane moved to another area, or began or stopped floating.
    virtual void OnPanePlaced(DockArea area) = 0;
    // The pane window has a new size: byUser when the user dragged a separator or border, else the
    // layer's own layout or the owner's sizes.
    virtual void OnPaneResized(CSize window, bool byUser) = 0;
    // The layer's own close box of a floating pane hid it.
    virtual void OnPaneClosedByUser() = 0;
    // The keyboard focus entered or left the pane.
    virtual void OnPaneFocus(bool inside) = 0;
};

// A site should outlive its panes; a pane left behind by its site keeps no window.
class CDockSite {
public:
    // A bare host window of its own (tests and tools), with an empty centre.
    CDockSite();
    // Docking in an existing main window of the layer (a QMainWindow); not owned.
    explicit CDockSite(QWidget* mainWindow);
    // Docking in the program's main window.
    explicit CDockSite(CFrameWnd& frame);
    ~CDockSite();
    CDockSite(const CDockSite&) = delete;
    CDockSite& operator=(const CDockSite&) = delete;

    QWidget* GetWidget() const;
    void SetTitle(std::string_view title);
    void Resize(int width, int height);
    void Show();
    // The centre of the host (what the docks leave), in host coordinates.
    CRect GetCentreRect() const;
    // The client rectangle of the host window.
    CRect GetClientRect() const;
    // A window of the caller shown in the centre.
    BOOL SetCentre(CWnd& wnd);

    // Panes in creation order.
    const std::vector<CDockPane*>& Panes() const;
    // The visible docked panes of an area, row by row (top and bottom: rows left to right; left and
    // right: columns top to bottom).
    std::vector<std::vector<CDockPane*>> Rows(DockArea area) const;
    // Lengths along the row and one thickness for all of it.
    void ApplyRow(const std::vector<CDockPane*>& row, const std::vector<int>& lengths, int thickness,
                  bool horizontal);

    // Called once per round of the event loop after any number of requests (a delayed layout).
    void SetLayoutHandler(void (*handler)(CDockSite&, void*), void* context);
    void DelayRecalcLayout();
    // Runs a pending layout now.
    void RecalcLayout();
    // Gives the panes the geometry of the last layout now rather than at the next round of the
    // event loop, so their rectangles can be read back at once.
    void ApplyLayoutNow();

private:
    friend class CDockPane;
    std::unique_ptr<CDockSiteImpl> m_impl;
};

class CDockPane {
public:
    CDockPane(CDockSite& site, IDockPaneClient& client, std::string_view title, UINT id);
    ~CDockPane();
    CDockPane(const CDockPane&) = delete;
    CDockPane& operator=(const CDockPane&) = delete;

    // The site, or nullptr once it is gone.
    CDockSite* Site() const { return m_bSiteGone ? nullptr : &m_site; }
    IDockPaneClient& Client() const { return m_client; }
    UINT GetID() const { return m_id; }

    // The client window goes inside the pane.
    BOOL CreateClient(CWnd& wnd, UINT id);
    void Dock(DockArea area);
    // Dock beside another pane in its row (after it).
    void DockBeside(CDockPane& other);
    void Float(const CRect& screenRect);
    // The areas the pane may be docked in (the user's drags included); all four by default.
    void EnableDocking(bool left, bool right, bool top, bool bottom);
    // Docked panes float, floating panes go back to where they were docked.
    void ToggleDocking();
    DockArea GetArea() const;
    bool IsFloating() const { return GetArea() == DockArea::Float; }
    void Show(bool show);
    bool IsVisible() const;
    void SetTitle(std::string_view title);
    CSize GetWindowSize() const;
    CRect GetWindowRectInSite() const;
    // Smallest window size the user may give the pane (floating or docked).
    void SetMinimumSize(CSize size);
    // The pane recomputes its band and frame and repaints them.
    void UpdateNonClient();
    // Floating panes: resize the window to this size.
    void ResizeFloating(CSize size);

private:
    friend class CDockSiteImpl;
    friend class CDockPaneWidgets;
    friend class CDockSite;
    friend class CPaneBand;
    friend class CPaneFrame;
    CDockSite& m_site;
    bool m_bSiteGone = false;
    IDockPaneClient& m_client;
    UINT m_id;
    std::unique_ptr<CDockPaneWidgets> m_w;
};

namespace plat {
// True when the face (as the program names it) is installed, directly or as its metric twin.
bool FontFaceInstalled(std::string_view face);
}  // namespace plat
