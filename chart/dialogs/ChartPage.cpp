#include "chart/dialogs/ChartPage.h"

#include "chart/Chart.h"
#include "chart/dialogs/AxisDlg.h"
#include "chart/dialogs/ChartDialogIds.h"
#include "chart/dialogs/ChartDlg.h"
#include "chart/dialogs/CurveDlg.h"

using namespace chartdlg;

CChartPage::CChartPage() : CDialog("Chart-Properties", CChartPropertyPage::kPageWidth + 29, 273) {}

CChartPage::~CChartPage() {
    ReleaseHandle();
    // The pages are child windows of the sheet: they go before it.
    m_pChartDlg.reset();
    m_pCurveDlg.reset();
    m_pAxisDlg.reset();
}

std::vector<DlgControl> CChartPage::Layout() const {
    return {{DlgControl::Tab, IDC_TABS, "", 7, 7, CChartPropertyPage::kPageWidth + 15, 259}};
}

BOOL CChartPage::Create() {
    return CreateDlg(nullptr, false, true);
}

void CChartPage::ShowSheet() {
    if (!IsCreated() || !m_pChart) return;
    // A chart without axes or curves leaves the pages with nothing to edit; they stay disabled.
    if (m_iAxis < 0 && m_pChart->GetYAxisCount() > 0) {
        m_bAxisIsY = true;
        m_iAxis = 0;
    }
    if (m_iCurve < 0 && m_pChart->GetCurveCount() > 0) m_iCurve = 0;

    if (!m_pChartDlg) {
        m_pChartDlg = std::make_unique<CChartDlg>(m_pChart, this);
        m_pChartDlg->CreateDlg(this, true, true);
    }
    if (!m_pCurveDlg) {
        m_pCurveDlg = std::make_unique<CCurveDlg>(m_pChart, this);
        m_pCurveDlg->SetCurve(m_iCurve);
        m_pCurveDlg->CreateDlg(this, true, true);
    }
    if (!m_pAxisDlg) {
        m_pAxisDlg = std::make_unique<CAxisDlg>(m_pChart, this);
        m_pAxisDlg->SetAxis(m_bAxisIsY, m_iAxis);
        m_pAxisDlg->CreateDlg(this, true, true);
    }

    DeleteAllTabs(IDC_TABS);
    InsertTab(IDC_TABS, 0, m_pChartDlg->GetWindowText());
    InsertTab(IDC_TABS, 1, m_pAxisDlg->GetWindowText());
    InsertTab(IDC_TABS, 2, m_pCurveDlg->GetWindowText());
    SetCurTab(IDC_TABS, 0);
    ShowPage(0);
    ShowWindow(SW_SHOW);
}

void CChartPage::ShowPage(int tab) {
    CChartPropertyPage* pages[] = {m_pChartDlg.get(), m_pAxisDlg.get(), m_pCurveDlg.get()};
    for (CChartPropertyPage* p : pages) {
        if (!p) continue;
        p->ShowWindow(SW_HIDE);
        p->EnableWindow(FALSE);
    }
    if (tab < 0 || tab > 2 || !pages[tab]) return;
    const CRect area = GetTabPageRect(IDC_TABS);
    CChartPropertyPage* page = pages[tab];
    const CRect own = page->GetClientRect();
    page->MoveWindow(area.left, area.top, own.Width(), own.Height());
    page->ShowWindow(SW_SHOW);
    page->EnableWindow(page->HasSubject());
}

BOOL CChartPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_TABS && HIWORD(wParam) == TCN_SELCHANGE) {
        ShowPage(GetCurTab(IDC_TABS));
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CChartPage::ShowXAxis(int i) {
    if (!m_pChart || i < 0 || i >= m_pChart->GetXAxisCount()) return;
    m_bAxisIsY = false;
    m_iAxis = i;
    if (m_pAxisDlg) {
        m_pAxisDlg->SetAxis(false, i);
        m_pAxisDlg->LoadAxis();
    }
}

void CChartPage::ShowYAxis(int i) {
    if (!m_pChart || i < 0 || i >= m_pChart->GetYAxisCount()) return;
    m_bAxisIsY = true;
    m_iAxis = i;
    if (m_pAxisDlg) {
        m_pAxisDlg->SetAxis(true, i);
        m_pAxisDlg->LoadAxis();
    }
}

void CChartPage::ShowCurve(int i) {
    if (!m_pChart || i < 0 || i >= m_pChart->GetCurveCount()) return;
    m_iCurve = i;
    if (m_pCurveDlg) {
        m_pCurveDlg->SetCurve(i);
        m_pCurveDlg->LoadCurve();
    }
}

void CChartPage::Close() {
    ShowWindow(SW_HIDE);
    if (m_pChart && m_pChart->IsCreated()) {
        m_pChart->Invalidate();
        m_pChart->UpdateWindow();
    }
}

void CChartPage::OnOK() {
    Close();
}

void CChartPage::OnCancel() {
    Close();
}
