/*
 * Turns the stored items into a Qt menu at a screen point and returns the chosen item's command
 * ID, or 0 when the menu closes without a choice.
 */
#include "platform/wnd/PopupMenu.h"

#include <QAction>
#include <QMenu>

#include "platform/wnd/Wnd.h"

namespace {
CPopupMenu::Script g_script;
}

void CPopupMenu::SetScript(Script script) {
    g_script = std::move(script);
}

UINT CPopupMenu::TrackPopupMenu(CPoint screenPoint, CWnd* owner) const {
    // While a script is set through SetScript, it answers from the item list and no menu opens.
    if (g_script) return g_script(m_items);
    QMenu menu(owner ? owner->GetWidget() : nullptr);
    for (const auto& item : m_items) {
        if (item.separator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromStdString(item.text));
        action->setData(item.id);
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
    const QAction* chosen = menu.exec(QPoint(screenPoint.x, screenPoint.y));
    return chosen ? chosen->data().toUInt() : 0;
}
