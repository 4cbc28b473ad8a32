// The program binary as a user starts it: on a virtual X server, with a simulated sensor in the
// device map. It finds and reads the sensor (as the sensor's log of requests shows) and ends cleanly,
// letting the port go, when its window is closed.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <fstream>
#include <string>

#include "tests/support/TestSupport.h"
#include "tools/sensor-sim/SensorSim.h"

namespace {

using testsupport::PumpUntil;

constexpr int kWaitMs = 60000;

int CountRequests(const sensorsim::CSimPort& port, char command) {
    const auto frames = port.ReceivedFrames();
    return static_cast<int>(std::count_if(frames.begin(), frames.end(), [&](const sensorsim::ReceivedFrame& f) {
        return f.checkOk && f.frame.size() > 1 && f.frame[1] == static_cast<std::uint8_t>(command);
    }));
}

TEST(ProgramBinaryE2E, FindsAndReadsTheSensorAndEndsWhenItsWindowIsClosed) {
    if (QStandardPaths::findExecutable("xvfb-run").isEmpty())
        GTEST_SKIP() << "xvfb-run is missing: scripts/deps installs it (Debian packages xvfb and xauth)";
    if (!testsupport::MachineDevicesCanBeHidden()) GTEST_SKIP() << testsupport::kMachineDevicesNotHidden;
    sensorsim::CSensorSim sim;
    sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    ASSERT_TRUE(sim.Start());
    sensorsim::CSimPort& sensor = sim.Port(0);

    const std::string close = (testsupport::TestHome() / "close-the-window").string();
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    // The program's own environment: the test's fresh HOME and XDG folders, where the simulator's
    // ports are in the device map; a display of its own, not the test's offscreen one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_QPA_PLATFORM");
    program.setProcessEnvironment(environment);
    program.start(QString::fromStdString(testsupport::HideMachineDevicesCommand()),
                  {"xvfb-run", "-a", "-s", "-screen 0 1600x1000x24", TRQK_RUN_SCRIPT, TRQK_PROGRAM,
                   TRQK_XCLOSE, "TRQ-K", QString::fromStdString(close), QString::number(2 * kWaitMs / 1000)});
    ASSERT_TRUE(program.waitForStarted(10000)) << program.errorString().toStdString();
    const auto output = [&] { return program.readAll().toStdString(); };

    // The search's status request, the eight configuration blocks and the first reading.
    const bool read = PumpUntil(
        [&] {
            return sensor.OpenedByProgram() && CountRequests(sensor, 'B') >= 1 && CountRequests(sensor, 'D') >= 8 &&
                   CountRequests(sensor, 'A') >= 1;
        },
        kWaitMs);
    std::ofstream(close).put('\n');
    const std::string requests = "B " + std::to_string(CountRequests(sensor, 'B')) + ", D " +
                                 std::to_string(CountRequests(sensor, 'D')) + ", A " +
                                 std::to_string(CountRequests(sensor, 'A'));

    // The script ends the program itself when it outlives its bounds.
    ASSERT_TRUE(PumpUntil([&] { return program.state() == QProcess::NotRunning; }, 3 * kWaitMs)) << output();
    const std::string said = output();
    EXPECT_TRUE(read) << requests << "\n" << said;
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << said;
    EXPECT_EQ(program.exitCode(), 0) << said;
    EXPECT_NE(said.find("asked window"), std::string::npos) << said;
    EXPECT_FALSE(sensor.OpenedByProgram()) << "the port was let go";
}

// What the program sees where the tests start it: none of the machine's serial ports or HID devices
// in the system's lists, and no such device at its node (the machine's ports named by their links in
// the lists alone: none is opened).
TEST(ProgramBinaryE2E, TheProgramStartsOutOfReachOfTheMachinesDevices) {
    if (!testsupport::MachineDevicesCanBeHidden())
        GTEST_SKIP() << "the machine's own ports cannot be hidden here: the tests do not start the program";
    QStringList machinePorts;
    for (const std::string& name : testsupport::MachineDeviceNames({"/sys/class/tty", "/sys/class/hidraw"}))
        machinePorts << QString::fromStdString(name);

    QProcess seen;
    seen.setProcessChannelMode(QProcess::MergedChannels);
    seen.start(QString::fromStdString(testsupport::HideMachineDevicesCommand()),
               QStringList{"sh", "-c",
                           "find /sys/class/tty /sys/class/hidraw -mindepth 1 2>/dev/null\n"
                           "for name; do if [ -c \"/dev/$name\" ]; then echo \"device /dev/$name\"; fi; done",
                           "sh"} +
                   machinePorts);
    ASSERT_TRUE(seen.waitForFinished(30000));
    EXPECT_EQ(seen.exitCode(), 0);
    EXPECT_EQ(seen.readAll().toStdString(), "")
        << "the machine's ports: " << machinePorts.join(' ').toStdString();
}

}  // namespace
