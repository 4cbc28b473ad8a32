/*
 * Drives one claimed USB bulk interface through IUsbApi, with one transfer slot for reads and one
 * for writes. StartRead submits a read that completes on the library's event thread, and TakeRead
 * copies its bytes out later. Write submits and then waits on the calling thread until the write
 * completes, the cancel event is set, or the timeout passes. Each slot's pending flag, status and
 * length are shared with the completion under m_mutex, and its done event signals the completion.
 * The destructor waits back any pending transfer, then frees both before closing the handle.
 */
#include "platform/devices/UsbBulkDevice.h"

#include <algorithm>
#include <cstring>

namespace plat {

std::unique_ptr<CUsbBulkDevice> CUsbBulkDevice::Open(const std::string& path) {
    IUsbApi& api = UsbApi();
    BYTE in = 0, out = 0;
    UsbHandle* handle = api.Open(path, &in, &out);
    if (!handle) return nullptr;
    return std::unique_ptr<CUsbBulkDevice>(new CUsbBulkDevice(api, handle, in, out));
}

CUsbBulkDevice::CUsbBulkDevice(IUsbApi& api, UsbHandle* handle, BYTE in, BYTE out)
    : m_api(api), m_handle(handle), m_in(in), m_out(out) {}

// Setting the cancel event first ends any Write's wait on it before the transfers are waited back
// and freed.
CUsbBulkDevice::~CUsbBulkDevice() {
    Cancel();
    CancelAndWait(m_read);
    CancelAndWait(m_write);
    m_api.Free(m_read.transfer);
    m_api.Free(m_write.transfer);
    m_api.Close(m_handle);
}

bool CUsbBulkDevice::Prepare(Slot& slot, BYTE endpoint, std::size_t capacity) {
    // Capacity is at least 1, so an empty Write still gets a buffer: it allocates a 1-byte
    // transfer and submits 0 bytes.
    capacity = std::max<std::size_t>(capacity, 1);
    // A transfer large enough is reused: after a 512-byte read, a 64-byte read reuses it, while a
    // 1024-byte read replaces it.
    if (slot.transfer && slot.capacity >= capacity) return true;
    // Only a transfer that is back is replaced.
    m_api.Free(slot.transfer);
    slot.transfer = m_api.Allocate(
        m_handle, endpoint, capacity,
        [this, &slot](UsbStatus status, std::size_t length) { Completed(slot, status, length); });
    // Capacity 0 after a failed allocation makes the next Prepare try again.
    slot.capacity = slot.transfer ? capacity : 0;
    return slot.transfer != nullptr;
}

bool CUsbBulkDevice::Submit(Slot& slot, std::size_t length, UsbStatus* failure) {
    // The event is reset so a completion from an earlier round cannot end this wait. pending is
    // set before the submit because the completion, which clears it, may follow as soon as the
    // caller lets go of the mutex.
    slot.done.ResetEvent();
    slot.pending = true;
    if (m_api.Submit(slot.transfer, length, 0, failure)) return true;
    slot.pending = false;
    return false;
}

void CUsbBulkDevice::Completed(Slot& slot, UsbStatus status, std::size_t length) {
    std::lock_guard lock(m_mutex);
    slot.status = status;
    slot.length = length;
    slot.pending = false;
    slot.done.SetEvent();
}

void CUsbBulkDevice::CancelAndWait(Slot& slot) {
    {
        std::lock_guard lock(m_mutex);
        // With nothing pending there is nothing to cancel or wait for.
        if (!slot.pending) return;
    }
    // Outside the lock, which the completion takes. A transfer that came back meanwhile is still
    // allocated, and cancelling it does nothing.
    m_api.Cancel(slot.transfer);
    // The library always gives a cancelled transfer back; until then it may still write into it.
    slot.done.Wait(INFINITE);
}

bool CUsbBulkDevice::StartRead(std::size_t length) {
    std::lock_guard lock(m_mutex);
    // One read at a time: a second StartRead while one is out fails and leaves the recorded status
    // as it was.
    if (m_read.pending) return false;
    UsbStatus failure = UsbStatus::Error;
    if (!Prepare(m_read, m_in, length) || !Submit(m_read, length, &failure)) {
        // The failure becomes the read's status, so TakeRead reports why; a failed Prepare leaves
        // Error.
        m_read.status = failure;
        m_read.length = 0;
        return false;
    }
    return true;
}

UsbStatus CUsbBulkDevice::TakeRead(std::span<BYTE> buffer, std::size_t* count) {
    std::lock_guard lock(m_mutex);
    // While a read is pending nothing is copied and Error is returned. Otherwise the copy is
    // bounded by the length received, the caller's span and the capacity: 100 bytes received into
    // a 64-byte span copies the first 64.
    const std::size_t n = m_read.pending ? 0 : std::min({m_read.length, buffer.size(), m_read.capacity});
    if (n) std::memcpy(buffer.data(), m_api.Buffer(m_read.transfer), n);
    if (count) *count = n;
    return m_read.pending ? UsbStatus::Error : m_read.status;
}

void CUsbBulkDevice::CancelRead() {
    CancelAndWait(m_read);
}

UsbStatus CUsbBulkDevice::Write(std::span<const BYTE> bytes, DWORD timeoutMs, std::size_t* written) {
    if (written) *written = 0;
    {
        std::lock_guard lock(m_mutex);
        // A set cancel event refuses new writes until ResetCancel.
        if (m_cancel.IsSet()) return UsbStatus::Cancelled;
        UsbStatus failure = UsbStatus::Error;
        if (!Prepare(m_write, m_out, bytes.size())) return UsbStatus::Error;
        if (!bytes.empty()) std::memcpy(m_api.Buffer(m_write.transfer), bytes.data(), bytes.size());
        if (!Submit(m_write, bytes.size(), &failure)) return failure;
    }
    // Index 0 is the cancel event and index 1 the write's completion; a timeout of 0 waits without
    // limit.
    const DWORD hit =
        WaitForMultipleEvents({&m_cancel, &m_write.done}, false, timeoutMs ? timeoutMs : INFINITE);
    // On timeout or cancel the transfer is cancelled and waited back, so its length and status are
    // final below.
    if (hit != WAIT_OBJECT_0 + 1) CancelAndWait(m_write);
    std::lock_guard lock(m_mutex);
    if (written) *written = m_write.length;
    // A write that completed while it was being cancelled has gone out all the same.
    if (m_write.status == UsbStatus::Completed && m_write.length == bytes.size()) return UsbStatus::Completed;
    if (hit == WAIT_TIMEOUT) return UsbStatus::TimedOut;
    if (hit == WAIT_OBJECT_0) return UsbStatus::Cancelled;
    // A transfer that completed but sent fewer bytes than asked counts as Error.
    return m_write.status == UsbStatus::Completed ? UsbStatus::Error : m_write.status;
}

void CUsbBulkDevice::Cancel() {
    m_cancel.SetEvent();
}

void CUsbBulkDevice::ResetCancel() {
    m_cancel.ResetEvent();
}

}  // namespace plat
