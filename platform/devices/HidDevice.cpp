#include "platform/devices/HidDevice.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace plat {

namespace {
// How long one read waits before the reader looks whether it should stop.
constexpr int kReadSliceMs = 50;
// Room for the longest report a device can send, with its number in front.
constexpr std::size_t kLongestReport = 4096 + 1;
}  // namespace

std::unique_ptr<CHidDevice> CHidDevice::Open(const std::string& path, std::size_t queueLimit) {
    IHidApi& api = HidApi();
    auto info = api.Describe(path);
    // Without its descriptor the report layout is unknown, and no report could be framed.
    if (!info || !info->reports) return nullptr;
    HidHandle* handle = api.Open(path);
    if (!handle) return nullptr;
    return std::unique_ptr<CHidDevice>(new CHidDevice(api, handle, std::move(*info), queueLimit));
}

CHidDevice::CHidDevice(IHidApi& api, HidHandle* handle, HidDeviceInfo info, std::size_t queueLimit)
    : m_api(api),
      m_handle(handle),
      m_info(std::move(info)),
      m_reports(*m_info.reports),
      m_queueLimit(std::max<std::size_t>(queueLimit, 1)) {
    m_reader = std::thread([this] { ReadLoop(); });
    m_writer = std::thread([this] { WriteLoop(); });
}

CHidDevice::~CHidDevice() {
    m_stop = true;
    m_reader.join();
    {
        std::lock_guard lock(m_writeMutex);
        m_stopWriting = true;
    }
    m_writeWake.notify_one();
    // A report still going out holds the device until the library is back from it.
    m_writer.join();
    m_api.Close(m_handle);
}

void CHidDevice::ReadLoop() {
    // A device that numbers no reports sends them without the number: it is put in front here.
    const std::size_t offset = m_reports.numberedReports ? 0 : 1;
    std::vector<BYTE> buffer(kLongestReport);
    while (!m_stop) {
        std::fill(buffer.begin(), buffer.end(), 0);
        const int n = m_api.Read(m_handle, std::span<BYTE>(buffer).subspan(offset), kReadSliceMs);
        if (n == 0) continue;
        std::lock_guard lock(m_queueMutex);
        if (n < 0) {
            m_error = errno ? errno : EIO;
            m_ended = true;
            m_reportEvent.SetEvent();
            return;
        }
        if (m_queue.size() >= m_queueLimit) m_queue.pop_front();
        m_queue.emplace_back(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(offset + n));
        m_reportEvent.SetEvent();
    }
}

int CHidDevice::TakeReport(std::span<BYTE> buffer) {
    std::lock_guard lock(m_queueMutex);
    if (m_queue.empty()) {
        if (m_ended) return -1;
        m_reportEvent.ResetEvent();
        return 0;
    }
    const std::vector<BYTE> report = std::move(m_queue.front());
    m_queue.pop_front();
    if (m_queue.empty() && !m_ended) m_reportEvent.ResetEvent();
    const std::size_t n = std::min(report.size(), buffer.size());
    std::copy_n(report.begin(), n, buffer.begin());
    return static_cast<int>(n);
}

void CHidDevice::WriteLoop() {
    std::unique_lock lock(m_writeMutex);
    for (;;) {
        m_writeWake.wait(lock, [&] { return m_writeOut || m_stopWriting; });
        if (!m_writeOut) return;
        const std::vector<BYTE> report = m_writeReport;
        lock.unlock();
        const int n = m_api.Write(m_handle, report);
        lock.lock();
        m_writeResult = n;
        m_writeOut = false;
        m_writeDone.SetEvent();
    }
}

bool CHidDevice::WaitWritten(CEvent& cancel, std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
    const DWORD wait = static_cast<DWORD>(std::max<std::int64_t>(left, 0));
    // The cancel event comes first, so a cancelled write fails even when its report is back.
    return WaitForMultipleEvents({&cancel, &m_writeDone}, false, wait) == WAIT_OBJECT_0 + 1;
}

bool CHidDevice::WriteReport(std::span<const BYTE> report, DWORD timeoutMs, CEvent& cancel) {
    if (report.empty()) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock gate(m_writeGate, deadline);
    if (!gate.owns_lock() || !WaitWritten(cancel, deadline)) return false;
    {
        std::lock_guard lock(m_writeMutex);
        m_writeReport.assign(report.begin(), report.end());
        m_writeOut = true;
        m_writeDone.ResetEvent();
    }
    m_writeWake.notify_one();
    if (!WaitWritten(cancel, deadline)) return false;
    std::lock_guard lock(m_writeMutex);
    return m_writeResult == static_cast<int>(report.size());
}

int CHidDevice::SendFeature(std::span<const BYTE> report) {
    return report.empty() ? -1 : m_api.SendFeature(m_handle, report);
}

int CHidDevice::GetFeature(std::span<BYTE> report) {
    return report.empty() ? -1 : m_api.GetFeature(m_handle, report);
}

}  // namespace plat
