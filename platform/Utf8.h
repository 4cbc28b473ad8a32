// UTF-8 to code points and back. Texts are UTF-8 in the program; devices and other programs hand
// over Latin-1, UTF-16 or UTF-32, which pass through code points.
#pragma once

#include <string>
#include <string_view>

namespace plat {

constexpr char32_t kReplacementChar = 0xFFFD;

// An invalid, overlong or surrogate sequence gives U+FFFD for its first byte and decoding goes on
// with the next byte.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);
void AppendUtf8(std::string& out, char32_t c);

}  // namespace plat
