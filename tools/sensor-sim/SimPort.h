// One simulated port: a pseudo-terminal whose master side a simulated sensor (or a silent port, or a
// chattering non-sensor device) holds, and whose slave side the program opens as a COM port.
//
// The sensor answers only while the line settings the program set on the slave (read back with
// tcgetattr on the master) match its own: its baud rate, 8 data bits, no parity. At any other
// setting it stays silent and does not understand what it receives, as a sensor behind a real UART
// at the wrong rate would fail to; silence (rather than garbage) keeps a failed baud-rate try clean.
//
// Every public operation is thread-safe: the simulator's I/O thread and the test thread share one
// lock per simulator. Tests read what the program sent (bytes, frames, written blocks), the counters
// and the sensor's state, and switch faults on and off while the simulator runs.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/UniqueFd.h"
#include "tools/sensor-sim/RequestParser.h"
#include "tools/sensor-sim/SensorProfile.h"
#include "tools/sensor-sim/ShaftModel.h"

namespace sensorsim {

class CSensorSim;

enum class PortKind {
    Sensor,  // answers the protocol from its profile
    Silent,  // a port where nothing answers
    Noise,   // a device that is no sensor and chatters random bytes whatever it is sent
};

// Faults on every byte the port sends, drawn per byte from the port's seeded generator.
struct ByteFaults {
    double drop = 0.0;       // probability that a byte is lost
    double duplicate = 0.0;  // ... that it arrives twice
    double corrupt = 0.0;    // ... that one of its bits flips
};

struct PortOptions {
    PortKind kind = PortKind::Sensor;
    std::string description;         // empty: the profile's (or the kind's) description
    int baud = 0;                    // 115200 or 230400; 0 keeps the profile's operation block
    bool alreadyStreaming = false;   // streams both channels from the start, before any request
    double noiseBytesPerSecond = 0;  // random bytes on the line; a Noise port chatters 2000 by default
    ByteFaults byteFaults;
    int answerDelayMs = 0;       // every answer leaves this much later ("slow answers")
    int restartSilenceMs = 100;  // silence after 'K' (and on return) before the hello frame
    int multiStartDelayMs = 50;  // multi-sensor: master's start acknowledgement to the first record
    std::uint32_t seed = 1;
    // The sensors of a multi-sensor interface each turn a shaft of their own; on one shaft together
    // they send the same values at the same moment, which shows whether their records stay in step.
    bool oneShaftForTheInterface = false;
    // Off for a sensor that sits behind other test equipment (an Ethernet interface module): the
    // program reaches it through that, not as a port of its own.
    bool listInDeviceMap = true;
    // The port's stable name is COM<comNumber> (1 to 9999), taken from whichever device held it, as
    // ports come to be named once devices were plugged in another order or elsewhere. 0: the lowest
    // number free.
    int comNumber = 0;
};

struct ReceivedFrame {
    Bytes frame;  // unstuffed
    bool checkOk = false;
    std::int64_t timeNs = 0;  // CLOCK_MONOTONIC
};

struct WrittenBlock {
    std::uint8_t blockNumber = 0;
    Bytes frame;             // the unstuffed 40-byte 'F' frame as it arrived
    bool sumsValid = false;  // its block sums matched its content
    bool accepted = false;   // acknowledged and stored (false: refused with a negative acknowledgement)
};

struct PortCounters {
    std::uint64_t streamedRecords = 0;  // records put on the line
    std::uint64_t skippedRecords = 0;   // injected gaps: records generated but never sent
    std::uint64_t repeatedRecords = 0;
    std::uint64_t corruptedCounters = 0;
    std::uint64_t overrunRecords = 0;   // records the line could not carry at its baud rate
    std::uint64_t silencedRecords = 0;  // records generated while nobody could hear them
    std::uint64_t answers = 0;          // frames sent: answers, acknowledgements, hello
    std::uint64_t negativeAcks = 0;
    std::uint64_t badFrames = 0;  // requests with a wrong check, or cut short
    std::uint64_t strayBytes = 0;
    std::uint64_t stopSequences = 0;
    std::uint64_t restarts = 0;
    std::uint64_t droppedBytes = 0;  // by the byte faults
    std::uint64_t doubledBytes = 0;
    std::uint64_t corruptedBytes = 0;
    std::uint64_t noiseBytes = 0;
    std::uint64_t hostOverrunBytes = 0;  // the program did not read and the port's buffer overflowed
};

struct StreamInfo {
    bool on = false;
    char channels = 'C';  // 'C' both (5-byte records), 'A' or 'B' (3-byte records)
    std::uint8_t rateCode = 0;
    double recordsPerSecond = 0;
    bool stalled = false;
    bool armedAsSlave = false;  // multi-sensor: set up to start on the master's signal
};

class CSimPort {
public:
    CSimPort(CSensorSim& sim, int index, SensorProfile profile, PortOptions options);
    ~CSimPort();
    CSimPort(const CSimPort&) = delete;
    CSimPort& operator=(const CSimPort&) = delete;

    // --- identity
    int Index() const { return m_index; }
    PortKind Kind() const { return m_options.kind; }
    std::string SlavePath() const;
    std::string ComName() const;
    std::string Description() const;

    // --- what the program did
    int SeenBaud() const;      // the slave's baud rate as the program set it; 0 when unplugged
    bool LineMatches() const;  // the program's line settings are the sensor's own
    bool OpenedByProgram() const;
    int OwnBaud() const;  // the rate the sensor runs at now
    Bytes ReceivedBytes() const;
    std::vector<ReceivedFrame> ReceivedFrames() const;
    std::vector<WrittenBlock> WrittenBlocks() const;
    // The readings A and B of every stream record put on the line, in order (a repeated record once;
    // the first 2,000,000).
    std::vector<std::array<std::int16_t, 2>> StreamedReadings() const;
    void ClearLogs();
    PortCounters Counters() const;

    // --- the sensor's state
    SensorProfile Profile() const;        // the blocks as stored now (writes included)
    SensorProfile ActiveProfile() const;  // what the sensor runs with (stored blocks take effect on restart)
    Bytes StatusAnswer() const;           // unstuffed, as the sensor would answer now
    Bytes BlockAnswer(std::uint8_t blockNumber) const;
    StreamInfo Stream() const;
    bool ControlOn() const;
    bool Powered() const;  // false while restarting, vanished or unplugged

    // --- faults, switchable while running
    void SetNoise(double bytesPerSecond);
    void SetByteFaults(const ByteFaults& faults);
    void DropNextBytes(int count);    // the next count bytes sent are lost
    void SkipRecords(int count);      // the next count stream records are never sent
    void RepeatNextRecord();          // the next record arrives twice
    void CorruptNextRecordCounter();  // the next record's counter is wrong by far more than one
    void SetStalled(bool stalled);    // the stream pauses (no records, no gap) until released
    void StartStreamingNow(char channels = 'C', std::uint8_t rateCode = 25);  // unasked
    void Vanish();           // power lost: silent, deaf, stream gone
    void VanishFor(int ms);  // ... and back after ms
    void Return();           // power back: hello after the restart silence
    // The master closes: the program sees a hang-up, and the port's path opens for nobody until the
    // port is plugged in again.
    void Unplug();
    // A fresh pseudo-terminal (a path no port has had), named COM<comNumber> when that is given (1 to
    // 9999), otherwise with the lowest number free.
    bool Replug(int comNumber = 0);
    void SetAnswerDelay(int ms);
    // Before CSensorSim::Start(): the port comes up as COM<number> (PortOptions::comNumber).
    void SetComNumber(int number);
    void NakNextWrites(int count = 1, std::uint8_t code = '?');
    // The next count block writes arrive but are neither stored nor answered (a write lost on its
    // way, or a sensor that hangs meanwhile).
    void IgnoreNextWrites(int count = 1);
    // Changes the sensor's blocks as stored and as it runs with them (before or while it runs).
    void EditProfile(const std::function<void(SensorProfile&)>& edit);
    // The next acknowledgement reaches the program in two pieces: its first headBytes bytes, and
    // the rest pauseMs later (what follows it on the line waits behind it).
    void SplitNextAck(int headBytes, int pauseMs = 40);
    // A slave of a multi-sensor interface answers the master's start signal with an acknowledgement
    // of its own, ahead of its records (a faulty interface).
    void AckGroupStart(bool ack);
    // The master of a multi-sensor interface answers a control-signal command sent during a stream
    // between two records, and the interface streams on.
    void AnswerControlInStream(bool answer);
    // Flow on the line towards the sensor stopped (or started again): what the program writes
    // cannot leave its side, so its writes run into their time-out and fail.
    void HoldProgramOutput(bool hold);
    // What the sensor sends waits on the program's side of the line (or goes on again): the
    // program reads this device late, as a host may read one of several USB devices behind the
    // others. Nothing is lost; it arrives at once when released.
    void HoldDelivery(bool hold);
    // While delivery is held: how many bytes wait, and the first count of them sent on now (the
    // program reads part of what waits), the rest still held.
    std::size_t HeldBytes() const;
    void ReleaseHeldBytes(std::size_t count);
    // What reaches the program's side of the line waits there unread (or is read again), as it
    // does when the program's reading thread is held up on a crowded computer: the program is not
    // woken for fewer bytes than a line's input can hold. Its input queue shows what waits.
    void HoldProgramReading(bool hold);

    // --- the test bench an adjustment needs
    // The shaft stands still under the given physical values of channels A and B (unloaded: 0, 0);
    // nullptr lets it turn again.
    void SetBenchLoad(const CShaftModel::BenchLoad* load);
    // Loaded with each channel's full scale, or unloaded; the shaft stands still either way.
    void LoadToFullScale(bool loaded);

private:
    // A line of the trace, when the simulator keeps one.
    void TraceLocked(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    friend class CSensorSim;

    struct Chunk {
        std::int64_t due = 0;
        Bytes bytes;
    };
    struct StreamState {
        bool on = false;
        char channels = 'C';
        std::uint8_t rateCode = 25;
        std::int64_t periodNs = 5'000'000;
        std::int64_t t0 = 0;
        std::uint64_t generated = 0;
        std::uint64_t streamedBefore = 0;  // the port's records on the line before this stream
        // The lowest and highest readings of A and B this stream put on the line.
        std::array<std::int16_t, 2> lowest{INT16_MAX, INT16_MAX};
        std::array<std::int16_t, 2> highest{INT16_MIN, INT16_MIN};
        bool stalled = false;
        std::int64_t stallStart = 0;
        bool armedAsSlave = false;
    };
    enum class Power { On, Booting, Off };

    // All below run with the simulator's lock held.
    // freshPath: the new pseudo-terminal's path is none that a port of this simulator has had.
    bool OpenPtyLocked(std::string* error, bool freshPath = false, int comNumber = 0);
    void ClosePtyLocked();
    bool LineMatchesLocked() const;
    int SeenBaudLocked() const;
    void BootLocked(std::int64_t now);
    // portCut: the port goes with the power (unplugged), so what the program has not read yet is lost
    // too.
    void PowerOffLocked(bool portCut = false);
    // The stream's records that will not reach the program when the power goes now.
    std::uint64_t RecordsInFlightLocked(bool portCut) const;

    // The I/O thread's entry points.
    void ServiceLocked(std::int64_t now);
    std::int64_t NextWakeLocked(std::int64_t now) const;
    void OnInputLocked(const std::uint8_t* bytes, std::size_t count, std::int64_t now);
    void OnSlaveClosedLocked();
    void FlushHostLocked();

    void HandleItemLocked(const CRequestParser::Item& item, std::int64_t now);
    void HandleFrameLocked(const Bytes& frame, std::int64_t now);
    void HandleWriteLocked(const Bytes& frame, std::int64_t now);
    void HandleStreamStartLocked(const Bytes& frame, std::int64_t now);
    void HandleStopLocked();

    void SendFrameLocked(const Bytes& frame, std::int64_t now);
    void SendAckLocked(std::int64_t now);
    void SendNakLocked(std::uint8_t code, std::int64_t now);
    void ToLineLocked(Bytes bytes, std::int64_t at);
    void ReleaseLocked(const Bytes& bytes);

    void StartStreamLocked(char channels, std::uint8_t rateCode, std::int64_t t0);
    void StopStreamLocked();
    void TraceStreamOffLocked() const;
    void EmitRecordsLocked(std::int64_t now);
    std::int64_t NextRecordDueLocked() const;  // when the stream's next record falls due
    void EmitRecordLocked(std::int64_t due);
    void EmitNoiseLocked(std::int64_t now);
    CShaftModel::Reading ReadingLocked(std::int64_t at);

    CSensorSim& m_sim;
    const int m_index;
    PortOptions m_options;
    std::string m_description;
    int m_group = -1;  // multi-sensor interface this port belongs to, and its slot there (0 master)
    int m_slot = 0;

    int m_master = -1;
    plat::CUniqueFd m_unpluggedSlave;  // while the port is unplugged: its slave, holding its name
    std::string m_slavePath;
    std::string m_comName;
    bool m_slaveOpen = false;
    bool m_lineOk = false;  // the line settings matched at the start of this service round
    std::int64_t m_nextSlaveCheck = 0;

    SensorProfile m_stored;  // blocks as stored
    SensorProfile m_active;  // what the sensor runs with, taken from m_stored at every boot
    Power m_power = Power::On;
    std::int64_t m_powerChangeAt = -1;  // Booting: when the hello goes out; Off: when power returns
    bool m_control = false;
    CRequestParser m_parser;
    CShaftModel m_shaft;
    StreamState m_stream;
    std::uint64_t m_sampleNo = 0;

    int m_skipRecords = 0;
    bool m_repeatNext = false;
    bool m_corruptNext = false;
    int m_dropNextBytes = 0;
    int m_nakNextWrites = 0;
    int m_ignoreNextWrites = 0;
    std::uint8_t m_nakCode = '?';
    int m_splitAckHead = 0;
    bool m_ackGroupStart = false;
    bool m_answerControlInStream = false;
    bool m_deliveryHeld = false;
    // The program's own wake-up settings (VMIN, VTIME) while its reading is held.
    std::optional<std::array<unsigned char, 2>> m_heldReading;
    int m_splitAckPauseMs = 0;
    std::mt19937 m_rng;
    std::int64_t m_nextNoiseAt = 0;

    std::deque<Chunk> m_delayed;  // answers held back by the answer delay
    std::deque<Chunk> m_line;     // bytes on the wire, delivered when their last byte has gone
    std::int64_t m_lineFreeAt = 0;
    Bytes m_hostQueue;  // delivered, but the pseudo-terminal would not take them yet

    Bytes m_received;
    std::vector<ReceivedFrame> m_frames;
    std::vector<std::array<std::int16_t, 2>> m_streamed;
    std::vector<WrittenBlock> m_writes;
    PortCounters m_counters;
};

}  // namespace sensorsim
