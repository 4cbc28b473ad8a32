/*
 * Runs the modal property dialog of one chart text label and registers it as the label's
 * properties dialog. OnInitDialog copies the label's border, background colour, alignment,
 * transparency and connected curve into the controls; each change enables Apply, and Apply or OK
 * writes them back and redraws the owning chart. The font and text colour are the exception: the
 * font chooser writes them to the label at once. Without SetLabel before the dialog runs, the
 * controls keep their defaults and nothing is written.
 */
#include "chart/dialogs/LabelDlg.h"

#include "chart/Chart.h"
#include "chart/ChartLabel.h"
#include "chart/dialogs/ChartDialogIds.h"
#include "chart/dialogs/ItemText.h"
#include "platform/DialogService.h"

using namespace chartdlg;

CLabelDlg::CLabelDlg(CWnd*) : CDialog("Properties", 186, 145) {}

CLabelDlg::~CLabelDlg() {
    ReleaseHandle();
    m_colourButton.reset();
}

std::vector<DlgControl> CLabelDlg::Layout() const {
    using C = DlgControl;
    return {
        {C::Static, 0xFFFF, "Backgroundcolor", 5, 8, 75, 8},
        {C::Custom, IDC_AXCOL, "", 80, 5, 100, 15},
        {C::PushButton, IDC_FONT, "Font", 80, 25, 100, 15},
        {C::Static, 0xFFFF, "Alignment", 5, 48, 75, 8},
        {C::DropList, IDC_ALIGNMENT, "", 80, 45, 100, 14, false, {"Left", "Centered", "Right"}},
        {C::Static, 0xFFFF, "Connect to curve", 5, 68, 75, 8},
        {C::DropList, IDC_CURVE, "", 80, 65, 100, 14},
        {C::CheckBox, IDC_CBLABELTRANSPARENT, "Transparent", 80, 90, 100, 10},
        {C::CheckBox, IDC_CBBORDER, "Border", 80, 105, 100, 10},
        {C::DefPushButton, IDOK, "OK", 5, 125, 50, 14},
        {C::PushButton, IDCANCEL, "Cancel", 60, 125, 50, 14},
        {C::PushButton, IDC_APPLY, "Apply", 130, 125, 50, 14, true},
    };
}

// The layout has one custom control, the background-colour button, so a single member holds it.
void CLabelDlg::CreateCustom(UINT id, const CRect& rect) {
    m_colourButton = std::make_unique<CColorButton>();
    m_colourButton->Create(this, rect, WS_CHILD | WS_VISIBLE, id);
}

BOOL CLabelDlg::OnInitDialog() {
    if (!m_pLabel) return TRUE;
    CheckDlgButton(IDC_CBBORDER, m_pLabel->GetBorder() ? BST_CHECKED : BST_UNCHECKED);
    m_colourButton->SetColor(m_pLabel->GetBkColor());
    SetCurSel(IDC_ALIGNMENT, m_pLabel->GetAlignment());
    CheckDlgButton(IDC_CBLABELTRANSPARENT, m_pLabel->GetTransparent() ? BST_CHECKED : BST_UNCHECKED);
    if (CChart* chart = m_pLabel->GetOwner()) {
        for (int i = 0; i < chart->GetCurveCount(); ++i)
            AddString(IDC_CURVE, NumberedName("%02d %s", i, chart->GetCurve(i).GetLabel()));
    }
    SetCurSel(IDC_CURVE, m_pLabel->GetCurve());
    return TRUE;
}

LRESULT CLabelDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The colour button's change message enables Apply and is not passed on.
    if (message == WM_COLOURPICK_CHANGED) {
        EnableDlgItem(IDC_APPLY, TRUE);
        return 1;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CLabelDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    // The base class handles its commands first, such as OK and Cancel; the rest is handled below.
    if (CDialog::OnCommand(wParam, lParam)) return TRUE;
    if (id == IDC_APPLY && code == BN_CLICKED) {
        Apply();
        return TRUE;
    }
    if (id == IDC_FONT && code == BN_CLICKED) {
        ChooseFont();
        return TRUE;
    }
    if (((id == IDC_CBBORDER || id == IDC_CBLABELTRANSPARENT) && code == BN_CLICKED) ||
        ((id == IDC_ALIGNMENT || id == IDC_CURVE) && code == CBN_SELCHANGE)) {
        EnableDlgItem(IDC_APPLY, TRUE);
        return TRUE;
    }
    return FALSE;
}

void CLabelDlg::ChooseFont() {
    plat::FontDialogRequest request;
    // The font chooser offers no text colour of its own: the label's colour goes through unchanged.
    if (m_pLabel) request.colour = m_pLabel->GetTextColor();
    if (plat::Dialogs().FontDialog(GetSafeHwnd(), &request) != IDOK || !m_pLabel) return;
    // Font and text colour reach the label here already, before Apply, and Cancel does not take
    // them back.
    m_pLabel->SetFont(&request.font);
    m_pLabel->SetTextColor(request.colour);
    EnableDlgItem(IDC_APPLY, TRUE);
}

void CLabelDlg::Apply() {
    if (!m_pLabel) return;
    m_pLabel->SetBorder(IsDlgButtonChecked(IDC_CBBORDER) == BST_CHECKED);
    m_pLabel->SetBkColor(m_colourButton->GetResolvedColor());
    // With no alignment selected the label keeps its alignment; the curve index is passed as it
    // is, -1 when none is selected.
    if (GetCurSel(IDC_ALIGNMENT) >= 0) m_pLabel->SetAlignment(GetCurSel(IDC_ALIGNMENT));
    m_pLabel->SetCurve(GetCurSel(IDC_CURVE));
    m_pLabel->SetTransparent(IsDlgButtonChecked(IDC_CBLABELTRANSPARENT) == BST_CHECKED);
    if (CChart* chart = m_pLabel->GetOwner()) chart->Invalidate();
    // After writing, Apply is disabled until the next change.
    EnableDlgItem(IDC_APPLY, FALSE);
}

void CLabelDlg::OnOK() {
    Apply();
    EndDialog(IDOK);
}

void CLabelDlg::UseForChartLabels() {
    // Each time a label asks for its properties, a new dialog is built on that label and run
    // modally.
    CChartLabel::SetPropertiesDialog([](CChartLabel& label) {
        CLabelDlg dialog(nullptr);
        dialog.SetLabel(&label);
        dialog.DoModal();
    });
}
