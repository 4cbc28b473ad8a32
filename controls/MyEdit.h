// An edit field for texts and numbers of the set-up pages. The owner calls IsChanged from its change
// notification; that call filters the character just typed (allowed characters, one decimal
// separator that follows the user-interface language, signs only in front, "+" and "-" typed
// together becoming "±"), parses the number and says whether the owner is to take the content.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Edit.h"

class CMyEdit : public CEdit {
public:
    CMyEdit();
    ~CMyEdit() override;

    // separator: a character that replaces the language's decimal separator, or nullptr. The
    // language pointer must stay valid while the edit is used (nullptr counts as offset 0).
    int Init(std::string_view allowed, int offset0, int offset1, int offset2, int offset3,
             const int* language, bool numeric, const char* separator, bool signPair);
    void SetLimitText(UINT limit);
    void SetText(std::string_view text);
    void SetTextKeepSelection(std::string_view text, const int* start, const int* end);
    bool IsChanged();
    void BeginUpdate() { m_update = true; }
    void EndUpdate() { m_update = false; }
    void RestoreText();

    // Read by the owner: the content after IsChanged said true, and whether an update is running.
    const std::string& GetCurrentText() const { return m_current; }
    bool IsUpdating() const { return m_update; }
    double GetValue() const { return m_value; }
    bool HasFocusFlag() const { return m_hasFocus; }

protected:
    void OnSetFocus() override { m_hasFocus = true; }
    void OnKillFocus() override { m_hasFocus = false; }

private:
    bool IsCommaLanguage() const;
    bool IsPointLanguage() const;
    char DecimalSeparator() const;
    // Replaces the characters [from, to) with text, reporting no change meanwhile.
    void Replace(int from, int to, std::string_view text);
    std::string FilterInput();
    void ParseValue();

    double m_value = 6666.66666666;
    std::string m_current;
    std::string m_previous = "n.a.";
    std::string m_earlier = "n.a.";
    bool m_update = false;
    std::optional<char> m_separator;
    UINT m_limit = 0xFFFFFFFFu;
    bool m_hasFocus = false;
    double m_previousValue = -6666.666666;
    bool m_firstCheck = true;
    std::u32string m_allowed;
    bool m_signPair = false;
    std::array<int, 4> m_offsets{0, 1000, 2000, 3000};
    const int* m_language = nullptr;
    bool m_numeric = false;
};

// A number at the start of a text, read the same way under every locale ("12.5" is 12.5); 0 when
// the text does not start with one.
double ParseLeadingNumber(std::string_view text);
