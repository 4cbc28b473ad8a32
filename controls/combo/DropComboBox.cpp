#include "controls/combo/DropComboBox.h"

#include <cstring>

#include "controls/combo/DropWnd.h"
#include "platform/gdi/ScreenDC.h"
#include "platform/gdi/SysColor.h"

namespace {
constexpr int kButtonWidth = 17;  // the system width of a vertical scroll bar's arrow
}

CDropComboBox::CDropComboBox(CMsgWnd* notify) : m_pNotify(notify) {
    m_font.CreatePointFont(90, "Arial");
}

CDropComboBox::~CDropComboBox() {
    ReleaseHandle();
    if (m_pDropWnd) m_pDropWnd->DestroyWindow();
    m_pDropWnd.reset();
}

BOOL CDropComboBox::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id) {
    if (!m_pNotify) m_pNotify = parent;
    return CWnd::Create(parent, rect, style, id);
}

int CDropComboBox::GetItemHeight() const {
    CScreenDC dc;
    dc.SelectObject(m_font);
    return dc.GetTextExtent("Ag").cy + 3;
}

int CDropComboBox::AddString(std::string_view text) {
    m_items.push_back(DropComboItem{std::string(text), FALSE});
    return GetCount() - 1;
}

int CDropComboBox::GetCurSel() const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_items[i].text == m_sText) return i;
    return -1;
}

int CDropComboBox::SetCurSel(int index) {
    if (index == -1) {
        m_nIndex = -1;
        m_sText.clear();
        Invalidate();
        return -1;
    }
    // No item to select: nothing is stored, so painting never reads past the items.
    if (index < 0 || index >= GetCount()) return -1;
    m_nIndex = index;
    m_sText = m_items[index].text;
    Invalidate();
    return index;
}

int CDropComboBox::FindStringExact(int start, std::string_view text) const {
    if (start < 0) start = 0;
    for (int i = start; i < GetCount(); ++i)
        if (m_items[i].text == text) return i;
    return -1;
}

void CDropComboBox::GetLBText(int index, std::string& text) const {
    text = index >= 0 && index < GetCount() ? m_items[index].text : std::string();
}

std::string CDropComboBox::GetLBText(int index) const {
    std::string text;
    GetLBText(index, text);
    return text;
}

void CDropComboBox::ResetContent() {
    m_items.clear();
    m_sText.clear();
    m_nIndex = -1;
    CWnd::SetWindowText("");
    Invalidate();
}

void CDropComboBox::SetItemDisabled(int index, BOOL disabled) {
    if (index >= 0 && index < GetCount()) m_items[index].disabled = disabled;
}

void CDropComboBox::Notify(UINT code) {
    if (m_pNotify)
        m_pNotify->SendMessage(WM_COMMAND, (static_cast<WPARAM>(code) << 16) | (GetDlgCtrlID() & 0xFFFF),
                               reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

// --- selection by keys and wheel ---------------------------------------------------------------------

void CDropComboBox::Step(int direction) {
    if (m_bDropped && m_pDropWnd) {
        CDropListBox& list = m_pDropWnd->List();
        const int sel = list.GetCurSel();
        if (direction > 0 && sel < list.GetCount() - 1) list.SetCurSel(sel + 1);
        if (direction < 0 && sel > 0) list.SetCurSel(sel - 1);
        return;
    }
    const int old = m_nIndex;
    for (int i = m_nIndex + direction; i >= 0 && i < GetCount(); i += direction) {
        if (m_items[i].disabled) continue;
        m_sText = m_items[i].text;
        m_nIndex = i;
        Invalidate();
        break;
    }
    if (m_nIndex != old) {
        Notify(CBN_SELENDOK);
        Notify(CBN_SELCHANGE);
    }
}

void CDropComboBox::SelectNext() {
    Step(+1);
}

void CDropComboBox::SelectPrevious() {
    Step(-1);
}

void CDropComboBox::PageDown() {
    if (m_bDropped && m_pDropWnd) {
        CDropListBox& list = m_pDropWnd->List();
        const int s = list.GetCurSel(), v = list.GetVisibleCount(), t = list.GetTopIndex(),
                  n = list.GetCount();
        int row;
        if (s < 0)
            row = 0;
        else if (s == n - 1)
            row = s;
        else
            row = s >= t + v - 1 ? t + 2 * v - 2 : t + v - 1;
        list.SetCurSel(std::min(row, n - 1));
        CWnd::SetWindowText(GetLBText(list.GetCurSel()));
        return;
    }
    if (GetCount() == 0) return;
    const int old = m_nIndex;
    const int from = m_nIndex < 0 || m_nIndex >= GetCount() ? 0 : m_nIndex;
    SetCurSel(std::min(from + 10, GetCount() - 1));
    if (m_nIndex != old) {
        Notify(CBN_SELENDOK);
        Notify(CBN_SELCHANGE);
    }
}

void CDropComboBox::PageUp() {
    if (m_bDropped && m_pDropWnd) {
        CDropListBox& list = m_pDropWnd->List();
        const int s = list.GetCurSel(), v = list.GetVisibleCount(), t = list.GetTopIndex();
        if (s <= 0) return;
        list.SetCurSel(s == t ? std::max(0, t - v + 1) : t);
        CWnd::SetWindowText(GetLBText(list.GetCurSel()));
        return;
    }
    if (GetCount() == 0) return;
    const int old = m_nIndex;
    const int from = m_nIndex < 0 || m_nIndex >= GetCount() ? 0 : m_nIndex;
    SetCurSel(std::max(from - 10, 0));
    if (m_nIndex != old) {
        Notify(CBN_SELENDOK);
        Notify(CBN_SELCHANGE);
    }
}

BOOL CDropComboBox::OnMouseWheel(UINT, short delta, CPoint) {
    m_nWheel += delta;
    if (m_bDropped && m_pDropWnd) {
        CDropListBox& list = m_pDropWnd->List();
        if (m_nWheel >= 120) {
            m_nWheel = 0;
            list.SetTopIdx(std::max(0, list.GetTopIndex() - 3));
        } else if (m_nWheel <= -120) {
            m_nWheel = 0;
            list.SetTopIdx(std::min(list.GetCount(), list.GetTopIndex() + 3));
        }
        return TRUE;
    }
    if (m_nWheel >= 120) {
        m_nWheel = 0;
        SelectPrevious();
    } else if (m_nWheel <= -120) {
        m_nWheel = 0;
        SelectNext();
    }
    return TRUE;
}

void CDropComboBox::OnKeyDown(UINT key, UINT, UINT) {
    const bool alt = GetKeyState(VK_MENU) < 0;
    switch (key) {
        case VK_RETURN:
            if (m_pDropWnd) {
                const int sel = m_pDropWnd->List().GetCurSel();
                if (sel >= 0)
                    Choose(sel);
                else
                    CloseDrop();
            } else {
                OnComplete();
            }
            break;
        case VK_ESCAPE:
            if (m_pDropWnd) {
                CloseDrop();
                Invalidate();
            } else {
                OnCancel();
            }
            break;
        case VK_F1 + 3:  // F4
            Toggle();
            Invalidate();
            break;
        case VK_UP:
        case VK_DOWN:
            if (alt) {
                Toggle();
                Invalidate();
            } else if (key == VK_UP) {
                SelectPrevious();
            } else {
                SelectNext();
            }
            break;
        case VK_PRIOR:
            PageUp();
            break;
        case VK_NEXT:
            PageDown();
            break;
        default:
            break;
    }
}

// --- drop-down window ------------------------------------------------------------------------------

void CDropComboBox::Toggle() {
    if (m_bDropped) {
        CloseDrop();
        return;
    }
    if (!m_pDropWnd) {
        m_pDropWnd = std::make_unique<CDropWnd>(*this, m_items);
        if (!m_pDropWnd->Create()) {
            m_pDropWnd.reset();
            return;
        }
        if (m_nIndex >= GetCount()) m_nIndex = 0;
        m_pDropWnd->List().SetCurSel(m_nIndex);
        Notify(CBN_DROPDOWN);
    }
    m_bDropped = TRUE;
}

void CDropComboBox::CloseDrop() {
    if (!m_pDropWnd) {
        OnComplete();
        return;
    }
    m_bDropped = FALSE;
    m_pDropWnd->DestroyWindow();
    m_pDropWnd.reset();
    Invalidate();
    if (!m_bSelAccepted)
        Notify(CBN_SELENDCANCEL);
    else
        m_bSelAccepted = false;
    Notify(CBN_CLOSEUP);
}

void CDropComboBox::Choose(int row) {
    if (!m_pDropWnd) return;
    std::string text = GetLBText(row);
    m_sText = text;
    m_nIndex = FindStringExact(0, text);
    CWnd::SetWindowText(text);
    m_bSelAccepted = true;
    Notify(CBN_SELENDOK);
    Invalidate();
    CloseDrop();
    Notify(CBN_SELCHANGE);
}

LRESULT CDropComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DROPCOMBO_CHOOSE:
            Choose(static_cast<int>(wParam));
            return 1;
        case WM_DROPCOMBO_CLOSE:
            CloseDrop();
            return 1;
        case WM_DROPCOMBO_TOGGLE:
            Toggle();
            return 1;
        case CB_ADDSTRING:
            return AddString(reinterpret_cast<const char*>(lParam));
        case CB_GETCOUNT:
            return GetCount();
        case CB_GETCURSEL:
            return GetCurSel();
        case CB_GETLBTEXT: {
            const int i = static_cast<int>(wParam);
            if (i < 0 || i >= GetCount()) return -1;
            std::memcpy(reinterpret_cast<char*>(lParam), m_items[i].text.c_str(), m_items[i].text.size() + 1);
            return static_cast<LRESULT>(m_items[i].text.size() + 1);
        }
        case CB_GETLBTEXTLEN: {
            const int i = static_cast<int>(wParam);
            return i < 0 || i >= GetCount() ? -1 : static_cast<LRESULT>(m_items[i].text.size() + 1);
        }
        case CB_RESETCONTENT:
            ResetContent();
            return 0;
        case CB_SELECTSTRING:
            return SetCurSel(
                FindStringExact(static_cast<int>(wParam), reinterpret_cast<const char*>(lParam)));
        case CB_SETCURSEL:
            return SetCurSel(static_cast<int>(wParam));
        case CB_GETTOPINDEX:
            return m_bDropped && m_pDropWnd ? m_pDropWnd->List().GetTopIndex() : -1;
        case CB_SETTOPINDEX:
            return m_bDropped && m_pDropWnd ? m_pDropWnd->List().SetTopIdx(static_cast<int>(wParam)) : -1;
        default:
            return CWnd::WindowProc(message, wParam, lParam);
    }
}

// --- mouse, focus, painting ---------------------------------------------------------------------------

void CDropComboBox::OnLButtonDown(UINT, CPoint) {
    if (GetFocus() != this) SetFocus();
    Toggle();
    Invalidate();
}

void CDropComboBox::OnSetFocus(CWnd*) {
    m_bFocus = true;
    Invalidate();
    Notify(CBN_SETFOCUS);
}

void CDropComboBox::OnKillFocus(CWnd*) {
    m_bFocus = false;
    Invalidate();
    // The focus went elsewhere, in this program or another: the drop-down closes with it.
    if (m_pDropWnd) CloseDrop();
    OnCancel();
}

void CDropComboBox::OnPaint(CDC& dc) {
    if (m_nIndex >= 0 && m_nIndex < GetCount()) m_sText = m_items[m_nIndex].text;
    const CRect client = GetClientRect();
    const bool enabled = IsWindowEnabled();
    m_rcButton = client;
    m_rcButton.left = client.right - kButtonWidth;
    dc.FillSolidRect(client, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));

    // Classic: sunken double frame and a raised drop button with its arrow.
    CRect frame = client;
    dc.Draw3dRect(frame, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    frame.DeflateRect(1, 1);
    dc.Draw3dRect(frame, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
    CRect button(m_rcButton.left - 2, m_rcButton.top + 2, m_rcButton.right - 2, m_rcButton.bottom - 2);
    dc.FillSolidRect(button, GetSysColor(COLOR_BTNFACE));
    if (m_bDropped)
        dc.Draw3dRect(button, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
    else
        dc.Draw3dRect(button, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    const int cx = (button.left + button.right) / 2 + (m_bDropped ? 1 : 0);
    const int cy = (button.top + button.bottom) / 2 - 1 + (m_bDropped ? 1 : 0);
    CPen pen(PS_SOLID, 1, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    const CPen oldPen = dc.SelectObject(pen);
    for (int i = 0; i < 4; ++i) {
        dc.MoveTo(cx - 3 + i, cy + i);
        dc.LineTo(cx + 4 - i, cy + i);
    }
    dc.SelectObject(oldPen);

    CRect text(client.left + 4, client.top + 3, m_rcButton.left - 1 - 2, client.bottom - 3);
    text.DeflateRect(-2, -2, -1, -2);
    const CFont oldFont = dc.SelectObject(m_font);
    dc.SetBkMode(TRANSPARENT);
    if (m_bFocus && !m_bDropped) {
        dc.FillSolidRect(text, GetSysColor(enabled ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        dc.SetTextColor(GetSysColor(enabled ? COLOR_HIGHLIGHTTEXT : COLOR_GRAYTEXT));
    } else {
        dc.FillSolidRect(text, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
        dc.SetTextColor(GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    }
    CRect textRect = text;
    textRect.left += 2;
    dc.DrawText(m_sText, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    dc.SelectObject(oldFont);
}
