// Receive entry, frame cutting, dispatch and the generic answer handlers of the link.
#include <algorithm>
#include <array>

#include "platform/DialogService.h"
#include "ports/PortManGui.h"
#include "sensorlink/ComPort.h"
#include "sensorlink/LinkTimers.h"

namespace {

constexpr std::size_t kMinFrame = 7;
constexpr std::size_t kMaxFrame = 41;
// More than two long-status answers' worth of bytes in answer to a probe means the sensor is already
// streaming.
constexpr std::size_t kStreamingProbeAnswer = 42;
// A loss is reported from a timer, after the reception that found it.
constexpr UINT kOverflowReportMs = 10;

// The length of a text with its doubled 0x02 bytes counted once: two answers of sensors on one bus
// may carry doubled bytes and still be no more than two answers.
std::size_t UnstuffedLength(std::string_view text) {
    return UnstuffHead(text, std::string_view::npos, 0, false).strBytes.size();
}

}  // namespace

LRESULT CComPort::COM_OnReceive(std::size_t count, const std::uint8_t* bytes) {
    if (bytes && count) m_strReceiveCOM.append(reinterpret_cast<const char*>(bytes), count);
    if (bytes && m_iZMCOMConfgFlow == ZM_CHECK_IF_AMX_USB_QRT_CHECK_ADDRESSES)
        m_nProbeAnswerBytes += UnstuffedLength(std::string_view(reinterpret_cast<const char*>(bytes), count));

    if (ZMNotesShortReception(m_iZMCOMConfgFlow) && m_strReceiveCOM.size() < 5) NoteShortReception();
    // Counted over the whole probe: stray bytes leave the text between receptions, so a flood that
    // comes in small pieces would never show in it.
    if (m_iZMCOMConfgFlow == ZM_CHECK_IF_AMX_USB_QRT_CHECK_ADDRESSES &&
        m_nProbeAnswerBytes > kStreamingProbeAnswer) {
        COM_SearchStreamingDevice();
    }

    switch (ZMReceptionOf(m_iZMCOMConfgFlow)) {
        case ZMReception::Stream:
            COM_RunStreamDecoder();
            break;
        case ZMReception::RawHandler:
            if (MAIN_FKTPTR) (this->*MAIN_FKTPTR)();
            break;
        case ZMReception::Discard:
            if (m_strReceiveCOM.size() > 2) {
                if (m_iZMCOMConfgFlow == ZM_CNFG_NEW_LOW_PASS_IS_SETTED) m_bConfigBusy = false;
                m_strReceiveCOM.clear();
            }
            break;
        case ZMReception::Frames:
        case ZMReception::FramesNoRun:
            ProcessFrames();
            break;
    }
    LimitReceiveText();
    return 0;
}

LRESULT CComPort::COM_OnPortEvent(WPARAM bits, LPARAM value, int n) {
    if (!(bits & PMEV_RXOVERFLOW)) return 0;
    m_nDroppedBytes += static_cast<unsigned>(value);
    // Bytes a port lost while the search probed it were no sensor's: a device that floods the
    // line fills the queue before it is passed over.
    const bool probed =
        n < 0 && (m_iZMCOMConfgFlow == ZM_CHECK_IF_AMX_USB_QRT_CHECK_ADDRESSES || m_bProbeFloods);
    if (!probed) NoteReceiveOverflow(n, true);
    return 0;
}

void CComPort::NoteReceiveOverflow(int n, bool lostOnArrival) {
    if (m_bMultiOverflowReported) return;
    m_bMultiOverflowReported = true;
    m_nMultiOverflowSlot = n;
    m_bOverflowLostOnArrival = lostOnArrival;
    ArmFrameTimer(linktimer::FRAME_MULTI_OVERFLOW_REPORT, kOverflowReportMs);
}

// Cuts frames out of the text and hands each to its handler. A reception may hold several answers
// (two sensors on one bus answering one probe), so this goes on while the handlers consume frames.
void CComPort::ProcessFrames() {
    while (m_strReceiveCOM.size() > 2) {
        const ZMReception reception = ZMReceptionOf(m_iZMCOMConfgFlow);
        if (reception != ZMReception::Frames && reception != ZMReception::FramesNoRun) return;
        if (!ZMCOMConfg_ExtractFrame()) return;
        // In states that wait for no answer the frame stays at the head until a command empties
        // the text.
        if (ZMReceptionOf(m_iZMCOMConfgFlow) != ZMReception::Frames || !MAIN_FKTPTR) return;
        const std::size_t before = m_strReceiveCOM.size();
        (this->*MAIN_FKTPTR)();
        if (m_strReceiveCOM.size() >= before) return;  // the handler left its frame where it was
    }
}

void CComPort::NoteShortReception() {
    ILinkFrame* frame = m_services.pFrame;
    if (!frame || !frame->IsSensorLogOn()) return;
    std::string body =
        "ZM steht auf: \t" + ZMCodeToText(m_iZMCOMConfgFlow) + "\n\n\tButton String:\n\t--------------\n";
    if (m_services.pMeasurePane) body += m_services.pMeasurePane->ButtonVisibilityText();
    frame->WriteSensorLog(0, std::to_string(m_strReceiveCOM.size()) + " Zeichen in Empfangskette", body);
}

void CComPort::LimitReceiveText() {
    if (m_strReceiveCOM.size() <= RECEIVE_TEXT_MAX) return;
    const std::size_t excess = m_strReceiveCOM.size() - RECEIVE_TEXT_MAX;
    m_strReceiveCOM.erase(0, excess);
    m_nDroppedBytes += static_cast<unsigned>(excess);
}

// --- Frame cutting ------------------------------------------------------------------------------

bool CComPort::IsFrameHeadAt(std::size_t position) const {
    if (position + 1 >= m_strReceiveCOM.size()) return false;
    if (static_cast<std::uint8_t>(m_strReceiveCOM[position]) != STX) return false;
    const auto command = static_cast<std::uint8_t>(m_strReceiveCOM[position + 1]);
    if (command == CMD_HELLO || command == CMD_ACK || command == CMD_NACK) return true;
    return command == m_byLastCommand && HeadLength(command) != 0;
}

// The unstuffed length of a frame with this command byte; 0 when no such frame is expected.
int CComPort::HeadLength(std::uint8_t command) const {
    switch (command) {
        case CMD_HELLO:
            return LEN_HELLO;
        case CMD_ACK:
            return LEN_ACK;
        case CMD_NACK:
            return LEN_NACK;
        default:
            break;
    }
    if (command != m_byLastCommand) return 0;
    if (m_nExpectedLength < static_cast<int>(kMinFrame) || m_nExpectedLength > static_cast<int>(kMaxFrame))
        return 0;
    return m_nExpectedLength;
}

// Unstuffs a frame of the given length from the head of the text. A single 0x02 inside means the
// frame broke off and a new one began.
CComPort::CutResult CComPort::CutFrame(std::string_view text, std::size_t length) {
    UnstuffResult unstuffed = UnstuffHead(text, length);
    CutResult cut;
    cut.frame = std::move(unstuffed.strBytes);
    switch (unstuffed.status) {
        case UnstuffResult::COMPLETE:
            cut.status = FrameCut::Ready;
            cut.stuffed = unstuffed.nUsed;
            break;
        case UnstuffResult::BROKEN:
            cut.status = FrameCut::Broken;
            break;
        case UnstuffResult::INCOMPLETE:
            break;
    }
    return cut;
}

bool CComPort::ZMCOMConfg_ExtractFrame() {
    // Bytes ahead of a head, and the start bytes of false heads, are passed over by position and
    // cut off in one go: a long text of noise costs one pass, not one shift per byte.
    std::size_t pos = 0;
    auto dropPassed = [&] {
        m_strReceiveCOM.erase(0, pos);
        pos = 0;
    };
    for (;;) {
        const std::size_t stray = pos;
        while (m_strReceiveCOM.size() - pos >= kMinFrame && !IsFrameHeadAt(pos)) ++pos;
        m_nDroppedBytes += static_cast<unsigned>(pos - stray);
        if (m_strReceiveCOM.size() - pos < kMinFrame) {
            dropPassed();
            if (COM_IsSensorReady()) {
                ZMCOMC_PREV = MAIN_FKTPTR;
                ZMCOMConfgERRCmdNotFound();
            }
            return false;
        }
        const auto command = static_cast<std::uint8_t>(m_strReceiveCOM[pos + 1]);
        const int length = HeadLength(command);
        const CutResult cut =
            CutFrame(std::string_view(m_strReceiveCOM).substr(pos), static_cast<std::size_t>(length));
        if (cut.status == FrameCut::Incomplete) {
            dropPassed();
            ZMCOMC_PREV = MAIN_FKTPTR;
            ZMCOMConfgERRDataFrameToSmall();
            return false;
        }
        if (cut.status == FrameCut::Broken || static_cast<std::uint8_t>(cut.frame[4]) != length - 7 ||
            CheckAnswer(cut.frame) != 0) {
            ++pos;  // not a frame after all: its start byte goes
            ZMCOMC_PREV = MAIN_FKTPTR;
            ZMCOMConfgERRCheckCmdFailed();
            continue;
        }
        dropPassed();
        m_strReceiveCOM.replace(0, cut.stuffed, cut.frame);
        if (command == CMD_HELLO || command == CMD_ACK || command == CMD_NACK) {
            m_byLastCommand = command;
            m_nExpectedLength = length;
        }
        if (!ZMCOMConfg_Dispatch()) continue;
        EndAnswerTimeout(command);
        return true;
    }
}

bool CComPort::ZMCOMConfg_Dispatch() {
    switch (m_byLastCommand) {
        case CMD_ACK:
            MAIN_FKTPTR = &CComPort::ZMCOMConfg_AnalyseAck;
            return true;
        case CMD_NACK:
            MAIN_FKTPTR = &CComPort::ZMCOMConfg_AnalyseNack;
            return true;
        case CMD_HELLO:
            ZMCOMC_PREV = MAIN_FKTPTR;
            MAIN_FKTPTR = &CComPort::ZMCOMConfg_AnalyseHello;
            return true;
        case CMD_SINGLE_SHOT: {
            const int state = m_iZMCOMConfgFlow;
            const bool init = state == ZM_START_INIT || state == ZM_READ_RAW_CALIB_INIT ||
                              state == ZM_LIST_CTRL_CHANGE_READ_RAW;
            MAIN_FKTPTR =
                init ? &CComPort::ZMCOMConfg_AnalyseReadRawInit : &CComPort::ZMCOMConfg_AnalyseReadRaw;
            ZMCOMC_PREV = MAIN_FKTPTR;
            return true;
        }
        case CMD_STATUS_LONG:
            MAIN_FKTPTR = &CComPort::ZMCOMConfg_AnalyseStatusLong;
            return true;
        case CMD_READ_CONFIG: {
            // The handler of each configuration block, in block order.
            static constexpr std::array<ResponseHandler, BLOCK_COUNT> kBlockHandlers{
                &CComPort::ZMCOMConfg_AnalyseReadConfigStHeader,
                &CComPort::ZMCOMConfg_AnalyseReadConfigStHardware,
                &CComPort::ZMCOMConfg_AnalyseReadConfigStOperation,
                &CComPort::ZMCOMConfg_AnalyseReadConfigStSoftwareConfiguration,
                &CComPort::ZMCOMConfg_AnalyseReadConfigRtHeader,
                &CComPort::ZMCOMConfg_AnalyseReadConfigRtFactCalib,
                &CComPort::ZMCOMConfg_AnalyseReadConfigRtUserCalib,
                &CComPort::ZMCOMConfg_AnalyseReadConfigRtOperation};
            const int entry = BlockEntryOf(m_byBlockNumber);
            if (entry >= 0)
                MAIN_FKTPTR = kBlockHandlers[static_cast<std::size_t>(entry)];
            else if (m_byBlockNumber == EMPTY_BLOCK_NUMBER)
                MAIN_FKTPTR = &CComPort::ZMCOMConfg_AnalyseReadConfigNothing;
            // An answer for another block than the one asked for (a late duplicate) is dropped.
            if (static_cast<std::uint8_t>(m_strReceiveCOM[5]) != m_byBlockNumber) {
                MAIN_FKTPTR = nullptr;
                ConsumeFrame(LEN_BLOCK_FRAME);
                ++m_nDroppedFrames;
                return false;
            }
            return true;
        }
        default:
            ZMCOMC_PREV = MAIN_FKTPTR;
            ZMCOMConfgERRCmdMissingAtSwitch();
            return false;
    }
}

std::string CComPort::ZMCOMConfg_RemoveDoubledStx(std::string_view text) const {
    const std::size_t limit = m_nExpectedLength > 0 ? static_cast<std::size_t>(m_nExpectedLength) : 0;
    return UnstuffHead(text, std::max<std::size_t>(limit, 1), 1, false).strBytes;
}

void CComPort::ConsumeFrame(std::size_t length) {
    m_strReceiveCOM.erase(0, std::min(length, m_strReceiveCOM.size()));
}

// --- Error reactions ----------------------------------------------------------------------------
// None of them runs a handler on an incomplete or broken frame: the handler that was current stays
// current and sees only complete, checked frames.

void CComPort::ZMCOMConfgERRCmdNotFound() {
    // No frame head yet: the tail waits for the next reception.
    ZMCOMConfgERRReaction();
}

void CComPort::ZMCOMConfgERRDataFrameToSmall() {
    // The frame has not fully arrived: it waits, stuffing and all, for the rest.
    ZMCOMConfgERRReaction();
}

void CComPort::ZMCOMConfgERRCheckCmdFailed() {
    // Not a frame after all: the search for a head goes on behind its start byte.
    ++m_nDroppedFrames;
    ZMCOMConfgERRReaction();
}

void CComPort::ZMCOMConfgERRCmdMissingAtSwitch() {
    ConsumeFrame(static_cast<std::size_t>(std::max(m_nExpectedLength, 1)));
    ++m_nDroppedFrames;
    ZMCOMConfgERRReaction();
}

void CComPort::ZMCOMConfgERRReaction() {
    MAIN_FKTPTR = ZMCOMC_PREV;
}

// --- Hello, acknowledgement, negative acknowledgement --------------------------------------------

void CComPort::ZMCOMConfg_AnalyseHello() {
    ConsumeFrame(static_cast<std::size_t>(std::max(m_nExpectedLength, 0)));
    switch (m_iZMCOMConfgFlow) {
        case ZM_START_INIT:
            // The sensor restarted during the initialisation: wait for its long status again.
            MAIN_FKTPTR = ZMCOMC_PREV;
            ReadStatusLong(nullptr);
            break;
        case ZM_RESTART_SENSOR:
            if (m_services.pMeasurePane) m_services.pMeasurePane->OnSensorConnected(0);
            m_strReceiveCOM.clear();
            MAIN_FKTPTR = nullptr;
            m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
            COM_SingleShotAll(false, -1);
            break;
        case ZM_STOP_MEASURE:
            m_strReceiveCOM.clear();
            MAIN_FKTPTR = nullptr;
            break;
        case ZM_USERCALIB_DEACTIVATE:
        case ZM_USERCALIB_ACTIVATE:
        case ZM_SET_NEW_USERCALIB:
        case ZM_SET_NEW_FACCALIB:
        case ZM_SET_INACCURACY_USERCALIB:
        case ZM_SET_INACCURACY_FACTORYCALIB:
        case ZM_CNFG_ST_OPERATION_BLOCK:
        case ZM_CNFG_RT_FACTORY_CALIB_NEW:
        case ZM_FACTORYCALIB_ACTIVATE:
        case ZM_FACTORYCALIB_DEACTIVATE:
        case ZM_CNFG_SET_NEW_LOW_PASS_FILTER:
            // After a configuration write and its restart the sensor is read anew.
            if (m_services.pMeasurePane) m_services.pMeasurePane->OnSensorRestarted();
            m_strReceiveCOM.clear();
            MAIN_FKTPTR = nullptr;
            m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
            COM_BeginInit();
            break;
        case ZM_CHECK_IF_AMX_USB_QRT_IS_CONNECTED:
            if (m_services.pStartUpDialog) m_services.pStartUpDialog->ShowNoSensorFound();
            if (m_services.pFrame) m_services.pFrame->EndWaitCursorOnce();
            break;
        case ZM_RESTART_SENSOR_AFTER_INIT:
            COM_StartInit();
            break;
        default:
            break;
    }
}

void CComPort::ShowControlState(int state) {
    ILinkMeasurePane* pane = m_services.pMeasurePane;
    if (!pane) return;
    pane->RunState().nControlSignal = state;
    pane->UpdateControlLed();
}

void CComPort::ZMCOMConfg_AnalyseAck() {
    const int state = m_iZMCOMConfgFlow;
    if (COM_IsConfigWriteState(state)) COM_AdoptConfigWrite();
    auto consume = [this] { ConsumeFrame(LEN_ACK); };
    auto clear = [this] { MAIN_FKTPTR = nullptr; };
    switch (state) {
        case ZM_START_INIT:
            consume();
            CurrentSensor().byNakCode = 0;
            COM_SendSingleShot();
            break;
        case ZM_SET_CTRL_ON:
        case ZM_SET_CTRL_OFF: {
            const bool on = state == ZM_SET_CTRL_ON;
            ShowControlState(on ? 1 : 0);
            consume();
            if (COM_IsControlOn()) {
                // Outside an adjustment: one reading shows the new state, a moment later.
                clear();
                ArmFrameTimer(linktimer::FRAME_CONTROL_SINGLE_SHOT, linktimer::CONTROL_SINGLE_SHOT_MS);
                break;
            }
            const CalibChannelRecord& a = m_sCalib[0];
            const CalibChannelRecord& b = m_sCalib[1];
            if (on) {
                if (!a.bControlDone && !b.bControlDone) COM_ZMCOMConfgReadRawCalibInit(2);
            } else if (!a.bZeroDone && !b.bZeroDone) {
                COM_ZMCOMConfgReadRawCalibInit(0);
            } else {
                // Both readings are in: the link rests while the user enters and loads the adjust
                // value (or ends the run there).
                m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
                clear();
                if (m_services.pCalibrationPane) m_services.pCalibrationPane->StartZeroPointCloseTimer();
            }
            break;
        }
        case ZM_SET_CTRL_ON_SOSM:
        case ZM_SET_CTRL_OFF_SOSM:
            ShowControlState(state == ZM_SET_CTRL_ON_SOSM ? 1 : 0);
            m_iZMCOMConfgFlow = ZM_START_MEASURE_SOSM;
            if (m_services.pFrame) m_services.pFrame->InitAveraging(2);
            COM_StartStream();
            break;
        case ZM_USERCALIB_DEACTIVATE:
        case ZM_USERCALIB_ACTIVATE:
        case ZM_FACTORYCALIB_ACTIVATE:
        case ZM_FACTORYCALIB_DEACTIVATE:
        case ZM_SET_INACCURACY_FACTORYCALIB:
            consume();
            clear();
            COM_RestartSensor();
            break;
        case ZM_SET_NEW_USERCALIB:
        case ZM_SET_NEW_FACCALIB:
            if (m_services.pCalibrationPane) m_services.pCalibrationPane->AdvanceProgress(1);
            consume();
            clear();
            COM_RestartSensor();
            break;
        case ZM_SET_INACCURACY_USERCALIB:
            consume();
            clear();
            ArmFrameTimer(linktimer::FRAME_RESTART_SENSOR, 200);
            break;
        case ZM_CNFG_SW_CONFIG_SET_SCALING_A:
        case ZM_CNFG_SW_CONFIG_SET_SCALING_B:
            consume();
            clear();
            m_strBlockStSoftwareConfig = m_strBlockStSoftwareConfigNew;
            ZMCOMConfg_ReapplySoftwareConfiguration();
            if (m_services.pMeasureSettings)
                m_services.pMeasureSettings->RefreshChannelTexts(
                    state == ZM_CNFG_SW_CONFIG_SET_SCALING_A ? 0 : 1);
            if (m_services.pFrame) m_services.pFrame->EndWaitCursorOnce();
            break;
        case ZM_CNFG_SW_CONFIG_EXPSTN_CONFIGS:
            m_strBlockStSoftwareConfig = m_strBlockStSoftwareConfigNew;
            consume();
            if (m_services.pFrame) m_services.pFrame->EndWaitCursorOnce();
            clear();
            break;
        case ZM_CNFG_SW_CONFIG_DELETE_BLOCK:
            consume();
            clear();
            m_strBlockStSoftwareConfig = m_strBlockStSoftwareConfigNew;
            ZMCOMConfg_ReapplySoftwareConfiguration();
            if (m_services.pMeasureSettings)
                m_services.pMeasureSettings->RefreshAfterSensorChange(LanguageOffset());
            break;
        case ZM_CNFG_SET_NEW_BAUDRATE:
            consume();
            clear();
            ArmFrameTimer(linktimer::FRAME_NEW_BAUDRATE_SET, 100);
            break;
        case ZM_SET_SERIAL_NUMBER_ROTOR_OPERATION:
            consume();
            clear();
            m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
            if (m_services.pMeasurePane) m_services.pMeasurePane->OnSensorConnected(0);
            SerialNumberWriteEnded(true);
            break;
        case ZM_CNFG_SET_NEW_LOW_PASS_FILTER:
            consume();
            clear();
            ArmFrameTimer(linktimer::FRAME_NEW_LOW_PASS_SET, 100);
            break;
        case ZM_SINGLE_SHOT:
            // A late acknowledgement (of a write whose wait has ended) ahead of a reading's
            // answer: it answers nothing asked for now, and left at the head it would hide every
            // reading of a polled run behind it. The reading is still what the link waits for.
            consume();
            SingleShot(nullptr);
            break;
        default:
            // Not waited for: the acknowledgement stays at the head of the text.
            break;
    }
}

void CComPort::ZMCOMConfg_AnalyseNack() {
    if (m_strReceiveCOM.size() <= 5) return;
    CurrentSensor().byNakCode = static_cast<std::uint8_t>(m_strReceiveCOM[5]);
    const bool refusedWrite = COM_IsConfigWriteState(m_iZMCOMConfgFlow);
    auto consume = [this] { ConsumeFrame(LEN_NACK); };
    switch (m_iZMCOMConfgFlow) {
        case ZM_CHECK_IF_AMX_USB_QRT_IS_CONNECTED:
        case ZM_START_INIT: {
            consume();
            if (m_iZMCOMConfgFlow == ZM_CHECK_IF_AMX_USB_QRT_IS_CONNECTED && m_services.pStartUpDialog)
                m_services.pStartUpDialog->StepProgress(0);
            // The sensor has no software configuration: go on with the rotor blocks.
            StatorSoftwareConfigContent& config = CurrentSensor().sStatorSoftwareConfig;
            config.bScalingOn = config.bScalingOnA = config.bScalingOnB = false;
            config.bBlockValid = config.bBlockRead = false;
            if (m_services.pDisplays) m_services.pDisplays->ApplySoftwareScalingUnit(m_nCurrentSensor);
            RequestBlock(BlockNumberOf(BLOCK_RT_HEADER));
            break;
        }
        case ZM_SET_CTRL_ON:
        case ZM_SET_CTRL_OFF:
        case ZM_SET_CTRL_ON_SOSM:
        case ZM_SET_CTRL_OFF_SOSM:
            consume();
            MAIN_FKTPTR = nullptr;
            break;
        case ZM_SET_NEW_FACCALIB:
        case ZM_SET_INACCURACY_FACTORYCALIB:
        case ZM_CONFIGURE_SENSOR:
        case ZM_FACTORYCALIB_ACTIVATE:
        case ZM_FACTORYCALIB_DEACTIVATE:
            break;
        case ZM_CNFG_SET_NEW_BAUDRATE:
            consume();
            if (m_services.pStartUpDialog) m_services.pStartUpDialog->EndProgress();
            if (m_services.pConnectionPane) m_services.pConnectionPane->ClearBaudChangeFlag();
            break;
        case ZM_SET_SERIAL_NUMBER_ROTOR_OPERATION:
        case ZM_CNFG_SET_NEW_LOW_PASS_FILTER:
            consume();
            break;
        default:
            consume();
            MAIN_FKTPTR = nullptr;
            break;
    }
    if (refusedWrite) COM_ConfigWriteRefused();
}

// --- The answer time-out of the configuration read ------------------------------------------------

bool CComPort::COM_WriteChainRequest(const std::string& request) {
    const int state = m_iZMCOMConfgFlow;
    if (state == ZM_START_INIT || state == ZM_CHECK_IF_AMX_USB_QRT_IS_CONNECTED) {
        m_strAwaitedRequest = request;
        m_byAwaitedCommand = m_byLastCommand;
        m_nAnswerRetries = 0;
        m_nAnswerUnreadWaits = 0;
        ArmFrameTimer(linktimer::FRAME_ANSWER_TIMEOUT, linktimer::ANSWER_TIMEOUT_MS);
    }
    return COM_WritePort(request);
}

void CComPort::EndAnswerTimeout(std::uint8_t answeredCommand) {
    if (m_byAwaitedCommand == 0) return;
    if (answeredCommand != m_byAwaitedCommand && answeredCommand != CMD_NACK) return;
    m_byAwaitedCommand = 0;
    KillFrameTimer(linktimer::FRAME_ANSWER_TIMEOUT);
}

void CComPort::COM_OnAnswerTimeout() {
    if (m_byAwaitedCommand == 0) return;
    const int state = m_iZMCOMConfgFlow;
    if (state != ZM_START_INIT && state != ZM_CHECK_IF_AMX_USB_QRT_IS_CONNECTED) {
        m_byAwaitedCommand = 0;  // the sequence has moved on
        return;
    }
    const std::array<CPortManGui*, 1> port{m_pPort.get()};
    if (ExtendForUnreadInput(port, m_nAnswerUnreadWaits)) {
        ArmFrameTimer(linktimer::FRAME_ANSWER_TIMEOUT, linktimer::UNREAD_INPUT_WAIT_MS);
        return;
    }
    if (m_nAnswerRetries == 0) {
        // Ask again for what the link waits for now (after a restart of the sensor that is its long
        // status again).
        std::string request;
        switch (m_byLastCommand) {
            case CMD_STATUS_LONG:
                ReadStatusLong(&request);
                break;
            case CMD_READ_CONFIG:
                ReadConfig(&request, m_byBlockNumber);
                break;
            case CMD_SINGLE_SHOT:
                SingleShot(&request);
                break;
            default:
                request = m_strAwaitedRequest;
                break;
        }
        m_strAwaitedRequest = request;
        m_byAwaitedCommand = request.size() > 1 ? static_cast<std::uint8_t>(request[1]) : 0;
        m_nAnswerRetries = 1;
        ArmFrameTimer(linktimer::FRAME_ANSWER_TIMEOUT, linktimer::ANSWER_TIMEOUT_MS);
        COM_WritePort(request);
        return;
    }
    m_byAwaitedCommand = 0;
    AnswerTimedOut();
}

void CComPort::AnswerTimedOut() {
    MAIN_FKTPTR = nullptr;
    if (m_iZMCOMConfgFlow == ZM_CHECK_IF_AMX_USB_QRT_IS_CONNECTED) {
        // A candidate of the port search that stops answering counts as not available; the search
        // goes on with the next port.
        if (m_nSearchIndex >= 0 && m_nSearchIndex < PORT_ENTRIES)
            m_aPortEntry[m_nSearchIndex].nState = PORT_STATE_NO_ANSWER;
        m_strReceiveCOM.clear();
        ArmFrameTimer(linktimer::FRAME_SEARCH_NEXT_PORT, 200);
        return;
    }
    DetachAndClose(TEXT_SENSOR_NO_ANSWER);
}
