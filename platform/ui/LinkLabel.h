#pragma once
// Looks of the program's small information windows: a window painted on one colour, a text
// centred in its label, and a label that is a link the desktop opens (a web page or a mail address)
// when clicked.

#include <string>

#include "platform/WinTypes.h"
#include "platform/gdi/Gdi.h"

class CWnd;
class QWidget;

namespace plat {
void SetWindowBackground(CWnd& window, COLORREF colour);
void CenterLabelText(QWidget* label);
// target empty: the label shows the text only, and a click does nothing.
void SetLinkLabel(QWidget* label, const std::string& text, const std::string& target, COLORREF colour);
// The target a link label opens, as the label has it (empty for a plain text).
std::string GetLinkTarget(const QWidget* label);
}  // namespace plat
