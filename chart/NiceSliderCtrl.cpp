/*
 * Mouse handling that moves the slider thumb straight to the pointer: a press starts a drag, moves
 * follow it, and the release ends it. Each change posts a thumb-track notice, and a drag that
 * changed the position ends with one thumb-position notice; m_bDragging and m_bDragChanged carry
 * this between the handlers.
 */
#include "chart/NiceSliderCtrl.h"

#include <algorithm>
#include <cmath>

#include "platform/wnd/Wnd.h"

CNiceSliderCtrl::~CNiceSliderCtrl() {
    ReleaseHandle();
}

bool CNiceSliderCtrl::SetThumbFromPoint(CPoint point) {
    CRect channel;
    GetChannelRect(&channel);
    const bool vertical = (GetStyle() & TBS_VERT) != 0;
    const int length = vertical ? channel.Height() : channel.Width();
    if (length <= 0) return false;
    const double f =
        static_cast<double>((vertical ? point.y - channel.top : point.x - channel.left)) / length;
    const int min = GetRangeMin(), max = GetRangeMax();
    // The extra one and the 0.5 - f term spread the channel evenly over the positions: range 0 to
    // 10 gives 0.5 at the start, 5.5 in the middle and 10.5 at the end, truncated to 0, 5 and 10.
    const double pos = min + (max + 1 - min) * f + (0.5 - f);
    if (!std::isfinite(pos)) return false;
    // Keeps the cast to int within its range.
    const int newPos = static_cast<int>(std::clamp(pos, -2e9, 2e9));
    if (newPos == GetPos()) return false;
    SetPos(newPos);
    return true;
}

void CNiceSliderCtrl::Notify(UINT code) const {
    const CMsgWnd* target = m_pNotifyWnd ? m_pNotifyWnd : GetParent();
    if (!target) return;
    // The position goes in the high word, cut to 16 bits, and the code in the low word; the
    // slider's own window travels as lParam.
    const WPARAM wParam = (static_cast<WPARAM>(static_cast<WORD>(GetPos())) << 16) | code;
    target->PostMessage(WM_HSCROLL, wParam, reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

bool CNiceSliderCtrl::OnLButtonDown(UINT, CPoint point) {
    m_bDragging = true;
    m_bDragChanged = false;
    SetFocus();
    if (SetThumbFromPoint(point)) {
        m_bDragChanged = true;
        Notify(TB_THUMBTRACK);
    }
    return true;
}

bool CNiceSliderCtrl::OnMouseMove(UINT, CPoint point) {
    if (!m_bDragging) return false;
    if (SetThumbFromPoint(point)) {
        m_bDragChanged = true;
        Notify(TB_THUMBTRACK);
    }
    return true;
}

bool CNiceSliderCtrl::OnLButtonUp(UINT, CPoint point) {
    if (!m_bDragging) return false;
    m_bDragging = false;
    if (SetThumbFromPoint(point)) {
        Notify(TB_THUMBTRACK);
        m_bDragChanged = true;
    }
    if (m_bDragChanged) {
        Notify(TB_THUMBPOSITION);
        m_bDragChanged = false;
    }
    return true;
}
