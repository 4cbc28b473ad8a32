/*
 * Base of the three pages. It keeps the chart and the sheet, owns the colour buttons, and turns
 * colour picks, Apply, OK and Cancel into calls on the subclass's Apply and on the sheet.
 */
#include "chart/dialogs/ChartPropertyPage.h"

#include "chart/dialogs/ChartDialogIds.h"
#include "chart/dialogs/ChartPage.h"

CChartPropertyPage::CChartPropertyPage(CChart* chart, CChartPage* sheet)
    : CDialog("", kPageWidth, 241), m_pChart(chart), m_pSheet(sheet) {}

CChartPropertyPage::~CChartPropertyPage() {
    ReleaseHandle();
}

CColorButton* CChartPropertyPage::GetColorButton(UINT id) const {
    // Searches by control ID; returns null when no button has that ID.
    for (const auto& b : m_colourButtons)
        if (b->GetDlgCtrlID() == id) return b.get();
    return nullptr;
}

void CChartPropertyPage::CreateCustom(UINT id, const CRect& rect) {
    auto button = std::make_unique<CColorButton>();
    button->Create(this, rect, WS_CHILD | WS_VISIBLE, id);
    m_colourButtons.push_back(std::move(button));
}

LRESULT CChartPropertyPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COLOURPICK_CHANGED) {
        EnableApply(true);
        return 1;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CChartPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (id == chartdlg::IDC_APPLY && code == BN_CLICKED) {
        // Apply stays enabled if the page rejects its values.
        if (Apply()) EnableApply(false);
        return TRUE;
    }
    if (CDialog::OnCommand(wParam, lParam)) return TRUE;
    // Commands the dialog does not handle go to the page's OnControl.
    OnControl(id, code);
    return TRUE;
}

void CChartPropertyPage::OnOK() {
    // A rejected Apply keeps the sheet open; Cancel closes it without applying.
    if (!Apply()) return;
    EnableApply(false);
    if (m_pSheet) m_pSheet->Close();
}

void CChartPropertyPage::OnCancel() {
    if (m_pSheet) m_pSheet->Close();
}
