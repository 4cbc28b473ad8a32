// Test main: an offscreen Qt application on this thread as the UI thread, and for every test a fresh
// temporary HOME with its own XDG folders, a fresh settings store and scripted message boxes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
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

bool PumpUntil(const std::function<bool()>& pred, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs) return pred();
        plat::ProcessEvents(1);
    }
    return true;
}

void PumpFor(int ms) { plat::ProcessEvents(ms); }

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
