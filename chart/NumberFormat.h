// Number formats of axis labels. They come from callers and stored charts, so a format is used only
// when it holds exactly one floating-point conversion (flags, width and precision allowed) besides
// plain text and "%%"; any other format is replaced by "%5.3f" rather than handed to printf.
#pragma once

#include <string>
#include <string_view>

namespace chart {

constexpr std::string_view kDefaultNumberFormat = "%5.3f";

bool IsValidNumberFormat(std::string_view format);
// The value in the format; the number's decimal point is written as `decimalSign` (the text around
// the number keeps its own points).
std::string FormatNumber(std::string_view format, double value, char decimalSign = '.');
// A fixed-point format ("%5.0f") with the decimals labels a step apart need to differ ("%5.1f" for a
// step of 0.5): the step's own decimals when it has few, else one more than it takes to tell
// neighbours apart; any other format, or one with decimals enough, as it is.
std::string FormatForStep(std::string_view format, double step);
// The text with every point turned into the decimal sign (for numbers made with '.').
std::string WithDecimalSign(std::string text, char decimalSign);

}  // namespace chart
