/*
 * A byte ring: Write copies a block in at the write index and Read copies out from the read index,
 * each in up to two pieces around the end. Only the free count, the wake threshold and the
 * time-outs are touched under the mutex. WaitFor sets a threshold that Write checks to signal
 * m_dataEvent, then waits on that event.
 */
#include "ports/UsbRxBuffer.h"

#include <algorithm>
#include <cstring>

CUsbRxBuffer::CUsbRxBuffer(DWORD capacity)
    : m_dwCapacity(std::max<DWORD>(capacity, 1)), m_dwFree(m_dwCapacity), m_storage(m_dwCapacity + 1) {
    m_timeouts.ReadIntervalTimeout = MAXDWORD;
}

DWORD CUsbRxBuffer::Queued() const {
    std::lock_guard lock(m_mutex);
    return m_dwCapacity - m_dwFree;
}

void CUsbRxBuffer::Write(const BYTE* data, DWORD count) {
    {
        std::lock_guard lock(m_mutex);
        if (m_dwFree < count) return;
    }
    // With capacity 10240, write index 10000 and 500 bytes, 240 go to the end and 260 to the
    // start; the index becomes 260.
    const DWORD first = std::min(count, m_dwCapacity - m_dwWrite);
    if (first) std::memcpy(&m_storage[m_dwWrite], data, first);
    if (count > first) std::memcpy(&m_storage[0], data + first, count - first);
    m_dwWrite = (m_dwWrite + count) % m_dwCapacity;
    std::lock_guard lock(m_mutex);
    m_dwFree -= count;
    if (m_dwCapacity - m_dwFree >= m_dwWakeThreshold) m_dataEvent.SetEvent();
}

DWORD CUsbRxBuffer::Read(BYTE* dest, DWORD count) {
    const DWORD n = std::min(count, Queued());
    const DWORD first = std::min(n, m_dwCapacity - m_dwRead);
    if (first) std::memcpy(dest, &m_storage[m_dwRead], first);
    if (n > first) std::memcpy(dest + first, &m_storage[0], n - first);
    m_dwRead = (m_dwRead + n) % m_dwCapacity;
    std::lock_guard lock(m_mutex);
    m_dwFree += n;
    return n;
}

void CUsbRxBuffer::Purge() {
    std::lock_guard lock(m_mutex);
    m_dwWrite = 0;
    m_dwRead = 0;
    m_dwFree = m_dwCapacity;
    m_dwWakeThreshold = kNoWake;
}

void CUsbRxBuffer::SetTimeouts(const COMMTIMEOUTS& timeouts) {
    std::lock_guard lock(m_mutex);
    m_timeouts = timeouts;
}

void CUsbRxBuffer::WaitFor(DWORD count) {
    DWORD total = 0;
    {
        std::lock_guard lock(m_mutex);
        const COMMTIMEOUTS& t = m_timeouts;
        if (t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == 0 &&
            t.ReadTotalTimeoutConstant == 0)
            return;
        // With multiplier 10, constant 100 and count 50 the wait is 600 ms; an interval time-out
        // other than MAXDWORD raises it to at least that interval.
        total = t.ReadTotalTimeoutMultiplier * count + t.ReadTotalTimeoutConstant;
        if (t.ReadIntervalTimeout != MAXDWORD) total = std::max(total, t.ReadIntervalTimeout);
        m_dwWakeThreshold = count;
        // Bytes that came before the threshold was set count as well.
        if (m_dwCapacity - m_dwFree >= count) m_dataEvent.SetEvent();
    }
    m_dataEvent.Wait(total);
    std::lock_guard lock(m_mutex);
    m_dwWakeThreshold = kNoWake;
}
