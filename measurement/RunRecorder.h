#pragma once
// The recording of a run on the frame's side: the gate that lets value vectors into the run's
// record (CMeasurementRun), the stop by the run time, the export settings
// taken at a run's first vector, the release of the record, and the end of a run (last point,
// final channel texts, evaluation, the automatic ".csv" files, the record kept for the save
// commands). It also drives the save command's export on the export ticker's count.
//
// The end of a run is done once per run, whoever asks for it again. The recording gate closes at
// every run end, so a single reading, a tare or a maximum reset after a run never adds to the
// finished run. A long run is written a slice at a time on a timer, so the window stays responsive;
// a start waits until the write is done.
//
// UI thread only.

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "measurement/MeasuredValuesCsv.h"
#include "platform/MsgWnd.h"

class CMeasurementRun;
class CRunOutputs;
class CThreadedConvertFile;

// What the recorder takes from the frame, the measuring pane and the displays at the moment it acts.
class IRunRecorderHost {
public:
    virtual ~IRunRecorderHost() = default;
    // The measuring pane's trigger is armed for the run, and its start event has come.
    virtual bool TriggerActive() const = 0;
    virtual bool TriggerStarted() const = 0;
    // The run's end time in seconds from the duration list; 0 means no limit.
    virtual double RunEndTime() const = 0;
    // The run time is over: workflow state 9, the time-expired timer, (the Stop button disabled),
    // the program-wide stop.
    virtual void StopForRunTime(bool disableStopButton) = 0;
    // The export settings of the run, taken at its first vector.
    virtual CsvExportSnapshot TakeExportSnapshot() const = 0;
    // --- End of a run
    virtual int TriggerStopSource() const = 0;
    virtual std::array<double, 4> CurrentValues() const = 0;
    // The final value of each channel into its form; the chart's redraw timer off and one redraw.
    virtual void ShowFinalValues() = 0;
    // The measuring pane's evaluation and its end of the run.
    virtual void EvaluateRun() = 0;
    virtual void OnRunEnded() = 0;
    // The run's column settings for the writer (the columns and their points come from the record).
    virtual CsvRunInputs RunInputs() const = 0;
    // A device change came during the run: the sensor is let go and the port chosen anew.
    virtual bool ReconnectPending() const = 0;
    virtual void Reconnect() = 0;
    // Otherwise a port that arrived during the run is searched for now.
    virtual void TakeUpArrivedPorts() = 0;
    // The link's multi-sensor gap flag and streaming flag.
    virtual void ClearLinkRunFlags() = 0;
    virtual void RebuildNavTree(bool recordAvailable) = 0;
    virtual int DiagramAutoStorageMode() const = 0;
    virtual bool AutoRepeatChecked() const = 0;
    virtual void OnAutoStorageDone(int firstCall) = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    // The run's values are in their files (or there were none to write).
    virtual void OnRunWritten() = 0;
};

class CRunRecorder : public CMsgWnd {
public:
    static constexpr UINT_PTR TIMER_WRITE_SLICE = 1;

    CRunRecorder(IRunRecorderHost& host, CRunOutputs& outputs, CMeasurementRun& run);
    ~CRunRecorder() override;

    void SetTicker(CThreadedConvertFile* ticker) { m_pTicker = ticker; }

    // A run starts: the previous record is freed and the automatic targets opened. False when the
    // values of the last run or a save command's export are still being written.
    bool OpenRun();
    // The values of the last run, or a save command's export, are still going to a file.
    bool IsExportPending() const;
    // The rows of the last run are being written (a slice at a time).
    bool IsWritingValues() const;

    // --- The value road
    bool IsOutputClosed() const;
    void RecordValues(const std::array<double, 4>& values);
    bool IsRunTimeOver(double t) const;
    void CreateRecordNode(const std::array<double, 4>& values);
    void FreeRecord(bool& recordAvailable);
    void FreeRecord() { FreeRecord(m_bRecordAvailable); }

    // The frame's part of the end of a run (the measuring pane calls it once per run). A run that
    // recorded no values keeps no record: the save commands have nothing to save.
    void FinishRunRecording();
    // The run (being ended, or kept) has values in the curves its columns read.
    bool RunHasValues() const;
    // Each channel's least and greatest value in the record, as its file holds them.
    std::array<std::optional<CMeasuredValuesCsv::Range>, 4> RecordedRanges() const;

    // --- The save command's export
    // The file was opened with its header: the ticker paces the rows.
    void BeginManualExport();
    // The ticker's count: the pending export is written.
    void OnConvertFileCount();
    // The program closes: a pending export is written at once, then the ticker stops.
    void AbortExportTicker();

    bool m_bWaitForTriggerStart = false;
    bool m_bFirstVectorRecorded = false;
    bool m_bRecordingActive = false;
    bool m_bRecordAvailable = false;
    // Views of the run's state (MeasureRunState).
    bool& m_bStopReached;
    bool& m_bRunEndedByProtocolError;
    const CsvExportSnapshot& Snapshot() const { return m_snapshot; }

    void OnTimer(UINT_PTR id) override;

private:
    void AddPoint(const std::array<double, 4>& values, double& t);
    // The host's column settings with the record's columns and points.
    CsvRunInputs RunInputs() const;
    void FinishWrite();

    IRunRecorderHost& m_host;
    CRunOutputs& m_outputs;
    CMeasurementRun& m_run;
    CThreadedConvertFile* m_pTicker = nullptr;
    CsvExportSnapshot m_snapshot;
    bool m_bSliceWrite = false;
    bool m_bAutoStorageDue = false;
};
