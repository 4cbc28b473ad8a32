// The system's device events, scripted: in place of the device manager's hot-plug monitor while it
// lives, it gives the device watcher the events a test feeds, in order. Made before anything
// subscribes to the watcher, and gone after the last one left.
#pragma once

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "platform/UniqueFd.h"
#include "platform/devices/DeviceEventSource.h"
#include "platform/devices/DeviceWatcher.h"

namespace testsupport {

class ScriptedDeviceEvents : public plat::IDeviceEventSource {
public:
    ScriptedDeviceEvents() { plat::CDeviceWatcher::SetEventSource(this); }
    ~ScriptedDeviceEvents() override { plat::CDeviceWatcher::SetEventSource(nullptr); }
    ScriptedDeviceEvents(const ScriptedDeviceEvents&) = delete;
    ScriptedDeviceEvents& operator=(const ScriptedDeviceEvents&) = delete;

    void Feed(plat::HotPlugEvent event) {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(m_ready.Get(), &one, sizeof one);
    }

    int WaitHandle() const override { return m_ready.Get(); }

    std::optional<plat::HotPlugEvent> Receive() override {
        std::lock_guard lock(m_mutex);
        std::uint64_t count = 0;
        if (::read(m_ready.Get(), &count, sizeof count) != sizeof count) return std::nullopt;
        plat::HotPlugEvent event = std::move(m_events.front());
        m_events.pop_front();
        return event;
    }

private:
    // Counts the events waiting: readable while one does.
    const plat::CUniqueFd m_ready{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK | EFD_SEMAPHORE)};
    std::mutex m_mutex;
    std::deque<plat::HotPlugEvent> m_events;
};

// An event of the device manager.
inline plat::HotPlugEvent DeviceEvent(const char* action, const char* subsystem, const char* deviceType,
                                      const char* node, const char* systemName,
                                      const char* interfaceClass = "", const char* serialKey = "") {
    return {action, subsystem, deviceType, node, systemName, interfaceClass, serialKey};
}

}  // namespace testsupport
