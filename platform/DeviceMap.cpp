#include "platform/DeviceMap.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

#include "platform/Folders.h"
#include "platform/RegularFile.h"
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

// Said once in the program's run, not at every reading.
void WarnOnce(const std::string& text) {
    static std::mutex mutex;
    static std::set<std::string> said;
    std::lock_guard lock(mutex);
    if (said.insert(text).second) Warn(text);
}

// The file's text; empty when there is none, or when it is no regular file (a FIFO there would hold
// the reader until some other program wrote to it), which is said.
std::string ReadText(const fs::path& file) {
    std::string text;
    std::string error;
    switch (ReadRegularFile(file, text, std::numeric_limits<std::size_t>::max(), &error)) {
        case FileRead::Read:
        case FileRead::Missing:
            break;
        case FileRead::NotRegular:
            WarnOnce(file.string() + " is not a regular file; it is not read");
            break;
        default:
            WarnOnce(file.string() + " could not be read (" + error + ")");
            break;
    }
    return text;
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

void WarnSkipped(const std::vector<std::string>& skipped) {
    for (const std::string& line : skipped)
        WarnOnce("the device map " + DeviceMapFile().string() + " names no port in " + line +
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

// The number of a remembered name, when it is one (from 1).
std::optional<int> ComNumber(const std::string& text) {
    int number = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), number);
    if (r.ec != std::errc() || number < 1) return std::nullopt;
    return number;
}

// The remembered names. A number held by two devices (a line added by hand) would give both one
// name, and one of them would be lost: the first line keeps it, a later one gets the lowest free
// number, the file is written again and the change is said.
std::vector<Pair> ReadComNames() {
    std::vector<Pair> pairs = ReadPairs(ComNamesFile());
    std::set<int> held;
    for (const Pair& p : pairs)
        if (const auto number = ComNumber(p.second)) held.insert(*number);
    std::set<int> seen;
    bool repaired = false;
    for (Pair& p : pairs) {
        const auto number = ComNumber(p.second);
        if (!number || seen.insert(*number).second) continue;
        int free = 1;
        while (held.count(free)) ++free;
        held.insert(free);
        WarnOnce(ComNamesFile().string() + " gives COM" + std::to_string(*number) +
                 " to more than one port; " + p.first + " is COM" + std::to_string(free) + " from now on");
        p.second = std::to_string(free);
        repaired = true;
    }
    if (repaired) WritePairs(ComNamesFile(), pairs, kComNamesHeader);
    return pairs;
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
    auto pairs = ReadComNames();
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
        const auto number = ComNumber(p.second);
        if (!number) continue;
        if (p.first == key) {
            if (dropped) WritePairs(ComNamesFile(), pairs, kComNamesHeader);
            return "COM" + std::to_string(*number);
        }
        taken.insert(*number);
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
    auto pairs = ReadComNames();
    const std::string text = std::to_string(number);
    std::erase_if(pairs, [&](const Pair& p) { return p.first == key || ComNumber(p.second) == number; });
    pairs.push_back({key, text});
    if (!WritePairs(ComNamesFile(), pairs, kComNamesHeader)) return {};
    return "COM" + text;
}

}  // namespace plat
