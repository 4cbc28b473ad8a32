/*
 * Looks texts up by number in the generated table by binary search; the two wrappers turn a miss
 * into false or an empty string.
 */
#include "platform/StringTable.h"

#include <algorithm>

namespace plat {

std::optional<std::string> LoadStringOpt(UINT id) {
    const auto* begin = detail::kStringEntries;
    const auto* end = begin + detail::kStringEntryCount;
    // Needs kStringEntries sorted by ascending id; the first entry not below id is then checked
    // for an exact match.
    const auto* it = std::lower_bound(begin, end, static_cast<int>(id),
                                      [](const detail::StringEntry& e, int key) { return e.id < key; });
    if (it == end || it->id != static_cast<int>(id)) return std::nullopt;
    return std::string(it->text);
}

bool LoadString(UINT id, std::string& out) {
    auto text = LoadStringOpt(id);
    if (!text) return false;
    out = std::move(*text);
    return true;
}

std::string LoadStringOrEmpty(UINT id) { return LoadStringOpt(id).value_or(std::string()); }

}  // namespace plat
