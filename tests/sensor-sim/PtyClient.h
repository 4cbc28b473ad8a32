// The program's end of a simulated port, reduced to what the simulator's own tests need: open the
// slave raw at a baud rate, write request bytes, read what comes back within a time-out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sensorsim_test {

using Bytes = std::vector<std::uint8_t>;

// How long a read of what must come may wait: it only tells a hang from a loaded machine. Reads
// that must find nothing give their own short window.
inline constexpr int kWaitMs = 30000;

// Waits until done holds (false after timeoutMs), looking every millisecond.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs);

// "02 42 FF" -> {0x02, 0x42, 0xFF}
Bytes Hex(std::string_view text);

class CPtyClient {
public:
    CPtyClient(const std::string& path, int baud);
    ~CPtyClient();
    CPtyClient(const CPtyClient&) = delete;
    CPtyClient& operator=(const CPtyClient&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    void SetBaud(int baud);
    void Write(const Bytes& bytes);
    // Reads until count bytes have arrived or timeoutMs has passed.
    Bytes ReadCount(std::size_t count, int timeoutMs = kWaitMs);
    // Reads everything that arrives within ms.
    Bytes ReadFor(int ms);
    Bytes Request(const Bytes& request, std::size_t answerLength, int timeoutMs = kWaitMs);
    // Reads one frame of the given unstuffed length and returns it unstuffed (every doubled 0x02
    // after the start byte made single), for answers whose content may hold 0x02.
    Bytes ReadFrame(std::size_t length, int timeoutMs = kWaitMs);
    Bytes RequestFrame(const Bytes& request, std::size_t length, int timeoutMs = kWaitMs);
    // True when the other side hung up within timeoutMs.
    bool WaitHangUp(int timeoutMs);
    void Close();

private:
    int m_fd = -1;
};

}  // namespace sensorsim_test
