// What the port tests share: a notify window that records what a port manager hands it, and a
// pseudo-terminal entered in the device map so that it is a detected port with a COM name.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/DeviceMap.h"
#include "platform/MsgWnd.h"
#include "platform/devices/DeviceWatcher.h"
#include "ports/PortMan.h"
#include "ports/PortManGui.h"
#include "tests/platform/devices/PtyPair.h"

namespace porttest {

class Recorder : public CMsgWnd {
public:
    explicit Recorder(UINT dataMessage = kPortDataMessage, UINT eventMessage = kPortEventMessage)
        : m_dataMessage(dataMessage), m_eventMessage(eventMessage) {}
    ~Recorder() override {
        if (m_subscribed) plat::CDeviceWatcher::Unsubscribe(GetSafeHwnd());
        ReleaseHandle();
    }

    // Receives WM_DEVICECHANGE as the frame does.
    void WatchDevices() {
        plat::CDeviceWatcher::Subscribe(GetSafeHwnd());
        m_subscribed = true;
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == m_dataMessage) {
            blocks.emplace_back(reinterpret_cast<const char*>(lParam), wParam);
            received += blocks.back();
            if (onData) onData(blocks.back());
            return 0;
        }
        if (message == m_eventMessage) {
            events.emplace_back(wParam, lParam);
            if (onEvent) onEvent(wParam, lParam);
            return 0;
        }
        if (message == WM_DEVICECHANGE && lParam) {
            deviceChanges.emplace_back(wParam, *reinterpret_cast<const DeviceChangeRecord*>(lParam));
            return 1;
        }
        return CMsgWnd::WindowProc(message, wParam, lParam);
    }

    // Runs in the data handler, as the link's handler does (it answers with the next request).
    std::function<void(const std::string&)> onData;
    std::function<void(WPARAM, LPARAM)> onEvent;
    std::vector<std::string> blocks;
    std::string received;
    std::vector<std::pair<WPARAM, LPARAM>> events;
    std::vector<std::pair<WPARAM, DeviceChangeRecord>> deviceChanges;

private:
    UINT m_dataMessage;
    UINT m_eventMessage;
    bool m_subscribed = false;
};

// A port manager whose notify window records what it is handed, told of its port's going and coming,
// beside a frame that hears of serial ports only, as the main frame does.
struct WatchedPortMan {
    WatchedPortMan() {
        frame.WatchDevices();
        pm.SetEventNotification(nullptr, PMEV_ARRIVAL | PMEV_REMOVAL);
        pm.Close(false);
    }
    Recorder frame;
    Recorder window;
    CPortManGui pm{window.GetSafeHwnd(), kPortEventMessage, kPortDataMessage, true, false};
};

// A pseudo-terminal listed in the device map as a simulated sensor.
class MappedPty : public PtyPair {
public:
    explicit MappedPty(const std::string& description = "Simulated sensor") {
        if (Ok()) {
            plat::AddMappedDevice(SlavePath(), description);
            m_comName = plat::ComNameFor(SlavePath());
            m_description = description;
        }
    }
    const std::string& ComName() const { return m_comName; }
    // The name the detected-port list gives it.
    std::string ListName() const { return m_comName + "   " + m_description + " (" + SlavePath() + ")"; }

private:
    std::string m_comName;
    std::string m_description;
};

// The settings the sensor link always uses.
inline void SetLinkSettings(CPortMan& pm, DWORD baud) {
    pm.m_dcb.BaudRate = baud;
    pm.m_dcb.ByteSize = 8;
    pm.m_dcb.Parity = NOPARITY;
    pm.m_dcb.StopBits = ONESTOPBIT;
    pm.SetFlowControl(FLOW_NONE);
}

}  // namespace porttest
