#pragma once
// Small helpers of the protocol code for byte strings and the texts carried in blocks.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace wire {

inline std::uint8_t At(std::string_view s, std::size_t i) {
    return static_cast<std::uint8_t>(s[i]);
}

inline void Put(std::string& s, std::size_t i, std::uint8_t value) {
    s[i] = static_cast<char>(value);
}

inline std::span<const std::uint8_t> AsBytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

inline bool IsSpace(char32_t c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Block texts are single bytes, one character each, in Latin-1 (the program that configured a
// sensor may have written a degree sign or a micro sign); the program's own texts are UTF-8.
std::u32string FromLatin1(std::string_view bytes);
// One byte per character; a character outside Latin-1 becomes '?'.
std::string ToLatin1(std::u32string_view text);
std::u32string Trim(std::u32string_view text);

}  // namespace wire
