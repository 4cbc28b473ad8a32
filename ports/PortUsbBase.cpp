/*
 * Receive side shared by the USB ports: a thread runs ReceiveLoop, which reads one transfer at a
 * time through the port class's reader and passes it to OnReceived. Deliver then hands the bytes
 * to the data callback, or to the ring that Read, ReadChar and ReadAvailable drain.
 */
#include "ports/PortUsbBase.h"

#include <vector>

#include "platform/devices/DeviceWatcher.h"

CPortUsbBase::CPortUsbBase(CPortMan* owner, bool flag)
    : CPort(owner, flag), m_pRxBuffer(std::make_unique<CUsbRxBuffer>()) {
    // Only stored here; the ring made above gets this record only when SetBufferSizes or
    // SetTimeouts passes it on.
    m_timeouts.ReadIntervalTimeout = MAXDWORD;
}

CPortUsbBase::~CPortUsbBase() = default;

bool CPortUsbBase::SetBufferSizes(DWORD inputSize, DWORD) {
    // The receive thread writes into the ring while reception runs; it is replaced only between.
    if (IsReceiving()) return false;
    // A new ring drops whatever the old one held, so its time-outs are set again from the stored
    // record; the output size is ignored.
    m_pRxBuffer = std::make_unique<CUsbRxBuffer>(inputSize);
    m_pRxBuffer->SetTimeouts(m_timeouts);
    return true;
}

DWORD CPortUsbBase::Read(BYTE* buffer, DWORD count) {
    if (!buffer) return 0;
    // The wake flag is cleared before the check, so a wake left over from earlier does not cut
    // this wait short; the read may still return fewer bytes than asked.
    m_pRxBuffer->ResetWake();
    if (m_pRxBuffer->Queued() < count) m_pRxBuffer->WaitFor(count);
    return m_pRxBuffer->Read(buffer, count);
}

DWORD CPortUsbBase::ReadAvailable(BYTE* buffer, DWORD maximum) {
    return buffer ? m_pRxBuffer->Read(buffer, maximum) : 0;
}

int CPortUsbBase::ReadChar() {
    m_pRxBuffer->ResetWake();
    if (m_pRxBuffer->Queued() == 0) m_pRxBuffer->WaitFor(1);
    BYTE b = 0;
    // Returns -1 when the wait ended with nothing queued.
    return m_pRxBuffer->Read(&b, 1) == 1 ? b : -1;
}

int CPortUsbBase::ReadByte(DWORD* value) {
    const int c = ReadChar();
    if (c < 0) return 0;
    if (value) *value = static_cast<DWORD>(c);
    return 1;
}

bool CPortUsbBase::PurgeRx() {
    m_pRxBuffer->Purge();
    return true;
}

bool CPortUsbBase::SetTimeouts(const COMMTIMEOUTS* timeouts) {
    if (!timeouts) return false;
    m_timeouts = *timeouts;
    m_pRxBuffer->SetTimeouts(*timeouts);
    return ApplyTimeouts();
}

bool CPortUsbBase::ApplyTimeouts() {
    return true;
}

void CPortUsbBase::OnReadError(DWORD code) {
    if (CPortEventFunctor* callback = m_pEventCallback) (*callback)(EV_ERR, code);
}

void CPortUsbBase::Deliver(const BYTE* data, DWORD length) {
    if (CPortDataFunctor* callback = m_pDataCallback)
        (*callback)(data, length);
    else
        m_pRxBuffer->Write(data, length);
}

DWORD CPortUsbBase::ReceiveLoop() {
    const std::unique_ptr<CReader> reader = MakeReader();
    if (!reader) return ERROR_INTERNAL_ERROR;
    std::vector<BYTE> buffer;
    for (;;) {
        const DWORD size = m_dwBlockSize;
        // The block size is read on every pass, so a new size applies from the next transfer; the
        // buffer only grows, and keeps four bytes beyond the span.
        if (buffer.size() < size + 4) buffer.resize(size + 4);
        const std::span<BYTE> transfer(buffer.data(), size);
        ReadResult result = reader->Start(transfer);
        // A read that cannot even start ends reception without a word, unless the device has gone.
        if (result.kind == ReadResult::Failed && !result.gone) return result.error;
        while (result.kind == ReadResult::Pending) {
            const DWORD hit = WaitForMultipleEvents(
                {&m_stop.RequestEvent(), &reader->Done(), &m_refresh.RequestEvent()}, false, INFINITE);
            // Index 0 is the stop request: the pending read is cancelled and waited for, then the
            // loop returns 0.
            if (hit == WAIT_OBJECT_0) {
                reader->Cancel();
                return 0;
            }
            if (hit == WAIT_OBJECT_0 + 2) {
                // A refresh request is acknowledged, and the loop goes back to waiting on the same
                // pending read.
                m_refresh.Acknowledge();
                continue;
            }
            if (hit != WAIT_OBJECT_0 + 1) continue;
            result = reader->Finish(transfer);
        }
        if (result.kind == ReadResult::Done) {
            OnReceived(buffer.data(), result.count);
            continue;
        }
        OnReadError(result.error);
        // A device that went away is reported like an unplugged one, so that its port manager
        // closes the port until it comes back.
        if (result.gone) plat::CDeviceWatcher::ReportVanished(m_strDevicePath, m_strPortName);
        return result.error;
    }
}
