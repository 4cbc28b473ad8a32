// Menus: a menu bar and popup menus addressed by handles, with items found by position or command,
// string items and owner-drawn items that the object attached to their menu measures and paints.
// Underneath, a popup is a Qt menu and a menu bar a Qt menu bar, so keyboard navigation and
// mnemonics work as in any desktop program; owner-drawn items are sized and painted through the
// drawing context by the attached object's MeasureItem and DrawItem.
//
// Messages to the window a menu bar is installed for (its notify target):
//   WM_COMMAND      (command ID, 0) posted when an item is chosen;
//   WM_INITMENUPOPUP (popup handle, position) sent before a popup opens;
//   WM_MENUCHAR     (MAKEWPARAM(character, MF_POPUP), popup handle) sent for a typed character in a
//                   popup with owner-drawn items; MAKELRESULT(position, MNC_EXECUTE) runs that item;
//   WM_MENUSELECT   (MAKEWPARAM(command ID or popup position, flags), popup handle) sent when the
//                   pointer or the keyboard moves onto an item; (MAKEWPARAM(0, 0xFFFF), 0) once the
//                   menu has closed.
#pragma once

#include <string>
#include <string_view>

#include "platform/WinTypes.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Font.h"
#include "platform/wnd/OwnerDraw.h"

class CWnd;
class QWidget;

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_END = 0x0080;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_MENUCHAR = 0x0120;
constexpr WORD MNC_IGNORE = 0;
constexpr WORD MNC_CLOSE = 1;
constexpr WORD MNC_EXECUTE = 2;

constexpr int SM_CYMENU = 15;

inline WPARAM MAKEWPARAM(WORD low, WORD high) {
    return static_cast<WPARAM>(low) | (static_cast<WPARAM>(high) << 16);
}
inline LRESULT MAKELRESULT(WORD low, WORD high) {
    return static_cast<LRESULT>(static_cast<std::uint32_t>(low) | (static_cast<std::uint32_t>(high) << 16));
}

class CMenu {
public:
    CMenu();
    // Destroys the menu still attached.
    virtual ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU GetSafeHmenu() const { return m_hMenu; }
    // The object attached to a handle, or nullptr.
    static CMenu* FromHandle(HMENU menu);
    static BOOL IsMenu(HMENU menu);
    BOOL Attach(HMENU menu);
    HMENU Detach();

    BOOL CreateMenu();       // a menu bar
    BOOL CreatePopupMenu();  // a popup
    // Destroys the menu and every popup below it.
    virtual BOOL DestroyMenu();

    // idOrPopup is the command ID, or the popup's handle with MF_POPUP. An MF_OWNERDRAW item carries
    // itemData instead of a text.
    BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup, std::string_view text);
    BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup, ULONG_PTR itemData);
    BOOL ModifyMenu(UINT item, UINT flags, UINT_PTR idOrPopup, std::string_view text);
    BOOL ModifyMenu(UINT item, UINT flags, UINT_PTR idOrPopup, ULONG_PTR itemData);
    BOOL RemoveMenu(UINT item, UINT flags);

    UINT GetMenuItemCount() const;
    // The command ID at a position; 0xFFFFFFFF for a popup or a bad position.
    UINT GetMenuItemID(int position) const;
    // The item's flags (MF_POPUP, MF_SEPARATOR, MF_OWNERDRAW, MF_CHECKED, MF_GRAYED ...), or
    // 0xFFFFFFFF when there is no such item.
    UINT GetMenuState(UINT item, UINT flags) const;
    // The string of a string item ("" for an owner-drawn item); its length, 0 when there is none.
    int GetMenuString(UINT item, std::string& text, UINT flags) const;
    HMENU GetSubMenuHandle(int position) const;
    // The object attached to the popup at a position, or nullptr.
    CMenu* GetSubMenu(int position) const;
    ULONG_PTR GetItemData(UINT item, UINT flags) const;

    UINT CheckMenuItem(UINT item, UINT flags);
    UINT EnableMenuItem(UINT item, UINT flags);
    // Checks item and unchecks first..last; the checked item shows the radio mark.
    BOOL CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags);
    // Whether the item shows the radio mark when checked.
    BOOL IsRadioItem(UINT item, UINT flags) const;

    // Owner-drawn items of this menu are sized and painted here.
    virtual void MeasureItem(MEASUREITEMSTRUCT* mis);
    virtual void DrawItem(DRAWITEMSTRUCT* dis);

protected:
    HMENU m_hMenu = nullptr;
};

// Installs a menu bar as a window's menu; notify receives the menu messages. A main window shows it
// as its own menu bar, any other window at its top edge. nullptr removes the menu bar.
BOOL SetMenu(QWidget* window, HMENU menu, HWND notify);
BOOL SetMenu(CWnd* window, HMENU menu, HWND notify);
// Height of the menu bar shown in a window that is not a main window (0 without one).
int GetMenuBarHeight(CWnd* window);

// The font of menu items (the desktop's font).
LOGFONT GetMenuFont();
// SM_CYMENU: height of a menu bar line for the menu font.
int GetSystemMetrics(int index);

namespace plat {
// The popup drawn as a picture, with the item at hotPosition under the pointer (-1: none). For
// tests and screenshots; false for a handle that is not a popup.
BOOL RenderMenuPopup(HMENU menu, int hotPosition, CBitmap* picture);
// Opens a popup of an installed menu bar (at its title) as the user would, and returns at once.
BOOL OpenMenuBarPopup(HMENU bar, int position);
BOOL IsMenuPopupVisible(HMENU popup);
// Puts the item at a position of an open popup under the pointer, as the mouse would.
BOOL HiliteMenuPopupItem(HMENU popup, int position);
// Types a character into an open popup, as the keyboard would.
BOOL TypeIntoMenu(HMENU popup, char character);
}  // namespace plat
