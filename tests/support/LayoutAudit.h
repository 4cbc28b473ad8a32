// Looks at windows as a user would read them: a text that does not fit its control (cut at an edge,
// elided, a line below the control's bottom), two controls that overlap, a control that crosses the
// frame it stands in or runs out of its window, a menu narrower or shorter than its items. Works on
// the widgets as they are shown, so it covers every window whatever made its layout.
#pragma once

#include <string>
#include <vector>

class QMenu;
class QWidget;

namespace layoutaudit {

struct Fault {
    std::string where;  // the window and the control, as a reader finds them
    std::string what;
    const QWidget* control = nullptr;
};

// The visible controls of window and of every window inside it.
std::vector<Fault> AuditWindow(const QWidget* window);
// An open popup menu: its size against its items, and no item's text running into its right edge.
std::vector<Fault> AuditMenu(QMenu* menu);

std::string Describe(const std::vector<Fault>& faults);

}  // namespace layoutaudit
