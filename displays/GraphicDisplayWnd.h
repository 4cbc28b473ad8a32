#pragma once
// The live measurement chart: a chart with up to ten curves drawn straight from the curve store's
// arrays, a scroll slider above it that moves the visible x interval through the run, and a range
// slider below it that selects the interval's ends. The visible interval is either a moving window
// of fixed width that ends at the newest point or the whole run. The store and the chart's borrowed
// pointers change only under the window's lock. UI thread only.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chart/Chart.h"
#include "displays/DataManager.h"
#include "platform/Sync.h"
#include "platform/wnd/Wnd.h"

class CNiceSliderCtrl;
class CRangeSlider;

class CGraphicDisplayWnd : public CWnd, public ICurveStoreOwner {
public:
    static constexpr int CURVES = CDataManager::CURVES;
    static constexpr UINT kSliderId = 4711;
    static constexpr UINT kRangeSliderId = 4712;
    static constexpr UINT_PTR kTimerApplyInterval = 1;
    static constexpr UINT kApplyDelayMs = 50;
    static constexpr int kSliderSteps = 10000;
    static constexpr int kMenuTexts = 13;
    static constexpr std::string_view kNotReadyMessage =
        "Unrecoverable Error.\n\nGraphicDisplayWnd: Storage is not ready to receive data.";

    // One row of a property page's text table: a control id and its text.
    struct DLGTEXTELEMENT {
        int nControlId = 0;
        std::string strText;
    };

    CGraphicDisplayWnd();
    ~CGraphicDisplayWnd() override;

    // Builds the chart, the two sliders and the text tables inside this window, which must exist
    // already. False when already built or when the chart window cannot be made.
    using CWnd::Create;
    bool Create(CWnd* owner, UINT id, int reserved);
    bool IsBuilt() const { return m_pGraph != nullptr; }

    // The store for a run: points per curve and the number of curves that get them.
    void ReallocateMemory(int pointsPerCurve, int curves);
    // The curve's new point count, or 0 before the store is ready (the first such call in the
    // process shows a message).
    int AddPoint(int curve, double x, double y);
    bool ClearCurve(int curve);
    // Hands the curve's stored points to the chart and sets its visibility and its Y axis.
    void showCurve(int curve, bool visible, bool showAxis, bool rescale);
    void SetXRange(double a, double b);
    // The upper and lower end of the visible x range and its tick step; 0.0 without a chart.
    void GetXRange(double* upper, double* lower, double* step) const;
    // 1: moving window of the interval width ending at the newest x; otherwise the whole run.
    void SetViewMode(int mode);
    int GetViewMode() const { return m_nViewMode; }
    void SetIntervalWidth(double width);
    double GetIntervalWidth() const { return m_dIntervalWidth; }
    void Redraw();
    std::string GetVersion() const { return m_strVersion; }

    // The number of points the store holds for the curve (0 after ClearCurve).
    int GetCurvePointCount(int curve);
    CChartDataSerie* GetCurve(int curve);
    int GetCurveCount() const;
    int GetMaxCurvePointCount() const;
    double GetPointX(int curve, int index) const;
    double GetPointY(int curve, int index) const;
    int GetCurveBufferHint(int) const { return 100; }

    // Layout bands; they take effect at the next size change or RepositionControls.
    int GetSliderHeight() const { return m_nSliderHeight; }
    void SetSliderHeight(int h) { m_nSliderHeight = h; }
    int GetRangeSliderHeight() const { return m_nRangeSliderHeight; }
    void SetRangeSliderHeight(int h) { m_nRangeSliderHeight = h; }
    int GetSliderOnTop() const { return m_nSliderOnTop; }
    void SetSliderOnTop(int on) { m_nSliderOnTop = on; }
    int GetRangeSliderOnTop() const { return m_nRangeSliderOnTop; }
    void SetRangeSliderOnTop(int on) { m_nRangeSliderOnTop = on; }
    void RepositionControls();
    // The three rectangles for a client rectangle: chart, scroll slider, range slider.
    void ComputeLayout(const CRect& client, CRect* chart, CRect* slider, CRect* rangeSlider) const;

    // Chart settings by curve or axis index, as the diagram form uses them.
    void SetCurveLineSize(int curve, int size);
    void SetCurveColor(int curve, COLORREF colour);
    void SetCurveLabel(int curve, std::string_view label);
    void SetXAxisLabel(std::string_view label);
    void SetYAxisLabel(int axis, std::string_view label);
    void SetYAxisColor(int axis, COLORREF colour);
    void SetYAxisDisplayFmt(int axis, std::string_view format);
    void SetYAxisAutoScale(int axis, bool on);
    // Back to the select mode, and the axes back to their data.
    void ResetMode();
    void ZoomOut();
    bool SaveBitmap(const std::string& path);

    // Texts of the context menu (in menu order) and of the property pages.
    void SetMenuText(int item, std::string_view text);
    const std::string& GetMenuText(int item) const { return m_strMenu[static_cast<std::size_t>(item)]; }
    void SetChartDlgTexts(const std::vector<DLGTEXTELEMENT>& texts) { m_ChartDlgTexts = texts; }
    void SetAxisDlgTexts(const std::vector<DLGTEXTELEMENT>& texts) { m_AxisDlgTexts = texts; }
    void SetCurveDlgTexts(const std::vector<DLGTEXTELEMENT>& texts) { m_CurveDlgTexts = texts; }
    const std::vector<DLGTEXTELEMENT>& GetChartDlgTexts() const { return m_ChartDlgTexts; }
    const std::vector<DLGTEXTELEMENT>& GetAxisDlgTexts() const { return m_AxisDlgTexts; }
    const std::vector<DLGTEXTELEMENT>& GetCurveDlgTexts() const { return m_CurveDlgTexts; }

    CChart* GetChart() const { return m_pGraph.get(); }
    CNiceSliderCtrl* GetSlider() const { return m_pSlider.get(); }
    CRangeSlider* GetRangeSlider() const { return m_pRangeSlider.get(); }
    CDataManager& Store() { return *m_pDataManager; }
    double GetLeft() const { return m_dLeft; }
    double GetRight() const { return m_dRight; }
    int GetSliderPos() const { return m_nSliderPos; }

    // The first "not ready" message is shown once per process; tests re-arm it.
    static void ResetNotReadyMessage() { s_bNotReadyMessagePending = true; }

    // ICurveStoreOwner.
    bool IsCurveShown(int curve) const override;
    void ShowCurve(int curve, const TDataPoint* points, int count) override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;

protected:
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void SyncSliders();
    // The scroll slider's position for an upper end: right / xmax of the whole run in steps.
    int SliderPosOf(double right, double xmax) const;
    void OnIntervalChange();
    void OnHScroll(int position);
    void ApplyInterval();
    void OnZoomChanged();
    bool HasXAxis() const { return m_pGraph && m_pGraph->GetXAxisCount() > 0; }

    std::unique_ptr<CChart> m_pGraph;
    std::unique_ptr<CNiceSliderCtrl> m_pSlider;
    std::unique_ptr<CRangeSlider> m_pRangeSlider;
    std::unique_ptr<CDataManager> m_pDataManager;
    double m_dLeft = 0.0;
    double m_dRight = 0.0;
    int m_nSliderPos = 0;
    bool m_bSyncing = false;
    int m_nSliderHeight = 20;
    int m_nRangeSliderHeight = 20;
    int m_nRangeSliderOnTop = 0;
    int m_nSliderOnTop = 1;
    COLORREF m_crInner = RGB(255, 255, 255);
    COLORREF m_crBack = RGB(127, 127, 127);
    COLORREF m_crOuter = RGB(192, 192, 192);
    int m_nViewMode = 0;
    double m_dIntervalWidth = 0.0;
    std::array<std::string, kMenuTexts> m_strMenu;
    std::vector<DLGTEXTELEMENT> m_AxisDlgTexts;
    std::vector<DLGTEXTELEMENT> m_ChartDlgTexts;
    std::vector<DLGTEXTELEMENT> m_CurveDlgTexts;
    std::string m_strVersion = "1.01";
    std::array<const TDataPoint*, CURVES> m_pShownData{};
    bool m_bBusy = false;
    mutable CCriticalSection m_csData;
    bool m_bNoRefreshTimer = false;
    bool m_bStoreReady = false;

    static inline bool s_bNotReadyMessagePending = true;
};
