#pragma once
// The Ethernet interface modules of the local network, and the connection to one module's set-up
// port with the check of its banner.
//
// The search works in chunks of at most ten host numbers (the configuration dialog runs one chunk
// after another, with its abort button between them). A host counts as a module when it answers
// an echo request, accepts a connection on the set-up port and sends a banner that names the module
// with an accepted software and library version. The hosts of a chunk are asked at once; where the
// system allows the program no echo requests every host is asked for the connection alone.
//
// The search looks at the first interface that is up and not the loopback, and there at every host
// number its mask gives (65534 of a /16, 16777214 of a /8): a search holds one chunk's hosts at a
// time, whatever the size of the network. The hosts of a chunk that send no echo are said in one
// diagnostic line for the chunk.
//
// Operations run on the module worker's thread; each blocking step has its time-out and ends when
// the job is cancelled.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ethernet/ModuleDeadline.h"
#include "ethernet/ModuleJob.h"
#include "platform/net/IcmpEcho.h"
#include "platform/net/Interfaces.h"
#include "platform/net/TcpSocket.h"

class CSearchXPicos {
public:
    // One receive from a module's set-up port takes at most this many bytes.
    static constexpr std::size_t kBlockSize = 1023;
    static constexpr int ScanContinue = 12344321;
    // Results of a scan chunk besides ScanContinue and 0 (finished).
    static constexpr int ScanNoTable = 6;
    static constexpr int ScanMaskRefused = 7;

    using InterfaceSource = std::function<std::vector<plat::InterfaceAddress>()>;
    // The answers to one chunk's echo requests, one for each of its hosts in order.
    using EchoSource = std::function<std::vector<plat::EchoResult>(const std::vector<std::uint32_t>& hosts)>;

    CSearchXPicos();

    // What answers at an address on the set-up port.
    enum class Answer {
        Module,        // a module with a banner the check accepts
        NoConnection,  // nothing takes the connection (refused, unreachable, no answer in time)
        Silent,        // the connection is taken, but nothing is sent
        NotModule,     // something sends, but no banner the check accepts
    };

    // The job the following operations report to and are cancelled by.
    void Attach(const ModuleJob& job) { m_job = &job; }
    // The limit of the operation the connects and receives belong to (none: each has only its own
    // time-out). The deadline outlives its use here.
    void SetDeadline(CModuleDeadline* deadline) { m_deadline = deadline; }

    // --- the connection to a module's set-up port
    // Connects the socket to the module's set-up port, the dotted address into addressText. The
    // search's connect (nonBlocking) waits the short time a host gets to answer, every other the
    // longer connect time-out.
    bool ConnectWithTimeout(std::uint32_t address, std::string& addressText, bool nonBlocking);
    void CloseSocket() { m_socket.Close(); }
    // Reads the banner of the connected module and checks it: at most the banner time in all, and
    // at most one message about a version for the connection. LastBannerSilent tells whether the
    // peer sent nothing at all.
    bool CheckXPicoFirmware() { return CheckXPicoFirmware(m_socket); }
    bool CheckXPicoFirmware(plat::CTcpSocket& socket);
    bool LastBannerSilent() const { return m_bannerSilent; }
    // With keep, the message about a version is not shown but kept for the caller, who says it
    // together with what the refused banner meant for its operation.
    void KeepBannerMessage(bool keep) { m_keepBannerMessage = keep; }
    const std::string& LastBannerMessage() const { return m_bannerMessage; }
    // Connects to the address's set-up port (the search's short connect time) and reads its banner.
    Answer Probe(std::uint32_t address);
    plat::CTcpSocket& Socket() { return m_socket; }

    // --- the search
    // One chunk; the first after SetNextHostNumber(1) sets up a new search. ScanContinue while hosts
    // remain, 0 when the search is done (with a message when it found nothing), ScanNoTable or
    // ScanMaskRefused when it could not start.
    int ScanLocalNetworks(int languageOffset);
    void SetNextHostNumber(std::uint32_t host) { m_nextHost = host; }
    std::uint32_t NextHostNumber() const { return m_nextHost; }
    std::uint32_t HostLimit() const { return m_hostLimit; }
    int Hits() const { return m_hits; }
    // Where the interface table comes from (tests give their own).
    void SetInterfaceSource(InterfaceSource source) { m_interfaces = std::move(source); }
    // Where a chunk's echo requests go: none given, to the hosts themselves (tests answer for them).
    void SetEchoSource(EchoSource source) { m_echoSource = std::move(source); }

    // One echo request to address; with close, the echo socket is closed instead. Where echoes are
    // not allowed the answer is true: a connect decides.
    bool Ping(std::uint32_t address, bool close);
    bool EchoSupported();

    // A mask the search walks: one run of ones from the top, a /8 or smaller (a /8 up to a /32).
    static bool ValidMask(std::uint32_t mask);
    // The hosts a search covers for an interface: the network's base, its highest host number;
    // false when the mask test refuses the mask. Host number h is the address base | h.
    static bool SearchRange(std::uint32_t address, std::uint32_t mask, std::uint32_t* base,
                            std::uint32_t* limit);
    // The search's progress text after host of limit.
    static std::string ScanProgressText(std::uint32_t host, std::uint32_t limit, int languageOffset);

private:
    int SetUpScan();
    std::vector<plat::EchoResult> EchoChunk(const std::vector<std::uint32_t>& hosts);
    // One line for the hosts of a chunk that sent no echo.
    void NoteSilentHosts(const std::vector<std::uint32_t>& hosts,
                         const std::vector<plat::EchoResult>& echoes);
    void ShowScanProgress(std::uint32_t host);
    void Diagnostic(const std::string& line);
    // Said once: without echoes the connect alone tells whether a host is there.
    void NoteEchoForbidden();
    bool Cancelled() const;
    // A wait of ms, within the operation's limit.
    int Budget(int ms) const { return m_deadline ? m_deadline->Budget(ms) : ms; }
    // Shows a message box; the user's time does not count against the operation's limit.
    void Box(const std::string& text);

    const ModuleJob* m_job = nullptr;
    CModuleDeadline* m_deadline = nullptr;
    bool m_bannerSilent = false;
    bool m_keepBannerMessage = false;
    std::string m_bannerMessage;
    plat::CTcpSocket m_socket;
    plat::CIcmpEcho m_echo;
    InterfaceSource m_interfaces;
    EchoSource m_echoSource;
    int m_languageOffset = 0;
    std::uint32_t m_ownAddress = 0;
    std::uint32_t m_networkBase = 0;
    std::uint32_t m_hostLimit = 0;
    std::uint32_t m_nextHost = 1;
    int m_hits = 0;
    bool m_echoNoted = false;
};
