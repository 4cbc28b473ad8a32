#include "ports/Port.h"

#include "platform/MessageLoop.h"
#include "ports/ThreadMan.h"

namespace {

// Bounds for the hand-overs with the receive thread that do not depend on the UI thread.
constexpr DWORD kStartTimeoutMs = 5000;
// A loop that takes over new settings drains its input first, which may wait for the UI thread.
constexpr DWORD kRefreshTimeoutMs = 30000;
// A stop off the UI thread gives up after this long.
constexpr DWORD kStopTimeoutMs = 1000;

}  // namespace

CPort::CPort(CPortMan* owner, bool flag) : m_bCreationFlag(flag), m_pOwner(owner) {}

CPort::~CPort() = default;

bool CPort::Open(const std::string&, const DCB*, CPortDataFunctor*, DWORD, CPortEventFunctor*, DWORD) {
    return false;
}
bool CPort::ApplySettings() {
    return false;
}
bool CPort::Close(bool) {
    return false;
}

bool CPort::SetBufferSizes(DWORD inputSize, DWORD outputSize) {
    m_dwInQueueSize = inputSize;
    m_dwOutQueueSize = outputSize;
    return true;
}

DWORD CPort::Read(BYTE*, DWORD) {
    return 0;
}
DWORD CPort::ReadAvailable(BYTE*, DWORD) {
    return 0;
}
int CPort::ReadChar() {
    return -1;
}
int CPort::ReadByte(DWORD*) {
    return 0;
}
bool CPort::WriteByte(BYTE) {
    return false;
}
bool CPort::Write(const BYTE*, DWORD) {
    return false;
}
bool CPort::WriteAsync(const BYTE*, DWORD) {
    return false;
}
DWORD CPort::GetOutQueueCount() {
    return 0;
}
DWORD CPort::GetInQueueCount() {
    return 0;
}
void CPort::WaitTxEmpty() {}
bool CPort::PurgeRx() {
    return true;
}
bool CPort::SetTimeouts(const COMMTIMEOUTS*) {
    return true;
}
UINT CPort::GetLastErrorId() {
    return IDS_PORT_OPEN_FAILED;
}
DWORD CPort::GetBaudrateFor(const std::string&) {
    return 921000;
}
int CPort::IsDsrOn() {
    return (m_dwModemStatus & MS_DSR_ON) ? 1 : 0;
}
int CPort::IsCtsOn() {
    return (m_dwModemStatus & MS_CTS_ON) ? 1 : 0;
}
int CPort::IsRingOn() {
    return (m_dwModemStatus & MS_RING_ON) ? 1 : 0;
}
bool CPort::GetModemStatus(DWORD*) {
    return true;
}
bool CPort::SetRts() {
    return true;
}
bool CPort::ClrRts() {
    return true;
}
bool CPort::SetDtr() {
    return true;
}
bool CPort::ClrDtr() {
    return true;
}
bool CPort::SetBreak() {
    return true;
}
bool CPort::ClearBreak() {
    return true;
}
bool CPort::IsComPort() {
    return false;
}
DWORD CPort::ReceiveLoop() {
    return ERROR_INTERNAL_ERROR;
}
void CPort::CancelIo() {}

bool CPort::StartReceive(CPortDataFunctor* dataCallback, DWORD blockSize, CPortEventFunctor* eventCallback,
                         DWORD eventMask) {
    m_pDataCallback = dataCallback;
    m_dwBlockSize = blockSize;
    m_pEventCallback = eventCallback;
    m_dwEventMask = eventMask;
    if (m_receiving.IsSet()) {
        RefreshReceive();
        return true;
    }
    if (!HasDevice()) return true;
    m_receiving.ResetEvent();
    m_stop.ResetBoth();
    m_refresh.ResetBoth();
    CThreadMan* threadMan = m_pThreadMan;
    // A receive thread that does not take the request within the bound leaves the port without
    // reception; the caller hears of it instead of hanging.
    if (!threadMan || !threadMan->TriggerReceive()) return false;
    return m_receiving.Wait(kStartTimeoutMs);
}

void CPort::ReceiveBegin() {
    m_receiving.SetEvent();
}

void CPort::ReceiveEnd() {
    m_receiving.ResetEvent();
    m_stop.Acknowledge();
}

DWORD CPort::RunReceive() {
    ReceiveBegin();
    const DWORD code = ReceiveLoop();
    ReceiveEnd();
    return code;
}

void CPort::RefreshReceive() {
    m_refresh.Request();
    WakeReceiveLoop();
    WaitServingSends([this] { return m_refresh.TakeAcknowledge() || !m_receiving.IsSet(); },
                     kRefreshTimeoutMs);
}

bool CPort::StopReceive() {
    if (!m_receiving.IsSet()) return true;
    m_pDataCallback = nullptr;
    m_pEventCallback = nullptr;
    m_stop.Request();
    WakeReceiveLoop();
    // On the UI thread the wait serves the sends of the loop, which then sees the stop; it cannot be
    // left waiting. Elsewhere nothing guarantees that, so the wait gives up after a second (the
    // callbacks stay cleared). A loop that ended on its own (its device vanished) counts as stopped.
    WaitServingSends([this] { return m_stop.TakeAcknowledge() || !m_receiving.IsSet(); },
                     plat::IsUiThread() ? INFINITE : kStopTimeoutMs);
    return true;
}

void CPort::WaitReceiveEnded() {
    WaitServingSends([this] { return !m_receiving.IsSet(); }, INFINITE);
}

std::unique_ptr<CPort> CreatePlainPort(CPortMan* owner, bool flag) {
    return std::make_unique<CPort>(owner, flag);
}
