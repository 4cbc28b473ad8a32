// The list notifications that both the dialog's own lists and the drawn combo box send, defined once
// so that a source may use both.
#pragma once

#include "platform/WinTypes.h"

constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_DROPDOWN = 7;
// A list box's choice changed.
constexpr WORD LBN_SELCHANGE = 1;
