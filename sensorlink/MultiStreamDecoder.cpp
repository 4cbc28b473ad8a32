#include "sensorlink/MultiStreamDecoder.h"

#include <algorithm>
#include <array>

#include "sensorlink/Talvik_Send.h"

namespace {

int Reading(std::uint8_t high, std::uint8_t low) {
    return CTalvik_Send::BytesToInt16(high, low);
}

// A lost record lies between its neighbours: their mean, rounded towards zero.
int Bridge(int before, int after) {
    return (before + after) / 2;
}

// As much of frame as rest holds, from its start.
bool BeginsFrame(std::span<const std::uint8_t> rest, std::span<const std::uint8_t> frame) {
    const std::size_t n = std::min(rest.size(), frame.size());
    return std::equal(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(n), frame.begin());
}

}  // namespace

void CRecentMaximum::Add(int value) {
    m_anValues[m_nNext] = value;
    m_nNext = (m_nNext + 1) % m_anValues.size();
    m_nCount = std::min(m_nCount + 1, m_anValues.size());
}

int CRecentMaximum::Max() const {
    if (m_nCount == 0) return 0;
    return *std::max_element(m_anValues.begin(), m_anValues.begin() + static_cast<std::ptrdiff_t>(m_nCount));
}

void CMultiStreamDecoder::BeginRun(int activePorts, bool sequenceRecovery,
                                   std::span<const std::uint8_t, 7> interfaceAck) {
    m_nActivePorts = std::clamp(activePorts, 0, MAX_PORTS);
    m_bSequenceRecovery = sequenceRecovery;
    std::copy(interfaceAck.begin(), interfaceAck.end(), m_abyInterfaceAck.begin());
    m_bStreaming = false;
    m_bCountMismatchReported = false;
    NewCycle();
}

void CMultiStreamDecoder::NewCycle() {
    for (MultiStreamPort& p : m_aPorts) p.bDelivered = false;
    m_nDeliveredCount = 0;
}

void CMultiStreamDecoder::RestartCycleFromQueues() {
    m_nDeliveredCount = 0;
    for (int j = 0; j < MAX_PORTS; ++j) {
        MultiStreamPort& p = m_aPorts[static_cast<std::size_t>(j)];
        p.bDelivered = j < m_nActivePorts && !p.anQueue.empty();
        if (p.bDelivered) ++m_nDeliveredCount;
    }
}

void CMultiStreamDecoder::StartStream(std::span<CMultiPortBuffer> buffers) {
    m_bStreaming = true;
    m_nDeliveredCount = 0;
    m_aPorts = {};
    m_aStatistics = {};
    // On the master's own line the records behind the acknowledgement follow it: they are the
    // run's first (a receive thread that reads late gets the acknowledgement and the first records
    // together). The slaves start on the master's signal, but each port is a device of its own, so
    // their first records may be read before the master's acknowledgement: what a slave's buffer
    // holds from its first record on is kept for the run, anything else is dropped.
    for (std::size_t n = 1; n < buffers.size(); ++n)
        if (!StartsWithFirstRecord(buffers[n].Bytes())) buffers[n].Clear();
    if (!buffers.empty()) buffers[0].Consume(static_cast<std::size_t>(CTalvik_Send::LEN_ACK));
}

bool CMultiStreamDecoder::StartsWithFirstRecord(std::span<const std::uint8_t> bytes) {
    return !bytes.empty() && bytes[0] == FIRST_COUNTER;
}

MultiStreamResult CMultiStreamDecoder::DecodeBeforeStream(int slot, std::span<CMultiPortBuffer> buffers,
                                                          IMultiStreamSink& sink) {
    MultiStreamResult result;
    CMultiPortBuffer& buffer = buffers[static_cast<std::size_t>(slot)];
    const auto bytes = buffer.Bytes();
    const bool head = bytes.size() >= 2 && bytes[0] == CTalvik_Send::STX;
    if (slot == 0 && !(head && (bytes[1] == CTalvik_Send::CMD_ACK || bytes[1] == CTalvik_Send::CMD_NACK))) {
        // What the master's port received before the start (an answer to an earlier request) can
        // come in one reception with the start's answer, in front of it: it is dropped up to where
        // that answer begins, which then counts.
        for (std::size_t at = 1; at < bytes.size(); ++at) {
            if (!BeginsStartAnswerAt(bytes, at)) continue;
            buffer.Consume(at);
            return buffer.Size() < 2 ? result : DecodeBeforeStream(slot, buffers, sink);
        }
    }
    if (head && bytes[1] == CTalvik_Send::CMD_ACK) {
        if (bytes.size() < static_cast<std::size_t>(CTalvik_Send::LEN_ACK)) return result;
        if (slot == 0) {
            StartStream(buffers);
            result.event = MultiStreamEvent::STREAM_STARTED;
            return result;
        }
        // A slave does not answer the start. When a set-up sent to it is still unanswered, this is
        // that answer, read late (a loaded host reads it after the start was sent): the slave is set
        // up, and what follows is its stream, which waits for the master's start. Otherwise nothing
        // sent to the slave asked for it: the start has no source the run can trust.
        if (!sink.TakeSetUpAck(slot)) {
            buffer.Clear();
            result.event = MultiStreamEvent::SLAVE_ACK_FIRST;
            return result;
        }
        buffer.Consume(static_cast<std::size_t>(CTalvik_Send::LEN_ACK));
        return buffer.Size() < 2 ? result : DecodeBeforeStream(slot, buffers, sink);
    }
    if (head && bytes[1] == CTalvik_Send::CMD_NACK) {
        if (bytes.size() < static_cast<std::size_t>(CTalvik_Send::LEN_NACK)) return result;
        buffer.Clear();
        result.event = MultiStreamEvent::START_REFUSED;
        return result;
    }
    // A slave's own stream, read ahead of the master's acknowledgement: it waits for the start.
    // The buffers were emptied when the start was sent, so nothing older can lie in front of it.
    // More than its queue could take means the acknowledgement is not coming in time.
    if (slot > 0 && StartsWithFirstRecord(bytes) && bytes.size() <= QUEUE_CAPACITY * RECORD_LENGTH)
        return result;
    buffer.Clear();
    return result;
}

// As much of the acknowledgement, or of the head of a refusal, as the bytes hold from pos on.
bool CMultiStreamDecoder::BeginsStartAnswerAt(std::span<const std::uint8_t> bytes, std::size_t pos) const {
    const std::array<std::uint8_t, 4> refusal{CTalvik_Send::STX, CTalvik_Send::CMD_NACK, m_abyInterfaceAck[2],
                                              m_abyInterfaceAck[3]};
    const auto rest = bytes.subspan(pos);
    return BeginsFrame(rest, m_abyInterfaceAck) || BeginsFrame(rest, refusal);
}

bool CMultiStreamDecoder::IsInterfaceAckCutAt(std::span<const std::uint8_t> bytes, std::size_t pos) const {
    const auto rest = bytes.subspan(pos);
    return rest.size() < m_abyInterfaceAck.size() && BeginsFrame(rest, m_abyInterfaceAck);
}

bool CMultiStreamDecoder::IsInterfaceAckAt(std::span<const std::uint8_t> bytes, std::size_t pos) const {
    return bytes.size() - pos >= m_abyInterfaceAck.size() &&
           std::equal(m_abyInterfaceAck.begin(), m_abyInterfaceAck.end(),
                      bytes.begin() + static_cast<std::ptrdiff_t>(pos));
}

bool CMultiStreamDecoder::Enqueue(MultiStreamPort& port, int reading) {
    if (port.anQueue.size() >= QUEUE_CAPACITY) return false;
    port.anQueue.push_back(reading);
    return true;
}

bool CMultiStreamDecoder::AllFlagsDelivered() const {
    const auto active = std::span(m_aPorts).first(static_cast<std::size_t>(m_nActivePorts));
    return std::all_of(active.begin(), active.end(), [](const auto& p) { return p.bDelivered; });
}

void CMultiStreamDecoder::CheckDeliveredCount(IMultiStreamSink& sink, MultiStreamResult& result) {
    const int linkPorts = sink.CountActivePorts();
    const int ports = linkPorts < 0 ? m_nActivePorts : linkPorts;
    if (m_nDeliveredCount == ports || m_bCountMismatchReported) return;
    // Told once a run: the count goes on disagreeing at every cycle after it.
    m_bCountMismatchReported = true;
    result.bCountMismatch = true;
    result.nDeliveredCount = m_nDeliveredCount;
    result.nActivePorts = ports;
}

bool CMultiStreamDecoder::IsOldestSampleComplete() const {
    const auto active = std::span(m_aPorts).first(static_cast<std::size_t>(m_nActivePorts));
    return std::none_of(active.begin(), active.end(), [](const auto& p) { return p.anQueue.empty(); });
}

bool CMultiStreamDecoder::HandOver(int slot, IMultiStreamSink& sink, MultiStreamResult& result) {
    MultiStreamStatistics& stats = m_aStatistics[static_cast<std::size_t>(slot)];
    stats.nQueueLength = static_cast<int>(m_aPorts[static_cast<std::size_t>(slot)].anQueue.size());
    stats.queueLengths.Add(stats.nQueueLength);
    return HandOverSamples(sink, result);
}

bool CMultiStreamDecoder::HandOverSamples(IMultiStreamSink& sink, MultiStreamResult& result) {
    const auto active = std::span(m_aPorts).first(static_cast<std::size_t>(m_nActivePorts));
    std::array<int, MAX_PORTS> vector{};
    // As many vectors as the shortest queue allows: a port that streams faster keeps its surplus.
    while (IsOldestSampleComplete()) {
        for (std::size_t j = 0; j < active.size(); ++j) {
            vector[j] = active[j].anQueue.front();
            active[j].anQueue.pop_front();
        }
        ++result.nVectors;
        if (!sink.OnSampleVector(std::span(vector).first(active.size()))) return false;
    }
    return true;
}

int CMultiStreamDecoder::HandOverComplete(IMultiStreamSink& sink) {
    if (!m_bStreaming || m_nActivePorts <= 0) return 0;
    MultiStreamResult result;
    HandOverSamples(sink, result);
    return result.nVectors;
}

bool CMultiStreamDecoder::IsAwaited(int slot) const {
    if (slot < 0 || slot >= m_nActivePorts) return false;
    const auto active = std::span(m_aPorts).first(static_cast<std::size_t>(m_nActivePorts));
    const bool begun =
        std::any_of(active.begin(), active.end(), [](const auto& p) { return !p.anQueue.empty(); });
    return !begun || active[static_cast<std::size_t>(slot)].anQueue.empty();
}

MultiStreamResult CMultiStreamDecoder::Decode(int slot, std::span<CMultiPortBuffer> buffers,
                                              IMultiStreamSink& sink) {
    MultiStreamResult result;
    if (slot < 0 || slot >= m_nActivePorts || buffers.size() < static_cast<std::size_t>(m_nActivePorts))
        return result;
    if (AllDelivered()) NewCycle();
    if (!m_bStreaming) return DecodeBeforeStream(slot, buffers, sink);

    CMultiPortBuffer& buffer = buffers[static_cast<std::size_t>(slot)];
    MultiStreamPort& port = m_aPorts[static_cast<std::size_t>(slot)];
    MultiStreamStatistics& stats = m_aStatistics[static_cast<std::size_t>(slot)];
    const auto bytes = buffer.Bytes();
    ++stats.nCalls;
    stats.nMaxBufferLength = std::max(stats.nMaxBufferLength, static_cast<int>(bytes.size()));
    stats.bufferLengths.Add(static_cast<int>(bytes.size()));

    std::size_t pos = 0;
    while (bytes.size() - pos >= RECORD_LENGTH) {
        sink.BeforeRecord();
        // The answer to a control-signal request sent during the run comes between two records;
        // the stream goes on behind it. Cut short by the reception, its rest comes with the next.
        if (sink.AwaitsInterfaceAck()) {
            if (IsInterfaceAckAt(bytes, pos)) {
                pos += m_abyInterfaceAck.size();
                sink.OnInterfaceAck();
                continue;
            }
            if (IsInterfaceAckCutAt(bytes, pos)) break;
        }
        const std::uint8_t counter = bytes[pos];
        if (counter == port.byExpected) {
            port.bGap = false;
        } else if (m_bSequenceRecovery && counter == static_cast<std::uint8_t>(port.byExpected + 1)) {
            port.bGap = true;
            sink.OnMissingValue(slot);
        } else {
            // The ports are out of step; the link stops them all, so what is held no longer matters.
            result.event =
                m_bSequenceRecovery ? MultiStreamEvent::SEQUENCE_LOST : MultiStreamEvent::SEQUENCE_ERROR;
            return result;
        }

        const int reading = Reading(bytes[pos + 1], bytes[pos + 2]);
        if (!port.bDelivered) {
            port.bDelivered = true;
            ++m_nDeliveredCount;
        }
        bool queued = true;
        if (port.bGap) {
            queued = Enqueue(port, Bridge(port.nLastValue, reading)) && Enqueue(port, reading);
            port.byExpected = static_cast<std::uint8_t>(port.byExpected + 2);
            port.bGap = false;
            port.bBridged = true;
        } else {
            queued = Enqueue(port, reading);
            ++port.byExpected;
        }
        port.nLastValue = reading;
        if (!queued) {
            result.event = MultiStreamEvent::QUEUE_OVERFLOW;
            return result;
        }

        // Vectors are handed on when the reception ends on a record boundary, so a reception's
        // readings go on together. Every sample whose readings have all arrived goes on then,
        // whether or not each port has delivered again since the last hand-over: when the stream
        // ends, the ports that were ahead deliver nothing more, and their complete samples would
        // otherwise never become part of the run.
        const bool runGoesOn = !(IsOldestSampleComplete() && bytes.size() - pos == RECORD_LENGTH) ||
                               HandOver(slot, sink, result);
        pos += RECORD_LENGTH;
        if (AllFlagsDelivered()) {
            CheckDeliveredCount(sink, result);
            if (bytes.size() - pos < RECORD_LENGTH) result.bRearmWatchdog = true;
        }
        if (!runGoesOn || sink.IsRunEnded()) {
            // The rest of this reception is not wanted; the counter moves on as if it had been read.
            pos += (bytes.size() - pos) / RECORD_LENGTH * RECORD_LENGTH;
            const auto wholeRecords = bytes.size() / RECORD_LENGTH;
            port.byExpected = static_cast<std::uint8_t>(port.byExpected + wholeRecords - 1);
            result.event = MultiStreamEvent::RUN_ENDED;
            break;
        }
    }

    buffer.Consume(pos);
    const int remaining = static_cast<int>(buffer.Size());
    if (port.bBridged) {
        port.bBridged = false;
        RestartCycleFromQueues();
        result.nRemainingLength = 10 * remaining;
    } else if (remaining > 0) {
        result.bIncompleteLine = true;
        result.nRemainingLength = remaining;
    }
    return result;
}
