#pragma once
// The ".csv" outputs of a run on the frame's side: automatic targets opened when a run starts and
// written when it ends, and the file of a save command, whose rows come with the export ticker's
// first count. Rows can be written a slice at a time, so a long run never holds the window.
//
// Every target is complete or as it was: a file of its own is written through a temporary that
// replaces the target only once its rows and end texts are in, and a run added to the file of all
// runs is cut off again when its write fails. A failed write, a full disk or a vanished folder shows
// one message and leaves any earlier file of that name as it was. An automatic file removed during
// the run (or its folder): the run goes into a new file at that name once more, as the next run
// would make it, its values whole and its IO/NIO result with the header of a results file, and the
// message says so; so a run of a trigger series, whose next run frees the record, is not lost. Only
// where that fails too is the run left to be saved by hand. The save command has a target of its
// own, so a run started meanwhile cannot mix into it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "measurement/CsvTarget.h"
#include "measurement/DocumentationTexts.h"
#include "measurement/MeasuredValuesCsv.h"

class CAutoFileNames;
class CDocumentationRecord;

// What the outputs take from the frame and the panes at the moment they act.
class IRunOutputsHost {
public:
    virtual ~IRunOutputsHost() = default;
    virtual int LanguageOffset() const = 0;
    virtual std::int64_t Now() const = 0;
    // An OK message box.
    virtual void ShowMessage(const std::string& text) = 0;
    // The status text of the storage progress with this percentage, and the idle status.
    virtual void ShowStorageProgress(int percent) = 0;
    // A slice of rows of this many bytes went into its file; 0 when a write begins.
    virtual void OnSliceWritten(std::size_t /*bytes*/) {}
    virtual void ShowIdleStatus() = 0;
    virtual HeaderInputs CurrentHeaderInputs() const = 0;
    // The run's IO/NIO outcome of both conditions; hasLimits false for a condition without limits.
    virtual std::array<IoNioCondition, 2> IoNioConditions() const = 0;
    // The decimal language of the run's export settings (0 comma, 1000 point).
    virtual int CsvDecimalOffset() const = 0;
    virtual void AbortTicker() = 0;
    virtual void EndWaitCursor() = 0;
};

class CRunOutputs {
public:
    static constexpr std::size_t DEFAULT_SLICE_ROWS = 50'000;

    CRunOutputs(const CDocumentationRecord& record, CDocumentationTexts& texts, CAutoFileNames& names,
                IRunOutputsHost& host);

    // Mode 0, a run starts: names, automatic targets and headers; refused (false) while a save
    // command's export is still pending. Mode 1, the save command: its target `path` with the
    // header kept from the run's start; false after a message when it cannot be made.
    bool OpenStorageTargets(int mode, const std::string& path = {});

    // The rows of the finished run go to the save command's target when its export is pending,
    // else to the automatic values target; the curves must stay unchanged until the write ends.
    void BeginMeasuredValuesWrite(const CsvExportSnapshot& snapshot, const CsvRunInputs& run);
    // Writes up to maxRows rows (0: one slice, the rows formatted within a few milliseconds); true
    // once every row is written and the outputs are closed. A call made while a message of the
    // write is on show (from inside an earlier call) does nothing and returns false: the call that
    // showed it goes on with the write once the message is closed.
    bool ContinueMeasuredValuesWrite(std::size_t maxRows = 0);
    bool IsContinuing() const { return m_bContinuing; }
    // The rows of one slice (tests make slices small to have long runs in a short time).
    void SetSliceRows(std::size_t rows) { m_nSliceRows = std::max<std::size_t>(rows, 1); }
    // All of it at once.
    void WriteMeasuredValuesCsv(const CsvExportSnapshot& snapshot, const CsvRunInputs& run);
    // A caller that writes every slice at once waits here for the files to take their bytes.
    void WaitForFiles();
    bool IsWriting() const { return m_pCsv != nullptr; }

    bool IsManualExportPending() const { return m_bManualExport; }
    bool ValuesFileOpen() const { return m_values.IsOpen(); }
    bool IoNioFileOpen() const { return m_ioNio.IsOpen(); }
    bool m_bOutputsClosed = true;
    int m_nRowNumber = 0;

    // For tests that make a target's writes fail.
    CCsvTarget& ValuesTarget() { return m_values; }
    CCsvTarget& ManualTarget() { return m_manual; }

private:
    // All runs into one file: the run is appended to the file. Otherwise the file is written anew.
    bool OpenAutoTarget(CCsvTarget& target, const std::string& name, const std::string& folder,
                        const std::string& header, bool allRunsInOneFile);
    bool WriteSlice(std::size_t maxRows);
    // The write's rows go to its target from the first.
    void StartRows();
    void EndWrite();
    // The end texts and the IO/NIO result line; the files' syncs are started.
    void WriteEndTexts();
    bool FilesDone() const;
    void SyncApart(CCsvTarget& target);
    std::string ResultLine() const;
    // The files in place.
    void CloseOutputs();
    void Commit(CCsvTarget& target);
    void StoreResultsAgain();
    // The run's rows go once more, from the first, into a new values file at the lost one's name.
    bool StoreValuesAgain();
    bool Write(CCsvTarget& target, std::string_view text);
    void Failed(CCsvTarget& target, const std::string& message);

    const CDocumentationRecord& m_record;
    CDocumentationTexts& m_texts;
    CAutoFileNames& m_names;
    IRunOutputsHost& m_host;
    CCsvTarget m_values;
    CCsvTarget m_ioNio;
    CCsvTarget m_manual;
    bool m_bManualExport = false;

    bool ContinueWrite(std::size_t maxRows);
    // The language of the run's files (its header's); the UI language before the first run.
    int RunLanguage() const;

    // The run whose files these are: the language its header was written in, and its IO/NIO
    // outcome as judged at its end (no verdict without values), which a later save command's file
    // states too.
    int m_nRunLanguage = -1;
    std::array<IoNioCondition, 2> m_runConditions{};
    bool m_bRunHasValues = false;
    // What the run gives a new IO/NIO file at its name: a results file's header (in a series too,
    // whose later runs add no header to the file of all runs) and, once written, its result line.
    std::string m_ioNioRunText;
    // The header of the run's values file, for a new file at its name.
    std::string m_valuesRunHeader;
    bool m_bStoringValuesAgain = false;  // the run's rows are going into a new values file

    // The write in progress.
    CsvExportSnapshot m_snapshot;
    CsvRunInputs m_run;
    std::unique_ptr<CMeasuredValuesCsv> m_pCsv;
    CCsvTarget* m_pWriteTarget = nullptr;
    bool m_bManualWrite = false;
    std::string m_sliceText;
    bool m_bRowsHandedOver = false;  // every row has gone to the file
    bool m_bFirstSliceWritten = false;
    bool m_bApart = false;       // slices went to the file apart
    bool m_bClosing = false;     // the end texts are written, the files are being synced
    bool m_bContinuing = false;  // a call of ContinueMeasuredValuesWrite is under way
    std::size_t m_nSliceRows = DEFAULT_SLICE_ROWS;
    std::size_t m_nNextRow = 0;
    int m_nFirstRowNumber = 0;  // the running number of the write's first row
    std::size_t m_nProgressStep = 0;
    int m_nProgressDone = 0;
};
