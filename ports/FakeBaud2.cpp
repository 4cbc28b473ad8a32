/*
 * Keeps the process-wide special-baud table, a map from port name to entry guarded by one mutex.
 * It substitutes baud rates through that table and saves the non-default entries to the profile.
 */
#include "ports/FakeBaud2.h"

#include <cstdio>
#include <map>
#include <mutex>

#include "platform/Profile.h"

namespace {

constexpr const char* kSection = "SpecialBaudrates";

struct SpecialBaudTable {
    std::mutex mutex;
    std::map<std::string, CFakeBaud2> entries;
};

SpecialBaudTable& Table() {
    // A function-local static, built on first use.
    static SpecialBaudTable table;
    return table;
}

}  // namespace

DWORD CFakeBaud2::Substitute(DWORD rate) const {
    // Bypass skips both the pairs and the factor.
    if (m_bBypass) return rate;
    // Pairs are searched in order and the first matching requested rate wins; a pair {actual
    // 250000, requested 9600} turns 9600 into 250000.
    for (const Pair& p : m_aPairs) {
        if (p.actual == 0) break;
        if (static_cast<DWORD>(p.requested) == rate) return static_cast<DWORD>(p.actual);
    }
    // Without a matching pair the rate is scaled and truncated: factor 1.5 turns 9600 into 14400,
    // and the default 1.0 leaves it unchanged.
    return static_cast<DWORD>(static_cast<double>(rate) * m_dFactor);
}

std::string CFakeBaud2::Format() const {
    bool allZero = true;
    for (const Pair& p : m_aPairs) allZero = allZero && p.actual == 0 && p.requested == 0;
    // A factor of 1.0 with all pairs zero formats as empty, so the entry is not saved.
    if (m_dFactor == 1.0 && allZero) return {};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, ",%i,%.14G,%i", m_bBypass ? 1 : 0, m_dFactor, 4);
    std::string text = buffer;
    for (const Pair& p : m_aPairs) {
        std::snprintf(buffer, sizeof buffer, ",%i,%i", p.actual, p.requested);
        text += buffer;
    }
    return text;
}

CFakeBaud2 FindSpecialBaud(const std::string& portName) {
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    // operator[] inserts a default entry for an unknown port, so lookups grow the table; the
    // caller gets a copy.
    return t.entries[portName];
}

void SetSpecialBaud(const std::string& portName, const CFakeBaud2& entry) {
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    t.entries[portName] = entry;
}

DWORD SubstituteBaudrate(const std::string& portName, DWORD rate) {
    return FindSpecialBaud(portName).Substitute(rate);
}

void SaveSpecialBaudrates() {
    CProfile& p = plat::AppProfile();
    const int old = p.GetInt(kSection, "NumEntries", 0);
    // Every old SpecialN value is deleted first, so a shorter list leaves no stale values behind.
    for (int i = 0; i < old; ++i) p.DeleteValue(kSection, "Special" + std::to_string(i));
    int count = 0;
    {
        auto& t = Table();
        std::lock_guard lock(t.mutex);
        for (const auto& [name, entry] : t.entries) {
            const std::string text = entry.Format();
            // Skipped default entries take no number, so the saved names run from Special0 without
            // gaps.
            if (text.empty()) continue;
            p.WriteString(kSection, "Special" + std::to_string(count++), name + text);
        }
    }
    if (count > 0)
        p.WriteInt(kSection, "NumEntries", count);
    else
        p.DeleteKey(kSection);
}
