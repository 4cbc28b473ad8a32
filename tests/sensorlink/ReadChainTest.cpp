// The configuration read chain driven by feeding the answers of a simulated sensor's profile straight
// into the receive entry (no port: the requests go nowhere), in virtual time: what each answer
// stores, the derived fields, the completion, the end scheduling, single readings, and the answer
// time-outs that bring the link back to idle when the sensor stops answering.
#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "platform/StringTable.h"
#include "sensorlink/LinkHost.h"
#include "tests/sensorlink/ChainExpect.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/sensorlink/LinkTestServices.h"
#include "tests/support/TestSupport.h"
#include "tools/sensor-sim/SimWire.h"

namespace {

using linktest::CLinkTestServices;
using linktest::Text;
using sensorsim::Bytes;
namespace wire = sensorsim::wire;

constexpr std::array<std::uint8_t, 8> kBlocks{0x00, 0x01, 0x02, 0x03, 0x80, 0x81, 0x82, 0x83};

class ReadChainTest : public testing::Test {
protected:
    void SetUp() override {
        services.Attach(host);
        profile = *sensorsim::MakeProfile("pair");
    }
    void Feed(const Bytes& bytes) { host.COM_OnReceive(bytes.size(), bytes.data()); }
    Bytes Status() const { return wire::Stuff(sensorsim::StatusAnswerFrame(profile)); }
    Bytes Block(std::uint8_t n) const {
        return wire::Stuff(sensorsim::BlockAnswerFrame(profile, n, profile.BusAddress()));
    }
    Bytes Reading(std::uint8_t a9, std::uint8_t a10, std::uint8_t b11, std::uint8_t b12,
                  std::uint8_t control) const {
        return wire::Stuff(
            wire::BuildFrame('A', 0xFF, 1, Bytes{0x80, 0x10, 0x7F, 0xF0, a9, a10, b11, b12, control}));
    }
    // Answers the chain up to (not including) the request it waits for when `stopBefore` is asked.
    void AnswerChain(int stopBefore = 99) {
        Feed(Status());
        for (int i = 0; i < 8 && i < stopBefore; ++i) {
            ASSERT_EQ(host.GetLastCommand(), 'D') << i;
            ASSERT_EQ(host.GetBlockNumber(), kBlocks[i]) << i;
            Feed(kBlocks[i] == 0x03 && !profile.hasSoftwareConfig ? kNakUnknown : Block(kBlocks[i]));
        }
    }
    std::vector<std::string> Boxes() const { return testsupport::ScriptedDialogs().ShownTexts(); }

    const Bytes kNakUnknown = {0x02, 0x15, 0xFF, 0x01, 0x01, 0x3F, 0x55, 0xA9};
    plat::CManualClockScope clock;
    CLinkHost host;
    CLinkTestServices services;
    sensorsim::SensorProfile profile;
};

TEST_F(ReadChainTest, StatusEightBlocksAndOneReadingFillTheRecordAndEndTheInitialisation) {
    services.display[0].nNominalCount = 20000;
    In(host).m_nCountActivePorts = 1;  // a port is open: the first reading is shown
    EXPECT_FALSE(host.COM_StartInit()) << "no port: the request is not written";
    EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_START_INIT);
    EXPECT_TRUE(services.paneWindow.IsTimerArmed(linktimer::PANE_INIT_TIMEOUT));
    AnswerChain();
    EXPECT_FALSE(services.paneWindow.IsTimerArmed(linktimer::PANE_INIT_TIMEOUT));
    EXPECT_TRUE(In(host).m_bConfigBusy);
    EXPECT_EQ(host.GetLastCommand(), 'A') << "the chain ends with one reading";
    EXPECT_EQ(In(host).m_aSensor[0], linktest::ExpectedRecord(profile));
    EXPECT_EQ(In(host).m_strBlockRtUserCalib, Text(sensorsim::BlockAnswerFrame(profile, 0x82, 1)));
    EXPECT_EQ(In(host).m_strBlockStSoftwareConfig, Text(sensorsim::BlockAnswerFrame(profile, 0x03, 1)));
    // Known values of the profile, as a check on the test's own decoding.
    const SENSORRECORD& r = In(host).m_aSensor[0];
    EXPECT_EQ(r.sStatorHeader.nSerialNumber, 123456u);
    EXPECT_EQ(r.sStatorHardware.nPulsesPerRevolution, 360u);
    EXPECT_EQ(r.sStatorOperation.byBaudCode, 16);
    EXPECT_EQ(r.sRotorHeader.byQuantityA, 'D');
    EXPECT_EQ(r.sRotorUserCalib.nOffsetA, -12);
    EXPECT_EQ(r.sRotorOperation.strSerialB, "XY9876");
    EXPECT_EQ(r.byCalibState, 3);
    EXPECT_TRUE(r.sStatorSoftwareConfig.bBlockRead);
    EXPECT_TRUE(services.Called("ApplySoftwareScalingUnit(0)"));
    EXPECT_TRUE(services.Called("UpdateChannelTables(0,1)"));
    EXPECT_NE(In(host).m_sValues.adScaleFactor[0], 1.00000123) << "scale factors computed";

    services.calls.clear();
    Feed(Reading(0xFF, 0xFE, 0x00, 0x07, 1));
    EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
    EXPECT_EQ(In(host).m_sValues.anRaw[0], -2);
    EXPECT_EQ(In(host).m_sValues.anRaw[1], 7);
    EXPECT_EQ(In(host).m_anRawWord[0], 0x8010);
    EXPECT_TRUE(services.controlReported);
    EXPECT_TRUE(In(host).m_bRawAnswered);
    EXPECT_EQ(In(host).m_nCountActivePorts, 1);
    EXPECT_TRUE(services.sensorInitialised);
    EXPECT_TRUE(In(host).m_bConfigDone);
    for (const char* call : {"OnSetupReading", "SetRefreshOnShow", "OnSensorConnected(0)",
                             "EndSearchProgress", "EndProgress", "ClearBaudChangeFlag"})
        EXPECT_TRUE(services.Called(call)) << call;
    EXPECT_EQ(services.statesAtUpdate.back(), ZM_START_MEASURE_SOSM);
    EXPECT_TRUE(services.paneWindow.IsTimerArmed(linktimer::INFO_UPDATE_ALL));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(host.IsTimerArmed(linktimer::FRAME_ANSWER_TIMEOUT));

    // One sensor found: the connection ends through frame timer 15.
    EXPECT_TRUE(services.waitCursor);
    ASSERT_TRUE(host.IsTimerArmed(linktimer::FRAME_CONNECTION_END));
    In(host).m_iZMCOMConfgFlow = ZM_SINGLE_SHOT;
    clock.Advance(20);
    EXPECT_TRUE(services.Called("SetViewBarTitles"));
    EXPECT_TRUE(services.paneWindow.IsTimerArmed(linktimer::SETTINGS_REFRESH));
    EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
}

TEST_F(ReadChainTest, ARefusedSoftwareConfigurationIsSkipped) {
    profile.hasSoftwareConfig = false;
    host.COM_StartInit();
    AnswerChain();
    EXPECT_FALSE(services.Called("OnSetupReading")) << "no port counted active yet";
    EXPECT_EQ(host.GetLastCommand(), 'A');
    EXPECT_EQ(In(host).m_aSensor[0], linktest::ExpectedRecord(profile));
    EXPECT_FALSE(In(host).m_aSensor[0].sStatorSoftwareConfig.bBlockRead);
}

TEST_F(ReadChainTest, DerivedFieldsOfTheStatorBlocks) {
    struct Case {
        std::uint8_t option, pulseCode, address;
        int optionClass;
        std::uint8_t storedAddress;
    };
    for (const Case c :
         {Case{0xFF, 7, 0, 0, 1}, Case{7, 7, 250, 2, 1}, Case{1, 7, 249, 1, 249}, Case{0, 7, 1, 0, 1}}) {
        profile.blocks[1][10] = c.option;
        profile.blocks[1][11] = c.pulseCode;
        wire::SealBlock(profile.blocks[1]);
        profile.blocks[2][7] = c.address;
        wire::SealBlock(profile.blocks[2]);
        In(host).m_iZMCOMConfgFlow = ZM_START_INIT;
        host.ReadConfig(nullptr, 0x01);
        Feed(wire::Stuff(sensorsim::BlockAnswerFrame(profile, 0x01, 1)));
        Feed(wire::Stuff(sensorsim::BlockAnswerFrame(profile, 0x02, 1)));
        EXPECT_EQ(In(host).m_aSensor[0].sStatorHardware.nHardwareOptionClass, c.optionClass) << int(c.option);
        EXPECT_EQ(In(host).m_aSensor[0].sStatorOperation.byAddress, c.storedAddress) << int(c.address);
    }
}

TEST_F(ReadChainTest, SoftwareConfigurationFlags) {
    profile.blocks[3][1] = 1;  // marker: scaling on
    wire::SealBlock(profile.blocks[3]);
    In(host).m_iZMCOMConfgFlow = ZM_START_INIT;
    host.ReadConfig(nullptr, 0x03);
    Feed(Block(0x03));
    const StatorSoftwareConfigContent& config = In(host).m_aSensor[0].sStatorSoftwareConfig;
    EXPECT_TRUE(config.bScalingOn);
    EXPECT_TRUE(config.bBlockValid);
    // The same block with broken block sums: not valid, and the scaling stays as it was.
    profile.blocks[3][30] ^= 0x01;
    In(host).m_iZMCOMConfgFlow = ZM_START_INIT;
    host.ReadConfig(nullptr, 0x03);
    Feed(Block(0x03));
    EXPECT_TRUE(config.bScalingOn);
    EXPECT_FALSE(config.bBlockValid);
    EXPECT_NE(config.nReadResult, 0);
    // A valid block without the marker switches the scaling off.
    profile.blocks[3][1] = 0;
    wire::SealBlock(profile.blocks[3]);
    In(host).m_iZMCOMConfgFlow = ZM_START_INIT;
    host.ReadConfig(nullptr, 0x03);
    Feed(Block(0x03));
    EXPECT_FALSE(config.bScalingOn);
}

// A user calibration switched off is a block whose sums were spoiled on purpose: the read stores
// its values all the same, and its read-result word says that it does not validate.
TEST_F(ReadChainTest, ASpoiledUserCalibrationIsStoredWithItsResult) {
    auto& user = profile.blocks[6];  // block 0x82
    ASSERT_EQ(user[0], 0x42);
    for (std::size_t i = 28; i < 32; ++i) user[i] = static_cast<std::uint8_t>(user[i] + 205);
    In(host).m_iZMCOMConfgFlow = ZM_START_INIT;
    host.ReadConfig(nullptr, 0x82);
    Feed(Block(0x82));
    const RotorCalibContent& stored = In(host).m_aSensor[0].sRotorUserCalib;
    EXPECT_EQ(stored.nReadResult, 12);
    EXPECT_EQ(stored.nOffsetA, -12) << "the values are the block's";
    EXPECT_EQ(host.GetLastCommand(), 'D');
    EXPECT_EQ(host.GetBlockNumber(), 0x83) << "the chain goes on";
}

TEST_F(ReadChainTest, StatusAnswerOutsideTheChain) {
    // Twenty bytes change nothing; the twenty-first completes it.
    host.COM_StartInit();
    const Bytes status = Status();
    Feed(Bytes(status.begin(), status.end() - 1));
    EXPECT_EQ(host.GetLastCommand(), 'B');
    Feed(Bytes(status.end() - 1, status.end()));
    EXPECT_EQ(host.GetLastCommand(), 'D');

    // The diagnosis page's status request updates the status and returns to idle.
    In(host).m_aSensor[0].byStatorId = 0;
    In(host).m_iZMCOMConfgFlow = ZM_GET_STATUS_LONG;
    host.ReadStatusLong(nullptr);
    Feed(status);
    EXPECT_EQ(In(host).m_aSensor[0].byStatorId, 5);
    EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
    EXPECT_EQ(host.GetLastCommand(), 'B');
}

TEST_F(ReadChainTest, ConnectionCheckOfASearchCandidate) {
    // The search's check takes the answer already decoded: the candidate keeps rate and address.
    In(host).m_nSearchIndex = 2;
    In(host).m_aPortEntry[2].strName = "COM17   Simulated";
    In(host).m_nBaudrate = 230400;
    In(host).m_aSensor[0].byAddress = 1;
    host.SetTimer(linktimer::FRAME_SEARCH_NO_ANSWER, 200);
    In(host).m_iZMCOMConfgFlow = ZM_CHECK_IF_AMX_USB_QRT_IS_CONNECTED;
    In(host).m_strReceiveCOM = "stored answer";
    host.ZMCOMConfg_AnalyseStatusLong();
    EXPECT_EQ(In(host).m_aPortEntry[2].nBaudrate, 230400);
    EXPECT_EQ(In(host).m_anComBaudrate[17], 230400);
    EXPECT_EQ(In(host).m_aPortEntry[2].byAddress, 1);
    EXPECT_EQ(host.GetAddress0(), 1);
    EXPECT_FALSE(host.IsTimerArmed(linktimer::FRAME_SEARCH_NO_ANSWER));
    EXPECT_EQ(In(host).m_strReceiveCOM, "stored answer") << "not read again";
    // A COM number beyond the table writes nothing.
    In(host).m_aPortEntry[2].strName = "COM300   Simulated";
    host.ZMCOMConfg_AnalyseStatusLong();
    EXPECT_EQ(In(host).m_anComBaudrate[254], -3);
}

// A long-status text handed to the handler as it stands (an answer stored for another address, the
// search's candidate) describes a sensor only when it is the long status, whole and checked: one
// that is not leaves the record as it was and starts no read.
TEST_F(ReadChainTest, AStatusThatDoesNotValidateBecomesNoSensor) {
    const Bytes good = sensorsim::StatusAnswerFrame(profile);
    Bytes badCheck = good;
    badCheck.back() ^= 0x55;
    Bytes otherCommand = good;
    otherCommand[1] = 'A';
    for (const auto& [name, text] : {std::pair{"check", badCheck}, std::pair{"command", otherCommand}}) {
        SCOPED_TRACE(name);
        for (int state : {ZM_START_INIT, ZM_CHECK_IF_AMX_USB_QRT_CHECK_ADDRESSES}) {
            In(host).m_aSensor[0].byStatorId = 0;
            In(host).m_nSearchIndex = 2;
            In(host).m_aPortEntry[2].abyAnswerValid = {0, 0};
            In(host).m_iZMCOMConfgFlow = state;
            host.ReadStatusLong(nullptr);
            In(host).m_strReceiveCOM.assign(text.begin(), text.end());
            host.ZMCOMConfg_AnalyseStatusLong();
            EXPECT_EQ(In(host).m_aSensor[0].byStatorId, 0) << state;
            EXPECT_EQ(host.GetLastCommand(), 'B') << state << ": no block is asked for";
            EXPECT_EQ(In(host).m_aPortEntry[2].abyAnswerValid, (std::array<std::uint8_t, 2>{0, 0})) << state;
            EXPECT_FALSE(host.IsTimerArmed(linktimer::FRAME_SEARCH_CHECK)) << state;
        }
    }
    // The answer itself is taken.
    In(host).m_iZMCOMConfgFlow = ZM_START_INIT;
    In(host).m_strReceiveCOM.assign(good.begin(), good.end());
    host.ZMCOMConfg_AnalyseStatusLong();
    EXPECT_EQ(In(host).m_aSensor[0].byStatorId, profile.statorId);
    EXPECT_EQ(host.GetLastCommand(), 'D');
}

TEST_F(ReadChainTest, SingleReadings) {
    services.swConfigOpen = true;
    host.COM_SingleShotAll(true, -1);
    EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_SINGLE_SHOT);
    Feed(Reading(0xFF, 0xFE, 0x80, 0x00, 0));
    EXPECT_EQ(In(host).m_sValues.anRaw[0], -2);
    EXPECT_EQ(In(host).m_sValues.anRaw[1], -32768);
    EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
    EXPECT_EQ(services.statesAtUpdate, std::vector<int>{ZM_START_MEASURE_SOSM});
    EXPECT_TRUE(services.Called("OnSingleSample"));
    EXPECT_TRUE(services.Called("ShowReadValue(-2,-32768)"));
    EXPECT_FALSE(In(host).m_bShowReadingInSwConfig);

    // On a sensor with a digital input, reading B is that input.
    SENSORRECORD& r = In(host).m_aSensor[0];
    r.bAmxUsb = true;
    r.bNoDigitalInput = false;
    r.byStatorId = 5;
    for (const auto& [high, low, input] : {std::tuple{0x80, 0x00, 0}, {0x00, 0x00, 1}, {0x7F, 0xFF, 1}}) {
        host.COM_SingleShot();
        Feed(Reading(0, 1, static_cast<std::uint8_t>(high), static_cast<std::uint8_t>(low), 0));
        EXPECT_EQ(In(host).m_sValues.anRaw[1], input);
    }
    EXPECT_EQ(services.CountOf("ShowReadValue(-2,-32768)"), 1) << "shown only when asked for";

    // Idle: the reading is dispatched but not decoded.
    In(host).m_sValues.anRaw[0] = 99;
    Feed(Reading(0, 1, 0, 0, 0));
    EXPECT_EQ(In(host).m_sValues.anRaw[0], 99);
}

TEST_F(ReadChainTest, MoreThanOneSensorOnTheBusIsReportedAtTheEnd) {
    In(host).m_nActiveEntry = 2;
    In(host).m_aPortEntry[2].strName = "COM7   Bus";
    In(host).m_aPortEntry[2].abyAnswerValid = {1, 1};
    host.COM_StartInit();
    AnswerChain();
    Feed(Reading(0, 0, 0, 0, 0));
    ASSERT_EQ(Boxes().size(), 1u);
    // The port named as the connection page lists it.
    EXPECT_EQ(Boxes()[0],
              plat::LoadStringOrEmpty(6359) + " \"COM7   [Bus]\" " + plat::LoadStringOrEmpty(6360));
    EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE) << "the initialisation completes all the same";
}

TEST_F(ReadChainTest, EndOfConnectionWithSeveralSensors) {
    In(host).m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
    In(host).m_nSensorsFound = 2;
    services.interfacePorts = 2;
    In(host).m_bConfigDone = true;
    host.ZMCOMConfg_ScheduleConnectionEnd();
    EXPECT_FALSE(In(host).m_bConfigDone);
    ASSERT_TRUE(host.IsTimerArmed(linktimer::FRAME_END_PORT_SEARCH));
    EXPECT_FALSE(host.IsTimerArmed(linktimer::FRAME_CONNECTION_END));
    clock.Advance(100);
    EXPECT_TRUE(services.Called("DetectMultiportDevices"));

    In(host).m_nMultiportDetectionOff = 1;
    host.ZMCOMConfg_ScheduleConnectionEnd();
    EXPECT_TRUE(host.IsTimerArmed(linktimer::FRAME_CONNECTION_END));
}

// --- Time-outs ---------------------------------------------------------------------------------

TEST_F(ReadChainTest, AnUnansweredStatusIsAskedForOnceMoreThenTheConnectionCountsAsUnstable) {
    host.COM_StartInit();
    clock.Advance(100);
    EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_START_INIT) << "asked once more";
    clock.Advance(999);
    EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_START_INIT) << "the second wait is a full answer time-out";
    EXPECT_TRUE(Boxes().empty());
    clock.Advance(1);
    EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
    EXPECT_TRUE(services.Called("OnSensorDetached"));
    EXPECT_FALSE(services.waitCursor);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "The connection to the USB-Device is not stable. Please check the connection.");
}

TEST_F(ReadChainTest, ALateStatusWithinTheRetryIsTaken) {
    host.COM_StartInit();
    clock.Advance(600);
    Feed(Status());
    clock.Advance(500);
    EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_START_INIT);
    EXPECT_EQ(host.GetBlockNumber(), 0x00);
    // The answer to the repeated request comes after it and is passed over; the read goes on.
    Feed(Status());
    Feed(Block(0x00));
    EXPECT_EQ(host.GetBlockNumber(), 0x01);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ReadChainTest, ASensorThatStopsAnsweringMidChainLeavesTheLinkIdleWithAMessage) {
    services.languageOffset = 0;
    host.COM_StartInit();
    AnswerChain(3);  // status and blocks 0 to 2 answered; block 3 is not
    EXPECT_EQ(host.GetBlockNumber(), 0x03);
    clock.Advance(999);
    EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_START_INIT);
    EXPECT_FALSE(host.COM_IsSensorReady()) << "closing the program waits";
    clock.Advance(1);
    EXPECT_EQ(host.GetBlockNumber(), 0x03) << "the same block asked for again";
    EXPECT_TRUE(Boxes().empty());
    clock.Advance(1000);
    EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
    EXPECT_TRUE(host.COM_IsSensorReady());
    EXPECT_FALSE(In(host).m_bConfigBusy);
    EXPECT_EQ(In(host).MAIN_FKTPTR, nullptr);
    EXPECT_TRUE(services.Called("OnSensorDetached"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], plat::LoadStringOrEmpty(5950));
    EXPECT_NE(Boxes()[0].find("antwortet nicht"), std::string::npos);
}

TEST_F(ReadChainTest, AnAnswerToTheRepeatedRequestLetsTheChainGoOn) {
    host.COM_StartInit();
    AnswerChain(5);
    clock.Advance(1000);
    Feed(Block(0x81));
    clock.Advance(1500);
    EXPECT_EQ(host.GetBlockNumber(), 0x82);
    EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_START_INIT) << "the new request has its own time";
    EXPECT_TRUE(Boxes().empty());
    // The original answer arriving late as well is dropped.
    Feed(Block(0x81));
    EXPECT_EQ(host.COM_GetDroppedFrames(), 1u);
    Feed(Block(0x82));
    EXPECT_EQ(host.GetBlockNumber(), 0x83);
}

TEST_F(ReadChainTest, ARestartOfTheSensorMidChainRestartsTheRead) {
    host.COM_StartInit();
    AnswerChain(2);
    Feed(Bytes{0x02, 0x40, 0xFF, 0x01, 0x01, 0x00, 0x41, 0x42});  // hello: the sensor restarted
    EXPECT_EQ(host.GetLastCommand(), 'B');
    clock.Advance(1000);  // the repeated request asks for the status
    EXPECT_EQ(host.GetLastCommand(), 'B');
    AnswerChain();
    Feed(Reading(0, 0, 0, 0, 0));
    EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ReadChainTest, ASearchCandidateThatStopsAnsweringMovesTheSearchOn) {
    In(host).m_nSearchIndex = 3;
    In(host).m_iZMCOMConfgFlow = ZM_CHECK_IF_AMX_USB_QRT_IS_CONNECTED;
    host.ReadConfig(nullptr, 0x00);
    Feed(Block(0x00));
    EXPECT_TRUE(services.Called("StepProgress(0)"));
    EXPECT_EQ(host.GetBlockNumber(), 0x01);
    clock.Advance(2000);
    EXPECT_EQ(In(host).m_aPortEntry[3].nState, PORT_STATE_NO_ANSWER);
    EXPECT_TRUE(host.IsTimerArmed(linktimer::FRAME_SEARCH_NEXT_PORT));
    EXPECT_TRUE(Boxes().empty());
}

// At the end of a search that found an interface, the port whose sensor is being read is closed so
// that the interface's ports are grouped and opened one by one: the read is given up with it, and
// none of its waits ends the interface's connection, being made meanwhile, as unstable. Nor does the
// status's wait, once the link has gone over to another sequence without it.
TEST_F(ReadChainTest, AReadGivenUpForTheGroupingOfAnInterfaceLeavesNoWaitBehind) {
    host.COM_StartInit();
    host.SetTimer(linktimer::FRAME_END_PORT_SEARCH, 20);
    clock.Advance(20);
    EXPECT_TRUE(services.Called("DetectMultiportDevices"));
    EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
    EXPECT_FALSE(services.paneWindow.IsTimerArmed(linktimer::PANE_INIT_TIMEOUT));
    EXPECT_FALSE(In(host).m_bConfigBusy);
    In(host).m_iZMCOMConfgFlow = ZMX_REACTIVATE_SENSORS;  // the interface's ports being opened
    clock.Advance(3000);
    EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZMX_REACTIVATE_SENSORS);

    In(host).m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
    host.COM_StartInit();
    In(host).m_iZMCOMConfgFlow = ZMX_REACTIVATE_SENSORS;
    clock.Advance(3000);
    EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZMX_REACTIVATE_SENSORS);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(services.Called("OnSensorDetached"));
}

TEST_F(ReadChainTest, ATimeOutAfterTheChainMovedOnDoesNothing) {
    host.COM_StartInit();
    AnswerChain(1);
    In(host).m_iZMCOMConfgFlow = ZM_STOP_MEASURE;  // something else took over
    clock.Advance(3000);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(services.Called("OnSensorDetached"));
}

}  // namespace
