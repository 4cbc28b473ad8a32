// The axis page of the property sheet: one axis's title and fonts, visibility, auto-scaling, range
// and tick step (as numbers, or as dates, times and a time step on a time axis), number format,
// grid, colours, tick, arrow and marker sizes, side, and the curve markers along it. Changes reach
// the axis on "Apply" or "OK" only, and only when every value reads.
#pragma once

#include "chart/dialogs/ChartPropertyPage.h"

class CChartAxis;

class CAxisDlg : public CChartPropertyPage {
public:
    CAxisDlg(CChart* chart, CChartPage* sheet);
    ~CAxisDlg() override;

    // The axis the page edits: Y axis index (or X axis index) of the chart; resolved at each use.
    void SetAxis(bool yAxis, int index) {
        m_bYAxis = yAxis;
        m_iAxis = index;
    }
    CChartAxis* GetAxis() const;
    // Fills the controls from the axis; a page without an axis is disabled.
    void LoadAxis();
    bool Apply() override;
    bool HasSubject() const override { return GetAxis() != nullptr; }

    // The number format for a range and a count of decimal places.
    static std::string NumberFormat(double min, double max, int decimals);
    // A time step in days as a count of one of "Seconds", "Minutes", "Hours", "Days" (unit 0 ... 3).
    static void SplitTimeStep(double days, int* count, int* unit);

protected:
    std::vector<DlgControl> Layout() const override;
    BOOL OnInitDialog() override;
    void OnControl(UINT id, WORD code) override;

private:
    void ApplyEnablingRule();
    void ChooseFont(bool title);

    bool m_bYAxis = true;
    int m_iAxis = -1;
};
