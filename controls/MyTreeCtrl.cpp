/*
 * Implements the tree. Per-item colour and font records sit in a map keyed by item handle and are
 * pushed through SetItemLook whenever one part changes. Clicks and expansions go to one callback
 * with an opaque context. Moving the mouse over an item looks up its item data, cast to UINT, in a
 * fixed help table and notifies the notify window.
 */
#include "controls/MyTreeCtrl.h"

#include <utility>

namespace {

constexpr int kIconWidth = 18;
constexpr int kNone = -4;

// Navigation item string ID -> status prompt string ID.
constexpr std::pair<UINT, int> kHelpStrings[] = {
    {5014, 10000}, {5015, 10001}, {5016, 10002}, {5017, 10003}, {5018, 10004}, {5019, 10000}, {5020, 10000},
    {5021, 10005}, {5022, 10006}, {5023, 10007}, {5024, 10008}, {5025, 10009}, {5026, 10010}, {5027, kNone},
    {5029, 10000}, {5034, 10016}, {5035, 10017}, {5036, 10018}, {5037, 10000}, {5038, 10019}, {5039, 10020},
    {5040, 10021}, {5041, 10022}, {5042, 10000}, {5043, 10023}, {5044, 10024}, {5140, 10025}, {5323, 10026},
    {5324, 10027}, {5431, 10030}, {5501, kNone},
};

}  // namespace

CMyTreeCtrl::CMyTreeCtrl() = default;
CMyTreeCtrl::~CMyTreeCtrl() = default;

void CMyTreeCtrl::SetNotifyCallback(NotifyCallback fn, void* context) {
    // The record is made on the first call and reused, so a later call replaces both the function
    // and the context.
    if (!m_callback) m_callback = std::make_unique<Callback>();
    m_callback->fn = fn;
    m_callback->context = context;
}

void CMyTreeCtrl::SetItemBold(HTREEITEM item, BOOL bold) {
    SetItemState(item, bold ? TVIS_BOLD : 0, TVIS_BOLD);
}

BOOL CMyTreeCtrl::IsItemBold(HTREEITEM item) const {
    return (GetItemState(item, TVIS_BOLD) & TVIS_BOLD) != 0;
}

CMyTreeCtrl::ColorFont& CMyTreeCtrl::RecordOf(HTREEITEM item) {
    return m_looks[item];
}

// 0xFFFFFFFF marks an unset colour and an empty face name an unset font, both passed on as
// nullopt. operator[] made the record with both colours unset, so setting the text colour keeps an
// earlier background colour.
void CMyTreeCtrl::ApplyLook(HTREEITEM item, const ColorFont& record) {
    SetItemLook(item, record.text != 0xFFFFFFFFu ? std::optional<COLORREF>(record.text) : std::nullopt,
                record.back != 0xFFFFFFFFu ? std::optional<COLORREF>(record.back) : std::nullopt,
                record.font.FaceName().empty() ? std::nullopt : std::optional<LOGFONT>(record.font));
}

void CMyTreeCtrl::SetItemColor(HTREEITEM item, COLORREF colour) {
    ColorFont& record = RecordOf(item);
    record.text = colour;
    ApplyLook(item, record);
}

void CMyTreeCtrl::SetItemBkColor(HTREEITEM item, COLORREF colour) {
    ColorFont& record = RecordOf(item);
    record.back = colour;
    ApplyLook(item, record);
}

bool CMyTreeCtrl::LookupHelpString(UINT id, BYTE store) {
    int value = -3;
    for (const auto& [item, help] : kHelpStrings)
        if (item == id) value = help;
    if (value < 0) return false;
    if (store == 1) m_helpStringId = value;
    return true;
}

HTREEITEM CMyTreeCtrl::ItemAt(CPoint point) const {
    for (HTREEITEM item = GetFirstVisibleItem(); item; item = GetNextVisibleItem(item)) {
        CRect r;
        if (!GetItemRect(item, &r, TRUE)) continue;
        // Bounds are inclusive, so a point on the border between two rows matches the upper item
        // first.
        if (point.y >= r.top && point.y <= r.bottom && point.x >= r.left - kIconWidth && point.x <= r.right)
            return item;
    }
    return nullptr;
}

HTREEITEM CMyTreeCtrl::RowAt(CPoint point) const {
    // Unlike ItemAt, this uses the whole row rectangle with an exclusive bottom edge, so adjoining
    // rows never both match.
    for (HTREEITEM item = GetFirstVisibleItem(); item; item = GetNextVisibleItem(item)) {
        CRect r;
        // Left of the item lies its branch mark, which opens and closes its group instead.
        if (GetItemRect(item, &r, FALSE) && point.y >= r.top && point.y < r.bottom && point.x >= r.left)
            return item;
    }
    return nullptr;
}

// Every click on an item's row acts, also on the item already selected: an action item (save,
// print) runs its command each time.
void CMyTreeCtrl::OnClick(CPoint point) {
    HTREEITEM item = RowAt(point);
    if (!item || !m_callback) return;
    const std::string text = GetItemText(item);
    // The item text is passed both as text and as item text; an expansion sends kExpandedText as
    // the first instead.
    m_callback->fn(m_callback->context, text, text, GetItemData(item));
}

void CMyTreeCtrl::OnItemExpanded(HTREEITEM item) {
    if (!m_bNotifyExpand) return;
    // The owner may change the tree from inside the callback without hearing of it again.
    m_bNotifyExpand = FALSE;
    if (item && m_callback)
        m_callback->fn(m_callback->context, kExpandedText, GetItemText(item), GetItemData(item));
    m_bNotifyExpand = TRUE;
}

void CMyTreeCtrl::OnMouseMove(UINT, CPoint point) {
    if (!m_pNotifyWnd) return;
    if (HTREEITEM item = ItemAt(point)) {
        m_itemText = GetItemText(item);
        m_itemData = GetItemData(item);
        // The prompt is sent only when the hovered item's data changes. An item whose data is 0
        // matches the cleared state and sends nothing, and data missing from the table leaves
        // m_helpStringId at its earlier value.
        if (m_itemData != m_lastItemData) {
            m_lastItemData = m_itemData;
            LookupHelpString(static_cast<UINT>(m_itemData), 1);
            m_pNotifyWnd->SendMessage(WM_SETMESSAGESTRING, kPromptId, 0);
        }
        return;
    }
    // Leaving the items resets the prompt once: the id reads kPromptId while the message is sent
    // and -5 afterwards. Further moves off items then send nothing until an item is entered again.
    if (m_helpStringId >= 0) {
        m_helpStringId = kPromptId;
        m_pNotifyWnd->SendMessage(WM_SETMESSAGESTRING, kPromptId, 0);
    }
    m_itemData = 0;
    m_lastItemData = 0;
    m_helpStringId = -5;
}
