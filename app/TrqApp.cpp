#include "app/TrqApp.h"

#include <algorithm>

#include "app/AppNames.h"
#include "platform/Folders.h"
#include "platform/Profile.h"

CTrqApp::CTrqApp(int& argc, char** argv)
    : CWinApp(argc, argv, trqapp::kAppTitle.data()), m_restartLock(trqapp::RestartLockPath()) {}

// The frame's windows go before the application object's toolkit.
CTrqApp::~CTrqApp() {
    m_pFrame.reset();
}

bool CTrqApp::IsRestartRequested(const std::vector<std::string>& arguments) {
    return std::find(arguments.begin() + std::min<std::size_t>(1, arguments.size()), arguments.end(),
                     trqapp::kRestartArgument) != arguments.end();
}

BOOL CTrqApp::InitInstance() {
    if (!IsRestartRequested(Arguments())) return StartUp();
    // The previous instance lets go of the lock when it ends. A predecessor that hangs must not keep
    // this one from starting for ever: after the wait it starts anyway.
    plat::WaitForFreeLock(trqapp::RestartLockPath(), trqapp::kRestartWaitMs, [this](bool freed) {
        if (!freed) plat::Warn("the previous instance did not end in time; starting anyway");
        if (!StartUp()) PostQuitMessage(1);
    });
    return TRUE;
}

bool CTrqApp::CheckSettingsVersion() {
    CProfile& profile = plat::AppProfile();
    const std::string stored =
        profile.GetString(trqapp::kVersionKey, trqapp::kVersionValue, trqapp::kNoVersion);
    if (stored == trqapp::kSettingsVersion) return false;
    profile.DeleteAll();
    return true;
}

namespace {
CTrqApp::FrameCreatedHook& FrameHook() {
    static CTrqApp::FrameCreatedHook hook;
    return hook;
}
}  // namespace

void CTrqApp::SetFrameCreatedHook(FrameCreatedHook hook) {
    FrameHook() = std::move(hook);
}

BOOL CTrqApp::StartUp() {
    CheckSettingsVersion();
    // Written at once, so settings saved later in this run are not thrown away after a crash.
    CSettingsStore(plat::AppProfile()).WriteVersion();
    m_pFrame = std::make_unique<CMainFrame>();
    m_pFrame->SetRestartLauncher(
        [this](RestartRefusal& refusal) { return LaunchRestartedInstance(&refusal); });
    if (FrameHook()) FrameHook()(*m_pFrame);
    if (!m_pFrame->LoadFrame(this)) {
        m_pFrame.reset();
        return FALSE;
    }
    m_pFrame->InstallMenu();
    return TRUE;
}

int CTrqApp::ExitInstance() {
    const int code = CWinApp::ExitInstance();
    m_pFrame.reset();
    m_restartLock.Release();
    return code;
}

bool CTrqApp::LaunchRestartedInstance(RestartRefusal* refusal) {
    RestartRefusal why;
    if (m_restartLock.Path().empty()) {
        why.reason = "there is no runtime folder of this user's own that others cannot enter";
    } else if (!m_restartLock.TryAcquire(&why.reason)) {
        why.lock = m_restartLock.Path();
    } else if (plat::StartProgramAgain({std::string(trqapp::kRestartArgument)})) {
        return true;
    } else {
        m_restartLock.Release();
        why.reason = "it could not be started again";
    }
    if (refusal) *refusal = std::move(why);
    return false;
}
