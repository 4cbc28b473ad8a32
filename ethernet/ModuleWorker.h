#pragma once
// The thread the Ethernet interface module operations run on, one at a time in the order asked, so
// that the window goes on while a module is searched, set up or waited for. A job reports through
// IModuleUi: its message boxes are shown on the UI thread while the job waits for the answer, its
// progress, status and found addresses are shown when the UI thread gets to them, and its result is
// handed to its done function on the UI thread. Cancel ends the running job at its next wait.
//
// Reports go to windows by handle, so a window that has closed meanwhile is simply not reached.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ethernet/ModuleJob.h"
#include "platform/CancelEvent.h"
#include "platform/MsgWnd.h"

// What a job's status reports reach: the configuration dialog.
class IModuleStatusSink {
public:
    virtual ~IModuleStatusSink() = default;
    virtual void ShowStatus(const std::string& text) = 0;
    virtual void AddTargetAddress(const std::string& address) = 0;
};

class CModuleWorker {
public:
    // Where a job's reports go.
    struct Target {
        HWND owner = nullptr;  // message boxes' owner; status and targets when it is a status sink
        HWND list = nullptr;   // the connection page's port list, for the row's progress
    };
    using Work = std::function<int(const ModuleJob& job)>;
    using Done = std::function<void(int result, bool cancelled)>;

    // On the UI thread.
    CModuleWorker();
    ~CModuleWorker();
    CModuleWorker(const CModuleWorker&) = delete;
    CModuleWorker& operator=(const CModuleWorker&) = delete;

    // Queues a job; its number.
    int Run(Target target, Work work, Done done);
    // Ends the job (running or waiting); its done reports it cancelled.
    void Cancel(int job);
    void CancelAll();
    bool IsBusy() const;
    bool IsQueuedOrRunning(int job) const;
    // Waits on the UI thread, answering the jobs' message boxes, until job has ended (its done may
    // still be on its way). False when the time ran out.
    bool WaitEnded(int job, int timeoutMs);

private:
    class Bridge;
    class Forwarder;
    struct Item {
        int id = 0;
        Target target;
        Work work;
        Done done;
        bool cancelled = false;
    };

    void Loop();
    void Deliver(std::function<void()> update);

    std::unique_ptr<Bridge> m_bridge;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Item> m_queue;
    int m_running = 0;  // the running job's number, 0 for none
    bool m_runningCancelled = false;
    bool m_stop = false;
    int m_nextId = 1;
    plat::CCancelEvent m_cancel;
    std::thread m_thread;
};
