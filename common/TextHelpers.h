#pragma once
// Small text operations shared by the frame, the panes and the per-sensor log.

#include <initializer_list>
#include <string>
#include <string_view>

// The sensor maker's and the program maker's registered company names.
inline constexpr std::string_view kSensorMakerCompanyName = "Talvik Sensortechnik GmbH";
inline constexpr std::string_view kMakerCompanyName = "Marvex Messtechnik GmbH";

// The text with each "%s" in turn replaced by the next of the values (a message's places).
std::string FillPlaces(std::string text, std::initializer_list<std::string> values);
// The text with blanks appended up to the length; a longer text unchanged.
std::string PadWithBlanks(const std::string& text, int length);
// A number text without the zeros at its end behind the decimal point, and without the point when
// nothing follows it ("12.500" -> "12.5", "12.000" -> "12"). Texts without "." keep every digit.
std::string TrimTrailingZeros(const std::string& text);
// The text without the blanks at its start and its end.
std::string TrimBlanks(std::string_view text);
// Removes every occurrence of the character; true when there was one. count (if given) receives the
// number removed.
bool RemoveAllChar(char character, std::string& text, int* count = nullptr);
// Replaces every occurrence of oldText by newText in text itself; result receives a copy.
void ReplaceText(std::string& result, std::string& text, std::string_view oldText, std::string_view newText);
// A copy with the sensor maker's company name replaced by the program maker's.
std::string ReplaceCompanyName(const std::string& text);
// A copy with the product names of the start-up dialog's information text exchanged and line feeds,
// dashes and blanks at its end removed (the first character always stays).
std::string AdaptProductNames(const std::string& text);
// One cell per byte: mode 1 shows 0 as "00|" and other bytes as characters ("%2c|"), any other mode
// in hexadecimal ("%2x|"). lineEnd appends "\n"; disabled gives an empty text.
std::string DumpBytes(std::string_view data, bool lineEnd, bool enabled, int mode);
