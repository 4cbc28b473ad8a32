// The multi-sensor interface: up to four sensors, each on a port of its own. Slot 0 is the master;
// the slaves start and stop their streams on its signal. Each port's bytes gather in a bounded
// buffer of their own; answers are cut out of it whole and checked, and the measuring streams go
// through the synchronising decoder.
#include <algorithm>

#include "platform/DialogService.h"
#include "ports/PortManGui.h"
#include "sensorlink/ComPort.h"
#include "sensorlink/LinkTimers.h"
#include "sensorlink/MultiSensorSetup.h"

namespace {

constexpr UINT kSlaveSetupTimeoutMs = 1250;
constexpr UINT kLowPassRestartMs = 100;
constexpr int kStopBytes = 10;
constexpr const char* kBadSensorIndexText =
    "One or more PX-IFs from IF-USB3 do not have a correct sensor index.\nThe Numbers of the sensors in der "
    "Application may differ from these on device";
constexpr const char* kSlaveAckFirstText = "Protocol error: can't find a source for the beginn of Measure";
constexpr const char* kSlaveAckFirstCaption = "master signal from the slave";
constexpr const char* kSequenceLostCaption = "...vvv--[-...]v";
constexpr const char* kCountMismatchText =
    "Error in the algorithm: iCountUniqValies(=%d) != m_nCountActivePorts(=%d)";
constexpr const char* kOverflowText =
    "The receive buffer of sensor port %d of the multi-sensor interface overflowed; the bytes it held "
    "were discarded.";
constexpr const char* kQueueLossText =
    "The program could not take in everything sensor port %d of the multi-sensor interface sent; "
    "received bytes were lost.";
constexpr const char* kSingleQueueLossText =
    "The program could not take in everything the sensor sent; received bytes were lost.";

bool IsStreamState(int state) {
    return state == ZM_4xS_START_SSOSM || state == ZM_TRIGGER_ACTIV;
}

// States whose answers are cut out of the port buffers and handed to the current handler.
bool CutsFrames(int state) {
    switch (state) {
        case ZM_CNFG_SW_CONFIG_SET_SCALING_A:
        case ZM_CNFG_SW_CONFIG_EXPSTN_CONFIGS:
        case ZM_CNFG_SET_NEW_LOW_PASS_FILTER:
        case ZM_4xS_SINGLE_SHOT:
        case ZMX_NEW_BAUDRATE_ALL:
        case ZMX_4xS_CTRL_OFF:
        case ZMX_4xS_CTRL_ON:
        case ZMX_4xS_SERIAL_NUMBER:
            return true;
        default:
            return false;
    }
}

}  // namespace

LRESULT CComPort::COM_OnReceiveMultiPort(std::size_t count, const std::uint8_t* bytes, int n) {
    if (m_nCountActivePorts < 2) return COM_OnReceive(count, bytes);
    if (n < 0 || n >= SENSORS) return 0;
    if (m_bTestRamp && !m_bStreaming) m_ValueSimulation.BeginStream();
    // A port may hand over an empty transfer; there is nothing in it to act on.
    if (!bytes || count == 0) return 0;
    const int state = m_iZMCOMConfgFlow;
    // Once a run has reached its stop condition, the rest of its streams is no part of it. The
    // exchanges that follow it are answered: the slaves' set-up for the next run, above all, whose
    // acknowledgements would otherwise go unread and leave Start off.
    if (state == ZMX_RUN_END_REACHED || (m_bMultiRunEnded && IsStreamState(state))) return 0;
    CMultiPortBuffer& buffer = m_aReceiveMulti[static_cast<std::size_t>(n)];
    if (IsStreamState(state) && !m_bMeasureRunning) {
        // The run was stopped: nothing decodes what the streams still deliver.
        buffer.Clear();
        return 0;
    }
    // A buffer that would overflow is not being consumed; it is emptied and starts again. The
    // bytes count as dropped, and the first overflow of a run is reported.
    const std::size_t held = buffer.Size();
    if (!buffer.Append({bytes, count})) {
        m_nDroppedBytes += static_cast<unsigned>(held + count);
        NoteReceiveOverflow(n, false);
        return 0;
    }
    ILinkMeasurePane* pane = m_services.pMeasurePane;
    if (m_bTestRamp && m_bStreaming && pane && pane->RunState().bRunning) m_ValueSimulation.Apply(n, buffer);
    if (buffer.Size() <= 2) return 0;

    switch (state) {
        case ZM_TRIGGER_ACTIV:
        case ZM_4xS_START_SSOSM:
            COM_DecodeMeasureStreamMulti(n);
            return 0;
        case ZM_4xS_SET_234_TO_SLAVE:
            for (MultiFrameCut cut = buffer.CutFrame(GetLastCommand());
                 cut.result != MultiFrameCut::NO_HEAD && cut.result != MultiFrameCut::INCOMPLETE;
                 cut = buffer.CutFrame(GetLastCommand())) {
                if (cut.result == MultiFrameCut::FRAME &&
                    static_cast<std::uint8_t>(cut.strFrame[1]) == CMD_ACK && n > 0) {
                    m_abAckMulti[static_cast<std::size_t>(n)] = true;
                    int& owed = m_anSetUpAcksOwed[static_cast<std::size_t>(n)];
                    owed = std::max(owed - 1, 0);
                }
            }
            buffer.Clear();
            // A slave counts once, however often it acknowledges.
            m_nSlaveAckCount =
                static_cast<int>(std::count(m_abAckMulti.begin() + 1, m_abAckMulti.end(), true));
            if (m_nSlaveAckCount >= m_nCountActivePorts - 1) {
                KillFrameTimer(linktimer::FRAME_SLAVES_NOT_READY);
                if (pane) pane->SetSlavesReady(true);
            }
            return 0;
        case ZM_CNFG_NEW_LOW_PASS_IS_SETTED:
            m_bConfigBusy = false;
            buffer.Clear();
            return 0;
        case ZMX_RESTART_ALL_SENSORS:
            // A restarted sensor announces itself; each port counts once, however its bytes arrive.
            buffer.Clear();
            CountAnswerOfSlot(n);
            if (m_nRestartIndex >= m_nCountActivePorts) {
                m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
                ArmConnectionTimer(linktimer::CONNECTION_REFRESH_LIST, linktimer::CONNECTION_STEP_MS);
            }
            return 0;
        default:
            while (CutsFrames(m_iZMCOMConfgFlow) && COM_ExtractFrameMulti(n))
                if (MAIN_FKTPTR) (this->*MAIN_FKTPTR)();
            return 0;
    }
}

bool CComPort::COM_ExtractFrameMulti(int n) {
    CMultiPortBuffer& buffer = m_aReceiveMulti[static_cast<std::size_t>(n)];
    for (;;) {
        MultiFrameCut cut = buffer.CutFrame(GetLastCommand());
        if (cut.result == MultiFrameCut::BAD_FRAME) {
            ++m_nDroppedFrames;
            continue;
        }
        if (cut.result != MultiFrameCut::FRAME) return false;
        m_strFrameMulti = std::move(cut.strFrame);
        m_nCurrentSensor = n;
        COM_SelectHandlerMulti();
        return true;
    }
}

void CComPort::COM_SelectHandlerMulti() {
    const std::uint8_t command =
        m_strFrameMulti.size() > 1 ? static_cast<std::uint8_t>(m_strFrameMulti[1]) : 0;
    if (command == CMD_ACK)
        MAIN_FKTPTR = &CComPort::ZMCOMConfg_AnalyseAckMulti;
    else if (command == CMD_SINGLE_SHOT)
        MAIN_FKTPTR = &CComPort::ZMCOMConfg_AnalyseReadRawMulti;
    else
        MAIN_FKTPTR = nullptr;  // a hello or a refusal ends no other request of these states
    // A block write sent on a sensor's own port is refused there: nothing changes.
    if (command == CMD_NACK && COM_HasPendingConfigWrite()) {
        m_strFrameMulti.clear();
        COM_ConfigWriteRefused();
    }
}

void CComPort::ZMCOMConfg_AnalyseAckMulti() {
    const int slot = std::clamp(m_nCurrentSensor, 0, SENSORS - 1);
    m_strFrameMulti.clear();
    if (COM_IsConfigWriteState(m_iZMCOMConfgFlow)) COM_AdoptConfigWrite();
    ILinkFrame* frame = m_services.pFrame;
    ILinkMeasurePane* pane = m_services.pMeasurePane;
    switch (m_iZMCOMConfgFlow) {
        case ZM_CNFG_SW_CONFIG_SET_SCALING_A:
            MAIN_FKTPTR = nullptr;
            m_strBlockStSoftwareConfig = m_strBlockStSoftwareConfigNew;
            ZMCOMConfg_ReapplySoftwareConfiguration();
            if (m_services.pMeasureSettings)
                m_services.pMeasureSettings->RefreshChannelTexts(
                    m_anSensorChannel[static_cast<std::size_t>(slot)]);
            if (frame) frame->EndWaitCursorOnce();
            break;
        case ZM_CNFG_SW_CONFIG_EXPSTN_CONFIGS:
            if (frame) frame->EndWaitCursorOnce();
            break;
        case ZMX_NEW_BAUDRATE_ALL:
            MAIN_FKTPTR = nullptr;
            CountAnswerOfSlot(slot);
            if (m_nRestartIndex < m_nCountActivePorts) {
                ArmConnectionTimer(linktimer::CONNECTION_BAUD_ALL_WAIT, linktimer::CONNECTION_STEP_MS);
                break;
            }
            // The restart follows here; the waiting timer must not start a second one.
            KillConnectionTimer(linktimer::CONNECTION_BAUD_ALL_WAIT);
            KillFrameTimer(linktimer::FRAME_WRITE_ACK_TIMEOUT);
            COM_RestartAllSensors();
            break;
        case ZM_CNFG_SET_NEW_LOW_PASS_FILTER:
            MAIN_FKTPTR = nullptr;
            ArmFrameTimer(linktimer::FRAME_NEW_LOW_PASS_SET, kLowPassRestartMs);
            break;
        case ZMX_4xS_CTRL_OFF:
        case ZMX_4xS_CTRL_ON:
            if (slot == 0 && pane) {
                pane->SetControlSignalState(m_iZMCOMConfgFlow == ZMX_4xS_CTRL_ON);
                pane->UpdateControlLed();
            }
            m_abAckMulti[static_cast<std::size_t>(slot)] = true;
            if (COM_AllSensorsAcked()) {
                MAIN_FKTPTR = nullptr;
                COM_SingleShotMulti(-1);
            }
            break;
        case ZMX_4xS_SERIAL_NUMBER:
            MAIN_FKTPTR = nullptr;
            m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
            if (pane) pane->OnSensorConnected(ZMX_4xS_SERIAL_NUMBER);
            SerialNumberWriteEnded(true);
            break;
        default:
            break;
    }
}

void CComPort::ZMCOMConfg_AnalyseReadRawMulti() {
    if (m_strFrameMulti.size() >= static_cast<std::size_t>(LEN_SINGLE_SHOT)) {
        const int slot = std::clamp(m_nCurrentSensor, 0, SENSORS - 1);
        const auto channel = static_cast<std::size_t>(std::clamp(m_anSensorChannel[slot], 0, SENSORS - 1));
        auto at = [this](std::size_t i) { return static_cast<std::uint8_t>(m_strFrameMulti[i]); };
        m_anRawWordMulti[channel] = static_cast<int>(BytesToUInt16(at(5), at(6)));
        m_sValues.anRaw[channel] = BytesToInt16(at(9), at(10));
        m_abControlReportedMulti[channel] = at(13) != 0;
        m_strFrameMulti.clear();
        if (m_iZMCOMConfgFlow == ZM_4xS_SINGLE_SHOT) {
            m_abAckMulti[static_cast<std::size_t>(slot)] = true;
            // The readings are shown together, once every sensor has answered.
            if (COM_AllSensorsAcked() || m_bShowReadingInSwConfig) {
                m_iZMCOMConfgFlow = ZM_START_MEASURE_SOSM;
                if (m_pSampleSink) m_pSampleSink->OnSingleSample(RawSample{m_sValues.anRaw});
                m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
                MAIN_FKTPTR = nullptr;
                ILinkSoftwareConfigDialog* dialog = m_services.pMeasureSettings
                                                        ? m_services.pMeasureSettings->SoftwareConfigDialog()
                                                        : nullptr;
                if (m_bShowReadingInSwConfig && dialog) dialog->ShowReadValue(m_sValues.anRaw[channel], 0);
            }
        }
    }
    m_bShowReadingInSwConfig = false;
}

void CComPort::COM_Set234ToSlave() {
    if (m_iZMCOMConfgFlow == ZM_TRIGGER_ACTIV || m_nCountActivePorts < 2) return;
    // The interface is still being connected, its ports opened one after another: a set-up sent
    // now would take the link out of that activation. The measuring pane sets the slaves up once
    // the interface is whole (it is told the set-up is still to come).
    if (IsActivatingInterface()) {
        if (m_services.pMeasurePane) m_services.pMeasurePane->SetSlavesReady(false);
        return;
    }
    // A port of the interface has gone (its cable pulled): no set-up would be acknowledged, and the
    // wait's end would tell of a loss already dealt with. The removal's search connects the
    // interface anew, and the pane sets the slaves up once it is whole.
    if (IsInterfacePortGone()) {
        if (m_services.pMeasurePane) m_services.pMeasurePane->SetSlavesReady(false);
        return;
    }
    const std::string frame = BuildSlaveSetupFrame(*this);
    SetLastCommand(CMD_STREAM);
    m_nSlaveAckCount = 0;
    m_nSlaveUnreadWaits = 0;
    m_bSlaveSetUpWaitedAgain = false;
    m_abAckMulti.fill(false);
    m_iZMCOMConfgFlow = ZM_4xS_SET_234_TO_SLAVE;
    EmptyMultiBuffers();
    for (int n = 1; n < std::min(m_nCountActivePorts, SENSORS); ++n)
        if (m_pPortOfSensor[n] && m_pPortOfSensor[n]->WriteString(frame)) ++m_anSetUpAcksOwed[n];
    ArmFrameTimer(linktimer::FRAME_SLAVES_NOT_READY, kSlaveSetupTimeoutMs);
}

bool CComPort::COM_SingleShotMulti(int nSensor) {
    std::string request;
    CTalvik_Send::SingleShot(&request);
    m_iZMCOMConfgFlow = ZM_4xS_SINGLE_SHOT;
    EmptyMultiBuffers();
    m_abAckMulti.fill(false);
    const int count = std::min(m_nCountActivePorts, SENSORS);
    const bool onlyOne = m_bShowReadingInSwConfig && nSensor >= 0 && nSensor < count;
    bool all = true;
    for (int n = 0; n < count; ++n) {
        if (onlyOne && n != nSensor) continue;
        all = m_pPortOfSensor[n] && m_pPortOfSensor[n]->WriteString(request) && all;
    }
    return all;
}

bool CComPort::COM_RestartAllSensors() {
    m_iZMCOMConfgFlow = ZMX_RESTART_ALL_SENSORS;
    std::string request;
    CTalvik_Send::RestartSensor(&request);
    m_nRestartIndex = 0;
    m_abAckMulti.fill(false);
    EmptyMultiBuffers();
    for (int n = 0; n < std::min(m_nCountActivePorts, SENSORS); ++n) {
        if (m_pPortOfSensor[n] && m_pPortOfSensor[n]->WriteString(request)) continue;
        if (m_services.pStartUpDialog) m_services.pStartUpDialog->EndProgress();
        return false;
    }
    m_bStreaming = false;
    return true;
}

// Requests for all sensors count each port's answer once: a port that answers twice must not stand
// in for one that has not answered yet.
void CComPort::CountAnswerOfSlot(int n) {
    const auto slot = static_cast<std::size_t>(std::clamp(n, 0, SENSORS - 1));
    if (m_abAckMulti[slot]) return;
    m_abAckMulti[slot] = true;
    ++m_nRestartIndex;
}

void CComPort::COM_ReportMultiBufferOverflow() {
    std::string text = m_nMultiOverflowSlot < 0   ? kSingleQueueLossText
                       : m_bOverflowLostOnArrival ? kQueueLossText
                                                  : kOverflowText;
    if (const std::size_t slot = text.find("%d"); slot != std::string::npos)
        text.replace(slot, 2, std::to_string(m_nMultiOverflowSlot + 1));
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// The interface is let go (a search, the connection page, an Update) while its slaves' set-up
// awaits their acknowledgements: those can no longer come, and the wait must not end in a
// message about sensors that are being connected anew. The measuring pane sets them up again
// once the interface is whole.
void CComPort::DropSlaveSetUp() {
    KillFrameTimer(linktimer::FRAME_SLAVES_NOT_READY);
    m_nSlaveAckCount = 0;
    m_anSetUpAcksOwed.fill(0);
    if (m_iZMCOMConfgFlow == ZM_4xS_SET_234_TO_SLAVE) m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
    // The measuring pane learns it whether the set-up was still awaited or acknowledged already:
    // a pane that still counted it as sent would never send it again to the sensors connected
    // next, and would wait for acknowledgements that no longer count.
    if (m_services.pMeasurePane) m_services.pMeasurePane->SetSlavesReady(false);
}

bool CComPort::IsInterfacePortGone() const {
    const int count = std::clamp(m_nCountActivePorts, 0, SENSORS);
    for (int n = 0; n < count; ++n) {
        const CPortManGui* port = m_pPortOfSensor[static_cast<std::size_t>(n)];
        if (!port || port->GetPortState() != PMS_OPEN) return true;
    }
    return false;
}

void CComPort::COM_OnSlaveSetUpTimeout() {
    if (!IsInterfacePortGone() && m_nCountActivePorts >= 2) {
        // The set-up was undone meanwhile (a reading of every sensor, the control signal): its
        // acknowledgements are no longer awaited, and the measuring pane sends it again.
        if (m_iZMCOMConfgFlow != ZM_4xS_SET_234_TO_SLAVE) return;
        std::vector<CPortManGui*> waiting;
        for (int n = 1; n < std::min(m_nCountActivePorts, SENSORS); ++n)
            if (!m_abAckMulti[static_cast<std::size_t>(n)]) waiting.push_back(m_pPortOfSensor[n]);
        if (ExtendForUnreadInput(waiting, m_nSlaveUnreadWaits)) {
            ArmFrameTimer(linktimer::FRAME_SLAVES_NOT_READY, linktimer::UNREAD_INPUT_WAIT_MS);
            return;
        }
        // A busy host or adapter can hold an acknowledgement back for longer than the wait: it
        // gets a second one before the slave counts as not prepared. The set-up is not sent again:
        // a slave that answered both would send its second acknowledgement into the run.
        if (!m_bSlaveSetUpWaitedAgain) {
            m_bSlaveSetUpWaitedAgain = true;
            ArmFrameTimer(linktimer::FRAME_SLAVES_NOT_READY, kSlaveSetupTimeoutMs);
            return;
        }
    }
    COM_ShowNotAllSensorsReady();
}

void CComPort::COM_ShowNotAllSensorsReady() {
    // A port of the interface that has gone is not prepared by any retry the usual text suggests.
    // Its removal is what the user is told of, once: by the end of a run it broke off, or on the
    // status line as for a sensor of its own. The wait's end adds no second word to it.
    if (IsInterfacePortGone()) return;
    // Fewer than two sensors left connected: the interface the set-up was sent to is no longer
    // whole, and the message would count sensors that are not there.
    if (m_nCountActivePorts < 2) return;
    AfxMessageBox(NotAllSensorsReadyText(m_nCountActivePorts, LanguageOffset()), MB_OK | MB_ICONEXCLAMATION);
}

bool CComPort::COM_AllSensorsAcked() const {
    const auto count = static_cast<std::size_t>(std::clamp(m_nCountActivePorts, 0, SENSORS));
    return std::all_of(m_abAckMulti.begin(), m_abAckMulti.begin() + static_cast<std::ptrdiff_t>(count),
                       [](bool acked) { return acked; });
}

bool CComPort::COM_AllAvailablePortsShareSerial() const {
    const PORTENTRY* first = nullptr;
    for (const PORTENTRY& e : m_aPortEntry) {
        if (e.nState != PORT_STATE_AVAILABLE) continue;
        if (!first)
            first = &e;
        else if (e.sSensor.sStatorHeader.nSerialNumber != first->sSensor.sStatorHeader.nSerialNumber)
            return false;
    }
    return true;
}

void CComPort::COM_BuildSensorIndexMap() {
    ILinkPortList* list = m_services.pConnectionPane ? &m_services.pConnectionPane->PortList() : nullptr;
    std::array<SensorIndexCandidate, PORT_ENTRIES> candidates{};
    // The slots the opening of the interface's ports gave the rows; an active row that no slot holds
    // then has no sensor on the interface.
    const int slots = std::clamp(m_nCountActivePorts, 0, SENSORS);
    const bool slotsKnown = std::any_of(m_anSlotEntry.begin(), m_anSlotEntry.begin() + slots,
                                        [](int entry) { return entry >= 0; });
    for (std::size_t i = 0; i < m_aPortEntry.size(); ++i) {
        const bool coloured = list && InterfaceGroupOfRow(*list, static_cast<int>(i)) >= 0;
        int slot = -1;
        for (int s = 0; s < slots; ++s)
            if (m_anSlotEntry[static_cast<std::size_t>(s)] == static_cast<int>(i)) slot = s;
        const bool active = m_aPortEntry[i].nState == PORT_STATE_ACTIVE && (!slotsKnown || slot >= 0);
        candidates[i] = {active, coloured, m_aPortEntry[i].sSensor.sStatorHeader.bySensorIndex, slot};
    }
    SensorChannelMap map;
    const SensorIndexMapResult result = BuildSensorIndexMap(candidates, m_nCountActivePorts, map);
    m_anSensorChannel = map.anSensorChannel;
    m_anChannelSensor = map.anChannelSensor;
    if (result == SensorIndexMapResult::BAD_INDEX) {
        AfxMessageBox(kBadSensorIndexText, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_nCurrentSensor = 0;
}

void CComPort::COM_DecodeMeasureStreamMulti(int n) {
    const MultiStreamResult r = m_MultiStream.Decode(n, m_aReceiveMulti, m_MultiHandOver);
    m_bStreaming = m_MultiStream.IsStreaming();
    if (ILinkMeasurePane* pane = m_services.pMeasurePane) {
        const MultiStreamStatistics& s = m_MultiStream.GetStatistics(n);
        if (r.bIncompleteLine) pane->ReceiveStatistic(ReceiveStat::IncompleteLines, n, -1);
        if (r.nRemainingLength >= 0)
            pane->ReceiveStatistic(ReceiveStat::RemainingLength, n, r.nRemainingLength);
        pane->ReceiveStatistic(ReceiveStat::MaxRxBuffer, n, s.nMaxBufferLength);
        pane->ReceiveStatistic(ReceiveStat::MaxRxBufferLast100, n, s.bufferLengths.Max());
        pane->ReceiveStatistic(ReceiveStat::MaxQueue, n, s.nQueueLength);
        pane->ReceiveStatistic(ReceiveStat::MaxQueueLast100, n, s.queueLengths.Max());
    }
    if (r.bRearmWatchdog) ArmPaneTimer(linktimer::PANE_WATCHDOG, static_cast<UINT>(m_nWatchdogMs));
    if (r.bCountMismatch) {
        std::string text = kCountMismatchText;
        for (const int number : {r.nDeliveredCount, r.nActivePorts})
            text.replace(text.find("%d"), 2, std::to_string(number));
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
    }
    switch (r.event) {
        case MultiStreamEvent::NONE:
            break;
        case MultiStreamEvent::STREAM_STARTED:
            ArmPaneTimer(linktimer::PANE_WATCHDOG, linktimer::STREAM_START_WATCHDOG_MS);
            break;
        case MultiStreamEvent::SLAVE_ACK_FIRST:
            // The run is marked off before the box: while it is open, receptions go on arriving.
            m_bMeasureRunning = false;
            if (ILinkMeasurePane* pane = m_services.pMeasurePane)
                pane->SetAbortReasonCaption(kSlaveAckFirstCaption);
            AfxMessageBox(kSlaveAckFirstText, MB_OK | MB_ICONERROR);
            break;
        case MultiStreamEvent::RUN_ENDED:
            m_bMultiRunEnded = true;
            break;
        default:
            EndMultiStream(r.event);
            break;
    }
}

bool CComPort::IsStreamDataUnread() const {
    // A stream given up (its sequence broke) is waited for no longer.
    if (!m_bMeasureRunning) return false;
    if (m_nCountActivePorts < 2) return m_pPort && m_pPort->GetInQueueCount() > 0;
    // Only the ports whose readings the run waits for: the others may stream on, ahead of the rest
    // (a port of the interface that has gone leaves the others streaming until they are stopped).
    for (int n = 0; n < std::min(m_nCountActivePorts, SENSORS); ++n) {
        CPortManGui* port = m_pPortOfSensor[static_cast<std::size_t>(n)];
        if (port && m_MultiStream.IsAwaited(n) && port->GetInQueueCount() > 0) return true;
    }
    return false;
}

// A port's last reception may end inside a record: its whole records wait for that port's next
// reception to be handed on with it, which does not come once the stream has ended.
void CComPort::COM_HandOverStreamEnd() {
    if (m_nCountActivePorts < 2 || !m_bMeasureRunning || m_bMultiRunEnded) return;
    m_MultiStream.HandOverComplete(m_MultiHandOver);
}

// The sensors are out of step, or a port ran too far ahead: every port is told to stop. The run
// itself ends through the watchdog, as a protocol error.
void CComPort::EndMultiStream(MultiStreamEvent event) {
    if (m_bMeasureRunning && m_pSampleSink) m_pSampleSink->OnStreamBroken();
    if (event != MultiStreamEvent::SEQUENCE_LOST) {
        if (m_bMeasureRunning) StoreRunStopTime();
        m_bMeasureRunning = false;
        StopAllMultiPorts();
        return;
    }
    m_bMeasureRunning = false;
    // Counters more than one record apart: the run stops and the link falls back to its first port
    // until the interface is set up again.
    m_bStreamMode = true;
    m_bStreamEndedBySensor = false;
    COM_StopMeasure();
    m_nCountActivePorts = 1;
    if (ILinkMeasurePane* pane = m_services.pMeasurePane) pane->SetAbortReasonCaption(kSequenceLostCaption);
}

void CComPort::StopAllMultiPorts() {
    for (int pass = 0; pass < kStopBytes; ++pass)
        for (int n = 0; n < std::min(m_nCountActivePorts, SENSORS); ++n)
            if (m_pPortOfSensor[n]) m_pPortOfSensor[n]->WriteByte(STX);
}

bool CComPort::CMultiStreamHandOver::OnSampleVector(std::span<const int> readings) {
    for (std::size_t j = 0; j < readings.size(); ++j) {
        const int channel = std::clamp(m_link.m_anSensorChannel[j], 0, SENSORS - 1);
        m_link.m_sValues.anRaw[static_cast<std::size_t>(channel)] = readings[j];
    }
    --m_link.m_nDisplayCountdown;
    m_link.HandSampleToSink();
    if (m_link.m_nDisplayCountdown <= 0) m_link.m_nDisplayCountdown = m_link.m_nDisplayDivider;
    return true;
}

void CComPort::CMultiStreamHandOver::OnMissingValue(int slot) {
    if (ILinkMeasurePane* pane = m_link.m_services.pMeasurePane)
        pane->ReceiveStatistic(ReceiveStat::MissingValues, slot, -1);
}

void CComPort::CMultiStreamHandOver::BeforeRecord() {
    ILinkMeasurePane* pane = m_link.m_services.pMeasurePane;
    if (!pane || !pane->RunState().bControlChangePending) return;
    pane->ToggleControlSignal(1);
    pane->RunState().bControlChangePending = false;
}

bool CComPort::CMultiStreamHandOver::IsRunEnded() const {
    return m_link.m_services.pFrame && m_link.m_services.pFrame->IsRunEnded();
}

bool CComPort::CMultiStreamHandOver::TakeSetUpAck(int slot) {
    int& owed = m_link.m_anSetUpAcksOwed[static_cast<std::size_t>(std::clamp(slot, 0, SENSORS - 1))];
    if (owed <= 0) return false;
    --owed;
    return true;
}

bool CComPort::CMultiStreamHandOver::AwaitsInterfaceAck() const {
    return m_link.m_iZMCOMConfgFlowOnAck != -1;
}

// The master answers a control-signal request sent during the run inside its stream and streams on:
// the run goes on in its state, and the lamp shows the signal the answer confirms.
void CComPort::CMultiStreamHandOver::OnInterfaceAck() {
    m_link.ShowControlState(m_link.m_iZMCOMConfgFlowOnAck == ZM_SET_CTRL_ON_SOSM ? 1 : 0);
    m_link.m_iZMCOMConfgFlowOnAck = -1;
}

int CComPort::CMultiStreamHandOver::CountActivePorts() const {
    return m_link.m_nCountActivePorts;
}
