#pragma once
// The export ticker: a low-priority thread that writes nothing itself and only paces the export of
// measured values by posting events to the frame, which does the file work on the UI thread. It
// posts EV_ConvertFileStarted when it starts, EV_Count after 3000 ms and then every 3000 ms while a
// run is recorded (m_bFirstInterval set) or every 1000 ms otherwise, skipping counts while the
// frame is busy, and EV_ConvertFileFinished once it is stopped.

#include <atomic>
#include <thread>

#include "platform/Sync.h"
#include "platform/WinTypes.h"

// How the ticker thread waits one period; tests replace it to step the periods by hand.
class IConvertTickerWait {
public:
    virtual ~IConvertTickerWait() = default;
    // True when the stop event is set (at once or within periodMs), false at the period's end.
    virtual bool WaitForStop(CEvent& stopEvent, DWORD periodMs) = 0;
};

class CThreadedConvertFile {
public:
    enum Event {
        EV_First = 0,
        EV_ConvertFileStarted = 1,
        EV_Count = 2,
        EV_Error = 3,
        EV_ConvertFileFinished = 4
    };
    enum ErrorDetail {
        ER_NO_CMD_RESPONSE = 1,
        ER_BAD_CMD_RESPONSE = 2,
        ER_NO_ASYNC_MSG = 3,
        ER_BAD_ASYNC_MSG = 4,
        ER_UNEXPECTED_ASYNC_MSG_TYPE = 5
    };
    static constexpr UINT NOTIFY_MESSAGE = 182;  // 0xB6
    static constexpr int START_FAILED = 123122;
    static constexpr DWORD FIRST_PERIOD_MS = 3000;
    static constexpr DWORD LATER_PERIOD_MS = 1000;
    static constexpr int STOP_PAUSE_MS = 10;

    CThreadedConvertFile(HWND notifyWnd, UINT notifyMsg, IConvertTickerWait* wait = nullptr);
    // Stops a running thread first: the thread must never outlive the object it reads.
    ~CThreadedConvertFile();
    CThreadedConvertFile(const CThreadedConvertFile&) = delete;
    CThreadedConvertFile& operator=(const CThreadedConvertFile&) = delete;

    // 0, or START_FAILED when no thread could be made. A running thread is stopped first.
    int Start();
    // Ends a running thread and waits until it has gone, then pauses STOP_PAUSE_MS; without a
    // thread it returns at once. Always true.
    bool Stop();
    void Abort();
    // Posts the event to the notify window; 1 without a window or message number.
    BOOL PostEvent(int event, LPARAM detail);
    bool IsThreadRunning() const { return !m_hDoneEvent.IsSet(); }

    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bBusy{false};
    std::atomic<bool> m_bFirstInterval{true};

private:
    void ThreadProc();
    void Run();

    HWND m_hNotifyWnd;
    UINT m_uNotifyMsg;
    IConvertTickerWait* m_pWait;
    CEvent m_hStopEvent{true, false};
    CEvent m_hDoneEvent{true, true};
    std::thread m_thread;
    std::atomic<DWORD> m_dwExitCode{0};
};
