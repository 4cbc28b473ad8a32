// The sensor information page's texts (type texts, measurand labels, the type line, accuracy and
// uncertainty, the serial-number question), the order of its lists, and its serial-number fields
// driven through their keystrokes: what they accept, the question before a change and what reaches
// the link.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/DialogService.h"
#include "platform/StringTable.h"
#include "sensorlink/PortEntry.h"
#include "setup/DlgSensorInformationAmx.h"
#include "setup/SensorInfoFrame.h"
#include "setup/SensorInfoLink.h"
#include "setup/SensorInfoTexts.h"
#include "tests/support/TestSupport.h"

namespace {

using Row = CSensorInfoTexts::Row;

// The link as the page reads it: records, the current port and the serial numbers typed.
class FakeLink : public ISensorInfoLink {
public:
    // Every record starts alike: stator 5, revision 7, two channels with quantities 'D' and 'K',
    // and serial numbers "AB1234" and "XY9876". The port entry is active, and tests change single
    // fields from there.
    FakeLink() {
        entry.nState = PORT_STATE_ACTIVE;
        for (SENSORRECORD& s : sensors) {
            s.byStatorId = 5;
            s.byStatorRev = 7;
            s.bAmxUsb = false;
            s.bNoDigitalInput = true;
            s.sStatorHeader.nTypeNumber = 3000;
            s.sRotorHeader.byQuantityA = 'D';
            s.sRotorHeader.byQuantityB = 'K';
            s.sRotorOperation.strSerialA = "AB1234";
            s.sRotorOperation.strSerialB = "XY9876";
        }
    }
    int CountActivePorts() const override { return count; }
    const SENSORRECORD& Sensor(int sensor) const override {
        return sensors[static_cast<std::size_t>(sensor)];
    }
    const PORTENTRY& PortEntry(int) const override { return entry; }
    int ActiveEntry() const override { return 0; }
    const std::string& ActivePort() const override { return port; }
    // With more than one sensor, a channel is mapped through sensorAt; with one, the channel
    // number is passed back unchanged. So {2, 0, 3, 1} sends channel 1 to sensor 0.
    int COM_GetSensorIndex(int channel) const override {
        return count > 1 ? sensorAt[static_cast<std::size_t>(channel)] : channel;
    }
    bool IsStopped() const override { return true; }
    double COM_GetCalibValue(int sensor, bool* valid, std::uint8_t*, const double*,
                             int channelSelector) const override {
        // Selector 1 reads the first value and any other selector reads the second. Only values
        // strictly between 0 and 5 are valid, so 0.05 and 4.99 pass while 0.0 and 5.0 do not.
        const double value = uncertainty[static_cast<std::size_t>(sensor)][channelSelector == 1 ? 0 : 1];
        if (valid) *valid = value > 0.0 && value < 5.0;
        return value;
    }
    bool COM_IsUserCalibEqualFactory(int) const override { return false; }
    // Serial numbers handed to the link are kept per (sensor, channel), so tests see exactly what
    // reached the link. The pending lookup returns them until a test clears the map.
    void COM_SetRotorSerialNumber(int sensor, int channel, const std::string& text) override {
        typed[{sensor, channel}] = text;
    }
    std::optional<std::string> COM_PendingRotorSerialNumber(int sensor, int channel) const override {
        const auto it = typed.find({sensor, channel});
        return it == typed.end() ? std::nullopt : std::optional<std::string>(it->second);
    }

    int count = 1;
    std::array<SENSORRECORD, 4> sensors;
    PORTENTRY entry;
    std::string port = "COM3   Marvex USB sensor interface";
    std::array<int, 4> sensorAt{0, 1, 2, 3};
    // All zero, which the validity rule above rejects, so uncertainties are invalid until a test
    // sets them.
    std::array<std::array<double, 2>, 4> uncertainty{};
    std::map<std::pair<int, int>, std::string> typed;
};

class FakeFrame : public ISensorInfoFrame {
public:
    int GetLanguageOffset() const override { return language; }
    bool IsStartUpPending() const override { return false; }
    ISensorInfoLink& Link() override { return link; }
    bool TakeTextsPending() override { return false; }
    void StopMeasurement() override {}
    // Records 0 and 1 are always present; the others only when more than one sensor is connected.
    bool IsChannelPresent(int record) const override { return record < 2 || link.count > 1; }
    // Joins its arguments so that a text built from it shows what the page passed in.
    std::string FormatUpperRangeValue(int form, const std::string& valueText, char quantity) override {
        return std::to_string(form) + ":" + valueText + quantity;
    }
    bool HideUnavailable() const override { return true; }
    // Counts arms, one per accepted keystroke in TheFirstKeystrokeAsksAndNoBringsTheOldTextBack.
    void ArmSerialNumberWrite() override { ++writesArmed; }

    // Offset 1000 gives the English texts, 0 the German ones and 2000 the French ones, as these
    // tests expect them.
    int language = 1000;
    FakeLink link;
    int writesArmed = 0;
};

// The English text of a German string id is the one 1000 ids higher, matching the language
// offsets.
std::string English(int germanId) {
    return plat::LoadStringOrEmpty(static_cast<UINT>(germanId + 1000));
}

// The quantity letter picks the measurand: 'D', 'K' and 'S' have one, and 'q' gives "n.a.". Stator
// types 3 and 8 give an empty type text. The type text carries the measurand in brackets only when
// asked, but the measurand is reported either way, and the stator name is never empty.
TEST(SensorInfoTexts, TypeTextAndMeasurandByStatorType) {
    FakeLink link;
    struct Case {
        int statorType;
        bool withMeasurand;
        char letter;
        std::string text, measurand;
    };
    for (const Case& c : std::vector<Case>{
             {4, false, 'D', "3000", "Torque"},
             {5, true, 'D', "3000 (Torque)", "Torque"},
             {6, true, 'K', "3000 (Force)", "Force"},
             {7, true, 'S', "3000 (Current)", "Current"},
             {7, true, 'q', "3000 (n.a.)", "n.a."},
             {3, true, 'D', "", "n.a."},
             {8, false, 'D', "", "n.a."},
         }) {
        // SensorTypeText is asked about record 2, so only that record's stator type is changed.
        link.sensors[2].byStatorId = static_cast<std::uint8_t>(c.statorType);
        std::string measurand, stator;
        EXPECT_EQ(CSensorInfoTexts(link, 1000)
                      .SensorTypeText(2, c.withMeasurand, 3000, c.letter, &measurand, &stator),
                  c.text)
            << c.statorType;
        EXPECT_EQ(measurand, c.measurand) << c.statorType;
        EXPECT_FALSE(stator.empty());
    }
    // The German texts with the German stator name.
    link.sensors[0].byStatorId = 5;
    std::string measurand, stator;
    // Offset 0 gives the German measurand, and the stator name comes out in its German form as
    // well.
    EXPECT_EQ(CSensorInfoTexts(link, 0).SensorTypeText(0, true, 42, 'D', &measurand, &stator),
              "42 (Drehmoment)");
    EXPECT_EQ(stator, "IF-USB");
}

TEST(SensorInfoTexts, ChannelLabelsAndTheSensorTypeLine) {
    FakeLink link;
    const CSensorInfoTexts texts(link, 1000);
    // One sensor: channel 1 is its channel B; several: channel c is sensor c's channel A.
    EXPECT_EQ(texts.ChannelMeasurandLabel(true, 0, nullptr, nullptr), "Torque:");
    EXPECT_EQ(texts.ChannelMeasurandLabel(true, 1, nullptr, nullptr), "Force:");
    // Without the measurand, the label carries the type number instead.
    EXPECT_EQ(texts.ChannelMeasurandLabel(false, 1, nullptr, nullptr), "3000:");
    link.count = 2;
    EXPECT_EQ(texts.ChannelMeasurandLabel(true, 1, nullptr, nullptr), "Torque:");
    // Record 1, which channel 1 reaches with two sensors, has a stator type without a measurand,
    // so the label keeps only its colon.
    link.sensors[1].byStatorId = 2;
    EXPECT_EQ(texts.ChannelMeasurandLabel(true, 1, nullptr, nullptr), ":");
    link.count = 1;

    struct Case {
        int statorType;
        bool singleChannel;
        std::string port, line;
    };
    // For stator 5 the interface name follows the port's name. A single-channel sensor lists only
    // one measurand, stator 7 has one, and the unknown stator 9 gets a fallback name carrying its
    // type and revision.
    for (const Case& c : std::vector<Case>{
             {5, false, "COM9   Lantronix CPR Port", "Sensor (IF-ETH: Torque / Force)"},
             {5, false, "COM3   Marvex USB sensor interface", "Sensor (IF-USB: Torque / Force)"},
             {5, false, "COM1   ttyS0", "Sensor (IF-RS485: Torque / Force)"},
             {5, true, "COM3   Marvex USB sensor interface", "Sensor (AMX-USB2: Torque)"},
             {7, false, "COM1", "Sensor (NX-USB: Torque)"},
             {4, false, "COM1", "Sensor (NX-RS485: Torque / Force)"},
             {9, false, "COM1", "Sensor (n.a. [Stator Typ 9|Rev 7]322421234435: n.a. / n.a.)"},
         }) {
        link.sensors[0].byStatorId = static_cast<std::uint8_t>(c.statorType);
        link.sensors[0].bAmxUsb = c.singleChannel;
        link.port = c.port;
        EXPECT_EQ(texts.SensorTypeLine(), c.line) << c.port;
    }
}

TEST(SensorInfoTexts, AccuracyAndUncertaintyInTheLanguage) {
    FakeLink link;
    link.uncertainty[1] = {0.05, 5.0};
    link.uncertainty[2] = {0.0, 4.99};
    // The German and French texts use a decimal comma, the English ones a point. An invalid value
    // from the fake link gives "n.a." instead.
    EXPECT_EQ(CSensorInfoTexts(link, 0).UncertaintyText(1, 1), " 0,05 %");
    EXPECT_EQ(CSensorInfoTexts(link, 1000).UncertaintyText(1, 1), " 0.05 %");
    EXPECT_EQ(CSensorInfoTexts(link, 1000).UncertaintyText(1, 0), "n.a.");
    EXPECT_EQ(CSensorInfoTexts(link, 1000).UncertaintyText(2, 1), "n.a.");
    EXPECT_EQ(CSensorInfoTexts(link, 2000).UncertaintyText(2, 0), " 4,99 %");
    EXPECT_EQ(CSensorInfoTexts(link, 0).AccuracyText(100), "0,5 %");
    EXPECT_EQ(CSensorInfoTexts(link, 1000).AccuracyText(100), "0.5 %");
    EXPECT_EQ(CSensorInfoTexts(link, 1000).DateText(31, 2, 2024), "n.a.");
    // The two flags together give "active" with an asterisk.
    EXPECT_EQ(CSensorInfoTexts(link, 1000).StateText(true, true), "active*");
}

TEST(SensorInfoTexts, TheSerialNumberQuestionNamesTheChannelOrTheSensor) {
    const std::string english = "Are you sure that you want to change the serial number of channel A?";
    const std::string german = "Sind Sie sicher, dass Sie die Seriennummer von Kanal A ändern wollen?";
    // The expected English question is checked against string table entry 5356 first, so the cases
    // below follow that table.
    ASSERT_EQ(English(5356), english);
    // With one sensor the field picks channel A or B. With several, the number is the field index
    // plus 1, after "channel" in English and "Sensor" in German.
    for (const auto& [language, field, several, question] :
         std::vector<std::tuple<int, int, bool, std::string>>{
             {1000, 0, false, english},
             {1000, 1, false, "Are you sure that you want to change the serial number of channel B?"},
             {1000, 1, true, "Are you sure that you want to change the serial number of channel 2?"},
             {1000, 3, true, "Are you sure that you want to change the serial number of channel 4?"},
             {0, 0, false, german},
             {0, 1, false, "Sind Sie sicher, dass Sie die Seriennummer von Kanal B ändern wollen?"},
             {0, 1, true, "Sind Sie sicher, dass Sie die Seriennummer von Sensor 2 ändern wollen?"},
             {2000, 2, true, "Voulez-vous vraiment modifier le numéro de série du canal 3 ?"},
         }) {
        EXPECT_EQ(CSensorInfoTexts::SerialNumberQuestion(language, field, several), question)
            << language << " " << field << " " << several;
    }
}

// Rows without a number ("n.a.") go last, whatever order they came in; the others by their bytes.
// The list is long enough for the sort's unguarded insertion passes, which a comparison that
// counts "n.a." equal to everything would let run off the rows.
TEST(SensorInfoTexts, ListRowsSortByNumberWithMissingNumbersLast) {
    // "n.a" without the final dot, the empty text and the escaped bytes are ordinary rows; only
    // "n.a." counts as missing.
    const std::vector<std::string> numbers{"1", "2", "3", "4", "n.a.", "10", "\xC3\xA4", "z", "", "n.a"};
    // A fixed seed makes the twenty rounds repeat exactly.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::vector<Row> rows;
        for (int i = 0; i < 200; ++i) rows.push_back({numbers[random() % numbers.size()], std::to_string(i)});
        CSensorInfoTexts::SortRows(rows);
        const auto firstMissing =
            std::find_if(rows.begin(), rows.end(), [](const Row& r) { return r[0] == "n.a."; });
        EXPECT_TRUE(std::all_of(firstMissing, rows.end(), [](const Row& r) { return r[0] == "n.a."; }));
        // This checks only that first bytes, read unsigned, do not go down, or that a text
        // precedes those it is a prefix of. It is weak enough that any byte order with the missing
        // rows at the end passes.
        EXPECT_TRUE(std::is_sorted(rows.begin(), firstMissing, [](const Row& a, const Row& b) {
            return static_cast<unsigned char>(a[0].empty() ? 0 : a[0][0]) <
                       static_cast<unsigned char>(b[0].empty() ? 0 : b[0][0]) ||
                   (a[0].size() < b[0].size() && b[0].compare(0, a[0].size(), a[0]) == 0);
        }));
        EXPECT_EQ(rows.size(), 200u);
    }
    // Bytes compare unsigned, so the escaped text, whose first byte is 0xC3, sorts after "z", and
    // "n.a" sorts among the ordinary rows.
    std::vector<Row> rows{{"n.a."}, {"\xC3\xA4"}, {"z"}, {"10"}, {"1"}, {"n.a"}, {""}};
    CSensorInfoTexts::SortRows(rows);
    EXPECT_EQ(rows, (std::vector<Row>{{""}, {"1"}, {"10"}, {"n.a"}, {"z"}, {"\xC3\xA4"}, {"n.a."}}));
}

// Up to six letters of either case, digits, blanks or '?' are valid, and so is the empty text.
// Seven letters, '-', '.', '_' or bytes above ASCII are rejected.
TEST(SensorInfoTexts, SerialNumberTexts) {
    for (const auto& [text, valid] : std::vector<std::pair<std::string, bool>>{{"", true},
                                                                               {"AB1234", true},
                                                                               {"a z?9", true},
                                                                               {"ABCDEFG", false},
                                                                               {"AB-12", false},
                                                                               {"n.a.", false},
                                                                               {"\xC3\xA4", false},
                                                                               {"AB_1", false}}) {
        EXPECT_EQ(CDlgSensorInformationAmx::IsSerialNumberText(text), valid) << text;
    }
}

// The page with one sensor or four, its fields typed into as a user types.
class SerialFields : public testing::Test {
protected:
    // The sensor count is set before the page is created, so the layout matches it. The dialog log
    // is cleared afterwards, so Boxes shows only what the test's typing brings up.
    void Open(int sensors) {
        frame.link.count = sensors;
        page.CreateDlg(nullptr, false, false);
        page.UpdateAll(true);
        testsupport::ScriptedDialogs().Clear();
    }
    void TearDown() override { page.DestroyWindow(); }
    // Each character goes in through its own ReplaceSel, as a keystroke does, so the question and
    // the character filter act once per key.
    static void Type(CMyEdit& field, std::string_view keys) {
        for (char c : keys) field.ReplaceSel(std::string(1, c));
    }
    std::vector<std::string> Boxes() { return testsupport::ScriptedDialogs().ShownTexts(); }

    // The frame is declared before the page because the page is built from it.
    FakeFrame frame;
    CDlgSensorInformationAmx page{frame};
};

TEST_F(SerialFields, TheFirstKeystrokeAsksAndNoBringsTheOldTextBack) {
    Open(1);
    // With one sensor, field 1 is channel B and starts with the record's "XY9876".
    CMyEdit& field = *page.SerialField(1);
    ASSERT_EQ(field.GetWindowText(), "XY9876");
    field.SetSel(0, -1);
    // The scripted answer is the one the next question box returns.
    testsupport::ScriptedDialogs().Answer(IDNO);
    Type(field, "Q");
    ASSERT_EQ(Boxes(), std::vector<std::string>{
                           "Are you sure that you want to change the serial number of channel B?"});
    // The question defaults to its second button, No.
    EXPECT_EQ(testsupport::ScriptedDialogs().ShownBoxes()[0].type,
              MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
    EXPECT_EQ(field.GetWindowText(), "XY9876");
    EXPECT_TRUE(frame.link.typed.empty());
    EXPECT_EQ(frame.writesArmed, 0);

    // Yes: the change is taken, the next keystrokes without asking, each starting the write's
    // delay again; leaving the field asks again at the next visit.
    field.SetSel(0, -1);
    testsupport::ScriptedDialogs().Answer(IDYES);
    // Four keystrokes bring only one question, so the log holds two. Each accepted key arms the
    // write once, giving 4, and the text reaches the link for sensor 0, channel 1.
    Type(field, "QR77");
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(field.GetWindowText(), "QR77");
    EXPECT_EQ(frame.link.typed, (std::map<std::pair<int, int>, std::string>{{{0, 1}, "QR77"}}));
    EXPECT_EQ(frame.writesArmed, 4);
    // The field loses the focus.
    page.SendMessage(WM_COMMAND, (WPARAM{EN_KILLFOCUS} << 16) | CDlgSensorInformationAmx::IDC_SERIAL_B, 0);
    // Losing the focus ends the granted change. The next key asks again, and No keeps "QR77".
    testsupport::ScriptedDialogs().Answer(IDNO);
    Type(field, "8");
    EXPECT_EQ(Boxes().size(), 3u);
    EXPECT_EQ(field.GetWindowText(), "QR77");
    // A refresh shows what waits to be written, not the record's old text.
    page.UpdateAll(true);
    EXPECT_EQ(field.GetWindowText(), "QR77");
}

TEST_F(SerialFields, OnlyTheSensorsCharactersAndSixOfThemAreTaken) {
    Open(1);
    CMyEdit& field = *page.SerialField(0);
    field.SetSel(0, -1);
    testsupport::ScriptedDialogs().Answer(IDYES);
    Type(field, "a-b.?Z_ 9xy");
    // The characters '-', '.' and '_' are dropped one by one, and "xy" no longer fits once six
    // characters are in.
    EXPECT_EQ(field.GetWindowText(), "ab?Z 9");
    EXPECT_EQ(frame.link.typed.at({0, 0}), "ab?Z 9");
    // A pasted text with characters the sensor cannot hold is not taken.
    field.SetSel(0, -1);
    // A pasted text is taken whole or not at all: "A-1" holds a '-', so it is not taken, not even
    // in part.
    field.ReplaceSel("A-1");
    EXPECT_EQ(field.GetWindowText(), "ab?Z 9");
    EXPECT_EQ(frame.link.typed.at({0, 0}), "ab?Z 9");
}

TEST_F(SerialFields, SeveralSensorsNameTheSensorAndWriteItsChannelA) {
    frame.language = 0;
    // Field 1 maps to sensor 0, so it shows that record's channel A text "S0", and a change goes
    // to sensor 0, channel 0. The question names "Sensor 2", which comes from the field index, not
    // the sensor.
    frame.link.sensorAt = {2, 0, 3, 1};
    frame.link.sensors[0].sRotorOperation.strSerialA = "S0";
    Open(3);
    ASSERT_TRUE(page.IsMultiLayout());
    EXPECT_EQ(page.SerialField(1)->GetWindowText(), "S0");
    // Three sensors give fields 0 to 2 only, and filling field 3 fails.
    EXPECT_EQ(page.SerialField(3), nullptr);
    EXPECT_FALSE(page.FillSerialNumberEdit(3));
    CMyEdit& field = *page.SerialField(1);
    field.SetSel(0, -1);
    testsupport::ScriptedDialogs().Answer(IDYES);
    Type(field, "N");
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "Sind Sie sicher, dass Sie die Seriennummer von Sensor 2 ändern wollen?"});
    EXPECT_EQ(frame.link.typed, (std::map<std::pair<int, int>, std::string>{{{0, 0}, "N"}}));
    // The field of the fourth place stays empty and shut while three sensors are connected.
    EXPECT_FALSE(page.PositionSerialField(3).IsWindowEnabled());
    // The field of the third place is open, while the fourth stays shut.
    EXPECT_TRUE(page.PositionSerialField(2).IsWindowEnabled());
}

// An interface that lost a sensor (unplugged, or not activated again) is shown with fewer fields:
// the ones left over are emptied, and their change notifications find no field of the layout.
TEST_F(SerialFields, FieldsLeftOverWhenTheInterfaceLostSensorsAreEmptiedAndShut) {
    Open(4);
    // Shrinking from four sensors to three, from four to two and from three to two.
    for (const auto& [before, after] : {std::pair{4, 3}, {4, 2}, {3, 2}}) {
        // The larger count is restored and refreshed first, so every place up to before - 1 holds
        // the record's text.
        frame.link.count = before;
        page.UpdateAll(true);
        ASSERT_EQ(page.PositionSerialField(before - 1).GetWindowText(), "AB1234") << before;
        frame.link.count = after;
        page.UpdateAll(true);
        // Places from the new count on are emptied and disabled. Emptying them writes nothing to
        // the link and asks nothing.
        for (int place = 0; place < 4; ++place) {
            const bool kept = place < after;
            EXPECT_EQ(page.PositionSerialField(place).GetWindowText(), kept ? "AB1234" : "")
                << before << " -> " << after << ", place " << place;
            EXPECT_EQ(page.PositionSerialField(place).IsWindowEnabled() != FALSE, kept) << place;
        }
        EXPECT_TRUE(frame.link.typed.empty());
        EXPECT_TRUE(Boxes().empty());
    }
}

TEST_F(SerialFields, AFailedWriteShowsTheSensorsTextAndAsksAgain) {
    Open(1);
    CMyEdit& field = *page.SerialField(0);
    field.SetSel(0, -1);
    testsupport::ScriptedDialogs().Answer(IDYES);
    Type(field, "NEW");
    // The link dropped what it could not write: the record's text comes back.
    frame.link.typed.clear();
    // A failed write has no pending text left, so the field shows the record's "AB1234" again.
    page.OnSerialNumberWriteEnded(0, false);
    EXPECT_EQ(field.GetWindowText(), "AB1234");
    field.SetSel(0, -1);
    testsupport::ScriptedDialogs().Answer(IDNO);
    // The failure also ends the granted change: the next key asks again.
    Type(field, "X");
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(field.GetWindowText(), "AB1234");
}

TEST_F(SerialFields, WithoutASensorNothingTypedIsTaken) {
    // Any state but active leaves the entry without a sensor.
    frame.link.entry.nState = 0;
    Open(1);
    CMyEdit& field = *page.SerialField(1);
    EXPECT_EQ(field.GetWindowText(), "n.a.");
    EXPECT_FALSE(field.IsWindowEnabled());
    // Without a sensor, field 1 shows "n.a." disabled and field 0 is hidden.
    EXPECT_FALSE(page.SerialField(0)->IsWindowVisible());
    field.SetSel(0, -1);
    // A key in the disabled field changes nothing, asks nothing and arms no write.
    Type(field, "X");
    EXPECT_EQ(field.GetWindowText(), "n.a.");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(frame.link.typed.empty());
    EXPECT_EQ(frame.writesArmed, 0);
}

}  // namespace
