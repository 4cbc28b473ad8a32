// The one interface through which the port manager drives any port: open and close, writes, reads,
// time-outs, purging, modem lines, break, the last error as a string number, and reception on the
// manager's receive thread. The plain CPort is also the port object of a name that no detected port
// has: every open fails and every read gives nothing.
//
// Reception: the port asks the receive thread (CThreadMan) to run its receive loop; the loop hands
// received bytes to the data callback until it is told to stop. Start, refresh and stop are
// request/acknowledge handshakes; a wait for the loop on the UI thread serves sends meanwhile,
// because the loop may be inside a send to the UI thread at that moment.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/Sync.h"
#include "platform/WinTypes.h"
#include "platform/devices/CommTypes.h"
#include "ports/EventPair.h"
#include "ports/PortFunctor.h"

class CPortMan;
class CThreadMan;

// The string number of the general "could not be opened" text.
constexpr UINT IDS_PORT_OPEN_FAILED = 13133;
// The code a loop that cannot receive ends with.
constexpr DWORD ERROR_INTERNAL_ERROR = 1359;

class CPort {
public:
    CPort(CPortMan* owner, bool flag);
    virtual ~CPort();
    CPort(const CPort&) = delete;
    CPort& operator=(const CPort&) = delete;

    virtual bool Open(const std::string& name, const DCB* dcb, CPortDataFunctor* dataCallback,
                      DWORD blockSize, CPortEventFunctor* eventCallback, DWORD eventMask);
    virtual bool ApplySettings();
    virtual bool Close(bool keep);
    virtual bool SetBufferSizes(DWORD inputSize, DWORD outputSize);
    virtual DWORD Read(BYTE* buffer, DWORD count);
    virtual DWORD ReadAvailable(BYTE* buffer, DWORD maximum);
    virtual int ReadChar();
    virtual int ReadByte(DWORD* value);
    virtual bool WriteByte(BYTE byte);
    virtual bool Write(const BYTE* buffer, DWORD count);
    virtual bool WriteAsync(const BYTE* buffer, DWORD count);
    virtual DWORD GetOutQueueCount();
    // Bytes the device has received that nobody has read yet.
    virtual DWORD GetInQueueCount();
    virtual void WaitTxEmpty();
    virtual bool PurgeRx();
    virtual bool SetTimeouts(const COMMTIMEOUTS* timeouts);
    virtual UINT GetLastErrorId();
    virtual DWORD GetBaudrateFor(const std::string& name);
    virtual int IsDsrOn();
    virtual int IsCtsOn();
    virtual int IsRingOn();
    virtual bool GetModemStatus(DWORD* status);
    virtual bool SetRts();
    virtual bool ClrRts();
    virtual bool SetDtr();
    virtual bool ClrDtr();
    virtual bool SetBreak();
    virtual bool ClearBreak();
    virtual bool StartReceive(CPortDataFunctor* dataCallback, DWORD blockSize,
                              CPortEventFunctor* eventCallback, DWORD eventMask);
    virtual bool IsComPort();
    virtual void ReceiveBegin();
    virtual DWORD ReceiveLoop();
    virtual void ReceiveEnd();
    virtual void RefreshReceive();
    virtual bool StopReceive();
    // Ends a blocking write of another thread at once, so that a close need not wait for it. The
    // port stays unusable for writes until it is opened again.
    virtual void CancelIo();

    // Runs one receive loop on the calling (receive) thread.
    DWORD RunReceive();
    void SetThreadMan(CThreadMan* threadMan) { m_pThreadMan.store(threadMan); }
    bool IsReceiving() const { return m_receiving.IsSet(); }

protected:
    // Whether a device is open under this port object.
    virtual bool HasDevice() const { return false; }
    // Wakes the receive loop from its wait so that it sees a stop or refresh request.
    virtual void WakeReceiveLoop() {}
    // Waits until no receive loop runs any more; for destructors of port classes with a loop.
    void WaitReceiveEnded();

    const bool m_bCreationFlag;
    CPortMan* const m_pOwner;
    std::atomic<CPortEventFunctor*> m_pEventCallback{nullptr};
    std::atomic<CPortDataFunctor*> m_pDataCallback{nullptr};
    std::atomic<DWORD> m_dwModemStatus{0};
    DWORD m_dwInQueueSize = 0;
    DWORD m_dwOutQueueSize = 0;
    CEventPair m_stop;
    CEventPair m_refresh;
    CEvent m_receiving{true, false};
    std::atomic<DWORD> m_dwBlockSize{256};
    std::atomic<DWORD> m_dwEventMask{0};
    std::atomic<CThreadMan*> m_pThreadMan{nullptr};
};

// The creator of every port class: a new port object owned by the caller.
using PortCreator = std::unique_ptr<CPort> (*)(CPortMan* owner, bool flag);

// The creator of names that no detected port has.
std::unique_ptr<CPort> CreatePlainPort(CPortMan* owner, bool flag);
