// The application-wide wait cursor: shown over every window of the program until removed.
#pragma once

namespace plat {
// Each show is matched by one removal; shows nest.
void ShowWaitCursor();
void RemoveWaitCursor();
// True while at least one show is in force.
bool IsWaitCursorShown();
}  // namespace plat
