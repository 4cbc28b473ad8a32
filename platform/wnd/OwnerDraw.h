// Records of owner-drawn items: a window or a menu asks its owner for an item's size and lets it
// paint the item into a drawing context.
#pragma once

#include "platform/WinTypes.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Rect.h"

struct HMENU__;
using HMENU = HMENU__*;
using ULONG_PTR = std::uintptr_t;

// Item states of a paint request.
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;
constexpr UINT ODS_FOCUS = 0x0010;

constexpr UINT ODT_MENU = 1;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODA_DRAWENTIRE = 0x0001;

struct MEASUREITEMSTRUCT {
    UINT CtlType = ODT_MENU;
    UINT itemID = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    ULONG_PTR itemData = 0;
};

struct DRAWITEMSTRUCT {
    UINT CtlType = ODT_MENU;
    UINT itemID = 0;
    UINT itemAction = ODA_DRAWENTIRE;
    UINT itemState = 0;
    HMENU hwndItem = nullptr;  // the menu of a menu item
    HDC hDC = nullptr;
    CRect rcItem;
    ULONG_PTR itemData = 0;
};
