// Lending a port to another program: a second process borrows the port, uses it and gives it back,
// and every refusal: a name that is not the manager's port, an owner that is busy, a manager's own
// question, Replies nobody asked for and Returns from a program the port was not lent to. Also two
// managers of one program, of which only the one whose port is named lends it.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "platform/devices/ProcessMessenger.h"
#include "ports/InterProcCommPortBorrow.h"
#include "ports/PortManGui.h"
#include "tests/ports/PortTestSupport.h"
#include "tests/support/TestSupport.h"

// posix_spawn receives this process's environment through it, so the peer runs with the same
// settings as the test.
extern char** environ;

using porttest::MappedPty;
using porttest::Recorder;
using testsupport::PumpFor;
using testsupport::PumpUntil;

namespace {

// Arrival and removal are asked for as well, but Lendings() below counts only the PMEV_LENDING
// entries.
constexpr DWORD kLendingEvents = PMEV_LENDING | PMEV_ARRIVAL | PMEV_REMOVAL;

// A manager as the sensor link sets it up, with lending events shown to its window.
struct Manager {
    // window is declared before pm, so it is built first and its handle already exists when the
    // manager is given it; swapping the two members would hand pm a window that is not yet built.
    Manager() : pm(window.GetSafeHwnd(), kPortEventMessage, kPortDataMessage, true, false) {
        pm.SetEventNotification(nullptr, kLendingEvents);
        pm.Close(false);
        porttest::SetLinkSettings(pm, 115200);
    }
    // In the tests one lending event follows a grant and a second follows the reopening once the
    // port comes back, so the counts 1 and 2 mark those two steps.
    int Lendings() const {
        int n = 0;
        for (const auto& e : window.events) n += e.first == PMEV_LENDING ? 1 : 0;
        return n;
    }
    Recorder window;
    CPortManGui pm;
};

// Reads from the device side until text has come (the port may be between two programs).
bool DeviceSees(MappedPty& pty, const std::string& text, int timeoutMs = 10000) {
    // Each poll appends what it reads to got, so text that arrives split over several reads still
    // matches.
    std::string got;
    return PumpUntil(
        [&] {
            got += pty.Read(64, 20);
            return got.find(text) != std::string::npos;
        },
        timeoutMs);
}

// The other program. It is ended when the test is over, should it still run.
class Peer {
public:
    // The peer's path is put in front as argv[0]; argv points into the strings of args, which stay
    // alive until posix_spawn has returned. If the spawn fails, m_pid stays -1, so Started() is
    // false and the destructor does nothing.
    explicit Peer(std::vector<std::string> args) {
        args.insert(args.begin(), LENDING_PEER);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, LENDING_PEER, nullptr, nullptr, argv.data(), environ) != 0) m_pid = -1;
    }
    // Killing and reaping here keeps a peer that hangs from outliving the test; a peer that Wait
    // saw end is left alone.
    ~Peer() {
        if (m_pid > 0 && !m_exited) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool Started() const { return m_pid > 0; }
    // Its exit code once it ended within the time, else -1.
    int Wait(int timeoutMs = 15000) {
        // waitpid with WNOHANG returns at once, so PumpUntil can keep handling events while it
        // polls. A peer ended by a signal is reported as 128, which none of the peer's own exit
        // codes uses.
        PumpUntil(
            [&] {
                int status = 0;
                if (::waitpid(m_pid, &status, WNOHANG) != m_pid) return false;
                m_exited = true;
                m_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
                return true;
            },
            timeoutMs);
        return m_exited ? m_code : -1;
    }

private:
    pid_t m_pid = -1;
    bool m_exited = false;
    int m_code = -1;
};

// A program that speaks the lending messages without a port manager.
class Forger : public CMsgWnd {
public:
    // It registers the Query, Reply and Return messages and the 1024-byte shared buffer. Broadcast
    // first writes the encoded port name into that buffer, then sends the message, so the name
    // sits there before any receiver reads it.
    Forger()
        : m_messenger(GetSafeHwnd(), kLendingIdentifier,
                      {std::string("Query_") + kLendingIdentifier, std::string("Reply_") + kLendingIdentifier,
                       std::string("Return_") + kLendingIdentifier}) {
        m_buffer.Create(kLendingIdentifier, std::string("MapFile_") + kLendingIdentifier, 1024);
    }
    ~Forger() override { ReleaseHandle(); }
    bool Broadcast(const char* word, const std::string& name, LPARAM value) {
        const auto bytes = EncodePortName(name, 1024);
        m_buffer.Write(std::span<const BYTE>(bytes.data(), bytes.size()));
        return m_messenger.Broadcast(std::string(word) + kLendingIdentifier, value);
    }

private:
    plat::CProcessMessenger m_messenger;
    CSharedNameBuffer m_buffer;
};

}  // namespace

TEST(Lending, AnotherProgramBorrowsThePortUsesItAndGivesItBack) {
    MappedPty pty;
    ASSERT_TRUE(pty.Ok());
    Manager holder;
    ASSERT_TRUE(holder.pm.Open(pty.ComName()));

    // The peer names the port by its device node, while the holder opened it by its COM name; the
    // grant still has to match the two.
    Peer peer({"borrow", pty.SlavePath(), "10000"});
    ASSERT_TRUE(peer.Started());
    // The event is posted after the state changed: both are waited for.
    ASSERT_TRUE(
        PumpUntil([&] { return holder.pm.GetPortState() == PMS_GRANTED && holder.Lendings() == 1; }, 15000));
    EXPECT_EQ(holder.pm.GetStatusText(), "Granted");

    Forger forger;
    // The holder lent the port to the peer, not to this forger, so this Return must leave the
    // state at PMS_GRANTED.
    ASSERT_TRUE(forger.Broadcast("Return_", pty.ComName(), 0));
    ASSERT_TRUE(DeviceSees(pty, "borrowed")) << "the other program writes through the port";
    EXPECT_EQ(holder.pm.GetPortState(), PMS_GRANTED) << "a Return from a program it was not lent to";

    // The peer closes the port and exits 0 once it sees "go"; the holder should then reopen it,
    // which gives the second lending event.
    ASSERT_TRUE(pty.Write(std::string("go")));
    EXPECT_EQ(peer.Wait(), 0);
    ASSERT_TRUE(
        PumpUntil([&] { return holder.pm.GetPortState() == PMS_OPEN && holder.Lendings() == 2; }, 10000))
        << "reopened";
    EXPECT_EQ(holder.pm.GetStatusText(), pty.ListName());
    // Data that reaches the holder again shows it has really reopened the port, beyond what its
    // state reports.
    ASSERT_TRUE(pty.Write(std::string("back")));
    ASSERT_TRUE(PumpUntil([&] { return holder.window.received.find("back") != std::string::npos; }));
}

TEST(Lending, TheHolderRefusesOtherPortsAndWhileItsOwnerIsBusy) {
    MappedPty pty, other;
    ASSERT_TRUE(pty.Ok() && other.Ok());
    struct Case {
        const char* what;
        std::string name;
        bool busy;
    };
    // Only the first case names a port that nobody holds, so the peer opens it itself and exits 4.
    // The other two wait 1500 ms without a Reply and exit 3.
    const Case cases[] = {
        {"a port the holder does not hold", other.SlavePath(), false},
        {"a name no detected port has", "COM9999", false},
        {"an owner that is measuring", pty.ComName(), true},
    };
    for (const Case& c : cases) {
        Manager holder;
        // The callback stands for the owner's busy check; returning false must refuse the lending
        // even though the name matches.
        holder.pm.SetLendingAllowed([&] { return !c.busy; });
        ASSERT_TRUE(holder.pm.Open(pty.ComName()));
        Peer peer({"borrow", c.name, "1500"});
        ASSERT_TRUE(peer.Started());
        EXPECT_EQ(peer.Wait(), c.name == other.SlavePath() ? 4 : 3) << c.what;
        EXPECT_EQ(holder.pm.GetPortState(), PMS_OPEN) << c.what;
        EXPECT_EQ(holder.Lendings(), 0) << c.what;
    }
}

TEST(Lending, RepliesNobodyAskedForChangeNothing) {
    MappedPty pty;
    ASSERT_TRUE(pty.Ok());
    // The failed Open leaves this manager without a port; its state is kept so the check below can
    // see that the unasked Replies left it unchanged.
    Manager idle;
    ASSERT_FALSE(idle.pm.Open("COM9999"));
    const int state = idle.pm.GetPortState();
    Manager holder;
    ASSERT_TRUE(holder.pm.Open(pty.ComName()));

    // The peer's Reply carries 0x5EED and the forger's carries 1 with the holder's port name.
    // Neither manager asked, so both must be ignored.
    Peer peer({"forge-reply"});
    ASSERT_TRUE(peer.Started());
    EXPECT_EQ(peer.Wait(), 0);
    Forger forger;
    ASSERT_TRUE(forger.Broadcast("Reply_", pty.ComName(), 1));
    PumpFor(300);
    EXPECT_EQ(idle.pm.GetPortState(), state);
    EXPECT_FALSE(idle.pm.HasBorrowedPort());
    EXPECT_EQ(holder.pm.GetPortState(), PMS_OPEN);
}

TEST(Lending, OnlyTheManagerOfTheNamedPortLendsItAndNoneAnswersItsOwnQuestion) {
    MappedPty a, b;
    ASSERT_TRUE(a.Ok() && b.Ok());
    Manager first, second, borrower;
    ASSERT_TRUE(first.pm.Open(a.ComName()));
    ASSERT_TRUE(second.pm.Open(b.ComName()));

    // A manager's own question reaches itself as well, and it must not lend to itself.
    ASSERT_TRUE(first.pm.AskForPort(a.ComName()));
    PumpFor(300);
    EXPECT_EQ(first.pm.GetPortState(), PMS_OPEN) << "its own question";
    EXPECT_FALSE(first.pm.HasBorrowedPort());

    ASSERT_FALSE(borrower.pm.Open(b.ComName())) << "held by the second manager";
    // Only second holds this device, so only second may answer; first holds another port and must
    // stay at PMS_OPEN.
    ASSERT_TRUE(borrower.pm.AskForPort(b.SlavePath())) << "by its device node rather than its COM name";
    ASSERT_TRUE(PumpUntil([&] { return borrower.pm.HasBorrowedPort(); }));
    EXPECT_EQ(second.pm.GetPortState(), PMS_GRANTED);
    EXPECT_EQ(first.pm.GetPortState(), PMS_OPEN);
    ASSERT_TRUE(borrower.pm.Open(b.ComName()));
    ASSERT_TRUE(b.Write(std::string("lent")));
    ASSERT_TRUE(PumpUntil([&] { return borrower.window.received == "lent"; }));

    // Closing a borrowed port gives it back: second counts the grant and then the reopening, 2
    // lendings, while first counts none.
    borrower.pm.Close(false);
    EXPECT_FALSE(borrower.pm.HasBorrowedPort());
    ASSERT_TRUE(PumpUntil([&] { return second.pm.GetPortState() == PMS_OPEN && second.Lendings() == 2; }));
    EXPECT_EQ(first.Lendings(), 0);
}

TEST(Lending, AManagerWithoutAPortLendsNothing) {
    Manager fresh;
    Manager asker;
    ASSERT_TRUE(asker.pm.AskForPort("no such port"));
    PumpFor(300);
    // Both managers lack a known port, and the names must not be taken as equal just because
    // neither can be found.
    EXPECT_EQ(fresh.pm.GetPortState(), PMS_OFFLINE) << "two unknown names are not one port here";
    EXPECT_FALSE(asker.pm.HasBorrowedPort());
}

TEST(Lending, PortNamesInTheSharedBuffer) {
    const std::string longer = "COM12   A rather long description (/dev/ttyUSB0)";
    auto bytes = EncodePortName(longer, 1024);
    const auto shorter = EncodePortName("COM3", 1024);
    // Copying the ten bytes of "COM3" over the start of the longer name leaves its tail behind the
    // zero, which decoding must ignore.
    std::copy(shorter.begin(), shorter.end(), bytes.begin());
    EXPECT_EQ(DecodePortName(bytes.data(), bytes.size()), "COM3") << "the zero character ends it";
    EXPECT_EQ(shorter, (std::basic_string<BYTE>{'C', 0, 'O', 0, 'M', 0, '3', 0, 0, 0}));
    const std::string umlaut = "Schnittstelle \xC3\xBC \xF0\x9F\x94\x8C";
    EXPECT_EQ(DecodePortName(EncodePortName(umlaut, 1024).data(), 1024), umlaut);
    // The buffer holds two bytes per character: 1024 bytes fit 511 characters plus the two-byte
    // zero, so 600 characters are cut to 511.
    const auto cut = EncodePortName(std::string(600, 'x'), 1024);
    EXPECT_EQ(cut.size(), 1024u) << "511 characters and the zero";
    EXPECT_EQ(DecodePortName(cut.data(), cut.size()), std::string(511, 'x'));
}
