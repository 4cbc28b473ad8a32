#pragma once
// What the connection page needs of the Ethernet interface module code: the configuration dialog of
// a port's module, and the three checks and changes the page makes on a module without showing the
// dialog. The module code implements it and the program hands it to the page (ISetupFrame).
//
// The module's operations talk to it over the network and may take long (a reboot wait, many
// connects): they run off the UI thread, one at a time in the order asked, and report their result
// on the UI thread through done. Their progress shows in column 6 of the page's port list row.

#include <functional>
#include <string>

class CEditListCtrl;

class IEthernetInterfaceModule {
public:
    using Done = std::function<void(bool ok)>;

    virtual ~IEthernetInterfaceModule() = default;

    // The configuration dialog (dialog 111) for the port with this COM number text ("5"), modal;
    // IDOK once a default set-up was started (the module may have taken part of it, even when the
    // set-up failed), IDCANCEL otherwise. progressList and row are the page's list and the port's
    // row.
    virtual int RunConfigDialog(int languageOffset, const std::string& portNumber, int row,
                                CEditListCtrl* progressList) = 0;

    // Writes the baud rate of the module's serial channel (its channel set-up, then a store); with
    // waitForReboot done follows once the module accepts connections again.
    virtual void SetModuleBaudrate(const std::string& portNumber, int row, CEditListCtrl* progressList,
                                   int baud, bool waitForReboot, Done done) = 0;
    // Connects to the module's set-up port and checks its banner (asking the user whether to try
    // again while it cannot be reached).
    virtual void TestModuleConnection(const std::string& portNumber, int row, CEditListCtrl* progressList,
                                      Done done) = 0;
    // Sends min(attempt, 3) echo requests to the module; ok when the last was answered. Where the
    // system allows no echo the set-up port's connect answers instead.
    virtual void EchoModule(const std::string& portNumber, int attempt, Done done) = 0;

    // An operation is running or waiting.
    virtual bool IsBusy() const = 0;
    // Ends the running operation (its done reports false) and drops the waiting ones.
    virtual void CancelAll() = 0;
};
