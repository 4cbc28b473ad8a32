// A list of texts with a current index and a maximum count; the hidden-port list is one, whose
// entries keep ports out of the port lists offered to the user.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class CStringHistory {
public:
    explicit CStringHistory(int maxCount = 30) : m_nMaxCount(maxCount) {}
    virtual ~CStringHistory() = default;

    // The index of the first element equal to text (appended when there is none); it becomes the
    // current index.
    virtual int AddExact(const std::string& text);
    // As AddExact, comparing only the texts before the first delimiter character.
    virtual int AddByToken(const std::string& text, std::string_view delimiters);
    // The first element that occurs in text; it becomes the current index. -1 when none does.
    int FindContained(const std::string& text);
    void Clear();
    int GetCount() const;
    // Writes the last maxCount elements to the profile section.
    void SaveToProfile(const std::string& section) const;

private:
    int AddMatching(const std::string& text, std::string_view delimiters, bool byToken);

    mutable std::mutex m_mutex;
    std::vector<std::string> m_aElements;
    int m_nCurrent = 0;
    const int m_nMaxCount;
};

// The process-wide hidden-port list.
CStringHistory& HiddenPortList();
// SaveToProfile of the hidden-port list into "HidePorts" when it has elements; otherwise deletes
// that section.
void SaveHiddenPorts();
