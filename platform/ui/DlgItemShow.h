#pragma once
// Shows, hides and places the controls of a dialog by their IDs, for panes that show parts of their
// layout only in some states and place rows of it themselves.

#include "platform/gdi/Rect.h"
#include "platform/ui/DialogWnd.h"

void ShowDlgItem(const CDialog& dialog, UINT id, bool show);
// Hidden by the dialog itself (a hidden parent does not count).
bool IsDlgItemShown(const CDialog& dialog, UINT id);
// rect in the dialog's client pixels.
void MoveDlgItem(const CDialog& dialog, UINT id, const CRect& rect);
// Puts the keyboard focus on the control.
void FocusDlgItem(const CDialog& dialog, UINT id);
