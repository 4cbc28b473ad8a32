// The receive entry of the link fed with bytes directly: routing by workflow state, frame cutting
// (complete, unstuffed and checked before any handler sees it), the dispatcher, and the per-state
// reactions to hello, acknowledgement and negative acknowledgement. Answers are built with the
// simulator's own codec, which shares nothing with the link's.
#include <gtest/gtest.h>

#include <random>

#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "ports/PortMan.h"
#include "sensorlink/LinkHost.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/sensorlink/LinkTestServices.h"
#include "tests/support/TestSupport.h"
#include "tools/sensor-sim/SensorProfile.h"
#include "tools/sensor-sim/SimWire.h"

namespace {

using linktest::CLinkTestServices;
using sensorsim::Bytes;
namespace wire = sensorsim::wire;

// An acknowledgement as the link receives it; the tests feed it alone, ahead of a hello, or ahead
// of a reading in one reception, to see what each state does with it.
const Bytes kAck = {0x02, 0x06, 0xFF, 0x01, 0x00, 0x06, 0x17};
// Used wherever a block or write is refused; in the read chain it makes the link skip block 0x03
// and ask for 0x80 next.
const Bytes kNakRefused = {0x02, 0x15, 0xFF, 0x01, 0x01, 0x3D, 0x53, 0xA7};  // code '='
// The sensor's hello; the dispatcher records its command as 0x40 and its expected length as 8,
// which is this frame's byte count.
const Bytes kHello = {0x02, 0x40, 0xFF, 0x01, 0x01, 0x00, 0x41, 0x42};

// The left operand is taken by value, so the copy is extended and returned and both operands stay
// unchanged; this lets a test put several frames into one reception, for example kHello + kAck.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The receive text and the stored block texts are std::string, so byte vectors are converted
// before they are compared with them.
std::string Text(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// A link host whose handler slot can hold a stand-in that records the text it is run on.
class CProbeHost : public CLinkHost {
public:
    // Copies the receive text at the moment the handler runs. An empty `probed` therefore means
    // the stored handler was never called, and each entry shows the exact text it was called on.
    void Probe() { probed.push_back(In(*this).m_strReceiveCOM); }
    // Converts the derived member pointer to the base's ResponseHandler type so it can be stored
    // in MAIN_FKTPTR and compared with ZMCOMC_PREV. A call through it reaches Probe only because
    // the fixture's host is a CProbeHost.
    static ResponseHandler ProbeHandler() { return static_cast<ResponseHandler>(&CProbeHost::Probe); }
    std::vector<std::string> probed;
};

// Every test starts with a fresh host, service set and profile. SetUp attaches the services before
// any byte is fed and loads the "pair" profile, from which every status and block answer below is
// built.
class ReceiveTest : public testing::Test {
protected:
    void SetUp() override {
        services.Attach(host);
        profile = *sensorsim::MakeProfile("pair");
    }
    // One Feed is one reception: the whole buffer goes to COM_OnReceive in a single call.
    // Splitting a frame across two Feeds is how the tests model a frame arriving in pieces.
    void Feed(const Bytes& bytes) { host.COM_OnReceive(bytes.size(), bytes.data()); }
    // The same as the byte overload, for text kept as std::string; the chars are handed over as
    // bytes.
    void Feed(const std::string& bytes) {
        host.COM_OnReceive(bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    }
    // Sets the state first and then makes the request for `command` in that state. `blockNumber`
    // is only used for 'D', where it is narrowed to a byte. Any other command letter only sets the
    // state.
    void Expect(int state, std::uint8_t command, int blockNumber = -1) {
        In(host).m_iZMCOMConfgFlow = state;
        if (command == 'D')
            host.ReadConfig(nullptr, static_cast<std::uint8_t>(blockNumber));
        else if (command == 'B')
            host.ReadStatusLong(nullptr);
        else if (command == 'A')
            host.SingleShot(nullptr);
    }
    // Both answers are stuffed as the wire carries them. A block answer is addressed with the
    // profile's bus address, so changing that address changes the answer's bytes as well.
    Bytes Status() const { return wire::Stuff(sensorsim::StatusAnswerFrame(profile)); }
    Bytes Block(std::uint8_t number) const {
        return wire::Stuff(sensorsim::BlockAnswerFrame(profile, number, profile.BusAddress()));
    }

    // Declared as a CProbeHost so that ProbeHandler can be placed in the handler slot.
    CProbeHost host;
    CLinkTestServices services;
    sensorsim::SensorProfile profile;
};

// --- Routing by state ---------------------------------------------------------------------------

TEST_F(ReceiveTest, StreamStatesHandTheRawTextToTheStreamDecoder) {
    // The two stream states are given by number. In each, the probe handler is stored before the
    // feed, so the test can see that it is replaced rather than run.
    for (int state : {3, 12}) {
        In(host).m_strReceiveCOM.clear();
        In(host).m_iZMCOMConfgFlow = state;
        In(host).MAIN_FKTPTR = CProbeHost::ProbeHandler();
        // Before the start acknowledgement anything else at the head is thrown away, frames too.
        Feed(kHello + kAck);
        // Both the hello ahead of the acknowledgement and the acknowledgement itself are gone, and
        // the stream decoder becomes both the current and the fallback handler.
        EXPECT_TRUE(In(host).m_strReceiveCOM.empty()) << state;
        EXPECT_TRUE(host.probed.empty()) << state;
        EXPECT_TRUE(In(host).MAIN_FKTPTR == &CComPort::COM_DecodeMeasureStream) << state;
        EXPECT_TRUE(In(host).ZMCOMC_PREV == &CComPort::COM_DecodeMeasureStream) << state;
    }
}

// In this state the stored handler runs on each reception. The text is not consumed between calls:
// the second call sees the 0x07 byte from the first reception followed by the acknowledgement.
TEST_F(ReceiveTest, ControlStatesInTheStreamRunTheStoredHandlerOnTheRawText) {
    In(host).m_iZMCOMConfgFlow = ZM_SET_CTRL_ON_SOSM;
    In(host).MAIN_FKTPTR = CProbeHost::ProbeHandler();
    Feed(Bytes{0x07});
    Feed(kAck);
    ASSERT_EQ(host.probed.size(), 2u) << "on every reception, however short";
    EXPECT_EQ(host.probed[1], Text(Bytes{0x07} + kAck)) << "never cut into frames";
}

// Two bytes stay; the third byte empties the text. The second half of the test shows that a
// discarding state also clears m_bConfigBusy.
TEST_F(ReceiveTest, DiscardingStatesEmptyTheTextFromThreeBytesOn) {
    In(host).m_iZMCOMConfgFlow = ZM_CNFG_NEW_BAUDRATE_IS_SETTED;
    Feed(Bytes{0x02, 0x40});
    EXPECT_EQ(In(host).m_strReceiveCOM.size(), 2u);
    Feed(Bytes{0x01});
    EXPECT_TRUE(In(host).m_strReceiveCOM.empty());

    In(host).m_iZMCOMConfgFlow = ZM_CNFG_NEW_LOW_PASS_IS_SETTED;
    In(host).m_bConfigBusy = true;
    Feed(kHello);
    EXPECT_TRUE(In(host).m_strReceiveCOM.empty());
    EXPECT_FALSE(In(host).m_bConfigBusy);
}

// The hello is recognised and its handler selected, but nothing runs in the idle state, so the
// frame stays in the text.
TEST_F(ReceiveTest, IdleStateCutsFramesButRunsNoHandler) {
    In(host).m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
    Feed(kHello);
    EXPECT_EQ(In(host).m_strReceiveCOM, Text(kHello)) << "the hello waits at the head for a command";
    EXPECT_EQ(In(host).MAIN_FKTPTR, &CComPort::ZMCOMConfg_AnalyseHello);
}

// The first three bytes are logged as one entry holding the byte count and the state's name. The
// remaining four bytes complete the acknowledgement, which runs and adds no further entry.
TEST_F(ReceiveTest, ShortReceptionsWhileWaitingForARestartAreLoggedNotSleptOn) {
    services.logOn = true;
    In(host).m_iZMCOMConfgFlow = ZM_SET_NEW_USERCALIB;
    Feed(Bytes{0x02, 0x06, 0xFF});
    ASSERT_EQ(services.logEntries.size(), 1u);
    EXPECT_EQ(services.logEntries[0],
              "0|3 Zeichen in Empfangskette|ZM steht auf: \tZM_SET_NEW_USERCALIB\n\n\tButton "
              "String:\n\t--------------\nbuttons");
    Feed(Bytes{0x01, 0x00, 0x06, 0x17});
    EXPECT_EQ(services.logEntries.size(), 1u);
    EXPECT_EQ(services.CountOf("AdvanceProgress(1)"), 1) << "the acknowledgement completed and ran";
}

// A probe's answer that comes after the no-answer timer has ended the probe (a slow line, a busy
// machine) is not taken for the probe at the next rate: the candidate is not entered at a rate it
// never answered at.
TEST_F(ReceiveTest, AProbeAnswerAfterItsTimeOutIsNotTakenForTheNextProbe) {
    // Virtual time: the no-answer timer and the timer that follows it fire only when the test
    // advances the clock.
    plat::CManualClockScope clock;
    PORTENTRY& entry = In(host).m_aPortEntry[0];
    entry.strName = "COM5   Serial";
    entry.nState = PORT_STATE_TO_CHECK;
    entry.nBaudrate = -1;
    In(host).m_nPortCount = 1;
    In(host).m_nSearchIndex = 0;
    In(host).m_nBaudrate = 115200;
    In(host).m_anSearchBaudList = {230400};
    In(host).m_nSearchAttempt = -1;
    // The status probe is made at 115200. After the 200 ms no-answer time-out the entry counts as
    // unanswered, and the search moves on to 230400, the only rate in the list.
    Expect(ZM_CHECK_IF_AMX_USB_QRT_CHECK_ADDRESSES, 'B');
    host.SetTimer(linktimer::FRAME_SEARCH_NO_ANSWER, 200);
    clock.Advance(200);
    EXPECT_EQ(entry.nState, PORT_STATE_NO_ANSWER);
    EXPECT_EQ(In(host).m_nBaudrate, 230400) << "the next rate is up";
    EXPECT_TRUE(host.IsTimerArmed(linktimer::FRAME_SEARCH_NEXT_RATE));

    // The answer to the old probe now arrives. Advancing 20 ms gives any check timer it might have
    // armed time to fire. Nothing is counted, the entry keeps its unset rate of -1, and the
    // next-rate timer is still armed.
    Feed(Status());  // the answer at 115200
    clock.Advance(20);
    EXPECT_FALSE(host.IsTimerArmed(linktimer::FRAME_SEARCH_CHECK));
    EXPECT_NE(In(host).m_iZMCOMConfgFlow, ZM_CHECK_IF_AMX_USB_QRT_IS_CONNECTED);
    EXPECT_EQ(In(host).m_nPortAnswerCount[0], 0);
    EXPECT_EQ(In(host).m_nSensorsFound, 0);
    EXPECT_EQ(entry.nState, PORT_STATE_NO_ANSWER);
    EXPECT_EQ(entry.nBaudrate, -1);
    EXPECT_TRUE(host.IsTimerArmed(linktimer::FRAME_SEARCH_NEXT_RATE)) << "the search goes on as it was";
}

// Entries 2 and then 1 are flooded, in that order, so that entry 2 is the first flooding port
// found and the one the report must name.
TEST_F(ReceiveTest, AFloodingDeviceAnsweringAProbeIsPassedOverWithOneMessage) {
    for (int entry : {2, 1}) {
        In(host).m_aPortEntry[entry].strName = "COM1" + std::to_string(entry) + "   Flooding";
        In(host).m_nSearchIndex = entry;
        In(host).m_iZMCOMConfgFlow = ZM_CHECK_IF_AMX_USB_QRT_CHECK_ADDRESSES;
        host.SetTimer(linktimer::FRAME_SEARCH_NO_ANSWER, 200);
        // Forty-two bytes without a start byte shrink to the last six, the same rule
        // ShortAndHeadlessTexts shows for ten bytes.
        Feed(Bytes(42, 0x11));
        EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_CHECK_IF_AMX_USB_QRT_CHECK_ADDRESSES);
        EXPECT_EQ(In(host).m_strReceiveCOM.size(), 6u) << "stray bytes are dropped between receptions";
        // The second run of the same byte is what marks the port as flooding, ends the probe and
        // moves the search to the next port.
        Feed(Bytes(37, 0x11));
        EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
        EXPECT_TRUE(In(host).m_strReceiveCOM.empty());
        EXPECT_EQ(In(host).m_aPortEntry[entry].nState, PORT_STATE_FLOODING);
        EXPECT_FALSE(host.IsTimerArmed(linktimer::FRAME_SEARCH_NO_ANSWER));
        EXPECT_TRUE(host.IsTimerArmed(linktimer::FRAME_SEARCH_NEXT_PORT)) << "the search goes on";
        // Disarmed so that the next round's check of the next-port timer sees only what that round
        // armed.
        host.KillTimer(linktimer::FRAME_SEARCH_NEXT_PORT);
        // No box inside the reception: one waiting there would hold back the port's receptions.
        EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty());
    }
    // The flooding is handled inside the search; it does not end the application.
    EXPECT_FALSE(services.Called("PostAppExit"));
    // Told once the search has ended, naming the first such port.
    EXPECT_FALSE(host.IsTimerArmed(linktimer::FRAME_FLOODING_PORT_REPORT));
    // Reselecting a port ends the search, and only then is the report timer armed. The timer is
    // disarmed and its handler called directly, so the report runs without advancing time.
    host.COM_ReselectPort(0, 3);
    ASSERT_TRUE(host.IsTimerArmed(linktimer::FRAME_FLOODING_PORT_REPORT));
    host.KillTimer(linktimer::FRAME_FLOODING_PORT_REPORT);
    host.COM_OnLinkTimer(linktimer::FRAME_FLOODING_PORT_REPORT);
    // Two flooding ports give one box, and its text names entry 2, the first one found.
    ASSERT_EQ(testsupport::ScriptedDialogs().ShownBoxes().size(), 1u) << "told once per search";
    EXPECT_NE(testsupport::ScriptedDialogs().ShownTexts().front().find(In(host).m_aPortEntry[2].strName),
              std::string::npos);
}

// --- Dispatcher ---------------------------------------------------------------------------------

TEST_F(ReceiveTest, DispatcherChoosesTheHandlerByCommandAndBlock) {
    // Each case pairs a state and a request with a frame placed directly in the receive text, and
    // names the handler ExtractFrame must select for it.
    struct Case {
        int state;
        std::uint8_t expected;
        int block;
        Bytes frame;
        CComPort::ResponseHandler handler;
    };
    // Built unstuffed, because these frames bypass COM_OnReceive and are handed to ExtractFrame as
    // text.
    const Bytes reading = wire::BuildFrame('A', 0xFF, 1, Bytes{0x80, 0, 0x80, 0, 0, 5, 0, 7, 0});
    // Acknowledgement, negative acknowledgement and status are told apart by the frame while a
    // status is awaited. Readings map to one handler in states 5, 9 and 1001. Block answers map to
    // a handler per block number.
    const std::vector<Case> cases = {
        {5, 'B', -1, kAck, &CComPort::ZMCOMConfg_AnalyseAck},
        {5, 'B', -1, kNakRefused, &CComPort::ZMCOMConfg_AnalyseNack},
        {5, 'B', -1, Status(), &CComPort::ZMCOMConfg_AnalyseStatusLong},
        {5, 'A', -1, reading, &CComPort::ZMCOMConfg_AnalyseReadRaw},
        {9, 'A', -1, reading, &CComPort::ZMCOMConfg_AnalyseReadRaw},
        {1001, 'A', -1, reading, &CComPort::ZMCOMConfg_AnalyseReadRaw},
        {0x00, 'D', 0x00, Block(0x00), &CComPort::ZMCOMConfg_AnalyseReadConfigStHeader},
        {0x00, 'D', 0x01, Block(0x01), &CComPort::ZMCOMConfg_AnalyseReadConfigStHardware},
        {0x00, 'D', 0x02, Block(0x02), &CComPort::ZMCOMConfg_AnalyseReadConfigStOperation},
        {0x00, 'D', 0x03, Block(0x03), &CComPort::ZMCOMConfg_AnalyseReadConfigStSoftwareConfiguration},
        {0x00, 'D', 0x80, Block(0x80), &CComPort::ZMCOMConfg_AnalyseReadConfigRtHeader},
        {0x00, 'D', 0x81, Block(0x81), &CComPort::ZMCOMConfg_AnalyseReadConfigRtFactCalib},
        {0x00, 'D', 0x82, Block(0x82), &CComPort::ZMCOMConfg_AnalyseReadConfigRtUserCalib},
        {0x00, 'D', 0x83, Block(0x83), &CComPort::ZMCOMConfg_AnalyseReadConfigRtOperation},
    };
    // The text is set before Expect, so the request does not meet an empty text. ExtractFrame must
    // both accept the frame and leave the expected handler in MAIN_FKTPTR.
    for (const Case& c : cases) {
        In(host).m_strReceiveCOM = Text(c.frame);
        Expect(c.state, c.expected, c.block);
        ASSERT_TRUE(host.ZMCOMConfg_ExtractFrame()) << int(c.expected) << "/" << c.block;
        EXPECT_EQ(In(host).MAIN_FKTPTR, c.handler) << int(c.expected) << "/" << c.block;
    }
    // Single readings in states 1, 22 and 27 go to the read-in handler, which is also the fallback.
    for (int state : {1, 22, 27}) {
        In(host).m_strReceiveCOM = Text(reading);
        Expect(state, 'A');
        ASSERT_TRUE(host.ZMCOMConfg_ExtractFrame());
        EXPECT_EQ(In(host).MAIN_FKTPTR, &CComPort::ZMCOMConfg_AnalyseReadRawInit) << state;
        EXPECT_EQ(In(host).ZMCOMC_PREV, &CComPort::ZMCOMConfg_AnalyseReadRawInit) << state;
    }
    // A hello keeps the handler it interrupts as the one to fall back to.
    In(host).m_strReceiveCOM = Text(kHello);
    Expect(5, 'B');
    In(host).MAIN_FKTPTR = CProbeHost::ProbeHandler();
    ASSERT_TRUE(host.ZMCOMConfg_ExtractFrame());
    EXPECT_EQ(In(host).MAIN_FKTPTR, &CComPort::ZMCOMConfg_AnalyseHello);
    EXPECT_EQ(In(host).ZMCOMC_PREV, CProbeHost::ProbeHandler());
    EXPECT_EQ(host.GetLastCommand(), 0x40);
    EXPECT_EQ(host.GetExpectedLength(), 8);
}

// The handler slot is emptied first, so any change to the record could only come from the dispatch
// of the wrong block. The record compares equal to the snapshot taken before the feed.
TEST_F(ReceiveTest, ABlockOtherThanTheOneAskedForIsDroppedUnstored) {
    Expect(ZM_START_INIT, 'D', 0x02);
    In(host).MAIN_FKTPTR = nullptr;
    const SENSORRECORD before = In(host).m_aSensor[0];
    Feed(Block(0x03));
    EXPECT_EQ(In(host).m_aSensor[0], before);
    EXPECT_EQ(host.COM_GetDroppedFrames(), 1u);
    // Dropping the wrong block also clears it from the text, so the right block fed next is found
    // at the head and decoded.
    EXPECT_TRUE(In(host).m_strReceiveCOM.empty()) << "a late duplicate does not block the head";
    // The block asked for is still taken.
    Feed(Block(0x02));
    EXPECT_EQ(In(host).m_aSensor[0].sStatorOperation.nReadResult, 0);
    EXPECT_EQ(host.GetBlockNumber(), 0x03) << "and the chain asks for the next block";
}

// --- Frame cutting --------------------------------------------------------------------------------

TEST_F(ReceiveTest, StuffedAnswersSplitAtEveryPositionAreTakenOnlyWhenComplete) {
    // With address 2, the address byte is doubled, so the stuffed status is 22 bytes against the
    // unstuffed 21 the link expects.
    profile.SetBusAddress(2);  // the address byte travels doubled in every answer
    const Bytes status = Status();
    ASSERT_EQ(status.size(), 22u);
    const Bytes block = Block(0x02);  // block number and more bytes doubled
    ASSERT_GT(block.size(), 41u);
    SENSORRECORD expected;
    // The expected record is decoded from the unstuffed frame by the link's own decoder. Each
    // split must then end in the same record as one whole reception.
    ASSERT_TRUE(host.DecodeStatusLong(Text(sensorsim::StatusAnswerFrame(profile)), expected));
    // Every cut from 1 byte up to the last byte is tried, including cuts that fall between the two
    // bytes of a doubled pair. The first part must never complete the answer, and the second part
    // must always complete it.
    for (std::size_t split = 1; split < status.size(); ++split) {
        In(host).m_aSensor[0] = SENSORRECORD{};
        In(host).m_strReceiveCOM.clear();
        Expect(ZM_GET_STATUS_LONG, 'B');
        Feed(Bytes(status.begin(), status.begin() + static_cast<long>(split)));
        EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_GET_STATUS_LONG) << split;
        Feed(Bytes(status.begin() + static_cast<long>(split), status.end()));
        EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE) << split;
        EXPECT_EQ(In(host).m_aSensor[0], expected) << split;
        EXPECT_TRUE(In(host).m_strReceiveCOM.empty()) << split;
    }
    // The reference content is decoded from the unstuffed block. The loop then requires the
    // stuffed, split reception to store the same content and the same block text.
    StatorOperationContent operation;
    ASSERT_EQ(host.TalSend_ReadBlockGetContentStatorOperation(
                  Text(sensorsim::BlockAnswerFrame(profile, 2, 2)), operation),
              0);
    for (std::size_t split = 1; split < block.size(); ++split) {
        In(host).m_aSensor[0] = SENSORRECORD{};
        In(host).m_strReceiveCOM.clear();
        Expect(ZM_START_INIT, 'D', 0x02);
        Feed(Bytes(block.begin(), block.begin() + static_cast<long>(split)));
        EXPECT_EQ(In(host).m_aSensor[0].sStatorOperation.nReadResult, 0) << "untouched: " << split;
        Feed(Bytes(block.begin() + static_cast<long>(split), block.end()));
        EXPECT_EQ(In(host).m_aSensor[0].sStatorOperation, operation) << split;
        EXPECT_EQ(In(host).m_strBlockStOperation, Text(sensorsim::BlockAnswerFrame(profile, 2, 2))) << split;
        EXPECT_EQ(host.GetBlockNumber(), 0x03) << split;
    }
    // Over all those splits no frame is dropped, so a partial frame is never taken for a broken
    // one.
    EXPECT_EQ(host.COM_GetDroppedFrames(), 0u);
}

TEST_F(ReceiveTest, SeveralAnswersInOneReceptionAreAllTaken) {
    // Two sensors on one bus, with address bytes 0 and 1, answer one probe in the same reception.
    const Bytes answer = sensorsim::StatusAnswerFrame(profile);
    // Strips the five leading bytes and the two trailing check bytes, leaving the data, which is
    // then rebuilt into two frames with address bytes 0 and 1.
    const Bytes data(answer.begin() + 5, answer.end() - 2);
    const Bytes first = wire::Stuff(wire::BuildFrame('B', 0xFF, 0, data));
    const Bytes second = wire::Stuff(wire::BuildFrame('B', 0xFF, 1, data));
    // Two unstuffed status answers are 2 × 21 = 42 bytes; after stuffing they are longer.
    ASSERT_GT(first.size() + second.size(), 42u) << "stuffed: more bytes than two answers on the wire";
    In(host).m_nSearchIndex = 4;
    Expect(ZM_CHECK_IF_AMX_USB_QRT_CHECK_ADDRESSES, 'B');
    Feed(first + second);
    // Both answers of the single reception are taken: both are recorded for entry 4, two answers
    // are counted, and the check timer is armed.
    EXPECT_TRUE(host.COM_HasBothStatusAnswers(4));
    EXPECT_EQ(In(host).m_nPortAnswerCount[4], 2);
    EXPECT_TRUE(host.IsTimerArmed(linktimer::FRAME_SEARCH_CHECK));

    // Bytes behind a block answer stay for the next one.
    Expect(ZM_START_INIT, 'D', 0x00);
    In(host).m_strReceiveCOM.clear();
    // Three bytes of a following frame come in after the block. The block is decoded, and those
    // three bytes stay as the new head.
    Feed(Block(0x00) + Bytes{0x02, 0x44, 0xFF});
    EXPECT_EQ(In(host).m_strReceiveCOM, Text(Bytes{0x02, 0x44, 0xFF}));
    EXPECT_EQ(In(host).m_aSensor[0].sStatorHeader.nSerialNumber, 123456u);
}

TEST_F(ReceiveTest, NoiseBeforeAndBetweenFramesIsDroppedAndCounted) {
    // A fixed seed makes the noise the same on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    auto noise = [&](int n) {
        Bytes b;
        for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(byte(random)));
        return b;
    };
    // Noise with false heads: a start byte followed by the expected command.
    const Bytes falseHeads = {0x02, 0x42, 0x00, 0x02, 0x42, 0x17, 0x02, 0x06, 0x02};
    Expect(ZM_GET_STATUS_LONG, 'B');
    // The status is taken behind 50 noise bytes and the false heads. The dropped count includes
    // those leading bytes, which alone exceed 40.
    Feed(noise(50) + falseHeads + Status() + noise(30));
    EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
    EXPECT_EQ(In(host).m_aSensor[0].byStatorId, profile.statorId);
    EXPECT_GT(host.COM_GetDroppedBytes(), 40u);

    In(host).m_strReceiveCOM.clear();
    // The same holds for a block answer: it is decoded behind noise, and the chain asks for the
    // next block.
    Expect(ZM_START_INIT, 'D', 0x80);
    Feed(noise(20) + Block(0x80));
    EXPECT_EQ(In(host).m_aSensor[0].sRotorHeader.nReadResult, 0);
    EXPECT_EQ(host.GetBlockNumber(), 0x81);
}

// Flipping the low bit of the last byte breaks the frame check.
TEST_F(ReceiveTest, AFrameFailingItsCheckIsDroppedAndTheNextOneTaken) {
    Bytes broken = Status();
    broken[broken.size() - 1] ^= 0x01;
    Expect(ZM_GET_STATUS_LONG, 'B');
    Feed(broken);
    // The broken frame is dropped and counted, not left at the head, so the clean status fed next
    // is decoded.
    EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_GET_STATUS_LONG) << "nothing decoded";
    EXPECT_EQ(In(host).m_aSensor[0].byStatorId, 0);
    EXPECT_EQ(host.COM_GetDroppedFrames(), 1u);
    Feed(Status());
    EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
    EXPECT_EQ(In(host).m_aSensor[0].byStatorId, profile.statorId);
}

// Five bytes are kept because the text cannot yet be judged. The stored handler stays as it was.
TEST_F(ReceiveTest, ShortAndHeadlessTexts) {
    // Five bytes of a status answer in state 1: no head yet, nothing happens, the bytes stay.
    Expect(ZM_START_INIT, 'B');
    In(host).MAIN_FKTPTR = &CComPort::ZMCOMConfg_AnalyseStatusLong;
    const Bytes status = Status();
    Feed(Bytes(status.begin(), status.begin() + 5));
    EXPECT_EQ(In(host).m_strReceiveCOM.size(), 5u);
    EXPECT_EQ(In(host).MAIN_FKTPTR, &CComPort::ZMCOMConfg_AnalyseStatusLong);

    // Ten bytes without a start byte shrink to their last six.
    In(host).m_strReceiveCOM.clear();
    In(host).m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
    // The bytes are written so that none is 0x02, so no start byte is present; only the last six
    // are kept.
    Feed(Bytes{1, 2 + 1, 4, 5, 6, 7, 8, 9, 10, 11});
    EXPECT_EQ(In(host).m_strReceiveCOM, Text(Bytes{6, 7, 8, 9, 10, 11}));

    // A negative acknowledgement of five bytes waits for the rest.
    In(host).m_strReceiveCOM.clear();
    Expect(ZM_START_INIT, 'D', 0x03);
    // A partial negative acknowledgement leaves the chain on block 0x03. The remaining bytes
    // complete it, and the chain skips to 0x80.
    Feed(Bytes(kNakRefused.begin(), kNakRefused.begin() + 5));
    EXPECT_EQ(host.GetBlockNumber(), 0x03);
    Feed(Bytes(kNakRefused.begin() + 5, kNakRefused.end()));
    EXPECT_EQ(host.GetBlockNumber(), 0x80);
}

// The hello stays at the head in the idle state, so nothing consumes the text. 40 × 4096 = 163840
// bytes of 0x55 follow, yet the text never exceeds RECEIVE_TEXT_MAX.
TEST_F(ReceiveTest, AFloodingPeerCannotGrowTheTextWithoutBound) {
    In(host).m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
    Feed(kHello);  // stays at the head in the idle state
    const Bytes chunk(4096, 0x55);
    for (int i = 0; i < 40; ++i) Feed(chunk);
    EXPECT_LE(In(host).m_strReceiveCOM.size(), CComPort::RECEIVE_TEXT_MAX);
}

// --- Hello, acknowledgement and negative acknowledgement by state ----------------------------------

TEST_F(ReceiveTest, HelloByState) {
    // A hello in the middle of the read chain sends the initialisation back to waiting for the
    // status. The expected length becomes 21 and the text is emptied.
    Expect(ZM_START_INIT, 'D', 0x02);
    In(host).MAIN_FKTPTR = &CComPort::ZMCOMConfg_AnalyseStatusLong;
    Feed(kHello);
    EXPECT_EQ(host.GetLastCommand(), 'B') << "the initialisation waits for the status again";
    EXPECT_EQ(host.GetExpectedLength(), 21);
    EXPECT_TRUE(In(host).m_strReceiveCOM.empty());

    // A hello that answers a restart reports the sensor as connected and moves on to single
    // readings.
    In(host).m_iZMCOMConfgFlow = ZM_RESTART_SENSOR;
    Feed(kHello);
    EXPECT_TRUE(services.Called("OnSensorConnected(0)"));
    EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_SINGLE_SHOT) << "then one reading of every sensor";

    // In each of these states a hello restarts the initialisation: status handler, state
    // ZM_START_INIT, and the pane's init time-out armed.
    for (int state : {18, 19, 20, 21, 23, 24, 33, 34, 43, 44, 46}) {
        In(host).m_iZMCOMConfgFlow = state;
        In(host).m_strReceiveCOM.clear();
        Feed(kHello);
        EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_START_INIT) << state;
        EXPECT_EQ(In(host).MAIN_FKTPTR, &CComPort::ZMCOMConfg_AnalyseStatusLong) << state;
        EXPECT_TRUE(services.paneWindow.IsTimerArmed(linktimer::PANE_INIT_TIMEOUT)) << state;
    }

    // During a connection check a hello means no sensor, and the wait cursor is cleared.
    In(host).m_iZMCOMConfgFlow = ZM_CHECK_IF_AMX_USB_QRT_IS_CONNECTED;
    services.waitCursor = true;
    Feed(kHello);
    EXPECT_TRUE(services.Called("ShowNoSensorFound"));
    EXPECT_FALSE(services.waitCursor);
}

// Each row gives the state the acknowledgement arrives in, the state it leaves, the call or frame
// timer it must cause, and whether it is consumed.
TEST_F(ReceiveTest, AcknowledgementByState) {
    struct Row {
        int state;
        int stateAfter;
        const char* call;     // expected call, or ""
        UINT_PTR frameTimer;  // frame timer armed, or 0
        bool consumed;
    };
    const Row rows[] = {
        {18, 18, "", 0, true},
        {19, 19, "", 0, true},
        {43, 43, "", 0, true},
        {44, 44, "", 0, true},
        {24, 24, "", 0, true},
        {20, 20, "AdvanceProgress(1)", 0, true},
        {21, 21, "AdvanceProgress(1)", 0, true},
        {23, 23, "", linktimer::FRAME_RESTART_SENSOR, true},
        {35, 35, "RefreshChannelTexts(0)", 0, true},
        {36, 36, "RefreshChannelTexts(1)", 0, true},
        {38, 38, "RefreshAfterSensorChange(1000)", 0, true},
        {39, 39, "", linktimer::FRAME_NEW_BAUDRATE_SET, true},
        {42, 5, "OnSensorConnected(0)", 0, true},
        {46, 46, "", linktimer::FRAME_NEW_LOW_PASS_SET, true},
        {14, 14, "", 0, false},
    };
    // The new software-configuration frame is set on every row, so that any state that takes it on
    // acknowledgement has a frame to take.
    for (const Row& r : rows) {
        services.calls.clear();
        In(host).m_strReceiveCOM.clear();
        In(host).m_iZMCOMConfgFlow = r.state;
        In(host).m_strBlockStSoftwareConfigNew = "new frame";
        Feed(kAck);
        EXPECT_EQ(In(host).m_iZMCOMConfgFlow, r.stateAfter) << r.state;
        if (*r.call) {
            EXPECT_TRUE(services.Called(r.call)) << r.state << " " << r.call;
        }
        if (r.frameTimer) {
            EXPECT_TRUE(host.IsTimerArmed(r.frameTimer)) << r.state;
        }
        // A consumed acknowledgement empties the text and the handler slot. In state 14 it stays
        // in the text, and the slot is not checked.
        EXPECT_EQ(In(host).m_strReceiveCOM.empty(), r.consumed) << r.state;
        if (r.consumed) {
            EXPECT_EQ(In(host).MAIN_FKTPTR, nullptr) << r.state;
        }
    }
    // The restarting states asked for a restart.
    In(host).m_iZMCOMConfgFlow = ZM_USERCALIB_ACTIVATE;
    Feed(kAck);
    EXPECT_EQ(host.GetLastCommand(), 'K');
    // Software-configuration writes take the new frame once acknowledged.
    In(host).m_iZMCOMConfgFlow = ZM_CNFG_SW_CONFIG_EXPSTN_CONFIGS;
    In(host).m_strBlockStSoftwareConfigNew = "written frame";
    Feed(kAck);
    EXPECT_EQ(In(host).m_strBlockStSoftwareConfig, "written frame");
}

// An acknowledgement that arrives after its write stopped waiting for it, during a polled run: it
// goes, and the reading behind it in the same reception is taken, as is the next one.
TEST_F(ReceiveTest, ALateAcknowledgementDoesNotHideTheReadingsOfAPolledRun) {
    const Bytes reading = wire::Stuff(wire::BuildFrame('A', 0xFF, 1, Bytes{0x80, 0, 0x80, 0, 0, 5, 0, 7, 0}));
    Expect(ZM_SINGLE_SHOT, 'A');
    // In one reception the late acknowledgement is consumed and the reading behind it is decoded.
    // Data bytes 0x00 and 0x05 give raw value 5, by the same signed high-then-low reading under
    // which 0xFF 0xFE gives -2.
    Feed(kAck + reading);
    EXPECT_TRUE(services.Called("OnSingleSample"));
    EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
    EXPECT_TRUE(In(host).m_strReceiveCOM.empty());
    EXPECT_EQ(In(host).m_sValues.anRaw[0], 5);

    services.calls.clear();
    Expect(ZM_SINGLE_SHOT, 'A');
    // An acknowledgement alone is consumed and the link still waits for the reading, which is
    // taken when it arrives.
    Feed(kAck);
    EXPECT_TRUE(In(host).m_strReceiveCOM.empty());
    EXPECT_EQ(host.GetLastCommand(), 'A') << "still waiting for the reading";
    Feed(reading);
    EXPECT_TRUE(services.Called("OnSingleSample"));
}

TEST_F(ReceiveTest, AcknowledgementOfTheControlSignal) {
    plat::CManualClockScope clock;
    // Outside an adjustment: the state is shown and one reading follows 150 ms later.
    host.COM_SetControlFlags();
    In(host).m_iZMCOMConfgFlow = ZM_SET_CTRL_ON;
    Feed(kAck);
    EXPECT_EQ(services.runState.nControlSignal, 1);
    EXPECT_TRUE(services.Called("UpdateControlLed"));
    EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_SET_CTRL_ON);
    clock.Advance(149);
    EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_SET_CTRL_ON);
    clock.Advance(1);
    EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_SINGLE_SHOT);

    // During an adjustment: switching on starts the control-value read-in...
    host.COM_ClearControlFlags();
    In(host).m_iZMCOMConfgFlow = ZM_SET_CTRL_ON;
    Feed(kAck);
    EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_READ_RAW_CALIB_INIT);
    EXPECT_EQ(In(host).m_nCalibStep, 2);
    EXPECT_TRUE(services.mmTimer.IsRunning());
    services.mmTimer.Stop();
    // ... switching off the zero-point read-in, or closes the zero-point dialog once that is known.
    In(host).m_iZMCOMConfgFlow = ZM_SET_CTRL_OFF;
    // Switching off goes back to step 0. With the zero point of calibration 1 marked done, the
    // acknowledgement starts the zero-point dialog's close timer instead.
    Feed(kAck);
    EXPECT_EQ(services.runState.nControlSignal, 0);
    EXPECT_EQ(In(host).m_nCalibStep, 0);
    services.mmTimer.Stop();
    In(host).m_sCalib[1].bZeroDone = true;
    In(host).m_iZMCOMConfgFlow = ZM_SET_CTRL_OFF;
    Feed(kAck);
    EXPECT_TRUE(services.Called("StartZeroPointCloseTimer"));

    // In the stream: the stream starts anew.
    In(host).m_iZMCOMConfgFlow = ZM_SET_CTRL_ON_SOSM;
    In(host).m_strReceiveCOM.clear();
    In(host).MAIN_FKTPTR = &CComPort::ZMCOMConfg_AnalyseAck;
    Feed(kAck);
    EXPECT_EQ(In(host).m_iZMCOMConfgFlow, ZM_START_MEASURE_SOSM);
    EXPECT_TRUE(services.Called("InitAveraging(2)"));
    EXPECT_EQ(host.GetLastCommand(), 'Z');
    EXPECT_TRUE(services.paneWindow.IsTimerArmed(linktimer::PANE_WATCHDOG));
}

TEST_F(ReceiveTest, NegativeAcknowledgementByState) {
    // In the read chain the refused software configuration is skipped.
    Expect(ZM_START_INIT, 'D', 0x03);
    // Both flags are set first, so that clearing them can only come from the refusal.
    In(host).m_aSensor[0].sStatorSoftwareConfig.bScalingOn = true;
    In(host).m_aSensor[0].sStatorSoftwareConfig.bBlockRead = true;
    Feed(kNakRefused);
    EXPECT_EQ(In(host).m_aSensor[0].byNakCode, '=');
    EXPECT_FALSE(In(host).m_aSensor[0].sStatorSoftwareConfig.bScalingOn);
    EXPECT_FALSE(In(host).m_aSensor[0].sStatorSoftwareConfig.bBlockRead);
    EXPECT_TRUE(services.Called("ApplySoftwareScalingUnit(0)"));
    EXPECT_EQ(host.GetBlockNumber(), 0x80);
    // The chain moves on to block 0x80 with its own answer time-out armed.
    EXPECT_TRUE(host.IsTimerArmed(linktimer::FRAME_ANSWER_TIMEOUT));

    // During a search check the refusal steps the progress and the chain also moves on to 0x80.
    Expect(ZM_CHECK_IF_AMX_USB_QRT_IS_CONNECTED, 'D', 0x03);
    Feed(kNakRefused);
    EXPECT_TRUE(services.Called("StepProgress(0)"));
    EXPECT_EQ(host.GetBlockNumber(), 0x80);

    // In these states the negative acknowledgement is left in the text.
    for (int state : {21, 24, 28, 43, 44}) {
        In(host).m_strReceiveCOM.clear();
        In(host).m_iZMCOMConfgFlow = state;
        Feed(kNakRefused);
        EXPECT_EQ(In(host).m_strReceiveCOM, Text(kNakRefused)) << state;
    }
    // A refused baud-rate change is consumed and ends the progress and the rate-change flag.
    In(host).m_strReceiveCOM.clear();
    In(host).m_iZMCOMConfgFlow = ZM_CNFG_SET_NEW_BAUDRATE;
    Feed(kNakRefused);
    EXPECT_TRUE(In(host).m_strReceiveCOM.empty());
    EXPECT_TRUE(services.Called("EndProgress"));
    EXPECT_TRUE(services.Called("ClearBaudChangeFlag"));
    // In these states the refusal is consumed and the handler slot is emptied.
    for (int state : {7, 8, 22, 35}) {
        In(host).m_iZMCOMConfgFlow = state;
        Feed(kNakRefused);
        EXPECT_TRUE(In(host).m_strReceiveCOM.empty()) << state;
        EXPECT_EQ(In(host).MAIN_FKTPTR, nullptr) << state;
    }
}

}  // namespace

// Bytes a port's receive queue had to drop arrive as its event: they count as dropped bytes, and
// the first loss of a run is told once, naming the port of a multi-sensor interface.
TEST_F(ReceiveTest, BytesLostInAPortsQueueAreCountedAndToldOnce) {
    // Each case gives the event message of a plain port or of a multi-sensor port, and the only
    // text that may be shown for it. Port index 1 is named as port 2.
    struct Case {
        UINT eventMessage;
        const char* told;
    };
    const Case cases[] = {
        {kPortEventMessage,
         "The program could not take in everything the sensor sent; received bytes were lost."},
        {MultiPortEventMessage(1),
         "The program could not take in everything sensor port 2 of the multi-sensor interface sent; "
         "received "
         "bytes were lost."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eventMessage);
        auto& dialogs = testsupport::ScriptedDialogs();
        dialogs.Clear();
        // Reset so that each case can report its own first loss.
        In(host).m_bMultiOverflowReported = false;
        const unsigned before = host.COM_GetDroppedBytes();
        // The removal event carries 0 and adds nothing, so the count rises by 500 + 20 = 520 from
        // the two overflow events.
        host.SendMessage(c.eventMessage, PMEV_REMOVAL, 0);
        host.SendMessage(c.eventMessage, PMEV_RXOVERFLOW, 500);
        host.SendMessage(c.eventMessage, PMEV_RXOVERFLOW, 20);
        EXPECT_EQ(host.COM_GetDroppedBytes(), before + 520);
        // The message is shown after the events have been handled, so the test pumps until a box
        // appears. It then pumps 30 ms more to catch a second box, which must not come.
        ASSERT_TRUE(testsupport::PumpUntil([&] { return !dialogs.ShownTexts().empty(); }));
        testsupport::PumpFor(30);
        EXPECT_EQ(dialogs.ShownTexts(), std::vector<std::string>{c.told});
    }
}

// A port the search probes is no sensor's yet: what its queue drops, while it is asked and once it
// is found flooding the line until it is closed, counts as dropped but is told to nobody as a
// sensor's loss.
TEST_F(ReceiveTest, BytesAProbedPortLostAreNoSensorsLoss) {
    // The port at index 1 is being probed, so its losses are counted but never reported as a
    // sensor's.
    auto& dialogs = testsupport::ScriptedDialogs();
    dialogs.Clear();
    In(host).m_bMultiOverflowReported = false;
    In(host).m_nSearchIndex = 1;
    In(host).m_iZMCOMConfgFlow = ZM_CHECK_IF_AMX_USB_QRT_CHECK_ADDRESSES;
    const unsigned before = host.COM_GetDroppedBytes();
    host.SendMessage(kPortEventMessage, PMEV_RXOVERFLOW, 300);
    // One hundred bytes without a start byte, in one reception, mark the probed port as flooding.
    Feed(Bytes(100, 0x11));
    ASSERT_EQ(In(host).m_aPortEntry[1].nState, PORT_STATE_FLOODING);
    host.SendMessage(kPortEventMessage, PMEV_RXOVERFLOW, 200);
    // Both losses count, before and after the port is found flooding: 300 + 200 = 500.
    EXPECT_EQ(host.COM_GetDroppedBytes(), before + 500);
    EXPECT_FALSE(host.IsTimerArmed(linktimer::FRAME_MULTI_OVERFLOW_REPORT));
    // Disarmed so that pumping does not move the search to the next port while the test waits for
    // any box.
    host.KillTimer(linktimer::FRAME_SEARCH_NEXT_PORT);
    testsupport::PumpFor(30);
    EXPECT_TRUE(dialogs.ShownTexts().empty()) << dialogs.ShownTexts().front();
}
