/*
 * Converts between UTF-8 and code points: SequenceLength sizes each sequence from its lead byte,
 * DecodeUtf8 checks continuation bytes, overlong forms and range, and EncodeUtf8 calls AppendUtf8,
 * which writes one to four bytes, for each code point.
 */
#include "platform/Utf8.h"

#include <cstdint>

namespace plat {

namespace {

// Length of the sequence that starts with lead, 0 for a byte that cannot start one.
int SequenceLength(std::uint8_t lead) {
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 are excluded because they only form overlong two-byte sequences; 0xF5 and
    // above would exceed U+10FFFF; continuation bytes 0x80–0xBF give 0.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        const int n = SequenceLength(lead);
        // A sequence cut off at the end is replaced one byte at a time.
        if (n == 0 || i + n > text.size()) {
            out += kReplacementChar;
            ++i;
            continue;
        }
        // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four.
        char32_t c = n == 1 ? lead : lead & (0x7F >> n);
        bool ok = true;
        for (int k = 1; k < n && ok; ++k) {
            const auto b = static_cast<std::uint8_t>(text[i + k]);
            ok = (b & 0xC0) == 0x80;
            c = (c << 6) | (b & 0x3F);
        }
        const bool overlong = (n == 3 && c < 0x800) || (n == 4 && c < 0x10000);
        // Only one byte is consumed on failure, so a bad continuation byte is decoded afresh next.
        // E0 80 80 gives 0 < 0x800: overlong.
        if (!ok || overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += kReplacementChar;
            ++i;
            continue;
        }
        out += c;
        i += n;
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t c) {
    // Out-of-range and surrogate values are written as U+FFFD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacementChar;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+00E9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) AppendUtf8(out, c);
    return out;
}

}  // namespace plat
