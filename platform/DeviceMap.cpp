#include "platform/DeviceMap.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_map>

#include "platform/Folders.h"
#include "platform/RegularFile.h"
#include "platform/UniqueFd.h"
#include "platform/UserFile.h"
#include "platform/net/Ipv4.h"

namespace fs = std::filesystem;

namespace plat {

namespace {

// A line of the file: a pair, or a comment or blank line that is kept as it stands.
struct Pair {
    std::string first;  // a comment's or blank line's whole text
    std::string second;
    int line = 0;  // where it stands in the file, from 1
    bool comment = false;
};

// Lines of "a<TAB>b", and the comments and blank lines between them; malformed lines are left out,
// and named in *skipped.
std::vector<Pair> ParsePairs(std::string_view text, std::vector<std::string>* skipped = nullptr) {
    std::vector<Pair> pairs;
    int number = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string line(text.substr(start, end - start));
        start = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') {
            pairs.push_back({std::move(line), "", number, true});
            continue;
        }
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

// Holds an exclusive lock on "<file>.lock" for its lifetime, which the other programs' changes of the
// file take as well, and the lock of this program's threads. The lock file is a regular file reached
// through no link (OpenRegularFile): something else at its name (a link, a FIFO, a device) is left
// as it stands, and the file is changed under the threads' lock alone, which is said once.
class FileLock {
public:
    explicit FileLock(const fs::path& file) : m_threads(ThreadsMutex()) {
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        const fs::path name = file.string() + ".lock";
        RegularFile lock = OpenRegularFile(name, FileOpenMode::Lock);
        if (!lock) {
            WarnOnce(name.string() + " cannot be a lock file (" + lock.Failure() + "); " + file.string() +
                     " is changed without it");
            return;
        }
        m_fd = std::move(lock.fd);
        while (::flock(m_fd.Get(), LOCK_EX) != 0 && errno == EINTR) {
        }
    }

private:
    static std::mutex& ThreadsMutex() {
        static std::mutex mutex;
        return mutex;
    }

    const std::lock_guard<std::mutex> m_threads;
    CUniqueFd m_fd;  // the lock ends with the descriptor
};

// A line of a file as a warning shows it: bytes that are no printable ASCII as \xNN, and no longer
// than a line of a terminal.
std::string Printable(std::string_view text) {
    constexpr std::size_t kLongest = 100;
    std::string out;
    for (const char c : text) {
        if (out.size() >= kLongest) return out + "...";
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            constexpr const char* kHex = "0123456789abcdef";
            out += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 15];
        }
    }
    return out;
}

// A file's contents as read: its lines, those that did not read, and how the reading went.
struct FileContents {
    explicit FileContents(const fs::path& name) : file(name) {}
    CUserFile file;  // as read
    std::vector<Pair> pairs;
    std::vector<std::string> skipped;  // "line N: text" of each line that did not read
    std::string error;
};

// A file as the system last saw it: another file, or this one changed, is another identity.
struct FileIdentity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    std::int64_t mtimeNs = 0;
    std::int64_t ctimeNs = 0;  // a change of its rights too
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOf(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    const auto ns = [](const timespec& t) {
        return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    return FileIdentity{st.st_dev, st.st_ino, st.st_size, ns(st.st_mtim), ns(st.st_ctim)};
}

// A file's text and what was wrong with it; a FIFO or a folder in its place is not read (a FIFO would
// hold the reader until some other program wrote to it), which is said. A file that could not be
// read is said by the user of the reading (SayNotRead), once in one line with what became of it
// when it is written (WritePairs).
std::shared_ptr<const FileContents> ReadContents(const fs::path& file) {
    auto contents = std::make_shared<FileContents>(file);
    if (contents->file.Read(&contents->error) == FileRead::NotRegular)
        WarnOnce(file.string() + " is not a regular file; it is not read");
    contents->pairs = ParsePairs(contents->file.Text(), &contents->skipped);
    if (!contents->skipped.empty()) contents->file.LeftOut();
    return contents;
}

// The contents of each file read, kept while the file stays as it was: a port list looks at both
// files many times, and a long file would take a good part of a second each time. A file changed in
// the last second is read again whatever its identity says, since the time of a change is kept only
// to a few milliseconds on some file systems.
std::shared_ptr<const FileContents> Contents(const fs::path& file) {
    struct Cached {
        FileIdentity identity;
        std::shared_ptr<const FileContents> contents;
    };
    static std::mutex mutex;
    static std::map<fs::path, Cached> cache;
    const std::optional<FileIdentity> before = IdentityOf(file);
    const auto settled = [&] {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        return before && std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() -
                                 std::max(before->mtimeNs, before->ctimeNs) >
                             std::int64_t{1000000000};
    };
    {
        std::lock_guard lock(mutex);
        const auto it = cache.find(file);
        if (it != cache.end() && before && it->second.identity == *before && settled())
            return it->second.contents;
    }
    auto contents = ReadContents(file);
    std::lock_guard lock(mutex);
    if (before && IdentityOf(file) == before)
        cache[file] = Cached{*before, contents};
    else
        cache.erase(file);
    return contents;
}

// A file that could not be read, where nothing is written after the reading.
void SayNotRead(const fs::path& file, const FileContents& read) {
    const FileRead how = read.file.HowRead();
    if (how != FileRead::Read && how != FileRead::Missing && how != FileRead::NotRegular)
        WarnOnce(file.string() + " could not be read (" + read.error + ")");
}

// What is said of a write of the file: once it was not read whole, where it was kept, or that it
// could not be, with what became of the write, in one line; otherwise only a failed write.
std::string WriteSaid(const fs::path& file, const FileContents& read, const CUserFile::Kept& kept,
                      bool written, const std::string& error) {
    if (kept.copy.empty() && kept.failure.empty())
        return written ? std::string() : file.string() + " is not written (" + error + ")";
    const std::string why = read.file.HowRead() == FileRead::Read
                                ? std::to_string(read.skipped.size()) + " of its lines did not read"
                                : read.error;
    const std::string said = file.string() + " could not be read whole (" + why + ")";
    if (!kept.failure.empty())
        return said + " and cannot be kept beside it (" + kept.failure + "); it is not written";
    return said + "; it is kept at " + kept.copy.string() +
           (written ? ", and written anew with what was read" : "; it is not written (" + error + ")");
}

// The major numbers of pseudo-terminals, as the drivers' list names them (read once: they are fixed
// while the system runs).
const std::set<unsigned>& PtsMajors() {
    static const std::set<unsigned> majors = [] {
        std::set<unsigned> found;
        std::ifstream drivers("/proc/devices");
        std::string line;
        while (std::getline(drivers, line)) {
            if (line.rfind("Block", 0) == 0) break;
            std::istringstream words(line);
            unsigned number = 0;
            std::string name;
            if (words >> number >> name && name == "pts") found.insert(number);
        }
        return found;
    }();
    return majors;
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
    return PtsMajors().count(major(st.st_rdev)) > 0;
}

// Why a map entry is no port ("" when it is one, or may become one: a path not there now); *present
// tells whether something stands at the path.
std::string NoPortReason(const std::string& path, bool* present = nullptr) {
    if (present) *present = IsTcpDevicePath(path);
    if (IsTcpDevicePath(path))
        return ParseTcpTarget(std::string_view(path).substr(std::strlen(kTcpDevicePrefix)))
                   ? ""
                   : "no tcp:ADDRESS:PORT declaration";
    if (path.empty() || path[0] != '/') return "no absolute path";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "";
    if (present) *present = true;
    return IsTerminalDevice(st) ? "" : "no terminal device";
}

// The lines of the map that name no port: the first few, then how many more (a map of random bytes
// would fill a terminal).
void WarnSkipped(const std::vector<std::string>& skipped) {
    WarnOnce("the device map " + DeviceMapFile().string() + " names no port in " +
             NamedFew(
                 skipped.size(), [&](std::size_t i) { return Printable(skipped[i]); }, "%s and %s more lines",
                 "; ") +
             "; they are skipped");
}

// Writes the file anew, once what it held is kept when it was not read whole (CUserFile): its
// comments and blank lines where they stood, the pairs given, and a header when it has no comment of
// its own. What became of it is said once.
bool WritePairs(const fs::path& file, const FileContents& read, const std::vector<Pair>& pairs,
                const char* header) {
    const bool commented = std::any_of(pairs.begin(), pairs.end(), [](const Pair& p) { return p.comment; });
    std::string out = commented ? "" : header;
    for (const Pair& p : pairs) {
        out += p.first;
        if (!p.comment) {
            out += '\t';
            out += p.second;
        }
        out += '\n';
    }
    CUserFile user = read.file;
    const CUserFile::Kept kept = user.Keep();
    std::string error;
    const bool written = user.Write(out, &error);
    if (const std::string said = WriteSaid(file, read, kept, written, error); !said.empty()) WarnOnce(said);
    return written;
}

constexpr const char* kComNamesHeader = "# Stable port names: device key, tab, COM number.\n";
constexpr const char* kMapHeader = "# Extra serial devices: path, tab, description.\n";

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

// The remembered names, as they are looked up; made once for each reading of the file.
struct ComNames {
    std::shared_ptr<const FileContents> read;
    std::vector<Pair> pairs;  // the file's, mended
    bool mended = false;      // they differ from the file's
    std::unordered_map<std::string, int> numbers;
    std::set<int> taken;
};

// A number held by two devices (a line added by hand) would give both one name, and one of them
// would be lost: the first line keeps it, a later one gets the lowest free number, and the change
// is said. A declaration that names no port holds no number (one kept by an earlier version goes).
std::shared_ptr<const ComNames> MendedComNames(std::shared_ptr<const FileContents> read) {
    auto names = std::make_shared<ComNames>();
    names->read = read;
    names->pairs = read->pairs;
    names->mended = std::erase_if(names->pairs, [](const Pair& p) {
                        return IsTcpDevicePath(p.first) && !NoPortReason(p.first).empty();
                    }) > 0;
    std::set<int> held;
    for (const Pair& p : names->pairs)
        if (const auto number = ComNumber(p.second)) held.insert(*number);
    std::set<int> seen;
    int free = 1;
    for (Pair& p : names->pairs) {
        const auto number = ComNumber(p.second);
        if (!number || seen.insert(*number).second) continue;
        while (held.count(free)) ++free;
        held.insert(free);
        WarnOnce(ComNamesFile().string() + " gives COM" + std::to_string(*number) +
                 " to more than one port; " + Printable(p.first) + " is COM" + std::to_string(free) +
                 " from now on");
        p.second = std::to_string(free);
        names->mended = true;
    }
    for (const Pair& p : names->pairs) {
        const auto number = ComNumber(p.second);
        if (!number) continue;
        names->numbers.emplace(p.first, *number);  // the first line of a key holds
        names->taken.insert(*number);
    }
    return names;
}

// The names as the file holds them now, mended. Called with the file's lock.
std::shared_ptr<const ComNames> ReadComNames() {
    static std::mutex mutex;
    static std::shared_ptr<const ComNames> last;
    const auto read = Contents(ComNamesFile());
    {
        std::lock_guard lock(mutex);
        if (last && last->read == read) return last;
    }
    auto names = MendedComNames(read);
    std::lock_guard lock(mutex);
    last = names;
    return names;
}

// Names given in this run that the file could not take (a folder the user cannot write, a link to
// no regular file): the device keeps its name while the program runs, and no other device gets its
// number. Called with the file's lock.
std::map<std::string, int>& UnsavedComNames() {
    static std::map<fs::path, std::map<std::string, int>> unsaved;
    return unsaved[ComNamesFile()];
}

// The map's entries judged as ports; the lines that name none, and why, go into *notPorts.
std::vector<MappedDevice> JudgePairs(const std::vector<Pair>& pairs, std::vector<std::string>* notPorts) {
    std::vector<MappedDevice> devices;
    for (const Pair& p : pairs) {
        if (p.comment) continue;
        bool present = false;
        if (const std::string why = NoPortReason(p.first, &present); !why.empty())
            notPorts->push_back("line " + std::to_string(p.line) + ": " + p.first + " (" + why + ")");
        else
            devices.push_back({p.first, p.second, present});
    }
    return devices;
}

// Counts the changes of devices that the system has told of: a judgement of the map is not kept
// past one.
std::atomic<std::uint64_t> g_deviceChanges{0};

// The map's entries judged as ports. Each is looked at on the disk, which for a long map takes a
// good part of a second: such a map's judgement is kept while the file stays as it was and no
// device has come or gone, for a second or ten times as long as it took, whichever is longer (a
// device that the system does not tell of, a pseudo-terminal, is seen by then), so that looking
// again takes a tenth of the time at most, however often the ports are listed. A short map is
// looked at anew every time.
struct JudgedMap {
    std::shared_ptr<const FileContents> read;
    std::uint64_t deviceChanges = 0;
    std::chrono::steady_clock::time_point until;
    std::vector<MappedDevice> devices;
    std::vector<std::string> notPorts;
};

std::shared_ptr<const JudgedMap> JudgeMap() {
    constexpr std::size_t kShortMap = 256;
    static std::mutex mutex;
    static std::shared_ptr<const JudgedMap> last;
    const auto read = Contents(DeviceMapFile());
    const std::uint64_t changes = g_deviceChanges.load();
    const auto start = std::chrono::steady_clock::now();
    if (read->pairs.size() > kShortMap) {
        std::lock_guard lock(mutex);
        if (last && last->read == read && last->deviceChanges == changes && start < last->until) return last;
    }
    auto judged = std::make_shared<JudgedMap>();
    judged->read = read;
    judged->deviceChanges = changes;
    judged->notPorts = read->skipped;
    judged->devices = JudgePairs(read->pairs, &judged->notPorts);
    const auto end = std::chrono::steady_clock::now();
    judged->until =
        end + std::max<std::chrono::steady_clock::duration>(std::chrono::seconds(1), 10 * (end - start));
    std::lock_guard lock(mutex);
    last = judged;
    return judged;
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
    std::vector<std::string> notPorts;
    std::vector<MappedDevice> devices = JudgePairs(ParsePairs(text, &notPorts), &notPorts);
    if (skipped) *skipped = std::move(notPorts);
    return devices;
}

void NoteDeviceChange() {
    ++g_deviceChanges;
}

bool DeviceMapNotRead(std::string* reason) {
    const auto read = Contents(DeviceMapFile());
    switch (read->file.HowRead()) {
        case FileRead::Read:
        case FileRead::Missing:
            return false;
        case FileRead::NotRegular:
            if (reason) *reason = "not a regular file";
            return true;
        default:
            if (reason) *reason = read->error;
            return true;
    }
}

std::vector<MappedDevice> ReadMappedDevices(std::vector<std::string>* skipped) {
    const auto judged = JudgeMap();
    SayNotRead(DeviceMapFile(), *judged->read);
    if (!judged->notPorts.empty()) WarnSkipped(judged->notPorts);
    if (skipped) *skipped = judged->notPorts;
    return judged->devices;
}

bool AddMappedDevice(const std::string& path, const std::string& description) {
    if (!Acceptable(path) || !Clean(path) || !Clean(description)) return false;
    FileLock lock(DeviceMapFile());
    const auto read = Contents(DeviceMapFile());
    auto pairs = read->pairs;
    std::erase_if(pairs, [&](const Pair& p) { return !p.comment && p.first == path; });
    pairs.push_back({path, description});
    return WritePairs(DeviceMapFile(), *read, pairs, kMapHeader);
}

bool RemoveMappedDevice(const std::string& path) {
    FileLock lock(DeviceMapFile());
    const auto read = Contents(DeviceMapFile());
    auto pairs = read->pairs;
    const auto before = pairs.size();
    std::erase_if(pairs, [&](const Pair& p) { return !p.comment && p.first == path; });
    if (pairs.size() == before) {
        SayNotRead(DeviceMapFile(), *read);
        return false;
    }
    return WritePairs(DeviceMapFile(), *read, pairs, kMapHeader);
}

std::string ComNameFor(const std::string& key) {
    if (key.empty() || !Clean(key)) return {};
    if (IsTcpDevicePath(key) && !NoPortReason(key).empty()) return {};
    FileLock lock(ComNamesFile());
    const auto names = ReadComNames();
    auto& unsaved = UnsavedComNames();
    // One write at most, from this one reading: the names mended, and a new one added.
    if (const auto it = names->numbers.find(key); it != names->numbers.end()) {
        unsaved.erase(key);
        if (names->mended) WritePairs(ComNamesFile(), *names->read, names->pairs, kComNamesHeader);
        return "COM" + std::to_string(it->second);
    }
    int number = 0;
    if (const auto it = unsaved.find(key); it != unsaved.end() && !names->taken.count(it->second)) {
        number = it->second;
    } else {
        const auto given = [&](int n) {
            return names->taken.count(n) > 0 ||
                   std::any_of(unsaved.begin(), unsaved.end(),
                               [&](const auto& u) { return u.first != key && u.second == n; });
        };
        for (number = 1; given(number); ++number) {
        }
    }
    auto pairs = names->pairs;
    pairs.push_back({key, std::to_string(number)});
    if (WritePairs(ComNamesFile(), *names->read, pairs, kComNamesHeader))
        unsaved.erase(key);
    else
        unsaved[key] = number;
    return "COM" + std::to_string(number);
}

std::string AssignComName(const std::string& key, int number) {
    if (key.empty() || !Clean(key) || number < 1 || number > 9999) return {};
    FileLock lock(ComNamesFile());
    const auto names = ReadComNames();
    auto pairs = names->pairs;
    const std::string text = std::to_string(number);
    std::erase_if(pairs, [&](const Pair& p) {
        return !p.comment && (p.first == key || ComNumber(p.second) == number);
    });
    pairs.push_back({key, text});
    if (!WritePairs(ComNamesFile(), *names->read, pairs, kComNamesHeader)) return {};
    std::erase_if(UnsavedComNames(), [&](const auto& u) { return u.first == key || u.second == number; });
    return "COM" + text;
}

}  // namespace plat
