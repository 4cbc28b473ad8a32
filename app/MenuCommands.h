#pragma once
// The main menu's commands: their ids and string numbers, the menu bar's layout (menu 128), when an
// item is enabled and ticked, and how the view toggles change a bar's check state. Pure logic, so
// the frame, the navigation tree and the shortcuts share one set of rules.

#include <array>
#include <optional>
#include <string>

#include "controls/menu/MenuTemplate.h"

class CImageMenu;

namespace menucmd {

constexpr UINT ID_MAIN_MENU = 128;

constexpr UINT ID_FILE_SAVE_VALUES = 10001;
constexpr UINT ID_FILE_SAVE_DIAGRAM = 10002;
constexpr UINT ID_FILE_PRINT = 10003;
constexpr UINT ID_FILE_EXIT = 10004;
constexpr UINT ID_MODE_SENSOR_CONNECTION = 10005;
constexpr UINT ID_MODE_SENSOR_INFORMATION = 10006;
constexpr UINT ID_MODE_MEASURE_ADJUST = 10007;
constexpr UINT ID_MODE_DOCUMENTATION = 10008;
constexpr UINT ID_MODE_SENSOR_ADJUSTMENT = 10009;
constexpr UINT ID_MODE_MEASURE_DIAGRAM = 10010;
constexpr UINT ID_MODE_DIAGNOSTIC = 10011;
constexpr UINT ID_VIEW_NAVIGATION_BAR = 10016;
constexpr UINT ID_VIEW_STATUS_BAR = 10017;
constexpr UINT ID_VIEW_RESET_VIEWS = 10018;
constexpr UINT ID_LANGUAGE_GERMAN = 10019;
constexpr UINT ID_LANGUAGE_ENGLISH = 10020;
constexpr UINT ID_LANGUAGE_FRENCH = 10021;
constexpr UINT ID_LANGUAGE_SPANISH = 10022;
constexpr UINT ID_HELP_INFO = 10023;
constexpr UINT ID_HELP_NOTE = 10024;
constexpr UINT ID_VIEW_DIAGRAM = 10025;
constexpr UINT ID_VIEW_DIGITAL_FIRST = 10026;  // channel A; 10029 channel D
constexpr UINT ID_VIEW_DIGITAL_LIGHT = 10030;  // the IO/NIO light
constexpr UINT ID_FIRST = 10001;
constexpr UINT ID_LAST = 10030;

// Check-state items of the tree that the view commands change.
constexpr int ITEM_DIAGRAM = 5;
constexpr int ITEM_NAVIGATION = 6;
constexpr int ITEM_STATUS = 7;

// The pane a mode command shows (0 for any other command).
int PaneOfCommand(UINT id);
// The mode command that shows a pane (0 for none).
UINT CommandOfPane(int paneId);
// The bar index and check-state item of a view command, or -1 for any other command.
int ItemOfViewCommand(UINT id);

// What the update rules read.
struct MenuState {
    int paneId = 0;
    bool digitalViewsAvailable = false;  // measuring mode
    bool valuesRecorded = false;
    int languageOffset = 1000;
    std::array<int, 8> checkState{1, 1, 1, 1, 1, 1, 1, 1};
    std::array<bool, 8> barVisible{};  // 0-4 view bars, 5 diagram, 6 navigation, 7 status bar
};

struct ItemState {
    bool enabled = true;
    bool checked = false;
    bool operator==(const ItemState&) const = default;
};

// The state an item shows; an item without a rule is enabled and not ticked.
ItemState UpdateState(UINT id, const MenuState& state);

// The check state after a bar toggle (navigation, status, diagram): 1 becomes 0, anything else 1.
int ToggledBarState(int checkState);
// A digital view's toggle: the new check state and whether its bar is shown afterwards.
struct DigitalToggle {
    int checkState;
    bool show;
};
DigitalToggle ToggledDigitalView(int checkState);

// The command of digital view 0 to 4; nullopt for any other index.
std::optional<UINT> DigitalViewCommand(int index);

// The commands that show a picture beside their text, with its index in the navigation tree's
// image list (the menu shares the tree's pictures). Spanish and the view toggles show none.
struct MenuImage {
    UINT id;
    int image;
};
constexpr std::array<MenuImage, 17> kMenuImages{{
    {ID_FILE_SAVE_VALUES, 16},
    {ID_FILE_SAVE_DIAGRAM, 17},
    {ID_FILE_PRINT, 18},
    {ID_FILE_EXIT, 19},
    {ID_MODE_SENSOR_CONNECTION, 22},
    {ID_MODE_SENSOR_INFORMATION, 23},
    {ID_MODE_MEASURE_ADJUST, 24},
    {ID_MODE_DOCUMENTATION, 25},
    {ID_MODE_SENSOR_ADJUSTMENT, 26},
    {ID_MODE_MEASURE_DIAGRAM, 27},
    {ID_MODE_DIAGNOSTIC, 28},
    {ID_VIEW_RESET_VIEWS, 31},
    {ID_LANGUAGE_GERMAN, 3},
    {ID_LANGUAGE_ENGLISH, 4},
    {ID_LANGUAGE_FRENCH, 7},
    {ID_HELP_INFO, 34},
    {ID_HELP_NOTE, 35},
}};

// The main menu as registered under ID_MAIN_MENU: placeholders that SetMenuTexts replaces.
MenuTemplate MainMenuTemplate();
void RegisterMainMenu();

// Gives every item of a menu loaded from ID_MAIN_MENU its command and its text in the language of
// the offset; removes the items that are not offered (diagnostic mode on the first call, Spanish on
// every call). False when a text was missing or an item could not be changed; the rest still are.
bool ApplyMenuTexts(CImageMenu& menu, int languageOffset, bool initial);

}  // namespace menucmd
