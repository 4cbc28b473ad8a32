// The set-up menu dialogue against the simulated module: what the program sends for every
// operation, byte for byte; what the module holds afterwards; and how each fault of the module ends
// an operation (with its message, and within its time).
#include <chrono>
#include <thread>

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

// The store, and the exit without one, are done only when the module confirms them: a menu or
// prompt that comes instead is no store, however many come. The confirmation may arrive in pieces.
TEST(MenuSection, TheStoreIsDoneOnlyWithTheModulesConfirmation) {
    struct Case {
        const char* name;
        bool exitWithoutSave;
        std::vector<std::string> blocks;
        int doneAt;  // the block that ends the section, -1 for none
    };
    const std::string menu = "Change Setup:\r\n  9 Save and exit            Your choice ? ";
    const Case cases[] = {
        {"stored", false, {"\r\nParameters stored ...\r\n"}, 0},
        {"menus, then stored", false, {menu, menu, "Parameters stored"}, 2},
        {"split", false, {"\r\nParam", "eters st", "ored\r\n"}, 2},
        {"menus only", false, {menu, menu, menu, menu}, -1},
        {"exit confirmed", true, {"exiting without save !"}, 0},
        {"stored is no exit", true, {"Parameters stored"}, -1},
        {"exit is no store", false, {"exiting without save !"}, -1},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> none;
        CMenuSection section(5, none, c.exitWithoutSave);
        int doneAt = -1;
        for (std::size_t i = 0; i < c.blocks.size() && doneAt < 0; ++i) {
            const CMenuSection::Reply reply = section.Feed(c.blocks[i]);
            EXPECT_FALSE(reply.answer) << c.name;
            if (reply.done) doneAt = static_cast<int>(i);
        }
        EXPECT_EQ(doneAt, c.doneAt) << c.name;
    }
}

TEST_F(SetupDialogue, EachRefusedBannerEndsTheOperationWithResultFour) {
    struct Case {
        Fault fault;
        std::size_t versionBoxes;  // the version message of a refused version
    };
    for (Case c : {Case{Fault::ShortBanner, 0}, Case{Fault::NoModuleName, 0}, Case{Fault::WrongVersion, 1}}) {
        const char* name = modulesim::FaultName(c.fault);
        StartModule({.fault = c.fault});
        // A banner without the module's name is read until the module falls silent.
        EthernetModuleTimings().receiveMs = 300;
        ui.boxes.clear();
        CSetDefaults setup;
        setup.Attach(job);
        EXPECT_FALSE(setup.ConnectionIsOK("127.0.0.1", "7")) << name;
        ASSERT_EQ(ui.boxes.size(), c.versionBoxes + 1) << name;
        if (c.versionBoxes) {
            EXPECT_NE(ui.boxes.front().find("does not match the detected firmware version\nV6.10.0.2"),
                      std::string::npos);
        }
        EXPECT_EQ(ui.boxes.back(),
                  CUtilitiesETH::OperationFailureText("7", 4, "CSetDefaults::ConnectionIsOK"));
        // A default set-up names the address that is no module's.
        EXPECT_EQ(setup.Execute("127.0.0.1", "7"), 0);
        EXPECT_EQ(ui.boxes.back(), CUtilitiesETH::ReconnectErrorText(4, "127.0.0.1")) << name;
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
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes.front(), CUtilitiesETH::ReconnectErrorText(3, ""));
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
    ASSERT_EQ(ui.boxes.size(), 2u) << ui.boxes.front();
    EXPECT_EQ(ui.boxes.back(), "can't reboot XPico (127.0.0.1)");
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
    EXPECT_EQ(ui.boxes, std::vector<std::string>{CUtilitiesETH::ReconnectErrorText(3, "")});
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

TEST_F(SetupDialogue, AModuleThatDropsTheSessionFailsTheOperationWithItsStepNamed) {
    StartModule({.fault = Fault::DropInSection});
    CSetDefaults reader;
    reader.Attach(job);
    EXPECT_EQ(reader.GetCurBaudrate("127.0.0.1", "7"), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes.front(),
              CUtilitiesETH::OperationFailureText("7", -1, "CSetDefaults::GetCurBaudrate/ENS"));
    EXPECT_NE(ui.boxes.front().find("Error : SOCKET_ERROR."), std::string::npos);

    CSetDefaults setup;
    setup.Attach(job);
    EXPECT_EQ(setup.Execute("127.0.0.1", "7"), 0);
    EXPECT_EQ(ui.boxes.back(), CUtilitiesETH::OperationFailureText("7", -1, "CSetDefaults::Execute"));
    EXPECT_EQ(module->Reboots(), 0);
}

}  // namespace
