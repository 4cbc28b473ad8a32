#pragma once
// The configuration dialog of an Ethernet interface module (dialog 111, "Config XPico Ethernet
// Interface") for one port row of the connection page: it finds the module's address (the address
// known for the port when a module answers there, else a search of the local network whose hits the
// user picks from), writes the module's default set-up and waits for the module's reboot.
//
// The same class carries the three operations the connection page runs on a row's module without
// showing the dialog (SetModuleBaudrate, TestModuleConnection, EchoModule); they run as jobs of the
// module worker.
//
// The long steps (the address query, every search chunk, the set-up and the reboot wait) run on the
// module worker's thread: the window stays responsive and the abort button ends the step; the close
// box does nothing while a step runs.

#include <memory>
#include <optional>
#include <string>

#include "ethernet/ModuleWorker.h"
#include "ethernet/SearchXPicos.h"
#include "ethernet/SetDefaults.h"
#include "platform/ui/DialogWnd.h"

class CEditListCtrl;

class CConfigEthernetInterfaceDlg : public CDialog, public IModuleStatusSink {
public:
    static constexpr UINT IDD = 111;
    static constexpr UINT IDC_IP_ADDRESS = 1000;
    static constexpr UINT IDC_SET_DEFAULTS = 1001;
    static constexpr UINT IDC_CLOSE = 1002;
    static constexpr UINT IDC_SEARCH = 1005;
    static constexpr UINT IDC_ABORT = 1006;
    static constexpr UINT IDC_TARGETS = 1007;
    static constexpr UINT IDC_TARGET_CAPTION = 1009;
    static constexpr UINT IDC_STATUS = 1010;
    static constexpr UINT IDC_ADDRESS_LABEL = 1011;
    static constexpr UINT IDC_FOOTNOTE = 1016;

    static constexpr UINT_PTR TIMER_SCAN = 1;
    static constexpr UINT_PTR TIMER_QUERY = 2;
    static constexpr UINT_PTR TIMER_REBOOT = 3;
    static constexpr UINT_PTR TIMER_END_WAIT = 5;
    static constexpr UINT_PTR TIMER_CLEAR_STATUS = 6;

    static constexpr int kAddressLimit = 15;
    // The one private address a default set-up is never sent to: the usual address of a router.
    static constexpr const char* kRefusedAddress = "192.168.1.1";

    CConfigEthernetInterfaceDlg(CModuleWorker& worker, int languageOffset, std::string portNumber, int row,
                                CEditListCtrl* progressList);
    ~CConfigEthernetInterfaceDlg() override;

    // --- the operations without the dialog, run inside a worker job
    // The module's address for the port ("" after a reported failure; with reportEmpty an empty
    // answer is reported too).
    static std::string QueryCprManager(const ModuleJob& job, const std::string& portNumber, bool reportEmpty,
                                       int languageOffset);
    // What answers on the set-up port at address.
    static CSearchXPicos::Answer ProbeModule(const ModuleJob& job, const std::string& address);
    static bool SetModuleBaudrate(const ModuleJob& job, const std::string& portNumber, int row, bool withList,
                                  int baud, bool waitForReboot, int languageOffset = 1000);
    static bool TestModuleConnection(const ModuleJob& job, const std::string& portNumber, int row,
                                     bool withList, int languageOffset);
    static bool EchoModule(const ModuleJob& job, const std::string& portNumber, int attempt,
                           int languageOffset);

    // --- the address field's rules
    // The edit text after the filter, given the last accepted text; *changed when it differs.
    static std::string FilterIpInput(const std::string& text, const std::string& lastAccepted, bool* changed);
    // A complete, strict IPv4 host address.
    static bool IsValidIpAddressText(const std::string& text);

    // IDOK once a default set-up was started while the dialog was open (the module may have taken
    // part of it, whatever its message said), else IDCANCEL; 0 while open.
    int Result() const { return m_nResult; }
    bool SetupStarted() const { return m_bSetupStarted; }
    // A step is running on the worker.
    bool IsBusy() const { return m_nJob != 0; }
    CSearchXPicos& Scan() { return m_scan; }

    // IModuleStatusSink
    void ShowStatus(const std::string& text) override;
    void AddTargetAddress(const std::string& address) override;

protected:
    std::vector<DlgControl> Layout() const override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;

private:
    enum class Step { None, Query, Scan, SetDefaults, Reboot };

    void UpdateTexts();
    void OnChangeIpAddress();
    void OnSelChangeTargets();
    void OnSearch();
    void OnSetDefaults();
    void OnAbort();
    void OnExit();
    void Close(int result);
    bool IsValidIpAddress(const std::string& text);
    void StartStep(Step step, CModuleWorker::Work work, std::function<void(int result, bool cancelled)> done);
    void StepEnded();
    void RunScanChunk();
    void OnScanChunkDone(int result);
    void RestoreControls();
    void EndOfSearch();
    void ShowTargets(bool show);
    // After a search that found nothing: the address known for the port goes back into the field,
    // and the status line says why no module answered there.
    void ShowKnownAddressAnswer();
    std::string AnswerText(CSearchXPicos::Answer answer, const std::string& address) const;
    void BeginWait();
    void EndWait();
    std::string Text(int germanId) const;

    CModuleWorker& m_worker;
    const int m_nLanguageOffset;
    const std::string m_strPortNumber;
    const int m_nRow;
    const HWND m_hProgressList;
    bool m_bFilterGuard = false;
    bool m_bSetupStarted = false;
    int m_nCloseRequested = 0;
    std::string m_strLastAccepted;
    CSearchXPicos m_scan;
    CSetDefaults m_setup;
    // Done functions of jobs that end after the dialog is gone find this expired.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    int m_nJob = 0;
    Step m_step = Step::None;
    bool m_bAskingAbort = false;
    std::optional<int> m_pendingScanResult;
    bool m_bScanAborted = false;
    bool m_bWaitCursor = false;
    // The layout is the dialog without its target list; ShowTargets makes room for it.
    bool m_bTargetsShown = false;
    // The address the search's query found, and what answered there.
    std::string m_strKnownAddress;
    CSearchXPicos::Answer m_knownAnswer = CSearchXPicos::Answer::Module;
    std::string m_strStatus;
    int m_nResult = 0;
};
