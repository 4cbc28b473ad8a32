/*
 * Keeps an ordered list of texts and a current index under one mutex. The add and find methods
 * search the list and move the current index to the hit. SaveToProfile writes the list's tail to
 * the application profile as numbered entries, plus a count and the current index. HiddenPortList
 * holds one such list for the process, and SaveHiddenPorts stores it or removes its section.
 */
#include "ports/StringHistory.h"

#include <algorithm>
#include <cstdio>

#include "platform/Profile.h"

namespace {

std::string FirstToken(const std::string& text, std::string_view delimiters) {
    // Without a delimiter, find_first_of gives npos and substr keeps the whole text; with " " as
    // delimiters, "COM3 (USB)" gives "COM3".
    return text.substr(0, text.find_first_of(delimiters));
}

std::string EntryName(int k) {
    char name[16];
    std::snprintf(name, sizeof name, "file%03i", k);
    return name;
}

}  // namespace

int CStringHistory::AddMatching(const std::string& text, std::string_view delimiters, bool byToken) {
    std::lock_guard lock(m_mutex);
    const std::string key = byToken ? FirstToken(text, delimiters) : text;
    auto it = std::find_if(m_aElements.begin(), m_aElements.end(), [&](const std::string& e) {
        return (byToken ? FirstToken(e, delimiters) : e) == key;
    });
    // Appending only when nothing matched keeps the first match's index, so re-adding a known text
    // never duplicates it.
    if (it == m_aElements.end()) it = m_aElements.insert(m_aElements.end(), text);
    m_nCurrent = static_cast<int>(it - m_aElements.begin());
    return m_nCurrent;
}

int CStringHistory::AddExact(const std::string& text) {
    return AddMatching(text, {}, false);
}

int CStringHistory::AddByToken(const std::string& text, std::string_view delimiters) {
    return AddMatching(text, delimiters, true);
}

int CStringHistory::FindContained(const std::string& text) {
    std::lock_guard lock(m_mutex);
    for (std::size_t i = 0; i < m_aElements.size(); ++i) {
        if (text.find(m_aElements[i]) != std::string::npos) {
            m_nCurrent = static_cast<int>(i);
            return m_nCurrent;
        }
    }
    return -1;
}

void CStringHistory::Clear() {
    std::lock_guard lock(m_mutex);
    m_aElements.clear();
    m_nCurrent = 0;
}

int CStringHistory::GetCount() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_aElements.size());
}

void CStringHistory::SaveToProfile(const std::string& section) const {
    std::lock_guard lock(m_mutex);
    CProfile& p = plat::AppProfile();
    const int count = static_cast<int>(m_aElements.size());
    // Only the last m_nMaxCount elements are written: with 35 elements and a maximum of 30,
    // indices 5 to 34.
    const int first = std::max(0, count - m_nMaxCount);
    int k = 0;
    for (int i = first; i < count; ++i)
        if (!m_aElements[i].empty()) p.WriteString(section, EntryName(k++), m_aElements[i]);
    int last = m_nCurrent - first;
    // A current element before the written range is appended as one more entry, and last names it;
    // an index outside the list or an empty element is stored unchanged.
    if (m_nCurrent < first) {
        if (m_nCurrent >= 0 && m_nCurrent < count && !m_aElements[m_nCurrent].empty()) {
            p.WriteString(section, EntryName(k), m_aElements[m_nCurrent]);
            last = k++;
        } else {
            last = m_nCurrent;
        }
    }
    p.WriteInt(section, "files", k);
    p.WriteInt(section, "last", last);
}

CStringHistory& HiddenPortList() {
    static CStringHistory list(30);
    return list;
}

void SaveHiddenPorts() {
    if (HiddenPortList().GetCount() > 0)
        HiddenPortList().SaveToProfile("HidePorts");
    else
        plat::AppProfile().DeleteKey("HidePorts");
}
