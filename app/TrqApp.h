#pragma once
// The application object: the restart hand-over with a previous instance, the settings-version
// check, and the main frame with its view.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "platform/RestartLock.h"
#include "platform/WinApp.h"

class CTrqApp : public CWinApp {
public:
    CTrqApp(int& argc, char** argv);
    ~CTrqApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    CMainFrame* GetMainFrame() const { return m_pFrame.get(); }

    // Called with the new frame before its windows are created: the program hands the frame the
    // windows and services of the layers above it there.
    using FrameCreatedHook = std::function<void(CMainFrame&)>;
    static void SetFrameCreatedHook(FrameCreatedHook hook);

    // The command line asks this instance to wait for the one that started it.
    static bool IsRestartRequested(const std::vector<std::string>& arguments);
    // A stored settings version other than this program's deletes all settings, so every setting
    // starts from its default; true when it did.
    static bool CheckSettingsVersion();
    // Takes the restart lock and starts the program again with the restart switch; the new instance
    // goes on once this one has ended. False (without waiting), with *refusal saying why, when there
    // is no lock to take (no runtime folder), it cannot be taken (another hand-over holds it,
    // something other than a regular file stands at its name) or the program could not be started.
    bool LaunchRestartedInstance(RestartRefusal* refusal = nullptr);

private:
    BOOL StartUp();

    std::unique_ptr<CMainFrame> m_pFrame;
    plat::CRestartLock m_restartLock;
};
