/*
 * Links panes, menu commands and view items, and works out each item's enabled and checked state
 * from a MenuState. It builds the main menu as a flat template and fills its texts in the chosen
 * language from the string table. ApplyMenuTexts removes the commands that are not offered, then
 * sets the five top-level texts and hands each drop-down's items to ApplyItems. A failure does not
 * stop the pass: every step still runs, and the result is true only if every step succeeded.
 * String numbers are German ones, and the language offset is added to each.
 */
#include "app/MenuCommands.h"

#include "controls/menu/ImageMenu.h"
#include "platform/StringTable.h"

namespace menucmd {

namespace {

constexpr int kPaneMeasureDiagram = 138;

struct PaneCommand {
    UINT id;
    int paneId;
};
// Both lookups scan this table in order and take the first match. No pane id here is 0, so 0 can
// stand for "no pane" or "no command".
constexpr std::array<PaneCommand, 7> kPaneCommands{{
    {ID_MODE_SENSOR_CONNECTION, 133},
    {ID_MODE_SENSOR_INFORMATION, 202},
    {ID_MODE_MEASURE_ADJUST, 135},
    {ID_MODE_DOCUMENTATION, 136},
    {ID_MODE_SENSOR_ADJUSTMENT, 137},
    {ID_MODE_MEASURE_DIAGRAM, kPaneMeasureDiagram},
    {ID_MODE_DIAGNOSTIC, 139},
}};

// Check states other than 0 and 1 leave the item disabled.
bool Selectable(int checkState) {
    return checkState == 0 || checkState == 1;
}

// One item of a drop-down: its position, command (0 for a sub-menu) and string number; the digital
// views append their number to the text.
struct ItemText {
    int position;
    UINT id;
    int stringId;
    // 0 adds no number to the text.
    int number = 0;
};

}  // namespace

int PaneOfCommand(UINT id) {
    for (const PaneCommand& command : kPaneCommands)
        if (command.id == id) return command.paneId;
    return 0;
}

UINT CommandOfPane(int paneId) {
    for (const PaneCommand& command : kPaneCommands)
        if (command.paneId == paneId) return command.id;
    return 0;
}

int ItemOfViewCommand(UINT id) {
    // A digital view's index is its distance from the first digital command, so
    // ID_VIEW_DIGITAL_FIRST + 2 gives 2. Commands that are not view items give -1.
    if (id >= ID_VIEW_DIGITAL_FIRST && id <= ID_VIEW_DIGITAL_LIGHT)
        return static_cast<int>(id - ID_VIEW_DIGITAL_FIRST);
    if (id == ID_VIEW_DIAGRAM) return ITEM_DIAGRAM;
    if (id == ID_VIEW_NAVIGATION_BAR) return ITEM_NAVIGATION;
    if (id == ID_VIEW_STATUS_BAR) return ITEM_STATUS;
    return -1;
}

// Returns whether the item is enabled, then whether it is checked. The save commands follow
// valuesRecorded and are never checked. Mode commands are always enabled and checked for the
// current pane. A language is checked by its offset, and Spanish is never enabled.
ItemState UpdateState(UINT id, const MenuState& state) {
    if (id == ID_FILE_SAVE_VALUES || id == ID_FILE_SAVE_DIAGRAM) return {state.valuesRecorded, false};
    if (const int pane = PaneOfCommand(id)) return {true, state.paneId == pane};
    switch (id) {
        case ID_LANGUAGE_GERMAN:
            return {true, state.languageOffset == 0};
        case ID_LANGUAGE_ENGLISH:
            return {true, state.languageOffset == 1000};
        case ID_LANGUAGE_FRENCH:
            return {true, state.languageOffset == 2000};
        case ID_LANGUAGE_SPANISH:
            return {false, state.languageOffset == 3000};
        default:
            break;
    }
    const int item = ItemOfViewCommand(id);
    // Commands outside every group get the default ItemState.
    if (item < 0) return {};
    const auto i = static_cast<std::size_t>(item);
    const bool selectable = Selectable(state.checkState[i]);
    // The navigation and status bars do not depend on measuring mode.
    if (item == ITEM_NAVIGATION || item == ITEM_STATUS) return {selectable, state.barVisible[i]};
    // The diagram and the digital views only in measuring mode.
    if (!state.digitalViewsAvailable) return {false, false};
    return {selectable, state.barVisible[i]};
}

int ToggledBarState(int checkState) {
    // Only 1 turns off. Every other state, 2 for example, becomes 1.
    return checkState == 1 ? 0 : 1;
}

DigitalToggle ToggledDigitalView(int checkState) {
    // 0 shows the view, 1 hides it. Any other state stays as it is and is reported as not shown.
    if (checkState == 0) return {1, true};
    if (checkState == 1) return {0, false};
    return {checkState, false};
}

std::optional<UINT> DigitalViewCommand(int index) {
    // Only indices 0 to 4 have a command. Anything else gives no value.
    if (index < 0 || index > 4) return std::nullopt;
    return ID_VIEW_DIGITAL_FIRST + static_cast<UINT>(index);
}

// Entries run in menu order: MF_POPUP opens a drop-down and MF_END closes the current level. The
// "-" texts are filled later by ApplyMenuTexts. The empty entries sit at position 3 of File and 4
// of View, which ApplyItems leaves untouched. Operating Mode holds Configuration Mode at position
// 0, followed by the diagram and diagnostic commands.
MenuTemplate MainMenuTemplate() {
    const std::string p = "-";
    return {
        {MF_POPUP, 0, p},  // File
        {0, ID_FILE_SAVE_VALUES, p},
        {0, ID_FILE_SAVE_DIAGRAM, p},
        {0, ID_FILE_PRINT, p},
        {0, 0, ""},
        {MF_END, ID_FILE_EXIT, p},
        {MF_POPUP, 0, p},  // Operating Mode
        {MF_POPUP, 0, p},  // Configuration Mode
        {0, ID_MODE_SENSOR_CONNECTION, p},
        {0, ID_MODE_SENSOR_INFORMATION, p},
        {0, ID_MODE_MEASURE_ADJUST, p},
        {0, ID_MODE_DOCUMENTATION, p},
        {MF_END, ID_MODE_SENSOR_ADJUSTMENT, p},
        {0, ID_MODE_MEASURE_DIAGRAM, p},
        {MF_END, ID_MODE_DIAGNOSTIC, p},
        {MF_POPUP, 0, p},  // View
        {MF_POPUP, 0, p},  // Digital Views
        {0, ID_VIEW_DIGITAL_FIRST, p},
        {0, ID_VIEW_DIGITAL_FIRST + 1, p},
        {0, ID_VIEW_DIGITAL_FIRST + 2, p},
        {0, ID_VIEW_DIGITAL_FIRST + 3, p},
        {MF_END, ID_VIEW_DIGITAL_LIGHT, p},
        {0, ID_VIEW_DIAGRAM, p},
        {0, ID_VIEW_NAVIGATION_BAR, p},
        {0, ID_VIEW_STATUS_BAR, p},
        {0, 0, ""},
        {MF_END, ID_VIEW_RESET_VIEWS, p},
        {MF_POPUP, 0, p},  // Language
        {0, ID_LANGUAGE_GERMAN, p},
        {0, ID_LANGUAGE_ENGLISH, p},
        {0, ID_LANGUAGE_FRENCH, p},
        {MF_END, ID_LANGUAGE_SPANISH, p},
        {MF_POPUP | MF_END, 0, p},  // Help
        {0, ID_HELP_INFO, p},
        {MF_END, ID_HELP_NOTE, p},
    };
}

void RegisterMainMenu() {
    RegisterMenuTemplate(ID_MAIN_MENU, MainMenuTemplate());
}

namespace {

// A null menu fails. The first matching item is removed by position, and an id that is not present
// counts as done, so a repeated call still succeeds.
bool RemoveCommand(CMenu* menu, UINT id) {
    if (!menu) return false;
    for (int i = 0; i < static_cast<int>(menu->GetMenuItemCount()); ++i)
        if (menu->GetMenuItemID(i) == id) return menu->RemoveMenu(static_cast<UINT>(i), MF_BYPOSITION);
    return true;  // already removed
}

// Works only on a CImageMenu, so a null menu or another kind fails at once. Each item's text is
// taken from stringId + offset. A failed load still writes the empty text but makes the result
// false. Entries with id 0 are sub-menus: their record's id becomes the sub-menu's handle, and
// they stay pop-ups.
bool ApplyItems(CMenu* menu, int offset, std::initializer_list<ItemText> items) {
    auto* image = dynamic_cast<CImageMenu*>(menu);
    if (!image) return false;
    bool ok = true;
    for (const ItemText& item : items) {
        std::string text;
        if (!plat::LoadString(static_cast<UINT>(item.stringId + offset), text)) ok = false;
        // For example, string 5111 with number 3 gives its text followed by " 3".
        if (item.number) text += " " + std::to_string(item.number);
        const auto position = static_cast<UINT>(item.position);
        auto* record = reinterpret_cast<CImageMenuData*>(image->GetItemData(position, MF_BYPOSITION));
        if (!record || position >= image->GetMenuItemCount()) {
            ok = false;
            continue;
        }
        record->SetText(text);
        if (item.id == 0) {
            const auto popup = reinterpret_cast<UINT_PTR>(image->GetSubMenuHandle(item.position));
            record->m_id = popup;
            ok = image->ModifyMenu(position, MF_BYPOSITION | MF_POPUP | MF_OWNERDRAW, popup,
                                   reinterpret_cast<ULONG_PTR>(record)) &&
                 ok;
        } else {
            record->m_id = item.id;
            ok = image->ModifyMenu(position, MF_BYPOSITION | MF_OWNERDRAW, item.id,
                                   reinterpret_cast<ULONG_PTR>(record)) &&
                 ok;
        }
    }
    // Done once after all texts are set, so the accelerators line up with the new texts.
    image->AlignAccelerators();
    return ok;
}

}  // namespace

bool ApplyMenuTexts(CImageMenu& menu, int offset, bool initial) {
    // With fewer than five top-level drop-downs nothing is changed.
    if (menu.GetMenuItemCount() < 5) return false;
    bool ok = true;
    CMenu* file = menu.GetSubMenu(0);
    CMenu* mode = menu.GetSubMenu(1);
    CMenu* view = menu.GetSubMenu(2);
    CMenu* language = menu.GetSubMenu(3);
    CMenu* help = menu.GetSubMenu(4);
    // The diagnostic command goes only on the first pass. Spanish is removed on every pass, and
    // since an absent item counts as removed, later passes still succeed.
    if (initial) ok = RemoveCommand(mode, ID_MODE_DIAGNOSTIC) && ok;
    ok = RemoveCommand(language, ID_LANGUAGE_SPANISH) && ok;

    // The five top-level texts. With the English offset of 1000, for example, the first one comes
    // from string 6045.
    constexpr std::array<int, 5> kBarTexts{5045, 5050, 5059, 5068, 5073};
    for (int i = 0; i < 5; ++i) {
        std::string text;
        if (!plat::LoadString(static_cast<UINT>(kBarTexts[static_cast<std::size_t>(i)] + offset), text))
            ok = false;
        const auto position = static_cast<UINT>(i);
        // The owner-drawn record gets the text only when it exists. The menu item itself is
        // changed in either case.
        if (position < menu.Records().size()) menu.Records()[position]->SetText(text);
        ok = menu.ModifyMenu(position, MF_BYPOSITION | MF_POPUP,
                             reinterpret_cast<UINT_PTR>(menu.GetSubMenuHandle(i)), text) &&
             ok;
    }
    ok = ApplyItems(file, offset,
                    {{0, ID_FILE_SAVE_VALUES, 5046},
                     {1, ID_FILE_SAVE_DIAGRAM, 5047},
                     {2, ID_FILE_PRINT, 5048},
                     {4, ID_FILE_EXIT, 5049}}) &&
         ok;
    ok = ApplyItems(mode, offset, {{0, 0, 5051}, {1, ID_MODE_MEASURE_DIAGRAM, 5057}}) && ok;
    // Configuration Mode is the sub-menu at position 0 of Operating Mode.
    ok = ApplyItems(mode ? mode->GetSubMenu(0) : nullptr, offset,
                    {{0, ID_MODE_SENSOR_CONNECTION, 5052},
                     {1, ID_MODE_SENSOR_INFORMATION, 5053},
                     {2, ID_MODE_MEASURE_ADJUST, 5054},
                     {3, ID_MODE_DOCUMENTATION, 5055},
                     {4, ID_MODE_SENSOR_ADJUSTMENT, 5056}}) &&
         ok;
    ok = ApplyItems(view, offset,
                    {{0, 0, 5060},
                     {1, ID_VIEW_DIAGRAM, 5286},
                     {2, ID_VIEW_NAVIGATION_BAR, 5065},
                     {3, ID_VIEW_STATUS_BAR, 5066},
                     {5, ID_VIEW_RESET_VIEWS, 5067}}) &&
         ok;
    ok = ApplyItems(view ? view->GetSubMenu(0) : nullptr, offset,
                    {{0, ID_VIEW_DIGITAL_FIRST, 5111, 1},
                     {1, ID_VIEW_DIGITAL_FIRST + 1, 5111, 2},
                     {2, ID_VIEW_DIGITAL_FIRST + 2, 5111, 3},
                     {3, ID_VIEW_DIGITAL_FIRST + 3, 5111, 4},
                     {4, ID_VIEW_DIGITAL_LIGHT, 5431}}) &&
         ok;
    ok =
        ApplyItems(
            language, offset,
            {{0, ID_LANGUAGE_GERMAN, 5069}, {1, ID_LANGUAGE_ENGLISH, 5070}, {2, ID_LANGUAGE_FRENCH, 5071}}) &&
        ok;
    ok = ApplyItems(help, offset, {{0, ID_HELP_INFO, 5074}, {1, ID_HELP_NOTE, 5075}}) && ok;
    return ok;
}

}  // namespace menucmd
