// One open USB bulk interface: a bulk IN endpoint read with one asynchronous transfer at a time,
// and a bulk OUT endpoint written with a deadline. A transfer is always back from the library before
// it is started again or freed: a write that runs out of time or is cancelled is cancelled and waited
// for, and closing cancels and waits for a pending read.
//
// Threads: one reader (StartRead, ReadDone, TakeRead, CancelRead) and one writer at a time;
// Cancel() from any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "platform/Sync.h"
#include "platform/devices/UsbApi.h"

namespace plat {

class CUsbBulkDevice {
public:
    // Null when the interface cannot be opened and claimed; nothing stays open then.
    static std::unique_ptr<CUsbBulkDevice> Open(const std::string& path);
    ~CUsbBulkDevice();
    CUsbBulkDevice(const CUsbBulkDevice&) = delete;
    CUsbBulkDevice& operator=(const CUsbBulkDevice&) = delete;

    // Starts reading up to length bytes; false when a read is still out or it cannot start (then
    // TakeRead tells why).
    bool StartRead(std::size_t length);
    // Set once the read is back.
    CEvent& ReadDone() { return m_read.done; }
    // The read that came back: its status, and its bytes in buffer (cut to its size).
    UsbStatus TakeRead(std::span<BYTE> buffer, std::size_t* count);
    // Cancels a read that is out and waits until it is back.
    void CancelRead();

    // Writes the bytes within timeoutMs (0: no limit). Completed only when all of them went out.
    UsbStatus Write(std::span<const BYTE> bytes, DWORD timeoutMs, std::size_t* written = nullptr);
    // Ends a waiting write at once, and every write until ResetCancel().
    void Cancel();
    void ResetCancel();

private:
    struct Slot {
        UsbTransfer* transfer = nullptr;
        std::size_t capacity = 0;
        bool pending = false;
        UsbStatus status = UsbStatus::Completed;
        std::size_t length = 0;
        CEvent done{true, false};
    };

    CUsbBulkDevice(IUsbApi& api, UsbHandle* handle, BYTE in, BYTE out);
    bool Prepare(Slot& slot, BYTE endpoint, std::size_t capacity);
    bool Submit(Slot& slot, std::size_t length, UsbStatus* failure);
    void Completed(Slot& slot, UsbStatus status, std::size_t length);
    void CancelAndWait(Slot& slot);

    IUsbApi& m_api;
    UsbHandle* const m_handle;
    const BYTE m_in;
    const BYTE m_out;
    std::mutex m_mutex;
    Slot m_read;
    Slot m_write;
    CEvent m_cancel{true, false};
};

}  // namespace plat
