// The restart hand-over: an instance started with the restart switch waits until the instance that
// started it lets go of the restart lock, then starts (and here, finding an older settings version,
// starts its settings anew). The old instance is this test process; the new one is the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/AppNames.h"
#include "app/Environment.h"
#include "app/FrameIds.h"
#include "platform/DialogService.h"
#include "platform/Profile.h"
#include "platform/RestartLock.h"
#include "tests/app/FrameTestSupport.h"
#include "tests/support/TestSupport.h"

extern char** environ;

namespace {

using testsupport::PumpUntil;

// The program, started with the given arguments out of reach of the machine's own devices (it
// searches its ports once it has started); killed when the test ends.
class CProgram {
public:
    explicit CProgram(std::vector<std::string> args) {
        std::vector<char*> argv;
        std::string hide = testsupport::HideMachineDevicesCommand();
        std::string program = TRQK_BINARY;
        argv.push_back(hide.data());
        argv.push_back(program.data());
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        m_ok = ::posix_spawn(&m_pid, hide.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
    }
    ~CProgram() {
        if (!m_ok) return;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    bool Started() const { return m_ok; }
    bool Running() {
        int status = 0;
        return m_ok && ::waitpid(m_pid, &status, WNOHANG) == 0;
    }

private:
    pid_t m_pid = -1;
    bool m_ok = false;
};

// The settings as the program left them on disk.
bool StoredMarker() {
    plat::ResetAppProfile();
    return plat::AppProfile().HasValue("DespiteReset", "LastUsedComPort");
}

void StoreOldSettings() {
    CProfile& profile = plat::AppProfile();
    profile.WriteString("Version", "Version", "1.05");
    profile.WriteString("DespiteReset", "LastUsedComPort", "COM3");
}

TEST(RestartHandOver, TheNewInstanceWaitsUntilTheOldOneLetsGo) {
    if (!testsupport::MachineDevicesCanBeHidden()) GTEST_SKIP() << testsupport::kMachineDevicesNotHidden;
    StoreOldSettings();
    plat::CRestartLock lock(trqapp::RestartLockPath());
    ASSERT_TRUE(lock.TryAcquire());
    CProgram program({std::string(trqapp::kRestartArgument)});
    ASSERT_TRUE(program.Started());

    // While the old instance holds the lock, the new one has not started: the settings stand.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(StoredMarker()) << "started before the old instance let go";
        testsupport::PumpFor(50);
    }
    EXPECT_TRUE(program.Running());

    lock.Release();
    EXPECT_TRUE(PumpUntil([] { return !StoredMarker(); }, 20000))
        << "the settings of version 1.05 were not reset";
    EXPECT_TRUE(program.Running());
}

TEST(RestartHandOver, WithNobodyHoldingTheLockTheRestartedInstanceStartsAtOnce) {
    if (!testsupport::MachineDevicesCanBeHidden()) GTEST_SKIP() << testsupport::kMachineDevicesNotHidden;
    StoreOldSettings();
    CProgram program({std::string(trqapp::kRestartArgument)});
    ASSERT_TRUE(program.Started());
    EXPECT_TRUE(PumpUntil([] { return !StoredMarker(); }, 20000));
    // The running program has written its settings version already, before any close.
    EXPECT_TRUE(PumpUntil(
        [] {
            plat::ResetAppProfile();
            return plat::AppProfile().GetString("Version", "Version", "") == trqapp::kSettingsVersion;
        },
        20000));
    EXPECT_TRUE(program.Running());
}

TEST(RestartHandOver, TheWaitEndsWhenTheLockIsFreedOrItsTimeHasPassed) {
    const auto path = trqapp::RestartLockPath();
    plat::CRestartLock lock(path);
    ASSERT_TRUE(lock.TryAcquire());
    EXPECT_FALSE(plat::CRestartLock::IsFree(path));
    plat::CRestartLock second(path);
    EXPECT_FALSE(second.TryAcquire()) << "one holder at a time";

    int result = -1;
    plat::WaitForFreeLock(path, 300, [&](bool freed) { result = freed; });
    ASSERT_TRUE(PumpUntil([&] { return result != -1; }, 20000));
    EXPECT_EQ(result, 0) << "still held: the wait gives up";

    result = -1;
    plat::WaitForFreeLock(path, 10000, [&](bool freed) { result = freed; });
    testsupport::PumpFor(100);
    EXPECT_EQ(result, -1);
    lock.Release();
    ASSERT_TRUE(PumpUntil([&] { return result != -1; }, 20000));
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(plat::CRestartLock::IsFree(path));
}

// "Reset Views" on the very first run: this process is the frame that asks, hands over and ends;
// the program is the restarted instance. The window and bar layout go, the values that survive a
// reset stay, and the restarted program begins as on a first start.
TEST(RestartHandOver, ResetViewsRestartsWithTheDefaultLayoutAndKeepsTheRest) {
    if (!testsupport::MachineDevicesCanBeHidden()) GTEST_SKIP() << testsupport::kMachineDevicesNotHidden;
    CProfile& profile = plat::AppProfile();
    profile.WriteString("Version", "Version", "1.06");
    profile.WriteString("DespiteReset", "LastUsedComPort", "/dev/ttyUSB0");
    profile.WriteString("COM Einstellungen", "000_Name", "/dev/ttyUSB0");

    plat::CRestartLock lock(trqapp::RestartLockPath());
    std::unique_ptr<CProgram> program;
    apptest::FrameFixture f;
    f.frame->SetRestartLauncher([&] {
        if (!lock.TryAcquire()) return false;
        program = std::make_unique<CProgram>(std::vector<std::string>{std::string(trqapp::kRestartArgument)});
        return program->Started();
    });
    ASSERT_TRUE(f.Load());
    ASSERT_TRUE(f.WaitSetUp());
    ASSERT_EQ(plat::AppProfile().GetString("Language", "IsFirstTimeOfApp", ""),
              CEnvironment::kFirstStartMarkers[1])
        << "this is the program's very first run";
    f.frame->SetPlacedWindowRect(CRect(300, 200, 1100, 800));

    // Cancel, the default button, changes nothing.
    f.frame->SendMessage(WM_COMMAND, frameid::ID_VIEW_RESET_VIEWS, 0);
    EXPECT_EQ(program, nullptr);
    ASSERT_EQ(testsupport::ScriptedDialogs().ShownBoxes().size(), 1u);
    EXPECT_EQ(testsupport::ScriptedDialogs().ShownBoxes()[0].type,
              MB_OKCANCEL | MB_ICONINFORMATION | MB_DEFBUTTON2);
    EXPECT_NE(testsupport::ScriptedDialogs().ShownBoxes()[0].text.find("set back all windows"),
              std::string::npos);

    testsupport::ScriptedDialogs().Answer(IDOK);
    f.frame->SendMessage(WM_COMMAND, frameid::ID_VIEW_RESET_VIEWS, 0);
    ASSERT_NE(program, nullptr);
    // The frame ends itself and saves on its way out; the new instance waits for the lock.
    ASSERT_TRUE(PumpUntil([&] { return !f.frame->IsFrameCreated(); }, 20000));
    plat::ResetAppProfile();
    EXPECT_FALSE(plat::AppProfile().HasValue("AllViewState\\Configs\\WindowPos", "X"));
    EXPECT_FALSE(plat::AppProfile().HasValue("AllViewState\\BarState", "ViewBar"));
    EXPECT_FALSE(plat::AppProfile().HasValue("Language", "IsFirstTimeOfApp"))
        << "a first run forgets its start";
    EXPECT_TRUE(program->Running());

    lock.Release();
    // The restarted program counts its start as a first one again.
    EXPECT_TRUE(PumpUntil(
        [] {
            plat::ResetAppProfile();
            return plat::AppProfile().GetString("Language", "IsFirstTimeOfApp", "") ==
                   CEnvironment::kFirstStartMarkers[1];
        },
        20000));
    EXPECT_TRUE(program->Running());
    plat::ResetAppProfile();
    EXPECT_EQ(plat::AppProfile().GetString("DespiteReset", "LastUsedComPort", ""), "/dev/ttyUSB0");
    EXPECT_EQ(plat::AppProfile().GetString("COM Einstellungen", "000_Name", ""), "/dev/ttyUSB0");
    EXPECT_FALSE(plat::AppProfile().HasValue("AllViewState\\Configs\\WindowPos", "X"));
}

}  // namespace
