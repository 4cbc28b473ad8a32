/*
 * Builds and maintains an owner-drawn menu tree in which every item carries a CImageMenuData
 * record whose address is the item's data. LoadMenu walks a template with a stack of open levels
 * and appends each item through AppendOwnerDrawItem, which creates the record and enters popups in
 * a list shared by all image menus; IsOwnerDrawMenu consults that list. Afterwards the top-level
 * items are turned back into plain strings. Record order is meant to follow item positions:
 * ResyncRecords restores it after the menu was changed by other means, reusing records by ID
 * through their mark. Search walks submenus depth-first, and a Visited list lets
 * ModifyOwnerDrawItemW reach every item that shares a command.
 */
#include "controls/menu/ImageMenu.h"

#include <algorithm>
#include <cctype>
#include <stack>

#include "platform/gdi/ScreenDC.h"

namespace {

// Every popup any image menu appended: the popups whose messages the image menus answer.
std::vector<HMENU>& OwnerDrawMenus() {
    // A function-local static, created on first use and shared by every CImageMenu.
    // AppendOwnerDrawItem adds popup handles to it and DestroyMenu removes them through Forget.
    static std::vector<HMENU> menus;
    return menus;
}

// Erases every copy of the handle, duplicates included; a handle that is not in the list leaves
// the list unchanged.
void Forget(HMENU menu) {
    auto& list = OwnerDrawMenus();
    list.erase(std::remove(list.begin(), list.end(), menu), list.end());
}

std::string Lower(std::string s) {
    // The cast to unsigned char keeps tolower defined for bytes above 127. FindMnemonic uses this
    // so that "&F" and "&f" match.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

CImageMenu::CImageMenu() = default;

CImageMenu::~CImageMenu() {
    // Qualified so that this class's DestroyMenu runs: records and child menu objects are released
    // together with the handle.
    CImageMenu::DestroyMenu();
}

BOOL CImageMenu::LoadMenu(UINT resourceId) {
    const MenuTemplate* menu = FindMenuTemplate(resourceId);
    return menu ? LoadMenu(*menu) : FALSE;
}

BOOL CImageMenu::LoadMenu(const MenuTemplate& menu) {
    // Clears the previous tree first, so that records of an earlier load cannot linger and its
    // popups leave the shared list.
    DestroyMenu();
    if (!CreateMenu()) return FALSE;

    // A level is the menu that items are appended to, plus whether its last item (MF_END) has been
    // seen; a level is popped once that flag is set and no open child sits above it.
    struct Level {
        CImageMenu* menu;
        bool end;
    };
    std::stack<Level> open;
    open.push({this, false});
    // Trace: File(popup), Open, Exit(END), Help(popup|END), About(END). File pushes its submenu
    // and Open lands in it. Exit closes File's level and the loop stops at the root. Help marks
    // the root as ended, then pushes. About pops Help and then the root, leaving the stack empty.
    for (const MenuTemplateItem& item : menu) {
        // Template items after the outermost MF_END are ignored.
        if (open.empty()) break;
        const bool popup = item.option & MF_POPUP;
        // MF_END only marks a level's end in the template and is stripped before the flags reach
        // the menu.
        const UINT flags = item.option & ~MF_END;
        if (!popup) {
            open.top().menu->AppendOwnerDrawItem(item.text, flags, item.id, -1);
            if (item.option & MF_END) open.top().end = true;
            while (!open.empty() && open.top().end) {
                open.top().menu->AlignAccelerators();
                open.pop();
            }
        } else {
            // The end mark goes on the parent before the child is pushed, so the parent closes as
            // soon as the child's last item closes the child.
            if (item.option & MF_END) open.top().end = true;
            CImageMenu* parent = open.top().menu;
            // The parent owns the child object through m_subObjects, and the popup's handle serves
            // as the item's ID.
            auto sub = std::make_unique<CImageMenu>();
            sub->CreatePopupMenu();
            CImageMenu* raw = sub.get();
            parent->m_subObjects.push_back(std::move(sub));
            parent->AppendOwnerDrawItem(item.text, flags, reinterpret_cast<UINT_PTR>(raw->GetSafeHmenu()),
                                        -1);
            open.push({raw, false});
        }
    }

    // The menu bar shows plain strings.
    for (UINT i = 0; i < GetMenuItemCount() && i < m_records.size(); ++i) {
        CImageMenuData& record = *m_records[i];
        if (HMENU sub = GetSubMenuHandle(static_cast<int>(i))) {
            record.m_flags = MF_BYPOSITION | MF_POPUP;
            ModifyMenu(i, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), record.GetTextA());
        } else {
            record.m_flags = MF_BYPOSITION;
            ModifyMenu(i, MF_BYPOSITION, record.m_id, record.GetTextA());
        }
    }
    // While loaded, later appends call RestoreMenuBarItems, so the bar keeps its plain strings.
    m_loaded = true;
    return TRUE;
}

BOOL CImageMenu::DestroyMenu() {
    Forget(m_hMenu);
    // Handles are forgotten in reverse order of appending. When FromHandle yields a CImageMenu
    // that this menu owns, resetting it destroys that child's own subtree through its destructor.
    for (auto it = m_subMenus.rbegin(); it != m_subMenus.rend(); ++it) {
        Forget(*it);
        auto* sub = dynamic_cast<CImageMenu*>(CMenu::FromHandle(*it));
        if (!sub) continue;
        auto owned = std::find_if(m_subObjects.begin(), m_subObjects.end(),
                                  [sub](const auto& p) { return p.get() == sub; });
        if (owned != m_subObjects.end()) owned->reset();
    }
    m_subMenus.clear();
    m_subObjects.clear();
    m_records.clear();
    // The object stays the one a menu was loaded into: items appended to a new menu in it still
    // turn its popups into menu-bar strings.
    return CMenu::DestroyMenu();
}

BOOL CImageMenu::AppendOwnerDrawItem(std::string_view text, UINT flags, UINT_PTR idOrPopup, int /*image*/) {
    // An ID of 0 makes a separator: the given flags are replaced, and only MF_BYPOSITION survives.
    if (idOrPopup == 0)
        flags = MF_SEPARATOR | MF_OWNERDRAW | (flags & MF_BYPOSITION);
    else
        flags |= MF_OWNERDRAW;
    if (flags & MF_POPUP) {
        // Popup handles go both to the shared list, for the message answers, and to m_subMenus, so
        // that DestroyMenu can forget them.
        OwnerDrawMenus().push_back(reinterpret_cast<HMENU>(idOrPopup));
        m_subMenus.push_back(reinterpret_cast<HMENU>(idOrPopup));
    }
    auto record = std::make_unique<CImageMenuData>();
    record->SetText(text);
    // An item takes the image already registered for its command.
    record->m_imageIndex = FindSharedImage(idOrPopup);
    record->m_flags = flags;
    record->m_id = idOrPopup;
    CImageMenuData* raw = record.get();
    m_records.push_back(std::move(record));
    // The record's address becomes the item's data; m_records keeps ownership of the record.
    const BOOL result = AppendMenu(flags, idOrPopup, Data(raw));
    if (m_loaded) RestoreMenuBarItems();
    return result;
}

BOOL CImageMenu::ModifyOwnerDrawItemA(const char* text, UINT id, const CImageList* images, int index) {
    // Forwards its arguments unchanged to ModifyOwnerDrawItemW.
    return ModifyOwnerDrawItemW(text, id, images, index);
}

BOOL CImageMenu::ModifyOwnerDrawItemW(const char* text, UINT id, const CImageList* images, int index) {
    // A null text or a null image list keeps that part of the record. MF_BYPOSITION is cleared
    // because the final ModifyMenu addresses the item by command.
    auto apply = [&](CImageMenuData* record) {
        if (text) record->SetText(text);
        if (images) record->m_imageIndex = RegisterSharedImage(*images, index, id);
        record->m_flags = (record->m_flags & ~MF_BYPOSITION) | MF_OWNERDRAW;
        record->m_id = id;
    };
    int position = -1;
    CImageMenu* menu = FindItemById(id, position);
    CImageMenuData* last = nullptr;
    if (!menu || position < 0 || position >= static_cast<int>(menu->m_records.size())) {
        // No item carries the command: the record waits in this menu's list.
        m_records.push_back(std::make_unique<CImageMenuData>());
        last = m_records.back().get();
        apply(last);
    } else {
        Visited visited;
        // Each match is added to Visited, so the next Search skips it and returns the next item
        // with the same ID. For ID 100 at File position 2 and at Edit position 0, the calls return
        // File,2, then Edit,0, then nullptr.
        while (menu && position >= 0 && position < static_cast<int>(menu->m_records.size())) {
            last = menu->m_records[static_cast<std::size_t>(position)].get();
            apply(last);
            visited.menus.push_back(menu);
            visited.positions.push_back(position);
            menu = FindNextItemById(id, position, visited);
        }
    }
    // last is set on both paths: the loop's condition is the else branch's entry test, so its body
    // runs at least once.
    return ModifyMenu(id, last->m_flags, id, Data(last));
}

// Searches depth-first in position order. A position holding a CImageMenu submenu is searched and
// never compared itself. Position is set to -1 when nothing is found.
CImageMenu* CImageMenu::Search(UINT_PTR id, int& position, const Visited* visited) {
    const UINT count = GetMenuItemCount();
    for (UINT i = 0; i < count; ++i) {
        // A submenu that is not a CImageMenu is not searched; its position is compared by ID like
        // an item.
        if (auto* sub = dynamic_cast<CImageMenu*>(GetSubMenuAt(static_cast<int>(i)))) {
            if (CImageMenu* found = sub->Search(id, position, visited)) return found;
            continue;
        }
        if (GetMenuItemID(static_cast<int>(i)) != id) continue;
        bool seen = false;
        // Linear check of the visited (menu, position) pairs, so a match that was already reported
        // is passed over.
        if (visited)
            for (std::size_t k = 0; k < visited->menus.size(); ++k)
                seen = seen || (visited->menus[k] == this && visited->positions[k] == static_cast<int>(i));
        if (seen) continue;
        position = static_cast<int>(i);
        return this;
    }
    position = -1;
    return nullptr;
}

CImageMenu* CImageMenu::FindItemById(UINT_PTR id, int& position) {
    return Search(id, position, nullptr);
}

CImageMenu* CImageMenu::FindNextItemById(UINT_PTR id, int& position, const Visited& visited) {
    return Search(id, position, &visited);
}

BOOL CImageMenu::GetItemTextA(UINT item, std::string& text, UINT flags) {
    // By position, the record is read directly, which relies on record order matching item
    // positions. By command, the owning menu is found anywhere in the tree and asked again by
    // position.
    if (flags & MF_BYPOSITION) {
        if (item >= m_records.size()) return FALSE;
        text = m_records[item]->GetTextA();
        return TRUE;
    }
    int position = -1;
    CImageMenu* menu = FindItemById(item, position);
    return menu ? menu->GetItemTextA(static_cast<UINT>(position), text, MF_BYPOSITION) : FALSE;
}

CMenu* CImageMenu::GetSubMenuAt(int position) const {
    return GetSubMenu(position);
}

// Rebuilds m_records in item order. All marks are reset to 0. For each position, the first
// unmarked record with the same key is claimed, or a new one is made; the key is the popup handle,
// 0 for a separator, or the command ID. Records left unclaimed are deleted.
void CImageMenu::ResyncRecords() {
    MarkAllRecords(0);
    std::vector<CImageMenuData*> order;
    std::vector<std::unique_ptr<CImageMenuData>> made;
    auto make = [&](int i, UINT flags, UINT_PTR id, const std::string& text) {
        made.push_back(std::unique_ptr<CImageMenuData>(MakeOwnerDrawAt(i, flags, id, text)));
        return made.back().get();
    };
    const UINT count = GetMenuItemCount();
    for (UINT i = 0; i < count; ++i) {
        const int pos = static_cast<int>(i);
        const UINT state = GetMenuState(i, MF_BYPOSITION);
        CImageMenuData* record = nullptr;
        std::string text;
        // For a popup, the low byte of GetMenuState holds the flags and the high byte holds the
        // submenu's item count, so only the low byte is used.
        if (state & MF_POPUP) {
            const auto h = reinterpret_cast<UINT_PTR>(GetSubMenuHandle(pos));
            record = TakeUnusedRecord(h);
            GetMenuString(i, text, MF_BYPOSITION);
            if (!record)
                record = make(pos, (state & 0xFF) | MF_BYPOSITION | MF_POPUP | MF_OWNERDRAW, h, text);
            else if (!text.empty())
                record->SetTextA(text);
        } else if (state & MF_SEPARATOR) {
            // All separators share key 0, so they claim the unmarked separator records in list
            // order.
            record = TakeUnusedRecord(0);
            if (!record)
                record = make(pos, state | MF_BYPOSITION | MF_SEPARATOR | MF_OWNERDRAW, 0, "");
            else
                ModifyMenu(i, record->m_flags | MF_BYPOSITION, 0, Data(record));
        } else {
            const UINT id = GetMenuItemID(pos);
            record = TakeUnusedRecord(id);
            GetMenuString(i, text, MF_BYPOSITION);
            if (!record) {
                record = make(pos, state | MF_BYPOSITION | MF_OWNERDRAW, id, text);
            } else {
                record->m_flags = state | MF_BYPOSITION | MF_OWNERDRAW;
                if (!text.empty()) record->SetTextA(text);
                ModifyMenu(i, record->m_flags, id, Data(record));
            }
        }
        order.push_back(record);
    }
    // Only m_records is pruned. Records from make sit in made with mark 0 and are not affected.
    DeleteUnmarkedRecords();
    std::vector<std::unique_ptr<CImageMenuData>> records;
    // Each pointer in order is found once, in either m_records or made, and moved into position
    // order.
    for (CImageMenuData* record : order) {
        for (auto* list : {&m_records, &made}) {
            auto it = std::find_if(list->begin(), list->end(),
                                   [record](const auto& p) { return p.get() == record; });
            if (it != list->end()) {
                records.push_back(std::move(*it));
                list->erase(it);
                break;
            }
        }
    }
    m_records = std::move(records);
}

CImageMenuData* CImageMenu::MakeOwnerDrawAt(int position, UINT flags, UINT_PTR id, std::string_view text) {
    // Returned as a raw pointer; ResyncRecords wraps it in a unique_ptr at once.
    auto* record = new CImageMenuData;  // the caller takes it into its record list
    record->SetTextA(text);
    record->m_flags = flags;
    record->m_id = id;
    ModifyMenu(static_cast<UINT>(position), flags | MF_BYPOSITION, id, Data(record));
    return record;
}

CImageMenuData* CImageMenu::TakeUnusedRecord(UINT_PTR id) {
    for (auto& record : m_records) {
        // Marking the claimed record makes a second item with the same ID claim the next record.
        if (record->m_id == id && record->m_mark == 0) {
            record->m_mark = 1;
            return record.get();
        }
    }
    return nullptr;
}

void CImageMenu::MarkAllRecords(int mark) {
    for (auto& record : m_records) record->m_mark = mark;
}

void CImageMenu::DeleteUnmarkedRecords() {
    std::erase_if(m_records, [](const auto& record) { return record->m_mark == 0; });
}

// Pads each label before its tab with spaces until its width in the menu font reaches the widest
// label plus one space. For example, with "Open " at 40 px, "Save" grows until it measures at
// least 40 px. With no records, widest stays -1 and nothing is padded.
void CImageMenu::AlignAccelerators() {
    CScreenDC dc;
    CFont font;
    const LOGFONT lf = GetMenuFont();
    font.CreateFontIndirect(&lf);
    const CFont old = dc.SelectObject(font);
    int widest = -1;
    // Widths come only from the first min(item count, record count) records, but every record with
    // a tab is padded.
    const UINT count = std::min<UINT>(GetMenuItemCount(), static_cast<UINT>(m_records.size()));
    for (UINT i = 0; i < count; ++i) {
        const std::string text = m_records[i]->GetTextA();
        const std::string left = text.substr(0, text.find('\t')) + " ";
        widest = std::max(widest, dc.GetTextExtent(left).cx);
    }
    for (auto& record : m_records) {
        const std::string text = record->GetTextA();
        const auto tab = text.find('\t');
        if (tab == std::string::npos) continue;
        std::string left = text.substr(0, tab);
        while (dc.GetTextExtent(left).cx < widest) left += ' ';
        record->SetTextA(left + text.substr(tab));
    }
    dc.SelectObject(old);
}

int CImageMenu::GetMenuBarOffset() {
    // Returns the distance between the first item whose string equals some record's text and that
    // record's index. If the text of record 0 appears at position 2, the offset is 2. The result
    // is 0 when not loaded, when nothing matches, or when the difference would be negative.
    if (!m_loaded) return 0;
    int foundItem = -1;
    int foundRecord = -1;
    const UINT count = GetMenuItemCount();
    for (UINT i = 0; i < count && foundItem < 0; ++i) {
        std::string text;
        if (GetMenuString(i, text, MF_BYPOSITION) == 0) continue;
        for (std::size_t j = 0; j < m_records.size(); ++j) {
            if (m_records[j]->GetTextA() == text) {
                foundItem = static_cast<int>(i);
                foundRecord = static_cast<int>(j);
                break;
            }
        }
    }
    return (foundItem >= 0 && foundRecord >= 0 && foundItem >= foundRecord) ? foundItem - foundRecord : 0;
}

void CImageMenu::RestoreMenuBarItems() {
    // Position offset+j belongs to record j. Only popup positions are rewritten as plain strings,
    // and the item count is read again on each pass.
    const int offset = GetMenuBarOffset();
    for (UINT j = 0;; ++j) {
        const UINT p = static_cast<UINT>(offset) + j;
        if (p >= GetMenuItemCount()) break;
        HMENU sub = GetSubMenuHandle(static_cast<int>(p));
        if (j < m_records.size() && sub) {
            m_records[j]->m_flags = MF_BYPOSITION | MF_POPUP;
            ModifyMenu(p, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(sub),
                       m_records[j]->GetTextA());
        }
    }
}

BOOL CImageMenu::IsOwnerDrawMenu(HMENU menu) {
    const auto& list = OwnerDrawMenus();
    // A null handle is never an owner-drawn menu.
    return menu && std::find(list.begin(), list.end(), menu) != list.end();
}

BOOL CImageMenu::IsOwnerDrawMenu(const CMenu* menu) {
    return menu && IsOwnerDrawMenu(menu->GetSafeHmenu());
}

void CImageMenu::UpdatePopupMenu(CMenu* menu) {
    // Menus that are not CImageMenu are left alone.
    if (auto* image = dynamic_cast<CImageMenu*>(menu)) image->ResyncRecords();
}

LRESULT CImageMenu::FindMnemonic(UINT character, UINT flags, CMenu* menu) {
    auto* image = dynamic_cast<CImageMenu*>(menu);
    // Returns 0, leaving the system's default handling, for popups of other menu classes and for
    // non-popup messages.
    if (!image || !(flags & MF_POPUP)) return 0;
    const std::string key =
        std::string("&") + static_cast<char>(std::tolower(static_cast<int>(character & 0xFF)));
    // Records are resynced when the counts differ, so that a position read by GetItemTextA names
    // the right record.
    if (image->GetMenuItemCount() != image->m_records.size()) image->ResyncRecords();
    const UINT count = image->GetMenuItemCount();
    for (UINT i = 0; i < count; ++i) {
        std::string text;
        if (!image->GetItemTextA(i, text, MF_BYPOSITION)) continue;
        // The first item whose lowered text contains "&" plus the lowered key is chosen; 'F'
        // matches "&File". The MNC_EXECUTE result makes the system run the item at that position.
        if (Lower(text).find(key) != std::string::npos) return MAKELRESULT(static_cast<WORD>(i), MNC_EXECUTE);
    }
    return 0;
}
