// The application object's base: it owns the toolkit's application, marks the calling thread as
// the UI thread, and runs the message loop. InitInstance runs as the first thing inside the loop,
// so start-up steps may wait on timers; a FALSE result ends the program with exit code 1.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

class QApplication;

constexpr UINT ID_APP_EXIT = 0xE141;

class CWinApp {
public:
    CWinApp(int& argc, char** argv, const char* appName);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance() = 0;
    // After the loop has ended; its result is the program's exit code.
    virtual int ExitInstance();

    int Run();
    const std::vector<std::string>& Arguments() const { return m_arguments; }

    // Ends the message loop with code once the current message is handled (nothing while no loop
    // of Run() runs).
    static void PostQuitMessage(int code);
    static CWinApp* AfxGetApp();

private:
    std::unique_ptr<QApplication> m_pQtApp;
    std::vector<std::string> m_arguments;
    int m_nQuitCode = 0;
    bool m_bRunning = false;
};
