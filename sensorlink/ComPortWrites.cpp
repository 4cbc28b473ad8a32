// Configuration writes: the user calibration, its measurement uncertainty, the software
// configuration, the rotor serial numbers, the baud rate and the low-pass filter, with the restarts
// that follow them.
//
// A write changes a sensor a test bench depends on. So every write is built from a copy of the
// block, every field is checked before the frame is built (the encoders refuse a value a field
// cannot hold, and that refusal reaches the user), and the link's copy of the block and the sensor
// record take the new content only once the sensor has acknowledged it. After the restart the block
// is read again and must hold what was written.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/DialogService.h"
#include "ports/PortManGui.h"
#include "sensorlink/ComPort.h"
#include "sensorlink/LinkTimers.h"

namespace {

constexpr std::uint8_t kBlockStOperation = CTalvik_Send::BlockNumberOf(CTalvik_Send::BLOCK_ST_OPERATION);
constexpr std::uint8_t kBlockStSoftwareConfig =
    CTalvik_Send::BlockNumberOf(CTalvik_Send::BLOCK_ST_SOFTWARECONFIG);
constexpr std::uint8_t kBlockRtUserCalib = CTalvik_Send::BlockNumberOf(CTalvik_Send::BLOCK_RT_USERCALIB);
constexpr std::uint8_t kBlockRtOperation = CTalvik_Send::BlockNumberOf(CTalvik_Send::BLOCK_RT_OPERATION);
// Frame bytes of the block ID and the 27 content bytes.
constexpr std::size_t kContentStart = 6;
constexpr std::size_t kContentLength = 28;
constexpr std::uint8_t kDataLength = 33;
// How soon serial numbers that wait for the link to be free are tried again.
constexpr UINT kSerialWriteRetryMs = 250;

std::int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The frame with its doubled 0x02 bytes made single again: what the sensor stores.
std::string Unstuffed(std::string_view stuffed) {
    return UnstuffHead(stuffed, std::string_view::npos, 1, false).strBytes;
}

// The stator operation fields of a record, as the block encoder takes them.
StatorOperationWrite OperationWriteOf(const StatorOperationContent& op, std::int64_t date) {
    StatorOperationWrite w;
    w.tDate = date;
    w.byOperation6 = op.byOperation6;
    w.byAddress = op.byAddress;
    w.nOperation9Bit0 = op.bOperation9Bit0 ? 1 : 0;
    w.byBaudCode = op.byBaudCode;
    w.byOperation11 = op.byOperation11;
    w.byOperation12 = op.byOperation12;
    w.nLowPassA = op.nLowPassA;
    w.nLowPassB = op.nLowPassB;
    return w;
}

void FillOperationDefaults(StatorOperationContent& op) {
    op.byOperation6 = 0;
    op.byAddress = 1;
    op.bOperation9Bit0 = false;
    op.byOperation11 = 1;
    op.byOperation12 = 2;
}

}  // namespace

std::uint8_t CComPort::COM_BaudrateToCode(int baudrate) {
    switch (baudrate) {
        case 115200:
            return 9;
        case 230400:
            return 16;
        default:
            return 0;
    }
}

int CComPort::COM_BaudCodeToBaudrate(std::uint8_t code) {
    switch (code) {
        case 9:
            return 115200;
        case 16:
            return 230400;
        default:
            return 0;
    }
}

bool CComPort::COM_IsConfigWriteState(int state) {
    switch (state) {
        case ZM_USERCALIB_DEACTIVATE:
        case ZM_USERCALIB_ACTIVATE:
        case ZM_SET_NEW_USERCALIB:
        case ZM_SET_INACCURACY_USERCALIB:
        case ZM_CNFG_SW_CONFIG_SET_SCALING_A:
        case ZM_CNFG_SW_CONFIG_SET_SCALING_B:
        case ZM_CNFG_SW_CONFIG_EXPSTN_CONFIGS:
        case ZM_CNFG_SET_NEW_BAUDRATE:
        case ZM_SET_SERIAL_NUMBER_ROTOR_OPERATION:
        case ZM_CNFG_SET_NEW_LOW_PASS_FILTER:
        case ZMX_4xS_SERIAL_NUMBER:
            return true;
        default:
            return false;
    }
}

std::uint8_t CComPort::COM_BaudTextToCode(std::string_view text) {
    // The port list writes the decimal sign as a comma ("230,4k").
    std::string number(text);
    std::replace(number.begin(), number.end(), ',', '.');
    char* end = nullptr;
    double rate = std::strtod(number.c_str(), &end);
    if (end == number.c_str()) return 0;
    if (*end == 'k' || *end == 'K') rate *= 1000.0;
    return COM_BaudrateToCode(static_cast<int>(std::lround(rate)));
}

void CComPort::COM_BeginConfigWrite(int state) {
    COM_SetZMCOMConfgFlow(state);
    if (m_services.pCalibrationPane) m_services.pCalibrationPane->EnableButtons(false);
    m_bConfigBusy = true;
}

bool CComPort::RefuseConfigWrite(int textNumber) {
    AfxMessageBox(LoadText(textNumber), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// Builds the frame from the prepared copy, keeps it as the pending write and sends it.
bool CComPort::SendConfigWrite(PendingConfigWrite write, bool spoil, CPortManGui* port) {
    // A copy that was never read is blank: it still goes out as a well-formed frame.
    write.frame[0] = static_cast<char>(STX);
    write.frame[4] = static_cast<char>(kDataLength);
    const std::string stuffed = BuildWriteFrame(write.frame, spoil);
    write.frame = Unstuffed(stuffed);
    m_pendingWrite = std::move(write);
    m_strReceiveCOM.clear();
    if (port && port->WriteString(stuffed)) {
        // The sensor of a multi-sensor interface answers on its own port's receive path, in the
        // same time as a single sensor.
        ArmFrameTimer(linktimer::FRAME_WRITE_ACK_TIMEOUT, linktimer::WRITE_ACK_TIMEOUT_MS);
        return true;
    }
    m_pendingWrite.reset();  // never sent: no acknowledgement may adopt it
    return false;
}

void CComPort::COM_AdoptConfigWrite() {
    if (!m_pendingWrite) return;
    KillFrameTimer(linktimer::FRAME_WRITE_ACK_TIMEOUT);
    PendingConfigWrite write = std::move(*m_pendingWrite);
    m_pendingWrite.reset();
    if (write.copy) *write.copy = write.frame;
    if (write.adoptRecord) write.adoptRecord();
    if (write.verifyAfterRestart) {
        m_byVerifyBlock = write.blockNumber;
        m_strVerifyContent = write.frame.substr(kContentStart, kContentLength);
    }
}

void CComPort::COM_ConfigWriteRefused() {
    DropConfigWrite(TEXT_WRITE_REFUSED);
}

void CComPort::COM_OnConfigWriteTimeout() {
    if (m_iZMCOMConfgFlow == ZMX_NEW_BAUDRATE_ALL) return BaudrateAllNotConfirmed();
    DropConfigWrite(TEXT_WRITE_NOT_CONFIRMED);
}

// Not every sensor of the interface acknowledged its new rate in time: none is restarted, the wait
// for the acknowledgements ends and the link goes idle.
void CComPort::BaudrateAllNotConfirmed() {
    KillConnectionTimer(linktimer::CONNECTION_BAUD_ALL_WAIT);
    m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
    MAIN_FKTPTR = nullptr;
    if (m_services.pStartUpDialog) m_services.pStartUpDialog->EndProgress();
    if (m_services.pConnectionPane) m_services.pConnectionPane->ClearBaudChangeFlag();
    if (m_services.pFrame) m_services.pFrame->EndWaitCursorOnce();
    AfxMessageBox(LoadText(TEXT_WRITE_NOT_CONFIRMED), MB_OK | MB_ICONEXCLAMATION);
}

// The sequence ends here with nothing changed; the link goes idle so that the user can go on.
void CComPort::DropConfigWrite(int textNumber) {
    if (!m_pendingWrite) return;
    const int state = m_iZMCOMConfgFlow;
    KillFrameTimer(linktimer::FRAME_WRITE_ACK_TIMEOUT);
    m_pendingWrite.reset();
    m_bConfigBusy = false;
    m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
    MAIN_FKTPTR = nullptr;
    if (m_services.pCalibrationPane) m_services.pCalibrationPane->EnableButtons(true);
    if (m_services.pFrame) m_services.pFrame->EndWaitCursorOnce();
    AfxMessageBox(LoadText(textNumber), MB_OK | MB_ICONEXCLAMATION);
    if (m_services.pMeasureSettings) m_services.pMeasureSettings->OnConfigWriteRefused(state);
    if (state == ZM_SET_SERIAL_NUMBER_ROTOR_OPERATION || state == ZMX_4xS_SERIAL_NUMBER)
        SerialNumberWriteEnded(false);
    if (state == ZM_CNFG_SET_NEW_BAUDRATE) BaudrateNotChanged();
}

// The sensor keeps its rate: the connection pane may take requests again, and the row shows the
// rate the sensor still runs at instead of the one chosen.
void CComPort::BaudrateNotChanged() {
    ILinkConnectionPane* pane = m_services.pConnectionPane;
    if (!pane) return;
    pane->ClearBaudChangeFlag();
    const int row = m_nActiveEntry;
    if (row < 0 || row >= PORT_ENTRIES || row >= pane->PortList().GetItemCount()) return;
    const PORTENTRY& entry = m_aPortEntry[static_cast<std::size_t>(row)];
    pane->UpdateRow(COM_MakePortDisplayName(entry.strName), row, entry.nState,
                    entry.sSensor.sStatorHeader.nSerialNumber);
}

void CComPort::COM_VerifyConfigWrite() {
    if (m_byVerifyBlock == 0 && m_strVerifyContent.empty()) return;
    const int entry = BlockEntryOf(m_byVerifyBlock);
    const std::string expected = std::move(m_strVerifyContent);
    m_strVerifyContent.clear();
    m_byVerifyBlock = 0;
    if (entry < 0) return;
    const std::string& read = BlockRaw(entry);
    if (read.size() >= kContentStart + kContentLength &&
        read.substr(kContentStart, kContentLength) == expected)
        return;
    AfxMessageBox(LoadText(TEXT_WRITE_NOT_HELD), MB_OK | MB_ICONEXCLAMATION);
}

// --- User calibration ---------------------------------------------------------------------------

bool CComPort::COM_ZMCOMConfgUserCalibDeactivate(int nSensor) {
    if (m_aSensor[std::clamp(nSensor, 0, SENSORS - 1)].byCalibState != 3) return false;
    PendingConfigWrite write{kBlockRtUserCalib, m_strBlockRtUserCalib, &m_strBlockRtUserCalib, {}, true};
    COM_BeginConfigWrite(ZM_USERCALIB_DEACTIVATE);
    PrepareWriteFrame(&write.frame, kBlockRtUserCalib);
    // The content stays as it is; only the spoiled block sums make the sensor fall back to its
    // factory calibration, so that activating restores the same content.
    return SendConfigWrite(std::move(write), true, m_pPort.get());
}

bool CComPort::COM_ZMCOMConfgUserCalibActivate(int nSensor) {
    const std::int64_t now = NowSeconds();
    if (m_aSensor[std::clamp(nSensor, 0, SENSORS - 1)].byCalibState != 2) return false;
    PendingConfigWrite write{kBlockRtUserCalib, m_strBlockRtUserCalib, &m_strBlockRtUserCalib, {}, true};
    PrepareWriteFrame(&write.frame, kBlockRtUserCalib);
    RotorCalibWrite fields;
    fields.tDate = now;
    if (!TalSend_WriteBlockSetContentRotorCalibUser(write.frame, fields))
        return RefuseConfigWrite(TEXT_WRITE_VALUE_OUT_OF_RANGE);
    COM_BeginConfigWrite(ZM_USERCALIB_ACTIVATE);
    return SendConfigWrite(std::move(write), false, m_pPort.get());
}

bool CComPort::COM_ZMCOMConfgSetNewUserCalib() {
    const std::int64_t now = NowSeconds();
    ILinkCalibrationPane* pane = m_services.pCalibrationPane;
    // There is no write for the factory calibration.
    if (!pane || !pane->IsAdjustUserCalib()) return false;
    const CalibChannelRecord& a = m_sCalib[0];
    const CalibChannelRecord& b = m_sCalib[1];
    RotorCalibWrite fields;
    fields.tDate = now;
    // Negative gains or factors cannot be held by their unsigned fields: they are refused, never
    // wrapped.
    auto unsignedField = [](int value) {
        return value < 0 ? std::uint32_t{0x10000} : static_cast<std::uint32_t>(value);
    };
    fields.nGainA = unsignedField(a.nAdjustGain);
    fields.nGainB = unsignedField(b.nAdjustGain);
    fields.nOffsetA = a.nAdjustOffset;
    fields.nOffsetB = b.nAdjustOffset;
    fields.nControlA = unsignedField(a.nAdjustControl);
    fields.nControlB = unsignedField(b.nAdjustControl);
    fields.nNominalCountA = pane->GetNominalCount(0);
    fields.nNominalCountB = pane->GetNominalCount(1);
    fields.nUncertaintyA = 0;
    fields.nUncertaintyB = 0;
    PendingConfigWrite write{kBlockRtUserCalib, m_strBlockRtUserCalib, &m_strBlockRtUserCalib, {}, true};
    PrepareWriteFrame(&write.frame, kBlockRtUserCalib);
    if (!TalSend_WriteBlockSetContentRotorCalibUser(write.frame, fields))
        return RefuseConfigWrite(TEXT_WRITE_VALUE_OUT_OF_RANGE);
    COM_BeginConfigWrite(ZM_SET_NEW_USERCALIB);
    return SendConfigWrite(std::move(write), false, m_pPort.get());
}

bool CComPort::COM_ZMCOMConfgSetInaccuracyUserCalib(int nSensor, double dUncertainty) {
    const std::int64_t now = NowSeconds();
    nSensor = std::clamp(nSensor, 0, SENSORS - 1);
    ILinkCalibrationPane* pane = m_services.pCalibrationPane;
    if (!pane) return false;
    const int action = pane->GetInaccuracyAction();
    const bool deletion = action == 2 || action == 3;
    const bool valid = dUncertainty > 0.0 && dUncertainty < 5.0;
    if (!valid && !deletion) return false;
    // An uncertainty of the factory calibration is never written.
    if (!pane->IsInaccuracyUserCalib()) return false;

    const std::uint8_t calibState = m_aSensor[nSensor].byCalibState;
    const int readResult = calibState == 2   ? GetBlockEntry(BLOCK_RT_FACTORYCALIB).nReadResult
                           : calibState == 3 ? GetBlockEntry(BLOCK_RT_USERCALIB).nReadResult
                                             : 0;
    const auto n = static_cast<std::uint32_t>(valid ? std::floor(dUncertainty * 10000.0 + 0.5) : 0.0);

    // On the factory calibration the user calibration written is the factory one with the new
    // uncertainty. Built from a copy: the link's user copy changes only when the sensor accepts it.
    PendingConfigWrite write{kBlockRtUserCalib,
                             calibState == 2 ? m_strBlockRtFactCalib : m_strBlockRtUserCalib,
                             &m_strBlockRtUserCalib,
                             {},
                             true};
    PrepareWriteFrame(&write.frame, kBlockRtUserCalib);
    RotorCalibWrite fields;
    fields.tDate = now;
    const std::uint32_t value = deletion ? 0 : n;
    if (action == 0 || action == 2) fields.nUncertaintyA = value;
    if (action == 1 || action == 3) fields.nUncertaintyB = value;
    if (!TalSend_WriteBlockSetContentRotorCalibUser(write.frame, fields))
        return RefuseConfigWrite(TEXT_WRITE_VALUE_OUT_OF_RANGE);

    bool spoil = false;
    if (deletion) {
        bool otherValid = false;
        COM_GetCalibValue(nSensor, &otherValid, nullptr, nullptr, action == 2 ? 0 : 1);
        if (readResult != 0)
            spoil = true;  // a copy that already failed its check stays spoiled
        else if (!otherValid)
            spoil = COM_IsUserCalibEqualFactory(nSensor);
    }
    COM_BeginConfigWrite(ZM_SET_INACCURACY_USERCALIB);
    return SendConfigWrite(std::move(write), spoil, m_pPort.get());
}

// --- Software configuration ---------------------------------------------------------------------

bool CComPort::COM_ZMCOMConfgSetSoftwareConfigBlock(int nSensor, int state) {
    const bool multi = m_nCountActivePorts >= 2;
    nSensor = std::clamp(nSensor, 0, SENSORS - 1);
    const int display = multi ? nSensor : 0;
    ILinkMeasurePane* pane = m_services.pMeasurePane;
    if (pane && pane->RunState().bRunning) {
        ArmFrameTimer(linktimer::FRAME_SW_CONFIG_RETRY, linktimer::SW_CONFIG_RETRY_MS);
        return false;
    }
    KillFrameTimer(linktimer::FRAME_SW_CONFIG_RETRY);

    // The record is edited on a copy too: it takes the new settings with the acknowledgement.
    StatorSoftwareConfigContent config = m_aSensor[nSensor].sStatorSoftwareConfig;
    config.byConfigMarker = 1;
    if (state == ZM_CNFG_SW_CONFIG_SET_SCALING_A) config.bScalingOnA = true;
    if (state == ZM_CNFG_SW_CONFIG_SET_SCALING_B) config.bScalingOnB = true;
    ILinkMeasureSettings* settings = m_services.pMeasureSettings;
    ILinkDisplays* displays = m_services.pDisplays;
    if (settings && displays) {
        if (settings->IsSwScalingChanged(display))
            config.byUnitIndexA =
                static_cast<std::uint8_t>(displays->ChannelDisplay(display).nStandardUnitCount);
        if (!multi && settings->IsSwScalingChanged(1))
            config.byUnitIndexB = static_cast<std::uint8_t>(displays->ChannelDisplay(1).nStandardUnitCount);
    }

    StatorSoftwareConfigWrite fields;
    fields.byConfigMarker = config.byConfigMarker;
    fields.dScaleFactorA = config.dScaleFactorA;
    fields.dScaleFactorB = config.dScaleFactorB;
    std::string unitA = config.strUnitA;
    std::string unitB = config.strUnitB;
    fields.pstrUnitA = &unitA;
    fields.pstrUnitB = &unitB;
    fields.byUnitIndexA = config.byUnitIndexA;
    fields.byUnitIndexB = config.byUnitIndexB;
    fields.byDecimalsA = config.byDecimalsA;
    fields.byDecimalsB = config.byDecimalsB;
    fields.byAveragingA = config.byAveragingA;
    fields.byAveragingB = config.byAveragingB;
    fields.bSignA = config.bSignA;
    fields.bSignB = config.bSignB;
    fields.bScalingOnA = config.bScalingOnA;
    fields.bScalingOnB = config.bScalingOnB;
    fields.nReduceCount = config.nReduceCount;
    fields.byRateIndex = static_cast<std::uint8_t>(config.nRateIndex);
    fields.byDisplaySwitchA = config.byDisplaySwitchA;
    fields.byDisplaySwitchB = multi ? config.byDisplaySwitchA : config.byDisplaySwitchB;

    std::string frame = m_strBlockStSoftwareConfig;
    PrepareWriteFrame(&frame, kBlockStSoftwareConfig);
    if (!TalSend_WriteBlockSetContentStatorSoftwareConfiguration(frame, fields))
        return RefuseConfigWrite(TEXT_WRITE_VALUE_OUT_OF_RANGE);
    m_iZMCOMConfgFlow = state;
    if (!config.bBlockRead) {
        // The sensor keeps no software configuration: the settings hold for this session only.
        m_aSensor[nSensor].sStatorSoftwareConfig = config;
        m_strBlockStSoftwareConfigNew = frame;
        return false;
    }

    config.strUnitA = unitA;
    config.strUnitB = unitB;
    PendingConfigWrite write{kBlockStSoftwareConfig, std::move(frame), &m_strBlockStSoftwareConfig,
                             [this, nSensor, config] { m_aSensor[nSensor].sStatorSoftwareConfig = config; },
                             false};
    CPortManGui* port = m_pPort.get();
    if (multi) {
        m_aReceiveMulti[nSensor].Clear();
        port = m_pPortOfSensor[nSensor];
    }
    const bool written = SendConfigWrite(std::move(write), false, port);
    m_strBlockStSoftwareConfigNew = m_pendingWrite ? m_pendingWrite->frame : std::string{};
    return written;
}

// --- Rotor serial numbers -----------------------------------------------------------------------

bool CComPort::COM_ZMCOMConfgSetSerialNumberRotorOperation(int nSensor, int nWhich) {
    const std::int64_t now = NowSeconds();
    const bool multi = m_nCountActivePorts >= 2;
    nSensor = std::clamp(nSensor, 0, SENSORS - 1);
    RotorOperationContent operation = m_aSensor[nSensor].sRotorOperation;
    // What was typed for the sensor goes out now; the record keeps the sensor's texts until the
    // sensor has taken the new ones.
    auto& waiting = m_aSerialToWrite[static_cast<std::size_t>(nSensor)];
    if (nWhich != 1 && waiting[0]) operation.strSerialA = *std::exchange(waiting[0], std::nullopt);
    if (nWhich != 0 && waiting[1]) operation.strSerialB = *std::exchange(waiting[1], std::nullopt);
    m_nSerialWriteSensor = nSensor;
    RotorOperationWrite fields;
    fields.tDate = now;
    if (nWhich != 1) fields.pstrSerialA = &operation.strSerialA;
    if (nWhich != 0) fields.pstrSerialB = &operation.strSerialB;
    PendingConfigWrite write{kBlockRtOperation, m_strBlockRtOperation, &m_strBlockRtOperation, {}, false};
    PrepareWriteFrame(&write.frame, kBlockRtOperation);
    if (!TalSend_WriteBlockSetContentRotorOperation(write.frame, fields)) {
        RefuseConfigWrite(TEXT_WRITE_VALUE_OUT_OF_RANGE);
        SerialNumberWriteEnded(false);
        return false;
    }
    write.adoptRecord = [this, nSensor, operation] { m_aSensor[nSensor].sRotorOperation = operation; };
    COM_BeginConfigWrite(multi ? ZMX_4xS_SERIAL_NUMBER : ZM_SET_SERIAL_NUMBER_ROTOR_OPERATION);
    if (SendConfigWrite(std::move(write), false, multi ? m_pPortOfSensor[nSensor] : m_pPort.get()))
        return true;
    // Not sent: the sensor keeps its serial numbers, and the link is free again.
    m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
    AfxMessageBox(LoadText(TEXT_WRITE_NOT_CONFIRMED), MB_OK | MB_ICONEXCLAMATION);
    SerialNumberWriteEnded(false);
    return false;
}

void CComPort::COM_SetRotorSerialNumber(int sensor, int channel, const std::string& text) {
    if (sensor < 0 || sensor >= SENSORS || channel < 0 || channel > 1) return;
    m_aSerialToWrite[static_cast<std::size_t>(sensor)][static_cast<std::size_t>(channel)] = text;
}

std::optional<std::string> CComPort::COM_PendingRotorSerialNumber(int sensor, int channel) const {
    if (sensor < 0 || sensor >= SENSORS || channel < 0 || channel > 1) return std::nullopt;
    return m_aSerialToWrite[static_cast<std::size_t>(sensor)][static_cast<std::size_t>(channel)];
}

void CComPort::COM_WritePendingSerialNumbers() {
    const auto waiting = std::find_if(m_aSerialToWrite.begin(), m_aSerialToWrite.end(),
                                      [](const auto& texts) { return texts[0] || texts[1]; });
    if (waiting == m_aSerialToWrite.end()) return;
    const int sensor = static_cast<int>(waiting - m_aSerialToWrite.begin());
    // The sensor has gone meanwhile: what was typed for it never goes to a sensor that comes later.
    if (sensor >= m_nCountActivePorts) {
        *waiting = {};
        if (m_services.pInfoPane) m_services.pInfoPane->OnSerialNumberWriteEnded(sensor, false);
        COM_WritePendingSerialNumbers();
        return;
    }
    // Another write, a run or a connection is under way: the serial numbers follow it.
    if (m_iZMCOMConfgFlow != ZM_STOP_MEASURE || m_pendingWrite) {
        ArmFrameTimer(linktimer::FRAME_SERIAL_NUMBER_WRITE, kSerialWriteRetryMs);
        return;
    }
    COM_ZMCOMConfgSetSerialNumberRotorOperation(sensor, -1);
}

// The serial-number write is over, taken by the sensor or not: the link is free for the next one,
// and the information page shows what the sensor now holds.
void CComPort::SerialNumberWriteEnded(bool written) {
    const int sensor = std::exchange(m_nSerialWriteSensor, -1);
    if (sensor < 0) return;
    m_bConfigBusy = false;
    if (m_services.pCalibrationPane) m_services.pCalibrationPane->EnableButtons(true);
    if (m_services.pInfoPane) m_services.pInfoPane->OnSerialNumberWriteEnded(sensor, written);
    const bool more = std::any_of(m_aSerialToWrite.begin(), m_aSerialToWrite.end(),
                                  [](const auto& texts) { return texts[0] || texts[1]; });
    if (more) ArmFrameTimer(linktimer::FRAME_SERIAL_NUMBER_WRITE, kSerialWriteRetryMs);
}

// --- Baud rate ----------------------------------------------------------------------------------

bool CComPort::COM_ZMCOMConfgSetNewBaudrate(int nRow, std::uint8_t byBaudCode) {
    const std::int64_t now = NowSeconds();
    auto endProgress = [this] {
        if (m_services.pStartUpDialog) m_services.pStartUpDialog->EndProgress();
        if (m_services.pConnectionPane) m_services.pConnectionPane->ClearBaudChangeFlag();
    };
    // The write goes to the connected sensor; a rate chosen for another row would otherwise
    // reconfigure the wrong sensor.
    if (nRow != m_nActiveEntry) {
        endProgress();
        return RefuseConfigWrite(TEXT_BAUD_ONLY_ACTIVE_ROW);
    }
    if (COM_BaudCodeToBaudrate(byBaudCode) == 0) {
        endProgress();
        return RefuseConfigWrite(TEXT_BAUD_CODE_UNKNOWN);
    }
    StatorOperationContent operation = m_aSensor[0].sStatorOperation;
    if (ValidateBlock(m_strBlockStOperation) != 0) {
        FillOperationDefaults(operation);
        operation.nLowPassA = 3000;
        operation.nLowPassB = 3000;
    }
    operation.byBaudCode = byBaudCode;
    // The new rate counts for the next search only once the sensor has acknowledged it.
    const int newBaudrate = COM_BaudCodeToBaudrate(byBaudCode);
    PendingConfigWrite write{kBlockStOperation, m_strBlockStOperation, &m_strBlockStOperation,
                             [this, operation, newBaudrate] {
                                 m_aSensor[0].sStatorOperation = operation;
                                 m_nNewBaudrate = newBaudrate;
                             },
                             true};
    PrepareWriteFrame(&write.frame, kBlockStOperation);
    if (!TalSend_WriteBlockSetContentStatorOperation(write.frame, OperationWriteOf(operation, now))) {
        endProgress();
        return RefuseConfigWrite(TEXT_WRITE_VALUE_OUT_OF_RANGE);
    }
    COM_BeginConfigWrite(ZM_CNFG_SET_NEW_BAUDRATE);
    if (SendConfigWrite(std::move(write), false, m_pPort.get())) return true;
    endProgress();
    return false;
}

bool CComPort::COM_ZMCOMConfgSetNewBaudrateAll(std::uint8_t byBaudCode) {
    auto fail = [this] {
        if (m_services.pStartUpDialog) m_services.pStartUpDialog->EndProgress();
        if (m_services.pConnectionPane) m_services.pConnectionPane->ClearBaudChangeFlag();
        return false;
    };
    if (COM_BaudCodeToBaudrate(byBaudCode) == 0) {
        fail();
        return RefuseConfigWrite(TEXT_BAUD_CODE_UNKNOWN);
    }
    m_iZMCOMConfgFlow = ZMX_NEW_BAUDRATE_ALL;
    if (m_services.pFrame) m_services.pFrame->BeginWaitCursorOnce();
    const std::int64_t now = NowSeconds();
    m_nRestartIndex = 0;
    m_abAckMulti.fill(false);
    EmptyMultiBuffers();
    for (int n = 0; n < std::min(m_nCountActivePorts, SENSORS); ++n) {
        // Each sensor keeps its own operation settings; only its baud rate changes.
        StatorOperationContent& operation = m_aSensor[n].sStatorOperation;
        operation.byBaudCode = byBaudCode;
        std::string frame = m_strBlockStOperation;
        PrepareWriteFrame(&frame, kBlockStOperation);
        if (!TalSend_WriteBlockSetContentStatorOperation(frame, OperationWriteOf(operation, now)))
            return fail();
        frame[0] = static_cast<char>(STX);
        frame[4] = static_cast<char>(kDataLength);
        if (!m_pPortOfSensor[n] || !m_pPortOfSensor[n]->WriteString(BuildWriteFrame(frame, false)))
            return fail();
    }
    ArmConnectionTimer(linktimer::CONNECTION_BAUD_ALL_WAIT, linktimer::CONNECTION_STEP_MS);
    ArmFrameTimer(linktimer::FRAME_WRITE_ACK_TIMEOUT, linktimer::WRITE_ACK_TIMEOUT_MS);
    return true;
}

bool CComPort::COM_ZMCOMConfgSetNewBaudrateIsSetRestartDevice() {
    std::string request;
    CTalvik_Send::RestartSensor(&request);
    m_iZMCOMConfgFlow = ZM_CNFG_NEW_BAUDRATE_IS_SETTED;
    if (COM_WritePort(request)) {
        ArmFrameTimer(linktimer::FRAME_BAUD_CLOSE_PORT, 100);
        return true;
    }
    if (m_services.pStartUpDialog) m_services.pStartUpDialog->EndProgress();
    if (m_services.pConnectionPane) m_services.pConnectionPane->ClearBaudChangeFlag();
    return false;
}

// --- Low-pass filter ----------------------------------------------------------------------------

bool CComPort::COM_ZMCOMConfgSetNewLowPassFilter(int nSensor) {
    const std::int64_t now = NowSeconds();
    nSensor = std::clamp(nSensor, 0, SENSORS - 1);
    const TalSendBlockEntry& block = GetBlockEntry(BLOCK_ST_OPERATION);
    StatorOperationContent operation = m_aSensor[nSensor].sStatorOperation;
    if (block.nReadResult != 0) {
        FillOperationDefaults(operation);
        operation.byBaudCode = COM_BaudrateToCode(m_nBaudrate);
    }
    if (ILinkMeasureSettings* settings = m_services.pMeasureSettings) {
        operation.nLowPassA = settings->GetLowPassHz(nSensor, 0);
        operation.nLowPassB = settings->GetLowPassHz(nSensor, 1);
    }
    // The block as last read stays as it is in the protocol object; only the record and the
    // sensor change.
    PendingConfigWrite write{kBlockStOperation, block.strReadTrace, nullptr,
                             [this, nSensor, operation] { m_aSensor[nSensor].sStatorOperation = operation; },
                             false};
    PrepareWriteFrame(&write.frame, kBlockStOperation);
    if (!TalSend_WriteBlockSetContentStatorOperation(write.frame, OperationWriteOf(operation, now)))
        return RefuseConfigWrite(TEXT_WRITE_VALUE_OUT_OF_RANGE);
    COM_BeginConfigWrite(ZM_CNFG_SET_NEW_LOW_PASS_FILTER);
    const bool multi = m_nCountActivePorts >= 2;
    return SendConfigWrite(std::move(write), false, multi ? m_pPortOfSensor[nSensor] : m_pPort.get());
}

bool CComPort::COM_ZMCOMConfgNewLowPassFilterIsSetRestartThatDevice() {
    std::string request;
    CTalvik_Send::RestartSensor(&request);
    m_iZMCOMConfgFlow = ZM_CNFG_NEW_LOW_PASS_IS_SETTED;
    const bool multi = m_nCountActivePorts >= 2;
    CPortManGui* port = multi ? m_pPortOfSensor[std::clamp(m_nCurrentSensor, 0, SENSORS - 1)] : m_pPort.get();
    if (port && port->WriteString(request)) return true;
    const std::string status = m_pPort ? m_pPort->GetStatusText() : std::string{};
    AfxMessageBox("COM_ZMCOMConfgNewLowPassFilterIsSetRestartThatDevice() for " + status + " - ERROR!",
                  MB_OK);
    return false;
}
