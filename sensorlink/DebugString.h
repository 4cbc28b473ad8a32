#pragma once
// The text type in which the multiport grouping, the multi-sensor code and the browse control
// compose their messages: a plain string with constructors from C text and from a string.

#include <string>

class CDebugString : public std::string {
public:
    CDebugString(const char* text) : std::string(text ? text : "") {}  // NOLINT: converts like a string
    CDebugString(const std::string& text) : std::string(text) {}       // NOLINT
};
