// A scripted USB library in place of the system's: bulk interfaces the test lists, IN transfers the
// test completes, OUT transfers that complete at once or are held, and completions that come on a
// thread of the library's own. It notes every breach of the library's rules: a transfer submitted
// again or freed while it is out, a device closed with transfers still allocated.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/devices/UsbApi.h"

namespace porttest {

// Installed through plat::SetUsbApi, with one thread, EventLoop, delivering every completion;
// transfers are only flagged when freed, never deleted, so pointers the port holds stay valid and
// LiveTransfers can count the unfreed ones.
class FakeUsbApi : public plat::IUsbApi {
public:
    FakeUsbApi() {
        plat::SetUsbApi(this);
        // The completion thread starts only after the fake is installed.
        m_thread = std::thread([this] { EventLoop(); });
    }
    ~FakeUsbApi() override {
        {
            std::lock_guard lock(m_mutex);
            // EventLoop checks m_stop before the queue, so completions still queued are not
            // delivered.
            m_stop = true;
            m_changed.notify_all();
        }
        m_thread.join();
        plat::SetUsbApi(nullptr);
    }

    void AddDevice(plat::UsbBulkDeviceInfo info) {
        std::lock_guard lock(m_mutex);
        m_devices.push_back(std::move(info));
    }
    void SetFailOpen(bool fail) {
        std::lock_guard lock(m_mutex);
        m_failOpen = fail;
    }
    // OUT transfers stay out until cancelled.
    void HoldWrites(bool hold) {
        std::lock_guard lock(m_mutex);
        m_holdWrites = hold;
    }

    // Completes the IN transfer that is out with these bytes; false when none is out.
    bool CompleteIn(const std::vector<BYTE>& bytes, plat::UsbStatus status = plat::UsbStatus::Completed) {
        std::lock_guard lock(m_mutex);
        // Takes the first IN transfer that is out and has no completion queued.
        for (auto& t : m_transfers)
            if (t->pending && (t->endpoint & 0x80) && !t->completing) {
                // Bytes past the buffer's capacity are cut: 300 bytes into a 256-byte transfer
                // complete with length 256.
                const std::size_t n = std::min(bytes.size(), t->buffer.size());
                std::copy_n(bytes.begin(), n, t->buffer.begin());
                QueueLocked(t.get(), status, n);
                return true;
            }
        return false;
    }
    // Uses the same test as CompleteIn, so true means a CompleteIn now would succeed.
    bool InPending() {
        std::lock_guard lock(m_mutex);
        for (auto& t : m_transfers)
            if (t->pending && (t->endpoint & 0x80) && !t->completing) return true;
        return false;
    }

    std::vector<std::vector<BYTE>> Written() {
        std::lock_guard lock(m_mutex);
        return m_written;
    }
    std::vector<std::string> Violations() {
        std::lock_guard lock(m_mutex);
        return m_violations;
    }
    int OpenHandles() {
        std::lock_guard lock(m_mutex);
        return m_openHandles;
    }
    int Cancels() {
        std::lock_guard lock(m_mutex);
        return m_cancels;
    }
    int LiveTransfers() {
        std::lock_guard lock(m_mutex);
        int n = 0;
        // m_transfers never shrinks, so this counts transfers allocated and not yet freed, across
        // every handle.
        for (auto& t : m_transfers) n += t->freed ? 0 : 1;
        return n;
    }

    std::vector<plat::UsbBulkDeviceInfo> Enumerate() override {
        std::lock_guard lock(m_mutex);
        return m_devices;
    }
    plat::UsbHandle* Open(const std::string& path, BYTE* in, BYTE* out) override {
        std::lock_guard lock(m_mutex);
        // Fails before the path is looked up, even for a listed device.
        if (m_failOpen) return nullptr;
        bool known = false;
        for (const auto& d : m_devices) known = known || d.path == path;
        if (!known) return nullptr;
        *in = 0x81;
        *out = 0x02;
        // Endpoint 0x81 has the direction bit 0x80 set and so is IN, 0x02 is OUT; Submit tells
        // them apart by that bit.
        ++m_openHandles;
        // Handles count up from 1, so none is null and none is reused.
        return reinterpret_cast<plat::UsbHandle*>(static_cast<std::uintptr_t>(++m_nextHandle));
    }
    void Close(plat::UsbHandle* handle) override {
        std::lock_guard lock(m_mutex);
        // Records one violation per transfer of this handle that is still allocated.
        for (auto& t : m_transfers)
            if (t->handle == handle && !t->freed)
                m_violations.push_back("device closed with a transfer allocated");
        --m_openHandles;
    }
    plat::UsbTransfer* Allocate(plat::UsbHandle* handle, BYTE endpoint, std::size_t capacity,
                                Completion done) override {
        std::lock_guard lock(m_mutex);
        auto t = std::make_unique<Transfer>();
        t->handle = handle;
        t->endpoint = endpoint;
        t->buffer.resize(capacity);
        t->done = std::move(done);
        m_transfers.push_back(std::move(t));
        // The Transfer stays owned by m_transfers; the pointer handed out is its address.
        return reinterpret_cast<plat::UsbTransfer*>(m_transfers.back().get());
    }
    void Free(plat::UsbTransfer* transfer) override {
        // Null is ignored before any locking.
        if (!transfer) return;
        std::lock_guard lock(m_mutex);
        Transfer* t = T(transfer);
        // The breach is recorded, and the transfer is still flagged freed.
        if (t->pending) m_violations.push_back("transfer freed while out");
        t->freed = true;
    }
    // No lock: the buffer's storage is set at allocation and not resized afterwards.
    BYTE* Buffer(plat::UsbTransfer* transfer) override { return T(transfer)->buffer.data(); }
    // The timeout argument is ignored; a held write ends only through Cancel or Vanish.
    bool Submit(plat::UsbTransfer* transfer, std::size_t length, unsigned,
                plat::UsbStatus* failure) override {
        std::lock_guard lock(m_mutex);
        Transfer* t = T(transfer);
        // Resubmitting before the completion has run is a breach; EventLoop clears pending just
        // before calling done, so a resubmission from inside the completion is allowed.
        if (t->pending) {
            m_violations.push_back("transfer submitted while out");
            if (failure) *failure = plat::UsbStatus::Error;
            return false;
        }
        // After Vanish every submission fails with NoDevice and the transfer is not marked out.
        if (m_gone) {
            if (failure) *failure = plat::UsbStatus::NoDevice;
            return false;
        }
        t->pending = true;
        // Clears any completion flag left from the previous submission.
        t->completing = false;
        // An IN transfer stays out until CompleteIn, Cancel or Vanish.
        if (!(t->endpoint & 0x80)) {
            // OUT bytes are recorded at submission, even while writes are held.
            m_written.emplace_back(t->buffer.begin(),
                                   t->buffer.begin() + static_cast<std::ptrdiff_t>(length));
            // A held OUT transfer stays out until Cancel or Vanish.
            if (!m_holdWrites) QueueLocked(t, plat::UsbStatus::Completed, length);
        }
        return true;
    }
    void Cancel(plat::UsbTransfer* transfer) override {
        std::lock_guard lock(m_mutex);
        Transfer* t = T(transfer);
        // Every call is counted, also one for a transfer that is not out.
        ++m_cancels;
        // A transfer with a completion already queued gets no second one.
        if (t->pending && !t->completing) QueueLocked(t, plat::UsbStatus::Cancelled, 0);
    }

    // From now on the device is gone: the IN transfer out comes back with NoDevice.
    void Vanish() {
        std::lock_guard lock(m_mutex);
        m_gone = true;
        // Held OUT transfers fail here as well as the IN one.
        for (auto& t : m_transfers)
            if (t->pending && !t->completing) QueueLocked(t.get(), plat::UsbStatus::NoDevice, 0);
    }

private:
    // pending means submitted and not yet handed to its completion, completing means a completion
    // is queued, freed means Free was called.
    struct Transfer {
        plat::UsbHandle* handle = nullptr;
        BYTE endpoint = 0;
        std::vector<BYTE> buffer;
        Completion done;
        bool pending = false;
        bool completing = false;
        bool freed = false;
    };
    struct Pending {
        Transfer* transfer;
        plat::UsbStatus status;
        std::size_t length;
    };

    static Transfer* T(plat::UsbTransfer* t) { return reinterpret_cast<Transfer*>(t); }

    // The caller holds m_mutex; the flag keeps a second completion from being queued for the same
    // submission.
    void QueueLocked(Transfer* t, plat::UsbStatus status, std::size_t length) {
        t->completing = true;
        m_queue.push_back({t, status, length});
        m_changed.notify_all();
    }

    void EventLoop() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [&] { return m_stop || !m_queue.empty(); });
            if (m_stop) return;
            const Pending p = m_queue.front();
            m_queue.pop_front();
            // Cleared before the callback, so the port may submit the transfer again from within
            // it.
            p.transfer->pending = false;
            p.transfer->completing = false;
            // Copied under the lock, then called with the lock released, so the callback can call
            // back into the fake without deadlock.
            Completion done = p.transfer->done;
            lock.unlock();
            done(p.status, p.length);
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Pending> m_queue;
    std::vector<std::unique_ptr<Transfer>> m_transfers;
    std::vector<plat::UsbBulkDeviceInfo> m_devices;
    std::vector<std::vector<BYTE>> m_written;
    std::vector<std::string> m_violations;
    bool m_failOpen = false;
    bool m_holdWrites = false;
    bool m_gone = false;
    bool m_stop = false;
    int m_openHandles = 0;
    int m_nextHandle = 0;
    int m_cancels = 0;
    std::thread m_thread;
};

}  // namespace porttest
