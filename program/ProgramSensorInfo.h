#pragma once
// The sensor information page (pane 202 of the view) in the running program: its factory, its
// registrations with the frame and the link, and the frame services it asks for, answered from the
// main frame, its link, the displays and the measuring pane. The texts the page makes of the
// sensors serve the headers of the recorded files too.

#include <optional>
#include <string>

#include "app/FrameLanguage.h"
#include "setup/SensorInfoFrame.h"
#include "setup/SensorInfoLink.h"
#include "setup/SensorInfoTexts.h"

class CMainFrame;
class CProgramDisplays;
class CProgramRun;
class CProgramSetup;
class CDlgSensorInformationAmx;

class CProgramSensorInfo : public ISensorInfoFrame, public ISensorInfoLink, public IPaneLanguage {
public:
    CProgramSensorInfo(CMainFrame& frame, CProgramDisplays& displays, CProgramSetup& setup, CProgramRun& run);
    ~CProgramSensorInfo() override;

    // Hands the view the page's factory.
    void Install();
    CDlgSensorInformationAmx* Page() const { return m_pPage; }
    // The page's texts of the connected sensors in the current language.
    CSensorInfoTexts Texts() const { return CSensorInfoTexts(*this, GetLanguageOffset()); }

    // --- ISensorInfoFrame
    int GetLanguageOffset() const override;
    bool IsStartUpPending() const override;
    ISensorInfoLink& Link() override { return *this; }
    bool TakeTextsPending() override;
    void StopMeasurement() override;
    bool IsChannelPresent(int record) const override;
    std::string FormatUpperRangeValue(int form, const std::string& valueText, char quantity) override;
    bool HideUnavailable() const override;
    void ArmSerialNumberWrite() override;
    void SetViewNeed(CSize need) override;

    // --- ISensorInfoLink: the link's answers
    int CountActivePorts() const override;
    const SENSORRECORD& Sensor(int sensor) const override;
    const PORTENTRY& PortEntry(int entry) const override;
    int ActiveEntry() const override;
    const std::string& ActivePort() const override;
    int COM_GetSensorIndex(int channel) const override;
    bool IsStopped() const override;
    double COM_GetCalibValue(int sensor, bool* valid, std::uint8_t* calibState, const double* override,
                             int channelSelector) const override;
    bool COM_IsUserCalibEqualFactory(int sensor) const override;
    void COM_SetRotorSerialNumber(int sensor, int channel, const std::string& text) override;
    std::optional<std::string> COM_PendingRotorSerialNumber(int sensor, int channel) const override;

    // --- IPaneLanguage: a language switch while the page is shown.
    void UpdateLanguage() override;

private:
    CMainFrame& m_frame;
    CProgramDisplays& m_displays;
    CProgramSetup& m_setup;
    CProgramRun& m_run;
    CDlgSensorInformationAmx* m_pPage = nullptr;  // owned by the view
};
