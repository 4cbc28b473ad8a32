#pragma once
// Reading a port's number out of the texts that name it.

#include <string>
#include <string_view>

// The COM number of a port text: the digits after a leading "COM" (after the first '[' when there
// is one, as in "USB Serial Port [COM7]"); empty when there is none. "COM12" gives "12", "com3" and
// "LPT1" give "".
std::string ComNumberFromName(std::string_view name);
