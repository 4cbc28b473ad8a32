// The hand-over between a program instance that restarts itself and the instance it starts: the
// old one holds a lock file in the user's runtime folder from before it starts the new one until it
// ends (an ending process drops the lock in any case); the new one waits until the lock is free. The
// lock file is a regular file reached through no link; where it cannot be one, or there is no
// runtime folder (an empty path), the lock is not taken and counts as free.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace plat {

class CRestartLock {
public:
    explicit CRestartLock(std::filesystem::path path);
    ~CRestartLock();
    CRestartLock(const CRestartLock&) = delete;
    CRestartLock& operator=(const CRestartLock&) = delete;

    // Takes the lock without waiting; false when another holder has it or the file cannot be made or
    // opened (something other than a regular file at its name, no runtime folder), and *why says
    // which.
    bool TryAcquire(std::string* why = nullptr);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }
    const std::filesystem::path& Path() const { return m_path; }

    // Nobody holds the lock at path (a missing file, or one that is no lock file, counts as free).
    static bool IsFree(const std::filesystem::path& path);

private:
    std::filesystem::path m_path;
    int m_fd = -1;
};

// Calls done(true) on the UI thread once the lock at path is free, or done(false) when it is still
// held after timeoutMs. Checks at once, then every 50 ms; nothing blocks meanwhile.
void WaitForFreeLock(const std::filesystem::path& path, int timeoutMs, std::function<void(bool)> done);

// Starts this program once more as a process of its own with the given arguments; true when it
// started.
bool StartProgramAgain(const std::vector<std::string>& arguments);

}  // namespace plat
