// Test main: an offscreen Qt application on this thread as the UI thread, and for every test a fresh
// temporary HOME with its own XDG folders, a fresh settings store and scripted message boxes. The
// machine's own devices are out of every test's reach: the ports are those of the device map and of
// the HID and USB libraries a test scripts. With TRQK_CASE_TIMEOUT set (seconds), a case that runs
// longer ends the process (see run-suite).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "platform/MessageLoop.h"
#include "platform/Profile.h"
#include "platform/SystemDevices.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The application's end stops Qt's pooled threads (which paint large pictures) and waits for each
// only until it says it is done: being detached, each then still runs its own exit. The leak checker
// of a sanitizer build stops every thread at the process's exit and reads their memory, which a
// thread half-way through its exit takes away under it (the checker dies of a segmentation fault).
// So the process ends once the pooled threads are gone (within moments), or after a few seconds.
// (Threads of the program's own are joined; the USB library's event thread ends at static
// destruction, after this.)
int PooledThreads() {
    int pooled = 0;
    std::error_code error;
    for (fs::directory_iterator it("/proc/self/task", error), end; !error && it != end; it.increment(error)) {
        std::FILE* comm = std::fopen((it->path() / "comm").c_str(), "r");
        if (!comm) continue;
        char name[64] = {};
        if (std::fgets(name, sizeof name, comm) && std::string_view(name).starts_with("Thread (pooled)"))
            ++pooled;
        std::fclose(comm);
    }
    return pooled;
}

void WaitForPooledThreadsToEnd() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (PooledThreads() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

fs::path g_home;
plat::CScriptedDialogs* g_dialogs = nullptr;

class FreshHome : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        std::string tmpl = (fs::temp_directory_path() / "trqk-test-XXXXXX").string();
        g_home = mkdtemp(tmpl.data());
        setenv("HOME", g_home.c_str(), 1);
        const std::pair<const char*, const char*> dirs[] = {{"XDG_CONFIG_HOME", ".config"},
                                                            {"XDG_DATA_HOME", ".local/share"},
                                                            {"XDG_STATE_HOME", ".local/state"},
                                                            {"XDG_CACHE_HOME", ".cache"},
                                                            {"XDG_RUNTIME_DIR", "run"}};
        for (const auto& [var, sub] : dirs) {
            fs::create_directories(g_home / sub);
            setenv(var, (g_home / sub).c_str(), 1);
        }
        fs::permissions(g_home / "run", fs::perms::owner_all, fs::perm_options::replace);
        plat::ResetAppProfile();
        g_dialogs = new plat::CScriptedDialogs;
        plat::SetDialogService(g_dialogs);
        plat::SetClock(nullptr);
    }
    void OnTestEnd(const testing::TestInfo&) override {
        plat::SetClock(nullptr);
        plat::SetDialogService(nullptr);
        delete g_dialogs;
        g_dialogs = nullptr;
        plat::ResetAppProfile();
        std::error_code ec;
        if (!std::getenv("TRQK_KEEP_TEST_HOME")) fs::remove_all(g_home, ec);
    }
};

// Ends the process when one case runs longer than its limit, naming it: the cases after it then run
// in a new process, where a limit on the whole process would stop them all.
class CaseTimeLimit : public testing::EmptyTestEventListener {
public:
    explicit CaseTimeLimit(int seconds) : m_limit(seconds), m_thread([this] { Watch(); }) {}
    ~CaseTimeLimit() override {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

private:
    void OnTestStart(const testing::TestInfo& info) override {
        std::lock_guard lock(m_mutex);
        m_case = std::string(info.test_suite_name()) + "." + info.name();
        m_deadline = std::chrono::steady_clock::now() + m_limit;
        m_running = true;
        m_wake.notify_all();
    }
    void OnTestEnd(const testing::TestInfo&) override {
        std::lock_guard lock(m_mutex);
        m_running = false;
    }
    void Watch() {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            if (!m_running) {
                m_wake.wait(lock);
            } else if (m_wake.wait_until(lock, m_deadline) == std::cv_status::timeout && m_running &&
                       std::chrono::steady_clock::now() >= m_deadline) {
                std::fprintf(stderr, "\n%s took longer than %lld s: the process ends\n", m_case.c_str(),
                             static_cast<long long>(m_limit.count()));
                std::fflush(stdout);
                std::fflush(stderr);
                std::_Exit(124);
            }
        }
    }

    const std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::string m_case;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_running = false;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace

namespace testsupport {

namespace {

// How long PumpUntil sleeps between two looks at its condition at most, when nothing wakes it.
constexpr int kLongestPauseMs = 4;

// Handles what is pending, then sleeps until the next event or for maxMs at most. The time limit of
// Qt's processEvents does not sleep but polls, which would keep a whole core busy for as long as a
// test waits (and starve the threads it waits for on a busy machine).
void WaitForEvents(int maxMs) {
    plat::ProcessEvents();
    // Started only now: a timer that already fired while the pending events were handled would
    // leave the wait below without an end.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(maxMs);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace

bool PumpUntil(const std::function<bool()>& pred, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    int pause = 1;
    while (!pred()) {
        if (t.elapsed() > timeoutMs) return pred();
        // Another thread may change what pred() sees without posting an event: look again after a
        // millisecond at first, then, as the wait goes on, after a few (each look costs the waiting
        // process a wake-up, which over a whole test run adds up to minutes of processor time).
        WaitForEvents(pause);
        pause = std::min(pause * 2, kLongestPauseMs);
    }
    return true;
}

void PumpFor(int ms) {
    QElapsedTimer t;
    t.start();
    plat::ProcessEvents();
    for (qint64 left = ms; left > 0; left = ms - t.elapsed()) WaitForEvents(static_cast<int>(left));
}

fs::path TestHome() {
    return g_home;
}

fs::path SharedFolder() {
    return TRQK_TEST_SHARED_DIR;
}

plat::CScriptedDialogs& ScriptedDialogs() {
    return *g_dialogs;
}

std::string HideMachineDevicesCommand() {
    return TRQK_HIDE_MACHINE_DEVICES;
}

std::vector<std::string> MachineDeviceNames(std::initializer_list<const char*> classFolders) {
    std::vector<std::string> names;
    for (const char* folder : classFolders) {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code linkError;
            const fs::path target = fs::read_symlink(it->path(), linkError);
            if (!linkError && target.string().find("/devices/virtual/") == std::string::npos)
                names.push_back(it->path().filename().string());
        }
    }
    return names;
}

bool MachineDevicesCanBeHidden() {
    static const bool can =
        std::system(("'" + HideMachineDevicesCommand() + "' true 2>/dev/null").c_str()) == 0;
    return can;
}

}  // namespace testsupport

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    // Listing the cases (which ctest does for every test program) needs no window system.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    // A search in a test opens every port it lists: the machine's serial ports (a virtual machine's
    // console among them) are never among them, nor are its HID and USB devices.
    plat::SetSystemDevicesHidden(true);
    int rc = 0;
    {
        QApplication app(argc, argv);
        plat::InitUiThread();
        testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
        listeners.Append(new FreshHome);
        CaseTimeLimit* timeLimit = nullptr;
        if (const char* limit = std::getenv("TRQK_CASE_TIMEOUT"); limit && std::atoi(limit) > 0) {
            timeLimit = new CaseTimeLimit(std::atoi(limit));
            listeners.Append(timeLimit);
        }
        rc = RUN_ALL_TESTS();
        delete listeners.Release(timeLimit);
        plat::ShutdownUi();
    }
    WaitForPooledThreadsToEnd();
    return rc;
}
