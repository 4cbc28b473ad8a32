// Dialog 111 as a user works it, against the simulated module through the module worker: the
// search (the port's known address, else a search of the network with targets to pick), the
// default set-up with the reboot wait, the abort button, the closing rules; and that the window's
// thread goes on while each long step runs (how long it is held at most is a benchmark's figure).
#include <QWidget>
#include <functional>

#include "ethernet/ConfigEthernetInterfaceDlg.h"
#include "ethernet/UtilitiesETH.h"
#include "platform/DeviceMap.h"
#include "platform/MessageLoop.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "platform/net/Ipv4.h"
#include "tests/ethernet/EthernetTestSupport.h"
#include "tests/ethernet/HostilePeer.h"
#include "tests/support/TestSupport.h"
#include "tools/module-sim/ModuleMenu.h"

namespace {

using Dlg = CConfigEthernetInterfaceDlg;
using ethernettest::HostilePeer;
using ethernettest::ModuleTest;
using modulesim::Fault;
using Part = HostilePeer::Part;

constexpr int kWaitMs = 20000;

class ConfigDialog : public ModuleTest {
protected:
    void TearDown() override {
        dialog.reset();
        worker.reset();
        ModuleTest::TearDown();
    }
    void Open(int languageOffset = 1000, const std::string& port = "7") {
        worker = std::make_unique<CModuleWorker>();
        dialog = std::make_unique<Dlg>(*worker, languageOffset, port, -1, nullptr);
        ASSERT_TRUE(dialog->CreateDlg(nullptr, false));
        // The computer as 127.0.0.200 of a /24 that is not the loopback.
        dialog->Scan().SetInterfaceSource([] {
            return std::vector<plat::InterfaceAddress>{{"eth-test", *plat::ParseIpv4("127.0.0.200"),
                                                        *plat::ParseIpv4("255.255.255.0"), true, false}};
        });
    }
    bool Pump(const std::function<bool()>& done, int timeoutMs = kWaitMs) {
        return testsupport::PumpUntil(done, timeoutMs);
    }
    // A module that stays away after a store until the test lets it return, and a reboot wait that
    // waits for it far longer than any test does: what ends the wait then is the module's return,
    // or the user.
    void HoldTheReboot() {
        module->SetFault(Fault::RebootNeverReturns);
        EthernetModuleTimings().rebootAttempts = 1'000'000;
        EthernetModuleTimings().rebootWaitMs = 3'600'000;
    }
    bool Idle() { return !dialog->IsBusy() && !dialog->IsDlgItemVisible(Dlg::IDC_ABORT); }
    std::string Status() { return dialog->GetDlgItemText(Dlg::IDC_STATUS); }
    plat::CScriptedDialogs& Boxes() { return testsupport::ScriptedDialogs(); }

    std::unique_ptr<CModuleWorker> worker;
    std::unique_ptr<Dlg> dialog;
};

TEST_F(ConfigDialog, SearchTakesTheDeclaredAddressWhereTheModuleAnswers) {
    StartModule();
    ASSERT_TRUE(plat::AddMappedDevice("tcp:127.0.0.1:" + std::to_string(module->DataPort()), ""));
    const std::string port =
        plat::ComNameFor("tcp:127.0.0.1:" + std::to_string(module->DataPort())).substr(3);
    Open(1000, port);
    EXPECT_EQ(dialog->GetDlgItemText(Dlg::IDC_SEARCH), "Search");
    // It opens with the declared address, ready for a default set-up.
    EXPECT_EQ(dialog->GetDlgItemText(Dlg::IDC_IP_ADDRESS), "127.0.0.1");
    EXPECT_TRUE(dialog->IsDlgItemEnabled(Dlg::IDC_SET_DEFAULTS));
    EXPECT_FALSE(dialog->IsDlgItemVisible(Dlg::IDC_TARGETS));
    dialog->ClickDlgItem(Dlg::IDC_SEARCH);
    EXPECT_FALSE(dialog->IsDlgItemEnabled(Dlg::IDC_SET_DEFAULTS));
    EXPECT_FALSE(dialog->IsDlgItemEnabled(Dlg::IDC_CLOSE));
    ASSERT_TRUE(Pump([&] { return dialog->GetDlgItemText(Dlg::IDC_IP_ADDRESS) == "127.0.0.1" && Idle(); }));
    EXPECT_TRUE(dialog->IsDlgItemEnabled(Dlg::IDC_SET_DEFAULTS));
    EXPECT_TRUE(dialog->IsDlgItemEnabled(Dlg::IDC_CLOSE));
    EXPECT_EQ(module->SetupConnections(), 1) << "one look at the module, no search of the network";
    EXPECT_FALSE(dialog->IsDlgItemVisible(Dlg::IDC_TARGETS));
    EXPECT_TRUE(Boxes().ShownTexts().empty());
}

TEST_F(ConfigDialog, AModuleNotAtItsKnownAddressIsSearchedOnTheNetworkAndPicked) {
    StartModule();
    // The port's declaration names an address where no module answers (the module has moved).
    ASSERT_TRUE(plat::AddMappedDevice("tcp:127.0.0.2:10001", ""));
    Open(0, plat::ComNameFor("tcp:127.0.0.2:10001").substr(3));
    EXPECT_EQ(dialog->GetDlgItemText(Dlg::IDC_SEARCH), "Suchen");
    dialog->ClickDlgItem(Dlg::IDC_SEARCH);
    // The window's thread shows the search's status while the search runs.
    ASSERT_TRUE(Pump([&] { return Status().find("Suche nach XPicos") != std::string::npos; }));
    EXPECT_TRUE(dialog->IsDlgItemVisible(Dlg::IDC_ABORT));
    ASSERT_TRUE(Pump([&] { return Idle() && dialog->GetCount(Dlg::IDC_TARGETS) == 1; }));
    EXPECT_TRUE(dialog->IsDlgItemVisible(Dlg::IDC_TARGETS));
    EXPECT_TRUE(dialog->IsDlgItemVisible(Dlg::IDC_TARGET_CAPTION));
    EXPECT_EQ(dialog->GetDlgItemText(Dlg::IDC_IP_ADDRESS), "");
    EXPECT_FALSE(dialog->IsDlgItemEnabled(Dlg::IDC_SET_DEFAULTS));
    dialog->ChooseItem(Dlg::IDC_TARGETS, 0);
    EXPECT_EQ(dialog->GetDlgItemText(Dlg::IDC_IP_ADDRESS), "127.0.0.1");
    EXPECT_TRUE(dialog->IsDlgItemEnabled(Dlg::IDC_SET_DEFAULTS));
    // The status line empties a moment after the search.
    ASSERT_TRUE(Pump([&] { return Status().empty(); }));
}

TEST_F(ConfigDialog, AbortAsksAndEndsTheSearchOrLetsItGoOn) {
    StartModule();
    EthernetModuleTimings().scanConnectMs = 300;
    Open();
    dialog->ClickDlgItem(Dlg::IDC_SEARCH);
    ASSERT_TRUE(Pump([&] { return Status().find("POC: ") != std::string::npos; }));
    // Cancel: the search goes on.
    Boxes().Answer(IDCANCEL);
    dialog->ClickDlgItem(Dlg::IDC_ABORT);
    ASSERT_EQ(Boxes().ShownTexts(),
              (std::vector<std::string>{"Do You really want to abort the running search?"}));
    const std::string before = Status();
    ASSERT_TRUE(Pump([&] { return Status() != before; }));
    EXPECT_TRUE(dialog->IsDlgItemVisible(Dlg::IDC_ABORT));
    // OK: it ends at once, whatever is left: hosts of the network are left unsearched.
    Boxes().Answer(IDOK);
    dialog->ClickDlgItem(Dlg::IDC_ABORT);
    ASSERT_TRUE(Pump([&] { return Idle(); }));
    EXPECT_TRUE(dialog->IsDlgItemEnabled(Dlg::IDC_SEARCH));
    EXPECT_LT(dialog->Scan().NextHostNumber(), 254u);
    EXPECT_EQ(Boxes().ShownTexts().size(), 2u) << "an aborted search is no search without hits";
}

TEST_F(ConfigDialog, SetDefaultsWaitsForTheRebootAndTheDialogClosesWithOk) {
    StartModule({.channelBaud = 9600});
    EthernetModuleTimings().setDefaultsLeadMs = 50;
    Open();
    dialog->SetDlgItemText(Dlg::IDC_IP_ADDRESS, "127.0.0.1");
    // Enter does not close the dialog.
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(dialog->Result(), 0);
    HoldTheReboot();
    dialog->ClickDlgItem(Dlg::IDC_SET_DEFAULTS);
    EXPECT_EQ(Status(), "Waiting for completion of standard setting.");
    EXPECT_FALSE(dialog->IsDlgItemEnabled(Dlg::IDC_CLOSE));
    // The window's thread shows the wait while it runs and the module is away: the wait does not
    // hold it.
    ASSERT_TRUE(Pump(
        [&] { return Status().rfind("Waiting for reboot of the device.", 0) == 0 && dialog->IsBusy(); }));
    EXPECT_TRUE(module->Rebooting());
    EXPECT_TRUE(dialog->SetupStarted());
    EXPECT_EQ(module->Setting("channel.baud"), "115200");
    // The module the set-up went to is the port's from now on.
    EXPECT_EQ(plat::AppProfile().GetString(CUtilitiesETH::kSection, "COM7", ""), "127.0.0.1");
    module->SetFault(Fault::None);
    ASSERT_TRUE(Pump([&] { return Idle() && !module->Rebooting() && module->Reboots() == 1; }));
    // Once the module is back the status line says so, and keeps saying it.
    ASSERT_TRUE(Pump([&] { return Status() == "Default settings stored, module restarted."; }));
    testsupport::PumpFor(200);
    EXPECT_EQ(Status(), "Default settings stored, module restarted.");
    EXPECT_TRUE(Boxes().ShownTexts().empty()) << Boxes().ShownTexts().front();
    dialog->ClickDlgItem(Dlg::IDC_CLOSE);
    EXPECT_EQ(dialog->Result(), IDOK);
}

// A set-up that failed may still have reached the module: closing gives OK, so that the connection
// page looks at its ports again, after the box that said it failed.
TEST_F(ConfigDialog, AFailedSetDefaultsSaysSoAndClosesWithOk) {
    StartModule({.fault = Fault::DropInSection});
    Open();
    dialog->SetDlgItemText(Dlg::IDC_IP_ADDRESS, "127.0.0.1");
    dialog->ClickDlgItem(Dlg::IDC_SET_DEFAULTS);
    EXPECT_TRUE(dialog->SetupStarted());
    ASSERT_TRUE(Pump([&] { return Idle(); }));
    ASSERT_EQ(Boxes().ShownTexts().size(), 1u);
    EXPECT_EQ(Boxes().ShownTexts().front(),
              CUtilitiesETH::TextWithAddress(CUtilitiesETH::kTextConnectionCut, 1000, "127.0.0.1"));
    // The status line says how the set-up ended, and keeps saying it.
    EXPECT_EQ(Status(), "Default setting failed.");
    const auto shown = std::chrono::steady_clock::now();
    ASSERT_TRUE(Pump([&] {
        return std::chrono::steady_clock::now() - shown >
               std::chrono::milliseconds(EthernetModuleTimings().endOfSearchMs * 10);
    }));
    EXPECT_EQ(Status(), "Default setting failed.");
    // An address the set-up failed at does not become the port's module.
    EXPECT_FALSE(plat::AppProfile().HasValue(CUtilitiesETH::kSection, "COM7"));
    dialog->ClickDlgItem(Dlg::IDC_CLOSE);
    EXPECT_EQ(dialog->Result(), IDOK);
    EXPECT_EQ(Boxes().ShownTexts().size(), 1u);
}

// While a step runs the close box (and Escape) do nothing; the abort button ends the step, and the
// dialog closes afterwards: with OK once a set-up was started.
TEST_F(ConfigDialog, TheCloseBoxDoesNothingWhileAStepRuns) {
    struct Case {
        const char* name;
        bool setDefaults;  // else a search
        int result;
    };
    for (const Case c : {Case{"reboot wait", true, IDOK}, Case{"search", false, IDCANCEL}}) {
        SCOPED_TRACE(c.name);
        StartModule();
        HoldTheReboot();
        EthernetModuleTimings().rebootRetryMs = 100;
        EthernetModuleTimings().scanConnectMs = 300;
        // No address known: the search looks at the network.
        plat::AppProfile().DeleteValue(CUtilitiesETH::kSection, "COM7");
        Open();
        if (c.setDefaults) {
            dialog->SetDlgItemText(Dlg::IDC_IP_ADDRESS, "127.0.0.1");
            dialog->ClickDlgItem(Dlg::IDC_SET_DEFAULTS);
            ASSERT_TRUE(
                Pump([&] { return Status().rfind("Waiting for reboot", 0) == 0 && dialog->IsBusy(); }));
        } else {
            dialog->ClickDlgItem(Dlg::IDC_SEARCH);
            ASSERT_TRUE(Pump([&] { return Status().find("POC: ") != std::string::npos; }));
        }
        dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(dialog->Result(), 0);
        EXPECT_TRUE(dialog->IsDlgItemVisible(Dlg::IDC_ABORT));
        // The reboot wait would go on for far longer than the test waits: the abort ends it.
        Boxes().Answer(IDOK);
        dialog->ClickDlgItem(Dlg::IDC_ABORT);
        ASSERT_TRUE(Pump([&] { return Idle(); }));
        dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(dialog->Result(), c.result);
        EXPECT_EQ(Boxes().ShownTexts().size(), c.setDefaults ? 0u : 1u) << "the search's abort question";
        Boxes().Clear();
        dialog.reset();
        module->Stop();
    }
}

// How the reboot wait ended, in the status line, and at most one box that says what the module did.
TEST_F(ConfigDialog, TheRebootWaitSaysHowTheModuleCameBack) {
    struct Case {
        Fault fault;
        const char* status;
        std::string box;  // "" for none
    };
    const Case cases[] = {
        {Fault::None, "Default settings stored, module restarted.", ""},
        {Fault::NeverRestarts, "Stored, but the module did not restart.",
         "The module at 127.0.0.1 confirmed the store but did not restart."},
        {Fault::NewFirmware, "Stored, but the module is no longer accepted.",
         "The application version 1.01\ndoes not match the detected firmware version\nV6.10.0.2 (150310) "
         "XPC\n\n" +
             CUtilitiesETH::ReconnectErrorText(4, "127.0.0.1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(modulesim::FaultName(c.fault));
        StartModule({.fault = c.fault});
        EthernetModuleTimings().rebootAttempts = 20;
        Open();
        Boxes().Clear();
        dialog->SetDlgItemText(Dlg::IDC_IP_ADDRESS, "127.0.0.1");
        dialog->ClickDlgItem(Dlg::IDC_SET_DEFAULTS);
        ASSERT_TRUE(Pump([&] { return Idle() && Status() == c.status; })) << Status();
        EXPECT_EQ(Boxes().ShownTexts(),
                  c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
        EXPECT_EQ(plat::AppProfile().GetString(CUtilitiesETH::kSection, "COM7", ""), "127.0.0.1");
        dialog->ClickDlgItem(Dlg::IDC_CLOSE);
        EXPECT_EQ(dialog->Result(), IDOK);
        dialog.reset();
        module->Stop();
    }
}

// An abort once the store has gone out does not pretend that nothing was stored: the module's
// answer is read, and the status line says what it was.
TEST_F(ConfigDialog, AnAbortAfterTheStoreWentOutSaysWhatTheModuleDid) {
    StartModule({.fault = Fault::HeldStore});
    // Far longer than the test waits: the module's answer, not a time-out, ends the reading.
    EthernetModuleTimings().receiveMs = 600'000;
    Open();
    dialog->SetDlgItemText(Dlg::IDC_IP_ADDRESS, "127.0.0.1");
    dialog->ClickDlgItem(Dlg::IDC_SET_DEFAULTS);
    ASSERT_TRUE(Pump([&] {
        const std::string sent = LastTranscript();
        return sent.size() >= 2 && sent.compare(sent.size() - 2, 2, "9\r") == 0;
    }));
    dialog->ClickDlgItem(Dlg::IDC_ABORT);
    // The module stores once the hold is taken away.
    module->SetFault(Fault::None);
    ASSERT_TRUE(Pump([&] { return Idle(); }));
    EXPECT_EQ(Status(), "Stored, the wait for the restart was aborted.");
    EXPECT_TRUE(Boxes().ShownTexts().empty());
    EXPECT_EQ(module->Reboots(), 1);
    EXPECT_EQ(plat::AppProfile().GetString(CUtilitiesETH::kSection, "COM7", ""), "127.0.0.1");
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(dialog->Result(), IDOK);
}

TEST_F(ConfigDialog, ASearchThatFindsNothingSaysWhyAndKeepsTheKnownAddress) {
    struct Case {
        const char* name;
        Fault fault;
        std::vector<plat::InterfaceAddress> network;
        const char* box;
        const char* status;
    };
    const plat::InterfaceAddress small{"eth-test", *plat::ParseIpv4("127.0.0.2"),
                                       *plat::ParseIpv4("255.255.255.252"), true, false};
    const plat::InterfaceAddress loopback{"lo", *plat::ParseIpv4("127.0.0.1"), *plat::ParseIpv4("255.0.0.0"),
                                          true, true};
    const plat::InterfaceAddress wide{"eth-test", *plat::ParseIpv4("127.9.0.1"),
                                      *plat::ParseIpv4("254.0.0.0"), true, false};
    const plat::InterfaceAddress scattered{"eth-test", *plat::ParseIpv4("127.9.0.1"),
                                           *plat::ParseIpv4("255.128.128.128"), true, false};
    const Case cases[] = {
        {"silent, no network",
         Fault::SilentAfterConnect,
         {loopback},
         "No network to search: no network interface is up besides the loopback.",
         "The module at 127.0.0.1 sends nothing (in use?)."},
        {"refusing, network too large",
         Fault::Refuse,
         {loopback, wide},
         "The local network is not searched: its network mask is not accepted (the largest network "
         "searched is a /8).",
         "No module answers at 127.0.0.1."},
        {"refusing, mask not one run of ones",
         Fault::Refuse,
         {loopback, scattered},
         "The local network is not searched: its network mask is not accepted (the largest network "
         "searched is a /8).",
         "No module answers at 127.0.0.1."},
        // The search covers the module's host, which is still no module.
        {"no module",
         Fault::NoModuleName,
         {small},
         "No hits were found.",
         "No accepted module answers at 127.0.0.1."},
    };
    for (const Case& c : cases) {
        StartModule({.fault = c.fault});
        EthernetModuleTimings().bannerMs = 300;
        plat::AppProfile().WriteString(CUtilitiesETH::kSection, "COM7", "127.0.0.1");
        Open(1000, "7");
        dialog->Scan().SetInterfaceSource([&] { return c.network; });
        Boxes().Clear();
        dialog->ClickDlgItem(Dlg::IDC_SEARCH);
        ASSERT_TRUE(Pump([&] { return Idle() && Status() == c.status; })) << c.name << ": " << Status();
        EXPECT_EQ(Boxes().ShownTexts(), std::vector<std::string>{c.box}) << c.name;
        EXPECT_EQ(dialog->GetDlgItemText(Dlg::IDC_IP_ADDRESS), "127.0.0.1") << c.name;
        EXPECT_TRUE(dialog->IsDlgItemEnabled(Dlg::IDC_SET_DEFAULTS)) << c.name;
        dialog.reset();
        module->Stop();
    }
}

TEST_F(ConfigDialog, AbortEndsTheRebootWaitOfAModuleThatDoesNotReturn) {
    StartModule();
    HoldTheReboot();
    EthernetModuleTimings().rebootRetryMs = 100;
    Open();
    dialog->SetDlgItemText(Dlg::IDC_IP_ADDRESS, "127.0.0.1");
    dialog->ClickDlgItem(Dlg::IDC_SET_DEFAULTS);
    ASSERT_TRUE(Pump([&] { return Status().rfind("Waiting for reboot", 0) == 0 && dialog->IsBusy(); }));
    // The wait would go on for far longer than the test waits: the abort ends it.
    dialog->ClickDlgItem(Dlg::IDC_ABORT);
    ASSERT_TRUE(Pump([&] { return Idle(); }));
    EXPECT_TRUE(Boxes().ShownTexts().empty());
    EXPECT_EQ(Status(), "Stored, the wait for the restart was aborted.");
    // The module took the set-up: closing gives OK.
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(dialog->Result(), IDOK);
}

TEST_F(ConfigDialog, RefusesAddressesSetDefaultsMustNotGoTo) {
    StartModule();
    Open();
    dialog->SetDlgItemText(Dlg::IDC_IP_ADDRESS, "192.168.1.1");
    dialog->ClickDlgItem(Dlg::IDC_SET_DEFAULTS);
    dialog->SetDlgItemText(Dlg::IDC_IP_ADDRESS, "1..2.3.4");
    dialog->ClickDlgItem(Dlg::IDC_SET_DEFAULTS);
    EXPECT_EQ(Boxes().ShownTexts(),
              (std::vector<std::string>{"This target ist unacceptable for this application.\nSorry.",
                                        "Invalid input"}));
    EXPECT_FALSE(dialog->IsBusy());
    EXPECT_EQ(module->SetupConnections(), 0);
    // Typed text is filtered as it comes.
    dialog->SetDlgItemText(Dlg::IDC_IP_ADDRESS, "19x2.168");
    EXPECT_EQ(dialog->GetDlgItemText(Dlg::IDC_IP_ADDRESS), "192.168");
    dialog->ClickDlgItem(Dlg::IDC_CLOSE);
    EXPECT_EQ(dialog->Result(), IDCANCEL);
}

TEST_F(ConfigDialog, EveryTextFitsInEachLanguage) {
    StartModule();
    // The longest address there is, in every text that names one.
    const std::string address = "192.168.100.200";
    for (int offset : {0, 1000, 2000}) {
        Open(offset);
        // Shown, as the program shows it: its layout is applied then.
        dialog->ShowWindow(SW_SHOW);
        plat::ProcessEvents(0);
        for (bool targets : {false, true}) {
            if (targets) dialog->AddTargetAddress(address);
            plat::ProcessEvents(0);
            for (int text : {5806, 5807, 5813, 5814, 5815, 5818, 5819, 5820, 5821, 5822, 5823, 5824}) {
                dialog->ShowStatus(CUtilitiesETH::TextWithAddress(text, offset, address));
                // As shown: the new text has the dialog arranged again.
                plat::ProcessEvents(0);
                for (UINT id : {Dlg::IDC_ADDRESS_LABEL, Dlg::IDC_SET_DEFAULTS, Dlg::IDC_SEARCH,
                                Dlg::IDC_ABORT, Dlg::IDC_CLOSE, Dlg::IDC_TARGET_CAPTION, Dlg::IDC_STATUS,
                                Dlg::IDC_TARGETS, Dlg::IDC_FOOTNOTE}) {
                    QWidget* w = dialog->GetDlgItem(id);
                    ASSERT_NE(w, nullptr) << id;
                    const std::string what = std::to_string(offset) + " " + dialog->GetDlgItemText(id);
                    if (id != Dlg::IDC_FOOTNOTE && id != Dlg::IDC_TARGETS) {
                        EXPECT_LE(w->sizeHint().width(), w->width()) << what;
                    }
                    // Inside the dialog, whatever the language made grow.
                    if (w->isVisible()) {
                        EXPECT_LE(w->geometry().bottom(), dialog->GetWidget()->height()) << what;
                    }
                }
            }
        }
        QWidget* footnote = dialog->GetDlgItem(Dlg::IDC_FOOTNOTE);
        EXPECT_LE(footnote->heightForWidth(footnote->width()), footnote->height()) << offset;
        dialog.reset();
    }
}

// What a module sends that reads nothing: its banner, then its menu again and again, whatever it
// is sent.
std::vector<Part> MenuWithoutReading() {
    return {{modulesim::BannerText(modulesim::Banner::Good)}, {modulesim::MainMenuText(), 10}};
}

TEST_F(ConfigDialog, AModuleThatReadsNothingHasStoredNothing) {
    StartModule();
    HostilePeer peer("127.0.0.2", EthernetModuleTimings().setupPort, MenuWithoutReading(),
                     HostilePeer::Ending::RepeatLast);
    ASSERT_TRUE(peer.Listening());
    Open();
    dialog->SetDlgItemText(Dlg::IDC_IP_ADDRESS, "127.0.0.2");
    dialog->ClickDlgItem(Dlg::IDC_SET_DEFAULTS);
    ASSERT_TRUE(Pump([&] { return dialog->IsBusy(); }));
    ASSERT_TRUE(Pump([&] { return Idle(); }));
    // Every prompt seemed answered, but the store was answered with the menu: the set-up failed,
    // and says so.
    EXPECT_EQ(Status(), "Default setting failed.");
    EXPECT_EQ(Boxes().ShownTexts(),
              std::vector<std::string>{"The module at 127.0.0.2 did not confirm storing the settings."});
    EXPECT_FALSE(plat::AppProfile().HasValue(CUtilitiesETH::kSection, "COM7"));
    EXPECT_EQ(peer.Connections(), 1) << "no reboot was waited for";
    dialog->ClickDlgItem(Dlg::IDC_CLOSE);
    EXPECT_EQ(dialog->Result(), IDOK);
}

// However many failures came before in the same dialog (a failed set-up, a reboot wait that gave up
// after its hundred connects), each failed set-up gives its message and says in the status line
// that it failed.
TEST_F(ConfigDialog, EveryFailedStepSaysSoHoweverManyFailuresCameBefore) {
    StartModule({.fault = Fault::DropInSection});
    EthernetModuleTimings().rebootAttempts = 100;
    Open();
    auto setDefaults = [&](const char* address) {
        dialog->SetDlgItemText(Dlg::IDC_IP_ADDRESS, address);
        dialog->ClickDlgItem(Dlg::IDC_SET_DEFAULTS);
        return Pump([&] { return dialog->IsBusy(); }) && Pump([&] { return Idle(); });
    };
    ASSERT_TRUE(setDefaults("127.0.0.1"));
    EXPECT_EQ(Status(), "Default setting failed.");
    ASSERT_EQ(Boxes().ShownTexts().size(), 1u);

    // A set-up the module stores, and a module that does not come back from its reboot.
    module->SetFault(Fault::RebootNeverReturns);
    ASSERT_TRUE(setDefaults("127.0.0.1"));
    ASSERT_TRUE(Pump([&] { return Status() == "Stored, but the module did not come back."; }, 60000))
        << Status();
    ASSERT_TRUE(Pump([&] { return Idle(); }));
    ASSERT_EQ(Boxes().ShownTexts().size(), 2u);
    EXPECT_EQ(Boxes().ShownTexts().back(), CUtilitiesETH::ReconnectErrorText(3, "127.0.0.1"));

    const std::string banner = modulesim::BannerText(modulesim::Banner::Good);
    std::string noise(1 << 16, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    struct Case {
        const char* name;
        const char* address;
        std::vector<Part> script;
        HostilePeer::Ending ending;
        std::string box;
    };
    const Case cases[] = {
        {"slow", "127.0.0.2", HostilePeer::Trickle(banner, 200), HostilePeer::Ending::Hold,
         CUtilitiesETH::ReconnectErrorText(4, "127.0.0.2")},
        {"endless",
         "127.0.0.3",
         {{noise}},
         HostilePeer::Ending::RepeatLast,
         CUtilitiesETH::ReconnectErrorText(4, "127.0.0.3")},
        {"silent",
         "127.0.0.4",
         {},
         HostilePeer::Ending::Hold,
         CSetDefaults::ConnectFailureText(CSetDefaults::Silent, "127.0.0.4", 1000)},
        {"accept, then close",
         "127.0.0.5",
         {},
         HostilePeer::Ending::Close,
         CSetDefaults::ConnectFailureText(CSetDefaults::Silent, "127.0.0.5", 1000)},
        {"random bytes",
         "127.0.0.6",
         {{noise.substr(0, 512), 10}},
         HostilePeer::Ending::RepeatLast,
         CUtilitiesETH::ReconnectErrorText(4, "127.0.0.6")},
        {"menu without reading", "127.0.0.7", MenuWithoutReading(), HostilePeer::Ending::RepeatLast,
         "The module at 127.0.0.7 did not confirm storing the settings."},
    };
    for (const Case& c : cases) {
        HostilePeer peer(c.address, EthernetModuleTimings().setupPort, c.script, c.ending);
        ASSERT_TRUE(peer.Listening()) << c.name;
        const std::size_t before = Boxes().ShownTexts().size();
        ASSERT_TRUE(setDefaults(c.address)) << c.name;
        EXPECT_EQ(Status(), "Default setting failed.") << c.name;
        ASSERT_EQ(Boxes().ShownTexts().size(), before + 1) << c.name;
        EXPECT_EQ(Boxes().ShownTexts().back(), c.box) << c.name;
    }
}

}  // namespace
