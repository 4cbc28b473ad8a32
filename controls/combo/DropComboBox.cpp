/*
 * Implements an owner-drawn combo box that keeps its items in m_items and answers the standard CB_
 * messages from them. The drop-down style adds an inner CDropComboEdit; a CDropWnd list window
 * exists only while the list is open. Keys, wheel and list choices change the selection, and each
 * step is reported as a WM_COMMAND notification sent to m_pNotify. The edit's text changes can
 * auto-append the first matching item or reopen the list with the matching items.
 */
#include "controls/combo/DropComboBox.h"

#include <cstring>

#include "controls/combo/DropWnd.h"
#include "platform/StringTable.h"
#include "platform/gdi/ScreenDC.h"
#include "platform/gdi/SysColor.h"

CDropComboBox::CDropComboBox(CMsgWnd* notify) : m_pNotify(notify) {}

CDropComboBox::~CDropComboBox() {
    ReleaseHandle();
    if (m_pDropWnd) m_pDropWnd->DestroyWindow();
    m_pDropWnd.reset();
}

BOOL CDropComboBox::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id) {
    // Without an explicit receiver, notifications go to the parent.
    if (!m_pNotify) m_pNotify = parent;
    // Its text looks like that of the window it reports to: an in-place combo like its list's cells.
    if (!GetFont().IsCreated())
        if (const auto* notify = dynamic_cast<const CWnd*>(m_pNotify)) SetFont(notify->GetFont());
    // Keeps only the type bits that CBS_DROPDOWNLIST covers, so the comparison with CBS_DROPDOWN
    // below picks out the editable kind.
    m_dwStyle = style & CBS_DROPDOWNLIST;
    m_dwExStyle |= DCBS_INSETEDIT;
    // The ID is set before loading, so a zero id can fall back to GetDlgCtrlID.
    SetDlgCtrlID(id);
    LoadStringItems(id);
    if (!CWnd::Create(parent, rect, style, id)) return FALSE;
    if (m_dwStyle == CBS_DROPDOWN) CreateEdit();
    return TRUE;
}

void CDropComboBox::CreateEdit() {
    if (m_pEdit) return;
    CRect rc = GetClientRect();
    rc.right -= kButtonWidth;
    // DCBS_INSETEDIT is always set by Create. With a client starting at 0,0, the field starts at x
    // 3, y 4 and ends two pixels short of the button and of the bottom.
    if (m_dwExStyle & DCBS_INSETEDIT) {
        rc.DeflateRect(2, 2);
        rc.left += 1;
        rc.top += 2;
    }
    m_pEdit = std::make_unique<CDropComboEdit>(*this);
    if (!m_pEdit->Create(this, rc, DT_LEFT, kEditId)) {
        m_pEdit.reset();
        return;
    }
    m_pEdit->SetFont(GetFont().LogFont());
    m_pEdit->SetWindowText(m_sText);
}

void CDropComboBox::LoadStringItems(UINT id) {
    if (id == 0) id = GetDlgCtrlID();
    std::string text;
    // Items are replaced only when a string for the ID loads; otherwise the existing items stay.
    if (id == 0 || !plat::LoadString(id, text)) return;
    m_items.clear();
    std::size_t start = 0;
    // Splits on newlines and skips empty pieces, so "a\n\nb" gives two items. The last piece needs
    // no trailing newline, and start passes the size to end the loop.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (end > start) AddString(std::string_view(text).substr(start, end - start));
        start = end + 1;
    }
}

void CDropComboBox::GetWindowText(std::string& text) const {
    text = m_pEdit ? m_pEdit->GetWindowText() : m_sText;
}

void CDropComboBox::ShowText(const std::string& text) {
    m_sText = text;
    if (m_pEdit) m_pEdit->SetWindowText(text);
}

int CDropComboBox::GetItemHeight() const {
    CScreenDC dc;
    dc.SelectObject(GetFont());
    // "Ag" covers both ascender and descender height, and 3 pixels of padding are added.
    return dc.GetTextExtent("Ag").cy + 3;
}

int CDropComboBox::AddString(std::string_view text) {
    m_items.push_back(DropComboItem{std::string(text), FALSE});
    return GetCount() - 1;
}

// Computed from the current text, not m_nIndex: the first item with exactly that text, or -1 when
// the typed text matches none.
int CDropComboBox::GetCurSel() const {
    std::string text;
    GetWindowText(text);
    for (int i = 0; i < GetCount(); ++i)
        if (m_items[i].text == text) return i;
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
    // With the list open, only the list's highlight moves by one inside its bounds. No text
    // changes and nothing is notified.
    if (m_bDropped && m_pDropWnd) {
        CDropListBox& list = m_pDropWnd->List();
        const int sel = list.GetCurSel();
        if (direction > 0 && sel < list.GetCount() - 1) list.SetCurSel(sel + 1);
        if (direction < 0 && sel > 0) list.SetCurSel(sel - 1);
        return;
    }
    const int old = m_nIndex;
    // Walks from the current index past disabled items. From index -1 a step down starts at 0,
    // while a step up does not run at all.
    for (int i = m_nIndex + direction; i >= 0 && i < GetCount(); i += direction) {
        if (m_items[i].disabled) continue;
        ShowText(m_items[i].text);
        m_nIndex = i;
        Invalidate();
        break;
    }
    // Notifies only when the index actually changed, so a step at either end is silent.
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
        // From no selection goes to row 0, and at the last row stays. Otherwise jumps to the last
        // visible row, or one page further if already there. With top 0 and 8 visible: row 3 goes
        // to 7, and row 7 goes to 14, capped at the last row.
        int row;
        if (s < 0)
            row = 0;
        else if (s == n - 1)
            row = s;
        else
            row = s >= t + v - 1 ? t + 2 * v - 2 : t + v - 1;
        list.SetCurSel(std::min(row, n - 1));
        // Takes the text from the combo's own item at the list's new index.
        CWnd::SetWindowText(GetLBText(list.GetCurSel()));
        return;
    }
    if (GetCount() == 0) return;
    const int old = m_nIndex;
    const int from = m_nIndex < 0 || m_nIndex >= GetCount() ? 0 : m_nIndex;
    // Moves ten items with no selection counted as item 0, and skips no disabled items, unlike
    // Step. With 5 items and index 2 it lands on 4.
    SetCurSel(std::min(from + 10, GetCount() - 1));
    ShowText(m_sText);
    if (m_nIndex != old) {
        Notify(CBN_SELENDOK);
        Notify(CBN_SELCHANGE);
    }
}

void CDropComboBox::PageUp() {
    if (m_bDropped && m_pDropWnd) {
        CDropListBox& list = m_pDropWnd->List();
        const int s = list.GetCurSel(), v = list.GetVisibleCount(), t = list.GetTopIndex();
        // Goes to the top visible row, or a page higher if already there. With top 10 and 8
        // visible: row 13 goes to 10, and row 10 goes to 3.
        if (s <= 0) return;
        list.SetCurSel(s == t ? std::max(0, t - v + 1) : t);
        CWnd::SetWindowText(GetLBText(list.GetCurSel()));
        return;
    }
    if (GetCount() == 0) return;
    const int old = m_nIndex;
    const int from = m_nIndex < 0 || m_nIndex >= GetCount() ? 0 : m_nIndex;
    SetCurSel(std::max(from - 10, 0));
    ShowText(m_sText);
    if (m_nIndex != old) {
        Notify(CBN_SELENDOK);
        Notify(CBN_SELCHANGE);
    }
}

BOOL CDropComboBox::OnMouseWheel(UINT, short delta, CPoint) {
    // Deltas add up until they reach a full notch of 120 either way; two deltas of 60 make one
    // step, and the sum then restarts at zero.
    m_nWheel += delta;
    if (m_bDropped && m_pDropWnd) {
        CDropListBox& list = m_pDropWnd->List();
        if (m_nWheel >= 120) {
            m_nWheel = 0;
            // With the list open the wheel scrolls the list three rows and leaves the selection
            // alone; wheeling up selects the previous item only when closed.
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
    HandleKey(key, GetKeyState(VK_MENU) < 0);
}

bool CDropComboBox::HandleKey(UINT key, bool alt) {
    // The return value tells the field whether the combo took the key.
    m_bAutoAppendAllowed = TRUE;
    switch (key) {
        case VK_RETURN:
            if (!m_pDropWnd) {
                OnComplete();
                return false;
            }
            // The choice closes the drop-down; closing once more completes the combo, as a click
            // in the list does.
            if (const int sel = m_pDropWnd->List().GetCurSel(); sel >= 0) Choose(sel);
            CloseDrop();
            return true;
        case VK_ESCAPE:
            if (!m_pDropWnd) {
                OnCancel();
                return false;
            }
            CloseDrop();
            Invalidate();
            return true;
        case VK_F1 + 3:  // F4
            Toggle();
            Invalidate();
            return true;
        case VK_UP:
        case VK_DOWN:
            if (alt) {
                Toggle();
                Invalidate();
                return false;
            }
            if (key == VK_UP)
                SelectPrevious();
            else
                SelectNext();
            return true;
        case VK_PRIOR:
            PageUp();
            return true;
        case VK_NEXT:
            PageDown();
            return true;
        case VK_BACK:
        case VK_DELETE:
            // Blocks auto-append for the text change the deletion causes, so the deleted tail is
            // not appended straight back.
            m_bAutoAppendAllowed = FALSE;
            return false;
        case VK_RIGHT:
            if (!(m_dwExStyle & DCBS_AUTOAPPEND)) return false;
            if (!m_pEdit) return true;
            {
                int start, end;
                m_pEdit->GetSel(start, end);
                // Only with no selection and the caret at the end does Right complete the text;
                // otherwise the field moves the caret.
                if (start != end || end != static_cast<int>(m_pEdit->GetWindowText().size())) return false;
                OnEditUpdate();
                return true;
            }
        default:
            return false;
    }
}

// --- the text field ------------------------------------------------------------------------------

bool CDropComboEdit::OnKeyDown(UINT key, bool alt) {
    // Return and Escape never reach the field: the combo has handled them.
    return m_combo.HandleKey(key, alt) || key == VK_RETURN || key == VK_ESCAPE;
}

void CDropComboEdit::OnSetFocus() {
    m_combo.OnEditSetFocus();
}

void CDropComboEdit::OnKillFocus() {
    m_combo.OnEditKillFocus();
}

// CBN_EDITCHANGE is sent only while no list is open, including a list that OnEditUpdate has just
// opened.
void CDropComboEdit::OnTextEdited() {
    m_combo.OnEditUpdate();
    if (!m_combo.m_pDropWnd) m_combo.Notify(CBN_EDITCHANGE);
}

void CDropComboBox::OnEditSetFocus() {
    // The field shows the focus, so the combo's own focus highlight is dropped.
    m_bFocus = false;
    if (m_pEdit) m_pEdit->SelectAll();
    // The flag keeps a single CBN_SETFOCUS when focus passes from the combo to its field;
    // OnEditKillFocus clears it.
    if (!m_bFocusNotified) {
        m_bFocusNotified = true;
        Notify(CBN_SETFOCUS);
    }
}

void CDropComboBox::OnEditKillFocus() {
    m_bFocus = false;
    Invalidate();
    // With the list open, losing the field's focus only closes the list.
    if (m_pDropWnd) {
        CloseDrop();
        return;
    }
    // Focus moving back to the combo itself is not a loss of focus for the whole control.
    if (GetFocus() == this) return;
    Notify(CBN_SELENDCANCEL);
    Notify(CBN_KILLFOCUS);
    m_bFocusNotified = false;
    if (m_pEdit) m_pEdit->SetSel(0, 0);
}

void CDropComboBox::OnEditUpdate() {
    // Replacing the field's text below must not run this again.
    static bool s_bRunning = false;
    if (m_pEdit && m_pEdit->HasFocus() && !s_bRunning) {
        const std::string typed = m_pEdit->GetWindowText();
        if ((m_dwExStyle & DCBS_AUTOAPPEND) && m_bAutoAppendAllowed) {
            // An empty field returns here under auto-append, so neither suggestions nor
            // CBN_EDITUPDATE follow.
            if (typed.empty()) return;
            // Takes the first item that starts with the typed text and selects the appended tail,
            // so the next keystroke replaces it: typing "ap" with item "apple" selects from 2 to
            // the end.
            for (const DropComboItem& item : m_items) {
                if (item.text.compare(0, typed.size(), typed) != 0) continue;
                s_bRunning = true;
                m_pEdit->SetWindowText(item.text);
                m_pEdit->SetSel(static_cast<int>(typed.size()), -1);
                s_bRunning = false;
                break;
            }
        }
        if (m_dwExStyle & DCBS_AUTOSUGGEST) {
            if (typed.empty()) {
                if (m_pDropWnd) CloseDrop();
                return;
            }
            // Collects items that start with the typed text but are not equal to it; the list
            // reopens only for two or more, with the first one highlighted.
            std::vector<DropComboItem> matches;
            for (const DropComboItem& item : m_items)
                if (item.text.compare(0, typed.size(), typed) == 0 && item.text != typed)
                    matches.push_back(item);
            if (m_pDropWnd) CloseDrop();
            if (matches.size() > 1) {
                m_nIndex = 0;
                OpenDrop(matches);
            }
        }
    }
    if (!m_pDropWnd) Notify(CBN_EDITUPDATE);
}

// --- drop-down window ------------------------------------------------------------------------------

void CDropComboBox::Toggle() {
    if (m_bDropped) {
        CloseDrop();
        return;
    }
    // Opens with all items, and does nothing if a list window is already present.
    if (!m_pDropWnd) OpenDrop(m_items);
}

void CDropComboBox::OpenDrop(const std::vector<DropComboItem>& items) {
    m_pDropWnd = std::make_unique<CDropWnd>(*this, items);
    if (!m_pDropWnd->Create()) {
        m_pDropWnd.reset();
        return;
    }
    // An index beyond a shorter list, such as a suggestion list, falls back to row 0; -1 passes
    // through as no highlight.
    if (m_nIndex >= static_cast<int>(items.size())) m_nIndex = 0;
    m_pDropWnd->List().SetCurSel(m_nIndex);
    Notify(CBN_DROPDOWN);
    // The list counts as dropped only after creation succeeded.
    m_bDropped = TRUE;
}

void CDropComboBox::CloseDrop() {
    if (!m_pDropWnd) {
        // Closing with no list open completes the combo, which is how a second close ends an edit.
        OnComplete();
        return;
    }
    m_bDropped = FALSE;
    m_pDropWnd->DestroyWindow();
    m_pDropWnd.reset();
    Invalidate();
    // A close after Choose consumes its flag and sends no cancel; any other close reports
    // CBN_SELENDCANCEL. CBN_CLOSEUP is sent every time.
    if (!m_bSelAccepted)
        Notify(CBN_SELENDCANCEL);
    else
        m_bSelAccepted = false;
    Notify(CBN_CLOSEUP);
}

void CDropComboBox::Choose(int row) {
    if (!m_pDropWnd) return;
    // The text is copied before CloseDrop destroys the list, and the index is looked up in the
    // full item set, since the list may hold only suggestions.
    const std::string text = m_pDropWnd->List().GetText(row);
    m_sText = text;
    m_nIndex = FindStringExact(0, text);
    CWnd::SetWindowText(text);
    if (m_pEdit) {
        m_pEdit->SetWindowText(text);
        m_pEdit->SetFocus();
        m_pEdit->SelectAll();
    }
    m_bSelAccepted = true;
    // The order is CBN_SELENDOK, then CBN_CLOSEUP from closing, then CBN_SELCHANGE.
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
            // Copies the text with its terminator, and returns the number of bytes copied
            // including that terminator.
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
            // A string that no item matches from wParam on gives -1, which clears the selection.
            return SetCurSel(
                FindStringExact(static_cast<int>(wParam), reinterpret_cast<const char*>(lParam)));
        case CB_SETCURSEL:
            return SetCurSel(static_cast<int>(wParam));
        case CB_GETTOPINDEX:
            // Without an open list there is no top index, so -1 is returned.
            return m_bDropped && m_pDropWnd ? m_pDropWnd->List().GetTopIndex() : -1;
        case CB_SETTOPINDEX:
            return m_bDropped && m_pDropWnd ? m_pDropWnd->List().SetTopIdx(static_cast<int>(wParam)) : -1;
        default:
            return CWnd::WindowProc(message, wParam, lParam);
    }
}

// --- mouse, focus, painting ---------------------------------------------------------------------------

void CDropComboBox::OnLButtonDown(UINT, CPoint point) {
    // Takes the focus first so that keys pressed next reach this combo.
    if (GetFocus() != this) SetFocus();
    // With a text field only the drop button opens the list; without, the whole combo does.
    CRect button = GetClientRect();
    button.left = button.right - kButtonWidth;
    if (m_dwStyle == CBS_DROPDOWN && !button.PtInRect(point)) return;
    Toggle();
    Invalidate();
}

void CDropComboBox::OnSetFocus(CWnd*) {
    m_bFocus = true;
    Invalidate();
    // With a field, the field takes the focus and its handler sends CBN_SETFOCUS; without one it
    // is sent here.
    if (m_pEdit)
        m_pEdit->SetFocus();
    else
        Notify(CBN_SETFOCUS);
}

void CDropComboBox::OnKillFocus(CWnd*) {
    m_bFocus = false;
    Invalidate();
    if (m_pEdit && m_pEdit->HasFocus()) return;  // passed on to the combo's own field
    // The focus went elsewhere, in this program or another: the drop-down closes with it.
    if (m_pDropWnd) CloseDrop();
    OnCancel();
}

void CDropComboBox::OnPaint(CDC& dc) {
    // The text is refreshed from the index on each paint, so a changed item text shows at once.
    if (m_nIndex >= 0 && m_nIndex < GetCount()) m_sText = m_items[m_nIndex].text;
    // Only the first paint passes the text and enabled state on to the field.
    if (m_bFirstPaint && m_pEdit) {
        m_pEdit->SetWindowText(m_sText);
        m_pEdit->EnableWindow(IsWindowEnabled());
    }
    m_bFirstPaint = false;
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
    // The drawn button is 2 pixels inside m_rcButton at top and bottom, and shifted 2 pixels left.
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
    // Four rows, each two pixels shorter than the last since LineTo omits its end point: 7, 5, 3
    // and 1 pixels make a downward arrow, shifted by one when dropped.
    for (int i = 0; i < 4; ++i) {
        dc.MoveTo(cx - 3 + i, cy + i);
        dc.LineTo(cx + 4 - i, cy + i);
    }
    dc.SelectObject(oldPen);

    if (m_pEdit) return;  // the field shows the text
    CRect text(client.left + 4, client.top + 3, m_rcButton.left - 1 - 2, client.bottom - 3);
    // Negative values grow the box to left+2, top+1, bottom-1, with the right edge at
    // m_rcButton.left - 2, exactly where the drawn button starts.
    text.DeflateRect(-2, -2, -1, -2);
    const CFont oldFont = dc.SelectObject(GetFont());
    dc.SetBkMode(TRANSPARENT);
    // The text shows as selected only while focused with the list closed.
    if (m_bFocus && !m_bDropped) {
        dc.FillSolidRect(text, GetSysColor(enabled ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        dc.SetTextColor(GetSysColor(enabled ? COLOR_HIGHLIGHTTEXT : COLOR_GRAYTEXT));
    } else {
        dc.FillSolidRect(text, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
        dc.SetTextColor(GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    }
    CRect textRect = text;
    dc.DrawText(m_sText, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    dc.SelectObject(oldFont);
}
