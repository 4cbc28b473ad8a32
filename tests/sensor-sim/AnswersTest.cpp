// A simulated sensor on a pseudo-terminal answers each request with the bytes the protocol's
// examples give, keeps what is written to it byte for byte, and answers only at its own rate.
#include <gtest/gtest.h>

#include <thread>

#include "platform/DeviceMap.h"
#include "tests/sensor-sim/SimTestSupport.h"
#include "tools/sensor-sim/SensorSim.h"

using namespace sensorsim;
using namespace sensorsim_test;

namespace {

// The "pair" sensor with the stator header and operation block of the protocol's examples, so its
// block answers can be compared with the examples' bytes. The example's operation block sets
// 115200 baud.
SensorProfile ExampleProfile() {
    // Each block is zeroed before the example bytes are copied to its start, so everything past
    // the example stays zero, and sealing comes last, after the content is final.
    SensorProfile p = *MakeProfile("pair");
    p.blocks[0] = Block{};
    const auto header = Hex("10 00 0B B8 00 01 E2 40 02 03");
    std::copy(header.begin(), header.end(), p.blocks[0].begin());
    p.blocks[2] = Block{};
    const auto operation = Hex("13 55 00 00 00 00 00 01 00 00 09 01 02 0B B8 0B B8");
    std::copy(operation.begin(), operation.end(), p.blocks[2].begin());
    wire::SealBlock(p.blocks[0]);
    wire::SealBlock(p.blocks[2]);
    return p;
}

// Inside a frame a 0x02 byte is sent twice, so the header's 02 03 appears here as 02 02 03, and
// block number 2 appears as 02 02 in the answers below.
const Bytes kBlock0Answer =
    Hex("02 44 FF 01 21 00 10 00 0B B8 00 01 E2 40 02 02 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
        "00 00 "
        "01 FB 2D FA 83 71");
const Bytes kBlock2Answer =
    Hex("02 44 FF 01 21 02 02 13 55 00 00 00 00 00 01 00 00 09 01 02 02 0B B8 0B B8 00 00 00 00 00 00 00 00 "
        "00 00 "
        "00 01 FB 1F D7 54 58");
// Same block content as kBlock2Answer, but as a write: command 0x46, the two address bytes
// swapped, and its own frame check.
const Bytes kBlock2Write =
    Hex("02 46 01 FF 21 02 02 13 55 00 00 00 00 00 01 00 00 09 01 02 02 0B B8 0B B8 00 00 00 00 00 00 00 00 "
        "00 00 "
        "00 01 FB 1F D7 56 A4");
// Differs from kBlock2Write only in the last six bytes, so the frame is still acknowledged while
// the block's own sums fail, as the write test expects.
const Bytes kBlock2WriteSpoiled =
    Hex("02 46 01 FF 21 02 02 13 55 00 00 00 00 00 01 00 00 09 01 02 02 0B B8 0B B8 00 00 00 00 00 00 00 00 "
        "00 00 "
        "00 CE C8 EC A4 8A A7");

class SimAnswers : public testing::Test {
protected:
    void SetUp() override {
        // A restart silence far longer than a look at it takes, even on a loaded machine.
        port = sim.AddSensor(ExampleProfile(), {.restartSilenceMs = 1000});
        ASSERT_TRUE(sim.Start());
        // 115200 is the rate the example operation block sets; SimBaud shows that at any other
        // rate the port stays silent.
        client = std::make_unique<CPtyClient>(sim.Port(port).SlavePath(), 115200);
        ASSERT_TRUE(client->IsOpen());
    }
    CSimPort& Port() { return sim.Port(port); }

    CSensorSim sim;
    int port = 0;
    std::unique_ptr<CPtyClient> client;
};

}  // namespace

// The requests run in this order so the control signal is switched on before it is switched off.
TEST_F(SimAnswers, EveryRequestGetsTheGoldenAnswer) {
    const std::pair<const Bytes*, const Bytes*> cases[] = {
        {&req::kStatus, &ans::kStatusPair}, {&req::kBlock0, &kBlock0Answer},
        {&req::kBlock2, &kBlock2Answer},    {&req::kControlOn, &ans::kAck},
        {&req::kBlock4, &ans::kNakUnknown}, {&req::kUnknown, &ans::kNakUnknown},
        {&req::kControlOff, &ans::kAck},
    };
    // Each request reads exactly as many bytes as its golden answer holds, so a longer answer only
    // shows up in the ReadFor check below.
    for (const auto& [request, answer] : cases) EXPECT_EQ(client->Request(*request, answer->size()), *answer);
    EXPECT_TRUE(client->ReadFor(100).empty()) << "nothing more than the answers";

    const auto frames = Port().ReceivedFrames();
    // One frame is kept per request, including the two that were answered with a NAK.
    ASSERT_EQ(frames.size(), std::size(cases));
    // The third request asks for block 2; it is kept with its 0x02 byte single, not doubled as it
    // went over the line.
    EXPECT_EQ(frames[2].frame, Hex("02 44 01 FF 01 02 47 5A")) << "kept unstuffed";
    EXPECT_TRUE(frames[2].checkOk);
}

TEST_F(SimAnswers, SingleReadingCarriesTheShaftAndTheControlSignal) {
    auto reading = client->RequestFrame(req::kSingleShot, 16);
    ASSERT_EQ(reading.size(), 16u);
    EXPECT_EQ(Bytes(reading.begin(), reading.begin() + 5), Hex("02 41 FF 01 09"));
    EXPECT_TRUE(CheckOk(reading));
    // Torque is the signed big-endian 16-bit value in bytes 9 and 10.
    const int torque = static_cast<std::int16_t>(reading[9] << 8 | reading[10]);
    const int speed = static_cast<std::int16_t>(reading[11] << 8 | reading[12]);
    // 20 of 50 N*m is 8000 of 20000 counts; scaled by 32800/32768 that is about 8007.8, less 12
    // about 7995.8, with 2000 of slack for the simulated noise.
    EXPECT_NEAR(torque, 20.0 / 50.0 * 20000 * 32800 / 32768 - 12, 2000) << "about 20 of 50 N*m";
    EXPECT_NEAR(speed, 1500, 520) << "rpm around the working point";
    // Byte 13 carries the control signal, off until kControlOn.
    EXPECT_EQ(reading[13], 0);

    EXPECT_EQ(client->Request(req::kControlOn, 7), ans::kAck);
    reading = client->RequestFrame(req::kSingleShot, 16);
    ASSERT_EQ(reading.size(), 16u);
    EXPECT_EQ(reading[13], 1);
    // Switching the control signal on must raise the torque by more than 5000 counts over the
    // first reading.
    EXPECT_GT(static_cast<std::int16_t>(reading[9] << 8 | reading[10]), torque + 5000) << "the shunt step";
    EXPECT_TRUE(Port().ControlOn());
}

TEST_F(SimAnswers, BlockWritesAreKeptByteExactAndTakeEffectAtRestart) {
    // The sim acknowledges a write even when the block's sums are wrong and records that fact in
    // sumsValid.
    EXPECT_EQ(client->Request(kBlock2WriteSpoiled, 7), ans::kAck) << "a spoiled block is stored as sent";
    EXPECT_EQ(client->Request(kBlock2Write, 7), ans::kAck);
    const auto writes = Port().WrittenBlocks();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].blockNumber, 2);
    EXPECT_FALSE(writes[0].sumsValid);
    EXPECT_TRUE(writes[0].accepted);
    // The record holds the frame unstuffed; stuffing it again gives back the exact bytes sent.
    EXPECT_EQ(Stuffed(writes[1].frame), kBlock2Write);
    EXPECT_TRUE(writes[1].sumsValid);
    // The accepted write carries the example content, so reading block 2 gives the same example
    // answer.
    EXPECT_EQ(client->Request(req::kBlock2, kBlock2Answer.size()), kBlock2Answer);

    // The factory's blocks are not writable; a refusal can also be asked for.
    Bytes factory = Port().BlockAnswer(0x81);
    // The read answer becomes a write: command 'F' with the addresses swapped.
    factory[1] = 'F', factory[2] = 0x01, factory[3] = 0xFF;
    // The content is what lies between the five-byte head and the two-byte check; Frame builds a
    // new head and check around it.
    factory = Frame('F', 1, 0xFF, Bytes(factory.begin() + 5, factory.end() - 2));
    EXPECT_EQ(client->Request(Stuffed(factory), 8), ans::kNakUnknown);
    // Only the next single write is refused, with '=' as the reason.
    Port().NakNextWrites(1, '=');
    EXPECT_EQ(client->Request(kBlock2Write, 8), ans::kNakRefused);
    EXPECT_EQ(client->Request(kBlock2Write, 7), ans::kAck) << "only the next write was refused";
    // Index 3 is the refused write, so the write to factory block 0x81 also took a place in the
    // list, at index 2.
    EXPECT_FALSE(Port().WrittenBlocks()[3].accepted);

    // Switch the user calibration off as the program does: the user block back, its sums spoiled.
    Bytes user = Port().BlockAnswer(0x82);
    Bytes content(user.begin() + 5, user.end() - 2);
    // Adding 205 modulo 256 changes each of the block's last four bytes, for example 0x40 becomes
    // 0x0D, which is what spoils the sums.
    for (std::size_t i = 29; i < 33; ++i) content[i] = static_cast<std::uint8_t>(content[i] + 205);
    EXPECT_EQ(client->Request(Stuffed(Frame('F', 1, 0xFF, content)), 7), ans::kAck);
    // Byte 6 of the status answer shows the calibration in use; the write alone does not change
    // it.
    EXPECT_EQ(client->Request(req::kStatus, 21)[6], 0x23) << "still the user calibration before the restart";

    client->Write(req::kRestart);
    // With a 60 ms wait this falls well inside the 1000 ms restart silence.
    EXPECT_TRUE(client->Request(req::kStatus, 21, 60).empty()) << "silent while it restarts";
    // After the silence the sensor announces itself with the eight hello bytes before answering
    // again.
    EXPECT_EQ(client->ReadCount(8), ans::kHello);
    const auto status = client->Request(req::kStatus, 21);
    ASSERT_EQ(status.size(), 21u);
    EXPECT_EQ(status[6], 0x22) << "back on the factory calibration";
    EXPECT_EQ(Port().Counters().restarts, 1u);
}

TEST(SimBaud, AnswersOnlyAtItsOwnRateAndChangesItAtRestart) {
    CSensorSim sim;
    const int port = sim.AddSensor(*MakeProfile("pair"), {.baud = 230400});
    ASSERT_TRUE(sim.Start());
    CPtyClient client(sim.Port(port).SlavePath(), 115200);
    // At the wrong rate the request gets no answer at all, not even a NAK.
    EXPECT_TRUE(client.Request(req::kStatus, 21, 300).empty());
    EXPECT_EQ(sim.Port(port).SeenBaud(), 115200);
    EXPECT_FALSE(sim.Port(port).LineMatches());
    client.SetBaud(230400);
    EXPECT_EQ(client.Request(req::kStatus, 21), ans::kStatusPair);

    // A new baud rate in the operation block, then a restart: the hello goes out at 115200 already.
    Bytes op = sim.Port(port).BlockAnswer(2);
    Bytes content(op.begin() + 5, op.end() - 2);
    // content[0] is the block number, so this is block byte 10, which the example operation block
    // sets to 09 for 115200.
    content[1 + 10] = 9;
    Block block{};
    std::copy(content.begin() + 1, content.end(), block.begin());
    // Sealing the edited block makes its sums valid again, so this write counts as good, unlike
    // the spoiled one above.
    wire::SealBlock(block);
    std::copy(block.begin(), block.end(), content.begin() + 1);
    EXPECT_EQ(client.Request(Stuffed(Frame('F', 1, 0xFF, content)), 7), ans::kAck);
    // The new rate is stored but only used from the next restart on.
    EXPECT_EQ(sim.Port(port).OwnBaud(), 230400) << "not before the restart";
    client.Write(req::kRestart);
    EXPECT_TRUE(client.ReadFor(400).empty()) << "the hello at 115200 is not heard at 230400";
    // The hello went unheard, so the return from the restart is detected by polling the port
    // instead.
    ASSERT_TRUE(WaitUntil([&] { return sim.Port(port).Powered(); })) << "back from the restart";
    EXPECT_EQ(sim.Port(port).OwnBaud(), 115200);
    client.SetBaud(115200);
    EXPECT_EQ(client.Request(req::kStatus, 21), ans::kStatusPair);
}

TEST(SimAddress, BusSensorAnswersItsAddressAndTheDefaultOne) {
    CSensorSim sim;
    const int port = sim.AddSensor(*MakeProfile("rs485"));
    ASSERT_TRUE(sim.Start());
    CPtyClient client(sim.Port(port).SlavePath(), 115200);
    const Bytes status = Hex("02 42 FF 07 0E 00 23 04 07 05 01 00 00 00 00 00 00 00 0A 94 66");
    EXPECT_EQ(client.Request(req::kStatus, 21), status);
    // A request addressed to 07 gets the same answer as kStatus.
    EXPECT_EQ(client.Request(Hex("02 42 07 FF 00 48 1C"), 21), status);
    // A request for address 05 gets no answer, since a bus sensor must stay quiet for others.
    EXPECT_TRUE(client.Request(Hex("02 42 05 FF 00 46 16"), 21, 300).empty()) << "another sensor's address";
    // The stream request is answered with a 0x15 frame instead of data.
    EXPECT_EQ(client.Request(Hex("02 5A 07 FF 05 03 19 00 00 43 C4 33"), 8), Hex("02 15 FF 07 01 3D 59 B9"))
        << "it cannot stream";
}

TEST(SimDeviceMap, PortsAreMappedWhileTheSimulatorRuns) {
    auto sim = std::make_unique<CSensorSim>();
    sim->AddSensor(*MakeProfile("pair"));
    sim->AddSensor(*MakeProfile("polled"));
    ASSERT_TRUE(sim->Start());
    // Both ports are listed, in the order they were added, while the simulator runs.
    const auto devices = plat::ReadMappedDevices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].path, sim->Port(0).SlavePath());
    EXPECT_EQ(devices[0].description, "Marvex USB sensor interface port (simulated)");
    EXPECT_EQ(devices[1].description, "Simulated sensor (sensor-sim)");
    EXPECT_EQ(plat::ComNameFor(devices[1].path), sim->Port(1).ComName());
    EXPECT_NE(sim->Port(0).ComName(), sim->Port(1).ComName());
    // Destroying the simulator removes its ports from the map.
    sim.reset();
    EXPECT_TRUE(plat::ReadMappedDevices().empty());
}
