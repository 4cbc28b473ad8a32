// The main menu: enable and tick rules, the view toggles, the texts in German and English, and
// commands reaching the frame through WM_COMMAND.
#include <gtest/gtest.h>

#include "app/FrameMenu.h"
#include "app/FrameNavigation.h"
#include "app/MenuCommands.h"
#include "app/StatusTexts.h"
#include "platform/ui/TreeCtrl.h"
#include "tests/app/BarDock.h"
#include "tests/app/FrameTestSupport.h"

using namespace menucmd;

namespace {

// One row per check. The state fields go into a MenuState, and expected is what UpdateState must
// return: enabled first, ticked second, as "Spanish always disabled" {false, false} and "German
// ticked in German" {true, true} show.
struct RuleCase {
    const char* what;
    UINT id;
    int language;
    int pane;
    bool measuring;
    bool values;
    int item;  // -1: none changed
    // With item set, check goes to checkState[item] and visible to barVisible[item]; "navigation
    // state 2" stores 2 and true at index 6 and expects an item disabled yet ticked.
    int check;
    bool visible;
    ItemState expected;
};

TEST(MenuRules, EnabledAndTickedFollowPaneModeLanguageAndBars) {
    const RuleCase cases[] = {
        {"save without values", ID_FILE_SAVE_VALUES, 0, 138, true, false, -1, 1, false, {false, false}},
        {"save with values", ID_FILE_SAVE_DIAGRAM, 1000, 138, true, true, -1, 1, false, {true, false}},
        {"print always", ID_FILE_PRINT, 0, 131, false, false, -1, 1, false, {true, false}},
        {"mode ticked", ID_MODE_DOCUMENTATION, 1000, 136, false, false, -1, 1, false, {true, true}},
        {"mode not ticked", ID_MODE_SENSOR_INFORMATION, 0, 136, false, false, -1, 1, false, {true, false}},
        {"sensor info ticked", ID_MODE_SENSOR_INFORMATION, 0, 202, false, false, -1, 1, false, {true, true}},
        {"German ticked in German", ID_LANGUAGE_GERMAN, 0, 131, false, false, -1, 1, false, {true, true}},
        {"English not ticked in German", ID_LANGUAGE_ENGLISH, 0, 131, false, false, -1, 1, false, {true, false}},
        {"English ticked in English", ID_LANGUAGE_ENGLISH, 1000, 131, false, false, -1, 1, false, {true, true}},
        {"Spanish always disabled", ID_LANGUAGE_SPANISH, 1000, 131, false, false, -1, 1, false, {false, false}},
        {"channel view outside measuring", ID_VIEW_DIGITAL_FIRST, 0, 135, false, false, 0, 1, true, {false, false}},
        {"channel view in measuring", ID_VIEW_DIGITAL_FIRST + 2, 1000, 138, true, false, 2, 1, true, {true, true}},
        {"light unavailable", ID_VIEW_DIGITAL_LIGHT, 0, 138, true, false, 4, 2, false, {false, false}},
        {"light hidden state 3", ID_VIEW_DIGITAL_LIGHT, 1000, 138, true, false, 4, 3, false, {false, false}},
        {"diagram outside measuring", ID_VIEW_DIAGRAM, 0, 133, false, false, 5, 1, true, {false, false}},
        {"diagram hidden", ID_VIEW_DIAGRAM, 1000, 138, true, false, 5, 0, false, {true, false}},
        {"navigation in any pane", ID_VIEW_NAVIGATION_BAR, 0, 133, false, false, 6, 1, true, {true, true}},
        {"navigation state 2", ID_VIEW_NAVIGATION_BAR, 1000, 133, false, false, 6, 2, true, {false, true}},
        {"status bar hidden", ID_VIEW_STATUS_BAR, 0, 131, false, false, 7, 0, false, {true, false}},
        {"reset views always", ID_VIEW_RESET_VIEWS, 1000, 131, false, false, -1, 1, false, {true, false}},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        MenuState state;
        state.languageOffset = c.language;
        state.paneId = c.pane;
        state.digitalViewsAvailable = c.measuring;
        state.valuesRecorded = c.values;
        // Item -1 leaves both arrays as MenuState sets them by default.
        if (c.item >= 0) {
            state.checkState[static_cast<std::size_t>(c.item)] = c.check;
            state.barVisible[static_cast<std::size_t>(c.item)] = c.visible;
        }
        EXPECT_EQ(UpdateState(c.id, state), c.expected);
    }
}

TEST(MenuRules, TogglesAndDigitalViewCommands) {
    // Arrays paired by index. For a bar, state 1 toggles to 0 and every other state to 1. A
    // digital view flips only 0 to 1 (shown) and 1 to 0 (hidden); 2, 3 and -4 keep their state and
    // hide.
    const int states[] = {0, 1, 2, 3, -4};
    const int bar[] = {1, 0, 1, 1, 1};
    const DigitalToggle digital[] = {{1, true}, {0, false}, {2, false}, {3, false}, {-4, false}};
    for (std::size_t i = 0; i < std::size(states); ++i) {
        SCOPED_TRACE(states[i]);
        EXPECT_EQ(ToggledBarState(states[i]), bar[i]);
        EXPECT_EQ(ToggledDigitalView(states[i]).checkState, digital[i].checkState);
        EXPECT_EQ(ToggledDigitalView(states[i]).show, digital[i].show);
    }
    // Digital view 0 gives command 10026 and view 4 gives 10030; 5 and -1 give none.
    EXPECT_EQ(DigitalViewCommand(0), 10026u);
    EXPECT_EQ(DigitalViewCommand(4), 10030u);
    EXPECT_FALSE(DigitalViewCommand(5));
    EXPECT_FALSE(DigitalViewCommand(-1));
}

// Reads an item's text by command id and drops the blanks before a tab: "Speichern &Messwerte
// \tStrg+M" becomes "Speichern &Messwerte\tStrg+M". A text without a tab comes back as it is.
std::string ItemText(CImageMenu& menu, UINT id) {
    std::string text;
    menu.GetItemTextA(id, text, MF_BYCOMMAND);
    // The accelerators are aligned with blanks before the tab.
    const auto tab = text.find('\t');
    if (tab == std::string::npos) return text;
    // If only blanks precede the tab, end is npos and end + 1 wraps to 0, leaving the tab and what
    // follows.
    const auto end = text.find_last_not_of(' ', tab - 1);
    return text.substr(0, end + 1) + text.substr(tab);
}

TEST(MenuTexts, EveryItemInGermanAndEnglishWithHiddenItemsRemoved) {
    struct Case {
        int offset;
        std::vector<std::string> bar;
        std::vector<std::pair<UINT, std::string>> items;
    };
    const Case cases[] = {
        {0,
         {"Datei", "Betriebsart", "Ansicht", "Sprache", "Hilfe"},
         {{ID_FILE_SAVE_VALUES, "Speichern &Messwerte\tStrg+M"},
          {ID_FILE_EXIT, "B&eenden\tStrg+E"},
          {ID_MODE_MEASURE_ADJUST, "Messeinstellungen"},
          {ID_MODE_MEASURE_DIAGRAM, "Mess- und Diagrammmodus"},
          {ID_VIEW_DIGITAL_FIRST, "Sensor 1"},
          {ID_VIEW_DIGITAL_FIRST + 3, "Sensor 4"},
          {ID_VIEW_DIGITAL_LIGHT, "IO/NIO-Bewertung"},
          {ID_VIEW_RESET_VIEWS, "Ansicht zu&rücksetzen\tStrg+R"},
          {ID_LANGUAGE_FRENCH, "Francais"},
          {ID_HELP_NOTE, "Hinweis"}}},
        {1000,
         {"File", "Operating Mode", "View", "Language", "Help"},
         {{ID_FILE_SAVE_DIAGRAM, "Save &Diagram\tCtrl+D"},
          {ID_FILE_PRINT, "&Print\tCtrl+P"},
          {ID_MODE_SENSOR_CONNECTION, "Sensor Connection"},
          {ID_VIEW_DIAGRAM, "Diagram"},
          {ID_VIEW_NAVIGATION_BAR, "Navigation Bar"},
          {ID_VIEW_DIGITAL_FIRST + 1, "Sensor 2"},
          {ID_LANGUAGE_GERMAN, "Deutsch"},
          {ID_HELP_INFO, "Info"}}},
    };
    // The menu is registered before LoadMenu(ID_MAIN_MENU); the first ApplyMenuTexts call passes
    // true, each call in the loop false.
    RegisterMainMenu();
    CImageMenu menu;
    ASSERT_TRUE(menu.LoadMenu(ID_MAIN_MENU));
    EXPECT_TRUE(ApplyMenuTexts(menu, 1000, true));
    // Each pass re-texts the same menu, so the German pass runs on a menu left in English and the
    // English pass on one left in German.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_TRUE(ApplyMenuTexts(menu, c.offset, false));
        for (int i = 0; i < 5; ++i) {
            std::string text;
            menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            EXPECT_EQ(text, c.bar[static_cast<std::size_t>(i)]);
        }
        for (const auto& [id, text] : c.items) EXPECT_EQ(ItemText(menu, id), text) << id;
        int position = -1;
        // The diagnostic mode and Spanish items are gone. The Language drop-down at position 3
        // keeps three items and the mode drop-down at position 1 keeps two.
        EXPECT_EQ(menu.FindItemById(ID_MODE_DIAGNOSTIC, position), nullptr);
        EXPECT_EQ(menu.FindItemById(ID_LANGUAGE_SPANISH, position), nullptr);
        EXPECT_EQ(menu.GetSubMenu(3)->GetMenuItemCount(), 3u);
        EXPECT_EQ(menu.GetSubMenu(1)->GetMenuItemCount(), 2u);
    }
}

// A frame with its menu: the commands run through WM_COMMAND, and a drop-down about to open shows
// the state they left.
TEST(MenuFrame, CommandsReachTheFrameAndTheDropDownFollows) {
    apptest::FrameFixture fixture;
    ASSERT_TRUE(fixture.Load());
    ASSERT_TRUE(fixture.WaitSetUp());
    CMainFrame& frame = *fixture.frame;
    frame.SetLanguage(1000);
    ASSERT_TRUE(frame.InstallMenu());
    // The start chose the measuring mode; the commands start from the connection pane.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return frame.IsModeSwitchAllowed(); }));
    frame.SendMessage(WM_COMMAND, ID_MODE_SENSOR_CONNECTION, 0);
    ASSERT_EQ(frame.GetPaneId(), 133);
    CImageMenu& menu = frame.MainMenu()->Menu();
    CMenu* view = menu.GetSubMenu(2);
    CMenu* language = menu.GetSubMenu(3);
    // An item's flags by command id, from which the checks mask MF_CHECKED or MF_GRAYED.
    auto state = [](CMenu* m, UINT id) { return m->GetMenuState(id, MF_BYCOMMAND); };

    frame.Bar(CMainFrame::BAR_NAVIGATION).ShowWindow(SW_SHOW);
    // A drop-down's ticks and greying are set when WM_INITMENUPOPUP arrives for it. Each check
    // therefore sends that message first, with the drop-down's handle and its position.
    frame.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(view->GetSafeHmenu()), 2);
    EXPECT_TRUE(state(view, ID_VIEW_NAVIGATION_BAR) & MF_CHECKED);

    // The command sets the navigation item's state to 0 and hides its bar; the item stays enabled,
    // while the diagram item stays greyed outside measuring mode.
    frame.SendMessage(WM_COMMAND, ID_VIEW_NAVIGATION_BAR, 0);
    EXPECT_EQ(frame.GetTreeStates().checkState[ITEM_NAVIGATION], 0);
    EXPECT_FALSE(frame.Bar(CMainFrame::BAR_NAVIGATION).IsWindowVisible());
    frame.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(view->GetSafeHmenu()), 2);
    EXPECT_FALSE(state(view, ID_VIEW_NAVIGATION_BAR) & MF_CHECKED);
    EXPECT_FALSE(state(view, ID_VIEW_NAVIGATION_BAR) & MF_GRAYED);
    EXPECT_TRUE(state(view, ID_VIEW_DIAGRAM) & MF_GRAYED) << "not in measuring mode";

    // Digital views outside measuring mode stay disabled; the command still toggles the bar.
    frame.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(view->GetSubMenu(0)->GetSafeHmenu()), 0);
    EXPECT_TRUE(state(view->GetSubMenu(0), ID_VIEW_DIGITAL_FIRST) & MF_GRAYED);
    // The command toggles view index 1 to state 0 even though its menu item is greyed.
    frame.SendMessage(WM_COMMAND, ID_VIEW_DIGITAL_FIRST + 1, 0);
    EXPECT_EQ(frame.GetTreeStates().checkState[1], 0);
    // ToggledDigitalView(2) keeps state 2 with show false, so the command acts only on bar 4.
    frame.GetTreeStates().checkState[4] = 2;
    frame.SendMessage(WM_COMMAND, ID_VIEW_DIGITAL_LIGHT, 0);
    EXPECT_EQ(frame.GetTreeStates().checkState[4], 2) << "an unavailable view only hides its bar";
    EXPECT_FALSE(frame.Bar(4).IsWindowVisible());

    // The language commands re-text the menu and move the tick.
    frame.SendMessage(WM_COMMAND, ID_LANGUAGE_GERMAN, 0);
    // German sets offset 0, and the menu texts change with it.
    EXPECT_EQ(frame.GetLanguageOffset(), 0);
    EXPECT_EQ(ItemText(menu, ID_VIEW_NAVIGATION_BAR), "Navigierleiste");
    frame.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(language->GetSafeHmenu()), 3);
    EXPECT_TRUE(state(language, ID_LANGUAGE_GERMAN) & MF_CHECKED);
    EXPECT_FALSE(state(language, ID_LANGUAGE_ENGLISH) & MF_CHECKED);
    frame.SendMessage(WM_COMMAND, ID_LANGUAGE_SPANISH, 0);
    EXPECT_EQ(frame.GetLanguageOffset(), 1000) << "Spanish selects English";
    // Offset 1000 re-texts the menu back to English.
    EXPECT_EQ(ItemText(menu, ID_VIEW_NAVIGATION_BAR), "Navigation Bar");

    // The status bar toggle and a mode command.
    frame.SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR, 0);
    EXPECT_EQ(frame.GetTreeStates().checkState[ITEM_STATUS], 0);
    // The next mode command waits until a switch is allowed again; measuring mode gives pane 138
    // and enables the diagram item.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return frame.IsModeSwitchAllowed(); }));
    frame.SendMessage(WM_COMMAND, ID_MODE_MEASURE_DIAGRAM, 0);
    EXPECT_EQ(frame.GetPaneId(), 138);
    frame.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(view->GetSafeHmenu()), 2);
    EXPECT_FALSE(state(view, ID_VIEW_DIAGRAM) & MF_GRAYED) << "measuring mode";
    EXPECT_FALSE(state(view, ID_VIEW_STATUS_BAR) & MF_CHECKED);
}

}  // namespace

namespace {

TEST(StatusTexts, MessagesAndStorageProgressInThreeLanguages) {
    using statustext::StoreProgress;
    // A message number, a language offset (0 German, 1000 English, 2000 French) and three progress
    // values, with the line MessageText must build.
    struct Case {
        int number;
        int offset;
        StoreProgress progress;
        const char* expected;
    };
    // For 5291 the first value is the percent, padded to two places (5 shows as " 5"), and a false
    // third value drops the speed. Speed 120 stays KB/sec; 500 and 2048 become MB with one
    // decimal, 0.5 and 2.0, with a comma in German and French. Unknown 4711 gives the German
    // fallback in English too.
    const Case cases[] = {
        {5270, 0, {}, "Betriebsbereit. Sensor aktiviert"},
        {5270, 1000, {}, "Ready for use. Sensor connected"},
        {5270, 2000, {}, "Prêt. Capteur activé"},
        {5271, 0, {}, "Sensor getrennt"},
        {5271, 1000, {}, "Sensor disconnected"},
        {5271, 2000, {}, "Capteur séparé "},
        {5272, 0, {}, "Messen..."},
        {5272, 1000, {}, "Measure..."},
        {5272, 2000, {}, "Mesurer..."},
        {5273, 0, {}, "warten auf Triggerstart-Ereignis"},
        {5273, 1000, {}, "wait for trigger start event"},
        {5273, 2000, {}, "Attendant le départ de Trigger événement"},
        {5274, 0, {}, "Messen! Warten auf Triggerstopp-Ereignis"},
        {5274, 1000, {}, "Measure! Wait for trigger stop event"},
        {5274, 2000, {}, "Mesurer !attendant le Trigger-Stop événement"},
        {5291, 1000, {45, 120, true}, "Please wait... (storage progress: 45 %  memory speed: 120 KB/sec)"},
        {5291, 1000, {5, 0, false}, "Please wait... (storage progress:  5 %)"},
        {5291, 0, {100, 500, true}, "Bitte warten... (Speicherfortschritt: 100 %  Speichergeschwindigkeit: 0,5 MB/sek)"},
        {5291, 1000, {50, 500, true}, "Please wait... (storage progress: 50 %  memory speed: 0.5 MB/sec)"},
        {5291, 2000, {7, 2048, true},
         "S'il vous plaît patienter ... (Progrès de la mémoire:  7 %  Vitesse de mémoire: 2,0 MB/s)"},
        {4711, 0, {}, "n.a. unbekannte Status Nachricht"},
        {4711, 1000, {}, "n.a. unbekannte Status Nachricht"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + "+" + std::to_string(c.offset));
        EXPECT_EQ(statustext::MessageText(c.number, c.offset, c.progress), c.expected);
    }
}

// The status line keeps the last state message; the progress does not replace it, and a hidden
// status bar changes nothing on the line but still remembers the number. A text with a percent
// sign shows as it stands.
TEST(StatusTexts, TheFrameRemembersTheLastMessage) {
    // Loaded without waiting for the set-up; SetLanguage(1000) makes the texts English.
    apptest::FrameFixture fixture;
    ASSERT_TRUE(fixture.Load());
    CMainFrame& frame = *fixture.frame;
    frame.SetLanguage(1000);
    // Message 0 redraws the kept message; before any message there is none to draw.
    frame.SetStatusMessage(0);
    EXPECT_EQ(frame.GetStatusText(), "") << "nothing shown before any message";
    frame.SetStatusMessage(5272);
    frame.SetStoreProgress(45, 120, true);
    frame.SetStatusMessage(5291);
    EXPECT_EQ(frame.GetStatusText(), "Please wait... (storage progress: 45 %  memory speed: 120 KB/sec)");
    // 5291 draws the progress from the values just set, but the kept number stays 5272, so message
    // 0 redraws "Measure...".
    EXPECT_EQ(frame.GetLastStatusId(), 5272);
    frame.SetStatusMessage(0);
    EXPECT_EQ(frame.GetStatusText(), "Measure...");
    // Index 7 is the status item. At 0, a new message leaves the line untouched but is kept, and
    // it is drawn once the item is 1 and message 0 redraws.
    frame.GetTreeStates().checkState[7] = 0;
    frame.SetStatusMessage(5273);
    EXPECT_EQ(frame.GetStatusText(), "Measure...");
    frame.GetTreeStates().checkState[7] = 1;
    frame.SetStatusMessage(0);
    EXPECT_EQ(frame.GetStatusText(), "wait for trigger start event");
    // A prompt replaces the line for a while; the idle prompt brings the kept text back.
    frame.SendMessage(WM_SETMESSAGESTRING, 10017, 0);
    EXPECT_NE(frame.StatusBar().GetPaneText(0), "wait for trigger start event");
    // The second send returns the id of the prompt it replaces, 10017.
    EXPECT_EQ(frame.SendMessage(WM_SETMESSAGESTRING, 57345, 0), 10017);
    EXPECT_EQ(frame.StatusBar().GetPaneText(0), "wait for trigger start event");
    // The text is shown as given, not used as a format, so %s and %n appear literally.
    frame.SetStatusText(std::string("100%s %n done"));
    EXPECT_EQ(frame.GetStatusText(), "100%s %n done");
}

}  // namespace

namespace {

TEST(MenuFrame, ABarClosedByItsCloseButtonLosesItsTick) {
    apptest::FrameFixture fixture;
    ASSERT_TRUE(fixture.Load());
    ASSERT_TRUE(fixture.WaitSetUp());
    CMainFrame& frame = *fixture.frame;
    ASSERT_TRUE(frame.InstallMenu());
    // Docked, a bar closes with the hide button in its band; floating, with its window's close box.
    for (const bool floating : {false, true}) {
        // Each bar is ticked and shown first, so the wait below sees the close itself clear the
        // tick.
        for (int bar : {2, CMainFrame::BAR_DIAGRAM, CMainFrame::BAR_NAVIGATION}) {
            SCOPED_TRACE(testing::Message() << "bar " << bar << (floating ? " floating" : " docked"));
            CDockingBarCF& dockingBar = frame.Bar(bar);
            frame.GetTreeStates().checkState[static_cast<std::size_t>(bar)] = 1;
            dockingBar.ShowWindow(SW_SHOW);
            if (floating) {
                // Floating takes effect through events, so the test waits for IsFloatingBar before
                // closing the toolkit dock widget.
                dockingBar.GetPane()->ToggleDocking();
                ASSERT_TRUE(testsupport::PumpUntil([&] { return dockingBar.IsFloatingBar() != FALSE; }));
                QDockWidget* dock = apptest::DockOf(dockingBar);
                ASSERT_NE(dock, nullptr);
                dock->close();
            } else {
                // Lays out the non-client band first so HideButton's rect is current. The hit test
                // at its centre must give HTCLOSE before a press and release there count as a
                // click.
                dockingBar.GetPane()->UpdateNonClient();
                const CPoint button = dockingBar.HideButton().Rect().CenterPoint();
                ASSERT_EQ(dockingBar.NcHitTest(button), HTCLOSE);
                EXPECT_TRUE(dockingBar.OnNonClientPress(button));
                dockingBar.OnNonClientRelease(button);
            }
            // The tick clears through events, hence a wait of up to 20 seconds.
            EXPECT_TRUE(testsupport::PumpUntil(
                [&] { return frame.GetTreeStates().checkState[static_cast<std::size_t>(bar)] == 0; }, 20000));
            EXPECT_FALSE(dockingBar.IsWindowVisible());
        }
    }
    EXPECT_EQ(frame.ToggleViewOfBar(7), 0);
}

}  // namespace
