// The chart property sheet: a modeless window with three tabs, the chart page, the axis page and the
// curve page. It is created once per chart and hidden; the owner shows it on request, and closing it
// hides it again. Its pages are created the first time it is shown and keep their contents until
// they are reloaded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/DialogWnd.h"

class CChart;
class CChartDlg;
class CAxisDlg;
class CCurveDlg;
class CChartPropertyPage;

class CChartPage : public CDialog {
public:
    CChartPage();
    ~CChartPage() override;

    void SetChart(CChart* chart) { m_pChart = chart; }
    CChart* GetChart() const { return m_pChart; }
    // Creates the sheet window, hidden.
    BOOL Create();
    // Shows the sheet, creating its pages the first time.
    void ShowSheet();
    // Hides the sheet and repaints the chart at once.
    void Close();

    // The axis page edits X axis i (Y axis i); the curve page edits curve i. Bad indexes are ignored.
    void ShowXAxis(int i);
    void ShowYAxis(int i);
    void ShowCurve(int i);

    // The axis and curve the pages edit, as indexes into the chart (-1: none).
    bool IsCurrentAxisY() const { return m_bAxisIsY; }
    int GetCurrentAxis() const { return m_iAxis; }
    int GetCurrentCurve() const { return m_iCurve; }

    // The page of a tab (0 chart, 1 axis, 2 curve), -1 for none. The owner may re-label the tabs:
    // each tab carries its page, so a page left without a tab is simply not offered.
    int GetPageOfTab(int tab) const;
    void ClearPageTabs();
    void InsertPageTab(int position, int page, const std::string& title);
    // The chart, axis and curve page by number; null before the sheet was first shown.
    CChartPropertyPage* GetPage(int page) const;

    CChartDlg* GetChartDlg() const { return m_pChartDlg.get(); }
    CAxisDlg* GetAxisDlg() const { return m_pAxisDlg.get(); }
    CCurveDlg* GetCurveDlg() const { return m_pCurveDlg.get(); }

protected:
    std::vector<DlgControl> Layout() const override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ShowPage(int page);

    CChart* m_pChart = nullptr;
    std::unique_ptr<CChartDlg> m_pChartDlg;
    std::unique_ptr<CCurveDlg> m_pCurveDlg;
    std::unique_ptr<CAxisDlg> m_pAxisDlg;
    bool m_bAxisIsY = true;
    int m_iAxis = -1;
    int m_iCurve = -1;
    std::vector<int> m_tabPages;
};
