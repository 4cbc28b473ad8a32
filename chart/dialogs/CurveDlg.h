// The curve page of the property sheet: one curve's name, visibility, drawing kind, line width,
// style and colour, markers (numbered boxes or one of eight symbols, and their size), and the fill
// down to the plot's bottom or against another curve. Changes reach the curve on "Apply" or "OK".
#pragma once

#include <string>
#include <vector>

#include "chart/ChartTypes.h"
#include "chart/dialogs/ChartPropertyPage.h"

class CChartDataSerie;
class CPolynomialSolver;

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

    // Derived curves: each asks its parameters in a dialog, then adds the result to the chart as a
    // new curve on the curve's axes, named after the curve. The polynomial trend also adds its
    // formula as a label.
    void AddMovingAverage();
    void AddPolynomialTrend();
    void AddLinearTrend();
    void AddCubicTrend();
    // "f(x)=" and the fit's k coefficients that are not zero, one term a line.
    static std::string PolynomialFormula(const CPolynomialSolver& fit, int k);

protected:
    std::vector<DlgControl> Layout() const override;
    BOOL OnInitDialog() override;
    void OnControl(UINT id, WORD code) override;
    // Runs one of the derived-curve dialogs modally; its answer.
    virtual int RunModal(CDialog& dialog);

private:
    void EnableDependents();
    // Adds points as a new curve after the page's curve; the new curve, or nullptr.
    CChartDataSerie* AddDerived(const std::vector<TDataPoint>& points, const std::string& suffix);

    int m_iCurve = -1;
};
