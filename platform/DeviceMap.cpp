#include "platform/DeviceMap.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/Folders.h"
#include "platform/UniqueFd.h"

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

// Lines of "a<TAB>b", comments and malformed lines skipped.
std::vector<std::pair<std::string, std::string>> ReadPairs(const fs::path& file) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        auto tab = line.find('\t');
        // An Ethernet interface port may be declared by its target alone.
        if (tab == std::string::npos && IsTcpDevicePath(line)) pairs.emplace_back(line, "");
        if (tab == std::string::npos || tab == 0) continue;
        pairs.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return pairs;
}

bool WritePairs(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& pairs,
                const char* header) {
    std::ostringstream out;
    out << header;
    for (const auto& [a, b] : pairs) out << a << '\t' << b << '\n';
    return WriteFileAtomic(file, out.str());
}

bool Clean(const std::string& s) { return s.find_first_of("\t\r\n") == std::string::npos; }

bool Acceptable(const std::string& path) {
    return !path.empty() && (path[0] == '/' || IsTcpDevicePath(path));
}

}  // namespace

bool IsTcpDevicePath(const std::string& path) { return path.rfind(kTcpDevicePrefix, 0) == 0; }

fs::path DeviceMapFile() { return AppConfigDir() / "devices.map"; }
fs::path ComNamesFile() { return AppConfigDir() / "comnames"; }

std::vector<MappedDevice> ReadMappedDevices() {
    std::vector<MappedDevice> devices;
    for (auto& [path, description] : ReadPairs(DeviceMapFile()))
        if (Acceptable(path)) devices.push_back({path, description});
    return devices;
}

bool AddMappedDevice(const std::string& path, const std::string& description) {
    if (!Acceptable(path) || !Clean(path) || !Clean(description)) return false;
    FileLock lock(DeviceMapFile());
    auto pairs = ReadPairs(DeviceMapFile());
    std::erase_if(pairs, [&](const auto& p) { return p.first == path; });
    pairs.emplace_back(path, description);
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
    std::set<int> taken;
    for (const auto& [k, n] : pairs) {
        int number = 0;
        auto r = std::from_chars(n.data(), n.data() + n.size(), number);
        if (r.ec != std::errc() || number < 1) continue;
        if (k == key) return "COM" + std::to_string(number);
        taken.insert(number);
    }
    int number = 1;
    while (taken.count(number)) ++number;
    pairs.emplace_back(key, std::to_string(number));
    WritePairs(ComNamesFile(), pairs, "# Stable port names: device key, tab, COM number.\n");
    return "COM" + std::to_string(number);
}

}  // namespace plat
