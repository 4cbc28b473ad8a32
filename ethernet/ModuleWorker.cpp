/*
 * Runs queued module jobs one at a time on a worker thread and carries their reports over to the
 * UI thread. Run appends an item under the mutex and wakes Loop, which takes the front item,
 * readies the shared cancel event and runs the work with a Forwarder as its IModuleUi. The
 * Forwarder queues progress, status and target updates as closures on the Bridge window, which
 * runs them in order on the UI thread. Message boxes go by SendMessage, so the job blocks until
 * the user answers. After each job its done function is queued the same way.
 */
#include "ethernet/ModuleWorker.h"

#include <cstdio>

#include "controls/list/EditListCtrl.h"
#include "ethernet/ModuleUi.h"
#include "platform/DialogService.h"
#include "platform/MessageLoop.h"

namespace {

// Private messages of the bridge window: one message box sent synchronously, and one that drains
// the update queue.
constexpr UINT kMsgBox = WM_APP + 0x242;
constexpr UINT kMsgUpdates = WM_APP + 0x243;
// The connection page's progress column.
constexpr int kProgressColumn = 6;

// Lives on the worker's stack while SendMessage waits; answer stays IDCANCEL unless the bridge
// fills it in.
struct BoxRequest {
    std::string text;
    UINT type = MB_OK;
    HWND owner = nullptr;
    int answer = IDCANCEL;
};

}  // namespace

// The worker's window on the UI thread: it shows the jobs' message boxes and runs their reports.
class CModuleWorker::Bridge : public CMsgWnd {
public:
    ~Bridge() override { ReleaseHandle(); }

    // Each Queue posts a message, but one message drains the whole queue, so a later message may
    // find it empty; the updates still run in the order queued.
    void Queue(std::function<void()> update) {
        {
            std::lock_guard lock(m_mutex);
            m_updates.push_back(std::move(update));
        }
        PostMessage(kMsgUpdates);
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kMsgBox) {
            // lParam points into the worker thread's stack, which stays valid only because
            // SendMessage blocks the sender until this returns; returning 1 tells the sender it
            // was served.
            auto* request = reinterpret_cast<BoxRequest*>(lParam);
            request->answer =
                plat::Dialogs().MessageBox(request->owner, request->text, "TRQ-K", request->type);
            return 1;
        }
        if (message == kMsgUpdates) {
            std::deque<std::function<void()>> updates;
            {
                std::lock_guard lock(m_mutex);
                // The lock is released before the updates run, so an update that queues another
                // does not block on this mutex.
                updates.swap(m_updates);
            }
            for (auto& update : updates) update();
            return 0;
        }
        return CMsgWnd::WindowProc(message, wParam, lParam);
    }

private:
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_updates;
};

// A job's IModuleUi: it carries each call over to the UI thread.
class CModuleWorker::Forwarder : public IModuleUi {
public:
    Forwarder(CModuleWorker& worker, Target target) : m_worker(worker), m_target(target) {}
    // Runs on the worker thread when Loop's scope ends; only the last row reported gets its
    // progress removed.
    ~Forwarder() override {
        // The row shows its state again once the job is over.
        if (m_progressRow < 0) return;
        const HWND list = m_target.list;
        const int row = m_progressRow;
        m_worker.Deliver([list, row] {
            if (auto* l = dynamic_cast<CEditListCtrl*>(CMsgWnd::FromHandle(list)))
                l->DeleteProgress(row, kProgressColumn);
        });
    }

    int MessageBox(const std::string& text, UINT type) override {
        BoxRequest request{text, type, m_target.owner, IDCANCEL};
        // Answers 0 once the UI has shut down: the box counts as cancelled.
        if (!::SendMessage(m_worker.m_bridge->GetSafeHwnd(), kMsgBox, 0, reinterpret_cast<LPARAM>(&request)))
            return IDCANCEL;
        return request.answer;
    }

    void Progress(int row, int percent) override {
        const HWND list = m_target.list;
        // SetProgress sets up the bar only on the first report for a row; later reports only
        // change its percent.
        const bool first = m_progressRow != row;
        m_progressRow = row;
        m_worker.Deliver([list, row, percent, first] {
            if (auto* l = dynamic_cast<CEditListCtrl*>(CMsgWnd::FromHandle(list))) {
                if (first) l->SetProgress(row, kProgressColumn, TRUE, "");
                l->UpdateProgress(row, kProgressColumn, percent);
            }
        });
    }

    void Status(const std::string& text) override {
        const HWND owner = m_target.owner;
        m_worker.Deliver([owner, text] {
            if (auto* sink = dynamic_cast<IModuleStatusSink*>(CMsgWnd::FromHandle(owner)))
                sink->ShowStatus(text);
        });
    }

    void AddTarget(const std::string& address) override {
        const HWND owner = m_target.owner;
        m_worker.Deliver([owner, address] {
            if (auto* sink = dynamic_cast<IModuleStatusSink*>(CMsgWnd::FromHandle(owner)))
                sink->AddTargetAddress(address);
        });
    }

    // Written straight from the worker thread, not carried over to the UI thread.
    void Diagnostic(const std::string& line) override { std::fprintf(stderr, "trqk: %s\n", line.c_str()); }

private:
    CModuleWorker& m_worker;
    const Target m_target;
    int m_progressRow = -1;
};

// The bridge exists before the thread starts, because a job's reports and done functions are
// queued on it.
CModuleWorker::CModuleWorker() : m_bridge(std::make_unique<Bridge>()) {
    m_thread = std::thread([this] { Loop(); });
}

// Every job is cancelled first, so queued items only report and the running one ends at its next
// wait; the bridge is destroyed only after the join.
CModuleWorker::~CModuleWorker() {
    CancelAll();
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // A job may be waiting for a message box: its send is served while the thread ends (a
    // cancelled job asks nothing more).
    plat::WaitServicingSends(
        [this] {
            std::lock_guard lock(m_mutex);
            // m_running is also 0 between jobs; the join then waits for the remaining cancelled
            // items, which run no work.
            return m_running == 0;
        },
        60000);
    m_thread.join();
}

void CModuleWorker::Deliver(std::function<void()> update) {
    m_bridge->Queue(std::move(update));
}

// Numbers start at 1, so 0 can mean "no job" in m_running.
int CModuleWorker::Run(Target target, Work work, Done done) {
    std::lock_guard lock(m_mutex);
    const int id = m_nextId++;
    m_queue.push_back(Item{id, target, std::move(work), std::move(done), false});
    m_wake.notify_all();
    return id;
}

void CModuleWorker::Cancel(int job) {
    std::lock_guard lock(m_mutex);
    // Only the running job has the event; a queued job is only marked, and its event is set when
    // Loop takes it.
    if (m_running == job) {
        m_runningCancelled = true;
        m_cancel.Set();
    }
    for (Item& item : m_queue)
        if (item.id == job) item.cancelled = true;
}

void CModuleWorker::CancelAll() {
    std::lock_guard lock(m_mutex);
    if (m_running) {
        m_runningCancelled = true;
        m_cancel.Set();
    }
    for (Item& item : m_queue) item.cancelled = true;
}

bool CModuleWorker::IsBusy() const {
    std::lock_guard lock(m_mutex);
    return m_running != 0 || !m_queue.empty();
}

bool CModuleWorker::IsQueuedOrRunning(int job) const {
    std::lock_guard lock(m_mutex);
    if (m_running == job) return true;
    for (const Item& item : m_queue)
        if (item.id == job) return true;
    return false;
}

bool CModuleWorker::WaitEnded(int job, int timeoutMs) {
    // Sends from the worker are served during the wait, so a job blocked on a message box cannot
    // hold up its own end.
    return plat::WaitServicingSends([this, job] { return !IsQueuedOrRunning(job); }, timeoutMs);
}

void CModuleWorker::Loop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        // Reached only after a stop with the queue empty; a stop with items left still works
        // through them first.
        if (m_queue.empty()) return;
        Item item = std::move(m_queue.front());
        m_queue.pop_front();
        m_running = item.id;
        m_runningCancelled = item.cancelled;
        // Resetting first keeps a cancel of the previous job from carrying over; a job cancelled
        // while queued starts with the event set.
        m_cancel.Reset();
        if (item.cancelled) m_cancel.Set();
        lock.unlock();
        int result = 0;
        {
            // The scope closes before m_running is cleared, so the Forwarder's progress cleanup is
            // queued ahead of done.
            Forwarder ui(*this, item.target);
            const ModuleJob job{ui, m_cancel};
            if (!item.cancelled) result = item.work(job);
        }
        lock.lock();
        // Read under the lock, because Cancel may have set it while the work ran; result stays 0
        // for a job never started.
        const bool cancelled = m_runningCancelled;
        m_running = 0;
        lock.unlock();
        if (item.done) Deliver([done = std::move(item.done), result, cancelled] { done(result, cancelled); });
        lock.lock();
    }
}
