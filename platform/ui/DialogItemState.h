// What a pane does with the controls of its dialog layout beyond their texts and values: shows,
// hides and moves them, sets the display format of a date-and-time field, and learns when the pane
// itself is shown or hidden.
#pragma once

#include <functional>
#include <string_view>

#include "platform/WinTypes.h"
#include "platform/gdi/Rect.h"

class CDialog;
class CWnd;
class QComboBox;
class QWidget;

namespace plat {

void ShowDlgItem(const CDialog& dialog, UINT id, bool show);
// Shown as far as the dialog goes (true for a control of a hidden dialog that would show with it).
bool IsDlgItemShown(const CDialog& dialog, UINT id);
// A control the pane made itself (an edit field), the same way.
bool IsWidgetShown(const QWidget* widget);
// rect in pixels of the dialog's client area.
void MoveDlgItem(const CDialog& dialog, UINT id, const CRect& rect);
CRect GetDlgItemRect(const CDialog& dialog, UINT id);
// The room in pixels the control's content takes in the current language and font (its text, its
// list's longest item), for a pane that places the control itself; 0 where any room will do.
CSize GetDlgItemNeed(const CDialog& dialog, UINT id);
// The drop-down list of the layout under id, for a combo box class that works on it (null when the
// control is none).
QComboBox* DlgItemComboBox(const CDialog& dialog, UINT id);
// A date field's format: "dd", "MM", "yyyy", "HH", "mm", "ss" and quoted literals.
void SetDateTimeFormat(const CDialog& dialog, UINT id, std::string_view format);
// Gives the keyboard focus to a control; an edit field also selects its whole text.
void FocusDlgItem(const CDialog& dialog, UINT id);
// Calls back with true when the window is shown and with false when it is hidden, as it happens.
void WatchShowState(CWnd& window, std::function<void(bool shown)> onChange);
// Ends the calls, before the window's owner goes away.
void StopWatchingShowState(CWnd& window);

}  // namespace plat
