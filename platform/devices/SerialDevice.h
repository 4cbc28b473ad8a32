// One open serial device (a real port or a pseudo-terminal) over the terminal interface.
//
// Opening is exclusive: the terminal's exclusive mode keeps other unprivileged openers out and an
// advisory lock keeps out every program that takes it too, root included, so a second opener gets
// "in use". The device runs raw, non-blocking; reads return at once with what is queued.
//
// Threads: one thread may wait for input and read (the receive thread) while others write; a write
// holds no lock of its own. Interrupt() and Cancel() may be called from any thread at any time.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "platform/UniqueFd.h"
#include "platform/WinTypes.h"
#include "platform/devices/CommTypes.h"

namespace plat {

// Why an open failed, as far as the caller needs to tell the user.
enum class SerialOpenError {
    None,
    InUse,        // another program (or another port object) holds the device
    NotFound,     // no such device
    Unsupported,  // the settings cannot be applied to this device
    Other,
};

class CSerialDevice {
public:
    // What ended a wait for input.
    enum class Wake {
        Input,        // bytes can be read (or the device reports its end: the read tells)
        Interrupted,  // Interrupt() was called
        HangUp,       // the device has gone
        Timeout,
    };

    ~CSerialDevice();
    CSerialDevice(const CSerialDevice&) = delete;
    CSerialDevice& operator=(const CSerialDevice&) = delete;

    // Opens path exclusively, raw, non-blocking. nullptr on failure, with the reason and errno. Where
    // the process keeps away from the machine's devices (SystemDevices.h), a character device that is
    // no pseudo-terminal is not found.
    static std::unique_ptr<CSerialDevice> Open(const std::string& path, SerialOpenError* error = nullptr,
                                               int* errnoOut = nullptr);

    const std::string& Path() const { return m_path; }

    // Applies baud rate, data bits, parity, stop bits, flow control and the DTR/RTS lines of dcb.
    // Standard rates only; anything the device refuses answers false (LastErrno tells why).
    // Flow control: Xon/Xoff in either direction, CTS output flow (the kernel couples it with RTS
    // input flow); DSR flow and DTR handshake have no kernel support and run as none.
    bool Configure(const DCB& dcb);

    // Writes all bytes. timeoutMs 0 waits as long as it takes; Cancel() ends the wait. True when
    // every byte went to the driver. *written (if given) says how many did.
    bool Write(std::span<const BYTE> bytes, DWORD timeoutMs, std::size_t* written = nullptr);

    // Reads what is queued, at most buffer.size() bytes: the count (0 when nothing is queued), or
    // -1 when the device has gone or failed.
    long ReadAvailable(std::span<BYTE> buffer);

    // Waits until input is readable (only when wantInput), the device hangs up, Interrupt() is
    // called, or timeoutMs passes (-1: no limit).
    Wake WaitInput(bool wantInput, int timeoutMs);
    void Interrupt();

    // Ends blocking writes and drains now and until ResetCancel().
    void Cancel();
    void ResetCancel();
    bool IsCancelled() const { return m_cancelled.load(); }

    // Waits until the output queue is empty, at most timeoutMs; false on time-out or cancel.
    bool Drain(DWORD timeoutMs);

    std::optional<DWORD> InQueue() const;
    std::optional<DWORD> OutQueue() const;
    bool PurgeRx();
    bool PurgeTx();

    // MS_* bits of the modem lines; a device without modem lines (a pseudo-terminal) reports none.
    bool GetModemStatus(DWORD* status) const;
    // Line changes and break: a device without them (a pseudo-terminal) counts them as done.
    bool SetRts(bool on);
    bool SetDtr(bool on);
    bool SetBreak(bool on);

    // CE_* error flags, and EV_CTS/EV_DSR/EV_RING/EV_BREAK/EV_ERR events, seen since the last call.
    // Devices that count no line events report none.
    void TakeLineEvents(DWORD* errorFlags, DWORD* events);

    // errno of the last failed call.
    int LastErrno() const { return m_lastErrno.load(); }

private:
    CSerialDevice(int fd, std::string path);
    bool SetModemBit(int bit, bool on);
    bool Fail();

    struct Counters {
        int cts = 0, dsr = 0, rng = 0, frame = 0, overrun = 0, parity = 0, brk = 0, bufOverrun = 0;
    };
    std::optional<Counters> ReadCounters() const;

    const CUniqueFd m_fd;
    const std::string m_path;
    const CUniqueFd m_wakeFd;    // Interrupt(): counted, consumed by WaitInput
    const CUniqueFd m_cancelFd;  // Cancel(): stays readable until ResetCancel()
    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_lastErrno{0};
    std::mutex m_counterMutex;
    std::optional<Counters> m_counters;
};

}  // namespace plat
