#include "ethernet/SetDefaults.h"

#include <algorithm>
#include <cerrno>
#include <array>
#include <cmath>
#include <string_view>

#include "ethernet/MenuSection.h"
#include "ethernet/ModuleDeadline.h"
#include "ethernet/ModuleTimings.h"
#include "ethernet/ModuleUi.h"
#include "ethernet/UtilitiesETH.h"
#include "platform/CancelEvent.h"
#include "platform/DialogService.h"
#include "platform/net/Ipv4.h"

namespace {

constexpr int kMaxBlocks = 99;
// Up to this many blocks a failed reading counts as a failed receive (-1), above it as 99.
constexpr int kShortReading = 22;

// The answers of the module's sections: entry k answers the section's k-th prompt. "N" and "Y" go
// without a carriage return.
constexpr std::array<std::string_view, 7> kServer{"0000\r", "N", "0\r", "N", "N", "N", "N"};
constexpr std::array<std::string_view, 16> kChannel{"115200\r",  "4C\r", "00\r",   "10001\r", "C0\r", "Y",
                                                    "Y",         "N",    "0000\r", "0\r",     "40\r", "00\r",
                                                    "00:00\r\r", "00\r", "0E\r",   "\r"};
constexpr std::array<std::string_view, 9> kExpert{"45\r",   "600\r", "0\r", "N",  "80\r",
                                                  "1400\r", "500\r", "N",   "0\r"};
// The SNMP community word of the default set-up.
constexpr std::array<std::string_view, 12> kSecurity{"N", "quarry\r", "\r", "N", "N", "0\r",
                                                     "N", "N",        "Y",  "N", "N", "N"};
// The channel section once more, for its baud rate: entries 1 and 13 are set before use.
constexpr std::size_t kChannelBaudPrompts = 15;
constexpr std::array<int, CSetDefaults::kLists> kCounts{0, 7, 16, 9, 12, 0, 15};
static_assert(kServer.size() == 7 && kChannel.size() == 16 && kExpert.size() == 9 && kSecurity.size() == 12);

template <std::size_t N>
std::vector<std::string> Entries(const std::array<std::string_view, N>& list) {
    return std::vector<std::string>(list.begin(), list.end());
}

}  // namespace

CSetDefaults::CSetDefaults() {
    FillAnswers();
    m_transport.SetDeadline(&m_deadline);
    // A version that is not accepted goes into the box that says what the operation met.
    m_transport.KeepBannerMessage(true);
}

void CSetDefaults::FillAnswers() {
    m_aAnswers[0] = {};
    m_aAnswers[1] = Entries(kServer);
    m_aAnswers[2] = Entries(kChannel);
    m_aAnswers[3] = Entries(kExpert);
    m_aAnswers[4] = Entries(kSecurity);
    m_aAnswers[5] = {};
    m_aAnswers[6] = std::vector<std::string>(kChannelBaudPrompts, "\r");
}

void CSetDefaults::Attach(const ModuleJob& job) {
    m_job = &job;
    m_transport.Attach(job);
}

int CSetDefaults::AnswerCount(int list) {
    return list >= 0 && list < kLists ? kCounts[static_cast<std::size_t>(list)] : -1;
}

bool CSetDefaults::IsRepeatPrompt(int list, int prompt) {
    return (list == 1 && prompt == 1) || (list == 2 && prompt == 9) || (list == 6 && prompt == 9);
}

bool CSetDefaults::IsBracketPrompt(int list, int prompt) {
    return list == 1 && prompt == 3;
}

bool CSetDefaults::IsColonPrompt(int list, int prompt) {
    return list == 4 && prompt == 2;
}

bool CSetDefaults::Cancelled() const {
    return m_job && !m_bStoring && m_job->cancel.IsSet();
}

const plat::CCancelEvent* CSetDefaults::CancelEvent() const {
    return m_job && !m_bStoring ? &m_job->cancel : nullptr;
}

void CSetDefaults::Wait(int ms) {
    if (m_job) m_job->cancel.Sleep(m_deadline.Budget(ms));
}

int CSetDefaults::Box(const std::string& text, UINT type) {
    if (!m_job || Cancelled()) return IDCANCEL;
    const long long shown = plat::MonotonicMs();
    const int answer = m_job->ui.MessageBox(text, type);
    m_deadline.Extend(plat::MonotonicMs() - shown);
    return answer;
}

void CSetDefaults::Diagnostic(const std::string& line) {
    if (m_job) m_job->ui.Diagnostic(line);
}

bool CSetDefaults::Send(const std::string& bytes) {
    return m_transport.Socket().Send(bytes, m_deadline.Budget(EthernetModuleTimings().receiveMs),
                                     CancelEvent()) == plat::NetResult::Ok;
}

bool CSetDefaults::SendCommand(const std::string& key) {
    // What the module sent before the command is no answer to it. A module that does not stop
    // sending follows no menu.
    std::array<char, CSearchXPicos::kBlockSize> buffer{};
    std::size_t got = 0;
    std::size_t dropped = 0;
    for (int blocks = 0; m_transport.Socket().Receive(buffer, &got, 0) == plat::NetResult::Ok; ++blocks) {
        if (blocks == kMaxBlocks) {
            Result(kNotItsMenu);
            return false;
        }
        dropped += got;
    }
    if (dropped) Diagnostic("dropped " + std::to_string(dropped) + " bytes the module sent unasked");
    if (Send(key)) return true;
    Result(-1);
    return false;
}

std::string CSetDefaults::ConnectFailureText(int result, const std::string& address, int languageOffset) {
    if (result != Silent) return CUtilitiesETH::ReconnectErrorText(result, address);
    return CUtilitiesETH::TextWithAddress(CUtilitiesETH::kTextSilent, languageOffset, address);
}

std::string CSetDefaults::WithBannerMessage(const std::string& text) const {
    return m_strBannerMessage.empty() ? text : m_strBannerMessage + "\n\n" + text;
}

std::string CSetDefaults::ConnectText(int result) const {
    return WithBannerMessage(ConnectFailureText(result, m_strAddress, m_nLanguageOffset));
}

void CSetDefaults::CloseConnection() {
    m_transport.CloseSocket();
}

std::string CSetDefaults::FailureText(const std::string& portText, const std::string& operation) const {
    // The module answered: no network failure is named, but what the module did.
    const int text = m_nLastResult == kStoppedAnswering    ? CUtilitiesETH::kTextStoppedAnswering
                     : m_nLastResult == kNotItsMenu        ? CUtilitiesETH::kTextNotItsMenu
                     : m_nLastResult == kStoreNotConfirmed ? CUtilitiesETH::kTextStoreNotConfirmed
                     : m_nLastResult == kConnectionCut     ? CUtilitiesETH::kTextConnectionCut
                                                           : 0;
    if (text) return CUtilitiesETH::TextWithAddress(text, m_nLanguageOffset, m_strAddress);
    return WithBannerMessage(CUtilitiesETH::OperationFailureText(portText, m_nLastResult, operation));
}

void CSetDefaults::Fail(const std::string& portText, const std::string& operation) {
    CloseConnection();
    if (!Cancelled()) Box(FailureText(portText, operation), MB_OK);
}

// --- progress -----------------------------------------------------------------------------------

void CSetDefaults::SetProgress(bool withList, int row, int step) {
    m_bProgressOn = true;
    if (withList) {
        m_bProgressList = true;
        m_nProgressRow = row;
    }
    if (step != -1) m_nProgressStep = step;
}

int CSetDefaults::ShownProgress(int step) {
    const int percent = step * 5;
    if (percent <= 50) return percent;
    return static_cast<int>(7.0 + 1.36 * percent - 0.0044 * percent * percent);
}

void CSetDefaults::Step() {
    // Without a list the row shows nothing; the dialog still shows the percentage.
    if (!m_bProgressOn) return;
    if (m_nProgressStep * 5 < 90) ++m_nProgressStep;
    if (m_job) m_job->ui.Progress(m_nProgressRow, ShownProgress(m_nProgressStep));
}

// --- connection and reading ---------------------------------------------------------------------

int CSetDefaults::Connect(bool report) {
    int result = Connected;
    const auto address = plat::ParseIpv4(m_strAddress);
    std::string text;
    if (!address || !m_transport.ConnectWithTimeout(*address, text, false)) {
        Step();
        Wait(EthernetModuleTimings().failedConnectMs);
        result = NoConnection;
    } else {
        Step();
        if (!m_transport.CheckXPicoFirmware()) {
            result = m_transport.LastBannerSilent() ? Silent : BannerRefused;
        } else {
            Step();
        }
    }
    // A version that is not accepted is said once, in the box that names the address.
    m_strBannerMessage = result == BannerRefused ? m_transport.LastBannerMessage() : std::string();
    if (report && result != Connected && !Cancelled()) Box(ConnectText(result), MB_OK);
    if (result != Connected) CloseConnection();
    Step();
    return result;
}

int CSetDefaults::ReadAnswers(int list) {
    CMenuSection section(list, m_aAnswers[static_cast<std::size_t>(list)], m_bExitWithoutSave);
    const ModuleTimings& t = EthernetModuleTimings();
    // Bytes since the last answer that made no prompt: a module that then falls silent has sent
    // something else than its menu, one that falls silent after an answer has stopped answering.
    std::size_t unanswered = 0;
    for (int blocks = 0;; ++blocks) {
        // The operation's limit ends a reading that a peer keeps alive with a byte now and then.
        if (blocks >= kMaxBlocks || m_deadline.Expired()) return Result(kNotItsMenu);
        std::array<char, CSearchXPicos::kBlockSize> buffer{};
        std::size_t got = 0;
        const plat::NetResult result =
            m_transport.Socket().Receive(buffer, &got, m_deadline.Budget(t.receiveMs), CancelEvent());
        // A module that ended the connection, or broke it, in the middle of a section: the
        // connection was made, and then cut.
        if (result == plat::NetResult::Closed ||
            (result == plat::NetResult::Failed && (m_transport.Socket().LastErrno() == ECONNRESET ||
                                                   m_transport.Socket().LastErrno() == EPIPE)))
            return Result(kConnectionCut);
        if (result == plat::NetResult::TimedOut)
            return Result(unanswered > 0 || m_deadline.Expired() ? kNotItsMenu : kStoppedAnswering);
        if (result != plat::NetResult::Ok) return Result(blocks > kShortReading ? 99 : -1);
        const CMenuSection::Reply reply = section.Feed(std::string_view(buffer.data(), got));
        if (reply.fault != CMenuSection::Fault::None)
            return Result(reply.fault == CMenuSection::Fault::NotConfirmed ? kStoreNotConfirmed
                                                                           : kNotItsMenu);
        if (reply.baudrateMissing) Box("can't find current Baudrate", MB_OK);
        unanswered = reply.answer ? 0 : unanswered + got;
        if (reply.answer) {
            if (reply.paced) Wait(t.bracketPromptMs);
            Send(*reply.answer);
            Wait(t.answerMs);
        }
        if (reply.done) {
            if (section.CurrentBaudrate().size()) m_strCurrentBaudrate = section.CurrentBaudrate();
            return Result(0);
        }
    }
}

void CSetDefaults::ReadMainMenu() {
    Wait(EthernetModuleTimings().menuKeyMs);
    ReadAnswers(0);
}

void CSetDefaults::MenuStep(const char* key, int list, bool thenMainMenu) {
    if (!SendCommand(key)) return;
    Wait(EthernetModuleTimings().menuKeyMs);
    // A section that did not end as it should fails the step: a main menu that comes after it does
    // not make up for it.
    if (ReadAnswers(list) != 0) return;
    if (thenMainMenu) ReadMainMenu();
}

void CSetDefaults::SaveAndExit() {
    if (!SendCommand("9\r")) return;
    // The module may be storing from now on: its answer is read to the end, whatever the user does.
    m_bStoreSent = true;
    m_bStoring = true;
    Wait(EthernetModuleTimings().menuKeyMs);
    ReadAnswers(5);
}

bool CSetDefaults::Store(const std::string& portText, const std::string& operation) {
    SaveAndExit();
    if (m_nLastResult != 0) {
        Fail(portText, operation);
        m_bStoring = false;
        return false;
    }
    m_bStoring = false;
    AwaitClose();
    CloseConnection();
    return true;
}

void CSetDefaults::AwaitClose() {
    // A module that restarts after its store ends the connection; one that keeps it has not gone
    // away (yet): the reboot wait then waits for a connect that fails.
    CModuleDeadline wait;
    wait.Start(m_deadline.Budget(EthernetModuleTimings().storeCloseMs));
    for (;;) {
        std::array<char, CSearchXPicos::kBlockSize> buffer{};
        std::size_t got = 0;
        const plat::NetResult result = m_transport.Socket().Receive(
            buffer, &got, wait.Budget(EthernetModuleTimings().storeCloseMs), CancelEvent());
        if (result == plat::NetResult::Closed || result == plat::NetResult::Failed) {
            m_bWentAway = true;
            return;
        }
        if (result != plat::NetResult::Ok || wait.Expired()) return;
    }
}

void CSetDefaults::Begin(const std::string& address, int limitMs) {
    m_nLastResult = -1;
    m_strAddress = address;
    m_strBannerMessage.clear();
    m_bStoreSent = false;
    m_bStoring = false;
    m_bWentAway = false;
    m_reboot = Reboot::None;
    m_deadline.Start(limitMs);
}

// --- operations ---------------------------------------------------------------------------------

int CSetDefaults::Execute(const std::string& address, const std::string& portText) {
    static const std::string kName = "CSetDefaults::Execute";
    Begin(address, EthernetModuleTimings().operationMs);
    if (Connect(true) != Connected) return 0;
    if (SendCommand("\r")) ReadMainMenu();
    for (void (CSetDefaults::*step)() : {&CSetDefaults::SelectMenu0, &CSetDefaults::SelectMenu1,
                                         &CSetDefaults::SelectMenu5, &CSetDefaults::SelectMenu6}) {
        if (m_nLastResult != 0 || Cancelled()) {
            Fail(portText, kName);
            return 0;
        }
        (this->*step)();
    }
    if (m_nLastResult != 0 || Cancelled()) {
        Fail(portText, kName);
        return 0;
    }
    // The module stores the set-up now and restarts; the dialog waits for it.
    return Store(portText, kName) ? 1 : 0;
}

int CSetDefaults::CheckForReboot(const std::string& address) {
    std::string text;
    const int result = WaitForReboot(address, &text);
    if (!text.empty()) Box(text, MB_OK);
    return result;
}

int CSetDefaults::WaitForReboot(const std::string& address, std::string* text) {
    text->clear();
    m_reboot = Reboot::None;
    if (address != m_strAddress) {
        *text = "Error: improper call of CheckForReboot, IP Address is changed";
        return 0;
    }
    const ModuleTimings& t = EthernetModuleTimings();
    // A module that does not come back ends the wait after its attempts or its time, whichever
    // comes first.
    m_deadline.Start(t.rebootWaitMs);
    int result = NoConnection;
    for (int attempt = 0; attempt < t.rebootAttempts && !Cancelled() && !m_deadline.Expired(); ++attempt) {
        Step();
        result = Connect(false);
        if (result == Connected) {
            Step();
            CloseConnection();
            Step();
            // A module that took the connection without having gone away has not restarted (yet).
            if (m_bWentAway) {
                m_reboot = Reboot::Restarted;
                return 1;
            }
        } else if (result == NoConnection) {
            m_bWentAway = true;
        } else if (result == BannerRefused && m_bWentAway && !m_strBannerMessage.empty()) {
            // Back, with a version that is not accepted: asking again changes nothing.
            break;
        }
        Wait(t.rebootRetryMs);
    }
    if (Cancelled()) return 0;
    if (result == Connected) {
        m_reboot = Reboot::NotRestarted;
        *text = CUtilitiesETH::TextWithAddress(CUtilitiesETH::kTextNotRestarted, m_nLanguageOffset, address);
    } else {
        m_reboot = result == BannerRefused ? Reboot::NotAccepted : Reboot::NotBack;
        *text = ConnectText(result);
    }
    return 0;
}

bool CSetDefaults::ConnectionIsOK(const std::string& address, const std::string& portText) {
    Begin(address, EthernetModuleTimings().operationMs);
    for (;;) {
        const int result = Connect(false);
        if (result == Connected) {
            CloseConnection();
            return true;
        }
        if (Cancelled()) return false;
        if (!Unreached(result)) {
            m_nLastResult = result;
            Fail(portText, "CSetDefaults::ConnectionIsOK");
            return false;
        }
        Box("go on with OK", MB_OK);
        if (Box(CUtilitiesETH::WarningAboutXpicoConnection(portText), MB_OKCANCEL) != IDOK) return false;
    }
}

int CSetDefaults::GetCurBaudrate(const std::string& address, const std::string& portText) {
    static const std::string kName = "CSetDefaults::GetCurBaudrate";
    Begin(address, EthernetModuleTimings().operationMs);
    m_nProgressStep = 0;
    Step();
    for (;;) {
        const int result = Connect(false);
        Step();
        if (result == Connected) break;
        if (Cancelled()) return -1;
        if (!Unreached(result)) {
            m_nLastResult = result;
            Fail(portText, kName + "/RCNT");
            return 0;
        }
        if (Box(CUtilitiesETH::WarningAboutXpicoConnection(portText), MB_OKCANCEL) != IDOK) return -1;
        Wait(EthernetModuleTimings().warningRetryMs);
    }
    if (SendCommand("\r")) ReadMainMenu();
    if (m_nLastResult != 0) {
        Fail(portText, kName + "/SM");
        return 0;
    }
    m_aAnswers[6][12] = "\r\r";
    m_bExitWithoutSave = true;
    m_strCurrentBaudrate.clear();
    SelectMenu1Baudrate();
    if (m_nLastResult == 0) ExitWithoutSave();
    m_bExitWithoutSave = false;
    if (m_nLastResult != 0 || Cancelled()) {
        Fail(portText, kName + "/ENS");
        return 0;
    }
    CloseConnection();
    const auto digits = m_strCurrentBaudrate.substr(0, 9);
    return digits.empty() ? 0 : std::stoi(digits);
}

int CSetDefaults::SetXPicoBaudrate(const std::string& address, const std::string& baudDigits,
                                   const std::string& portText, bool waitForReboot) {
    static const std::string kName = "CSetDefaults::SetXPicoBaudrate";
    const ModuleTimings& t = EthernetModuleTimings();
    Begin(address, t.operationMs);
    m_nProgressStep = 0;
    Step();
    for (int attempt = 1;; ++attempt) {
        const int result = Connect(false);
        if (result == Connected) break;
        if (Cancelled()) return 0;
        // One box for all the attempts; a module that names a version that is not accepted keeps
        // naming it.
        if (attempt >= t.baudConnectAttempts || (result == BannerRefused && !m_strBannerMessage.empty())) {
            Box(ConnectText(result), MB_OK);
            return 0;
        }
        Step();
        Wait(t.baudRetryMs);
    }
    const bool sent = SendCommand("\r");
    Step();
    if (sent) ReadMainMenu();
    if (m_nLastResult != 0) {
        Fail(portText, kName + "/SM");
        return 0;
    }
    m_aAnswers[6][0] = baudDigits + "\r";
    m_aAnswers[6][12] = "\r\r";
    SelectMenu1Baudrate();
    if (m_nLastResult != 0) {
        Fail(portText, kName + "/SP");
        return 0;
    }
    Step();
    if (!Store(portText, kName + "/EM")) return 0;
    Step();
    if (!waitForReboot) {
        Wait(t.baudSettleMs);
        Step();
        return 1;
    }
    std::string text;
    if (WaitForReboot(address, &text) == 1) {
        Step();
        return 1;
    }
    if (!Cancelled())
        Box(text + (text.empty() ? "" : "\n\n") + "can't reboot XPico (" + address + ")", MB_OK);
    return 0;
}
