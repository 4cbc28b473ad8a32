// The registered messages of the editable report list and its cell editors. The first three reach
// the list's parent with wParam = row and lParam = column.
#pragma once

#include "platform/WinTypes.h"

extern const UINT WM_EDITLIST_COMBO_SELECTION;
extern const UINT WM_EDITLIST_EDIT_END;
extern const UINT WM_EDITLIST_CHECKBOX_CLICKED;
extern const UINT WM_XEDIT_KILL_FOCUS;
extern const UINT WM_XEDIT_VK_ESCAPE;
extern const UINT WM_XCOMBOLIST_COMPLETE;
extern const UINT WM_XCOMBOLIST_VK_RETURN;
extern const UINT WM_XCOMBOLIST_VK_ESCAPE;
extern const UINT WM_XCOMBOLIST_KEYDOWN;
extern const UINT WM_XCOMBOLIST_LBUTTONUP;
