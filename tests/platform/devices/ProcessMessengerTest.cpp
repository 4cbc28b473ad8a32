// Messages between the user's programs over datagram sockets, and the shared buffer, both in a
// private folder of the runtime folder.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Folders.h"
#include "platform/MessageLoop.h"
#include "platform/MsgWnd.h"
#include "platform/devices/ProcessMessenger.h"
#include "platform/devices/SharedMemory.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/OpenWatch.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TestSupport.h"

using testsupport::PumpFor;
using testsupport::PumpUntil;

namespace {

// Channel shared by the tests; PrivateRuntimeFolder(kChannel) names the folder where the
// messenger's socket and the shared buffer of this channel are found.
const char* const kChannel = "test-channel";

// A message window that records each message delivered to it as (message, wParam read as the
// sender's handle, lParam), in order of arrival.
class Inbox : public CMsgWnd {
public:
    ~Inbox() override { ReleaseHandle(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        got.emplace_back(message, reinterpret_cast<HWND>(wParam), lParam);
        return 0;
    }
    std::vector<std::tuple<UINT, HWND, LPARAM>> got;
};

// A socket of "another program", bound in the channel's folder.
class RawEndpoint {
public:
    // The path is cut to fit sun_path, and the last byte stays zero from the value-initialised
    // address. The bind result is not checked.
    explicit RawEndpoint(const std::string& path) : m_path(path) {
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    // Unlinks the socket file as well, since closing alone leaves it in the folder, as the
    // stale-socket case below shows.
    ~RawEndpoint() {
        ::close(m_fd);
        ::unlink(m_path.c_str());
    }
    void SendTo(const std::string& path, const std::string& bytes) {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
        ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    // Non-blocking: with nothing queued it returns an empty string, so a missing answer shows as a
    // mismatch rather than a hang.
    std::string Receive() {
        char b[256];
        const ssize_t n = ::recv(m_fd, b, sizeof b, MSG_DONTWAIT);
        return n > 0 ? std::string(b, static_cast<std::size_t>(n)) : std::string();
    }

private:
    std::string m_path;
    int m_fd = -1;
};

// Builds a datagram in the layout the messenger accepts and sends back: "TRQL", a 0x01 byte, one
// byte of name length, the name, then the value in 8 bytes, least significant first. For example,
// Datagram("Ping", 3) is 4 + 1 + 1 + 4 + 8 = 18 bytes.
std::string Datagram(const std::string& name, std::uint64_t value) {
    std::string d = "TRQL";
    d += '\x01';
    d += static_cast<char>(name.size());
    d += name;
    for (int i = 0; i < 8; ++i) d += static_cast<char>((value >> (8 * i)) & 0xFF);
    return d;
}

// Only socket entries count, so other files of the folder, such as the shared buffer, are not
// taken for endpoints.
std::vector<std::string> Sockets(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.is_socket()) out.push_back(e.path().string());
    return out;
}

}  // namespace

TEST(ProcessMessenger, BroadcastsReachEveryEndpointAndAnswersGoToTheSender) {
    Inbox a, b;
    plat::CProcessMessenger ma(a.GetSafeHwnd(), kChannel, {"Ping", "Pong"});
    plat::CProcessMessenger mb(b.GetSafeHwnd(), kChannel, {"Ping", "Pong"});
    ASSERT_TRUE(ma.IsOpen() && mb.IsOpen());
    const UINT ping = RegisterWindowMessage("Ping");
    const UINT pong = RegisterWindowMessage("Pong");

    // "Other" is a name neither messenger asked for. Broadcasting it still reports success, but it
    // delivers nothing, which is why exactly one message is awaited at each window.
    ASSERT_TRUE(ma.Broadcast("Other", 1));
    ASSERT_TRUE(ma.Broadcast("Ping", 7));
    ASSERT_TRUE(PumpUntil([&] { return a.got.size() == 1 && b.got.size() == 1; }));
    EXPECT_EQ(a.got[0], std::make_tuple(ping, a.GetSafeHwnd(), LPARAM{7})) << "the sender's own, from itself";
    EXPECT_EQ(b.got[0], std::make_tuple(ping, a.GetSafeHwnd(), LPARAM{7}))
        << "names not asked for are dropped";

    // Answers through the handle that arrived as wParam of the broadcast, which is the sender's
    // window.
    ASSERT_TRUE(mb.Send(std::get<1>(b.got[0]), "Pong", -5));
    ASSERT_TRUE(PumpUntil([&] { return a.got.size() == 2; }));
    EXPECT_EQ(a.got[1], std::make_tuple(pong, b.GetSafeHwnd(), LPARAM{-5}));
    EXPECT_FALSE(mb.Send(reinterpret_cast<HWND>(0x1234), "Pong", 1)) << "a handle that stands for nothing";
    // Pumps a while longer so that any message wrongly delivered would show up before the count is
    // checked.
    PumpFor(50);
    EXPECT_EQ(b.got.size(), 1u);
}

TEST(ProcessMessenger, OtherProgramsAreAnsweredByHandleAndTheirMalformedDatagramsDropped) {
    Inbox a;
    plat::CProcessMessenger ma(a.GetSafeHwnd(), kChannel, {"Ping"});
    ASSERT_TRUE(ma.IsOpen());
    const std::string folder = plat::PrivateRuntimeFolder(kChannel);
    // At this point the messenger's socket is the only one in the folder, so own[0] is its
    // address.
    const auto own = Sockets(folder);
    ASSERT_EQ(own.size(), 1u);
    RawEndpoint other(folder + "/other");
    // Two malformed datagrams: bytes of no known layout, and the first 10 bytes of a Ping (header
    // and name, no value). Both must be dropped, and only the third is delivered.
    other.SendTo(own[0], "junk");
    other.SendTo(own[0], Datagram("Ping", 1).substr(0, 10));
    other.SendTo(own[0], Datagram("Ping", 0x0102030405060708));
    ASSERT_TRUE(PumpUntil([&] { return !a.got.empty(); }));
    // Lets any late delivery of the malformed datagrams surface before the count of exactly one is
    // checked.
    PumpFor(50);
    ASSERT_EQ(a.got.size(), 1u);
    // A foreign sender is given a handle of its own, distinct from the receiving window. Send to
    // that handle reaches the foreign socket as a datagram of the same layout.
    const HWND sender = std::get<1>(a.got[0]);
    EXPECT_EQ(std::get<2>(a.got[0]), LPARAM{0x0102030405060708});
    EXPECT_NE(sender, a.GetSafeHwnd());
    ASSERT_TRUE(ma.Send(sender, "Ping", 3));
    EXPECT_EQ(other.Receive(), Datagram("Ping", 3));

    // A program that ended without clearing its socket away leaves it behind.
    const std::string stale = folder + "/stale";
    {
        // Bound, then closed without unlinking, which leaves a socket file with nobody reading it.
        const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, stale.c_str(), sizeof addr.sun_path - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
    }
    ASSERT_TRUE(std::filesystem::exists(stale));
    // The dead socket does not make Broadcast fail; the messenger removes its file while
    // delivering to the live endpoints.
    EXPECT_TRUE(ma.Broadcast("Ping", 4)) << "live endpoints all took it";
    EXPECT_EQ(other.Receive(), Datagram("Ping", 4));
    EXPECT_FALSE(std::filesystem::exists(stale)) << "and the socket left behind is gone";
}

TEST(ProcessMessenger, FolderAndBufferMustBeTheUsersOwnAndPrivate) {
    const auto runtime = plat::RuntimeDir();
    // Group read and execute on the channel folder let others enter it, so the messenger must not
    // open and the shared buffer must be refused. A channel name containing ".." is refused too.
    std::filesystem::create_directories(runtime / "open-channel");
    std::filesystem::permissions(runtime / "open-channel", std::filesystem::perms::owner_all |
                                                               std::filesystem::perms::group_read |
                                                               std::filesystem::perms::group_exec);
    Inbox a;
    plat::CProcessMessenger m(a.GetSafeHwnd(), "open-channel", {"Ping"});
    EXPECT_FALSE(m.IsOpen()) << "others could enter the folder";
    EXPECT_FALSE(m.Broadcast("Ping", 1));
    EXPECT_EQ(plat::CSharedMemory::Open("open-channel", "Buffer", 1024), nullptr);
    EXPECT_EQ(plat::CSharedMemory::Open("../escape", "Buffer", 1024), nullptr);

    // Two opens of one name share a single buffer: what first writes, second reads. Read fills all
    // 1024 bytes, not just the 10 written.
    auto first = plat::CSharedMemory::Open(kChannel, "Buffer", 1024);
    auto second = plat::CSharedMemory::Open(kChannel, "Buffer", 1024);
    ASSERT_TRUE(first && second);
    const std::vector<BYTE> text = {'C', 0, 'O', 0, 'M', 0, '1', 0, 0, 0};
    EXPECT_EQ(first->Write(text), text.size());
    std::vector<BYTE> back(1024);
    EXPECT_EQ(second->Read(back), 1024u);
    EXPECT_TRUE(std::equal(text.begin(), text.end(), back.begin()));
    std::vector<BYTE> big(2000, 'x');
    // A 2000-byte write is clipped to the 1024-byte buffer.
    EXPECT_EQ(first->Write(big), 1024u) << "never past the buffer";
    struct stat st {};
    ASSERT_EQ(::stat((plat::PrivateRuntimeFolder(kChannel) + "/Buffer").c_str(), &st), 0);
    // The buffer file is made readable and writable by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Something other than a regular file at the shared buffer's name (a FIFO, a device) is refused
// without being opened: opening is all a device needs to act. So is a file that the user's group may
// read.
TEST(ProcessMessenger, TheSharedBufferIsNeverAnythingButARegularFile) {
    const std::string folder = plat::PrivateRuntimeFolder(kChannel);
    ASSERT_FALSE(folder.empty());
    const std::string readable = folder + "/Readable";
    std::ofstream(readable) << "COM1";
    // A regular file that the group may read (0640) is refused.
    ASSERT_EQ(::chmod(readable.c_str(), 0640), 0);
    EXPECT_EQ(plat::CSharedMemory::Open(kChannel, "Readable", 1024), nullptr);
    // For each special file made in the channel folder, Open must fail, COpenWatch must see no
    // open, and the file must be left as it was.
    for (const testsupport::SpecialFile& file : testsupport::MakeSpecialFiles(folder, "-Buffer")) {
        SCOPED_TRACE(file.kind);
        testsupport::COpenWatch watch(file.path);
        ASSERT_TRUE(watch.Watching());
        EXPECT_EQ(plat::CSharedMemory::Open(kChannel, file.path.filename().string(), 1024), nullptr);
        EXPECT_FALSE(watch.Opened());
        EXPECT_TRUE(file.Intact());
    }
}

// Without a runtime folder of the user's own (the one given is open to others, the fallback in the
// temporary folder a link), there are no endpoints and no shared buffer, and nothing is made in
// their place: not below the working folder, nor where the link leads.
TEST(ProcessMessenger, WithoutARuntimeFolderOfTheUsersOwnNothingIsMade) {
    namespace fs = std::filesystem;
    const fs::path home = testsupport::TestHome();
    for (const char* folder : {"open run", "tmp", "elsewhere", "working"})
        fs::create_directories(home / folder);
    // Replacing the permissions leaves others with execute, so the given runtime folder is not the
    // user's own private folder.
    fs::permissions(home / "open run", fs::perms::owner_all | fs::perms::others_exec,
                    fs::perm_options::replace);
    // The fallback name under TMPDIR, trqk-runtime-<uid>, is made a link into "elsewhere", which
    // must never be followed.
    fs::create_symlink(home / "elsewhere", home / "tmp" / ("trqk-runtime-" + std::to_string(::getuid())));
    const testsupport::CEnvironmentVariable given("XDG_RUNTIME_DIR", (home / "open run").c_str());
    const testsupport::CEnvironmentVariable temporary("TMPDIR", (home / "tmp").c_str());
    const fs::path before = fs::current_path();
    // Moves into "working" so that anything made relative to the current folder would show up
    // there.
    fs::current_path(home / "working");
    Inbox a;
    {
        plat::CProcessMessenger m(a.GetSafeHwnd(), kChannel, {"Ping"});
        EXPECT_FALSE(m.IsOpen());
        EXPECT_EQ(plat::CSharedMemory::Open(kChannel, "Buffer", 1024), nullptr);
        // An empty result stands for "no private runtime folder to be had".
        EXPECT_TRUE(plat::PrivateRuntimeFolder(kChannel).empty());
    }
    fs::current_path(before);
    // "tmp" is left out because it holds the link the test made itself.
    for (const char* folder : {"open run", "elsewhere", "working"})
        EXPECT_TRUE(fs::is_empty(home / folder)) << folder;
}
