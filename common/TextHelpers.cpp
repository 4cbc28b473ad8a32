/*
 * String helpers that work on copies or on a string passed in: filling places, padding and
 * trimming, removing characters and replacing text in place. ReplaceText does the work for the two
 * name-exchange functions. DumpBytes builds its byte cells with StrPrintf.
 */
#include "common/TextHelpers.h"

#include <algorithm>

#include "common/TextFormat.h"

std::string FillPlaces(std::string text, std::initializer_list<std::string> values) {
    std::size_t at = 0;
    for (const std::string& value : values) {
        at = text.find("%s", at);
        if (at == std::string::npos) break;
        text.replace(at, 2, value);
        // Searching resumes behind the inserted value, so a "%s" inside a value stays. Surplus
        // values are ignored and surplus places remain. Example: "%s of %s" with {"3", "5"} gives
        // "3 of 5".
        at += value.size();
    }
    return text;
}

std::string PadWithBlanks(const std::string& text, int length) {
    std::string out = text;
    if (length > 0 && out.size() < static_cast<std::size_t>(length))
        out.resize(static_cast<std::size_t>(length), ' ');
    return out;
}

std::string TrimTrailingZeros(const std::string& text) {
    const std::size_t point = text.find('.');
    if (point == std::string::npos) return text;
    std::string out = text;
    while (out.size() > point + 1 && out.back() == '0') out.pop_back();
    // Only the point is left after the zeros, so "12." becomes "12".
    if (out.size() == point + 1) out.pop_back();
    return out;
}

std::string TrimBlanks(std::string_view text) {
    // Only the blank ' ' counts; tabs and line feeds stay.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

bool RemoveAllChar(char character, std::string& text, int* count) {
    const auto removed = std::erase(text, character);
    if (count) *count = static_cast<int>(removed);
    return removed > 0;
}

void ReplaceText(std::string& result, std::string& text, std::string_view oldText, std::string_view newText) {
    if (!oldText.empty()) {
        std::size_t at = 0;
        while ((at = text.find(oldText, at)) != std::string::npos) {
            text.replace(at, oldText.size(), newText);
            // Continuing behind newText keeps a newText that contains oldText from being replaced
            // again without end.
            at += newText.size();
        }
    }
    result = text;
}

std::string ReplaceCompanyName(const std::string& text) {
    std::string copy = text;
    std::string result;
    ReplaceText(result, copy, kSensorMakerCompanyName, kMakerCompanyName);
    return result;
}

std::string AdaptProductNames(const std::string& text) {
    std::string copy = text;
    std::string result;
    ReplaceText(result, copy, "NX-5000", "-'-");
    // This works on copy as the first call left it, so result ends up with both exchanges.
    ReplaceText(result, copy, "AMX-USB2", "OB-USB");
    while (result.size() > 1 && (result.back() == '\n' || result.back() == '-' || result.back() == ' ')) {
        result.pop_back();
    }
    return result;
}

std::string DumpBytes(std::string_view data, bool lineEnd, bool enabled, int mode) {
    if (!enabled) return {};
    std::string out;
    out.reserve(data.size() * 3 + 1);
    for (const char ch : data) {
        const auto byte = static_cast<unsigned char>(ch);
        // A zero byte is written as "00" because %c would put a NUL character into the text.
        if (mode == 1 && byte == 0) {
            out += "00|";
        } else if (mode == 1) {
            out += StrPrintf("%2c|", byte);
        } else {
            out += StrPrintf("%2x|", byte);
        }
    }
    if (lineEnd) out += "\n";
    return out;
}
