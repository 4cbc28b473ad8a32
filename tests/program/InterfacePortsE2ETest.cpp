// A four-port multi-sensor interface whose ports are not named in the interface's own order, as
// ports come to be named once they were plugged in another order or several interfaces were seen,
// and whose ports are pulled out and plugged in again (each then comes back under a new name). Every
// time the whole interface is measured: its master leads, each sensor has the display channel of
// its position on the interface, and the ".csv" of a run holds one column per sensor, each with what
// its own sensor sent.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/program/InterfaceFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using programtest::kLongWaitMs;
using testsupport::PumpUntil;

using InterfacePortsE2E = interfacetest::InterfaceE2E<>;

// --- Names out of the interface's order -------------------------------------------------------

class InterfacePortNames : public InterfacePortsE2E, public testing::WithParamInterface<std::vector<int>> {};

// The ports, master first, come up under these names.
TEST_P(InterfacePortNames, TheWholeInterfaceIsMeasuredWhateverItsPortsAreCalled) {
    ASSERT_NO_FATAL_FAILURE(StartInterface(GetParam()));
    ASSERT_NO_FATAL_FAILURE(WaitForTheWholeInterface());
    ASSERT_NO_FATAL_FAILURE(RunSaveAndReadBack("names.csv"));
    EXPECT_TRUE(dialogs.ShownBoxes().empty()) << Describe();
    // Connected anew by the user: the same.
    program().composition.Setup()->UpdatePorts();
    ASSERT_TRUE(PumpUntil([&] { return !InterfaceWhole(); }, kLongWaitMs)) << Describe();
    ASSERT_NO_FATAL_FAILURE(WaitForTheWholeInterface());
    ASSERT_NO_FATAL_FAILURE(RunSaveAndReadBack("after update.csv"));
    EXPECT_TRUE(dialogs.ShownBoxes().empty()) << Describe();
}

INSTANTIATE_TEST_SUITE_P(Orders, InterfacePortNames,
                         testing::Values(std::vector<int>{14, 15, 16, 12},      // the master's sorts second
                                         std::vector<int>{599, 598, 597, 596},  // the master's last
                                         std::vector<int>{3, 1, 4, 2}, std::vector<int>{2, 10, 1, 3},
                                         std::vector<int>{1, 2, 3, 4}));

// --- A port pulled out and plugged in again ----------------------------------------------------

struct Pulled {
    int port;  // the port's index on the interface: 0 the master
    bool duringRun;
};

void PrintTo(const Pulled& p, std::ostream* out) {
    *out << "port " << p.port + 1 << (p.duringRun ? " during a run" : " while idle");
}

class InterfacePortReplug : public InterfacePortsE2E, public testing::WithParamInterface<Pulled> {};

// A port of the interface (the master's among them) is pulled out, during a run or while none is on,
// and plugged in again: a run's loss is said once, and the interface comes back whole, the port
// under a new name, which the names of the others no longer follow. So it stays after a new start.
TEST_P(InterfacePortReplug, ThePortComesBackAndTheInterfaceIsMeasuredWhole) {
    const auto pulled = static_cast<std::size_t>(GetParam().port);
    const bool duringRun = GetParam().duringRun;
    ASSERT_NO_FATAL_FAILURE(StartInterface({}));
    ASSERT_NO_FATAL_FAILURE(WaitForTheWholeInterface());
    if (duringRun)
        ASSERT_NO_FATAL_FAILURE(StartRunUntilEverySensorRecorded());
    else
        ASSERT_NO_FATAL_FAILURE(ShowMeasuringPaneReady());
    const std::string before = sim.Port(ports[pulled]).ComName();
    sim.Port(ports[pulled]).Unplug();
    ASSERT_TRUE(
        PumpUntil([&] { return !InterfaceWhole() && !MeasuringPane().Run().run.bRunning; }, kLongWaitMs))
        << Describe();
    testsupport::PumpFor(3000);  // whatever else was to be said has had its time
    // A run's loss is said once: the connection is gone. Without a run the status line says it, as
    // for a sensor of its own.
    const std::vector<std::string> said =
        duringRun ? std::vector<std::string>{Text(5950)} : std::vector<std::string>{};
    EXPECT_EQ(dialogs.ShownTexts(), said);

    ASSERT_TRUE(sim.Port(ports[pulled]).Replug());
    ASSERT_NE(sim.Port(ports[pulled]).ComName(), before);
    ASSERT_NO_FATAL_FAILURE(WaitForTheWholeInterface());
    EXPECT_EQ(dialogs.ShownTexts(), said) << Describe();
    ASSERT_NO_FATAL_FAILURE(RunSaveAndReadBack("after the plug-in.csv"));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(WaitForTheWholeInterface());
    ASSERT_NO_FATAL_FAILURE(RunSaveAndReadBack("after a new start.csv"));
    EXPECT_EQ(dialogs.ShownTexts(), said) << Describe();
}

INSTANTIATE_TEST_SUITE_P(EachPort, InterfacePortReplug,
                         testing::Values(Pulled{0, true}, Pulled{1, true}, Pulled{2, true}, Pulled{3, true},
                                         Pulled{0, false}, Pulled{2, false}));

}  // namespace
