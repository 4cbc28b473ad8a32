/*
 * Simulates an Ethernet interface module for tests. It has a TCP set-up port that speaks the menu
 * from ModuleMenu and a TCP data port whose bytes pass to and from a serial line, which can lead
 * to a simulated sensor. Start binds both ports, opens the line and launches one thread in Run,
 * which polls an eventfd, both listeners, both clients and the line, then hands each ready
 * descriptor to the accept, serve or pump method. Every member that thread uses is guarded by
 * m_mutex: methods ending in Locked expect it held, and public calls that change state write to
 * the eventfd so Run rebuilds its poll set. Storing settings ends the set-up session and starts a
 * reboot, during which both ports refuse connections until m_rebootEnds passes, and the chosen
 * Fault bends particular steps of this flow.
 */
#include "tools/module-sim/ModuleSim.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tools/module-sim/ModuleMenu.h"
#include "tools/sensor-sim/SensorSim.h"

namespace modulesim {

namespace {

// Uses the monotonic clock, so deadlines here do not move when the wall clock is changed.
long long NowMs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

// Takes the descriptor by reference and sets it to -1. A second close then does nothing, and every
// fd >= 0 check elsewhere means the descriptor is open.
void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// A listening socket on address:port (port 0: a free one), the port in *boundPort; -1 on failure.
// With listen false the socket only holds the port: connects to it are refused. Both kinds share
// the port, so one can take over from the other without the port ever being free.
int Listen(const std::string& address, int port, int* boundPort, std::string* error, bool listen = true) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1) {
        if (error) *error = "not an IPv4 address: " + address;
        return -1;
    }
    // Non-blocking, so accept4 in AcceptOne returns -1 instead of waiting when no connection is
    // pending.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // SO_REUSEPORT lets the holding socket and the listening socket be bound to the same port at
    // once. SO_REUSEADDR lets a port be bound again right after an earlier use.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        (listen && ::listen(fd, 4) != 0)) {
        if (error) *error = address + ":" + std::to_string(port) + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return -1;
    }
    // With port 0 the kernel picks the port, and getsockname reads back which one. Start stores
    // it, so SetupPort and DataPort report the real number.
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    *boundPort = ntohs(a.sin_port);
    return fd;
}

// TCP_NODELAY puts each small write, such as a single prompt, on the wire at once instead of
// holding it back to join later data.
int AcceptOne(int listenFd) {
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    return fd;
}

// Writes all of text to a non-blocking socket, waiting up to a second for room.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    const long long deadline = NowMs() + 1000;
    // A partial send advances done. EAGAIN, EWOULDBLOCK and EINTR wait up to 50 ms for room and
    // try again. Any other error, or passing the deadline, returns false, and callers then end the
    // session or drop the client.
    while (done < text.size()) {
        // With MSG_NOSIGNAL a closed peer gives an EPIPE error instead of a SIGPIPE that would end
        // the process.
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        pollfd p{fd, POLLOUT, 0};
        if (NowMs() >= deadline || ::poll(&p, 1, 50) < 0) return false;
    }
    return true;
}

// Only the listed rates map to a termios speed. Any other value, including the 0 that atoi gives
// for non-numeric text, yields B0.
speed_t SpeedOf(int baud) {
    switch (baud) {
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        case 460800:
            return B460800;
        case 921600:
            return B921600;
        default:
            return B0;
    }
}

// Bytes no module's menu holds, and no prompt's end among them.
std::string StrayBytes() {
    // The 200 bytes depend only on the index, so every call returns the same bytes. The characters
    // replaced with '#' are the ones that prompt texts end with.
    std::string bytes;
    for (int i = 0; i < 200; ++i) {
        char c = static_cast<char>((i * 2654435761u) >> 13);
        if (c == '?' || c == ')' || c == ':') c = '#';
        bytes += c;
    }
    return bytes;
}

// NewFirmware gives the good banner until the first reboot and the wrong version from then on.
// Faults that have nothing to do with the banner give Good.
Banner BannerFor(Fault fault, int reboots) {
    if (fault == Fault::NewFirmware && reboots > 0) return Banner::WrongVersion;
    switch (fault) {
        case Fault::ShortBanner:
            return Banner::Short;
        case Fault::WrongVersion:
            return Banner::WrongVersion;
        case Fault::NoModuleName:
            return Banner::NoModuleName;
        default:
            return Banner::Good;
    }
}

// Replaces only the first "{}"; a text without one comes back unchanged. WithValue("Baudrate ({})
// ? ", "9600") gives "Baudrate (9600) ? ".
std::string WithValue(const std::string& text, const std::string& value) {
    std::string out = text;
    const auto at = out.find("{}");
    if (at != std::string::npos) out.replace(at, 2, value);
    return out;
}

}  // namespace

// Holds the state of one set-up connection, created in AcceptSetupLocked and destroyed by
// EndSessionLocked. edited starts as a copy of m_settings and is copied back only by StoreLocked,
// so a dropped session leaves the stored settings unchanged.
struct CModuleSim::Session {
    // AwaitEnter lasts until the first carriage return, then comes Menu, and Section while one
    // section's prompts are being asked.
    enum class Phase { AwaitEnter, Menu, Section };
    Phase phase = Phase::AwaitEnter;
    const Section* section = nullptr;
    // Index into section->prompts of the prompt now awaiting its answer.
    std::size_t prompt = 0;
    // Bytes received that do not yet make a whole answer. An answer split across several reads is
    // joined here.
    std::string input;
    std::map<std::string, std::string> edited;
    // Index of this session's entry in m_transcripts, which records every byte the client sends.
    std::size_t transcript = 0;
    // Set for SilentAfterConnect. Input is then recorded but never answered, and the idle timeout
    // in Run does not apply.
    bool silent = false;
    long long lastInputMs = 0;
    // Texts to send at a time of their own.
    std::vector<std::pair<long long, std::string>> later;
    bool storeHeld = false;  // "9" came while the store was held
};

// Settings start at factory values and last across sessions and reboots for the life of the
// object.
CModuleSim::CModuleSim(ModuleOptions options) : m_options(std::move(options)) {
    m_settings = FactorySettings(m_options.channelBaud);
}

CModuleSim::~CModuleSim() {
    Stop();
}

// A second Start while the thread runs does nothing and reports success.
bool CModuleSim::Start(std::string* error) {
    if (m_thread.joinable()) return true;
    // With a sensor, the serial line is the slave side of the sensor simulator's first port.
    // Without one, m_uartPath stays empty, OpenUartLocked opens nothing, and data port bytes are
    // only recorded.
    if (m_options.sensor) {
        m_sensor = std::make_unique<sensorsim::CSensorSim>();
        sensorsim::PortOptions port;
        port.baud = m_options.sensorBaud;
        port.listInDeviceMap = false;
        m_sensor->AddSensor(*sensorsim::MakeProfile("pair"), port);
        if (!m_sensor->Start(error)) return false;
        m_uartPath = m_sensor->Port(0).SlavePath();
    }
    std::lock_guard lock(m_mutex);
    m_setupPort = m_options.setupPort;
    m_dataPort = m_options.dataPort;
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // The ports are bound once and kept, as a module keeps its ports: while the module is away
    // they only stop listening, so connects are refused and no one else takes them.
    m_setupListen = Listen(m_options.address, m_setupPort, &m_setupPort, error);
    // The data port is tried only if the set-up port bound. On either failure, error holds
    // Listen's message and whatever was opened is closed.
    m_dataListen = m_setupListen < 0 ? -1 : Listen(m_options.address, m_dataPort, &m_dataPort, error);
    if (m_dataListen < 0) {
        CloseListenersLocked();
        return false;
    }
    // Applies the current fault at once, so with Refuse the set-up port is already only held when
    // the thread starts.
    UpdateListeningLocked();
    OpenUartLocked();
    // Cleared here so that a Start after Stop runs the loop again.
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

// Sets m_stop under the lock and wakes poll, then joins without the lock, since Run needs the lock
// to finish its pass. Descriptors are closed only after the join, so the thread never polls a
// closed one.
void CModuleSim::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    Wake();
    if (m_thread.joinable()) m_thread.join();
    std::lock_guard lock(m_mutex);
    EndSessionLocked();
    CloseFd(m_dataClient);
    CloseListenersLocked();
    CloseFd(m_uart);
    CloseFd(m_wakeFd);
    if (m_sensor) m_sensor->Stop();
}

// Adding 1 to the eventfd makes a pending poll in Run return, so Run reads the changed state at
// once. The result of write is ignored.
void CModuleSim::Wake() {
    const std::uint64_t one = 1;
    if (m_wakeFd >= 0) [[maybe_unused]]
        auto n = ::write(m_wakeFd, &one, sizeof one);
}

void CModuleSim::UpdateListeningLocked() {
    // A port that stops listening is held by a socket that only holds it; one that listens again
    // takes over from that.
    auto set = [this](int& listenFd, int& holdFd, int port, bool want) {
        // Returns early when the port is already in the wanted state, so this can be called after
        // any change.
        if (want == (listenFd >= 0)) return;
        int bound = 0;
        if (want) {
            // The new listener is bound before the holder is closed, so the port is never free in
            // between. If binding fails, the holder stays and connects keep being refused.
            listenFd = Listen(m_options.address, port, &bound, nullptr);
            if (listenFd >= 0) CloseFd(holdFd);
        } else {
            // Likewise the holder is bound before the listener closes.
            holdFd = Listen(m_options.address, port, &bound, nullptr, false);
            CloseFd(listenFd);
        }
    };
    set(m_setupListen, m_setupHold, m_setupPort, !m_rebooting && m_options.fault != Fault::Refuse);
    set(m_dataListen, m_dataHold, m_dataPort, !m_rebooting);
}

void CModuleSim::CloseListenersLocked() {
    for (int* fd : {&m_setupListen, &m_dataListen, &m_setupHold, &m_dataHold}) CloseFd(*fd);
}

// Opens the line once and keeps it open. Each call reapplies raw mode and the speed from the
// stored channel.baud, so when a reboot ends the line runs at the newly stored rate.
void CModuleSim::OpenUartLocked() {
    if (m_uartPath.empty()) return;
    if (m_uart < 0) m_uart = ::open(m_uartPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_uart < 0) return;
    // atoi gives 0 for non-numeric text, and SpeedOf maps that to B0.
    const int baud = std::atoi(m_settings["channel.baud"].c_str());
    termios t{};
    ::tcgetattr(m_uart, &t);
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    // A rate the line cannot run at leaves the line at none: the sensor hears nothing it understands.
    ::cfsetspeed(&t, SpeedOf(baud));
    ::tcsetattr(m_uart, TCSANOW, &t);
    m_uartBaud = baud;
}

int CModuleSim::SetupPort() const {
    std::lock_guard lock(m_mutex);
    return m_setupPort;
}

int CModuleSim::DataPort() const {
    std::lock_guard lock(m_mutex);
    return m_dataPort;
}

std::string CModuleSim::DataTarget() const {
    return m_options.address + ":" + std::to_string(DataPort());
}

// Writes outside the menu flow from the caller's thread, under the lock. Returns false when no
// client is connected or the write fails, and a failed write also ends the session.
bool CModuleSim::SendUnasked(const std::string& text) {
    std::lock_guard lock(m_mutex);
    return SendToSetupLocked(text);
}

void CModuleSim::SetFault(Fault fault) {
    {
        std::lock_guard lock(m_mutex);
        // Whether a "9" is waiting must be read before the fault changes, so that StoreLocked runs
        // only for a store that was actually held.
        const bool held = m_options.fault == Fault::HeldStore && m_session && m_session->storeHeld;
        m_options.fault = fault;
        // A held store goes ahead once the hold is taken away.
        if (held && fault != Fault::HeldStore) StoreLocked(NowMs());
        // While rebooting, the listeners are left alone; they take on the new fault when the
        // reboot ends.
        if (!m_rebooting) {
            UpdateListeningLocked();
        } else if (m_rebootEnds < 0 && fault != Fault::RebootNeverReturns) {
            // A module that was not to return comes back now.
            m_rebootEnds = NowMs();
        }
    }
    // Wakes Run so it rebuilds its poll set and timeout for the new state.
    Wake();
}

// Takes effect at the next reboot; a reboot already running keeps its end time.
void CModuleSim::SetRebootMs(int ms) {
    std::lock_guard lock(m_mutex);
    m_options.rebootMs = ms;
}

// Each getter copies the value under the lock, so callers on other threads see a consistent value
// while Run keeps going.
std::vector<std::string> CModuleSim::SetupTranscripts() const {
    std::lock_guard lock(m_mutex);
    return m_transcripts;
}
int CModuleSim::SetupConnections() const {
    std::lock_guard lock(m_mutex);
    return m_setupConnections;
}
int CModuleSim::Reboots() const {
    std::lock_guard lock(m_mutex);
    return m_reboots;
}
bool CModuleSim::Rebooting() const {
    std::lock_guard lock(m_mutex);
    return m_rebooting;
}
std::map<std::string, std::string> CModuleSim::Settings() const {
    std::lock_guard lock(m_mutex);
    return m_settings;
}
std::string CModuleSim::Setting(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_settings.find(name);
    return it == m_settings.end() ? std::string() : it->second;
}
std::string CModuleSim::DataReceived() const {
    std::lock_guard lock(m_mutex);
    return m_dataReceived;
}
int CModuleSim::DataConnections() const {
    std::lock_guard lock(m_mutex);
    return m_dataConnections;
}

// --- the thread -----------------------------------------------------------------------------

void CModuleSim::Run() {
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        const long long now = NowMs();
        // A reboot whose time has passed reopens the line and lets the ports listen again. An
        // m_rebootEnds of -1 never passes.
        if (m_rebooting && m_rebootEnds >= 0 && now >= m_rebootEnds) {
            m_rebooting = false;
            OpenUartLocked();
            UpdateListeningLocked();
        }
        // A session with no input for longer than idleMs is closed. Silent sessions are exempt.
        if (m_session && !m_session->silent && now - m_session->lastInputMs > m_options.idleMs)
            EndSessionLocked();

        // poll ignores negative descriptors, so a closed listener, a missing client or an absent
        // line simply drops out of the set.
        pollfd p[6] = {{m_wakeFd, POLLIN, 0},      {m_setupListen, POLLIN, 0}, {m_dataListen, POLLIN, 0},
                       {m_setupClient, POLLIN, 0}, {m_dataClient, POLLIN, 0},  {m_uart, POLLIN, 0}};
        // The 200 ms cap makes the reboot and idle checks above run even when no descriptor is
        // ready.
        int timeout = 200;
        // A reboot ending in 80 ms gives a timeout of 80.
        if (m_rebooting && m_rebootEnds >= 0)
            timeout = static_cast<int>(std::clamp<long long>(m_rebootEnds - now, 0, 200));
        // Sends texts that are now due and shortens the timeout to the nearest one still pending.
        timeout = SendDueLocked(now, timeout);
        // The lock is free during poll so public calls can run. Calls that change state wake poll
        // through the eventfd.
        lock.unlock();
        ::poll(p, 6, timeout);
        lock.lock();
        if (m_stop) break;
        if (p[0].revents) {
            std::uint64_t value = 0;
            [[maybe_unused]] auto n = ::read(m_wakeFd, &value, sizeof value);
        }
        // A descriptor may have been closed by a public call while the lock was free. A client that
        // has ended its session is seen before a new one is taken, as it ended first.
        if (p[3].revents && p[3].fd == m_setupClient) ServeSetupLocked(NowMs());
        if (p[1].revents && p[1].fd == m_setupListen) AcceptSetupLocked();
        if (p[2].revents && p[2].fd == m_dataListen) AcceptDataLocked();
        // Either data descriptor being ready pumps both directions.
        if ((p[4].revents || p[5].revents) && (p[4].fd == m_dataClient || p[5].fd == m_uart))
            PumpDataLocked();
    }
}

void CModuleSim::AcceptSetupLocked() {
    const int fd = AcceptOne(m_setupListen);
    if (fd < 0) return;
    // One set-up session at a time, as on the module.
    if (m_setupClient >= 0) {
        ::close(fd);
        return;
    }
    m_setupClient = fd;
    ++m_setupConnections;
    // Answers edit a copy of the settings last stored, not the stored settings themselves.
    m_session = std::make_unique<Session>();
    m_session->edited = m_settings;
    m_session->transcript = m_transcripts.size();
    m_session->lastInputMs = NowMs();
    m_transcripts.emplace_back();
    // A silent session gets no banner, but it still counts as a connection and has a transcript.
    if (m_options.fault == Fault::SilentAfterConnect) {
        m_session->silent = true;
        return;
    }
    SendToSetupLocked(BannerText(BannerFor(m_options.fault, m_reboots)));
}

void CModuleSim::AcceptDataLocked() {
    const int fd = AcceptOne(m_dataListen);
    if (fd < 0) return;
    // Only one data client at a time: a second connection is closed as soon as it is accepted.
    if (m_dataClient >= 0) {
        ::close(fd);
        return;
    }
    m_dataClient = fd;
    ++m_dataConnections;
}

bool CModuleSim::SendToSetupLocked(const std::string& text) {
    if (m_setupClient < 0) return false;
    if (WriteAll(m_setupClient, text)) return true;
    EndSessionLocked();
    return false;
}

// Afterwards m_session is null. Any caller that may have ended the session must check it before
// touching the session again.
void CModuleSim::EndSessionLocked() {
    CloseFd(m_setupClient);
    m_session.reset();
}

// Reads at most 1024 bytes per pass. Any bytes left make poll report the socket again on the next
// pass.
void CModuleSim::ServeSetupLocked(long long now) {
    char buffer[1024];
    const ssize_t n = ::recv(m_setupClient, buffer, sizeof buffer, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        // The client has gone: what was not stored is forgotten.
        EndSessionLocked();
        return;
    }
    // EAGAIN or EINTR: nothing to read on this pass.
    if (n < 0) return;
    HandleSetupInputLocked(std::string(buffer, static_cast<std::size_t>(n)), now);
}

void CModuleSim::HandleSetupInputLocked(const std::string& bytes, long long now) {
    // s refers into m_session. After any step that may end the session, the loop checks m_session
    // before using s again.
    Session& s = *m_session;
    // Bytes are recorded before the silent and fault checks, so the transcript holds input that is
    // never answered.
    m_transcripts[s.transcript] += bytes;
    s.lastInputMs = now;
    if (s.silent) return;
    if (HandleFaultInputLocked()) return;
    s.input += bytes;
    // Each pass consumes one complete answer or menu line from s.input and returns when no
    // complete one is left. Several answers arriving in one read are therefore handled in order.
    for (;;) {
        if (!m_session) return;
        if (s.phase == Session::Phase::Section) {
            const Prompt& prompt = s.section->prompts[s.prompt];
            std::size_t used = 0;
            std::string value;
            if (prompt.answer == Answer::Key) {
                // A key prompt needs just one byte: "Y" stores "Y", while "\r" leaves the value
                // unchanged.
                if (s.input.empty()) return;
                used = 1;
                // A carriage return takes the value shown.
                if (s.input[0] != '\r') value = s.input.substr(0, 1);
            } else {
                // For a TwoLines prompt, the input "01\r30\r" consumes 6 bytes and stores "01",
                // the text before the first carriage return.
                const auto first = s.input.find('\r');
                if (first == std::string::npos) return;
                used = first + 1;
                if (prompt.answer == Answer::TwoLines) {
                    const auto second = s.input.find('\r', first + 1);
                    if (second == std::string::npos) return;
                    used = second + 1;
                }
                value = s.input.substr(0, first);
            }
            s.input.erase(0, used);
            // An empty answer keeps the value shown.
            if (!value.empty()) s.edited[prompt.setting] = value;
            // Prompt 1 of section 0 is the second address part. While the menu is delayed the
            // phase is already Menu, so anything typed in the meantime is read as menu lines.
            if (m_options.fault == Fault::StallInSection && s.section->key == '0' && s.prompt == 1) {
                // Two prompts shown, then nothing for a while, then the menu as if the section had
                // ended.
                s.phase = Session::Phase::Menu;
                SendLaterLocked(MainMenuText(), m_options.stallMs);
                continue;
            }
            if (++s.prompt < s.section->prompts.size()) {
                SendPromptLocked();
            } else {
                s.phase = Session::Phase::Menu;
                SendMenuLocked();
            }
            continue;
        }
        const auto end = s.input.find('\r');
        if (end == std::string::npos) return;
        const std::string line = s.input.substr(0, end);
        s.input.erase(0, end + 1);
        // Any first line, empty or not, leads to the summary of the session's settings, followed
        // by the menu.
        if (s.phase == Session::Phase::AwaitEnter) {
            s.phase = Session::Phase::Menu;
            SendToSetupLocked(SummaryText(s.edited));
            SendMenuLocked();
            continue;
        }
        // Under UnaskedStore a "9" only shows the menu again, and that menu schedules a stored
        // notice of its own. Under HeldStore the store waits for SetFault to remove the hold.
        if (line == "9") {
            if (m_options.fault == Fault::UnaskedStore) {
                SendMenuLocked();
                continue;
            }
            if (m_options.fault == Fault::ExitsWithoutSave) {
                SendToSetupLocked(kExitText);
                EndSessionLocked();
                return;
            }
            if (m_options.fault == Fault::HeldStore) {
                s.storeHeld = true;
                return;
            }
            StoreLocked(now);
            if (!m_session) return;
            continue;
        }
        if (line == "8") {
            SendToSetupLocked(kExitText);
            EndSessionLocked();
            return;
        }
        // Only a one-character line can name a section, so "05", an empty line, or a key with no
        // section just shows the menu again.
        const Section* section = line.size() == 1 ? FindSection(line[0]) : nullptr;
        // The connection closes right after a valid section key, before the section's first prompt
        // is sent.
        if (section && m_options.fault == Fault::DropInSection) {
            EndSessionLocked();
            return;
        }
        if (!section) {
            SendMenuLocked();
            continue;
        }
        s.phase = Session::Phase::Section;
        s.section = section;
        s.prompt = 0;
        SendPromptLocked();
    }
}

// Sends only the first half of the menu, so its closing "Your choice ? " never arrives.
void CModuleSim::SendMenuLocked() {
    if (m_options.fault == Fault::PartialMenu) {
        const std::string menu = MainMenuText();
        SendToSetupLocked(menu.substr(0, menu.size() / 2));
        return;
    }
    if (!SendToSetupLocked(MainMenuText())) return;
    // After each menu, kStoredText follows unaskedMs later even though nothing was stored.
    if (m_options.fault == Fault::UnaskedStore) SendLaterLocked(kStoredText, m_options.unaskedMs);
}

// These faults answer every input the same way. Returning true keeps the bytes away from the menu
// logic, though the transcript already holds them.
bool CModuleSim::HandleFaultInputLocked() {
    if (m_options.fault == Fault::StoredToEverything) {
        SendToSetupLocked("Parameters stored ? ");
        return true;
    }
    if (m_options.fault == Fault::Garbage) {
        SendToSetupLocked(StrayBytes());
        return true;
    }
    return false;
}

// The text is queued on the session, so it is dropped if the session ends before it is due. Wake
// makes Run shorten its poll timeout to suit.
void CModuleSim::SendLaterLocked(const std::string& text, int delayMs) {
    if (m_session) m_session->later.emplace_back(NowMs() + delayMs, text);
    Wake();
}

// Returns the wait until the earliest text still queued, at most fallback. With fallback 200 and
// one text due in 30 ms, it returns 30.
int CModuleSim::SendDueLocked(long long now, int fallback) {
    if (!m_session) return fallback;
    // The queue lives in the session, so due texts are moved out of it before any of them is sent.
    std::vector<std::string> due;
    long long wait = fallback;
    auto& later = m_session->later;
    for (auto it = later.begin(); it != later.end();) {
        if (it->first <= now) {
            due.push_back(std::move(it->second));
            it = later.erase(it);
        } else {
            wait = std::min(wait, it->first - now);
            ++it;
        }
    }
    // Sending may end the session.
    for (const std::string& text : due)
        if (!SendToSetupLocked(text)) break;
    return static_cast<int>(std::max(wait, 0LL));
}

// Indexing edited with [] inserts an empty value for a setting it lacks, which then shows as "()".
void CModuleSim::SendPromptLocked() {
    const Prompt& prompt = m_session->section->prompts[m_session->prompt];
    SendToSetupLocked(WithValue(prompt.text, m_session->edited[prompt.setting]));
}

// The session's edits become the stored settings, and the line speed picks them up when the reboot
// ends. Under NeverRestarts the session stays open and the menu is sent again.
void CModuleSim::StoreLocked(long long now) {
    m_settings = m_session->edited;
    SendToSetupLocked(kStoredText);
    if (m_options.fault == Fault::NeverRestarts) {
        SendMenuLocked();
        return;
    }
    EndSessionLocked();
    BeginRebootLocked(now);
}

// Drops the data client and turns both ports into holders. With rebootMs 1500 at time 10000 the
// reboot ends at 11500; under RebootNeverReturns it lasts until SetFault chooses another fault.
void CModuleSim::BeginRebootLocked(long long now) {
    ++m_reboots;
    m_rebooting = true;
    CloseFd(m_dataClient);
    UpdateListeningLocked();
    m_rebootEnds = m_options.fault == Fault::RebootNeverReturns ? -1 : now + m_options.rebootMs;
}

// Makes one read from the data client per pass, recording the bytes and passing them to the line,
// then drains the line until read returns nothing. An error or end of stream on either socket
// drops the data client.
void CModuleSim::PumpDataLocked() {
    char buffer[4096];
    if (m_dataClient >= 0) {
        const ssize_t n = ::recv(m_dataClient, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            CloseFd(m_dataClient);
        } else if (n > 0) {
            m_dataReceived.append(buffer, static_cast<std::size_t>(n));
            if (m_uart >= 0) [[maybe_unused]]
                auto w = ::write(m_uart, buffer, static_cast<std::size_t>(n));
        }
    }
    if (m_uart >= 0) {
        for (;;) {
            const ssize_t n = ::read(m_uart, buffer, sizeof buffer);
            if (n <= 0) break;
            // Without a client the channel's data is lost, as on the module.
            if (m_dataClient >= 0 &&
                !WriteAll(m_dataClient, std::string(buffer, static_cast<std::size_t>(n))))
                CloseFd(m_dataClient);
        }
    }
}

// These are the textual names of the faults, and ParseFault matches input against them.
const char* FaultName(Fault fault) {
    switch (fault) {
        case Fault::None:
            return "none";
        case Fault::SilentAfterConnect:
            return "silent";
        case Fault::ShortBanner:
            return "short-banner";
        case Fault::WrongVersion:
            return "wrong-version";
        case Fault::NoModuleName:
            return "no-name";
        case Fault::RebootNeverReturns:
            return "no-return";
        case Fault::Refuse:
            return "refuse";
        case Fault::DropInSection:
            return "drop";
        case Fault::StallInSection:
            return "stall";
        case Fault::UnaskedStore:
            return "unasked-store";
        case Fault::StoredToEverything:
            return "stored-echo";
        case Fault::NeverRestarts:
            return "no-restart";
        case Fault::NewFirmware:
            return "new-firmware";
        case Fault::ExitsWithoutSave:
            return "no-save";
        case Fault::Garbage:
            return "garbage";
        case Fault::PartialMenu:
            return "partial";
        case Fault::HeldStore:
            return "held-store";
    }
    // Reached only for a value outside the enumerators.
    return "none";
}

// Compares name with FaultName of each listed fault, so "stall" gives StallInSection. *fault is
// left untouched when nothing matches.
bool ParseFault(const std::string& name, Fault* fault) {
    for (Fault f : {Fault::None, Fault::SilentAfterConnect, Fault::ShortBanner, Fault::WrongVersion,
                    Fault::NoModuleName, Fault::RebootNeverReturns, Fault::Refuse, Fault::DropInSection,
                    Fault::StallInSection, Fault::UnaskedStore, Fault::StoredToEverything,
                    Fault::NeverRestarts, Fault::NewFirmware, Fault::ExitsWithoutSave, Fault::Garbage,
                    Fault::PartialMenu, Fault::HeldStore}) {
        if (name == FaultName(f)) {
            *fault = f;
            return true;
        }
    }
    return false;
}

}  // namespace modulesim
