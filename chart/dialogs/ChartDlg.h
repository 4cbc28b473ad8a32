// The chart page of the property sheet: the chart's three colours, legend and its side, snapping of
// the cursor and its radius, double buffering, and lists of the X axes, Y axes and curves that pick
// what the axis and curve pages edit.
#pragma once

#include "chart/dialogs/ChartPropertyPage.h"

class CChartDlg : public CChartPropertyPage {
public:
    CChartDlg(CChart* chart, CChartPage* sheet);
    ~CChartDlg() override;

    bool Apply() override;

protected:
    std::vector<DlgControl> Layout() const override;
    BOOL OnInitDialog() override;
    void OnControl(UINT id, WORD code) override;
};
