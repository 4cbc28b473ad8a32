// A file written in several steps that is either whole or as it was. A new file (or a replaced one)
// is written to a hidden temporary in the target's folder, and Commit() syncs it and renames it over
// the target; until then, and after any failure, the old file stays as it was. An appended file
// takes the new bytes at its end, and a failure or an Abort() cuts it back to its old length, so a
// file of many runs is never copied to add one.
//
// The descriptors are closed in any program this one starts. A temporary is locked while it is
// written; temporaries that a crashed program left behind are removed when a file is next written
// in their folder.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace plat {

class CAtomicFileWriter {
public:
    CAtomicFileWriter() = default;
    ~CAtomicFileWriter();  // an uncommitted temporary is removed, an uncommitted append undone
    CAtomicFileWriter(const CAtomicFileWriter&) = delete;
    CAtomicFileWriter& operator=(const CAtomicFileWriter&) = delete;

    // Starts the file `target`: with append the new bytes follow the target's present ones (a
    // missing target is created; a target that is no regular file, or a symbolic link, is refused
    // at once), else they go to a temporary that replaces the target (through its symbolic links:
    // the file a link leads to is replaced, the link stays). The folder is not created.
    // False with *error on failure.
    bool Open(const std::filesystem::path& target, bool append, std::string* error = nullptr);
    // All bytes or false (a full disk, a vanished device); after a failure every later call fails.
    bool Write(std::string_view bytes, std::string* error = nullptr);
    // Syncs and closes; a temporary is renamed over the target. The bytes written go to the device in
    // the background as they come, so that the sync here waits for the last few only. An appended
    // file that lost its name meanwhile (its folder removed) fails: its bytes reached no file.
    bool Commit(std::string* error = nullptr);

    // For a caller that must not wait for the device (the UI thread): the bytes are written, or what
    // was written so far is synced, on a thread of its own, one such step at a time. Busy() while it
    // runs; every other call waits for it first. A failure apart makes the next call fail with it.
    // The caller's bytes are taken, and it gets back the buffer of the step before, emptied, to fill
    // again: a writer that keeps writing apart allocates no new memory for it.
    bool WriteApart(std::string& bytes, std::string* error = nullptr);
    void SyncApart();
    bool Busy() const;
    void Wait();
    // Drops what was written: the target is as it was before Open().
    void Abort();

    bool IsOpen() const { return m_fd >= 0; }
    const std::filesystem::path& Target() const { return m_target; }
    std::size_t BytesWritten() const { return m_written; }

    // Where a file replaced whole at target goes: the file that target's symbolic links lead to
    // (target itself when it is none).
    static std::filesystem::path ThroughLinks(const std::filesystem::path& target);
    // The name of the temporary for a target, "." + its name + ".trqk-XXXXXX" beside it.
    static std::string TemporaryTemplate(const std::filesystem::path& target);
    // Removes the temporaries in `folder` that no writer holds and that are older than a minute;
    // each folder is looked at once per program run.
    static void RemoveStaleTemporaries(const std::filesystem::path& folder);

    // For tests: writes fail with errnoValue once `afterBytes` bytes have been written.
    void InjectWriteFailure(std::size_t afterBytes, int errnoValue);

private:
    bool Fail(std::string* error, const std::string& what, int err);
    bool OpenForAppend(const std::filesystem::path& target, std::string* error);
    // The appended file is still the one its name leads to.
    bool StillNamed() const;
    bool WriteNow(std::string_view bytes, std::string* error);
    // Waits for the step apart and keeps its failure; false when one failed.
    bool Settle(std::string* error);

    std::filesystem::path m_target;
    std::string m_tempPath;  // empty when appending
    bool m_append = false;
    bool m_created = false;         // the appended target did not exist before Open()
    std::size_t m_appendStart = 0;  // the appended target's length before Open()
    int m_fd = -1;
    bool m_failed = false;
    std::size_t m_written = 0;
    std::size_t m_writebackStart = 0;  // bytes before this are on their way to the device
    // The steps apart run one at a time on a thread of the writer's own, made at the first one.
    void RunApart(std::function<std::string()> step);
    void StepsApart();
    std::thread m_worker;
    mutable std::mutex m_stepMutex;
    std::condition_variable m_stepChanged;
    std::function<std::string()> m_step;  // waiting to run; it gives its failure, empty when none
    bool m_stepRunning = false;
    bool m_stopWorker = false;
    std::string m_stepFailure;  // of the last step
    std::string m_apartBytes;   // what the step apart writes
    std::string m_apartFailure;
    std::size_t m_syncedBytes = static_cast<std::size_t>(-1);  // written when the last sync apart started
    std::size_t m_failAfter = static_cast<std::size_t>(-1);
    int m_failErrno = 0;
};

}  // namespace plat
