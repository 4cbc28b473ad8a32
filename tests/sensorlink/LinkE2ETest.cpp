// The link against simulated sensors on pseudo-terminals, through the real port manager and its
// receive thread: the configuration read of a connected sensor, single readings, answers split over
// many receptions and several in one, noise on the line, a refused block, a sensor that stops
// answering, closing while the read runs, polled measuring and the start of a stream.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "platform/MessageLoop.h"
#include "platform/StringTable.h"
#include "ports/PortManGui.h"
#include "sensorlink/LinkHost.h"
#include "tests/sensorlink/ChainExpect.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/sensorlink/HeldPortReader.h"
#include "tests/sensorlink/LinkTestServices.h"
#include "tests/support/TestSupport.h"
#include "tools/sensor-sim/SensorSim.h"

namespace {

using linktest::CLinkTestServices;
using testsupport::PumpUntil;

constexpr int kLongWaitMs = 60000;

class LinkE2E : public testing::Test {
protected:
    // Starts the simulator with one sensor and opens its port for the link with the given largest
    // reception.
    void Start(const sensorsim::SensorProfile& profile, int blockSize = 256) {
        port = sim.AddSensor(profile);
        ASSERT_TRUE(sim.Start());
        host = std::make_unique<CLinkHost>();
        services.Attach(*host);
        In(*host).m_nBaudrate = sim.Port(port).OwnBaud();
        host->COM_CreatePortMan(host->GetSafeHwnd());
        ASSERT_EQ(In(*host).m_strPortStatus, "OffLine");
        ASSERT_TRUE(
            In(*host).m_pPort->Open(sim.Port(port).ComName(), nullptr, static_cast<DWORD>(blockSize)));
    }
    sensorsim::CSimPort& Sensor() { return sim.Port(port); }
    // Runs the initialisation to its end: state 5 and the connection's end step done.
    void Connect() {
        host->COM_StartInit();
        ASSERT_TRUE(PumpUntil([&] { return services.Called("SetViewBarTitles"); }, kLongWaitMs))
            << "state " << In(*host).m_iZMCOMConfgFlow << ", frames " << Sensor().ReceivedFrames().size();
        EXPECT_EQ(In(*host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
    }
    std::string Commands() {
        std::string s;
        for (const auto& f : Sensor().ReceivedFrames()) {
            s += static_cast<char>(f.frame[1]);
            if (f.frame[1] == 'D') s += std::to_string(f.frame[5]) + " ";
        }
        return s;
    }
    std::vector<std::string> Boxes() { return testsupport::ScriptedDialogs().ShownTexts(); }

    // The simulator outlives the link: it is declared first.
    sensorsim::CSensorSim sim;
    int port = -1;
    CLinkTestServices services;
    std::unique_ptr<CLinkHost> host;
};

TEST_F(LinkE2E, ConnectsAndReadsTheLongStatusAndAllEightBlocks) {
    Start(*sensorsim::MakeProfile("pair"));
    Connect();
    EXPECT_EQ(Commands(), "BD0 D1 D2 D3 D128 D129 D130 D131 A");
    EXPECT_EQ(In(*host).m_aSensor[0], linktest::ExpectedRecord(Sensor().Profile()));
    EXPECT_TRUE(services.Called("OnSensorConnected(0)"));
    EXPECT_EQ(host->COM_GetDroppedFrames(), 0u);
    EXPECT_TRUE(Boxes().empty());
    std::string description = Sensor().Description();
    for (char& c : description) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(CComPort::COM_IsMakerUsbDevice(description)) << "the simulated maker interface is recognised";
}

TEST_F(LinkE2E, AStatusAnswerHeldBackPastTheFirstWaitStillConnects) {
    Start(*sensorsim::MakeProfile("pair"));
    // Both status answers leave 300 ms late, as from a busy host: the first is missed by the short
    // first wait, and the link must not give the sensor up before it arrives.
    Sensor().SetAnswerDelay(300);
    host->COM_StartInit();
    ASSERT_TRUE(PumpUntil([&] { return Sensor().Counters().answers >= 2; }, kLongWaitMs));
    Sensor().SetAnswerDelay(0);
    ASSERT_TRUE(
        PumpUntil([&] { return services.Called("SetViewBarTitles") || !Boxes().empty(); }, kLongWaitMs));
    ASSERT_TRUE(services.Called("SetViewBarTitles"))
        << "state " << In(*host).m_iZMCOMConfgFlow << ", commands " << Commands();
    EXPECT_EQ(In(*host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
    EXPECT_NE(Commands().find("BD0 D1 D2 D3 D128 D129 D130 D131 A"), std::string::npos) << Commands();
    EXPECT_EQ(In(*host).m_aSensor[0], linktest::ExpectedRecord(Sensor().Profile()));
    EXPECT_TRUE(Boxes().empty());
}

// The status answer has come but the port's receive thread has not read it yet when the waits run
// out (a busy computer has not run it; here it is held in the middle of handing over a byte of noise
// that came before): the link asks nobody again and calls nothing unstable, and takes the answer
// once it is read. The waits run in virtual time.
TEST_F(LinkE2E, AStatusAnswerNotReadYetIsReadBeforeTheWaitDecides) {
    Start(*sensorsim::MakeProfile("pair"));
    plat::CManualClockScope clock;
    CHeldPortReader reader;
    CPortManGui& link = *In(*host).m_pPort;
    link.Close(false);
    ASSERT_TRUE(link.Open(Sensor().ComName(), &reader.Callback(), 256));
    {
        std::unique_lock hold(reader.gate);
        Sensor().SetNoise(200);
        ASSERT_TRUE(PumpUntil([&] { return reader.calls > 0; }, kLongWaitMs));
        Sensor().SetNoise(0);
        host->COM_StartInit();
        ASSERT_TRUE(PumpUntil(
            [&] { return static_cast<int>(link.GetInQueueCount()) >= CTalvik_Send::LEN_STATUS_LONG; },
            kLongWaitMs));
        clock.Advance(500);
        EXPECT_EQ(Commands(), "B") << "nobody asked again";
        EXPECT_EQ(In(*host).m_iZMCOMConfgFlow, ZM_START_INIT);
    }
    ASSERT_TRUE(PumpUntil(
        [&] {
            reader.HandOver([&](std::span<const std::uint8_t> bytes) {
                host->COM_OnReceive(bytes.size(), bytes.data());
            });
            return services.Called("OnSensorConnected(0)");
        },
        kLongWaitMs))
        << "state " << In(*host).m_iZMCOMConfgFlow << ", commands " << Commands();
    EXPECT_EQ(Commands(), "BD0 D1 D2 D3 D128 D129 D130 D131 A");
    EXPECT_EQ(In(*host).m_aSensor[0], linktest::ExpectedRecord(Sensor().Profile()));
    clock.Advance(5000);
    EXPECT_TRUE(Boxes().empty());
    link.Close(false);
}

// The answer to a block read has reached the program's side of the line, but the thread that reads
// it is held up: when the answer's wait falls due it waits unread. It is read before the wait
// decides: the block is not asked for again, and the read goes on to its end.
TEST_F(LinkE2E, ABlockAnswerNotReadYetIsReadBeforeTheWaitDecides) {
    Start(*sensorsim::MakeProfile("pair"));
    plat::CManualClockScope clock;
    CHeldPortReader reader;
    CPortManGui& link = *In(*host).m_pPort;
    link.Close(false);
    ASSERT_TRUE(link.Open(Sensor().ComName(), &reader.Callback(), 256));
    const auto handOver = [&] {
        reader.HandOver([&](std::span<const std::uint8_t> bytes) { host->COM_OnReceive(bytes.size(), bytes.data()); });
    };
    // The first block's answer comes late enough to be held back on its way.
    Sensor().SetAnswerDelay(300);
    host->COM_StartInit();
    // The status answer goes to the link, which asks for the first block; nothing more is handed on.
    ASSERT_TRUE(PumpUntil(
        [&] {
            handOver();
            return host->GetLastCommand() == CTalvik_Send::CMD_READ_CONFIG;
        },
        kLongWaitMs))
        << Commands();
    {
        std::unique_lock hold(reader.gate);
        const int calls = reader.calls;
        Sensor().SetNoise(200);
        ASSERT_TRUE(PumpUntil([&] { return reader.calls > calls; }, kLongWaitMs));
        Sensor().SetNoise(0);
        ASSERT_TRUE(PumpUntil([&] { return link.GetInQueueCount() > 0; }, kLongWaitMs));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the whole answer
        ASSERT_TRUE(PumpUntil([&] { return Commands() == "BD0 "; }, kLongWaitMs)) << Commands();
        clock.Advance(linktimer::ANSWER_TIMEOUT_MS + 100);
        testsupport::PumpFor(50);
        EXPECT_EQ(Commands(), "BD0 ") << "nobody asked again";
    }
    Sensor().SetAnswerDelay(0);
    ASSERT_TRUE(PumpUntil(
        [&] {
            handOver();
            return services.Called("OnSensorConnected(0)");
        },
        kLongWaitMs))
        << "state " << In(*host).m_iZMCOMConfgFlow << ", commands " << Commands();
    EXPECT_EQ(Commands(), "BD0 D1 D2 D3 D128 D129 D130 D131 A");
    EXPECT_EQ(In(*host).m_aSensor[0], linktest::ExpectedRecord(Sensor().Profile()));
    EXPECT_TRUE(Boxes().empty());
    link.Close(false);
}

TEST_F(LinkE2E, ASingleReadingReachesTheDisplays) {
    Start(*sensorsim::MakeProfile("pair"));
    Connect();
    services.calls.clear();
    host->COM_SingleShotAll(false, -1);
    EXPECT_EQ(In(*host).m_iZMCOMConfgFlow, ZM_SINGLE_SHOT);
    ASSERT_TRUE(PumpUntil([&] { return services.Called("OnSingleSample"); }, kLongWaitMs));
    EXPECT_EQ(In(*host).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
    EXPECT_EQ(services.statesAtUpdate.back(), ZM_START_MEASURE_SOSM);
    // The converter words are offset binary around 32768; the reading of a turning shaft is not 0.
    EXPECT_NE(In(*host).m_anRawWord[0], 0);
    EXPECT_EQ(Commands().back(), 'A');
}

TEST_F(LinkE2E, StuffedAnswersSplitOverManyReceptions) {
    auto profile = *sensorsim::MakeProfile("pair");
    profile.SetBusAddress(2);  // every answer and request carries a doubled 0x02
    Start(profile, 3);         // at most three bytes per reception
    host->SetAddress(2, 0xFF);
    Connect();
    EXPECT_EQ(In(*host).m_aSensor[0], linktest::ExpectedRecord(Sensor().Profile()));
    EXPECT_EQ(In(*host).m_aSensor[0].byAddress, 2);
    EXPECT_EQ(host->COM_GetDroppedFrames(), 0u);
    EXPECT_EQ(host->COM_GetDroppedBytes(), 0u);
}

TEST_F(LinkE2E, SeveralAnswersInOneReception) {
    Start(*sensorsim::MakeProfile("pair"));
    // Two status requests at once, whose answers wait on the program's side of the line until both
    // are there (as they wait in the port while the UI thread is busy), and reach the link together.
    In(*host).m_iZMCOMConfgFlow = ZM_CHECK_IF_AMX_USB_QRT_CHECK_ADDRESSES;
    In(*host).m_nSearchIndex = 0;
    std::string requests;
    host->ReadStatusLong(&requests);
    host->ReadStatusLong(&requests);
    const std::size_t answers = 2 * sensorsim::StatusAnswerFrame(Sensor().Profile()).size();
    Sensor().HoldDelivery(true);
    ASSERT_TRUE(In(*host).m_pPort->WriteString(requests));
    ASSERT_TRUE(PumpUntil([&] { return Sensor().HeldBytes() >= answers; }, kLongWaitMs));
    Sensor().HoldDelivery(false);
    ASSERT_TRUE(PumpUntil([&] { return In(*host).m_nPortAnswerCount[0] == 2; }, kLongWaitMs));
    EXPECT_EQ(In(*host).m_iZMCOMConfgFlow, ZM_CHECK_IF_AMX_USB_QRT_CHECK_ADDRESSES)
        << "not taken for a stream";
    EXPECT_EQ(In(*host).m_aPortEntry[0].aszStatusAnswer[1],
              linktest::Text(sensorsim::StatusAnswerFrame(Sensor().Profile())));
    EXPECT_TRUE(In(*host).m_strReceiveCOM.empty());
}

TEST_F(LinkE2E, NoiseBeforeAndBetweenTheAnswers) {
    Start(*sensorsim::MakeProfile("pair"));
    Sensor().SetNoise(3000);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Connect();
    EXPECT_EQ(In(*host).m_aSensor[0], linktest::ExpectedRecord(Sensor().Profile()));
    EXPECT_GT(host->COM_GetDroppedBytes(), 0u);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(LinkE2E, ARefusedBlockIsANegativeAcknowledgementAndTheReadGoesOn) {
    auto profile = *sensorsim::MakeProfile("pair");
    profile.hasSoftwareConfig = false;
    Start(profile);
    Connect();
    EXPECT_EQ(Commands(), "BD0 D1 D2 D3 D128 D129 D130 D131 A");
    EXPECT_EQ(Sensor().Counters().negativeAcks, 1u);
    EXPECT_EQ(In(*host).m_aSensor[0], linktest::ExpectedRecord(Sensor().Profile()));
    EXPECT_TRUE(services.Called("ApplySoftwareScalingUnit(0)"));
}

TEST_F(LinkE2E, ASensorThatStopsAnsweringMidChainEndsIdleWithAMessage) {
    Start(*sensorsim::MakeProfile("pair"));
    host->COM_StartInit();
    ASSERT_TRUE(PumpUntil([&] { return Sensor().ReceivedFrames().size() >= 3; }, kLongWaitMs));
    Sensor().Vanish();
    EXPECT_FALSE(host->COM_IsSensorReady());
    ASSERT_TRUE(PumpUntil([&] { return In(*host).m_iZMCOMConfgFlow == ZM_STOP_MEASURE; }, kLongWaitMs));
    EXPECT_TRUE(host->COM_IsSensorReady()) << "the program can be closed again";
    EXPECT_TRUE(services.Called("OnSensorDetached"));
    EXPECT_FALSE(services.waitCursor);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], plat::LoadStringOrEmpty(6950));
    EXPECT_EQ(In(*host).m_pPort->GetPortState(), PMS_OFFLINE);
    EXPECT_TRUE(PumpUntil([&] { return !Sensor().OpenedByProgram(); }, kLongWaitMs));
}

TEST_F(LinkE2E, ClosingWhileTheReadRuns) {
    Start(*sensorsim::MakeProfile("pair"));
    host->COM_StartInit();
    ASSERT_TRUE(PumpUntil([&] { return Sensor().ReceivedFrames().size() >= 2; }, kLongWaitMs));
    // Slow answers keep the read going; the link refuses to be closed meanwhile.
    Sensor().SetAnswerDelay(150);
    ASSERT_TRUE(PumpUntil([&] { return Sensor().ReceivedFrames().size() >= 4; }, kLongWaitMs));
    EXPECT_FALSE(host->COM_IsSensorReady());
    // The frame goes away all the same (the application ends): port, receive thread and timers go
    // with it, while answers are still on their way.
    host.reset();
    testsupport::PumpFor(400);
    EXPECT_TRUE(PumpUntil([&] { return !Sensor().OpenedByProgram(); }, kLongWaitMs));
}

TEST_F(LinkE2E, PolledMeasuringTicksOnTheUiThread) {
    Start(*sensorsim::MakeProfile("polled"));
    services.rateIndex = 13;  // 10 values a second, polled
    host->COM_SetMeasureRate();
    ASSERT_FALSE(In(*host).m_bStreamMode);
    bool ticksOnUiThread = true;
    services.onTick = [&] {
        ticksOnUiThread = ticksOnUiThread && plat::IsUiThread();
        host->COM_SingleShot();
    };
    ASSERT_TRUE(host->COM_StartMeasure(-1, true));
    EXPECT_EQ(In(*host).m_iZMCOMConfgFlow, ZM_SINGLE_SHOT);
    EXPECT_TRUE(services.runState.bRunning);
    EXPECT_TRUE(services.mmTimer.IsRunning());
    ASSERT_TRUE(PumpUntil([&] { return services.CountOf("OnSingleSample") >= 4; }, kLongWaitMs));
    EXPECT_TRUE(ticksOnUiThread);
    EXPECT_GE(services.ticks, 3);
    EXPECT_TRUE(host->COM_StopMeasure());
    EXPECT_FALSE(services.mmTimer.IsRunning());
    EXPECT_FALSE(services.runState.bRunning);
    EXPECT_TRUE(services.paneWindow.IsTimerArmed(linktimer::PANE_WATCHDOG));
}

TEST_F(LinkE2E, AStreamStartArmsTheWatchdogAndAFailedStartIsReported) {
    Start(*sensorsim::MakeProfile("pair"));
    Connect();
    services.rateIndex = 6;
    host->COM_SetMeasureRate();
    ASSERT_TRUE(host->COM_StartMeasure(-1, true));
    EXPECT_EQ(In(*host).m_iZMCOMConfgFlow, ZM_START_MEASURE_SOSM);
    EXPECT_TRUE(services.paneWindow.IsTimerArmed(linktimer::PANE_WATCHDOG)) << "before any record arrived";
    EXPECT_FALSE(services.triggerMode);
    EXPECT_FALSE(services.protocolError);
    ASSERT_TRUE(PumpUntil([&] { return Sensor().Stream().on; }, kLongWaitMs));
    EXPECT_EQ(Sensor().Stream().channels, 'C');
    EXPECT_TRUE(host->COM_StopMeasure());
    ASSERT_TRUE(PumpUntil([&] { return !Sensor().Stream().on; }, kLongWaitMs));
    EXPECT_GE(Sensor().Counters().stopSequences, 1u);

    // With the port gone the start request cannot be written: the start says so, and no run begins
    // that a watchdog would have to end.
    In(*host).m_pPort->Close(false);
    services.paneWindow.KillTimer(linktimer::PANE_WATCHDOG);
    const int state = In(*host).m_iZMCOMConfgFlow;
    EXPECT_FALSE(host->COM_StartMeasure(-1, true));
    EXPECT_FALSE(services.paneWindow.IsTimerArmed(linktimer::PANE_WATCHDOG));
    EXPECT_EQ(In(*host).m_iZMCOMConfgFlow, state);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], plat::LoadStringOrEmpty(6951));
}

}  // namespace
