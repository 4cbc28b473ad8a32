// Configuration writes and the calibration read-in against a simulated sensor on a pseudo-terminal,
// through the real port manager: every written block is compared byte for byte with a block built
// here from the block layouts, the sensor's restart is waited for and the block read again must
// hold what was written; refused writes leave everything as it was; a read-in averages what the
// sensor answered.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>

#include "platform/DialogService.h"
#include "platform/StringTable.h"
#include "ports/PortManGui.h"
#include "sensorlink/LinkHost.h"
#include "sensorlink/LinkTimers.h"
#include "tests/sensorlink/ChainExpect.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/sensorlink/LinkTestServices.h"
#include "tests/support/TestSupport.h"
#include "tools/sensor-sim/SensorSim.h"

namespace {

using linktest::CLinkTestServices;
using linktest::Text;
using testsupport::PumpUntil;

// The time limit, in milliseconds, for every PumpUntil wait on the simulated sensor.
constexpr int kLongWaitMs = 20000;

// Whole seconds since the epoch, the unit of the 4-byte date in a written block. Readings taken
// before and after a write bracket its date.
std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The expected write frame: the block as the sensor answered it, turned into an 'F' frame with the
// link's address bytes, the given content bytes (block offset -> value) and freshly computed block
// sums (s1 the byte sum, s2 the sum of the running s1 with end-around carry), spoiled on request.
std::string ExpectedWrite(std::string answer, std::uint8_t blockNumber, std::uint8_t address,
                          const std::map<int, std::uint8_t>& content, bool spoil) {
    // Turns the stored answer into a write frame of the same 40 bytes. Block offset k sits at
    // frame index 6 + k, so content keys are block offsets.
    answer[1] = 'F';
    answer[2] = static_cast<char>(address);
    answer[3] = static_cast<char>(0xFF);
    answer[5] = static_cast<char>(blockNumber);
    for (const auto& [offset, value] : content)
        answer[static_cast<std::size_t>(6 + offset)] = static_cast<char>(value);
    // The sums cover frame bytes 6 to 33, the block's 28 content bytes. For two bytes 0x10 and
    // 0x20: s1 goes 16 then 48, and s2 goes 16 then 64. Whenever s2 passes 65535, 65535 is
    // subtracted, carrying the overflow back around.
    unsigned s1 = 0;
    unsigned s2 = 0;
    for (int i = 6; i < 34; ++i) {
        s1 = (s1 + static_cast<std::uint8_t>(answer[static_cast<std::size_t>(i)])) % 65536;
        s2 += s1;
        if (s2 > 65535) s2 -= 65535;
    }
    // Both sums are stored high byte first at indices 34 to 37.
    const std::uint8_t sums[4] = {static_cast<std::uint8_t>(s1 >> 8), static_cast<std::uint8_t>(s1),
                                  static_cast<std::uint8_t>(s2 >> 8), static_cast<std::uint8_t>(s2)};
    for (int i = 0; i < 4; ++i)
        answer[static_cast<std::size_t>(34 + i)] = static_cast<char>(spoil ? (sums[i] + 205) % 256 : sums[i]);
    // The frame check covers the 37 bytes from index 1 to 37, leaving out the start byte. Its two
    // bytes end the frame at indices 38 and 39.
    const auto check =
        CTalvik_Send::ComputeCheck(std::span(reinterpret_cast<const std::uint8_t*>(answer.data()) + 1, 37));
    answer[38] = static_cast<char>(check[0]);
    answer[39] = static_cast<char>(check[1]);
    return answer;
}

// The date of a written frame (block offsets 1-4, high byte first).
std::int64_t DateOf(const std::string& frame) {
    // Frame indices 7 to 10 are block offsets 1 to 4. For bytes 0x00 0x00 0x01 0x00 the result is
    // 256.
    std::int64_t t = 0;
    for (int i = 7; i < 11; ++i) t = (t << 8) | static_cast<std::uint8_t>(frame[static_cast<std::size_t>(i)]);
    return t;
}

// Copying the written date into the expected content lets the comparison accept whatever date the
// link chose, while every other byte is still checked.
std::map<int, std::uint8_t> DateBytes(const std::string& frame) {
    std::map<int, std::uint8_t> bytes;
    for (int i = 1; i <= 4; ++i) bytes[i] = static_cast<std::uint8_t>(frame[static_cast<std::size_t>(6 + i)]);
    return bytes;
}

// The link host of a program whose port search finds the sensor again after a baud-rate change:
// here the port is simply reopened at the new rate and the sensor read anew.
class CReconnectingHost : public CLinkHost {
public:
    // Only the baud-search timer is handled here; every other timer goes to the base host. The
    // timer is killed first so the reconnect runs once. The receive buffer is emptied so bytes
    // received at the old rate are not analysed after the switch.
    void OnTimer(UINT_PTR id) override {
        if (id != linktimer::FRAME_BAUD_SEARCH) return CLinkHost::OnTimer(id);
        KillTimer(id);
        CComPortProbe in(*this);
        in.m_strReceiveCOM.clear();
        in.m_nBaudrate = in.m_nNewBaudrate;
        COM_CreatePortMan(GetSafeHwnd());
        if (in.m_pPort->Open(portName, nullptr, 256)) COM_StartInit();
    }
    std::string portName;
};

class ConfigWritesE2E : public testing::Test {
protected:
    // The sensor is added and the simulator started before the host exists. The host's baud rate
    // is set before the port manager is created, the same order the reconnecting host uses.
    void Start(const sensorsim::SensorProfile& profile) {
        port = sim.AddSensor(profile);
        ASSERT_TRUE(sim.Start());
        host = std::make_unique<CReconnectingHost>();
        host->portName = Sensor().ComName();
        services.Attach(*host);
        In(*host).m_nBaudrate = Sensor().OwnBaud();
        host->COM_CreatePortMan(host->GetSafeHwnd());
        ASSERT_TRUE(In(*host).m_pPort->Open(Sensor().ComName(), nullptr, 256));
    }
    sensorsim::CSimPort& Sensor() { return sim.Port(port); }
    // Runs an initialisation to its end (the n-th since the start).
    void AwaitConnection(int n) {
        ASSERT_TRUE(PumpUntil([&] { return services.CountOf("SetViewBarTitles") >= n; }, kLongWaitMs))
            << "state " << In(*host).m_iZMCOMConfgFlow;
        ASSERT_EQ(In(*host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
    }
    void Connect() {
        host->COM_StartInit();
        AwaitConnection(1);
    }
    // The block as the simulated sensor now holds it, which is what a fresh read would return.
    std::string StoredAnswer(std::uint8_t blockNumber) { return Text(Sensor().BlockAnswer(blockNumber)); }
    // Returns an empty string when nothing has been written yet.
    std::string LastWritten() {
        const auto blocks = Sensor().WrittenBlocks();
        return blocks.empty() ? std::string{} : Text(blocks.back().frame);
    }
    std::size_t WriteCount() { return Sensor().WrittenBlocks().size(); }
    std::vector<std::string> Boxes() { return testsupport::ScriptedDialogs().ShownTexts(); }
    static std::string English(int n) { return plat::LoadStringOrEmpty(static_cast<UINT>(6000 + n)); }

    sensorsim::CSensorSim sim;
    int port = -1;
    CLinkTestServices services;
    std::unique_ptr<CReconnectingHost> host;
};

TEST_F(ConfigWritesE2E, DeactivatingAndActivatingTheUserCalibrationKeepsItsContent) {
    Start(*sensorsim::MakeProfile("pair"));
    Connect();
    // 3 is the state the reactivation below returns to, and 2 the state after deactivation, when
    // the sensor runs on its factory calibration.
    ASSERT_EQ(In(*host).m_aSensor[0].byCalibState, 3);
    const std::string userBlock = StoredAnswer(0x82);
    const std::uint8_t address = host->GetAddress0();

    ASSERT_FALSE(host->COM_ZMCOMConfgUserCalibActivate(0)) << "already active: nothing to do";
    ASSERT_TRUE(host->COM_ZMCOMConfgUserCalibDeactivate(0));
    EXPECT_TRUE(In(*host).m_bConfigBusy);
    EXPECT_FALSE(services.calibButtonsEnabled);
    AwaitConnection(2);
    ASSERT_EQ(WriteCount(), 1u);
    auto written = Sensor().WrittenBlocks().back();
    EXPECT_TRUE(written.accepted);
    EXPECT_FALSE(written.sumsValid);
    // The deactivation changes no content byte, not even the date. Only the sums are spoiled.
    EXPECT_EQ(Text(written.frame), ExpectedWrite(userBlock, 0x82, address, {}, true))
        << "content and date as read";
    EXPECT_EQ(Sensor().Counters().restarts, 1u);
    EXPECT_EQ(In(*host).m_aSensor[0].byCalibState, 2) << "the sensor runs on its factory calibration";
    EXPECT_FALSE(In(*host).m_bConfigBusy);
    EXPECT_TRUE(Boxes().empty()) << "the block read again holds what was written";

    // The seconds before and after reactivation bound the date the link writes into the block.
    const std::int64_t before = Now();
    ASSERT_TRUE(host->COM_ZMCOMConfgUserCalibActivate(0));
    AwaitConnection(3);
    const std::int64_t after = Now();
    written = Sensor().WrittenBlocks().back();
    EXPECT_TRUE(written.sumsValid);
    const std::string frame = Text(written.frame);
    EXPECT_GE(DateOf(frame), before);
    EXPECT_LE(DateOf(frame), after);
    // The same block as read, with the new date and valid sums.
    EXPECT_EQ(frame, ExpectedWrite(userBlock, 0x82, address, DateBytes(frame), false));
    EXPECT_EQ(In(*host).m_aSensor[0].byCalibState, 3);
    EXPECT_EQ(Sensor().Counters().restarts, 2u);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ConfigWritesE2E, ANewUserCalibrationCarriesTheAdjustment) {
    Start(*sensorsim::MakeProfile("pair"));
    Connect();
    const std::string userBlock = StoredAnswer(0x82);
    // The expected bytes below follow from these values, each high byte first: gain A 0x1234 at
    // offsets 5 and 6, offset A -2 as 0xFF 0xFE, gain B 7 as 0x00 0x07, offset B 32767 as 0x7F
    // 0xFF, control A 40000 as 0x9C 0x40, and control B 0 as two zero bytes.
    In(*host).m_sCalib[0].nAdjustGain = 0x1234;
    In(*host).m_sCalib[0].nAdjustOffset = -2;
    In(*host).m_sCalib[0].nAdjustControl = 40000;
    In(*host).m_sCalib[1].nAdjustGain = 7;
    In(*host).m_sCalib[1].nAdjustOffset = 32767;
    In(*host).m_sCalib[1].nAdjustControl = 0;
    // The nominal counts go to offsets 17 to 20: 30000 as 0x75 0x30 and 65535 as 0xFF 0xFF.
    // Offsets 21 to 24 are written as zero.
    services.nominalCount = {30000, 65535};

    // With adjustUserCalib false the link refuses before starting any flow.
    services.adjustUserCalib = false;
    EXPECT_FALSE(host->COM_ZMCOMConfgSetNewUserCalib()) << "the factory calibration is never written";
    EXPECT_EQ(In(*host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);

    services.adjustUserCalib = true;
    ASSERT_TRUE(host->COM_ZMCOMConfgSetNewUserCalib());
    AwaitConnection(2);
    EXPECT_TRUE(services.Called("AdvanceProgress(1)"));
    const std::string frame = LastWritten();
    auto content = DateBytes(frame);
    const std::map<int, std::uint8_t> fields = {{5, 0x12},  {6, 0x34},  {7, 0xFF},  {8, 0xFE},  {9, 0x00},
                                                {10, 0x07}, {11, 0x7F}, {12, 0xFF}, {13, 0x9C}, {14, 0x40},
                                                {15, 0x00}, {16, 0x00}, {17, 0x75}, {18, 0x30}, {19, 0xFF},
                                                {20, 0xFF}, {21, 0x00}, {22, 0x00}, {23, 0x00}, {24, 0x00}};
    content.insert(fields.begin(), fields.end());
    EXPECT_EQ(frame, ExpectedWrite(userBlock, 0x82, host->GetAddress0(), content, false));
    EXPECT_EQ(In(*host).m_aSensor[0].sRotorUserCalib.nGainA, 0x1234u) << "read again after the restart";
    EXPECT_EQ(In(*host).m_aSensor[0].sRotorUserCalib.nOffsetB, 32767);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ConfigWritesE2E, AValueAFieldCannotHoldIsRefusedBeforeAnythingIsSent) {
    Start(*sensorsim::MakeProfile("pair"));
    Connect();
    const std::string copy = In(*host).m_strBlockRtUserCalib;
    struct Case {
        const char* name;
        int offsetA;
        int gainA;
    };
    // Offsets must fit a signed 16-bit field (-32767 to 32767 here) and gains an unsigned one (0
    // to 65535). Each case is exactly one step past a limit.
    for (const Case& c : {Case{"offset 32768", 32768, 100}, Case{"offset -32768", -32768, 100},
                          Case{"gain 65536", 0, 65536}, Case{"negative gain", 0, -1}}) {
        SCOPED_TRACE(c.name);
        // Cleared for each case so exactly one range box is expected per value.
        testsupport::ScriptedDialogs().Clear();
        In(*host).m_sCalib[0].nAdjustOffset = c.offsetA;
        In(*host).m_sCalib[0].nAdjustGain = c.gainA;
        EXPECT_FALSE(host->COM_ZMCOMConfgSetNewUserCalib());
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0], English(CComPort::TEXT_WRITE_VALUE_OUT_OF_RANGE));
        EXPECT_EQ(In(*host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
        EXPECT_FALSE(In(*host).m_bConfigBusy);
    }
    // Gives any send that slipped through time to reach the sensor before the write count is
    // checked.
    testsupport::PumpFor(300);
    EXPECT_EQ(WriteCount(), 0u);
    EXPECT_EQ(In(*host).m_strBlockRtUserCalib, copy);
}

TEST_F(ConfigWritesE2E, AScaleFactorTheSensorFloatCannotHoldIsRefused) {
    Start(*sensorsim::MakeProfile("pair"));
    Connect();
    const StatorSoftwareConfigContent config = In(*host).m_aSensor[0].sStatorSoftwareConfig;
    const std::string copy = In(*host).m_strBlockStSoftwareConfig;
    // 1e300 lies outside the range of the sensor's float field.
    In(*host).m_aSensor[0].sStatorSoftwareConfig.dScaleFactorA = 1e300;
    EXPECT_FALSE(host->COM_ZMCOMConfgSetSoftwareConfigBlock(0, ZM_CNFG_SW_CONFIG_SET_SCALING_A));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], English(CComPort::TEXT_WRITE_VALUE_OUT_OF_RANGE));
    EXPECT_EQ(In(*host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
    // The factor is restored so the whole struct can be compared. Equality then also shows that
    // the scaling flag was not changed.
    In(*host).m_aSensor[0].sStatorSoftwareConfig.dScaleFactorA = config.dScaleFactorA;
    EXPECT_EQ(In(*host).m_aSensor[0].sStatorSoftwareConfig, config) << "the scaling flag was not set";
    EXPECT_EQ(In(*host).m_strBlockStSoftwareConfig, copy);
    testsupport::PumpFor(300);
    EXPECT_EQ(WriteCount(), 0u);
}

TEST_F(ConfigWritesE2E, AnUncertaintyOnTheFactoryCalibrationWritesTheFactoryContentAsUserBlock) {
    Start(*sensorsim::MakeProfile("pair"));
    Connect();
    // The deactivation first puts the sensor on its factory calibration, the case under test.
    ASSERT_TRUE(host->COM_ZMCOMConfgUserCalibDeactivate(0));
    AwaitConnection(2);
    ASSERT_EQ(In(*host).m_aSensor[0].byCalibState, 2);
    const std::string factory = StoredAnswer(0x81);
    services.inaccuracyAction = 0;
    ASSERT_TRUE(host->COM_ZMCOMConfgSetInaccuracyUserCalib(0, 4.9));
    AwaitConnection(3);
    const std::string frame = LastWritten();
    auto content = DateBytes(frame);
    // The content comes from the factory block (0x81) but is sent as block 0x82. Offset 0 and the
    // uncertainty bytes differ from the factory answer.
    content[0] = 0x42;
    // 4.9 percent times 10000 is 49000, which is 0xBF68 high byte first at offsets 21 and 22.
    content[21] = 0xBF;  // 49000
    content[22] = 0x68;
    EXPECT_EQ(frame, ExpectedWrite(factory, 0x82, host->GetAddress0(), content, false));
    EXPECT_EQ(In(*host).m_aSensor[0].byCalibState, 3);
    EXPECT_EQ(In(*host).m_aSensor[0].sRotorUserCalib.nUncertaintyA, 49000u);
    EXPECT_EQ(In(*host).m_aSensor[0].sRotorUserCalib.nGainA,
              In(*host).m_aSensor[0].sRotorFactoryCalib.nGainA);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ConfigWritesE2E, LowPassForASensorOfAMultiSensorInterfaceGoesToItsOwnPort) {
    auto profile = *sensorsim::MakeProfile("pair");
    // The second sensor is added before Start, so Start's AddSensor creates the first port the
    // host connects to.
    const int second = sim.AddSensor(profile);
    Start(profile);
    Connect();
    // Its answers arrive on the multi-sensor receive path, which is not looked at here.
    auto other = std::make_unique<CPortManGui>(host->GetSafeHwnd(), MultiPortEventMessage(2),
                                               MultiPortDataMessage(2), true, false);
    // The second port is opened by hand at that sensor's rate with 8-bit bytes, because the host
    // only opens the first.
    other->m_dcb.BaudRate = static_cast<DWORD>(sim.Port(second).OwnBaud());
    other->m_dcb.ByteSize = 8;
    ASSERT_TRUE(other->Open(sim.Port(second).ComName(), nullptr, 256));
    const std::string operation = Text(sim.Port(second).BlockAnswer(0x02));
    // Slot 2 gets a copy of slot 0's record and the second port. Slot 0 is given different filter
    // values, so a frame sent to the wrong port would not match.
    In(*host).m_nCountActivePorts = 2;
    In(*host).m_pPortOfSensor[0] = In(*host).m_pPort.get();
    In(*host).m_pPortOfSensor[2] = other.get();
    In(*host).m_aSensor[2] = In(*host).m_aSensor[0];
    services.lowPassHz[2] = {400, 65535};
    services.lowPassHz[0] = {1, 1};
    ASSERT_TRUE(host->COM_ZMCOMConfgSetNewLowPassFilter(2));
    ASSERT_TRUE(PumpUntil([&] { return !sim.Port(second).WrittenBlocks().empty(); }, kLongWaitMs));
    EXPECT_TRUE(Sensor().WrittenBlocks().empty());
    const std::string frame = Text(sim.Port(second).WrittenBlocks().back().frame);
    auto content = DateBytes(frame);
    // 400 Hz is 0x01 0x90 and 65535 is 0xFF 0xFF, at offsets 13 to 16.
    content[13] = 0x01;
    content[14] = 0x90;
    content[15] = 0xFF;
    content[16] = 0xFF;
    EXPECT_EQ(frame, ExpectedWrite(operation, 0x02, host->GetAddress0(), content, false));
    // The count and port pointers are reset before the extra port closes, so the link keeps no
    // pointer to it.
    In(*host).m_nCountActivePorts = 1;
    In(*host).m_pPortOfSensor.fill(nullptr);
    other->Close(false);
}

TEST_F(ConfigWritesE2E, UncertaintyIsWrittenInTenThousandthsOfAPercent) {
    Start(*sensorsim::MakeProfile("pair"));
    Connect();
    const std::string userBlock = StoredAnswer(0x82);
    // 5.0 is refused here while 4.9 was accepted in an earlier test. Zero and negative values are
    // refused as well.
    for (double refused : {5.0, 0.0, -1.0})
        EXPECT_FALSE(host->COM_ZMCOMConfgSetInaccuracyUserCalib(0, refused));
    services.inaccuracyUserCalib = false;
    EXPECT_FALSE(host->COM_ZMCOMConfgSetInaccuracyUserCalib(0, 0.05)) << "not for the factory calibration";
    services.inaccuracyUserCalib = true;
    services.inaccuracyAction = 1;  // channel B
    ASSERT_TRUE(host->COM_ZMCOMConfgSetInaccuracyUserCalib(0, 0.05));
    AwaitConnection(2);
    ASSERT_EQ(WriteCount(), 1u);
    const std::string frame = LastWritten();
    auto content = DateBytes(frame);
    // 0.05 percent is 500 ten-thousandths, 0x01 0xF4, at channel B's offsets 23 and 24.
    content[23] = 0x01;
    content[24] = 0xF4;
    EXPECT_EQ(frame, ExpectedWrite(userBlock, 0x82, host->GetAddress0(), content, false));
    EXPECT_EQ(In(*host).m_aSensor[0].sRotorUserCalib.nUncertaintyB, 500u);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ConfigWritesE2E, ARefusedWriteLeavesTheLinkAndTheSensorAsTheyWere) {
    Start(*sensorsim::MakeProfile("pair"));
    Connect();
    const SENSORRECORD record = In(*host).m_aSensor[0];
    const std::string userCopy = In(*host).m_strBlockRtUserCalib;
    const std::string stored = StoredAnswer(0x82);
    // On the factory calibration the uncertainty write is built from the factory block; refused, the
    // link's user copy must not have become the factory content.
    In(*host).m_aSensor[0].byCalibState = 2;
    Sensor().NakNextWrites(1, '?');
    ASSERT_TRUE(host->COM_ZMCOMConfgSetInaccuracyUserCalib(0, 1.5));
    ASSERT_TRUE(PumpUntil([&] { return !Boxes().empty(); }, kLongWaitMs));
    EXPECT_EQ(Boxes()[0], English(CComPort::TEXT_WRITE_REFUSED));
    EXPECT_FALSE(Sensor().WrittenBlocks().back().accepted);
    EXPECT_EQ(In(*host).m_strBlockRtUserCalib, userCopy);
    // The calibration state is put back by hand. A refusal may differ from the record taken before
    // it only in the NAK code it leaves behind.
    In(*host).m_aSensor[0].byCalibState = record.byCalibState;
    SENSORRECORD expected = record;
    expected.byNakCode = '?';
    EXPECT_EQ(In(*host).m_aSensor[0], expected);
    EXPECT_EQ(In(*host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
    EXPECT_FALSE(In(*host).m_bConfigBusy);
    EXPECT_TRUE(services.calibButtonsEnabled);
    testsupport::PumpFor(400);
    EXPECT_EQ(Sensor().Counters().restarts, 0u);
    EXPECT_EQ(StoredAnswer(0x82), stored);
}

TEST_F(ConfigWritesE2E, AWriteTheSensorNeverAcknowledgesEndsIdleWithAMessage) {
    Start(*sensorsim::MakeProfile("pair"));
    Connect();
    const SENSORRECORD record = In(*host).m_aSensor[0];
    const std::string copy = In(*host).m_strBlockRtUserCalib;
    // From here on the sensor answers nothing, so the write is never acknowledged.
    Sensor().Vanish();
    ASSERT_TRUE(host->COM_ZMCOMConfgSetInaccuracyUserCalib(0, 1.0));
    EXPECT_TRUE(In(*host).m_bConfigBusy);
    ASSERT_TRUE(PumpUntil([&] { return !Boxes().empty(); }, kLongWaitMs));
    EXPECT_EQ(Boxes()[0], English(CComPort::TEXT_WRITE_NOT_CONFIRMED));
    EXPECT_EQ(In(*host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
    EXPECT_FALSE(In(*host).m_bConfigBusy);
    EXPECT_TRUE(services.calibButtonsEnabled);
    EXPECT_EQ(In(*host).m_strBlockRtUserCalib, copy);
    EXPECT_EQ(In(*host).m_aSensor[0], record);
}

TEST_F(ConfigWritesE2E, BaudRateTo230400AndBack) {
    auto profile = *sensorsim::MakeProfile("pair");
    profile.SetBaud(115200);
    Start(profile);
    ASSERT_EQ(Sensor().OwnBaud(), 115200);
    Connect();
    const std::uint8_t address = host->GetAddress0();

    // Only the connected sensor's row can be given a new rate.
    EXPECT_FALSE(host->COM_ZMCOMConfgSetNewBaudrate(In(*host).m_nActiveEntry + 1, 16));
    // Code 12 is refused as an unknown baud code, and a row other than the active one is refused
    // before that. Each refusal shows its own box, in call order.
    EXPECT_FALSE(host->COM_ZMCOMConfgSetNewBaudrate(In(*host).m_nActiveEntry, 12));
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0], English(CComPort::TEXT_BAUD_ONLY_ACTIVE_ROW));
    EXPECT_EQ(Boxes()[1], English(CComPort::TEXT_BAUD_CODE_UNKNOWN));
    testsupport::ScriptedDialogs().Clear();

    int connections = 1;
    // Code 16 goes with 230400 and 9 with 115200, as the stored operation block's offset 10 shows
    // after each change.
    for (const auto& [baud, code] : {std::pair{230400, 16}, std::pair{115200, 9}}) {
        SCOPED_TRACE(baud);
        // Read again on each pass, because the previous pass rewrote this block.
        const std::string operation = StoredAnswer(0x02);
        services.selectedRow = In(*host).m_nActiveEntry;
        services.rowBaudText = baud == 230400 ? "230.4k" : "115200";
        // The chosen-rate timer starts the change from services.selectedRow and
        // services.rowBaudText. After the write the reconnecting host reopens the port at the new
        // rate, which completes the next connection.
        host->SetTimer(linktimer::FRAME_NEW_BAUDRATE_CHOSEN, 10);
        AwaitConnection(++connections);
        EXPECT_EQ(Sensor().OwnBaud(), baud);
        EXPECT_EQ(Sensor().SeenBaud(), baud) << "the link is connected at the new rate";
        EXPECT_EQ(In(*host).m_aSensor[0].sStatorOperation.byBaudCode, code);
        const std::string frame = LastWritten();
        auto content = DateBytes(frame);
        content[10] = static_cast<std::uint8_t>(code);
        EXPECT_EQ(frame, ExpectedWrite(operation, 0x02, address, content, false));
        EXPECT_TRUE(Boxes().empty());
    }
    // The link still talks to the sensor.
    services.calls.clear();
    // A single shot that reaches OnSingleSample shows the link still talks to the sensor at the
    // restored rate.
    host->COM_SingleShotAll(false, -1);
    EXPECT_TRUE(PumpUntil([&] { return services.Called("OnSingleSample"); }, kLongWaitMs));
}

TEST_F(ConfigWritesE2E, LowPassFilterGoesToTheSensorAndItRestarts) {
    Start(*sensorsim::MakeProfile("pair"));
    Connect();
    const std::string operation = StoredAnswer(0x02);
    services.lowPassHz[0] = {1000, 2500};
    ASSERT_TRUE(host->COM_ZMCOMConfgSetNewLowPassFilter(0));
    // The write restarts the sensor. The test waits until it has restarted and is powered again
    // before waiting for the busy state to end.
    ASSERT_TRUE(
        PumpUntil([&] { return Sensor().Counters().restarts == 1 && Sensor().Powered(); }, kLongWaitMs));
    ASSERT_TRUE(PumpUntil([&] { return !In(*host).m_bConfigBusy; }, kLongWaitMs))
        << "the hello ends the busy state";
    // After a filter write the flow stays in this state rather than returning to ZM_STOP_MEASURE.
    EXPECT_EQ(In(*host).m_iZMCOMConfgFlow, ZM_CNFG_NEW_LOW_PASS_IS_SETTED);
    const std::string frame = LastWritten();
    auto content = DateBytes(frame);
    // 1000 is 0x03E8 and 2500 is 0x09C4, each high byte first, at offsets 13 to 16.
    content[13] = 0x03;
    content[14] = 0xE8;
    content[15] = 0x09;
    content[16] = 0xC4;
    EXPECT_EQ(frame, ExpectedWrite(operation, 0x02, host->GetAddress0(), content, false));
    EXPECT_EQ(In(*host).m_aSensor[0].sStatorOperation.nLowPassA, 1000u);
    EXPECT_EQ(In(*host).m_aSensor[0].sStatorOperation.nLowPassB, 2500u);
    // Bytes 6 to 33 are the content without the sums, so this checks only what the sensor stored.
    EXPECT_EQ(StoredAnswer(0x02).substr(6, 28), frame.substr(6, 28)) << "the sensor holds it";
}

// The nine serial bytes of the rotor operation block (offsets 17 to 25) for two serial texts.
std::map<int, std::uint8_t> SerialBytes(std::string_view a, std::string_view b) {
    // PackSerials turns the two serial texts into the nine bytes placed at block offsets 17 to 25.
    std::map<int, std::uint8_t> bytes;
    const auto packed = sensorsim::wire::PackSerials(a, b);
    for (int i = 0; i < 9; ++i) bytes[17 + i] = packed[static_cast<std::size_t>(i)];
    return bytes;
}

TEST_F(ConfigWritesE2E, SerialNumbersAndSoftwareConfiguration) {
    Start(*sensorsim::MakeProfile("pair"));
    Connect();
    const std::string rotorOperation = StoredAnswer(0x83);
    services.calls.clear();
    // Nothing typed: nothing to write.
    host->SetTimer(linktimer::FRAME_SERIAL_NUMBER_WRITE, 10);
    testsupport::PumpFor(50);
    EXPECT_EQ(WriteCount(), 0u);
    // Channel A's new serial number; channel B's goes back as read.
    host->COM_SetRotorSerialNumber(0, 0, "NEW 1?");
    host->SetTimer(linktimer::FRAME_SERIAL_NUMBER_WRITE, 10);
    ASSERT_TRUE(PumpUntil([&] { return services.Called("OnSerialNumberWriteEnded(0,1)"); }, kLongWaitMs));
    EXPECT_TRUE(services.Called("OnSensorConnected(0)"));
    EXPECT_EQ(In(*host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
    EXPECT_FALSE(In(*host).m_bConfigBusy) << "the panes can be switched again";
    std::string frame = LastWritten();
    std::map<int, std::uint8_t> content = DateBytes(frame);
    // merge adds the serial bytes without touching the date bytes already in the map.
    content.merge(SerialBytes("NEW 1?", "XY9876"));
    EXPECT_EQ(frame, ExpectedWrite(rotorOperation, 0x83, host->GetAddress0(), content, false));
    // The date is the time of writing, within 5 seconds of now.
    EXPECT_LE(std::abs(DateOf(frame) - Now()), 5);
    EXPECT_EQ(In(*host).m_aSensor[0].sRotorOperation.strSerialA, "NEW 1?");
    EXPECT_EQ(In(*host).m_aSensor[0].sRotorOperation.strSerialB, "XY9876");
    EXPECT_FALSE(host->COM_PendingRotorSerialNumber(0, 0));
    // Bytes 6 to 37 cover the content and the sums, so the sensor holds exactly the written block.
    EXPECT_EQ(Text(Sensor().BlockAnswer(0x83)).substr(6, 32), frame.substr(6, 32));

    // Channel B's software scaling switched on: only its flag changes, and the link's copy and
    // record take the block with the acknowledgement.
    const std::string config = StoredAnswer(0x03);
    const bool scalingA = In(*host).m_aSensor[0].sStatorSoftwareConfig.bScalingOnA;
    ASSERT_TRUE(host->COM_ZMCOMConfgSetSoftwareConfigBlock(0, ZM_CNFG_SW_CONFIG_SET_SCALING_B));
    ASSERT_TRUE(PumpUntil([&] { return services.Called("RefreshChannelTexts(1)"); }, kLongWaitMs));
    frame = LastWritten();
    // Only the scaling-B flag is changed here, and the sums are valid, unlike in a deactivation.
    EXPECT_TRUE(Sensor().WrittenBlocks().back().sumsValid);
    EXPECT_EQ(In(*host).m_strBlockStSoftwareConfig, frame);
    EXPECT_TRUE(In(*host).m_aSensor[0].sStatorSoftwareConfig.bScalingOnB);
    EXPECT_EQ(In(*host).m_aSensor[0].sStatorSoftwareConfig.bScalingOnA, scalingA);
    CTalvik_Send codec;
    StatorSoftwareConfigContent decoded;
    // Decoding the stored block shows it holds a valid, decodable software configuration.
    ASSERT_EQ(codec.TalSend_ReadBlockGetContentStatorSoftwareConfiguration(StoredAnswer(0x03), decoded), 0);
    EXPECT_TRUE(decoded.bScalingOnB);
    EXPECT_EQ(decoded.byConfigMarker, 1);
    StatorSoftwareConfigContent before;
    codec.TalSend_ReadBlockGetContentStatorSoftwareConfiguration(config, before);
    EXPECT_EQ(decoded.bScalingOnA, before.bScalingOnA);
    EXPECT_EQ(decoded.dScaleFactorA, before.dScaleFactorA);
    EXPECT_EQ(decoded.nReduceCount, before.nReduceCount);
    EXPECT_TRUE(Boxes().empty());
}

// A serial number the sensor refuses, or never acknowledges, stays out of the record; the user is
// told, the information page learns it, and the link is free again.
TEST_F(ConfigWritesE2E, ASerialNumberTheSensorDoesNotTakeStaysOutOfTheRecord) {
    Start(*sensorsim::MakeProfile("pair"));
    Connect();
    const std::string stored = StoredAnswer(0x83);
    const RotorOperationContent record = In(*host).m_aSensor[0].sRotorOperation;
    for (const bool answered : {true, false}) {
        services.calls.clear();
        testsupport::ScriptedDialogs().Clear();
        // One pass makes the sensor refuse the write; the other makes it never answer.
        if (answered)
            Sensor().NakNextWrites(1, '?');
        else
            Sensor().IgnoreNextWrites(1);
        host->COM_SetRotorSerialNumber(0, 1, "REFUSE");
        host->SetTimer(linktimer::FRAME_SERIAL_NUMBER_WRITE, 10);
        if (!answered) {
            // The acknowledgement's time runs out at once once the sensor has the write.
            ASSERT_TRUE(PumpUntil([&] { return WriteCount() == 2; }, kLongWaitMs));
            host->SendMessage(WM_TIMER, linktimer::FRAME_WRITE_ACK_TIMEOUT, 0);
        }
        ASSERT_TRUE(PumpUntil([&] { return services.Called("OnSerialNumberWriteEnded(0,0)"); }, kLongWaitMs));
        EXPECT_EQ(Boxes(), std::vector<std::string>{English(answered ? CComPort::TEXT_WRITE_REFUSED
                                                                     : CComPort::TEXT_WRITE_NOT_CONFIRMED)});
        EXPECT_FALSE(Sensor().WrittenBlocks().back().accepted);
        EXPECT_EQ(In(*host).m_aSensor[0].sRotorOperation, record);
        EXPECT_FALSE(host->COM_PendingRotorSerialNumber(0, 1));
        EXPECT_EQ(In(*host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
        EXPECT_FALSE(In(*host).m_bConfigBusy);
        EXPECT_EQ(StoredAnswer(0x83), stored);
    }
    // Typed for a sensor that is no longer connected: dropped, never written to another.
    services.calls.clear();
    const std::size_t writes = WriteCount();
    // Slot 2 has no connected sensor. The typed number is dropped and no frame goes out.
    host->COM_SetRotorSerialNumber(2, 0, "GONE");
    host->SetTimer(linktimer::FRAME_SERIAL_NUMBER_WRITE, 10);
    ASSERT_TRUE(PumpUntil([&] { return services.Called("OnSerialNumberWriteEnded(2,0)"); }, kLongWaitMs));
    EXPECT_FALSE(host->COM_PendingRotorSerialNumber(2, 0));
    testsupport::PumpFor(50);
    EXPECT_EQ(WriteCount(), writes);
}

TEST_F(ConfigWritesE2E, DeletingAnUncertaintySpoilsTheBlockOnlyWhenNothingValidIsLeft) {
    Start(*sensorsim::MakeProfile("pair"));
    Connect();
    const SENSORRECORD connected = In(*host).m_aSensor[0];
    struct Case {
        const char* name;
        int action;
        double otherUncertainty;  // of the channel not deleted
        bool userEqualsFactory;
        bool spoiled;
    };
    // action 2 deletes A, 3 deletes B and 0 changes A. The other channel's uncertainty counts as
    // valid at 0.1 and 4.9, and as invalid at 0.0 and 7.0. Only an invalid other channel together
    // with user content equal to the factory's spoils the sums.
    const Case cases[] = {
        {"delete A, B valid", 2, 0.1, true, false},
        {"delete A, B invalid, user equals factory", 2, 0.0, true, true},
        {"delete A, B invalid, user differs", 2, 0.0, false, false},
        {"delete B, A valid", 3, 4.9, true, false},
        {"delete B, A invalid, user equals factory", 3, 7.0, true, true},
        {"change A", 0, 0.0, true, false},
    };
    // Refused by the sensor, so that every case starts from the same sensor.
    Sensor().NakNextWrites(static_cast<int>(std::size(cases)), '?');
    std::size_t boxes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SENSORRECORD& r = In(*host).m_aSensor[0];
        r = connected;
        r.byCalibState = 3;
        if (c.userEqualsFactory) r.sRotorUserCalib = r.sRotorFactoryCalib;
        // A gain one above the factory's makes the user block differ from the factory block when
        // the case needs it.
        r.sRotorUserCalib.nGainA =
            c.userEqualsFactory ? r.sRotorFactoryCalib.nGainA : r.sRotorFactoryCalib.nGainA + 1;
        (c.action == 2 ? r.sRotorUserCalib.dUncertaintyB : r.sRotorUserCalib.dUncertaintyA) =
            c.otherUncertainty;
        services.inaccuracyAction = c.action;
        ASSERT_TRUE(host->COM_ZMCOMConfgSetInaccuracyUserCalib(0, c.action == 0 ? 2.5 : 0.0));
        ASSERT_TRUE(PumpUntil([&] { return Boxes().size() > boxes; }, kLongWaitMs));
        boxes = Boxes().size();
        const auto written = Sensor().WrittenBlocks().back();
        EXPECT_EQ(written.sumsValid, !c.spoiled);
        // Frame index 27 is block offset 21 (A) and index 29 is offset 23 (B). A change to 2.5
        // writes 25000, and a deletion writes 0.
        const std::size_t at = c.action == 2 || c.action == 0 ? 27 : 29;
        const unsigned value = written.frame[at] * 256u + written.frame[at + 1];
        EXPECT_EQ(value, c.action == 0 ? 25000u : 0u);
    }
}

TEST_F(ConfigWritesE2E, ABaudRateWriteOverAnInvalidStoredBlockFillsInTheDefaults) {
    Start(*sensorsim::MakeProfile("pair"));
    Connect();
    // With the link's copy of the operation block cleared, the write cannot be built from a stored
    // block and falls back to defaults. The record fields set to 9 show that the defaults do not
    // come from the record.
    In(*host).m_strBlockStOperation.clear();
    StatorOperationContent& op = In(*host).m_aSensor[0].sStatorOperation;
    op.byOperation6 = 9;
    op.byAddress = 9;
    op.bOperation9Bit0 = true;
    op.byOperation11 = 9;
    op.byOperation12 = 9;
    op.nLowPassA = op.nLowPassB = 9;
    const StatorOperationContent before = op;
    Sensor().NakNextWrites(1, '?');
    ASSERT_TRUE(host->COM_ZMCOMConfgSetNewBaudrate(In(*host).m_nActiveEntry, 16));
    ASSERT_TRUE(PumpUntil([&] { return !Boxes().empty(); }, kLongWaitMs));
    const std::string frame = LastWritten();
    ASSERT_EQ(frame.size(), 40u);
    EXPECT_EQ(frame[0], 0x02);
    EXPECT_EQ(frame[4], 33);
    EXPECT_EQ(frame[6], 0x13);
    // The first two values are checked at frame indices 12 and 13 (offsets 6 and 7), and the third
    // is bit 0 of index 15. The rest are checked at indices 16 to 22: the new baud code 16, then
    // 1, 2, and 0x0BB8 = 3000 for each low-pass channel.
    const std::uint8_t expected[] = {0, 1, 0, 16, 1, 2, 0x0B, 0xB8, 0x0B, 0xB8};
    EXPECT_EQ(static_cast<std::uint8_t>(frame[12]), expected[0]);
    EXPECT_EQ(static_cast<std::uint8_t>(frame[13]), expected[1]);
    EXPECT_EQ(static_cast<std::uint8_t>(frame[15]) & 1, expected[2]);
    for (int i = 3; i < 10; ++i)
        EXPECT_EQ(static_cast<std::uint8_t>(frame[static_cast<std::size_t>(13 + i)]), expected[i]) << i;
    EXPECT_TRUE(Sensor().WrittenBlocks().back().sumsValid);
    EXPECT_EQ(In(*host).m_aSensor[0].sStatorOperation, before) << "refused: the record keeps its values";
    EXPECT_TRUE(services.Called("EndProgress"));
    EXPECT_TRUE(services.Called("ClearBaudChangeFlag"));
}

TEST_F(ConfigWritesE2E, ASoftwareConfigurationWriteWaitsForTheRunToEnd) {
    Start(*sensorsim::MakeProfile("pair"));
    Connect();
    services.runState.bRunning = true;
    // While a run is active the request returns false and nothing is sent. The write goes out on
    // its own once services.runState reports the run has ended.
    EXPECT_FALSE(host->COM_ZMCOMConfgSetSoftwareConfigBlock(0, ZM_CNFG_SW_CONFIG_SET_SCALING_B));
    EXPECT_EQ(In(*host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
    testsupport::PumpFor(1200);
    EXPECT_EQ(WriteCount(), 0u) << "nothing goes out during the run";
    services.runState.bRunning = false;
    ASSERT_TRUE(PumpUntil([&] { return WriteCount() == 1; }, kLongWaitMs));
    ASSERT_TRUE(
        PumpUntil([&] { return In(*host).m_strBlockStSoftwareConfig == LastWritten(); }, kLongWaitMs));
    // The link's copy equals the last written frame, which shows the write was taken.
    EXPECT_EQ(In(*host).m_iZMCOMConfgFlow, ZM_CNFG_SW_CONFIG_EXPSTN_CONFIGS) << "written with state 37";
    EXPECT_EQ(Sensor().WrittenBlocks().back().blockNumber, 0x03);
    EXPECT_FALSE(In(*host).m_aSensor[0].sStatorSoftwareConfig.bScalingOnB);
}

// --- Calibration read-in ------------------------------------------------------------------------

struct Sample {
    // One answer as the read-in saw it: the two raw words and the two readings.
    int wordA, wordB, readingA, readingB;
};

TEST_F(ConfigWritesE2E, AdjustmentReadsZeroControlAndScalingThenWritesTheUserCalibration) {
    Start(*sensorsim::MakeProfile("pair"));
    Connect();
    std::vector<Sample> samples;
    // AdvanceProgress(0) is taken as one answer analysed, so every call records the values the
    // link just stored.
    services.onAdvanceProgress = [&](int mode) {
        if (mode == 0)
            samples.push_back({In(*host).m_anRawWord[0], In(*host).m_anRawWord[1],
                               In(*host).m_sValues.anRaw[0], In(*host).m_sValues.anRaw[1]});
    };
    // Each tick drives the link's calibration poll, so polling goes on while the test pumps
    // messages.
    services.onTick = [&] { host->COM_CalibPollTick(); };
    host->COM_InitChannelRecords();
    host->COM_ClearControlFlags();
    In(*host).m_bAdjustRunning = true;

    // The means of a step are those of the sensor's last 300 answers in it.
    auto checkStep = [&](double CalibChannelRecord::*raw, double CalibChannelRecord::*scal,
                         int CalibChannelRecord::*rawWhole) {
        ASSERT_GE(samples.size(), 300u);
        double m[4] = {0, 0, 0, 0};
        // Only the last 300 samples count. The zero step leaves exactly 300, and later steps add
        // to the same vector.
        for (std::size_t i = samples.size() - 300; i < samples.size(); ++i) {
            m[0] += samples[i].wordA;
            m[1] += samples[i].wordB;
            m[2] += samples[i].readingA;
            m[3] += samples[i].readingB;
        }
        for (double& v : m) v /= 300.0;
        const CalibChannelRecord& a = In(*host).m_sCalib[0];
        const CalibChannelRecord& b = In(*host).m_sCalib[1];
        EXPECT_NEAR(a.*raw, m[0], 1e-9);
        EXPECT_NEAR(b.*raw, m[1], 1e-9);
        EXPECT_NEAR(a.*scal, m[2], 1e-9);
        EXPECT_NEAR(b.*scal, m[3], 1e-9);
        // The whole value is the mean rounded upwards, floor(mean + 0.5), as in the hand-fed
        // read-in tests.
        EXPECT_EQ(a.*rawWhole, static_cast<int>(std::floor(m[0] + 0.5)));
        EXPECT_EQ(services.calibRings[0].GetCount(), 300u);
    };

    ASSERT_TRUE(host->COM_ZMCOMConfgReadRawCalibInit(0));
    ASSERT_TRUE(PumpUntil([&] { return In(*host).m_sCalib[0].bZeroDone; }, 30000));
    ASSERT_EQ(samples.size(), 300u);
    checkStep(&CalibChannelRecord::dRawZero, &CalibChannelRecord::dScalZero, &CalibChannelRecord::nRawZero);
    // The control signal goes on, the control step runs, and the signal goes off again.
    ASSERT_TRUE(PumpUntil([&] { return In(*host).m_sCalib[0].bControlDone; }, 30000));
    checkStep(&CalibChannelRecord::dRawControl, &CalibChannelRecord::dScalControl,
              &CalibChannelRecord::nRawControl);
    // The control mean must stand more than 1000 above the zero mean to show that the control
    // signal was really on.
    EXPECT_GT(In(*host).m_sCalib[0].dRawControl, In(*host).m_sCalib[0].dRawZero + 1000)
        << "the control step shows";
    ASSERT_TRUE(PumpUntil([&] { return services.Called("StartZeroPointCloseTimer"); }, kLongWaitMs));
    // After the zero step closes, the control signal is off again and the poll timer is stopped.
    EXPECT_FALSE(Sensor().ControlOn());
    EXPECT_FALSE(services.mmTimer.IsRunning());

    // The computation succeeds and sets the gains, which must then reach the user calibration
    // block.
    services.calculate = [&](bool, int, unsigned*) {
        In(*host).m_sCalib[0].nAdjustGain = 1000;
        In(*host).m_sCalib[1].nAdjustGain = 2000;
        return true;
    };
    ASSERT_TRUE(host->COM_ZMCOMConfgReadRawCalibInit(1));
    ASSERT_TRUE(PumpUntil([&] { return In(*host).m_sCalib[0].bScaleDone; }, 30000));
    checkStep(&CalibChannelRecord::dRawScale, &CalibChannelRecord::dScalScale,
              &CalibChannelRecord::nRawScale);
    // The user calibration write restarts the sensor, so the second connection marks the end of
    // the write and the re-read.
    AwaitConnection(2);
    EXPECT_TRUE(services.Called("CalcualteCalibValues(0,0)"));
    EXPECT_EQ(In(*host).m_aSensor[0].sRotorUserCalib.nGainA, 1000u);
    EXPECT_EQ(In(*host).m_aSensor[0].sRotorUserCalib.nGainB, 2000u);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ConfigWritesE2E, ASensorThatFallsSilentEndsTheReadInIdleWithAMessage) {
    Start(*sensorsim::MakeProfile("pair"));
    Connect();
    services.onTick = [&] { host->COM_CalibPollTick(); };
    host->COM_InitChannelRecords();
    host->COM_ClearControlFlags();
    In(*host).m_bAdjustRunning = true;
    // Cleared first, so their being enabled at the end shows the read-in's failure path turned
    // them back on.
    services.calibButtonsEnabled = false;
    ASSERT_TRUE(host->COM_ZMCOMConfgReadRawCalibInit(0));
    // Twenty answers prove the step is underway before the sensor stops answering.
    ASSERT_TRUE(PumpUntil([&] { return In(*host).m_nCalibSamples >= 20; }, kLongWaitMs));
    Sensor().Vanish();
    ASSERT_TRUE(PumpUntil([&] { return In(*host).m_iZMCOMConfgFlow == ZM_STOP_MEASURE; }, kLongWaitMs));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], English(CComPort::TEXT_CALIB_NO_ANSWER));
    EXPECT_FALSE(services.mmTimer.IsRunning());
    EXPECT_FALSE(In(*host).m_bAdjustRunning);
    EXPECT_TRUE(services.calibButtonsEnabled);
    // The step is left unfinished, yet the link is still reported ready for further use.
    EXPECT_FALSE(In(*host).m_sCalib[0].bZeroDone);
    EXPECT_TRUE(host->COM_IsSensorReady());
}

}  // namespace
