/*
 * Finds the user's XDG folders, falling back to paths below the home folder, and accepts a runtime
 * folder only when this user owns it and others have no access to it. Whole files are written
 * through CWholeFileWriter: open, write, then commit. Warnings go to standard error. CSaidOnce
 * keeps a locked set of texts it has already said, and WarnOnce uses one for the whole program.
 * NamedFew shortens long lists in messages to kItemsNamed items and a count of the rest.
 */
#include "platform/Folders.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <limits>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/RegularFile.h"

namespace fs = std::filesystem;

namespace plat {

// The last part of AppConfigDir() and AppDataDir().
const char* const kCompanyFolder = "Marvex";

namespace {

// Empty when the variable is unset or its value does not start with '/'.
fs::path EnvPath(const char* name) {
    const char* v = std::getenv(name);
    // The XDG rules ignore relative paths.
    if (v && *v == '/') return fs::path(v);
    return {};
}

fs::path XdgOr(const char* name, const char* fallbackBelowHome) {
    fs::path p = EnvPath(name);
    return p.empty() ? HomeDir() / fallbackBelowHome : p;
}

// Strips trailing newline, CR and space, then one pair of surrounding quotes: `"$HOME/Docs"\r`
// becomes `$HOME/Docs`.
std::string Unquote(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return s;
}

// That the runtime folder given is not used, or that there is none: once in the program's run for
// each.
void SayRuntimeFolder(const fs::path& given, const fs::path& fallback, bool usable) {
    // Says nothing when no variable was given and the fallback is usable. Because WarnOnce keys on
    // the text, each distinct case is said once.
    if (given.empty() && usable) return;
    constexpr const char* kNotOwn = " is not a folder of this user's own closed to others";
    std::string text = given.empty() ? std::string() : given.string() + kNotOwn + "; ";
    text += usable ? "the runtime folder is " + fallback.string()
                   : fallback.string() + kNotOwn +
                         "; the program runs without a runtime folder (no port lending between programs, no "
                         "restart after Reset Views)";
    WarnOnce(text);
}

}  // namespace

// Tries an absolute $HOME, then the passwd entry of the real user, then "/tmp".
fs::path HomeDir() {
    fs::path p = EnvPath("HOME");
    if (!p.empty()) return p;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

fs::path ConfigHome() {
    return XdgOr("XDG_CONFIG_HOME", ".config");
}
fs::path DataHome() {
    return XdgOr("XDG_DATA_HOME", ".local/share");
}
fs::path StateHome() {
    return XdgOr("XDG_STATE_HOME", ".local/state");
}

// The owner must be the effective user and every group and other bit must be clear: mode 0700
// passes and 0750 fails.
bool IsPrivate(const struct stat& status) {
    return status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

// lstat does not follow a link, so a link to a private folder is not a folder here and fails.
bool IsPrivateFolder(const fs::path& folder) {
    struct stat status {};
    return ::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && IsPrivate(status);
}

// The mkdir result is ignored because IsPrivateFolder() then judges whatever stands there, whether
// made now or earlier. For uid 1000 the fallback is e.g. /tmp/trqk-runtime-1000.
fs::path RuntimeDir() {
    const fs::path given = EnvPath("XDG_RUNTIME_DIR");
    if (!given.empty() && IsPrivateFolder(given)) return given;
    std::error_code ec;
    fs::path temporary = fs::temp_directory_path(ec);
    if (ec) temporary = "/tmp";
    const fs::path fallback = temporary / ("trqk-runtime-" + std::to_string(::getuid()));
    ::mkdir(fallback.c_str(), 0700);
    const bool usable = IsPrivateFolder(fallback);
    SayRuntimeFolder(given, fallback, usable);
    return usable ? fallback : fs::path();
}

// Lines without the key are skipped. A value is used when it starts with $HOME or '/':
// "$HOME/Docs" becomes HomeDir()/"Docs". Any other value moves on to the next line.
fs::path DocumentsDir() {
    std::string text;
    ReadRegularFile(ConfigHome() / "user-dirs.dirs", text);
    std::istringstream dirs(text);
    std::string line;
    while (std::getline(dirs, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        if (line.rfind(key, 0) != 0) continue;
        std::string value = Unquote(line.substr(key.size()));
        if (value.rfind("$HOME", 0) == 0) return HomeDir() / value.substr(value.size() > 5 ? 6 : 5);
        if (!value.empty() && value[0] == '/') return value;
    }
    return HomeDir() / "Documents";
}

fs::path AppConfigDir() {
    return ConfigHome() / kCompanyFolder;
}
fs::path AppDataDir() {
    return DataHome() / kCompanyFolder;
}

// A failure to create the folders is not reported here; the Open() that follows fails instead. The
// && chain stops at the first step that fails, leaving *error set by that step.
bool WriteFileAtomic(const fs::path& path, std::span<const std::uint8_t> bytes, std::string* error,
                     LinkAtName links) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    CWholeFileWriter file;
    return file.Open(path, error, links) &&
           file.Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error) &&
           file.Commit(error);
}

// Reads the same bytes as unsigned bytes; nothing is copied.
bool WriteFileAtomic(const fs::path& path, std::string_view text, std::string* error, LinkAtName links) {
    return WriteFileAtomic(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                           error, links);
}

// Write and search permission are both needed to create entries. access() checks them for the real
// user.
bool CanWriteInto(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::is_directory(folder, error) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

void Warn(std::string_view text) {
    std::cerr << "trqk: warning: " << text << std::endl;
}

// The set is checked under the lock, but the text is printed outside it. False when the text was
// said before.
bool CSaidOnce::Warn(std::string_view text) {
    {
        const std::lock_guard lock(m_mutex);
        if (!m_said.emplace(text).second) return false;
    }
    plat::Warn(text);
    return true;
}

// Marks the text as said without printing it.
void CSaidOnce::Said(std::string_view text) {
    const std::lock_guard lock(m_mutex);
    m_said.emplace(text);
}

void CSaidOnce::Forget() {
    const std::lock_guard lock(m_mutex);
    m_said.clear();
}

// One set for the whole program, so each text is printed at most once.
void WarnOnce(std::string_view text) {
    static CSaidOnce said;
    said.Warn(text);
}

// Only the first kItemsNamed items are built. With 13 items and the default text the result is "a,
// …, j and 3 more". A template without "%s" gives the bare list. The second "%s" is looked for
// after the inserted list, so a "%s" inside an item is never replaced.
std::string NamedFew(std::size_t count, const std::function<std::string(std::size_t)>& item,
                     std::string_view andMore, std::string_view separator) {
    std::string named;
    for (std::size_t i = 0; i < count && i < kItemsNamed; ++i) {
        if (i > 0) named += separator;
        named += item(i);
    }
    if (count <= kItemsNamed) return named;
    std::string out(andMore);
    const auto first = out.find("%s");
    if (first == std::string::npos) return named;
    out.replace(first, 2, named);
    if (const auto second = out.find("%s", first + named.size()); second != std::string::npos)
        out.replace(second, 2, std::to_string(count - kItemsNamed));
    return out;
}

std::string NamedFew(const std::vector<std::string>& items, std::string_view andMore,
                     std::string_view separator) {
    return NamedFew(
        items.size(), [&](std::size_t i) { return items[i]; }, andMore, separator);
}

}  // namespace plat
