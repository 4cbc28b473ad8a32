/*
 * Formats and reads numbers without the process locale. StrPrintf sizes its buffer with a first
 * vsnprintf pass. FixedText and ReadDecimal use to_chars and from_chars, which always work with
 * '.'. DecimalsText builds on FixedText, drops the sign of a negative zero and puts in the UI
 * language's decimal sign.
 */
#include "common/TextFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>

std::string StrPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring call uses up args, so the second call needs its own copy.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    // A negative length from a format error and an empty text both give an empty string.
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length));
        // size + 1 lets vsnprintf write its closing NUL into the string's own terminator slot,
        // while the text fills exactly length characters.
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    }
    va_end(again);
    return text;
}

std::string FixedText(double value, int decimals) {
    // 9.99e15 with three decimals needs 21 characters; 400 covers every finite double.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, std::clamp(decimals, 0, 20));
    if (result.ec != std::errc{}) return {};
    return std::string(buffer.data(), result.ptr);
}

double ReadDecimal(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t\n\r\f\v");
    if (start == std::string_view::npos) return 0.0;
    text.remove_prefix(start);
    // from_chars takes a leading '-' but neither a '+' nor blanks, so both are removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::invalid_argument) return 0.0;
    if (result.ec == std::errc::result_out_of_range) {
        // Too small to hold is zero, too large is infinite.
        const std::string_view number(text.data(), static_cast<std::size_t>(result.ptr - text.data()));
        const std::size_t e = number.find_first_of("eE");
        if (e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-') return 0.0;
        return number.front() == '-' ? -HUGE_VAL : HUGE_VAL;
    }
    return value;
}

std::string DecimalsText(double value, int decimals, int languageOffset) {
    // Example: decimals -1 and decimals 9 both become 8.
    if (decimals < 0 || decimals > 7) decimals = 8;
    std::string text = FixedText(value, decimals);
    // "-0.00": every digit is zero, so the value shows as zero.
    if (!text.empty() && text[0] == '-' && text.find_first_of("123456789") == std::string::npos)
        text.erase(0, 1);
    // German, French and Spanish write a decimal comma; English and unknown offsets keep the point.
    if (languageOffset == 0 || languageOffset == 2000 || languageOffset == 3000)
        for (char& c : text)
            if (c == '.') c = ',';
    return text;
}
