// The calibration read-in fed with single-reading answers directly: the rounding of the means, the
// digital-input case, answers past the 300th, a scaling step that waits for the other steps, and
// the adjustment computation's retries and failure.
#include <gtest/gtest.h>

#include "platform/DialogService.h"
#include "platform/StringTable.h"
#include "sensorlink/ComPort.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/sensorlink/LinkTestServices.h"
#include "tests/support/TestSupport.h"

namespace {

using linktest::CLinkTestServices;

// One answer's four values. Answer writes each as a 16-bit field, high byte first, so negative
// readings go out in two's complement: -12 becomes 0xFF, 0xF4. The negative means asserted below
// show the link reads them back as signed.
struct Reading {
    int wordA = 32768;
    int wordB = 32768;
    int readingA = 0;
    int readingB = 0;
};

// A 16-byte single-reading answer (its check bytes are not looked at past the framing).
std::string Answer(const Reading& r) {
    std::string a(16, '\0');
    // The cast to uint16_t reduces the value modulo 65536. The result is then split into the high
    // byte at 'at' and the low byte at 'at + 1'.
    auto put16 = [&](std::size_t at, int value) {
        const auto v = static_cast<std::uint16_t>(value);
        a[at] = static_cast<char>(v >> 8);
        a[at + 1] = static_cast<char>(v & 0xFF);
    };
    // Only the framing bytes 0, 1 and 4 and the value bytes 5 to 12 are filled. Bytes 2, 3 and 13
    // to 15 stay zero.
    a[0] = 0x02;
    a[1] = 'A';
    a[4] = 9;
    put16(5, r.wordA);
    put16(7, r.wordB);
    put16(9, r.readingA);
    put16(11, r.readingB);
    return a;
}

class CalibrationReadIn : public testing::Test {
protected:
    // Services are attached first. Then the channel records and control flags are reset, so each
    // test starts its step from fresh records.
    void SetUp() override {
        services.Attach(link);
        link.COM_InitChannelRecords();
        link.COM_ClearControlFlags();
    }
    // Starts a step's read-in, then halts services.mmTimer so the link polls nothing itself. Each
    // Feed call is then exactly one answer.
    void BeginStep(int step) {
        link.COM_ZMCOMConfgReadRawCalibInit(step);
        services.mmTimer.Stop();  // the answers are fed by hand here
    }
    // Hands over the frame the way a received answer arrives, then runs the analysis once.
    void Feed(const Reading& r) {
        In(link).m_strReceiveCOM = Answer(r);
        link.ZMCOMConfg_AnalyseReadRawInit();
    }
    std::vector<std::string> Boxes() { return testsupport::ScriptedDialogs().ShownTexts(); }

    CComPort link;
    CLinkTestServices services;
};

// 150 answers of 12 and 150 of 13 give means of 12.5 and -12.5. The whole values round upwards as
// floor(mean + 0.5): 12.5 becomes 13 and -12.5 becomes -12.
TEST_F(CalibrationReadIn, MeansOfHalvesRoundUpwards) {
    In(link).m_sCalib[0].bControlDone = true;  // the zero step then only closes its dialog
    BeginStep(0);
    for (int i = 0; i < 300; ++i) {
        const int v = i < 150 ? 12 : 13;
        Feed({v, v, v, -v});
    }
    const CalibChannelRecord& a = In(link).m_sCalib[0];
    const CalibChannelRecord& b = In(link).m_sCalib[1];
    EXPECT_DOUBLE_EQ(a.dRawZero, 12.5);
    EXPECT_DOUBLE_EQ(b.dScalZero, -12.5);
    EXPECT_EQ(a.nRawZero, 13);
    EXPECT_EQ(a.nScalZero, 13);
    EXPECT_EQ(b.nRawZero, 13);
    EXPECT_EQ(b.nScalZero, -12);
    EXPECT_TRUE(a.bZeroDone && b.bZeroDone);
    EXPECT_TRUE(services.Called("StartZeroPointCloseTimer"));
}

// The stator record is set up for a digital input. Channel B then takes channel A's control means
// instead of its own. wordA = 40000 + i for i = 0..299 averages 40149.5, and both channels round
// it to 40150.
TEST_F(CalibrationReadIn, ADigitalInputGivesChannelBTheMeansOfChannelA) {
    SENSORRECORD& record = In(link).m_aSensor[0];
    record.bAmxUsb = true;
    record.bNoDigitalInput = false;
    record.byStatorId = 5;
    BeginStep(2);
    for (int i = 0; i < 300; ++i) Feed({40000 + i, 7, 1000 + i, -5});
    const CalibChannelRecord& a = In(link).m_sCalib[0];
    const CalibChannelRecord& b = In(link).m_sCalib[1];
    EXPECT_DOUBLE_EQ(a.dRawControl, 40149.5);
    EXPECT_DOUBLE_EQ(b.dRawControl, a.dRawControl);
    EXPECT_DOUBLE_EQ(b.dScalControl, a.dScalControl);
    EXPECT_EQ(b.nRawControl, 40150);
    EXPECT_TRUE(b.bControlDone);
}

// wordB = 30000 + 2i averages 30000 + 299 = 30299. readingB = -2000 - i averages -2149.5, which
// rounds upwards to -2149.
TEST_F(CalibrationReadIn, ChannelBKeepsItsOwnMeansWithoutADigitalInput) {
    BeginStep(2);
    for (int i = 0; i < 300; ++i) Feed({40000, 30000 + 2 * i, 1000, -2000 - i});
    const CalibChannelRecord& b = In(link).m_sCalib[1];
    EXPECT_DOUBLE_EQ(b.dRawControl, 30299.0);
    EXPECT_DOUBLE_EQ(b.dScalControl, -2149.5);
    EXPECT_EQ(b.nScalControl, -2149);
    EXPECT_EQ(In(link).m_sCalib[0].nRawControl, 40000);
}

// The 300th answer marks the scaling step done, but no adjustment is computed while zero and
// control are missing. A 301st answer is still counted and still enters the 300-value ring,
// pushing out one 100 to give (299 * 100 + 200) / 300. It does not complete the step again.
TEST_F(CalibrationReadIn, AScalingStepWithoutTheOtherStepsWaitsAndLateAnswersCompleteNothing) {
    BeginStep(1);
    for (int i = 0; i < 300; ++i) Feed({100, 100, 10, 10});
    EXPECT_TRUE(In(link).m_sCalib[0].bScaleDone);
    EXPECT_FALSE(services.Called("CalcualteCalibValues(0,0)")) << "zero point and control value missing";
    In(link).m_sCalib[0].bScaleDone = false;
    Feed({200, 200, 20, 20});
    EXPECT_EQ(In(link).m_nCalibSamples, 301);
    EXPECT_FALSE(In(link).m_sCalib[0].bScaleDone) << "only the 300th answer completes a step";
    EXPECT_EQ(services.calibRings[0].GetCount(), 300u);
    double mean = 0;
    services.calibRings[0].GetAverage(&mean);
    EXPECT_DOUBLE_EQ(mean, (299 * 100 + 200) / 300.0) << "the late answer still enters the ring";
}

// Zero and control are done and byCalibState is 1. Each computation fails: twice as (0,0) and once
// as (1,1), with ask passed as false, false, true in that order. After the last failure one box is
// shown, the scaling dialog closes with OK and no write is queued.
TEST_F(CalibrationReadIn, AFailedAdjustmentIsTriedSignedOnAnUncalibratedSensorThenReported) {
    for (CalibChannelRecord& c : In(link).m_sCalib) c.bZeroDone = c.bControlDone = true;
    In(link).m_aSensor[0].byCalibState = 1;
    In(link).m_bAdjustRunning = true;
    std::vector<bool> asks;
    services.calculate = [&](bool ask, int, unsigned* flags) {
        asks.push_back(ask);
        *flags = 0x30;  // the trial says: do not ask
        return false;
    };
    BeginStep(1);
    for (int i = 0; i < 300; ++i) Feed({100, 100, 10, 10});
    EXPECT_EQ(services.CountOf("CalcualteCalibValues(0,0)"), 2);
    EXPECT_EQ(services.CountOf("CalcualteCalibValues(1,1)"), 1);
    EXPECT_EQ(asks, (std::vector<bool>{false, false, true}));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], plat::LoadStringOrEmpty(6000 + CComPort::TEXT_ADJUSTMENT_FAILED));
    EXPECT_FALSE(In(link).m_bAdjustRunning);
    EXPECT_TRUE(services.Called("CloseScalingDialogWithOk"));
    EXPECT_FALSE(link.COM_HasPendingConfigWrite()) << "no user calibration is written";
}

}  // namespace
