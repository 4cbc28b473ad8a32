#include "chart/NumberFormat.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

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
    // The one conversion (a valid format has exactly one): its '%', precision and letter.
    std::size_t percent = 0;
    while (format[percent] != '%' || format[percent + 1] == '%') percent += format[percent] == '%' ? 2 : 1;
    std::size_t letter = percent + 1;
    while (std::string_view("eEfFgG").find(format[letter]) == std::string_view::npos) ++letter;
    if (format[letter] != 'f' && format[letter] != 'F') return std::string(format);
    std::size_t dot = percent + 1;
    while (dot < letter && format[dot] != '.') ++dot;
    std::size_t digitsEnd = dot;
    int precision = 6;  // printf's own for "%f"
    if (dot < letter) {
        digitsEnd = dot + 1;
        precision = 0;
        while (std::isdigit(static_cast<unsigned char>(format[digitsEnd])))
            precision = precision * 10 + (format[digitsEnd++] - '0');
    }
    constexpr int kMostDecimals = 9;
    int needed = 0;
    for (double scaled = step; needed < kMostDecimals; ++needed, scaled *= 10.0)
        if (std::fabs(scaled - std::round(scaled)) <= 1e-6 * std::max(1.0, scaled)) break;
    if (needed <= precision) return std::string(format);
    return std::string(format.substr(0, dot)) + "." + std::to_string(needed) +
           std::string(format.substr(digitsEnd));
}

std::string FormatNumber(std::string_view format, double value) {
    const std::string f(IsValidNumberFormat(format) ? format : kDefaultNumberFormat);
    const int n = std::snprintf(nullptr, 0, f.c_str(), value);
    if (n <= 0) return {};
    std::vector<char> buf(static_cast<std::size_t>(n) + 1);
    std::snprintf(buf.data(), buf.size(), f.c_str(), value);
    return std::string(buf.data(), static_cast<std::size_t>(n));
}

}  // namespace chart
