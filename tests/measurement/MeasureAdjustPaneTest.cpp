// The measurement settings pane driven through its controls, for one sensor and for a
// multi-sensor interface of four: the choices its lists offer, the limits of the trigger fields,
// the channel check boxes and the diagram axes.
#include <gtest/gtest.h>

#include <QWidget>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "measurement/DlgMeasureAdjust.h"
#include "platform/DialogService.h"
#include "platform/Profile.h"
#include "platform/gdi/PngFile.h"
#include "platform/ui/DialogItemState.h"
#include "tests/measurement/MeasureAdjustTestFrame.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/support/TestSupport.h"

namespace {

using measuretest::CSettingsTestFrame;
using measuretest::ListTexts;
using measuretest::Type;
using Strings = std::vector<std::string>;

class MeasureAdjustPane : public testing::Test {
protected:
    void Open(int sensors) {
        frame.sensors = sensors;
        In(host).m_nCountActivePorts = sensors;
        In(host).m_aSensor[0].byStatorId = 5;
        In(host).m_aSensor[0].byStatorRev = 8;
        for (int s = 0; s < std::max(sensors, 2); ++s) {
            // A torque channel in "Nm" or "kNm" without a scaling of its own.
            ChannelDisplayRecord& r = frame.records.Record(s);
            r.byDisplaySwitch = 1;
            r.anUnitStringId = {};
            r.anUnitStringId[0] = 5;
            r.anUnitStringId[1] = 6;
            r.anUnitStringId[2] = ChannelDisplayRecord::UNIT_SOFTWARE_SCALING;
            r.anUnitStringId[3] = -1;
            r.astrUnitText[0] = "Nm";
            r.astrUnitText[1] = "kNm";
            r.nStandardUnitCount = 2;
            r.bSettingsEditable = true;
            frame.SetDisplayBarEntry(s, 1);
        }
        pane = std::make_unique<CDlgMeasureAdjust>(frame);
        ASSERT_TRUE(pane->CreateDlg(nullptr, false, true));
        pane->UpdateLanguageTexts(1000);
    }
    int SelectedSource(UINT list) const { return pane->SelectedData(list); }
    void Choose(UINT list, const std::string& text) {
        const Strings texts = ListTexts(*pane, list);
        const auto it = std::find(texts.begin(), texts.end(), text);
        ASSERT_NE(it, texts.end()) << text;
        pane->ChooseItem(list, static_cast<int>(it - texts.begin()));
    }

    CLinkHost host;
    CSettingsTestFrame frame{host};
    std::unique_ptr<CDlgMeasureAdjust> pane;
};

// Each list's choices with one sensor and with four sensors.
TEST_F(MeasureAdjustPane, ListChoicesForOneAndFourSensors) {
    struct Case {
        int sensors;
        Strings checks;
        std::string firstRate, lastRate;
        Strings startSources, stopSources, xAxis, measurands;
    };
    const Case cases[] = {
        {1,
         {"Channel A", "Channel B"},
         "1250/sec",
         "1/min",
         {"Off/Measure Start", "Channel A", "Channel B", "Systemtime"},
         {"Off/Measure Stop", "Channel A", "Channel B", "Measurement duration", "Number measurements"},
         {"Time", "Channel A", "Channel B"},
         {"Channel A", "Channel B"}},
        {4,
         {"Sensor 1", "Sensor 2", "Sensor 3", "Sensor 4"},
         "2500/sec",
         "20/sec",
         {"Off/Measure Start", "Sensor 1", "Sensor 2", "Sensor 3", "Sensor 4", "Systemtime"},
         {"Off/Measure Stop", "Sensor 1", "Sensor 2", "Sensor 3", "Sensor 4", "Measurement duration",
          "Number measurements"},
         {"Time", "Sensor 1", "Sensor 2", "Sensor 3", "Sensor 4"},
         {"Sensor 1", "Sensor 2", "Sensor 3", "Sensor 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sensors);
        Open(c.sensors);
        Strings checks;
        for (std::size_t n = 0; n < c.checks.size(); ++n) {
            EXPECT_TRUE(plat::IsDlgItemShown(*pane, CDlgMeasureAdjust::IDC_CHECK[n]));
            checks.push_back(pane->GetDlgItemText(CDlgMeasureAdjust::IDC_CHECK[n]));
        }
        EXPECT_EQ(checks, c.checks);
        if (c.sensors == 1) {
            EXPECT_FALSE(plat::IsDlgItemShown(*pane, CDlgMeasureAdjust::IDC_CHECK[2]));
            EXPECT_FALSE(plat::IsDlgItemShown(*pane, CDlgMeasureAdjust::IDC_AXIS[3]));
        }
        const Strings rates = ListTexts(*pane, CDlgMeasureAdjust::IDC_RATE);
        ASSERT_FALSE(rates.empty());
        EXPECT_EQ(rates.front(), c.firstRate);
        EXPECT_EQ(rates.back(), c.lastRate);
        EXPECT_EQ(ListTexts(*pane, CDlgMeasureAdjust::IDC_START_SOURCE), c.startSources);
        EXPECT_EQ(ListTexts(*pane, CDlgMeasureAdjust::IDC_STOP_SOURCE), c.stopSources);
        EXPECT_EQ(ListTexts(*pane, CDlgMeasureAdjust::IDC_AXIS[0]), c.xAxis);
        EXPECT_EQ(ListTexts(*pane, CDlgMeasureAdjust::IDC_MEASURAND[0]), c.measurands);
        EXPECT_EQ(ListTexts(*pane, CDlgMeasureAdjust::IDC_START_DIRECTION), Strings{});
        Choose(CDlgMeasureAdjust::IDC_START_SOURCE, c.sensors == 1 ? "Channel B" : "Sensor 2");
        EXPECT_EQ(ListTexts(*pane, CDlgMeasureAdjust::IDC_START_DIRECTION),
                  (Strings{"Over run", "Under run"}));
        EXPECT_EQ(ListTexts(*pane, CDlgMeasureAdjust::IDC_UNIT[0]), (Strings{"Nm", "kNm"}));
        EXPECT_EQ(ListTexts(*pane, CDlgMeasureAdjust::IDC_AVERAGING[0]).back(), "512");
        EXPECT_EQ(ListTexts(*pane, CDlgMeasureAdjust::IDC_SIGN[0]), (Strings{"+", "-"}));
        EXPECT_EQ(ListTexts(*pane, CDlgMeasureAdjust::IDC_DECIMALS[0]).size(), 5u);
        // With TRQK_SCREENSHOT_DIR set, the pane is saved there as a picture to look at.
        if (const char* dir = std::getenv("TRQK_SCREENSHOT_DIR")) {
            pane->ShowWindow(SW_SHOW);
            testsupport::PumpFor(50);
            EXPECT_TRUE(plat::SavePng(GrabWindowPicture(*pane),
                                      std::string(dir) + "/settings-" + std::to_string(c.sensors) + ".png"));
        }
        pane.reset();
    }
}

// At 1000/sec with one channel, reduction 1 and seconds: 3000 s is set back to 2000 s (2,000,000
// values, the upper limit); 2000 stays and 1999 is taken as typed.
TEST_F(MeasureAdjustPane, DurationAndCountStayUnderTwoMillionValues) {
    Open(1);
    pane->ClickDlgItem(CDlgMeasureAdjust::IDC_CHECK[1]);
    ASSERT_EQ(frame.rateIndex, 3);
    Choose(CDlgMeasureAdjust::IDC_STOP_SOURCE, "Measurement duration");
    CEdit& duration = pane->Field(CDlgMeasureAdjust::IDC_DURATION);
    EXPECT_EQ(duration.GetWindowText(), "1");
    struct Row {
        std::string typed, shown;
        double seconds;
        bool atLimit;
    };
    for (const Row& r : {Row{"3000", "2000", 2000.0, true}, Row{"2000", "2000", 2000.0, true},
                         Row{"1999", "1999", 1999.0, false}}) {
        SCOPED_TRACE(r.typed);
        measuretest::TypeOver(duration, r.typed);
        EXPECT_EQ(duration.GetWindowText(), r.shown);
        EXPECT_DOUBLE_EQ(pane->Settings().dMeasureDuration, r.seconds);
        const std::string label = pane->GetDlgItemText(CDlgMeasureAdjust::IDC_DURATION_LABEL);
        EXPECT_EQ(label.find("upper limit") != std::string::npos, r.atLimit) << label;
    }
    EXPECT_EQ(frame.plannedSeconds, 1999);

    Choose(CDlgMeasureAdjust::IDC_STOP_SOURCE, "Number measurements");
    CEdit& count = pane->Field(CDlgMeasureAdjust::IDC_COUNT);
    measuretest::TypeOver(count, "2500000");
    EXPECT_EQ(count.GetWindowText(), "2000000");
    EXPECT_DOUBLE_EQ(pane->Settings().dMeasureCount, 2'000'000.0);
    EXPECT_NE(pane->GetDlgItemText(CDlgMeasureAdjust::IDC_COUNT_LABEL).find("upper limit"),
              std::string::npos);
}

// What the fields refuse as it is typed: letters, a second separator, a sign that is not first; a
// channel that is not active cannot be a trigger source.
TEST_F(MeasureAdjustPane, RefusedInputIsTakenOutWithItsMessage) {
    Open(1);
    Choose(CDlgMeasureAdjust::IDC_START_SOURCE, "Channel A");
    CEdit& value = pane->Field(CDlgMeasureAdjust::IDC_START_VALUE);
    measuretest::TypeOver(value, "-1x2.5.3-");
    EXPECT_EQ(value.GetWindowText(), "-12.53");
    EXPECT_DOUBLE_EQ(pane->Settings().dTrggrStartValue, -12.53);
    EXPECT_DOUBLE_EQ(frame.startThreshold, -12.53);

    CEdit& reduction = pane->Field(CDlgMeasureAdjust::IDC_REDUCTION);
    measuretest::TypeOver(reduction, "0");
    EXPECT_EQ(reduction.GetWindowText(), "1");
    EXPECT_EQ(frame.GetReductionFactor(), 1);

    pane->ClickDlgItem(CDlgMeasureAdjust::IDC_CHECK[1]);
    // The stop list still offered channel B before the refresh took it out: the source that
    // names an inactive channel is refused with the message.
    pane->Settings().bTrggrStopOffered[2] = 1;
    pane->RefreshTrigger();
    testsupport::ScriptedDialogs().Answer(IDOK);
    Choose(CDlgMeasureAdjust::IDC_STOP_SOURCE, "Channel B");
    const auto shown = testsupport::ScriptedDialogs().ShownTexts();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "The channel you selected (channel B) is not active!");
    EXPECT_NE(pane->Settings().iTrggrStopSource, 2);
}

// "Systemtime" shows now + 15 s; a time in the past chosen in the field becomes now + 15 s again, a
// later one is taken.
TEST_F(MeasureAdjustPane, StartTimeLiesAhead) {
    Open(1);
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    Choose(CDlgMeasureAdjust::IDC_START_SOURCE, "Systemtime");
    EXPECT_TRUE(plat::IsDlgItemShown(*pane, CDlgMeasureAdjust::IDC_START_TIME));
    EXPECT_NEAR(static_cast<double>(pane->Settings().tStartTime - now), 15.0, 2.0);
    const double shown = pane->GetDateTime(CDlgMeasureAdjust::IDC_START_TIME);
    const double minute = 1.0 / 1440.0;
    pane->SetDateTime(CDlgMeasureAdjust::IDC_START_TIME, shown - 2 * minute);
    pane->OnStartTimeChange();
    EXPECT_NEAR(static_cast<double>(pane->Settings().tStartTime - now), 15.0, 2.0);
    EXPECT_NEAR(pane->GetDateTime(CDlgMeasureAdjust::IDC_START_TIME), shown, 3.0 / 86400.0);
    pane->SetDateTime(CDlgMeasureAdjust::IDC_START_TIME, shown + 60 * minute);
    pane->OnStartTimeChange();
    EXPECT_NEAR(static_cast<double>(pane->Settings().tStartTime - now), 3615.0, 2.0);
}

// Unticking the last ticked channel ticks channel A again.
TEST_F(MeasureAdjustPane, AMeasurementKeepsAChannel) {
    Open(1);
    pane->ClickDlgItem(CDlgMeasureAdjust::IDC_CHECK[1]);
    pane->ClickDlgItem(CDlgMeasureAdjust::IDC_CHECK[0]);
    EXPECT_EQ(pane->IsDlgButtonChecked(CDlgMeasureAdjust::IDC_CHECK[0]), UINT(BST_CHECKED));
    EXPECT_TRUE(pane->IsChannelActive(0));
    EXPECT_EQ(frame.activeChannels, 1);
}

// The diagram axes: one sensor with only channel B, and an X-Y diagram over channel A.
TEST_F(MeasureAdjustPane, DiagramAxes) {
    Open(1);
    pane->ClickDlgItem(CDlgMeasureAdjust::IDC_CHECK[0]);
    const auto& axes = pane->Settings().sAxis;
    EXPECT_EQ(axes[0].iSource, 1);
    EXPECT_EQ(axes[1].iSource, 3);
    EXPECT_EQ(axes[2].bOn, 0);
    EXPECT_FALSE(plat::IsDlgItemShown(*pane, CDlgMeasureAdjust::IDC_AXIS[2]));
    EXPECT_FALSE(plat::IsDlgItemShown(*pane, CDlgMeasureAdjust::IDC_AXIS_LABEL[2]));

    pane->ClickDlgItem(CDlgMeasureAdjust::IDC_CHECK[0]);
    Choose(CDlgMeasureAdjust::IDC_AXIS[0], "Channel A");
    EXPECT_EQ(axes[0].iSource, 2);
    EXPECT_EQ(axes[1].iSource, 3);
    for (std::size_t k = 2; k < 5; ++k) {
        EXPECT_EQ(axes[k].bOn, 0);
        EXPECT_FALSE(plat::IsDlgItemShown(*pane, CDlgMeasureAdjust::IDC_AXIS[k]));
    }
    EXPECT_EQ(ListTexts(*pane, CDlgMeasureAdjust::IDC_AXIS[1]), Strings{"Channel B"});
}

// With several sensors a Y axis only switches on and off.
TEST_F(MeasureAdjustPane, SeveralSensorsSwitchYAxesOnly) {
    Open(4);
    EXPECT_EQ(ListTexts(*pane, CDlgMeasureAdjust::IDC_AXIS[3]), (Strings{"Off", "Sensor 3"}));
    Choose(CDlgMeasureAdjust::IDC_AXIS[3], "Off");
    EXPECT_EQ(pane->Settings().sAxis[3].iSource, 0);
    Choose(CDlgMeasureAdjust::IDC_AXIS[3], "Sensor 3");
    EXPECT_EQ(pane->Settings().sAxis[3].iSource, 4);
}

// One sensor after an interface of four: the diagram keeps only the Y axes of its two channels.
TEST_F(MeasureAdjustPane, OneSensorAfterSeveralHasTwoYAxes) {
    Open(4);
    ASSERT_EQ(pane->Settings().sAxis[4].bOn, 1);
    frame.sensors = 1;
    In(host).m_nCountActivePorts = 1;
    pane->RefreshAfterSensorChange(1000);
    const auto& axes = pane->Settings().sAxis;
    EXPECT_EQ(axes[1].iSource, 2);
    EXPECT_EQ(axes[2].iSource, 3);
    for (std::size_t k = 3; k <= 4; ++k) {
        EXPECT_EQ(axes[k].bOn, 0) << k;
        EXPECT_EQ(axes[k].iSource, 0) << k;
        EXPECT_FALSE(plat::IsDlgItemShown(*pane, CDlgMeasureAdjust::IDC_AXIS[k])) << k;
    }
}

// An interface whose further sensors come in after the first: the one refresh that sees all four
// ticks sensors 3 and 4 and gives them their Y axes and their trigger sources.
TEST_F(MeasureAdjustPane, SensorsThatComeInLaterGetTheirAxesInTheSameRefresh) {
    for (int s = 2; s < 4; ++s) frame.records.Record(s).byDisplaySwitch = 2;
    Open(1);
    const auto& m = pane->Settings();
    ASSERT_EQ(m.sChannel[2].bActive, 0);
    frame.sensors = 4;
    In(host).m_nCountActivePorts = 4;
    for (int s = 2; s < 4; ++s) frame.records.Record(s) = frame.records.Record(0);
    pane->RefreshAfterSensorChange(1000);
    for (std::size_t k = 1; k <= 4; ++k) {
        EXPECT_EQ(m.sChannel[k - 1].bActive, 1) << k;
        EXPECT_EQ(m.sAxis[k].bOn, 1) << k;
        EXPECT_EQ(m.sAxis[k].iSource, static_cast<int>(k + 1)) << k;
        EXPECT_TRUE(plat::IsDlgItemShown(*pane, CDlgMeasureAdjust::IDC_AXIS[k])) << k;
        EXPECT_EQ(m.bTrggrStartOffered[k], 1) << k;
    }
    EXPECT_EQ(ListTexts(*pane, CDlgMeasureAdjust::IDC_AXIS[4]), (Strings{"Off", "Sensor 4"}));
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty());
}

// "50/min" counts the duration in minutes: the stored seconds show divided by 60. At 230400 baud
// with channel A alone "5000/sec" is offered; ticking B takes it away and the rate falls back.
TEST_F(MeasureAdjustPane, RateListAndDurationUnit) {
    Open(1);
    Choose(CDlgMeasureAdjust::IDC_STOP_SOURCE, "Measurement duration");
    measuretest::TypeOver(pane->Field(CDlgMeasureAdjust::IDC_DURATION), "90");
    Choose(CDlgMeasureAdjust::IDC_RATE, "50/min");
    EXPECT_EQ(pane->Settings().iTimeUnit, 5191);
    EXPECT_DOUBLE_EQ(pane->Settings().dMeasurePeriod, 1.2);
    EXPECT_EQ(pane->Field(CDlgMeasureAdjust::IDC_DURATION).GetWindowText(), "1.5");
    EXPECT_EQ(pane->GetDlgItemText(CDlgMeasureAdjust::IDC_DURATION_LABEL).rfind("min (", 0), 0u);
    EXPECT_NE(std::find(frame.calls.begin(), frame.calls.end(), "SetLanguagePending"), frame.calls.end());

    frame.baudrate = 230400;
    pane->ClickDlgItem(CDlgMeasureAdjust::IDC_CHECK[1]);
    ASSERT_FALSE(pane->IsChannelActive(1));
    Choose(CDlgMeasureAdjust::IDC_RATE, "5000/sec");
    EXPECT_EQ(frame.rateIndex, 0);
    pane->ClickDlgItem(CDlgMeasureAdjust::IDC_CHECK[1]);
    ASSERT_TRUE(pane->IsChannelActive(1));
    EXPECT_EQ(ListTexts(*pane, CDlgMeasureAdjust::IDC_RATE).front(), "2500/sec");
    EXPECT_EQ(frame.rateIndex, 1);
}

// The IO/NIO conditions: a condition box only switches off; which conditions have limit texts; the
// pass/fail light goes when neither condition is on.
TEST_F(MeasureAdjustPane, IoNioConditions) {
    Open(1);
    pane->ClickDlgItem(CDlgMeasureAdjust::IDC_CONDITION_ON[0]);
    EXPECT_EQ(pane->IsDlgButtonChecked(CDlgMeasureAdjust::IDC_CONDITION_ON[0]), UINT(BST_UNCHECKED));
    EXPECT_TRUE(pane->IsConditionWithoutLimits(0));

    Choose(CDlgMeasureAdjust::IDC_MEASURAND[0], "Channel A");
    Choose(CDlgMeasureAdjust::IDC_MEASURAND[1], "Channel B");
    EXPECT_EQ(pane->Record().m_iIndexOfLimitedMeasurand, (std::array<int, 2>{0, 1}));
    EXPECT_EQ(pane->IsDlgButtonChecked(CDlgMeasureAdjust::IDC_CONDITION_ON[0]), UINT(BST_CHECKED));
    Type(pane->Field(CDlgMeasureAdjust::IDC_LIMIT[0]), "1,5");
    Type(pane->Field(CDlgMeasureAdjust::IDC_LIMIT[3]), "20");
    EXPECT_EQ(pane->LimitsFilled(), 3);
    EXPECT_DOUBLE_EQ(pane->Settings().sIOLimit[0].dLower, 1.5);
    EXPECT_EQ(pane->Record().m_strLimitText[0], "1.5");
    measuretest::Clear(pane->Field(CDlgMeasureAdjust::IDC_LIMIT[3]));
    EXPECT_EQ(pane->LimitsFilled(), 1);
    EXPECT_FALSE(pane->IsConditionWithoutLimits(1));
    EXPECT_TRUE(pane->IsConditionWithoutLimits(2));

    frame.calls.clear();
    pane->ClickDlgItem(CDlgMeasureAdjust::IDC_CONDITION_ON[1]);
    EXPECT_EQ(pane->Record().m_iIndexOfLimitedMeasurand[1], CMeasureAdjustRecord::MEASURAND_NONE);
    EXPECT_EQ(std::count(frame.calls.begin(), frame.calls.end(), "LightBar(0)"), 0);
    pane->ClickDlgItem(CDlgMeasureAdjust::IDC_CONDITION_ON[0]);
    EXPECT_EQ(std::count(frame.calls.begin(), frame.calls.end(), "LightBar(0)"), 1);
    EXPECT_TRUE(pane->IsConditionWithoutLimits(0));
    EXPECT_EQ(pane->Field(CDlgMeasureAdjust::IDC_LIMIT[0]).GetWindowText(), "");
}

// A stored record whose texts are missing names no add-on program, and channel A as the IO/NIO
// measurand of both conditions: the missing values read "n.a.", which is no program, and which as a
// measurand is the lists' first entry. The pane shows both conditions on it.
TEST_F(MeasureAdjustPane, AStoredRecordWithoutItsTextsNamesNoProgramAndChannelAAsMeasurand) {
    Open(1);
    CProfile& profile = plat::AppProfile();
    const auto bytes = pane->Settings().ToCheckedBytes();
    ASSERT_TRUE(profile.WriteBinary(CMeasureAdjustRecord::SECTION, "MeasureAdjustStruct", bytes));
    pane->Record().LoadSettings(profile, true, frame);
    EXPECT_EQ(pane->Record().m_strStartAddProg, "");
    EXPECT_EQ(pane->Record().m_strStopAddProg, "");
    EXPECT_EQ(pane->Record().m_iIndexOfLimitedMeasurand, (std::array<int, 2>{0, 0}));
    pane->ShowStoredTexts();
    pane->UpdateLanguageTexts(1000);
    for (std::size_t k = 0; k < 2; ++k) {
        const UINT list = CDlgMeasureAdjust::IDC_MEASURAND[k];
        EXPECT_EQ(pane->GetLBText(list, pane->GetCurSel(list)), "Channel A");
        EXPECT_TRUE(plat::IsDlgItemShown(*pane, CDlgMeasureAdjust::IDC_CONDITION_ON[k]));
        EXPECT_EQ(pane->IsDlgButtonChecked(CDlgMeasureAdjust::IDC_CONDITION_ON[k]), BST_CHECKED);
    }
    EXPECT_EQ(pane->AddProgField(0).GetPathName(), "");
}

// The frame group fills the view less its margins, at least 530 x 340.
TEST(MeasureAdjustPaneLayout, FrameGroupFillsTheView) {
    EXPECT_EQ(CDlgMeasureAdjust::FrameGroupRect(548, 354), CRect(10, 5, 540, 345));
    EXPECT_EQ(CDlgMeasureAdjust::FrameGroupRect(549, 355), CRect(10, 5, 540, 345));
    EXPECT_EQ(CDlgMeasureAdjust::FrameGroupRect(800, 600), CRect(10, 5, 791, 590));
}

// The places of the diagram's axis lists and of the reduction label, in dialog units: the X list in
// the first row above the first of the four Y lists, 48 wide (45 for several sensors in German), as
// high as the lists were built, each with its label just before it (wider beside the narrow lists,
// and still after the list before it); the reduction label in one line before its field, in French
// in two lines in a narrower place that ends at the same point.
TEST(MeasureAdjustPaneLayout, AxisListsAndReductionLabelPlaces) {
    using P = CDlgMeasureAdjust;
    EXPECT_EQ(P::AxisListPlace(0, false, 0), CRect(54, 152, 102, 164));
    EXPECT_EQ(P::AxisLabelPlace(0, false), CRect(22, 154, 52, 163));
    const int left[] = {54, 136, 218, 300};
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(P::AxisListPlace(k, false, 0), CRect(left[k - 1], 167, left[k - 1] + 48, 179)) << k;
        EXPECT_EQ(P::AxisListPlace(k, true, 14), CRect(left[k - 1], 167, left[k - 1] + 45, 181)) << k;
        EXPECT_EQ(P::AxisLabelPlace(k, false), CRect(left[k - 1] - 32, 169, left[k - 1] - 2, 178)) << k;
        EXPECT_EQ(P::AxisLabelPlace(k, true), CRect(left[k - 1] - 36, 169, left[k - 1] - 2, 178)) << k;
        if (k > 1) {
            EXPECT_LT(P::AxisListPlace(k - 1, false, 0).right, P::AxisLabelPlace(k, false).left) << k;
            EXPECT_LT(P::AxisListPlace(k - 1, true, 0).right, P::AxisLabelPlace(k, true).left) << k;
        }
    }
    EXPECT_EQ(P::ReductionLabelPlace(false), CRect(124, 152, 284, 160));
    EXPECT_EQ(P::ReductionLabelPlace(true), CRect(152, 147, 284, 162));
    EXPECT_LT(P::AxisListPlace(0, false, 0).right, P::ReductionLabelPlace(true).left);
}

// Laid out for the sensor count and the language: narrow axis lists only for several sensors with
// German texts, the French reduction label in its own place; the lists keep their height.
TEST_F(MeasureAdjustPane, AxisListsFollowSensorCountAndLanguage) {
    using P = CDlgMeasureAdjust;
    struct Case {
        int sensors;
        int language;
    };
    for (const Case c : {Case{1, 0}, Case{4, 0}, Case{4, 1000}, Case{1, 2000}, Case{4, 2000}}) {
        Open(c.sensors);
        pane->UpdateLanguageTexts(c.language);
        testsupport::PumpFor(0);
        const std::string at = std::to_string(c.sensors) + " sensors, language " + std::to_string(c.language);
        const auto rect = [&](UINT id) { return plat::GetDlgItemRect(*pane, id); };
        const bool narrow = c.sensors > 1 && c.language == 0;
        const CRect y1 = P::AxisListPlace(1, narrow, 0);
        EXPECT_EQ(rect(P::IDC_AXIS[1]), pane->DluToPixels(y1.left, y1.top, y1.Width(), y1.Height())) << at;
        const CRect label = P::ReductionLabelPlace(c.language == 2000);
        EXPECT_EQ(rect(P::IDC_REDUCTION_LABEL).left, pane->DluToPixels(label.left, label.top, 1, 1).left)
            << at;
        EXPECT_EQ(rect(P::IDC_AXIS[0]).left, rect(P::IDC_AXIS[1]).left) << at;
        EXPECT_LE(rect(P::IDC_REDUCTION_LABEL).right,
                  pane->Field(P::IDC_REDUCTION).GetWidget()->geometry().left())
            << at;
    }
}

// Shown, the pane stops a running measurement; a reduction outside 1 to 9999 found when it hides
// becomes 1, and the texts are built again, in the language of the moment, at the next show.
TEST_F(MeasureAdjustPane, ShowAndHide) {
    Open(1);
    pane->ShowWindow(SW_SHOW);
    EXPECT_NE(std::find(frame.calls.begin(), frame.calls.end(), "StopMeasure"), frame.calls.end());
    for (int factor : {0, 10000}) {
        frame.SetReductionFactor(factor);
        pane->ShowWindow(SW_HIDE);
        EXPECT_EQ(frame.GetReductionFactor(), 1) << factor;
        pane->ShowWindow(SW_SHOW);
    }
    frame.language = 0;
    frame.SetReductionFactor(0);
    pane->ShowWindow(SW_HIDE);
    pane->ShowWindow(SW_SHOW);
    testsupport::PumpFor(10);
    EXPECT_EQ(pane->GetDlgItemText(CDlgMeasureAdjust::IDC_GROUP_VARIABLE), "Messgröße");
    EXPECT_EQ(pane->Field(CDlgMeasureAdjust::IDC_REDUCTION).GetWindowText(), "1");
}

// After a sensor change the frame arranges its views again only while the measuring pane is shown.
TEST_F(MeasureAdjustPane, ASensorChangeRearrangesTheViewsOfTheMeasuringPane) {
    Open(1);
    for (bool current : {false, true}) {
        frame.measuringPaneCurrent = current;
        frame.calls.clear();
        pane->RefreshAfterSensorChange(1000);
        EXPECT_EQ(std::count(frame.calls.begin(), frame.calls.end(), "UpdateViewsForMode(3)"),
                  current ? 1 : 0);
    }
}

// After a sensor change the channels that take values are the ones the pane ticks, which follow
// the display states of the channels (1 shown, 2 hidden).
TEST_F(MeasureAdjustPane, ASensorChangeActivatesTheTickedChannels) {
    struct Case {
        int sensors;
        std::array<std::uint8_t, 4> states;
        std::array<bool, 4> active;
        int mode;
    };
    const Case cases[] = {
        {1, {2, 1, 2, 2}, {false, true, false, false}, 2},
        {1, {1, 1, 2, 2}, {true, true, false, false}, 3},
        {1, {1, 2, 2, 2}, {true, false, false, false}, 1},
        {4, {1, 2, 1, 2}, {true, false, true, false}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sensors * 10000 + c.states[0] * 1000 + c.states[1] * 100 + c.states[2] * 10 +
                     c.states[3]);
        Open(c.sensors);
        for (int n = 0; n < 4; ++n)
            frame.records.Record(n).byDisplaySwitch = c.states[static_cast<std::size_t>(n)];
        pane->RefreshAfterSensorChange(1000);
        int count = 0;
        for (int n = 0; n < 4; ++n) {
            const bool active = c.active[static_cast<std::size_t>(n)];
            EXPECT_EQ(pane->IsDlgButtonChecked(CDlgMeasureAdjust::IDC_CHECK[static_cast<std::size_t>(n)]) ==
                          BST_CHECKED,
                      active)
                << n;
            count += active;
        }
        EXPECT_EQ(frame.activeFlags, c.active);
        EXPECT_EQ(frame.activeChannels, count);
        if (c.sensors == 1) {
            EXPECT_EQ(frame.streamMode, c.mode);
        }
    }
}

// The add-on program fields take executable files only; anything else names no program.
TEST_F(MeasureAdjustPane, AddOnProgramsAreExecutableFiles) {
    Open(1);
    const auto dir = testsupport::TestHome();
    const std::string script = (dir / "after-start.sh").string();
    const std::string text = (dir / "notes.txt").string();
    for (const auto& [path, mode] : {std::pair{script, 0755}, std::pair{text, 0644}}) {
        std::ofstream(path) << "#!/bin/sh\n";
        std::filesystem::permissions(path, static_cast<std::filesystem::perms>(mode));
    }
    pane->AddProgField(0).GetEdit().SetWindowText(script);
    EXPECT_EQ(pane->Record().m_strStartAddProg, script);
    pane->AddProgField(1).GetEdit().SetWindowText(text);
    EXPECT_EQ(pane->Record().m_strStopAddProg, "");
    EXPECT_FALSE(CDlgMeasureAdjust::IsRunnableProgram("n.a."));
    EXPECT_FALSE(CDlgMeasureAdjust::IsRunnableProgram(dir.string()));
}

}  // namespace
