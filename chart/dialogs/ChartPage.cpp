/*
 * Hosts the chart, axis and curve pages in one tab control. ShowSheet picks a default axis and
 * curve, creates the pages once and rebuilds the tabs. m_tabPages maps each tab position to a page
 * number, so a tab change shows whichever page that tab carries. ShowXAxis, ShowYAxis and
 * ShowCurve record the choice and reload the matching page. OK and Cancel on the sheet only hide
 * it.
 */
#include "chart/dialogs/ChartPage.h"

#include <algorithm>

#include "chart/Chart.h"
#include "chart/dialogs/AxisDlg.h"
#include "chart/dialogs/ChartDialogIds.h"
#include "chart/dialogs/ChartDlg.h"
#include "chart/dialogs/CurveDlg.h"

using namespace chartdlg;

// The tab control sits 7 units in and is kPageWidth + 15 wide and 259 high. 7 + kPageWidth + 15 +
// 7 gives the width kPageWidth + 29, and 7 + 259 + 7 gives the height 273.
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
        // Only a Y axis is taken as the default. A chart with X axes but no Y axis starts with no
        // axis chosen.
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

    ClearPageTabs();
    // The tabs are rebuilt on every show: page i goes at position i and is titled with its page's
    // window text.
    for (int page = 0; page < 3; ++page) InsertPageTab(page, page, GetPage(page)->GetWindowText());
    SetCurTab(IDC_TABS, 0);
    // The sheet always opens on the page of the first tab.
    ShowPage(GetPageOfTab(0));
    ShowWindow(SW_SHOW);
}

CChartPropertyPage* CChartPage::GetPage(int page) const {
    switch (page) {
        case 0:
            return m_pChartDlg.get();
        case 1:
            return m_pAxisDlg.get();
        case 2:
            return m_pCurveDlg.get();
        default:
            return nullptr;
    }
}

int CChartPage::GetPageOfTab(int tab) const {
    // A tab outside the list gives -1; GetPage then returns null, and ShowPage hides every page.
    return tab >= 0 && static_cast<std::size_t>(tab) < m_tabPages.size()
               ? m_tabPages[static_cast<std::size_t>(tab)]
               : -1;
}

void CChartPage::ClearPageTabs() {
    DeleteAllTabs(IDC_TABS);
    m_tabPages.clear();
}

void CChartPage::InsertPageTab(int position, int page, const std::string& title) {
    // The position is clamped to 0 ... size, so asking for position 5 with two tabs appends at 2.
    // The index InsertTab returns is used rather than the one requested, keeping m_tabPages in
    // step with the control. When insertion fails, nothing is recorded.
    const int at = InsertTab(IDC_TABS, std::clamp(position, 0, static_cast<int>(m_tabPages.size())), title);
    if (at < 0) return;
    m_tabPages.insert(m_tabPages.begin() + at, page);
    // The first tab shows its page.
    if (m_tabPages.size() == 1 || GetCurTab(IDC_TABS) == at) ShowPage(GetPageOfTab(GetCurTab(IDC_TABS)));
}

void CChartPage::ShowPage(int pageIndex) {
    // Every page is hidden and disabled first, so only the chosen page is visible and active.
    for (int i = 0; i < 3; ++i) {
        CChartPropertyPage* p = GetPage(i);
        if (!p) continue;
        p->ShowWindow(SW_HIDE);
        p->EnableWindow(FALSE);
    }
    CChartPropertyPage* page = GetPage(pageIndex);
    if (!page) return;
    const CRect area = GetTabPageRect(IDC_TABS);
    const CRect own = page->GetClientRect();
    // The page goes to the top-left of the tab's display area but keeps its own size.
    page->MoveWindow(area.left, area.top, own.Width(), own.Height());
    page->ShowWindow(SW_SHOW);
    // A page with nothing to edit is shown but disabled.
    page->EnableWindow(page->HasSubject());
}

BOOL CChartPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_TABS && HIWORD(wParam) == TCN_SELCHANGE) {
        ShowPage(GetPageOfTab(GetCurTab(IDC_TABS)));
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CChartPage::ShowXAxis(int i) {
    // An index outside the chart's range is ignored, and the sheet's state stays as it was.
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
    // Only hides the sheet. The pages and any unapplied edits stay as they are. UpdateWindow
    // repaints the chart now instead of at the next paint.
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
