// What answers on the set-up port is not always a well-behaved module: a host that repeats a banner
// line hundreds of times, one that keeps each receive alive with a byte now and then, one that takes
// the connection and says nothing. Each ends its operation within its limit, with at most one
// message, and the peer's bytes reach a message only cleaned and cut short.
#include <chrono>

#include "ethernet/BannerCheck.h"
#include "ethernet/SearchXPicos.h"
#include "ethernet/SetDefaults.h"
#include "ethernet/UtilitiesETH.h"
#include "platform/StringTable.h"
#include "platform/net/Ipv4.h"
#include "tests/ethernet/EthernetTestSupport.h"
#include "tests/ethernet/HostilePeer.h"
#include "tools/module-sim/ModuleMenu.h"

namespace {

using ethernettest::HostilePeer;
using Part = HostilePeer::Part;

std::string Repeated(const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
}

const std::string kGoodBanner = modulesim::BannerText(modulesim::Banner::Good);

TEST(BannerCheck, AcceptsTheModuleAndSaysOnceWhatItRefuses) {
    struct Case {
        const char* name;
        std::string banner;
        bool accepted;
        const char* message;  // the one message's start, "" for none
    };
    const std::string flood = Repeated("Software version \x07V9.9\x1b[2J\xff\r\n", 920);
    const Case cases[] = {
        {"good", kGoodBanner, true, ""},
        {"short", kGoodBanner.substr(0, CBannerCheck::kFirstBlockMinimum - 1), false, ""},
        {"no name",
         Repeated(" ", 100) + "Software version V6.10.0.0 (140522)\r\nAES library version 1.8.2.1\r\n", false,
         ""},
        {"repeated version", "*** XPICO ***\r\n" + flood, false,
         "The application version 1.01\ndoes not match the detected firmware version\nV9.9[2J"},
        {"repeated library", Repeated("AES library version 0.0\r\n", 100) + "XPICO", false,
         "The application version ( 1.01 )\ndoes not match the version ( 0.0 )"},
    };
    for (const Case& c : cases) {
        CBannerCheck check;
        for (std::size_t at = 0; at < c.banner.size(); at += 1023)
            if (!check.Feed(std::string_view(c.banner).substr(at, 1023))) break;
        EXPECT_EQ(check.Accepted(), c.accepted) << c.name;
        EXPECT_EQ(check.Message().rfind(c.message, 0), 0u) << c.name << ": " << check.Message();
    }
    // The peer's part of a message: its first line, printable, cut short.
    EXPECT_EQ(CBannerCheck::ShownPeerText("V1\x07\x1b[0m 2\r\nnext"), "V1[0m 2");
    EXPECT_EQ(CBannerCheck::ShownPeerText(std::string(100, 'x')), std::string(40, 'x') + "...");
}

class HostileModule : public ethernettest::ModuleTest {
protected:
    // The peer on 127.0.0.1, and the program's module times pointed at its port.
    void StartPeer(std::vector<Part> script) {
        peer = std::make_unique<HostilePeer>("127.0.0.1", 0, std::move(script));
        ASSERT_TRUE(peer->Listening());
        EthernetModuleTimings() = ethernettest::FastTimings(static_cast<std::uint16_t>(peer->Port()));
    }
    long long ElapsedMs(std::chrono::steady_clock::time_point since) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since)
            .count();
    }
    std::unique_ptr<HostilePeer> peer;
};

TEST_F(HostileModule, ABannerRepeatingItsVersionGivesOneMessageForTheWholeSearch) {
    // The banner line of a version not accepted, 920 times over many blocks.
    StartPeer({{"*** XPICO ***\r\n" + Repeated("Software version \x01V7.0\x02 evil\r\n", 920)}});
    CSearchXPicos scan;
    scan.SetInterfaceSource([] {
        return std::vector<plat::InterfaceAddress>{
            {"eth-test", *plat::ParseIpv4("127.0.0.5"), *plat::ParseIpv4("255.255.255.248"), true, false}};
    });
    scan.Attach(job);
    scan.SetNextHostNumber(1);
    int result = CSearchXPicos::ScanContinue;
    while (result == CSearchXPicos::ScanContinue) result = scan.ScanLocalNetworks(1000);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(ui.targets.empty());
    ASSERT_EQ(ui.boxes.size(), 2u) << "the version message once, then that nothing was found";
    EXPECT_EQ(ui.boxes[0],
              "The application version 1.01\ndoes not match the detected firmware version\nV7.0 evil");
    EXPECT_EQ(ui.boxes[1], plat::LoadStringOrEmpty(6811));
}

TEST_F(HostileModule, APeerThatTricklesItsBytesIsGivenUpAtTheOperationsLimit) {
    struct Case {
        const char* name;
        std::vector<Part> script;
        int bannerMs;
        int operationMs;
    };
    // After a good banner, the main menu a byte every 40 ms and never a prompt. Each trickle goes
    // on for minutes, far longer than the test waits; the other limit is longer still.
    std::vector<Part> menu{{kGoodBanner}};
    for (const Part& p : HostilePeer::Trickle(Repeated("menu ", 800), 40)) menu.push_back(p);
    const Case cases[] = {
        // A banner's first block, then a byte every 40 ms, and never the end of its mode line.
        {"banner",
         [] {
             std::vector<Part> s{{"XPICO " + std::string(120, '-')}};
             for (const Part& p : HostilePeer::Trickle(Repeated("x", 4000), 40)) s.push_back(p);
             return s;
         }(),
         400, 3'600'000},
        {"menu", menu, 3'600'000, 700},
    };
    for (const Case& c : cases) {
        StartPeer(c.script);
        EthernetModuleTimings().bannerMs = c.bannerMs;
        EthernetModuleTimings().operationMs = c.operationMs;
        ui.boxes.clear();
        CSetDefaults setup;
        setup.Attach(job);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(setup.Execute("127.0.0.1", "7"), 0) << c.name;
        // Each receive waits 1.5 s and each byte starts it anew: only the overall limit ends it,
        // long before the trickle does. (The bound tells only that: it leaves a loaded machine ten
        // times the limit and more.)
        EXPECT_LT(ElapsedMs(start), std::min(c.bannerMs, c.operationMs) + 10'000) << c.name;
        EXPECT_EQ(ui.boxes.size(), 1u) << c.name;
        peer.reset();
    }
}

TEST_F(HostileModule, ASilentPeerIsNotReportedAsAWrongAddress) {
    // It takes the connection and says nothing, as a module busy with another client does.
    StartPeer({});
    EthernetModuleTimings().bannerMs = 300;
    CSetDefaults setup;
    setup.Attach(job);
    EXPECT_EQ(setup.Execute("127.0.0.1", "7"), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0], "The module at 127.0.0.1 sends nothing (in use?).");
    EXPECT_EQ(ui.boxes[0], CSetDefaults::ConnectFailureText(CSetDefaults::Silent, "127.0.0.1", 1000));
    // A connection test asks whether to try again, as for a module that cannot be reached.
    ui.boxes.clear();
    EXPECT_FALSE(setup.ConnectionIsOK("127.0.0.1", "7"));
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1], CUtilitiesETH::WarningAboutXpicoConnection("7"));
}

}  // namespace
