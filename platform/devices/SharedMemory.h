// A small named memory buffer shared by the programs of the current user on this machine: a file
// mapped into memory in a private folder of the user's runtime folder (a memory file system), made
// by whichever program comes first and opened by the others. Every read and write holds a lock that
// all programs share, so no reader sees half a write.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "platform/UniqueFd.h"
#include "platform/WinTypes.h"

namespace plat {

class CSharedMemory {
public:
    // The buffer name of size bytes in the private folder channel of the runtime folder. Null when
    // the folder or the file is not the user's own and private, or cannot be made or mapped.
    static std::unique_ptr<CSharedMemory> Open(const std::string& channel, const std::string& name,
                                               std::size_t size);
    ~CSharedMemory();
    CSharedMemory(const CSharedMemory&) = delete;
    CSharedMemory& operator=(const CSharedMemory&) = delete;

    std::size_t Size() const { return m_size; }
    // Copy at most Size() bytes in or out; the count copied.
    std::size_t Write(std::span<const BYTE> bytes);
    std::size_t Read(std::span<BYTE> bytes);

private:
    CSharedMemory(CUniqueFd fd, void* view, std::size_t size);

    const CUniqueFd m_fd;
    void* const m_view;
    const std::size_t m_size;
    std::mutex m_mutex;  // the file lock does not tell apart the threads of one program
};

// The private folder channel of the runtime folder, made when missing. Empty when it exists but is
// not the user's own or can be entered by others, and when there is no runtime folder.
std::string PrivateRuntimeFolder(const std::string& channel);

}  // namespace plat
