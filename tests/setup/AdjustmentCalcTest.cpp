// The adjustment's arithmetic and checks: offset, gains in 15-bit fixed point, the nominal count
// and their flags from averaged readings, the zero-point tolerance, the adjust-value window and the
// uncertainty's range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/DialogService.h"
#include "sensorlink/ComPort.h"
#include "setup/CalibrationFrame.h"
#include "setup/CalibrationLink.h"
#include "setup/DlgSensorCalibration.h"
#include "tests/support/TestSupport.h"

namespace {

// The frame and the link as the pane sees them: a sensor record and the two channel records.
class CFakeCalibrationHost : public ICalibrationFrame, public ICalibrationLink {
public:
    int GetLanguageOffset() const override { return 1000; }
    bool IsSetUpFinished() const override { return true; }
    void BeginWaitCursorOnce() override {}
    void EndWaitCursorOnce() override {}
    void ShowSensorConnectionPane() override {}
    void StopMeasure() override {}
    bool IsControlSignalOn() const override { return false; }
    bool TakePaneTextsPending() override { return false; }
    void RegisterStepDialog(CMsgWnd*, UINT) override {}
    CMsgWnd* StepDialog(UINT) const override { return nullptr; }
    ICalibrationLink& Link() override { return *this; }

    int CountActivePorts() const override { return 1; }
    const SENSORRECORD& Sensor(int) const override { return sensor; }
    const CalibChannelRecord& CalibRecord(int channel) const override {
        return records[channel == 0 ? 0 : 1];
    }
    double COM_GetCalibValue(int, bool* valid, std::uint8_t*, const double*, int) const override {
        *valid = false;
        return 0.0;
    }
    bool COM_IsControlOn() const override { return true; }
    void SetCalibRecord(int channel, const CalibChannelRecord& record) override {
        records[channel == 0 ? 0 : 1] = record;
    }
    void COM_InitChannelRecords() override {}
    void COM_ClearControlFlags() override {}
    void COM_SetControlFlags() override {}
    void SetAdjustRunning(bool) override {}
    bool COM_ZMCOMConfgReadRawCalibInit(int) override { return true; }
    bool COM_StopCalibReadIn() override { return true; }
    void COM_RequestSensorSeparation() override {}
    bool COM_ZMCOMConfgUserCalibDeactivate(int) override { return false; }
    bool COM_ZMCOMConfgSetInaccuracyUserCalib(int, double) override { return false; }

    SENSORRECORD sensor{};
    CalibChannelRecord records[2];
};

struct Channel {
    int zero = 32768;
    int control = 40000;
    int adjust = 42768;
    const char* digits = "10000";
    double accepted = 500.0;  // the adjust value, in the display unit
    bool noControl = false;   // the user ticked "without built-in control"
};

struct Expected {
    bool ok;
    unsigned flags;
    int offset;
    int gain;
    int gainCtrl;
    std::uint32_t nominal;  // the digits after the calculation
};

class AdjustmentCalc : public testing::Test {
protected:
    // Channel B is a plain passing one unless given; both have an upper range value of 500.
    bool Calculate(const Channel& a, const Channel& b, int source, unsigned* flags, bool ask = false) {
        host.sensor.sRotorHeader.dUpperRangeA = 500.0;
        host.sensor.sRotorHeader.dUpperRangeB = 500.0;
        pane.m_dUpperRangeValueUnitA = pane.m_dUpperRangeValueUnitB = 500.0;
        pane.m_dAcceptedAdjustValueA = a.accepted;
        pane.m_dAcceptedAdjustValueB = b.accepted;
        pane.m_strDigitsA = a.digits;
        pane.m_strDigitsB = b.digits;
        const Channel* channels[2] = {&a, &b};
        for (int c = 0; c < 2; ++c) {
            CalibChannelRecord& r = host.records[c];
            r = CalibChannelRecord{};
            const Channel& ch = *channels[c];
            r.bNoControlCheck = ch.noControl;
            if (source == 0) {
                r.nRawZero = ch.zero;
                r.nRawControl = ch.control;
                r.nRawScale = ch.adjust;
            } else {
                r.nScalZero = ch.zero - 32768;
                r.nScalControl = ch.control - 32768;
                r.nScalScale = ch.adjust - 32768;
            }
        }
        return pane.CalcualteCalibValues(ask, source, flags);
    }

    CFakeCalibrationHost host;
    CDlgSensorCalibration pane{host};
};

TEST_F(AdjustmentCalc, OffsetGainsNominalCountAndFlags) {
    struct Case {
        const char* name;
        Channel a;
        Expected e;
    };
    const Case cases[] = {
        // Digits 10000: the adjust reading must lie above zero + 4000.
        {"adjust at zero + 4000", {.adjust = 36768}, {false, 0x10, 0, 0, 0, 0}},
        // Past the threshold the gains count: 10000 / 4001 is more than the field holds.
        {"adjust at zero + 4001", {.control = 36769, .adjust = 36769}, {false, 0x05, 0, 0, 0, 0}},
        // 0.4 x 12345 is 4938 exactly; 0.4 x 12346 is truncated to 4938 as well.
        {"12345 at + 4938", {.adjust = 32768 + 4938, .digits = "12345"}, {false, 0x10, 0, 0, 0, 0}},
        {"12345 at + 4939",
         {.control = 32768 + 4939, .adjust = 32768 + 4939, .digits = "12345"},
         {false, 0x05, 0, 0, 0, 0}},
        {"12346 at + 4938", {.adjust = 32768 + 4938, .digits = "12346"}, {false, 0x10, 0, 0, 0, 0}},
        {"12346 at + 4939",
         {.control = 32768 + 4939, .adjust = 32768 + 4939, .digits = "12346"},
         {false, 0x05, 0, 0, 0, 0}},
        // Zero 30000, adjust 40000, control 35000: gain 1.0 at the adjust value, 2.0 at the control
        // point. The block's 16-bit field holds at most 65535 / 32768: 2.0 is refused, not written
        // as the 1.0 its truncated 65536 would read as.
        {"gain 2.0 at the control point",
         {.zero = 30000, .control = 35000, .adjust = 40000},
         {false, 0x04, 2768, 32768, 0, 0}},
        {"gain just below 2.0",
         {.zero = 30000, .control = 35001, .adjust = 40000},
         {true, 0, 2768, 32768, 65522, 10000}},
        // The nominal count is the count at the upper range value: 10000 digits at a fifth of it.
        {"adjust value a fifth of the range",
         {.zero = 30000, .control = 40000, .adjust = 40000, .accepted = 100.0},
         {true, 0, 2768, 32768, 32768, 50000}},
        // 20000 digits at a fifth give 100000 counts, more than the block's field holds.
        {"nominal count too large",
         {.zero = 30000, .control = 50000, .adjust = 50000, .digits = "20000", .accepted = 100.0},
         {false, 0x40, 2768, 32768, 32768, 20000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned flags = 0xFFFF;
        EXPECT_EQ(Calculate(c.a, Channel{}, 0, &flags), c.e.ok);
        EXPECT_EQ(flags, c.e.flags);
        const CalibChannelRecord& r = host.records[0];
        if (c.e.ok || (c.e.flags & 0x30) == 0) {
            EXPECT_EQ(r.nAdjustOffset, c.e.offset);
            EXPECT_EQ(r.nAdjustGain, c.e.gain);
            EXPECT_EQ(r.nAdjustControl, c.e.gainCtrl);
        }
        if (c.e.ok || (c.e.flags & 0x40)) {
            EXPECT_EQ(pane.m_ulDigitsA, c.e.nominal);
        }
        if (c.e.ok) {
            EXPECT_EQ(pane.m_ulDigitsB, 10000u) << "channel B at its full range";
        }
    }
}

// The signed readings, each plus 32768, are the raw readings: -2000 and 8000 are 30768 and 40768.
TEST_F(AdjustmentCalc, SignedReadingsCountFromTheMiddleOfTheRange) {
    const Channel a{.zero = 30768, .control = 40768, .adjust = 40768};
    const Channel b{};
    unsigned rawFlags = 0;
    unsigned signedFlags = 0;
    ASSERT_TRUE(Calculate(a, b, 0, &rawFlags));
    const CalibChannelRecord raw = host.records[0];
    ASSERT_TRUE(Calculate(a, b, 1, &signedFlags));
    EXPECT_EQ(host.records[0].nScalZero, -2000);
    EXPECT_EQ(host.records[0].nScalScale, 8000);
    EXPECT_EQ(signedFlags, rawFlags);
    EXPECT_EQ(host.records[0].nAdjustOffset, raw.nAdjustOffset);
    EXPECT_EQ(host.records[0].nAdjustGain, raw.nAdjustGain);
    EXPECT_EQ(host.records[0].nAdjustControl, raw.nAdjustControl);
    unsigned otherFlags = 0;
    EXPECT_FALSE(Calculate(a, b, 2, &otherFlags)) << "any other source reads 0 everywhere";
    EXPECT_EQ(otherFlags, 0x30u);
}

TEST_F(AdjustmentCalc, GainsInFixedPointUpToTheLargestTheFieldHolds) {
    struct Case {
        double gain;
        bool ok;
        std::uint32_t fixed;
    };
    const Case cases[] = {
        {0.0, true, 0},
        {1.0, true, 32768},
        {1.00001, true, 32768},
        {65535.0 / 32768.0, true, 65535},
        {2.0, false, 0},
        {2.0000001, false, 0},
        {-0.0001, false, 0},
        {std::numeric_limits<double>::quiet_NaN(), false, 0},
        {std::numeric_limits<double>::infinity(), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gain);
        std::uint32_t fixed = 1;
        EXPECT_EQ(CDlgSensorCalibration::GainToFixedPoint(c.gain, &fixed), c.ok);
        EXPECT_EQ(fixed, c.fixed);
    }
}

// A control reading within 2500 of the zero reading: asked, Yes takes the adjust reading as control
// reading; the channel's no-built-in-control choice takes it without a question.
TEST_F(AdjustmentCalc, AControlReadingCloseToZeroAsksOrUsesTheAdjustReading) {
    auto& boxes = testsupport::ScriptedDialogs();
    boxes.Clear();
    const Channel a{.zero = 30000, .control = 32000, .adjust = 40000};
    unsigned flags = 0;
    boxes.Answer(IDYES);
    EXPECT_TRUE(Calculate(a, Channel{}, 0, &flags, true));
    ASSERT_EQ(boxes.ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes.ShownBoxes()[0].text, CDlgSensorCalibration::NoControlQuestion('A'));
    EXPECT_EQ(boxes.ShownBoxes()[0].type, UINT{MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2});
    EXPECT_EQ(host.records[0].nRawControl, 40000);
    EXPECT_EQ(host.records[0].nAdjustControl, 32768);

    boxes.Clear();
    boxes.Answer(IDNO);
    EXPECT_FALSE(Calculate(a, Channel{}, 0, &flags, true)) << "10000 / 2000 is more than the field holds";
    EXPECT_EQ(host.records[0].nRawControl, 32000) << "No keeps the control reading";
    EXPECT_EQ(flags, 0x04u);

    boxes.Clear();
    EXPECT_FALSE(Calculate(a, Channel{}, 0, &flags, false));
    EXPECT_TRUE(boxes.ShownBoxes().empty()) << "asked only when the caller lets it ask";

    Channel withoutControl = a;
    withoutControl.noControl = true;
    EXPECT_TRUE(Calculate(withoutControl, Channel{}, 0, &flags, true));
    EXPECT_TRUE(boxes.ShownBoxes().empty());
    EXPECT_EQ(host.records[0].nAdjustControl, 32768);
}

TEST(AdjustmentChecks, ZeroPointToleranceAndAdjustValueWindow) {
    for (const auto& [zero, in] : {std::pair{28767, false}, std::pair{28768, true}, std::pair{32768, true},
                                   std::pair{36768, true}, std::pair{36769, false}})
        EXPECT_EQ(CDlgSensorCalibration::IsZeroPointInTolerance(zero), in) << zero;
    // Upper range value 500: strictly above a quarter, strictly below eight times.
    for (const auto& [adjust, in] :
         {std::pair{125.0, false}, std::pair{125.001, true}, std::pair{500.0, true},
          std::pair{3999.999, true}, std::pair{4000.0, false}, std::pair{0.0, false}})
        EXPECT_EQ(CDlgSensorCalibration::IsAdjustValueInRange(500.0, adjust), in) << adjust;
}

TEST(AdjustmentChecks, AdjustValueTextsAreReadWithEitherSeparator) {
    CFakeCalibrationHost host;
    CDlgSensorCalibration pane(host);
    EXPECT_TRUE(pane.CheckAdjustValues("500", "499,5", "200.0", "1599.9"));
    EXPECT_DOUBLE_EQ(pane.m_dAcceptedAdjustValueA, 499.5);
    EXPECT_DOUBLE_EQ(pane.m_dAcceptedAdjustValueB, 1599.9);
    EXPECT_TRUE(pane.m_bKeepAdjustTextA);
    EXPECT_FALSE(pane.CheckAdjustValues("500", "125", "200", "100")) << "A at a quarter fails";
    EXPECT_DOUBLE_EQ(pane.m_dAcceptedAdjustValueA, 499.5) << "a failed channel keeps the last accepted";
    EXPECT_DOUBLE_EQ(pane.m_dAcceptedAdjustValueB, 100.0);
}

// The uncertainty a user may store: above 0 and below 5 percent.
TEST(AdjustmentChecks, UncertaintyRange) {
    CComPort link;
    for (const auto& [value, valid] :
         {std::pair{0.0, false}, std::pair{0.001, true}, std::pair{0.5, true}, std::pair{4.999, true},
          std::pair{5.0, false}, std::pair{-1.0, false}}) {
        bool ok = !valid;
        EXPECT_DOUBLE_EQ(link.COM_GetCalibValue(0, &ok, nullptr, &value, 1), value);
        EXPECT_EQ(ok, valid) << value;
    }
}

// A run counts 960 in all; the step dialog's bar is redrawn at every ninth count.
TEST(AdjustmentPane, ProgressCountsReadingsAndTheWrite) {
    CFakeCalibrationHost host;
    CDlgSensorCalibration pane(host);
    pane.ResetProgress();
    EXPECT_EQ(pane.GetProgress().total, 960);
    EXPECT_EQ(pane.GetProgress().divisor, 9);
    pane.AdvanceProgress(1);
    EXPECT_EQ(pane.GetProgress().count, 60);
    EXPECT_EQ(pane.GetProgress().steps, 0) << "60 is no multiple of 9";
    for (int i = 0; i < 3; ++i) pane.AdvanceProgress(0);
    EXPECT_EQ(pane.GetProgress().count, 63);
    EXPECT_EQ(pane.GetProgress().steps, 1);
    pane.AdvanceProgress(7);
    EXPECT_EQ(pane.GetProgress().count, 63) << "any other mode counts nothing";
}

// The group box fills the client area less its margins, never smaller than 273 x 138.
TEST(AdjustmentPane, GroupBoxPlace) {
    EXPECT_EQ(CDlgSensorCalibration::GroupBoxRect(250, 100), CRect(10, 5, 10 + 273, 5 + 138));
    EXPECT_EQ(CDlgSensorCalibration::GroupBoxRect(400, 300), CRect(10, 5, 10 + 381, 5 + 285));
    EXPECT_EQ(CDlgSensorCalibration::GroupBoxRect(292, 153), CRect(10, 5, 10 + 273, 5 + 138));
}

}  // namespace
