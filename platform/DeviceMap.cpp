#include "platform/DeviceMap.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/Folders.h"
#include "platform/UniqueFd.h"
#include "platform/net/Ipv4.h"

namespace fs = std::filesystem;

namespace plat {

namespace {

// Holds an exclusive lock on "<file>.lock" for its lifetime.
class FileLock {
public:
    explicit FileLock(const fs::path& file) {
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        m_fd.Reset(::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        if (m_fd) ::flock(m_fd.Get(), LOCK_EX);
    }

private:
    CUniqueFd m_fd;  // the lock ends with the descriptor
};

struct Pair {
    std::string first;
    std::string second;
    int line = 0;  // where it stands in the file, from 1
};

// Lines of "a<TAB>b", comments skipped; malformed lines skipped too, and named in *skipped.
std::vector<Pair> ParsePairs(std::string_view text, std::vector<std::string>* skipped = nullptr) {
    std::vector<Pair> pairs;
    int number = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string line(text.substr(start, end - start));
        start = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        auto tab = line.find('\t');
        // An Ethernet interface port may be declared by its target alone.
        if (tab == std::string::npos && IsTcpDevicePath(line)) {
            pairs.push_back({line, "", number});
        } else if (tab == std::string::npos || tab == 0) {
            if (skipped) skipped->push_back("line " + std::to_string(number) + ": " + line);
        } else {
            pairs.push_back({line.substr(0, tab), line.substr(tab + 1), number});
        }
    }
    return pairs;
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<Pair> ReadPairs(const fs::path& file) {
    return ParsePairs(ReadText(file));
}

// A terminal device: a character device that the terminal layer serves (a serial port, a USB
// adapter, a pseudo-terminal), which the system lists as such.
bool IsTerminalDevice(const struct stat& st) {
    if (!S_ISCHR(st.st_mode)) return false;
    std::error_code ec;
    const fs::path subsystem = "/sys/dev/char/" + std::to_string(major(st.st_rdev)) + ":" +
                               std::to_string(minor(st.st_rdev)) + "/subsystem";
    if (fs::read_symlink(subsystem, ec).filename() == "tty") return true;
    // Pseudo-terminals are not in that list; their major numbers are named "pts" in the drivers'.
    std::ifstream drivers("/proc/devices");
    std::string line;
    const std::string major = std::to_string(::major(st.st_rdev));
    while (std::getline(drivers, line)) {
        if (line.rfind("Block", 0) == 0) break;
        std::istringstream words(line);
        std::string number, name;
        if (words >> number >> name && number == major && name == "pts") return true;
    }
    return false;
}

// Why a map entry is no port ("" when it is one, or may become one: a path not there now).
std::string NoPortReason(const std::string& path) {
    if (IsTcpDevicePath(path))
        return ParseTcpTarget(std::string_view(path).substr(std::strlen(kTcpDevicePrefix)))
                   ? ""
                   : "no tcp:ADDRESS:PORT declaration";
    if (path.empty() || path[0] != '/') return "no absolute path";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "";
    return IsTerminalDevice(st) ? "" : "no terminal device";
}

// Each skipped line is said once in the program's run, not at every reading of the map.
void WarnSkipped(const std::vector<std::string>& skipped) {
    static std::mutex mutex;
    static std::set<std::string> said;
    std::lock_guard lock(mutex);
    for (const std::string& line : skipped)
        if (said.insert(line).second)
            Warn("the device map " + DeviceMapFile().string() + " names no port in " + line +
                 "; it is skipped");
}

bool WritePairs(const fs::path& file, const std::vector<Pair>& pairs, const char* header) {
    std::ostringstream out;
    out << header;
    for (const Pair& p : pairs) out << p.first << '\t' << p.second << '\n';
    return WriteFileAtomic(file, out.str());
}

constexpr const char* kComNamesHeader = "# Stable port names: device key, tab, COM number.\n";

bool Clean(const std::string& s) {
    return s.find_first_of("\t\r\n") == std::string::npos;
}

bool Acceptable(const std::string& path) {
    return !path.empty() && (path[0] == '/' || IsTcpDevicePath(path));
}

}  // namespace

bool IsTcpDevicePath(const std::string& path) {
    return path.rfind(kTcpDevicePrefix, 0) == 0;
}

fs::path DeviceMapFile() {
    return AppConfigDir() / "devices.map";
}
fs::path ComNamesFile() {
    return AppConfigDir() / "comnames";
}

std::vector<MappedDevice> ParseMappedDevices(std::string_view text, std::vector<std::string>* skipped) {
    std::vector<MappedDevice> devices;
    std::vector<std::string> notPorts;
    for (const Pair& p : ParsePairs(text, &notPorts)) {
        if (const std::string why = NoPortReason(p.first); !why.empty())
            notPorts.push_back("line " + std::to_string(p.line) + ": " + p.first + " (" + why + ")");
        else
            devices.push_back({p.first, p.second});
    }
    if (skipped) *skipped = std::move(notPorts);
    return devices;
}

std::vector<MappedDevice> ReadMappedDevices(std::vector<std::string>* skipped) {
    std::vector<std::string> notPorts;
    std::vector<MappedDevice> devices = ParseMappedDevices(ReadText(DeviceMapFile()), &notPorts);
    if (!notPorts.empty()) WarnSkipped(notPorts);
    if (skipped) *skipped = std::move(notPorts);
    return devices;
}

bool AddMappedDevice(const std::string& path, const std::string& description) {
    if (!Acceptable(path) || !Clean(path) || !Clean(description)) return false;
    FileLock lock(DeviceMapFile());
    auto pairs = ReadPairs(DeviceMapFile());
    std::erase_if(pairs, [&](const auto& p) { return p.first == path; });
    pairs.push_back({path, description});
    return WritePairs(DeviceMapFile(), pairs, "# Extra serial devices: path, tab, description.\n");
}

bool RemoveMappedDevice(const std::string& path) {
    FileLock lock(DeviceMapFile());
    auto pairs = ReadPairs(DeviceMapFile());
    const auto before = pairs.size();
    std::erase_if(pairs, [&](const auto& p) { return p.first == path; });
    if (pairs.size() == before) return false;
    return WritePairs(DeviceMapFile(), pairs, "# Extra serial devices: path, tab, description.\n");
}

std::string ComNameFor(const std::string& key) {
    if (key.empty() || !Clean(key)) return {};
    FileLock lock(ComNamesFile());
    auto pairs = ReadPairs(ComNamesFile());
    // A declaration that names no port holds no number (one kept by an earlier version goes).
    const bool dropped = std::erase_if(pairs, [](const Pair& p) {
                             return IsTcpDevicePath(p.first) && !NoPortReason(p.first).empty();
                         }) > 0;
    if (IsTcpDevicePath(key) && !NoPortReason(key).empty()) {
        if (dropped) WritePairs(ComNamesFile(), pairs, kComNamesHeader);
        return {};
    }
    std::set<int> taken;
    for (const Pair& p : pairs) {
        int number = 0;
        auto r = std::from_chars(p.second.data(), p.second.data() + p.second.size(), number);
        if (r.ec != std::errc() || number < 1) continue;
        if (p.first == key) {
            if (dropped) WritePairs(ComNamesFile(), pairs, kComNamesHeader);
            return "COM" + std::to_string(number);
        }
        taken.insert(number);
    }
    int number = 1;
    while (taken.count(number)) ++number;
    pairs.push_back({key, std::to_string(number)});
    WritePairs(ComNamesFile(), pairs, kComNamesHeader);
    return "COM" + std::to_string(number);
}

std::string AssignComName(const std::string& key, int number) {
    if (key.empty() || !Clean(key) || number < 1 || number > 9999) return {};
    FileLock lock(ComNamesFile());
    auto pairs = ReadPairs(ComNamesFile());
    const std::string text = std::to_string(number);
    std::erase_if(pairs, [&](const Pair& p) { return p.first == key || p.second == text; });
    pairs.push_back({key, text});
    if (!WritePairs(ComNamesFile(), pairs, kComNamesHeader)) return {};
    return "COM" + text;
}

}  // namespace plat
