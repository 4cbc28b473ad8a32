// What the measuring pane's developer diagnostics show: the receive statistics with their refresh
// rules, who counts as a developer, and the names of the link's workflow states in the trace texts.
#include <gtest/gtest.h>

#include <map>

#include "measurement/DlgMeasureDiagram.h"
#include "measurement/ReceiveStatistics.h"
#include "sensorlink/ZMStates.h"

namespace {

using S = ReceiveStat;

TEST(ReceiveStatistics, EachFigureFollowsItsRule) {
    CReceiveStatistics stats;
    // Each step passes one figure to Report; "shown" is what it returns, and nullopt means the
    // display is not refreshed.
    struct Step {
        S kind;
        int sensor;
        int value;
        std::optional<int> shown;
    };
    // Traced rows: a value of -1 counts one more (1, then 2), while 7 sets the count outright.
    // RemainingLength is shown again even when unchanged. A repeated 40 for the last-hundred
    // buffer maximum is not shown, but a lower 12 is. MaxQueue hides 4 because it is below the
    // kept 5, shows 9, and -1 resets it to 0. Sensor index 4 is out of range and gives nothing.
    const Step steps[] = {
        {S::MissingValues, 0, -1, 1},
        {S::MissingValues, 0, -1, 2},
        {S::MissingValues, 0, 7, 7},
        {S::RemainingLength, 1, 3, 3},
        {S::RemainingLength, 1, 3, 3},
        {S::MaxRxBuffer, 2, 40, 40},
        {S::MaxRxBufferLast100, 2, 40, 40},
        {S::MaxRxBufferLast100, 2, 40, std::nullopt},
        {S::MaxRxBufferLast100, 2, 12, 12},
        {S::MaxQueue, 3, 5, 5},
        {S::MaxQueue, 3, 4, std::nullopt},
        {S::MaxQueue, 3, 9, 9},
        {S::MaxQueue, 3, -1, 0},
        {S::MaxQueueLast100, 3, 2, 2},
        {S::MaxQueueLast100, 3, 2, std::nullopt},
        {S::MissingValues, 4, -1, std::nullopt},  // no fifth sensor
    };
    // The kind is cast to int for the failure message so the row can be identified.
    for (const Step& s : steps)
        EXPECT_EQ(stats.Report(s.kind, s.sensor, s.value), s.shown)
            << static_cast<int>(s.kind) << " sensor " << s.sensor << " value " << s.value;
    // Value reads back the stored figure, here the 0 left by the reset.
    EXPECT_EQ(stats.Value(S::MaxQueue, 3), 0);
}

// Below 1000 every incomplete line is shown; above, only a count more than nine past the last shown
// one (a shared last-shown count for all sensors).
TEST(ReceiveStatistics, IncompleteLinesAreShownInStepsOfTenFromAThousand) {
    CReceiveStatistics stats;
    EXPECT_EQ(stats.Report(S::IncompleteLines, 0, 980), 980);
    EXPECT_EQ(stats.Report(S::IncompleteLines, 0, 1000), 1000);
    EXPECT_EQ(stats.Report(S::IncompleteLines, 0, 1005), std::nullopt);
    // 1005 and 1009 are five and nine past the last shown 1000, so both stay hidden.
    EXPECT_EQ(stats.Report(S::IncompleteLines, 0, 1009), std::nullopt);
    // -1 counts one more than the stored 1009, giving 1010, which is ten past 1000 and so is
    // shown.
    EXPECT_EQ(stats.Report(S::IncompleteLines, 0, -1), 1010);  // one more
    EXPECT_EQ(stats.Value(S::IncompleteLines, 0), 1010);
    EXPECT_EQ(stats.Report(S::IncompleteLines, 1, 5), 5);  // below 1000: shown, and now the last shown
    // After sensor 1 showed 5, the last shown count is 5, so 1011 for sensor 0 is far more than
    // nine past it and is shown.
    EXPECT_EQ(stats.Report(S::IncompleteLines, 0, 1011), 1011);
}

TEST(ReceiveStatistics, DevelopersAreKnownByTheirUserName) {
    // Case and surrounding blanks do not matter, but a missing first part or an added trailing
    // digit does; the empty name and root are not developers.
    const std::pair<const char*, bool> names[] = {
        {"R.Tessendorfing", true},
        {"  r.tessendorfing ", true},
        {"K.Nox", true},
        {"dk.noxx", true},
        {"tessendorfing", false},
        {"root", false},
        {"", false},
        {"r.tessendorfing2", false},
    };
    for (const auto& [name, developer] : names)
        EXPECT_EQ(CReceiveStatistics::IsDeveloperUser(name), developer) << name;
}

// Every state the link has a name for is traced by that name, the others by the default text.
TEST(ReceiveStatistics, TraceNamesOfTheLinkStates) {
    const std::map<int, std::string> named{
        {ZM_DEL_BUF, "ZM_DEL_BUF"},
        {ZM_START_INIT, "ZM_START_INIT"},
        {ZM_RESTART_SENSOR, "ZM_RESTART_SENSOR"},
        {ZM_START_MEASURE_SOSM, "ZM_START_MEASURE_SOSM"},
        {ZM_START_MEASURE_NO_SOSM, "ZM_START_MEASURE_NO_SOSM"},
        {ZM_STOP_MEASURE, "ZM_STOP_MEASURE"},
        {ZM_SINGLE_SHOT, "ZM_SINGLE_SHOT"},
        {ZM_SET_CTRL_ON, "ZM_SET_CTRL_ON"},
        {ZM_SET_CTRL_OFF, "ZM_SET_CTRL_OFF"},
        {ZM_TRIGGER_ACTIV, "ZM_TRIGGER_ACTIV"},
        {ZM_GET_STATUS_LONG, "ZM_GET_STATUS_LONG"},
        {ZM_SET_CTRL_ON_SOSM, "ZM_SET_CTRL_ON_SOSM"},
        {ZM_SET_CTRL_OFF_SOSM, "ZM_SET_CTRL_OFF_SOSM"},
        {ZM_USERCALIB_DEACTIVATE, "ZM_USERCALIB_DEACTIVATE"},
        {ZM_USERCALIB_ACTIVATE, "ZM_USERCALIB_ACTIVATE"},
        {ZM_SET_NEW_USERCALIB, "ZM_SET_NEW_USERCALIB"},
        {ZM_SET_NEW_FACCALIB, "ZM_SET_NEW_FACCALIB"},
        {ZM_READ_RAW_CALIB_INIT, "ZM_READ_RAW_CALIB_INIT"},
        {ZM_SET_INACCURACY_USERCALIB, "ZM_SET_INACCURACY_USERCALIB"},
        {ZM_SET_INACCURACY_FACTORYCALIB, "ZM_SET_INACCURACY_FACTORYCALIB"},
        {ZM_CHECK_IF_AMX_USB_QRT_IS_CONNECTED, "ZM_CHECK_IF_AMX_USB_QRT_IS_CONNECTED"},
        {ZM_CHECK_IF_AMX_USB_QRT_CHECK_ADDRESSES, "ZM_CHECK_IF_AMX_USB_QRT_CHECK_ADDRESSES"},
        {ZM_LIST_CTRL_CHANGE_READ_RAW, "ZM_LIST_CTRL_CHANGE_READ_RAW"},
        {ZM_CONFIGURE_SENSOR, "ZM_CONFIGURE_SENSOR"},
        {ZM_CNFG_ST_HEADER_BLOCK, "ZM_CNFG_ST_HEADER_BLOCK"},
        {ZM_CNFG_RT_HEADER_BLOCK, "ZM_CNFG_RT_HEADER_BLOCK"},
        {ZM_CNFG_ST_HARDWARE_BLOCK, "ZM_CNFG_ST_HARDWARE_BLOCK"},
        {ZM_CNFG_RT_OPERATION_BLOCK, "ZM_CNFG_RT_OPERATION_BLOCK"},
        {ZM_CNFG_ST_OPERATION_BLOCK, "ZM_CNFG_ST_OPERATION_BLOCK"},
        {ZM_CNFG_RT_FACTORY_CALIB_NEW, "ZM_CNFG_RT_FACTORY_CALIB_NEW"},
        {ZM_CNFG_SW_CONFIG_SET_SCALING_A, "ZM_CNFG_SW_CONFIG_SET_SCALING_A"},
        {ZM_CNFG_SW_CONFIG_SET_SCALING_B, "ZM_CNFG_SW_CONFIG_SET_SCALING_B"},
        {ZM_CNFG_SW_CONFIG_EXPSTN_CONFIGS, "ZM_CNFG_SW_CONFIG_EXPSTN_CONFIGS"},
        {ZM_CNFG_SW_CONFIG_DELETE_BLOCK, "ZM_CNFG_SW_CONFIG_DELETE_BLOCK"},
        {ZM_CNFG_SET_NEW_BAUDRATE, "ZM_CNFG_SET_NEW_BAUDRATE"},
        {ZM_CNFG_NEW_BAUDRATE_IS_SETTED, "ZM_CNFG_NEW_BAUDRATE_IS_SETTED"},
        {ZM_SET_OTHER_ADDRESS_OF_INTERFACE, "ZM_SET_OTHER_ADDRESS_OF_INTERFACE"},
        {ZM_SET_SERIAL_NUMBER_ROTOR_OPERATION, "ZM_SET_SERIAL_NUMBER_ROTOR_OPERATION"},
        {ZM_FACTORYCALIB_ACTIVATE, "ZM_FACTORYCALIB_ACTIVATE"},
        {ZM_FACTORYCALIB_DEACTIVATE, "ZM_FACTORYCALIB_DEACTIVATE"},
        {ZM_RESTART_SENSOR_AFTER_INIT, "ZM_RESTART_SENSOR_AFTER_INIT"},
        {ZM_CNFG_SET_NEW_LOW_PASS_FILTER, "ZM_CNFG_SET_NEW_LOW_PASS_FILTER"},
        {ZM_CNFG_NEW_LOW_PASS_IS_SETTED, "ZM_CNFG_NEW_LOW_PASS_IS_SETTED"},
        {ZM_4xS_SET_234_TO_SLAVE, "ZM_4xS_SET_234_TO_SLAVE"},
        {ZM_4xS_START_SSOSM, "ZM_4xS_START_SSOSM"},
        {ZM_4xS_SINGLE_SHOT, "ZM_4xS_SINGLE_SHOT"},
    };
    // If two state constants shared one value, the map would keep only one of them; this count
    // catches that before the sweep runs.
    ASSERT_EQ(named.size(), 46u);
    // The sweep covers negative codes, gaps between named states and codes past them, all of which
    // must fall to the default text.
    for (int code = -3; code <= 1010; ++code) {
        const auto it = named.find(code);
        const std::string expected =
            it != named.end() ? it->second : "default-Zweig here unkown ZM_.... == " + std::to_string(code);
        EXPECT_EQ(CDlgMeasureDiagram::ZMCodeToText(code), expected) << code;
    }
}

}  // namespace
