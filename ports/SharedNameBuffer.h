// The shared buffer that carries a port name between programs: one for all programs of the user
// and all port managers, made by the first and opened by the others. Reads and writes hold the lock
// that all programs share.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>

#include "platform/WinTypes.h"

namespace plat {
class CSharedMemory;
}

class CSharedNameBuffer {
public:
    CSharedNameBuffer();
    ~CSharedNameBuffer();
    CSharedNameBuffer(const CSharedNameBuffer&) = delete;
    CSharedNameBuffer& operator=(const CSharedNameBuffer&) = delete;

    // Makes or opens the buffer name of size bytes in the channel's folder; false when it cannot.
    bool Create(const std::string& channel, const std::string& name, std::size_t size);
    void Close();
    bool IsOpen() const { return m_pView != nullptr; }
    std::size_t Size() const;

    // Copy at most Size() bytes in or out; the count copied (0 without a buffer).
    std::size_t Write(std::span<const BYTE> bytes);
    std::size_t Read(std::span<BYTE> bytes);

private:
    std::unique_ptr<plat::CSharedMemory> m_pView;
};
