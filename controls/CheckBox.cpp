/*
 * The setters map flag 1 to checked, enabled or shown and any other flag to the opposite; each
 * answers whether flag was 1.
 */
#include "controls/CheckBox.h"

#include "platform/wnd/WndDefs.h"

bool CCheckBox::SetChecked(BYTE flag) {
    if (flag == 1) {
        if (GetCheck() == BST_UNCHECKED) SetCheck(BST_CHECKED);
    } else if (GetCheck() == BST_CHECKED) {
        SetCheck(BST_UNCHECKED);
    }
    return flag == 1;
}

bool CCheckBox::SetEnabled(BYTE flag) {
    EnableWindow(flag == 1);
    return flag == 1;
}

bool CCheckBox::SetVisible(BYTE flag) {
    ShowWindow(flag == 1 ? SW_SHOW : SW_HIDE);
    return flag == 1;
}
