/*
 * A resizable bar hosted by a CDockPane of a CDockSite. It keeps three sizes, docked horizontally,
 * docked vertically and floating, each with its own minimum, and it saves and loads them in the
 * application profile. In layout, LayoutSite builds a temporary CDockBarArray for each dock area
 * from the site's rows. It then calls CalcDynamicLayout(-1, ...) on every visible bar. The first
 * bar of each row shares the row's length among its bars and hands the results to the site through
 * ArrangeRow. Edge flags worked out in CalcNcSize drive the client inset, hit testing and edge
 * painting, and callbacks from the pane keep the stored sizes and place current.
 */
#include "controls/docking/DockingBar.h"

#include <cstdio>

#include "platform/Profile.h"
#include "platform/gdi/SysColor.h"
#include "platform/wnd/WndDefs.h"

UINT DockBarIdOf(DockArea area) {
    switch (area) {
        case DockArea::Top:
            return AFX_IDW_DOCKBAR_TOP;
        case DockArea::Left:
            return AFX_IDW_DOCKBAR_LEFT;
        case DockArea::Right:
            return AFX_IDW_DOCKBAR_RIGHT;
        case DockArea::Bottom:
            return AFX_IDW_DOCKBAR_BOTTOM;
        default:
            // Float, and any value that is not one of the four dock areas, maps to the floating
            // id.
            return AFX_IDW_DOCKBAR_FLOAT;
    }
}

CDockingBar::CDockingBar() = default;

CDockingBar::~CDockingBar() {
    ReleaseHandle();
    // The pane destroys the client window (this bar's window) with its widgets.
    m_pPane.reset();
}

BOOL CDockingBar::Create(std::string_view name, CDockSite* site, UINT id, DWORD style) {
    // Fails without a site, and also on a second call while a pane exists.
    if (!site || m_pPane) return FALSE;
    m_dwBarStyle = style & CBRS_BAR_STYLE_MASK;
    m_pPane = std::make_unique<CDockPane>(*site, *this, name, id);
    if (!m_pPane->CreateClient(*this, id)) {
        // On failure the pane is dropped, so a later Create can try again.
        m_pPane.reset();
        return FALSE;
    }
    // CWnd's own SetWindowText is called here, so OnTextChanged is not called during creation.
    CWnd::SetWindowText(name);
    UpdateMinimumSize();
    return TRUE;
}

BOOL CDockingBar::Create(std::string_view name, CDockSite* site, CSize defaultSize, BOOL, UINT id,
                         DWORD style) {
    // All three stored sizes start at the default before Create applies the minimums. The BOOL
    // argument is not used.
    m_szHorz = m_szVert = m_szFloat = defaultSize;
    return Create(name, site, id, style);
}

void CDockingBar::SetWindowText(std::string_view text) {
    CWnd::SetWindowText(text);
    // The floating window's caption follows the title as well.
    if (m_pPane) m_pPane->SetTitle(text);
    OnTextChanged();
}

// --- saved sizes -----------------------------------------------------------------------------------

std::string CDockingBar::StateSection(std::string_view profileName, UINT id) {
    // The section is "<name>-DockBar-<id>"; for example, "App" and 5 give "App-DockBar-5". A
    // longer result is cut to the 260-byte buffer.
    char section[260];
    std::snprintf(section, sizeof section, "%.*s-DockBar-%d", static_cast<int>(profileName.size()),
                  profileName.data(), static_cast<int>(id));
    return section;
}

namespace {
// The key order matches the value order in LoadState and SaveState.
constexpr const char* kKeys[6] = {"sizeHorzCX", "sizeHorzCY",  "sizeVertCX",
                                  "sizeVertCY", "sizeFloatCX", "sizeFloatCY"};
}

void CDockingBar::LoadState(std::string_view profileName) {
    const std::string section = StateSection(profileName, GetDlgCtrlID());
    CProfile& profile = plat::AppProfile();
    int* values[6] = {&m_szHorz.cx, &m_szHorz.cy, &m_szVert.cx, &m_szVert.cy, &m_szFloat.cx, &m_szFloat.cy};
    const int minimums[6] = {m_szMinHorz.cx, m_szMinHorz.cy,  m_szMinVert.cx,
                             m_szMinVert.cy, m_szMinFloat.cx, m_szMinFloat.cy};
    for (int i = 0; i < 6; ++i)
        *values[i] = std::max(profile.GetInt(section, kKeys[i], *values[i]), minimums[i]);
    // A floating bar takes its loaded size at once; docked sizes wait for the next layout.
    if (m_pPane && IsFloatingBar()) m_pPane->ResizeFloating(m_szFloat);
}

void CDockingBar::SaveState(std::string_view profileName) {
    const std::string section = StateSection(profileName, GetDlgCtrlID());
    CProfile& profile = plat::AppProfile();
    const int values[6] = {m_szHorz.cx, m_szHorz.cy, m_szVert.cx, m_szVert.cy, m_szFloat.cx, m_szFloat.cy};
    for (int i = 0; i < 6; ++i) profile.WriteInt(section, kKeys[i], values[i]);
}

void CDockingBar::LoadAllStates(CDockSite& site, std::string_view profileName) {
    for (CDockPane* pane : site.Panes())
        if (auto* bar = dynamic_cast<CDockingBar*>(&pane->Client())) bar->LoadState(profileName);
    // Only panes whose client is a CDockingBar are loaded. The layout is redone once, after all of
    // them.
    site.DelayRecalcLayout();
}

void CDockingBar::SaveAllStates(CDockSite& site, std::string_view profileName) {
    CProfile& profile = plat::AppProfile();
    // Automatic flushing is off while the bars write, so all the values reach the profile in a
    // single flush.
    profile.SetAutoFlush(false);
    for (CDockPane* pane : site.Panes())
        if (auto* bar = dynamic_cast<CDockingBar*>(&pane->Client())) bar->SaveState(profileName);
    profile.Flush();
    profile.SetAutoFlush(true);
}

// --- place ---------------------------------------------------------------------------------------

BOOL CDockingBar::IsFloatingBar() const {
    return !IsDockedHorz() && !IsDockedVert();
}

BOOL CDockingBar::IsDockedHorz() const {
    return m_nDockBarID == AFX_IDW_DOCKBAR_TOP || m_nDockBarID == AFX_IDW_DOCKBAR_BOTTOM;
}

BOOL CDockingBar::IsDockedVert() const {
    return m_nDockBarID == AFX_IDW_DOCKBAR_LEFT || m_nDockBarID == AFX_IDW_DOCKBAR_RIGHT;
}

BOOL CDockingBar::IsVisible() const {
    // Without a pane, the flag set for layout gives the visibility.
    return m_pPane ? m_pPane->IsVisible() : m_bLayoutVisible;
}

void CDockingBar::SetDockBar(CDockBarArray* dockBar, UINT dockBarId) {
    m_pDockBar = dockBar;
    m_nDockBarID = dockBarId;
}

void CDockingBar::ShowBar(bool show) {
    // A bar shown while docked keeps its length in the next sharing of its row.
    if (show && !IsFloatingBar() && !IsVisible()) m_bKeepSize = TRUE;
    if (m_pPane) m_pPane->Show(show);
    if (CDockSite* site = GetDockSite()) site->DelayRecalcLayout();
}

BOOL CDockingBar::ShowWindow(int showCommand) {
    const BOOL was = IsVisible();
    ShowBar(showCommand != SW_HIDE);
    // Returns the visibility from before the call.
    return was;
}

// --- layout --------------------------------------------------------------------------------------

CSize CDockingBar::CalcDynamicLayout(int length, DWORD mode) {
    if (mode & (LM_HORZDOCK | LM_VERTDOCK)) {
        // A length of -1 marks a layout driven by the site; CalcFixedLayout shares the row only
        // then.
        if (length == -1) m_bParentSizing = TRUE;
        return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZ) != 0);
    }
    // An MRU-width or commit query returns the floating size unchanged.
    if (mode & (LM_MRUWIDTH | LM_COMMIT)) return m_szFloat;
    if (mode & LM_LENGTHY)
        m_szFloat.cy = length;
    else
        m_szFloat.cx = length;
    // Both floating dimensions are raised to their minimums. For example, LM_LENGTHY with length
    // 50 and a minimum height of 80 gives a height of 80.
    m_szFloat.cx = std::max(m_szFloat.cx, m_szMinFloat.cx);
    m_szFloat.cy = std::max(m_szFloat.cy, m_szMinFloat.cy);
    return m_szFloat;
}

CSize CDockingBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
    // A stretched bar asks for 32767 along its dock side, so it fills the whole length.
    if (stretch) return horz ? CSize(32767, m_szHorz.cy) : CSize(m_szVert.cx, 32767);

    std::vector<CDockingBar*> bars;
    GetRowBars(bars);
    CRect rc = m_pDockBar ? m_pDockBar->m_rectLayout : CRect();
    if (rc.IsRectEmpty() && GetDockSite()) rc = GetDockSite()->GetClientRect();
    // In a LayoutSite pass, a horizontal area is the client width plus 2, and a vertical area is
    // the centre height plus 4, minus 2.
    const int total = horz ? rc.Width() + 2 : rc.Height() - 2;

    // Only the first visible bar of the row shares the length, so each row is shared once per
    // pass.
    if (IsVisible() && !IsFloatingBar() && m_bParentSizing && !bars.empty() && bars.front() == this)
        if (ShareRowLength(total, horz)) ArrangeRow();

    // The flag is cleared so a later call that did not come from the site does not share the row
    // again.
    m_bParentSizing = FALSE;
    const CSize size = horz ? m_szHorz : m_szVert;
    const CSize minimum = horz ? m_szMinHorz : m_szMinVert;
    return CSize(std::max(size.cx, minimum.cx), std::max(size.cy, minimum.cy));
}

void CDockingBar::GetRowRange(int& first, int& last, int& thisIndex) const {
    first = last = thisIndex = -1;
    if (!m_pDockBar) return;
    const auto& e = m_pDockBar->Entries();
    thisIndex = m_pDockBar->FindBar(this);
    if (thisIndex < 0) return;
    first = thisIndex;
    while (first > 0 && e[first - 1].kind != CDockBarArray::Entry::Break) --first;
    last = thisIndex;
    while (last + 1 < static_cast<int>(e.size()) && e[last + 1].kind != CDockBarArray::Entry::Break) ++last;
}

void CDockingBar::GetRowBars(std::vector<CDockingBar*>& bars, int* thisIndex) const {
    bars.clear();
    if (thisIndex) *thisIndex = -1;
    int first, last, self;
    GetRowRange(first, last, self);
    if (self < 0) return;
    const auto& e = m_pDockBar->Entries();
    for (int i = first; i <= last; ++i) {
        if (e[i].kind != CDockBarArray::Entry::Sizing || !e[i].bar->IsVisible()) continue;
        // thisIndex counts only the visible sizing bars, not the raw entries.
        if (e[i].bar == this && thisIndex) *thisIndex = static_cast<int>(bars.size());
        bars.push_back(e[i].bar);
    }
}

BOOL CDockingBar::ShareRowLength(int total, BOOL horz) {
    int first, last, self;
    GetRowRange(first, last, self);
    if (self < 0) return FALSE;
    auto& entries = m_pDockBar->Entries();
    // needed starts at 2, and each entry adds its minimum length less 2.
    int available = total, actual = 0, needed = 2, thickest = 0;
    for (int i = first; i <= last; ++i) {
        const CDockBarArray::Entry& e = entries[i];
        if (e.kind == CDockBarArray::Entry::Placeholder || e.kind == CDockBarArray::Entry::Break) continue;
        const bool sizing = e.kind == CDockBarArray::Entry::Sizing;
        if (sizing ? !e.bar->IsVisible() : !e.visible) continue;
        const int minLength = sizing ? e.bar->MinLength(horz) - 2 : (horz ? e.size.cx : e.size.cy) - 2;
        needed += minLength;
        if (needed > total) {
            // If the overflow comes before this bar, a break after that entry pushes this bar to a
            // new row, and nothing is arranged.
            if (i < self) {
                m_pDockBar->InsertBreak(i + 1);
                return FALSE;
            }
            // If the row overflows at this bar, the bar only shrinks to its minimum length.
            if (i == self) {
                LengthRef(horz) = MinLength(horz);
                return TRUE;
            }
            // If the overflow comes after this bar, the overflowing entry and the rest are moved
            // to a new row, and counting stops.
            m_pDockBar->InsertBreak(i);
            break;
        }
        if (sizing) {
            actual += e.bar->Length(horz) - 2;
            thickest = std::max(thickest, horz ? e.bar->m_szHorz.cy : e.bar->m_szVert.cx);
        } else {
            // Fixed entries take their length off the space left for the sizing bars.
            available -= minLength;
        }
    }

    std::vector<CDockingBar*> bars;
    GetRowBars(bars);
    int delta = available - actual;
    // A single bar takes the whole difference and loses any keep-size mark.
    if (bars.size() == 1) {
        if (delta != 0) {
            m_bKeepSize = FALSE;
            LengthRef(horz) += delta;
        }
        return TRUE;
    }
    // All bars in the row get the thickest bar's thickness.
    for (CDockingBar* bar : bars) (horz ? bar->m_szHorz.cy : bar->m_szVert.cx) = thickest;

    // The difference is handed out one pixel per bar per pass. Bars at their minimum are skipped
    // when shrinking, and so are keep-size bars. For example, a total of 300 with two bars of
    // length 100 gives a difference of 104, and after 52 passes both bars are 152 long.
    while (delta != 0) {
        const int before = delta;
        for (CDockingBar* bar : bars) {
            if (bar->Length(horz) == bar->MinLength(horz) && delta < 0) continue;
            if (bar->m_bKeepSize) continue;
            const int step = delta > 0 ? 1 : -1;
            bar->LengthRef(horz) += step;
            delta -= step;
            if (delta == 0) break;
        }
        // After a pass that changed nothing, keep-size bars are released so they can take part.
        // The loop stops only when no bar was being held back.
        if (before == delta || delta == 0) {
            const bool stuck = before == delta && std::none_of(bars.begin(), bars.end(),
                                                               [](CDockingBar* b) { return b->m_bKeepSize; });
            for (CDockingBar* bar : bars) bar->m_bKeepSize = FALSE;
            // Every bar at its minimum: nothing is left to take the shortage.
            if (stuck) break;
        }
    }
    return TRUE;
}

void CDockingBar::ArrangeRow() {
    // The layer places the row's windows; the bar hands over the lengths and the thickness.
    CDockSite* site = GetDockSite();
    if (!site) return;
    const BOOL horz = IsDockedHorz();
    // Only the site row of this bar's area that holds this bar's pane is applied. Panes whose
    // client is not a docking bar are left out of the lists.
    for (const auto& row : site->Rows(m_pPane->GetArea())) {
        if (std::find(row.begin(), row.end(), m_pPane.get()) == row.end()) continue;
        std::vector<CDockPane*> panes;
        std::vector<int> lengths;
        int thickness = 0;
        for (CDockPane* pane : row) {
            auto* bar = dynamic_cast<CDockingBar*>(&pane->Client());
            if (!bar) continue;
            panes.push_back(pane);
            lengths.push_back(bar->Length(horz));
            thickness = std::max(thickness, horz ? bar->m_szHorz.cy : bar->m_szVert.cx);
        }
        site->ApplyRow(panes, lengths, thickness, horz);
    }
}

void CDockingBar::LayoutSite(CDockSite& site, void*) {
    const CRect client = site.GetClientRect();
    const CRect centre = site.GetCentreRect();
    for (DockArea area : {DockArea::Top, DockArea::Bottom, DockArea::Left, DockArea::Right}) {
        CDockBarArray dockBar(DockBarIdOf(area));
        const bool horz = dockBar.IsHorz();
        // Only the width counts for a horizontal area and only the height for a vertical one; the
        // other side is 1.
        dockBar.m_rectLayout = horz ? CRect(0, 0, client.Width(), 1) : CRect(0, 0, 1, centre.Height() + 4);
        for (const auto& row : site.Rows(area)) {
            for (CDockPane* pane : row) {
                if (auto* bar = dynamic_cast<CDockingBar*>(&pane->Client())) {
                    dockBar.AddBar(bar);
                    bar->SetDockBar(&dockBar, dockBar.GetDlgCtrlID());
                } else {
                    dockBar.AddFixed(pane->GetWindowSize());
                }
            }
            dockBar.AddBreak();
        }
        const auto bars = dockBar.SizingRows();
        for (const auto& row : bars)
            for (CDockingBar* bar : row)
                bar->CalcDynamicLayout(-1, horz ? (LM_HORZDOCK | LM_HORZ) : LM_VERTDOCK);
        for (const auto& row : bars)
            for (CDockingBar* bar : row) bar->m_pDockBar = nullptr;
    }
}

// --- non-client area -----------------------------------------------------------------------------

void CDockingBar::CalcNcSize(CRect* rc) {
    // The edge flags are cleared first. Otherwise CalcClientArea would keep adding to the flags
    // left from an earlier place.
    m_dwSCBStyle &= ~SZBARF_EDGES;
    if (!IsFloatingBar() && m_pDockBar) {
        std::vector<CDockingBar*> bars;
        int self = -1;
        GetRowBars(bars, &self);
        const BOOL horz = IsDockedHorz();
        // Docked bars get edges towards their row neighbours. For example, the middle of three
        // top-docked bars gets left and right edges, plus the bottom edge that CalcClientArea
        // adds.
        if (self > 0) m_dwSCBStyle |= horz ? SZBARF_EDGE_LEFT : SZBARF_EDGE_TOP;
        if (self >= 0 && self + 1 < static_cast<int>(bars.size()))
            m_dwSCBStyle |= horz ? SZBARF_EDGE_RIGHT : SZBARF_EDGE_BOTTOM;
    }
    CalcClientArea(rc, m_nDockBarID);
}

void CDockingBar::CalcClientArea(CRect* rc, UINT dockBarId) {
    // The frame inset is 3 on each side and 5 at the top; docked bars lose another 2 on the left,
    // right and bottom.
    rc->DeflateRect(3, 5, 3, 3);
    if (dockBarId != AFX_IDW_DOCKBAR_FLOAT) rc->DeflateRect(2, 0, 2, 2);
    // The edge facing the centre is always flagged, so hit testing finds it even when edges are
    // not drawn.
    switch (dockBarId) {
        case AFX_IDW_DOCKBAR_TOP:
            m_dwSCBStyle |= SZBARF_EDGE_BOTTOM;
            break;
        case AFX_IDW_DOCKBAR_LEFT:
            m_dwSCBStyle |= SZBARF_EDGE_RIGHT;
            break;
        case AFX_IDW_DOCKBAR_RIGHT:
            m_dwSCBStyle |= SZBARF_EDGE_LEFT;
            break;
        case AFX_IDW_DOCKBAR_BOTTOM:
            m_dwSCBStyle |= SZBARF_EDGE_TOP;
            break;
        default:
            break;
    }
    // The edge width is taken off the client only when edges are shown.
    if (m_dwSCBStyle & SZBARF_SHOW_EDGES) {
        if (m_dwSCBStyle & SZBARF_EDGE_LEFT) rc->left += m_nEdgeWidth;
        if (m_dwSCBStyle & SZBARF_EDGE_TOP) rc->top += m_nEdgeWidth;
        if (m_dwSCBStyle & SZBARF_EDGE_RIGHT) rc->right -= m_nEdgeWidth;
        if (m_dwSCBStyle & SZBARF_EDGE_BOTTOM) rc->bottom -= m_nEdgeWidth;
    }
}

int CDockingBar::EdgeHitCode(int edgeIndex) {
    // Indexes 0 to 3 give left, top, right and bottom; any other index gives HTNOWHERE.
    static constexpr int codes[4] = {HTLEFT, HTTOP, HTRIGHT, HTBOTTOM};
    return edgeIndex >= 0 && edgeIndex < 4 ? codes[edgeIndex] : HTNOWHERE;
}

BOOL CDockingBar::GetEdgeRect(const CRect& window, int hitCode, CRect& edge) const {
    edge = window;
    if (m_dwSCBStyle & SZBARF_SHOW_EDGES) edge.DeflateRect(1, 1);
    const BOOL horz = IsDockedHorz();
    const int w = m_nEdgeWidth;
    switch (hitCode) {
        case HTLEFT:
            if (!(m_dwSCBStyle & SZBARF_EDGE_LEFT)) return FALSE;
            edge.right = edge.left + w;
            // On a horizontally docked bar the side strips are shortened by the edge width at both
            // ends. The vertical case does the same for the top and bottom strips.
            if (horz) edge.DeflateRect(0, w);
            return TRUE;
        case HTRIGHT:
            if (!(m_dwSCBStyle & SZBARF_EDGE_RIGHT)) return FALSE;
            edge.left = edge.right - w;
            if (horz) edge.DeflateRect(0, w);
            return TRUE;
        case HTTOP:
            if (!(m_dwSCBStyle & SZBARF_EDGE_TOP)) return FALSE;
            edge.bottom = edge.top + w;
            if (IsDockedVert()) edge.DeflateRect(w, 0);
            return TRUE;
        case HTBOTTOM:
            if (!(m_dwSCBStyle & SZBARF_EDGE_BOTTOM)) return FALSE;
            edge.top = edge.bottom - w;
            if (IsDockedVert()) edge.DeflateRect(w, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

int CDockingBar::NcHitTest(CPoint point) {
    // A floating bar has no resize edges of its own.
    if (IsFloatingBar()) return HTCLIENT;
    const CRect window(CPoint(0, 0), m_pPane ? m_pPane->GetWindowSize() : CSize());
    // Edges are tested in the order left, top, right, bottom, and the first hit wins.
    for (int i = 0; i < 4; ++i) {
        CRect edge;
        if (GetEdgeRect(window, EdgeHitCode(i), edge) && edge.PtInRect(point)) return EdgeHitCode(i);
    }
    return HTCLIENT;
}

CRect CDockingBar::PaneClientRect(DockArea area, CSize window) {
    // Asked for any place: the bar's own place changes only when the pane reports it.
    const UINT ownId = m_nDockBarID;
    CDockBarArray* ownDockBar = m_pDockBar;
    // The place and dock bar are swapped in for the calculation and put back afterwards. The edge
    // flags, however, are left as computed for the asked area.
    m_nDockBarID = DockBarIdOf(area);
    CDockBarArray dockBar(m_nDockBarID);
    if (CDockSite* site = GetDockSite(); site && area != DockArea::Float) {
        // The edges towards row neighbours need the row as the site has it now.
        for (const auto& row : site->Rows(area)) {
            for (CDockPane* pane : row)
                if (auto* bar = dynamic_cast<CDockingBar*>(&pane->Client())) dockBar.AddBar(bar);
            dockBar.AddBreak();
        }
        m_pDockBar = &dockBar;
    }
    CRect rc(CPoint(0, 0), window);
    CalcNcSize(&rc);
    m_pDockBar = ownDockBar;
    m_nDockBarID = ownId;
    return rc;
}

void CDockingBar::PaintNonClient(CDC& dc, CSize window) {
    // The client rectangle is computed first because it sets the edge flags that the drawing below
    // reads.
    CRect client = PaneClientRect(m_pPane ? m_pPane->GetArea() : DockArea::Float, window);
    const CRect whole(CPoint(0, 0), window);
    if (m_dwSCBStyle & SZBARF_SHOW_EDGES) {
        for (int i = 0; i < 4; ++i) {
            CRect edge;
            if (GetEdgeRect(whole, EdgeHitCode(i), edge))
                dc.Draw3dRect(edge, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        }
    }
    PaintGripper(dc, client);
}

void CDockingBar::PaintGripper(CDC&, const CRect&) {}

bool CDockingBar::OnNonClientPress(CPoint point) {
    const int hit = NcHitTest(point);
    // Only a press whose hit code is HTCLOSE counts as taken. That press is then reported as a
    // move with the button down.
    m_bNcPressed = hit == HTCLOSE;
    if (m_bNcPressed) OnNcMouseMove(hit, point, true);
    return m_bNcPressed;
}

void CDockingBar::OnNonClientRelease(CPoint point) {
    m_bNcPressed = false;
    OnNcLButtonUp(NcHitTest(point), point);
}

void CDockingBar::OnNonClientMove(CPoint point, bool leftDown) {
    OnNcMouseMove(NcHitTest(point), point, leftDown);
}

void CDockingBar::OnNonClientLeave() {
    // HTNOWHERE at (-1, -1) tells the hooks that the pointer has left.
    OnNcMouseMove(HTNOWHERE, CPoint(-1, -1), false);
}

void CDockingBar::OnNcLButtonUp(int, CPoint) {}
void CDockingBar::OnNcMouseMove(int, CPoint, bool) {}
void CDockingBar::OnUpdateCmdUI() {}

void CDockingBar::OnPanePlaced(DockArea area) {
    m_nDockBarID = DockBarIdOf(area);
    UpdateMinimumSize();
    // Entering the float area starts a 300 ms window in which resize reports are ignored, and the
    // saved floating size is applied.
    if (m_pPane && area == DockArea::Float) {
        m_bPlacingFloat = true;
        SetTimer(kTimerPlaced, 300);
        m_pPane->ResizeFloating(m_szFloat);
    }
}

void CDockingBar::OnTimer(UINT_PTR id) {
    // Other timer ids go to the base class. The placing timer is killed at once, so it fires only
    // once.
    if (id != kTimerPlaced) return CWnd::OnTimer(id);
    KillTimer(id);
    m_bPlacingFloat = false;
    // The window system may have had the last word while the window was made to float.
    if (m_pPane && IsFloatingBar() && m_pPane->GetWindowSize() != m_szFloat)
        m_pPane->ResizeFloating(m_szFloat);
}

void CDockingBar::OnPaneResized(CSize window, bool byUser) {
    // A size the user gave with a separator or a border is the bar's size from now on; the layer's
    // own first placement is not.
    if (IsFloatingBar()) {
        // The sizes the window passes through while it is made to float are not the user's.
        if (m_bPlacingFloat) return;
        // A floating size smaller than the minimum in either dimension is not stored.
        if (window.cx >= m_szMinFloat.cx && window.cy >= m_szMinFloat.cy) m_szFloat = window;
    } else if (!byUser) {
        return;
    } else if (IsDockedHorz()) {
        // A docked size from the user is raised to the minimums of the place where the bar is
        // docked.
        m_szHorz = CSize(std::max(window.cx, m_szMinHorz.cx), std::max(window.cy, m_szMinHorz.cy));
    } else {
        m_szVert = CSize(std::max(window.cx, m_szMinVert.cx), std::max(window.cy, m_szMinVert.cy));
    }
}

void CDockingBar::OnPaneClosedByUser() {
    OnHiddenByUser();
}

void CDockingBar::OnPaneFocus(bool) {
    OnUpdateCmdUI();
}

void CDockingBar::UpdateMinimumSize() {
    if (!m_pPane) return;
    // The pane's minimum follows the bar's current place.
    if (IsFloatingBar())
        m_pPane->SetMinimumSize(m_szMinFloat);
    else
        m_pPane->SetMinimumSize(IsDockedHorz() ? m_szMinHorz : m_szMinVert);
}

void CDockingBar::OnPaint(CDC& dc) {
    dc.FillSolidRect(GetClientRect(), GetSysColor(COLOR_BTNFACE));
}

void CDockingBar::OnSize(UINT, int cx, int cy) {
    // The child fills the whole client only when SZBARF_SIZE_CHILD is set.
    if ((m_dwSCBStyle & SZBARF_SIZE_CHILD) && m_pChild) m_pChild->MoveWindow(0, 0, cx, cy, TRUE);
}

void CDockingBar::OnLButtonDblClk(UINT, CPoint) {
    if (m_pPane) m_pPane->ToggleDocking();
}
