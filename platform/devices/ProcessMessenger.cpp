/*
 * Carries named window messages between programs of the same user through Unix datagram sockets in
 * one folder per channel. Each messenger binds its own socket, and a thread waits on it together
 * with an eventfd that stops the thread. Datagrams that pass the checks are posted to the
 * messenger's window as a registered message whose wParam is a handle standing for the sender's
 * socket. A process-wide directory maps socket paths to handles both ways: the program's own
 * endpoints map to their windows, and other programs' sockets get handles counted up from
 * kRemoteBase. Send can therefore answer a sender using the handle it arrived with.
 */
#include "platform/devices/ProcessMessenger.h"

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "platform/MsgWnd.h"
#include "platform/devices/SharedMemory.h"

namespace plat {

namespace {

// Datagram: "TRQL", version 1, the name's length and bytes, the value as 8 bytes low first.
constexpr char kMagic[4] = {'T', 'R', 'Q', 'L'};
constexpr BYTE kVersion = 1;
constexpr std::size_t kMaxName = 64;
// 4 + 2 + 64 + 8 = 78 bytes, the size with the longest name.
constexpr std::size_t kMaxDatagram = sizeof kMagic + 2 + kMaxName + 8;
// Handles for endpoints of other programs lie far above the handles of this program's windows.
constexpr std::uintptr_t kRemoteBase = std::uintptr_t{1} << 62;

// Which socket stands behind which handle, for every endpoint this program has met.
struct Directory {
    std::mutex mutex;
    std::map<std::string, HWND> byPath;
    std::map<HWND, std::string> byHandle;
    // Handed out once per newly met path and never reused.
    std::uintptr_t nextRemote = kRemoteBase;
};

Directory& Dir() {
    // Allocated once and never deleted, so it outlives every static destructor.
    static Directory* d = new Directory;
    return *d;
}

// The same path always gets the same handle; a new path gets the next handle counted up from
// kRemoteBase.
HWND HandleFor(const std::string& path) {
    Directory& d = Dir();
    std::lock_guard lock(d.mutex);
    if (auto it = d.byPath.find(path); it != d.byPath.end()) return it->second;
    HWND h = reinterpret_cast<HWND>(d.nextRemote++);
    d.byPath[path] = h;
    d.byHandle[h] = path;
    return h;
}

std::string PathFor(HWND h) {
    Directory& d = Dir();
    std::lock_guard lock(d.mutex);
    auto it = d.byHandle.find(h);
    return it == d.byHandle.end() ? std::string() : it->second;
}

// Any earlier handle for this path, for example a remote handle given out before, loses its
// reverse entry, so PathFor on that handle then gives an empty string.
void Enter(const std::string& path, HWND window) {
    Directory& d = Dir();
    std::lock_guard lock(d.mutex);
    if (auto old = d.byPath.find(path); old != d.byPath.end()) d.byHandle.erase(old->second);
    d.byPath[path] = window;
    d.byHandle[window] = path;
}

void Leave(const std::string& path, HWND window) {
    Directory& d = Dir();
    std::lock_guard lock(d.mutex);
    d.byPath.erase(path);
    d.byHandle.erase(window);
}

// The path and its terminator must fit in sun_path; a longer path gives false and no address.
bool FillAddress(const std::string& path, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.size() >= sizeof address->sun_path) return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Numbers the endpoints within one process, so that two messengers in it get different socket
// names.
std::atomic<unsigned> g_endpointCount{0};

}  // namespace

CProcessMessenger::CProcessMessenger(HWND window, const std::string& channel, std::vector<std::string> names)
    : m_window(window), m_names(std::move(names)) {
    m_folder = PrivateRuntimeFolder(channel);
    // Without a folder or a window the messenger keeps no socket, and every send then returns
    // false.
    if (m_folder.empty() || !window) return;
    m_path = m_folder + "/" + std::to_string(::getpid()) + "-" + std::to_string(g_endpointCount++);
    sockaddr_un address{};
    if (!FillAddress(m_path, &address)) return;
    CUniqueFd s(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!s) return;
    const int on = 1;
    ::unlink(m_path.c_str());
    // SO_PASSCRED lets each received datagram carry the sender's credentials, which OnDatagram
    // checks. Mode 0600 limits the socket file to its owner.
    if (::setsockopt(s.Get(), SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
        ::bind(s.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(m_path.c_str(), 0600) != 0) {
        ::unlink(m_path.c_str());
        return;
    }
    m_stopFd.Reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!m_stopFd) {
        ::unlink(m_path.c_str());
        return;
    }
    // The socket is kept only once every step has succeeded, so m_socket being set means the
    // endpoint is working.
    m_socket = std::move(s);
    Enter(m_path, m_window);
    m_thread = std::thread([this] { ReceiveLoop(); });
}

CProcessMessenger::~CProcessMessenger() {
    if (!m_socket) return;
    const std::uint64_t one = 1;
    // Waking the poll with the eventfd ends the thread. It is joined before the directory entry
    // and the socket go, so the thread never reads a closed socket.
    [[maybe_unused]] auto n = ::write(m_stopFd.Get(), &one, sizeof one);
    m_thread.join();
    Leave(m_path, m_window);
    m_socket.Reset();
    m_stopFd.Reset();
    ::unlink(m_path.c_str());
}

// Example: name "Ping" with value 5 gives "TRQL", 1, 4, "Ping", then 05 and seven zero bytes, 18
// bytes in all. The send does not block, so a receiver whose queue is full makes it fail.
bool CProcessMessenger::SendTo(const std::string& path, std::string_view name, LPARAM value) {
    sockaddr_un address{};
    if (!m_socket || name.empty() || name.size() > kMaxName || !FillAddress(path, &address)) return false;
    std::string datagram(kMagic, sizeof kMagic);
    datagram += static_cast<char>(kVersion);
    datagram += static_cast<char>(name.size());
    datagram += name;
    const auto v = static_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) datagram += static_cast<char>((v >> (8 * i)) & 0xFF);
    const ssize_t sent =
        ::sendto(m_socket.Get(), datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                 reinterpret_cast<sockaddr*>(&address), sizeof address);
    // A socket left behind by a program that ended without closing it: clear it away.
    if (sent < 0 && errno == ECONNREFUSED) ::unlink(path.c_str());
    // A datagram only partly sent counts as a failure.
    return sent == static_cast<ssize_t>(datagram.size());
}

// Sends to every socket file in the folder that belongs to this user, including this messenger's
// own. lstat does not follow links. Refused sends to stale sockets do not count against the
// result.
bool CProcessMessenger::Broadcast(std::string_view name, LPARAM value) {
    if (!m_socket) return false;
    DIR* dir = ::opendir(m_folder.c_str());
    if (!dir) return false;
    bool all = true;
    while (const dirent* e = ::readdir(dir)) {
        const std::string path = m_folder + "/" + e->d_name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (!SendTo(path, name, value) && errno != ECONNREFUSED) all = false;
    }
    ::closedir(dir);
    return all;
}

// A handle that was never met gives false.
bool CProcessMessenger::Send(HWND target, std::string_view name, LPARAM value) {
    const std::string path = PathFor(target);
    return !path.empty() && SendTo(path, name, value);
}

// Waits with no timeout. An interrupted poll is retried, any other poll error ends the thread, and
// any event on the eventfd stops it.
void CProcessMessenger::ReceiveLoop() {
    for (;;) {
        pollfd fds[2] = {{m_stopFd.Get(), POLLIN, 0}, {m_socket.Get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents) return;
        if (fds[1].revents & POLLIN) OnDatagram();
    }
}

// Drains the socket until recvmsg fails, which it does once no datagram is left, since the read
// does not block.
void CProcessMessenger::OnDatagram() {
    for (;;) {
        // One byte more than the longest valid datagram, so that a longer one arrives truncated to
        // 79 bytes and fails the exact length check.
        char data[kMaxDatagram + 1];
        sockaddr_un from{};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        iovec io{data, sizeof data};
        msghdr msg{};
        msg.msg_name = &from;
        msg.msg_namelen = sizeof from;
        msg.msg_iov = &io;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(m_socket.Get(), &msg, MSG_DONTWAIT);
        if (n < 0) return;
        const ucred* cred = nullptr;
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS)
                cred = reinterpret_cast<const ucred*>(CMSG_DATA(c));
        // Only the same user's programs, from an endpoint that can be answered.
        if (!cred || cred->uid != ::geteuid()) continue;
        // Rejects senders with no bound name and names in the abstract namespace, which start with
        // a zero byte; no reply could reach them through a socket file.
        if (msg.msg_namelen <= offsetof(sockaddr_un, sun_path) || from.sun_path[0] == '\0') continue;
        const auto size = static_cast<std::size_t>(n);
        // 14 bytes is the size with an empty name; the name length is checked next.
        if (size < sizeof kMagic + 2 + 8 || std::memcmp(data, kMagic, sizeof kMagic) != 0 ||
            static_cast<BYTE>(data[4]) != kVersion)
            continue;
        const std::size_t nameLength = static_cast<BYTE>(data[5]);
        // The size must match exactly: a 4-byte name needs 18 bytes.
        if (nameLength == 0 || nameLength > kMaxName || size != sizeof kMagic + 2 + nameLength + 8) continue;
        const std::string name(data + 6, nameLength);
        // Only names this messenger was given are delivered; any other name is dropped.
        if (std::find(m_names.begin(), m_names.end(), name) == m_names.end()) continue;
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<std::uint64_t>(static_cast<BYTE>(data[6 + nameLength + i])) << (8 * i);
        // sun_path need not end in a zero byte, so the path length is bounded by what the kernel
        // filled in.
        const std::size_t pathRoom = msg.msg_namelen - offsetof(sockaddr_un, sun_path);
        const HWND sender = HandleFor(std::string(from.sun_path, ::strnlen(from.sun_path, pathRoom)));
        ::PostMessage(m_window, RegisterWindowMessage(name), reinterpret_cast<WPARAM>(sender),
                      static_cast<LPARAM>(v));
    }
}

}  // namespace plat
