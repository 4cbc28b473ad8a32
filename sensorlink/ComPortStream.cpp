// Decoding of the measuring stream of a single sensor: fixed-width records with a running counter,
// one lost record bridged by an interpolated sample, the watchdog re-armed after every record.
#include <algorithm>
#include <array>
#include <chrono>

#include "ports/PortManGui.h"
#include "sensorlink/ComPort.h"
#include "sensorlink/LinkTimers.h"

namespace {

constexpr std::size_t kTwoChannelRecord = 5;
constexpr std::size_t kOneChannelRecord = 3;
constexpr int kStopBytes = 10;

std::uint8_t ByteAt(std::string_view text, std::size_t i) {
    return i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
}

}  // namespace

void CComPort::COM_RunStreamDecoder() {
    ILinkMeasureSettings* settings = m_services.pMeasureSettings;
    const bool a = settings && settings->IsChannelActive(0);
    const bool b = settings && settings->IsChannelActive(1);
    MAIN_FKTPTR = a != b ? &CComPort::COM_DecodeMeasureStreamOneChannel : &CComPort::COM_DecodeMeasureStream;
    ZMCOMC_PREV = MAIN_FKTPTR;
    (this->*MAIN_FKTPTR)();
}

void CComPort::COM_DecodeMeasureStream() {
    if (!m_bStreaming) {
        AwaitStreamStart(true);
        return;
    }
    DecodeStreamRecords(kTwoChannelRecord);
}

void CComPort::COM_DecodeMeasureStreamOneChannel() {
    if (!m_bStreaming) {
        AwaitStreamStart(false);
        return;
    }
    DecodeStreamRecords(kOneChannelRecord);
}

bool CComPort::COM_IsSensorAckAtHead(std::string text) const {
    return text.size() >= static_cast<std::size_t>(LEN_ACK) && IsSensorAckBeginning(text);
}

std::array<std::uint8_t, 7> CComPort::SensorAckFrame() const {
    // The sensor puts the addresses in the order it received them answered: 0xFF first.
    return {STX, CMD_ACK, GetAddress1(), GetAddress0(), 0, GetAckCheck0(), GetAckCheck1()};
}

// The text begins with as much of the sensor's acknowledgement as it holds (all of it, or less).
bool CComPort::IsSensorAckBeginning(std::string_view text) const {
    const auto ack = SensorAckFrame();
    const std::size_t n = std::min(text.size(), ack.size());
    for (std::size_t i = 0; i < n; ++i)
        if (static_cast<std::uint8_t>(text[i]) != ack[i]) return false;
    return n > 0;
}

void CComPort::AwaitStreamStart(bool twoChannels) {
    // A start acknowledgement that a reception cut short waits for its rest; what follows it must
    // not be taken for records.
    const std::size_t held = m_strReceiveCOM.size();
    if (held < static_cast<std::size_t>(LEN_ACK) && ByteAt(m_strReceiveCOM, 0) == STX &&
        (held < 2 || ByteAt(m_strReceiveCOM, 1) == CMD_ACK))
        return;
    switch (ByteAt(m_strReceiveCOM, 1)) {
        case CMD_ACK:
            m_strReceiveCOM.erase(0, std::min<std::size_t>(LEN_ACK, m_strReceiveCOM.size()));
            m_byExpectedCounter = 0;
            m_bStreaming = true;
            ArmPaneTimer(linktimer::PANE_WATCHDOG, linktimer::STREAM_START_WATCHDOG_MS);
            return;
        case CMD_NACK: {
            if (!twoChannels) return;
            const std::uint8_t code = ByteAt(m_strReceiveCOM, 5);
            if (code != '=' && code != '+') return;
            ArmPaneTimer(linktimer::PANE_WATCHDOG, linktimer::STREAM_START_WATCHDOG_MS);
            if (code == '+') m_bStreamEndedBySensor = true;
            ZMCOMConfg_AnalyseNack();
            return;
        }
        default: {
            // What was received before the start (the answer to an earlier request, the last
            // records of an earlier stream) can come in one reception with the start's answer, in
            // front of it: it is dropped up to where that answer begins, which then counts.
            const std::size_t answer = FindStreamStartAnswer(m_strReceiveCOM);
            if (answer == std::string::npos) {
                m_strReceiveCOM.clear();
                return;
            }
            m_strReceiveCOM.erase(0, answer);
            AwaitStreamStart(twoChannels);
            return;
        }
    }
}

// Past the head: the start's acknowledgement, or the head of a refusal, as much of it as the text
// holds from there. Checked against every byte of the frame the sensor sends, so that an earlier
// answer carrying 0x02 0x06 in its data is not taken for it.
std::size_t CComPort::FindStreamStartAnswer(std::string_view text) const {
    const std::array<std::uint8_t, 4> refusal{STX, CMD_NACK, GetAddress1(), GetAddress0()};
    for (std::size_t at = 1; at < text.size(); ++at) {
        const std::string_view rest = text.substr(at);
        if (IsSensorAckBeginning(rest)) return at;
        const std::size_t n = std::min(rest.size(), refusal.size());
        if (std::equal(refusal.begin(), refusal.begin() + static_cast<std::ptrdiff_t>(n), rest.begin(),
                       [](std::uint8_t want, char got) { return want == static_cast<std::uint8_t>(got); }))
            return at;
    }
    return std::string::npos;
}

// One pass over a copy of the text; the consumed bytes leave the text in one deletion at the end.
void CComPort::DecodeStreamRecords(std::size_t width) {
    const std::string copy = m_strReceiveCOM;
    const std::string_view text(copy);
    const bool oneChannel = width == kOneChannelRecord;
    ILinkMeasurePane* pane = m_services.pMeasurePane;
    std::size_t consumed = 0;
    while (text.size() - consumed >= width) {
        const std::string_view record = text.substr(consumed);
        if (pane && pane->RunState().bControlChangePending) {
            pane->ToggleControlSignal(1);
            pane->RunState().bControlChangePending = false;
        }
        // The acknowledgement of the pending control-signal request, cut short by the reception:
        // its rest comes with the next one.
        if (m_iZMCOMConfgFlowOnAck != -1 && record.size() < static_cast<std::size_t>(LEN_ACK) &&
            IsSensorAckBeginning(record))
            break;
        // An acknowledgement of the pending control-signal request restarts the stream; what the
        // copy holds behind it belongs to the stream that has ended.
        if (IsAwaitedStreamAck(record)) {
            m_iZMCOMConfgFlow = m_iZMCOMConfgFlowOnAck;
            m_iZMCOMConfgFlowOnAck = -1;
            ZMCOMConfg_AnalyseAck();
            if (!m_bStreaming) return;
            consumed += std::min<std::size_t>(LEN_ACK, text.size() - consumed);
            continue;
        }
        if (CheckStreamCounter(ByteAt(record, 0)) && m_bMeasureRunning)
            HandOnRecord(record, oneChannel);
        else
            StreamProtocolError();
        consumed += width;
        ++m_byExpectedCounter;
        ArmPaneTimer(linktimer::PANE_WATCHDOG, static_cast<UINT>(m_nWatchdogMs));
        if (oneChannel && m_services.pFrame && m_services.pFrame->IsRunEnded()) {
            // The run has reached its end: the rest of this reception is not wanted.
            consumed = text.size() - text.size() % width;
            break;
        }
    }
    m_strReceiveCOM.erase(0, std::min(consumed, m_strReceiveCOM.size()));
}

bool CComPort::CheckStreamCounter(std::uint8_t counter) {
    if (counter == m_byExpectedCounter) {
        if (m_bSequenceRecovery) m_bGapPending = false;
        return true;
    }
    if (!m_bSequenceRecovery || counter != static_cast<std::uint8_t>(m_byExpectedCounter + 1)) return false;
    m_bGapPending = true;
    ++m_byExpectedCounter;
    return true;
}

bool CComPort::IsAwaitedStreamAck(std::string_view record) const {
    // An acknowledgement counts only while a control-signal request waits for it; any other one in
    // the stream is a broken sequence like any other.
    return m_iZMCOMConfgFlowOnAck != -1 && COM_IsSensorAckAtHead(std::string(record.substr(0, LEN_ACK)));
}

// The sequence broke: the sensor is told to stop once, and the run ends through the watchdog.
void CComPort::StreamProtocolError() {
    if (!m_bMeasureRunning) return;
    for (int i = 0; i < kStopBytes; ++i)
        if (m_pPort) m_pPort->WriteByte(STX);
    StoreRunStopTime();
    m_bMeasureRunning = false;
    ++m_nStreamProtocolErrors;
    if (m_pSampleSink) m_pSampleSink->OnStreamBroken();
}

// The documentation of the run names the moment a protocol error ended it.
void CComPort::StoreRunStopTime() {
    if (!m_services.pDocumentation) return;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    m_services.pDocumentation->SetRunStopTime(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

void CComPort::HandOnRecord(std::string_view record, bool oneChannel) {
    const int first = BytesToInt16(ByteAt(record, 1), ByteAt(record, 2));
    const bool aActive = m_services.pMeasureSettings && m_services.pMeasureSettings->IsChannelActive(0);
    const bool digital = IsDigitalInputSensor(m_nCurrentSensor);
    auto asB = [digital](int reading) { return digital ? (reading >= 0 ? 1 : 0) : reading; };
    if (!oneChannel) {
        m_sValues.anRaw[0] = first;
        m_sValues.anRaw[1] = asB(BytesToInt16(ByteAt(record, 3), ByteAt(record, 4)));
    } else if (aActive) {
        m_sValues.anRaw[0] = first;
    } else {
        m_sValues.anRaw[1] = asB(first);
    }
    ++m_nStreamRecords;
    if (m_bGapPending) {
        const int a = m_sValues.anRaw[0];
        const int b = m_sValues.anRaw[1];
        // Integer division truncates towards zero: the mean of -3 and 0 is -1.
        m_sValues.anRaw[0] = (m_sValues.anRawPrev[0] + a) / 2;
        m_sValues.anRaw[1] = (m_sValues.anRawPrev[1] + b) / 2;
        HandOnSample();
        ++m_nBridgedSamples;
        m_sValues.anRaw[0] = a;
        m_sValues.anRaw[1] = b;
        HandOnSample();
        m_bGapPending = false;
        return;
    }
    HandOnSample();
}

void CComPort::HandOnSample() {
    --m_nDisplayCountdown;
    HandSampleToSink();
    if (m_nDisplayCountdown <= 0) m_nDisplayCountdown = m_nDisplayDivider;
}

// The current readings leave the link as one sample; a lost record after them is bridged from them.
void CComPort::HandSampleToSink() {
    const RawSample sample{m_sValues.anRaw};
    m_sValues.anRawPrev = m_sValues.anRaw;
    if (m_pSampleSink) m_pSampleSink->OnStreamSample(sample);
}
