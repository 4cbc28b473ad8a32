#include "measurement/ThreadedConvertFile.h"

#include <chrono>
#include <exception>
#include <system_error>
#include <thread>

#include "platform/MsgWnd.h"

namespace {

class CEventWait : public IConvertTickerWait {
public:
    bool WaitForStop(CEvent& stopEvent, DWORD periodMs) override { return stopEvent.Wait(periodMs); }
};

CEventWait g_eventWait;

// Sets the done event however the thread ends, so a later Stop never waits for a thread that has
// already gone.
struct DoneGuard {
    CEvent& done;
    ~DoneGuard() { done.SetEvent(); }
};

}  // namespace

CThreadedConvertFile::CThreadedConvertFile(HWND notifyWnd, UINT notifyMsg, IConvertTickerWait* wait)
    : m_hNotifyWnd(notifyWnd), m_uNotifyMsg(notifyMsg), m_pWait(wait ? wait : &g_eventWait) {}

CThreadedConvertFile::~CThreadedConvertFile() {
    Abort();
}

int CThreadedConvertFile::Start() {
    if (IsThreadRunning() || m_thread.joinable()) Stop();
    m_hStopEvent.ResetEvent();
    m_hDoneEvent.ResetEvent();
    m_bRunning = true;
    try {
        m_thread = std::thread([this] { ThreadProc(); });
    } catch (const std::system_error&) {
        m_hDoneEvent.SetEvent();
        return START_FAILED;
    }
    return 0;
}

bool CThreadedConvertFile::Stop() {
    // No thread ran since the last stop (or none could be made): nothing to end, nothing to wait for.
    // The frame stops the ticker as every run's files are closed, on the UI thread.
    if (!m_thread.joinable()) return true;
    if (!m_hDoneEvent.IsSet()) m_hStopEvent.SetEvent();
    // The thread only posts and never waits for the UI thread, and its done event is set however
    // it ends, so this join cannot hang.
    m_thread.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(STOP_PAUSE_MS));
    return true;
}

void CThreadedConvertFile::Abort() {
    m_bRunning = false;
    Stop();
}

BOOL CThreadedConvertFile::PostEvent(int event, LPARAM detail) {
    if (!m_hNotifyWnd || !m_uNotifyMsg) return 1;
    return ::PostMessage(m_hNotifyWnd, m_uNotifyMsg, static_cast<WPARAM>(event), detail);
}

void CThreadedConvertFile::ThreadProc() {
    DoneGuard guard{m_hDoneEvent};
    plat::SetCurrentThreadPriority(-2);
    try {
        Run();
        m_dwExitCode = 0;
    } catch (const std::exception&) {
        m_dwExitCode = 1359;  // an internal error ended the ticker
    }
}

void CThreadedConvertFile::Run() {
    PostEvent(EV_ConvertFileStarted, 0);
    DWORD period = FIRST_PERIOD_MS;
    while (!m_pWait->WaitForStop(m_hStopEvent, period)) {
        if (!m_bFirstInterval) period = LATER_PERIOD_MS;
        if (!m_bBusy) PostEvent(EV_Count, 0);
    }
    PostEvent(EV_ConvertFileFinished, 0);
}
