#include "platform/Profile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <ctime>
#include <limits>
#include <memory>

#include "platform/Folders.h"
#include "platform/RegularFile.h"

namespace fs = std::filesystem;

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualNoCase(s.substr(0, prefix.size()), prefix);
}

std::string EscapeText(std::string_view s, bool isName) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\\')
            out += "\\\\";
        else if (c == '\0')
            out += "\\0";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (isName && c == '=')
            out += "\\=";
        else if (isName && i == 0 && (c == '[' || c == ';'))
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out;
}

// Reads an escaped text up to an unescaped stop character (or, without one, to the end); returns
// the index of the stop (or the end). "\n", "\r" and "\0" are a line feed, a carriage return and a
// zero byte; a backslash before any other character stands for that character.
std::optional<size_t> UnescapeUntil(std::string_view s, std::optional<char> stop, std::string& out) {
    size_t i = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c == stop) return i;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= s.size()) return std::nullopt;
        char n = s[i];
        out += n == 'n' ? '\n' : n == 'r' ? '\r' : n == '0' ? '\0' : n;
    }
    return stop ? std::nullopt : std::optional<size_t>(i);
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> Unhex(std::string_view s) {
    if (s.size() % 2) return std::nullopt;
    std::vector<std::uint8_t> out;
    for (size_t i = 0; i < s.size(); i += 2) {
        unsigned v = 0;
        auto r = std::from_chars(s.data() + i, s.data() + i + 2, v, 16);
        if (r.ec != std::errc() || r.ptr != s.data() + i + 2) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

// What a save that failed says.
std::string NotSaved(std::string_view reason) {
    return "settings not saved: " + std::string(reason);
}

std::string Trimmed(std::string_view key) {
    // "A\B\" and "A\B" name the same key.
    while (!key.empty() && key.back() == '\\') key.remove_suffix(1);
    while (!key.empty() && key.front() == '\\') key.remove_prefix(1);
    return std::string(key);
}

}  // namespace

CProfile::CProfile(fs::path file) : m_file(std::move(file)) {
    Load();
}

CProfile::CProfile(fs::path file, std::string_view text) : m_file(std::move(file), std::string(text)) {
    m_skippedLines = Parse(m_file.Text());
    m_damaged = !m_skippedLines.empty();
}

void CProfile::Load() {
    std::string reason;
    const plat::FileRead read = m_file.Read(&reason);
    if (read == plat::FileRead::Missing) return;
    if (read == plat::FileRead::NotRegular) {
        // A folder, a FIFO or a device in the file's place (or at the end of its link) is not
        // read: a FIFO would hold the start until some other program wrote to it. Nor is it
        // written over: the settings are not saved while it stands there.
        plat::Warn("the settings file " + File().string() +
                   " is not a regular file; the program starts with default settings and saves none");
        m_damaged = true;
        return;
    }
    if (read != plat::FileRead::Read) {
        // It is there but does not read (no permission to read it, a failing disk): what it holds
        // is unknown, and the next save would write over it. It is moved aside whole.
        m_damaged = true;
        plat::Warn("the settings file " + File().string() + " could not be read (" + reason +
                   "); the program starts with default settings" + Keep("the file is kept at "));
        return;
    }
    m_keepsAside = true;
    for (const int line : Parse(m_file.Text())) LeaveOut(line);
    if (m_skippedLines.empty()) return;
    std::vector<std::string> lines;
    for (const int line : m_skippedLines) lines.push_back(std::to_string(line));
    plat::Warn("the settings file " + File().string() + " has lines that could not be read (" +
               plat::NamedFew(lines) + "); they are left out, every other value is kept" +
               Keep("the file as it was is at "));
}

void CProfile::LeaveOut(int line) const {
    if (std::find(m_skippedLines.begin(), m_skippedLines.end(), line) != m_skippedLines.end()) return;
    m_skippedLines.insert(std::upper_bound(m_skippedLines.begin(), m_skippedLines.end(), line), line);
    m_damaged = true;
    // The file as it was is kept beside it before the next save writes only what was read.
    if (m_keepsAside) m_file.LeftOut();
}

std::string CProfile::Keep(std::string_view keptAt) const {
    m_kept = m_file.Keep();
    if (!m_kept.failure.empty()) {
        // Said here, at the start: a save that fails for it says no more.
        m_unsaved.Said(NotSaved(m_kept.Refusal()));
        return "; the file as it was cannot be kept beside it (" + m_kept.failure +
               "), so the settings are not saved in it";
    }
    return m_kept.copy.empty() ? std::string() : "; " + std::string(keptAt) + m_kept.copy.string();
}

bool CProfile::SavesRefused() const {
    std::lock_guard lock(m_mutex);
    return m_file.HowRead() == plat::FileRead::NotRegular || !m_kept.failure.empty();
}

// A value of another type than the one asked for was not written by this program (a dword where a
// text is stored, a text that is no number where a number is asked for): it is a line that did not
// read, left out as such, and the program's own value takes its place.
void CProfile::WrongType(std::string_view key, const Entry& entry) const {
    if (entry.unread) return;
    entry.unread = true;
    LeaveOut(entry.line);
    if (!m_keepsAside) return;  // a store of text alone says nothing
    plat::Warn("the settings file " + File().string() + " holds a value of another type in line " +
               std::to_string(entry.line) + " (" + std::string(key) + "\\" + entry.name +
               "); it is left out" + Keep("the file as it was is at "));
}

std::vector<int> CProfile::Parse(std::string_view text) {
    std::vector<int> skipped;
    Section* current = nullptr;
    bool sectionLost = false;  // the section header before these lines did not read
    int number = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        ++number;
        std::string_view line = text.substr(start, end - start);
        // A last line without its line end was added by hand (the store writes the file whole and
        // atomically): it is taken like any other when it reads.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            sectionLost = line.back() != ']';
            if (sectionLost) {
                skipped.push_back(number);
                continue;
            }
            m_sections.push_back(Section{std::string(line.substr(1, line.size() - 2)), {}});
            current = &m_sections.back();
            continue;
        }
        // A value belongs to the section above it; where that did not read, neither does it.
        std::optional<Entry> entry = current && !sectionLost ? ParseEntry(line) : std::nullopt;
        if (!entry) {
            skipped.push_back(number);
            continue;
        }
        entry->line = number;
        current->entries.push_back(std::move(*entry));
    }
    return skipped;
}

std::optional<CProfile::Entry> CProfile::ParseEntry(std::string_view line) {
    Entry e;
    const auto eq = UnescapeUntil(line, '=', e.name);
    if (!eq) return std::nullopt;
    const std::string_view rest = line.substr(*eq + 1);
    if (rest.starts_with("sz:")) {
        std::string v;
        if (!UnescapeUntil(rest.substr(3), std::nullopt, v)) return std::nullopt;
        e.value = std::move(v);
    } else if (rest.starts_with("dword:")) {
        std::int32_t v = 0;
        const auto body = rest.substr(6);
        const auto r = std::from_chars(body.data(), body.data() + body.size(), v);
        if (r.ec != std::errc() || r.ptr != body.data() + body.size()) return std::nullopt;
        e.value = v;
    } else if (rest.starts_with("hex:")) {
        auto bytes = Unhex(rest.substr(4));
        if (!bytes) return std::nullopt;
        e.value = std::move(*bytes);
    } else {
        return std::nullopt;
    }
    return e;
}

bool CProfile::Section::HoldsARead() const {
    return std::any_of(entries.begin(), entries.end(), [](const Entry& e) { return !e.unread; });
}

std::string CProfile::Serialise() const {
    std::string out = "; TRQ-K settings. sz: text, dword: number, hex: bytes.\n";
    for (const auto& s : m_sections) {
        if (!s.HoldsARead()) continue;
        out += "[" + s.key + "]\n";
        for (const auto& e : s.entries) {
            if (e.unread) continue;
            out += EscapeText(e.name, true) + "=";
            if (auto* str = std::get_if<std::string>(&e.value))
                out += "sz:" + EscapeText(*str, false);
            else if (auto* num = std::get_if<std::int32_t>(&e.value))
                out += "dword:" + std::to_string(*num);
            else
                out += "hex:" + Hex(std::get<std::vector<std::uint8_t>>(e.value));
            out += "\n";
        }
    }
    return out;
}

const CProfile::Entry* CProfile::Find(std::string_view key, std::string_view name) const {
    const std::string k = Trimmed(key);
    for (const auto& s : m_sections) {
        if (!EqualNoCase(s.key, k)) continue;
        for (const auto& e : s.entries)
            if (!e.unread && EqualNoCase(e.name, name)) return &e;
    }
    return nullptr;
}

int CProfile::GetInt(std::string_view key, std::string_view name, int nDefault) const {
    std::lock_guard lock(m_mutex);
    const Entry* e = Find(key, name);
    if (!e) return nDefault;
    if (auto* num = std::get_if<std::int32_t>(&e->value)) return *num;
    // A number stored as text reads as that number, as the profile functions do.
    if (auto* str = std::get_if<std::string>(&e->value)) {
        int v = 0;
        auto r = std::from_chars(str->data(), str->data() + str->size(), v);
        if (r.ec == std::errc()) return v;
    }
    WrongType(key, *e);
    return nDefault;
}

std::string CProfile::GetString(std::string_view key, std::string_view name, std::string_view def) const {
    std::lock_guard lock(m_mutex);
    const Entry* e = Find(key, name);
    if (!e) return std::string(def);
    if (auto* str = std::get_if<std::string>(&e->value)) return *str;
    if (auto* num = std::get_if<std::int32_t>(&e->value)) return std::to_string(*num);
    WrongType(key, *e);
    return std::string(def);
}

std::optional<std::vector<std::uint8_t>> CProfile::GetBinary(std::string_view key,
                                                             std::string_view name) const {
    std::lock_guard lock(m_mutex);
    const Entry* e = Find(key, name);
    if (!e) return std::nullopt;
    if (auto* bytes = std::get_if<std::vector<std::uint8_t>>(&e->value)) return *bytes;
    WrongType(key, *e);
    return std::nullopt;
}

bool CProfile::HasValue(std::string_view key, std::string_view name) const {
    std::lock_guard lock(m_mutex);
    return Find(key, name) != nullptr;
}

bool CProfile::Put(std::string_view key, std::string_view name, Value value) {
    std::lock_guard lock(m_mutex);
    const std::string k = Trimmed(key);
    Section* section = nullptr;
    for (auto& s : m_sections)
        if (EqualNoCase(s.key, k)) section = &s;
    if (!section) {
        m_sections.push_back(Section{k, {}});
        section = &m_sections.back();
    }
    for (auto& e : section->entries)
        if (EqualNoCase(e.name, name)) {
            e.value = std::move(value);
            e.unread = false;
            return Changed();
        }
    section->entries.push_back(Entry{std::string(name), std::move(value)});
    return Changed();
}

bool CProfile::WriteInt(std::string_view key, std::string_view name, int value) {
    return Put(key, name, static_cast<std::int32_t>(value));
}

bool CProfile::WriteString(std::string_view key, std::string_view name, std::string_view value) {
    return Put(key, name, std::string(value));
}

bool CProfile::WriteBinary(std::string_view key, std::string_view name, std::span<const std::uint8_t> value) {
    return Put(key, name, std::vector<std::uint8_t>(value.begin(), value.end()));
}

bool CProfile::DeleteValue(std::string_view key, std::string_view name) {
    std::lock_guard lock(m_mutex);
    const std::string k = Trimmed(key);
    bool removed = false;
    for (auto& s : m_sections) {
        if (!EqualNoCase(s.key, k)) continue;
        auto before = s.entries.size();
        std::erase_if(s.entries, [&](const Entry& e) { return EqualNoCase(e.name, name); });
        removed = removed || s.entries.size() != before;
    }
    return removed ? Changed() : false;
}

bool CProfile::DeleteKey(std::string_view key) {
    std::lock_guard lock(m_mutex);
    const std::string k = Trimmed(key);
    if (k.empty()) return DeleteAll();
    auto before = m_sections.size();
    std::erase_if(m_sections, [&](const Section& s) {
        return EqualNoCase(s.key, k) || StartsWithNoCase(s.key, k + "\\");
    });
    return m_sections.size() != before ? Changed() : true;
}

bool CProfile::DeleteAll() {
    std::lock_guard lock(m_mutex);
    m_sections.clear();
    return Changed();
}

std::vector<std::string> CProfile::EnumValues(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    const std::string k = Trimmed(key);
    std::vector<std::string> names;
    for (const auto& s : m_sections)
        if (EqualNoCase(s.key, k))
            for (const auto& e : s.entries)
                if (!e.unread) names.push_back(e.name);
    return names;
}

std::vector<std::string> CProfile::EnumKeys(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    const std::string k = Trimmed(key);
    const std::string prefix = k.empty() ? "" : k + "\\";
    std::vector<std::string> names;
    for (const auto& s : m_sections) {
        if (!s.HoldsARead() || !StartsWithNoCase(s.key, prefix) || s.key.size() == prefix.size()) continue;
        std::string child = s.key.substr(prefix.size());
        child = child.substr(0, child.find('\\'));
        if (std::none_of(names.begin(), names.end(),
                         [&](const std::string& n) { return EqualNoCase(n, child); }))
            names.push_back(child);
    }
    return names;
}

void CProfile::SetAutoFlush(bool on) {
    std::lock_guard lock(m_mutex);
    m_autoFlush = on;
    if (on && m_dirty) Flush();
}

bool CProfile::Changed() {
    m_dirty = true;
    return m_autoFlush ? Flush() : true;
}

bool CProfile::Flush(std::string* error) {
    std::lock_guard lock(m_mutex);
    if (!m_dirty) return true;
    std::string reason;
    if (!m_file.Write(Serialise(), &reason)) {
        m_unsaved.Warn(NotSaved(reason));
        if (error) *error = reason;
        return false;
    }
    m_unsaved.Forget();
    m_dirty = false;
    return true;
}

namespace plat {

namespace {
std::unique_ptr<CProfile>& AppProfileSlot() {
    static std::unique_ptr<CProfile> slot;
    return slot;
}
}  // namespace

CProfile& AppProfile() {
    auto& slot = AppProfileSlot();
    if (!slot) slot = std::make_unique<CProfile>(AppConfigDir() / "TRQ-K.ini");
    return *slot;
}

void ResetAppProfile() {
    AppProfileSlot().reset();
}

}  // namespace plat
