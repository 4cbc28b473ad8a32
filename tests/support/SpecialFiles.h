// Things other than a regular file, made in a test's own folder for code that must never open, write
// into or replace them: a FIFO, a socket, and, only where the test may make one (it runs as root, as
// CI does), a character device node with the null device's numbers. Never one of the machine's own
// devices: a fault in the code under test would harm it.
#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct SpecialFile {
    std::string kind;  // "FIFO", "socket", "device"
    std::filesystem::path path;

    // It is still what it was made as.
    bool Intact() const {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) return false;
        if (kind == "FIFO") return S_ISFIFO(status.st_mode);
        if (kind == "socket") return S_ISSOCK(status.st_mode);
        return S_ISCHR(status.st_mode) && status.st_rdev == makedev(1, 3);
    }
};

// Makes each kind this process may make in `folder`, named after its kind with `suffix`.
inline std::vector<SpecialFile> MakeSpecialFiles(const std::filesystem::path& folder,
                                                 const std::string& suffix = "") {
    std::vector<SpecialFile> made;
    const std::filesystem::path fifo = folder / ("fifo" + suffix);
    if (::mkfifo(fifo.c_str(), 0644) == 0) made.push_back({"FIFO", fifo});
    const std::filesystem::path socketPath = folder / ("socket" + suffix);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.native().size() < sizeof address.sun_path) {
        std::memcpy(address.sun_path, socketPath.c_str(), socketPath.native().size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            made.push_back({"socket", socketPath});
        if (fd >= 0) ::close(fd);
    }
    const std::filesystem::path device = folder / ("device" + suffix);
    if (::geteuid() == 0 && ::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        made.push_back({"device", device});
    return made;
}

}  // namespace testsupport
