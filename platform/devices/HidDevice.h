// One open HID device. Input reports queue up as they arrive, read by a thread of the device's own,
// so that none is lost while the receiver is busy; ReportEvent() is set while one waits (or while the
// device's end waits to be noticed). Every report is laid out with its report number in byte 0 (0
// for a device that numbers none), and so are the reports that go out.
//
// The library's write waits until the device has taken the report, for as long as its driver lets
// it. So a report goes out on a writer thread of the device's own, and the caller waits for it only
// as long as it chooses.
//
// Threads: one taker of reports; writes and feature reports from any thread. Closing waits for a
// report that is still going out.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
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

    // Writes one report within timeoutMs. False when not all of it went out, and at once when
    // cancel is or becomes set, or when the time runs out first. A report that is still going out
    // then goes out before the next one, within the next write's time. One write at a time: a
    // second writer waits for the first within its own time.
    bool WriteReport(std::span<const BYTE> report, DWORD timeoutMs, CEvent& cancel);
    int SendFeature(std::span<const BYTE> report);
    int GetFeature(std::span<BYTE> report);

private:
    CHidDevice(IHidApi& api, HidHandle* handle, HidDeviceInfo info, std::size_t queueLimit);
    void ReadLoop();
    void WriteLoop();
    // Until the writer is free of the report it has (it has none, or it is back): false on cancel
    // or once the deadline has passed.
    bool WaitWritten(CEvent& cancel, std::chrono::steady_clock::time_point deadline);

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

    std::timed_mutex m_writeGate;  // held for the whole of one write
    std::mutex m_writeMutex;
    std::condition_variable m_writeWake;
    std::vector<BYTE> m_writeReport;
    bool m_writeOut = false;  // the writer has a report that is not back yet
    bool m_stopWriting = false;
    int m_writeResult = 0;           // of the last report back
    CEvent m_writeDone{true, true};  // set while the writer has no report out
    std::thread m_writer;
};

}  // namespace plat
