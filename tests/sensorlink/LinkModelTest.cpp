// The link's data model and tables: construction, port-table queries, the workflow-state tables,
// measuring rates, record resets, calibration values and scale factors, and the multimedia timer.
#include <gtest/gtest.h>

#include <atomic>
#include <span>
#include <thread>

#include "displays/ChannelValueArrays.h"
#include "platform/DialogService.h"
#include "platform/MessageLoop.h"
#include "sensorlink/ComPort.h"
#include "sensorlink/MultimediaTimer.h"
#include "sensorlink/PortNames.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/sensorlink/LinkTestServices.h"
#include "tests/support/TestSupport.h"

namespace {

using linktest::CLinkTestServices;

// Checks that a fresh link starts idle in ZM_STOP_MEASURE with no main function pointer, stream
// mode on and a 500 ms watchdog. The placeholder fills are checked at indexes 0, 17, 254 and 255,
// which shows that they reach both ends of each table.
TEST(LinkObject, ConstructionGivesThePlaceholderTablesAndIdleState) {
    CComPort link;
    EXPECT_EQ(In(link).m_iZMCOMConfgFlow, ZM_STOP_MEASURE);
    EXPECT_EQ(In(link).MAIN_FKTPTR, nullptr);
    EXPECT_EQ(In(link).m_aPortEntry[0].strName, "Konstruktor ComPort  AKT");
    EXPECT_EQ(In(link).m_aPortEntry[255].nEnabled, -2);
    EXPECT_EQ(In(link).m_aPortEntryPrev[17].strName, "Construktor ComPort PREV");
    EXPECT_EQ(In(link).m_aPortEntryPrev[17].nEnabled, -6);
    EXPECT_EQ(In(link).m_anComBaudrate[254], -3);
    EXPECT_GT(In(link).m_strBlockStSoftwareConfig.size(), 40u);
    EXPECT_EQ(In(link).m_nCountActivePorts, -1);
    EXPECT_TRUE(In(link).m_bStreamMode);
    EXPECT_EQ(In(link).m_nWatchdogMs, 500);
    EXPECT_EQ(In(link).m_sCalib[1].dRawScale, kCalibMeanNotRead);
    // The maker's USB interface is recognised by the description its own default carries.
    EXPECT_TRUE(CComPort::COM_IsMakerUsbDevice(In(link).m_strMakerUsbPortLower));
    // A description with the maker's name in it is recognised, while the generic description on
    // the next line is not; all texts here are lower case.
    EXPECT_TRUE(CComPort::COM_IsMakerUsbDevice("marvex usb sensor interface port (simulated)"));
    EXPECT_FALSE(CComPort::COM_IsMakerUsbDevice("usb serial port"));
}

// Table walks stop at an empty name. A fresh link has a non-empty placeholder name in every one of
// its 256 entries, so a walk only stops at the end of the table.
TEST(LinkObject, PlaceholderNamesMakeTheTableWalksRunOverEveryEntry) {
    CComPort link;
    // With no last activated port recorded, nothing can be missing.
    EXPECT_FALSE(link.COM_IsLastUsedPortMissing()) << "nothing activated yet";
    In(link).m_strLastActivatedPort = "COM3   Simulated";
    EXPECT_TRUE(link.COM_IsLastUsedPortMissing());
    EXPECT_FALSE(link.COM_HasMultiSensorEntry());
    // Only the last record, index 255, gets a sensor index of 2. The entry is found only if the
    // walk gets that far.
    In(link).m_aPortEntry[255].sSensor.sStatorHeader.bySensorIndex = 2;
    EXPECT_TRUE(link.COM_HasMultiSensorEntry()) << "all 256 records are looked at";

    In(link).m_aPortEntry[1].strName = "COM3   Simulated";
    EXPECT_FALSE(link.COM_IsLastUsedPortMissing());
    // Clearing entry 1's name hides the match, so the port counts as missing again.
    In(link).m_aPortEntry[1].strName.clear();  // ends the table before the entry
    EXPECT_TRUE(link.COM_IsLastUsedPortMissing());
}

// Each pair is a port text and the COM number expected from it. Upper-case "COM" must be followed
// directly by digits, either at the start or inside brackets. The number ends at the first
// non-digit, such as a space or a colon. Lower case, no digit, or a letter after "COM" gives an
// empty string.
TEST(LinkObject, ComNumberOfAPortText) {
    for (const auto& [name, number] : {std::pair{"COM12", "12"},
                                       {"USB Serial Port [COM7]", "7"},
                                       {"com3", ""},
                                       {"LPT1", ""},
                                       {"[COM]", ""},
                                       {"COMx1", ""},
                                       {"COM3   Simulated sensor", "3"},
                                       {"COM3:", "3"},
                                       {"COMX", ""},
                                       {"", ""}})
        EXPECT_EQ(ComNumberFromName(name), number) << name;
}

// Each case is device id, revision, OEM flag and the expected verdict. Id 5 passes with revisions
// 6 and 9 and fails with 5. Ids 3 and 6 fail. The OEM flag turns the otherwise accepted 5/6 into a
// refusal.
TEST(LinkObject, DeviceVersionTable) {
    struct Case {
        std::uint8_t id, rev;
        bool oem, supported;
    };
    for (const Case c :
         {Case{4, 6, false, true}, Case{5, 6, false, true}, Case{5, 9, false, true}, Case{5, 5, false, false},
          Case{3, 6, false, false}, Case{6, 6, false, false}, Case{5, 6, true, false}})
        EXPECT_EQ(CComPort::COM_CheckDeviceVersion(c.id, c.rev, c.oem), c.supported)
            << int(c.id) << "/" << int(c.rev) << "/" << c.oem;
}

// Answers are stored into the port entry chosen by m_nSearchIndex (3 here). The slot is chosen by
// m_aSensor[0].byAddress. Both answers count only when two distinct address slots are filled.
TEST(LinkObject, StatusAnswersAreKeptWholePerAddressSlot) {
    CComPort link;
    In(link).m_nSearchIndex = 3;
    // The length of 21 is passed explicitly so that the embedded 0x00 bytes stay in the
    // std::string; a plain C string would end at the first zero.
    const std::string answer0(
        "\x02\x42\xFF\x00\x0E\x00\x23\x05\x07\x05\x01\x00\x00\x00\x00\x00\x00\x00\x0A\x11\x22", 21);
    In(link).m_aSensor[0].byAddress = 0;
    EXPECT_TRUE(link.COM_StoreStatusAnswer(answer0));
    EXPECT_FALSE(link.COM_HasBothStatusAnswers(3)) << "one answer alone";
    EXPECT_EQ(In(link).m_aPortEntry[3].aszStatusAnswer[0], answer0) << "kept whole, 0x00 bytes included";

    // A second answer under address 0 lands in the same slot, so there is still only one of the
    // two.
    In(link).m_aSensor[0].byAddress = 0;
    EXPECT_TRUE(link.COM_StoreStatusAnswer(answer0));
    EXPECT_FALSE(link.COM_HasBothStatusAnswers(3)) << "two answers with the same address byte";

    std::string answer1 = answer0;
    // This copy differs from answer0 only at index 3.
    answer1[3] = 1;
    In(link).m_aSensor[0].byAddress = 1;
    // Storing under address 1 fills the second slot, leaves slot 0 as it was, and records address
    // 1 in the port entry.
    EXPECT_TRUE(link.COM_StoreStatusAnswer(answer1));
    EXPECT_TRUE(link.COM_HasBothStatusAnswers(3));
    EXPECT_EQ(In(link).m_aPortEntry[3].aszStatusAnswer[0], answer0) << "slot 0 survives the answer of slot 1";
    EXPECT_EQ(In(link).m_aPortEntry[3].byAddress, 1);

    // An address without a slot is not stored anywhere.
    In(link).m_aSensor[0].byAddress = 7;
    // Address 7 has no slot: the store reports false and the entry's recorded address stays 1.
    EXPECT_FALSE(link.COM_StoreStatusAnswer(answer1));
    EXPECT_EQ(In(link).m_aPortEntry[3].byAddress, 1);
    // The indexes -1 and 256 lie just outside the 256 entries, and both give false.
    EXPECT_FALSE(link.COM_HasBothStatusAnswers(-1));
    EXPECT_FALSE(link.COM_HasBothStatusAnswers(256));
}

// Live entries are matched by name against the saved list, even though the saved names sit at
// different indexes (5 and 6). A match copies its flag into both the current and the previous
// table.
TEST(LinkObject, EnablingFlagsAreRestoredOnceFromTheSavedList) {
    CComPort link;
    In(link).m_aPortEntry[0].strName = "COM1   a";
    In(link).m_aPortEntry[1].strName = "COM2   b";
    In(link).m_aPortEntry[2].strName = "COM3   c";
    In(link).m_aPortEntry[5].strSavedName = "COM2   b";
    In(link).m_aPortEntry[5].nSavedEnabled = 1;
    In(link).m_aPortEntry[6].strSavedName = "COM3   c";
    In(link).m_aPortEntry[6].nSavedEnabled = -1;
    // The first call with false restores the flags. Entry 0 has no saved counterpart and gets 0.
    link.COM_RestorePortEnabling(3, false);
    EXPECT_EQ(In(link).m_aPortEntry[0].nEnabled, 0) << "not in the saved list";
    EXPECT_EQ(In(link).m_aPortEntry[1].nEnabled, 1);
    EXPECT_EQ(In(link).m_aPortEntryPrev[1].nEnabled, 1);
    EXPECT_EQ(In(link).m_aPortEntry[2].nEnabled, 0) << "a negative saved flag gives 0";

    In(link).m_aPortEntry[1].nEnabled = 7;
    link.COM_RestorePortEnabling(3, false);
    EXPECT_EQ(In(link).m_aPortEntry[1].nEnabled, 7) << "later searches leave the flags alone";
    // Passing true restores the flags again even after the first restore has happened.
    link.COM_RestorePortEnabling(3, true);
    EXPECT_EQ(In(link).m_aPortEntry[1].nEnabled, 1);
}

// The rows show a clamp between 250 and 800 ms. The middle rows match 2100 times the period in
// seconds: 0.2 s gives 420 and 0.3 s gives 630. The row 100/2100 s would give 100 and is raised to
// 250, while 1 s and 3600 s are capped at 800.
TEST(LinkObject, WatchdogIntervalFromTheMeasuringPeriod) {
    CComPort link;
    CLinkTestServices services;
    services.Attach(link);
    for (const auto& [period, ms] :
         {std::pair{100.0 / 2100.0, 250}, {0.2, 420}, {1.0, 800}, {0.0002, 250}, {3600.0, 800}, {0.3, 630}}) {
        services.measuringPeriod = period;
        link.COM_CalcWatchdogInterval();
        EXPECT_EQ(In(link).m_nWatchdogMs, ms) << period;
    }
}

// Every state from 0 to 50, together with -2 and 1000 to 1006, appears exactly once in this table.
// Unknown codes such as 49 and 50 expect FramesNoRun.
TEST(WorkflowStates, ReceptionByState) {
    using R = ZMReception;
    const std::vector<std::pair<std::vector<int>, R>> table = {
        {{0, 1, 2, 6, 7, 8, 14}, R::Frames},
        {{18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39}, R::Frames},
        {{42, 43, 44, 45, 46}, R::Frames},
        {{3, 12}, R::Stream},
        {{16, 17}, R::RawHandler},
        {{40, 47}, R::Discard},
        {{-2, 4, 5, 9, 10, 11, 13, 15, 41, 48, 49, 50, 1000, 1001, 1002, 1003, 1004, 1005, 1006},
         R::FramesNoRun},
    };
    for (const auto& [states, reception] : table)
        for (int state : states) EXPECT_EQ(ZMReceptionOf(state), reception) << state;
    // All states that note a short reception are Frames states. The states 1, 22, 25 and 46 also
    // receive Frames but note nothing.
    for (int state : {2, 18, 19, 20, 21, 23, 24, 33, 34, 43, 44, 45})
        EXPECT_TRUE(ZMNotesShortReception(state));
    for (int state : {1, 5, 22, 25, 46}) EXPECT_FALSE(ZMNotesShortReception(state));
}

TEST(WorkflowStates, Names) {
    EXPECT_EQ(ZMCodeToText(5), "ZM_STOP_MEASURE");
    EXPECT_EQ(ZMCodeToText(26), "ZM_CHECK_IF_AMX_USB_QRT_CHECK_ADDRESSES");
    EXPECT_EQ(ZMCodeToText(1001), "ZM_4xS_START_SSOSM");
    // An unknown code gets a fallback text with the number appended. The next line shows this also
    // holds for a negative code.
    EXPECT_EQ(ZMCodeToText(49), "default-Zweig here unkown ZM_.... == 49");
    EXPECT_EQ(ZMCodeToText(-2), "default-Zweig here unkown ZM_.... == -2");
}

TEST(LinkCommands, SensorReadinessAndChannelMap) {
    CComPort link;
    // Only 1, 2 and 45 count as busy among the states tried. Stopped, stream and unknown codes
    // such as -2 and 1000 all count as ready.
    for (int state : {0, 5, 22, -2, 3, 1000}) {
        link.COM_SetZMCOMConfgFlow(state);
        EXPECT_TRUE(link.COM_IsSensorReady()) << state;
    }
    for (int state : {1, 2, 45}) {
        link.COM_SetZMCOMConfgFlow(state);
        EXPECT_FALSE(link.COM_IsSensorReady()) << state;
    }
    In(link).m_anChannelSensor = {3, 2, 1, 0};
    In(link).m_nCountActivePorts = 1;
    // With a single active port the channel maps to itself. With four, m_anChannelSensor decides:
    // entry 3 holds 0.
    EXPECT_EQ(link.COM_GetSensorIndex(3), 3);
    In(link).m_nCountActivePorts = 4;
    EXPECT_EQ(link.COM_GetSensorIndex(3), 0);
}

// --- Measuring rates, records, calibration values, scale factors -----------------------------------

TEST(MeasuringRates, TableOfAllTwentyRates) {
    // Each row gives the expected display divider (also loaded into the countdown), the poll
    // period in ms, and whether the rate is streamed.
    struct Row {
        int divider, period;
        bool streamed;
    };
    // Indexes 0 to 12 are streamed. Indexes 13 to 19 are polled, with periods from 100 ms up to
    // one hour.
    const Row rows[20] = {{250, 1, true},   {125, 1, true},   {62, 1, true},     {50, 1, true},
                          {25, 2, true},    {12, 4, true},    {10, 5, true},     {10, 6, true},
                          {5, 10, true},    {2, 20, true},    {1, 33, true},     {1, 40, true},
                          {1, 50, true},    {1, 100, false},  {1, 1000, false},  {1, 1200, false},
                          {1, 3000, false}, {1, 6000, false}, {1, 60000, false}, {1, 3600000, false}};
    CComPort link;
    CLinkTestServices services;
    services.Attach(link);
    for (int i = 0; i < 20; ++i) {
        services.rateIndex = i;
        link.COM_SetMeasureRate();
        EXPECT_EQ(In(link).m_nDisplayDivider, rows[i].divider) << i;
        EXPECT_EQ(In(link).m_nDisplayCountdown, rows[i].divider) << i;
        EXPECT_EQ(In(link).m_nPollPeriodMs, rows[i].period) << i;
        EXPECT_EQ(In(link).m_bStreamMode, rows[i].streamed) << i;
    }
    services.rateIndex = 25;  // outside the list: nothing changes
    link.COM_SetMeasureRate();
    // 3600000 is row 19's period, which shows that index 25 overwrote nothing.
    EXPECT_EQ(In(link).m_nPollPeriodMs, 3600000);
}

// The shown values and the holds belong to the link's sample sink: the link's reset reaches them
// through it.
namespace {
// The stream, single and setup callbacks do nothing. Only the reset hook acts, on the value arrays
// the sink owns.
struct ResetValuesSink : ISampleSink {
    void OnStreamSample(const RawSample&) override {}
    void OnSingleSample(const RawSample&) override {}
    void OnSetupReading() override {}
    void OnMeasureValuesReset() override { values.ResetShownAndHolds(); }
    ChannelValueArrays values;
};
}  // namespace

// Each shown copy is expected to differ from its value. Value 0 is -10, so its shown copy must be
// -9. Value 1 is 3.5, and its shown copy is -10. The previous raw reading becomes -6 beside the
// current -7.
TEST(MeasuredValues, ResetMakesTheShownCopiesDifferAndOpensTheHolds) {
    CComPort link;
    ResetValuesSink sink;
    link.COM_SetSampleSink(&sink);
    In(link).m_sValues.anRaw = {5, -7, 0, 1};
    sink.values.adValue[0] = -10.0;
    sink.values.adValue[1] = 3.5;
    sink.values.adTara[2] = -10.0;
    link.COM_ResetMeasureValues();
    EXPECT_EQ(In(link).m_sValues.anRaw[1], -7) << "raw readings are cleared only on the first call";
    EXPECT_EQ(In(link).m_sValues.anRawPrev[1], -6);
    const auto& v = sink.values;
    EXPECT_EQ(v.adValueShown[0], -9.0);
    EXPECT_EQ(v.adValueShown[1], -10.0);
    EXPECT_EQ(v.adTaraShown[2], -9.0);
    EXPECT_EQ(v.adTaraShown[3], -10.0);
    // The holds are opened wide: a minimum of 1e99 and a maximum of -1e99, so any first reading
    // replaces them.
    EXPECT_EQ(v.adMin[3], 1e99);
    EXPECT_EQ(v.adMaxShown[0], -1e99);
    EXPECT_EQ(v.adMaxCopy[2], -1e99);
}

// The reset keeps the address, the texts (serial, unit) and the rotor header's read result. It
// zeroes the numeric fields and puts the software configuration back to its defaults: marker 0xFF,
// scale 1, reduce count 1, rate index all ones, read result -1 and block not read.
TEST(SensorRecords, ResetKeepsAddressTextsAndReadResults) {
    CComPort link;
    SENSORRECORD& r = In(link).m_aSensor[2];
    r.byAddress = 9;
    r.byStatorId = 5;
    r.bAmxUsb = false;
    r.sRotorHeader.dUpperRangeA = 50.0;
    r.sRotorHeader.nReadResult = 4;
    r.sRotorOperation.strSerialA = "AB1234";
    r.sRotorOperation.tDate = 77;
    r.sStatorSoftwareConfig.byConfigMarker = 1;
    r.sStatorSoftwareConfig.strUnitA = "kNm";
    r.sStatorSoftwareConfig.bBlockRead = true;
    r.sStatorSoftwareConfig.nReadResult = 0;
    link.COM_ResetSensorRecords();
    EXPECT_EQ(r.byAddress, 9);
    EXPECT_EQ(r.byStatorId, 0);
    EXPECT_TRUE(r.bAmxUsb);
    EXPECT_TRUE(r.bNoDigitalInput);
    EXPECT_EQ(r.sRotorHeader.dUpperRangeA, 0.0);
    EXPECT_EQ(r.sRotorHeader.nReadResult, 4);
    EXPECT_EQ(r.sRotorOperation.strSerialA, "AB1234");
    EXPECT_EQ(r.sRotorOperation.tDate, 0);
    EXPECT_EQ(r.sStatorSoftwareConfig.byConfigMarker, 0xFF);
    EXPECT_EQ(r.sStatorSoftwareConfig.dScaleFactorA, 1.0);
    EXPECT_EQ(r.sStatorSoftwareConfig.nReduceCount, 1u);
    EXPECT_EQ(r.sStatorSoftwareConfig.nRateIndex, 0xFFFFFFFFu);
    EXPECT_EQ(r.sStatorSoftwareConfig.nReadResult, -1);
    EXPECT_FALSE(r.sStatorSoftwareConfig.bBlockRead);
    EXPECT_EQ(r.sStatorSoftwareConfig.strUnitA, "kNm");
}

// The initialisation clears the zero flags and raw zeros and marks the control scale as not read.
// It leaves nAdjustGain and bNoControlCheck alone and switches the control flags on.
TEST(CalibrationValues, ChannelRecordsAndControlFlags) {
    CComPort link;
    In(link).m_sCalib[0].nAdjustGain = 32000;
    In(link).m_sCalib[0].bZeroDone = true;
    In(link).m_sCalib[1].nRawZero = 12;
    In(link).m_sCalib[1].bNoControlCheck = true;
    link.COM_ClearControlFlags();
    EXPECT_FALSE(link.COM_IsControlOn());
    link.COM_InitChannelRecords();
    EXPECT_EQ(In(link).m_sCalib[0].nAdjustGain, 32000) << "not set by the initialisation";
    EXPECT_FALSE(In(link).m_sCalib[0].bZeroDone);
    EXPECT_EQ(In(link).m_sCalib[1].nRawZero, 0);
    EXPECT_EQ(In(link).m_sCalib[1].dScalControl, kCalibMeanNotRead);
    EXPECT_TRUE(In(link).m_sCalib[1].bNoControlCheck);
    EXPECT_TRUE(link.COM_IsControlOn()) << "the initialisation sets the control flags";
    link.COM_ClearControlFlags();
    // Channel 1's flag alone is enough to report the control as on.
    In(link).m_sCalib[1].bControlOn = true;
    EXPECT_TRUE(link.COM_IsControlOn());
    link.COM_ClearControlFlags();
    link.COM_SetControlFlags();
    EXPECT_TRUE(In(link).m_sCalib[0].bControlOn && In(link).m_sCalib[1].bControlOn);
}

// Calibration state 2 reads the factory record and state 3 reads the user record. Channel 1 takes
// uncertainty A, while channels 0 and 2 take B. States 0 and 1 give 0.0 and not valid. A user
// value of 5.0 is not valid, but 4.99 is.
TEST(CalibrationValues, UncertaintyOfTheActiveCalibration) {
    CComPort link;
    SENSORRECORD& r = In(link).m_aSensor[1];
    r.sRotorFactoryCalib.dUncertaintyA = 0.05;
    r.sRotorFactoryCalib.dUncertaintyB = 0.07;
    r.sRotorUserCalib.dUncertaintyA = 5.0;
    r.sRotorUserCalib.dUncertaintyB = 4.99;
    struct Case {
        std::uint8_t state;
        int channel;
        double value;
        bool valid;
    };
    for (const Case c : {Case{2, 1, 0.05, true}, Case{2, 0, 0.07, true}, Case{3, 1, 5.0, false},
                         Case{3, 2, 4.99, true}, Case{1, 1, 0.0, false}, Case{0, 1, 0.0, false}}) {
        r.byCalibState = c.state;
        // The outputs are preset to the opposite verdict and to 0xEE, so the checks only pass if
        // the call writes both.
        bool valid = !c.valid;
        std::uint8_t state = 0xEE;
        EXPECT_EQ(link.COM_GetCalibValue(1, &valid, &state, nullptr, c.channel), c.value);
        EXPECT_EQ(valid, c.valid) << int(c.state) << "/" << c.channel;
        EXPECT_EQ(state, c.state);
    }
    const double override = 0.0;
    bool valid = true;
    // The override takes the place of the record's value, and an override of exactly 0 is reported
    // as not valid.
    EXPECT_EQ(link.COM_GetCalibValue(1, &valid, nullptr, &override, 1), 0.0);
    EXPECT_FALSE(valid) << "exactly 0 is not valid";
}

// The user record is a copy of the factory record with a different uncertainty and date. It counts
// as equal only in state 3, and a changed nNominalCountB breaks the equality.
TEST(CalibrationValues, UserCalibrationEqualToFactory) {
    CComPort link;
    SENSORRECORD& r = In(link).m_aSensor[0];
    r.sRotorFactoryCalib.nGainA = 32768;
    r.sRotorFactoryCalib.nNominalCountB = 10000;
    r.sRotorFactoryCalib.dUncertaintyA = 0.1;
    r.sRotorUserCalib = r.sRotorFactoryCalib;
    r.sRotorUserCalib.dUncertaintyA = 0.3;  // the uncertainty is not compared
    r.sRotorUserCalib.tDate = 12345;
    r.byCalibState = 3;
    EXPECT_TRUE(link.COM_IsUserCalibEqualFactory(0));
    r.byCalibState = 2;
    EXPECT_FALSE(link.COM_IsUserCalibEqualFactory(0)) << "only while the user calibration is active";
    r.byCalibState = 3;
    r.sRotorUserCalib.nNominalCountB = 10001;
    EXPECT_FALSE(link.COM_IsUserCalibEqualFactory(0));
}

class ScaleFactors : public testing::Test {
protected:
    // One active port, four units per display and the ranges A = 500 and B = 20000 on sensor 0
    // form the ground for every scale case.
    void SetUp() override {
        services.Attach(link);
        In(link).m_nCountActivePorts = 1;
        for (auto& d : services.display) {
            d.anUnitStringId[0] = 100;
            d.adUnitFactor[0] = 1.0;
            d.anUnitStringId[1] = 101;
            d.adUnitFactor[1] = 0.001;
            d.anUnitStringId[2] = 319;  // raw converter units
            d.adUnitFactor[2] = 1.0;
            d.anUnitStringId[3] = 539;  // degrees Celsius
            d.adUnitFactor[3] = 7.0;
            d.byQuantity = 'D';
        }
        In(link).m_aSensor[0].sRotorHeader.dUpperRangeA = 500.0;
        In(link).m_aSensor[0].sRotorHeader.dUpperRangeB = 20000.0;
    }
    CComPort link;
    CLinkTestServices services;
};

// Each factor is range times unit factor over nominal count. A: 500 × 1.0 / 10000 = 0.05, so a raw
// -2000 reads -100. B: 20000 × 0.001 / 8000. Channels 2 and 3 are reset from 9 to 1.0.
TEST_F(ScaleFactors, RangeTimesUnitOverCount) {
    services.display[0].nNominalCount = 10000;
    services.display[0].nSelectedUnit = 0;
    services.display[1].nNominalCount = 8000;
    services.display[1].nSelectedUnit = 1;
    services.display[0].byQuantity = 'A';  // standard unit 0
    In(link).m_sValues.adScaleFactor = {9, 9, 9, 9};
    link.COM_CalcScaleFactors(0);
    const auto& f = In(link).m_sValues.adScaleFactor;
    EXPECT_DOUBLE_EQ(f[0], 0.05);
    EXPECT_DOUBLE_EQ(-2000 * f[0], -100.0);
    EXPECT_DOUBLE_EQ(f[1], 20000.0 * 0.001 / 8000);
    EXPECT_EQ(f[2], 1.0);
    EXPECT_EQ(f[3], 1.0);
    // The standard factor uses the unit at the quantity's standard index. 'A' gives index 0 (500 ×
    // 1.0 / 10000). 'D' gives index 2, whose factor is 1.0, so B's standard factor is 20000 / 8000
    // = 2.5.
    EXPECT_DOUBLE_EQ(services.display[0].dStandardUnitFactor, 0.05);
    EXPECT_DOUBLE_EQ(services.display[1].dStandardUnitFactor, 20000.0 * 1.0 / 8000) << "'D': standard unit 2";
}

TEST_F(ScaleFactors, RawUnitsCelsiusUnknownCountAndDigitalInput) {
    services.display[0].nNominalCount = 10000;
    services.display[0].nSelectedUnit = 2;
    services.display[1].nNominalCount = 10000;
    services.display[1].nSelectedUnit = 3;  // channel B knows no Celsius case
    // Unit string 319 gives 1.0 whatever the range. On channel B the Celsius entry is scaled like
    // any other unit: 20000 × 7 / 10000 = 14.
    link.COM_CalcScaleFactors(0);
    EXPECT_EQ(In(link).m_sValues.adScaleFactor[0], 1.0);
    EXPECT_DOUBLE_EQ(In(link).m_sValues.adScaleFactor[1], 20000.0 * 7.0 / 10000);

    services.display[0].nSelectedUnit = 3;
    link.COM_CalcScaleFactors(0);
    // Celsius on channel A gives the fixed value 0.03125 instead of a quotient.
    EXPECT_EQ(In(link).m_sValues.adScaleFactor[0], 0.03125);

    services.display[0].nNominalCount = 0;
    services.display[1].nNominalCount = 0;
    // A nominal count of 0 gives fixed values rather than a quotient: 1.00000123 for A and 1.0 for
    // B.
    link.COM_CalcScaleFactors(0);
    EXPECT_EQ(In(link).m_sValues.adScaleFactor[0], 1.00000123);
    EXPECT_EQ(In(link).m_sValues.adScaleFactor[1], 1.0);

    services.display[1].nNominalCount = 10000;
    SENSORRECORD& r = In(link).m_aSensor[0];
    r.bAmxUsb = true;
    r.bNoDigitalInput = false;
    r.byStatorId = 5;
    // With bAmxUsb set, bNoDigitalInput cleared and stator id 5, channel B is a digital input and
    // keeps the factor 1.0.
    link.COM_CalcScaleFactors(0);
    EXPECT_EQ(In(link).m_sValues.adScaleFactor[1], 1.0) << "channel B is a digital input";
}

// Without attached services the calculation is not done: exactly one box is shown, carrying the
// text below.
TEST(ScaleFactorsWithoutFrame, AreLeftForLater) {
    CComPort link;
    link.COM_CalcScaleFactors(0);
    ASSERT_EQ(testsupport::ScriptedDialogs().ShownBoxes().size(), 1u);
    EXPECT_EQ(testsupport::ScriptedDialogs().ShownBoxes()[0].text,
              "The calculation of scale factors will be made later");
}

TEST(ScaleFactorsStandardUnit, IndexByQuantityLetter) {
    CComPort link;
    CLinkTestServices services;
    services.Attach(link);
    // The mapping is case-sensitive: 'D' gives 2 while 'd' gives 0. 'A', 'S' and 'd' give 0, and
    // every other letter tried, 'a' included, gives 1.
    for (const auto& [letter, index] : {std::pair{'A', 0},
                                        {'D', 2},
                                        {'K', 1},
                                        {'S', 0},
                                        {'W', 1},
                                        {'X', 1},
                                        {'d', 0},
                                        {'N', 1},
                                        {'a', 1}}) {
        services.display[2].byQuantity = static_cast<std::uint8_t>(letter);
        EXPECT_EQ(link.COM_GetStandardUnitIndex(2), index) << letter;
    }
}

// --- Multimedia timer --------------------------------------------------------------------------

struct TickLog {
    std::atomic<int> ticks{0};
    bool allOnUiThread = true;
    // When set, the third tick stops this timer from inside the callback.
    CMultimediaTimer* stopInside = nullptr;
    // This matches the callback shape that Start takes, and the user pointer comes back as the
    // TickLog.
    static void Proc(UINT, void* user) {
        auto* log = static_cast<TickLog*>(user);
        log->allOnUiThread = log->allOnUiThread && plat::IsUiThread();
        ++log->ticks;
        if (log->stopInside && log->ticks == 3) log->stopInside->Stop();
    }
};

// The resolution is clamped to the range 1 to 1,000,000: 0 becomes 1, 5000 stays, and 2,000,000
// becomes 1,000,000.
TEST(MultimediaTimer, ResolutionIsClampedToTheDevice) {
    CMultimediaTimer finest(0);
    EXPECT_EQ(finest.GetResolution(), 1u);
    EXPECT_TRUE(finest.IsPeriodBegun());
    CMultimediaTimer coarse(5000);
    EXPECT_EQ(coarse.GetResolution(), 5000u);
    CMultimediaTimer beyond(2'000'000);
    EXPECT_EQ(beyond.GetResolution(), 1'000'000u);
}

TEST(MultimediaTimer, TicksRunOnTheUiThreadAndStartIsRefusedWhileRunning) {
    CMultimediaTimer timer(0);
    TickLog log;
    EXPECT_FALSE(timer.IsRunning());
    timer.Stop();  // stopping an idle timer does nothing
    ASSERT_TRUE(timer.Start(10, &TickLog::Proc, &log, plat::TIME_PERIODIC));
    // A second Start while the timer runs is refused, and the first run goes on.
    EXPECT_FALSE(timer.Start(10, &TickLog::Proc, &log, plat::TIME_PERIODIC));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return log.ticks >= 5; }, 5000));
    EXPECT_TRUE(log.allOnUiThread);
    timer.Stop();
    EXPECT_FALSE(timer.IsRunning());
    const int ticks = log.ticks;
    // Pumping for another 80 ms after Stop must deliver no tick at all, not even one queued before
    // Stop.
    testsupport::PumpFor(80);
    EXPECT_EQ(log.ticks, ticks) << "no tick after the stop, not even one already posted";
}

TEST(MultimediaTimer, StopFromInsideTheCallbackAndBusyUiThread) {
    CMultimediaTimer timer(0);
    TickLog log;
    log.stopInside = &timer;
    ASSERT_TRUE(timer.Start(5, &TickLog::Proc, &log, plat::TIME_PERIODIC));
    // The callback stops the timer at the third tick, and pumping for 60 ms more adds none, so the
    // count stays at exactly 3.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return log.ticks >= 3; }, 5000));
    testsupport::PumpFor(60);
    EXPECT_EQ(log.ticks, 3);
    EXPECT_FALSE(timer.IsRunning());

    // While the UI thread is busy, ticks do not pile up: at most one waits.
    log.stopInside = nullptr;
    log.ticks = 0;
    // With a 2 ms period, the 100 ms sleep without pumping spans about 50 expirations. Yet a
    // single pass of event processing may deliver at most 2 ticks.
    ASSERT_TRUE(timer.Start(2, &TickLog::Proc, &log, plat::TIME_PERIODIC));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    plat::ProcessEvents(0);
    EXPECT_LE(log.ticks, 2);
    timer.Stop();
}

}  // namespace
