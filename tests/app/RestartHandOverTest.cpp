// The restart hand-over: an instance started with the restart switch waits until the instance that
// started it lets go of the restart lock, then starts (and here, finding an older settings version,
// starts its settings anew). The old instance is this test process; the new one is the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppNames.h"
#include "app/Environment.h"
#include "app/FrameIds.h"
#include "app/TrqApp.h"
#include "platform/DialogService.h"
#include "platform/Profile.h"
#include "platform/RestartLock.h"
#include "platform/StringTable.h"
#include "tests/app/FrameTestSupport.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/FifoWatchdog.h"
#include "tests/support/FileText.h"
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
    f.frame->SetRestartLauncher([&](RestartRefusal&) {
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

// The application object as the program makes it, its frame's set-up pages recorded (no search
// starts): Reset Views takes the program's own way to a restart.
class CAppRun {
public:
    CAppRun() {
        CTrqApp::SetFrameCreatedHook([this](CMainFrame& frame) { frame.SetSetupPages(&m_pages); });
        m_started = m_app.InitInstance() && m_app.GetMainFrame() &&
                    PumpUntil([&] { return !m_app.GetMainFrame()->IsSetUpPending(); }, 20000);
    }
    ~CAppRun() {
        m_app.ExitInstance();
        CTrqApp::SetFrameCreatedHook(nullptr);
    }
    bool Started() const { return m_started; }
    CMainFrame& Frame() { return *m_app.GetMainFrame(); }

    // Answers the question of Reset Views with OK; the box that follows, if one does.
    std::optional<plat::CScriptedDialogs::Shown> ResetViews() {
        auto& dialogs = testsupport::ScriptedDialogs();
        const std::size_t before = dialogs.ShownBoxes().size();
        dialogs.Answer(IDOK);
        Frame().SendMessage(WM_COMMAND, frameid::ID_VIEW_RESET_VIEWS, 0);
        if (dialogs.ShownBoxes().size() != before + 2) return std::nullopt;
        return dialogs.ShownBoxes().back();
    }
    // What the frame says in its language, with each "%s" filled in turn.
    std::string Text(int germanId, const std::vector<std::string>& values) {
        std::string text = plat::LoadStringOrEmpty(static_cast<UINT>(germanId + Frame().GetLanguageOffset()));
        for (const std::string& value : values) text.replace(text.find("%s"), 2, value);
        return text;
    }

private:
    apptest::TestCommandLine m_line;
    CTrqApp m_app{m_line.argc, m_line.argv.data()};
    apptest::CRecordingSetupPages m_pages;
    bool m_started = false;
};

bool ViewsStored() {
    return plat::AppProfile().HasValue("AllViewState\\Configs\\WindowPos", "X");
}

}  // namespace

// Reset Views where the program cannot take its restart lock: something other than a regular file
// at the lock's name (a link, dangling or to a file, a FIFO), or another program holding it. OK in
// the box that promises the restart brings a box that names the lock file and why; nothing is
// reset and the program goes on, and what stands at the lock's name is left as it stands.
TEST(RestartHandOver, ResetViewsThatCannotTakeTheRestartLockSaysWhyAndResetsNothing) {
    namespace fs = std::filesystem;
    const fs::path lock = trqapp::RestartLockPath();
    ASSERT_FALSE(lock.empty());
    fs::create_directories(lock.parent_path());
    const fs::path elsewhere = testsupport::TestHome() / "elsewhere";
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / "file") << "a file";
    CAppRun run;
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(plat::AppProfile().WriteInt("AllViewState\\Configs\\WindowPos", "X", 300));

    struct Case {
        const char* what;
        std::function<void()> make;
        const char* why;
    };
    std::unique_ptr<plat::CRestartLock> holder;
    const Case cases[] = {
        {"a dangling link", [&] { fs::create_symlink(elsewhere / "lock", lock); }, "not a regular file"},
        {"a link to a file", [&] { fs::create_symlink(elsewhere / "file", lock); }, "not a regular file"},
        {"a FIFO", [&] { ASSERT_TRUE(testsupport::CFifoWatchdog::Make(lock)); }, "not a regular file"},
        {"held by another program",
         [&] {
             holder = std::make_unique<plat::CRestartLock>(lock);
             ASSERT_TRUE(holder->TryAcquire());
         },
         "another program holds it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const fs::file_status made = fs::symlink_status(lock);
        testsupport::CFifoWatchdog watch(lock);
        const auto said = run.ResetViews();
        EXPECT_FALSE(watch.Disarm()) << "the FIFO was waited on";
        ASSERT_TRUE(said) << "nothing said";
        EXPECT_EQ(said->type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
        EXPECT_EQ(said->text, run.Text(5996, {lock.string(), c.why}));
        EXPECT_NE(said->text.find(lock.string() + " "), std::string::npos) << said->text;
        EXPECT_TRUE(ViewsStored()) << "reset without a restart";
        testsupport::PumpFor(100);
        EXPECT_TRUE(run.Frame().IsFrameCreated()) << "the program ended";
        EXPECT_EQ(fs::symlink_status(lock).type(), made.type());
        holder.reset();
        fs::remove(lock);
    }
    EXPECT_EQ(testsupport::ReadFile(elsewhere / "file"), "a file");
    EXPECT_FALSE(fs::exists(fs::symlink_status(elsewhere / "lock"))) << "made through a link";
}

// Reset Views without a runtime folder of the user's own (the one given open to others, the one of
// the program's own in the temporary folder as well): the program has no restart lock, says so
// when asked to restart, and resets nothing.
TEST(RestartHandOver, ResetViewsWithoutARuntimeFolderSaysWhyAndResetsNothing) {
    namespace fs = std::filesystem;
    const fs::path open = testsupport::TestHome() / "open";
    fs::create_directories(open / ("trqk-runtime-" + std::to_string(::getuid())));
    for (const fs::path& folder : {open, open / ("trqk-runtime-" + std::to_string(::getuid()))})
        fs::permissions(folder, fs::perms::all);
    const testsupport::CEnvironmentVariable runtime("XDG_RUNTIME_DIR", open.c_str());
    const testsupport::CEnvironmentVariable temporary("TMPDIR", open.c_str());
    testing::internal::CaptureStderr();
    ASSERT_TRUE(trqapp::RestartLockPath().empty());
    CAppRun run;
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(plat::AppProfile().WriteInt("AllViewState\\Configs\\WindowPos", "X", 300));
    const auto said = run.ResetViews();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(said) << "nothing said";
    EXPECT_EQ(said->type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(said->text,
              run.Text(5997, {"there is no runtime folder of this user's own that others cannot enter"}));
    EXPECT_TRUE(ViewsStored()) << "reset without a restart";
    testsupport::PumpFor(100);
    EXPECT_TRUE(run.Frame().IsFrameCreated()) << "the program ended";
}
