// A file written in several steps that appears under its name only when it is complete: the bytes go
// to a temporary file in the target's folder, and Commit() syncs it and renames it over the
// target. Until then, and after any failure, the old file stays as it was.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace plat {

class CAtomicFileWriter {
public:
    CAtomicFileWriter() = default;
    ~CAtomicFileWriter();  // an uncommitted temporary is removed
    CAtomicFileWriter(const CAtomicFileWriter&) = delete;
    CAtomicFileWriter& operator=(const CAtomicFileWriter&) = delete;

    // Starts the temporary beside `target`. With keepContents the target's current bytes are copied
    // first, so the new ones follow them. The folder is not created. False with *error on failure.
    bool Open(const std::filesystem::path& target, bool keepContents, std::string* error = nullptr);
    // All bytes or false (a full disk, a vanished device); after a failure every later call fails.
    bool Write(std::string_view bytes, std::string* error = nullptr);
    // Syncs, closes and renames the temporary over the target. The bytes written go to the device
    // in the background as they come, so that the sync here waits for the last few only.
    bool Commit(std::string* error = nullptr);
    // Drops the temporary; the target is untouched.
    void Abort();

    bool IsOpen() const { return m_fd >= 0; }
    const std::filesystem::path& Target() const { return m_target; }
    std::size_t BytesWritten() const { return m_written; }

    // For tests: writes fail with errnoValue once `afterBytes` bytes have gone to the temporary.
    void InjectWriteFailure(std::size_t afterBytes, int errnoValue);

private:
    bool Fail(std::string* error, const std::string& what, int err);

    std::filesystem::path m_target;
    std::string m_tempPath;
    int m_fd = -1;
    bool m_failed = false;
    std::size_t m_written = 0;
    std::size_t m_writebackStart = 0;  // bytes before this are on their way to the device
    std::size_t m_failAfter = static_cast<std::size_t>(-1);
    int m_failErrno = 0;
};

}  // namespace plat
