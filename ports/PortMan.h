// The port manager: what the application holds for one connection to one port.
//
// Use (as the sensor link does):
//   CPortManGui pm(frame.GetSafeHwnd(), kPortEventMessage, kPortDataMessage, true, false);
//   pm.SetEventNotification(nullptr, PMEV_ARRIVAL | PMEV_REMOVAL);   // 0x30000000
//   pm.Close(false);                                                 // status "OffLine"
//   pm.m_dcb.BaudRate = 115200; pm.m_dcb.ByteSize = 8; pm.m_dcb.Parity = NOPARITY;
//   pm.m_dcb.StopBits = ONESTOPBIT; pm.SetFlowControl(FLOW_NONE);
//   pm.Close(false);
//   pm.Open("COM3", nullptr, 256);      // "COM3", "com3", "COM3:" or the full list name
//   pm.WriteString(frame);              // bytes of the text, 0x00 included; waits at most 5 s
//   pm.Close(false);
//
// Received bytes reach the notify window on the UI thread as the data message (count, pointer to
// the bytes), at most the block size at a time and in the order they came; the bytes are valid only
// during the handler (copy what you keep). The receive thread does not wait for the window: it keeps
// what it read in the port's bounded queue (CReceiveQueue), and the UI thread hands every port's
// queue over in batches. Events (PMEV_ARRIVAL, PMEV_REMOVAL) take the same way, after the bytes
// received before them: (event message, bits, 0). Bytes the full queue had to drop arrive as the
// event PMEV_RXOVERFLOW with the number of bytes lost, in their place in the order. A close hands
// over what the port had received before it returns.
//
// Status texts (GetStatusText): the detected port's name while open ("COM3   <description>
// (<device node>)"), "Bad Config" after construction and after a failed open in states 0 and 4,
// "OffLine" when closed (state 1) or suspended after its device was removed (state 3), "Granted"
// while lent (state 2).
//
// Lending: another program may ask for the open port (by any name the detected-port list knows
// it by); the manager then closes it (status "Granted", event PMEV_LENDING), and reopens it when
// that program gives it back (PMEV_LENDING again). Set SetLendingAllowed to refuse while busy.
//
// Threads: construction, Open, Close, device changes, lending, status text and destruction belong
// to the UI thread. Write, WriteString and WriteByte may come from any thread. One lock covers every use of
// the port object, so a port object is never replaced or closed under a writer; a close first
// cancels a write that waits on the device, so it does not wait for the writer's time-out.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/MsgWnd.h"
#include "platform/Sync.h"
#include "ports/Dcb.h"
#include "ports/Port.h"
#include "ports/PortFunctor.h"
#include "ports/ReceiveQueue.h"

class CThreadMan;
class CDeviceChangeHandler;
class CInterProcCommPortBorrow;

// Messages for the single sensor port, and for port n (0 to 3) of a multi-sensor interface.
constexpr UINT kPortDataMessage = 2000;   // WM_USER + 976
constexpr UINT kPortEventMessage = 2200;  // WM_USER + 1176
constexpr UINT MultiPortDataMessage(int n) {
    return 2101 + static_cast<UINT>(n);
}
constexpr UINT MultiPortEventMessage(int n) {
    return 2301 + static_cast<UINT>(n);
}

// PortManState, held in m_nPortState.
enum PortManState {
    PMS_OPEN = 0,
    PMS_OFFLINE = 1,
    PMS_GRANTED = 2,
    PMS_SUSPENDED = 3,
    PMS_INITIAL = 4,
};

// Event bits the manager raises itself (the lower 16 bits select comm events of a serial port).
constexpr DWORD PMEV_LENDING = 0x01000000;
constexpr DWORD PMEV_ARRIVAL = 0x10000000;
constexpr DWORD PMEV_REMOVAL = 0x20000000;
// Raised whatever the event mask: the receive queue was full and dropped bytes (value: how many).
constexpr DWORD PMEV_RXOVERFLOW = 0x02000000;

class CPortMan : public CDcb {
public:
    // With ownDeviceWindow the manager follows device changes itself; otherwise the notify
    // window's owner passes WM_DEVICECHANGE on to OnDeviceChange. creationFlag goes to every port
    // object created.
    CPortMan(HWND notifyWindow, UINT eventMessage, UINT dataMessage, bool ownDeviceWindow, bool creationFlag);
    ~CPortMan() override;
    CPortMan(const CPortMan&) = delete;
    CPortMan& operator=(const CPortMan&) = delete;

    // After a failed open the port is given this long before it is tried again. Every open runs on
    // the UI thread, so the pause is a timer's: the manager's own after a device arrival, the
    // caller's where it tries again.
    static constexpr DWORD OPEN_RETRY_PAUSE_MS = 250;

    // Opens the named port with the current settings; a null data callback sends received bytes to
    // the notify window. True when the port is open afterwards (at once when it already is). One
    // attempt; a failure returns at once and leaves the state as it was.
    bool Open(const std::string& name, CPortDataFunctor* dataCallback = nullptr, DWORD blockSize = 256);
    // keep false: state "off line"; keep true: "suspended" (reopened when its device arrives).
    bool Close(bool keep);
    bool Write(const BYTE* bytes, DWORD count);
    bool WriteString(std::string_view text);
    bool WriteByte(BYTE byte);
    bool SetEventNotification(CPortEventFunctor* eventCallback, DWORD eventMask);
    std::string GetStatusText() const;
    // Bytes the port has received that its receive thread has not read yet (a busy computer may
    // not have run it since they came).
    DWORD GetInQueueCount();
    int GetPortState() const { return m_nPortState; }
    // A device change (WM_DEVICECHANGE's event and record): 1 for an arrival of this port that
    // was taken up, -1 for a removal of it, 0 for everything else.
    LRESULT OnDeviceChange(WPARAM event, LPARAM record);
    static std::string GetPortNameByIndex(int index);
    // The queue between the receive thread and the notify window.
    const CReceiveQueue& ReceiveQueue() const { return m_queue; }

    // Lending the port to another program (a manager with a device window of its own only). The
    // manager grants its port when a program asks for it by a name that resolves to the port, and
    // reopens it when that program gives it back; allowed() (none: always) says whether it may be
    // lent right now, and the owner refuses while it measures or sets up its sensor. The lending
    // window calls the handlers: asking is the window that asked, sender the one that sent.
    void SetLendingAllowed(std::function<bool()> allowed);
    void AttachLendingWindow(HWND window);
    void OnLendQuery(HWND asking, LPARAM value);
    void OnLendReturn(HWND sender);
    void OnLendReply(HWND sender, LPARAM value);
    // Borrowing from another program: asks for the named port, which should be the one this manager
    // is configured for (its last Open). Once the holder has granted it, HasBorrowedPort() holds and
    // Open takes it; Close(false) gives it back. False when the question could not be sent.
    bool AskForPort(const std::string& name);
    bool HasBorrowedPort() const;

protected:
    bool SendDataToWindow(const BYTE* bytes, unsigned int count);
    bool PostEventToWindow(DWORD bits, DWORD value);
    void RaiseEvent(DWORD bits);

private:
    class CRetryTarget;

    void SetNotification(HWND notifyWindow, UINT eventMessage, UINT dataMessage);
    void SelectDataCallback(CPortDataFunctor* override);
    void SelectEventCallback(CPortEventFunctor* override);
    void HandOverReceived();
    void EnsurePortListed(const std::string& name);
    bool IsSamePort(const std::string& name);
    // Lending matches only a name that leads to this manager's own detected port.
    bool IsLendingMatch(const std::string& name);
    bool IsOwnDevice(const std::string& name);
    void UpdatePresence(const std::string& name, bool arrived);
    bool OpenPortObject(bool open);
    bool OpenAttempt();
    bool CreatePortObject();
    void StartArrivalRetry();
    void ArrivalRetryTick();
    void StopArrivalRetry();

    const bool m_bCreationFlag;
    // Outlives the receive thread, which the destructor ends first.
    CReceiveQueue m_queue;
    std::unique_ptr<CPort> m_pPort;
    bool m_bRetry = false;
    int m_nRetryAttempts = 0;
    CDcb m_pendingSettings;
    COMMTIMEOUTS m_timeouts;
    DWORD m_dwBlockSize = 256;
    DWORD m_dwEventMask = 0;
    CPortEventFunctor* m_pEventCallback = nullptr;
    TSpecificPortFunctor2<CPortMan, bool, DWORD, DWORD> m_defaultEventCallback;
    CPortDataFunctor* m_pDataCallback = nullptr;
    TSpecificPortFunctor2<CPortMan, bool, const BYTE*, unsigned int> m_defaultDataCallback;
    UINT m_nDataMessage = 0;
    UINT m_nEventMessage = 0;
    HWND m_hNotifyWnd = nullptr;
    bool m_bOwnDeviceWindow;
    mutable CCriticalSection m_portLock;
    std::unique_ptr<CInterProcCommPortBorrow> m_pLending;
    std::function<bool()> m_lendingAllowed;
    HWND m_hLentTo = nullptr;  // the window that borrowed the port
    std::unique_ptr<CDeviceChangeHandler> m_pDeviceChange;
    std::unique_ptr<CThreadMan> m_pThreadMan;
    std::unique_ptr<CRetryTarget> m_pRetryTarget;
};
