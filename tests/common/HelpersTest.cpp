/*
 * Checks the free helper functions against fixed inputs: port-name classification and the
 * interface label built from it, file removal that reports failures through the scripted dialog
 * service, channel and sensor messages per language, time-unit wording in strings and window
 * texts, decimal rounding and the measurand string IDs. The language is passed as an offset, and
 * the expected texts show 0 as German, 1000 as English and 2000 as French. One test sets the
 * global language offset instead, which SetWindowTextFromStringTable reads when no offset is
 * passed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/Helpers.h"
#include "platform/DialogService.h"
#include "tests/support/TestSupport.h"

namespace {

// Matching is by lowercase substring, so the all-caps name matches nothing and yields the fixed
// error text. A name holding both markers is classed as the USB interface.
TEST(Helpers, PortKindIsCaseSensitiveAndPrefersTheUsbInterface) {
    EXPECT_EQ(PortKindFromName("marvex usb sensor interface (com3)"), "marvex usb");
    EXPECT_EQ(PortKindFromName("lantronix cpr port 1"), "lantronix cpr port");
    EXPECT_EQ(PortKindFromName("lantronix cpr port / marvex usb"), "marvex usb");
    EXPECT_EQ(PortKindFromName("MARVEX USB"), "(!)ERROR UNKNOWN PORT! THIS IS IMPOSSIBLE");
}

// InterfaceTypeName rewrites the label in place: for a Lantronix port the USB part becomes ETH and
// the suffix " 2" is kept, and for a plain serial port at offset 0 the label becomes IF-RS485.
TEST(Helpers, InterfaceTypeNameByPortKind) {
    std::string text = "IF-USB 2";
    InterfaceTypeName("Lantronix CPR Port (COM5)", 1000, text);
    EXPECT_EQ(text, "IF-ETH 2");

    text = "IF-USB";
    InterfaceTypeName("USB Serial Port", 0, text);
    EXPECT_EQ(text, "IF-RS485");

    text = "IF-USB";  // an unknown language offset skips the USB step
    InterfaceTypeName("lantronix cpr port", 42, text);
    EXPECT_EQ(text, "IF-USB");

    // A label that does not have the IF-USB form is left as it is, even for a Lantronix port in a
    // known language.
    text = "PLV-Box";
    InterfaceTypeName("lantronix cpr port", 1000, text);
    EXPECT_EQ(text, "PLV-Box");
}

// TryRemoveFile shows no dialog for a missing path or a successful removal. When removal fails,
// which a directory path forces here, it shows one dialog containing "cannot be removed" and
// leaves the path in place.
TEST(Helpers, TryRemoveFileIsSilentForAMissingFileAndReportsAFailure) {
    const auto dir = testsupport::TestHome();
    TryRemoveFile((dir / "missing.txt").string());
    const auto file = dir / "there.txt";
    std::ofstream(file) << "x";
    TryRemoveFile(file.string());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownTexts().empty());

    // A folder is no file to remove.
    const auto busy = dir / "busy";
    std::filesystem::create_directories(busy);
    TryRemoveFile(busy.string());
    ASSERT_EQ(testsupport::ScriptedDialogs().ShownTexts().size(), 1u);
    EXPECT_NE(testsupport::ScriptedDialogs().ShownTexts()[0].find("cannot be removed"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(busy));
}

TEST(Helpers, ChannelNotActiveMessageNamesTheChannelOrSensor) {
    // In channel mode the number maps to a letter (1 to A, 2 to B), and in sensor mode it is
    // printed as a number. Each language has its own sentence, and the French one omits the word
    // for channel or sensor.
    EXPECT_EQ(ChannelNotActiveMessage(2, 1000, false), "The channel you selected (channel B) is not active!");
    // Channel A reads A in every language.
    EXPECT_EQ(ChannelNotActiveMessage(1, 1000, false), "The channel you selected (channel A) is not active!");
    EXPECT_EQ(ChannelNotActiveMessage(1, 0, false),
              "Der ausgewählte Kanal (Kanal A) ist zur Zeit nicht aktiv!");
    EXPECT_EQ(ChannelNotActiveMessage(1, 2000, false), "Le canal sélectionnée (A) est inactive");
    EXPECT_EQ(ChannelNotActiveMessage(3, 1000, true), "The sensor you selected (sensor 3) is not active!");
    EXPECT_EQ(ChannelNotActiveMessage(4, 0, true),
              "Der ausgewählte Sensor (Sensor 4) ist zur Zeit nicht aktiv!");
    EXPECT_EQ(ChannelNotActiveMessage(2, 2000, true), "Le capteur sélectionnée (2) est inactive");
}

// The unit word follows the language: "sek" at 0, "sec" at 1000, "s" at 2000. The number in front
// is kept, while "abc" at offset 0 comes back as just "sek".
TEST(Helpers, LocalizeTimeUnit) {
    const std::tuple<const char*, int, const char*> cases[] = {
        {"5 sek", 1000, "5 sec"}, {"5 sek", 2000, "5 s"}, {"2,5 sec", 0, "2,5 sek"}, {"abc", 0, "sek"}};
    for (const auto& [in, offset, out] : cases) {
        std::string text = in;
        LocalizeTimeUnit(text, offset);
        EXPECT_EQ(text, out) << in << " " << offset;
    }
}

// Provides only SetWindowText and GetWindowText, which is all the window helpers call here. It
// starts as "old" so that a text left untouched can be detected.
struct TextWindow {
    std::string text = "old";
    void SetWindowText(const std::string& t) { text = t; }
    std::string GetWindowText() const { return text; }
};

// String 5322 exists and gets the suffix appended, giving "Kanal:". String 5001 is not found, so
// the call returns false and the window keeps its previous text.
TEST(Helpers, WindowTextFromStringTableKeepsTheTextWhenTheStringIsMissing) {
    SetGlobalLanguageOffset(0);  // the program starts in German
    TextWindow a;
    EXPECT_TRUE(SetWindowTextFromStringTable(&a, 5322, ":"));
    EXPECT_EQ(a.text, "Kanal:");
    TextWindow b;
    EXPECT_FALSE(SetWindowTextFromStringTable(&b, 5001, ":"));
    EXPECT_EQ(b.text, "old") << "no text of an earlier call";
    // With no offset argument the global offset decides, so switching it to 2000 gives the French
    // text, and no suffix is added when none is passed.
    SetGlobalLanguageOffset(2000);
    EXPECT_TRUE(SetWindowTextFromStringTable(&b, 5322));
    EXPECT_EQ(b.text, "Canal");

    TextWindow time;
    time.text = "10 sek";
    LocalizeTimeUnitInWindowText(&time, 1000);
    EXPECT_EQ(time.text, "10 sec");
}

// Halves round toward positive infinity, so 2.5 gives 3 but -2.5 gives -2, and 0.125 gives 0.13. A
// decimal count of -1 or 16 returns the value unchanged, while 15 is still accepted.
TEST(Helpers, RoundToDecimals) {
    const std::tuple<double, int, double> cases[] = {
        {0.125, 2, 0.13},     {1.25, 1, 1.3},       {-2.5, 0, -2.0}, {2.5, 0, 3.0},
        {1.2345, 16, 1.2345}, {1.2345, -1, 1.2345}, {7.0, 15, 7.0}};
    for (const auto& [value, decimals, result] : cases)
        EXPECT_DOUBLE_EQ(RoundToDecimals(value, decimals), result) << value << " " << decimals;
}

// Indices 0 to 7 map to fixed string IDs, and any index outside that range gives -1.
TEST(Helpers, MeasurandNameIds) {
    const int ids[] = {5350, 5125, 5352, 5030, 5347, 5348, 5349, 5353};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(MeasurandNameId(i), ids[i]);
    EXPECT_EQ(MeasurandNameId(8), -1);
    EXPECT_EQ(MeasurandNameId(-1), -1);
    EXPECT_EQ(IntToString(-42), "-42");
}

}  // namespace
