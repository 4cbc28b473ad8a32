// The set-up menu dialogue against the simulated module: what the program sends for every
// operation, byte for byte; what the module holds afterwards; and how each fault of the module ends
// an operation (with its message, and within its time).
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "ethernet/MenuSection.h"
#include "ethernet/SetDefaults.h"
#include "ethernet/UtilitiesETH.h"
#include "tests/ethernet/EthernetTestSupport.h"

namespace {

using ethernettest::ModuleTest;
using modulesim::Fault;

std::string Times(const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
}

// The default set-up as the module receives it: the main menu's carriage return, then each section
// key followed by its answers (a repeated prompt four times), the last answer of the channel
// section going to the main menu that follows it, and the store.
const std::string kExecuteTranscript =
    "\r"
    "0\r" +
    Times("0000\r", 4) +
    "N"
    "0\r"
    "NNNN" +
    "1\r"
    "115200\r"
    "4C\r"
    "00\r"
    "10001\r"
    "C0\r"
    "YYN" +
    Times("0000\r", 4) +
    "0\r"
    "40\r"
    "00\r"
    "00:00\r\r"
    "00\r"
    "0E\r"
    "\r" +
    "5\r"
    "45\r"
    "600\r"
    "0\r"
    "N"
    "80\r"
    "1400\r"
    "500\r"
    "N"
    "0\r" +
    "6\r"
    "N"
    "quarry\r"
    "\r"
    "NN"
    "0\r"
    "NNYNNN" +
    "9\r";

// The channel section answered without changes, entry 13 with two carriage returns.
const std::string kChannelKeepTail =
    Times("\r", 7) + Times("\r", 4) + Times("\r", 3) + "\r\r" + Times("\r", 2);

class SetupDialogue : public ModuleTest {};

// What the module sends unasked before the program's first key (after its banner was read) is no
// answer to that key: it is dropped, and the set-up goes through as with a module that sent none.
TEST_F(SetupDialogue, WhatTheModuleSentUnaskedBeforeAKeyIsNoAnswerToIt) {
    StartModule({.channelBaud = 9600});
    CSetDefaults setup;
    setup.Attach(job);
    setup.SetProgress(true, 4, 0);
    // The connect reports three steps, the last once the banner is read; the first key follows.
    ui.onProgress = [&](std::size_t count) {
        if (count != 3) return;
        ASSERT_TRUE(module->SendUnasked("Parameters stored ? \r\n"));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
    ASSERT_EQ(setup.Execute("127.0.0.1", "7"), 1) << (ui.boxes.empty() ? "" : ui.boxes.front());
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(LastTranscript(), kExecuteTranscript);
    EXPECT_EQ(module->Setting("security.community"), "quarry");
    ASSERT_FALSE(ui.diagnostics.empty());
    EXPECT_EQ(ui.diagnostics.front(), "dropped 22 bytes the module sent unasked");
}

TEST_F(SetupDialogue, TheDefaultSetUpAnswersEveryPromptAndTheModuleRebootsWithIt) {
    StartModule({.channelBaud = 9600});
    CSetDefaults setup;
    setup.Attach(job);
    setup.SetProgress(true, 4, 0);
    ASSERT_EQ(setup.Execute("127.0.0.1", "7"), 1) << (ui.boxes.empty() ? "" : ui.boxes.front());
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(LastTranscript(), kExecuteTranscript);
    ASSERT_TRUE(module->Rebooting() || module->Reboots() == 1);
    const auto settings = module->Settings();
    EXPECT_EQ(settings.at("channel.baud"), "115200");
    EXPECT_EQ(settings.at("security.community"), "quarry");
    EXPECT_EQ(settings.at("expert.keepalive"), "45");
    EXPECT_EQ(settings.at("server.ip.4"), "0000");
    // Progress reached the page's row on its way up.
    ASSERT_FALSE(ui.progress.empty());
    EXPECT_EQ(ui.progress.front(), (std::pair<int, int>{4, 5}));

    // The reboot wait ends once the module takes connections again.
    ASSERT_EQ(setup.CheckForReboot("127.0.0.1"), 1);
    EXPECT_FALSE(module->Rebooting());
    EXPECT_EQ(setup.CheckForReboot("127.0.0.2"), 0);
    EXPECT_EQ(ui.boxes.back(), "Error: improper call of CheckForReboot, IP Address is changed");
}

TEST_F(SetupDialogue, TheChannelBaudRateIsReadWithoutStoringAndWrittenWithAStore) {
    StartModule({.channelBaud = 9600});
    CSetDefaults reader;
    reader.Attach(job);
    EXPECT_EQ(reader.GetCurBaudrate("127.0.0.1", "7"), 9600);
    EXPECT_EQ(LastTranscript(),
              "\r"
              "1\r"
              "\r" +
                  kChannelKeepTail + "8\r");
    EXPECT_EQ(module->Reboots(), 0);

    CSetDefaults writer;
    writer.Attach(job);
    ASSERT_EQ(writer.SetXPicoBaudrate("127.0.0.1", "230400", "7", true), 1);
    // The read, the write, and the reboot wait's connection (which sends nothing).
    const auto transcripts = module->SetupTranscripts();
    ASSERT_EQ(transcripts.size(), 3u);
    EXPECT_EQ(transcripts[1],
              "\r"
              "1\r"
              "230400\r" +
                  kChannelKeepTail + "9\r");
    EXPECT_EQ(transcripts[2], "");
    EXPECT_EQ(module->Setting("channel.baud"), "230400");
    EXPECT_EQ(module->Reboots(), 1);
    EXPECT_FALSE(module->Rebooting()) << "the write waited for the reboot";
    EXPECT_TRUE(ui.boxes.empty());

    CSetDefaults again;
    again.Attach(job);
    EXPECT_EQ(again.GetCurBaudrate("127.0.0.1", "7"), 230400);
}

TEST_F(SetupDialogue, ProgressStepsShowFiveToFiftyThenBendUpToNinetyThree) {
    const std::pair<int, int> cases[] = {{1, 5}, {10, 50}, {11, 68}, {17, 90}, {18, 93}};
    for (auto [step, shown] : cases) EXPECT_EQ(CSetDefaults::ShownProgress(step), shown) << step;
    EXPECT_EQ(CSetDefaults::AnswerCount(2), 16);
    EXPECT_EQ(CSetDefaults::AnswerCount(7), -1);
}

// The store, and the exit without one, are done only when the module confirms them before anything
// else: a menu or prompt that comes first is no store (a module that shows its menu again has not
// stored), nor is the other confirmation. The confirmation may arrive in pieces. Either
// confirmation where no store or exit was asked is not the module's menu.
TEST(MenuSection, TheStoreIsDoneOnlyWithTheModulesConfirmationBeforeAnythingElse) {
    using F = CMenuSection::Fault;
    struct Case {
        const char* name;
        int list;
        bool exitWithoutSave;
        std::vector<std::string> blocks;
        int endsAt;  // the block that ends the section, -1 for none
        F fault;     // how it ended
    };
    const std::string menu = "Change Setup:\r\n  9 Save and exit            Your choice ? ";
    const Case cases[] = {
        {"stored", 5, false, {"\r\nParameters stored ...\r\n"}, 0, F::None},
        {"split", 5, false, {"\r\nParam", "eters st", "ored\r\n"}, 2, F::None},
        {"a menu, then stored", 5, false, {menu, "Parameters stored"}, 0, F::NotConfirmed},
        {"a menu and stored in one block", 5, false, {menu + "\r\nParameters stored"}, 0, F::NotConfirmed},
        {"stored, then a menu", 5, false, {"Parameters stored ..." + menu}, 0, F::None},
        {"left without saving", 5, false, {"\r\nexiting without save !\r\n"}, 0, F::NotConfirmed},
        {"nothing yet", 5, false, {"\r\n", "9"}, -1, F::None},
        {"exit confirmed", 5, true, {"exiting without save !"}, 0, F::None},
        {"stored is no exit", 5, true, {"Parameters stored"}, 0, F::NotMenu},
        {"a menu is no exit", 5, true, {menu}, 0, F::NotMenu},
        {"a store unasked, as a main menu", 0, false, {"Parameters stored ? "}, 0, F::NotMenu},
        {"a store unasked, in pieces, in a section",
         2,
         false,
         {"Baudrate (9600) ? ", "Param", "eters stored"},
         2,
         F::NotMenu},
        {"an exit unasked", 1, false, {"exiting without save !"}, 0, F::NotMenu},
    };
    const CSetDefaults setup;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> answers;
        for (int k = 1; k <= CSetDefaults::AnswerCount(c.list); ++k)
            answers.push_back(setup.Answer(c.list, k));
        CMenuSection section(c.list, answers, c.exitWithoutSave);
        int endsAt = -1;
        F fault = F::None;
        for (std::size_t i = 0; i < c.blocks.size() && endsAt < 0; ++i) {
            const CMenuSection::Reply reply = section.Feed(c.blocks[i]);
            if (reply.fault != F::None) {
                EXPECT_FALSE(reply.answer || reply.done);
            }
            if (reply.done || reply.fault != F::None) {
                endsAt = static_cast<int>(i);
                fault = reply.fault;
            }
        }
        EXPECT_EQ(endsAt, c.endsAt);
        EXPECT_EQ(fault, c.fault);
    }
}

// A section read block by block: each block answers at most its first prompt, with the entry of
// the prompt's number; a repeated prompt that ends at its ")" takes the same entry four times, one
// that ends at "?" once; the reading ends right after the section's last answer.
TEST(MenuSection, EachBlockAnswersItsFirstPromptWithTheEntryOfItsNumber) {
    struct Case {
        const char* name;
        int list;
        std::vector<std::string> blocks;
        std::vector<std::string> sent;  // per block: the answer, or "-" for none
        int doneAt;                     // the block that ends the section, -1 for none
    };
    const CSetDefaults setup;
    auto entries = [&](int list) {
        std::vector<std::string> out;
        for (int k = 1; k <= CSetDefaults::AnswerCount(list); ++k) out.push_back(setup.Answer(list, k));
        return out;
    };
    const std::string ip = "IP Address : (000) ";
    const Case cases[] = {
        {"the main menu ends at its question mark, with nothing sent", 0, {"Your choice ? "}, {"-"}, 0},
        {"section 0: the address four times, then the next prompts",
         1,
         {ip, "(000) ", "(000) ", "(000) ", "Set Gateway IP Address (N) ? ", "Netmask: Number of Bits (0) ",
          "Change telnet config password (N) ? ", "Change DHCP device name (N) ? ",
          "Enable DHCP FQDN option (N) ? ", "Enable AutoIP (N) ? "},
         {"0000\r", "0000\r", "0000\r", "0000\r", "N", "0\r", "N", "N", "N", "N"},
         9},
        {"a repeated prompt that ends at its question mark is answered once",
         1,
         {"IP Address ? ", "Set Gateway IP Address (N) ? "},
         {"0000\r", "N"},
         -1},
        {"a block of two prompts answers the first only",
         4,
         {"Disable SNMP (N) ? SNMP Community Name (public): "},
         {"N"},
         -1},
        {"a block without a prompt's end answers nothing", 3, {"TCP Keepalive time in s"}, {"-"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> answers = entries(c.list);
        CMenuSection section(c.list, answers, false);
        int doneAt = -1;
        for (std::size_t i = 0; i < c.blocks.size() && doneAt < 0; ++i) {
            const CMenuSection::Reply reply = section.Feed(c.blocks[i]);
            EXPECT_EQ(reply.answer.value_or("-"), c.sent[i]) << "block " << i;
            if (reply.done) doneAt = static_cast<int>(i);
        }
        EXPECT_EQ(doneAt, c.doneAt);
    }
}

// While the channel's baud rate is read, the first prompt's parenthesis names it; a prompt without
// one names none, which is said once.
TEST(MenuSection, TheFirstChannelPromptNamesTheCurrentBaudRate) {
    const CSetDefaults setup;
    std::vector<std::string> answers;
    for (int k = 1; k <= CSetDefaults::AnswerCount(6); ++k) answers.push_back(setup.Answer(6, k));
    for (const auto& [block, rate, missing] :
         {std::tuple{std::string("Baudrate (115200) ? "), std::string("115200"), false},
          std::tuple{std::string("Baudrate (9600) ? "), std::string("9600"), false},
          std::tuple{std::string("Baudrate ? (115200) "), std::string("0"), true}}) {
        SCOPED_TRACE(block);
        CMenuSection section(6, answers, true);
        const CMenuSection::Reply reply = section.Feed(block);
        EXPECT_EQ(section.CurrentBaudrate(), rate);
        EXPECT_EQ(reply.baudrateMissing, missing);
        EXPECT_EQ(reply.answer.value_or("-"), "\r");
    }
}

// The version of a refused banner is named in the one box of the operation, before what the
// refusal meant for it.
TEST_F(SetupDialogue, EachRefusedBannerEndsTheOperationWithResultFourInOneBox) {
    const std::string version =
        "The application version 1.01\ndoes not match the detected firmware version\nV6.10.0.2 (150310) XPC";
    for (Fault fault : {Fault::ShortBanner, Fault::NoModuleName, Fault::WrongVersion}) {
        SCOPED_TRACE(modulesim::FaultName(fault));
        const std::string before = fault == Fault::WrongVersion ? version + "\n\n" : "";
        StartModule({.fault = fault});
        // A banner without the module's name is read until the module falls silent.
        EthernetModuleTimings().receiveMs = 300;
        ui.boxes.clear();
        CSetDefaults setup;
        setup.Attach(job);
        EXPECT_FALSE(setup.ConnectionIsOK("127.0.0.1", "7"));
        EXPECT_EQ(ui.boxes, std::vector<std::string>{before + CUtilitiesETH::OperationFailureText(
                                                                  "7", 4, "CSetDefaults::ConnectionIsOK")});
        // A default set-up names the address that is no module's.
        ui.boxes.clear();
        EXPECT_EQ(setup.Execute("127.0.0.1", "7"), 0);
        EXPECT_EQ(ui.boxes,
                  std::vector<std::string>{before + CUtilitiesETH::ReconnectErrorText(4, "127.0.0.1")});
        // A baud-rate write asks again only where asking again may change the answer.
        ui.boxes.clear();
        const int connections = module->SetupConnections();
        EXPECT_EQ(setup.SetXPicoBaudrate("127.0.0.1", "115200", "7", true), 0);
        EXPECT_EQ(ui.boxes,
                  std::vector<std::string>{before + CUtilitiesETH::ReconnectErrorText(4, "127.0.0.1")});
        EXPECT_EQ(module->SetupConnections() - connections,
                  fault == Fault::WrongVersion ? 1 : EthernetModuleTimings().baudConnectAttempts);
        EXPECT_EQ(LastTranscript(), "") << "nothing is sent to a refused module";
        module->Stop();
    }
}

TEST_F(SetupDialogue, AModuleSilentAfterConnectingHoldsNothingLongerThanTheReceiveTime) {
    StartModule({.fault = Fault::SilentAfterConnect});
    // The overall limits far beyond what the test waits: only the receive time ends the wait.
    EthernetModuleTimings().bannerMs = 3'600'000;
    EthernetModuleTimings().operationMs = 3'600'000;
    CSetDefaults setup;
    setup.Attach(job);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(setup.Execute("127.0.0.1", "7"), 0);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(EthernetModuleTimings().receiveMs * 10));
    // A module that says nothing is no wrong address: it is named as silent.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes.front(), CSetDefaults::ConnectFailureText(CSetDefaults::Silent, "127.0.0.1", 1000));
}

TEST_F(SetupDialogue, AnUnreachableModuleAsksWhetherToGoOnUntilTheUserCancels) {
    StartModule({.fault = Fault::Refuse});
    CSetDefaults setup;
    setup.Attach(job);
    ui.answers = {IDOK, IDOK, IDOK, IDCANCEL};
    EXPECT_FALSE(setup.ConnectionIsOK("127.0.0.1", "7"));
    ASSERT_EQ(ui.boxes.size(), 4u);
    EXPECT_EQ(ui.boxes[0], "go on with OK");
    EXPECT_EQ(ui.boxes[1], CUtilitiesETH::WarningAboutXpicoConnection("7"));
    EXPECT_EQ(ui.boxes[3], CUtilitiesETH::WarningAboutXpicoConnection("7"));

    // Found again once the module takes connections.
    module->SetFault(Fault::None);
    EXPECT_TRUE(setup.ConnectionIsOK("127.0.0.1", "7"));
    EXPECT_EQ(LastTranscript(), "") << "a connection check sends nothing";
}

TEST_F(SetupDialogue, AModuleThatNeverReturnsEndsTheRebootWaitAfterItsAttempts) {
    StartModule({.fault = Fault::RebootNeverReturns});
    EthernetModuleTimings().rebootAttempts = 5;
    CSetDefaults setup;
    setup.Attach(job);
    ASSERT_EQ(setup.Execute("127.0.0.1", "7"), 1);
    EXPECT_EQ(setup.CheckForReboot("127.0.0.1"), 0);
    // The box names the address it waited for.
    EXPECT_EQ(ui.boxes, std::vector<std::string>{CUtilitiesETH::ReconnectErrorText(3, "127.0.0.1")});
    EXPECT_EQ(setup.RebootOutcome(), CSetDefaults::Reboot::NotBack);
    EXPECT_EQ(module->SetupConnections(), 1) << "no attempt reached the module";

    // The baud-rate write says so too.
    module->SetFault(Fault::None);
    for (int i = 0; i < 30'000 && module->Rebooting(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_FALSE(module->Rebooting());
    ui.boxes.clear();
    CSetDefaults writer;
    writer.Attach(job);
    module->SetFault(Fault::RebootNeverReturns);
    EXPECT_EQ(writer.SetXPicoBaudrate("127.0.0.1", "115200", "7", true), 0);
    EXPECT_EQ(ui.boxes, std::vector<std::string>{CUtilitiesETH::ReconnectErrorText(3, "127.0.0.1") +
                                                 "\n\ncan't reboot XPico (127.0.0.1)"});
}

TEST_F(SetupDialogue, TheRebootWaitEndsAtItsTimeLimitWhateverItsAttemptsLeft) {
    StartModule({.fault = Fault::RebootNeverReturns});
    EthernetModuleTimings().rebootRetryMs = 100;  // a million attempts: over a day
    EthernetModuleTimings().rebootAttempts = 1'000'000;
    EthernetModuleTimings().rebootWaitMs = 500;
    CSetDefaults setup;
    setup.Attach(job);
    setup.SetProgress(true, 2, 0);
    ASSERT_EQ(setup.Execute("127.0.0.1", "7"), 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(setup.CheckForReboot("127.0.0.1"), 0);
    // Only the time limit ends it (the bound leaves a loaded machine ten times the limit).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(ui.boxes, std::vector<std::string>{CUtilitiesETH::ReconnectErrorText(3, "127.0.0.1")});
}

TEST_F(SetupDialogue, ACancelEndsTheRebootWaitAtOnceWithoutAMessage) {
    StartModule({.fault = Fault::RebootNeverReturns});
    // Without the cancel the wait would go on for an hour.
    EthernetModuleTimings().rebootRetryMs = 200;
    EthernetModuleTimings().rebootAttempts = 1'000'000;
    EthernetModuleTimings().rebootWaitMs = 3'600'000;
    CSetDefaults setup;
    setup.Attach(job);
    ASSERT_EQ(setup.Execute("127.0.0.1", "7"), 1);
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancel.Set();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(setup.CheckForReboot("127.0.0.1"), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    canceller.join();
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(SetupDialogue, AModuleThatDropsTheSessionFailsTheOperationSayingTheConnectionWasCut) {
    StartModule({.fault = Fault::DropInSection});
    CSetDefaults reader;
    reader.Attach(job);
    EXPECT_EQ(reader.GetCurBaudrate("127.0.0.1", "7"), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The module ended the connection it had taken: it was cut, not never made.
    const std::string cut = CUtilitiesETH::TextWithAddress(CUtilitiesETH::kTextConnectionCut, 1000, "127.0.0.1");
    EXPECT_EQ(ui.boxes.front(), cut);
    EXPECT_EQ(ui.boxes.front().find("could not be established"), std::string::npos);

    CSetDefaults setup;
    setup.Attach(job);
    EXPECT_EQ(setup.Execute("127.0.0.1", "7"), 0);
    EXPECT_EQ(setup.LastResult(), CSetDefaults::kConnectionCut);
    EXPECT_EQ(ui.boxes.back(), cut);
    EXPECT_EQ(module->Reboots(), 0);
}

// A module that does not follow its menu: the set-up fails with one box that says what the module
// did (no network failure is named: the connection was fine), and nothing counts as stored.
TEST_F(SetupDialogue, AModuleThatDoesNotFollowItsMenuFailsTheSetUpSayingWhatItDid) {
    struct Case {
        Fault fault;
        int result;
        std::vector<int> texts;  // the box's text, one of these
    };
    const Case cases[] = {
        // Two prompts of the first section, then silent for longer than a receive waits, then the
        // main menu as if the section had been answered.
        {Fault::StallInSection, CSetDefaults::kStoppedAnswering, {CUtilitiesETH::kTextStoppedAnswering}},
        // Every input answered with "Parameters stored ? ": no menu, no prompt.
        {Fault::StoredToEverything, CSetDefaults::kNotItsMenu, {CUtilitiesETH::kTextNotItsMenu}},
        {Fault::Garbage, CSetDefaults::kNotItsMenu, {CUtilitiesETH::kTextNotItsMenu}},
        {Fault::PartialMenu, CSetDefaults::kNotItsMenu, {CUtilitiesETH::kTextNotItsMenu}},
        {Fault::ExitsWithoutSave, CSetDefaults::kStoreNotConfirmed, {CUtilitiesETH::kTextStoreNotConfirmed}},
        // "Parameters stored" 150 ms after every menu, the menu again on "9": its store is no answer
        // to "9". Where the unasked text lands depends on the machine's pace: in a section, or
        // after the menu that answers the store.
        {Fault::UnaskedStore, 0, {CUtilitiesETH::kTextStoreNotConfirmed, CUtilitiesETH::kTextNotItsMenu}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(modulesim::FaultName(c.fault));
        modulesim::ModuleOptions options{.fault = c.fault};
        options.stallMs = ethernettest::FastTimings(0).receiveMs * 3 / 2;
        StartModule(options);
        ui.boxes.clear();
        CSetDefaults setup;
        setup.Attach(job);
        EXPECT_EQ(setup.Execute("127.0.0.1", "7"), 0);
        EXPECT_FALSE(setup.StoreSent() && c.fault != Fault::ExitsWithoutSave &&
                     c.fault != Fault::UnaskedStore);
        if (c.result) {
            EXPECT_EQ(setup.LastResult(), c.result);
        }
        ASSERT_EQ(ui.boxes.size(), 1u);
        std::vector<std::string> texts;
        for (int text : c.texts) texts.push_back(CUtilitiesETH::TextWithAddress(text, 1000, "127.0.0.1"));
        EXPECT_NE(std::find(texts.begin(), texts.end(), ui.boxes.front()), texts.end()) << ui.boxes.front();
        EXPECT_EQ(module->Reboots(), 0);
        EXPECT_EQ(module->Setting("security.community"), "public") << "nothing was stored";
        if (c.fault == Fault::StallInSection) {
            EXPECT_EQ(LastTranscript(), "\r0\r0000\r0000\r") << "nothing went out after the stall";
        }
        module->Stop();
    }
}

// A restart is the module going away (it ends the connection after its store, or a connect fails)
// and taking a connection again with a banner that is accepted; one box says how a wait that did
// not see that ended.
TEST_F(SetupDialogue, ARestartIsTheModuleGoingAwayAndComingBackAccepted) {
    using R = CSetDefaults::Reboot;
    const std::string version =
        "The application version 1.01\ndoes not match the detected firmware version\nV6.10.0.2 (150310) XPC";
    struct Case {
        Fault fault;
        R outcome;
        std::string box;  // "" for none
    };
    const Case cases[] = {
        {Fault::None, R::Restarted, ""},
        // It confirms the store and stays: every connect is taken at once.
        {Fault::NeverRestarts, R::NotRestarted,
         CUtilitiesETH::TextWithAddress(CUtilitiesETH::kTextNotRestarted, 1000, "127.0.0.1")},
        // Back from its restart with a firmware that is not accepted: said once, with the address.
        {Fault::NewFirmware, R::NotAccepted,
         version + "\n\n" + CUtilitiesETH::ReconnectErrorText(4, "127.0.0.1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(modulesim::FaultName(c.fault));
        StartModule({.fault = c.fault});
        EthernetModuleTimings().rebootAttempts = 20;
        ui.boxes.clear();
        CSetDefaults setup;
        setup.Attach(job);
        ASSERT_EQ(setup.Execute("127.0.0.1", "7"), 1);
        EXPECT_TRUE(setup.StoreSent());
        EXPECT_EQ(module->Setting("security.community"), "quarry");
        EXPECT_EQ(setup.CheckForReboot("127.0.0.1"), c.outcome == R::Restarted ? 1 : 0);
        EXPECT_EQ(setup.RebootOutcome(), c.outcome);
        EXPECT_EQ(ui.boxes, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
        module->Stop();
        if (c.fault == Fault::NewFirmware) {
            // The baud-rate write's reboot wait says it in its one box too.
            StartModule({.fault = c.fault});
            ui.boxes.clear();
            CSetDefaults writer;
            writer.Attach(job);
            EXPECT_EQ(writer.SetXPicoBaudrate("127.0.0.1", "230400", "7", true), 0);
            EXPECT_EQ(module->Setting("channel.baud"), "230400");
            EXPECT_EQ(ui.boxes, std::vector<std::string>{version + "\n\n" +
                                                         CUtilitiesETH::ReconnectErrorText(4, "127.0.0.1") +
                                                         "\n\ncan't reboot XPico (127.0.0.1)"});
            module->Stop();
        }
    }
}

}  // namespace

namespace {

// The module's fixed message texts, as the user reads them.
TEST(ModuleTexts, SetUpErrorReconnectAndWarningTexts) {
    EXPECT_EQ(
        CUtilitiesETH::SettingsErrorText(-1),
        ": SOCKET_ERROR.\nIf you need to work with this communications port, try first just with an OK "
        "button.\nif it does not help:\n- check Your network connection\n- check the network connection "
        "of XPico\n- make sure that this app is the only client that is connected to this port\n\nthen go "
        "on with OK, otherwise - with cancel.");
    EXPECT_EQ(CUtilitiesETH::SettingsErrorText(99), " by reading of device settings ");
    EXPECT_EQ(CUtilitiesETH::SettingsErrorText(4), "( code 4 ) by evaluation of device settings.");
    const std::vector<std::pair<int, std::string>> reconnect{
        {0, "Reconnect XPico:\nno error."},
        {1, "Reconnect XPico:\nCan't initiates use of the Winsock DLL."},
        {2, "Reconnect XPico:\nCan't allocate a socket."},
        {3,
         "Reconnect XPico:\nCan't establish a connection with this address: 10.0.0.7\nA possible reason: "
         "one another client is connected to it."},
        {4, "Reconnect XPico:\n\nIt isn't a address of some XPico:\n\n         10.0.0.7"},
        {9,
         "\nIf You need to work with this communications port:\n\n- check Your network connection\n- check "
         "the network connection* of XPico\n- make sure that this app is the only client that is connected "
         "to this port\n\nthen go on with OK, otherwise - with cancel."},
        {-1, "Reconnect XPico:\nError by reconnect XPico{-1}."},
        {7, "error by reconnect XPico."},
    };
    for (const auto& [code, text] : reconnect)
        EXPECT_EQ(CUtilitiesETH::ReconnectErrorText(code, "10.0.0.7"), text) << code;
    EXPECT_EQ(
        CUtilitiesETH::WarningAboutXpicoConnection("5"),
        "Warning.\n\nPort 5: a network connection to the XPico could not be established.\n" +
            CUtilitiesETH::ReconnectErrorText(9, "") +
            "\n\nInfo for feedback: CUtilitiesETH::WarningAboutXpicoConnection/RCNT.\n\n* The device "
            "shell need some seconds for reboot.\n   Reboot is, in particular, the last step by changing "
            "of baud rate.");
    EXPECT_EQ(CUtilitiesETH::OperationFailureText("5", 99, "CSetDefaults::GetCurBaudrate/ENS"),
              "Warning.\n\nPort 5: a network connection to the XPico could not be established.\nError  by "
              "reading of device settings \n\nInfo for feedback: CSetDefaults::GetCurBaudrate/ENS");
}

}  // namespace
