#pragma once
// A measured value as the displays show it: fixed decimals and the decimal sign of the UI language.

#include <string>

class CChannelDisplayRecords;

// The value with `decimals` digits (0 to 7; any other number gives 8). With a record index 0 to 3
// the decimals of that channel display record are used instead. The decimal sign is ',' unless the
// language offset is 1000 (English); -1 takes the program's current language. A negative zero is
// shown without its sign.
std::string FormatDecimals(const CChannelDisplayRecords& records, double value, int record,
                           int languageOffset, int decimals);
