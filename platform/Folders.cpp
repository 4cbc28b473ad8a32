#include "platform/Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <sstream>

#include "platform/AtomicFileWriter.h"
#include "platform/RegularFile.h"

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

bool WriteFileAtomic(const fs::path& path, std::span<const std::uint8_t> bytes, std::string* error) {
    std::error_code ec;
    const fs::path target = CAtomicFileWriter::ThroughLinks(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    CAtomicFileWriter file;
    return file.Open(target, false, error) &&
           file.Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error) &&
           file.Commit(error);
}

bool WriteFileAtomic(const fs::path& path, std::string_view text, std::string* error) {
    return WriteFileAtomic(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                           error);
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

bool CanWriteInto(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::is_directory(folder, error) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

void Warn(std::string_view text) {
    std::cerr << "trqk: warning: " << text << std::endl;
}

}  // namespace plat
