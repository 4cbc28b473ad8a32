// The two stored settings records: byte layout, defaults, check fields and loading.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "measurement/DocumentationRecord.h"
#include "measurement/DocumentationSettings.h"
#include "measurement/MeasureAdjustRecord.h"
#include "measurement/RecordBytes.h"
#include "measurement/SettingsCheck.h"
#include "platform/Profile.h"
#include "tests/support/TestSupport.h"

namespace {

// The 60-byte documentation block that SetDefaults produces, with the column and decimal codes at
// bytes 4 and 8 and the 12 check bytes from offset 48 left zero for PutCheck.
std::vector<std::uint8_t> DefaultDocumentationBytes(std::uint8_t column, std::uint8_t decimal) {
    std::vector<std::uint8_t> b(60, 0);
    b[4] = column;
    b[8] = decimal;
    b[16] = 1;  // values notice
    b[24] = 1;  // IO/NIO notice
    b[32] = 1;  // diagram size normal
    b[41] = 1;  // date and time
    b[42] = 1;  // physical units
    return b;
}

// Writes block size, sum and weighted sum as three 32-bit values at offset, offset + 4 and offset
// + 8: the 12 bytes that the flip test leaves out.
void PutCheck(std::vector<std::uint8_t>& b, std::size_t offset, std::uint32_t size, std::uint32_t sum,
              std::uint32_t weighted) {
    recordbytes::PutU32(b, offset, size);
    recordbytes::PutU32(b, offset + 4, sum);
    recordbytes::PutU32(b, offset + 8, weighted);
}

// Sensor environment with no port, serial 0 and a single sensor unless a test sets otherwise;
// tests change port and serial to make a sensor come, go or change.
struct FakeSensors : IMeasureAdjustEnvironment {
    std::string port = "";
    std::int32_t serial = 0;
    bool several = false;
    std::string CurrentPortName() const override { return port; }
    std::string EmptyPortText() const override { return ""; }
    std::int32_t SerialNumberOfSensor1() const override { return serial; }
    bool SeveralSensors() const override { return several; }
    bool SingleChannelAmplifier() const override { return false; }
};

}  // namespace

TEST(DocumentationRecord, DefaultsGiveTheGoldenBlockAndSumsPerLanguage) {
    struct Case {
        int language;
        std::uint8_t column, decimal;
        std::uint32_t sum, weighted;
    };
    // Languages 0 and 2000 give column code 1 (';') and decimal code 0 (','); 1000 gives codes 2
    // and 1. The sums agree with a plain sum of the bytes before the check fields: six bytes of 1
    // give 6, and codes 2 and 1 give 8.
    for (const Case& c : {Case{0, 1, 0, 6, 129}, Case{2000, 1, 0, 6, 129}, Case{1000, 2, 1, 8, 213}}) {
        CDocumentationRecord record;
        record.SetDefaults(c.language, -1, -1);
        std::vector<std::uint8_t> expected = DefaultDocumentationBytes(c.column, c.decimal);
        // The size field holds the whole block length of 60, including the check bytes.
        PutCheck(expected, 48, 60, c.sum, c.weighted);
        const auto bytes = record.m_s.ToCheckedBytes();
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), expected) << c.language;
        EXPECT_TRUE(record.m_s.CheckFieldsValid());
    }
}

TEST(DocumentationRecord, LocaleSeparatorsWinOverTheLanguage) {
    CDocumentationRecord record;
    // Locale indexes for ',' and ';' override language 1000's ',' columns and '.' decimals.
    record.SetDefaults(1000, CDocumentationRecord::DecimalSeparatorIndex(','),
                       CDocumentationRecord::ColumnSeparatorIndex(';'));
    EXPECT_EQ(record.GetColumnSeparator(), ";");
    EXPECT_EQ(record.GetDecimalSeparator(), ',');
    // A list separator outside the table keeps the language's choice.
    record.SetDefaults(0, -1, CDocumentationRecord::ColumnSeparatorIndex('|'));
    EXPECT_EQ(record.GetColumnSeparator(), ";");
    // No locale decimal separator gives -1, the value SetDefaults takes as "keep the language's
    // choice".
    EXPECT_EQ(CDocumentationRecord::DecimalSeparatorIndex(std::nullopt), -1);
}

TEST(DocumentationRecord, CodesToTextsWithFallbacks) {
    CDocumentationRecord r;
    const char* lineEnds[] = {"\r\n", "\n\r", "\r", "\n"};
    for (int i = 0; i < 4; ++i) {
        r.m_s.iLineEnd = i;
        EXPECT_EQ(r.GetLineEnd(), lineEnds[i]);
    }
    r.m_s.iLineEnd = 4;
    // Codes outside the tables give fixed fallback texts, not one of the valid separators or line
    // ends.
    EXPECT_EQ(r.GetLineEnd(), "\t\t\t default 2348259384756948");
    const char* separators[] = {"\t", ";", ",", ".", " "};
    for (int i = 0; i < 5; ++i) {
        r.m_s.iColumnSeparator = i;
        EXPECT_EQ(r.GetColumnSeparator(), separators[i]);
    }
    r.m_s.iColumnSeparator = -1;
    EXPECT_EQ(r.GetColumnSeparator(), "\t\t\t default 16468432163875");
    r.m_s.iDecimalSeparator = 7;
    EXPECT_EQ(r.GetDecimalSeparator(), '$');
}

TEST(DocumentationRecord, ApplyDecimalSeparator) {
    CDocumentationRecord r;
    struct Case {
        int code;
        const char* in;
        const char* out;
    };
    // Code 0 turns each '.' into ',', code 1 each ',' into '.'; a thousands comma is not treated
    // differently, so "1,000.5" becomes "1,000,5".
    for (const Case& c : {Case{0, "3.25", "3,25"}, Case{1, "3,25", "3.25"}, Case{1, "3.25", "3.25"},
                          Case{0, "1,000.5", "1,000,5"}, Case{0, "12", "12"}}) {
        r.m_s.iDecimalSeparator = c.code;
        EXPECT_EQ(r.ApplyDecimalSeparator(c.in), c.out) << c.in;
    }
    r.m_s.iDecimalSeparator = 0;
    // The decimal codes map to the offsets 0 and 1000 that the CSV and IO/NIO functions take.
    EXPECT_EQ(r.GetDecimalLanguageOffset(), 0);
    r.m_s.iDecimalSeparator = 1;
    EXPECT_EQ(r.GetDecimalLanguageOffset(), 1000);
}

TEST(DocumentationRecord, SaveLoadRoundTripAndRejectedBlocks) {
    CProfile profile(testsupport::TestHome() / "settings.ini");
    CDocumentationRecord saved;
    saved.SetDefaults(0, -1, -1);
    // The default folder is the given documents folder plus "TRQ-K", and the IO/NIO prefix is
    // "ERG"; the values prefix is "TAB", as checked below.
    saved.SetDefaultFolders("/home/u/Documents");
    EXPECT_EQ(saved.m_strMWTargetDirectory, "/home/u/Documents/TRQ-K");
    EXPECT_EQ(saved.m_strIONIOPrefix, "ERG");
    saved.m_s.bHeadline = 1;
    saved.m_s.reserved47 = 9;  // reserved bytes count in the sums and survive a round trip
    saved.m_strHeadline = "Line 7";
    saved.SaveSettings(profile);

    CDocumentationRecord loaded;
    // With true the stored block is accepted, so language 1000 and the folder given here are
    // ignored.
    loaded.LoadSettings(profile, true, 1000, -1, -1, "/elsewhere");
    EXPECT_EQ(loaded.m_s.ToBytes(), saved.m_s.ToBytes());
    EXPECT_TRUE(loaded.m_s.CheckFieldsValid());
    EXPECT_EQ(loaded.m_strHeadline, "Line 7");

    // Wrong version, or a block of another length: the defaults of the language and the folders.
    CDocumentationRecord other;
    // With false the stored block is rejected and the defaults of language 1000 apply, including
    // ',' columns and the given folder.
    other.LoadSettings(profile, false, 1000, -1, -1, "/elsewhere");
    EXPECT_EQ(other.m_s.bHeadline, 0);
    EXPECT_EQ(other.GetColumnSeparator(), ",");
    EXPECT_EQ(other.m_strMWTargetDirectory, "/elsewhere/TRQ-K");
    // Blocks of one byte too few or too many are rejected in favour of language 0's defaults, with
    // date and time on and the "TAB" prefix.
    for (std::size_t size : {59u, 61u}) {
        profile.WriteBinary("DespiteReset", "DocumentationStruct", std::vector<std::uint8_t>(size, 0));
        CDocumentationRecord cut;
        cut.LoadSettings(profile, true, 0, -1, -1, "/d");
        EXPECT_EQ(cut.m_s.bDateTime, 1) << size;
        EXPECT_EQ(cut.m_strMWPrefix, "TAB");
    }
    // A valid block whose texts are missing reads "n.a." for each.
    CProfile bare(testsupport::TestHome() / "bare.ini");
    const auto bytes = saved.m_s.ToCheckedBytes();
    // Only the block is stored, without any of the text values beside it.
    bare.WriteBinary("DespiteReset", "DocumentationStruct", bytes);
    CDocumentationRecord missing;
    missing.LoadSettings(bare, true, 0, -1, -1, "/d");
    EXPECT_EQ(missing.m_strMWTargetDirectory, "n.a.");
}

// The program's documentation settings: the defaults follow the user's locale over the language;
// nothing is written before the stored record has been checked (it would be lost unread); after
// that each change goes to the settings file at once, and an unchanged record writes nothing.
TEST(DocumentationSettings, LocaleDefaultsAndChangesKeptOnlyAfterTheStartUpCheck) {
    // Language 1000 with locale separator codes 0 and 1, which after the check give a comma
    // decimal and ';' columns.
    CDocumentationSettings::Environment env{1000, 0, 1, testsupport::TestHome() / "Documents"};
    CDocumentationSettings settings([&] { return env; });
    CProfile& profile = plat::AppProfile();
    // Stored without check fields, the block stands for a record written by another program
    // version.
    std::vector<std::uint8_t> stored = DefaultDocumentationBytes(0, 1);
    profile.WriteBinary("DespiteReset", "DocumentationStruct", stored);

    settings.Documentation().m_strComment = "before the check";
    EXPECT_TRUE(settings.Changed());
    // Before OnRecordChecked, changes stay in memory and neither block nor texts reach the
    // settings file.
    EXPECT_EQ(profile.GetBinary("DespiteReset", "DocumentationStruct"), stored) << "the stored record stays";
    EXPECT_FALSE(profile.HasValue("DespiteReset", "Comment"));

    // A version mismatch replaces the record with the locale-aware defaults and allows writes from
    // now on.
    settings.OnRecordChecked(RecordLoad::VersionMismatch);  // another program version stored it
    EXPECT_EQ(settings.Documentation().GetDecimalSeparator(), ',') << "English, with the locale's comma";
    EXPECT_EQ(settings.Documentation().GetColumnSeparator(), ";");
    EXPECT_EQ(settings.Documentation().m_strMWTargetDirectory, (env.documentsDir / "TRQ-K").string());
    settings.Documentation().m_strComment = "after the check";
    EXPECT_TRUE(settings.Changed());
    // Reads through a new profile on the same file, so the checks see what is on disk rather than
    // the in-memory profile.
    const auto file = [&] {
        CProfile onDisk(profile.File());
        return std::pair{onDisk.GetString("DespiteReset", "Comment"),
                         onDisk.GetBinary("DespiteReset", "DocumentationStruct")};
    };
    EXPECT_EQ(file().first, "after the check");
    // Byte 8 holds the decimal code; 0 is the comma taken from the locale.
    EXPECT_EQ(file().second->at(8), 0) << "the comma";
    // With an unchanged record, Changed must not write, so a value changed elsewhere survives.
    profile.WriteString("DespiteReset", "Comment", "changed elsewhere");
    EXPECT_TRUE(settings.Changed());
    EXPECT_EQ(file().first, "changed elsewhere") << "an unchanged record writes nothing";
}

TEST(SettingsCheck, AnySingleByteChangeOutsideTheCheckFieldsFails) {
    CDocumentationRecord doc;
    doc.SetDefaults(0, -1, -1);
    const auto docBytes = doc.m_s.ToCheckedBytes();
    FakeSensors sensors;
    CMeasureAdjustRecord adjust;
    adjust.SetDefaults(sensors);
    const auto adjustBytes = adjust.m_s.ToCheckedBytes();
    // Takes a copy of the block, flips the lowest bit of each byte outside the 12 check bytes in
    // turn, and requires every such copy to fail verification while the untouched block passes.
    auto flipEach = [](auto bytes, std::size_t checkOffset) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (i >= checkOffset && i < checkOffset + 12) continue;
            auto changed = bytes;
            changed[i] ^= 0x01;
            EXPECT_FALSE(VerifySettingsCheck(changed, checkOffset)) << "byte " << i;
        }
        EXPECT_TRUE(VerifySettingsCheck(bytes, checkOffset));
    };
    // The documentation block keeps its check fields at 48 of 60 bytes, the measure adjust block
    // at 224 of 240.
    flipEach(docBytes, 48);
    flipEach(adjustBytes, 224);
}

TEST(MeasureAdjustRecord, DefaultsGiveTheGoldenBlock) {
    FakeSensors noSensor;
    CMeasureAdjustRecord record;
    record.SetDefaults(noSensor);
    std::vector<std::uint8_t> e(240, 0);
    // Four channels of five bytes each; byte 2 of each stays zero.
    for (std::size_t n = 0; n < 4; ++n) {
        e[5 * n + 0] = 1;  // active
        e[5 * n + 1] = 1;  // active saved
        e[5 * n + 3] = 1;  // visible
    }
    // The same value reappears as the default iTimeUnit when a cut block is rejected.
    recordbytes::PutI32(e, 24, 5190);
    recordbytes::PutF64(e, 32, 0.001);
    // X time, offering time and channels A and B; Y1 channel A, Y2 channel B, each offering off and itself.
    recordbytes::PutI32(e, 40, 1);
    e[44] = 1;
    e[46] = e[47] = e[48] = 1;
    recordbytes::PutI32(e, 52, 2);
    e[56] = 1;
    e[57] = e[59] = 1;
    recordbytes::PutI32(e, 64, 3);
    e[68] = 1;
    e[69] = e[72] = 1;
    e[126] = e[127] = 1;  // start sources: channels A and B, no sensor for off and time
    e[137] = e[138] = 1;
    recordbytes::PutF64(e, 152, 1.0);
    recordbytes::PutF64(e, 160, 1.0);
    e[175] = e[176] = 1;  // stop sources A and B
    e[189] = e[190] = 1;
    // Sums over the expected block up to offset 224; the results are pinned so any change in
    // layout or defaults shows up here.
    const SettingsCheckValues check = ComputeSettingsCheck(e, 224);
    EXPECT_EQ(check.sum, 1922u);
    EXPECT_EQ(check.weightedSum, 294392u);
    PutCheck(e, 224, 240, check.sum, check.weightedSum);
    const auto bytes = record.m_s.ToCheckedBytes();
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), e);
}

TEST(MeasureAdjustRecord, SaveLoadRoundTripAndRejectedBlocks) {
    CProfile profile(testsupport::TestHome() / "settings.ini");
    FakeSensors sensors;
    CMeasureAdjustRecord saved;
    saved.SetDefaults(sensors);
    saved.m_s.tStartTime = 1709647629;
    saved.m_s.sIOLimit[1].dUpper = -12.5;
    saved.m_s.reserved236 = {1, 2, 3, 4};
    saved.m_strStartAddProg = "/opt/run-start";
    // MEASURAND_NONE is kept through the round trip and reads back as -1.
    saved.m_iIndexOfLimitedMeasurand = {1, CMeasureAdjustRecord::MEASURAND_NONE};
    saved.m_strLimitText[0] = "1,5";
    saved.SaveSettings(profile);

    CMeasureAdjustRecord loaded;
    loaded.LoadSettings(profile, true, sensors);
    EXPECT_EQ(loaded.m_s.ToBytes(), saved.m_s.ToBytes());
    EXPECT_TRUE(loaded.CheckFieldsValid());
    // The loaded size field is the full block length of 240.
    EXPECT_EQ(loaded.m_s.uCheckSize, 240u);
    EXPECT_EQ(loaded.m_strStartAddProg, "/opt/run-start");
    EXPECT_EQ(loaded.m_iIndexOfLimitedMeasurand[0], 1);
    EXPECT_EQ(loaded.m_iIndexOfLimitedMeasurand[1], -1);
    EXPECT_EQ(loaded.m_strLimitText[0], "1,5");

    // Blocks of 239 or 241 bytes are rejected, leaving the defaults and the measurand marked as
    // not loaded.
    for (std::size_t size : {239u, 241u}) {
        profile.WriteBinary("DespiteReset", "MeasureAdjustStruct", std::vector<std::uint8_t>(size, 7));
        CMeasureAdjustRecord cut;
        cut.LoadSettings(profile, true, sensors);
        EXPECT_EQ(cut.m_s.iTimeUnit, 5190) << size;
        EXPECT_EQ(cut.m_iIndexOfLimitedMeasurand[0], CMeasureAdjustRecord::MEASURAND_NOT_LOADED);
    }
}

TEST(MeasureAdjustRecord, MissingValuesBesideTheBlockNameNoProgramAndChannelAAsMeasurand) {
    CProfile profile(testsupport::TestHome() / "bare.ini");
    FakeSensors sensors;
    CMeasureAdjustRecord saved;
    saved.SetDefaults(sensors);
    const auto bytes = saved.m_s.ToCheckedBytes();
    profile.WriteBinary("DespiteReset", "MeasureAdjustStruct", bytes);
    CMeasureAdjustRecord loaded;
    loaded.LoadSettings(profile, true, sensors);
    EXPECT_EQ(loaded.m_strStartAddProg, "");  // not "n.a.", which would be started as a program
    EXPECT_EQ(loaded.m_strStopAddProg, "");
    // A missing measurand text reads as index 0, channel A.
    EXPECT_EQ(loaded.m_iIndexOfLimitedMeasurand, (std::array<int, 2>{0, 0})) << "channel A";
    EXPECT_EQ(loaded.m_strLimitText[3], "");

    // The measurand's stored text: "n.a." is channel A as a missing value is, "-1" none.
    struct Case {
        const char* stored;
        int index;
    };
    // "n.a." reads like a missing value, while numeric texts give their number, including -1 for
    // none.
    for (const Case& c : {Case{"n.a.", 0}, Case{"-1", -1}, Case{"1", 1}, Case{"3", 3}}) {
        profile.WriteString("DespiteReset", "IndexOfLimitedMeasurand_1", c.stored);
        CMeasureAdjustRecord read;
        read.LoadSettings(profile, true, sensors);
        EXPECT_EQ(read.m_iIndexOfLimitedMeasurand[0], c.index) << c.stored;
    }
}

TEST(MeasureAdjustRecord, CheckSensorChangedOffersAndResets) {
    CProfile profile(testsupport::TestHome() / "s.ini");
    // The last used port and serial the record compares the current sensor with.
    profile.WriteString("DespiteReset", "LastUsedComPort", "COM3");
    profile.WriteInt("DespiteReset", "LastUsedSerialNo", 4711);
    FakeSensors sensors;
    CMeasureAdjustRecord r;
    // Without a sensor, only sources 1 and 2 are offered for start and stop.
    r.SetDefaults(sensors, &profile);
    using Offers6 = std::array<std::uint8_t, 6>;
    using Offers7 = std::array<std::uint8_t, 7>;
    EXPECT_EQ(r.m_s.bTrggrStartOffered, (Offers6{0, 1, 1, 0, 0, 0}));
    EXPECT_EQ(r.m_s.bTrggrStopOffered, (Offers7{0, 1, 1, 0, 0, 0, 0}));

    // No sensor and a change: nothing offered at all.
    r.CheckSensorChanged(1, sensors, &profile);
    EXPECT_EQ(r.m_s.bTrggrStartOffered, (Offers6{}));
    EXPECT_EQ(r.m_s.bTrggrStopOffered, (Offers7{}));

    // The same sensor again changes nothing; another serial number on the same port resets the trigger.
    sensors.port = "COM3";
    sensors.serial = 4711;
    r.CheckSensorChanged(1, sensors, &profile);
    r.m_s.iTrggrStartSource = 2;
    r.m_s.iTrggrStopSource = 5;
    r.m_s.bDurationShown = 1;
    r.CheckSensorChanged(1, sensors, &profile);
    EXPECT_EQ(r.m_s.iTrggrStartSource, 2);
    sensors.serial = 4712;
    // A new serial on the same port clears both trigger sources and the duration flag, and offers
    // sources 0 and 5 for start and 0, 5 and 6 for stop besides 1 and 2.
    r.CheckSensorChanged(1, sensors, &profile);
    EXPECT_EQ(r.m_s.iTrggrStartSource, 0);
    EXPECT_EQ(r.m_s.iTrggrStopSource, 0);
    EXPECT_EQ(r.m_s.bDurationShown, 0);
    EXPECT_EQ(r.m_s.bTrggrStartOffered, (Offers6{1, 1, 1, 0, 0, 1}));
    EXPECT_EQ(r.m_s.bTrggrStopOffered, (Offers7{1, 1, 1, 0, 0, 1, 1}));

    // The sensor gone, its channels inactive meanwhile, and back: its trigger stays and is offered
    // again; another sensor in its place resets it.
    r.m_s.iTrggrStartSource = 1;
    r.m_s.iTrggrStopSource = 6;
    // 4712 returns as the last used sensor and keeps its trigger; 4713 is another sensor and
    // resets it.
    for (const std::int32_t next : {4712, 4713}) {
        SCOPED_TRACE(next);
        sensors.port = "";
        // Without a port nothing is offered, but the chosen sources stay.
        r.CheckSensorChanged(1, sensors, &profile);
        EXPECT_EQ(r.m_s.bTrggrStartOffered, (Offers6{}));
        EXPECT_EQ(r.m_s.iTrggrStartSource, 1);
        for (auto& channel : r.m_s.sChannel) channel.bActive = 0;
        sensors.port = "COM3";
        sensors.serial = next;
        r.CheckSensorChanged(1, sensors, &profile);
        const bool same = next == 4712;
        EXPECT_EQ(r.m_s.iTrggrStartSource, same ? 1 : 0);
        EXPECT_EQ(r.m_s.iTrggrStopSource, same ? 6 : 0);
        // Offers return even though every channel was made inactive while the sensor was away.
        EXPECT_EQ(r.m_s.bTrggrStartOffered, (Offers6{1, 1, 1, 0, 0, 1})) << "the channels as they were kept";
    }
}
