#pragma once
// The sensor adjustment side of the running program: pane 137 of the view with its step dialogs,
// registered with the frame and the link, and the one place where they reach the link.

#include "app/FrameLanguage.h"
#include "setup/CalibrationFrame.h"
#include "setup/CalibrationLink.h"

class CMainFrame;
class CDlgSensorCalibration;

class CProgramCalibration : public ICalibrationFrame, public ICalibrationLink, public IPaneLanguage {
public:
    explicit CProgramCalibration(CMainFrame& frame);
    ~CProgramCalibration() override;

    // Hands the view the pane's factory.
    void Install();
    // The pane once the view has made it (null before).
    CDlgSensorCalibration* Pane() const { return m_pPane; }

    // --- ICalibrationFrame
    int GetLanguageOffset() const override;
    bool IsSetUpFinished() const override;
    void BeginWaitCursorOnce() override;
    void EndWaitCursorOnce() override;
    void ShowSensorConnectionPane() override;
    void StopMeasure() override;
    bool IsControlSignalOn() const override;
    bool TakePaneTextsPending() override;
    void RegisterStepDialog(CMsgWnd* dialog, UINT message) override;
    CMsgWnd* StepDialog(UINT message) const override;
    ICalibrationLink& Link() override { return *this; }

    // --- ICalibrationLink
    int CountActivePorts() const override;
    const SENSORRECORD& Sensor(int sensor) const override;
    const CalibChannelRecord& CalibRecord(int channel) const override;
    double COM_GetCalibValue(int sensor, bool* valid, std::uint8_t* calibState, const double* override,
                             int channelSelector) const override;
    bool COM_IsControlOn() const override;
    void SetCalibRecord(int channel, const CalibChannelRecord& record) override;
    void COM_InitChannelRecords() override;
    void COM_ClearControlFlags() override;
    void COM_SetControlFlags() override;
    void SetAdjustRunning(bool running) override;
    bool COM_ZMCOMConfgReadRawCalibInit(int phase) override;
    bool COM_StopCalibReadIn() override;
    void COM_RequestSensorSeparation() override;
    bool COM_ZMCOMConfgUserCalibDeactivate(int sensor) override;
    bool COM_ZMCOMConfgSetInaccuracyUserCalib(int sensor, double uncertainty) override;

    // --- IPaneLanguage: a language switch while the pane is shown.
    void UpdateLanguage() override;

private:
    CMainFrame& m_frame;
    CDlgSensorCalibration* m_pPane = nullptr;  // owned by the view
};
