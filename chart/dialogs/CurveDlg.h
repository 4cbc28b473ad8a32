// The curve page of the property sheet: one curve's name, visibility, drawing kind, line width,
// style and colour, markers (numbered boxes or one of eight symbols, and their size), and the fill
// down to the plot's bottom or against another curve. Changes reach the curve on "Apply" or "OK".
#pragma once

#include "chart/dialogs/ChartPropertyPage.h"

class CChartDataSerie;

class CCurveDlg : public CChartPropertyPage {
public:
    CCurveDlg(CChart* chart, CChartPage* sheet);
    ~CCurveDlg() override;

    // The curve the page edits, as an index into the chart; resolved at each use.
    void SetCurve(int index) { m_iCurve = index; }
    CChartDataSerie* GetCurve() const;
    void LoadCurve();
    bool Apply() override;
    bool HasSubject() const override { return GetCurve() != nullptr; }

    // The chart curve a fill-to list item stands for, and back (-1: none).
    static int FillToCurve(int item, int ownCurve, int curveCount);
    static int FillToItem(int curve, int ownCurve, int curveCount);

protected:
    std::vector<DlgControl> Layout() const override;
    BOOL OnInitDialog() override;
    void OnControl(UINT id, WORD code) override;

private:
    void EnableDependents();

    int m_iCurve = -1;
};
