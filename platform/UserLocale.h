// The separators of the user's locale that the output settings start from.
#pragma once

#include <optional>

namespace plat {

// The decimal separator of the user's locale; nothing for the plain "C"/POSIX locale, which is no
// choice of the user's.
std::optional<char> UserLocaleDecimalSeparator();
// Linux locales have no list separator; nothing, so the language's choice stays.
std::optional<char> UserLocaleListSeparator();

}  // namespace plat
