/*
 * Implements the filtering edit field. IsChanged calls ParseValue, which calls FilterInput; that
 * method checks the character just left of the caret and corrects it through Replace. Replace
 * raises the update flag, so the change notification caused by its own edit makes IsChanged answer
 * false. The Init language offset picks comma or point as the decimal separator, both for set and
 * for typed text.
 */
#include "controls/MyEdit.h"

#include <cctype>
#include <charconv>

#include "platform/Utf8.h"

namespace {

constexpr char32_t kPlusMinus = U'\u00B1';

bool IsSeparator(char32_t c) {
    return c == U',' || c == U'.';
}
bool IsSign(char32_t c) {
    return c == U'+' || c == U'-';
}

}  // namespace

double ParseLeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // from_chars accepts no leading '+', so a '+' is skipped unless a '-' follows. "+-3" keeps its
    // '+', fails and gives 0, while " +2.5x" gives 2.5.
    if (i < text.size() && text[i] == '+' && i + 1 < text.size() && text[i + 1] != '-') ++i;
    double value = 0.0;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0.0;
}

CMyEdit::CMyEdit() = default;
CMyEdit::~CMyEdit() = default;

int CMyEdit::Init(std::string_view allowed, int offset0, int offset1, int offset2, int offset3,
                  const int* language, bool numeric, const char* separator, bool signPair) {
    m_allowed = plat::DecodeUtf8(allowed);
    m_offsets = {offset0, offset1, offset2, offset3};
    m_language = language;
    m_numeric = numeric;
    m_separator = separator ? std::optional<char>(*separator) : std::nullopt;
    m_signPair = signPair;
    return 1;
}

// A null language pointer reads as offset 0, which matches the default offset0, so such a field
// counts as a comma language.
bool CMyEdit::IsCommaLanguage() const {
    const int offset = m_language ? *m_language : 0;
    return offset == m_offsets[0] || offset == m_offsets[2] || offset == m_offsets[3];
}

bool CMyEdit::IsPointLanguage() const {
    const int offset = m_language ? *m_language : 0;
    return !IsCommaLanguage() && offset == m_offsets[1];
}

char CMyEdit::DecimalSeparator() const {
    if (m_separator) return *m_separator;
    return IsCommaLanguage() ? ',' : '.';
}

void CMyEdit::SetLimitText(UINT limit) {
    LimitText(limit);
    m_limit = limit;
}

void CMyEdit::SetText(std::string_view text) {
    std::u32string t = plat::DecodeUtf8(text);
    if (m_numeric && m_language) {
        if (IsCommaLanguage()) {
            for (char32_t& c : t)
                if (c == U'.') c = static_cast<unsigned char>(DecimalSeparator());
        } else if (IsPointLanguage()) {
            for (char32_t& c : t)
                if (c == U',') c = static_cast<unsigned char>(DecimalSeparator());
        }
    }
    if (t.size() > m_limit) t.resize(m_limit);
    const std::string shown = plat::EncodeUtf8(t);
    // All three history copies take the new text, so a later RestoreText returns to this same
    // text.
    m_current = m_previous = m_earlier = shown;
    SetWindowText(shown);
}

void CMyEdit::SetTextKeepSelection(std::string_view text, const int* start, const int* end) {
    SetText(text);
    if (!start || !end) return;
    const int length = static_cast<int>(plat::DecodeUtf8(m_current).size());
    // The selection is set only when both ends lie within the new text and the field has focus;
    // otherwise no selection is set.
    if (*start < 0 || *start > length || *end < 0 || *end > length || !m_hasFocus) return;
    SetSel(*start, *end);
}

// The update flag is saved and restored rather than cleared, so a Replace inside
// BeginUpdate/EndUpdate leaves the outer update running.
void CMyEdit::Replace(int from, int to, std::string_view text) {
    const bool was = m_update;
    m_update = true;
    SetSel(from, to);
    ReplaceSel(text, FALSE);
    m_update = was;
}

std::string CMyEdit::FilterInput() {
    int selStart = 0, selEnd = 0;
    GetSel(selStart, selEnd);
    std::u32string text = plat::DecodeUtf8(GetWindowText());
    // Checks run only with a bare caret after at least one character; the character left of the
    // caret is taken as the one just typed.
    if (selStart == selEnd && selEnd >= 1 && selEnd <= static_cast<int>(text.size())) {
        const int p = selEnd - 1;
        const char32_t typed = text[static_cast<std::size_t>(p)];
        int separators = 0, signs = 0;
        if (m_numeric) {
            for (char32_t c : text) {
                separators += IsSeparator(c);
                signs += IsSign(c);
            }
        }
        const bool allowed = m_allowed.find(typed) != std::u32string::npos;
        bool replace = false;
        // With exactly one separator, a typed '.' in a comma language, or ',' in a point language,
        // is swapped for DecimalSeparator(). For example, "12." becomes "12,".
        if (m_numeric && separators == 1 && IsSeparator(typed)) {
            if (IsCommaLanguage() && typed == U'.') replace = true;
            if (IsPointLanguage() && typed == U',') replace = true;
        }
        // A disallowed character or a second separator is deleted first. A second sign is deleted
        // only when the character passed those checks and was not swapped, so "-5-" loses its last
        // '-'.
        if (!allowed || separators == 2)
            Replace(p, p + 1, "");
        else if (replace)
            Replace(p, p + 1, std::string(1, DecimalSeparator()));
        else if (signs == 2)
            Replace(p, p + 1, "");

        // The checks below look at the place the character was typed, p, in the text as it is now.
        GetSel(selStart, selEnd);
        text = plat::DecodeUtf8(GetWindowText());
        const auto at = [&](int i) -> char32_t {
            return i >= 0 && i < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(i)] : 0;
        };
        // Typing '-' after "1" gives "1-" with caret 2, so at(1) is a sign and is removed. A sign
        // at position 0 has caret 1 and is kept.
        if (m_numeric) {
            // A number never starts with a separator, and signs stand only in front.
            if (selEnd == 1 && !text.empty() && IsSeparator(text[0]))
                Replace(0, 1, "");
            else if (selEnd > 1 && IsSign(at(p)))
                Replace(p, p + 1, "");
        } else if (m_signPair) {
            const int q = p;
            const char32_t c = at(q);
            const char32_t other = c == U'-' ? U'+' : c == U'+' ? U'-' : 0;
            const std::string pm = plat::EncodeUtf8(std::u32string(1, kPlusMinus));
            // "a+" followed by '-' gives "a+-" with p = 2; at(1) is '+', so characters 1..2 become
            // "±". Typing '+' in front of a '-' takes the second branch.
            if (other && at(q - 1) == other)
                Replace(q - 1, q + 1, pm);
            else if (other && at(q + 1) == other)
                Replace(q, q + 2, pm);
        }
    }
    m_current = GetWindowText();
    return m_current;
}

void CMyEdit::ParseValue() {
    std::string text = FilterInput();
    for (char& c : text)
        if (c == ',') c = '.';
    m_value = ParseLeadingNumber(text);
}

bool CMyEdit::IsChanged() {
    // The first call always reports a change and fills previous and earlier with the filtered
    // text, whatever the update flag.
    if (m_firstCheck) {
        const bool was = m_update;
        m_update = false;
        ParseValue();
        m_update = was;
        m_firstCheck = false;
        m_previous = m_earlier = m_current;
        return true;
    }
    if (m_update) return false;
    ParseValue();
    // Numeric fields report a change only when the parsed value differs from the last value
    // reported, so "1,0" after "1" reports none.
    if (m_numeric) {
        if (m_value == m_previousValue) return false;
        m_previousValue = m_value;
        return true;
    }
    // Text fields always report a change. The history shifts only when the text really differs,
    // which keeps in m_earlier the text from before the last real change.
    if (m_current != m_previous) {
        m_earlier = m_previous;
        m_previous = m_current;
    }
    return true;
}

void CMyEdit::RestoreText() {
    BeginUpdate();
    SetText(m_earlier);
    EndUpdate();
}
