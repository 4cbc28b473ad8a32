#pragma once
// The measurement settings pane (pane 135 of the view) in the running program: its factory, its
// registrations with the frame and the link, and the frame services it asks for, answered from the
// main frame, its link and the displays. It holds the program's one measurement settings record,
// which the pane edits and the run reads, and keeps it in the stored settings.

#include <array>
#include <cstdint>
#include <string>

#include "app/FrameServices.h"
#include "measurement/DlgMeasureAdjustFrame.h"
#include "measurement/KeptSettings.h"
#include "setup/SoftwareConfigFrame.h"

class CMainFrame;
class CProgramDisplays;
class CProgramSensorInfo;
class CDlgMeasureAdjust;

class CProgramSettingsPane : public IMeasureAdjustFrame,
                             public ISoftwareConfigFrame,
                             public IFramePaneSettings {
public:
    static constexpr int kPaneId = 135;
    static constexpr int kMeasuringPaneId = 138;

    CProgramSettingsPane(CMainFrame& frame, CProgramDisplays& displays);
    ~CProgramSettingsPane() override;

    // Hands the view the pane's factory and registers with the frame.
    void Install();
    // The scaling dialog names a channel's measurand as the sensor information page does.
    void SetSensorInfo(const CProgramSensorInfo* info) { m_pSensorInfo = info; }
    CDlgMeasureAdjust* Pane() const { return m_pPane; }
    // The measuring pane, once it exists.
    void SetMeasuringPane(IMeasureAdjustRun* run) { m_pRun = run; }

    // What the run reads of the settings.
    CMeasureAdjustRecord& Settings() { return m_record; }
    const CMeasureAdjustRecord& Settings() const { return m_record; }
    double StartThreshold() const { return m_record.m_s.dTrggrStartValue; }
    double StopThreshold() const { return m_record.m_s.dTrggrStopValue; }
    std::int64_t PlannedRunSeconds() const { return m_nPlannedRunSeconds; }
    int ActiveChannelCount() const;
    // The duration as typed with its time unit word, and the label with the planned run time.
    std::string PlannedDurationText() const;
    std::string PlannedTimeLabel() const;

    // --- IMeasureAdjustEnvironment
    std::string CurrentPortName() const override;
    std::string EmptyPortText() const override;
    std::int32_t SerialNumberOfSensor1() const override;
    bool SeveralSensors() const override;
    bool SingleChannelAmplifier() const override;

    // --- IMeasureAdjustFrame (and ISoftwareConfigFrame)
    int GetLanguageOffset() const override;
    bool IsStartUpPending() const override;
    bool TakeTextsPending() override;
    ISensorLink& Link() override;
    bool IsSensorConnected() const override;
    int ConnectedSensorCount() const override;
    int ActiveBaudrate() const override;
    ChannelDisplayRecord& ChannelDisplay(int record) override;
    void UpdateDisplays(int event) override;
    void ResetTare(int channel) override;
    std::uint8_t GetDisplayBarEntry(int channel) const override;
    void SetDisplayBarEntry(int channel, std::uint8_t entry) override;
    void SetLightBarShown(bool shown) override;
    int GetMeasureRateIndex() const override;
    void SetMeasureRateIndex(int index) override;
    int GetReductionFactor() const override;
    void SetReductionFactor(int factor) override;
    void PrepareSoftwareConfigBlock(int sensor) override;
    void ArmSoftwareConfigWrite() override;
    void BeginWaitCursorOnce() override;
    void EndWaitCursorOnce() override;
    void SetThresholds(double start, double stop) override;
    void SetPlannedRunSeconds(std::int64_t seconds) override;
    void SetActiveChannels(int count, int streamMode, const std::array<bool, 4>& flags) override;
    int RunScalingDialog(SoftwareScalingEdit& edit, ISoftwareScalingDialog*& open) override;
    IMeasureAdjustRun* MeasuringPane() override { return m_pRun; }
    bool IsMeasuringPaneCurrent() const override;
    void UpdateViewsForMode(int mode) override;
    void SetViewNeed(CSize need) override;
    CMeasureAdjustRecord& SettingsRecord() override { return m_record; }
    void OnSettingsRecordTouched() override;

    // --- ISoftwareConfigFrame
    int ActiveSensorCount() const override;
    int SensorPosition(int channel) const override;
    std::string MeasurandLabel(int channel) const override;
    ShownRange UpperRangeValue(int channel) override;
    int FullScaleCount(int channel) const override;
    double ValuePerCount(int channel) const override;
    double SoftwareUnitFactor(int channel) const override;
    void RequestReadingForScaling(int channel) override;
    void SetMeasureRunning(bool running) override;
    std::string FormatDecimals(double value, int decimals) const override;

    // --- IFramePaneSettings
    const CheckedRecordLayout& RecordLayout() const override;
    std::vector<std::uint8_t>& Record() override;
    void OnRecordChecked(RecordLoad result) override;
    void AddToSnapshot(SettingsSnapshot& snapshot) override;

private:
    double UpperRange(int channel) const;
    // The record's bytes and texts as one text, for telling a change.
    std::string State() const;

    CMainFrame& m_frame;
    CProgramDisplays& m_displays;
    CDlgMeasureAdjust* m_pPane = nullptr;  // owned by the view
    IMeasureAdjustRun* m_pRun = nullptr;
    const CProgramSensorInfo* m_pSensorInfo = nullptr;
    CMeasureAdjustRecord m_record;
    std::vector<std::uint8_t> m_recordBytes;
    CKeptSettings m_kept;
    std::int64_t m_nPlannedRunSeconds = 0;
};
