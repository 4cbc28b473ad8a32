/*
 * Keeps menus as MenuImpl records in a process-wide map keyed by made-up handles, with each menu's
 * items in order and a sub-menu referred to by its handle in the item's id. Every change to the
 * items goes through Sync, which rebuilds the Qt actions of the menu's popup widget and of each
 * bar that shows it, filling sub-menus recursively so they inherit the window to notify. Actions
 * post WM_COMMAND, and popups send WM_INITMENUPOPUP, WM_MENUSELECT and WM_MENUCHAR. Owner-drawn
 * items are measured and painted by the attached CMenu through one shared proxy style. A CMenu
 * only holds a handle; its destructor and DestroyMenu erase the record together with its
 * sub-menus.
 */
#include "platform/wnd/Menu.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <map>
#include <memory>
#include <vector>

#include "platform/MsgWnd.h"
#include "platform/gdi/PainterDC.h"
#include "platform/wnd/Wnd.h"

namespace {

// Returned, as UINT -1, wherever a count, id or state cannot be given.
constexpr UINT kNoItem = 0xFFFFFFFFu;
// The arrow to a sub-menu at an owner-drawn item's right end, and the band kept free for it.
constexpr int kArrowSize = 9;
constexpr int kArrowMargin = 4;
// With these values the band is 9 + 2*4 = 17 pixels wide.
constexpr int kArrowBand = kArrowSize + 2 * kArrowMargin;

class PopupWidget;

// For a plain item, id holds the command; for an MF_POPUP item, it holds the sub-menu's handle.
// MakeItem stores text only for items that are not owner-drawn, and data only for owner-drawn
// ones.
struct MenuItem {
    UINT flags = 0;
    UINT_PTR id = 0;
    std::string text;
    ULONG_PTR data = 0;
    // Set only by CheckMenuRadioItem and kept across ModifyMenu; nothing here clears it.
    bool radio = false;
};

// popup marks a menu made by CreatePopupMenu, which is the only kind that gets a PopupWidget. bars
// are held as QPointers, so a bar Qt has deleted is skipped. object is the attached CMenu, which
// also draws owner-drawn items.
struct MenuImpl {
    HMENU handle = nullptr;
    bool popup = false;
    std::vector<MenuItem> items;
    CMenu* object = nullptr;
    HWND notify = nullptr;
    std::unique_ptr<PopupWidget> widget;
    std::vector<QPointer<QMenuBar>> bars;
};

// Never destroyed: a menu still alive at exit must not take its Qt popup down after the
// application object is gone.
std::map<HMENU, std::unique_ptr<MenuImpl>>& Menus() {
    static auto* menus = new std::map<HMENU, std::unique_ptr<MenuImpl>>;
    return *menus;
}

MenuImpl* Impl(HMENU h) {
    auto it = Menus().find(h);
    return it == Menus().end() ? nullptr : it->second.get();
}

HMENU NewMenu(bool popup) {
    // Handles start at 0x1000, step by 16 and are never reused, so a handle kept after DestroyMenu
    // finds no record instead of reaching a newer menu.
    static std::uintptr_t next = 0x1000;
    auto impl = std::make_unique<MenuImpl>();
    impl->handle = reinterpret_cast<HMENU>(next);
    next += 0x10;
    impl->popup = popup;
    HMENU h = impl->handle;
    Menus()[h] = std::move(impl);
    return h;
}

// Position of an item given by position or by command; -1 when there is none. By command the
// search goes depth-first in position order through the popups.
int FindItem(MenuImpl* m, UINT item, UINT flags, MenuImpl** owner) {
    *owner = m;
    // By position, only this menu's own items count, sub-menus are not searched, and owner stays
    // m.
    if (flags & MF_BYPOSITION) return item < m->items.size() ? static_cast<int>(item) : -1;
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        if (it.flags & MF_POPUP) {
            // A sub-menu handle with no record is passed over. After a failed descent, owner is
            // reset, so that it points at this menu again for the items that follow.
            if (MenuImpl* sub = Impl(reinterpret_cast<HMENU>(it.id))) {
                // For example, if command 100 is at position 2 inside a sub-menu, a search by
                // command returns 2 and sets owner to that sub-menu.
                const int pos = FindItem(sub, item, flags, owner);
                if (pos >= 0) return pos;
            }
            *owner = m;
        } else if (it.id == item) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void Sync(MenuImpl* m);

// A popup whose owner-drawn items the attached menu object paints; its style asks which action it
// is about to size or paint through the last option it made.
class PopupWidget : public QMenu {
public:
    explicit PopupWidget(MenuImpl* menu) : m_menu(menu) {
        // The message is sent, not posted, so item changes the handler makes are synced before the
        // popup opens.
        connect(this, &QMenu::aboutToShow, [this] {
            if (m_menu->notify)
                SendMessage(m_menu->notify, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(m_menu->handle), 0);
        });
        connect(this, &QMenu::hovered, [this](QAction* action) { OnHovered(action); });
        // The menu as a whole is closed once no popup of it is open any more; a sub-menu closing
        // while its parent stays open is not the end.
        connect(this, &QMenu::aboutToHide, [this] {
            QPointer<PopupWidget> self(this);
            // The check is queued so that it runs after Qt has finished hiding. A parent popup
            // that is still open is then the active popup, and nothing is sent. WM_MENUSELECT with
            // flags 0xFFFF and no menu reports that the menu is closed.
            QMetaObject::invokeMethod(
                qApp,
                [self] {
                    if (!self || !self->m_menu->notify || QApplication::activePopupWidget()) return;
                    SendMessage(self->m_menu->notify, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
                },
                Qt::QueuedConnection);
        });
    }
    MenuImpl* Menu() const { return m_menu; }
    // Qt calls initStyleOption for an action just before sizing or drawing it, so this tells the
    // style which item it is handling.
    mutable const QAction* m_styled = nullptr;

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override {
        QMenu::initStyleOption(option, action);
        m_styled = action;
    }
    void keyPressEvent(QKeyEvent* e) override {
        const QString text = e->text();
        const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        // Only a single printable, non-space character typed without Control, Alt or Meta, in a
        // menu that has an owner-drawn item, goes to WM_MENUCHAR. All other keys, and menus of
        // plain text items, keep Qt's own handling.
        if (plain && text.size() == 1 && text[0].isPrint() && !text[0].isSpace() && HasOwnerDrawn()) {
            const char16_t ch = text[0].unicode();
            // Without a notify window the answer is 0, which is neither MNC_EXECUTE nor MNC_CLOSE,
            // so the key falls through to Qt.
            const LRESULT r = m_menu->notify ? SendMessage(m_menu->notify, WM_MENUCHAR,
                                                           MAKEWPARAM(static_cast<WORD>(ch), MF_POPUP),
                                                           reinterpret_cast<LPARAM>(m_menu->handle))
                                             : 0;
            // The low word is a position among the popup's actions. The item is activated through
            // a synthetic Return, so Qt triggers it. A disabled or out-of-range position does
            // nothing, but the key is still consumed.
            if (HIWORD(static_cast<std::uintptr_t>(r)) == MNC_EXECUTE) {
                const int pos = LOWORD(static_cast<std::uintptr_t>(r));
                const auto list = actions();
                if (pos < list.size() && list[pos]->isEnabled()) {
                    setActiveAction(list[pos]);
                    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                    QMenu::keyPressEvent(&enter);
                }
                return;
            }
            if (HIWORD(static_cast<std::uintptr_t>(r)) == MNC_CLOSE) {
                close();
                return;
            }
        }
        QMenu::keyPressEvent(e);
    }

private:
    // The item under the pointer, as the menu-select message: its command id (0 for a popup or a
    // separator) and its flags.
    void OnHovered(QAction* action) {
        if (!m_menu->notify || !action) return;
        bool ok = false;
        // Fill sets trqkPos on each action, and it ties the action back to its item's index.
        const int pos = action->property("trqkPos").toInt(&ok);
        if (!ok || pos < 0 || pos >= static_cast<int>(m_menu->items.size())) return;
        const MenuItem& item = m_menu->items[static_cast<std::size_t>(pos)];
        const bool plain = !(item.flags & (MF_POPUP | MF_SEPARATOR));
        // A popup item sends its position in place of a command id, and a separator sends 0. For
        // example, a popup item at position 3 sends 3, with its flags including MF_POPUP in the
        // high word.
        const auto id = static_cast<WORD>(plain ? item.id : (item.flags & MF_POPUP ? pos : 0));
        SendMessage(m_menu->notify, WM_MENUSELECT, MAKEWPARAM(id, static_cast<WORD>(item.flags & 0xFFFF)),
                    reinterpret_cast<LPARAM>(m_menu->handle));
    }
    bool HasOwnerDrawn() const {
        for (const auto& it : m_menu->items)
            if (it.flags & MF_OWNERDRAW) return true;
        return false;
    }
    MenuImpl* m_menu;
};

class OwnerDrawStyle : public QProxyStyle {
public:
    static OwnerDrawStyle* Instance() {
        static OwnerDrawStyle* style = nullptr;
        if (!style) {
            style = new OwnerDrawStyle;
            // A single style serves every popup. It is parented to the application, so it lives as
            // long as the application does.
            style->setParent(qApp);
        }
        return style;
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (type == CT_MenuItem) {
            // The attached CMenu measures the item each time Qt sizes it. For example, a measured
            // 120 × 20 becomes 137 × 20.
            if (const MenuItem* item = OwnerDrawn(widget)) {
                MEASUREITEMSTRUCT mis;
                mis.itemID = static_cast<UINT>(item->id);
                mis.itemData = item->data;
                Owner(widget)->object->MeasureItem(&mis);
                // Beyond the width its owner measured, an item gets the system's share at its
                // right end, where the arrow to a sub-menu goes, so that neither text nor arrow
                // meets the popup's edge. The menu stretches every item to the widest.
                return QSize(static_cast<int>(mis.itemWidth) + kArrowBand, static_cast<int>(mis.itemHeight));
            }
        }
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuItem) {
            if (const MenuItem* item = OwnerDrawn(widget)) {
                MenuImpl* menu = Owner(widget);
                const QRect r = option->rect;
                painter->save();
                {
                    // The DC wraps this painter and ends with the block, before restore brings the
                    // painter's state back.
                    CPainterDC dc(*painter, widget->width(), widget->height());
                    DRAWITEMSTRUCT dis;
                    dis.itemID = static_cast<UINT>(item->id);
                    dis.hwndItem = menu->handle;
                    dis.hDC = dc.GetSafeHdc();
                    // Qt's inclusive rect becomes an exclusive CRect.
                    dis.rcItem = CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
                    dis.itemData = item->data;
                    if (option->state & State_Selected) dis.itemState |= ODS_SELECTED;
                    if (!(option->state & State_Enabled)) dis.itemState |= ODS_GRAYED;
                    if (item->flags & MF_CHECKED) dis.itemState |= ODS_CHECKED;
                    menu->object->DrawItem(&dis);
                }
                painter->restore();
                // The arrow goes into the band that sizeFromContents reserved; it is at most 9
                // pixels and centred vertically. For example, in a 20-pixel row whose right edge
                // is 136, the arrow goes at x 123, y 5.
                if (item->flags & MF_POPUP) {
                    // The system's part of an owner-drawn popup item: the arrow to its popup.
                    QStyleOption arrow = *option;
                    const int size = std::min(kArrowSize, r.height());
                    arrow.rect =
                        QRect(r.right() - size - kArrowMargin, r.top() + (r.height() - size) / 2, size, size);
                    QProxyStyle::drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
                }
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override {
        // Grayed items can be under the pointer; the menu's own drawing decides how that looks.
        if (hint == SH_Menu_AllowActiveAndDisabled) return 1;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }

private:
    static MenuImpl* Owner(const QWidget* widget) {
        const auto* popup = dynamic_cast<const PopupWidget*>(widget);
        return popup ? popup->Menu() : nullptr;
    }
    // Null for any widget other than a PopupWidget, so menu bars fall back to the base style.
    static const MenuItem* OwnerDrawn(const QWidget* widget) {
        const auto* popup = dynamic_cast<const PopupWidget*>(widget);
        // Without an attached CMenu, no item is treated as owner-drawn.
        if (!popup || !popup->m_styled || !popup->Menu()->object) return nullptr;
        bool ok = false;
        const int pos = popup->m_styled->property("trqkPos").toInt(&ok);
        const auto& items = popup->Menu()->items;
        if (!ok || pos < 0 || pos >= static_cast<int>(items.size())) return nullptr;
        return (items[static_cast<std::size_t>(pos)].flags & MF_OWNERDRAW)
                   ? &items[static_cast<std::size_t>(pos)]
                   : nullptr;
    }
};

// An owner-drawn item's action gets no text, because the owner paints the item.
QString ActionText(const MenuItem& item) {
    return (item.flags & MF_OWNERDRAW) ? QString() : QString::fromStdString(item.text);
}

// Builds the actions of one container (a popup or a menu bar) from the items.
template <class Container>
void Fill(MenuImpl* m, Container* target) {
    // Each call rebuilds all actions from scratch, and clear deletes the menu's old actions, so no
    // QAction pointer outlives a Sync.
    target->clear();
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& item = m->items[i];
        QAction* action = nullptr;
        if (item.flags & MF_POPUP) {
            MenuImpl* sub = Impl(reinterpret_cast<HMENU>(item.id));
            if (!sub) continue;
            // The sub-menu takes the notify window of the menu it is filled into. It is synced
            // first, so its widget exists for addMenu.
            sub->notify = m->notify;
            Sync(sub);
            action = target->addMenu(sub->widget.get());
            action->setText(ActionText(item));
        } else if (item.flags & MF_SEPARATOR) {
            action = target->addSeparator();
        } else {
            action = target->addAction(ActionText(item));
            const UINT id = static_cast<UINT>(item.id);
            // The lambda captures the record pointer and the command id. WM_COMMAND is posted, so
            // the handler runs later from the event loop.
            QObject::connect(action, &QAction::triggered, [m, id] {
                if (m->notify) PostMessage(m->notify, WM_COMMAND, id, 0);
            });
        }
        action->setProperty("trqkPos", static_cast<int>(i));
        // Either MF_GRAYED or MF_DISABLED disables the action.
        action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
        if (item.flags & MF_CHECKED) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
}

void Sync(MenuImpl* m) {
    if (m->popup) {
        // The widget is made once and reused, and each Sync only refills it.
        if (!m->widget) {
            m->widget = std::make_unique<PopupWidget>(m);
            m->widget->setStyle(OwnerDrawStyle::Instance());
        }
        // A menu-bar record has no widget, so only its bars are filled.
        Fill(m, static_cast<QMenu*>(m->widget.get()));
    }
    for (auto& bar : m->bars)
        if (bar) Fill(m, bar.data());
}

// Sub-menus are destroyed first, depth-first. An attached CMenu is detached so it no longer holds
// the handle, and bars are emptied but left in their windows.
void DestroyTree(HMENU h) {
    MenuImpl* m = Impl(h);
    if (!m) return;
    for (auto& it : m->items)
        if (it.flags & MF_POPUP) DestroyTree(reinterpret_cast<HMENU>(it.id));
    if (m->object) m->object->Detach();
    for (auto& bar : m->bars)
        if (bar) bar->clear();
    Menus().erase(h);
}

MenuItem MakeItem(UINT flags, UINT_PTR id, std::string_view text, ULONG_PTR data) {
    MenuItem item;
    // MF_BYPOSITION and MF_END describe the call rather than the item, so they are not stored.
    item.flags = flags & ~(MF_BYPOSITION | MF_END);
    item.id = id;
    if (flags & MF_OWNERDRAW)
        item.data = data;
    else
        item.text = std::string(text);
    return item;
}

// A window (not a main window) keeps its menu bar across its top edge.
class BarKeeper : public QObject {
public:
    // The keeper is a child of the bar, so it is deleted with the bar. Until then it keeps the bar
    // at the window's full width and at the bar's preferred height.
    BarKeeper(QWidget* window, QMenuBar* bar) : QObject(bar), m_bar(bar) { window->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Resize)
            m_bar->setGeometry(0, 0, static_cast<QWidget*>(watched)->width(), m_bar->sizeHint().height());
        return false;
    }

private:
    QMenuBar* m_bar;
};

}  // namespace

CMenu::CMenu() = default;

CMenu::~CMenu() {
    // Detaching first means DestroyTree finds no object to call back into.
    if (m_hMenu) {
        HMENU h = m_hMenu;
        Detach();
        DestroyTree(h);
    }
}

// Null when the handle is unknown or when no CMenu is attached to it.
CMenu* CMenu::FromHandle(HMENU menu) {
    MenuImpl* m = Impl(menu);
    return m ? m->object : nullptr;
}

BOOL CMenu::IsMenu(HMENU menu) {
    return Impl(menu) != nullptr;
}

BOOL CMenu::Attach(HMENU menu) {
    MenuImpl* m = Impl(menu);
    // Fails when the handle has no record or this object already holds one. An object already
    // attached to the record is replaced without being detached.
    if (!m || m_hMenu) return FALSE;
    m_hMenu = menu;
    m->object = this;
    return TRUE;
}

HMENU CMenu::Detach() {
    HMENU h = m_hMenu;
    // The record's object is cleared only if it is this one, so detaching a stale holder cannot
    // unhook a newer one.
    if (MenuImpl* m = Impl(h); m && m->object == this) m->object = nullptr;
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::CreateMenu() {
    return Attach(NewMenu(false));
}
BOOL CMenu::CreatePopupMenu() {
    return Attach(NewMenu(true));
}

BOOL CMenu::DestroyMenu() {
    if (!m_hMenu) return FALSE;
    HMENU h = Detach();
    DestroyTree(h);
    return TRUE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, std::string_view text) {
    MenuImpl* m = Impl(m_hMenu);
    // This overload takes text items only; owner-drawn items go through the item-data overload. A
    // popup must name an existing menu.
    if (!m || (flags & MF_OWNERDRAW)) return FALSE;
    if ((flags & MF_POPUP) && !Impl(reinterpret_cast<HMENU>(idOrPopup))) return FALSE;
    m->items.push_back(MakeItem(flags, idOrPopup, text, 0));
    Sync(m);
    return TRUE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, ULONG_PTR itemData) {
    MenuImpl* m = Impl(m_hMenu);
    if (!m || !(flags & MF_OWNERDRAW)) return FALSE;
    if ((flags & MF_POPUP) && !Impl(reinterpret_cast<HMENU>(idOrPopup))) return FALSE;
    m->items.push_back(MakeItem(flags, idOrPopup, {}, itemData));
    Sync(m);
    return TRUE;
}

namespace {
BOOL Modify(HMENU h, UINT item, UINT flags, UINT_PTR id, std::string_view text, ULONG_PTR data) {
    MenuImpl* m = Impl(h);
    if (!m) return FALSE;
    MenuImpl* owner = nullptr;
    const int pos = FindItem(m, item, flags, &owner);
    if (pos < 0) return FALSE;
    if ((flags & MF_POPUP) && !Impl(reinterpret_cast<HMENU>(id))) return FALSE;
    MenuItem& old = owner->items[static_cast<std::size_t>(pos)];
    MenuItem made = MakeItem(flags, id, text, data);
    // Only the radio mark is kept; everything else, flags included, comes from the new call.
    made.radio = old.radio;
    old = std::move(made);
    Sync(owner);
    return TRUE;
}
}  // namespace

BOOL CMenu::ModifyMenu(UINT item, UINT flags, UINT_PTR idOrPopup, std::string_view text) {
    if (flags & MF_OWNERDRAW) return FALSE;
    return Modify(m_hMenu, item, flags, idOrPopup, text, 0);
}

BOOL CMenu::ModifyMenu(UINT item, UINT flags, UINT_PTR idOrPopup, ULONG_PTR itemData) {
    if (!(flags & MF_OWNERDRAW)) return FALSE;
    return Modify(m_hMenu, item, flags, idOrPopup, {}, itemData);
}

BOOL CMenu::RemoveMenu(UINT item, UINT flags) {
    MenuImpl* m = Impl(m_hMenu);
    if (!m) return FALSE;
    MenuImpl* owner = nullptr;
    const int pos = FindItem(m, item, flags, &owner);
    if (pos < 0) return FALSE;
    // The removed item's sub-menu, if it has one, is only unlinked, not destroyed.
    owner->items.erase(owner->items.begin() + pos);
    Sync(owner);
    return TRUE;
}

UINT CMenu::GetMenuItemCount() const {
    MenuImpl* m = Impl(m_hMenu);
    // An unknown handle gives kNoItem, so 0 means an existing menu with no items.
    return m ? static_cast<UINT>(m->items.size()) : kNoItem;
}

UINT CMenu::GetMenuItemID(int position) const {
    MenuImpl* m = Impl(m_hMenu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return kNoItem;
    const MenuItem& item = m->items[static_cast<std::size_t>(position)];
    // A popup item has no command id and gives kNoItem, as does an out-of-range position.
    return (item.flags & MF_POPUP) ? kNoItem : static_cast<UINT>(item.id);
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const {
    MenuImpl* m = Impl(m_hMenu);
    if (!m) return kNoItem;
    MenuImpl* owner = nullptr;
    const int pos = FindItem(m, item, flags, &owner);
    // Returns all the stored flags, including MF_POPUP and MF_OWNERDRAW.
    return pos < 0 ? kNoItem : owner->items[static_cast<std::size_t>(pos)].flags;
}

int CMenu::GetMenuString(UINT item, std::string& text, UINT flags) const {
    text.clear();
    MenuImpl* m = Impl(m_hMenu);
    if (!m) return 0;
    MenuImpl* owner = nullptr;
    const int pos = FindItem(m, item, flags, &owner);
    if (pos < 0) return 0;
    const MenuItem& it = owner->items[static_cast<std::size_t>(pos)];
    // Owner-drawn items and separators keep no text and report a length of 0.
    if (it.flags & (MF_OWNERDRAW | MF_SEPARATOR)) return 0;
    text = it.text;
    return static_cast<int>(text.size());
}

HMENU CMenu::GetSubMenuHandle(int position) const {
    MenuImpl* m = Impl(m_hMenu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return nullptr;
    const MenuItem& item = m->items[static_cast<std::size_t>(position)];
    return (item.flags & MF_POPUP) ? reinterpret_cast<HMENU>(item.id) : nullptr;
}

// A popup with no attached CMenu gives null even though the handle exists.
CMenu* CMenu::GetSubMenu(int position) const {
    return FromHandle(GetSubMenuHandle(position));
}

ULONG_PTR CMenu::GetItemData(UINT item, UINT flags) const {
    MenuImpl* m = Impl(m_hMenu);
    if (!m) return 0;
    MenuImpl* owner = nullptr;
    const int pos = FindItem(m, item, flags, &owner);
    // A missing item also gives 0, which cannot be told apart from stored data 0.
    return pos < 0 ? 0 : owner->items[static_cast<std::size_t>(pos)].data;
}

namespace {
UINT SetStateBit(HMENU h, UINT item, UINT flags, UINT bit, bool on) {
    MenuImpl* m = Impl(h);
    if (!m) return kNoItem;
    MenuImpl* owner = nullptr;
    const int pos = FindItem(m, item, flags, &owner);
    if (pos < 0) return kNoItem;
    MenuItem& it = owner->items[static_cast<std::size_t>(pos)];
    const UINT before = it.flags & bit;
    it.flags = on ? (it.flags | bit) : (it.flags & ~bit);
    Sync(owner);
    return before;
}
}  // namespace

UINT CMenu::CheckMenuItem(UINT item, UINT flags) {
    // Only MF_BYPOSITION is passed on as the lookup flag, and MF_CHECKED decides whether the mark
    // is set or cleared. The return is the previous MF_CHECKED bit, or kNoItem.
    return SetStateBit(m_hMenu, item, flags & MF_BYPOSITION, MF_CHECKED, flags & MF_CHECKED);
}

UINT CMenu::EnableMenuItem(UINT item, UINT flags) {
    // Both disabling bits are cleared first and then the requested ones are set, so flags with
    // neither bit re-enable the item. For example, MF_GRAYED on an item marked MF_DISABLED leaves
    // only MF_GRAYED. The earlier bits are returned.
    const UINT before = SetStateBit(m_hMenu, item, flags & MF_BYPOSITION, MF_GRAYED | MF_DISABLED, false);
    if (before == kNoItem) return before;
    if (flags & (MF_GRAYED | MF_DISABLED))
        SetStateBit(m_hMenu, item, flags & MF_BYPOSITION, flags & (MF_GRAYED | MF_DISABLED), true);
    return before;
}

BOOL CMenu::CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags) {
    MenuImpl* m = Impl(m_hMenu);
    if (!m) return FALSE;
    bool found = false;
    // Each id from first to last inclusive is looked up separately, and missing ones are skipped.
    // Only the matching item gets the radio mark; the others are unchecked but keep any mark they
    // have. The owning menu is synced once for each item.
    for (UINT i = first; i <= last; ++i) {
        MenuImpl* owner = nullptr;
        const int pos = FindItem(m, i, flags & MF_BYPOSITION, &owner);
        if (pos < 0) continue;
        MenuItem& it = owner->items[static_cast<std::size_t>(pos)];
        if (i == item) {
            it.flags |= MF_CHECKED;
            it.radio = true;
            found = true;
        } else {
            it.flags &= ~MF_CHECKED;
        }
        Sync(owner);
    }
    return found;
}

BOOL CMenu::IsRadioItem(UINT item, UINT flags) const {
    MenuImpl* m = Impl(m_hMenu);
    if (!m) return FALSE;
    MenuImpl* owner = nullptr;
    const int pos = FindItem(m, item, flags, &owner);
    return pos >= 0 && owner->items[static_cast<std::size_t>(pos)].radio;
}

void CMenu::MeasureItem(MEASUREITEMSTRUCT*) {}
void CMenu::DrawItem(DRAWITEMSTRUCT*) {}

BOOL SetMenu(QWidget* window, HMENU menu, HWND notify) {
    if (!window) return FALSE;
    // For a main window, a null menu only clears the bar through setMenuBar. In every other case,
    // the window's direct child bars are removed first.
    if (auto* main = dynamic_cast<QMainWindow*>(window)) {
        if (!menu) {
            main->setMenuBar(nullptr);
            return TRUE;
        }
    }
    for (QMenuBar* old : window->findChildren<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    if (!menu) return TRUE;
    MenuImpl* m = Impl(menu);
    // A popup menu cannot become a bar. By the time it is refused, the old bars have already been
    // removed.
    if (!m || m->popup) return FALSE;
    auto* bar = new QMenuBar(window);
    bar->setObjectName("trqkMenuBar");
    // The window to notify is set on the bar's menu, and Fill passes it on to every sub-menu.
    m->notify = notify;
    m->bars.push_back(bar);
    Sync(m);
    if (auto* main = dynamic_cast<QMainWindow*>(window)) {
        main->setMenuBar(bar);
    } else {
        new BarKeeper(window, bar);
        // A plain widget has no menu-bar slot, so the bar is placed across the top by hand.
        // GetMenuBarHeight reports its height.
        bar->setGeometry(0, 0, window->width(), bar->sizeHint().height());
        bar->show();
    }
    return TRUE;
}

BOOL SetMenu(CWnd* window, HMENU menu, HWND notify) {
    return window && window->GetWidget() ? SetMenu(window->GetWidget(), menu, notify) : FALSE;
}

int GetMenuBarHeight(CWnd* window) {
    if (!window || !window->GetWidget()) return 0;
    // The bar is found by the object name SetMenu gives it, among direct children only; a window
    // without one gives 0.
    auto* bar = window->GetWidget()->findChild<QMenuBar*>("trqkMenuBar", Qt::FindDirectChildrenOnly);
    return bar ? bar->sizeHint().height() : 0;
}

LOGFONT GetMenuFont() {
    const QFont font = QApplication::font("QMenu");
    const QFontInfo info(font);
    LOGFONT lf;
    // The height is negative because a negative LOGFONT height means the character height in
    // pixels.
    lf.lfHeight = -info.pixelSize();
    lf.lfWeight = info.bold() ? FW_BOLD : FW_NORMAL;
    lf.SetFaceName(info.family().toStdString());
    return lf;
}

namespace plat {

BOOL RenderMenuPopup(HMENU menu, int hotPosition, CBitmap* picture) {
    MenuImpl* m = Impl(menu);
    if (!m || !m->popup || !picture) return FALSE;
    // The popup is synced, laid out and grabbed without being shown.
    Sync(m);
    PopupWidget* w = m->widget.get();
    w->ensurePolished();
    w->adjustSize();
    const auto list = w->actions();
    // An out-of-range hotPosition, such as -1, leaves no item active.
    w->setActiveAction(hotPosition >= 0 && hotPosition < list.size() ? list[hotPosition] : nullptr);
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    picture->CreateBitmap(image.width(), image.height());
    // CreateBitmap sets the size, and the grabbed image then replaces the bitmap's pixels.
    picture->Image() = image;
    return TRUE;
}

BOOL OpenMenuBarPopup(HMENU bar, int position) {
    MenuImpl* m = Impl(bar);
    // Only the first bar that shows this menu is used.
    if (!m || m->bars.empty() || !m->bars.front()) return FALSE;
    QMenuBar* qbar = m->bars.front().data();
    const auto list = qbar->actions();
    if (position < 0 || position >= list.size()) return FALSE;
    qbar->setActiveAction(list[position]);
    return TRUE;
}

BOOL IsMenuPopupVisible(HMENU popup) {
    // Only popups ever get a widget, so a bar menu gives FALSE here.
    MenuImpl* m = Impl(popup);
    return m && m->widget && m->widget->isVisible();
}

BOOL HiliteMenuPopupItem(HMENU popup, int position) {
    MenuImpl* m = Impl(popup);
    if (!m || !m->widget) return FALSE;
    const auto list = m->widget->actions();
    if (position < 0 || position >= list.size()) return FALSE;
    m->widget->setActiveAction(list[position]);
    return TRUE;
}

BOOL TypeIntoMenu(HMENU popup, char character) {
    MenuImpl* m = Impl(popup);
    if (!m || !m->widget) return FALSE;
    const QString text(QChar::fromLatin1(character));
    // The event goes through the same keyPressEvent as a real key, so menus with owner-drawn items
    // ask WM_MENUCHAR. The character is read as Latin-1.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(m->widget.get(), &press);
    return TRUE;
}

}  // namespace plat
