// Control notifications that carry a record: WM_NOTIFY with lParam pointing to the record, which
// starts with the header naming the control and the notification code.
#pragma once

#include "platform/WinTypes.h"

constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;

struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};

// A list's item and column in a click or column-click notification.
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = -1;
};

constexpr UINT NM_CLICK = static_cast<UINT>(-2);
constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
constexpr UINT LVN_COLUMNCLICK = static_cast<UINT>(-108);
// A list's selection moved to another row (iItem; -1 when no row is selected any more), by the
// mouse, the keys or the program.
constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101);
// A list's header: the user has begun to drag a column's right edge (iSubItem is the column).
constexpr UINT HDN_BEGINTRACK = static_cast<UINT>(-306);

// Scroll codes of WM_VSCROLL and WM_HSCROLL (low word of wParam; the high word carries the position).
constexpr UINT SB_LINEUP = 0;
constexpr UINT SB_LINEDOWN = 1;
constexpr UINT SB_PAGEUP = 2;
constexpr UINT SB_PAGEDOWN = 3;
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_ENDSCROLL = 8;
