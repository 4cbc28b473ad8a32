#pragma once
// The UI language as one number added to a German string number: 0 German, 1000 English, 2000
// French. The frame owns one; only 0, 1000 and 2000 are ever held, and the process-wide copy for
// code without a frame follows every Set.

#include <optional>
#include <string>

class CLanguageOffset {
public:
    static constexpr int GERMAN = 0;
    static constexpr int ENGLISH = 1000;
    static constexpr int FRENCH = 2000;
    static constexpr int SPANISH = 3000;  // asked for by the Spanish menu entry; selects English

    // German UI texts 5000 + n and the command prompts 10000 + n.
    static constexpr int FIRST_TEXT = 5000;
    static constexpr int LAST_TEXT = 5999;
    static constexpr int FIRST_PROMPT = 10000;
    static constexpr int LAST_PROMPT = 10999;

    int Get() const { return m_nOffset; }
    // Stores the request (English for anything but 0, 1000 and 2000) and refreshes the process-wide
    // copy. FALSE only when the request equals the offset already held.
    bool Set(int requested);

    // The offset that a request ends up as.
    static int Validated(int requested);
    // The number of a German string number in this language.
    int TextNumber(int germanNumber) const { return germanNumber + m_nOffset; }
    // The text in this language; nothing when the table has no such entry.
    std::optional<std::string> LoadText(int germanNumber) const;
    // Loads into `text` when the entry exists and leaves it as it was otherwise.
    bool LoadText(int germanNumber, std::string& text) const;

private:
    int m_nOffset = ENGLISH;  // until the settings are read
};
