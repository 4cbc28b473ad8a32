#pragma once
// The set-up menu dialogue with an Ethernet interface module on its set-up port: writing the
// module's default set-up, checking the connection, reading and writing the baud rate of its serial
// channel, and waiting for the module to come back after the reboot that follows a store.
//
// The module prints its menu and asks its settings one prompt after another. Each received block
// answers at most its first prompt with the next entry of the section's answer list; a prompt ends
// at "?" or, for the prompts the table in SetDefaults.cpp names, at ")" or ":". A repeated prompt
// (the four parts of an address) takes the same entry four times.
//
// Every operation opens its own connection and closes it before it returns. Operations run on the
// module worker's thread: every connect and receive has its time-out, each operation an overall
// limit (the reboot wait its own), and a cancelled job ends at the next wait without a message.
// Only the store is not given up once it has gone out: the module may be storing, and what it
// answered is what the user is told.
//
// The module is believed only for what it answers to the command just sent: what it sent before a
// command is dropped unread, a section that did not end as it should fails its step, a store counts
// only with the module's confirmation before anything else, and a restart only when the module went
// away (it ended the connection, or a connect failed) and then took a connection again.

#include <array>
#include <string>
#include <vector>

#include "ethernet/ModuleJob.h"
#include "ethernet/SearchXPicos.h"
#include "platform/WinTypes.h"

class CSetDefaults {
public:
    enum SetupConnectResult {
        Connected = 0,
        NoWinsock = 1,
        NoSocket = 2,
        NoConnection = 3,
        BannerRefused = 4,
        // The connection was taken but nothing came: a module busy with another client, or one that
        // has not finished starting. Tried again like a connection that is not taken.
        Silent = 5
    };
    // Last results besides the menu's own (-1: a failed receive, 99: no end within its blocks) and
    // the connect's: the module fell silent in its menu, answered with
    // text that is not its menu's, or answered the store with something else than its confirmation.
    static constexpr int kStoppedAnswering = 101;
    static constexpr int kNotItsMenu = 102;
    static constexpr int kStoreNotConfirmed = 103;
    // The module ended or broke the connection in the middle of a section: it was made, then cut.
    static constexpr int kConnectionCut = 104;
    // How the last reboot wait ended.
    enum class Reboot {
        None,          // none ran, or it was cancelled
        Restarted,     // the module went away and came back
        NotBack,       // it went away and did not come back
        NotRestarted,  // it took every connection: it never went away
        NotAccepted,   // it came back with a banner that is refused
    };
    static constexpr int kLists = 7;

    CSetDefaults();
    // The transport holds the address of the operation's deadline.
    CSetDefaults(const CSetDefaults&) = delete;
    CSetDefaults& operator=(const CSetDefaults&) = delete;

    void Attach(const ModuleJob& job);
    // The language of the texts this code adds to the module's own messages.
    void SetLanguageOffset(int offset) { m_nLanguageOffset = offset; }
    // The text Connect shows for a result with the address (the module's fixed texts, and the
    // silent module's own).
    static std::string ConnectFailureText(int result, const std::string& address, int languageOffset);

    int Execute(const std::string& address, const std::string& portText);
    bool ConnectionIsOK(const std::string& address, const std::string& portText);
    // The channel's baud rate; 0 after a reported failure, -1 when the user gave up.
    int GetCurBaudrate(const std::string& address, const std::string& portText);
    int SetXPicoBaudrate(const std::string& address, const std::string& baudDigits,
                         const std::string& portText, bool waitForReboot);
    int CheckForReboot(const std::string& address);
    Reboot RebootOutcome() const { return m_reboot; }
    // The last default set-up or baud-rate write sent its store: the module may have taken it.
    bool StoreSent() const { return m_bStoreSent; }

    // Progress in the connection page's row: on, with the row (when a list is given) and the step
    // (unless -1). Off: no progress shows.
    void SetProgress(bool withList, int row, int step);
    void SetProgressOff() { m_bProgressOn = false; }
    int ProgressStep() const { return m_nProgressStep; }
    // The value shown for a step (5 to 50, then bent up to 93).
    static int ShownProgress(int step);

    int Connect(bool report);
    int ReadAnswers(int list);
    void ReadMainMenu();
    void SelectMenu0() { MenuStep("0\r", 1, true); }
    void SelectMenu1() { MenuStep("1\r", 2, true); }
    void SelectMenu5() { MenuStep("5\r", 3, true); }
    void SelectMenu6() { MenuStep("6\r", 4, true); }
    void SelectMenu1Baudrate() { MenuStep("1\r", 6, true); }
    void SaveAndExit();
    void ExitWithoutSave() { MenuStep("8\r", 5, false); }

    int LastResult() const { return m_nLastResult; }
    const std::string& Address() const { return m_strAddress; }
    const std::string& Answer(int list, int entry) const { return m_aAnswers[list][entry - 1]; }

    static int AnswerCount(int list);
    static bool IsRepeatPrompt(int list, int prompt);
    static bool IsBracketPrompt(int list, int prompt);
    static bool IsColonPrompt(int list, int prompt);

private:
    void FillAnswers();
    // The start of an operation on the module at address, within its limit.
    void Begin(const std::string& address, int limitMs);
    void MenuStep(const char* key, int list, bool thenMainMenu);
    void Step();
    bool Send(const std::string& bytes);
    // Sends a menu key (or the carriage return that opens the menu) after dropping what the module
    // sent before it; false, with the last result -1, when it could not be sent.
    bool SendCommand(const std::string& key);
    int Result(int result) { return m_nLastResult = result; }
    // The store, its confirmation, and the module ending the connection as it restarts; false after
    // the failure message.
    bool Store(const std::string& portText, const std::string& operation);
    void AwaitClose();
    // The reboot wait; text: what to say when it failed (empty after a cancel).
    int WaitForReboot(const std::string& address, std::string* text);
    bool Cancelled() const;
    const plat::CCancelEvent* CancelEvent() const;
    void Wait(int ms);
    int Box(const std::string& text, UINT type);
    void Diagnostic(const std::string& line);
    void Fail(const std::string& portText, const std::string& operation);
    std::string FailureText(const std::string& portText, const std::string& operation) const;
    // The text of a connect result for the module's address, after the banner's version message.
    std::string ConnectText(int result) const;
    std::string WithBannerMessage(const std::string& text) const;
    void CloseConnection();
    // A connect that did not reach a module that answers: the user may try again.
    static bool Unreached(int result) { return result == NoConnection || result == Silent; }

    const ModuleJob* m_job = nullptr;
    CModuleDeadline m_deadline;
    CSearchXPicos m_transport;
    int m_nLanguageOffset = 1000;
    std::string m_strAddress;
    int m_nLastResult = -1;
    bool m_bExitWithoutSave = false;
    std::string m_strCurrentBaudrate;
    // The last connect's banner said why it was refused (a version that is not accepted).
    std::string m_strBannerMessage;
    bool m_bStoreSent = false;
    // From the store's key to the end of its answer: the operation is not cancelled meanwhile.
    bool m_bStoring = false;
    // The module ended the connection after its store, or refused a connect since.
    bool m_bWentAway = false;
    Reboot m_reboot = Reboot::None;
    std::array<std::vector<std::string>, kLists> m_aAnswers;
    bool m_bProgressList = false;
    int m_nProgressRow = -1;
    int m_nProgressStep = 0;
    bool m_bProgressOn = false;
};
