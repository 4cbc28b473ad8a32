#include "ports/Comm2.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <span>

#include "platform/MessageLoop.h"
#include "platform/devices/DeviceWatcher.h"
#include "ports/PortDetailList.h"

namespace {

// While the caller asks for line events or for input events without reading, the device is
// sampled this often (the terminal interface has no waitable notice of either).
constexpr int kSampleMs = 20;
constexpr DWORD kTxEmptyTimeoutMs = 5000;
constexpr DWORD kLineEvents = EV_CTS | EV_DSR | EV_BREAK | EV_ERR | EV_RING;

}  // namespace

CComm2::CComm2(CPortMan* owner, bool flag) : CPort(owner, flag) {
    m_dwInQueueSize = 65536;
    m_dwOutQueueSize = 4096;
    m_timeouts.ReadIntervalTimeout = MAXDWORD;
    m_timeouts.WriteTotalTimeoutConstant = 5000;
}

CComm2::~CComm2() {
    Close(false);
    WaitReceiveEnded();
}

DWORD CComm2::BuildCommMask(DWORD baseMask, DWORD eventMask, bool hasDataCallback) {
    baseMask = hasDataCallback ? (baseMask | EV_RXCHAR) : (baseMask & ~EV_RXCHAR);
    return (baseMask | eventMask) & 0xFFFF;
}

bool CComm2::Open(const std::string& name, const DCB* dcb, CPortDataFunctor* dataCallback, DWORD blockSize,
                  CPortEventFunctor* eventCallback, DWORD eventMask) {
    Close(false);
    if (dcb) m_dcbApplied = *dcb;
    // A failure of this opening tells its own reason, never one left from an earlier call.
    m_dwLastErrorFlags = 0;
    m_nLastErrno = 0;
    plat::SerialOpenError error = plat::SerialOpenError::None;
    int err = 0;
    auto device = plat::CSerialDevice::Open(name, &error, &err);
    if (!device) {
        m_nLastErrno = err;
        return false;
    }
    m_pDevice = std::move(device);
    const auto record = DetectedPortList().FindRecord(name);
    m_strPortName = record ? record->m_strPortName : std::string();
    // Every failure from here on closes the device again, so it is never left held. What lies in
    // the device's queue from before the opening (an answer that came after the port was last
    // closed: a pseudo-terminal or a USB device keeps it) answers nothing this opening asks, and is
    // dropped before the reception starts: taken in, it would be read as the answer to the next
    // request, or make a probed sensor look like a device that floods the line.
    if (!ApplySettings() || !PurgeRx() || !StartReceive(dataCallback, blockSize, eventCallback, eventMask)) {
        m_pDevice.reset();
        return false;
    }
    return true;
}

bool CComm2::ApplySettings() {
    if (!m_pDevice) return false;
    m_dcbApplied.fDsrSensitivity = 0;
    m_dcbApplied.fBinary = 1;
    m_dcbApplied.XonLim = 100;
    m_dcbApplied.XoffLim = 100;
    m_dcbApplied.DCBlength = 28;
    m_dcbApplied.XonChar = 0x11;
    m_dcbApplied.XoffChar = 0x13;
    WaitTxEmpty();
    const bool ok = m_pDevice->Configure(m_dcbApplied);
    if (!ok) {
        m_nLastErrno = m_pDevice->LastErrno();
        m_dwLastErrorFlags = m_pDevice->LastErrno() == EINVAL ? CE_MODE : CE_IOE;
    }
    RefreshModemStatus();
    return ok;
}

bool CComm2::Close(bool) {
    if (!m_pDevice) return true;
    m_pDevice->Cancel();
    StopReceive();
    m_pDevice->PurgeTx();
    m_pDevice->PurgeRx();
    m_pDevice.reset();
    return true;
}

void CComm2::CancelIo() {
    if (auto device = m_pDevice) device->Cancel();
}

void CComm2::WakeReceiveLoop() {
    if (auto device = m_pDevice) device->Interrupt();
}

DWORD CComm2::Read(BYTE* buffer, DWORD count) {
    if (!m_pDevice || !buffer) return 0;
    const long n = m_pDevice->ReadAvailable(std::span<BYTE>(buffer, count));
    if (n < 0) {
        m_nLastErrno = m_pDevice->LastErrno();
        return 0;
    }
    return static_cast<DWORD>(n);
}

void CComm2::NoteLineErrors(DWORD flags) {
    if (flags) m_dwLastErrorFlags = flags;
}

DWORD CComm2::ReadAvailable(BYTE* buffer, DWORD maximum) {
    if (!m_pDevice) return 0;
    DWORD flags = 0;
    m_pDevice->TakeLineEvents(&flags, nullptr);
    // Line errors are recorded but do not hold back what is queued: the bytes of an answer that
    // arrived with an error would otherwise wait for the next byte, which may never come.
    NoteLineErrors(flags);
    const auto queued = m_pDevice->InQueue();
    const DWORD want = queued ? std::min(maximum, *queued) : maximum;
    return want ? Read(buffer, want) : 0;
}

int CComm2::ReadChar() {
    BYTE b = 0;
    return Read(&b, 1) == 1 ? b : -1;
}

int CComm2::ReadByte(DWORD* value) {
    BYTE b = 0;
    if (Read(&b, 1) != 1) return 0;
    if (value) *value = b;
    return 1;
}

bool CComm2::WriteByte(BYTE byte) {
    return Write(&byte, 1);
}

DWORD CComm2::WriteTimeout(DWORD count) const {
    return m_timeouts.WriteTotalTimeoutMultiplier * count + m_timeouts.WriteTotalTimeoutConstant;
}

bool CComm2::Write(const BYTE* buffer, DWORD count) {
    auto device = m_pDevice;
    if (!device || (!buffer && count)) return false;
    const bool ok = device->Write(std::span<const BYTE>(buffer, count), WriteTimeout(count));
    if (!ok) {
        m_nLastErrno = device->LastErrno();
        if (device->LastErrno() == ETIMEDOUT) m_dwLastErrorFlags = CE_PTO;
    }
    return ok;
}

// The terminal driver takes the bytes at once unless its buffer is full; then this waits like
// Write, since there is no completion to come back for.
bool CComm2::WriteAsync(const BYTE* buffer, DWORD count) {
    return Write(buffer, count);
}

DWORD CComm2::GetInQueueCount() {
    return m_pDevice ? m_pDevice->InQueue().value_or(0) : 0;
}

DWORD CComm2::GetOutQueueCount() {
    if (!m_pDevice) return 0;
    DWORD flags = 0;
    m_pDevice->TakeLineEvents(&flags, nullptr);
    NoteLineErrors(flags);
    return m_pDevice->OutQueue().value_or(0);
}

// Waiting for the device's own drain needs no help from the receive thread, so nothing is
// suspended; the wait is bounded.
void CComm2::WaitTxEmpty() {
    if (m_pDevice) m_pDevice->Drain(kTxEmptyTimeoutMs);
}

bool CComm2::PurgeRx() {
    if (!m_pDevice) return false;
    if (m_pDevice->PurgeRx()) return true;
    m_nLastErrno = m_pDevice->LastErrno();
    return false;
}

bool CComm2::SetTimeouts(const COMMTIMEOUTS* timeouts) {
    if (!timeouts) return false;
    m_timeouts = *timeouts;
    return m_pDevice != nullptr;
}

UINT CComm2::GetLastErrorId() {
    const DWORD flags = m_dwLastErrorFlags;
    if (flags == 0) {
        // Without line errors the last failed call tells: the device held by another opener, a
        // descriptor that is no longer valid, or any other failure to open.
        const int err = m_nLastErrno;
        if (err == EBUSY || err == EWOULDBLOCK) return IDS_PORT_IN_USE;
        if (err == EBADF) return IDS_PORT_PARAMS_UNSUPPORTED;
        return IDS_PORT_OPEN_FAILED;
    }
    if (flags & CE_MODE) return IDS_PORT_PARAMS_UNSUPPORTED;
    if (flags & (CE_OVERRUN | CE_RXOVER)) return IDS_PORT_OVERRUN_ERROR;
    if (flags & CE_FRAME) return IDS_PORT_FRAME_ERROR;
    if (flags & CE_RXPARITY) return IDS_PORT_PARITY_ERROR;
    if (flags & CE_IOE) return IDS_PORT_IO_ERROR;
    // A full transmit buffer has no text of its own; it shares the overrun text.
    if (flags & CE_TXFULL) return IDS_PORT_OVERRUN_ERROR;
    if (flags & CE_PTO) return IDS_PORT_TIMEOUT;
    return IDS_PORT_UNKNOWN_ERROR;
}

void CComm2::RefreshModemStatus() {
    DWORD status = 0;
    if (m_pDevice && m_pDevice->GetModemStatus(&status)) m_dwModemStatus = status;
}

bool CComm2::GetModemStatus(DWORD* status) {
    return m_pDevice && m_pDevice->GetModemStatus(status);
}
bool CComm2::SetRts() {
    return m_pDevice && m_pDevice->SetRts(true);
}
bool CComm2::ClrRts() {
    return m_pDevice && m_pDevice->SetRts(false);
}
bool CComm2::SetDtr() {
    return m_pDevice && m_pDevice->SetDtr(true);
}
bool CComm2::ClrDtr() {
    return m_pDevice && m_pDevice->SetDtr(false);
}
bool CComm2::SetBreak() {
    return m_pDevice && m_pDevice->SetBreak(true);
}
bool CComm2::ClearBreak() {
    return m_pDevice && m_pDevice->SetBreak(false);
}

bool CComm2::DrainInput(plat::CSerialDevice& device, std::vector<BYTE>& buffer, DWORD blockSize, bool* gone,
                        std::size_t* read) {
    for (;;) {
        const long n = device.ReadAvailable(std::span<BYTE>(buffer.data(), blockSize));
        if (n < 0) {
            *gone = true;
            return false;
        }
        if (n > 0) {
            if (read) *read += static_cast<std::size_t>(n);
            if (CPortDataFunctor* callback = m_pDataCallback)
                (*callback)(buffer.data(), static_cast<unsigned>(n));
        }
        if (m_stop.PollRequest()) return false;
        if (n == 0) return true;
    }
}

DWORD CComm2::ReceiveLoop() {
    DWORD result = ERROR_INTERNAL_ERROR;
    // The loop's own reference: a close from another thread cannot release the descriptor while
    // the loop still reads it.
    const std::shared_ptr<plat::CSerialDevice> device = m_pDevice;
    if (!device) return result;
    DWORD eventMask = m_dwEventMask;
    DWORD blockSize = m_dwBlockSize;
    DWORD commMask = BuildCommMask(kBaseMask, eventMask, m_pDataCallback != nullptr);
    std::vector<BYTE> buffer(blockSize + 4);
    std::optional<DWORD> lastInQueue;
    // Reading paces itself: after a read the loop lets the next bytes gather for one hand-over
    // interval before it reads again, rather than waking for every few bytes of a stream. The
    // first bytes after a pause are read at once.
    using SteadyClock = std::chrono::steady_clock;
    std::optional<SteadyClock::time_point> lastRead;
    bool proceed = true;
    bool gone = false;
    int errorCount = 0;
    while (proceed) {
        const bool reads = (commMask & EV_RXCHAR) && !(eventMask & EV_RXCHAR);
        const bool samples = (eventMask & EV_RXCHAR) || (eventMask & commMask & kLineEvents);
        int waitMs = samples ? kSampleMs : -1;
        bool paced = false;
        if (reads && lastRead) {
            const auto left =
                std::chrono::milliseconds(plat::kHandOverIntervalMs) - (SteadyClock::now() - *lastRead);
            const auto leftMs = std::chrono::ceil<std::chrono::milliseconds>(left).count();
            if (leftMs > 0) {
                paced = true;
                waitMs = waitMs < 0 ? static_cast<int>(leftMs) : std::min(waitMs, static_cast<int>(leftMs));
            }
        }
        auto wake = device->WaitInput(reads && !paced, waitMs);
        if (paced && wake == plat::CSerialDevice::Wake::Timeout) wake = plat::CSerialDevice::Wake::Input;
        if (m_stop.PollRequest()) return 0;
        if (m_refresh.PollRequest()) {
            eventMask = m_dwEventMask;
            blockSize = m_dwBlockSize;
            commMask = BuildCommMask(kBaseMask, eventMask, m_pDataCallback != nullptr);
            if (blockSize + 4 > buffer.size()) buffer.resize(blockSize + 4);
            proceed = DrainInput(*device, buffer, blockSize, &gone, nullptr);
            lastRead.reset();
            m_refresh.Acknowledge();
            if (!gone) continue;
        }
        if (wake == plat::CSerialDevice::Wake::HangUp) gone = true;
        DWORD events = 0;
        DWORD errors = 0;
        device->TakeLineEvents(&errors, &events);
        if (!gone && wake == plat::CSerialDevice::Wake::Input && reads) {
            events |= EV_RXCHAR;
            std::size_t read = 0;
            proceed = DrainInput(*device, buffer, blockSize, &gone, &read);
            if (read)
                lastRead = SteadyClock::now();
            else
                lastRead.reset();
        }
        if (eventMask & EV_RXCHAR) {
            // Reported, not read: an arrival is a growth of the input queue.
            const auto inQueue = device->InQueue();
            if (inQueue && *inQueue > lastInQueue.value_or(0)) events |= EV_RXCHAR;
            lastInQueue = inQueue;
        }
        if (events & (EV_CTS | EV_DSR | EV_BREAK | EV_RING)) RefreshModemStatus();
        CPortEventFunctor* eventCallback = m_pEventCallback;
        if ((events & eventMask) && eventCallback) (*eventCallback)(events & commMask, 0);
        if (events & EV_ERR) {
            NoteLineErrors(errors);
            if (++errorCount > 10) {
                plat::Sleep(100);
                errorCount = 0;
            }
        }
        if (gone) {
            // The device has ended under the open port: report it as a removal, which the port
            // manager answers by closing the port until it comes back.
            result = static_cast<DWORD>(device->LastErrno() ? device->LastErrno() : EIO);
            if (eventCallback && (eventMask & EV_ERR)) (*eventCallback)(EV_ERR, result);
            plat::CDeviceWatcher::ReportVanished(device->Path(), m_strPortName);
            return result;
        }
    }
    return result;
}
