// The serial port: a terminal device (real port, USB adapter or pseudo-terminal) opened
// exclusively, its settings, reads and writes, purging, modem lines, break, error texts, and the
// receive loop that hands what arrives to the data callback.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/devices/SerialDevice.h"
#include "ports/Port.h"

// Error texts (string numbers).
constexpr UINT IDS_PORT_IN_USE = 13136;
constexpr UINT IDS_PORT_PARAMS_UNSUPPORTED = 13139;
constexpr UINT IDS_PORT_PARITY_ERROR = 13142;
constexpr UINT IDS_PORT_OVERRUN_ERROR = 13143;
constexpr UINT IDS_PORT_FRAME_ERROR = 13144;
constexpr UINT IDS_PORT_TIMEOUT = 13145;
constexpr UINT IDS_PORT_IO_ERROR = 13146;
constexpr UINT IDS_PORT_UNKNOWN_ERROR = 13147;

class CComm2 : public CPort {
public:
    CComm2(CPortMan* owner, bool flag);
    ~CComm2() override;

    bool Open(const std::string& name, const DCB* dcb, CPortDataFunctor* dataCallback, DWORD blockSize,
              CPortEventFunctor* eventCallback, DWORD eventMask) override;
    bool ApplySettings() override;
    bool Close(bool keep) override;
    DWORD Read(BYTE* buffer, DWORD count) override;
    DWORD ReadAvailable(BYTE* buffer, DWORD maximum) override;
    int ReadChar() override;
    int ReadByte(DWORD* value) override;
    bool WriteByte(BYTE byte) override;
    bool Write(const BYTE* buffer, DWORD count) override;
    bool WriteAsync(const BYTE* buffer, DWORD count) override;
    DWORD GetOutQueueCount() override;
    DWORD GetInQueueCount() override;
    void WaitTxEmpty() override;
    bool PurgeRx() override;
    bool SetTimeouts(const COMMTIMEOUTS* timeouts) override;
    UINT GetLastErrorId() override;
    bool GetModemStatus(DWORD* status) override;
    bool SetRts() override;
    bool ClrRts() override;
    bool SetDtr() override;
    bool ClrDtr() override;
    bool SetBreak() override;
    bool ClearBreak() override;
    DWORD ReceiveLoop() override;
    void CancelIo() override;

    // The device's comm-event mask: the base events, EV_RXCHAR while there is a data callback, and
    // the caller's events; the manager's own bits above 0xFFFF never reach the device.
    static DWORD BuildCommMask(DWORD baseMask, DWORD eventMask, bool hasDataCallback);

    DWORD GetLastErrorFlags() const { return m_dwLastErrorFlags; }

protected:
    bool HasDevice() const override { return m_pDevice != nullptr; }
    void WakeReceiveLoop() override;

    DCB m_dcbApplied;
    std::atomic<DWORD> m_dwLastErrorFlags{0};
    // errno of the last failed call on the device.
    std::atomic<int> m_nLastErrno{0};
    COMMTIMEOUTS m_timeouts;

private:
    // Reads and delivers blocks until nothing is queued (true), or until a stop request or the end
    // of the device (false); *read (when given) grows by the bytes read.
    bool DrainInput(plat::CSerialDevice& device, std::vector<BYTE>& buffer, DWORD blockSize, bool* gone,
                    std::size_t* read);
    void RefreshModemStatus();
    void NoteLineErrors(DWORD flags);
    DWORD WriteTimeout(DWORD count) const;

    static constexpr DWORD kBaseMask = EV_CTS | EV_DSR | EV_BREAK | EV_ERR | EV_RING;

    // Shared with a running receive loop, so a close never pulls the descriptor from under it.
    std::shared_ptr<plat::CSerialDevice> m_pDevice;
    std::string m_strPortName;  // the "COMn" name the port was opened under, for removal reports
};
