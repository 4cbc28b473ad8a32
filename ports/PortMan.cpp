#include "ports/PortMan.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "platform/MessageLoop.h"
#include "platform/devices/DeviceWatcher.h"
#include "ports/DeviceChangeHandler.h"
#include "ports/InterProcCommPortBorrow.h"
#include "ports/PortDetailList.h"
#include "ports/PortEnumeration.h"
#include "ports/ThreadMan.h"

namespace {

constexpr int kArrivalAttempts = 20;
constexpr UINT_PTR kRetryTimer = 1;

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

}  // namespace

// After a device arrival the port is retried 20 times, 250 ms apart. The attempts run as a timer
// chain on the UI thread, which stays responsive meanwhile.
class CPortMan::CRetryTarget : public CMsgWnd {
public:
    explicit CRetryTarget(CPortMan* owner) : m_pOwner(owner) {}
    ~CRetryTarget() override { ReleaseHandle(); }
    void OnTimer(UINT_PTR) override { m_pOwner->ArrivalRetryTick(); }

private:
    CPortMan* const m_pOwner;
};

CPortMan::CPortMan(HWND notifyWindow, UINT eventMessage, UINT dataMessage, bool ownDeviceWindow,
                   bool creationFlag)
    : m_bCreationFlag(creationFlag),
      m_defaultEventCallback(this, &CPortMan::PostEventToWindow),
      m_defaultDataCallback(this, &CPortMan::SendDataToWindow),
      m_bOwnDeviceWindow(ownDeviceWindow),
      m_pThreadMan(std::make_unique<CThreadMan>()),
      m_pRetryTarget(std::make_unique<CRetryTarget>(this)) {
    m_pPort = CreatePlainPort(this, m_bCreationFlag);
    m_pPort->SetThreadMan(m_pThreadMan.get());
    m_pThreadMan->SetPort(m_pPort.get());
    m_pLending = std::make_unique<CInterProcCommPortBorrow>();
    EnumerateAllPorts();
    m_timeouts.ReadIntervalTimeout = MAXDWORD;
    m_timeouts.WriteTotalTimeoutConstant = 5000;
    SetNotification(notifyWindow, eventMessage, dataMessage);
}

CPortMan::~CPortMan() {
    // Nothing more reaches the window from a manager that is going away.
    m_queue.Discard();
    m_pDeviceChange.reset();
    StopArrivalRetry();
    SaveToProfile();
    Close(false);
    m_pThreadMan->SetPort(nullptr);
    m_pThreadMan.reset();
    m_pPort.reset();
}

void CPortMan::SetNotification(HWND notifyWindow, UINT eventMessage, UINT dataMessage) {
    m_hNotifyWnd = notifyWindow;
    m_nEventMessage = eventMessage;
    m_nDataMessage = dataMessage;
    m_queue.SetTarget(notifyWindow, dataMessage, eventMessage, PMEV_RXOVERFLOW);
    m_pDeviceChange.reset();
    m_pDeviceChange =
        std::make_unique<CDeviceChangeHandler>(m_bOwnDeviceWindow ? nullptr : notifyWindow, this);
    SelectDataCallback(nullptr);
    SelectEventCallback(nullptr);
}

void CPortMan::SelectDataCallback(CPortDataFunctor* override) {
    if (override)
        m_pDataCallback = override;
    else
        m_pDataCallback = (m_nDataMessage && m_hNotifyWnd) ? &m_defaultDataCallback : nullptr;
}

void CPortMan::SelectEventCallback(CPortEventFunctor* override) {
    if (override)
        m_pEventCallback = override;
    else
        m_pEventCallback = (m_nEventMessage && m_hNotifyWnd) ? &m_defaultEventCallback : nullptr;
}

bool CPortMan::SendDataToWindow(const BYTE* bytes, unsigned int count) {
    if (m_nDataMessage && m_hNotifyWnd) m_queue.PushData(bytes, count);
    return true;
}

bool CPortMan::PostEventToWindow(DWORD bits, DWORD value) {
    if (m_nEventMessage && m_hNotifyWnd) m_queue.PushEvent(bits, value);
    return true;
}

// The receive loop has stopped: what it received before is the window's now, as it would have been
// had the close come a moment later.
void CPortMan::HandOverReceived() {
    if (plat::IsUiThread()) m_queue.Deliver();
}

void CPortMan::RaiseEvent(DWORD bits) {
    if ((bits & m_dwEventMask) && m_pEventCallback) (*m_pEventCallback)(bits, 0);
}

void CPortMan::EnsurePortListed(const std::string& name) {
    if (!DetectedPortList().Contains(name)) EnumerateAllPorts();
}

bool CPortMan::IsSamePort(const std::string& name) {
    return DetectedPortList().IsSamePort(m_strSymbolicLink, name);
}

bool CPortMan::Open(const std::string& name, CPortDataFunctor* dataCallback, DWORD blockSize) {
    std::lock_guard lock(m_portLock);
    m_dwBlockSize = blockSize;
    m_queue.SetBlockSize(blockSize);
    SelectDataCallback(dataCallback);
    if (name.empty()) return false;
    EnsurePortListed(name);
    if (m_nPortState == PMS_OPEN && IsSamePort(name)) return true;
    StopArrivalRetry();
    m_pendingSettings = *this;
    m_pendingSettings.m_bConfigured = true;
    m_pendingSettings.m_strPortName = DetectedPortList().GetCanonicalName(name);
    return OpenPortObject(true);
}

bool CPortMan::OpenPortObject(bool open) {
    std::lock_guard lock(m_portLock);
    if (m_pendingSettings.m_bConfigured) {
        static_cast<CDcb&>(*this) = m_pendingSettings;
        m_pendingSettings.m_bConfigured = false;
    }
    if (!CreatePortObject()) return false;
    m_bConfigured = false;
    if (!open) return true;
    // One attempt. A failure returns at once: the caller is the UI thread holding the port lock, and
    // repeated attempts after a device arrival are paced by the retry timer instead.
    return OpenAttempt();
}

bool CPortMan::OpenAttempt() {
    std::lock_guard lock(m_portLock);
    if (!m_pPort->Open(m_strSymbolicLink, &m_dcb, m_pDataCallback, m_dwBlockSize, m_pEventCallback,
                       m_dwEventMask))
        return false;
    m_nPortState = PMS_OPEN;
    m_bConfigured = true;
    m_pPort->SetTimeouts(&m_timeouts);
    m_bRetry = false;
    return true;
}

bool CPortMan::CreatePortObject() {
    std::lock_guard lock(m_portLock);
    const std::string name = m_strPortName;
    if (name.empty()) return false;
    EnsurePortListed(name);
    const bool keep =
        m_pPort && (m_nPortState == PMS_OPEN || m_nPortState == PMS_GRANTED) && IsSamePort(name);
    if (!keep) {
        // Closed while still in place: what its receive thread had received is handed over now,
        // and a handler may still write through this manager (which then fails) rather than to
        // the port that follows.
        if (m_pPort) m_pPort->Close(false);
        HandOverReceived();
        m_pThreadMan->SetPort(nullptr);
        m_pPort.reset();
        CPortDetailList& list = DetectedPortList();
        m_strPortName = list.GetCanonicalName(name);
        m_strSymbolicLink = list.GetOpenName(name);
        m_pPort = list.GetCreator(name)(this, m_bCreationFlag);
    }
    if (!m_pPort) return false;
    m_pPort->SetThreadMan(m_pThreadMan.get());
    m_pThreadMan->SetPort(m_pPort.get());
    return true;
}

bool CPortMan::Close(bool keep) {
    StopArrivalRetry();
    // A write waiting on the device in another thread holds the lock; end it first.
    if (m_pPort) m_pPort->CancelIo();
    bool closed = false;
    {
        std::lock_guard lock(m_portLock);
        m_nPortState = keep ? PMS_SUSPENDED : PMS_OFFLINE;
        closed = m_pPort->Close(keep);
        if (!keep && m_pLending) m_pLending->ReturnBorrowed();
    }
    HandOverReceived();
    return closed;
}

bool CPortMan::Write(const BYTE* bytes, DWORD count) {
    std::lock_guard lock(m_portLock);
    return m_pPort->Write(bytes, count);
}

bool CPortMan::WriteString(std::string_view text) {
    return Write(reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size()));
}

// What has come in and is not read yet: in the device, and read by the receive thread but not yet
// handed to the UI thread, which a crowded computer may not have run since.
DWORD CPortMan::GetInQueueCount() {
    std::lock_guard lock(m_portLock);
    if (m_nPortState != PMS_OPEN) return 0;
    return m_pPort->GetInQueueCount() + static_cast<DWORD>(m_queue.UndeliveredBytes());
}

bool CPortMan::WriteByte(BYTE byte) {
    std::lock_guard lock(m_portLock);
    return m_pPort->WriteByte(byte);
}

bool CPortMan::SetEventNotification(CPortEventFunctor* eventCallback, DWORD eventMask) {
    std::lock_guard lock(m_portLock);
    m_dwEventMask = eventMask;
    SelectEventCallback(eventCallback);
    if (m_nPortState != PMS_OPEN) return true;
    return m_pPort->StartReceive(m_pDataCallback, m_dwBlockSize, m_pEventCallback, m_dwEventMask);
}

std::string CPortMan::GetStatusText() const {
    switch (m_nPortState) {
        case PMS_OPEN:
        case PMS_INITIAL:
            return m_bConfigured ? m_strPortName : "Bad Config";
        case PMS_GRANTED:
            return "Granted";
        default:
            return "OffLine";
    }
}

std::string CPortMan::GetPortNameByIndex(int index) {
    return UnfilledPortList().GetNameAt(index);
}

void CPortMan::UpdatePresence(const std::string& name, bool arrived) {
    if (arrived) EnsurePortListed(name);
    DetectedPortList().SetPresent(name, arrived);
}

bool CPortMan::IsOwnDevice(const std::string& name) {
    const std::string open = DetectedPortList().GetOpenName(Lower(name));
    return !m_strSymbolicLink.empty() && Lower(open) == Lower(m_strSymbolicLink);
}

LRESULT CPortMan::OnDeviceChange(WPARAM event, LPARAM record) {
    if (m_nPortState == PMS_GRANTED || record == 0 || record == -1) return 0;
    const bool arrival = event == DBT_DEVICEARRIVAL;
    if (!arrival && event != DBT_DEVICEREMOVEPENDING && event != DBT_DEVICEREMOVECOMPLETE) return 0;
    const auto* r = reinterpret_cast<const DeviceChangeRecord*>(record);
    std::string name;
    if (r->deviceType == DBT_DEVTYP_PORT)
        name = r->name;
    else if (r->deviceType == DBT_DEVTYP_DEVICEINTERFACE)
        name = r->path;
    else
        return 0;
    UpdatePresence(name, arrival);
    if (!IsOwnDevice(name)) return 0;
    if (arrival) {
        if (m_nPortState != PMS_SUSPENDED && m_nPortState != PMS_INITIAL) return 0;
        StartArrivalRetry();
        return 1;
    }
    if (m_nPortState == PMS_OPEN) {
        const bool deviceInterface = r->deviceType == DBT_DEVTYP_DEVICEINTERFACE;
        Close(true);
        RaiseEvent(PMEV_REMOVAL);
        // Only port managers hear of HID devices and USB interfaces. The notify window's owner
        // learns of its port's going as of any open port that vanished under it, which the port's
        // own reading, stopped by the close, may not have told yet.
        if (deviceInterface) {
            const auto detected = DetectedPortList().FindRecord(m_strSymbolicLink);
            plat::CDeviceWatcher::ReportVanished(m_strSymbolicLink,
                                                 detected ? detected->m_strPortName : std::string());
        }
    }
    return -1;
}

void CPortMan::StartArrivalRetry() {
    m_bRetry = true;
    m_nRetryAttempts = 0;
    ArrivalRetryTick();
}

void CPortMan::ArrivalRetryTick() {
    m_pRetryTarget->KillTimer(kRetryTimer);
    if (!m_bRetry) return;
    bool opened = false;
    {
        std::lock_guard lock(m_portLock);
        opened = m_nRetryAttempts == 0 ? OpenPortObject(false) && OpenAttempt() : OpenAttempt();
    }
    if (!opened && ++m_nRetryAttempts < kArrivalAttempts) {
        m_pRetryTarget->SetTimer(kRetryTimer, OPEN_RETRY_PAUSE_MS);
        return;
    }
    m_bRetry = false;
    RaiseEvent(PMEV_ARRIVAL);
}

void CPortMan::StopArrivalRetry() {
    m_bRetry = false;
    if (m_pRetryTarget) m_pRetryTarget->KillTimer(kRetryTimer);
}

void CPortMan::SetLendingAllowed(std::function<bool()> allowed) {
    m_lendingAllowed = std::move(allowed);
}

void CPortMan::AttachLendingWindow(HWND window) {
    if (m_pLending) m_pLending->AttachWindow(window);
}

bool CPortMan::IsLendingMatch(const std::string& name) {
    CPortDetailList& list = DetectedPortList();
    // Two names the list does not know would count as one port; here they match nothing.
    return !name.empty() && !m_strSymbolicLink.empty() && list.Contains(name) &&
           list.Contains(m_strSymbolicLink) && list.IsSamePort(m_strSymbolicLink, name);
}

void CPortMan::OnLendQuery(HWND asking, LPARAM value) {
    if (!m_pLending || !asking) return;
    if (!IsLendingMatch(m_pLending->ReadPortName())) return;
    if (m_lendingAllowed && !m_lendingAllowed()) return;
    Close(false);
    m_nPortState = PMS_GRANTED;
    m_hLentTo = asking;
    m_pLending->Reply(asking, value);
    RaiseEvent(PMEV_LENDING);
}

void CPortMan::OnLendReturn(HWND sender) {
    // Only the program the port went to gives it back.
    if (!m_pLending || m_nPortState != PMS_GRANTED || !sender || sender != m_hLentTo) return;
    if (!IsLendingMatch(m_pLending->ReadPortName())) return;
    m_hLentTo = nullptr;
    m_nPortState = PMS_INITIAL;
    OpenPortObject(true);
    RaiseEvent(PMEV_LENDING);
}

void CPortMan::OnLendReply(HWND, LPARAM value) {
    // A Reply to a question this manager did not ask changes nothing.
    if (!m_pLending || !m_pLending->TakeReply(value)) return;
    const std::string name = m_pLending->ReadPortName();
    m_nPortState = PMS_INITIAL;
    if (IsLendingMatch(name))
        m_pLending->OnReplyReceived(name);
    else
        OpenPortObject(true);
}

bool CPortMan::AskForPort(const std::string& name) {
    return m_pLending && m_pLending->AskForPort(name);
}

bool CPortMan::HasBorrowedPort() const {
    return m_pLending && !m_pLending->BorrowedName().empty();
}
