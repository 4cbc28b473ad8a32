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
#include <map>
#include <mutex>
#include <sstream>

#include "platform/RegularFile.h"
#include "platform/UniqueFd.h"

namespace fs = std::filesystem;

namespace plat {

const char* const kCompanyFolder = "Marvex";

namespace {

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

std::string Unquote(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return s;
}

}  // namespace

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

fs::path RuntimeDir() {
    fs::path p = EnvPath("XDG_RUNTIME_DIR");
    if (!p.empty()) return p;
    fs::path fallback = fs::path("/tmp") / ("trqk-runtime-" + std::to_string(getuid()));
    ::mkdir(fallback.c_str(), 0700);
    return fallback;
}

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

bool WriteFileAtomic(const fs::path& path, std::span<const std::uint8_t> bytes, std::string* error,
                     LinkAtName links) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    CAtomicFileWriter file;
    return file.Open(path, false, error, links) &&
           file.Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error) &&
           file.Commit(error);
}

bool WriteFileAtomic(const fs::path& path, std::string_view text, std::string* error, LinkAtName links) {
    return WriteFileAtomic(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                           error, links);
}

fs::path DamagedCopyName(const fs::path& file) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    fs::path base = file;
    base += std::string(".damaged-") + stamp;
    fs::path aside = base;
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n) {
        aside = base;
        aside += "-" + std::to_string(n);
    }
    return aside;
}

fs::path KeepBeside(const fs::path& file, bool readable, std::string* error, const std::string* asRead) {
    if (!readable) {
        // Moved aside whole, which needs no right to read it.
        const fs::path aside = DamagedCopyName(file);
        std::error_code ec;
        fs::rename(file, aside, ec);
        if (ec && error) *error = ec.message();
        return ec ? fs::path() : aside;
    }
    std::string onDisk;
    if (!asRead) {
        std::string why;
        if (ReadRegularFile(file, onDisk, std::numeric_limits<std::size_t>::max(), &why) != FileRead::Read) {
            if (error) *error = why.empty() ? "not read" : why;
            return {};
        }
    }
    const std::string& content = asRead ? *asRead : onDisk;
    // What was kept in this run: the same content is not kept a second time (a write that failed
    // and is tried again, a store opened anew).
    struct Kept {
        std::size_t hash;
        std::size_t size;
        fs::path copy;
    };
    static std::mutex mutex;
    static std::map<fs::path, Kept> kept;
    const std::size_t hash = std::hash<std::string>{}(content);
    const std::lock_guard lock(mutex);
    std::error_code ec;
    if (const auto it = kept.find(file); it != kept.end() && it->second.hash == hash &&
                                         it->second.size == content.size() &&
                                         fs::exists(fs::symlink_status(it->second.copy, ec)))
        return it->second.copy;
    // A new file with the rights of the file it keeps (settings may be private to their user).
    struct stat status {};
    const mode_t mode = ::stat(file.c_str(), &status) == 0 ? (status.st_mode & 0666) : 0600;
    const fs::path aside = DamagedCopyName(file);
    CUniqueFd copy(::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (!copy || !WriteAll(copy, content) || ::fsync(copy.Get()) != 0 || !copy.Close()) {
        if (error) *error = std::strerror(errno);
        if (copy) copy.Reset();
        ::unlink(aside.c_str());
        return {};
    }
    kept[file] = Kept{hash, content.size(), aside};
    return aside;
}

bool CanWriteInto(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::is_directory(folder, error) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

void Warn(std::string_view text) {
    std::cerr << "trqk: warning: " << text << std::endl;
}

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
