#include "platform/ui/ProgressCtrl.h"

#include <QProgressBar>
#include <algorithm>

#include "platform/wnd/Wnd.h"

CProgressCtrl::CProgressCtrl() = default;

CProgressCtrl::~CProgressCtrl() {
    DestroyWindow();
}

BOOL CProgressCtrl::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id) {
    if (m_bar || !parent || !parent->GetWidget()) return FALSE;
    m_bar = new QProgressBar(parent->GetWidget());
    m_bar->setTextVisible(false);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_id = id;
    MoveWindow(rect);
    // Hidden stays hidden when the parent is shown.
    m_bar->setVisible((style & WS_VISIBLE) != 0);
    return TRUE;
}

void CProgressCtrl::DestroyWindow() {
    delete m_bar;
    m_bar = nullptr;
}

QWidget* CProgressCtrl::GetWidget() const {
    return m_bar;
}

void CProgressCtrl::SetRange32(int lower, int upper) {
    if (m_bar) m_bar->setRange(lower, std::max(lower, upper));
}

void CProgressCtrl::GetRange(int& lower, int& upper) const {
    lower = m_bar ? m_bar->minimum() : 0;
    upper = m_bar ? m_bar->maximum() : 0;
}

int CProgressCtrl::SetPos(int position) {
    if (!m_bar) return 0;
    const int old = m_bar->value();
    // The toolkit's bar repaints at once on a new value, and with it everything else of the window
    // waiting to be painted, inside the caller's handler: the new value is drawn with the window's
    // next paint instead.
    const bool updates = m_bar->updatesEnabled();
    m_bar->setUpdatesEnabled(false);
    m_bar->setValue(std::clamp(position, m_bar->minimum(), m_bar->maximum()));
    m_bar->setUpdatesEnabled(updates);
    if (updates) m_bar->update();
    return old;
}

int CProgressCtrl::GetPos() const {
    return m_bar ? m_bar->value() : 0;
}

BOOL CProgressCtrl::ShowWindow(int showCommand) {
    if (!m_bar) return FALSE;
    const BOOL was = m_bar->isVisible();
    m_bar->setVisible(showCommand != SW_HIDE);
    return was;
}

BOOL CProgressCtrl::IsWindowVisible() const {
    return m_bar && m_bar->isVisible();
}

void CProgressCtrl::MoveWindow(const CRect& rect, BOOL /*repaint*/) {
    if (m_bar) m_bar->setGeometry(rect.left, rect.top, std::max(0, rect.Width()), std::max(0, rect.Height()));
}
