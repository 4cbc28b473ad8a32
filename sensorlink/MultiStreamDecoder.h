#pragma once
// Decoding of the synchronised measuring streams of a multi-sensor interface.
//
// Every sensor streams one channel on its own port: 3-byte records of a counter and a signed
// reading, high byte first. The ports deliver at slightly different times and in receptions of
// different sizes, so each port is decoded into a queue of its own; a sample vector, one reading per
// sensor, is handed on once every sensor's reading of it has arrived. Each port's counter is
// checked; one lost record is bridged with the mean of its neighbours.
//
// The decoder only decodes: what the link must do about what it found (arm the watchdog, stop the
// ports, end the run) comes back as the result of each call.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>

#include "sensorlink/MultiPortBuffer.h"

// Where the decoded stream goes.
class IMultiStreamSink {
public:
    virtual ~IMultiStreamSink() = default;
    // One reading per active port slot, in slot order. Returns false once the run's stop condition
    // has been reached; no further vector is handed on then.
    virtual bool OnSampleVector(std::span<const int> readings) = 0;
    // A lost record of the slot was bridged.
    virtual void OnMissingValue(int slot) = 0;
    // Called before each record while streaming: a control-signal change asked for during the run
    // goes out between two records.
    virtual void BeforeRecord() {}
    // The run's stop condition (recording or trigger) has been reached.
    virtual bool IsRunEnded() const { return false; }
    // An acknowledgement from a slave ahead of the master's: true when it answers a set-up of that
    // slave still unanswered (the set-up's answer, late; it is counted as answered then).
    virtual bool TakeSetUpAck(int /*slot*/) { return false; }
    // A control-signal request waits for the interface's acknowledgement inside the stream.
    virtual bool AwaitsInterfaceAck() const { return false; }
    // That acknowledgement has come; the stream goes on.
    virtual void OnInterfaceAck() {}
    // The ports the link runs the interface with now; -1: those the run began with.
    virtual int CountActivePorts() const { return -1; }
};

// What a call found that the link must act on.
enum class MultiStreamEvent {
    NONE,
    STREAM_STARTED,   // the master acknowledged the start; every port was reset; arm the watchdog (800 ms)
    SLAVE_ACK_FIRST,  // a slave acknowledged a start before the master, with no set-up of it unanswered
    START_REFUSED,    // the start was refused with a negative acknowledgement
    SEQUENCE_LOST,    // a counter jumped by more than one record: stop every port, single-port operation
    SEQUENCE_ERROR,   // a counter was wrong under the strict check: stop every port, the run is off
    QUEUE_OVERFLOW,   // a port ran too far ahead of the others: end the run as a protocol error
    RUN_ENDED,        // the run's stop condition was reached; later receptions are to be dropped
};

struct MultiStreamResult {
    MultiStreamEvent event = MultiStreamEvent::NONE;
    bool bRearmWatchdog = false;   // every port has delivered and this port's buffer is used up
    bool bIncompleteLine = false;  // the reception ended inside a record
    int nRemainingLength = -1;     // for the pane: bytes of a partial record kept, ten times that after a
                                   // bridged gap; -1 when there is nothing to show
    int nVectors = 0;              // sample vectors handed on
    // Every port delivered, but the delivered count is not the ports' count (told once a run):
    bool bCountMismatch = false;
    int nDeliveredCount = 0;  // the delivered count ...
    int nActivePorts = 0;     // ... and the ports' count it differs from
};

// Per port slot.
struct MultiStreamPort {
    std::uint8_t byExpected = 0;  // counter of the next record; wraps at 256
    bool bGap = false;            // the record being decoded follows exactly one lost record
    bool bBridged = false;        // a gap was bridged during the current reception
    int nLastValue = 0;           // the last reading queued
    std::deque<int> anQueue;      // readings waiting for the other ports, oldest first
    bool bDelivered = false;      // delivered in the current cycle
};

// The largest of the last 100 values entered.
class CRecentMaximum {
public:
    void Add(int value);
    int Max() const;
    void Reset() { m_nCount = 0; }

private:
    std::array<int, 100> m_anValues{};
    std::size_t m_nNext = 0;
    std::size_t m_nCount = 0;
};

// Developer statistics of one port, shown in hidden rows of the measuring pane.
struct MultiStreamStatistics {
    long nCalls = 0;
    int nMaxBufferLength = 0;
    CRecentMaximum bufferLengths;  // at every reception
    CRecentMaximum queueLengths;   // at every hand-over
    int nQueueLength = 0;          // at the last hand-over
};

class CMultiStreamDecoder {
public:
    static constexpr int MAX_PORTS = 4;
    static constexpr std::size_t QUEUE_CAPACITY = 1000;
    static constexpr int RECORD_LENGTH = 3;
    static constexpr int START_WATCHDOG_MS = 800;
    static constexpr std::uint8_t FIRST_COUNTER = 0;  // every sensor's stream begins with this counter

    // A new run on activePorts ports; the stream starts with the master's acknowledgement.
    // interfaceAck is the interface's acknowledgement frame as it appears in the stream.
    void BeginRun(int activePorts, bool sequenceRecovery, std::span<const std::uint8_t, 7> interfaceAck);

    // Decodes what port slot n holds; buffers are the port buffers of all slots. To be called on every
    // reception of the slot while the run is on and at least one record is held.
    MultiStreamResult Decode(int slot, std::span<CMultiPortBuffer> buffers, IMultiStreamSink& sink);

    // The stream has ended (no more records will come): every sample whose readings have all
    // arrived goes on, also those of a last reception that ended inside a record, which waited for
    // that port's next reception. Returns the vectors handed on.
    int HandOverComplete(IMultiStreamSink& sink);
    // Whether the run waits for the slot's next reading: the oldest sample lacks it (another port
    // has delivered its reading, this one not). With no sample begun, every active port's next
    // reading is awaited.
    bool IsAwaited(int slot) const;

    bool IsStreaming() const { return m_bStreaming; }
    int GetActivePorts() const { return m_nActivePorts; }
    const MultiStreamPort& GetPort(int slot) const { return m_aPorts.at(static_cast<std::size_t>(slot)); }
    const MultiStreamStatistics& GetStatistics(int slot) const {
        return m_aStatistics.at(static_cast<std::size_t>(slot));
    }

private:
    MultiStreamResult DecodeBeforeStream(int slot, std::span<CMultiPortBuffer> buffers,
                                         IMultiStreamSink& sink);
    void StartStream(std::span<CMultiPortBuffer> buffers);
    static bool StartsWithFirstRecord(std::span<const std::uint8_t> bytes);
    bool AllDelivered() const { return m_nDeliveredCount == m_nActivePorts; }
    // Every active port's flag says it has delivered in this cycle.
    bool AllFlagsDelivered() const;
    // The delivered count checked against the link's ports once every flag is set.
    void CheckDeliveredCount(IMultiStreamSink& sink, MultiStreamResult& result);
    // Every active port's queue holds a reading: the oldest sample is complete.
    bool IsOldestSampleComplete() const;
    void NewCycle();
    void RestartCycleFromQueues();
    bool IsInterfaceAckAt(std::span<const std::uint8_t> bytes, std::size_t pos) const;
    // Fewer bytes than the acknowledgement from pos on, and all of them its beginning.
    bool IsInterfaceAckCutAt(std::span<const std::uint8_t> bytes, std::size_t pos) const;
    bool BeginsStartAnswerAt(std::span<const std::uint8_t> bytes, std::size_t pos) const;
    bool Enqueue(MultiStreamPort& port, int reading);
    // False once the sink reports the run's end. The slot's queue statistics count a hand-over.
    bool HandOver(int slot, IMultiStreamSink& sink, MultiStreamResult& result);
    bool HandOverSamples(IMultiStreamSink& sink, MultiStreamResult& result);

    int m_nActivePorts = 0;
    bool m_bSequenceRecovery = true;
    bool m_bStreaming = false;
    bool m_bCountMismatchReported = false;
    int m_nDeliveredCount = 0;
    std::array<std::uint8_t, 7> m_abyInterfaceAck{};
    std::array<MultiStreamPort, MAX_PORTS> m_aPorts;
    std::array<MultiStreamStatistics, MAX_PORTS> m_aStatistics;
};
