#pragma once
// The measuring run composed into the program: the measuring pane (pane 138 of the view), the
// recorder with the run's ".csv" outputs and the export ticker, the trigger test and the IO/NIO
// evaluation, wired to the frame, the link and the displays. It answers what the frame's close,
// save and export-ticker handling ask of the run, and what the value distribution asks of the
// recording.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/FrameLanguage.h"
#include "app/FrameMenu.h"
#include "app/FrameServices.h"
#include "displays/ValueDistributionServices.h"
#include "measurement/AutoFileNames.h"
#include "measurement/ChannelCurves.h"
#include "measurement/DlgMeasureDiagram.h"
#include "measurement/DocumentationRecord.h"
#include "measurement/DocumentationTexts.h"
#include "measurement/MeasureAdjustRecord.h"
#include "measurement/MeasurementRun.h"
#include "measurement/RunEvaluation.h"
#include "measurement/RunOutputs.h"
#include "measurement/RunRecorder.h"
#include "measurement/ThreadedConvertFile.h"
#include "measurement/TriggerThresholds.h"

class CDlgDocumentation;
class CMainFrame;
class CProgramDisplays;
class CProgramDocumentationPane;
class CProgramSensorInfo;
class CProgramSettingsPane;

class CProgramRun : public IMeasurePaneHost,
                    public IRunRecorderHost,
                    public IRunOutputsHost,
                    public IRunEvaluationHost,
                    public ITriggerHost,
                    public IMeasureRunServices,
                    public IFrameRecording,
                    public IFrameRunControl,
                    public IFrameStorageServices,
                    public ILinkDocumentation,
                    public IPaneLanguage {
public:
    // The run reads the settings pane's record: what the user sets there is what the run uses. Its
    // files follow the documentation pane's record and take their header, end texts and names from
    // what that pane keeps.
    CProgramRun(CMainFrame& frame, CProgramDisplays& displays, CProgramSettingsPane& settings,
                CProgramDocumentationPane& documentation, CMeasurementRun& measurement);
    ~CProgramRun() override;

    void Install();
    // The file headers name the sensors and their measurands as the sensor information page does.
    void SetSensorInfo(const CProgramSensorInfo* info) { m_pSensorInfo = info; }

    CDlgMeasureDiagram* Pane() const { return m_pPane; }
    // The documentation pane, once the view has made it.
    void SetDocumentationPane(CDlgDocumentation* pane) { m_pDocumentationPane = pane; }
    CRunOutputs& Outputs() { return m_outputs; }
    // The documentation pane's record and what it keeps for the files, which the run reads.
    CDocumentationRecord& Documentation() { return m_documentation; }
    CDocumentationTexts& DocumentationTexts() { return m_texts; }
    CAutoFileNames& FileNames() { return m_names; }
    MeasureAdjustStruct& MeasureSettings() { return m_adjust.m_s; }
    CTriggerThresholds& Trigger() { return m_trigger; }
    CThreadedConvertFile* Ticker() { return m_pTicker.get(); }

    // IMeasurePaneHost
    CRunRecorder& Recorder() override { return m_recorder; }
    MsureDgrmRecord& MeasureRun() override { return m_measurement.RunState(); }
    int AxisSource(int axis) const override;
    bool AxisOn(int axis) const override;
    int TriggerStopSource() const override;
    double MeasureCount() const override { return m_adjust.m_s.dMeasureCount; }
    double MeasureDuration() const override { return m_adjust.m_s.dMeasureDuration; }
    int ReductionFactor() const override;
    double MeasurePeriod() const override;
    int RecordedChannelCount() const override;
    std::string StartAddOnProgram() const override;
    bool HasIoNioLimits() const override;
    std::string SamplingRateText() const override;
    std::string UpperRangeText() const override;
    std::string PlannedDurationText() const override;
    std::string PlannedTimeLabel() const override;
    int ValuesStorageMode() const override { return m_documentation.m_s.sAutoStorageMW.iSelected; }
    int IoNioStorageMode() const override { return m_documentation.m_s.sAutoStorageIONIO.iSelected; }
    int DiagramAutoStorageMode() const override { return m_documentation.m_s.sAutoStorageDM.iSelected; }
    void SetRunStopTime(std::int64_t seconds) override { m_texts.m_tStopTime = seconds; }
    void SetUncertaintyAvailable(bool attached, bool known) override;
    void SetLightState(int state) override;
    void EnableChannelFormButtons(bool enable) override;
    void ClearChannelForms() override;
    void KeepChannelForms() override;
    void InitChartForMeasurement(bool clear) override;
    void SetPointLimit(bool on, int points) override;
    std::int64_t MaxCounterOfActiveSensors() const override;
    std::uint64_t StreamSamplesTaken() const override;
    void ReallocateChart(int points, int curves) override;
    void StartAutoStoreDiagram() override;
    void ShowSensorCurve(int sensor, bool shown, int source) override;
    void ClearValuesRegistered() override;
    void FetchTriggerSources() override;
    void ArmTrigger() override;
    void PrepareRun() override;
    void SetTriggerStarted(bool on) override;
    bool TriggerStarted() const override { return m_trigger.m_bTriggerStarted; }
    void ClearReconnectPending() override;
    void EvaluateRun(bool trggrWasActive) override;
    void StartAddOnProgramNow(const std::string& path) override;
    void HoldMessages(bool hold) override { m_bHoldMessages = hold; }
    bool HasHeldMessages() const override { return !m_heldMessages.empty(); }
    void ShowHeldMessages() override;
    void SetStreamAbort(bool on) override { m_bStreamAbort = on; }
    bool StreamAbort() const override { return m_bStreamAbort; }
    void HandleSensorLost() override;

    // IRunRecorderHost
    bool TriggerActive() const override;
    double RunEndTime() const override;
    void StopForRunTime(bool disableStopButton) override;
    CsvExportSnapshot TakeExportSnapshot() const override;
    std::array<double, 4> CurrentValues() const override;
    void ShowFinalValues() override;
    void EvaluateRun() override;
    void OnRunEnded() override;
    CsvRunInputs RunInputs() const override;
    bool ReconnectPending() const override { return m_measurement.RunState().run.bReconnectPending; }
    void Reconnect() override;
    void TakeUpArrivedPorts() override;
    void ClearLinkRunFlags() override;
    void RebuildNavTree(bool recordAvailable) override;
    bool AutoRepeatChecked() const override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void OnRunWritten() override;

    // IRunOutputsHost
    int LanguageOffset() const override;
    std::int64_t Now() const override;
    void ShowMessage(const std::string& text) override;
    void ShowStorageProgress(int percent) override;
    void OnSliceWritten(std::size_t bytes) override;
    void ShowIdleStatus() override;
    HeaderInputs CurrentHeaderInputs() const override;
    std::array<IoNioCondition, 2> IoNioConditions() const override;
    int CsvDecimalOffset() const override { return m_recorder.Snapshot().decimalOffset; }
    void AbortTicker() override;

    // IRunEvaluationHost
    IoNioInputs CurrentIoNioInputs() const override;
    std::string StopAddOnProgram() const override;

    // ITriggerHost
    void ResetDisplayDecimation() override;
    void StartTriggeredRun() override;
    void StopTriggeredRun() override;

    // IMeasureRunServices
    bool IsRunning() const override;
    bool IsRunEnding() const override { return m_recorder.m_bStopReached; }
    bool IsOutputClosed() const override { return m_recorder.IsOutputClosed(); }
    bool IsWaitingForTrigger() const override { return m_recorder.m_bWaitForTriggerStart; }
    bool IsRecordStarted() const override { return m_recorder.m_bFirstVectorRecorded; }
    void CheckTriggerThresholds(int channel, double value) override;
    void RecordValues(const std::array<double, 4>& values) override;
    void StopRunForLostSensor() override;
    // The chart's store took no more points: the run ends as by its Stop button, with its record.
    void StopRunForLackOfMemory();

    // IFrameRecording
    bool IsValueStorageActive() const override;
    void OnConvertFileCount() override { m_recorder.OnConvertFileCount(); }
    void OnAutoStorageDone(int code) override;
    void StopMeasurement() override;
    void NotePortRemoved() override;

    // IFrameRunControl
    bool IsTriggerArmedWaiting() const override;
    bool IsMeasureRunning() const override;
    void StopMeasure() override;
    void AbortExportTicker() override { m_recorder.AbortExportTicker(); }
    void FreeRecord() override { m_recorder.FreeRecord(); }

    // IFrameStorageServices
    bool IsExportRunning() const override;
    void SaveMeasuredValues() override;
    void SaveDiagramBitmap() override;

    // IPaneLanguage: a language switch while the pane is shown.
    void UpdateLanguage() override;

private:
    bool ChannelRecorded(int channel) const;
    std::string RangeText(int form, unsigned code, std::uint8_t quantity) const;
    HeaderSensor HeaderSensorOf(int n, bool several) const;
    TriggerSensorInputs TriggerSensors() const;
    std::optional<std::string> ChooseSavePath(const std::string& extension, std::string& lastFolder,
                                              const std::string& targetFolder);
    // What the sensors making a run's values were set up with, taken as the run starts: the run's
    // files describe them even once a pulled-out sensor's records have been reset.
    struct RunSensors {
        std::vector<HeaderSensor> sensors;
        int statorType = 0;
        int interfaceFlag = 0;
        std::string portDevice;
        std::array<std::string, 4> unitText;
        std::array<int, 4> decimals{};
    };
    RunSensors CurrentSensors() const;
    RunSensors SensorsOfTheRun() const { return m_runSensors ? *m_runSensors : CurrentSensors(); }
    static std::string Unset(const std::string& text) { return text == "n.a." ? std::string() : text; }

    CMainFrame& m_frame;
    CProgramDisplays& m_displays;
    CProgramSettingsPane& m_settings;
    CMeasureAdjustRecord& m_adjust;  // the settings pane's
    CProgramDocumentationPane& m_documentationPane;
    CDocumentationRecord& m_documentation;  // the documentation pane's
    CDocumentationTexts& m_texts;           // the documentation pane's
    CAutoFileNames& m_names;                // the documentation pane's
    CMeasurementRun& m_measurement;         // the run's record and its curves
    CRunOutputs m_outputs;
    CRunRecorder m_recorder;
    CRunEvaluation m_evaluation;
    CTriggerThresholds m_trigger;
    std::unique_ptr<CThreadedConvertFile> m_pTicker;
    CDlgMeasureDiagram* m_pPane = nullptr;
    CDlgDocumentation* m_pDocumentationPane = nullptr;  // owned by the view
    const CProgramSensorInfo* m_pSensorInfo = nullptr;
    std::optional<RunSensors> m_runSensors;  // of the run that started last
    bool m_bStreamAbort = false;
    bool m_bHoldMessages = false;
    std::vector<std::string> m_heldMessages;
    double m_dStoreSpeedKBs = 0.0;  // of the last slice written
    // Where the user saved a run's values and its diagram by hand last.
    std::string m_strLastValuesFolder;
    std::string m_strLastDiagramFolder;
};
