/*
 * Conversions between Latin-1 byte strings and UTF-32 text, plus whitespace trimming.
 */
#include "sensorlink/WireBytes.h"

namespace wire {

std::u32string FromLatin1(std::string_view bytes) {
    std::u32string chars;
    // Each byte becomes the code point of the same value.
    for (std::size_t i = 0; i < bytes.size(); ++i) chars += static_cast<char32_t>(At(bytes, i));
    return chars;
}

std::string ToLatin1(std::u32string_view text) {
    std::string out;
    // Code points above 0xFF have no single byte.
    for (char32_t c : text) out += c <= 0xFF ? static_cast<char>(c) : '?';
    return out;
}

std::u32string Trim(std::u32string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsSpace(text[first])) ++first;
    while (last > first && IsSpace(text[last - 1])) --last;
    // An all-space text gives an empty string.
    return std::u32string(text.substr(first, last - first));
}

}  // namespace wire
