// One watcher thread for the process polls the system's event source, an inotify watch on the folder of
// the device map and a stop descriptor. Changes become records in a queue; a message target on the
// UI thread takes them out and hands each one to every subscriber in turn, so records never cross
// threads by pointer.
#include "platform/devices/DeviceWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/DeviceMap.h"
#include "platform/Folders.h"
#include "platform/MsgWnd.h"
#include "platform/Sync.h"
#include "platform/SystemDevices.h"
#include "platform/UniqueFd.h"
#include "platform/devices/DeviceEventSource.h"
#include "platform/devices/SerialEnumeration.h"
#include "platform/devices/UdevMonitor.h"
#include "platform/devices/UsbApi.h"

namespace plat {

namespace {

constexpr UINT kDeliverMessage = WM_APP + 0x219;
constexpr std::int64_t kDuplicateRemovalMs = 2000;
constexpr DWORD kStartTimeoutMs = 5000;
// A USB interface class of the vendor's own, as the system writes it.
constexpr const char* kVendorClass = "ff";

std::int64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

struct Pending {
    WPARAM event;
    DeviceChangeRecord record;
    DWORD deviceClass;
};

struct Subscription {
    HWND target;
    DWORD classes;
};

class DeliveryTarget : public CMsgWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class MonitorThread {
public:
    // source: a test's, or null for the system's own.
    explicit MonitorThread(IDeviceEventSource* source);
    ~MonitorThread();
    MonitorThread(const MonitorThread&) = delete;
    MonitorThread& operator=(const MonitorThread&) = delete;

private:
    void Run();
    bool SetUp();
    void OnSystemEvent();
    void OnTtyEvent(const HotPlugEvent& event);
    void OnMapFolderEvent();

    const CUniqueFd m_stopFd;
    CEvent m_ready{true, false};
    std::unique_ptr<detail::CUdevMonitor> m_systemSource;
    IDeviceEventSource* m_source;
    CUniqueFd m_inotifyFd;
    std::map<std::string, std::string> m_mapped;  // path -> description
    std::map<std::string, std::string> m_known;   // device node -> COM name of hot-pluggable devices
    std::thread m_thread;
};

struct State {
    std::mutex mutex;
    std::vector<Subscription> subscribers;
    std::deque<Pending> pending;
    // (record type, path) -> when its removal went out. A port's removal and a device interface's
    // are kept apart: they reach different subscribers.
    std::map<std::pair<DWORD, std::string>, std::int64_t> lastRemoval;
    std::unique_ptr<DeliveryTarget> delivery;
    std::unique_ptr<MonitorThread> monitor;
    IDeviceEventSource* testSource = nullptr;
};

// Lives as long as the process: the watcher thread may still deliver while statics are destroyed.
State& S() {
    static State* state = new State;
    return *state;
}

void Queue(WPARAM event, DeviceChangeRecord record, DWORD deviceClass = DEVCLASS_PORT) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (!s.delivery) return;
    if (event == DBT_DEVICEREMOVECOMPLETE) {
        const auto key = std::make_pair(record.deviceType, record.path);
        auto it = s.lastRemoval.find(key);
        const std::int64_t now = SteadyMs();
        if (it != s.lastRemoval.end() && now - it->second < kDuplicateRemovalMs) return;
        s.lastRemoval[key] = now;
    } else {
        s.lastRemoval.erase({DBT_DEVTYP_PORT, record.path});
        s.lastRemoval.erase({DBT_DEVTYP_DEVICEINTERFACE, record.path});
    }
    s.pending.push_back({event, std::move(record), deviceClass});
    s.delivery->PostMessage(kDeliverMessage);
}

// The arrival or removal that a HID or USB event of the system stands for, if any.
std::optional<Pending> InterfaceChange(const HotPlugEvent& e) {
    const bool arrival = e.action == "add";
    if (!arrival && e.action != "remove") return std::nullopt;
    const WPARAM event = arrival ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE;
    if (e.subsystem == "hidraw" && !e.deviceNode.empty())
        return Pending{event, {DBT_DEVTYP_DEVICEINTERFACE, {}, e.deviceNode}, DEVCLASS_HID};
    if (e.subsystem == "usb" && e.deviceType == "usb_interface" && !e.systemName.empty()) {
        // Only an interface of the vendor's own class can be a bulk port. Its class cannot be read
        // any more once it has gone, so every interface's going is told; for one that was no port
        // it changes nothing.
        if (arrival && e.interfaceClass != kVendorClass) return std::nullopt;
        return Pending{
            event, {DBT_DEVTYP_DEVICEINTERFACE, {}, UsbInterfacePath(e.systemName)}, DEVCLASS_USB_BULK};
    }
    return std::nullopt;
}

LRESULT DeliveryTarget::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kDeliverMessage) return CMsgWnd::WindowProc(message, wParam, lParam);
    State& s = S();
    for (;;) {
        Pending p;
        std::vector<HWND> targets;
        {
            std::lock_guard lock(s.mutex);
            if (s.pending.empty()) return 0;
            p = std::move(s.pending.front());
            s.pending.pop_front();
            for (const Subscription& sub : s.subscribers)
                if ((sub.classes & p.deviceClass) &&
                    std::find(targets.begin(), targets.end(), sub.target) == targets.end())
                    targets.push_back(sub.target);
        }
        // Handlers may subscribe or leave meanwhile: a target that is gone gets nothing.
        for (HWND h : targets)
            ::SendMessage(h, WM_DEVICECHANGE, p.event, reinterpret_cast<LPARAM>(&p.record));
        for (HWND h : targets) ::SendMessage(h, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    }
}

MonitorThread::MonitorThread(IDeviceEventSource* source)
    : m_stopFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_source(source) {
    m_thread = std::thread([this] { Run(); });
    if (!m_ready.Wait(kStartTimeoutMs)) Warn("device watcher did not start in time");
}

MonitorThread::~MonitorThread() {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(m_stopFd.Get(), &one, sizeof one);
    m_thread.join();
}

bool MonitorThread::SetUp() {
    // A process that keeps away from the machine's devices hears nothing of them: only the device
    // map's changes, what is reported vanished, and a test's own events.
    if (!m_source && !SystemDevicesHidden()) {
        m_systemSource = detail::CUdevMonitor::Open();
        m_source = m_systemSource.get();
    }
    // The watch goes in before the first reading, so no change falls between the two.
    const auto folder = DeviceMapFile().parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    m_inotifyFd.Reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (m_inotifyFd &&
        ::inotify_add_watch(m_inotifyFd.Get(), folder.c_str(),
                            IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE) < 0) {
        m_inotifyFd.Reset();
    }
    for (const auto& m : ReadMappedDevices()) m_mapped[m.path] = m.description;
    if (m_source)
        for (const auto& d : EnumerateSerialDevices())
            if (!d.mapped) m_known[d.path] = d.comName;
    return true;
}

void MonitorThread::Run() {
    SetUp();
    m_ready.SetEvent();
    for (;;) {
        pollfd fds[3] = {{m_stopFd.Get(), POLLIN, 0},
                         {m_source ? m_source->WaitHandle() : -1, POLLIN, 0},
                         {m_inotifyFd.Get(), POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            Warn("device watcher stopped: poll failed");
            return;
        }
        if (fds[0].revents) return;
        if (fds[1].revents & POLLIN) OnSystemEvent();
        if (fds[2].revents & POLLIN) OnMapFolderEvent();
    }
}

void MonitorThread::OnSystemEvent() {
    const auto event = m_source->Receive();
    if (!event) return;
    // Whatever came or went, a device the map lists may be among them: the next listing looks.
    NoteDeviceChange();
    if (event->subsystem == "tty") {
        OnTtyEvent(*event);
    } else if (auto change = InterfaceChange(*event)) {
        Queue(change->event, std::move(change->record), change->deviceClass);
    }
}

void MonitorThread::OnTtyEvent(const HotPlugEvent& e) {
    if (e.deviceNode.empty()) return;
    if (e.action == "add") {
        if (e.serialKey.empty()) return;
        const std::string name = ComNameFor(e.serialKey);
        m_known[e.deviceNode] = name;
        Queue(DBT_DEVICEARRIVAL, {DBT_DEVTYP_PORT, name, e.deviceNode});
    } else if (e.action == "remove") {
        // The device's sysfs entry is gone by now; only devices seen before are announced.
        auto it = m_known.find(e.deviceNode);
        if (it != m_known.end()) {
            Queue(DBT_DEVICEREMOVECOMPLETE, {DBT_DEVTYP_PORT, it->second, it->first});
            m_known.erase(it);
        }
    }
}

void MonitorThread::OnMapFolderEvent() {
    alignas(inotify_event) char buffer[4096];
    bool mapChanged = false;
    const std::string mapName = DeviceMapFile().filename().string();
    for (;;) {
        const ssize_t n = ::read(m_inotifyFd.Get(), buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t off = 0; off < n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buffer + off);
            if (ev->len && mapName == ev->name) mapChanged = true;
            off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
        }
    }
    if (!mapChanged) return;
    std::map<std::string, std::string> now;
    for (const auto& m : ReadMappedDevices()) now[m.path] = m.description;
    for (const auto& [path, description] : m_mapped)
        if (!now.count(path)) Queue(DBT_DEVICEREMOVECOMPLETE, {DBT_DEVTYP_PORT, ComNameFor(path), path});
    for (const auto& [path, description] : now)
        if (!m_mapped.count(path)) Queue(DBT_DEVICEARRIVAL, {DBT_DEVTYP_PORT, ComNameFor(path), path});
    m_mapped = std::move(now);
}

}  // namespace

void CDeviceWatcher::Subscribe(HWND target, DWORD classes) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.subscribers.push_back({target, classes});
    if (!s.delivery) s.delivery = std::make_unique<DeliveryTarget>();
    if (!s.monitor) s.monitor = std::make_unique<MonitorThread>(s.testSource);
}

void CDeviceWatcher::Unsubscribe(HWND target, DWORD classes) {
    State& s = S();
    std::unique_ptr<MonitorThread> stopping;
    {
        std::lock_guard lock(s.mutex);
        // Subscriptions are counted: a frame and a port manager may both subscribe the frame.
        auto it = std::find_if(s.subscribers.begin(), s.subscribers.end(), [&](const Subscription& sub) {
            return sub.target == target && sub.classes == classes;
        });
        if (it != s.subscribers.end()) s.subscribers.erase(it);
        if (s.subscribers.empty()) {
            stopping = std::move(s.monitor);
            s.lastRemoval.clear();
        }
    }
    // Joined outside the lock: the thread may be queueing a record right now.
}

void CDeviceWatcher::ReportVanished(const std::string& path, const std::string& portName) {
    Queue(DBT_DEVICEREMOVECOMPLETE, {DBT_DEVTYP_PORT, portName.empty() ? path : portName, path});
}

void CDeviceWatcher::SetEventSource(IDeviceEventSource* source) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.testSource = source;
}

}  // namespace plat
