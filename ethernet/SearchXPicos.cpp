#include "ethernet/SearchXPicos.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>

#include "ethernet/BannerCheck.h"
#include "ethernet/ModuleTimings.h"
#include "ethernet/ModuleUi.h"
#include "platform/CancelEvent.h"
#include "platform/DialogService.h"
#include "platform/StringTable.h"
#include "platform/net/Ipv4.h"

namespace {

constexpr int kTextSearchProgress = 5805;
constexpr int kTextNoHits = 5811;
constexpr int kBannerBlocks = 10;
// The largest network searched is a /8: over 16 million hosts, two days at ten hosts a tenth of a
// second.
constexpr int kWidestSearchedPrefix = 8;
// The data of an echo request: "Data Buffer" and its terminating zero.
constexpr std::array<std::uint8_t, 12> kEchoData{'D', 'a', 't', 'a', ' ', 'B', 'u', 'f', 'f', 'e', 'r', 0};

}  // namespace

CSearchXPicos::CSearchXPicos() : m_interfaces([] { return plat::Ipv4Interfaces(); }) {}

bool CSearchXPicos::Cancelled() const {
    return m_job && m_job->cancel.IsSet();
}

void CSearchXPicos::Diagnostic(const std::string& line) {
    if (m_job) m_job->ui.Diagnostic(line);
}

// --- connection and banner --------------------------------------------------------------------

bool CSearchXPicos::ConnectWithTimeout(std::uint32_t address, std::string& addressText, bool nonBlocking) {
    addressText = plat::FormatIpv4(address);
    const ModuleTimings& t = EthernetModuleTimings();
    const plat::NetResult result =
        m_socket.Connect(address, t.setupPort, Budget(nonBlocking ? t.scanConnectMs : t.connectMs),
                         m_job ? &m_job->cancel : nullptr);
    if (result == plat::NetResult::Ok) return true;
    Diagnostic("Can't connect to " + addressText + ":" + std::to_string(t.setupPort) + ", " +
               plat::NetResultName(result));
    return false;
}

void CSearchXPicos::Box(const std::string& text) {
    if (!m_job || Cancelled()) return;
    const long long shown = plat::MonotonicMs();
    m_job->ui.MessageBox(text, MB_OK);
    if (m_deadline) m_deadline->Extend(plat::MonotonicMs() - shown);
}

bool CSearchXPicos::CheckXPicoFirmware(plat::CTcpSocket& socket) {
    CBannerCheck check;
    CModuleDeadline banner;
    banner.Start(Budget(EthernetModuleTimings().bannerMs));
    m_bannerSilent = true;
    for (int block = 1; block <= kBannerBlocks && !banner.Expired(); ++block) {
        std::array<char, kBlockSize> buffer{};
        std::size_t got = 0;
        const plat::NetResult result = socket.Receive(
            buffer, &got, banner.Budget(EthernetModuleTimings().receiveMs), m_job ? &m_job->cancel : nullptr);
        // A module that stops sending, or ends the connection, ends the reading.
        if (result != plat::NetResult::Ok) break;
        m_bannerSilent = false;
        if (!check.Feed(std::string_view(buffer.data(), got))) break;
    }
    if (banner.Expired()) Diagnostic("the banner was not complete within its time");
    // One message for the connection, whatever the peer repeated.
    m_bannerMessage = check.Message();
    if (!m_keepBannerMessage && !m_bannerMessage.empty()) Box(m_bannerMessage);
    return check.Accepted();
}

CSearchXPicos::Answer CSearchXPicos::Probe(std::uint32_t address) {
    std::string dotted;
    Answer answer = Answer::NoConnection;
    if (ConnectWithTimeout(address, dotted, true))
        answer = CheckXPicoFirmware() ? Answer::Module
                 : LastBannerSilent() ? Answer::Silent
                                      : Answer::NotModule;
    CloseSocket();
    return answer;
}

// --- the search ---------------------------------------------------------------------------------

bool CSearchXPicos::ValidMask(std::uint32_t mask) {
    // The zeros below a run of ones from the top are a run at the end: one more than them is a
    // single bit (or none, for a /32).
    const std::uint32_t zeros = ~mask;
    return (zeros & (zeros + 1)) == 0 && std::countl_one(mask) >= kWidestSearchedPrefix;
}

bool CSearchXPicos::SearchRange(std::uint32_t address, std::uint32_t mask, std::uint32_t* base,
                                std::uint32_t* limit) {
    if (!ValidMask(mask)) return false;
    *base = address & mask;
    // The host numbers are the values of the host bits but all zeros (the network) and all ones
    // (its broadcast); a /31 or /32 leaves none.
    const std::uint64_t hosts = std::uint64_t{1} << std::countr_zero(mask);
    *limit = hosts > 2 ? static_cast<std::uint32_t>(hosts - 2) : 0;
    return true;
}

std::string CSearchXPicos::ScanProgressText(std::uint32_t host, std::uint32_t limit, int languageOffset) {
    const int percent = limit ? static_cast<int>(static_cast<double>(host) / limit * 100.0 + 0.1) : 100;
    return plat::LoadStringOrEmpty(static_cast<UINT>(kTextSearchProgress + languageOffset)) +
           std::to_string(percent) + "%";
}

void CSearchXPicos::ShowScanProgress(std::uint32_t host) {
    if (m_job) m_job->ui.Status(ScanProgressText(host, m_hostLimit, m_languageOffset));
}

int CSearchXPicos::SetUpScan() {
    const std::vector<plat::InterfaceAddress> table = m_interfaces();
    const plat::InterfaceAddress* first = nullptr;
    // The first network of the machine that is up; the loopback is no network to search.
    for (const plat::InterfaceAddress& row : table) {
        if (row.up && !row.loopback) {
            first = &row;
            break;
        }
    }
    if (!first) {
        Diagnostic("no interface to search: none is up besides the loopback");
        return ScanNoTable;
    }
    if (!SearchRange(first->address, first->mask, &m_networkBase, &m_hostLimit)) {
        Diagnostic("the network of " + first->name + " (" + plat::FormatIpv4(first->address) + " mask " +
                   plat::FormatIpv4(first->mask) + ") is not searched");
        return ScanMaskRefused;
    }
    m_ownAddress = first->address;
    m_hits = 0;
    return 0;
}

void CSearchXPicos::NoteEchoForbidden() {
    if (m_echoNoted) return;
    m_echoNoted = true;
    Diagnostic("echo requests are not allowed here (net.ipv4.ping_group_range): a connect decides");
}

bool CSearchXPicos::EchoSupported() {
    return m_echo.Open();
}

bool CSearchXPicos::Ping(std::uint32_t address, bool close) {
    if (close) {
        const bool wasOpen = m_echo.IsOpen();
        m_echo.Close();
        return wasOpen;
    }
    const plat::EchoResult result =
        m_echo.Echo(address, kEchoData, EthernetModuleTimings().echoMs, m_job ? &m_job->cancel : nullptr);
    if (result == plat::EchoResult::Unsupported) {
        NoteEchoForbidden();
        return true;
    }
    return result == plat::EchoResult::Reply;
}

std::vector<plat::EchoResult> CSearchXPicos::EchoChunk(const std::vector<std::uint32_t>& hosts) {
    if (m_echoSource) return m_echoSource(hosts);
    return m_echo.EchoAll(hosts, kEchoData, EthernetModuleTimings().echoMs, m_job ? &m_job->cancel : nullptr);
}

void CSearchXPicos::NoteSilentHosts(const std::vector<std::uint32_t>& hosts,
                                    const std::vector<plat::EchoResult>& echoes) {
    // A line for each silent host would be millions of lines in a /8, where most hosts are silent.
    const auto silent = std::count(echoes.begin(), echoes.end(), plat::EchoResult::NoReply);
    if (silent == 0) return;
    Diagnostic("~ there is no echo from " + std::to_string(silent) + " of the " +
               std::to_string(hosts.size()) + " hosts " + plat::FormatIpv4(hosts.front()) + " to " +
               plat::FormatIpv4(hosts.back()));
}

int CSearchXPicos::ScanLocalNetworks(int languageOffset) {
    m_languageOffset = languageOffset;
    if (Cancelled()) return 0;
    if (m_nextHost == 1)
        if (const int failed = SetUpScan()) return failed;
    // Ten hosts a chunk, the last chunk ending at the network's last host: a chunk that went on past
    // it would ask the broadcast address and hosts of the next network.
    const std::uint32_t last = std::min(m_nextHost + 9, m_hostLimit);
    std::vector<std::uint32_t> candidates;
    for (std::uint32_t h = m_nextHost; h <= last; ++h) {
        const std::uint32_t candidate = m_networkBase | h;
        if (candidate == m_ownAddress || h == 3) continue;
        candidates.push_back(candidate);
    }
    const std::vector<plat::EchoResult> echoes = EchoChunk(candidates);
    std::vector<std::uint32_t> answered;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (echoes[i] == plat::EchoResult::Reply || echoes[i] == plat::EchoResult::Unsupported)
            answered.push_back(candidates[i]);
    NoteSilentHosts(candidates, echoes);
    if (!candidates.empty() && echoes.front() == plat::EchoResult::Unsupported) NoteEchoForbidden();
    const plat::CCancelEvent* cancel = m_job ? &m_job->cancel : nullptr;
    std::vector<plat::CTcpSocket> sockets = plat::CTcpSocket::ConnectAll(
        answered, EthernetModuleTimings().setupPort, EthernetModuleTimings().scanConnectMs, cancel);
    for (std::size_t i = 0; i < sockets.size() && !Cancelled(); ++i) {
        if (!sockets[i].IsOpen()) continue;
        if (CheckXPicoFirmware(sockets[i])) {
            ++m_hits;
            if (m_job) m_job->ui.AddTarget(plat::FormatIpv4(answered[i]));
        }
        sockets[i].Close();
    }
    if (Cancelled()) return 0;
    ShowScanProgress(last);
    m_nextHost = last + 1;
    if (m_nextHost <= m_hostLimit) return ScanContinue;
    Ping(0, true);
    CloseSocket();
    if (m_hits == 0) Box(plat::LoadStringOrEmpty(static_cast<UINT>(kTextNoHits + m_languageOffset)));
    return 0;
}
