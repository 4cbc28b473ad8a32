// The channel displays (fields with units, the 100 ms throttle and its last value, Tara and the
// resets, registration) and the pass/fail light (its four pictures and where it sits).
#include <gtest/gtest.h>

#include <cstdlib>

#include "displays/AFormChannelX.h"
#include "displays/AFormLight.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/PngFile.h"
#include "platform/wnd/WindowGrab.h"
#include "tests/displays/FakeFormFrame.h"
#include "tests/support/TestSupport.h"

namespace {

class ChannelForm : public testing::Test {
protected:
    ChannelForm() {
        for (int c = 0; c < 4; ++c) {
            ChannelDisplayRecord& r = frame.displays.records.Record(c);
            r.astrUnitText[0] = "N·m";
            r.astrUnitText[1] = "kN·m";
            r.nSelectedUnit = 0;
        }
        parent.Create(nullptr, CRect(0, 0, 280, 100), WS_VISIBLE);
        form.Create(&parent, CRect(0, 0, 280, 100));
        form.OnInitialUpdate();
    }
    CFakeFormFrame frame;
    CWnd parent;
    CAFormChannelB form;
};

TEST_F(ChannelForm, RegistersOnceWithItsChannelsMessage) {
    form.OnInitialUpdate();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !frame.window.received.empty(); }));
    testsupport::PumpFor(20);
    ASSERT_EQ(frame.window.received.size(), 1u);
    EXPECT_EQ(frame.window.received[0].message, 1012u);
    EXPECT_EQ(frame.window.received[0].form, reinterpret_cast<WPARAM>(&form));
    EXPECT_EQ(frame.window.received[0].tag, 222);
    EXPECT_TRUE(form.IsRegistered());
}

TEST(ChannelFormChannel, AFormWithoutChannelSaysSoAndNeverRegisters) {
    CFakeFormFrame frame;
    CWnd parent;
    parent.Create(nullptr, CRect(0, 0, 200, 100), 0);
    CAFormChannelX form;
    ASSERT_TRUE(form.Create(&parent, CRect(0, 0, 200, 100)));
    form.OnInitialUpdate();
    testsupport::PumpFor(20);
    EXPECT_FALSE(form.IsRegistered());
    EXPECT_TRUE(frame.window.received.empty());
    EXPECT_EQ(testsupport::ScriptedDialogs().ShownTexts(),
              std::vector<std::string>{"void CAFormChannelX::OneTimeInit(): unknown PhysVal_ID"});
}

TEST_F(ChannelForm, FieldsShowTheNumberWithTheChannelsUnitAndDashesAlone) {
    form.SetValueText("12,50");
    form.SetTaraText("0,00");
    form.SetMinText("---");
    frame.displays.records.Record(1).nSelectedUnit = 1;
    form.SetMaxText("0,02");
    EXPECT_EQ(form.GetFieldText(CAFormChannelX::kValue), "12,50 N·m");
    EXPECT_EQ(form.GetFieldText(CAFormChannelX::kTara), "0,00 N·m");
    EXPECT_EQ(form.GetFieldText(CAFormChannelX::kMin), "---");
    EXPECT_EQ(form.GetFieldText(CAFormChannelX::kMax), "0,02 kN·m");
}

// Each field is written at most once per 100 ms; what arrives meanwhile is held, and the last of it
// reaches the field when the 100 ms are over.
TEST_F(ChannelForm, ThrottleWritesAtMostEvery100msAndEndsOnTheLastValue) {
    plat::CManualClockScope clock;
    const auto value = CAFormChannelX::kValue;
    form.OfferFieldText(value, "1,00");
    EXPECT_EQ(form.GetFieldText(value), "1,00 N·m");
    EXPECT_FALSE(form.MayUpdate(value));
    EXPECT_TRUE(form.MayUpdate(CAFormChannelX::kTara)) << "each field has its own timer";

    clock.Advance(40);
    form.OfferFieldText(value, "2,00");
    clock.Advance(30);
    form.OfferFieldText(value, "3,00");
    EXPECT_EQ(form.GetFieldText(value), "1,00 N·m");
    clock.Advance(29);
    EXPECT_EQ(form.GetFieldText(value), "1,00 N·m");

    clock.Advance(1);  // 100 ms after the write: the last held value, which starts a new 100 ms
    EXPECT_EQ(form.GetFieldText(value), "3,00 N·m");
    EXPECT_FALSE(form.MayUpdate(value));
    clock.Advance(100);
    EXPECT_TRUE(form.MayUpdate(value)) << "nothing new held: the field stays free";
    EXPECT_EQ(form.GetFieldText(value), "3,00 N·m");

    // A stream faster than the throttle: ten writes a second at most.
    int writes = 0;
    std::string shown = form.GetFieldText(value);
    for (int ms = 0; ms < 1000; ms += 5) {
        form.OfferFieldText(value, std::to_string(ms));
        if (form.GetFieldText(value) != shown) {
            ++writes;
            shown = form.GetFieldText(value);
        }
        clock.Advance(5);
    }
    EXPECT_LE(writes, 11);
    clock.Advance(200);
    EXPECT_EQ(form.GetFieldText(value), "995 N·m");
}

// Each field waits for its own 100 ms: a new maximum held back must not leave the value beside it
// above the MAX shown (nor below the MIN) when the value's time comes first.
TEST_F(ChannelForm, AHoldHeldBackComesWithTheValue) {
    plat::CManualClockScope clock;
    const auto value = CAFormChannelX::kValue;
    const auto max = CAFormChannelX::kMax;
    const auto min = CAFormChannelX::kMin;
    form.OfferFieldText(value, "1700");
    clock.Advance(50);
    form.OfferFieldText(max, "1803");
    form.OfferFieldText(min, "1690");
    clock.Advance(10);
    // A new maximum, then a new minimum: the value field and both holds are still held back.
    form.OfferFieldText(value, "1804");
    form.OfferFieldText(max, "1804");
    form.OfferFieldText(min, "1650");
    form.OfferFieldText(value, "1650");
    clock.Advance(39);
    EXPECT_EQ(form.GetFieldText(value), "1700 N·m");
    // The value's 100 ms end first; the holds' own would end 50 ms later.
    clock.Advance(1);
    EXPECT_EQ(form.GetFieldText(value), "1650 N·m");
    EXPECT_EQ(form.GetFieldText(min), "1650 N·m");
    EXPECT_EQ(form.GetFieldText(max), "1804 N·m");
    // A value written outright (a run's final value) takes them along as well.
    form.OfferFieldText(max, "1900");
    form.SetValueText("1900");
    EXPECT_EQ(form.GetFieldText(max), "1900 N·m");
}

TEST_F(ChannelForm, ASetterWritesEvenWhileHeldAndRestartsThe100ms) {
    plat::CManualClockScope clock;
    form.SetMinText("1,0");
    clock.Advance(60);
    form.SetMinText("2,0");
    EXPECT_EQ(form.GetFieldText(CAFormChannelX::kMin), "2,0 N·m");
    clock.Advance(60);
    EXPECT_FALSE(form.MayUpdate(CAFormChannelX::kMin));
    clock.Advance(40);
    EXPECT_TRUE(form.MayUpdate(CAFormChannelX::kMin));
    EXPECT_EQ(CAFormChannelX::FieldTimerId(CAFormChannelX::kMin, 1), 22u);
}

TEST_F(ChannelForm, TaraTogglesTheTareStateAndCaptionAndTheHoldsReset) {
    frame.displays.nLanguage = 1000;
    ChannelDisplayRecord& record = frame.displays.records.Record(1);
    ASSERT_EQ(record.byTareState, 1);
    form.OnTara();
    EXPECT_EQ(record.byTareState, 0);
    EXPECT_EQ(form.TaraButton().GetWindowText(), "TARE=0");
    form.OnTara();
    EXPECT_EQ(record.byTareState, 1);
    EXPECT_EQ(form.TaraButton().GetWindowText(), "TARE");

    form.ResetTara();  // no tare applied: nothing
    form.OnTara();
    form.ResetTara();
    EXPECT_EQ(record.byTareState, 1);
    form.SendMessage(WM_COMMAND, CAFormChannelX::IDC_BTN_MIN_RESET | (BN_CLICKED << 16), 0);
    form.SendMessage(WM_COMMAND, CAFormChannelX::IDC_BTN_MAX_RESET | (BN_CLICKED << 16), 0);
    EXPECT_EQ(frame.calls,
              (std::vector<std::string>{"tare 1", "tare 1", "tare 1", "tare 1", "min 1", "max 1"}));
}

// On a multi-sensor interface the channel's values come from the record the sensor index map gives:
// the button switches that record's tare state, the one the frame applies, and its caption follows it.
TEST_F(ChannelForm, TaraSwitchesTheRecordOfTheSensorIndexMap) {
    frame.displays.nLanguage = 1000;
    frame.sensorIndex = {0, 3, 2, 1};
    ChannelDisplayRecord& mapped = frame.displays.records.Record(3);
    ChannelDisplayRecord& position = frame.displays.records.Record(1);
    form.OnTara();
    EXPECT_EQ(mapped.byTareState, 0);
    EXPECT_EQ(position.byTareState, 1);
    EXPECT_EQ(form.TaraButton().GetWindowText(), "TARE=0");
    ASSERT_TRUE(form.SetButtonTexts());
    EXPECT_EQ(form.TaraButton().GetWindowText(), "TARE=0") << "the caption after a language change";
    form.ResetTara();
    EXPECT_EQ(mapped.byTareState, 1);
    EXPECT_EQ(form.TaraButton().GetWindowText(), "TARE");
    EXPECT_EQ(frame.calls, (std::vector<std::string>{"tare 1", "tare 1"}))
        << "the frame maps the channel itself";
}

// --- the pass/fail light ---------------------------------------------------------------------------

class LightForm : public testing::Test {
protected:
    void Make(int width, int height, bool initialUpdate = true) {
        parent.Create(nullptr, CRect(0, 0, width, height), WS_VISIBLE);
        ASSERT_TRUE(light.Create(&parent, CRect(0, 0, width, height)));
        if (initialUpdate) light.OnInitialUpdate();
    }
    CRect PictureRect() {
        CRect r;
        light.Picture().GetWindowRect(&r);
        CPoint origin(r.left, r.top);
        light.ScreenToClient(&origin);
        return CRect(origin.x, origin.y, origin.x + r.Width(), origin.y + r.Height());
    }
    COLORREF Centre() {
        const CBitmap& b = light.Picture().GetBitmap();
        return b.GetPixel(b.GetWidth() / 2, b.GetHeight() / 2);
    }
    CFakeFormFrame frame;
    CWnd parent;
    CAFormLight light;
};

TEST_F(LightForm, EachStateShowsItsColourAndOtherStatesChangeNothing) {
    Make(200, 200);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !frame.window.received.empty(); }));
    EXPECT_EQ(frame.window.received[0].message, WM_USER + 501);
    EXPECT_EQ(frame.window.received[0].tag, 222);

    auto dominant = [](COLORREF c) {
        const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
        if (r > 150 && g > 150 && b + 60 < g) return "yellow";
        if (g > r + 40 && g > b + 40) return "green";
        if (r > g + 40 && r > b + 40) return "red";
        if (std::abs(r - g) < 20 && std::abs(g - b) < 20) return "grey";
        return "other";
    };
    EXPECT_STREQ(dominant(Centre()), "grey") << "no result yet";
    const std::pair<int, const char*> states[] = {{0, "green"}, {2, "red"}, {1, "yellow"}, {-1, "grey"}};
    for (const auto& [state, colour] : states) {
        light.SetLightState(state);
        EXPECT_EQ(light.GetLightState(), state);
        EXPECT_STREQ(dominant(Centre()), colour) << state;
        EXPECT_TRUE(light.Picture().IsWindowVisible());
    }
    if (const char* dir = std::getenv("TRQK_SCREENSHOT_DIR"))
        for (int state = -1; state <= 2; ++state) {
            light.SetLightState(state);
            plat::SavePng(GrabClientArea(light),
                          std::string(dir) + "/light" + std::to_string(state) + ".png");
        }
    light.SetLightState(2);
    light.SetLightState(3);
    light.SetLightState(-2);
    EXPECT_EQ(light.GetLightState(), 2);
    EXPECT_STREQ(dominant(Centre()), "red");
}

// The hand-stepping button stays out of sight, also in a form that is shown after it was made.
TEST(LightFormButton, TheTestButtonIsHiddenAndDisabled) {
    CFakeFormFrame frame;
    CWnd parent;
    parent.Create(nullptr, CRect(0, 0, 200, 200), 0);
    CAFormLight light;
    ASSERT_TRUE(light.Create(&parent, CRect(0, 0, 200, 200)));
    parent.ShowWindow(SW_SHOW);
    light.OnInitialUpdate();
    EXPECT_TRUE(light.IsWindowVisible());
    EXPECT_FALSE(light.NextLightButton().IsWindowVisible());
    EXPECT_FALSE(light.NextLightButton().IsWindowEnabled());
}

TEST_F(LightForm, ThePictureFillsTheLargestCentredSquare) {
    Make(300, 100);
    EXPECT_EQ(PictureRect(), CRect(100, 0, 200, 100));
    light.MoveWindow(0, 0, 120, 120);
    EXPECT_EQ(PictureRect(), CRect(0, 0, 120, 120));
    light.MoveWindow(0, 0, 80, 141);
    EXPECT_EQ(PictureRect(), CRect(0, 30, 80, 110));
}

TEST_F(LightForm, BeforeRegistrationAResizeLeavesThePictureAlone) {
    Make(300, 100, false);
    const CRect before = PictureRect();
    light.MoveWindow(0, 0, 200, 200);
    EXPECT_EQ(PictureRect(), before);
    EXPECT_FALSE(light.Picture().IsWindowVisible());
}

}  // namespace
