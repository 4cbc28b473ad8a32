#include "tools/sensor-sim/SimPort.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/DeviceMap.h"
#include "tools/sensor-sim/SensorSim.h"

namespace sensorsim {

namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kSlaveCheckNs = 10 * kMs;  // how often a closed port is looked at again
constexpr std::size_t kTransmitFifo = 64;         // bytes the sensor can hold back for its UART
constexpr std::size_t kHostBuffer = 256 * 1024;   // what a serial driver would buffer for a slow reader
constexpr std::int64_t kMinStreamWakeNs = 500'000;
constexpr std::int64_t kHiccupTracedNs = 100 * kMs;  // a late wake that the trace names
// What the sensor sends reaches the computer in the frames of its USB interface, one a millisecond:
// the bytes that became due within one frame arrive together.
constexpr std::int64_t kUsbFrameNs = 1'000'000;
constexpr double kDefaultChatter = 2000.0;
constexpr std::size_t kMaxHeldPaths = 256;  // paths passed over to find one not used before
// The logs keep the most recent traffic only, so a simulator left running for days stays small.
constexpr std::size_t kMaxLoggedBytes = 4 * 1024 * 1024;
constexpr std::size_t kMaxLoggedFrames = 100'000;

template <typename T>
void Trim(std::vector<T>& log, std::size_t max) {
    if (log.size() > max)
        log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(log.size() - max / 2));
}

int BaudOf(speed_t speed) {
    switch (speed) {
        case B9600:
            return 9600;
        case B19200:
            return 19200;
        case B38400:
            return 38400;
        case B57600:
            return 57600;
        case B115200:
            return 115200;
        case B230400:
            return 230400;
        case B460800:
            return 460800;
        default:
            return 0;
    }
}

std::int64_t ByteTimeNs(int baud) {
    return baud > 0 ? 10'000'000'000LL / baud : 0;
}  // 8N1: 10 bits

std::string DefaultDescription(PortKind kind) {
    switch (kind) {
        case PortKind::Silent:
            return "Simulated sensor (sensor-sim)";
        case PortKind::Noise:
            return "Simulated serial device (sensor-sim)";
        case PortKind::Sensor:
            break;
    }
    return "Simulated sensor (sensor-sim)";
}

// A new pseudo-terminal master, its slave's path in name; -1 on failure.
int OpenMaster(char* name, std::size_t size) {
    const int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::grantpt(fd) != 0 || ::unlockpt(fd) != 0 || ::ptsname_r(fd, name, size) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

CSimPort::CSimPort(CSensorSim& sim, int index, SensorProfile profile, PortOptions options)
    : m_sim(sim),
      m_index(index),
      m_options(std::move(options)),
      m_stored(std::move(profile)),
      m_rng(m_options.seed) {
    if (m_options.baud == 115200 || m_options.baud == 230400) m_stored.SetBaud(m_options.baud);
    m_active = m_stored;
    m_description = !m_options.description.empty() ? m_options.description
                    : m_options.kind == PortKind::Sensor && !m_stored.description.empty()
                        ? m_stored.description
                        : DefaultDescription(m_options.kind);
    if (m_options.kind == PortKind::Noise && m_options.noiseBytesPerSecond <= 0)
        m_options.noiseBytesPerSecond = kDefaultChatter;
}

CSimPort::~CSimPort() {
    ClosePtyLocked();
}

// ---------------------------------------------------------------------------------------------
// Pseudo-terminal

bool CSimPort::OpenPtyLocked(std::string* error, bool freshPath, int comNumber) {
    char name[128] = {};
    int fd = OpenMaster(name, sizeof name);
    // A path one of the ports has had is held while another is taken, so that a device plugged in
    // again comes back under a name of its own.
    std::vector<int> held;
    while (freshPath && fd >= 0 && m_sim.m_usedPaths.count(name) && held.size() < kMaxHeldPaths) {
        held.push_back(fd);
        fd = OpenMaster(name, sizeof name);
    }
    const int openError = errno;
    for (int h : held) ::close(h);
    if (fd < 0) {
        if (error) *error = std::string("cannot open a pseudo-terminal: ") + std::strerror(openError);
        return false;
    }
    m_sim.m_usedPaths.insert(name);
    m_master = fd;
    m_slavePath = name;
    m_slaveOpen = false;
    m_nextSlaveCheck = 0;
    m_parser.Reset();
    if (!m_options.listInDeviceMap) return true;
    if (!plat::AddMappedDevice(m_slavePath, m_description)) {
        if (error) *error = "cannot enter " + m_slavePath + " into the device map";
        ClosePtyLocked();
        return false;
    }
    m_comName = comNumber > 0 ? plat::AssignComName(m_slavePath, comNumber) : plat::ComNameFor(m_slavePath);
    if (m_comName.empty()) {
        if (error) *error = "cannot name " + m_slavePath + " COM" + std::to_string(comNumber);
        ClosePtyLocked();
        return false;
    }
    return true;
}

void CSimPort::ClosePtyLocked() {
    if (m_master < 0) return;
    ::close(m_master);
    m_master = -1;
    m_slaveOpen = false;
    m_hostQueue.clear();
    if (m_options.listInDeviceMap) plat::RemoveMappedDevice(m_slavePath);
}

int CSimPort::SeenBaudLocked() const {
    termios t{};
    if (m_master < 0 || ::tcgetattr(m_master, &t) != 0) return 0;
    return BaudOf(::cfgetospeed(&t));
}

bool CSimPort::LineMatchesLocked() const {
    termios t{};
    if (m_master < 0 || ::tcgetattr(m_master, &t) != 0) return false;
    return BaudOf(::cfgetospeed(&t)) == m_active.Baud() && (t.c_cflag & CSIZE) == CS8 &&
           !(t.c_cflag & PARENB);
}

// ---------------------------------------------------------------------------------------------
// Public, thread-safe

std::string CSimPort::SlavePath() const {
    std::lock_guard lock(m_sim.m_mutex);
    return m_slavePath;
}

std::string CSimPort::ComName() const {
    std::lock_guard lock(m_sim.m_mutex);
    return m_comName;
}

std::string CSimPort::Description() const {
    return m_description;
}

int CSimPort::SeenBaud() const {
    std::lock_guard lock(m_sim.m_mutex);
    return SeenBaudLocked();
}

bool CSimPort::LineMatches() const {
    std::lock_guard lock(m_sim.m_mutex);
    return LineMatchesLocked();
}

bool CSimPort::OpenedByProgram() const {
    std::lock_guard lock(m_sim.m_mutex);
    return m_slaveOpen;
}

int CSimPort::OwnBaud() const {
    std::lock_guard lock(m_sim.m_mutex);
    return m_active.Baud();
}

Bytes CSimPort::ReceivedBytes() const {
    std::lock_guard lock(m_sim.m_mutex);
    return m_received;
}

std::vector<ReceivedFrame> CSimPort::ReceivedFrames() const {
    std::lock_guard lock(m_sim.m_mutex);
    return m_frames;
}

std::vector<WrittenBlock> CSimPort::WrittenBlocks() const {
    std::lock_guard lock(m_sim.m_mutex);
    return m_writes;
}

void CSimPort::ClearLogs() {
    std::lock_guard lock(m_sim.m_mutex);
    m_received.clear();
    m_frames.clear();
    m_writes.clear();
    m_streamed.clear();
}

std::vector<std::array<std::int16_t, 2>> CSimPort::StreamedReadings() const {
    std::lock_guard lock(m_sim.m_mutex);
    return m_streamed;
}

PortCounters CSimPort::Counters() const {
    std::lock_guard lock(m_sim.m_mutex);
    return m_counters;
}

SensorProfile CSimPort::Profile() const {
    std::lock_guard lock(m_sim.m_mutex);
    return m_stored;
}

SensorProfile CSimPort::ActiveProfile() const {
    std::lock_guard lock(m_sim.m_mutex);
    return m_active;
}

Bytes CSimPort::StatusAnswer() const {
    std::lock_guard lock(m_sim.m_mutex);
    return StatusAnswerFrame(m_active);
}

Bytes CSimPort::BlockAnswer(std::uint8_t blockNumber) const {
    std::lock_guard lock(m_sim.m_mutex);
    return BlockAnswerFrame(m_stored, blockNumber, m_active.BusAddress());
}

StreamInfo CSimPort::Stream() const {
    std::lock_guard lock(m_sim.m_mutex);
    return {m_stream.on,       m_stream.channels,
            m_stream.rateCode, m_stream.on ? RecordsPerSecond(m_stream.rateCode) : 0.0,
            m_stream.stalled,  m_stream.armedAsSlave};
}

bool CSimPort::ControlOn() const {
    std::lock_guard lock(m_sim.m_mutex);
    return m_control;
}

bool CSimPort::Powered() const {
    std::lock_guard lock(m_sim.m_mutex);
    return m_power == Power::On && m_master >= 0;
}

void CSimPort::SetNoise(double bytesPerSecond) {
    std::lock_guard lock(m_sim.m_mutex);
    m_options.noiseBytesPerSecond = bytesPerSecond;
    m_nextNoiseAt = 0;
    m_sim.Wake();
}

void CSimPort::SetByteFaults(const ByteFaults& faults) {
    std::lock_guard lock(m_sim.m_mutex);
    m_options.byteFaults = faults;
}

void CSimPort::DropNextBytes(int count) {
    std::lock_guard lock(m_sim.m_mutex);
    m_dropNextBytes = count;
}

void CSimPort::SplitNextAck(int headBytes, int pauseMs) {
    std::lock_guard lock(m_sim.m_mutex);
    m_splitAckHead = headBytes;
    m_splitAckPauseMs = pauseMs;
}

void CSimPort::AckGroupStart(bool ack) {
    std::lock_guard lock(m_sim.m_mutex);
    m_ackGroupStart = ack;
}

void CSimPort::AnswerControlInStream(bool answer) {
    std::lock_guard lock(m_sim.m_mutex);
    m_answerControlInStream = answer;
}

void CSimPort::HoldProgramOutput(bool hold) {
    std::lock_guard lock(m_sim.m_mutex);
    // The flow state belongs to the terminal, not to one opening of it: it stays while the program
    // closes and opens the port.
    const int fd = ::open(m_slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    ::tcflow(fd, hold ? TCOOFF : TCOON);
    ::close(fd);
}

void CSimPort::HoldDelivery(bool hold) {
    std::lock_guard lock(m_sim.m_mutex);
    m_deliveryHeld = hold;
    m_sim.Wake();
}

void CSimPort::SetBenchLoad(const CShaftModel::BenchLoad* load) {
    std::lock_guard lock(m_sim.m_mutex);
    m_shaft.SetBenchLoad(load);
}

void CSimPort::LoadToFullScale(bool loaded) {
    std::lock_guard lock(m_sim.m_mutex);
    CShaftModel::BenchLoad load;
    if (loaded) load = {m_stored.channelA.fullScale, m_stored.channelB.fullScale};
    m_shaft.SetBenchLoad(&load);
}

std::size_t CSimPort::HeldBytes() const {
    std::lock_guard lock(m_sim.m_mutex);
    return m_deliveryHeld ? m_hostQueue.size() : 0;
}

// The line settings are the program's side's: set through this side, they make its reader wait for
// a full line of input before it is woken (its non-blocking reads still take what is there).
void CSimPort::HoldProgramReading(bool hold) {
    std::lock_guard lock(m_sim.m_mutex);
    termios t{};
    if (m_master < 0 || hold == m_heldReading.has_value() || ::tcgetattr(m_master, &t) != 0) return;
    if (hold) {
        m_heldReading = std::array<unsigned char, 2>{t.c_cc[VMIN], t.c_cc[VTIME]};
        t.c_cc[VMIN] = 255;
        t.c_cc[VTIME] = 0;
    } else {
        t.c_cc[VMIN] = (*m_heldReading)[0];
        t.c_cc[VTIME] = (*m_heldReading)[1];
        m_heldReading.reset();
    }
    ::tcsetattr(m_master, TCSANOW, &t);
}

void CSimPort::ReleaseHeldBytes(std::size_t count) {
    std::lock_guard lock(m_sim.m_mutex);
    if (!m_deliveryHeld || m_master < 0 || !m_slaveOpen) return;
    count = std::min(count, m_hostQueue.size());
    const ssize_t n = ::write(m_master, m_hostQueue.data(), count);
    if (n > 0) m_hostQueue.erase(m_hostQueue.begin(), m_hostQueue.begin() + n);
}

void CSimPort::SkipRecords(int count) {
    std::lock_guard lock(m_sim.m_mutex);
    m_skipRecords = count;
}

void CSimPort::RepeatNextRecord() {
    std::lock_guard lock(m_sim.m_mutex);
    m_repeatNext = true;
}

void CSimPort::CorruptNextRecordCounter() {
    std::lock_guard lock(m_sim.m_mutex);
    m_corruptNext = true;
}

void CSimPort::SetStalled(bool stalled) {
    std::lock_guard lock(m_sim.m_mutex);
    if (stalled == m_stream.stalled) return;
    const std::int64_t now = NowNs();
    if (stalled)
        m_stream.stallStart = now;
    else
        m_stream.t0 += now - m_stream.stallStart;  // carry on where it stopped, without a gap
    m_stream.stalled = stalled;
    m_sim.Wake();
}

void CSimPort::StartStreamingNow(char channels, std::uint8_t rateCode) {
    std::lock_guard lock(m_sim.m_mutex);
    StartStreamLocked(channels, rateCode, NowNs());
    m_sim.Wake();
}

void CSimPort::Vanish() {
    std::lock_guard lock(m_sim.m_mutex);
    PowerOffLocked();
    m_powerChangeAt = -1;
    m_sim.Wake();
}

void CSimPort::VanishFor(int ms) {
    std::lock_guard lock(m_sim.m_mutex);
    PowerOffLocked();
    m_powerChangeAt = NowNs() + ms * kMs;
    m_sim.Wake();
}

void CSimPort::Return() {
    std::lock_guard lock(m_sim.m_mutex);
    if (m_power != Power::Off) return;
    BootLocked(NowNs());
    m_sim.Wake();
}

void CSimPort::Unplug() {
    std::lock_guard lock(m_sim.m_mutex);
    TraceLocked("unplugged");
    PowerOffLocked(true);
    m_powerChangeAt = -1;
    if (m_master >= 0) {
        // A device that is gone opens for nobody. The kernel ends a pseudo-terminal only once the
        // last holder of its master lets go, and the I/O thread may hold it in a wait that ends
        // after this returns: locked, the slave opens for nobody from now. Nor does another device
        // come up under the path the program still knows (it would open that one in its place): new
        // pseudo-terminals, this process's and any other's, take the lowest numbers free, and the
        // slave, held open here (before the lock, which would refuse it), keeps the port's number
        // taken; where the program holds the port exclusively, its own opening does, until it lets
        // go.
        m_unpluggedSlave.Reset(::open(m_slavePath.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
        int locked = 1;
        ::ioctl(m_master, TIOCSPTLCK, &locked);
    }
    ClosePtyLocked();
    m_sim.Wake();
}

bool CSimPort::Replug(int comNumber) {
    std::lock_guard lock(m_sim.m_mutex);
    if (m_master >= 0) return true;
    m_unpluggedSlave.Reset();
    // Plugged in again, the device comes back under another name, as a USB serial device does
    // when its old name is still taken.
    if (!OpenPtyLocked(nullptr, true, comNumber)) return false;
    TraceLocked("plugged in");
    BootLocked(NowNs());
    m_sim.Wake();
    return true;
}

void CSimPort::SetComNumber(int number) {
    std::lock_guard lock(m_sim.m_mutex);
    m_options.comNumber = number;
}

void CSimPort::SetAnswerDelay(int ms) {
    std::lock_guard lock(m_sim.m_mutex);
    m_options.answerDelayMs = ms;
}

void CSimPort::NakNextWrites(int count, std::uint8_t code) {
    std::lock_guard lock(m_sim.m_mutex);
    m_nakNextWrites = count;
    m_nakCode = code;
}

void CSimPort::IgnoreNextWrites(int count) {
    std::lock_guard lock(m_sim.m_mutex);
    m_ignoreNextWrites = count;
}

void CSimPort::EditProfile(const std::function<void(SensorProfile&)>& edit) {
    std::lock_guard lock(m_sim.m_mutex);
    edit(m_stored);
    edit(m_active);
}

// ---------------------------------------------------------------------------------------------
// Trace

namespace {

std::string CommandName(std::uint8_t command) {
    if (command == wire::kAck) return "ack";
    if (command == wire::kNak) return "nak";
    if (command == wire::kHello) return "hello";
    if (command < 0x20 || command > 0x7E) return "?";
    return std::string(1, static_cast<char>(command));
}

}  // namespace

void CSimPort::TraceLocked(const char* format, ...) const {
    std::FILE* out = m_sim.m_trace;
    if (!out) return;
    char text[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fprintf(out, "%10.3f %s %s\n", m_sim.SecondsAt(NowNs()), m_comName.c_str(), text);
    std::fflush(out);
}

// ---------------------------------------------------------------------------------------------
// Power

void CSimPort::PowerOffLocked(bool portCut) {
    if (m_power != Power::Off) TraceLocked("power off");
    // A script that reads the program's files back counts the rows against the records that could
    // reach the program.
    if (m_stream.on && m_sim.m_trace)
        TraceLocked("in flight: %llu records the program never gets",
                    static_cast<unsigned long long>(RecordsInFlightLocked(portCut)));
    m_power = Power::Off;
    StopStreamLocked();
    m_stream.armedAsSlave = false;
    m_control = false;
    m_delayed.clear();
    m_line.clear();
    m_parser.Reset();
}

// Records still on the emulated line; with the port cut also those in the port's queue and those the
// terminal holds that the program has not read (a partly read record is lost as well).
std::uint64_t CSimPort::RecordsInFlightLocked(bool portCut) const {
    std::size_t bytes = 0;
    for (const auto& item : m_line) bytes += item.bytes.size();
    if (portCut) {
        bytes += m_hostQueue.size();
        const int fd = m_slaveOpen ? ::open(m_slavePath.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK) : -1;
        if (fd >= 0) {
            // Bytes written to the terminal reach its input only once the kernel has passed them
            // on, which a busy computer puts off for tens of milliseconds; the hang-up drops them
            // too. A look for input with none there yet waits until they are passed on.
            pollfd wait{fd, POLLIN, 0};
            ::poll(&wait, 1, 0);
            int unread = 0;
            if (::ioctl(fd, FIONREAD, &unread) == 0 && unread > 0) bytes += static_cast<std::size_t>(unread);
            ::close(fd);
        }
    }
    const std::size_t record = m_stream.channels == 'C' ? 5 : 3;
    return (bytes + record - 1) / record;
}

// Power comes back (after a restart, a return or a replug): the sensor starts from what it has
// stored, so a written baud rate, bus address or calibration takes effect now.
void CSimPort::BootLocked(std::int64_t now) {
    PowerOffLocked();
    m_power = Power::Booting;
    m_powerChangeAt = now + m_options.restartSilenceMs * kMs;
}

// ---------------------------------------------------------------------------------------------
// The I/O thread

namespace {

std::int64_t NextUsbFrame(std::int64_t t) {
    return (t + kUsbFrameNs - 1) / kUsbFrameNs * kUsbFrameNs;
}

}  // namespace

std::int64_t CSimPort::NextWakeLocked(std::int64_t now) const {
    std::int64_t wake = now + 1000 * kMs;
    if (m_master < 0) return wake;
    if (!m_slaveOpen) wake = std::min(wake, std::max(m_nextSlaveCheck, now));
    if (m_powerChangeAt >= 0) wake = std::min(wake, m_powerChangeAt);
    if (!m_delayed.empty()) wake = std::min(wake, m_delayed.front().due);
    if (!m_line.empty()) wake = std::min(wake, NextUsbFrame(m_line.front().due));
    if (m_options.noiseBytesPerSecond > 0) wake = std::min(wake, m_nextNoiseAt);
    if (m_stream.on && !m_stream.stalled) {
        wake = std::min(wake, std::max(NextUsbFrame(NextRecordDueLocked()), now + kMinStreamWakeNs));
    }
    return std::max(wake, now);
}

void CSimPort::ServiceLocked(std::int64_t now) {
    if (m_master < 0) return;
    m_lineOk = LineMatchesLocked();
    if (!m_slaveOpen && now >= m_nextSlaveCheck) {
        pollfd p{m_master, POLLIN, 0};
        const bool hungUp = ::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP);
        m_nextSlaveCheck = now + kSlaveCheckNs;
        if (!hungUp) {
            // The program has just opened the port: a fresh line, nothing half-received.
            m_slaveOpen = true;
            TraceLocked("opened");
            m_parser.Reset();
        }
    }
    if (m_powerChangeAt >= 0 && now >= m_powerChangeAt) {
        m_powerChangeAt = -1;
        if (m_power == Power::Off) {
            BootLocked(now);
        } else if (m_power == Power::Booting) {
            m_power = Power::On;
            m_active = m_stored;
            m_lineFreeAt = now;
            ++m_counters.restarts;
            TraceLocked("power on: hello");
            const std::array<std::uint8_t, 1> data = {0x00};
            SendFrameLocked(wire::BuildFrame(wire::kHello, 0xFF, m_active.BusAddress(), data), now);
        }
    }
    while (!m_delayed.empty() && m_delayed.front().due <= now) {
        ToLineLocked(std::move(m_delayed.front().bytes), now);
        m_delayed.pop_front();
    }
    EmitRecordsLocked(now);
    while (!m_line.empty() && m_line.front().due <= now) {
        ReleaseLocked(m_line.front().bytes);
        m_line.pop_front();
    }
    EmitNoiseLocked(now);
    FlushHostLocked();
}

void CSimPort::OnSlaveClosedLocked() {
    TraceLocked("closed");
    m_slaveOpen = false;
    m_nextSlaveCheck = NowNs() + kSlaveCheckNs;
    m_hostQueue.clear();
}

void CSimPort::OnInputLocked(const std::uint8_t* bytes, std::size_t count, std::int64_t now) {
    m_received.insert(m_received.end(), bytes, bytes + count);
    Trim(m_received, kMaxLoggedBytes);
    Trim(m_frames, kMaxLoggedFrames);
    // A sensor behind a UART at another rate, or without power, understands nothing of it.
    if (m_options.kind != PortKind::Sensor || m_power != Power::On || !LineMatchesLocked()) {
        if (m_options.kind == PortKind::Sensor)
            TraceLocked("deaf to %zu bytes (%s)", count, m_power != Power::On ? "no power" : "line settings");
        m_parser.Reset();
        return;
    }
    std::vector<CRequestParser::Item> items;
    for (std::size_t i = 0; i < count; ++i) m_parser.Feed(bytes[i], items);
    // The records that fell due before the request went out before its answer, however late this
    // thread comes to them: an answer put on the line first would make them wait behind it, and the
    // UART would lose those that no longer fit its buffer, which a sensor in real time never does.
    if (!items.empty()) EmitRecordsLocked(now);
    for (const auto& item : items) HandleItemLocked(item, now);
}

void CSimPort::FlushHostLocked() {
    if (m_master < 0 || m_hostQueue.empty()) return;
    if (!m_slaveOpen) {
        TraceLocked("%zu bytes lost: the port is closed", m_hostQueue.size());
        m_hostQueue.clear();  // nobody listens: what the sensor says is lost on the line
        return;
    }
    if (!m_deliveryHeld) {
        const ssize_t n = ::write(m_master, m_hostQueue.data(), m_hostQueue.size());
        if (n > 0) m_hostQueue.erase(m_hostQueue.begin(), m_hostQueue.begin() + n);
    }
    if (m_hostQueue.size() > kHostBuffer) {
        m_counters.hostOverrunBytes += m_hostQueue.size() - kHostBuffer;
        m_hostQueue.resize(kHostBuffer);
    }
}

// ---------------------------------------------------------------------------------------------
// Requests

void CSimPort::HandleItemLocked(const CRequestParser::Item& item, std::int64_t now) {
    if (m_power != Power::On) return;  // what followed a restart request in the same burst is lost
    switch (item.kind) {
        case CRequestParser::Kind::Frame:
            m_frames.push_back({item.frame, item.checkOk, now});
            TraceLocked("rx %s(%u)%s", CommandName(item.frame.size() > 1 ? item.frame[1] : 0).c_str(),
                        item.frame.size() > 4 ? item.frame[4] : 0U, item.checkOk ? "" : " bad check");
            if (!item.checkOk) {
                ++m_counters.badFrames;
                return;  // a garbled request goes unanswered
            }
            HandleFrameLocked(item.frame, now);
            return;
        case CRequestParser::Kind::StopSequence:
            ++m_counters.stopSequences;
            TraceLocked("rx stop");
            HandleStopLocked();
            return;
        case CRequestParser::Kind::BrokenFrame:
            m_frames.push_back({item.frame, false, now});
            ++m_counters.badFrames;
            return;
        case CRequestParser::Kind::StrayByte:
            ++m_counters.strayBytes;
            return;
    }
}

void CSimPort::HandleFrameLocked(const Bytes& frame, std::int64_t now) {
    const std::uint8_t command = frame[1], address0 = frame[2], address1 = frame[3], length = frame[4];
    // Requests carry the bus address and 0xFF. Address 1 is what a program uses before it has
    // learned the sensor's address from the status answer, so every sensor answers it as well.
    if (address1 != 0xFF || (address0 != m_active.BusAddress() && address0 != 1)) return;
    if (m_stream.on) {
        // A streaming sensor listens for little but the stop sequence.
        if (command == 'E' && length == 1) {
            m_control = frame[5] != 0;
            SendAckLocked(now);  // at a record boundary, and nothing behind it until the next start
            if (m_group >= 0 && m_slot == 0 && m_answerControlInStream) return;
            if (m_group >= 0 && m_slot == 0)
                m_sim.StopGroupLocked(m_group);
            else
                StopStreamLocked();
        } else if (command == 'Z') {
            HandleStreamStartLocked(frame, now);
        }
        return;
    }
    switch (command) {
        case 'B':
            if (length == 0) return SendFrameLocked(StatusAnswerFrame(m_active), now);
            break;
        case 'D':
            if (length != 1) break;
            if (!BlockIndexOf(frame[5]) || (frame[5] == 3 && !m_active.hasSoftwareConfig))
                return SendNakLocked('?', now);
            return SendFrameLocked(BlockAnswerFrame(m_stored, frame[5], m_active.BusAddress()), now);
        case 'F':
            if (length == 33) return HandleWriteLocked(frame, now);
            break;
        case 'A':
            if (length == 0) {
                const auto r = ReadingLocked(now);
                Bytes data(9);
                wire::PutU16(std::span(data).subspan(0), r.wordA);
                wire::PutU16(std::span(data).subspan(2), r.wordB);
                wire::PutU16(std::span(data).subspan(4), static_cast<std::uint16_t>(r.readingA));
                wire::PutU16(std::span(data).subspan(6), static_cast<std::uint16_t>(r.readingB));
                data[8] = m_control ? 1 : 0;
                return SendFrameLocked(wire::BuildFrame('A', 0xFF, m_active.BusAddress(), data), now);
            }
            break;
        case 'E':
            if (length == 1) {
                m_control = frame[5] != 0;
                return SendAckLocked(now);
            }
            break;
        case 'K':
            if (length == 0) return BootLocked(now);
            break;
        case 'Z':
            return HandleStreamStartLocked(frame, now);
        case wire::kAck:
        case wire::kNak:
        case wire::kHello:
            return;  // the program's own acknowledgements need no answer
        default:
            break;
    }
    SendNakLocked('?', now);
}

void CSimPort::HandleWriteLocked(const Bytes& frame, std::int64_t now) {
    const std::uint8_t number = frame[5];
    Block block{};
    std::copy(frame.begin() + 6, frame.begin() + 38, block.begin());
    WrittenBlock written{number, frame, wire::BlockSumsValid(block), false};
    if (m_ignoreNextWrites > 0) {
        --m_ignoreNextWrites;
        m_writes.push_back(written);
        return;
    }
    // The stator header, the hardware block and the rotor's header and factory calibration are
    // written at the factory only.
    const bool writable =
        (number == 2 || number == 0x82 || number == 0x83 || (number == 3 && m_active.hasSoftwareConfig));
    if (m_nakNextWrites > 0 || !writable) {
        const std::uint8_t code = m_nakNextWrites > 0 ? m_nakCode : '?';
        if (m_nakNextWrites > 0) --m_nakNextWrites;
        m_writes.push_back(written);
        return SendNakLocked(code, now);
    }
    // Stored as sent, wrong sums and all: a block written spoiled is how the program switches a
    // user calibration off. What it changes takes effect at the next restart.
    m_stored.BlockByNumber(number) = block;
    written.accepted = true;
    m_writes.push_back(written);
    SendAckLocked(now);
}

void CSimPort::HandleStreamStartLocked(const Bytes& frame, std::int64_t now) {
    const std::uint8_t length = frame[4];
    if (length == 2 && frame[5] == 0x04 && frame[6] == 'A') {
        // The slave set-up of a multi-sensor interface: wait for the master's start.
        if (m_group < 0 || m_slot == 0) return SendNakLocked('=', now);
        m_stream.armedAsSlave = true;
        TraceLocked("armed as slave");
        return SendAckLocked(now);
    }
    const char channels = length == 5 ? static_cast<char>(frame[9]) : 0;
    const std::uint8_t rateCode = length == 5 ? frame[6] : 0;
    if (!m_active.canStream || length != 5 || frame[5] != 0x03 || rateCode == 0 ||
        (channels != 'A' && channels != 'B' && channels != 'C'))
        return SendNakLocked('=', now);
    SendAckLocked(now);
    if (m_group >= 0 && m_slot == 0) return m_sim.StartGroupLocked(m_group, channels, rateCode, now);
    StartStreamLocked(channels, rateCode, now);
}

void CSimPort::HandleStopLocked() {
    if (m_group >= 0 && m_slot == 0 && m_stream.on) return m_sim.StopGroupLocked(m_group);
    StopStreamLocked();
    m_stream.armedAsSlave = false;
}

// ---------------------------------------------------------------------------------------------
// Output

void CSimPort::SendFrameLocked(const Bytes& frame, std::int64_t now) {
    if (!LineMatchesLocked()) return;
    TraceLocked("tx %s", CommandName(frame[1]).c_str());
    ++m_counters.answers;
    Bytes stuffed = wire::Stuff(frame);
    if (m_options.answerDelayMs > 0) {
        m_delayed.push_back({now + m_options.answerDelayMs * kMs, std::move(stuffed)});
        return;
    }
    ToLineLocked(std::move(stuffed), now);
}

void CSimPort::SendAckLocked(std::int64_t now) {
    const Bytes ack = wire::BuildFrame(wire::kAck, 0xFF, m_active.BusAddress(), {});
    if (m_splitAckHead <= 0 || m_options.answerDelayMs > 0 || !LineMatchesLocked())
        return SendFrameLocked(ack, now);
    ++m_counters.answers;
    Bytes stuffed = wire::Stuff(ack);
    const auto head = static_cast<std::ptrdiff_t>(std::min<std::size_t>(m_splitAckHead, stuffed.size()));
    ToLineLocked(Bytes(stuffed.begin(), stuffed.begin() + head), now);
    // The rest is held back without keeping the line busy: records due meanwhile queue behind it
    // rather than being lost to an overrun.
    Bytes tail(stuffed.begin() + head, stuffed.end());
    const std::int64_t start = std::max(now, m_lineFreeAt);
    m_lineFreeAt = start + static_cast<std::int64_t>(tail.size()) * ByteTimeNs(m_active.Baud());
    m_line.push_back({m_lineFreeAt + m_splitAckPauseMs * kMs, std::move(tail)});
    m_splitAckHead = 0;
}

void CSimPort::SendNakLocked(std::uint8_t code, std::int64_t now) {
    ++m_counters.negativeAcks;
    const std::array<std::uint8_t, 1> data = {code};
    SendFrameLocked(wire::BuildFrame(wire::kNak, 0xFF, m_active.BusAddress(), data), now);
}

// The UART sends one byte per ten bit times; bytes are handed to the program once the last of them
// has left, so nothing arrives faster than the line carries it.
void CSimPort::ToLineLocked(Bytes bytes, std::int64_t at) {
    const std::int64_t start = std::max(at, m_lineFreeAt);
    m_lineFreeAt = start + static_cast<std::int64_t>(bytes.size()) * ByteTimeNs(m_active.Baud());
    m_line.push_back({m_lineFreeAt, std::move(bytes)});
}

void CSimPort::ReleaseLocked(const Bytes& bytes) {
    const auto& f = m_options.byteFaults;
    const bool random = f.drop > 0 || f.duplicate > 0 || f.corrupt > 0;
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    for (std::uint8_t b : bytes) {
        if (m_dropNextBytes > 0) {
            --m_dropNextBytes;
            ++m_counters.droppedBytes;
            continue;
        }
        if (!random) {
            m_hostQueue.push_back(b);
            continue;
        }
        if (chance(m_rng) < f.drop) {
            ++m_counters.droppedBytes;
            continue;
        }
        if (chance(m_rng) < f.corrupt) {
            b ^= static_cast<std::uint8_t>(1u << (m_rng() % 8));
            ++m_counters.corruptedBytes;
        }
        m_hostQueue.push_back(b);
        if (chance(m_rng) < f.duplicate) {
            m_hostQueue.push_back(b);
            ++m_counters.doubledBytes;
        }
    }
}

void CSimPort::EmitNoiseLocked(std::int64_t now) {
    const double rate = m_options.noiseBytesPerSecond;
    if (rate <= 0) return;
    if (m_nextNoiseAt == 0) m_nextNoiseAt = now;
    std::exponential_distribution<double> gap(rate);
    while (m_nextNoiseAt <= now) {
        // Noise is electrical: it reaches the program whatever the line settings.
        if (m_slaveOpen) {
            m_hostQueue.push_back(static_cast<std::uint8_t>(m_rng()));
            ++m_counters.noiseBytes;
        }
        m_nextNoiseAt += std::max<std::int64_t>(1000, static_cast<std::int64_t>(gap(m_rng) * 1e9));
    }
}

// ---------------------------------------------------------------------------------------------
// Measuring stream

void CSimPort::StartStreamLocked(char channels, std::uint8_t rateCode, std::int64_t t0) {
    TraceLocked("stream on, a record every %.1f ms", rateCode * 0.2);
    m_stream.on = true;
    m_stream.channels = channels;
    m_stream.rateCode = rateCode;
    m_stream.periodNs = static_cast<std::int64_t>(rateCode) * 200'000;
    m_stream.t0 = t0;
    m_stream.generated = 0;
    m_stream.streamedBefore = m_counters.streamedRecords;
    m_stream.lowest = {INT16_MAX, INT16_MAX};
    m_stream.highest = {INT16_MIN, INT16_MIN};
    m_stream.stallStart = t0;  // a stalled sensor stays stalled across starts
}

void CSimPort::StopStreamLocked() {
    if (m_stream.on) TraceStreamOffLocked();
    m_stream.on = false;
}

// How many records went to the line, and the span of the values of each channel they carried: a
// script that reads the program's files back counts the rows against them and knows each sensor's
// column by its values.
void CSimPort::TraceStreamOffLocked() const {
    const std::uint64_t records = m_counters.streamedRecords - m_stream.streamedBefore;
    std::string spans;
    for (const char channel : {'A', 'B'}) {
        const std::size_t c = channel == 'A' ? 0 : 1;
        if (records == 0 || (m_stream.channels != 'C' && m_stream.channels != channel)) continue;
        char span[80];
        std::snprintf(span, sizeof span, ", %c %.3f to %.3f %s", channel,
                      CShaftModel::ValueOf(m_active, channel, m_stream.lowest[c]),
                      CShaftModel::ValueOf(m_active, channel, m_stream.highest[c]),
                      CShaftModel::UnitOf(c == 0 ? m_active.channelA.signal : m_active.channelB.signal));
        spans += span;
    }
    TraceLocked("stream off after %llu records%s", static_cast<unsigned long long>(records), spans.c_str());
}

void CSimPort::EmitRecordsLocked(std::int64_t now) {
    if (!m_stream.on || m_stream.stalled || m_power != Power::On) return;
    // After a long hiccup of this thread the records due are sent at once (the rate over time stays
    // exact), but never more than a second's worth.
    const auto catchUp = static_cast<std::uint64_t>(1e9 / m_stream.periodNs) + 1;
    // A hiccup long enough to look like silence to the program is named in the trace: a run that
    // ends for want of values then shows whether the line was quiet that long.
    const std::int64_t firstDue = NextRecordDueLocked();
    if (now - firstDue >= kHiccupTracedNs)
        TraceLocked("hiccup: %lld ms late", static_cast<long long>((now - firstDue) / kMs));
    for (std::uint64_t n = 0; n < catchUp; ++n) {
        const std::int64_t due = NextRecordDueLocked();
        if (due > now) return;
        EmitRecordLocked(due);
    }
    m_stream.t0 = now - static_cast<std::int64_t>(m_stream.generated) * m_stream.periodNs;
}

std::int64_t CSimPort::NextRecordDueLocked() const {
    return m_stream.t0 + static_cast<std::int64_t>(m_stream.generated + 1) * m_stream.periodNs;
}

CShaftModel::Reading CSimPort::ReadingLocked(std::int64_t at) {
    return m_shaft.Read(m_active, m_sim.SecondsAt(at), m_sampleNo++, m_control);
}

void CSimPort::EmitRecordLocked(std::int64_t due) {
    const auto counter = static_cast<std::uint8_t>(m_stream.generated++);
    const auto r = ReadingLocked(due);
    if (m_skipRecords > 0) {
        --m_skipRecords;
        ++m_counters.skippedRecords;
        return;
    }
    if (!m_slaveOpen || !m_lineOk) {
        ++m_counters.silencedRecords;
        return;
    }
    Bytes record{counter};
    auto put = [&](std::int16_t v) {
        record.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
        record.push_back(static_cast<std::uint8_t>(v));
    };
    if (m_stream.channels != 'B') put(r.readingA);
    if (m_stream.channels != 'A') put(r.readingB);
    if (m_corruptNext) {
        m_corruptNext = false;
        record[0] ^= 0x55;
        ++m_counters.corruptedCounters;
    }
    // A record the UART cannot take because the line is still busy with earlier ones is lost.
    if (m_lineFreeAt - due > static_cast<std::int64_t>(kTransmitFifo) * ByteTimeNs(m_active.Baud())) {
        ++m_counters.overrunRecords;
        return;
    }
    ++m_counters.streamedRecords;
    for (std::size_t c = 0; c < 2; ++c) {
        const std::int16_t v = c == 0 ? r.readingA : r.readingB;
        m_stream.lowest[c] = std::min(m_stream.lowest[c], v);
        m_stream.highest[c] = std::max(m_stream.highest[c], v);
    }
    // Enough for the longest run the program records; beyond it the log stops growing.
    if (m_streamed.size() < 2'000'000) m_streamed.push_back({r.readingA, r.readingB});
    if (m_repeatNext) {
        m_repeatNext = false;
        ++m_counters.repeatedRecords;
        ToLineLocked(record, due);
    }
    ToLineLocked(std::move(record), due);
}

}  // namespace sensorsim
