#pragma once
// The set-up side of the running program: the sensor connection page (pane 133 of the view), the
// start-up search dialog shown when the frame finishes its set-up, the hidden list of the system's
// ports the multi-sensor detection works on, and the Ethernet interface module code the connection
// page reaches; each registered with the frame and the link.

#include <functional>
#include <memory>
#include <string>

#include "app/FrameLanguage.h"
#include "app/FrameServices.h"
#include "setup/SetupFrame.h"

class CMainFrame;
class CDlgSensorConnection;
class CDlgStartUp;
class CDlgDiagnostic;
class CEthernetModule;

class CProgramSetup : public ISetupFrame, public IFrameSetupPages, public IPaneLanguage {
public:
    static constexpr int kConnectionPaneId = 133;
    static constexpr int kDiagnosisPaneId = 139;

    explicit CProgramSetup(CMainFrame& frame);
    ~CProgramSetup() override;

    // Hands the view the connection page's factory and registers with the frame and the link.
    void Install();

    // The channel displays' own formatting of an upper range value, when the displays exist.
    using RangeFormatter =
        std::function<std::string(int channel, const std::string& valueText, char quantity)>;
    void SetRangeFormatter(RangeFormatter formatter) { m_fnFormatRange = std::move(formatter); }
    // The measuring pane's Stop, once the run exists.
    void SetMeasureStopper(std::function<void()> stop) { m_fnStopMeasurement = std::move(stop); }

    CDlgStartUp* StartUpDialog() const { return m_pStartUp.get(); }
    // The diagnosis pane, once the view has made it.
    CDlgDiagnostic* Diagnosis() { return m_pDiagnosis; }
    CEthernetModule& Ethernet() { return *m_pEthernet; }

    // --- ISetupFrame
    int GetLanguageOffset() const override;
    ISensorLink& Link() override;
    void SetFrameTimer(UINT_PTR id, UINT elapseMs) override;
    void KillFrameTimer(UINT_PTR id) override;
    void PostCloseToMainWindow() override;
    void SetMainWindowTitle(const std::string& title) override;
    void RegisterChildWindow(CMsgWnd* window, int tag, UINT code) override;
    CDlgSensorConnection* ConnectionPage() override { return m_pPage; }
    int GetProfileInt(const std::string& section, const std::string& name, int def) const override;
    bool IsStartingUp() const override;
    void EndWaitCursorOnce() override;
    void ClearPaneSwitchLock() override {}
    bool TakePaneTextsPending() override;
    std::string FormatUpperRangeValue(int channel, const std::string& valueText, char quantity) override;
    IEthernetInterfaceModule* EthernetModule() override;
    void BeginWaitCursorOnce() override;
    bool IsUsbOnly() const override;
    void SetUsbOnly(bool on) override;
    std::vector<std::vector<std::string>> MultiportGroups() const override;
    void RefreshSystemPortList() override;
    void StopMeasurement() override;
    bool IsIgnoringDeviceChange() const override;
    void ShowSettingsMessageOnce() override;

    // --- IFrameSetupPages
    void SetOnlyPreviousPortsState(int state) override;
    void UpdatePorts() override;
    void EnableListProgress(bool on) override;
    void ShowStartUpDialog() override;
    void RelayoutPortList() override;

    // --- IPaneLanguage: a language switch while the connection page is shown.
    void UpdateLanguage() override;

private:
    CMainFrame& m_frame;
    CDlgSensorConnection* m_pPage = nullptr;  // owned by the view
    std::unique_ptr<CDlgStartUp> m_pStartUp;
    CDlgDiagnostic* m_pDiagnosis = nullptr;  // owned by the view
    std::unique_ptr<IPaneLanguage> m_pDiagnosisLanguage;
    std::unique_ptr<CEthernetModule> m_pEthernet;
    RangeFormatter m_fnFormatRange;
    std::function<void()> m_fnStopMeasurement;
};
