// What the three pages of the chart property sheet share: an "Apply" button that starts disabled,
// OK (apply, then close the sheet) and Cancel (close the sheet), and colour buttons whose changes
// enable "Apply". Return and Escape do nothing inside a page.
#pragma once

#include <memory>
#include <vector>

#include "chart/colourpicker/ColorButton.h"
#include "platform/ui/DialogWnd.h"

class CChart;
class CChartPage;

class CChartPropertyPage : public CDialog {
public:
    // The pages' size in dialog units, wide enough for the longer texts of every language.
    static constexpr int kPageWidth = 350;

    CChartPropertyPage(CChart* chart, CChartPage* sheet);
    ~CChartPropertyPage() override;

    // Writes the page's values to the chart; false (and nothing written) when a value cannot be
    // read.
    virtual bool Apply() = 0;
    CChart* GetChart() const { return m_pChart; }
    // Whether the page has an axis or curve to edit.
    virtual bool HasSubject() const { return m_pChart != nullptr; }
    CColorButton* GetColorButton(UINT id) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateCustom(UINT id, const CRect& rect) override;
    void OnOK() override;
    void OnCancel() override;
    // Reading is only worth it while the page is on screen.
    bool IsLive() const { return IsCreated() && IsWindowVisible(); }
    void EnableApply(bool enable) { EnableDlgItem(5002, enable); }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // A control's notification other than OK, Cancel and Apply.
    virtual void OnControl(UINT id, WORD code) = 0;

    CChart* m_pChart;
    CChartPage* m_pSheet;

private:
    std::vector<std::unique_ptr<CColorButton>> m_colourButtons;
};
