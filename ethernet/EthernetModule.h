#pragma once
// The Ethernet interface module code as the connection page reaches it: the configuration dialog,
// and the page's operations on a row's module as jobs of the module worker.

#include <functional>

#include "ethernet/ModuleWorker.h"
#include "setup/EthernetInterfaceModule.h"

class CConfigEthernetInterfaceDlg;

class CEthernetModule : public IEthernetInterfaceModule {
public:
    // Shows the dialog and returns its result; the program runs it modally, tests drive it.
    using DialogRunner = std::function<int(CConfigEthernetInterfaceDlg& dialog)>;

    // On the UI thread.
    CEthernetModule();
    ~CEthernetModule() override;

    void SetDialogRunner(DialogRunner runner) { m_runner = std::move(runner); }
    CModuleWorker& Worker() { return m_worker; }

    int RunConfigDialog(int languageOffset, const std::string& portNumber, int row,
                        CEditListCtrl* progressList) override;
    void SetModuleBaudrate(const std::string& portNumber, int row, CEditListCtrl* progressList, int baud,
                           bool waitForReboot, Done done) override;
    void TestModuleConnection(const std::string& portNumber, int row, CEditListCtrl* progressList,
                              Done done) override;
    void EchoModule(const std::string& portNumber, int attempt, Done done) override;
    bool IsBusy() const override { return m_worker.IsBusy(); }
    void CancelAll() override { m_worker.CancelAll(); }

private:
    void Run(CEditListCtrl* list, CModuleWorker::Work work, Done done);

    CModuleWorker m_worker;
    DialogRunner m_runner;
};
