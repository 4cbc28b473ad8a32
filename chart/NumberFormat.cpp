#include "chart/NumberFormat.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

namespace chart {
namespace {

bool Digits(std::string_view s, std::size_t& i, std::size_t maxDigits) {
    std::size_t n = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        ++i;
        if (++n > maxDigits) return false;
    }
    return true;
}

// The one conversion of a valid format: its '%' and its letter.
struct Conversion {
    std::size_t percent = 0;
    std::size_t letter = 0;
};

Conversion FindConversion(std::string_view format) {
    Conversion c;
    while (format[c.percent] != '%' || format[c.percent + 1] == '%')
        c.percent += format[c.percent] == '%' ? 2 : 1;
    c.letter = c.percent + 1;
    while (std::string_view("eEfFgG").find(format[c.letter]) == std::string_view::npos) ++c.letter;
    return c;
}

// Text of a format outside its conversion, "%%" written as "%".
std::string PlainText(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
    }
    return out;
}

}  // namespace

bool IsValidNumberFormat(std::string_view f) {
    int conversions = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') continue;
        ++i;
        if (i < f.size() && f[i] == '%') continue;
        while (i < f.size() && std::string_view("-+ #0").find(f[i]) != std::string_view::npos) ++i;
        if (!Digits(f, i, 3)) return false;
        if (i < f.size() && f[i] == '.') {
            ++i;
            if (!Digits(f, i, 2)) return false;
        }
        if (i < f.size() && f[i] == 'l') ++i;
        if (i >= f.size() || std::string_view("eEfFgG").find(f[i]) == std::string_view::npos) return false;
        ++conversions;
    }
    return conversions == 1;
}

std::string FormatForStep(std::string_view format, double step) {
    if (!IsValidNumberFormat(format) || !(step > 0) || !std::isfinite(step)) return std::string(format);
    const Conversion c = FindConversion(format);
    if (format[c.letter] != 'f' && format[c.letter] != 'F') return std::string(format);
    std::size_t dot = c.percent + 1;
    while (dot < c.letter && format[dot] != '.') ++dot;
    std::size_t digitsEnd = dot;
    int precision = 6;  // printf's own for "%f"
    if (dot < c.letter) {
        digitsEnd = dot + 1;
        precision = 0;
        while (std::isdigit(static_cast<unsigned char>(format[digitsEnd])))
            precision = precision * 10 + (format[digitsEnd++] - '0');
    }
    constexpr int kMostDecimals = 9;
    // The step's own decimals (0.25 has two) ...
    int exact = 0;
    for (double scaled = step; exact < kMostDecimals; ++exact, scaled *= 10.0)
        if (std::fabs(scaled - std::round(scaled)) <= 1e-6 * std::max(1.0, scaled)) break;
    // ... but a step of no round size (a zoomed or panned axis: 0.137127) would ask for many: labels
    // differ already with as many decimals as make one unit of the last digit no more than the step.
    const int apart = std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 0, kMostDecimals);
    const int needed = std::min(exact, apart + 1);
    if (needed <= precision) return std::string(format);
    return std::string(format.substr(0, dot)) + "." + std::to_string(needed) +
           std::string(format.substr(digitsEnd));
}

std::string WithDecimalSign(std::string text, char decimalSign) {
    if (decimalSign != '.') std::replace(text.begin(), text.end(), '.', decimalSign);
    return text;
}

std::string FormatNumber(std::string_view format, double value, char decimalSign) {
    const std::string_view f = IsValidNumberFormat(format) ? format : kDefaultNumberFormat;
    const Conversion c = FindConversion(f);
    const std::string conversion(f.substr(c.percent, c.letter + 1 - c.percent));
    // Most numbers fit a small buffer; a longer one is written again at its length.
    char small[64];
    const int n = std::snprintf(small, sizeof small, conversion.c_str(), value);
    if (n <= 0) return {};
    std::string number(static_cast<std::size_t>(n), '\0');
    if (static_cast<std::size_t>(n) < sizeof small)
        std::copy_n(small, n, number.begin());
    else
        std::snprintf(number.data(), number.size() + 1, conversion.c_str(), value);
    return PlainText(f.substr(0, c.percent)) + WithDecimalSign(std::move(number), decimalSign) +
           PlainText(f.substr(c.letter + 1));
}

}  // namespace chart
