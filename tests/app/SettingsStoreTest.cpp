/*
 * Runs the settings store against a real profile file under the test home, checking what it loads
 * on a first start, how it bounds stored values, what a save reads back, how it rewrites the port
 * list, how it checks binary records, how it copes with cut files, and how Reset Views passes
 * through a restart. Each Session opens a fresh CProfile, CSettingsStore and CEnvironment on one
 * path, so a new Session on the same file stands for the next program start and sees only what
 * reached disk. Snapshot gives a fixed state that the round trips compare against. SetUp fakes a
 * single monitor so that window placement comes out the same on every machine.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/Environment.h"
#include "app/SettingsStore.h"
#include "platform/Profile.h"
#include "platform/SystemQueries.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Stands in for the frame window: the store reads its rect when saving, and RestoreWindowPlacement
// writes it. The default rect is 1200 wide, which SaveAndLoadRoundTrip reads back as CX.
struct FakeWindow : IPlacedWindow {
    CRect rect{100, 80, 1300, 880};
    bool maximized = false;
    CRect GetPlacedWindowRect() const override { return rect; }
    bool IsPlacedWindowMaximized() const override { return maximized; }
    void SetPlacedWindowRect(const CRect& r) override { rect = r; }
};

// Fills layout.length bytes with seed + i, wrapping at 256; seed 2 gives 2, 3, 4 and so on, so
// each record can be told apart by its seed. The check fields are left as the pattern made them,
// so a save has to fill them in.
std::vector<std::uint8_t> Record(const CheckedRecordLayout& layout, std::uint8_t seed) {
    std::vector<std::uint8_t> r(layout.length);
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>(seed + i);
    return r;
}

// A fixed settings state; only a few tree indexes differ from their defaults. In ports, the entry
// with state -1 at index 3 ends the list, so COM9 after it is never stored, and index 3 loads back
// as the unused slot.
SettingsSnapshot Snapshot() {
    SettingsSnapshot s;
    s.language = 2000;
    s.writeLogFile = 0;
    s.firstViewFlag = false;
    s.secondViewFlag = true;
    s.searchOnlyUsbPorts = true;
    s.paneId = 138;
    s.tree.folderState[3] = 0;
    s.tree.checkState[5] = 2;
    s.tree.prevCheckStateWasOn[7] = 0;
    s.lastUsedComPort = "COM3";
    s.lastUsedSerialNo = 123456;
    s.measureAdjust = Record(kMeasureAdjustLayout, 1);
    s.measureDgrm = Record(kMeasureDgrmLayout, 2);
    s.documentation = Record(kDocumentationLayout, 3);
    // Each pane text is named after itself, so a round trip can check any one of them by name, for
    // example "IOUpperLimitOfMeasurand_2 text".
    for (const std::string& name : CSettingsStore::PaneTextNames())
        s.paneTexts.emplace_back(name, name + " text");
    s.ports = {{"COM1", 0, 115200, 1},
               {"COM3", 1, 230400, 2},
               {"COM7", 0, 115200, 0},
               {"", 0, 0, -1},
               {"COM9", 0, 0, 1}};
    return s;
}

// One start of the program as far as its settings go: a fresh store object on the same file.
struct Session {
    // Members are built in declaration order, so profile exists before store takes it by
    // reference. The ReadSystemEnvironment result, taken after the separator ids are set, decides
    // firstStart.
    explicit Session(const fs::path& file) : profile(file), store(profile) {
        env.SetDecimalSeparatorIds(0, 1);
        env.SetColumnSeparatorIds(0, 1, 2, 3, 4);
        firstStart = env.ReadSystemEnvironment(&profile);
    }
    CProfile profile;
    CSettingsStore store;
    CEnvironment env;
    bool firstStart = false;
};

class SettingsStore : public testing::Test {
protected:
    // Faked monitor: 1920x1080 with a 1920x1040 work area. The default placement 25, 25, 1600 wide
    // expected in ResetViewsThroughARestart is worked out against it.
    void SetUp() override {
        plat::SetMonitorsForTest(
            std::vector<plat::MonitorInfo>{{CRect(0, 0, 1920, 1080), CRect(0, 0, 1920, 1040), true}});
    }
    // Restores the real monitor query so later tests are not placed on the fake monitor.
    void TearDown() override { plat::SetMonitorsForTest(std::nullopt); }
    // Tests that expect a first start depend on this file not existing yet when their first
    // Session opens it.
    fs::path File() const { return testsupport::TestHome() / "TRQ-K.ini"; }
};

}  // namespace

TEST_F(SettingsStore, FirstStartGivesTheDefaults) {
    Session s(File());
    EXPECT_TRUE(s.firstStart);
    EXPECT_EQ(s.store.StoredVersion(), "0.0");
    // On a first start the stored language is ignored and the passed one is used after the same
    // range check, which turns 3000 into 1000; with 0 passed the result stays 0.
    const FrameSettings f = s.store.LoadFrameSettings(true, 3000, 0);
    EXPECT_EQ(f.language, 1000);  // Spanish ends as English
    EXPECT_EQ(f.writeLogFile, 1);
    EXPECT_EQ(f.paneId, 0);
    for (int v : f.tree.folderState) EXPECT_EQ(v, 1);
    for (int v : f.tree.checkState) EXPECT_EQ(v, 1);
    // Every one of the 256 slots exists; an unused one reads as "n.a." with -11.
    ASSERT_EQ(f.storedPorts.size(), 256u);
    EXPECT_EQ(f.storedPorts[255], (std::pair<std::string, int>{"n.a.", -11}));
    const DeferredSettings d = s.store.LoadDeferredSettings();
    EXPECT_EQ(d.lastUsedComPort, "");
    EXPECT_EQ(d.lastUsedSerialNo, 0);
    EXPECT_TRUE(d.firstViewFlag);
    EXPECT_FALSE(d.secondViewFlag);
    EXPECT_FALSE(s.store.StoredMaximized());
    // The record is pre-filled with 7, so an unchanged result shows that Missing left the caller's
    // defaults in place.
    std::vector<std::uint8_t> record = {7};
    EXPECT_EQ(s.store.LoadRecord(kMeasureDgrmLayout, record, true), RecordLoad::Missing);
    EXPECT_EQ(record, std::vector<std::uint8_t>{7});

    s.store.WriteVersion();  // at start, before anything can go wrong
    EXPECT_EQ(CProfile(File()).GetString("Version", "Version"), "1.06");
}

TEST_F(SettingsStore, StoredValuesAreCheckedOnLoad) {
    CProfile profile(File());
    CSettingsStore store(profile);
    const struct {
        int stored;
        int language;
    } languages[] = {{0, 0}, {1000, 1000}, {2000, 2000}, {3000, 1000}, {17, 1000}};
    for (const auto& c : languages) {
        profile.WriteInt("Language", "Language", c.stored);
        EXPECT_EQ(store.LoadFrameSettings(false, 0, 0).language, c.language) << c.stored;
    }
    EXPECT_EQ(store.LoadFrameSettings(true, 0, 0).language, 0);  // the first start asks the system

    const struct {
        int stored;
        bool first, second;
    } views[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}, {4, false, true}};
    for (const auto& c : views) {
        profile.WriteInt("Language", "ViewUseShowWindow", c.stored);
        const DeferredSettings d = store.LoadDeferredSettings();
        EXPECT_EQ((std::pair{d.firstViewFlag, d.secondViewFlag}), (std::pair{c.first, c.second})) << c.stored;
    }

    // Tree states out of their range come back as the default.
    const char* tree = "AllViewState\\Configs\\TreeState";
    // Folder states outside 0 and 1 (5 here), and check or previous states outside their range (9,
    // -1, 3), load as the default 1, while in-range 0 and 2 are kept.
    profile.WriteInt(tree, "FolderState_2", 5);
    profile.WriteInt(tree, "FolderState_3", 0);
    profile.WriteInt(tree, "CheckState_3", 2);
    profile.WriteInt(tree, "CheckState_4", 9);
    profile.WriteInt(tree, "CheckState_5", -1);
    profile.WriteInt(tree, "PrevCheckStateWasOn_6", 3);
    const TreeStates t = store.LoadFrameSettings(false, 0, 0).tree;
    EXPECT_EQ(t.folderState[2], 1);
    EXPECT_EQ(t.folderState[3], 0);
    EXPECT_EQ(t.checkState[3], 2);
    EXPECT_EQ(t.checkState[4], 1);
    EXPECT_EQ(t.checkState[5], 1);
    EXPECT_EQ(t.prevCheckStateWasOn[6], 1);
}

TEST_F(SettingsStore, TreeRecordDefaultsGiveTheGoldenBytes) {
    const std::vector<std::uint8_t> bytes = TreeCtrlRecordBytes(TreeStates{});
    ASSERT_EQ(bytes.size(), 104u);
    // The first 92 bytes are 23 four-byte little-endian ints, each holding the default 1.
    for (std::size_t i = 0; i < 92; ++i) EXPECT_EQ(bytes[i], i % 4 == 0 ? 1 : 0) << i;
    // Size 104, sum 23, weighted sum 4 x (1 + 2 + ... + 23) = 1104.
    const std::vector<std::uint8_t> fields(bytes.begin() + 92, bytes.end());
    // 1104 is 0x0450, stored low byte first as 0x50, 0x04.
    EXPECT_EQ(fields, (std::vector<std::uint8_t>{0x68, 0, 0, 0, 0x17, 0, 0, 0, 0x50, 0x04, 0, 0}));
    EXPECT_TRUE(VerifyCheckFields(bytes, kTreeCtrlLayout));
}

TEST_F(SettingsStore, SaveAndLoadRoundTrip) {
    {
        Session s(File());
        SettingsSnapshot snapshot = Snapshot();
        FakeWindow window;
        bool barStateSaved = false;
        // A normal save returns 0 and calls the bar-state writer; after ResetSection it returns 1
        // and skips that writer (see ResetViewsThroughARestart).
        EXPECT_EQ(s.store.SaveSettings(snapshot, s.env, &window,
                                       [&](CProfile& p) {
                                           barStateSaved = true;
                                           p.WriteBinary("AllViewState\\BarState\\ViewBar", "State",
                                                         std::vector<std::uint8_t>{1, 2});
                                       }),
                  0);
        EXPECT_TRUE(barStateSaved);
        // Snapshot left the check fields as plain pattern bytes, so their passing here shows that
        // the save wrote them into the caller's vector.
        EXPECT_TRUE(VerifyCheckFields(snapshot.measureAdjust, kMeasureAdjustLayout));  // filled in place
    }
    Session s(File());
    // The file written by the earlier Session makes this one a later start.
    EXPECT_FALSE(s.firstStart);
    EXPECT_EQ(s.store.StoredVersion(), "1.06");
    EXPECT_TRUE(s.store.ApplicationVersionMatches());
    const SettingsSnapshot saved = Snapshot();
    const FrameSettings f = s.store.LoadFrameSettings(s.firstStart, 0, 0);
    EXPECT_EQ(f.language, 2000);
    EXPECT_EQ(f.writeLogFile, 0);
    EXPECT_EQ(f.paneId, 138);
    EXPECT_EQ(f.tree.folderState, saved.tree.folderState);
    EXPECT_EQ(f.tree.checkState, saved.tree.checkState);
    EXPECT_EQ(f.tree.prevCheckStateWasOn, saved.tree.prevCheckStateWasOn);
    EXPECT_EQ(f.storedPorts[1], (std::pair<std::string, int>{"COM3", 1}));
    EXPECT_EQ(f.storedPorts[3], (std::pair<std::string, int>{"n.a.", -11}));  // the list ended at index 3
    const DeferredSettings d = s.store.LoadDeferredSettings();
    EXPECT_EQ(d.lastUsedComPort, "COM3");
    EXPECT_EQ(d.lastUsedSerialNo, 123456);
    EXPECT_FALSE(d.firstViewFlag);
    EXPECT_TRUE(d.secondViewFlag);

    for (const CheckedRecordLayout* layout :
         {&kMeasureAdjustLayout, &kMeasureDgrmLayout, &kDocumentationLayout}) {
        std::vector<std::uint8_t> record;
        EXPECT_EQ(s.store.LoadRecord(*layout, record, true), RecordLoad::Loaded) << layout->name;
        // The expected bytes are rebuilt from the same seed plus the check fields that the save
        // added, so a match means the loaded record is byte for byte what was saved.
        std::vector<std::uint8_t> expected = Record(*layout, layout == &kMeasureAdjustLayout ? 1
                                                             : layout == &kMeasureDgrmLayout ? 2
                                                                                             : 3);
        FillCheckFields(expected, *layout);
        EXPECT_EQ(record, expected);
    }
    EXPECT_EQ(s.profile.GetString("DespiteReset", "IOUpperLimitOfMeasurand_2"),
              "IOUpperLimitOfMeasurand_2 text");
    // The snapshot never sets this value; the save writes it by itself.
    EXPECT_EQ(s.profile.GetString("DespiteReset", "GrafikklasseVersion"), "1.01");
    EXPECT_EQ(s.profile.GetInt("Settings", "SearchForOnlyUSBPorts", 0), 1);
    const auto tree = s.profile.GetBinary("AllViewState\\Configs\\TreeState", "TreeCtrlStruct");
    ASSERT_TRUE(tree);
    EXPECT_EQ(*tree, TreeCtrlRecordBytes(saved.tree));
    // CX is FakeWindow's width: 1300 - 100 = 1200.
    EXPECT_EQ(s.profile.GetInt("AllViewState\\Configs\\WindowPos", "CX", 0), 1200);
}

TEST_F(SettingsStore, PortListIsWrittenAnewUpToTheFirstNegativeState) {
    Session s(File());
    SettingsSnapshot snapshot = Snapshot();
    snapshot.ports.clear();
    // Eight ports fill slots 000 to 007; the prefix pads the index to three digits.
    for (int i = 0; i < 8; ++i) snapshot.ports.push_back({"COM" + std::to_string(i + 1), 0, 115200, 1});
    s.store.SaveSettings(snapshot, s.env, nullptr, nullptr);
    EXPECT_EQ(s.profile.GetInt("COM Einstellungen", "007_State  ID", -5), 1);
    EXPECT_EQ(s.profile.GetInt("COM Einstellungen", "007_Baudrate", 0), 115200);
    EXPECT_EQ(CSettingsStore::PortValuePrefix(7), "007_");
    EXPECT_EQ(CSettingsStore::PortValuePrefix(255), "255_");

    // Three ports today: only 000 to 002 remain; the longer list of the earlier run is gone.
    snapshot.ports = {{"COM1", 0, 115200, 1}, {"COM2", 1, 115200, 1}, {"COM3", 0, 115200, 0}, {"", 0, 0, -1}};
    s.store.SaveSettings(snapshot, s.env, nullptr, nullptr);
    EXPECT_EQ(s.profile.EnumValues("COM Einstellungen").size(), 12u);
    EXPECT_EQ(s.profile.GetString("COM Einstellungen", "002_Name"), "COM3");
    EXPECT_FALSE(s.profile.HasValue("COM Einstellungen", "003_Name"));
    EXPECT_FALSE(s.profile.HasValue("COM Einstellungen", "007_Disabled"));

    // A run that listed no port at all leaves the stored list as it is.
    for (const auto& none : {std::vector<StoredPortEntry>{}, std::vector<StoredPortEntry>{{"", 0, 0, -1}}}) {
        snapshot.ports = none;
        s.store.SaveSettings(snapshot, s.env, nullptr, nullptr);
        EXPECT_EQ(s.profile.EnumValues("COM Einstellungen").size(), 12u);
    }
}

TEST_F(SettingsStore, ADamagedOrWronglySizedRecordGivesTheDefaults) {
    CProfile profile(File());
    CSettingsStore store(profile);
    std::vector<std::uint8_t> good = Record(kMeasureAdjustLayout, 9);
    ASSERT_TRUE(store.SaveRecord(kMeasureAdjustLayout, good));

    // 240 bytes, the record length the size cases probe from both sides; 0xAB marks the caller's
    // defaults, which must survive every failed load.
    const std::vector<std::uint8_t> defaults(240, 0xAB);
    std::vector<std::uint8_t> record = defaults;
    // With the version flag false, even a good record is refused and the defaults stay.
    EXPECT_EQ(store.LoadRecord(kMeasureAdjustLayout, record, false), RecordLoad::VersionMismatch);
    EXPECT_EQ(record, defaults);
    EXPECT_EQ(store.LoadRecord(kMeasureAdjustLayout, record, true), RecordLoad::Loaded);
    EXPECT_EQ(record, good);

    // One byte short, one byte long and empty are each refused as WrongSize before any checksum is
    // looked at.
    for (std::size_t size : {239u, 241u, 0u}) {
        std::vector<std::uint8_t> wrong(size, 1);
        profile.WriteBinary("DespiteReset", "MeasureAdjustStruct", wrong);
        record = defaults;
        EXPECT_EQ(store.LoadRecord(kMeasureAdjustLayout, record, true), RecordLoad::WrongSize) << size;
        EXPECT_EQ(record, defaults);
    }
    std::vector<std::uint8_t> damaged = good;
    // One flipped bit in a byte after the check fields is still caught as Damaged.
    damaged[237] ^= 0x40;  // behind the check fields, still covered
    profile.WriteBinary("DespiteReset", "MeasureAdjustStruct", damaged);
    record = defaults;
    EXPECT_EQ(store.LoadRecord(kMeasureAdjustLayout, record, true), RecordLoad::Damaged);
    EXPECT_EQ(record, defaults);
}

TEST_F(SettingsStore, AFileCutAnywhereLoadsWithoutACrashAndNeverADamagedRecord) {
    {
        Session s(File());
        SettingsSnapshot snapshot = Snapshot();
        FakeWindow window;
        s.store.SaveSettings(snapshot, s.env, &window, nullptr);
    }
    // The saved file is cut at every 37th byte, starting with an empty file at 0. Over 200 bytes
    // guarantees at least six cuts, and the step keeps the number of runs small.
    std::ifstream in(File(), std::ios::binary);
    const std::string whole{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(whole.size(), 200u);
    const SettingsSnapshot saved = Snapshot();
    for (std::size_t cut = 0; cut < whole.size(); cut += 37) {
        const fs::path file = testsupport::TestHome() / ("cut" + std::to_string(cut) + ".ini");
        std::ofstream(file, std::ios::binary) << whole.substr(0, cut);
        Session s(file);
        const FrameSettings f = s.store.LoadFrameSettings(s.firstStart, 1000, 0);
        // Whatever is cut, the loaded values stay inside the ranges the store checks.
        EXPECT_TRUE(f.language == 0 || f.language == 1000 || f.language == 2000);
        for (int v : f.tree.checkState) EXPECT_TRUE(v >= 0 && v <= 3);
        std::vector<std::uint8_t> record = Record(kDocumentationLayout, 0);
        const RecordLoad load =
            s.store.LoadRecord(kDocumentationLayout, record, s.store.ApplicationVersionMatches());
        // A cut record either passes its check fields or leaves the caller's pattern untouched;
        // never half-loaded bytes.
        if (load == RecordLoad::Loaded) {
            EXPECT_TRUE(VerifyCheckFields(record, kDocumentationLayout)) << cut;
        } else {
            EXPECT_EQ(record, Record(kDocumentationLayout, 0)) << cut;
        }
        FakeWindow window;
        // The rect is emptied first, so a positive size proves that RestoreWindowPlacement set it
        // even from a cut file.
        window.rect = CRect();
        s.env.RestoreWindowPlacement(window, s.profile);
        EXPECT_GT(window.rect.Width(), 0) << cut;  // never an invisible window
        EXPECT_GT(window.rect.Height(), 0) << cut;
    }
}

TEST_F(SettingsStore, ResetViewsThroughARestart) {
    const auto WindowPos = [](CProfile& p) { return p.HasValue("AllViewState\\Configs\\WindowPos", "X"); };
    {  // A run that ends normally, its window at 100, 80.
        Session s(File());
        // This marker makes the run count as not the first, which is why Language survives the
        // reset below; compare the next test, where a first run loses it.
        s.profile.WriteString("Language", "IsFirstTimeOfApp", CEnvironment::kFirstStartMarkers[2]);
        SettingsSnapshot snapshot = Snapshot();
        FakeWindow window;
        s.store.SaveSettings(snapshot, s.env, &window, nullptr);
    }
    {  // "Reset Views", then the shut-down for the restart.
        Session s(File());
        // The window position goes at once, before any save.
        EXPECT_EQ(s.store.ResetSection("AllViewState", s.env), 1);
        EXPECT_FALSE(WindowPos(s.profile));
        SettingsSnapshot snapshot = Snapshot();
        FakeWindow window;
        bool barStateSaved = false;
        EXPECT_EQ(s.store.SaveSettings(snapshot, s.env, &window, [&](CProfile&) { barStateSaved = true; }),
                  1);
        EXPECT_FALSE(barStateSaved);
        EXPECT_FALSE(WindowPos(s.profile));
        // The save after a reset leaves this flag for the next start.
        EXPECT_EQ(s.profile.GetInt("DespiteReset", "IsRegResetedFromView", 0), 1);
        EXPECT_TRUE(s.profile.HasValue("Language", "Language"));  // not the first run: kept
    }
    {  // The restarted instance: default place, settings that survive a reset still there.
        Session s(File());
        FakeWindow window;
        s.env.RestoreWindowPlacement(window, s.profile);
        // No stored position, so the window takes the default place on the faked monitor.
        EXPECT_EQ((std::array{window.rect.left, window.rect.top, window.rect.Width()}),
                  (std::array{25, 25, 1600}));
        EXPECT_EQ(s.store.LoadDeferredSettings().lastUsedSerialNo, 123456);
        EXPECT_EQ(s.store.LoadFrameSettings(false, 0, 0).storedPorts[0].first, "COM1");
        SettingsSnapshot snapshot = Snapshot();
        window.rect = CRect(300, 200, 1500, 1000);
        // A fresh Session after the restart saves normally again, returning 0 and storing the new
        // rectangle.
        EXPECT_EQ(s.store.SaveSettings(snapshot, s.env, &window, nullptr), 0);
    }
    Session s(File());  // and the start after it restores the saved rectangle
    FakeWindow window;
    s.env.RestoreWindowPlacement(window, s.profile);
    EXPECT_EQ((std::array{window.rect.left, window.rect.top, window.rect.right}),
              (std::array{300, 200, 1500}));
}

TEST_F(SettingsStore, ResetViewsOnTheFirstRunMakesTheNextStartAFirstStartAgain) {
    {
        Session s(File());
        ASSERT_TRUE(s.firstStart);
        s.store.ResetSection("AllViewState", s.env);
        SettingsSnapshot snapshot = Snapshot();
        EXPECT_EQ(s.store.SaveSettings(snapshot, s.env, nullptr, nullptr), 1);
        // On a first run the reset also drops Language, so the next Session counts as a first
        // start again.
        EXPECT_FALSE(s.profile.HasValue("Language", "Language"));
        EXPECT_TRUE(s.profile.HasValue("DespiteReset", "MeasureAdjustStruct"));
    }
    Session s(File());
    EXPECT_TRUE(s.firstStart);
    // The records kept under "DespiteReset" are still checked before use.
    std::vector<std::uint8_t> record;
    // Loaded, where a version mismatch would give VersionMismatch, shows that the stored version
    // still matches after this reset.
    EXPECT_EQ(s.store.LoadRecord(kMeasureAdjustLayout, record, s.store.ApplicationVersionMatches()),
              RecordLoad::Loaded);
}
