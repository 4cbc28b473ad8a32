/*
 * Wraps one terminal descriptor as a serial port: Open checks, locks and claims the node,
 * Configure turns a DCB into raw termios settings, and the other methods read, write, wait and
 * query the line through ioctl and poll. Two eventfds sit beside the device descriptor. The wake
 * one lets Interrupt end one WaitInput. The cancel one stays readable, so Cancel ends every Write
 * and Drain until ResetCancel reads it back. Failures store errno in an atomic that LastErrno
 * reports. TakeLineEvents compares the kernel's line counters with the previous snapshot under a
 * mutex.
 */
#include "platform/devices/SerialDevice.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

#include "platform/SystemDevices.h"

namespace plat {

namespace {

// Pairs a numeric rate, as a DCB carries it, with the termios speed constant the kernel takes;
// termios accepts only these codes, not plain numbers.
struct BaudEntry {
    DWORD rate;
    speed_t code;
};

// Only the exact rates listed are accepted. A rate in between, such as 14400, has no code and
// makes Configure fail with EINVAL.
constexpr BaudEntry kBaudRates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

// Linear search that returns nullopt for any rate not in the table, 0 included.
std::optional<speed_t> SpeedCode(DWORD rate) {
    for (const auto& e : kBaudRates)
        if (e.rate == rate) return e.code;
    return std::nullopt;
}

// A device without modem lines or break (a pseudo-terminal) answers these.
bool IsNotSupported(int err) {
    // Callers that meet one of these treat the call as done rather than failed.
    return err == ENOTTY || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP;
}

// Monotonic milliseconds, so the deadlines in Write and Drain are unaffected when the wall clock
// is changed.
std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Maps an errno from Open to a coarse reason. EBUSY comes from opening a terminal held in
// exclusive mode and EWOULDBLOCK from the non-blocking flock. Anything unlisted, such as EACCES or
// EMFILE, becomes Other.
SerialOpenError ErrorFor(int err) {
    switch (err) {
        case EBUSY:
        case EWOULDBLOCK:
            return SerialOpenError::InUse;
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return SerialOpenError::NotFound;
        default:
            return SerialOpenError::Other;
    }
}

// A device of the machine that a process keeping away from them must not open: any character device
// but a pseudo-terminal (the simulated sensors' and the Ethernet bridge's ports are those). Opening a
// serial port alone already raises its modem lines. Told before the open, by the file system the
// node is on.
bool KeptAway(const std::string& path) {
    // When devices are not hidden, nothing is kept away.
    if (!SystemDevicesHidden()) return false;
    struct stat st {};
    // A missing node, or one that is no character device, passes here; the open itself then
    // reports what is wrong.
    if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    struct statfs fs {};
    // If statfs fails, the device is kept away as well.
    return ::statfs(path.c_str(), &fs) != 0 || fs.f_type != DEVPTS_SUPER_MAGIC;
}

}  // namespace

// Takes ownership of fd. The eventfds are non-blocking, so reading an unsignalled one returns at
// once. Either may be invalid, which Open checks.
CSerialDevice::CSerialDevice(int fd, std::string path)
    : m_fd(fd),
      m_path(std::move(path)),
      m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      m_cancelFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CSerialDevice::~CSerialDevice() {
    // The exclusive mode outlives this descriptor on a pseudo-terminal whose other side stays
    // open, so give it up explicitly; the advisory lock ends with the descriptor.
    ::ioctl(m_fd.Get(), TIOCNXCL);
}

std::unique_ptr<CSerialDevice> CSerialDevice::Open(const std::string& path, SerialOpenError* error,
                                                   int* errnoOut) {
    // Reports both the coarse reason and the raw errno, then returns nullptr. A descriptor opened
    // so far closes when fd or device goes out of scope.
    auto fail = [&](int err) -> std::unique_ptr<CSerialDevice> {
        if (error) *error = ErrorFor(err);
        if (errnoOut) *errnoOut = err;
        return nullptr;
    };
    // An empty path counts as not found.
    if (path.empty()) return fail(ENOENT);
    // ENODEV maps to NotFound, so a kept-away device looks absent rather than refused.
    if (KeptAway(path)) return fail(ENODEV);
    // O_NOCTTY keeps the port from becoming the controlling terminal. O_NONBLOCK keeps the open
    // from waiting for carrier and makes every later read and write non-blocking.
    CUniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return fail(errno);
    // A regular file or other non-terminal is refused as ENOTTY, which maps to Other.
    if (!::isatty(fd.Get())) return fail(ENOTTY);
    // When another descriptor holds the lock, flock fails with EWOULDBLOCK, which is reported as
    // InUse.
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) return fail(errno);
    // A device that does not support exclusive mode is kept by the advisory lock alone.
    if (::ioctl(fd.Get(), TIOCEXCL) != 0 && !IsNotSupported(errno)) return fail(errno);
    // The descriptor moves into the object before the eventfd check, so a failure there still
    // closes it through the destructor.
    std::unique_ptr<CSerialDevice> device(new CSerialDevice(fd.Release(), path));
    if (!device->m_wakeFd || !device->m_cancelFd) return fail(EMFILE);
    if (error) *error = SerialOpenError::None;
    if (errnoOut) *errnoOut = 0;
    return device;
}

// Records errno and returns false, so failing paths can end with return Fail(). Where the failure
// is the code's own, errno is set first, as Configure does with EINVAL.
bool CSerialDevice::Fail() {
    m_lastErrno = errno;
    return false;
}

bool CSerialDevice::Configure(const DCB& dcb) {
    termios t{};
    // Starts from the current settings, so fields not touched here keep their values. cfmakeraw
    // then turns off line editing, echo and character translation.
    if (::tcgetattr(m_fd.Get(), &t) != 0) return Fail();
    ::cfmakeraw(&t);
    // Clears every framing and flow bit, so the switches below start from none. CLOCAL ignores the
    // modem's carrier and CREAD turns the receiver on.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t.c_cflag |= CLOCAL | CREAD;
    // Only 5 to 8 data bits exist. Any other ByteSize fails before anything is written to the
    // device.
    switch (dcb.ByteSize) {
        case 5:
            t.c_cflag |= CS5;
            break;
        case 6:
            t.c_cflag |= CS6;
            break;
        case 7:
            t.c_cflag |= CS7;
            break;
        case 8:
            t.c_cflag |= CS8;
            break;
        default:
            errno = EINVAL;
            return Fail();
    }
    switch (dcb.Parity) {
        case NOPARITY:
            break;
        case ODDPARITY:
            t.c_cflag |= PARENB | PARODD;
            break;
        case EVENPARITY:
            t.c_cflag |= PARENB;
            break;
        // Mark and space parity use CMSPAR. With PARODD the parity bit is always 1 (mark); without
        // it, always 0 (space).
        case MARKPARITY:
            t.c_cflag |= PARENB | PARODD | CMSPAR;
            break;
        case SPACEPARITY:
            t.c_cflag |= PARENB | CMSPAR;
            break;
        default:
            errno = EINVAL;
            return Fail();
    }
    // Received parity is checked only when dcb asks for it. Otherwise the bit is still sent, but
    // errors in input pass unchecked.
    if (dcb.Parity != NOPARITY && dcb.fParity) t.c_iflag |= INPCK;
    // termios has no 1.5 stop bits, so ONE5STOPBITS runs as two.
    if (dcb.StopBits == ONE5STOPBITS || dcb.StopBits == TWOSTOPBITS) t.c_cflag |= CSTOPB;
    if (dcb.fOutX) t.c_iflag |= IXON;
    if (dcb.fInX) t.c_iflag |= IXOFF;
    // A zero character in dcb keeps the fixed default instead of turning software flow off.
    t.c_cc[VSTART] = dcb.XonChar ? static_cast<cc_t>(dcb.XonChar) : 0x11;
    t.c_cc[VSTOP] = dcb.XoffChar ? static_cast<cc_t>(dcb.XoffChar) : 0x13;
    // CRTSCTS also drives RTS for input, which is why RTS is left alone below when it is set.
    if (dcb.fOutxCtsFlow) t.c_cflag |= CRTSCTS;
    // With O_NONBLOCK, one wanted byte makes an empty read answer EAGAIN and keeps 0 for the end of
    // the device.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    auto speed = SpeedCode(dcb.BaudRate);
    if (!speed) {
        errno = EINVAL;
        return Fail();
    }
    ::cfsetispeed(&t, *speed);
    ::cfsetospeed(&t, *speed);
    if (::tcsetattr(m_fd.Get(), TCSANOW, &t) != 0) return Fail();
    // tcsetattr succeeds when any part took; check that the rate did. (Framing is not checked: a
    // pseudo-terminal always runs 8 bits without parity and says so.)
    termios check{};
    if (::tcgetattr(m_fd.Get(), &check) != 0) return Fail();
    if (::cfgetospeed(&check) != *speed) {
        errno = EINVAL;
        return Fail();
    }
    // DTR is raised unless dcb disables it, so handshake mode runs as on. The results of SetDtr
    // and SetRts do not affect what Configure returns.
    SetDtr(dcb.fDtrControl != DTR_CONTROL_DISABLE);
    // With CTS flow the kernel drives RTS, so RTS is set only without it.
    if (!dcb.fOutxCtsFlow) SetRts(dcb.fRtsControl != RTS_CONTROL_DISABLE);
    return true;
}

// Loops write until every byte is with the driver, waiting in poll between partial writes. All
// rounds share one deadline: with timeoutMs 1000 and 300 ms spent on the first part, the rest
// waits at most 700 ms.
bool CSerialDevice::Write(std::span<const BYTE> bytes, DWORD timeoutMs, std::size_t* written) {
    std::size_t done = 0;
    const std::int64_t deadline = NowMs() + timeoutMs;
    auto finish = [&](bool ok) {
        if (written) *written = done;
        return ok;
    };
    while (done < bytes.size()) {
        // Checked before each write, so a Cancel from another thread stops the loop even while the
        // device keeps taking bytes.
        if (m_cancelled) {
            m_lastErrno = ECANCELED;
            return finish(false);
        }
        const ssize_t n = ::write(m_fd.Get(), bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        // A write that returns 0 falls through to the poll, as EAGAIN does.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return finish(Fail());
        int wait = -1;
        // With timeoutMs 0, poll gets -1 and waits without limit.
        if (timeoutMs != 0) {
            const std::int64_t left = deadline - NowMs();
            if (left <= 0) {
                m_lastErrno = ETIMEDOUT;
                return finish(false);
            }
            wait = static_cast<int>(left);
        }
        // The cancel eventfd is watched so that Cancel wakes a blocked poll; the loop then sees
        // m_cancelled and stops.
        pollfd fds[2] = {{m_fd.Get(), POLLOUT, 0}, {m_cancelFd.Get(), POLLIN, 0}};
        if (::poll(fds, 2, wait) < 0 && errno != EINTR) return finish(Fail());
        // A hung-up or invalid device takes no more bytes, so EIO ends the write with the count
        // done so far.
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            m_lastErrno = EIO;
            return finish(false);
        }
    }
    return finish(true);
}

// Because Configure sets VMIN to 1, a read of 0 means hang-up, and an empty queue shows as EAGAIN,
// which returns 0.
long CSerialDevice::ReadAvailable(std::span<BYTE> buffer) {
    // An empty buffer returns 0 without touching the device, so 0 here does not prove the queue is
    // empty.
    if (buffer.empty()) return 0;
    for (;;) {
        const ssize_t n = ::read(m_fd.Get(), buffer.data(), buffer.size());
        if (n > 0) return static_cast<long>(n);
        if (n == 0) {
            m_lastErrno = EIO;  // end of the device: hung up
            return -1;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN) return 0;
        Fail();
        return -1;
    }
}

CSerialDevice::Wake CSerialDevice::WaitInput(bool wantInput, int timeoutMs) {
    // With wantInput false, only hang-up, error, the wake eventfd or the time-out end the wait:
    // poll reports POLLHUP and POLLERR without being asked.
    pollfd fds[2] = {{m_fd.Get(), static_cast<short>(wantInput ? POLLIN : 0), 0}, {m_wakeFd.Get(), POLLIN, 0}};
    for (;;) {
        const int r = ::poll(fds, 2, timeoutMs);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            Fail();
            return Wake::HangUp;
        }
        if (r == 0) return Wake::Timeout;
        break;
    }
    // The wake is checked first, so Interrupt wins over pending input. Reading the eventfd resets
    // its count, so several Interrupt calls before one wait end only that wait.
    if (fds[1].revents & POLLIN) {
        std::uint64_t count = 0;
        [[maybe_unused]] auto n = ::read(m_wakeFd.Get(), &count, sizeof count);
        return Wake::Interrupted;
    }
    if (fds[0].revents & POLLIN) return Wake::Input;
    // Neither input nor a wake: poll returned for POLLHUP, POLLERR or POLLNVAL on the device.
    m_lastErrno = EIO;
    return Wake::HangUp;
}

void CSerialDevice::Interrupt() {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(m_wakeFd.Get(), &one, sizeof one);
}

// The flag is set before the eventfd is signalled, so a waiter woken by it already sees the flag.
void CSerialDevice::Cancel() {
    m_cancelled = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(m_cancelFd.Get(), &one, sizeof one);
}

void CSerialDevice::ResetCancel() {
    std::uint64_t count = 0;
    // Reading clears the counter. Because the eventfd is non-blocking, a reset without an earlier
    // Cancel returns at once.
    [[maybe_unused]] auto n = ::read(m_cancelFd.Get(), &count, sizeof count);
    m_cancelled = false;
}

// Checks the output queue every 2 ms, with poll on the cancel eventfd as a sleep that Cancel cuts
// short. If TIOCOUTQ fails, the queue counts as empty and Drain answers true.
bool CSerialDevice::Drain(DWORD timeoutMs) {
    const std::int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        auto queued = OutQueue();
        if (!queued || *queued == 0) return true;
        if (m_cancelled || NowMs() >= deadline) return false;
        pollfd cancel{m_cancelFd.Get(), POLLIN, 0};
        ::poll(&cancel, 1, 2);
    }
}

std::optional<DWORD> CSerialDevice::InQueue() const {
    int n = 0;
    // FIONREAD gives the count of bytes waiting to be read; nullopt when the device does not
    // answer it.
    if (::ioctl(m_fd.Get(), FIONREAD, &n) != 0) return std::nullopt;
    return static_cast<DWORD>(n);
}

std::optional<DWORD> CSerialDevice::OutQueue() const {
    int n = 0;
    // TIOCOUTQ counts bytes written but not yet sent.
    if (::ioctl(m_fd.Get(), TIOCOUTQ, &n) != 0) return std::nullopt;
    return static_cast<DWORD>(n);
}

bool CSerialDevice::PurgeRx() {
    // Discards unread input; on failure Fail keeps errno and the call yields false.
    return ::tcflush(m_fd.Get(), TCIFLUSH) == 0 || Fail();
}
bool CSerialDevice::PurgeTx() {
    return ::tcflush(m_fd.Get(), TCOFLUSH) == 0 || Fail();
}

bool CSerialDevice::GetModemStatus(DWORD* status) const {
    int bits = 0;
    DWORD ms = 0;
    // A device without modem lines reports a status of 0, and the call still succeeds.
    if (::ioctl(m_fd.Get(), TIOCMGET, &bits) == 0) {
        if (bits & TIOCM_CTS) ms |= MS_CTS_ON;
        if (bits & TIOCM_DSR) ms |= MS_DSR_ON;
        if (bits & TIOCM_RI) ms |= MS_RING_ON;
        if (bits & TIOCM_CD) ms |= MS_RLSD_ON;
    } else if (!IsNotSupported(errno)) {
        return false;
    }
    if (status) *status = ms;
    return true;
}

bool CSerialDevice::SetModemBit(int bit, bool on) {
    // TIOCMBIS sets and TIOCMBIC clears only the given bit, so the other lines keep their state.
    if (::ioctl(m_fd.Get(), on ? TIOCMBIS : TIOCMBIC, &bit) == 0 || IsNotSupported(errno)) return true;
    return Fail();
}

bool CSerialDevice::SetRts(bool on) {
    return SetModemBit(TIOCM_RTS, on);
}
bool CSerialDevice::SetDtr(bool on) {
    return SetModemBit(TIOCM_DTR, on);
}

bool CSerialDevice::SetBreak(bool on) {
    // TIOCSBRK holds the line in break until TIOCCBRK, so the break lasts as long as the caller
    // leaves it on.
    if (::ioctl(m_fd.Get(), on ? TIOCSBRK : TIOCCBRK) == 0 || IsNotSupported(errno)) return true;
    return Fail();
}

std::optional<CSerialDevice::Counters> CSerialDevice::ReadCounters() const {
    serial_icounter_struct ic{};
    // Running totals of line changes and receive errors kept by the driver. Devices that keep none
    // give nullopt, and TakeLineEvents then reports nothing.
    if (::ioctl(m_fd.Get(), TIOCGICOUNT, &ic) != 0) return std::nullopt;
    return Counters{ic.cts, ic.dsr, ic.rng, ic.frame, ic.overrun, ic.parity, ic.brk, ic.buf_overrun};
}

// Compares the counters with the snapshot from the previous call. A change of any size sets the
// matching flag. The first call only takes the snapshot and reports nothing. The mutex keeps two
// callers from both taking, or both missing, the same change.
void CSerialDevice::TakeLineEvents(DWORD* errorFlags, DWORD* events) {
    DWORD flags = 0;
    DWORD ev = 0;
    std::lock_guard lock(m_counterMutex);
    auto now = ReadCounters();
    if (now && m_counters) {
        const Counters& was = *m_counters;
        if (now->frame != was.frame) flags |= CE_FRAME;
        if (now->overrun != was.overrun) flags |= CE_OVERRUN;
        if (now->parity != was.parity) flags |= CE_RXPARITY;
        if (now->bufOverrun != was.bufOverrun) flags |= CE_RXOVER;
        if (now->brk != was.brk) {
            flags |= CE_BREAK;
            ev |= EV_BREAK;
        }
        if (now->cts != was.cts) ev |= EV_CTS;
        if (now->dsr != was.dsr) ev |= EV_DSR;
        if (now->rng != was.rng) ev |= EV_RING;
        // EV_ERR follows any receive error other than break. A frame error gives CE_FRAME and
        // EV_ERR; a break alone gives CE_BREAK and EV_BREAK.
        if (flags & ~CE_BREAK) ev |= EV_ERR;
    }
    // A failed read stores nullopt, so the next call again only takes a snapshot.
    m_counters = now;
    if (errorFlags) *errorFlags = flags;
    if (events) *events = ev;
}

}  // namespace plat
