#include "measurement/RunOutputs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <utility>

#include "measurement/AutoFileNames.h"
#include "measurement/DocumentationRecord.h"
#include "platform/Clock.h"

namespace {
// The rows of one slice are formatted for this long at most (their write comes on top), on the clock
// the window's timers run on.
constexpr std::int64_t kSliceTimeMs = 6;
constexpr std::size_t kRowsPerClockLook = 256;
}  // namespace

CRunOutputs::CRunOutputs(const CDocumentationRecord& record, CDocumentationTexts& texts,
                         CAutoFileNames& names, IRunOutputsHost& host)
    : m_record(record), m_texts(texts), m_names(names), m_host(host) {}

bool CRunOutputs::OpenStorageTargets(int mode, const std::string& path) {
    if (mode == 1) {
        std::string message;
        if (!m_manual.Open(path, false, m_host.LanguageOffset(), &message)) {
            m_host.ShowMessage(message);
            return false;
        }
        if (!Write(m_manual, m_texts.m_strInfoHeader)) return false;
        m_bManualExport = true;
        return true;
    }
    if (m_bManualExport || IsWriting()) return false;
    m_nRowNumber = 0;
    m_bOutputsClosed = false;
    const std::int64_t start = m_host.Now();
    m_names.MakeAutoSaveFileNames(0, m_record, start);
    // Both headers with the run's one start time, built before a message about a target can hold the
    // start up, and whether their targets open or not: a run that cannot go to its target is saved
    // by hand with the header of its start.
    const HeaderInputs inputs = m_host.CurrentHeaderInputs();
    // A file speaks one language: its end texts and result line follow the header, whatever the
    // user switches to meanwhile.
    m_nRunLanguage = inputs.languageOffset;
    const std::string valuesHeader = m_texts.BuildInfoHeader(CDocumentationTexts::VALUES, inputs, start);
    const std::string ioNioHeader = m_texts.BuildInfoHeader(CDocumentationTexts::IONIO, inputs, start);
    m_valuesRunHeader = valuesHeader;
    HeaderInputs newFile = inputs;
    newFile.seriesStart = true;
    m_ioNioRunText = inputs.seriesStart ? ioNioHeader
                                        : m_texts.BuildInfoHeader(CDocumentationTexts::IONIO, newFile, start);
    m_bStoringValuesAgain = false;
    const int valuesMode = m_record.m_s.sAutoStorageMW.iSelected;
    const int ioNioMode = m_record.m_s.sAutoStorageIONIO.iSelected;
    std::string valuesName;
    if (valuesMode == 1 || valuesMode == 2) {
        valuesName = m_names.ValuesName(valuesMode) + ".csv";
        OpenAutoTarget(m_values, valuesName, m_record.m_strMWTargetDirectory, valuesHeader, valuesMode == 1);
    }
    if (ioNioMode == 1 || ioNioMode == 2) {
        const std::string name = m_names.IoNioName(ioNioMode) + ".csv";
        // Results written into the values file would corrupt it: one file, one output.
        if (!valuesName.empty() && name == valuesName)
            m_host.ShowMessage(CCsvTarget::FileOpenErrorText(m_host.LanguageOffset(), name));
        else
            OpenAutoTarget(m_ioNio, name, m_record.m_strIONIOTargetDirectory, ioNioHeader, ioNioMode == 1);
    }
    return true;
}

bool CRunOutputs::OpenAutoTarget(CCsvTarget& target, const std::string& name, const std::string& folder,
                                 const std::string& header, bool allRunsInOneFile) {
    if (name == ".csv") {  // no usable folder or prefix: no name
        m_host.ShowMessage(CCsvTarget::FolderErrorText(m_host.LanguageOffset(), folder));
        return false;
    }
    std::string reason;
    switch (CCsvTarget::CreateTargetFolder(folder, &reason)) {
        case CCsvTarget::FolderResult::Created:
        case CCsvTarget::FolderResult::AlreadyExists:
            break;
        case CCsvTarget::FolderResult::PathNotFound:
            m_host.ShowMessage(CCsvTarget::FolderErrorText(m_host.LanguageOffset(), folder));
            return false;
        case CCsvTarget::FolderResult::OtherError:
            // A read-only medium, a name taken by a file, no right to write there: the run goes on
            // without this target, and the user knows to save it by hand.
            m_host.ShowMessage(CCsvTarget::FolderErrorText(m_host.LanguageOffset(), folder) + " (" + reason +
                               ")");
            return false;
    }
    std::string message;
    if (!target.Open(name, allRunsInOneFile, m_host.LanguageOffset(), &message)) {
        m_host.ShowMessage(message);
        return false;
    }
    return Write(target, header);
}

bool CRunOutputs::Write(CCsvTarget& target, std::string_view text) {
    std::string message;
    if (target.Write(text, &message)) return true;
    Failed(target, message);
    return false;
}

void CRunOutputs::Failed(CCsvTarget& target, const std::string& message) {
    target.Abort();
    // No more rows go to it; the write ends with the next call.
    if (&target == m_pWriteTarget) m_pWriteTarget = nullptr;
    if (&target == &m_manual && m_bManualExport) {
        m_bManualExport = false;
        m_host.AbortTicker();
        m_host.EndWaitCursor();
    }
    if (!m_values.IsOpen() && !m_ioNio.IsOpen()) m_bOutputsClosed = true;
    m_host.ShowMessage(message);
}

void CRunOutputs::BeginMeasuredValuesWrite(const CsvExportSnapshot& snapshot, const CsvRunInputs& run) {
    m_snapshot = snapshot;
    m_run = run;
    m_bManualWrite = m_bManualExport;
    m_pWriteTarget = m_bManualExport ? &m_manual : (m_values.IsOpen() ? &m_values : nullptr);
    m_pCsv = std::make_unique<CMeasuredValuesCsv>(m_snapshot, m_run);
    // The end of the run: its outcome as it was judged now, for its files and any later save.
    if (!m_bManualWrite) {
        m_runConditions = m_host.IoNioConditions();
        m_bRunHasValues = m_pCsv->PointCount() > 0;
    }
    m_nFirstRowNumber = m_nRowNumber;
    StartRows();
    const std::size_t points = m_pCsv->PointCount();
    m_nProgressStep =
        points > 5000 ? static_cast<std::size_t>(std::lround(static_cast<double>(points) / 100.0)) : 0;
    m_host.OnSliceWritten(0);
}

bool CRunOutputs::ContinueMeasuredValuesWrite(std::size_t maxRows) {
    if (!m_pCsv) return true;
    // A failed write shows its message from in here; whatever runs while it is on show (a timer's
    // tick) must not end the write a second time, or go on with it in a state about to change.
    if (m_bContinuing) return false;
    m_bContinuing = true;
    const bool done = ContinueWrite(maxRows);
    m_bContinuing = false;
    return done;
}

bool CRunOutputs::ContinueWrite(std::size_t maxRows) {
    if (!m_bClosing) {
        if (m_pWriteTarget && WriteSlice(maxRows)) return false;
        // A save command's write closes its own file only; a failed one has been closed already.
        const bool close = m_bManualWrite ? m_bManualExport : (m_values.IsOpen() || m_ioNio.IsOpen());
        if (!close) {
            EndWrite();
            return true;
        }
        WriteEndTexts();
        m_bClosing = true;
    }
    // The device takes the files' last bytes on threads of their own; the window goes on meanwhile.
    if (!FilesDone()) return false;
    CloseOutputs();
    // A values file removed meanwhile has been opened anew: the rows go into it from the first.
    if (m_bStoringValuesAgain && m_values.IsOpen()) return false;
    m_host.ShowIdleStatus();
    EndWrite();
    return true;
}

// One slice of rows; true while rows are left or the last ones are still being written apart.
bool CRunOutputs::WriteSlice(std::size_t maxRows) {
    if (m_pWriteTarget->Busy()) return true;
    const std::size_t points = m_pCsv->PointCount();
    if (m_bRowsHandedOver) return false;
    // One buffer, filled anew each slice and swapped with the file's: no slice allocates.
    std::string& text = m_sliceText;
    text.clear();
    if (points == 0) {
        text = m_pCsv->NoValuesLine();
    } else {
        const std::size_t last = std::min(points, m_nNextRow + (maxRows > 0 ? maxRows : m_nSliceRows));
        // A slice ends when its time is up, so that it holds the window for a part of a frame only,
        // on a slow or busy machine too; the file takes its bytes on a thread of its own.
        const std::int64_t deadline = plat::NowMs() + kSliceTimeMs;
        while (m_nNextRow < last) {
            const std::size_t end = std::min(last, m_nNextRow + kRowsPerClockLook);
            m_pCsv->AppendRows(text, m_nNextRow, end, m_nRowNumber);
            m_nNextRow = end;
            if (maxRows == 0 && plat::NowMs() >= deadline) break;
        }
    }
    m_bRowsHandedOver = points == 0 || m_nNextRow >= points;
    const std::size_t bytes = text.size();
    // The first slice is written at once: a run that it holds whole is in its file as the run
    // ends. The slices of a longer run go to the file apart.
    const bool apart = m_bFirstSliceWritten;
    m_bFirstSliceWritten = true;
    m_bApart = m_bApart || apart;
    std::string message;
    if (!(apart ? m_pWriteTarget->WriteApart(text, &message) : m_pWriteTarget->Write(text, &message))) {
        Failed(*m_pWriteTarget, message);
        return false;
    }
    m_host.OnSliceWritten(bytes);
    while (m_nProgressStep && m_nNextRow >= (static_cast<std::size_t>(m_nProgressDone) + 1) * m_nProgressStep)
        m_host.ShowStorageProgress(++m_nProgressDone);
    return !m_bRowsHandedOver || m_pWriteTarget->Busy();
}

void CRunOutputs::EndWrite() {
    m_bClosing = false;
    m_pCsv.reset();
    m_pWriteTarget = nullptr;
}

void CRunOutputs::WriteMeasuredValuesCsv(const CsvExportSnapshot& snapshot, const CsvRunInputs& run) {
    BeginMeasuredValuesWrite(snapshot, run);
    while (!ContinueMeasuredValuesWrite()) WaitForFiles();
}

void CRunOutputs::WaitForFiles() {
    for (CCsvTarget* target : {&m_manual, &m_values, &m_ioNio}) target->File().Wait();
}

bool CRunOutputs::FilesDone() const {
    for (const CCsvTarget* target : {&m_manual, &m_values, &m_ioNio})
        if (target->Busy()) return false;
    return true;
}

// The end texts and the IO/NIO result line into the files being closed, whose bytes then go to
// the device.
void CRunOutputs::WriteEndTexts() {
    const int language = RunLanguage();
    if (m_bManualExport) {
        if (!m_manual.IsOpen()) return;
        std::string text = m_texts.BuildMeasureInfo(language);
        // A save command's file ends with the run's IO/NIO result when there are limits.
        if (std::any_of(m_runConditions.begin(), m_runConditions.end(),
                        [](const IoNioCondition& c) { return c.hasLimits; })) {
            m_texts.BuildIoNioText(text, language);
            text += ResultLine();
        }
        if (Write(m_manual, text)) SyncApart(m_manual);
        return;
    }
    if (m_values.IsOpen() && Write(m_values, m_texts.BuildMeasureInfo(language))) SyncApart(m_values);
    // In the IO/NIO file of all runs each run's result line ends as every line of the file does.
    const bool allRuns = m_record.m_s.sAutoStorageIONIO.iSelected == 1;
    if (!m_ioNio.IsOpen()) return;
    const std::string result =
        ResultLine() + (allRuns ? m_record.GetLineEnd() : m_texts.BuildMeasureInfo(language));
    m_ioNioRunText += result;
    if (Write(m_ioNio, result)) SyncApart(m_ioNio);
}

// A long write syncs its files apart; a short one is synced as it is closed.
void CRunOutputs::SyncApart(CCsvTarget& target) {
    if (m_bApart) target.File().SyncApart();
}

std::string CRunOutputs::ResultLine() const {
    return BuildIoNioResultLine(m_texts.m_tStopTime, RunLanguage(), m_host.CsvDecimalOffset(),
                                m_record.GetColumnSeparator(), m_runConditions, m_bRunHasValues);
}

int CRunOutputs::RunLanguage() const {
    return m_nRunLanguage >= 0 ? m_nRunLanguage : m_host.LanguageOffset();
}

// The files in place, once their end texts are written.
void CRunOutputs::CloseOutputs() {
    if (m_bManualExport) {
        m_bManualExport = false;
        Commit(m_manual);
        m_host.AbortTicker();
        m_host.EndWaitCursor();
        return;
    }
    if (m_values.IsOpen()) {
        Commit(m_values);
        m_host.AbortTicker();
        m_bOutputsClosed = true;
    }
    if (m_ioNio.IsOpen()) {
        Commit(m_ioNio);
        m_host.AbortTicker();
        m_bOutputsClosed = true;
    }
}

void CRunOutputs::Commit(CCsvTarget& target) {
    std::string message;
    if (!target.IsOpen()) return;
    if (target.Commit(&message)) {
        if (&target == &m_values && std::exchange(m_bStoringValuesAgain, false))
            m_host.ShowMessage(CCsvTarget::ValuesStoredAgainText(m_host.LanguageOffset(), target.Path()));
        return;
    }
    if (target.Removed()) {
        // The file was removed (or its folder was) while the run went into it.
        if (&target == &m_ioNio) return StoreResultsAgain();
        if (&target == &m_values && StoreValuesAgain()) return;
        message = CCsvTarget::RemovedValuesText(m_host.LanguageOffset(), target.Path());
    }
    Failed(target, message);
}

// The IO/NIO file was removed during the run: the run's header and result line go to that name
// again, as the next run's would (into a new file where the name is free), so that its result is
// where the results of the runs are looked for.
void CRunOutputs::StoreResultsAgain() {
    const std::string path = m_ioNio.Path();
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (!OpenAutoTarget(m_ioNio, path, folder, m_ioNioRunText, m_ioNio.Appends())) return;
    std::string message;
    if (!m_ioNio.Commit(&message)) return Failed(m_ioNio, message);
    m_host.ShowMessage(CCsvTarget::ResultsStoredAgainText(m_host.LanguageOffset(), path));
}

// The values file was removed during the run: the run goes into a new file at that name, its header
// and every row from the first, written as they were (a slice at a time), once per run; a run whose
// new file is lost too is left to be saved by hand.
bool CRunOutputs::StoreValuesAgain() {
    if (m_bStoringValuesAgain || !m_pCsv) return false;
    const std::string path = m_values.Path();
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (!OpenAutoTarget(m_values, path, folder, m_valuesRunHeader, m_values.Appends())) return false;
    m_bStoringValuesAgain = true;
    m_pWriteTarget = &m_values;
    m_nRowNumber = m_nFirstRowNumber;
    m_bClosing = false;
    StartRows();
    return true;
}

void CRunOutputs::StartRows() {
    m_nNextRow = 0;
    m_bRowsHandedOver = false;
    m_bFirstSliceWritten = false;
    m_bApart = false;
    m_nProgressDone = 0;
}
