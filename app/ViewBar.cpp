/*
 * Hosts a form window inside a docking bar through an inner frame window that fills the bar's
 * client area. Creating the bar makes the docking window first, then the frame, then the form from
 * the factory, which the frame then owns. Size changes pass downward: the bar resizes the frame,
 * the frame resizes its form and then calls the bar's OnClientPaint to lay out the form's fields.
 * The diagram and navigation bars differ only in their sizes and, for the diagram bar, in ignoring
 * mouse input while its interaction flag is off.
 */
#include "app/ViewBar.h"

#include "platform/wnd/WndDefs.h"

CViewBarFrame::~CViewBarFrame() {
    ReleaseHandle();
    m_pForm.reset();
}

void CViewBarFrame::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    // The form is resized only once its window exists, so a size change that arrives while the
    // frame is still being created is skipped.
    if (m_pForm && m_pForm->IsCreated()) m_pForm->MoveWindow(0, 0, cx, cy);
    m_bar.OnClientPaint();
}

// The frame keeps a reference to this bar, so the bar must outlive it; as a member, it does.
CViewBar::CViewBar() : m_frame(*this) {
    // Each size starts equal to its minimum, so the bar cannot be shrunk below its first size.
    m_szHorz = m_szMinHorz = CSize(274, 95);
    m_szVert = m_szMinVert = CSize(274, 111);
    m_szFloat = m_szMinFloat = CSize(259, 93);
}

CViewBar::~CViewBar() {
    ReleaseHandle();
}

BOOL CViewBar::Create(CDockSite* site, FormFactory form, std::string_view title, DWORD style, UINT id) {
    // The docking window must exist first: the inner frame takes its size from the bar's client
    // rectangle.
    if (!CDockingBar::Create(title, site, id, style)) return FALSE;
    return CreateInnerFrame(form);
}

BOOL CViewBar::CreateInnerFrame(FormFactory& form) {
    const CRect client = GetClientRect();
    if (!m_frame.Create(this, client, WS_CHILD | WS_VISIBLE, 0)) return FALSE;
    if (form) {
        // The form's rectangle is in frame coordinates, so its origin is 0,0 whatever the client
        // rectangle's offset is.
        std::unique_ptr<CWnd> made = form(&m_frame, CRect(0, 0, client.Width(), client.Height()));
        // A failed factory returns FALSE but leaves the created frame in place without a form.
        if (!made) return FALSE;
        m_frame.SetForm(std::move(made));
    }
    return TRUE;
}

void CViewBar::OnSize(UINT type, int cx, int cy) {
    CDockingBarCF::OnSize(type, cx, cy);
    if (m_frame.IsCreated()) {
        m_frame.MoveWindow(GetClientRect(), TRUE);
        m_frame.Invalidate();
    }
}

void CViewBar::OnClientPaint() {
    if (!m_pMainFrame) FirstPaint();
    if (FrameReady() && CWnd::IsWindowVisible()) LayoutValueFields();
}

// Selector values outside 0 to 8 are ignored. For example, 6 with 300 x 120 sets the floating,
// horizontal and vertical sizes and leaves all three minima unchanged.
void CViewBar::SetSizes(int which, CSize size) {
    switch (which) {
        case 0:
            m_szFloat = size;
            break;
        case 1:
            m_szHorz = size;
            break;
        case 2:
            m_szVert = size;
            break;
        case 3:
            m_szMinFloat = size;
            break;
        case 4:
            m_szMinHorz = size;
            break;
        case 5:
            m_szMinVert = size;
            break;
        case 6:
            m_szFloat = m_szHorz = m_szVert = size;
            break;
        case 7:
            m_szMinFloat = m_szMinHorz = m_szMinVert = size;
            break;
        case 8:
            m_szFloat = m_szHorz = m_szVert = m_szMinFloat = m_szMinHorz = m_szMinVert = size;
            break;
        default:
            break;
    }
}

void CViewBar::SetBarSize(int state, int width, int height) {
    // Only states 0 to 2 pass, so this method cannot change a minimum.
    if (state < 0 || state > 2) return;
    SetSizes(state, CSize(width, height));
    // With no dock site the new size is only stored and takes effect at the next layout.
    if (CDockSite* site = GetDockSite()) {
        site->DelayRecalcLayout();
        site->RecalcLayout();
        site->ApplyLayoutNow();
    }
}

CViewBarDiagram::CViewBarDiagram() {
    m_szHorz = m_szVert = m_szFloat = CSize(200, 160);
    // The minima equal the sizes, so the diagram bar cannot shrink below 200 x 160.
    m_szMinHorz = m_szMinVert = m_szMinFloat = CSize(200, 160);
}

BOOL CViewBarDiagram::Create(CDockSite* site, FormFactory form, std::string_view title, DWORD style,
                             UINT id) {
    m_pParentSite = site;
    return CViewBar::Create(site, std::move(form), title, style, id);
}

void CViewBarDiagram::SetFloatingRect(int left, int top, int right, int bottom) {
    // For example, left 10 and right 310 store a floating width of 300.
    m_szFloat = CSize(right - left, bottom - top);
    if (CDockPane* pane = GetPane(); pane && pane->IsFloating()) {
        const CSize now = pane->GetWindowSize();
        // The floating pane keeps its current window size; only its top left corner moves to the
        // new position.
        pane->Float(CRect(left, top, left + now.cx, top + now.cy));
    }
}

bool CViewBarDiagram::OnNonClientPress(CPoint point) {
    // Without interaction the press is taken and dropped: the bar neither moves nor docks.
    if (!m_bInteraction) return true;
    return CViewBar::OnNonClientPress(point);
}

void CViewBarDiagram::OnLButtonDown(UINT flags, CPoint point) {
    // While interaction is off, clicks are swallowed rather than passed to the base bar.
    if (m_bInteraction) CViewBar::OnLButtonDown(flags, point);
}

void CViewBarDiagram::OnLButtonDblClk(UINT flags, CPoint point) {
    if (m_bInteraction) CViewBar::OnLButtonDblClk(flags, point);
}

CViewBarNavi::CViewBarNavi() {
    m_szHorz = m_szVert = m_szFloat = CSize(200, 400);
    // The 50 x 50 minima let the navigation bar shrink far below its 200 x 400 default.
    m_szMinHorz = m_szMinVert = m_szMinFloat = CSize(50, 50);
}
