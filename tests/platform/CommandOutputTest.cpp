// A helper program run for its output: started without a shell, its output collected, its run
// bounded by a time-out and by a cancel.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/CancelEvent.h"
#include "platform/CommandOutput.h"
#include "tests/support/TestSupport.h"

namespace {

long long ElapsedMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since)
        .count();
}

TEST(CommandOutput, CollectsTheOutputOfAProgramStartedWithoutAShell) {
    const auto marker = testsupport::TestHome() / "made-by-a-shell";
    // Every argument reaches the program as it is: nothing in it is interpreted.
    const std::string tricky = "$(touch " + marker.string() + "); `touch " + marker.string() + "` & | ; *";
    const plat::CommandOutput out =
        plat::RunForOutput({"printf", "%s|%s", "Service 1 : 10.0.0.7", tricky}, 5000, 4096);
    ASSERT_TRUE(out.started);
    EXPECT_TRUE(out.finished);
    EXPECT_EQ(out.exitCode, 0);
    EXPECT_EQ(out.output, "Service 1 : 10.0.0.7|" + tricky);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(CommandOutput, TellsAProgramThatCannotStartAndBoundsOneThatDoesNotEnd) {
    const plat::CommandOutput missing =
        plat::RunForOutput({"/nonexistent/trqk-no-such-tool", "5"}, 1000, 4096);
    EXPECT_FALSE(missing.started);
    EXPECT_NE(missing.startErrno, 0);

    auto start = std::chrono::steady_clock::now();
    const plat::CommandOutput slow = plat::RunForOutput({"sleep", "30"}, 150, 4096);
    EXPECT_TRUE(slow.started);
    EXPECT_FALSE(slow.finished);
    EXPECT_TRUE(slow.timedOut);
    EXPECT_LT(ElapsedMs(start), 5000);

    plat::CCancelEvent cancel;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        cancel.Set();
    });
    start = std::chrono::steady_clock::now();
    const plat::CommandOutput cancelled = plat::RunForOutput({"sleep", "30"}, 30000, 4096, &cancel);
    canceller.join();
    EXPECT_FALSE(cancelled.finished);
    EXPECT_FALSE(cancelled.timedOut) << "a cancel is no time running out";
    EXPECT_LT(ElapsedMs(start), 5000);

    // Output past the limit is dropped, not gathered without end.
    const plat::CommandOutput big = plat::RunForOutput({"head", "-c", "100000", "/dev/zero"}, 5000, 1000);
    EXPECT_EQ(big.output.size(), 1000u);
}

// A program that starts another and ends: the one it left holds the output open and would run on.
TEST(CommandOutput, EndsWhatTheProgramLeftRunningWithoutWaitingForIt) {
    const auto pidFile = testsupport::TestHome() / "grandchild.pid";
    const std::string script = "sleep 30 & echo $! > " + pidFile.string() + "; echo 'Service 1 : 10.0.0.7'";
    const auto start = std::chrono::steady_clock::now();
    const plat::CommandOutput out = plat::RunForOutput({"sh", "-c", script}, 10000, 4096);
    // Finished (not ended at its time) and well before it: the grandchild's 30 s are not waited for.
    EXPECT_LT(ElapsedMs(start), 9000);
    EXPECT_TRUE(out.finished);
    EXPECT_EQ(out.output, "Service 1 : 10.0.0.7\n");
    std::ifstream in(pidFile);
    pid_t grandchild = 0;
    ASSERT_TRUE(in >> grandchild);
    // Gone (or at most a zombie its parent, the shell's init, has not reaped yet).
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
        std::ifstream stat("/proc/" + std::to_string(grandchild) + "/stat");
        std::string pid, name, state;
        gone = !(stat >> pid >> name >> state) || state == "Z";
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << "the program's child " << grandchild << " still runs";
}

TEST(CancelEvent, EndsASleepAtOnceAndIsClearedForTheNextJob) {
    plat::CCancelEvent cancel;
    EXPECT_TRUE(cancel.Sleep(10));
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        cancel.Set();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(cancel.Sleep(10000));
    EXPECT_LT(ElapsedMs(start), 5000);
    canceller.join();
    EXPECT_TRUE(cancel.IsSet());
    cancel.Reset();
    EXPECT_FALSE(cancel.IsSet());
    EXPECT_TRUE(cancel.Sleep(1));
}

}  // namespace
