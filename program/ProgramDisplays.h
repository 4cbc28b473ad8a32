#pragma once
// The measured-value side of the running program: the four channel forms, the light form and the
// diagram form in the frame's bars, the value distribution that feeds them, and the frame services
// the forms and the link ask for, answered from the main frame and its link.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/FrameLanguage.h"
#include "app/FrameServices.h"
#include "app/FrameValueDistribution.h"
#include "displays/ChannelDisplayRecords.h"
#include "displays/DisplayFormFrame.h"
#include "displays/DisplayFrame.h"
#include "displays/ValueDistribution.h"
#include "displays/ValueDistributionServices.h"
#include "sensorlink/LinkServices.h"

class CMainFrame;
class CMeasurementRun;
class CProgramRun;
class CAFormChannelX;
class CAFormDiagram;
class CDataManager;
class CAFormLight;

// A channel form as the value distribution writes to it: each text goes through the form's own
// 100 ms hold, so the field always ends on the last value.
class CChannelFormValues : public IChannelValueForm {
public:
    void Attach(CAFormChannelX* form) { m_pForm = form; }
    bool MayUpdate(int field) const override;
    void SetValueText(const std::string& text) override;
    void SetTaraText(const std::string& text) override;
    void SetMinText(const std::string& text) override;
    void SetMaxText(const std::string& text) override;

private:
    CAFormChannelX* m_pForm = nullptr;
};

class CProgramDisplays : public IDisplayFrame,
                         public IDisplayFormFrame,
                         public IFrameRetexting,
                         public ILinkDisplays,
                         public IFrameDisplayRecords,
                         public IFrameDocumentation {
public:
    // The distribution works on the values and holds the measurement run owns.
    CProgramDisplays(CMainFrame& frame, CMeasurementRun& measurement);
    ~CProgramDisplays() override;

    // Hands the frame the bar forms and registers the distribution with frame and link.
    void Install();

    CValueDistribution& Distribution() { return *m_pDistribution; }
    const CValueDistribution& Distribution() const { return *m_pDistribution; }
    CChannelDisplayRecords& Records() { return m_records; }
    // A sensor's curve shown or hidden by its check box on the measuring pane, from the next run on.
    void SetSensorCurveShown(int sensor, bool shown) {
        m_aSensorCurveShown[static_cast<std::size_t>(std::clamp(sensor, 0, 3))] = shown;
    }
    // The view entry of a channel's display bar in the frame's view states (0 or 3 hidden, 1 shown,
    // 2 channel not available), as the measurement settings copy it from the channel's display state;
    // the frame shows and hides the bar by it when it brings its views into line.
    std::uint8_t DisplayBarEntry(int channel) const;
    void SetDisplayBarEntry(int channel, std::uint8_t entry);
    CAFormChannelX* ChannelForm(int channel) const { return m_apChannel[static_cast<std::size_t>(channel)]; }
    CAFormDiagram* DiagramForm() const { return m_pDiagram; }
    CAFormLight* LightForm() const { return m_pLight; }
    // Stream samples the link has handed to the displays since the start.
    std::uint64_t SamplesShown() const { return m_pDistribution->SamplesDistributed(); }
    // The measuring run, once the program has composed it: the record, the trigger's wait, the
    // diagram's storage and the run's period come from it.
    void SetRun(CProgramRun* run) { m_pRun = run; }
    // The run's record, which the diagram's chart draws from once it is made.
    void SetRunRecord(std::shared_ptr<CDataManager> record) { m_pRunRecord = std::move(record); }
    // The path the save-diagram command chose.
    void SetChosenDiagramPath(std::string path) { m_strChosenDiagramPath = std::move(path); }

    // --- IDisplayFrame
    int GetLanguageOffset() const override;
    ChannelDisplayRecord& ChannelDisplay(int record) override { return m_records.Record(record); }
    const ChannelDisplayRecord& ChannelDisplay(int record) const { return m_records.Record(record); }
    int GetCountActivePorts() const override;
    bool IsReactivatingSensors() const override;
    const SENSORRECORD& SensorRecord(int sensor) const override;
    void SetSoftwareConfig(int sensor, const StatorSoftwareConfigContent& config) override;
    void SetDisplayEntry(int position, const std::array<std::uint8_t, 4>& bytes) override;
    void SetDigitalViewFlag(int position, std::uint8_t displaySwitch) override;

    // --- IDisplayFormFrame
    HWND GetMainWindow() const override;
    IDisplayFrame& Displays() override { return *this; }
    int GetSensorIndex(int channel) const override;
    void ApplyTare(int channel) override { m_pDistribution->ApplyTare(channel); }
    void ResetMinHold(int channel) override { m_pDistribution->ResetMinHold(channel); }
    void ResetMaxHold(int channel) override { m_pDistribution->ResetMaxHold(channel); }
    bool ReduceByAveraging(int index, double value, double* result) override {
        return m_pDistribution->ReduceByAveraging(index, value, result);
    }
    bool HasRunRecord() const override;
    DiagramRunSettings GetDiagramSettings() const override;
    bool IsTriggerWaiting() const override;
    int GetDiagramShownFlag() const override;
    bool IsSetupPending() const override;
    int GetDiagramAutoStorageMode() const override;
    std::string GetDiagramFolder() const override;
    std::string MakeAutoSaveDiagramName() override;
    std::string PreparedDiagramName() const override;
    bool CreateDiagramFolder(const std::string& folder) override;
    std::string GetChosenDiagramPath() const override;
    std::string GetTempDiagramPath() const override;
    // The frame's capture in the documentation's diagram size, and its way back.
    void PrepareDiagramCapture() override;
    void PrepareDiagramCaptureOffScreen() override;
    CRect GetCaptureRect() const override;
    void RestoreDiagramBar() override;
    void PrintDiagramPage() override;
    bool IsSensorRemoved() const override;
    bool IsClosePending() const override { return false; }
    void UpdateDisplays(int event) override;
    void SetStatusMessage(int stringId) override;
    void FocusMeasuringPane() override {}
    void EndWaitCursorOnce() override;
    void OnAutoStorageDone(int result) override;
    void ReportDiagramNotSaved(const std::string& path, const std::string& reason) override;
    void StopRunForLackOfMemory() override;

    // --- IFrameRetexting
    bool SetChannelFormButtonTexts() override;
    void SetChartContextMenuTexts() override;

    // --- IFrameDisplayRecords
    void SetDigitalDisplaySwitch(int channel, int state) override;
    void PrepareSoftwareConfigBlock(int sensor) override;

    // --- IFrameDocumentation: the run's documentation settings
    std::string GetHeadline() const override;
    std::string GetComment() const override;
    std::string GetAddress() const override;
    int GetDiagramSize() const override;

    // --- ILinkDisplays
    void UpdateChannelTables(int sensor, int mode, const SENSORRECORD* record) override;
    void ApplySoftwareScalingUnit(int sensor) override;
    void InitChartForMeasurement(bool clear) override;

private:
    CMainFrame& m_frame;
    CChannelDisplayRecords m_records;
    std::unique_ptr<CValueDistribution> m_pDistribution;
    CProgramRun* m_pRun = nullptr;
    std::shared_ptr<CDataManager> m_pRunRecord;
    std::string m_strChosenDiagramPath;
    std::array<CChannelFormValues, 4> m_aFormValues;
    std::array<CAFormChannelX*, 4> m_apChannel{};
    CAFormDiagram* m_pDiagram = nullptr;
    CAFormLight* m_pLight = nullptr;
    std::array<std::array<std::uint8_t, 4>, 4> m_aDisplayEntry{};
    std::array<bool, 4> m_aSensorCurveShown{true, true, true, true};
};
