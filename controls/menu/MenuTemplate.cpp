/*
 * Keeps menu templates in one function-local map keyed by resource ID. Registering an ID again
 * replaces its template, and a pointer from FindMenuTemplate points into the map, so it then sees
 * the new items.
 */
#include "controls/menu/MenuTemplate.h"

#include <map>

namespace {
std::map<UINT, MenuTemplate>& Templates() {
    static std::map<UINT, MenuTemplate> templates;
    return templates;
}
}  // namespace

void RegisterMenuTemplate(UINT resourceId, MenuTemplate menu) {
    Templates()[resourceId] = std::move(menu);
}

const MenuTemplate* FindMenuTemplate(UINT resourceId) {
    auto it = Templates().find(resourceId);
    return it == Templates().end() ? nullptr : &it->second;
}
