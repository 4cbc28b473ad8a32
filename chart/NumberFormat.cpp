#include "chart/NumberFormat.h"

#include <cctype>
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

std::string FormatNumber(std::string_view format, double value) {
    const std::string f(IsValidNumberFormat(format) ? format : kDefaultNumberFormat);
    const int n = std::snprintf(nullptr, 0, f.c_str(), value);
    if (n <= 0) return {};
    std::vector<char> buf(static_cast<std::size_t>(n) + 1);
    std::snprintf(buf.data(), buf.size(), f.c_str(), value);
    return std::string(buf.data(), static_cast<std::size_t>(n));
}

}  // namespace chart
