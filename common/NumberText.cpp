/*
 * Formats and parses numbers in the comma or point notation of the UI language, independent of the
 * process locale. Formatting takes the decimals for each channel from the callback given at
 * construction, and offset -1 selects the stored language. Parsing first turns every comma into a
 * point, then measures the longest number prefix with NumberPrefixLength and hands that prefix to
 * ReadDecimal. FilterNumberInput works on a copy of an edit field's text and caret after each
 * keystroke and returns the corrected pair.
 */
#include "common/NumberText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "common/TextFormat.h"
#include "common/TextHelpers.h"

namespace {

bool IsSeparator(char c) {
    return c == ',' || c == '.';
}
bool IsSign(char c) {
    return c == '+' || c == '-';
}

std::string CommasToPoints(std::string_view text) {
    std::string result(text);
    std::replace(result.begin(), result.end(), ',', '.');
    return result;
}

// Sign, digits with at most one point, optional exponent: the length of that prefix (0: none).
std::size_t NumberPrefixLength(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && IsSign(text[i])) ++i;
    bool digits = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, digits = true;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, digits = true;
    }
    // A fraction alone counts as digits, so "-.5" has length 3, while "." or "+" gives 0.
    if (!digits) return 0;
    // An exponent counts only with at least one digit, so "1e" has length 1 and "1e-3" has length
    // 4.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && IsSign(text[j])) ++j;
        const std::size_t first = j;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
        if (j > first) i = j;
    }
    return i;
}

}  // namespace

std::string CNumberText::FormatDecimals(double value, int channel, int languageOffset, int decimals) const {
    // When the callback is set, it overrides the decimals argument for channels 0 to 3; other
    // channels use the argument as given.
    if (channel >= 0 && channel <= 3 && m_channelDecimals) decimals = m_channelDecimals(channel);
    if (languageOffset == -1) languageOffset = m_iFormatLanguageOffset;
    return DecimalsText(value, decimals, languageOffset);
}

std::string CNumberText::UncertaintyText(int languageOffset, double percent) {
    char buffer[400];
    // "%f" writes six decimals, so 2.5 becomes "2.500000" before the zeros are trimmed.
    std::snprintf(buffer, sizeof buffer, "%f", percent);
    return SwapDecimalSeparator(languageOffset, TrimTrailingZeros(buffer));
}

std::string CNumberText::SwapDecimalSeparator(int languageOffset, std::string_view text) {
    std::string result(text);
    // Any other offset returns the text unchanged.
    if (languageOffset == 0 || languageOffset == 2000 || languageOffset == 3000)
        std::replace(result.begin(), result.end(), '.', ',');
    else if (languageOffset == 1000)
        std::replace(result.begin(), result.end(), ',', '.');
    return result;
}

CNumberText::EditState CNumberText::FilterNumberInput(const EditState& edit, bool selectionEmpty,
                                                      std::string_view allowed, int languageOffset) {
    EditState out = edit;
    const int p = edit.caret;
    // Only a single caret with a character before it is checked.
    if (!selectionEmpty || p <= 0 || p > static_cast<int>(edit.text.size())) return out;
    const auto at = static_cast<std::size_t>(p - 1);
    const char typed = edit.text[at];
    // The counts include the character just typed, so separators == 1 means that character is the
    // only separator.
    const auto separators = std::count_if(edit.text.begin(), edit.text.end(), IsSeparator);
    const auto signs = std::count_if(edit.text.begin(), edit.text.end(), IsSign);
    const bool isAllowed = allowed.find(typed) != std::string_view::npos;
    const bool commaLanguage = languageOffset == 0 || languageOffset == 2000 || languageOffset == 3000;
    char replacement = 0;
    // In German, with "3." and the caret at 2, the typed point is the only separator and becomes a
    // comma, giving "3,".
    if (separators == 1) {
        if (typed == '.' && commaLanguage) replacement = ',';
        if (typed == ',' && languageOffset == 1000) replacement = '.';
    }
    bool typedRemoved = false;
    // A character outside allowed, a second separator, or a second sign that was not turned into a
    // separator is deleted and the caret steps back, so "-5-" becomes "-5".
    if (!isAllowed || separators == 2 || (replacement == 0 && signs == 2)) {
        out.text.erase(at, 1);
        out.caret = p - 1;
        typedRemoved = true;
    } else if (replacement != 0) {
        out.text[at] = replacement;
    }
    // A separator typed in the first position is dropped as well, so "." with the caret at 1
    // becomes "" with the caret at 0.
    if (p == 1 && !out.text.empty() && IsSeparator(out.text.front()) && !typedRemoved) {
        out.text.erase(0, 1);
        out.caret = 0;
    } else if (p > 1 && !typedRemoved && IsSign(typed)) {
        out.text.erase(at, 1);
        out.caret = p - 1;
    }
    return out;
}

double CNumberText::ParseNumberText(std::string_view text) {
    const std::string points = CommasToPoints(text);
    std::string_view rest(points);
    const std::size_t start = rest.find_first_not_of(" \t\r\n\f\v");
    if (start == std::string_view::npos) return 0.0;
    rest.remove_prefix(start);
    // "  3,5 kg" becomes "3.5 kg", and its prefix "3.5" is what ReadDecimal reads.
    const std::size_t length = NumberPrefixLength(rest);
    if (length == 0) return 0.0;
    return ReadDecimal(rest.substr(0, length));
}

std::optional<double> CNumberText::ReadWholeNumber(std::string_view text) {
    const std::string points = CommasToPoints(text);
    std::string_view rest(points);
    const std::size_t start = rest.find_first_not_of(" \t\r\n\f\v");
    if (start == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(start);
    const std::size_t end = rest.find_last_not_of(" \t\r\n\f\v");
    // end cannot be npos here, because start found a non-blank character.
    rest = rest.substr(0, end + 1);
    const std::size_t length = NumberPrefixLength(rest);
    // Trailing text makes the prefix shorter than the rest: "12abc" gives nullopt, while "12,5 "
    // passes "12.5" to ReadDecimal.
    if (length == 0 || length != rest.size()) return std::nullopt;
    return ReadDecimal(rest);
}

unsigned CNumberText::IndexToBitMask(int index) {
    // Index 3 gives 8, while 0, 10 and negative indexes give 1.
    if (index >= 1 && index <= 9) return 1u << index;
    return 1;
}
