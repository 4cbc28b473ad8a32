// Test main: an offscreen Qt application on this thread as the UI thread, and for every test a fresh
// temporary HOME with its own XDG folders, a fresh settings store and scripted message boxes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "platform/MessageLoop.h"
#include "platform/Profile.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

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

}  // namespace

namespace testsupport {

namespace {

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
    while (!pred()) {
        if (t.elapsed() > timeoutMs) return pred();
        // Another thread may change what pred() sees without posting an event: look again after a
        // millisecond at the latest.
        WaitForEvents(1);
    }
    return true;
}

void PumpFor(int ms) {
    QElapsedTimer t;
    t.start();
    plat::ProcessEvents();
    for (qint64 left = ms; left > 0; left = ms - t.elapsed()) WaitForEvents(static_cast<int>(left));
}

fs::path TestHome() { return g_home; }

plat::CScriptedDialogs& ScriptedDialogs() { return *g_dialogs; }

}  // namespace testsupport

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    plat::InitUiThread();
    testing::UnitTest::GetInstance()->listeners().Append(new FreshHome);
    int rc = RUN_ALL_TESTS();
    plat::ShutdownUi();
    return rc;
}
