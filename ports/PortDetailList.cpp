/*
 * Keeps a mutex-guarded list of detected port records, COM ports in number order first. Each
 * record is reachable through an index under many spellings: name, open name, port name with and
 * without a colon, their lower-case forms, friendly name and interface path. Every lookup goes
 * through FindLocked under the mutex. A replaced record is retired: it loses its index keys, open
 * name and presence but stays in the list. Two process-wide lists exist, the detected one and the
 * unfilled one.
 */
#include "ports/PortDetailList.h"

#include <algorithm>
#include <cctype>

#include "platform/devices/SerialEnumeration.h"
#include "ports/StringHistory.h"

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string FirstToken(const std::string& s) {
    // With no blank, npos makes this the whole string.
    return s.substr(0, s.find_first_of(" \t"));
}

// COM ports in number order first, then everything else in arrival order.
bool Before(const CPortDetailsEx& a, const CPortDetailsEx& b) {
    const int na = plat::ComNumber(a.m_strPortName);
    const int nb = plat::ComNumber(b.m_strPortName);
    // Non-COM records never sort first, so upper_bound puts them after all others; a COM record
    // with number 3 goes between numbers 1 and 5 and after any earlier 3.
    if (na < 0) return false;
    return nb < 0 || na < nb;
}

}  // namespace

void CPortDetailList::Add(std::unique_ptr<CPortDetailsEx> record) {
    if (!record) return;
    CPortDetailsEx& r = *record;
    // The default name is the port name, three spaces and the description.
    if (r.m_strName.empty()) r.m_strName = r.m_strPortName + "   " + r.m_strDescription;
    std::lock_guard lock(m_mutex);
    if (auto it = m_index.find(r.m_strName); it != m_index.end()) {
        // The same device under a new device node (plugged in again, or elsewhere) is listed anew.
        CPortDetailsEx* known = it->second;
        // The same name with the same or no open name only marks the known record present again.
        if (r.m_strOpenName.empty() || known->m_strOpenName == r.m_strOpenName) {
            known->m_bPresent = true;
            return;
        }
        // The same name under another open name retires the known record, and this one is added
        // afresh.
        RetireLocked(known);
    }
    for (auto& other : m_records) {
        const bool sameNode = !r.m_strOpenName.empty() && other->m_strOpenName == r.m_strOpenName;
        const bool sameName = !r.m_strPortName.empty() && other->m_strPortName == r.m_strPortName;
        // Other records on the same device node or port name are retired, so their keys no longer
        // point to them before the new keys go in.
        if (sameNode || sameName) RetireLocked(other.get());
    }
    r.m_bPresent = true;
    auto key = [&](const std::string& k) {
        // Empty keys are skipped; a key already held is taken over by this record.
        if (!k.empty()) m_index[k] = &r;
    };
    key(r.m_strName);
    key(r.m_strOpenName);
    key(Lower(r.m_strOpenName));
    if (!r.m_strPortName.empty()) {
        key(r.m_strPortName);
        key(r.m_strPortName + ":");
        key(Lower(r.m_strPortName));
        key(Lower(r.m_strPortName) + ":");
    }
    key(r.m_strFriendlyName);
    key(Lower(r.m_strFriendlyName));
    key(r.m_strInterfacePath);
    key(Lower(r.m_strInterfacePath));
    auto at = std::upper_bound(m_records.begin(), m_records.end(), r,
                               [](const CPortDetailsEx& a, const auto& b) { return Before(a, *b); });
    m_records.insert(at, std::move(record));
}

void CPortDetailList::RetireLocked(CPortDetailsEx* record) {
    // The record itself stays in m_records, so pointers to it stay valid, and GetNameAt returns
    // empty for it.
    std::erase_if(m_index, [&](const auto& entry) { return entry.second == record; });
    record->m_strOpenName.clear();
    record->m_bPresent = false;
}

CPortDetailsEx* CPortDetailList::FindLocked(const std::string& name) {
    if (auto it = m_index.find(name); it != m_index.end()) return it->second;
    // Falls back to the first word, e.g. "COM3   USB Serial" becomes "COM3".
    const std::string first = FirstToken(name);
    if (auto it = m_index.find(first); it != m_index.end()) return it->second;
    if (auto it = m_index.find(Lower(first)); it != m_index.end()) {
        // The full spelling is cached for a lower-case hit, so even a lookup can change the index,
        // which is why every reader takes the lock.
        m_index[name] = it->second;
        return it->second;
    }
    return nullptr;
}

bool CPortDetailList::Contains(const std::string& name) {
    std::lock_guard lock(m_mutex);
    return FindLocked(name) != nullptr;
}

std::optional<CPortDetailsEx> CPortDetailList::FindRecord(const std::string& name) {
    std::lock_guard lock(m_mutex);
    const CPortDetailsEx* r = FindLocked(name);
    if (!r) return std::nullopt;
    return *r;
}

std::string CPortDetailList::GetCanonicalName(const std::string& name) {
    std::lock_guard lock(m_mutex);
    const CPortDetailsEx* r = FindLocked(name);
    return r ? r->m_strName : name;
}

std::string CPortDetailList::GetOpenName(const std::string& name) {
    std::lock_guard lock(m_mutex);
    const CPortDetailsEx* r = FindLocked(name);
    return r ? r->m_strOpenName : name;
}

PortCreator CPortDetailList::GetCreator(const std::string& name) {
    std::lock_guard lock(m_mutex);
    const CPortDetailsEx* r = FindLocked(name);
    // Names without a record get the plain port, whose opens always fail.
    return r ? r->m_pfnCreator : &CreatePlainPort;
}

bool CPortDetailList::SetPresent(const std::string& name, bool present) {
    std::lock_guard lock(m_mutex);
    CPortDetailsEx* r = FindLocked(name);
    if (r) r->m_bPresent = present;
    return r != nullptr;
}

bool CPortDetailList::IsSamePort(const std::string& a, const std::string& b) {
    std::lock_guard lock(m_mutex);
    return FindLocked(a) == FindLocked(b);
}

std::string CPortDetailList::GetNameAt(int index) {
    std::string name;
    {
        std::lock_guard lock(m_mutex);
        if (index < 0 || index >= static_cast<int>(m_records.size())) return {};
        const CPortDetailsEx& r = *m_records[static_cast<std::size_t>(index)];
        // Absent records give an empty string, as do hidden ones; the hidden list is checked
        // outside this lock.
        if (!r.m_bPresent) return {};
        name = r.m_strName;
    }
    return HiddenPortList().FindContained(name) >= 0 ? std::string() : name;
}

std::vector<CPortDetailsEx> CPortDetailList::Snapshot() const {
    std::lock_guard lock(m_mutex);
    std::vector<CPortDetailsEx> copies;
    copies.reserve(m_records.size());
    // Copies let the caller read the records without holding the lock.
    for (const auto& r : m_records) copies.push_back(*r);
    return copies;
}

std::string CPortDetailList::GetSelectionText() const {
    std::lock_guard lock(m_mutex);
    return m_strSelection;
}

void CPortDetailList::RemoveAll() {
    std::lock_guard lock(m_mutex);
    m_index.clear();
    m_records.clear();
}

CPortDetailList& DetectedPortList() {
    static CPortDetailList list;
    return list;
}

CPortDetailList& UnfilledPortList() {
    static CPortDetailList list;
    return list;
}
