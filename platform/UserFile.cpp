#include "platform/UserFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>

#include "platform/FileNames.h"
#include "platform/Folders.h"
#include "platform/UniqueFd.h"

namespace fs = std::filesystem;

namespace plat {

namespace {

// Names tried for the copies of one second before giving up.
constexpr int kNamesPerSecond = 1000;

std::string Stamp() {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    return stamp;
}

std::string CopyPrefix(const fs::path& file) {
    return file.filename().string() + ".damaged-";
}

// The file's name followed by ".damaged-", the date and time, and from the second one in a second
// on, a number.
fs::path CopyName(const fs::path& file, const std::string& stamp, int number) {
    fs::path name = file.parent_path() / (CopyPrefix(file) + stamp);
    if (number > 1) name += "-" + std::to_string(number);
    return name;
}

CUserFile::Kept Failed(int err) {
    return {{}, std::strerror(err)};
}

// A copy with exactly these bytes beside the file already, kept at an earlier start or earlier in
// this one; a link of that name is none.
std::optional<fs::path> SameCopy(const fs::path& file, std::string_view bytes) {
    const std::string prefix = CopyPrefix(file);
    std::error_code ec;
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().rfind(prefix, 0) != 0) continue;
        struct stat status {};
        if (::lstat(it->path().c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
            static_cast<std::size_t>(status.st_size) != bytes.size())
            continue;
        std::string kept;
        if (ReadRegularFile(it->path(), kept) == FileRead::Read && kept == bytes) return it->path();
    }
    return std::nullopt;
}

// A new file beside `file` with the bytes, with the rights of the file it keeps (settings may be
// private to their user). A name that another file holds is passed by, and only a file made here is
// removed again.
CUserFile::Kept CopyBeside(const fs::path& file, std::string_view bytes) {
    if (const auto same = SameCopy(file, bytes)) return {*same, {}};
    struct stat status {};
    const mode_t mode = ::stat(file.c_str(), &status) == 0 ? (status.st_mode & 0666) : 0600;
    const std::string stamp = Stamp();
    for (int number = 1; number <= kNamesPerSecond; ++number) {
        const fs::path copy = CopyName(file, stamp, number);
        CUniqueFd fd(::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!fd && errno == EEXIST) continue;
        if (!fd) return Failed(errno);
        const std::optional<FileId> made = IdOfOpen(fd.Get());
        if (WriteAll(fd, bytes) && ::fsync(fd.Get()) == 0 && fd.Close()) return {copy, {}};
        const int err = errno;
        fd.Reset();
        if (made) RemoveIfStill(copy, *made);
        return Failed(err);
    }
    return Failed(EEXIST);
}

// The file moved aside whole, never over another file.
CUserFile::Kept MoveAside(const fs::path& file) {
    const std::string stamp = Stamp();
    for (int number = 1; number <= kNamesPerSecond; ++number) {
        const fs::path aside = CopyName(file, stamp, number);
        if (RenameWithoutReplacing(file, aside)) return {aside, {}};
        if (errno != EEXIST) return Failed(errno);
    }
    return Failed(EEXIST);
}

}  // namespace

std::string CUserFile::Kept::Refusal() const {
    return "it did not read whole and cannot be kept beside it (" + failure + ")";
}

CUserFile::CUserFile(fs::path name) : m_name(std::move(name)) {}

CUserFile::CUserFile(fs::path name, std::string text)
    : m_name(std::move(name)), m_read(FileRead::Read), m_text(std::move(text)) {}

FileRead CUserFile::Read(std::string* error) {
    m_leftOut = false;
    m_kept.reset();
    m_read = ReadRegularFile(m_name, m_text, std::numeric_limits<std::size_t>::max(), error);
    return m_read;
}

bool CUserFile::Whole() const {
    return (m_read == FileRead::Read || m_read == FileRead::Missing) && !m_leftOut;
}

CUserFile::Kept CUserFile::Keep() {
    if (Whole() || m_read == FileRead::NotRegular) return {};
    if (!m_kept) m_kept = KeepNow();
    return *m_kept;
}

CUserFile::Kept CUserFile::KeepNow() const {
    // Beside the file where it is: a link is never what is kept.
    const LinkEnd end = FollowLinks(m_name);
    if (!end.failure.empty()) return {{}, end.failure};
    if (m_read == FileRead::Read) return CopyBeside(end.name, m_text);
    // What could not be read and is gone by now needs no keeping.
    return end.exists ? MoveAside(end.name) : Kept{};
}

bool CUserFile::Write(std::string_view text, std::string* error) {
    const Kept kept = Keep();
    if (!kept.failure.empty()) {
        if (error) *error = kept.Refusal();
        return false;
    }
    return WriteFileAtomic(m_name, text, error, LinkAtName::Follow);
}

}  // namespace plat
