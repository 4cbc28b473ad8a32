// The port search: every detected COM port is probed with the long-status request at the baud rates
// a sensor may run at; each supported sensor that answers is read into its port entry. The steps
// follow one another through one-shot timers of the frame, so the window stays responsive.
#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "platform/DialogService.h"
#include "platform/ui/ComboBox.h"
#include "ports/PortManGui.h"
#include "sensorlink/ComPort.h"
#include "sensorlink/LinkTimers.h"
#include "sensorlink/PortNames.h"

namespace {

constexpr int kBaudLow = 115200;
constexpr int kBaudHigh = 230400;
constexpr int kProgressStepsPerPort = 9;
constexpr int kStopBytes = 10;
// Shown once per search when a probed port floods the line instead of answering.
constexpr int TEXT_STREAMING_DEVICE = 952;

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

bool IsCprPort(std::string_view name) {
    return Lower(name).find("lantronix cpr port") != std::string::npos;
}

// The COM number of a port text, or -1.
int ComNumberOf(std::string_view name) {
    const std::string digits = ComNumberFromName(name);
    if (digits.empty() || digits.size() > 6) return -1;
    return std::stoi(digits);
}

bool IsComText(std::string_view text) {
    return text.size() > 3 && text.substr(0, 3) == "COM" && std::isdigit(static_cast<unsigned char>(text[3]));
}

}  // namespace

// --- Start ----------------------------------------------------------------------------------------

void CComPort::COM_SearchPorts(int mode) {
    if (mode == 4) {
        for (auto* table : {&m_aPortEntry, &m_aPortEntryPrev})
            for (auto& entry : *table) entry.nEnabled = 1;
    }
    m_pModuleBaudToken.reset();
    ILinkFrame* frame = m_services.pFrame;
    if (!frame) return;
    // The search started again for an unread row, waiting to start, is this one's to make now.
    KillFrameTimer(linktimer::FRAME_SEARCH_UNREAD_ROW);
    frame->BeginWaitCursorOnce();
    if (m_bSearchDelayed) {
        if (m_services.pMeasurePane)
            m_services.pMeasurePane->Window().SetTimer(linktimer::PANE_DELAYED_SEARCH, 2500);
        m_bSearchDelayed = false;
        return;
    }
    // A search of the user's or of a device change, not the one started again for an unread row:
    // a row it leaves unread gets a second search of its own.
    if (!std::exchange(m_bUnreadRowSearchStarting, false)) m_bSearchedAgainForUnreadRow = false;
    DropPendingReadings();
    AbandonSearchAndActivation();
    m_bArrivalListedBySearch = m_bPortDeviceArrived;
    // The detected ports in the sorted order of their texts.
    CComboBox combo;
    CPortManGui::FillPortCombo(&combo, std::string(), true);
    std::vector<std::string> texts;
    for (int i = 0; i < combo.GetCount(); ++i) texts.push_back(combo.GetLBText(i));
    std::sort(texts.begin(), texts.end());

    m_nSearchIndex = 0;
    m_nSensorsFound = 0;
    m_strFloodingPort.clear();
    for (auto& entry : m_aPortEntry) {
        entry.nPrevState = entry.nState;
        entry.strName.clear();
        entry.nState = PORT_STATE_RESET;
        entry.nBaudrate = -1;
        entry.byAddress = 0;
        entry.abyAnswerValid = {0, 0};
        entry.aszStatusAnswer = {};
    }
    m_nEntryBeforeSearch = -1;
    m_strPortBeforeSearch = m_pPort ? m_pPort->GetStatusText() : m_strPortStatus;
    if (m_strPortBeforeSearch != m_strPortStatus || (m_pPort && m_pPort.get() == m_pPortOfSensor[0])) {
        if (m_pPort) m_pPort->Close(false);
        // Slot 0's port is the link's own port or one it holds for the slot; any other belongs to
        // whoever set it and is only let go of.
        if (m_pPortOfSensor[0] == m_apPortOfSensorOwned[0].get()) m_apPortOfSensorOwned[0].reset();
        m_pPortOfSensor[0] = nullptr;
        COM_CreatePortMan(m_pFrameWnd ? m_pFrameWnd->GetSafeHwnd() : nullptr);
        m_bPortManRecreated = true;
    }
    const bool onlyPrevious =
        m_services.pConnectionPane && m_services.pConnectionPane->IsOnlyPreviousPortsChecked();
    const bool usbOnly = m_services.pStartUpDialog && m_services.pStartUpDialog->IsUsbOnly();
    for (const std::string& text : texts) {
        if (m_nSearchIndex >= PORT_ENTRIES) break;
        PORTENTRY& entry = m_aPortEntry[m_nSearchIndex];
        entry.strName = text;
        if (!IsComText(text)) {
            entry.strName.clear();  // the next text takes its place
            continue;
        }
        // The entry's own previous state decides, whatever texts came before it.
        if (onlyPrevious && entry.nPrevState != PORT_STATE_AVAILABLE &&
            entry.nPrevState != PORT_STATE_ACTIVE) {
            ++m_nSearchIndex;
            continue;
        }
        if (usbOnly && !COM_IsMakerUsbDevice(Lower(Trimmed(text)))) {
            ++m_nSearchIndex;
            continue;
        }
        entry.nState = PORT_STATE_TO_CHECK;
        ++m_nSearchIndex;
    }
    if (m_services.pConnectionPane) m_services.pConnectionPane->FillPortList();
    if (m_strPortBeforeSearch != m_strPortStatus)
        for (int i = 0; i < m_nSearchIndex; ++i)
            if (m_aPortEntry[i].strName == m_strPortBeforeSearch) m_nEntryBeforeSearch = i;
    m_nCurrentSensor = 0;
    m_nPortCount = m_nSearchIndex;
    if (m_nPortCount > 0) {
        COM_RestorePortEnabling(m_nPortCount, false);
        if (m_services.pStartUpDialog) m_services.pStartUpDialog->InitProgress(m_nPortCount);
        m_pfnSearchStep = &CComPort::COM_SearchNextPort;
        m_nPortAnswerCount.fill(0);
    } else {
        m_pfnSearchStep = &CComPort::COM_SearchNoPort;
    }
    (this->*m_pfnSearchStep)();
}

// --- One step -------------------------------------------------------------------------------------

void CComPort::COM_SearchNextPort() {
    ILinkFrame* frame = m_services.pFrame;
    if (frame) frame->BeginWaitCursorOnce();
    const bool portClosed = !m_pPort || m_pPort->GetStatusText() == m_strPortStatus;
    const bool guard = frame && frame->IsIgnoringDeviceChange();
    bool moveOn = portClosed && (m_anSearchBaudList.empty() || m_nSearchAttempt == -2 || guard);
    if (guard && moveOn) frame->SetIgnoreDeviceChange(false);
    if (m_bForceNextPort) {
        moveOn = true;
        m_bForceNextPort = false;
    }
    const int idx =
        std::clamp(moveOn && m_nSearchIndex > 0 ? m_nSearchIndex - 1 : m_nSearchIndex, 0, PORT_ENTRIES - 1);
    PORTENTRY& entry = m_aPortEntry[idx];
    const bool onlyPrevious =
        m_services.pConnectionPane && m_services.pConnectionPane->IsOnlyPreviousPortsChecked();
    const bool skip =
        onlyPrevious && entry.nPrevState != PORT_STATE_AVAILABLE && entry.nPrevState != PORT_STATE_ACTIVE;
    const bool cpr = !skip && IsCprPort(entry.strName);
    const bool fixed = m_nNewBaudrate > 0 && m_nNewBaudrateEntry == idx;

    const int comNumber = ComNumberOf(entry.strName);
    if (comNumber < 0) {
        // The port has vanished while the search ran: the device change takes over.
        if (frame) frame->SetIgnoreDeviceChange(true);
        return;
    }
    if (!moveOn) {
        // A probe of this candidate has ended without a supported sensor: the next rate, if any.
        m_nSearchAttempt = entry.nBaudrate;
        if ((m_nSearchAttempt < 0 || m_nSearchAttempt == 44444) && !m_anSearchBaudList.empty()) {
            m_nBaudrate = m_anSearchBaudList.front();
            CloseProbePort();
            m_anSearchBaudList.erase(m_anSearchBaudList.begin());
            ArmFrameTimer(linktimer::FRAME_SEARCH_NEXT_RATE, 200);
            return;
        }
        if (m_services.pStartUpDialog)
            for (int i = 0; i < kProgressStepsPerPort; ++i) m_services.pStartUpDialog->StepProgress(0);
        ArmFrameTimer(linktimer::FRAME_SEARCH_NEXT_PORT, 200);
        m_nSearchAttempt = -2;
        return;
    }

    if (m_services.pConnectionPane)
        m_services.pConnectionPane->Window().SetTimer(linktimer::CONNECTION_SEARCH_GUARD,
                                                      linktimer::SEARCH_GUARD_MS);
    bool progressMoved = false;
    if (!skip && m_nSearchIndex > 0) {
        m_anSearchBaudList.clear();
        if (fixed) {
            m_anSearchBaudList.push_back(m_nNewBaudrate);
        } else if (comNumber >= 0 && comNumber < PORT_ENTRIES && m_anComBaudrate[comNumber] > 0) {
            m_anSearchBaudList.push_back(m_anComBaudrate[comNumber]);
        } else if (cpr) {
            if (!m_bUpdateRequested && m_services.pStartUpDialog) {
                m_services.pStartUpDialog->BeginPort(m_nSearchIndex - 1);
                progressMoved = true;
            }
            m_anSearchBaudList.push_back(onlyPrevious ? -1 : kBaudLow);
        }
        if (!fixed && (m_anSearchBaudList.empty() || m_anSearchBaudList.front() > 0)) {
            for (int rate : {kBaudLow, kBaudHigh})
                if (std::find(m_anSearchBaudList.begin(), m_anSearchBaudList.end(), rate) ==
                    m_anSearchBaudList.end())
                    m_anSearchBaudList.push_back(rate);
        }
        m_nBaudrate = m_anSearchBaudList.front();
        m_anSearchBaudList.erase(m_anSearchBaudList.begin());
        m_nSearchAttempt = -1;
    } else {
        if (entry.nState < 0) entry.nState = entry.nPrevState;
        m_nBaudrate = -1;
    }
    if (m_nSearchIndex < 1) {
        COM_SearchNoPort();
        if (m_services.pConnectionPane)
            m_services.pConnectionPane->Window().KillTimer(linktimer::CONNECTION_SEARCH_GUARD);
        m_nSearchAttempt = -2;
        return;
    }
    --m_nSearchIndex;
    if (m_nBaudrate < 0) {
        ArmFrameTimer(linktimer::FRAME_SEARCH_NEXT_PORT, 200);
        m_nSearchAttempt = -2;
        return;
    }
    if (!progressMoved && m_services.pStartUpDialog) m_services.pStartUpDialog->BeginPort(m_nSearchIndex);
    if (fixed) m_nNewBaudrate = -1;
    if (fixed && cpr && m_services.pConnectionPane) {
        // An Ethernet interface module passes on only what runs at its own channel rate: it takes
        // the sensor's new rate (and reboots) before the sensor is looked for at it. A search that
        // starts meanwhile drops this probe.
        m_pModuleBaudToken = std::make_shared<int>(0);
        m_services.pConnectionPane->ApplyXPicoBaudrate(
            m_nSearchIndex, m_nBaudrate, true, [this, token = std::weak_ptr<int>(m_pModuleBaudToken)](bool) {
                if (token.expired()) return;
                m_pModuleBaudToken.reset();
                COM_SearchProbePort(1);
            });
        return;
    }
    COM_SearchProbePort(1);
}

// --- Probe ----------------------------------------------------------------------------------------

void CComPort::COM_SearchProbePort(int phase) {
    if (m_nSearchIndex < 0 || m_nSearchIndex >= PORT_ENTRIES) return;
    PORTENTRY& entry = m_aPortEntry[m_nSearchIndex];
    std::string name = entry.strName.empty() ? m_aPortEntryPrev[m_nSearchIndex].strName : entry.strName;
    if (name.empty()) {
        if (m_services.pFrame) m_services.pFrame->SetIgnoreDeviceChange(true);
        return;
    }
    const bool cpr = IsCprPort(name);
    if (phase == 1) {
        if (entry.nState == PORT_STATE_DISABLED) entry.nEnabled = 1;
        m_bProbeOpenRetry = false;
        ArmFrameTimer(linktimer::FRAME_SEARCH_PROBE_OPEN, cpr ? 100 : 5);
        return;
    }
    UINT pauseMs = 0;
    if (entry.nState != PORT_STATE_DISABLED || entry.nEnabled == 1) {
        const bool opened = m_bProbeOpenRetry ? m_pPort && m_pPort->Open(name, nullptr, 256)
                                              : COM_ActivatePort(m_nSearchIndex);
        // A port that did not open is given the port's pause, then tried once more: the window
        // runs on meanwhile. After the second failure the pause comes before the wait for an answer.
        if (!opened && !m_bProbeOpenRetry) {
            m_bProbeOpenRetry = true;
            ArmFrameTimer(linktimer::FRAME_SEARCH_PROBE_OPEN, CPortMan::OPEN_RETRY_PAUSE_MS);
            return;
        }
        if (!opened) pauseMs = CPortMan::OPEN_RETRY_PAUSE_MS;
        m_bProbeOpenRetry = false;
        // A request that could not be written has ended this probe and taken the next step; the
        // no-answer timer would end that step too.
        if (opened && !COM_SearchSendStatusRequest(name, false)) return;
    }
    ArmFrameTimer(linktimer::FRAME_SEARCH_NO_ANSWER, pauseMs + (cpr ? 500 : 200));
    if (cpr) m_aPortEntryPrev[m_nSearchIndex].nState = PORT_STATE_AVAILABLE;
}

bool CComPort::COM_SearchSendStatusRequest(const std::string& /*name*/, bool quiet) {
    if (quiet) return true;
    m_iZMCOMConfgFlow = ZM_CHECK_IF_AMX_USB_QRT_CHECK_ADDRESSES;
    m_strReceiveCOM.clear();
    m_nProbeAnswerBytes = 0;
    m_nProbeUnreadWaits = 0;
    SetAddress(1, 0xFF);
    std::string request;
    ReadStatusLong(&request);
    if (!COM_WritePort(request)) {
        if (m_nSearchIndex >= 0 && m_nSearchIndex < PORT_ENTRIES)
            m_aPortEntry[m_nSearchIndex].nState = PORT_STATE_NO_ANSWER;
        KillFrameTimer(linktimer::FRAME_SEARCH_NO_ANSWER);
        COM_SearchNextPort();
        return false;
    }
    // The pause after the request is left to the no-answer timer: the window keeps running.
    return true;
}

bool CComPort::COM_ActivatePort(int index) {
    if (index < 0 || index >= PORT_ENTRIES || !m_pPort) return false;
    m_nActiveEntry = index;
    const PORTENTRY& entry = m_aPortEntry[index];
    COM_TakeKnownBaudrate(entry.nBaudrate, &m_nBaudrate);
    SetAddress(entry.byAddress, 0xFF);
    const std::string& name = entry.strName.empty() ? m_aPortEntryPrev[index].strName : entry.strName;
    m_pPort->m_dcb.BaudRate = static_cast<DWORD>(m_nBaudrate);
    m_pPort->m_dcb.ByteSize = 8;
    m_pPort->m_dcb.Parity = NOPARITY;
    m_pPort->m_dcb.StopBits = ONESTOPBIT;
    m_pPort->SetFlowControl(FLOW_NONE);
    m_pPort->Close(false);
    m_bProbeFloods = false;
    return m_pPort->Open(name, nullptr, 256);
}

// --- Answers --------------------------------------------------------------------------------------

void CComPort::COM_SearchCheckDevice(int sensor) {
    if (m_nSearchIndex < 0 || m_nSearchIndex >= PORT_ENTRIES) return;
    PORTENTRY& entry = m_aPortEntry[m_nSearchIndex];
    SENSORRECORD& record = m_aSensor[std::clamp(sensor, 0, SENSORS - 1)];
    if (!COM_CheckDeviceVersion(record.byStatorId, record.byStatorRev, record.bOem)) {
        entry.nState = PORT_STATE_NOT_SUPPORTED;
        COM_CopySensorRecord(entry.sSensor, record);
        if (m_services.pDisplays) m_services.pDisplays->UpdateChannelTables(sensor, 0, nullptr);
        if (m_nSearchIndex < 1)
            COM_SearchNoPort();
        else
            COM_SearchNextPort();
        return;
    }
    if (m_services.pStartUpDialog) m_services.pStartUpDialog->StepProgress(0);
    entry.nState = PORT_STATE_AVAILABLE;
    ++m_nSensorsFound;
    m_nLastFoundEntry = m_nSearchIndex;
    m_strReceiveCOM.clear();
    RequestBlock(BlockNumberOf(BLOCK_ST_HEADER));
}

void CComPort::COM_SearchStreamingDevice() {
    KillFrameTimer(linktimer::FRAME_SEARCH_NO_ANSWER);
    for (int i = 0; i < kStopBytes; ++i)
        if (m_pPort) m_pPort->WriteByte(STX);
    m_strReceiveCOM.clear();
    m_nProbeAnswerBytes = 0;
    MAIN_FKTPTR = nullptr;
    m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
    std::string name;
    if (m_nSearchIndex >= 0 && m_nSearchIndex < PORT_ENTRIES) {
        // Its bytes are no sensor's answer: the row names what the port does, and shows no sensor.
        m_aPortEntry[m_nSearchIndex].nState = PORT_STATE_FLOODING;
        m_bProbeFloods = true;
        name = m_aPortEntry[m_nSearchIndex].strName;
    }
    // No other rate is tried on this port: the next candidate follows.
    m_anSearchBaudList.clear();
    m_nSearchAttempt = -2;
    ArmFrameTimer(linktimer::FRAME_SEARCH_NEXT_PORT, 200);
    // Said once the search has ended and its sensor is being connected: a box waiting here, in
    // the port's reception, would hold back every reception of the port manager (the next port's
    // too), and one shown while the search runs would go behind the window that the search's end
    // brings up.
    if (m_strFloodingPort.empty()) m_strFloodingPort = name;
}

void CComPort::ReportFloodingPortLater() {
    if (!m_strFloodingPort.empty()) ArmFrameTimer(linktimer::FRAME_FLOODING_PORT_REPORT, 10);
}

void CComPort::COM_ReportFloodingPort() {
    if (m_strFloodingPort.empty()) return;
    const std::string name = m_strFloodingPort;
    m_strFloodingPort.clear();
    AfxMessageBox(LoadText(TEXT_STREAMING_DEVICE) + "\n\n" + name, MB_OK | MB_ICONEXCLAMATION);
}

// An Update pressed while the connection page's own search, or the opening of an interface's ports
// one a second after it, is still under way: the steps still armed would go on beside the new
// search, which would then find the ports they open busy ("not available") and end with one sensor
// of the interface. They are dropped, and the interface's ports, opened so far or still open from
// before, are let go: the search finds each of them again. So is the last step of a connection just
// read: it sets the link at rest, and coming during the search's first probe it would leave the
// sensor's answer to no probe, and the sensor passed over.
void CComPort::AbandonSearchAndActivation() {
    static constexpr UINT_PTR kSteps[] = {
        linktimer::FRAME_SEARCH_PROBE_OPEN,    linktimer::FRAME_SEARCH_NO_ANSWER,
        linktimer::FRAME_SEARCH_CHECK,         linktimer::FRAME_SEARCH_NEXT_PORT,
        linktimer::FRAME_SEARCH_NEXT_RATE,     linktimer::FRAME_SEARCH_END_CLOSE,
        linktimer::FRAME_RESELECT_PORT,        linktimer::FRAME_END_PORT_SEARCH,
        linktimer::FRAME_CONNECT_AFTER_SEARCH, linktimer::FRAME_CONNECTION_END,
        linktimer::FRAME_REACTIVATE_4XS};
    const bool activating = IsActivatingInterface();
    for (UINT_PTR id : kSteps) KillFrameTimer(id);
    DropSlaveSetUp();
    // A candidate probed at one rate with others still to try starts afresh at its first.
    m_anSearchBaudList.clear();
    m_nSearchAttempt = -2;
    m_bForceNextPort = false;
    COM_CloseSensorPorts(1, SENSORS);
    if (!activating) return;
    if (CPortManGui* first = m_apPortOfSensorOwned[0].get(); first && first != m_pPort.get()) {
        first->Close(false);
        if (m_pPortOfSensor[0] == first) m_pPortOfSensor[0] = nullptr;
        m_apPortOfSensorOwned[0].reset();
    }
    m_nCountActivePorts = 0;
    m_nLastFoundEntry = -1;
    m_bOpenGroupedRows = false;
    m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
}

// The connection that the search replaces may still have a reading of the measuring pane to come:
// the pane's refresh after the connection asks for one, and so does showing the pane, each a moment
// later. The search closes that connection's port and probes the ports, perhaps that same one
// first: a reading request sent there between the probe and its answer spoils the probe, and the
// sensor is lost. The sensor the search connects is read for the displays anew: at the end of its
// connection, when the pane is shown next, or, found again where it was and taken back without a
// read, by the refresh the search dropped. So is a sensor whose reading went out just before the
// search, which closes the port before its answer.
void CComPort::DropPendingReadings() {
    const CMsgWnd* pane = m_services.pMeasurePane ? &m_services.pMeasurePane->Window() : nullptr;
    m_bPaneReadingDropped =
        pane && (m_iZMCOMConfgFlow == ZM_SINGLE_SHOT || pane->IsTimerArmed(linktimer::PANE_SENSORS_CHANGED) ||
                 pane->IsTimerArmed(linktimer::PANE_SINGLE_SHOT));
    KillPaneTimer(linktimer::PANE_SENSORS_CHANGED);
    KillPaneTimer(linktimer::PANE_SINGLE_SHOT);
}

bool CComPort::IsActivatingInterface() const {
    return m_iZMCOMConfgFlow == ZMX_REACTIVATE_SENSORS ||
           (m_pFrameWnd && m_pFrameWnd->IsTimerArmed(linktimer::FRAME_REACTIVATE_4XS));
}

// --- End ------------------------------------------------------------------------------------------

void CComPort::COM_SearchNoPort() {
    if (m_services.pStartUpDialog) m_services.pStartUpDialog->BeginPort(m_nSearchIndex);
    if (m_services.pConnectionPane)
        m_services.pConnectionPane->Window().KillTimer(linktimer::CONNECTION_SEARCH_GUARD);
    if (m_nSensorsFound < 1) {
        if (m_services.pStartUpDialog) m_services.pStartUpDialog->ShowNoSensorFound();
        if (m_services.pFrame) m_services.pFrame->EndWaitCursorOnce();
    } else if (m_bFirstSearch) {
        m_bFirstSearch = false;
        if (m_services.pStartUpDialog) m_services.pStartUpDialog->Hide();
        if (m_services.pFrame) m_services.pFrame->RestoreWindowAndBarState();
    }
    ArmFrameTimer(linktimer::FRAME_SEARCH_END_CLOSE, 200);
}

void CComPort::CloseProbePort() {
    if (m_pPort) m_pPort->Close(false);
    // What it received has been handed over with the close.
    m_bProbeFloods = false;
}

// --- Frame timers of the search --------------------------------------------------------------------

bool CComPort::COM_OnSearchTimer(UINT_PTR id) {
    switch (id) {
        case linktimer::FRAME_SEARCH_PROBE_OPEN:
            COM_SearchProbePort(2);
            return true;
        case linktimer::FRAME_SEARCH_NO_ANSWER:
            // The answer has come but is not read yet: a busy computer has not run the port's
            // receive thread since. Taken for silence, it would pass the sensor over (and its
            // answer, read later, belong to no probe); it is waited for.
            if (m_iZMCOMConfgFlow == ZM_CHECK_IF_AMX_USB_QRT_CHECK_ADDRESSES) {
                const std::array<CPortManGui*, 1> port{m_pPort.get()};
                if (ExtendForUnreadInput(port, m_nProbeUnreadWaits)) {
                    ArmFrameTimer(linktimer::FRAME_SEARCH_NO_ANSWER, linktimer::UNREAD_INPUT_WAIT_MS);
                    return true;
                }
            }
            if (m_nSearchIndex >= 0 && m_nSearchIndex < PORT_ENTRIES)
                m_aPortEntry[m_nSearchIndex].nState = PORT_STATE_NO_ANSWER;
            // The probe is over: an answer that comes after all belongs to no probe. Taken for the
            // next one, it would enter the candidate at the rate probed next and leave the search
            // waiting for a sensor that answers at another rate.
            m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
            m_strReceiveCOM.clear();
            COM_SearchNextPort();
            return true;
        case linktimer::FRAME_SEARCH_CHECK:
            if (m_nSearchIndex < 0 || m_nSearchIndex >= PORT_ENTRIES) return true;
            m_iZMCOMConfgFlow = ZM_CHECK_IF_AMX_USB_QRT_IS_CONNECTED;
            {
                const PORTENTRY& entry = m_aPortEntry[m_nSearchIndex];
                m_strReceiveCOM = entry.aszStatusAnswer[std::min<std::size_t>(entry.byAddress, 1)];
            }
            ZMCOMConfg_AnalyseStatusLong();
            return true;
        case linktimer::FRAME_SEARCH_NEXT_PORT:
            CloseProbePort();
            COM_SearchNextPort();
            return true;
        case linktimer::FRAME_SEARCH_END_CLOSE:
            CloseProbePort();
            ArmFrameTimer(linktimer::FRAME_RESELECT_PORT, 200);
            return true;
        case linktimer::FRAME_RESELECT_PORT:
            COM_ReselectPort(0, 3);
            return true;
        case linktimer::FRAME_SEARCH_NEXT_RATE:
            COM_SearchProbePort(1);
            return true;
        case linktimer::FRAME_START_SEARCH:
            COM_SearchPorts(4);
            return true;
        case linktimer::FRAME_CONNECT_AFTER_SEARCH:
            return COM_ConnectAfterSearch();
        case linktimer::FRAME_FLOODING_PORT_REPORT:
            COM_ReportFloodingPort();
            return true;
        case linktimer::FRAME_DEVICE_CHANGE_GUARD:
            if (m_services.pFrame) m_services.pFrame->EndWaitCursorOnce();
            if (m_services.pConnectionPane) m_services.pConnectionPane->EnableSearchControl();
            // A search that went on lifted the guard as it moved to its next port: the ports
            // counted now are that search's, an interface it may be opening port by port, and a
            // count set back would have the next port take the master's slot.
            if (!m_services.pFrame || m_services.pFrame->IsIgnoringDeviceChange()) m_nCountActivePorts = 0;
            return true;
        default:
            return false;
    }
}
