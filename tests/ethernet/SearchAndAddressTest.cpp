// The search of the local network: which networks it searches and how far, its chunks, the hosts it
// leaves out, what it finds on the loopback; and where the module address of a port comes from, with
// the address field's rules.
#include <algorithm>
#include <fstream>
#include <functional>
#include <set>

#include "ethernet/ConfigEthernetInterfaceDlg.h"
#include "ethernet/SearchXPicos.h"
#include "ethernet/UtilitiesETH.h"
#include "platform/DeviceMap.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "platform/net/Ipv4.h"
#include "tests/ethernet/EthernetTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using ethernettest::ModuleTest;

std::uint32_t Ip(const char* text) {
    return *plat::ParseIpv4(text);
}

TEST(SearchRange, CoversEveryHostOfANetworkOfAMaskOfOneRunOfOnesUpToASlash8) {
    struct Case {
        const char* address;
        const char* mask;
        bool searched;
        const char* base;
        std::uint32_t limit;
    };
    const Case cases[] = {
        {"192.168.1.10", "255.255.255.0", true, "192.168.1.0", 254},
        {"10.1.2.3", "255.255.255.252", true, "10.1.2.0", 2},
        {"10.1.2.33", "255.255.255.224", true, "10.1.2.32", 30},
        {"172.16.5.9", "255.255.0.0", true, "172.16.0.0", 65534},
        {"172.16.5.9", "255.255.240.0", true, "172.16.0.0", 4094},
        {"10.1.2.3", "255.0.0.0", true, "10.0.0.0", 16777214},
        // No host besides the computer's own address.
        {"10.1.2.3", "255.255.255.254", true, "10.1.2.2", 0},
        {"10.1.2.3", "255.255.255.255", true, "10.1.2.3", 0},
        // Larger than a /8.
        {"10.1.2.3", "254.0.0.0", false, "", 0},
        {"10.1.2.3", "128.0.0.0", false, "", 0},
        {"10.1.2.3", "0.0.0.0", false, "", 0},
        // Not one run of ones from the top: ones among the zeros, or zeros among the ones.
        {"10.1.2.3", "128.128.128.128", false, "", 0},
        {"10.1.2.3", "255.0.255.0", false, "", 0},
        {"10.1.2.3", "255.255.254.254", false, "", 0},
        {"10.1.2.3", "254.254.254.254", false, "", 0},
        {"10.1.2.3", "255.255.255.253", false, "", 0},
        {"10.1.2.3", "255.255.0.255", false, "", 0},
        {"10.1.2.3", "0.255.255.255", false, "", 0},
    };
    for (const Case& c : cases) {
        std::uint32_t base = 0, limit = 0;
        EXPECT_EQ(CSearchXPicos::SearchRange(Ip(c.address), Ip(c.mask), &base, &limit), c.searched)
            << c.address << "/" << c.mask;
        if (!c.searched) continue;
        EXPECT_EQ(plat::FormatIpv4(base), c.base) << c.address << "/" << c.mask;
        EXPECT_EQ(limit, c.limit) << c.address << "/" << c.mask;
    }
}

TEST(SearchProgress, IsTheShareOfTheHostsDone) {
    EXPECT_EQ(CSearchXPicos::ScanProgressText(127, 254, 1000), "Waiting for search of XPicos, POC: 50%");
    EXPECT_EQ(CSearchXPicos::ScanProgressText(254, 254, 1000), "Waiting for search of XPicos, POC: 100%");
}

class Search : public ModuleTest {
protected:
    // The computer as 127.0.0.200 on a /24 that is not the loopback.
    void UseNetwork(const char* own = "127.0.0.200", const char* mask = "255.255.255.0") {
        const plat::InterfaceAddress row{"eth-test", Ip(own), Ip(mask), true, false};
        const plat::InterfaceAddress loopback{"lo", Ip("127.0.0.1"), Ip("255.0.0.0"), true, true};
        scan.SetInterfaceSource([=] { return std::vector<plat::InterfaceAddress>{loopback, row}; });
        scan.Attach(job);
    }
    // Runs a whole search; its chunks' last host numbers.
    std::vector<std::uint32_t> SearchAll(int* result) {
        std::vector<std::uint32_t> ends;
        scan.SetNextHostNumber(1);
        for (;;) {
            *result = scan.ScanLocalNetworks(1000);
            if (*result != CSearchXPicos::ScanContinue) break;
            ends.push_back(scan.NextHostNumber() - 1);
        }
        return ends;
    }
    // Only the hosts of answering send an echo; every host asked is kept in asked.
    void EchoesFrom(std::set<std::uint32_t> answering) {
        scan.SetEchoSource([this, answering](const std::vector<std::uint32_t>& hosts) {
            asked.insert(asked.end(), hosts.begin(), hosts.end());
            std::vector<plat::EchoResult> echoes;
            for (std::uint32_t host : hosts)
                echoes.push_back(answering.contains(host) ? plat::EchoResult::Reply
                                                          : plat::EchoResult::NoReply);
            return echoes;
        });
    }
    CSearchXPicos scan;
    std::vector<std::uint32_t> asked;
};

TEST_F(Search, FindsTheModuleOfTheNetworkInChunksOfTenHosts) {
    StartModule();  // on 127.0.0.1: host 1 of 127.0.0.0/24
    // Another module at host 3, which the search leaves out, as it leaves out the computer itself.
    modulesim::CModuleSim hostThree(
        {.address = "127.0.0.3", .setupPort = module->SetupPort(), .dataPort = 0, .sensor = false});
    ASSERT_TRUE(hostThree.Start());
    UseNetwork();
    int result = -1;
    const auto ends = SearchAll(&result);
    EXPECT_EQ(result, 0);
    // 1-10, 11-20, ..., 241-250, then 251-254 ends the search.
    ASSERT_EQ(ends.size(), 25u);
    EXPECT_EQ(ends.front(), 10u);
    EXPECT_EQ(ends.back(), 250u);
    EXPECT_EQ(ui.targets, (std::vector<std::string>{"127.0.0.1"}));
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front();
    EXPECT_EQ(module->SetupConnections(), 1);
    EXPECT_EQ(hostThree.SetupConnections(), 0);
    EXPECT_EQ(ui.statuses.back(), "Waiting for search of XPicos, POC: 100%");
    hostThree.Stop();
}

TEST_F(Search, TheLastChunkEndsAtTheNetworksLastHost) {
    // 127.0.0.0/29: hosts 1 to 6, the module at 1; another at 127.0.0.9, of the next network.
    StartModule();
    modulesim::CModuleSim nextNetwork(
        {.address = "127.0.0.9", .setupPort = module->SetupPort(), .dataPort = 0, .sensor = false});
    ASSERT_TRUE(nextNetwork.Start());
    UseNetwork("127.0.0.5", "255.255.255.248");
    int result = -1;
    EXPECT_TRUE(SearchAll(&result).empty());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(scan.NextHostNumber(), 7u);
    EXPECT_EQ(ui.targets, (std::vector<std::string>{"127.0.0.1"}));
    EXPECT_EQ(module->SetupConnections(), 1);
    EXPECT_EQ(nextNetwork.SetupConnections(), 0);
    nextNetwork.Stop();
}

TEST_F(Search, AsksEveryHostOfTheNetworkOnceAndInOrderButTheComputerAndHostThree) {
    struct Case {
        const char* own;
        const char* mask;
        std::size_t hosts;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        // Hosts 1, 2, 4 and 6.
        {"127.0.0.5", "255.255.255.248", 4, "127.0.0.1", "127.0.0.6"},
        {"127.0.0.2", "255.255.255.252", 1, "127.0.0.1", "127.0.0.1"},
        {"127.0.0.200", "255.255.255.0", 252, "127.0.0.1", "127.0.0.254"},
        {"127.1.2.3", "255.255.240.0", 4092, "127.1.0.1", "127.1.15.254"},
        {"127.0.0.1", "255.255.255.254", 0, "", ""},
        {"127.0.0.1", "255.255.255.255", 0, "", ""},
    };
    EchoesFrom({});
    for (const Case& c : cases) {
        asked.clear();
        UseNetwork(c.own, c.mask);
        int result = -1;
        SearchAll(&result);
        EXPECT_EQ(result, 0) << c.own << "/" << c.mask;
        ASSERT_EQ(asked.size(), c.hosts) << c.own << "/" << c.mask;
        if (asked.empty()) continue;
        EXPECT_EQ(plat::FormatIpv4(asked.front()), c.first) << c.own << "/" << c.mask;
        EXPECT_EQ(plat::FormatIpv4(asked.back()), c.last) << c.own << "/" << c.mask;
        // Each host once, in rising order: no host is followed by one at or below it.
        EXPECT_EQ(std::adjacent_find(asked.begin(), asked.end(), std::greater_equal<>()), asked.end())
            << c.own << "/" << c.mask;
        const std::uint32_t base = Ip(c.own) & Ip(c.mask);
        for (std::uint32_t left : {Ip(c.own), base | 3})
            EXPECT_FALSE(std::binary_search(asked.begin(), asked.end(), left)) << plat::FormatIpv4(left);
    }
}

TEST_F(Search, SaysTheHostsThatSendNoEchoOnceAChunk) {
    // 127.0.0.0/16 of the computer at 127.0.0.200, where only the module at 127.0.0.1 answers.
    StartModule();
    UseNetwork("127.0.0.200", "255.255.0.0");
    EchoesFrom({Ip("127.0.0.1")});
    int result = -1;
    const auto ends = SearchAll(&result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ui.targets, (std::vector<std::string>{"127.0.0.1"}));
    EXPECT_EQ(module->SetupConnections(), 1) << "a host without an echo is not connected to";
    const std::string lead = "~ there is no echo from ";
    std::vector<std::string> silentLines;
    for (const std::string& line : ui.diagnostics)
        if (line.starts_with(lead)) silentLines.push_back(line);
    // One line for each of the 6554 chunks, which together name every host but the computer, host 3
    // and the module.
    ASSERT_EQ(silentLines.size(), ends.size() + 1);
    EXPECT_EQ(silentLines.front(), lead + "8 of the 9 hosts 127.0.0.1 to 127.0.0.10");
    EXPECT_EQ(silentLines.back(), lead + "4 of the 4 hosts 127.0.255.251 to 127.0.255.254");
    long silent = 0;
    for (const std::string& line : silentLines) silent += std::stol(line.substr(lead.size()));
    EXPECT_EQ(silent, 65534 - 3);
}

TEST_F(Search, FindsAModuleInAnotherSlash24OfASlash16) {
    // The computer as 127.0.0.1 of 127.0.0.0/16; the module at host 1289, four /24 further on.
    StartModule({.address = "127.0.5.9"});
    UseNetwork("127.0.0.1", "255.255.0.0");
    int result = -1;
    const auto ends = SearchAll(&result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(scan.HostLimit(), 65534u);
    // 6553 chunks of ten, then 65531-65534 ends the search.
    ASSERT_EQ(ends.size(), 6553u);
    EXPECT_EQ(ends.back(), 65530u);
    EXPECT_EQ(ui.targets, (std::vector<std::string>{"127.0.5.9"}));
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front();
    EXPECT_EQ(module->SetupConnections(), 1);
    // One progress text a chunk; half way after host 32770.
    ASSERT_EQ(ui.statuses.size(), 6554u);
    EXPECT_EQ(ui.statuses[3276], "Waiting for search of XPicos, POC: 50%");
    EXPECT_EQ(ui.statuses.back(), "Waiting for search of XPicos, POC: 100%");
}

TEST_F(Search, ASlash8IsSearchedInChunksToItsLastHostAndEndsWithAnAbortBetweenThem) {
    // A module near the top of 127.0.0.0/8: host 16777210.
    StartModule({.address = "127.255.255.250"});
    // And one in the third chunk.
    modulesim::CModuleSim hostTwentyFive(
        {.address = "127.0.0.25", .setupPort = module->SetupPort(), .dataPort = 0, .sensor = false});
    ASSERT_TRUE(hostTwentyFive.Start());
    UseNetwork("127.0.0.1", "255.0.0.0");
    scan.SetNextHostNumber(1);
    ASSERT_EQ(scan.ScanLocalNetworks(1000), CSearchXPicos::ScanContinue);
    EXPECT_EQ(scan.HostLimit(), 16777214u);
    EXPECT_EQ(scan.NextHostNumber(), 11u);
    EXPECT_EQ(ui.statuses.back(), "Waiting for search of XPicos, POC: 0%");
    // The search goes on from where the chunks have come (here: close to the end): the last chunks
    // reach the network's last host.
    scan.SetNextHostNumber(16777201);
    ASSERT_EQ(scan.ScanLocalNetworks(1000), CSearchXPicos::ScanContinue);
    EXPECT_EQ(scan.NextHostNumber(), 16777211u);
    EXPECT_EQ(ui.targets, (std::vector<std::string>{"127.255.255.250"}));
    EXPECT_EQ(scan.ScanLocalNetworks(1000), 0);
    EXPECT_EQ(scan.NextHostNumber(), 16777215u);
    EXPECT_EQ(ui.statuses.back(), "Waiting for search of XPicos, POC: 100%");
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front();

    // A new search, aborted after two chunks: the next chunk ends it without a message and asks
    // no host.
    ui.statuses.clear();
    scan.SetNextHostNumber(1);
    ASSERT_EQ(scan.ScanLocalNetworks(1000), CSearchXPicos::ScanContinue);
    ASSERT_EQ(scan.ScanLocalNetworks(1000), CSearchXPicos::ScanContinue);
    EXPECT_EQ(scan.NextHostNumber(), 21u);
    cancel.Set();
    EXPECT_EQ(scan.ScanLocalNetworks(1000), 0);
    EXPECT_EQ(scan.NextHostNumber(), 21u);
    EXPECT_EQ(ui.statuses.size(), 2u);
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front();
    EXPECT_EQ(hostTwentyFive.SetupConnections(), 0);
    hostTwentyFive.Stop();
}

TEST_F(Search, SaysSoWhenItFindsNothingAndRefusesNetworksItDoesNotSearch) {
    StartModule({.address = "127.0.0.1", .fault = modulesim::Fault::NoModuleName});
    EthernetModuleTimings().receiveMs = 300;
    UseNetwork("127.0.0.5", "255.255.255.240");  // hosts 1 to 14
    int result = -1;
    SearchAll(&result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(ui.targets.empty()) << "a banner without the module's name is no module";
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes.front(), plat::LoadStringOrEmpty(6811));

    // No host but the computer's own: nothing is asked.
    ui.boxes.clear();
    UseNetwork("127.0.0.1", "255.255.255.254");
    EXPECT_TRUE(SearchAll(&result).empty());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ui.boxes, std::vector<std::string>{plat::LoadStringOrEmpty(6811)});
    EXPECT_EQ(module->SetupConnections(), 1);

    // Were it searched, no echo would leave the loopback: no host answers, and none is connected to.
    EchoesFrom({});
    UseNetwork("10.0.0.1", "254.0.0.0");
    SearchAll(&result);
    EXPECT_EQ(result, CSearchXPicos::ScanMaskRefused);
    // Only the loopback is up: nothing to search.
    scan.SetInterfaceSource([] {
        return std::vector<plat::InterfaceAddress>{{"lo", Ip("127.0.0.1"), Ip("255.0.0.0"), true, true}};
    });
    SearchAll(&result);
    EXPECT_EQ(result, CSearchXPicos::ScanNoTable);
}

TEST_F(Search, ACancelEndsAChunkWithoutAMessage) {
    StartModule();
    UseNetwork();
    cancel.Set();
    scan.SetNextHostNumber(1);
    EXPECT_EQ(scan.ScanLocalNetworks(1000), 0);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(module->SetupConnections(), 0);
}

TEST(PortInfo, TheServiceOneLineNamesTheAddress) {
    const std::pair<const char*, const char*> cases[] = {
        {"Port 5\nService 1 : 10.0.0.7 more text\nService 1 : 10.0.0.8\n", "10.0.0.7"},
        {"Service 1:192.168.1.50\r\n", "192.168.1.50"},
        {"Service 1 10.0.0.7\n", ""},
        {"Service 10 : 10.0.0.7\n", ""},
        {"Service 2 : 10.0.0.7\n", ""},
        {"", ""},
    };
    for (auto [text, address] : cases) EXPECT_EQ(CUtilitiesETH::AddressFromPortInfo(text), address) << text;
    EXPECT_EQ(CUtilitiesETH::AddressCommand("  /opt/tool   portinfo ", "5"),
              (std::vector<std::string>{"/opt/tool", "portinfo", "5"}));
    EXPECT_TRUE(CUtilitiesETH::AddressCommand("   ", "5").empty());
}

class ModuleAddress : public ModuleTest {
protected:
    std::string Query(const std::string& port, int languageOffset = 1000) {
        return CUtilitiesETH::QueryModuleAddress(port, ui, cancel, languageOffset);
    }
    // A program that prints what it was given and a port-information answer.
    std::string Tool(const std::string& answer) {
        const auto path = testsupport::TestHome() / "portinfo-tool";
        std::ofstream(path) << "#!/bin/sh\necho \"args: $*\"\nprintf '%s\\n' '" << answer << "'\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path.string();
    }
};

TEST_F(ModuleAddress, ComesFromTheStoredValueTheCommandOrThePortsDeclaration) {
    // Nothing known: no address, no message.
    EXPECT_EQ(Query("5"), "");
    EXPECT_TRUE(ui.boxes.empty());

    // The declared port's target.
    ASSERT_TRUE(plat::AddMappedDevice("tcp:127.0.0.9:10001", ""));
    const std::string number = plat::ComNameFor("tcp:127.0.0.9:10001").substr(3);
    EXPECT_EQ(Query(number), "127.0.0.9");

    // A configured command answers before the declaration; its arguments are its own and the port.
    plat::AppProfile().WriteString(CUtilitiesETH::kSection, CUtilitiesETH::kCommandValue,
                                   Tool("Service 1 : 10.1.1.1") + " portinfo");
    EXPECT_EQ(Query(number), "10.1.1.1");
    plat::AppProfile().WriteString(CUtilitiesETH::kSection, CUtilitiesETH::kCommandValue,
                                   Tool("Service 1 : 1..2.3.4"));
    EXPECT_EQ(Query(number), "");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes.front().find("enhält keinen korrekten Eintrag \"Service 1\""), std::string::npos);
    plat::AppProfile().WriteString(CUtilitiesETH::kSection, CUtilitiesETH::kCommandValue,
                                   "/nonexistent/tool");
    EXPECT_EQ(Query(number), "");
    EXPECT_EQ(ui.boxes.back().rfind("Error(", 0), 0u);
    // A command that does not end in its time and has not named the address is said to be slow,
    // not wrong, in the program's language; an address it named before is taken.
    const auto slow = testsupport::TestHome() / "slow-tool";
    std::ofstream(slow) << "#!/bin/sh\necho 'Port 5'\nexec sleep 30\n";
    std::filesystem::permissions(slow, std::filesystem::perms::owner_all);
    plat::AppProfile().WriteString(CUtilitiesETH::kSection, CUtilitiesETH::kCommandValue, slow.string());
    EthernetModuleTimings().commandMs = 200;
    for (int offset : {0, 1000, 2000}) {
        EXPECT_EQ(Query(number, offset), "");
        EXPECT_EQ(ui.boxes.back(),
                  CUtilitiesETH::TextWithAddress(CUtilitiesETH::kTextCommandTimedOut, offset, slow.string()));
    }
    EXPECT_EQ(ui.boxes.back().rfind("La commande " + slow.string() + " n'a pas", 0), 0u) << ui.boxes.back();
    std::ofstream(slow) << "#!/bin/sh\necho 'Service 1 : 10.1.1.2'\nexec sleep 30\n";
    const std::size_t boxes = ui.boxes.size();
    EXPECT_EQ(Query(number), "10.1.1.2");
    EXPECT_EQ(ui.boxes.size(), boxes);
    plat::AppProfile().DeleteValue(CUtilitiesETH::kSection, CUtilitiesETH::kCommandValue);

    // The address stored for the port answers first; the declared one is not stored twice.
    CUtilitiesETH::StoreModuleAddress(number, "192.168.7.7");
    EXPECT_EQ(Query(number), "192.168.7.7");
    CUtilitiesETH::StoreModuleAddress(number, "127.0.0.9");
    EXPECT_FALSE(plat::AppProfile().HasValue(CUtilitiesETH::kSection, "COM" + number));
    EXPECT_EQ(Query(number), "127.0.0.9");
}

TEST(AddressField, FiltersWhatIsTypedAndChecksStrictly) {
    struct Case {
        const char* typed;
        const char* last;
        const char* shown;
    };
    const Case cases[] = {
        {"192.168.1a", "192.168.1", "192.168.1"},
        {"19x2.168", "19", "192.168"},
        {"1.2.3.4.", "1.2.3.4", "1.2.3.4"},
        {"1.2..3.4", "1.2..3", "1.2..34"},
        {"192.168.100.1001", "192.168.100.100", "192.168.100.100"},
        {"abc", "", ""},
        {"10.0.0.7", "10.0.0.", "10.0.0.7"},
    };
    for (const Case& c : cases) {
        bool changed = false;
        EXPECT_EQ(CConfigEthernetInterfaceDlg::FilterIpInput(c.typed, c.last, &changed), c.shown) << c.typed;
        EXPECT_EQ(changed, std::string(c.typed) != c.shown) << c.typed;
    }
    for (const char* good : {"192.168.1.50", "10.0.0.7", "127.0.0.1"})
        EXPECT_TRUE(CConfigEthernetInterfaceDlg::IsValidIpAddressText(good)) << good;
    // "1..2.3.4" would have counted four parts and gone to the broadcast address.
    for (const char* bad : {"1.2.3", "1.2.300.4", "1..2.3", "1..2.3.4", "0.0.0.0", "255.255.255.255", ""})
        EXPECT_FALSE(CConfigEthernetInterfaceDlg::IsValidIpAddressText(bad)) << bad;
}

}  // namespace
