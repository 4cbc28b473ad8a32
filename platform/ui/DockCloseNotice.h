#pragma once
// Tells the owner of a docking bar when the user closed the bar with its own close button (a hide
// through CFrameDock::ShowWindow does not count). The call comes from the message loop once the bar
// is hidden.

#include <functional>

class CFrameDock;

void NotifyOnDockClosed(CFrameDock& dock, std::function<void()> onClosed);
