// What every writer of a file does with its bytes, whatever it writes them into: all bytes or a
// failure, the writeback started as they come, and the same steps on a thread of the writer's own for
// a caller that must not wait for the device. A writer of its own kind opens the file and decides
// at Commit() and Abort() what becomes of it: CAppendingFileWriter adds to a file's end,
// CWholeFileWriter replaces a file whole.
//
// The descriptors are closed in any program this one starts.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/FileNames.h"

namespace plat {

// How the file's bytes fared when it lost its name while it was written.
enum class LostName {
    No,
    Moved,    // it was moved or renamed (or its folder was): the bytes are in it, under another name
    Removed,  // it was deleted (or its folder was): the bytes reached no file
};

class CFileWriter {
public:
    virtual ~CFileWriter();
    CFileWriter(const CFileWriter&) = delete;
    CFileWriter& operator=(const CFileWriter&) = delete;

    // All bytes or false (a full disk, a vanished device); after a failure every later call fails.
    bool Write(std::string_view bytes, std::string* error = nullptr);
    // Syncs and puts the file in place, as the writer's kind does; false with *error on failure.
    virtual bool Commit(std::string* error = nullptr) = 0;
    // Drops what was written: the file at the name is as it was before the open.
    virtual void Abort() = 0;
    // After a failure: a file stood at the name when it was opened, and the same file stands there
    // now, as it was (not one that another program put in its place).
    bool EarlierFileKept() const;
    // After a failed Commit(): what became of the file written when its name went meanwhile.
    LostName Lost() const { return m_lost; }

    // For a caller that must not wait for the device (the UI thread): the bytes are written, or what
    // was written so far is synced, on a thread of its own, one such step at a time. Busy() while it
    // runs; every other call waits for it first. A failure apart makes the next call fail with it.
    // The caller's bytes are taken, and it gets back the buffer of the step before, emptied, to fill
    // again: a writer that keeps writing apart allocates no new memory for it.
    bool WriteApart(std::string& bytes, std::string* error = nullptr);
    void SyncApart();
    bool Busy() const;
    void Wait();

    bool IsOpen() const { return m_fd >= 0; }
    const std::filesystem::path& Target() const { return m_target; }
    std::size_t BytesWritten() const { return m_written; }

    // For tests: writes fail with errnoValue once `afterBytes` bytes have been written.
    void InjectWriteFailure(std::size_t afterBytes, int errnoValue);

protected:
    CFileWriter() = default;

    // Forgets what an earlier file left (its failures, its counts): a new file for `target`.
    void Restart(const std::filesystem::path& target);
    // Notes the file that stands at `name` now, as the one a failure leaves as it was.
    void NoteEarlierFile(const std::filesystem::path& name) { m_earlier = IdAtName(name); }
    void SetLost(LostName lost) { m_lost = lost; }
    // Takes the descriptor of the file opened for writing; its bytes follow `start` bytes there.
    void Adopt(int fd, std::size_t start);
    // Names the file the bytes go to (once the writer knows where that is).
    void SetTarget(const std::filesystem::path& target) { m_target = target; }
    int Descriptor() const { return m_fd; }
    std::size_t Start() const { return m_start; }
    bool Fail(std::string* error, const std::string& what, int err);
    bool FailWith(std::string* error, const std::string& text);
    // Waits for the step apart, then syncs every byte to the device (a sync apart counts when
    // nothing was written after it started); false with *error.
    bool Sync(std::string* error);
    // Closes the descriptor; false with *error when the close reports a delayed failure.
    bool Close(std::string* error);
    // Closes the descriptor, whatever that reports (the file is given up).
    void Drop();

private:
    bool WriteNow(std::string_view bytes, std::string* error);
    // Waits for the step apart and keeps its failure; false when one failed.
    bool Settle(std::string* error);
    // The steps apart run one at a time on a thread of the writer's own, made at the first one.
    void RunApart(std::function<std::string()> step);
    void StepsApart();

    std::filesystem::path m_target;
    std::optional<FileId> m_earlier;  // what stood at the name when it was opened
    LostName m_lost = LostName::No;
    int m_fd = -1;
    bool m_failed = false;
    std::size_t m_start = 0;  // bytes in the file before this writer's
    std::size_t m_written = 0;
    std::size_t m_writebackStart = 0;  // bytes before this are on their way to the device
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
