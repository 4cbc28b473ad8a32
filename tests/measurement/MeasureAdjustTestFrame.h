// The frame around a measurement settings pane in tests: a link host (connected to the simulated
// sensor or to nothing), the channel display records filled the way the displays fill them, and a
// record of what the pane tells the frame and the measuring pane.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/NumberText.h"
#include "displays/ChannelDisplayRecords.h"
#include "displays/DisplayFrame.h"
#include "measurement/DlgMeasureAdjust.h"
#include "measurement/DlgMeasureAdjustFrame.h"
#include "sensorlink/LinkHost.h"
#include "setup/DlgSoftwareConfig.h"
#include "setup/SoftwareConfigFrame.h"
#include "tests/sensorlink/ComPortProbe.h"

namespace measuretest {

class CSettingsTestFrame : public IMeasureAdjustFrame,
                           public IDisplayFrame,
                           public ISoftwareConfigFrame,
                           public IMeasureAdjustRun {
public:
    explicit CSettingsTestFrame(CLinkHost& host) : m_host(host) {}

    // The sensors as the pane sees them.
    int sensors = 1;
    bool connected = true;
    int baudrate = 115200;
    int language = 1000;
    int rateIndex = 3;
    std::string port = "/dev/ttySIM0";
    CChannelDisplayRecords records;
    // The scaling dialog as the user fills it: the target value and the unit typed, then OK.
    std::function<int(CDlgSoftwareConfig&)> scaling;
    std::vector<std::string> calls;
    double startThreshold = 0.0;
    std::int64_t plannedSeconds = 0;
    int activeChannels = 0;
    int streamMode = 0;
    std::array<bool, 4> activeFlags{};
    bool measuringPaneCurrent = false;
    CMeasureAdjustRecord settingsRecord;

    // Fills the display records of sensor 0 from what the link read, as the displays do.
    void FillRecordsFromSensor() {
        records.UpdateChannelTables(*this, 0, 1, nullptr);
        records.ApplySoftwareScalingUnit(*this, 0);
    }

    // --- IMeasureAdjustEnvironment
    std::string CurrentPortName() const override { return connected ? port : std::string(); }
    std::string EmptyPortText() const override { return {}; }
    std::int32_t SerialNumberOfSensor1() const override {
        return static_cast<std::int32_t>(In(m_host).m_aSensor[0].sStatorHeader.nSerialNumber);
    }
    bool SeveralSensors() const override { return sensors >= 2; }
    bool SingleChannelAmplifier() const override { return false; }

    // --- IMeasureAdjustFrame
    int GetLanguageOffset() const override { return language; }
    bool IsStartUpPending() const override { return false; }
    ISensorLink& Link() override { return m_host; }
    bool IsSensorConnected() const override { return connected; }
    int ConnectedSensorCount() const override { return connected ? sensors : 0; }
    int ActiveBaudrate() const override { return baudrate; }
    ChannelDisplayRecord& ChannelDisplay(int record) override { return records.Record(record); }
    void UpdateDisplays(int event) override {
        calls.push_back("UpdateDisplays(" + std::to_string(event) + ")");
    }
    void ResetTare(int channel) override { calls.push_back("ResetTare(" + std::to_string(channel) + ")"); }
    std::uint8_t GetDisplayBarEntry(int channel) const override {
        return m_bar[static_cast<std::size_t>(channel)];
    }
    void SetDisplayBarEntry(int channel, std::uint8_t entry) override {
        m_bar[static_cast<std::size_t>(channel)] = entry;
    }
    void SetLightBarShown(bool shown) override { calls.push_back(shown ? "LightBar(1)" : "LightBar(0)"); }
    int GetMeasureRateIndex() const override { return rateIndex; }
    void SetMeasureRateIndex(int index) override {
        rateIndex = index;
        records.m_nMeasuringRateIndex = index;
    }
    int GetReductionFactor() const override { return records.m_nReductionFactor; }
    void SetReductionFactor(int factor) override { records.m_nReductionFactor = factor; }
    void PrepareSoftwareConfigBlock(int sensor) override {
        records.PrepareSoftwareConfigBlock(*this, sensor);
    }
    void ArmSoftwareConfigWrite() override { calls.push_back("ArmSoftwareConfigWrite"); }
    void BeginWaitCursorOnce() override {}
    void EndWaitCursorOnce() override {}
    void SetThresholds(double start, double) override { startThreshold = start; }
    void SetPlannedRunSeconds(std::int64_t seconds) override { plannedSeconds = seconds; }
    void SetActiveChannels(int count, int mode, const std::array<bool, 4>& flags) override {
        activeChannels = count;
        streamMode = mode;
        activeFlags = flags;
    }
    int RunScalingDialog(SoftwareScalingEdit& edit, ISoftwareScalingDialog*& open) override {
        return CDlgSoftwareConfig::Edit(*this, edit, open, [this](CDlgSoftwareConfig& dialog) {
            return scaling ? scaling(dialog) : IDCANCEL;
        });
    }
    IMeasureAdjustRun* MeasuringPane() override { return this; }
    bool IsMeasuringPaneCurrent() const override { return measuringPaneCurrent; }
    void UpdateViewsForMode(int mode) override {
        calls.push_back("UpdateViewsForMode(" + std::to_string(mode) + ")");
    }
    CMeasureAdjustRecord& SettingsRecord() override { return settingsRecord; }

    // --- IDisplayFrame
    int GetCountActivePorts() const override { return In(m_host).m_nCountActivePorts; }
    bool IsReactivatingSensors() const override { return m_host.IsReactivatingSensors(); }
    const SENSORRECORD& SensorRecord(int sensor) const override { return m_host.Sensor(sensor); }
    void SetSoftwareConfig(int sensor, const StatorSoftwareConfigContent& config) override {
        m_host.COM_SetSoftwareConfig(sensor, config);
    }
    void SetDisplayEntry(int, const std::array<std::uint8_t, 4>&) override {}
    void SetDigitalViewFlag(int, std::uint8_t) override {}

    // --- ISoftwareConfigFrame: a sensor whose shown unit is its own.
    int ActiveSensorCount() const override { return sensors; }
    int SensorPosition(int channel) const override { return SeveralSensors() ? channel : 0; }
    std::string MeasurandLabel(int) const override { return "Torque"; }
    ShownRange UpperRangeValue(int) override { return {"5", "Nm", 1.0}; }
    int FullScaleCount(int) const override { return 20000; }
    double ValuePerCount(int) const override { return 0.25; }
    double SoftwareUnitFactor(int channel) const override {
        const auto& d = const_cast<CChannelDisplayRecords&>(records).Record(channel);
        return d.adUnitFactor[static_cast<std::size_t>(d.nStandardUnitCount)];
    }
    void RequestReadingForScaling(int) override {}
    void SetMeasureRunning(bool) override {}
    std::string FormatDecimals(double value, int decimals) const override {
        return CNumberText().FormatDecimals(value, -1, 1000, decimals);
    }

    // --- IMeasureAdjustRun
    void StopMeasure() override { calls.push_back("StopMeasure"); }
    void SetLanguagePending() override { calls.push_back("SetLanguagePending"); }
    void ClearMultiSensorReady() override { calls.push_back("ClearMultiSensorReady"); }
    void FillDurationOptions() override { calls.push_back("FillDurationOptions"); }
    void TakeReadingSoon() override { calls.push_back("TakeReadingSoon"); }
    void OnStartSourceChanged(int source) override {
        calls.push_back("StartSource(" + std::to_string(source) + ")");
    }
    bool IsSensorActivated() const override { return connected; }

private:
    CLinkHost& m_host;
    std::array<std::uint8_t, 4> m_bar{1, 1, 3, 3};
};

// The texts of a list of the pane, in order.
inline std::vector<std::string> ListTexts(const CDlgMeasureAdjust& pane, UINT id) {
    std::vector<std::string> texts;
    for (int i = 0; i < pane.GetCount(id); ++i) texts.push_back(pane.GetLBText(id, i));
    return texts;
}

// Types text into a field of the pane one character at a time, as the user does.
inline void Type(CEdit& field, const std::string& text) {
    for (char c : text) field.ReplaceSel(std::string(1, c));
}

// Deletes the whole content of a field as the user does.
inline void Clear(CEdit& field) {
    field.SetSel(0, -1);
    field.ReplaceSel("");
}

// Types text over the whole content of a field: the first character replaces what was there.
inline void TypeOver(CEdit& field, const std::string& text) {
    field.SetSel(0, -1);
    Type(field, text);
}

}  // namespace measuretest
