// A check box whose setters change the control only when needed and answer the requested state.
#pragma once

#include "platform/ui/Button.h"

class CCheckBox : public CButton {
public:
    // flag 1 checks an unchecked box; any other flag unchecks a checked one; an indeterminate box
    // stays as it is. The answer: flag == 1.
    bool SetChecked(BYTE flag);
    bool IsChecked() const { return GetCheck() == BST_CHECKED; }
    bool SetEnabled(BYTE flag);
    bool SetVisible(BYTE flag);
};
