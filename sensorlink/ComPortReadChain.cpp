// The configuration read: long status, the eight configuration blocks and one single reading, each
// answer stored in the current sensor's record before the next request goes out.
#include <algorithm>
#include <array>
#include <string>

#include "platform/DialogService.h"
#include "sensorlink/ComPort.h"
#include "sensorlink/LinkTimers.h"
#include "sensorlink/PortNames.h"

namespace {

// Only these two states chain one block request to the next. In other states a block answer is
// stored and the chain stops.
bool ReadsBlocks(int state) {
    return state == ZM_START_INIT || state == ZM_CHECK_IF_AMX_USB_QRT_IS_CONNECTED;
}

}  // namespace

// COM_WriteChainRequest arms the answer time-out only in the two chaining states.
void CComPort::RequestBlock(std::uint8_t blockNumber) {
    std::string request;
    ReadConfig(&request, blockNumber);
    COM_WriteChainRequest(request);
}

// During the port search's connection check, the candidate is recorded and COM_SearchCheckDevice
// goes on. This branch does not wait for or consume a frame.
void CComPort::ZMCOMConfg_AnalyseStatusLong() {
    if (m_iZMCOMConfgFlow == ZM_CHECK_IF_AMX_USB_QRT_IS_CONNECTED) {
        // The port search's connection check of its candidate: the answer stored for the sensor's
        // address was decoded when it came; the candidate keeps its baud rate and address.
        if (m_nSearchIndex >= 0 && m_nSearchIndex < PORT_ENTRIES) {
            PORTENTRY& entry = m_aPortEntry[m_nSearchIndex];
            entry.nBaudrate = m_nBaudrate;
            const std::string number = ComNumberFromName(entry.strName);
            // Only a number text of one to three digits is converted. For example, "12" stores the
            // baud rate at m_anComBaudrate[12], while an empty text or "1234" stores nothing.
            const int n = number.empty() || number.size() > 3 ? -1 : std::stoi(number);
            if (n >= 0 && n < 255) m_anComBaudrate[n] = m_nBaudrate;
            entry.byAddress = CurrentSensor().byAddress;
            SetAddress(entry.byAddress, 0xFF);
        }
        KillFrameTimer(linktimer::FRAME_SEARCH_NO_ANSWER);
        COM_SearchCheckDevice(m_nCurrentSensor);
        return;
    }
    // A partial status frame stays in the text until a later reception completes it.
    if (m_strReceiveCOM.size() < static_cast<std::size_t>(LEN_STATUS_LONG)) return;
    const std::string answer = m_strReceiveCOM.substr(0, LEN_STATUS_LONG);
    ConsumeFrame(LEN_STATUS_LONG);
    // Only an answer that is the long status, whole and checked, describes a sensor; what fails
    // is dropped, and the search's no-answer timer goes on.
    SENSORRECORD decoded = CurrentSensor();
    // Decoding works on a copy, so a failed decode leaves the current record untouched.
    if (!DecodeStatusLong(answer, decoded)) return;
    MAIN_FKTPTR = nullptr;
    KillPaneTimer(linktimer::PANE_INIT_TIMEOUT);
    CurrentSensor() = decoded;
    switch (m_iZMCOMConfgFlow) {
        // This request starts the block chain with the stator header. AnalyseBlock then requests
        // each following block.
        case ZM_START_INIT:
            m_bConfigBusy = true;
            RequestBlock(BlockNumberOf(BLOCK_ST_HEADER));
            break;
        case ZM_GET_STATUS_LONG:
            m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
            break;
        // The status answer is counted for the probed port. The search check then runs from a 10
        // ms timer instead of the no-answer timer.
        case ZM_CHECK_IF_AMX_USB_QRT_CHECK_ADDRESSES:
            COM_StoreStatusAnswer(answer);
            if (m_nSearchIndex >= 0 && m_nSearchIndex < PORT_ENTRIES) ++m_nPortAnswerCount[m_nSearchIndex];
            KillFrameTimer(linktimer::FRAME_SEARCH_NO_ANSWER);
            ArmFrameTimer(linktimer::FRAME_SEARCH_CHECK, 10);
            break;
        default:
            break;
    }
}

void CComPort::ZMCOMConfg_AnalyseReadConfigStHeader() {
    AnalyseBlock(BLOCK_ST_HEADER);
}
void CComPort::ZMCOMConfg_AnalyseReadConfigStHardware() {
    AnalyseBlock(BLOCK_ST_HARDWARE);
}
void CComPort::ZMCOMConfg_AnalyseReadConfigStOperation() {
    AnalyseBlock(BLOCK_ST_OPERATION);
}
void CComPort::ZMCOMConfg_AnalyseReadConfigStSoftwareConfiguration() {
    AnalyseBlock(BLOCK_ST_SOFTWARECONFIG);
}
void CComPort::ZMCOMConfg_AnalyseReadConfigRtHeader() {
    AnalyseBlock(BLOCK_RT_HEADER);
}
void CComPort::ZMCOMConfg_AnalyseReadConfigRtFactCalib() {
    AnalyseBlock(BLOCK_RT_FACTORYCALIB);
}
void CComPort::ZMCOMConfg_AnalyseReadConfigRtUserCalib() {
    AnalyseBlock(BLOCK_RT_USERCALIB);
}
void CComPort::ZMCOMConfg_AnalyseReadConfigRtOperation() {
    AnalyseBlock(BLOCK_RT_OPERATION);
}

// Blocks outside the first seven entries map to the rotor operation text. DecodeBlockInto also
// falls to the rotor operation part in that case, so the stored text and the decoded part agree.
// BlockRaw and BlockAnswer both read through this mapping.
std::string CComPort::*CComPort::BlockMember(int entry) {
    switch (entry) {
        case BLOCK_ST_HEADER:
            return &CComPort::m_strBlockStHeader;
        case BLOCK_ST_HARDWARE:
            return &CComPort::m_strBlockStHardware;
        case BLOCK_ST_OPERATION:
            return &CComPort::m_strBlockStOperation;
        case BLOCK_ST_SOFTWARECONFIG:
            return &CComPort::m_strBlockStSoftwareConfig;
        case BLOCK_RT_HEADER:
            return &CComPort::m_strBlockRtHeader;
        case BLOCK_RT_FACTORYCALIB:
            return &CComPort::m_strBlockRtFactCalib;
        case BLOCK_RT_USERCALIB:
            return &CComPort::m_strBlockRtUserCalib;
        default:
            return &CComPort::m_strBlockRtOperation;
    }
}

std::string& CComPort::BlockRaw(int entry) {
    return this->*BlockMember(entry);
}

const std::string& CComPort::BlockAnswer(int entry) const {
    return this->*BlockMember(entry);
}

// Decodes a block frame into the record's part; the decoder's result (0, the validation bits, or
// "not this block") becomes the part's read-result word. A failing block is decoded all the same:
// its read-result word tells the users.
int CComPort::DecodeBlockInto(int entry, std::string_view frame, SENSORRECORD& record) {
    int result = 0;
    switch (entry) {
        case BLOCK_ST_HEADER:
            result = TalSend_ReadBlockGetContentStatorHeader(frame, record.sStatorHeader);
            record.sStatorHeader.nReadResult = result;
            break;
        case BLOCK_ST_HARDWARE:
            result = TalSend_ReadBlockGetContentStatorHardware(frame, record.sStatorHardware);
            record.sStatorHardware.nReadResult = result;
            break;
        case BLOCK_ST_OPERATION:
            result = TalSend_ReadBlockGetContentStatorOperation(frame, record.sStatorOperation);
            record.sStatorOperation.nReadResult = result;
            break;
        case BLOCK_ST_SOFTWARECONFIG:
            result =
                TalSend_ReadBlockGetContentStatorSoftwareConfiguration(frame, record.sStatorSoftwareConfig);
            record.sStatorSoftwareConfig.nReadResult = result;
            break;
        case BLOCK_RT_HEADER:
            result = TalSend_ReadBlockGetContentRotorHeader(frame, record.sRotorHeader);
            record.sRotorHeader.nReadResult = result;
            break;
        case BLOCK_RT_FACTORYCALIB:
            result = TalSend_ReadBlockGetContentRotorCalibFactory(frame, record.sRotorFactoryCalib);
            record.sRotorFactoryCalib.nReadResult = result;
            break;
        case BLOCK_RT_USERCALIB:
            result = TalSend_ReadBlockGetContentRotorCalibUser(frame, record.sRotorUserCalib);
            record.sRotorUserCalib.nReadResult = result;
            break;
        default:
            result = TalSend_ReadBlockGetContentRotorOperation(frame, record.sRotorOperation);
            record.sRotorOperation.nReadResult = result;
            break;
    }
    return result;
}

// Until a whole block frame is present, nothing is decoded or consumed. The raw frame is kept per
// block before the block's own step runs, and the frame leaves the text only after that step. The
// handler is cleared so the next frame is dispatched anew.
void CComPort::AnalyseBlock(int entry) {
    if (m_strReceiveCOM.size() < static_cast<std::size_t>(LEN_BLOCK_FRAME)) return;
    const std::string frame = m_strReceiveCOM.substr(0, LEN_BLOCK_FRAME);
    SENSORRECORD& record = CurrentSensor();
    const int result = DecodeBlockInto(entry, frame, record);
    BlockRaw(entry) = frame;
    BlockOwnStep(entry, result, record);
    ConsumeFrame(LEN_BLOCK_FRAME);
    MAIN_FKTPTR = nullptr;
    // In the port search, the rotor operation block is the last one read from a candidate.
    if (m_iZMCOMConfgFlow == ZM_CHECK_IF_AMX_USB_QRT_IS_CONNECTED && entry == BLOCK_RT_OPERATION) {
        COM_SearchNextPort();  // the candidate is read: on to the next
        return;
    }
    // The rotor operation block ends the chain in the init state as well. In that state
    // BlockOwnStep has already sent the single reading that follows.
    if (!ReadsBlocks(m_iZMCOMConfgFlow) || entry == BLOCK_RT_OPERATION) return;
    if (m_iZMCOMConfgFlow == ZM_CHECK_IF_AMX_USB_QRT_IS_CONNECTED && m_services.pStartUpDialog)
        m_services.pStartUpDialog->StepProgress(0);
    // The next request is the following row of ConfigBlockTable. Because rotor operation returned
    // above, entry + 1 stays within the table.
    RequestBlock(ConfigBlockTable[static_cast<std::size_t>(entry + 1)].byNumber);
}

void CComPort::BlockOwnStep(int entry, int result, SENSORRECORD& record) {
    const int state = m_iZMCOMConfgFlow;
    switch (entry) {
        case BLOCK_ST_HARDWARE: {
            StatorHardwareContent& hardware = record.sStatorHardware;
            const std::uint8_t option = hardware.byHardwareOption;
            // Option 0 or 0xFF gives class 0, option 1 gives class 1, and any other option, for
            // example 5, gives class 2.
            hardware.nHardwareOptionClass = option == 0 || option == 0xFF ? 0 : option == 1 ? 1 : 2;
            int pulses = 0;
            // Only the pulse count is wanted here, so no text pointer is passed.
            PulsesPerRevolutionText(hardware.byPulseCode, nullptr, &pulses);
            hardware.nPulsesPerRevolution = static_cast<std::uint32_t>(pulses);
            break;
        }
        case BLOCK_ST_OPERATION: {
            std::uint8_t& address = record.sStatorOperation.byAddress;
            // Addresses 0 and 250 to 255 are replaced by 1. For example, 250 becomes 1, while 249
            // is kept.
            if (address == 0 || address > 249) address = 1;
            break;
        }
        case BLOCK_ST_SOFTWARECONFIG: {
            StatorSoftwareConfigContent& config = record.sStatorSoftwareConfig;
            // A marker other than 1 switches scaling off. A marker of 1 switches it on only for a
            // block that decoded with result 0. A marker of 1 on a failed block leaves bScalingOn
            // as it was.
            config.bBlockValid = result == 0;
            if (config.byConfigMarker != 1)
                config.bScalingOn = false;
            else if (config.bBlockValid)
                config.bScalingOn = true;
            config.bBlockRead = true;
            // The scaling unit reaches the displays here only during the initialisation.
            if (state == ZM_START_INIT && m_services.pDisplays)
                m_services.pDisplays->ApplySoftwareScalingUnit(m_nCurrentSensor);
            break;
        }
        case BLOCK_RT_OPERATION:
            // This is the last block of the initialisation. Its single reading is answered through
            // ZMCOMConfg_AnalyseReadRawInit, because the dispatch picks that handler in
            // ZM_START_INIT.
            if (state == ZM_START_INIT) {
                // The whole description is known: channel tables, scale factors, one reading.
                if (m_services.pDisplays)
                    m_services.pDisplays->UpdateChannelTables(m_nCurrentSensor, 1, &record);
                COM_CalcScaleFactors(m_nCurrentSensor);
                COM_SendSingleShot();
            } else if (state == ZM_CHECK_IF_AMX_USB_QRT_IS_CONNECTED) {
                // The port entry receives a copy of sensor record 0.
                if (m_nSearchIndex >= 0 && m_nSearchIndex < PORT_ENTRIES)
                    COM_CopySensorRecord(m_aPortEntry[m_nSearchIndex].sSensor, m_aSensor[0]);
                if (m_services.pStartUpDialog) m_services.pStartUpDialog->StepProgress(0);
            }
            break;
        default:
            break;
    }
}

// Byte offsets are fixed within the single-shot frame: two unsigned words at 5-6 and 7-8, two
// signed readings at 9-10 and 11-12, and the control byte at 13.
void CComPort::ZMCOMConfg_AnalyseReadRaw() {
    if (m_strReceiveCOM.size() >= static_cast<std::size_t>(LEN_SINGLE_SHOT)) {
        auto at = [this](std::size_t i) { return static_cast<std::uint8_t>(m_strReceiveCOM[i]); };
        m_anRawWord[0] = static_cast<int>(BytesToUInt16(at(5), at(6)));
        m_anRawWord[1] = static_cast<int>(BytesToUInt16(at(7), at(8)));
        m_sValues.anRaw[0] = BytesToInt16(at(9), at(10));
        const int readingB = BytesToInt16(at(11), at(12));
        // On a sensor with a digital input, reading B is that input.
        m_sValues.anRaw[1] = IsDigitalInputSensor(m_nCurrentSensor) ? (readingB >= 0 ? 1 : 0) : readingB;
        m_bControlReported = at(13) != 0;
        ConsumeFrame(LEN_SINGLE_SHOT);
        // The state is ZM_START_MEASURE_SOSM only while the sink handles the sample, and
        // afterwards it is ZM_STOP_MEASURE. Without a frame, the state stays ZM_SINGLE_SHOT.
        if (m_iZMCOMConfgFlow == ZM_SINGLE_SHOT) {
            if (m_services.pFrame) {
                m_iZMCOMConfgFlow = ZM_START_MEASURE_SOSM;
                if (m_pSampleSink) m_pSampleSink->OnSingleSample(RawSample{m_sValues.anRaw});
                m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
            }
            MAIN_FKTPTR = nullptr;
            ILinkSoftwareConfigDialog* dialog =
                m_services.pMeasureSettings ? m_services.pMeasureSettings->SoftwareConfigDialog() : nullptr;
            if (m_bShowReadingInSwConfig && dialog)
                dialog->ShowReadValue(m_sValues.anRaw[0], m_sValues.anRaw[1]);
        } else if (m_iZMCOMConfgFlow == ZM_READ_RAW_CALIB_INIT) {
            ++m_nCalibSamples;
            if (m_services.pCalibrationPane) m_services.pCalibrationPane->AdvanceProgress(0);
        }
    }
    // The request to show the reading in the software configuration dialog holds for one call
    // only, even one that found no whole frame.
    m_bShowReadingInSwConfig = false;
}

// Returning before the frame is complete keeps ZMCOMConfg_AnalyseReadRaw from clearing
// m_bShowReadingInSwConfig on a partial answer.
void CComPort::ZMCOMConfg_AnalyseReadRawInit() {
    if (m_strReceiveCOM.size() < static_cast<std::size_t>(LEN_SINGLE_SHOT)) return;
    ZMCOMConfg_AnalyseReadRaw();
    m_bRawAnswered = true;
    if (m_services.pMeasurePane) m_services.pMeasurePane->SetControlSignalState(m_bControlReported);
    switch (m_iZMCOMConfgFlow) {
        case ZM_START_INIT:
            if (m_services.pFrame) {
                m_iZMCOMConfgFlow = ZM_START_MEASURE_SOSM;
                // m_nCountActivePorts can still be 0 here, because
                // ZMCOMConfg_InitializeSensorConfigurationDone sets it to 1 only afterwards.
                if (m_nCountActivePorts > 0 && m_pSampleSink) m_pSampleSink->OnSetupReading();
                m_iZMCOMConfgFlow = ZM_START_INIT;
            }
            // This must run before ZMCOMConfg_ScheduleConnectionEnd, which reads the m_bConfigDone
            // it sets.
            ZMCOMConfg_InitializeSensorConfigurationDone();
            ZMCOMConfg_ScheduleConnectionEnd();
            break;
        case ZM_LIST_CTRL_CHANGE_READ_RAW:
            if (m_services.pFrame) {
                m_iZMCOMConfgFlow = ZM_START_MEASURE_SOSM;
                if (m_pSampleSink) m_pSampleSink->OnSetupReading();
                m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
            }
            break;
        case ZM_READ_RAW_CALIB_INIT:
            AddCalibAnswer();
            break;
        default:
            break;
    }
}

// The work past the first steps happens only for the initialisation state. Both progress endings
// run in every state.
void CComPort::ZMCOMConfg_InitializeSensorConfigurationDone() {
    m_nCountActivePorts = 1;
    COM_VerifyConfigWrite();
    if (m_services.pFrame) m_services.pFrame->SetSensorInitialised(true);
    if (m_iZMCOMConfgFlow == ZM_START_INIT) {
        m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
        MAIN_FKTPTR = nullptr;
        m_strReceiveCOM.clear();
        if (m_services.pInfoPane) m_services.pInfoPane->SetRefreshOnShow();
        if (m_services.pMeasurePane) {
            m_services.pMeasurePane->SetRefreshOnShow();
            m_services.pMeasurePane->OnSensorConnected(0);
        }
        if (m_services.pConnectionPane) m_services.pConnectionPane->EndSearchProgress();
        if (m_services.pInfoPane) m_services.pInfoPane->Window().SetTimer(linktimer::INFO_UPDATE_ALL, 10);
        // Status answers from both addresses on this port's bus lead to a message naming the port.
        if (COM_HasBothStatusAnswers(m_nActiveEntry)) {
            // The port as the connection page lists it.
            const std::string name =
                COM_MakePortDisplayName(m_aPortEntry[static_cast<std::size_t>(m_nActiveEntry)].strName);
            AfxMessageBox(LoadText(TEXT_ONE_SENSOR_PER_BUS) + " \"" + name + "\" " +
                              LoadText(TEXT_DISCONNECT_ODD_SENSORS),
                          MB_OK);
        }
        m_bConfigDone = true;
    }
    if (m_services.pStartUpDialog) m_services.pStartUpDialog->EndProgress();
    if (m_services.pConnectionPane) m_services.pConnectionPane->ClearBaudChangeFlag();
}

// With fewer than two sensors found, fewer than two interface ports, multiport detection off or
// separate sensors chosen, the connection ends on a 20 ms timer with one active port.
void CComPort::ZMCOMConfg_ScheduleConnectionEnd() {
    if (m_services.pFrame) m_services.pFrame->BeginWaitCursorOnce();
    const int interfacePorts =
        m_services.pConnectionPane ? m_services.pConnectionPane->CountSensorInterfacePorts() : 0;
    // With the sensors to be used one by one, the one read is connected alone: no grouping follows.
    if (m_nSensorsFound < 2 || interfacePorts < 2 || m_nMultiportDetectionOff != 0 ||
        m_iSeparateSensors != 0) {
        ArmFrameTimer(linktimer::FRAME_CONNECTION_END, 20);
        m_nCountActivePorts = 1;
        m_nSensorsInUse = 1;
        return;
    }
    // Otherwise the port search ends on a 100 ms timer, but only after a finished configuration or
    // when the last used port is the current one. In any other case no timer is armed here.
    if (m_bConfigDone || m_strLastUsedComPort == m_strPortStatus) {
        m_bConfigDone = false;
        ArmFrameTimer(linktimer::FRAME_END_PORT_SEARCH, 100);
    }
}

void CComPort::ZMCOMConfg_ReapplySoftwareConfiguration() {
    ReadConfig(nullptr, 0x03);
    // The stored block is unstuffed into the receive text and decoded through the same handler as
    // a received answer, which updates the current sensor's software configuration.
    m_strReceiveCOM = ZMCOMConfg_RemoveDoubledStx(m_strBlockStSoftwareConfig);
    ZMCOMConfg_AnalyseReadConfigStSoftwareConfiguration();
    ILinkDisplays* displays = m_services.pDisplays;
    const SENSORRECORD& record = CurrentSensor();
    const StatorSoftwareConfigContent& config = record.sStatorSoftwareConfig;
    if (displays) {
        const bool single = m_nCountActivePorts < 2;
        ChannelDisplayRecord& a =
            displays->ChannelDisplay(single ? 0 : std::clamp(m_nCurrentSensor, 0, SENSORS - 1));
        // The scaled unit occupies the entry at nStandardUnitCount, clamped to the unit table.
        const int entry = std::clamp(a.nStandardUnitCount, 0, ChannelDisplayRecord::UNITS - 1);
        a.adUnitFactor[entry] = config.dScaleFactorA;
        a.astrUnitText[entry] = config.strUnitA;
        // Channel B takes sensor 0's second scaling, and only in single mode without a digital
        // input.
        if (single && !IsDigitalInputSensor(0)) {
            const StatorSoftwareConfigContent& first = m_aSensor[0].sStatorSoftwareConfig;
            ChannelDisplayRecord& b = displays->ChannelDisplay(1);
            const int entryB = std::clamp(b.nStandardUnitCount, 0, ChannelDisplayRecord::UNITS - 1);
            b.adUnitFactor[entryB] = first.dScaleFactorB;
            b.astrUnitText[entryB] = first.strUnitB;
        }
    }
    // The text held the stored block rather than received bytes, so it is emptied before the next
    // reception.
    m_strReceiveCOM.clear();
}
