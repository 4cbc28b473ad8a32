/*
 * Holds one plat::CSharedMemory view: Create opens it, Close releases it, and Size, Write and Read
 * pass through to it, each giving 0 while no view is open.
 */
#include "ports/SharedNameBuffer.h"

#include "platform/devices/SharedMemory.h"

CSharedNameBuffer::CSharedNameBuffer() = default;

CSharedNameBuffer::~CSharedNameBuffer() = default;

bool CSharedNameBuffer::Create(const std::string& channel, const std::string& name, std::size_t size) {
    // The result replaces any view held before, so a failed Create also drops an earlier open
    // view.
    m_pView = plat::CSharedMemory::Open(channel, name, size);
    return m_pView != nullptr;
}

void CSharedNameBuffer::Close() {
    m_pView.reset();
}

std::size_t CSharedNameBuffer::Size() const {
    return m_pView ? m_pView->Size() : 0;
}

std::size_t CSharedNameBuffer::Write(std::span<const BYTE> bytes) {
    return m_pView ? m_pView->Write(bytes) : 0;
}

std::size_t CSharedNameBuffer::Read(std::span<BYTE> bytes) {
    return m_pView ? m_pView->Read(bytes) : 0;
}
