#include "ethernet/ConfigEthernetInterfaceDlg.h"

#include <algorithm>

#include "controls/list/EditListCtrl.h"
#include "ethernet/ModuleTimings.h"
#include "ethernet/ModuleUi.h"
#include "ethernet/UtilitiesETH.h"
#include "platform/CancelEvent.h"
#include "platform/DialogService.h"
#include "platform/StringTable.h"
#include "platform/net/Ipv4.h"
#include "platform/wnd/WaitCursor.h"

namespace {

constexpr int kTextAddress = 5801;
constexpr int kTextSetDefaults = 5802;
constexpr int kTextSearch = 5803;
constexpr int kTextSelectTarget = 5804;
constexpr int kTextWaitSetDefaults = 5806;
constexpr int kTextWaitReboot = 5807;
constexpr int kTextAbortQuestion = 5808;
constexpr int kTextAbort = 5809;
constexpr int kTextClose = 5810;
constexpr int kTextFootnote = 5812;
constexpr int kTextNoNetwork = 5816;
constexpr int kTextNetworkNotSearched = 5817;
constexpr int kTextSetDefaultsDone = 5818;
constexpr int kTextSetDefaultsFailed = 5819;
constexpr int kTextSetDefaultsAborted = 5820;
constexpr int kTextRebootFailed = 5821;
constexpr int kTextRebootAborted = 5822;
constexpr int kTextRebootNotRestarted = 5823;
constexpr int kTextRebootNotAccepted = 5824;

constexpr const char* kAllowed = "0123456789.";
// A baud rate's decimal text fits in 8 characters with its terminating zero.
constexpr std::size_t kBaudDigits = 7;
constexpr int kConversionError = 34;
constexpr int kMaxEchoes = 3;
constexpr int kScanStepMs = 100;
constexpr int kEndWaitMs = 2000;

// The layout, in dialog units: the rows below the buttons move down by kTargetsHeight while the
// target list shows.
constexpr int kWidth = 234;
constexpr int kHeight = 112;
constexpr int kTargetsHeight = 60;
constexpr int kFootnoteY = 48;
constexpr int kStatusY = 71;
constexpr int kCloseY = 90;

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

CConfigEthernetInterfaceDlg::CConfigEthernetInterfaceDlg(CModuleWorker& worker, int languageOffset,
                                                         std::string portNumber, int row,
                                                         CEditListCtrl* progressList)
    : CDialog("Config XPico Ethernet Interface", kWidth, kHeight),
      m_worker(worker),
      m_nLanguageOffset(languageOffset),
      m_strPortNumber(std::move(portNumber)),
      m_nRow(row),
      m_hProgressList(progressList ? progressList->GetSafeHwnd() : nullptr) {}

CConfigEthernetInterfaceDlg::~CConfigEthernetInterfaceDlg() {
    // A step still running is ended before the objects it works on go.
    if (m_nJob) {
        m_worker.Cancel(m_nJob);
        m_worker.WaitEnded(m_nJob, 60000);
    }
    m_alive.reset();
    EndWait();
    ReleaseHandle();
}

std::string CConfigEthernetInterfaceDlg::Text(int germanId) const {
    return plat::LoadStringOrEmpty(static_cast<UINT>(germanId + m_nLanguageOffset));
}

std::vector<DlgControl> CConfigEthernetInterfaceDlg::Layout() const {
    using C = DlgControl;
    C targets{C::ListBox, IDC_TARGETS, "", 7, 59, 220, 44};
    targets.sorted = true;
    return {
        {C::Static, IDC_ADDRESS_LABEL, "", 7, 10, 58, 10},
        {C::Edit, IDC_IP_ADDRESS, "", 68, 8, 94, 13},
        {C::PushButton, IDC_SEARCH, "", 170, 7, 57, 15},
        {C::PushButton, IDC_SET_DEFAULTS, "", 68, 26, 94, 15, true},
        {C::PushButton, IDC_ABORT, "", 170, 26, 57, 15},
        {C::StaticCentered, IDC_TARGET_CAPTION, "", 7, 48, 220, 10},
        targets,
        {C::StaticMultiLine, IDC_FOOTNOTE, "", 7, kFootnoteY, 220, 20},
        {C::StatusLine, IDC_STATUS, "", 7, kStatusY, 220, 13},
        {C::PushButton, IDC_CLOSE, "", 170, kCloseY, 57, 15},
    };
}

BOOL CConfigEthernetInterfaceDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    UpdateTexts();
    ShowDlgItem(IDC_ABORT, FALSE);
    ShowDlgItem(IDC_TARGETS, FALSE);
    ShowDlgItem(IDC_TARGET_CAPTION, FALSE);
    // The address known for the port, without running a program or asking the network.
    SetDlgItemText(IDC_IP_ADDRESS, CUtilitiesETH::KnownModuleAddress(m_strPortNumber));
    return TRUE;
}

void CConfigEthernetInterfaceDlg::UpdateTexts() {
    SetDlgItemText(IDC_ADDRESS_LABEL, Text(kTextAddress));
    SetDlgItemText(IDC_SET_DEFAULTS, Text(kTextSetDefaults));
    SetDlgItemText(IDC_FOOTNOTE, Text(kTextFootnote));
    SetDlgItemText(IDC_SEARCH, Text(kTextSearch));
    SetDlgItemText(IDC_TARGET_CAPTION, Text(kTextSelectTarget));
    SetDlgItemText(IDC_ABORT, Text(kTextAbort));
    SetDlgItemText(IDC_CLOSE, Text(kTextClose));
    ShowStatus("");
}

// --- the address field ----------------------------------------------------------------------------

std::string CConfigEthernetInterfaceDlg::FilterIpInput(const std::string& text,
                                                       const std::string& lastAccepted, bool* changed) {
    std::string out = text;
    if (out.size() > static_cast<std::size_t>(kAddressLimit)) {
        out = lastAccepted;
    } else {
        const auto firstBad = out.find_first_not_of(kAllowed);
        if (firstBad != std::string::npos) {
            // The allowed run before the first stray character and the one after the last.
            const auto lastBad = out.find_last_not_of(kAllowed);
            out = out.substr(0, firstBad) + out.substr(lastBad + 1);
        }
        if (std::count(out.begin(), out.end(), '.') > 3) out.erase(out.rfind('.'), 1);
    }
    *changed = out != text;
    return out;
}

bool CConfigEthernetInterfaceDlg::IsValidIpAddressText(const std::string& text) {
    const auto address = plat::ParseIpv4(text);
    return address && plat::IsHostAddress(*address);
}

bool CConfigEthernetInterfaceDlg::IsValidIpAddress(const std::string& text) {
    if (IsValidIpAddressText(text)) return true;
    plat::Dialogs().MessageBox(GetSafeHwnd(), "Invalid input", "TRQ-K", MB_OK);
    return false;
}

void CConfigEthernetInterfaceDlg::OnChangeIpAddress() {
    if (m_bFilterGuard) return;
    const std::string text = GetDlgItemText(IDC_IP_ADDRESS);
    bool changed = false;
    const std::string filtered = FilterIpInput(text, m_strLastAccepted, &changed);
    if (changed) {
        m_bFilterGuard = true;
        int start = 0, end = 0;
        GetEditSel(IDC_IP_ADDRESS, &start, &end);
        SetDlgItemText(IDC_IP_ADDRESS, filtered);
        SetEditSel(IDC_IP_ADDRESS, end, static_cast<int>(filtered.size()));
        m_bFilterGuard = false;
    }
    m_strLastAccepted = GetDlgItemText(IDC_IP_ADDRESS);
    EnableDlgItem(IDC_SET_DEFAULTS, !m_strLastAccepted.empty() && !IsBusy());
}

void CConfigEthernetInterfaceDlg::OnSelChangeTargets() {
    const int selected = GetCurSel(IDC_TARGETS);
    if (selected >= 0) SetDlgItemText(IDC_IP_ADDRESS, GetLBText(IDC_TARGETS, selected));
}

// --- steps ------------------------------------------------------------------------------------------

void CConfigEthernetInterfaceDlg::BeginWait() {
    if (m_bWaitCursor) return;
    m_bWaitCursor = true;
    plat::ShowWaitCursor();
}

void CConfigEthernetInterfaceDlg::EndWait() {
    if (!m_bWaitCursor) return;
    m_bWaitCursor = false;
    plat::RemoveWaitCursor();
}

void CConfigEthernetInterfaceDlg::StartStep(Step step, CModuleWorker::Work work,
                                            std::function<void(int result, bool cancelled)> done) {
    m_step = step;
    for (UINT id : {IDC_IP_ADDRESS, IDC_SEARCH, IDC_CLOSE, IDC_SET_DEFAULTS}) EnableDlgItem(id, FALSE);
    ShowDlgItem(IDC_ABORT, TRUE);
    BeginWait();
    std::weak_ptr<int> alive = m_alive;
    m_nJob = m_worker.Run({GetSafeHwnd(), m_hProgressList}, std::move(work),
                          [this, alive, done = std::move(done)](int result, bool cancelled) {
                              if (alive.expired()) return;
                              StepEnded();
                              done(result, cancelled);
                          });
}

void CConfigEthernetInterfaceDlg::StepEnded() {
    m_nJob = 0;
    m_step = Step::None;
    EndWait();
}

void CConfigEthernetInterfaceDlg::ShowTargets(bool show) {
    if (show == m_bTargetsShown) return;
    m_bTargetsShown = show;
    const int shift = show ? kTargetsHeight : 0;
    ShowDlgItem(IDC_TARGETS, show);
    ShowDlgItem(IDC_TARGET_CAPTION, show);
    PlaceDlgItem(IDC_FOOTNOTE, 7, kFootnoteY + shift, 220, 20);
    PlaceDlgItem(IDC_STATUS, 7, kStatusY + shift, 220, 13);
    PlaceDlgItem(IDC_CLOSE, 170, kCloseY + shift, 57, 15);
    ResizeDialog(kWidth, kHeight + shift);
}

void CConfigEthernetInterfaceDlg::RestoreControls() {
    ShowTargets(GetCount(IDC_TARGETS) > 0);
    ShowDlgItem(IDC_ABORT, FALSE);
    for (UINT id : {IDC_IP_ADDRESS, IDC_SEARCH, IDC_CLOSE}) EnableDlgItem(id, TRUE);
    EnableDlgItem(IDC_SET_DEFAULTS, !GetDlgItemText(IDC_IP_ADDRESS).empty());
}

void CConfigEthernetInterfaceDlg::EndOfSearch() {
    RestoreControls();
    // The last step's text stays a moment before the status line empties.
    SetTimer(TIMER_CLEAR_STATUS, static_cast<UINT>(EthernetModuleTimings().endOfSearchMs));
}

void CConfigEthernetInterfaceDlg::ShowStatus(const std::string& text) {
    KillTimer(TIMER_CLEAR_STATUS);
    m_strStatus = text;
    SetDlgItemText(IDC_STATUS, text);
}

void CConfigEthernetInterfaceDlg::AddTargetAddress(const std::string& address) {
    AddString(IDC_TARGETS, address);
    ShowTargets(true);
}

std::string CConfigEthernetInterfaceDlg::AnswerText(CSearchXPicos::Answer answer,
                                                    const std::string& address) const {
    using A = CSearchXPicos::Answer;
    const int id = answer == A::Silent      ? CUtilitiesETH::kTextSilent
                   : answer == A::NotModule ? CUtilitiesETH::kTextNotModule
                                            : CUtilitiesETH::kTextNoAnswer;
    return CUtilitiesETH::TextWithAddress(id, m_nLanguageOffset, address);
}

void CConfigEthernetInterfaceDlg::ShowKnownAddressAnswer() {
    if (m_strKnownAddress.empty() || GetCount(IDC_TARGETS) > 0) return;
    SetDlgItemText(IDC_IP_ADDRESS, m_strKnownAddress);
    EnableDlgItem(IDC_SET_DEFAULTS, TRUE);
    ShowStatus(AnswerText(m_knownAnswer, m_strKnownAddress));
}

void CConfigEthernetInterfaceDlg::OnSearch() {
    m_strKnownAddress.clear();
    ResetContent(IDC_TARGETS);
    SetDlgItemText(IDC_IP_ADDRESS, "");
    ShowTargets(false);
    for (UINT id : {IDC_CLOSE, IDC_SEARCH, IDC_IP_ADDRESS}) EnableDlgItem(id, FALSE);
    m_scan.SetNextHostNumber(1);
    m_bScanAborted = false;
    SetTimer(TIMER_QUERY, kScanStepMs);
}

void CConfigEthernetInterfaceDlg::RunScanChunk() {
    const int offset = m_nLanguageOffset;
    StartStep(
        Step::Scan,
        [this, offset](const ModuleJob& job) {
            m_scan.Attach(job);
            return m_scan.ScanLocalNetworks(offset);
        },
        [this](int result, bool cancelled) {
            if (cancelled || m_bScanAborted) {
                EndOfSearch();
                return;
            }
            // While the user is asked whether to abort, the search waits for the answer.
            if (m_bAskingAbort) {
                m_pendingScanResult = result;
                for (UINT id : {IDC_IP_ADDRESS, IDC_SEARCH, IDC_CLOSE, IDC_SET_DEFAULTS})
                    EnableDlgItem(id, FALSE);
                return;
            }
            OnScanChunkDone(result);
        });
}

void CConfigEthernetInterfaceDlg::OnScanChunkDone(int result) {
    if (result == CSearchXPicos::ScanContinue) {
        SetTimer(TIMER_SCAN, kScanStepMs);
        // Between two chunks the dialog stays as busy as during one.
        for (UINT id : {IDC_IP_ADDRESS, IDC_SEARCH, IDC_CLOSE, IDC_SET_DEFAULTS}) EnableDlgItem(id, FALSE);
        ShowDlgItem(IDC_ABORT, TRUE);
        return;
    }
    // A search that could not start says why (one that ran says so itself when it found nothing).
    if (result == CSearchXPicos::ScanNoTable || result == CSearchXPicos::ScanMaskRefused)
        plat::Dialogs().MessageBox(
            GetSafeHwnd(),
            Text(result == CSearchXPicos::ScanNoTable ? kTextNoNetwork : kTextNetworkNotSearched), "TRQ-K",
            MB_OK | MB_ICONINFORMATION);
    EndOfSearch();
    ShowKnownAddressAnswer();
}

void CConfigEthernetInterfaceDlg::OnAbort() {
    if (m_step != Step::Scan && !IsTimerArmed(TIMER_SCAN)) {
        // The other steps end at once.
        if (m_nJob) m_worker.Cancel(m_nJob);
        return;
    }
    KillTimer(TIMER_SCAN);
    m_bAskingAbort = true;
    const int answer = plat::Dialogs().MessageBox(GetSafeHwnd(), Text(kTextAbortQuestion), "TRQ-K",
                                                  MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2);
    m_bAskingAbort = false;
    if (answer == IDOK) {
        m_bScanAborted = true;
        m_pendingScanResult.reset();
        if (m_nJob) {
            m_worker.Cancel(m_nJob);
            return;  // the chunk's end ends the search
        }
        EndOfSearch();
        return;
    }
    if (m_pendingScanResult) {
        const int result = *m_pendingScanResult;
        m_pendingScanResult.reset();
        OnScanChunkDone(result);
    } else if (!m_nJob) {
        SetTimer(TIMER_SCAN, kScanStepMs);
    }
}

void CConfigEthernetInterfaceDlg::OnSetDefaults() {
    const std::string address = Trim(GetDlgItemText(IDC_IP_ADDRESS));
    if (address == kRefusedAddress) {
        plat::Dialogs().MessageBox(
            GetSafeHwnd(), "This target ist unacceptable for this application.\nSorry.", "TRQ-K", MB_OK);
        return;
    }
    if (!IsValidIpAddress(address)) return;
    ShowStatus(Text(kTextWaitSetDefaults));
    // From here the module may take part of the set-up, whatever becomes of it: closing the dialog
    // has the connection page look at the ports again.
    m_bSetupStarted = true;
    const std::string port = m_strPortNumber;
    StartStep(
        Step::SetDefaults,
        [this, address, port, offset = m_nLanguageOffset](const ModuleJob& job) {
            job.cancel.Sleep(EthernetModuleTimings().setDefaultsLeadMs);
            if (job.cancel.IsSet()) return 0;
            m_setup.Attach(job);
            m_setup.SetLanguageOffset(offset);
            // The dialog's own status line tells of the set-up and of the reboot wait after it; the
            // port's row shows no progress meanwhile.
            m_setup.SetProgressOff();
            return m_setup.Execute(address, port);
        },
        [this, address](int result, bool cancelled) {
            RestoreControls();
            if (result != 1) {
                // A set-up that did not end with the module's store waits for no reboot; the status
                // line says how it ended (its message has said why) until the next step. An abort
                // ends it only before the store has gone out: after that, the module's answer is
                // what is told.
                ShowStatus(Text(cancelled && !m_setup.StoreSent() ? kTextSetDefaultsAborted
                                                                  : kTextSetDefaultsFailed));
                return;
            }
            // The module the set-up went to is the port's module from now on; an address where the
            // set-up failed is not kept, so later operations on the port do not go there.
            CUtilitiesETH::StoreModuleAddress(m_strPortNumber, address);
            // Aborted while the module confirmed its store: stored, and no wait for its restart.
            if (cancelled) {
                ShowStatus(Text(kTextRebootAborted));
                return;
            }
            ShowStatus(Text(kTextWaitReboot));
            SetTimer(TIMER_REBOOT, kScanStepMs);
        });
}

void CConfigEthernetInterfaceDlg::OnTimer(UINT_PTR id) {
    KillTimer(id);
    switch (id) {
        case TIMER_SCAN:
            if (!m_bScanAborted) RunScanChunk();
            break;
        case TIMER_QUERY: {
            const std::string port = m_strPortNumber;
            struct Found {
                std::string address;
                CSearchXPicos::Answer answer = CSearchXPicos::Answer::NoConnection;
            };
            auto found = std::make_shared<Found>();
            StartStep(
                Step::Query,
                [port, found, offset = m_nLanguageOffset](const ModuleJob& job) {
                    found->address = QueryCprManager(job, port, false, offset);
                    // The known address counts when a module answers there; one that has moved
                    // (a default set-up leaves its address to DHCP) is looked for on the network.
                    if (!found->address.empty()) found->answer = ProbeModule(job, found->address);
                    return 0;
                },
                [this, found](int, bool cancelled) {
                    if (cancelled) {
                        EndOfSearch();
                        return;
                    }
                    if (found->answer == CSearchXPicos::Answer::Module) {
                        SetDlgItemText(IDC_IP_ADDRESS, found->address);
                        EndOfSearch();
                        return;
                    }
                    // Without an address that answers the local network is searched for modules;
                    // should it find none, the known address and what answered there are shown.
                    m_strKnownAddress = found->address;
                    m_knownAnswer = found->answer;
                    RunScanChunk();
                });
            break;
        }
        case TIMER_REBOOT: {
            const std::string address = GetDlgItemText(IDC_IP_ADDRESS);
            ShowStatus(Text(kTextWaitReboot));
            StartStep(
                Step::Reboot,
                [this, address](const ModuleJob& job) {
                    m_setup.Attach(job);
                    return m_setup.CheckForReboot(address);
                },
                [this](int result, bool cancelled) {
                    // The set-up object reports its steps into the port's row again from here.
                    m_setup.SetProgress(m_hProgressList != nullptr, m_nRow, -1);
                    EndOfSearch();
                    // The status line says how the wait ended until the next step: the module is
                    // back with its default set-up, or it stored the set-up and has not come back,
                    // never went away, or came back with a banner that is refused.
                    using Reboot = CSetDefaults::Reboot;
                    const Reboot outcome = m_setup.RebootOutcome();
                    ShowStatus(Text(cancelled                         ? kTextRebootAborted
                                    : result == 1                     ? kTextSetDefaultsDone
                                    : outcome == Reboot::NotRestarted ? kTextRebootNotRestarted
                                    : outcome == Reboot::NotAccepted  ? kTextRebootNotAccepted
                                                                      : kTextRebootFailed));
                    FocusDlgItem(IDC_SEARCH);
                    SetTimer(TIMER_END_WAIT, kEndWaitMs);
                });
            break;
        }
        case TIMER_END_WAIT:
            EndWait();
            break;
        case TIMER_CLEAR_STATUS:
            ShowStatus("");
            break;
        default:
            break;
    }
}

// --- closing ----------------------------------------------------------------------------------------

void CConfigEthernetInterfaceDlg::Close(int result) {
    m_nResult = result;
    EndDialog(result);
}

void CConfigEthernetInterfaceDlg::OnOK() {
    // Enter does not close the dialog; only the Close button after a set-up does, through here.
    if (m_nCloseRequested != 1) return;
    m_nCloseRequested = 0;
    Close(IDOK);
}

void CConfigEthernetInterfaceDlg::OnExit() {
    if (IsBusy()) return;
    if (m_bSetupStarted) {
        m_nCloseRequested = 1;
        OnOK();
        return;
    }
    Close(IDCANCEL);
}

void CConfigEthernetInterfaceDlg::OnCancel() {
    // The close box (and Escape) do nothing while the abort button shows: a running step is ended
    // with that button, which says what became of it.
    if (IsDlgItemVisible(IDC_ABORT)) return;
    for (UINT_PTR timer : {TIMER_SCAN, TIMER_QUERY, TIMER_REBOOT}) KillTimer(timer);
    m_bScanAborted = true;
    Close(m_bSetupStarted ? IDOK : IDCANCEL);
}

BOOL CConfigEthernetInterfaceDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (id == IDC_IP_ADDRESS && code == EN_CHANGE) {
        OnChangeIpAddress();
        return TRUE;
    }
    if (id == IDC_TARGETS && code == LBN_SELCHANGE) {
        OnSelChangeTargets();
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
            case IDC_SET_DEFAULTS:
                OnSetDefaults();
                return TRUE;
            case IDC_CLOSE:
                OnExit();
                return TRUE;
            case IDC_SEARCH:
                OnSearch();
                return TRUE;
            case IDC_ABORT:
                OnAbort();
                return TRUE;
            default:
                break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

// --- the operations without the dialog --------------------------------------------------------------

std::string CConfigEthernetInterfaceDlg::QueryCprManager(const ModuleJob& job, const std::string& portNumber,
                                                         bool reportEmpty, int languageOffset) {
    const std::string address =
        CUtilitiesETH::QueryModuleAddress(portNumber, job.ui, job.cancel, languageOffset);
    if (address.empty() && reportEmpty && !job.cancel.IsSet()) job.ui.MessageBox(kNoAddressText, MB_OK);
    return address;
}

CSearchXPicos::Answer CConfigEthernetInterfaceDlg::ProbeModule(const ModuleJob& job,
                                                               const std::string& address) {
    const auto parsed = plat::ParseIpv4(address);
    if (!parsed) return CSearchXPicos::Answer::NoConnection;
    CSearchXPicos probe;
    probe.Attach(job);
    const CSearchXPicos::Answer answer = probe.Probe(*parsed);
    if (answer != CSearchXPicos::Answer::Module)
        job.ui.Diagnostic("no module answers at " + address + ": the network is searched");
    return answer;
}

bool CConfigEthernetInterfaceDlg::SetModuleBaudrate(const ModuleJob& job, const std::string& portNumber,
                                                    int row, bool withList, int baud, bool waitForReboot,
                                                    int languageOffset) {
    const std::string digits = std::to_string(baud);
    if (digits.size() > kBaudDigits) {
        job.ui.MessageBox("Error Nr. " + std::to_string(kConversionError), MB_OK);
        return false;
    }
    const std::string address = QueryCprManager(job, portNumber, true, languageOffset);
    if (address.empty()) return false;
    CSetDefaults setup;
    setup.Attach(job);
    setup.SetLanguageOffset(languageOffset);
    setup.SetProgress(withList, row, 0);
    return setup.SetXPicoBaudrate(address, digits, portNumber, waitForReboot) == 1;
}

bool CConfigEthernetInterfaceDlg::TestModuleConnection(const ModuleJob& job, const std::string& portNumber,
                                                       int row, bool withList, int languageOffset) {
    const std::string address = QueryCprManager(job, portNumber, true, languageOffset);
    if (address.empty()) return false;
    CSetDefaults setup;
    setup.Attach(job);
    setup.SetLanguageOffset(languageOffset);
    setup.SetProgress(withList, row, 0);
    return setup.ConnectionIsOK(address, portNumber);
}

bool CConfigEthernetInterfaceDlg::EchoModule(const ModuleJob& job, const std::string& portNumber, int attempt,
                                             int languageOffset) {
    const int echoes = std::min(attempt, kMaxEchoes);
    const std::string text = QueryCprManager(job, portNumber, true, languageOffset);
    const auto address = plat::ParseIpv4(text);
    if (!address) return false;
    CSearchXPicos scan;
    scan.Attach(job);
    const bool echoAllowed = scan.EchoSupported();
    bool answered = false;
    for (int i = 0; i < echoes && !job.cancel.IsSet(); ++i) {
        if (echoAllowed) {
            answered = scan.Ping(*address, false);
            scan.Ping(0, true);
        } else {
            // No echo here: whether the module takes a connection on its set-up port tells instead.
            std::string dotted;
            answered = scan.ConnectWithTimeout(*address, dotted, true);
            scan.CloseSocket();
        }
        job.cancel.Sleep(EthernetModuleTimings().echoGapMs);
    }
    return answered && !job.cancel.IsSet();
}
