/*
 * Serves as the test's end of a simulated serial port: a pseudo-terminal slave opened non-blocking
 * and raw at the chosen speed. Writes are retried until every byte has gone out. Reads come in
 * three kinds: an exact count before a deadline (ReadCount), everything that arrives in a time
 * window (ReadFor), or a frame in which doubled 0x02 bytes are collapsed (ReadFrame). Request and
 * RequestFrame are a Write followed by the matching read, and WaitHangUp notices the port going
 * away. Hex turns hex text into bytes, and WaitUntil polls a predicate every millisecond.
 */
#include "tests/sensor-sim/PtyClient.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <sstream>

namespace sensorsim_test {

// Reads whitespace-separated hex numbers until the first token that is not one, keeping the low
// byte of each: "02 4b 1ff" gives 02 4B FF.
Bytes Hex(std::string_view text) {
    Bytes out;
    std::istringstream in{std::string(text)};
    unsigned v = 0;
    while (in >> std::hex >> v) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// When open fails, m_fd stays negative and SetBaud is skipped.
CPtyClient::CPtyClient(const std::string& path, int baud) {
    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd >= 0) SetBaud(baud);
}

CPtyClient::~CPtyClient() {
    Close();
}

void CPtyClient::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

// cfmakeraw turns off echo and line editing so bytes pass unchanged, CLOCAL ignores the modem
// lines, and CREAD enables reading. Any rate other than 230400 or 115200 becomes 9600.
void CPtyClient::SetBaud(int baud) {
    termios t{};
    ::tcgetattr(m_fd, &t);
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    const speed_t speed = baud == 230400 ? B230400 : baud == 115200 ? B115200 : B9600;
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    ::tcsetattr(m_fd, TCSANOW, &t);
}

// On the non-blocking descriptor, write can take part of the data or fail while the buffer is
// full, so it sleeps 1 ms and tries again, with no time limit.
void CPtyClient::Write(const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else
            ::usleep(1000);
    }
}

// The condition is checked once more after the deadline, so one that turns true at the last moment
// still counts.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return done();
        ::usleep(1000);
    }
    return true;
}

// Asks read for no more than the bytes still missing, so later bytes stay queued for the next
// call. It returns short on timeout, hang-up, error or end-of-file: asking for 21 when only 15
// come gives those 15 once the time runs out. A poll that times out only loops back to the
// deadline check.
Bytes CPtyClient::ReadCount(std::size_t count, int timeoutMs) {
    Bytes out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < count) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0 || !(p.revents & POLLIN)) {
            if (p.revents & (POLLHUP | POLLERR)) break;
            continue;
        }
        std::uint8_t buffer[4096];
        const ssize_t n = ::read(m_fd, buffer, std::min(sizeof buffer, count - out.size()));
        if (n <= 0) break;
        out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}

// Keeps collecting until the whole window has passed, even after data stops, and ends early only
// when poll reports something other than readable data, or a read fails.
Bytes CPtyClient::ReadFor(int ms) {
    Bytes out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        if (!(p.revents & POLLIN)) break;
        std::uint8_t buffer[4096];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0) break;
        out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}

Bytes CPtyClient::Request(const Bytes& request, std::size_t answerLength, int timeoutMs) {
    Write(request);
    return ReadCount(answerLength, timeoutMs);
}

// After the first byte, each 0x02 arrives twice; the first of each pair is kept and its twin
// dropped, so length counts bytes after collapsing. With length 3, the input 02 41 02 02 gives 02
// 41 02, and the twin is read off afterwards.
Bytes CPtyClient::ReadFrame(std::size_t length, int timeoutMs) {
    Bytes frame;
    bool pending = false;  // a 0x02 after the start byte waits for its twin
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (frame.size() < length) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        const Bytes one = ReadCount(1, static_cast<int>(left.count()));
        if (one.empty()) break;
        if (frame.empty() || one[0] != 0x02) {
            frame.push_back(one[0]);
            continue;
        }
        if (pending) {
            pending = false;
            continue;
        }
        pending = true;
        frame.push_back(0x02);
    }
    if (pending) ReadCount(1, timeoutMs);  // the twin of a final 0x02
    return frame;
}

Bytes CPtyClient::RequestFrame(const Bytes& request, std::size_t length, int timeoutMs) {
    Write(request);
    return ReadFrame(length, timeoutMs);
}

// Polls in 50 ms slices and counts POLLHUP, POLLERR, a read returning 0 or EIO as a hang-up; any
// data read while waiting is thrown away.
bool CPtyClient::WaitHangUp(int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        if (p.revents & (POLLHUP | POLLERR)) return true;
        std::uint8_t buffer[256];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno == EIO)) return true;
    }
    return false;
}

}  // namespace sensorsim_test
