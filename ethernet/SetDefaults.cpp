#include "ethernet/SetDefaults.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "ethernet/MenuSection.h"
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
    return m_job && m_job->cancel.IsSet();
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

bool CSetDefaults::Send(const std::string& bytes) {
    return m_transport.Socket().Send(bytes, m_deadline.Budget(EthernetModuleTimings().receiveMs),
                                     m_job ? &m_job->cancel : nullptr) == plat::NetResult::Ok;
}

std::string CSetDefaults::ConnectFailureText(int result, const std::string& address, int languageOffset) {
    if (result != Silent) return CUtilitiesETH::ReconnectErrorText(result, address);
    return CUtilitiesETH::TextWithAddress(CUtilitiesETH::kTextSilent, languageOffset, address);
}

void CSetDefaults::CloseConnection() {
    m_transport.CloseSocket();
}

void CSetDefaults::Fail(const std::string& portText, const std::string& operation) {
    CloseConnection();
    if (!Cancelled()) Box(CUtilitiesETH::OperationFailureText(portText, m_nLastResult, operation), MB_OK);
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
    if (report && result != Connected && !Cancelled())
        Box(ConnectFailureText(result, m_strAddress, m_nLanguageOffset), MB_OK);
    if (result != Connected) CloseConnection();
    Step();
    return result;
}

int CSetDefaults::ReadAnswers(int list) {
    CMenuSection section(list, m_aAnswers[static_cast<std::size_t>(list)], m_bExitWithoutSave);
    const ModuleTimings& t = EthernetModuleTimings();
    for (int blocks = 0;; ++blocks) {
        std::array<char, CSearchXPicos::kBlockSize> buffer{};
        std::size_t got = 0;
        // The operation's limit ends a reading that a peer keeps alive with a byte now and then.
        const plat::NetResult result =
            blocks < kMaxBlocks && !m_deadline.Expired()
                ? m_transport.Socket().Receive(buffer, &got, m_deadline.Budget(t.receiveMs),
                                               m_job ? &m_job->cancel : nullptr)
                : plat::NetResult::Failed;
        // A module that ended the connection sends nothing more: the reading has come to its last
        // block without the section's end (99), which is no failed receive (-1).
        if (result == plat::NetResult::Closed) {
            m_nLastResult = 99;
            return m_nLastResult;
        }
        if (result != plat::NetResult::Ok) {
            m_nLastResult = blocks > kShortReading ? 99 : -1;
            return m_nLastResult;
        }
        const CMenuSection::Reply reply = section.Feed(std::string_view(buffer.data(), got));
        if (reply.baudrateMissing) Box("can't find current Baudrate", MB_OK);
        if (reply.answer) {
            if (reply.paced) Wait(t.bracketPromptMs);
            Send(*reply.answer);
            Wait(t.answerMs);
        }
        if (reply.done) {
            if (section.CurrentBaudrate().size()) m_strCurrentBaudrate = section.CurrentBaudrate();
            m_nLastResult = 0;
            return m_nLastResult;
        }
    }
}

void CSetDefaults::ReadMainMenu() {
    Wait(EthernetModuleTimings().menuKeyMs);
    ReadAnswers(0);
}

void CSetDefaults::MenuStep(const char* key, int list, bool thenMainMenu) {
    Send(key);
    Wait(EthernetModuleTimings().menuKeyMs);
    ReadAnswers(list);
    if (thenMainMenu) ReadMainMenu();
}

// --- operations ---------------------------------------------------------------------------------

int CSetDefaults::Execute(const std::string& address, const std::string& portText) {
    static const std::string kName = "CSetDefaults::Execute";
    m_nLastResult = -1;
    m_strAddress = address;
    m_deadline.Start(EthernetModuleTimings().operationMs);
    if (Connect(true) != Connected) return 0;
    Send("\r");
    ReadMainMenu();
    for (void (CSetDefaults::*step)() :
         {&CSetDefaults::SelectMenu0, &CSetDefaults::SelectMenu1, &CSetDefaults::SelectMenu5,
          &CSetDefaults::SelectMenu6, &CSetDefaults::SaveAndExit}) {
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
    // The module stores the set-up now and reboots; the dialog waits for it.
    CloseConnection();
    return 1;
}

int CSetDefaults::CheckForReboot(const std::string& address) {
    if (address != m_strAddress) {
        Box("Error: improper call of CheckForReboot, IP Address is changed", MB_OK);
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
            return 1;
        }
        Wait(t.rebootRetryMs);
    }
    if (!Cancelled())
        Box(result == Silent ? ConnectFailureText(result, m_strAddress, m_nLanguageOffset)
                             : CUtilitiesETH::ReconnectErrorText(result, ""),
            MB_OK);
    return 0;
}

bool CSetDefaults::ConnectionIsOK(const std::string& address, const std::string& portText) {
    m_strAddress = address;
    m_deadline.Start(EthernetModuleTimings().operationMs);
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
    m_nLastResult = -1;
    m_strAddress = address;
    m_deadline.Start(EthernetModuleTimings().operationMs);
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
    Send("\r");
    ReadMainMenu();
    if (m_nLastResult != 0) {
        Fail(portText, kName + "/SM");
        return 0;
    }
    m_aAnswers[6][12] = "\r\r";
    m_bExitWithoutSave = true;
    m_strCurrentBaudrate.clear();
    SelectMenu1Baudrate();
    ExitWithoutSave();
    if (m_nLastResult != 0 || Cancelled()) {
        m_bExitWithoutSave = false;
        Fail(portText, kName + "/ENS");
        return 0;
    }
    CloseConnection();
    m_bExitWithoutSave = false;
    const auto digits = m_strCurrentBaudrate.substr(0, 9);
    return digits.empty() ? 0 : std::stoi(digits);
}

int CSetDefaults::SetXPicoBaudrate(const std::string& address, const std::string& baudDigits,
                                   const std::string& portText, bool waitForReboot) {
    static const std::string kName = "CSetDefaults::SetXPicoBaudrate";
    const ModuleTimings& t = EthernetModuleTimings();
    m_strAddress = address;
    m_deadline.Start(t.operationMs);
    m_nProgressStep = 0;
    Step();
    for (int attempt = 1;; ++attempt) {
        const bool last = attempt >= t.baudConnectAttempts;
        const int result = Connect(last);
        if (result == Connected) break;
        if (last || Cancelled()) return 0;
        Step();
        Wait(t.baudRetryMs);
    }
    Send("\r");
    Step();
    ReadMainMenu();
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
    SaveAndExit();
    if (m_nLastResult != 0) {
        Fail(portText, kName + "/EM");
        return 0;
    }
    CloseConnection();
    Step();
    if (!waitForReboot) {
        Wait(t.baudSettleMs);
        Step();
        return 1;
    }
    if (CheckForReboot(address) == 1) {
        Step();
        return 1;
    }
    if (!Cancelled()) Box("can't reboot XPico (" + address + ")", MB_OK);
    return 0;
}
