/*
 * Looks up a dialog's control through GetDlgItem, then shows, hides, moves or focuses it; each
 * helper does nothing when no control has that ID.
 */
#include "platform/ui/DlgItemShow.h"

#include <QWidget>

void ShowDlgItem(const CDialog& dialog, UINT id, bool show) {
    if (QWidget* w = dialog.GetDlgItem(id)) w->setVisible(show);
}

bool IsDlgItemShown(const CDialog& dialog, UINT id) {
    const QWidget* w = dialog.GetDlgItem(id);
    return w && !w->isHidden();
}

void MoveDlgItem(const CDialog& dialog, UINT id, const CRect& rect) {
    // CRect's edges become Qt's position and size.
    if (QWidget* w = dialog.GetDlgItem(id)) w->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
}

void FocusDlgItem(const CDialog& dialog, UINT id) {
    if (QWidget* w = dialog.GetDlgItem(id)) w->setFocus();
}
