// The program's texts by number, built from res/strings.tsv. A number without an entry is not the
// same as an entry with an empty text: callers keep their old text when a load fails.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/WinTypes.h"

namespace plat {

namespace detail {
struct StringEntry {
    int id;
    const char* text;
};
extern const StringEntry kStringEntries[];
extern const std::size_t kStringEntryCount;
}  // namespace detail

// True and the text (UTF-8) when the table has an entry for id; false leaves out unchanged.
bool LoadString(UINT id, std::string& out);
std::optional<std::string> LoadStringOpt(UINT id);
// The text, or "" when there is none.
std::string LoadStringOrEmpty(UINT id);

}  // namespace plat
