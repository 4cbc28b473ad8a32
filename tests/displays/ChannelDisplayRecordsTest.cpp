/*
 * Checks how CChannelDisplayRecords builds each channel's display record from a sensor record.
 * This covers units taken from the quantity and range code, divisors taken from the calibration
 * state, and settings taken from the stator's software configuration block, or defaults when that
 * block says nothing. The fixture describes sensor 0: channel A is torque ('D') and channel B is
 * force ('K'), with factory nominal counts. Fill rebuilds the tables for sensor 0. Other tests
 * change the sensor before calling it, then read the records, the display entries and the digital
 * views that the fake frame records.
 */
#include <gtest/gtest.h>

#include "tests/displays/FakeDisplayFrame.h"

namespace {

using Entry = std::array<std::uint8_t, 4>;

class ChannelRecords : public testing::Test {
protected:
    ChannelRecords() {
        SENSORRECORD& s = frame.sensors[0];
        s.byCalibState = 2;
        s.byStatorId = 4;
        s.sRotorHeader.byQuantityA = 'D';
        s.sRotorHeader.nRangeCodeA = 0x3500;  // 5000 cN·m
        s.sRotorHeader.byQuantityB = 'K';
        s.sRotorHeader.nRangeCodeB = 0x2200;  // 200 N
        s.sRotorFactoryCalib.nNominalCountA = 20000;
        s.sRotorFactoryCalib.nNominalCountB = 16000;
    }
    // Sensor 0 with a third argument of 1. Passing 0 gives other defaults, as
    // ResettingOneRecordLeavesTheOthers shows.
    void Fill() { records().UpdateChannelTables(frame, 0, 1, nullptr); }
    CChannelDisplayRecords& records() { return frame.records; }
    ChannelDisplayRecord& record(int r) { return frame.records.Record(r); }
    StatorSoftwareConfigContent& config() { return frame.sensors[0].sStatorSoftwareConfig; }

    CFakeDisplayFrame frame;
};

TEST_F(ChannelRecords, TorqueChannelUnits) {
    Fill();
    const ChannelDisplayRecord& a = record(0);
    EXPECT_EQ(a.byQuantity, 'D');
    // Torque has 9 standard units, followed by ADU at index 8. Index 9 is the software-scaling
    // slot: without scaling it reads "n.a." with a factor of 0. Every later slot is unused, with a
    // factor of 1.
    EXPECT_EQ(a.nStandardUnitCount, 9);
    EXPECT_EQ(a.anUnitStringId[0], 91);
    EXPECT_EQ(a.astrUnitText[0], "kN·m");
    EXPECT_EQ(a.adUnitFactor[1], 0.01);
    EXPECT_EQ(a.astrUnitText[8], "ADU");
    EXPECT_EQ(a.anUnitStringId[9], ChannelDisplayRecord::UNIT_SOFTWARE_SCALING);
    EXPECT_EQ(a.astrUnitText[9], "n.a.") << "a sensor without software scaling";
    EXPECT_EQ(a.adUnitFactor[9], 0.0);
    for (int i = 10; i < ChannelDisplayRecord::UNITS; ++i) {
        EXPECT_EQ(a.anUnitStringId[i], ChannelDisplayRecord::UNIT_NONE);
        EXPECT_EQ(a.astrUnitText[i], "n.a.");
        EXPECT_EQ(a.adUnitFactor[i], 1.0);
    }
    EXPECT_TRUE(a.bSettingsEditable);
    EXPECT_EQ(a.nNominalCount, 20000);
    EXPECT_EQ(record(1).nNominalCount, 16000);
    // Force has 7 standard units.
    EXPECT_EQ(record(1).nStandardUnitCount, 7);
    EXPECT_EQ(record(1).astrUnitText[1], "N");
}

TEST_F(ChannelRecords, UnknownQuantityAndSoftwareScaling) {
    frame.sensors[0].sRotorHeader.byQuantityB = 'q';
    config().bScalingOnB = true;
    config().strUnitB = "rpm";
    config().dScaleFactorB = 2.5;
    frame.nLanguage = 2000;
    Fill();
    const ChannelDisplayRecord& b = record(1);
    // An unknown quantity gets only two standard units, UKN and ADU. The software unit takes the
    // next slot, index 2.
    EXPECT_EQ(b.nStandardUnitCount, 2);
    EXPECT_EQ(b.astrUnitText[0], "UKN");
    EXPECT_EQ(b.astrUnitText[1], "ADU");
    EXPECT_EQ(b.astrUnitText[2], "rpm");
    EXPECT_EQ(b.adUnitFactor[2], 2.5);
}

TEST_F(ChannelRecords, WithoutSoftwareConfigurationTheUpperRangeDecides) {
    // A decimals byte of 0xFF makes the block count as unread, so defaults apply. The unit follows
    // the upper range value, with 1 decimal, averaging index 2, reduction 1 and rate index 6. A
    // and B are shown (switch 1); C and D are hidden (switch 3).
    config().byDecimalsA = 0xFF;  // a block that was never read says nothing
    Fill();
    const ChannelDisplayRecord& a = record(0);
    EXPECT_EQ(a.nSelectedUnit, 1) << "5000 cN·m shows in N·m";
    EXPECT_EQ(a.nDecimals, 1);
    EXPECT_EQ(a.nAveragingIndex, 2);
    EXPECT_FALSE(a.bSignInverted);
    EXPECT_EQ(record(1).nSelectedUnit, 1) << "200 N";
    EXPECT_EQ(records().m_nReductionFactor, 1);
    EXPECT_EQ(records().m_nMeasuringRateIndex, 6);
    EXPECT_EQ(a.byDisplaySwitch, 1);
    EXPECT_EQ(record(1).byDisplaySwitch, 1);
    EXPECT_EQ(record(2).byDisplaySwitch, 3) << "one sensor: C and D stay hidden";
    EXPECT_EQ(record(3).byDisplaySwitch, 3);
    EXPECT_EQ(frame.displayEntries[0], (Entry{1, 1, 1, 0}));
    EXPECT_EQ(frame.digitalViews[1], 1);
}

// A channel of the "other" quantity ('X', a speed as counts) without settings of its own shows the
// unit its upper range value is formatted in: the unknown unit, entry 0 of its table.
TEST_F(ChannelRecords, WithoutSoftwareConfigurationOtherQuantityShowsTheUnknownUnit) {
    frame.sensors[0].sRotorHeader.byQuantityB = 'X';
    // With the 'X' quantity, the upper range value falls to unit 0 (UKN) with no decimals.
    frame.sensors[0].sRotorHeader.nRangeCodeB = 0x4100;  // 10000 counts
    config().byDecimalsA = 0xFF;
    Fill();
    const ChannelDisplayRecord& b = record(1);
    EXPECT_EQ(b.nSelectedUnit, 0);
    EXPECT_EQ(b.astrUnitText[static_cast<std::size_t>(b.nSelectedUnit)], "UKN");
    EXPECT_EQ(b.nDecimals, 0);
}

TEST_F(ChannelRecords, ARangeBeyondTheTableShowsInItsLargestUnit) {
    // A range too large for every unit in the table falls back to unit 0.
    frame.sensors[0].sRotorHeader.nRangeCodeA = 0xA500;  // 5e10 cN·m
    Fill();
    EXPECT_EQ(record(0).nSelectedUnit, 0);
}

TEST_F(ChannelRecords, TheSensorsOwnSettings) {
    // A read and valid block is copied into the records. Display switch 3 for B is outside 0 to 2,
    // so it becomes 1 and the display is shown.
    config() = StatorSoftwareConfigContent{};
    config().bBlockRead = config().bBlockValid = true;
    config().byUnitIndexA = 3;
    config().byDecimalsA = 4;
    config().byAveragingA = 5;
    config().bSignA = true;
    config().byUnitIndexB = 2;
    config().bSignB = false;
    config().nReduceCount = 8;
    config().nRateIndex = 12;
    config().byDisplaySwitchA = 0;
    config().byDisplaySwitchB = 3;
    Fill();
    EXPECT_EQ(record(0).nSelectedUnit, 3);
    EXPECT_EQ(record(0).nDecimals, 4);
    EXPECT_EQ(record(0).nAveragingIndex, 5);
    EXPECT_TRUE(record(0).bSignInverted);
    EXPECT_EQ(record(1).nSelectedUnit, 2);
    EXPECT_EQ(records().m_nReductionFactor, 8);
    EXPECT_EQ(records().m_nMeasuringRateIndex, 12);
    EXPECT_EQ(record(0).byDisplaySwitch, 0);
    EXPECT_EQ(frame.displayEntries[0], (Entry{1, 1, 1, 0}));
    // A switch outside 0 to 2 shows the display.
    EXPECT_EQ(frame.displayEntries[1], (Entry{1, 1, 1, 1}));
    EXPECT_EQ(record(1).byDisplaySwitch, 1);
    EXPECT_EQ(frame.digitalViews[1], 1);

    // And back into the sensor record for the block write.
    record(0).nDecimals = 2;
    record(1).nAveragingIndex = 7;
    records().m_nReductionFactor = 4;
    // PrepareSoftwareConfigBlock writes the edited record values back into the sensor's block:
    // decimals, averaging, reduction, and the corrected switch. Fields that were not edited keep
    // their values.
    records().PrepareSoftwareConfigBlock(frame, 0);
    EXPECT_EQ(config().byDecimalsA, 2);
    EXPECT_EQ(config().byAveragingB, 7);
    EXPECT_EQ(config().byUnitIndexA, 3);
    EXPECT_TRUE(config().bSignA);
    EXPECT_EQ(config().byDisplaySwitchB, 1);
    EXPECT_EQ(config().nReduceCount, 4u);
    EXPECT_EQ(config().nRateIndex, 12u);
}

TEST_F(ChannelRecords, SingleChannelAmplifierShowsChannelAOnly) {
    SENSORRECORD& s = frame.sensors[0];
    s.byStatorId = 5;
    s.bAmxUsb = true;
    s.bNoDigitalInput = true;
    // Stator 5 behind an AMX USB without a digital input sets the special flag. Channel B gets
    // switch 2, an all-zero display entry, and no editable settings.
    Fill();
    EXPECT_TRUE(records().m_bSpecialStatorFlag);
    EXPECT_EQ(record(1).byDisplaySwitch, 2);
    EXPECT_EQ(frame.displayEntries[1], (Entry{0, 0, 0, 0}));
    EXPECT_FALSE(record(1).bSettingsEditable);
}

TEST_F(ChannelRecords, ChannelBOfAnInterfaceWithDigitalInputIsThatInput) {
    SENSORRECORD& s = frame.sensors[0];
    s.byStatorId = 5;
    s.bAmxUsb = false;
    s.bNoDigitalInput = false;
    // Stator 5 with a digital input makes channel B that input: "IN" with no standard units, and
    // unit, decimals and averaging all 0.
    Fill();
    const ChannelDisplayRecord& b = record(1);
    EXPECT_EQ(b.astrUnitText[0], "IN");
    EXPECT_EQ(b.anUnitStringId[0], ChannelDisplayRecord::UNIT_SOFTWARE_SCALING);
    EXPECT_EQ(b.anUnitStringId[1], ChannelDisplayRecord::UNIT_INPUT_END);
    EXPECT_EQ(b.nStandardUnitCount, 0);
    EXPECT_EQ(b.nSelectedUnit + b.nDecimals + b.nAveragingIndex, 0);
    EXPECT_TRUE(b.bSettingsEditable);
    EXPECT_FALSE(records().m_bSpecialStatorFlag);
}

TEST_F(ChannelRecords, CalibrationDivisors) {
    // calibration state, divisor A, divisor B
    const std::tuple<int, int, int> cases[] = {{1, 2, 2}, {2, 20000, 16000}, {3, 30000, 24000}, {0, 0, 0}};
    frame.sensors[0].sRotorUserCalib.nNominalCountA = 30000;
    frame.sensors[0].sRotorUserCalib.nNominalCountB = 24000;
    for (const auto& [state, a, b] : cases) {
        frame.sensors[0].byCalibState = static_cast<std::uint8_t>(state);
        record(3).nNominalCount = 99;
        Fill();
        EXPECT_EQ(record(0).nNominalCount, a) << state;
        EXPECT_EQ(record(1).nNominalCount, b) << state;
        EXPECT_EQ(record(3).nNominalCount, 0);
    }
}

TEST_F(ChannelRecords, ResettingOneRecordLeavesTheOthers) {
    Fill();
    record(1).byDisplaySwitch = 0;
    record(3).byDisplaySwitch = 1;
    records().m_nReductionFactor = 8;
    record(0).byTareState = 0;
    record(0).nNominalCount = 20000;
    record(0).dStandardUnitFactor = 0.25;
    // Resetting record 0 clears its unit tables and scale and sets its switch to 1. Its tare state
    // and nominal count stay, and the other records and the reduction factor are not touched.
    records().ResetChannelDisplayRecord(0);
    EXPECT_EQ(record(0).dStandardUnitFactor, 1.0) << "the scale in the chosen unit starts anew";
    EXPECT_EQ(record(0).nStandardUnitCount, 0);
    EXPECT_EQ(record(0).astrUnitText[0], "n.a.");
    EXPECT_EQ(record(0).anUnitStringId[0], 0);
    EXPECT_EQ(record(0).byDisplaySwitch, 1);
    EXPECT_EQ(record(0).byTareState, 0) << "the tare state is left alone";
    EXPECT_EQ(record(0).nNominalCount, 20000);
    EXPECT_EQ(record(1).byDisplaySwitch, 0);
    EXPECT_EQ(record(3).byDisplaySwitch, 1);
    EXPECT_EQ(record(1).nStandardUnitCount, 7);
    EXPECT_EQ(records().m_nReductionFactor, 8);

    // A third argument of 0 restores all channels: B switch 1, D switch 3, B with no standard
    // units, reduction 1 and rate index 11.
    records().UpdateChannelTables(frame, 0, 0, nullptr);
    EXPECT_EQ(record(1).byDisplaySwitch, 1);
    EXPECT_EQ(record(3).byDisplaySwitch, 3);
    EXPECT_EQ(record(1).nStandardUnitCount, 0);
    EXPECT_EQ(records().m_nReductionFactor, 1);
    EXPECT_EQ(records().m_nMeasuringRateIndex, 11);
}

TEST_F(ChannelRecords, SoftwareScalingUnitAfterABlockRead) {
    Fill();
    config().bScalingOnA = true;
    config().strUnitA = "kWh";
    config().dScaleFactorA = 3.0;
    config().bScalingOnB = false;
    record(1).adUnitFactor[7] = 5.0;
    // Channel A gets its scaling unit in slot 9. Channel B has no scaling, so the slot after its 7
    // standard units, index 7, gets a factor of 0.
    records().ApplySoftwareScalingUnit(frame, 0);
    EXPECT_EQ(record(0).astrUnitText[9], "kWh");
    EXPECT_EQ(record(0).adUnitFactor[9], 3.0);
    EXPECT_EQ(record(1).adUnitFactor[7], 0.0);
}

TEST_F(ChannelRecords, EachSensorOfAMultiSensorInterfaceHasOneRecord) {
    frame.nActivePorts = 3;
    frame.bReactivating = true;
    SENSORRECORD& third = frame.sensors[2];
    third = frame.sensors[0];
    third.sStatorHeader.bySensorIndex = 3;
    third.sRotorHeader.byQuantityA = 'W';
    third.sRotorHeader.nRangeCodeA = 0x2150;  // 150 g
    third.sRotorFactoryCalib.nNominalCountA = 12345;
    third.sStatorSoftwareConfig.bScalingOnA = true;
    third.sStatorSoftwareConfig.strUnitA = "pcs";
    third.sStatorSoftwareConfig.dScaleFactorA = 0.5;
    record(0).nNominalCount = 777;
    // Only record 2 is rebuilt, from sensors[2]. Its display switch is also written back into that
    // sensor's block.
    records().UpdateChannelTables(frame, 2, 1, nullptr);

    EXPECT_EQ(record(2).byQuantity, 'W');
    EXPECT_EQ(record(2).nNominalCount, 12345);
    EXPECT_EQ(record(0).nNominalCount, 777) << "the other sensors keep theirs";
    EXPECT_EQ(record(2).nSelectedUnit, 1) << "150 g";
    EXPECT_EQ(frame.displayEntries.count(2), 1u);
    EXPECT_EQ(third.sStatorSoftwareConfig.byDisplaySwitchA, record(2).byDisplaySwitch);
    EXPECT_FALSE(records().m_bSpecialStatorFlag);

    // The "pcs" unit lands in record 2's slot right after its standard units, and record 0's slot
    // is left alone.
    records().ApplySoftwareScalingUnit(frame, 2);
    EXPECT_EQ(record(2).astrUnitText[record(2).nStandardUnitCount], "pcs");
    EXPECT_NE(record(0).astrUnitText[9], "pcs");
}

}  // namespace
