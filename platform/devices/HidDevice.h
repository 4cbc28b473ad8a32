// One open HID device. Input reports queue up as they arrive, read by a thread of the device's own,
// so that none is lost while the receiver is busy; ReportEvent() is set while one waits (or while the
// device's end waits to be noticed). Every report is laid out with its report number in byte 0 (0
// for a device that numbers none), and so are the reports that go out.
//
// Threads: one taker of reports; writes and feature reports from any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/Sync.h"
#include "platform/devices/HidApi.h"

namespace plat {

class CHidDevice {
public:
    // Null when the device cannot be opened; queueLimit reports are kept before the oldest goes.
    static std::unique_ptr<CHidDevice> Open(const std::string& path, std::size_t queueLimit);
    ~CHidDevice();
    CHidDevice(const CHidDevice&) = delete;
    CHidDevice& operator=(const CHidDevice&) = delete;

    const HidDeviceInfo& Info() const { return m_info; }
    const HidReportSummary& Reports() const { return m_reports; }

    CEvent& ReportEvent() { return m_reportEvent; }
    // Takes the oldest queued report into buffer (cut to its size): its length; 0 when none is
    // queued; -1 once the queue is empty and the device has failed or gone.
    int TakeReport(std::span<BYTE> buffer);
    // The system's error number of the failure that ended reading, or 0.
    int Error() const { return m_error.load(); }

    bool WriteReport(std::span<const BYTE> report);
    int SendFeature(std::span<const BYTE> report);
    int GetFeature(std::span<BYTE> report);

private:
    CHidDevice(IHidApi& api, HidHandle* handle, HidDeviceInfo info, std::size_t queueLimit);
    void ReadLoop();

    IHidApi& m_api;
    HidHandle* const m_handle;
    const HidDeviceInfo m_info;
    const HidReportSummary m_reports;
    const std::size_t m_queueLimit;
    CEvent m_reportEvent{true, false};
    std::mutex m_queueMutex;
    std::deque<std::vector<BYTE>> m_queue;
    bool m_ended = false;
    std::atomic<int> m_error{0};
    std::atomic<bool> m_stop{false};
    std::thread m_reader;
};

}  // namespace plat
