// A scripted HID library in place of the system's: devices with their descriptors' summary, input
// reports the test feeds, and a record of every output and feature report. Reads behave as the
// library's do: a device that numbers no reports delivers them without the number.
#pragma once

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/devices/HidApi.h"

namespace porttest {

// Installed through plat::SetHidApi for its lifetime; all state sits under one mutex, and
// m_changed wakes waiting reads and held writes when reports, unplugging or the hold change.
class FakeHidApi : public plat::IHidApi {
public:
    // State kept per path; written and featuresSent record what the port sent, in order.
    struct Device {
        plat::HidDeviceInfo info;
        std::deque<std::vector<BYTE>> input;  // as the library delivers them
        std::vector<std::vector<BYTE>> written;
        std::vector<std::vector<BYTE>> featuresSent;
        std::vector<BYTE> featuresAsked;                   // report numbers asked for
        std::map<BYTE, std::vector<BYTE>> featureAnswers;  // with the number in front
        bool unplugged = false;
        bool failOpen = false;
        // Counts successful Opens; Close never lowers it.
        int openCount = 0;
    };

    FakeHidApi() { plat::SetHidApi(this); }
    // The destructor installs null in its place.
    ~FakeHidApi() override { plat::SetHidApi(nullptr); }

    // A device with reports of the given lengths (counting the number byte) and collections.
    Device& Add(const std::string& path, std::uint16_t usagePage, std::uint16_t usage, std::uint16_t inLen,
                std::uint16_t outLen, bool numbered = false,
                std::vector<plat::HidCollectionUsage> collections = {}) {
        // Adding a path twice overwrites its info and puts the path into m_order a second time.
        std::lock_guard lock(m_mutex);
        Device& d = m_devices[path];
        d.info.path = path;
        d.info.usagePage = usagePage;
        d.info.usage = usage;
        plat::HidReportSummary r;
        r.inputLength = inLen;
        r.outputLength = outLen;
        // Feature reports are 251 bytes for every device.
        r.featureLength = 251;
        r.numberedReports = numbered;
        // With no collections given, the device's own usage page and usage form its single
        // collection.
        r.collections =
            collections.empty() ? std::vector<plat::HidCollectionUsage>{{usagePage, usage}} : collections;
        d.info.reports = r;
        m_order.push_back(path);
        return d;
    }

    // Feeds one input report, laid out with its number in byte 0 as the port sees it.
    void Feed(const std::string& path, std::vector<BYTE> report) {
        std::lock_guard lock(m_mutex);
        Device& d = m_devices.at(path);
        // For a device without numbered reports the number byte is dropped: {0x00, 0x99, 3}
        // reaches Read as {0x99, 3}.
        if (!d.info.reports->numberedReports && !report.empty()) report.erase(report.begin());
        d.input.push_back(std::move(report));
        m_changed.notify_all();
    }

    void Unplug(const std::string& path) {
        std::lock_guard lock(m_mutex);
        m_devices.at(path).unplugged = true;
        m_changed.notify_all();
    }
    void Replug(const std::string& path) {
        std::lock_guard lock(m_mutex);
        // No notification: no wait here ends on replugging.
        m_devices.at(path).unplugged = false;
    }

    // Output reports wait in the library, as they do for a device that does not take them, until
    // released.
    void HoldWrites(bool hold) {
        std::lock_guard lock(m_mutex);
        m_holdWrites = hold;
        // Releasing the hold wakes every Write waiting in the library.
        m_changed.notify_all();
    }
    int WritesWaiting() {
        std::lock_guard lock(m_mutex);
        // Counts Write calls still inside the library, whether held or not yet returned.
        return m_writesWaiting;
    }

    // A copy of the device's state, taken under the lock.
    Device Get(const std::string& path) {
        std::lock_guard lock(m_mutex);
        // Returned as a copy so the test can read it while port threads change the original.
        return m_devices.at(path);
    }
    void SetFeatureAnswer(const std::string& path, BYTE number, std::vector<BYTE> answer) {
        std::lock_guard lock(m_mutex);
        m_devices.at(path).featureAnswers[number] = std::move(answer);
    }
    void SetFailOpen(const std::string& path, bool fail) {
        std::lock_guard lock(m_mutex);
        m_devices.at(path).failOpen = fail;
    }
    int OpenHandles() {
        std::lock_guard lock(m_mutex);
        return m_openHandles;
    }

    std::vector<plat::HidDeviceInfo> Enumerate() override {
        std::lock_guard lock(m_mutex);
        std::vector<plat::HidDeviceInfo> out;
        // Unplugged devices are left out; the rest keep the order they were added in.
        for (const auto& path : m_order)
            if (!m_devices.at(path).unplugged) out.push_back(m_devices.at(path).info);
        return out;
    }
    std::optional<plat::HidDeviceInfo> Describe(const std::string& path) override {
        std::lock_guard lock(m_mutex);
        auto it = m_devices.find(path);
        // An unplugged device is described as absent, just as an unknown path is.
        if (it == m_devices.end() || it->second.unplugged) return std::nullopt;
        return it->second.info;
    }
    plat::HidHandle* Open(const std::string& path) override {
        std::lock_guard lock(m_mutex);
        auto it = m_devices.find(path);
        if (it == m_devices.end() || it->second.unplugged || it->second.failOpen) return nullptr;
        ++it->second.openCount;
        ++m_openHandles;
        m_handles.push_back(path);
        // The handle is the 1-based index into m_handles, so it is never null; entries are not
        // removed on Close, so numbers are not reused.
        return reinterpret_cast<plat::HidHandle*>(m_handles.size());
    }
    void Close(plat::HidHandle*) override {
        std::lock_guard lock(m_mutex);
        // Only the count is lowered; the handle still resolves through DeviceOf.
        --m_openHandles;
    }
    int Read(plat::HidHandle* h, std::span<BYTE> buffer, int timeoutMs) override {
        std::unique_lock lock(m_mutex);
        Device& d = DeviceOf(h);
        // Waits up to timeoutMs for a report or for unplugging.
        m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return d.unplugged || !d.input.empty(); });
        // Unplugging wins over reports still queued and fails with errno EIO, which the port
        // passes on.
        if (d.unplugged) {
            errno = EIO;
            return -1;
        }
        // A timeout with nothing queued reads 0 bytes.
        if (d.input.empty()) return 0;
        const std::vector<BYTE> report = std::move(d.input.front());
        d.input.pop_front();
        // A report longer than the buffer is cut to the buffer and the rest is lost.
        const std::size_t n = std::min(report.size(), buffer.size());
        std::copy_n(report.begin(), n, buffer.begin());
        return static_cast<int>(n);
    }
    int Write(plat::HidHandle* h, std::span<const BYTE> report) override {
        std::unique_lock lock(m_mutex);
        Device& d = DeviceOf(h);
        // Counted before the wait, so WritesWaiting shows a write held in the library.
        ++m_writesWaiting;
        // The wait has no limit; any time limit must come from the caller.
        m_changed.wait(lock, [&] { return !m_holdWrites; });
        --m_writesWaiting;
        // Checked after the hold ends, so a device unplugged while held fails the write.
        if (d.unplugged) return -1;
        d.written.emplace_back(report.begin(), report.end());
        return static_cast<int>(report.size());
    }
    int SendFeature(plat::HidHandle* h, std::span<const BYTE> report) override {
        std::lock_guard lock(m_mutex);
        Device& d = DeviceOf(h);
        // Accepted and recorded whatever its number.
        d.featuresSent.emplace_back(report.begin(), report.end());
        return static_cast<int>(report.size());
    }
    int GetFeature(plat::HidHandle* h, std::span<BYTE> report) override {
        std::lock_guard lock(m_mutex);
        Device& d = DeviceOf(h);
        // Byte 0 holds the number asked for; it is recorded even when no answer is set.
        d.featuresAsked.push_back(report[0]);
        auto it = d.featureAnswers.find(report[0]);
        // With no answer set for this number the call fails.
        if (it == d.featureAnswers.end()) return -1;
        const std::size_t n = std::min(it->second.size(), report.size());
        std::copy_n(it->second.begin(), n, report.begin());
        return static_cast<int>(n);
    }

private:
    Device& DeviceOf(plat::HidHandle* h) {
        // Handle n maps to m_handles[n - 1], the path opened as that handle.
        return m_devices.at(m_handles.at(reinterpret_cast<std::size_t>(h) - 1));
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, Device> m_devices;
    std::vector<std::string> m_order;
    std::vector<std::string> m_handles;
    int m_openHandles = 0;
    bool m_holdWrites = false;
    int m_writesWaiting = 0;
};

}  // namespace porttest
