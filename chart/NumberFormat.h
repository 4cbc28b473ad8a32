// Number formats of axis labels. They come from callers and stored charts, so a format is used only
// when it holds exactly one floating-point conversion (flags, width and precision allowed) besides
// plain text and "%%"; any other format is replaced by "%5.3f" rather than handed to printf.
#pragma once

#include <string>
#include <string_view>

namespace chart {

constexpr std::string_view kDefaultNumberFormat = "%5.3f";

bool IsValidNumberFormat(std::string_view format);
std::string FormatNumber(std::string_view format, double value);
// A fixed-point format ("%5.0f") with as many decimals as labels a step apart need to differ ("%5.1f"
// for a step of 0.5); any other format, or one with decimals enough, as it is.
std::string FormatForStep(std::string_view format, double step);

}  // namespace chart
