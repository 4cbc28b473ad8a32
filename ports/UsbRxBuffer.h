// The receive ring of a USB port: the receive thread puts whole transfers in, a reader takes bytes
// out. A transfer that does not fit is dropped whole. A reader may wait for a number of bytes under
// the port's read time-outs; closing the port wakes it.
//
// One writer (the receive thread) and one reader: each index belongs to its own side, and only the
// free count and the wake decision are shared, under the lock.
#pragma once

#include <mutex>
#include <vector>

#include "platform/Sync.h"
#include "platform/WinTypes.h"
#include "platform/devices/CommTypes.h"

class CUsbRxBuffer {
public:
    explicit CUsbRxBuffer(DWORD capacity = kDefaultCapacity);

    DWORD Capacity() const { return m_dwCapacity; }
    DWORD Queued() const;

    // Receive thread: queues the block, or drops it whole when it does not fit.
    void Write(const BYTE* data, DWORD count);
    // Reader: takes min(count, queued) bytes.
    DWORD Read(BYTE* dest, DWORD count);
    void Purge();

    void SetTimeouts(const COMMTIMEOUTS& timeouts);
    // Reader: waits, as the time-outs say, until count bytes are queued; returns at once with
    // {MAXDWORD, 0, 0}.
    void WaitFor(DWORD count);
    // Ends a reader's wait at once (the port is closing).
    void Wake() { m_dataEvent.SetEvent(); }
    void ResetWake() { m_dataEvent.ResetEvent(); }

    static constexpr DWORD kDefaultCapacity = 10240;

private:
    static constexpr DWORD kNoWake = 0x7FFFFFFF;

    COMMTIMEOUTS m_timeouts;
    const DWORD m_dwCapacity;
    DWORD m_dwWrite = 0;
    DWORD m_dwRead = 0;
    DWORD m_dwFree;
    std::vector<BYTE> m_storage;
    DWORD m_dwWakeThreshold = kNoWake;
    CEvent m_dataEvent{true, false};
    mutable std::mutex m_mutex;
};
