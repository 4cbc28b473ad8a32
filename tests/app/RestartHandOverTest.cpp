// The restart hand-over: an instance started with the restart switch waits until the instance that
// started it lets go of the restart lock, then starts (and here, finding an older settings version,
// starts its settings anew). The old instance is this test process; the new one is the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "app/AppNames.h"
#include "platform/Profile.h"
#include "platform/RestartLock.h"
#include "tests/support/TestSupport.h"

extern char** environ;

namespace {

using testsupport::PumpUntil;

// The program, started with the given arguments; killed when the test ends.
class CProgram {
public:
    explicit CProgram(std::vector<std::string> args) {
        std::vector<char*> argv;
        std::string program = TRQK_BINARY;
        argv.push_back(program.data());
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        m_ok = ::posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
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
    StoreOldSettings();
    CProgram program({std::string(trqapp::kRestartArgument)});
    ASSERT_TRUE(program.Started());
    EXPECT_TRUE(PumpUntil([] { return !StoredMarker(); }, 20000));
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
    ASSERT_TRUE(PumpUntil([&] { return result != -1; }, 5000));
    EXPECT_EQ(result, 0) << "still held: the wait gives up";

    result = -1;
    plat::WaitForFreeLock(path, 10000, [&](bool freed) { result = freed; });
    testsupport::PumpFor(100);
    EXPECT_EQ(result, -1);
    lock.Release();
    ASSERT_TRUE(PumpUntil([&] { return result != -1; }, 5000));
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(plat::CRestartLock::IsFree(path));
}

}  // namespace
