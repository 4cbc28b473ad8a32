// The scaling dialog of a channel: the factor and the values it refuses, and the dialog driven
// through its own controls for one sensor and for several.
#include <gtest/gtest.h>

#include <QWidget>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "platform/DialogService.h"
#include "platform/gdi/PngFile.h"
#include "setup/DlgSoftwareConfig.h"
#include "setup/SoftwareConfigFrame.h"
#include "tests/support/TestSupport.h"

namespace {

using Refusal = CDlgSoftwareConfig::Refusal;

// Each row holds reference, target, unit factor u, the expected refusal and the expected factor.
// Accepted rows follow factor = target / reference × u, e.g. 10 / 5 × 0.001 = 0.002 and 1 / 1e-9 ×
// 1 = 1e9. Negative references and ones as small as 1e-10 count as zero. Zero over zero is refused
// for the reference, so the reference is checked before the target, and -0.0 is still a zero
// target.
TEST(SoftwareScalingFactor, FactorAndRefusals) {
    for (const auto& [reference, target, u, refusal, factor] :
         std::vector<std::tuple<double, double, double, Refusal, double>>{
             {5.0, 10.0, 0.001, Refusal::None, 0.002},
             {2.0, 1.0, 1.0, Refusal::None, 0.5},
             {1e-9, 1.0, 1.0, Refusal::None, 1e9},
             {4.0, -8.0, 1.0, Refusal::None, -2.0},
             {0.0, 10.0, 1.0, Refusal::ZeroReference, 0.0},
             {-1.0, 10.0, 1.0, Refusal::ZeroReference, 0.0},
             {1e-10, 10.0, 1.0, Refusal::ZeroReference, 0.0},
             {0.0, 0.0, 1.0, Refusal::ZeroReference, 0.0},
             {5.0, 0.0, 0.001, Refusal::ZeroTarget, 0.0},
             {5.0, -0.0, 1.0, Refusal::ZeroTarget, 0.0},
         }) {
        const auto scaling = CDlgSoftwareConfig::ComputeFactor(reference, target, u);
        EXPECT_EQ(scaling.refusal, refusal) << reference << " = " << target;
        // The tolerance scales with the expected factor, so the 0 of a refused row must match
        // exactly.
        EXPECT_NEAR(scaling.factor, factor, std::abs(factor) * 1e-12) << reference << " = " << target;
    }
}

// The decimals keep the text at ten characters: 12345.678 has five digits and a point, leaving 10
// − 5 − 1 = 4. A minus sign costs one more, as in -1.5 → 7, and a ten-digit value needs −1.
TEST(SoftwareScalingFactor, ReadInDecimalsKeepTenCharacters) {
    for (const auto& [value, decimals] : std::vector<std::pair<double, int>>{
             {0.0, 8}, {1.5, 8}, {-1.5, 7}, {12345.678, 4}, {123456789.0, 0}, {1234567890.0, -1}}) {
        EXPECT_EQ(CDlgSoftwareConfig::ReadInDecimals(value), decimals) << value;
    }
}

// A frame with one or more sensors whose shown unit is a thousand times the sensor's own.
class FakeFrame : public ISoftwareConfigFrame {
public:
    int GetLanguageOffset() const override { return language; }
    int ActiveSensorCount() const override { return sensors; }
    int SensorPosition(int channel) const override { return channel; }
    std::string MeasurandLabel(int channel) const override { return "Torque " + std::to_string(channel); }
    // Every channel reports the same range; a test replaces range before Open to change the shown
    // value, unit or factor.
    ShownRange UpperRangeValue(int) override { return range; }
    int FullScaleCount(int) const override { return 20000; }
    // With 0.25 per count and the range's 0.001, a raw reading of 5000 becomes 5000 × 0.25 × 0.001
    // = 1.25 in the shown unit.
    double ValuePerCount(int) const override { return 0.25; }
    double SoftwareUnitFactor(int) const override { return softwareFactor; }
    // Records each channel the dialog asks a reading for, so a test can check what the read button
    // requested.
    void RequestReadingForScaling(int channel) override { requests.push_back(channel); }
    void SetMeasureRunning(bool on) override { running = on; }
    // Decimal counts from 0 to 7 are printed as asked; any other count, including the −1 of very
    // large values, falls back to 8.
    std::string FormatDecimals(double value, int decimals) const override {
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals >= 0 && decimals <= 7 ? decimals : 8, value);
        return buffer;
    }

    int language = 1000;
    int sensors = 1;
    ShownRange range{"5", "kNm", 0.001};
    // While 0, the channel counts as not yet scaled and the dialog opens in its create mode; the
    // German test sets 0.002 to get the change mode.
    double softwareFactor = 0.0;
    std::vector<int> requests;
    bool running = false;
};

class SoftwareScalingDialog : public testing::Test {
protected:
    // The members are set before CreateDlg because the dialog fills its fields from them when
    // created.
    void Open(int channel, double factor = 0.0, const std::string& unit = "") {
        dialog.m_iChannel = channel;
        dialog.m_dFactor = factor;
        dialog.m_strUnit = unit;
        ASSERT_TRUE(dialog.CreateDlg(nullptr, false, true));
    }
    // Clears the field, then inserts one character at a time as typing would, so the field's
    // character limit and filter apply to each key.
    static void Type(CMyEdit& field, std::string_view keys) {
        field.SetSel(0, -1);
        field.ReplaceSel("");
        for (std::size_t i = 0; i < keys.size();) {
            // One character at a time, the UTF-8 bytes of a character together.
            std::size_t n = 1;
            while (i + n < keys.size() && (static_cast<unsigned char>(keys[i + n]) & 0xC0) == 0x80) ++n;
            field.ReplaceSel(keys.substr(i, n));
            i += n;
        }
    }
    // Texts of the message boxes the scripted dialog service has shown since it was last cleared.
    std::vector<std::string> Boxes() const { return testsupport::ScriptedDialogs().ShownTexts(); }

    // Declared before dialog because members are built in declaration order and dialog is
    // constructed from frame.
    FakeFrame frame;
    CDlgSoftwareConfig dialog{frame};
};

TEST_F(SoftwareScalingDialog, NewScalingOfOneSensorsChannel) {
    Open(0);
    EXPECT_EQ(dialog.GetWindowText(), "Scaling Create");
    EXPECT_EQ(dialog.GetDlgItemText(IDOK), "Create");
    EXPECT_EQ(dialog.GetDlgItemText(IDCANCEL), "Cancel");
    EXPECT_EQ(dialog.GetDlgItemText(CDlgSoftwareConfig::IDC_CHANNEL_GROUP), "Channel A");
    EXPECT_EQ(dialog.GetDlgItemText(CDlgSoftwareConfig::IDC_RANGE_VALUE), "5");
    EXPECT_EQ(dialog.GetDlgItemText(CDlgSoftwareConfig::IDC_RANGE_UNIT), "kNm");
    EXPECT_EQ(dialog.GetDlgItemText(CDlgSoftwareConfig::IDC_COUNT), "20000");
    EXPECT_EQ(dialog.ReferenceField().GetWindowText(), "5");
    EXPECT_EQ(dialog.TargetField().GetWindowText(), "0");
    // Opening the dialog sets the frame's measurement running; closing it with OK below sets it
    // back off.
    EXPECT_TRUE(frame.running);

    Type(dialog.ReferenceField(), "5");
    Type(dialog.TargetField(), "10");
    Type(dialog.UnitField(), "Kx");
    dialog.ClickDlgItem(IDOK);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(dialog.Result(), IDOK);
    // The typed values give 10 / 5 × 0.001 = 0.002.
    EXPECT_NEAR(dialog.m_dFactor, 0.002, 1e-15);
    EXPECT_EQ(dialog.m_strUnit, "Kx");
    EXPECT_FALSE(frame.running);
}

TEST_F(SoftwareScalingDialog, ZeroReferenceOrTargetIsRefusedAndTheDialogStays) {
    Open(0, 0.004, "Kx");
    // The title follows the frame's SoftwareUnitFactor, still 0 here, not the factor passed to
    // Open.
    EXPECT_EQ(dialog.GetWindowText(), "Scaling Create");  // the frame's unit entry still has no factor
    // The target opens derived from the passed factor: 5 × 0.004 / 0.001 = 20.
    EXPECT_EQ(dialog.TargetField().GetWindowText(), "20");
    for (const auto& [reference, target, message] :
         std::vector<std::tuple<const char*, const char*, const char*>>{
             {"0", "10", "The zero as a reference value is not allowed."},
             {"-1", "10", "The zero as a reference value is not allowed."},
             {"0.0000000001", "10", "The zero as a reference value is not allowed."},
             {"5", "0", "The zero as a target value is not allowed."},
             {"5", "0.000", "The zero as a target value is not allowed."},
         }) {
        testsupport::ScriptedDialogs().Clear();
        Type(dialog.ReferenceField(), reference);
        Type(dialog.TargetField(), target);
        dialog.ClickDlgItem(IDOK);
        // Each refusal shows exactly one box and leaves the dialog open, with Result 0, the
        // earlier factor and the measurement still running.
        EXPECT_EQ(Boxes(), std::vector<std::string>{message}) << reference << " = " << target;
        EXPECT_EQ(dialog.Result(), 0);
        EXPECT_DOUBLE_EQ(dialog.m_dFactor, 0.004);
        EXPECT_TRUE(frame.running);
    }
    // Cancel ends the dialog and stops the measurement that the refused attempts kept running.
    dialog.OnBtnCancel();
    EXPECT_EQ(dialog.Result(), IDCANCEL);
    EXPECT_FALSE(frame.running);
}

// Language offset 0 gives German texts; the fields keep the comma separator while the range static
// shows a point.
TEST_F(SoftwareScalingDialog, GermanSeparatorInTheFieldPointInTheStatic) {
    frame.language = 0;
    frame.softwareFactor = 0.002;
    frame.range = {"2,5", "kNm", 0.001};
    Open(1, 0.002, "Kx");
    EXPECT_EQ(dialog.GetWindowText(), "Skalierung Ändern");
    EXPECT_EQ(dialog.GetDlgItemText(CDlgSoftwareConfig::IDC_CHANNEL_GROUP), "Kanal B");
    EXPECT_EQ(dialog.GetDlgItemText(CDlgSoftwareConfig::IDC_RANGE_VALUE), "2.5");
    EXPECT_EQ(dialog.ReferenceField().GetWindowText(), "2,5");
    // 2.5 × 0.002 / 0.001 = 5, shown without decimals.
    EXPECT_EQ(dialog.TargetField().GetWindowText(), "5");
    EXPECT_EQ(dialog.UnitField().GetWindowText(), "Kx");
    // With TRQK_SCREENSHOT_DIR set, the dialog is saved there as a picture to look at.
    if (const char* dir = std::getenv("TRQK_SCREENSHOT_DIR")) {
        // Shown and pumped briefly so the widget is painted before it is grabbed.
        dialog.ShowWindow(SW_SHOW);
        testsupport::PumpFor(50);
        EXPECT_TRUE(plat::SavePng(GrabWindowPicture(dialog), std::string(dir) + "/scaling-dialog-de.png"));
    }
}

TEST_F(SoftwareScalingDialog, ReadInTakesTheChannelsRawReading) {
    // One sensor, channel B: raw B; several sensors: the sensor's own channel A.
    for (const auto& [sensors, channel, caption, expected] :
         std::vector<std::tuple<int, int, const char*, const char*>>{
             {1, 1, "Channel B", "2.5"}, {1, 0, "Channel A", "1.25"}, {3, 2, "Sensor 3", "1.25"}}) {
        // A fresh frame per case keeps requests empty and sets the sensor count before its dialog
        // is created.
        FakeFrame own;
        own.sensors = sensors;
        CDlgSoftwareConfig dlg{own};
        dlg.m_iChannel = channel;
        ASSERT_TRUE(dlg.CreateDlg(nullptr, false, true));
        EXPECT_EQ(dlg.GetDlgItemText(CDlgSoftwareConfig::IDC_CHANNEL_GROUP), caption);
        dlg.ClickDlgItem(CDlgSoftwareConfig::IDC_READ_VALUE);
        EXPECT_EQ(own.requests, std::vector<int>{channel});
        dlg.ShowReadValue(5000, 10000);  // x 0.25 x 0.001
        // For one sensor, channel B takes the second raw value, 10000 × 0.25 × 0.001 = 2.5; the
        // other cases take the first, 1.25.
        EXPECT_EQ(dlg.ReferenceField().GetWindowText(), expected) << caption;
    }
}

TEST_F(SoftwareScalingDialog, UnitFieldTakesFiveCharactersOfItsList) {
    Open(0);
    for (const auto& [keys, shown] : std::vector<std::pair<const char*, const char*>>{
             {"N/mm", "N/mm"}, {"µm/s²", "µm/s"}, {"°Cabc", "°Cabc"}, {"abcdef", "abcde"}, {"a#b", "ab"}}) {
        // The field keeps at most five characters and drops ones it does not accept: "µm/s²" loses
        // the ², "abcdef" the f and "a#b" the #.
        Type(dialog.UnitField(), keys);
        EXPECT_EQ(dialog.UnitField().GetWindowText(), shown) << keys;
    }
}

// A °C range with factor 1 disables the target, unit and OK, while the reference, read button and
// Cancel stay usable.
TEST_F(SoftwareScalingDialog, TemperatureChannelCannotBeScaled) {
    frame.range = {"120", "°C", 1.0};
    Open(0);
    EXPECT_FALSE(dialog.TargetField().GetWidget()->isEnabled());
    EXPECT_FALSE(dialog.UnitField().GetWidget()->isEnabled());
    EXPECT_TRUE(dialog.ReferenceField().GetWidget()->isEnabled());
    EXPECT_FALSE(dialog.IsDlgItemEnabled(IDOK));
    EXPECT_TRUE(dialog.IsDlgItemEnabled(CDlgSoftwareConfig::IDC_READ_VALUE));
    EXPECT_TRUE(dialog.IsDlgItemEnabled(IDCANCEL));
}

}  // namespace
