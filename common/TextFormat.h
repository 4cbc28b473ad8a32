#pragma once
// Text formatting that neither overflows a buffer nor follows the process locale: the decimal sign
// of the UI language is applied afterwards, so numbers are always made with '.' here.

#include <string>
#include <string_view>

// printf-style formatting into a string of the size the text needs. Callers pass fixed formats
// only, never a text from outside as the format; floating-point numbers go through FixedText.
std::string StrPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The value in fixed notation with `decimals` digits after '.' (like "%0.2f" in the "C" locale).
std::string FixedText(double value, int decimals);

// A value as the program shows numbers: `decimals` digits (0 to 7; any other number gives 8), never
// a "-0", and ',' as decimal sign for German, French and Spanish (offsets 0, 2000, 3000).
std::string DecimalsText(double value, int decimals, int languageOffset);

// The decimal number at the start of the text ('.' as decimal point, leading blanks skipped,
// reading stops at the first character that does not belong to it); 0 when it does not begin with
// a number.
double ReadDecimal(std::string_view text);
