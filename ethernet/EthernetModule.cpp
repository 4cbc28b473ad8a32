/*
 * Connects the connection page to the Ethernet interface module: it shows the configuration dialog
 * through a replaceable runner and wraps the page's three module operations as worker jobs. Each
 * operation captures its arguments and the global language offset by value on the calling thread.
 * The job runs the dialog class's static operation on the worker and maps its bool to 1 or 0. Run
 * turns that number back into one bool for the caller's done function.
 */
#include "ethernet/EthernetModule.h"

#include "common/Helpers.h"
#include "controls/list/EditListCtrl.h"
#include "ethernet/ConfigEthernetInterfaceDlg.h"

CEthernetModule::CEthernetModule()
    : m_runner([](CConfigEthernetInterfaceDlg& dialog) { return dialog.DoModal(); }) {}

CEthernetModule::~CEthernetModule() = default;

int CEthernetModule::RunConfigDialog(int languageOffset, const std::string& portNumber, int row,
                                     CEditListCtrl* progressList) {
    // The dialog lives in this stack frame only for the runner's call, so the runner must be
    // finished with it before returning.
    CConfigEthernetInterfaceDlg dialog(m_worker, languageOffset, portNumber, row, progressList);
    return m_runner(dialog);
}

void CEthernetModule::Run(CEditListCtrl* list, CModuleWorker::Work work, Done done) {
    // A null list gives a null handle, so the worker job has no list window.
    const HWND listHandle = list ? list->GetSafeHwnd() : nullptr;
    m_worker.Run({listHandle, listHandle}, std::move(work),
                 [done = std::move(done)](int result, bool cancelled) {
                     // done gets true only when the job returned 1 and was not cancelled; an empty
                     // done is skipped.
                     if (done) done(result == 1 && !cancelled);
                 });
}

void CEthernetModule::SetModuleBaudrate(const std::string& portNumber, int row, CEditListCtrl* progressList,
                                        int baud, bool waitForReboot, Done done) {
    const bool withList = progressList != nullptr;
    // The offset is read here, before the job starts, and the lambda captures its value.
    const int languageOffset = GetGlobalLanguageOffset();
    Run(
        progressList,
        [=](const ModuleJob& job) {
            return CConfigEthernetInterfaceDlg::SetModuleBaudrate(job, portNumber, row, withList, baud,
                                                                  waitForReboot, languageOffset)
                       ? 1
                       : 0;
        },
        std::move(done));
}

void CEthernetModule::TestModuleConnection(const std::string& portNumber, int row,
                                           CEditListCtrl* progressList, Done done) {
    const bool withList = progressList != nullptr;
    const int languageOffset = GetGlobalLanguageOffset();
    Run(
        progressList,
        [=](const ModuleJob& job) {
            return CConfigEthernetInterfaceDlg::TestModuleConnection(job, portNumber, row, withList,
                                                                     languageOffset)
                       ? 1
                       : 0;
        },
        std::move(done));
}

void CEthernetModule::EchoModule(const std::string& portNumber, int attempt, Done done) {
    const int languageOffset = GetGlobalLanguageOffset();
    Run(
        nullptr,
        [=](const ModuleJob& job) {
            return CConfigEthernetInterfaceDlg::EchoModule(job, portNumber, attempt, languageOffset) ? 1 : 0;
        },
        std::move(done));
}
