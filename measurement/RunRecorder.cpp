#include "measurement/RunRecorder.h"

#include "measurement/MeasurementRun.h"
#include "measurement/RunOutputs.h"
#include "measurement/ThreadedConvertFile.h"

namespace {
constexpr int kStopOff = 0;
constexpr int kStopByDuration = 5;
}  // namespace

CRunRecorder::CRunRecorder(IRunRecorderHost& host, CRunOutputs& outputs, CMeasurementRun& run)
    : m_bStopReached(run.RunState().run.bStopReached),
      m_bRunEndedByProtocolError(run.RunState().run.bRunEndedByProtocolError),
      m_host(host),
      m_outputs(outputs),
      m_run(run) {}

CRunRecorder::~CRunRecorder() {
    ReleaseHandle();
}

bool CRunRecorder::IsExportPending() const {
    return m_outputs.IsWriting() || m_outputs.IsManualExportPending();
}

bool CRunRecorder::IsWritingValues() const {
    return m_outputs.IsWriting();
}

bool CRunRecorder::OpenRun() {
    if (IsExportPending()) return false;
    FreeRecord();
    m_bRunEndedByProtocolError = false;
    m_run.RunState().run.bStreamBroken = false;
    m_run.RunState().run.bPortRemoved = false;
    return m_outputs.OpenStorageTargets(0);
}

bool CRunRecorder::IsOutputClosed() const {
    return m_outputs.m_bOutputsClosed;
}

// --- The value road -----------------------------------------------------------------------------

void CRunRecorder::AddPoint(const std::array<double, 4>& values, double& t) {
    t = -1.0;
    m_run.AddMeasuredPoint(values, &t);
}

void CRunRecorder::RecordValues(const std::array<double, 4>& values) {
    // A run records only until its stop is reached: the vector that reaches a count or a duration,
    // or that crosses the stop threshold, is not one of the run's values. So a stop after N values
    // gives N rows, as the settings announce, and the chart holds the same N.
    if (m_bStopReached) return;
    double t = -1.0;
    if (!m_host.TriggerActive()) {
        AddPoint(values, t);
        if (IsRunTimeOver(t)) {
            m_bStopReached = true;
            m_host.StopForRunTime(true);
        }
    } else {
        // An armed trigger records nothing before its start event.
        if (!m_host.TriggerStarted()) return;
        AddPoint(values, t);
        if (!m_bStopReached && IsRunTimeOver(t)) {
            m_bStopReached = true;
            m_host.StopForRunTime(false);
        }
    }
    if (!m_bFirstVectorRecorded) CreateRecordNode(values);
}

// An end time of 0 is a duration list never filled: no limit rather than a stop at the first point.
bool CRunRecorder::IsRunTimeOver(double t) const {
    const double end = m_host.RunEndTime();
    return end > 0.0 && end <= t;
}

void CRunRecorder::CreateRecordNode(const std::array<double, 4>& /*values*/) {
    m_snapshot = m_host.TakeExportSnapshot();
    m_bRecordingActive = true;
    if (m_pTicker) m_pTicker->m_bFirstInterval = true;
    m_bFirstVectorRecorded = true;
}

void CRunRecorder::FreeRecord(bool& recordAvailable) {
    if (!recordAvailable) return;
    recordAvailable = false;
    m_bFirstVectorRecorded = false;
}

// --- End of a run -------------------------------------------------------------------------------

void CRunRecorder::FinishRunRecording() {
    const int stopSource = m_host.TriggerStopSource();
    if (m_bRunEndedByProtocolError) {
        // A broken stream's last vector is not trusted (a byte lost on the line shifts the record
        // that then passes as the last good one): the record, and with it the chart, the final
        // values and every file written from it, ends with the vector before.
        m_run.DropLastVector();
    } else if (!m_bStopReached && stopSource != kStopOff && stopSource != kStopByDuration) {
        double t = -1.0;
        AddPoint(m_host.CurrentValues(), t);
    }
    m_host.ShowFinalValues();
    m_host.EvaluateRun();
    m_host.OnRunEnded();
    m_bRecordingActive = false;
    if (m_pTicker) m_pTicker->m_bFirstInterval = false;

    CsvRunInputs run = RunInputs();
    // A run that recorded nothing leaves nothing to save or look at.
    const bool recorded = CMeasuredValuesCsv(m_snapshot, run).PointCount() > 0;
    m_outputs.BeginMeasuredValuesWrite(m_snapshot, run);
    const bool written = m_outputs.ContinueMeasuredValuesWrite();
    m_bSliceWrite = !written;
    if (m_bSliceWrite) SetTimer(TIMER_WRITE_SLICE, 1);
    // Nothing more joins the finished run, whether a target was open or not.
    m_outputs.m_bOutputsClosed = true;

    if ((!m_pTicker || !m_pTicker->m_bRunning) && m_host.ReconnectPending())
        m_host.Reconnect();
    else
        m_host.TakeUpArrivedPorts();
    m_bStopReached = false;
    m_host.ClearLinkRunFlags();
    if (!m_bRecordAvailable && !m_bWaitForTriggerStart && recorded)
        m_bRecordAvailable = true;
    else
        FreeRecord(m_bRecordAvailable);
    m_host.RebuildNavTree(m_bRecordAvailable);

    // The automatic-storage cycle (and with it a trigger's auto-repeat) goes on once the values
    // are written.
    const int diagramMode = m_host.DiagramAutoStorageMode();
    m_bAutoStorageDue =
        diagramMode != 1 && diagramMode != 2 && !m_host.TriggerActive() && m_host.AutoRepeatChecked();
    if (written) FinishWrite();
}

void CRunRecorder::OnTimer(UINT_PTR id) {
    if (id != TIMER_WRITE_SLICE) return;
    // No tick while a slice is written: a failed one shows its message meanwhile.
    KillTimer(TIMER_WRITE_SLICE);
    // A message of the write on show: the slice that showed it goes on once it is closed.
    if (!m_bSliceWrite || m_outputs.IsContinuing()) return;
    if (!m_outputs.ContinueMeasuredValuesWrite()) {
        SetTimer(TIMER_WRITE_SLICE, 1);
        return;
    }
    FinishWrite();
}

bool CRunRecorder::RunHasValues() const {
    return CMeasuredValuesCsv(m_snapshot, RunInputs()).PointCount() > 0;
}

std::array<std::optional<CMeasuredValuesCsv::Range>, 4> CRunRecorder::RecordedRanges() const {
    return CMeasuredValuesCsv(m_snapshot, RunInputs()).ChannelRanges();
}

CsvRunInputs CRunRecorder::RunInputs() const {
    CsvRunInputs run = m_host.RunInputs();
    run.columns = m_run.Curves().columns;
    run.curves = m_run.RecordedCurves();
    return run;
}

void CRunRecorder::FinishWrite() {
    m_bSliceWrite = false;
    m_host.EndWaitCursor();
    m_host.OnRunWritten();
    if (m_bAutoStorageDue) {
        m_bAutoStorageDue = false;
        m_host.OnAutoStorageDone(0);
    }
}

// --- The save command's export ------------------------------------------------------------------

void CRunRecorder::BeginManualExport() {
    m_host.BeginWaitCursor();
    // Without the ticker's thread no count would come: the rows are written at once.
    if (!m_pTicker || m_pTicker->Start() != 0) OnConvertFileCount();
}

void CRunRecorder::OnConvertFileCount() {
    if (!m_outputs.IsManualExportPending()) return;
    if (m_pTicker) m_pTicker->m_bBusy = true;
    m_outputs.WriteMeasuredValuesCsv(m_snapshot, RunInputs());
    if (m_pTicker) m_pTicker->m_bBusy = false;
}

void CRunRecorder::AbortExportTicker() {
    // A close during the ticker's first period would otherwise leave the file with its header only.
    OnConvertFileCount();
    if (m_bSliceWrite && !m_outputs.IsContinuing()) {
        while (!m_outputs.ContinueMeasuredValuesWrite()) m_outputs.WaitForFiles();
        KillTimer(TIMER_WRITE_SLICE);
        m_bSliceWrite = false;
    }
    if (m_pTicker) m_pTicker->Abort();
}
