/*
 * Keeps the latest application object in a process-wide pointer for the static calls, cleared by
 * its destructor only while it still points there; Run queues InitInstance as the loop's first
 * event with a zero-delay timer.
 */
#include "platform/WinApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStyleFactory>
#include <QTimer>

#include "platform/MessageLoop.h"

namespace {
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp(int& argc, char** argv, const char* appName) {
    // A program makes its toolkit application here; a test brings its own.
    if (!QCoreApplication::instance()) {
        m_pQtApp = std::make_unique<QApplication>(argc, argv);
        QApplication::setApplicationName(appName);
        if (QStyle* fusion = QStyleFactory::create("Fusion")) QApplication::setStyle(fusion);
        plat::InitUiThread();
    }
    for (int i = 0; i < argc; ++i) m_arguments.emplace_back(argv[i]);
    g_app = this;
}

CWinApp::~CWinApp() {
    // Only the object that made the toolkit application shuts the UI down; under a test's own
    // application nothing is undone.
    if (m_pQtApp) plat::ShutdownUi();
    if (g_app == this) g_app = nullptr;
}

int CWinApp::ExitInstance() {
    return m_nQuitCode;
}

int CWinApp::Run() {
    QTimer::singleShot(0, [this] {
        if (!InitInstance()) PostQuitMessage(1);
    });
    m_bRunning = true;
    m_nQuitCode = QApplication::exec();
    m_bRunning = false;
    return ExitInstance();
}

void CWinApp::PostQuitMessage(int code) {
    // m_bRunning is true only around exec, so a quit asked before Run or after its loop ends is
    // dropped.
    if (!g_app || !g_app->m_bRunning) return;
    QTimer::singleShot(0, [code] { QApplication::exit(code); });
}

CWinApp* CWinApp::AfxGetApp() {
    return g_app;
}
