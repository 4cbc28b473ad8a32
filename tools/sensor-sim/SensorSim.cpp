/*
 * Runs simulated sensor ports and the single thread that serves them. Ports are added first, each
 * becoming a CSimPort at the next index of m_ports, and multi-sensor interfaces also record their
 * port indexes in m_groups. Start opens every pseudo-terminal and starts the Run thread. Run holds
 * m_mutex except while it waits in ppoll, so port state is only changed under that lock. Stop sets
 * m_stopRequested, signals the eventfd so the wait ends at once, joins the thread and closes every
 * port.
 */
#include "tools/sensor-sim/SensorSim.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>

namespace sensorsim {

// Returns monotonic time in nanoseconds. All stream deadlines and SecondsAt are measured on this
// clock, so wall-clock changes do not move them.
std::int64_t NowNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

double RecordsPerSecond(std::uint8_t rateCode) {
    // The record period is rateCode × 0.2 ms, so code 25 gives 5000 / 25 = 200 records a second.
    // Code 0 gives 0 rather than dividing by zero.
    return rateCode ? 5000.0 / rateCode : 0.0;
}

std::uint8_t RateCodeForIndex(int rateIndex) {
    static constexpr std::array<std::uint8_t, 13> kRateCodes = {1,  2,  4,   5,   10,  20, 25,
                                                                27, 50, 100, 151, 200, 250};
    // An index outside 0 to 12, negative ones included, falls back to code 25.
    return rateIndex >= 0 && rateIndex < 13 ? kRateCodes[rateIndex] : 25;
}

// The eventfd is non-blocking, so neither Wake nor the drain in Run can block the caller or the
// I/O thread.
CSensorSim::CSensorSim() : m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CSensorSim::~CSensorSim() {
    // Stop joins the thread before the descriptor is closed, so Run never polls a closed eventfd.
    Stop();
    if (m_wakeFd >= 0) ::close(m_wakeFd);
}

int CSensorSim::AddSensor(SensorProfile profile, PortOptions options) {
    options.kind = PortKind::Sensor;
    // The index is the port's position in m_ports, which is the value Port(index) expects.
    const int index = PortCount();
    m_ports.push_back(std::make_unique<CSimPort>(*this, index, std::move(profile), std::move(options)));
    return index;
}

std::vector<int> CSensorSim::AddSensors(const SensorProfile& profile, int count, PortOptions options) {
    std::vector<int> indexes;
    for (int i = 0; i < count; ++i) {
        SensorProfile p = profile;
        // Port i gets serial 123456 + i, seed options.seed + i and shaft i, so no two ports send
        // identical data. A count of 0 or less adds nothing and returns an empty list.
        p.SetSerialNumber(123456 + static_cast<std::uint32_t>(i));
        PortOptions o = options;
        o.seed = options.seed + static_cast<std::uint32_t>(i);
        const int index = AddSensor(std::move(p), std::move(o));
        m_ports[index]->m_shaft = CShaftModel(i);
        indexes.push_back(index);
    }
    return indexes;
}

int CSensorSim::AddDevice(PortOptions options) {
    const int index = PortCount();
    // A device port reuses the "pair" profile with its description emptied. Its behaviour comes
    // from options.kind, which AddSensor would overwrite with Sensor.
    SensorProfile none = *MakeProfile("pair");
    none.description.clear();
    m_ports.push_back(std::make_unique<CSimPort>(*this, index, std::move(none), std::move(options)));
    return index;
}

std::vector<int> CSensorSim::AddMultiSensorInterface(int ports, PortOptions options, std::uint32_t serial) {
    // Ports outside 1 to 4 are clamped, so a call asking for 6 ports builds an interface of 4.
    ports = std::clamp(ports, 1, 4);
    std::vector<int> indexes;
    // The group number is the position the index list takes in m_groups. The front of that list,
    // slot 0, is the master that StartGroupLocked looks up.
    const int group = static_cast<int>(m_groups.size());
    for (int slot = 0; slot < ports; ++slot) {
        SensorProfile p = *MakeProfile("multi");
        p.SetSerialNumber(serial);
        p.SetMultiSensorPosition(static_cast<std::uint8_t>(slot + 1), static_cast<std::uint8_t>(ports));
        PortOptions o = options;
        o.seed = options.seed + static_cast<std::uint32_t>(slot);
        const int index = AddSensor(std::move(p), std::move(o));
        m_ports[index]->m_group = group;
        m_ports[index]->m_slot = slot;
        // With oneShaftForTheInterface set, every slot reads shaft 0. Otherwise slot n reads shaft
        // n.
        m_ports[index]->m_shaft = CShaftModel(options.oneShaftForTheInterface ? 0 : slot);
        indexes.push_back(index);
    }
    m_groups.push_back(indexes);
    return indexes;
}

std::vector<int> CSensorSim::AddSearchScenario() {
    SensorProfile fast = *MakeProfile("pair");
    fast.SetSerialNumber(230400);
    SensorProfile slow = *MakeProfile("pair");
    slow.SetSerialNumber(115200);
    SensorProfile streaming = *MakeProfile("pair");
    streaming.SetSerialNumber(424242);
    streaming.blocks[3][26] = 2;  // 1250 records a second: what 115200 baud carries with both channels
    // Block 3 is resealed after the change, because ConverterCalibration only accepts blocks whose
    // sums check.
    wire::SealBlock(streaming.blocks[3]);
    // A braced list evaluates its elements left to right, so the ports are added, and their
    // indexes returned, in the order listed.
    return {AddSensor(fast, {.baud = 230400}), AddSensor(slow, {.baud = 115200}),
            AddDevice({.kind = PortKind::Silent}), AddDevice({.kind = PortKind::Noise, .seed = 7}),
            AddSensor(streaming, {.baud = 115200, .alreadyStreaming = true})};
}

bool CSensorSim::Start(std::string* error) {
    // A second call while the thread runs does nothing and reports success.
    if (Running()) return true;
    std::lock_guard lock(m_mutex);
    m_startNs = NowNs();
    for (auto& port : m_ports) {
        // If any port fails to open, every port opened so far is closed again and no thread is
        // started.
        if (!port->OpenPtyLocked(error, false, port->m_options.comNumber)) {
            for (auto& p : m_ports) p->ClosePtyLocked();
            return false;
        }
        if (port->m_options.alreadyStreaming) {
            // A port that is already streaming starts at m_startNs. Ports of an interface stream
            // channel A, lone sensors stream 'C'. The rate comes from the rate index stored in
            // byte 26 of block 3.
            port->StartStreamLocked(port->m_group >= 0 ? 'A' : 'C',
                                    RateCodeForIndex(port->m_active.blocks[3][26]), m_startNs);
        }
    }
    m_stopRequested = false;
    // The thread starts only after every port is open and streaming, so Run's first pass sees them
    // all.
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CSensorSim::Stop() {
    // The thread is joined only if it was started. Ports are closed either way, so Stop also works
    // after a failed or missing Start.
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stopRequested = true;
        }
        // Setting the flag alone would leave Run asleep in ppoll for up to a second. The eventfd
        // write ends that wait.
        Wake();
        m_thread.join();
    }
    std::lock_guard lock(m_mutex);
    for (auto& port : m_ports) port->ClosePtyLocked();
}

void CSensorSim::Wake() {
    const std::uint64_t one = 1;
    // Each write adds 1 to the eventfd counter. Run's single read takes the whole sum, so several
    // wakes collapse into one.
    [[maybe_unused]] auto n = ::write(m_wakeFd, &one, sizeof one);
}

void CSensorSim::Run() {
    // Named so that a measurement of the program can leave the simulated sensors out.
    pthread_setname_np(pthread_self(), "sensor-sim");
    // The sensors are devices of their own, which a busy computer does not slow down: the thread
    // that plays them takes precedence over the computer's other work where the process may ask
    // for it (it mostly waits, and needs little). Without that right it runs as it is.
    [[maybe_unused]] const int niced = ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), -20);
    std::vector<pollfd> fds;
    std::vector<CSimPort*> polled;
    std::array<std::uint8_t, 4096> buffer{};
    std::unique_lock lock(m_mutex);
    while (!m_stopRequested) {
        std::int64_t now = NowNs();
        // The wait is capped at one second even when no port has an earlier deadline.
        std::int64_t wake = now + 1'000'000'000;
        fds.assign(1, pollfd{m_wakeFd, POLLIN, 0});
        polled.clear();
        for (auto& port : m_ports) {
            port->ServiceLocked(now);
            wake = std::min(wake, port->NextWakeLocked(now));
            if (port->m_master < 0 || !port->m_slaveOpen) continue;
            const short events = static_cast<short>(
                POLLIN | (port->m_hostQueue.empty() || port->m_deliveryHeld ? 0 : POLLOUT));
            fds.push_back(pollfd{port->m_master, events, 0});
            polled.push_back(port.get());
        }
        // The lock is released during the wait, so other threads can change ports meanwhile. The
        // descriptor check below covers that case.
        lock.unlock();
        const std::int64_t wait = std::max<std::int64_t>(0, wake - NowNs());
        const timespec timeout{static_cast<time_t>(wait / 1'000'000'000),
                               static_cast<long>(wait % 1'000'000'000)};
        const int ready = ::ppoll(fds.data(), fds.size(), &timeout, nullptr);
        lock.lock();
        // Zero means the timeout passed. Negative means an error or interruption. Either way the
        // loop goes back to servicing deadlines.
        if (ready <= 0) continue;
        if (fds[0].revents & POLLIN) {
            std::uint64_t drained = 0;
            [[maybe_unused]] auto n = ::read(m_wakeFd, &drained, sizeof drained);
        }
        now = NowNs();
        for (std::size_t i = 1; i < fds.size(); ++i) {
            CSimPort* port = polled[i - 1];
            // The port may have been unplugged (and its descriptor reused) while this thread waited.
            if (port->m_master != fds[i].fd || !fds[i].revents) continue;
            if (fds[i].revents & POLLIN) {
                for (;;) {
                    // The master is read until read returns 0 or fails, so one wake-up consumes
                    // all pending input, up to 4096 bytes per call.
                    const ssize_t n = ::read(port->m_master, buffer.data(), buffer.size());
                    if (n <= 0) break;
                    port->OnInputLocked(buffer.data(), static_cast<std::size_t>(n), now);
                }
            }
            // POLLHUP is checked after the read, so bytes written just before the program closed
            // its end are still delivered.
            if (fds[i].revents & POLLHUP) port->OnSlaveClosedLocked();
        }
    }
}

// The master streams the channels it was asked for (channel A when it starts the interface; both,
// say, when it measures alone); each armed slave streams channel A, as its set-up asked.
void CSensorSim::StartGroupLocked(int group, char channels, std::uint8_t rateCode, std::int64_t now) {
    CSimPort& master = *m_ports[m_groups[group].front()];
    // Every sensor starts on the master's signal, a little after the master's acknowledgement, so
    // that the acknowledgement is through before the first record of any port.
    const std::int64_t t0 = now + master.m_options.multiStartDelayMs * 1'000'000LL -
                            static_cast<std::int64_t>(rateCode) * 200'000;
    for (int index : m_groups[group]) {
        CSimPort& port = *m_ports[index];
        // Slaves that were not armed are left alone. Armed ones are disarmed once started, so the
        // next start needs a fresh set-up.
        if (&port != &master && !port.m_stream.armedAsSlave) continue;
        if (&port != &master && port.m_ackGroupStart) port.SendAckLocked(now);
        port.StartStreamLocked(&port == &master ? channels : 'A', rateCode, t0);
        port.m_stream.armedAsSlave = false;
    }
}

void CSensorSim::StopGroupLocked(int group) {
    // Every port of the group is stopped and disarmed, master and slaves alike, whatever state
    // each one was in.
    for (int index : m_groups[group]) {
        m_ports[index]->StopStreamLocked();
        m_ports[index]->m_stream.armedAsSlave = false;
    }
}

}  // namespace sensorsim
