// A file written in several steps that is either whole or as it was. A new file (or a replaced one)
// is written to a hidden temporary in the target's folder, and Commit() syncs it and renames it over
// the target; until then, and after any failure, the old file stays as it was. An appended file
// takes the new bytes at its end, and a failure or an Abort() cuts it back to its old length, so a
// file of many runs is never copied to add one.
//
// Only a regular file or a free name is ever written: a folder, a FIFO, a socket or a device at the
// target (or at the end of the links it follows) is refused with "not a regular file", and stays
// as it was. A symbolic link at a replaced file's name is replaced itself, unless the caller asks
// for it to be followed (LinkAtName::Follow); an appended file is never reached through a link.
//
// The descriptors are closed in any program this one starts. A temporary is locked while it is
// written; temporaries that a crashed program left behind are removed when a file is next written
// in their folder.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace plat {

// What a whole-file write does with a symbolic link at its target's name.
enum class LinkAtName {
    // The new file takes the link's place, and whatever it led to is not touched: a run's outputs,
    // whose folder may be shared with other users, never go where a link planted there leads.
    Replace,
    // The system follows the links, with its own checks (a loop, a link in a shared folder), and
    // the file at their end is replaced when it is a regular file, or made when its name is free in
    // a folder that is there: the user's own settings, which a dotfile manager may keep elsewhere.
    Follow,
};

// How an appended file's bytes fared when the file lost its name while it was written.
enum class LostName {
    No,
    Moved,    // it was moved or renamed (or its folder was): the bytes are in it, under another name
    Removed,  // it was deleted (or its folder was): the bytes reached no file
};

class CAtomicFileWriter {
public:
    CAtomicFileWriter() = default;
    ~CAtomicFileWriter();  // an uncommitted temporary is removed, an uncommitted append undone
    CAtomicFileWriter(const CAtomicFileWriter&) = delete;
    CAtomicFileWriter& operator=(const CAtomicFileWriter&) = delete;

    // Starts the file `target`: with append the new bytes follow the target's present ones (a
    // missing target is created; a target that is no regular file, or a symbolic link, is refused
    // at once), else they go to a temporary that replaces the target, a link at its name as `links`
    // says. The folder is not created. False with *error on failure.
    bool Open(const std::filesystem::path& target, bool append, std::string* error = nullptr,
              LinkAtName links = LinkAtName::Replace);
    // All bytes or false (a full disk, a vanished device); after a failure every later call fails.
    bool Write(std::string_view bytes, std::string* error = nullptr);
    // Syncs and closes; a temporary is renamed over the target. The bytes written go to the device in
    // the background as they come, so that the sync here waits for the last few only. An appended
    // file that lost its name meanwhile fails, and Lost() tells where its bytes went.
    bool Commit(std::string* error = nullptr);
    LostName Lost() const { return m_lost; }
    // After a failure: a file stood at the target's name when it was opened, and the same file
    // stands there now, as it was (not one that another program put in its place).
    bool EarlierFileKept() const;

    // For a caller that must not wait for the device (the UI thread): the bytes are written, or what
    // was written so far is synced, on a thread of its own, one such step at a time. Busy() while it
    // runs; every other call waits for it first. A failure apart makes the next call fail with it.
    // The caller's bytes are taken, and it gets back the buffer of the step before, emptied, to fill
    // again: a writer that keeps writing apart allocates no new memory for it.
    bool WriteApart(std::string& bytes, std::string* error = nullptr);
    void SyncApart();
    bool Busy() const;
    void Wait();
    // Drops what was written: the target is as it was before Open(). A file that this writer made
    // is removed only while its name still leads to it: another program may have put its own there.
    void Abort();

    bool IsOpen() const { return m_fd >= 0; }
    const std::filesystem::path& Target() const { return m_target; }
    std::size_t BytesWritten() const { return m_written; }

    // The name of the temporary for a target, "." + its name + ".trqk-XXXXXX" beside it.
    static std::string TemporaryTemplate(const std::filesystem::path& target);
    // Removes the temporaries in `folder` that no writer holds and that are older than a minute;
    // each folder is looked at once per program run.
    static void RemoveStaleTemporaries(const std::filesystem::path& folder);

    // For tests: writes fail with errnoValue once `afterBytes` bytes have been written.
    void InjectWriteFailure(std::size_t afterBytes, int errnoValue);

private:
    // A file as the system knows it, whatever its name.
    struct Identity {
        dev_t dev = 0;
        ino_t ino = 0;
        bool operator==(const Identity&) const = default;
    };

    bool Fail(std::string* error, const std::string& what, int err);
    bool OpenForAppend(const std::filesystem::path& target, std::string* error);
    // Sets m_target to the file that a whole-file write replaces, or refuses the target.
    bool ChooseReplaced(const std::filesystem::path& target, LinkAtName links, std::string* error);
    bool FollowLinks(const std::filesystem::path& link, std::string* error);
    // The name m_target still leads to the file this writer made or appended to.
    bool StillNamed() const;
    // Removes the file this writer made at m_target, unless its name leads elsewhere now.
    void RemoveMade();
    bool WriteNow(std::string_view bytes, std::string* error);
    // Waits for the step apart and keeps its failure; false when one failed.
    bool Settle(std::string* error);

    std::filesystem::path m_target;
    std::string m_tempPath;  // empty when appending
    bool m_append = false;
    bool m_created = false;             // the target did not exist before Open() and is this writer's own
    Identity m_identity;                // of the appended target, or of the one made at a link's end
    std::optional<Identity> m_earlier;  // what stood at the target's name when it was opened
    LostName m_lost = LostName::No;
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
