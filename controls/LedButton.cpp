/*
 * An owner-drawn button that shows one of several states, each with its own icon, text colour and
 * back colour in m_states. SetStateCount sizes that list. SetState picks the current state,
 * possibly through a filter, and with a flash timer goes back to the rest state after a period.
 * Painting goes through DrawItem; mouse messages reach a tooltip made on first use, and a release
 * inside the button posts BN_CLICKED to the parent.
 */
#include "controls/LedButton.h"

#include "platform/gdi/SysColor.h"
#include "platform/ui/Button.h"
#include "platform/ui/FrameInput.h"
#include "platform/wnd/Menu.h"

namespace {

constexpr int kIconGap = 3;

// The icon as a disabled control shows it: its shape in the highlight colour one pixel down and
// right, under the shape in the shadow colour.
void DrawDisabledIcon(CDC* dc, const CImageList& icon, CPoint at) {
    const int w = icon.GetImageWidth(), h = icon.GetImageHeight();
    for (const auto& [offset, colour] : {std::pair{1, COLOR_3DHILIGHT}, std::pair{0, COLOR_3DSHADOW}})
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (icon.IsOpaque(0, x, y))
                    dc->SetPixel(at.x + x + offset, at.y + y + offset, GetSysColor(colour));
}

}  // namespace

CLedButton::CLedButton() {
    SetStateCount(2, FALSE);
}

CLedButton::~CLedButton() {
    ReleaseHandle();
    for (UINT s = 0; s < m_states.size(); ++s) ClearStateIcon(s);
    StopFlash();
    m_states.clear();
    m_stateCount = 0;
}

BOOL CLedButton::Create(std::string_view text, DWORD style, const CRect& rect, CWnd* parent, UINT id) {
    // Only WS_VISIBLE and WS_DISABLED of the style reach the window, always as a child; the rest
    // is kept for DrawItem.
    if (!CWnd::Create(parent, rect, (style & (WS_VISIBLE | WS_DISABLED)) | WS_CHILD, id)) return FALSE;
    // Always drawn by the button itself; the alignment bits of the style decide the layout.
    m_savedStyle = (style & ~0x0Fu) | 0x0Bu;
    SetWindowText(text);
    return TRUE;
}

void CLedButton::SetStateCount(UINT count, BOOL redraw) {
    // All icons and colours are dropped. m_state is kept even if it now lies outside the new
    // count, which every reader of m_states checks.
    for (UINT s = 0; s < m_states.size(); ++s) ClearStateIcon(s);
    m_states.clear();
    m_stateCount = count;
    m_states.resize(count);
    ResetStateColours(redraw);
}

void CLedButton::StopFlash() {
    if (m_runningFlash) KillTimer(m_runningFlash);
    m_runningFlash = 0;
}

void CLedButton::SetState(UINT state, BOOL flag) {
    // The filter may turn the requested state into another one, given the current state and flag.
    if (m_stateFilter) state = m_stateFilter->FilterState(state, m_state, static_cast<UINT>(flag));
    // Asking for the current state neither restarts a flash nor repaints.
    if (state == m_state) return;
    if (state < m_stateCount) m_state = state;
    if (m_flashTimerId != 0) {
        StopFlash();
        // Example without a filter: with rest state 0, SetState(1) starts the timer. After
        // m_flashPeriod, OnTimer calls SetState(0), which stops the timer and, being at rest,
        // starts none.
        if (m_state != m_restState) m_runningFlash = SetTimer(m_flashTimerId, m_flashPeriod);
    }
    Invalidate(TRUE);
}

BOOL CLedButton::SetStateIcon(UINT state, UINT iconId, int cx, int cy) {
    if (state >= m_stateCount) return FALSE;
    CImageList icon;
    icon.LoadResourceImage(iconId, cx, cy);
    return SetStateIconHandle(state, std::move(icon));
}

BOOL CLedButton::SetStateIconHandle(UINT state, CImageList icon) {
    if (state >= m_stateCount) return FALSE;
    // The old icon goes first. A created list without images therefore fails with the state left
    // without an icon, and an uncreated list just clears it.
    ClearStateIcon(state);
    if (!icon.IsCreated()) return TRUE;
    if (icon.GetImageCount() < 1) return FALSE;
    LedData& data = m_states[state];
    data.iconWidth = icon.GetImageWidth();
    data.iconHeight = icon.GetImageHeight();
    data.icon = std::move(icon);
    return TRUE;
}

void CLedButton::ClearStateIcon(UINT state) {
    if (state >= m_stateCount || state >= m_states.size()) return;
    LedData& data = m_states[state];
    data.icon.DeleteImageList();
    data.iconWidth = data.iconHeight = 0;
}

void CLedButton::ResetStateColours(BOOL redraw) {
    for (LedData& data : m_states) {
        data.textColour = GetSysColor(COLOR_BTNTEXT);
        data.backColour = GetSysColor(COLOR_BTNFACE);
    }
    if (redraw) Invalidate(TRUE);
}

COLORREF CLedButton::GetStateBackColour(UINT state) const {
    return state < m_stateCount && state < m_states.size() ? m_states[state].backColour
                                                           : GetSysColor(COLOR_BTNFACE);
}

void CLedButton::DrawBackground(CDC* dc, const CRect* rect) {
    if (dc && rect) dc->FillSolidRect(*rect, GetStateBackColour(m_state));
}

void CLedButton::OnPaint(CDC& dc) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_BUTTON;
    dis.itemID = GetDlgCtrlID();
    dis.hDC = dc.GetSafeHdc();
    dis.rcItem = GetClientRect();
    if (!IsWindowEnabled()) dis.itemState |= ODS_DISABLED;
    DrawItem(&dis);
}

void CLedButton::DrawItem(DRAWITEMSTRUCT* dis) {
    CDC dc;
    dc.Attach(dis->hDC);
    m_disabledLook = (dis->itemState & ODS_DISABLED) != 0;
    dc.SetBkMode(TRANSPARENT);
    DrawBackground(&dc, &dis->rcItem);

    CRect rect = dis->rcItem;
    // This is made on the first draw with the system colours of that moment. It is drawn when
    // m_state lies outside the states.
    static const LedData kNone = [] {
        LedData d;
        d.textColour = GetSysColor(COLOR_BTNTEXT);
        d.backColour = GetSysColor(COLOR_BTNFACE);
        return d;
    }();
    const LedData& data = m_state < m_stateCount && m_state < m_states.size() ? m_states[m_state] : kNone;

    int iconLeft = 0;
    // Example: for an item 0 to 100 wide and an icon 16 wide, BS_LEFTTEXT puts the icon at 84 and
    // ends the text at 81; otherwise the text starts at 19.
    if (m_savedStyle & BS_LEFTTEXT) {
        iconLeft = rect.right - data.iconWidth;
        rect.right = iconLeft - kIconGap;
    } else {
        iconLeft = rect.left;
        rect.left = iconLeft + data.iconWidth + kIconGap;
    }
    const int iconTop = dis->rcItem.top + (dis->rcItem.Height() - data.iconHeight) / 2;
    if (data.icon.IsCreated()) {
        if (m_disabledLook)
            DrawDisabledIcon(&dc, data.icon, CPoint(iconLeft, iconTop));
        else
            data.icon.Draw(&dc, 0, CPoint(iconLeft, iconTop));
    }

    const std::string text = GetWindowText();
    if (text.empty()) {
        dc.Detach();
        return;
    }
    UINT format = DT_SINGLELINE | DT_VCENTER;
    const DWORD align = m_savedStyle & BS_CENTER;
    // BS_CENTER holds both the left and the right bit, so only both together centre the text, and
    // the right bit alone aligns it right.
    if (align == BS_CENTER)
        format |= DT_CENTER;
    else if (align & BS_RIGHT)
        format |= DT_RIGHT;
    else
        format |= DT_LEFT;

    CFont font;
    const LOGFONT lf = GetMenuFont();
    font.CreateFontIndirect(&lf);
    const CFont oldFont = dc.SelectObject(font);
    CRect measured = rect;
    // DT_CALCRECT only measures, and the measured box is then placed in rect by hand. Example: a
    // text 40 wide in a rect 100 wide, centred, gives dx 30.
    dc.DrawText(text, &measured, format | DT_CALCRECT);
    int dx = 0;
    if (format & DT_CENTER)
        dx = (rect.Width() - measured.Width()) / 2;
    else if (format & DT_RIGHT)
        dx = rect.Width() - measured.Width();
    const int dy = (rect.Height() - measured.Height()) / 2;
    measured.OffsetRect(rect.left - measured.left + dx, rect.top - measured.top + dy);

    dc.SetBkMode(TRANSPARENT);
    // Disabled text is embossed like the icon: the highlight copy goes one pixel down and right,
    // then the shadow copy goes on top at the place itself.
    if (m_disabledLook) {
        measured.OffsetRect(1, 1);
        dc.SetTextColor(GetSysColor(COLOR_BTNHIGHLIGHT));
        dc.DrawText(text, &measured, format);
        measured.OffsetRect(-1, -1);
        dc.SetTextColor(GetSysColor(COLOR_BTNSHADOW));
        dc.DrawText(text, &measured, format);
    } else {
        dc.SetTextColor(data.textColour);
        dc.DrawText(text, &measured, format);
    }
    dc.SelectObject(oldFont);
    dc.Detach();
}

void CLedButton::OnTimer(UINT_PTR id) {
    // Only the flash timer is answered, by going back to the rest state.
    if (id == m_flashTimerId && m_flashTimerId != 0) SetState(m_restState, FALSE);
}

void CLedButton::OnDestroy() {
    StopFlash();
}

void CLedButton::RelayToToolTip(UINT message, CPoint point) {
    if (!m_tooltip.IsCreated()) {
        m_tooltip.Create(this, 0);
        m_tooltip.Activate(FALSE);
        m_tooltip.SetMaxTipWidth(kToolTipMaxWidth);
    }
    m_tooltip.RelayEvent(message, point);
}

void CLedButton::OnMouseMove(UINT, CPoint point) {
    RelayToToolTip(WM_MOUSEMOVE, point);
}

void CLedButton::OnLButtonDown(UINT, CPoint point) {
    RelayToToolTip(WM_LBUTTONDOWN, point);
}

void CLedButton::OnLButtonUp(UINT, CPoint point) {
    RelayToToolTip(WM_LBUTTONUP, point);
    // A release outside the button sends no click. The posted WPARAM carries BN_CLICKED in the
    // high word and the control id in the low word.
    if (GetClientRect().PtInRect(point) && GetParent())
        GetParent()->PostMessage(WM_COMMAND,
                                 (static_cast<WPARAM>(BN_CLICKED) << 16) | (GetDlgCtrlID() & 0xFFFF), 0);
}

LRESULT CLedButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SYSCOLORCHANGE) {
        // Custom state colours are replaced by the new system colours, and the message is not
        // passed on.
        ResetStateColours(TRUE);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
