/*
 * Owns the main window's menu. Install loads it, registering the template first when none is
 * found, gives the listed items owner-drawn pictures from the navigation tree's image list, sets
 * the texts in the current language and hands the menu to the frame. Before a popup opens,
 * OnInitMenuPopup sets each item's enabled and checked state from one MenuState taken for that
 * popup. OnCommand routes a command id to the frame and returns false for ids outside its range or
 * without a handler.
 */
#include "app/FrameMenu.h"

#include "app/FrameNavigation.h"
#include "app/MainFrame.h"
#include "platform/ui/FrameMenuBar.h"

using namespace menucmd;

CFrameMenu::CFrameMenu(CMainFrame& frame) : m_frame(frame) {}

bool CFrameMenu::Install() {
    if (!FindMenuTemplate(ID_MAIN_MENU)) RegisterMainMenu();
    if (!m_menu.LoadMenu(ID_MAIN_MENU)) return false;
    // The pictures come from the navigation tree's image list, which the frame built with its window.
    const CImageList& images = m_frame.Navigation().Tree().Images();
    for (const MenuImage& picture : kMenuImages)
        m_menu.ModifyOwnerDrawItemA(nullptr, picture.id, &images, picture.image);
    // Texts are set before the menu is handed over; SetFrameMenu still runs when they fail, and
    // the result is true only when both succeed.
    const bool texts = SetMenuTexts(true);
    return SetFrameMenu(m_frame, m_menu.GetSafeHmenu(), m_frame.GetSafeHwnd()) && texts;
}

bool CFrameMenu::SetMenuTexts(bool initial) {
    // Before Install has loaded the menu there is nothing to re-text.
    if (!m_menu.IsLoaded()) return false;
    return ApplyMenuTexts(m_menu, m_frame.GetLanguageOffset(), initial);
}

void CFrameMenu::OnInitMenuPopup(HMENU popup) {
    CMenu* menu = CMenu::FromHandle(popup);
    if (!menu) return;
    // One state for the whole popup, so every item is judged from the same frame state.
    const MenuState state = m_frame.GetMenuState();
    for (int i = 0; i < static_cast<int>(menu->GetMenuItemCount()); ++i) {
        const UINT id = menu->GetMenuItemID(i);
        // Items whose ids fall outside the frame's command range keep the state they have.
        if (id < ID_FIRST || id > ID_LAST) continue;
        const ItemState item = UpdateState(id, state);
        menu->EnableMenuItem(id, MF_BYCOMMAND | (item.enabled ? MF_ENABLED : MF_GRAYED));
        menu->CheckMenuItem(id, MF_BYCOMMAND | (item.checked ? MF_CHECKED : MF_UNCHECKED));
    }
}

bool CFrameMenu::OnCommand(UINT id) {
    if (id < ID_FIRST || id > ID_LAST) return false;
    // Checked first, so a command PaneOfCommand maps to a pane is never handled by the cases
    // below; 0 means no pane.
    if (const int pane = PaneOfCommand(id)) {
        m_frame.ShowPane(static_cast<UINT>(pane));
        return true;
    }
    if (id >= ID_VIEW_DIGITAL_FIRST && id <= ID_VIEW_DIGITAL_LIGHT) {
        // The handler gets the id itself and tells from it which digital display is meant.
        m_frame.OnViewDigitalDisplay(id);
        return true;
    }
    switch (id) {
        case ID_FILE_SAVE_VALUES:
            m_frame.OnFileSaveMeasuredValues();
            return true;
        case ID_FILE_SAVE_DIAGRAM:
            m_frame.OnFileSaveDiagram();
            return true;
        case ID_FILE_PRINT:
            m_frame.OnFilePrint();
            return true;
        case ID_FILE_EXIT:
            m_frame.OnFileExit();
            return true;
        case ID_VIEW_NAVIGATION_BAR:
            m_frame.OnViewNavigationBar();
            return true;
        case ID_VIEW_STATUS_BAR:
            m_frame.OnViewStatusBar();
            return true;
        case ID_VIEW_DIAGRAM:
            m_frame.OnViewDiagram();
            return true;
        case ID_VIEW_RESET_VIEWS:
            m_frame.OnViewResetViews();
            return true;
        case ID_LANGUAGE_GERMAN:
            // The four languages are passed as offsets in steps of 1000, from 0 to 3000.
            m_frame.ChangeLanguage(0);
            return true;
        case ID_LANGUAGE_ENGLISH:
            m_frame.ChangeLanguage(1000);
            return true;
        case ID_LANGUAGE_FRENCH:
            m_frame.ChangeLanguage(2000);
            return true;
        case ID_LANGUAGE_SPANISH:
            m_frame.ChangeLanguage(3000);
            return true;
        case ID_HELP_INFO:
            m_frame.OnHelpInfo();
            return true;
        case ID_HELP_NOTE:
            m_frame.OnHelpNote();
            return true;
        default:
            return false;
    }
}
