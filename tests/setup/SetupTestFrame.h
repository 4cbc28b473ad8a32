#pragma once
// The frame as the set-up windows see it, for tests: it records the timers, the close request and
// the registration, answers the settings from a map and formats upper range values plainly. With a
// timer window given, the frame timers are armed on it for real.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/MsgWnd.h"
#include "sensorlink/ComPort.h"
#include "setup/DlgDiagnostic.h"
#include "setup/SetupFrame.h"

class CSetupTestFrame : public ISetupFrame {
public:
    explicit CSetupTestFrame(CComPort& link, CMsgWnd* timerWindow = nullptr)
        : m_link(link), m_timerWindow(timerWindow) {}

    int GetLanguageOffset() const override { return offset; }
    ISensorLink& Link() override { return m_link; }
    // Logs "set <id> <ms>" whether or not a timer window exists, so the log records timers either
    // way; only with m_timerWindow set does the timer really fire.
    void SetFrameTimer(UINT_PTR id, UINT elapseMs) override {
        log.push_back("set " + std::to_string(id) + " " + std::to_string(elapseMs));
        if (m_timerWindow) m_timerWindow->SetTimer(id, elapseMs);
    }
    void KillFrameTimer(UINT_PTR id) override {
        log.push_back("kill " + std::to_string(id));
        if (m_timerWindow) m_timerWindow->KillTimer(id);
    }
    void PostCloseToMainWindow() override { log.push_back("close"); }
    void SetMainWindowTitle(const std::string& title) override { log.push_back("title " + title); }
    void RegisterChildWindow(CMsgWnd*, int tag, UINT code) override {
        log.push_back("register " + std::to_string(tag) + " " + std::to_string(code));
    }
    CDlgSensorConnection* ConnectionPage() override { return page; }
    // The key joins section and name with a slash, so GetProfileInt("Settings",
    // "SearchForOnlyUSBPorts", def) reads profile["Settings/SearchForOnlyUSBPorts"]; a missing key
    // gives def.
    int GetProfileInt(const std::string& section, const std::string& name, int def) const override {
        const auto it = profile.find(section + "/" + name);
        return it == profile.end() ? def : it->second;
    }
    bool IsStartingUp() const override { return startingUp; }
    void EndWaitCursorOnce() override { log.push_back("end wait"); }
    void ClearPaneSwitchLock() override { log.push_back("unlock panes"); }
    // Returns the pending flag and clears it, so a second call after a true answer gives false
    // until a test sets textsPending again.
    bool TakePaneTextsPending() override { return std::exchange(textsPending, false); }
    // Channel 0 gets "A:" and every other channel "B:", with the quantity character appended:
    // channel 1, "5", 'N' gives "B:5N".
    std::string FormatUpperRangeValue(int channel, const std::string& valueText, char quantity) override {
        return std::string(channel == 0 ? "A:" : "B:") + valueText + quantity;
    }
    void BeginWaitCursorOnce() override { log.push_back("begin wait"); }
    void EnableListProgress(bool on) override { listProgress = on; }
    bool IsUsbOnly() const override { return usbOnly; }
    void SetUsbOnly(bool on) override { usbOnly = on; }
    std::vector<std::vector<std::string>> MultiportGroups() const override {
        std::vector<std::vector<std::string>> groups;
        if (diagnosis) diagnosis->GetMultiportGroupPortNames(groups);
        return groups;
    }
    void RefreshSystemPortList() override {
        if (diagnosis) diagnosis->FillSystemPortList();
    }
    IEthernetInterfaceModule* EthernetModule() override { return module; }
    void StopMeasurement() override { log.push_back("stop measurement"); }
    bool IsIgnoringDeviceChange() const override { return ignoringDeviceChange; }

    // The language offset the windows read; 1000 gives the English texts the tests expect, and
    // 2000 is set for the French ones.
    int offset = 1000;
    bool startingUp = false;
    bool textsPending = false;
    CDlgSensorConnection* page = nullptr;
    CDlgDiagnostic* diagnosis = nullptr;
    IEthernetInterfaceModule* module = nullptr;
    bool listProgress = false;
    bool usbOnly = false;
    bool ignoringDeviceChange = false;
    std::map<std::string, int> profile;
    // Every logged request in call order; tests clear it just before the step whose requests they
    // compare.
    std::vector<std::string> log;

private:
    CComPort& m_link;
    CMsgWnd* m_timerWindow;
};
