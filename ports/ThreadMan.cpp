/*
 * Runs one worker thread for the manager's lifetime. It waits on the stop event and on m_run's
 * request event. On each request it acknowledges and calls RunReceive on the port set through
 * SetPort, which it reads under m_portMutex. TriggerReceive raises the request and waits up to
 * 5000 ms for the acknowledgement.
 */
#include "ports/ThreadMan.h"

#include <exception>
#include <string>

#include "platform/DialogService.h"
#include "ports/Port.h"

namespace {
constexpr DWORD kTriggerTimeoutMs = 5000;
constexpr int kHighestPriority = 2;
}  // namespace

CThreadMan::CThreadMan() {
    StartWorker();
}

CThreadMan::~CThreadMan() {
    StopWorker();
}

void CThreadMan::SetPort(CPort* port) {
    std::lock_guard lock(m_portMutex);
    m_pPort = port;
}

bool CThreadMan::TriggerReceive() {
    {
        std::lock_guard lock(m_portMutex);
        if (!m_pPort || !m_worker.joinable()) return false;
    }
    m_run.Request();
    return m_run.WaitAcknowledge(kTriggerTimeoutMs);
}

bool CThreadMan::StartWorker() {
    if (m_worker.joinable()) return true;
    // Clears a stop left set by an earlier StopWorker, so a restarted worker does not quit at
    // once.
    m_stopEvent.ResetEvent();
    try {
        m_worker = std::thread([this] { ThreadProc(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CThreadMan::StopWorker() {
    if (!m_worker.joinable()) return;
    m_stopEvent.SetEvent();
    m_worker.join();
}

void CThreadMan::ThreadProc() {
    plat::SetCurrentThreadPriority(kHighestPriority);
    plat::SetCurrentThreadName("trqk-receive");
    try {
        WaitLoop();
    } catch (const std::exception& e) {
        // The manager's ports receive nothing more until it is rebuilt; the exception says why.
        AfxMessageBox(e.what(), MB_OK);
    }
}

DWORD CThreadMan::WaitLoop() {
    for (;;) {
        const DWORD hit = WaitForMultipleEvents({&m_stopEvent, &m_run.RequestEvent()}, false, INFINITE);
        // The stop event is first in the list, so WAIT_OBJECT_0 ends the loop and the thread.
        if (hit == WAIT_OBJECT_0) return 0;
        if (hit != WAIT_OBJECT_0 + 1) continue;
        CPort* port = nullptr;
        {
            std::lock_guard lock(m_portMutex);
            port = m_pPort;
        }
        if (!port) continue;
        // Acknowledged before running, since RunReceive lasts until its loop ends and
        // TriggerReceive would otherwise time out.
        m_run.Acknowledge();
        port->RunReceive();
    }
}
