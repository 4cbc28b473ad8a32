// What every USB port shares: the receive ring with read time-outs, the receive loop that reads one
// transfer at a time on the receive thread and hands it to the port class, and the error event of a
// device that failed or went away. A port class says how transfers are read (HID reports or bulk
// transfers) and how a transfer is unpacked (OnReceived).
#pragma once

#include <memory>
#include <span>
#include <string>

#include "platform/Sync.h"
#include "ports/Port.h"
#include "ports/UsbRxBuffer.h"

class CPortUsbBase : public CPort {
public:
    CPortUsbBase(CPortMan* owner, bool flag);
    ~CPortUsbBase() override;

    bool SetBufferSizes(DWORD inputSize, DWORD outputSize) override;
    DWORD Read(BYTE* buffer, DWORD count) override;
    DWORD ReadAvailable(BYTE* buffer, DWORD maximum) override;
    int ReadChar() override;
    int ReadByte(DWORD* value) override;
    bool PurgeRx() override;
    bool SetTimeouts(const COMMTIMEOUTS* timeouts) override;
    DWORD ReceiveLoop() override;

    // How long a write waits for the device to take its bytes.
    static constexpr DWORD kWriteTimeoutMs = 5000;

    // Called by SetTimeouts once the record is stored.
    virtual bool ApplyTimeouts();
    // One transfer that came in.
    virtual void OnReceived(const BYTE* data, DWORD length) = 0;
    // The read failed: the error event (EV_ERR with the system's error number) goes to the event
    // callback whatever the event mask.
    virtual void OnReadError(DWORD code);

    // How a port reads: one transfer at a time, started, then back (its event set) with a result.
    // A reader keeps its device alive for as long as the loop uses it.
    struct ReadResult {
        enum Kind { Pending, Done, Failed } kind = Pending;
        DWORD count = 0;
        DWORD error = 0;
        bool gone = false;  // the device has gone away
    };
    class CReader {
    public:
        virtual ~CReader() = default;
        virtual ReadResult Start(std::span<BYTE> buffer) = 0;
        virtual CEvent& Done() = 0;
        virtual ReadResult Finish(std::span<BYTE> buffer) = 0;
        // Ends a read that is out and waits until it is back.
        virtual void Cancel() = 0;
    };

protected:
    virtual std::unique_ptr<CReader> MakeReader() = 0;

    // A transfer's bytes: to the data callback, or into the receive ring when there is none.
    void Deliver(const BYTE* data, DWORD length);
    // Closing: a reader waiting in Read returns.
    void WakeReader() { m_pRxBuffer->Wake(); }

    COMMTIMEOUTS m_timeouts;
    std::unique_ptr<CUsbRxBuffer> m_pRxBuffer;
    // The device path and port name the port was opened under, for the report of its going.
    std::string m_strDevicePath;
    std::string m_strPortName;
};
