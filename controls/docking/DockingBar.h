// A control bar whose size the user changes: three sizes (docked in a row, docked in a column,
// floating) with their minimums; the first bar of a row shares the row's length among the row's
// sizing bars; the sizes are kept in the settings store. The bar's window is its client area; the
// band, frame and edges around it are drawn by the bar inside its dock pane.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/docking/DockBarArray.h"
#include "controls/docking/DockingDefs.h"
#include "platform/ui/DockSite.h"
#include "platform/wnd/Wnd.h"

class CDockingBar : public CWnd, public IDockPaneClient {
public:
    CDockingBar();
    ~CDockingBar() override;

    // The bar in its dock site, not yet docked; style keeps the bar-style bits.
    virtual BOOL Create(std::string_view name, CDockSite* site, UINT id, DWORD style = CBRS_ALIGN_TOP);
    virtual BOOL Create(std::string_view name, CDockSite* site, CSize defaultSize, BOOL hasGripper, UINT id,
                        DWORD style = CBRS_ALIGN_TOP);
    CDockPane* GetPane() const { return m_pPane.get(); }
    CDockSite* GetDockSite() const { return m_pPane ? m_pPane->Site() : nullptr; }

    virtual void LoadState(std::string_view profileName);
    virtual void SaveState(std::string_view profileName);
    static void LoadAllStates(CDockSite& site, std::string_view profileName);
    static void SaveAllStates(CDockSite& site, std::string_view profileName);
    // The settings section of a bar.
    static std::string StateSection(std::string_view profileName, UINT id);

    BOOL IsFloatingBar() const;
    BOOL IsDockedHorz() const;
    BOOL IsDockedVert() const;
    BOOL IsVisible() const;
    // Visibility of a bar without a pane (a bar that only takes part in a layout).
    void SetLayoutVisible(bool visible) { m_bLayoutVisible = visible; }
    // The bar's place: its dock bar (nullptr when floating) and that dock bar's ID.
    void SetDockBar(CDockBarArray* dockBar, UINT dockBarId);
    CDockBarArray* GetDockBar() const { return m_pDockBar; }
    UINT GetDockBarID() const { return m_nDockBarID; }

    // The frame's layout requests.
    CSize CalcDynamicLayout(int length, DWORD mode);
    CSize CalcFixedLayout(BOOL stretch, BOOL horz);
    BOOL ShareRowLength(int total, BOOL horz);
    virtual void ArrangeRow();

    // The row's visible sizing bars and this bar's index among them (-1 when it is not one).
    void GetRowBars(std::vector<CDockingBar*>& bars, int* thisIndex = nullptr) const;
    void GetRowRange(int& first, int& last, int& thisIndex) const;

    // The client rectangle of a window rectangle; sets the edge bits first.
    void CalcNcSize(CRect* rc);
    virtual void CalcClientArea(CRect* rc, UINT dockBarId);
    BOOL GetEdgeRect(const CRect& window, int hitCode, CRect& edge) const;
    static int EdgeHitCode(int edgeIndex);
    // Window coordinates.
    virtual int NcHitTest(CPoint point);

    // Lays out every docking bar of a site: what the frame's layout does for each dock bar.
    static void LayoutSite(CDockSite& site, void* context = nullptr);
    // The dock site shows or hides the bar.
    void ShowBar(bool show);
    // The bar as the frame sees it: the whole bar, band and frame with it, shown or hidden at once
    // (the previous state is returned); a bar of a window not shown yet counts by its own state.
    BOOL ShowWindow(int showCommand);
    BOOL IsWindowVisible() const { return IsVisible(); }

    // The sizes, public as the owners set them before creating the bar.
    UINT m_dwSCBStyle = 0;
    CSize m_szHorz{200, 200};
    CSize m_szVert{200, 200};
    CSize m_szFloat{200, 200};
    CSize m_szMinHorz{33, 32};
    CSize m_szMinVert{33, 32};
    CSize m_szMinFloat{37, 32};
    BOOL m_bKeepSize = FALSE;
    BOOL m_bParentSizing = FALSE;
    int m_nEdgeWidth = 5;
    DWORD m_dwBarStyle = 0;

    // The first child window (option SZBARF_SIZE_CHILD sizes it to the client area).
    void SetChild(CWnd* child) { m_pChild = child; }
    CWnd* GetChild() const { return m_pChild; }

    // IDockPaneClient.
    CRect PaneClientRect(DockArea area, CSize window) override;
    void PaintNonClient(CDC& dc, CSize window) override;
    bool OnNonClientPress(CPoint point) override;
    void OnNonClientRelease(CPoint point) override;
    void OnNonClientMove(CPoint point, bool leftDown) override;
    void OnNonClientLeave() override;
    void OnPanePlaced(DockArea area) override;
    void OnPaneResized(CSize window, bool byUser) override;
    void OnPaneClosedByUser() override;
    void OnPaneFocus(bool inside) override;

protected:
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;
    virtual void PaintGripper(CDC& dc, const CRect& client);
    // Non-client mouse, as hit codes in window coordinates.
    virtual void OnNcLButtonUp(int hitCode, CPoint point);
    virtual void OnNcMouseMove(int hitCode, CPoint point, bool leftDown);
    virtual void OnUpdateCmdUI();
    // The pane was hidden by the layer's close box (a floating bar).
    virtual void OnHiddenByUser() {}
    virtual void OnTextChanged() {}
    // The bar's minimum sizes for the pane's current place.
    void UpdateMinimumSize();

    int Length(BOOL horz) const { return horz ? m_szHorz.cx : m_szVert.cy; }
    int& LengthRef(BOOL horz) { return horz ? m_szHorz.cx : m_szVert.cy; }
    int MinLength(BOOL horz) const { return horz ? m_szMinHorz.cx : m_szMinVert.cy; }

    std::unique_ptr<CDockPane> m_pPane;
    CDockBarArray* m_pDockBar = nullptr;
    UINT m_nDockBarID = 0;
    CWnd* m_pChild = nullptr;
    bool m_bLayoutVisible = true;
    bool m_bNcPressed = false;
    // Between floating the bar and its window taking the stored floating size.
    bool m_bPlacingFloat = false;
    static constexpr UINT_PTR kTimerPlaced = 0xD0C;

public:
    void SetWindowText(std::string_view text);
};

UINT DockBarIdOf(DockArea area);
