// A menu template: the items of a menu in the order of a menu resource, each with its option word
// (MF_POPUP opens a popup whose items follow; MF_END closes the current popup after this item), its
// command ID (0 for a separator and a popup) and its text.
#pragma once

#include <string>
#include <vector>

#include "platform/WinTypes.h"

struct MenuTemplateItem {
    WORD option = 0;
    WORD id = 0;
    std::string text;
};

using MenuTemplate = std::vector<MenuTemplateItem>;

// The program's menus by resource ID.
void RegisterMenuTemplate(UINT resourceId, MenuTemplate menu);
const MenuTemplate* FindMenuTemplate(UINT resourceId);
