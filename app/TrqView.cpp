/*
 * Implements CTrqView. Pane factories are kept by id in one static map that all views share.
 * OnInitialUpdate builds each pane from its factory, or else as the start page or an empty window,
 * hides it, and then posts the registration of the view and of each pane to the frame. LayOut
 * stretches every pane over the client area and rescales the start page picture while the page is
 * visible. OnDestroy destroys the panes and releases them.
 */
#include "app/TrqView.h"

#include <map>

#include "app/DlgTvBk.h"
#include "app/FrameIds.h"

namespace {

// The map is a function-local static, so factories can be registered before any view exists.
std::map<int, CTrqView::PaneFactory>& Factories() {
    static std::map<int, CTrqView::PaneFactory> factories;
    return factories;
}

std::unique_ptr<CWnd> MakeEmptyPane(CWnd& view) {
    auto pane = std::make_unique<CWnd>();
    pane->Create(&view, view.GetClientRect(), WS_CHILD);
    return pane;
}

// The view's own pane: the start page.
std::unique_ptr<CWnd> MakeStartPage(CWnd& view) {
    auto page = std::make_unique<CDlgTvBk>();
    // If the start page cannot be created, an empty pane takes its slot instead.
    if (!page->CreatePage(&view, view.GetClientRect())) return MakeEmptyPane(view);
    return page;
}

}  // namespace

void CTrqView::SetPaneFactory(int paneId, PaneFactory factory) {
    // A later call for the same id replaces the earlier factory.
    Factories()[paneId] = std::move(factory);
}

CTrqView::~CTrqView() {
    DestroyWindow();
}

BOOL CTrqView::CreateView(QWidget* host) {
    return CreateInWidget(host, CRect(), WS_CHILD | WS_VISIBLE);
}

int CTrqView::IndexOfPane(int paneId) {
    for (int i = 0; i < PANE_COUNT; ++i)
        if (kPaneIds[static_cast<std::size_t>(i)] == paneId) return i;
    // An id that is not in kPaneIds gives -1.
    return -1;
}

CWnd* CTrqView::GetPane(int index) const {
    // An index outside 0 to PANE_COUNT-1 gives nullptr instead of reaching into the array.
    return index >= 0 && index < PANE_COUNT ? m_apPanes[static_cast<std::size_t>(index)].get() : nullptr;
}

void CTrqView::OnInitialUpdate(HWND frame) {
    // After the first call this returns at once, so panes are not rebuilt and registrations are
    // not posted twice.
    if (!m_bFirstUpdate) return;
    for (int i = 0; i < PANE_COUNT; ++i) {
        auto& pane = m_apPanes[static_cast<std::size_t>(i)];
        const int id = kPaneIds[static_cast<std::size_t>(i)];
        const auto it = Factories().find(id);
        // An empty std::function counts as no factory.
        if (it != Factories().end() && it->second)
            pane = it->second(*this);
        else
            pane = id == CDlgTvBk::IDD ? MakeStartPage(*this) : MakeEmptyPane(*this);
        // A factory may return null. Its slot then stays empty and its registration message
        // carries a null pointer.
        if (pane) pane->ShowWindow(SW_HIDE);
    }
    m_bFirstUpdate = false;
    ::PostMessage(frame, frameid::WM_REGISTER_VIEW, reinterpret_cast<WPARAM>(static_cast<CMsgWnd*>(this)),
                  frameid::WM_REGISTER_VIEW);
    for (int i = 0; i < PANE_COUNT; ++i) {
        // Pane i is registered with WM_REGISTER_PANE_FIRST + i, so the messages follow the order
        // of kPaneIds. The message number is also passed as lParam.
        const UINT message = frameid::WM_REGISTER_PANE_FIRST + static_cast<UINT>(i);
        CMsgWnd* pane = m_apPanes[static_cast<std::size_t>(i)].get();
        ::PostMessage(frame, message, reinterpret_cast<WPARAM>(pane), message);
    }
}

void CTrqView::OnSize(UINT, int cx, int cy) {
    LayOut(cx, cy);
}

CDlgTvBk* CTrqView::StartPage() const {
    // Only slot 0 is looked at. dynamic_cast gives null when that slot does not hold a CDlgTvBk.
    return dynamic_cast<CDlgTvBk*>(m_apPanes[0].get());
}

void CTrqView::LayOut(int cx, int cy) {
    for (auto& pane : m_apPanes)
        if (pane) pane->MoveWindow(0, 0, cx, cy);
    CDlgTvBk* start = StartPage();
    // The picture is placed only after the initial update, and only while the start page exists,
    // is created and is visible.
    if (m_bFirstUpdate || !start || !start->IsCreated() || !start->IsWindowVisible()) return;
    const CSize picture = CDlgTvBk::PictureSize();
    // The scale comes from the client size and the picture size, and the corner comes from that
    // scale.
    const double scale = CDlgTvBk::PictureScale(cx, cy, picture);
    const CPoint corner = CDlgTvBk::PictureCorner(cx, cy, scale, picture);
    start->ScaleImage(corner.x, corner.y, scale);
}

void CTrqView::OnDestroy() {
    for (auto& pane : m_apPanes) {
        // Each window is destroyed before its object is released.
        if (pane) pane->DestroyWindow();
        pane.reset();
    }
}
