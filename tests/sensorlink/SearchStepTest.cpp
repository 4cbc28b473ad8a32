// One search step on a prepared port table: the baud rates a candidate is probed at, in order, for
// a port that answered before, a port whose rate was just changed, a Lantronix CPR port when only
// the ports available before are searched, and a COM number beyond the table of known rates. The
// link has no windows here, so each step stops where it would arm its timer.
#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "ports/PortManGui.h"
#include "sensorlink/ComPort.h"
#include "sensorlink/LinkHost.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/sensorlink/LinkTestServices.h"

namespace {

class SearchStep : public testing::Test {
protected:
    void SetUp() override {
        services.Attach(link);
        link.COM_CreatePortMan(nullptr);
    }
    // One candidate at entry 0; the step moves on to it.
    void Candidate(const std::string& name, int prevState = PORT_STATE_RESET) {
        PORTENTRY& entry = In(link).m_aPortEntry[0];
        entry.strName = name;
        entry.nState = PORT_STATE_TO_CHECK;
        entry.nPrevState = prevState;
        In(link).m_nPortCount = 1;
        In(link).m_nSearchIndex = 1;
        In(link).m_nSearchAttempt = -2;
        link.COM_SearchNextPort();
    }
    std::vector<int> Rates() {
        std::vector<int> rates{In(link).m_nBaudrate};
        rates.insert(rates.end(), In(link).m_anSearchBaudList.begin(), In(link).m_anSearchBaudList.end());
        return rates;
    }

    linktest::CLinkTestServices services;
    CComPort link;
};

TEST_F(SearchStep, ANewPortIsProbedAt115200Then230400) {
    Candidate("COM5   Serial");
    EXPECT_EQ(Rates(), (std::vector<int>{115200, 230400}));
    EXPECT_EQ(In(link).m_nSearchIndex, 0);
    EXPECT_EQ(In(link).m_nSearchAttempt, -1);
}

TEST_F(SearchStep, APortThatAnsweredBeforeIsProbedAtThatRateFirst) {
    In(link).m_anComBaudrate[5] = 230400;
    Candidate("COM5   Serial");
    EXPECT_EQ(Rates(), (std::vector<int>{230400, 115200}));
}

TEST_F(SearchStep, AFreshlyChangedRateIsTheOnlyOneAndOnlyOnce) {
    In(link).m_nNewBaudrate = 230400;
    In(link).m_nNewBaudrateEntry = 0;
    Candidate("COM5   Serial");
    EXPECT_EQ(Rates(), (std::vector<int>{230400}));
    EXPECT_EQ(In(link).m_nNewBaudrate, -1);
}

TEST_F(SearchStep, ACprPortAmongThePreviousPortsIsPassedOverWithoutAProbe) {
    services.onlyPreviousPorts = true;
    Candidate("COM7   Lantronix CPR Port", PORT_STATE_AVAILABLE);
    EXPECT_EQ(In(link).m_nBaudrate, -1);
    EXPECT_TRUE(In(link).m_anSearchBaudList.empty());
    EXPECT_EQ(In(link).m_nSearchAttempt, -2) << "passed over";
}

TEST_F(SearchStep, AComNumberBeyondTheRateTableGetsTheUsualRates) {
    In(link).m_anComBaudrate.fill(230400);
    Candidate("COM300   Serial");
    EXPECT_EQ(Rates(), (std::vector<int>{115200, 230400}));
}

TEST_F(SearchStep, APortThatVanishedStopsTheSearchAndGuardsTheDeviceChange) {
    Candidate("Bluetooth link");
    EXPECT_TRUE(services.ignoreDeviceChange);
    EXPECT_EQ(link.COM_GetZMCOMConfgFlow(), ZM_STOP_MEASURE);
    EXPECT_EQ(In(link).m_nSearchIndex, 1) << "the search stopped";
}

TEST_F(SearchStep, AnUnansweredProbeTriesTheNextRateThenMovesOn) {
    Candidate("COM5   Serial");
    // No answer at 115200: the entry is marked and the same candidate is tried at 230400.
    In(link).m_aPortEntry[0].nState = PORT_STATE_NO_ANSWER;
    In(link).m_nSearchAttempt = -1;
    In(link).m_anSearchBaudList = {230400};
    link.COM_SearchNextPort();
    EXPECT_EQ(In(link).m_nBaudrate, 230400);
    EXPECT_TRUE(In(link).m_anSearchBaudList.empty());
    EXPECT_EQ(In(link).m_nSearchIndex, 0) << "still on the same candidate";
    // No answer at 230400 either: no rate is left and no candidate either, so the search ends.
    link.COM_SearchNextPort();
    EXPECT_TRUE(services.Called("ShowNoSensorFound"));
}

}  // namespace

namespace {

TEST(SearchGuard, AVanishedCandidateGuardsDeviceChangesForTwoAndAHalfSeconds) {
    plat::CManualClockScope clock;
    linktest::CLinkTestServices services;
    CLinkHost host;
    services.Attach(host);
    host.COM_CreatePortMan(host.GetSafeHwnd());
    In(host).m_nCountActivePorts = 1;
    services.waitCursor = true;
    // A candidate without a COM number has vanished: the search stops behind the guard.
    PORTENTRY& entry = In(host).m_aPortEntry[0];
    entry.strName = "   gone";
    entry.nState = PORT_STATE_TO_CHECK;
    In(host).m_nPortCount = 1;
    In(host).m_nSearchIndex = 1;
    In(host).m_nSearchAttempt = -2;
    host.COM_SearchNextPort();
    EXPECT_TRUE(services.ignoreDeviceChange);
    EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
    clock.Advance(2499);
    EXPECT_FALSE(services.Called("EnableSearchControl"));
    clock.Advance(1);
    EXPECT_TRUE(services.Called("EnableSearchControl"));
    EXPECT_FALSE(services.waitCursor);
    EXPECT_EQ(In(host).m_nCountActivePorts, 0);
}

}  // namespace
