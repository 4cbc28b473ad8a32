// The frame's settings across a close and a new start: what it saves comes back, the window comes
// back where and how it was and never off the monitors present now, and stored settings that cannot
// be read give the defaults, one message and a visible window.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/MainFrame.h"
#include "platform/DialogService.h"
#include "platform/Profile.h"
#include "platform/SystemQueries.h"
#include "tests/app/FrameTestSupport.h"
#include "tests/sensorlink/ComPortProbe.h"

namespace {

namespace fs = std::filesystem;
using testsupport::PumpUntil;

// A pane with a 16-byte record, as the measuring pane keeps it.
class CRecordPane : public IFramePaneSettings {
public:
    // Sizes the record by the layout the pane reports and puts 0x10, 0x11, 0x12, 0x13 in its first
    // four bytes. FillCheckFields then writes the check fields, so a fresh pane holds a record
    // that passes its own check; defaults copies it only after that.
    CRecordPane() : record(kMeasureDgrmLayout.length, 0) {
        for (std::size_t i = 0; i < 4; ++i) record[i] = static_cast<std::uint8_t>(0x10 + i);
        FillCheckFields(record, kMeasureDgrmLayout);
        defaults = record;
    }
    const CheckedRecordLayout& RecordLayout() const override { return kMeasureDgrmLayout; }
    std::vector<std::uint8_t>& Record() override { return record; }
    // One entry per check the frame reports, true only for RecordLoad::Loaded: {false} means one
    // check whose stored record was not taken, {true} one that was.
    void OnRecordChecked(RecordLoad result) override { checks.push_back(result == RecordLoad::Loaded); }
    // On save the frame collects the record and the headline here; the headline is read back later
    // from the DespiteReset section under the key Headline.
    void AddToSnapshot(SettingsSnapshot& snapshot) override {
        snapshot.measureDgrm = record;
        snapshot.paneTexts.emplace_back("Headline", headline);
    }

    std::vector<std::uint8_t> record;
    std::vector<std::uint8_t> defaults;
    std::vector<bool> checks;
    std::string headline = "n.a.";
};

// One monitor of 1920 x 1080 with a panel at the bottom, and a second one right of it.
const std::vector<plat::MonitorInfo> kTwoMonitors{
    {CRect(0, 0, 1920, 1080), CRect(0, 0, 1920, 1040), true},
    {CRect(1920, 0, 3200, 1024), CRect(1920, 0, 3200, 1024), false}};
// The primary monitor of kTwoMonitors alone, so any place right of x = 1920 lies on no monitor
// present.
const std::vector<plat::MonitorInfo> kOneMonitor{{CRect(0, 0, 1920, 1080), CRect(0, 0, 1920, 1040), true}};

// Every test starts on the two monitors; TearDown hands std::nullopt back so later tests are not
// left on this monitor list.
class FrameSettings : public testing::Test {
protected:
    void SetUp() override { plat::SetMonitorsForTest(kTwoMonitors); }
    void TearDown() override { plat::SetMonitorsForTest(std::nullopt); }

    // A frame started on the stored settings, set up and shown as after the start-up search.
    std::unique_ptr<apptest::FrameFixture> Start(CRecordPane* pane = nullptr) {
        // Order matters: the pane is added before LoadFrame so its record is checked during the
        // load, and window and bar state are restored only once the set-up is no longer pending.
        plat::ResetAppProfile();  // what is on disk counts
        auto f = std::make_unique<apptest::FrameFixture>();
        if (pane) f->frame->AddPaneSettings(pane);
        EXPECT_TRUE(f->Load());
        EXPECT_TRUE(f->WaitSetUp());
        f->frame->RestoreWindowAndBarState();
        return f;
    }
    // Destroying the window writes the settings; the tests below read the profile only after it.
    static void Close(apptest::FrameFixture& f) { f.frame->DestroyWindow(); }
};

TEST_F(FrameSettings, WhatTheFrameSavesComesBackAtTheNextStart) {
    CRecordPane pane;
    // Written before the first start; this 2 is expected back as firstViewFlag off and
    // secondViewFlag on after the second start.
    plat::AppProfile().WriteInt("Language", "ViewUseShowWindow", 2);
    plat::AppProfile().WriteString("DespiteReset", "LastUsedComPort", "/dev/ttyUSB3");
    {
        auto f = Start(&pane);
        CMainFrame& frame = *f->frame;
        // No record is stored yet, so the single check fails and the record from the constructor
        // stays.
        EXPECT_EQ(pane.checks, std::vector<bool>{false}) << "nothing stored yet: the defaults stand";
        frame.GetTreeStates().checkState[2] = 0;
        frame.GetTreeStates().folderState[6] = 0;
        // Port 0 named, enabled and available, so the close stores it: the name returns under COM
        // Einstellungen, key 000_Name, and as strSavedName.
        In(frame).m_aPortEntry[0].strName = "/dev/ttyUSB3";
        In(frame).m_aPortEntry[0].nEnabled = 1;
        In(frame).m_aPortEntry[0].nState = PORT_STATE_AVAILABLE;
        pane.record[0] = 0x55;
        pane.headline = "Test bench 4";
        // A left edge of 2000 lies on the second monitor, which spans x 1920 to 3200.
        frame.SetPlacedWindowRect(CRect(2000, 60, 3000, 800));
        Close(*f);
    }
    // Re-reads the file, so the checks see what the close wrote rather than what the profile held
    // in memory.
    plat::ResetAppProfile();
    EXPECT_EQ(plat::AppProfile().GetString("Version", "Version", ""), "1.06");
    EXPECT_EQ(plat::AppProfile().GetString("COM Einstellungen", "000_Name", ""), "/dev/ttyUSB3");

    CRecordPane next;
    auto f = Start(&next);
    CMainFrame& frame = *f->frame;
    // This time the record stored by the first close is found and taken, with byte 0 still 0x55.
    EXPECT_EQ(next.checks, std::vector<bool>{true});
    EXPECT_EQ(next.record[0], 0x55);
    EXPECT_EQ(frame.GetTreeStates().checkState[2], 0);
    EXPECT_EQ(frame.GetTreeStates().folderState[6], 0);
    EXPECT_EQ(In(frame).m_strLastUsedComPort, "/dev/ttyUSB3") << "a run without a sensor keeps the last port";
    EXPECT_FALSE(frame.GetDeferredSettings().firstViewFlag);
    EXPECT_TRUE(frame.GetDeferredSettings().secondViewFlag);
    EXPECT_EQ(In(frame).m_aPortEntry[0].strSavedName, "/dev/ttyUSB3");
    EXPECT_EQ(In(frame).m_aPortEntry[0].nSavedEnabled, 1);
    EXPECT_EQ(plat::AppProfile().GetString("DespiteReset", "Headline", ""), "Test bench 4");
    EXPECT_EQ(frame.GetPlacedWindowRect(), CRect(2000, 60, 3000, 800)) << "back on the second monitor";
    EXPECT_FALSE(frame.IsPlacedWindowMaximized());
    EXPECT_TRUE(frame.IsWindowVisible());
    // Nothing was damaged, so no message box was shown.
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty());
}

TEST_F(FrameSettings, AMaximisedWindowComesBackMaximisedWithItsNormalPlace) {
    {
        // First close: a normal window of 1000 x 740 at 100, 80.
        auto f = Start();
        f->frame->SetPlacedWindowRect(CRect(100, 80, 1100, 820));
        Close(*f);
    }
    {
        auto f = Start();
        // Maximising goes through the toolkit's events, hence the wait before closing.
        f->frame->ShowWindow(SW_MAXIMIZE);
        ASSERT_TRUE(PumpUntil([&] { return f->frame->IsMaximized(); }));
        Close(*f);
    }
    // A maximised close keeps the normal place of the close before.
    EXPECT_EQ(plat::AppProfile().GetInt("AllViewState\\Configs\\WindowPos", "IsMaximized", -1), 1);
    // X and CX come from the first close's normal place (1100 - 100 = 1000), not from the
    // maximised window.
    EXPECT_EQ(plat::AppProfile().GetInt("AllViewState\\Configs\\WindowPos", "X", -1), 100);
    EXPECT_EQ(plat::AppProfile().GetInt("AllViewState\\Configs\\WindowPos", "CX", -1), 1000);
    auto f = Start();
    ASSERT_TRUE(PumpUntil([&] { return f->frame->IsMaximized(); }));
    EXPECT_TRUE(f->frame->IsWindowVisible());
    // normalGeometry is what the window takes when un-maximised; 820 - 80 = 740 high.
    const QRect normal = f->frame->GetWidget()->normalGeometry();
    EXPECT_EQ(normal.size(), QSize(1000, 740)) << "un-maximised it takes its stored size again";
}

// A place stored on other monitors than today's never puts the window where it cannot be seen.
TEST_F(FrameSettings, TheWindowNeverOpensOffTheMonitorsPresentNow) {
    struct Case {
        const char* what;
        CRect stored;
        std::vector<plat::MonitorInfo> monitors;
        bool kept;  // the stored place is taken as it is
    };
    const Case cases[] = {
        {"on the primary monitor", CRect(40, 30, 1240, 830), kOneMonitor, true},
        {"on the second monitor", CRect(2000, 100, 3100, 900), kTwoMonitors, true},
        {"on a second monitor now gone", CRect(2000, 100, 3100, 900), kOneMonitor, false},
        {"far above and left", CRect(-5000, -4000, -4000, -3000), kTwoMonitors, false},
        {"below the screens", CRect(100, 3000, 900, 3600), kTwoMonitors, false},
        {"larger than the screen", CRect(10, 10, 4000, 3000), kOneMonitor, false},
        {"of no size", CRect(10, 10, 10, 10), kOneMonitor, false},
    };
    // Each case starts from an emptied profile holding only a version, one DespiteReset value and
    // the window place, so nothing left by earlier cases shapes the start.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::SetMonitorsForTest(c.monitors);
        plat::ResetAppProfile();
        CProfile& profile = plat::AppProfile();
        profile.DeleteAll();
        profile.WriteString("Version", "Version", "1.06");
        profile.WriteInt("DespiteReset", "IsRegResetedFromView", 0);
        // Stored as left, top, width and height: the second-monitor case gives X 2000, Y 100, CX
        // 1100, CY 800.
        profile.WriteInt("AllViewState\\Configs\\WindowPos", "X", c.stored.left);
        profile.WriteInt("AllViewState\\Configs\\WindowPos", "Y", c.stored.top);
        profile.WriteInt("AllViewState\\Configs\\WindowPos", "CX", c.stored.Width());
        profile.WriteInt("AllViewState\\Configs\\WindowPos", "CY", c.stored.Height());
        auto f = Start();
        const CRect placed = f->frame->GetPlacedWindowRect();
        // Only kept cases pin the exact rect. The others pass with any place wholly on a present
        // monitor of at least 400 x 300, so the 0 x 0 case must grow and the 3990 x 2990 one must
        // shrink.
        if (c.kept) {
            EXPECT_EQ(placed, c.stored);
        }
        // Wholly on one of the monitors present.
        bool onAMonitor = false;
        for (const plat::MonitorInfo& m : c.monitors) {
            // Measured against m.rect, the monitor's whole rect rather than its work area; one
            // monitor holding the whole window is enough.
            onAMonitor |= placed.left >= m.rect.left && placed.top >= m.rect.top &&
                          placed.right <= m.rect.right && placed.bottom <= m.rect.bottom;
        }
        EXPECT_TRUE(onAMonitor) << placed.left << "," << placed.top << " " << placed.Width() << "x"
                                << placed.Height();
        EXPECT_GE(placed.Width(), 400);
        EXPECT_GE(placed.Height(), 300);
        EXPECT_TRUE(f->frame->IsWindowVisible());
    }
}

// The settings file as the frame leaves it, with the pane's record stored.
std::string SavedSettingsFile() {
    // Uses a plain fixture on the profile as it stands and a fresh pane whose record gets written.
    // The window is destroyed to save, and the file's bytes are returned as they are.
    CRecordPane pane;
    apptest::FrameFixture f;
    f.frame->AddPaneSettings(&pane);
    EXPECT_TRUE(f.Load());
    EXPECT_TRUE(f.WaitSetUp());
    f.frame->DestroyWindow();
    // Read in binary so the offsets found in the text match the bytes written back.
    std::ifstream in(plat::AppProfile().File(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(FrameSettings, UnreadableStoredSettingsGiveTheDefaultsOneMessageAndAVisibleWindow) {
    const fs::path file = plat::AppProfile().File();
    const std::string saved = SavedSettingsFile();
    // Where the record's key starts; recordEnd is the end of that line, so the two bound the
    // record's stored value.
    const std::size_t record = saved.find("MeasureDgrmStruct");
    ASSERT_NE(record, std::string::npos);
    const std::size_t recordEnd = saved.find('\n', record);

    struct Case {
        const char* what;
        std::function<void()> damage;
        bool recordNamed = true;  // the box names the record that could not be taken
    };
    const Case cases[] = {
        {"a file cut in the middle of a record",
         [&] {
             // Keeps everything before the key plus half its line and one character more. With the
             // key at 200 and the line ending at 260, the first 231 characters stay, so the file
             // ends inside the record; the box then need not name it.
             std::ofstream(file, std::ios::binary | std::ios::trunc)
                 << saved.substr(0, record + (recordEnd - record) / 2 + 1);
         },
         false},
        {"a record stored as a number",
         [&] {
             std::ofstream(file, std::ios::binary | std::ios::trunc) << saved;
             // The profile is re-read from the restored file before one value is spoiled, so each
             // case damages only the record.
             plat::ResetAppProfile();
             plat::AppProfile().WriteInt("DespiteReset", "MeasureDgrmStruct", 7);
         }},
        {"a record of the wrong size",
         [&] {
             std::ofstream(file, std::ios::binary | std::ios::trunc) << saved;
             plat::ResetAppProfile();
             plat::AppProfile().WriteBinary("DespiteReset", "MeasureDgrmStruct",
                                            std::vector<std::uint8_t>(12, 0));
         }},
        {"a record with wrong check fields",
         [&] {
             std::ofstream(file, std::ios::binary | std::ios::trunc) << saved;
             plat::ResetAppProfile();
             // Takes the stored bytes, flips every bit of byte 1 and writes them back under the
             // same key.
             auto bytes = *plat::AppProfile().GetBinary("DespiteReset", "MeasureDgrmStruct");
             bytes[1] ^= 0xff;
             plat::AppProfile().WriteBinary("DespiteReset", "MeasureDgrmStruct", bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case, so the count below covers only this start.
        testsupport::ScriptedDialogs().Clear();
        c.damage();
        CRecordPane pane;
        // 0x77 differs from the stored byte 0x10, so a record taken from storage would differ from
        // defaults.
        pane.record[0] = 0x77;  // the pane's defaults this time
        const auto defaults = pane.record;
        auto f = Start(&pane);
        EXPECT_EQ(pane.checks, std::vector<bool>{false});
        EXPECT_EQ(pane.record, defaults);
        EXPECT_TRUE(f->frame->IsSettingsDamaged());
        // A second restore after the damaged start must not show the box again, hence exactly one
        // below.
        f->frame->RestoreWindowAndBarState();  // a second pass shows nothing more
        ASSERT_EQ(testsupport::ScriptedDialogs().ShownBoxes().size(), 1u);
        const std::string said = testsupport::ScriptedDialogs().ShownBoxes()[0].text;
        EXPECT_NE(said.find("could not be read completely"), std::string::npos) << said;
        if (c.recordNamed) {
            EXPECT_NE(said.find("Stored records that could not be read: MeasureDgrmStruct."),
                      std::string::npos)
                << said;
        }
        // Even with the settings unread the window is shown, with a width above 0 and a left edge
        // not below 0.
        EXPECT_TRUE(f->frame->IsWindowVisible());
        const CRect placed = f->frame->GetPlacedWindowRect();
        EXPECT_GT(placed.Width(), 0);
        EXPECT_GE(placed.left, 0);
        Close(*f);
    }
}

}  // namespace
