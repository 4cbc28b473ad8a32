#pragma once
// The live measurement chart: a chart with up to ten curves drawn straight from the curve store's
// arrays, a scroll slider above it that moves the visible x interval through the run, and a range
// slider below it that selects the interval's ends. The visible interval is either a moving window
// of fixed width that ends at the newest point or the whole run. The store and the chart's borrowed
// pointers change only under the window's lock. UI thread only.
//
// The user works the chart through a context menu (right click) whose entries the owner names, or
// leaves out with an empty text; resting the mouse on a curve shows a tooltip with the curve's values
// there after a delay. The chart's property sheet gets the owner's texts each time it is shown.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chart/Chart.h"
#include "chart/dialogs/ChartPage.h"
#include "displays/DataManager.h"
#include "platform/Sync.h"
#include "platform/wnd/Wnd.h"

class CNiceSliderCtrl;
class CRangeSlider;
class CPrintDC;

class CGraphicDisplayWnd : public CWnd, public ICurveStoreOwner {
public:
    static constexpr int CURVES = CDataManager::CURVES;
    static constexpr UINT kSliderId = 4711;
    static constexpr UINT kRangeSliderId = 4712;
    static constexpr UINT_PTR kTimerApplyInterval = 1;
    static constexpr UINT kApplyDelayMs = 50;
    static constexpr int kSliderSteps = 10000;
    static constexpr int kMenuTexts = 13;
    // The menu entries in menu order, by their command ids.
    enum MenuCommand : UINT {
        ID_SELECT = 4000,
        ID_ZOOM_IN = 60001,
        ID_ZOOM_OUT = 60002,
        ID_PAN = 60003,
        ID_CURSOR = 60004,
        ID_GRID = 60005,
        ID_FIT_X = 60006,
        ID_FIT_Y = 60007,
        ID_LEGEND = 60008,
        ID_CURVE_ON_OFF = 60009,
        ID_MEASURE = 60010,
        ID_RESET = 60011,
        ID_PROPERTIES = 60012,
    };
    static constexpr std::array<UINT, kMenuTexts> kMenuCommands = {
        ID_SELECT, ID_ZOOM_IN, ID_ZOOM_OUT,     ID_PAN,     ID_CURSOR, ID_GRID,      ID_FIT_X,
        ID_FIT_Y,  ID_LEGEND,  ID_CURVE_ON_OFF, ID_MEASURE, ID_RESET,  ID_PROPERTIES};
    // The chart's notices this window acts on.
    static constexpr UINT kChartRightButtonUp = CChart::kRightButtonUp;
    static constexpr UINT kChartCurveSelected = CChart::kCurveHover;
    static constexpr UINT_PTR kTimerShowTooltip = 2;
    static constexpr UINT_PTR kTimerHideTooltip = 3;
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

    // The store the chart draws from: a record kept by its owner (the measuring run's) in place of
    // the window's own; given before Create, so the chart never points into the store it replaces.
    void UseRecord(std::shared_ptr<CDataManager> record);
    // The store for a run: points per curve and the number of curves that get them.
    void ReallocateMemory(int pointsPerCurve, int curves);
    // The curve's new point count, or 0 before the store is ready (the first such call in the
    // process shows a message).
    int AddPoint(int curve, double x, double y);
    // Empties the curve; a tooltip on the chart, shown or waiting for its delay, goes with it.
    bool ClearCurve(int curve);
    // Takes the curve's newest point back; the chart shows it gone at its next redraw.
    bool RemoveLastPoint(int curve);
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
    // Changes made while a batch is open are drawn once, when the last batch closes: a settings
    // change of several curves and the X range paints the chart once rather than at every step.
    class RedrawBatch {
    public:
        explicit RedrawBatch(CGraphicDisplayWnd& wnd) : m_wnd(wnd) { ++m_wnd.m_nRedrawBatches; }
        ~RedrawBatch() {
            if (--m_wnd.m_nRedrawBatches == 0 && m_wnd.m_bRedrawPending) m_wnd.Redraw();
        }
        RedrawBatch(const RedrawBatch&) = delete;
        RedrawBatch& operator=(const RedrawBatch&) = delete;

    private:
        CGraphicDisplayWnd& m_wnd;
    };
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

    // Chart settings by curve or axis index. A setter with an index outside the chart's curves (Y
    // axes) does nothing; one inside redraws the chart. A getter outside answers its default.
    void SetCurveLineStyle(int curve, int style);
    int GetCurveLineStyle(int curve) const;
    void SetCurveLineSize(int curve, int size);
    int GetCurveLineSize(int curve) const;
    void SetCurveMarkerSymbol(int curve, int symbol);
    int GetCurveMarkerSymbol(int curve) const;
    void SetCurveMarkerSize(int curve, int size);
    int GetCurveMarkerSize(int curve) const;
    void SetCurveMarkerType(int curve, int type);
    int GetCurveMarkerType(int curve) const;
    void SetCurveShowMarker(int curve, bool show);
    bool GetCurveShowMarker(int curve) const;
    void SetCurveLabel(int curve, std::string_view label);
    std::string GetCurveLabel(int curve) const;
    void SetCurveColor(int curve, COLORREF colour);
    COLORREF GetCurveColor(int curve) const;
    void SetCurveVisible(int curve, bool visible);
    void SetYAxisAutoScale(int axis, bool on);
    bool GetYAxisAutoScale(int axis) const;
    void SetYAxisDisplayFmt(int axis, std::string_view format);
    std::string GetYAxisDisplayFmt(int axis) const;
    void SetYAxisLabel(int axis, std::string_view label);
    std::string GetYAxisLabel(int axis) const;
    void SetYAxisColor(int axis, COLORREF colour);
    COLORREF GetYAxisColor(int axis) const;
    void SetXAxisColor(COLORREF colour);
    COLORREF GetXAxisColor() const;
    void SetXAxisLabel(std::string_view label);
    std::string GetXAxisLabel() const;
    void SetXAxisTimeAsInteger(bool on);
    void SetXAxisAutoScale(bool on);
    // The chart's colours are given to it once, when it is built; these keep the window's own and
    // redraw.
    void SetInnerColor(COLORREF colour);
    COLORREF GetInnerColor() const { return m_crInner; }
    void SetBackColor(COLORREF colour);
    COLORREF GetBackColor() const { return m_crBack; }
    void SetOuterColor(COLORREF colour);
    COLORREF GetOuterColor() const { return m_crOuter; }
    // Stores the interval's ends only.
    void SetXInterval(double left, double right) {
        m_dLeft = left;
        m_dRight = right;
    }
    // The x axis's decimals for a span of x values: 3 below 0.2, 2 below 1, 1 below 5, else 0. The
    // chart is told only when the choice differs from the last one of any window.
    void SetXAxisDecimalsForSpan(double min, double max);
    static int XAxisDecimalsForSpan(double span);
    void SetUserString1(std::string_view text);
    std::string GetUserString1() const { return m_strUser1; }
    void SetUserString2(std::string_view text);
    std::string GetUserString2() const { return m_strUser2; }

    // The commands of the context menu, also called from code.
    bool SelectCurve(int curve);
    void ZoomIn();
    // Every axis back to its full range, scaled again to readable ticks.
    void ZoomOut();
    void PanMode();
    void CursorMode();
    // The new grid flag of X axis 0.
    bool ToggleGrid();
    void FitXAxis();
    void FitYAxis();
    // The new legend flag.
    bool ToggleLegend();
    void MeasureMode();
    // Back to the select mode without interaction, with no curve selected: without interaction no
    // click could take a selection back.
    void ResetMode();
    void ShowProperties(int unused = 0);
    void HideProperties();
    // Writes the three text tables into the shown property sheet.
    void ApplyDlgTexts();
    CChartPage* GetPropertySheet() const { return m_pSheet.get(); }

    // Output and files. The picture of the last painting, or the chart painted at a size.
    bool SaveBitmap(const std::string& path, std::string* error = nullptr);
    bool SaveBitmap(const std::string& path, CSize size, std::string* error = nullptr);
    std::vector<std::uint8_t> GetClientDIB();
    void Print(CPrintDC* dc, DWORD flags);
    bool PrintToDC(CPrintDC* dc);
    bool PrintToDC(CPrintDC* dc, int left, int top, int right, int bottom);
    // The chart's look (properties, zoom history, objects) without its curves.
    bool SaveChart(const std::string& path);
    bool LoadChart(const std::string& path);
    // The curves as a delimited file: columns X1, Y1, X2, Y2, ... with one row per point of the
    // longest curve, a shorter curve's columns ending with its points. Written only when a curve has
    // a point; a file that cannot be written is said in a message. True when the columns were made
    // (and written).
    bool ExportDataFile(const std::string& path, const std::string& delimiter);
    // Curve i from columns 2i and 2i + 1 of such a file, each curve as long as its own columns; the
    // curves are shown and the x range spans the x values read. A file that cannot be read is said
    // in a message and the curves stay as they were. True when a point was read.
    bool ImportDataFile(const std::string& path, const std::string& delimiter);

    // Texts of the context menu (in menu order; an empty text leaves the entry out), the tooltip
    // and the property pages.
    void SetMenuText(int item, std::string_view text);
    const std::string& GetMenuText(int item) const { return m_strMenu[static_cast<std::size_t>(item)]; }
    void SetSelectText(std::string_view t) { SetMenuText(0, t); }
    std::string GetSelectText() const { return m_strMenu[0]; }
    void SetZoomInText(std::string_view t) { SetMenuText(1, t); }
    std::string GetZoomInText() const { return m_strMenu[1]; }
    void SetZoomOutText(std::string_view t) { SetMenuText(2, t); }
    std::string GetZoomOutText() const { return m_strMenu[2]; }
    void SetPanText(std::string_view t) { SetMenuText(3, t); }
    std::string GetPanText() const { return m_strMenu[3]; }
    void SetCursorText(std::string_view t) { SetMenuText(4, t); }
    std::string GetCursorText() const { return m_strMenu[4]; }
    void SetGridText(std::string_view t) { SetMenuText(5, t); }
    std::string GetGridText() const { return m_strMenu[5]; }
    void SetFitXText(std::string_view t) { SetMenuText(6, t); }
    std::string GetFitXText() const { return m_strMenu[6]; }
    void SetFitYText(std::string_view t) { SetMenuText(7, t); }
    std::string GetFitYText() const { return m_strMenu[7]; }
    void SetLegendText(std::string_view t) { SetMenuText(8, t); }
    std::string GetLegendText() const { return m_strMenu[8]; }
    void SetCurveOnOffText(std::string_view t) { SetMenuText(9, t); }
    std::string GetCurveOnOffText() const { return m_strMenu[9]; }
    void SetMeasureText(std::string_view t) { SetMenuText(10, t); }
    std::string GetMeasureText() const { return m_strMenu[10]; }
    void SetResetText(std::string_view t) { SetMenuText(11, t); }
    std::string GetResetText() const { return m_strMenu[11]; }
    void SetPropertiesText(std::string_view t) { SetMenuText(12, t); }
    std::string GetPropertiesText() const { return m_strMenu[12]; }
    // The tooltip's first line takes the curve's number in place of "%i" (or "%d"); its value lines
    // take, in order, x, the X axis's title, y and the curve's name in place of "%f" (with its
    // precision), "%s", "%f" and "%s". The texts are read by the window's own formatter, never as a
    // printf format, so no text can make it read what was not given.
    void SetTooltipTitleFormat(std::string_view t) { m_strTooltipTitleFmt = t; }
    std::string GetTooltipTitleFormat() const { return m_strTooltipTitleFmt; }
    void SetTooltipValueFormat(std::string_view t) { m_strTooltipValueFmt = t; }
    std::string GetTooltipValueFormat() const { return m_strTooltipValueFmt; }
    // Milliseconds from a curve's selection to its tooltip (0 or less: none) and that it stays; its
    // least size in pixels (0: none), which a longer text makes larger.
    void SetTooltipDelay(int ms) { m_nTooltipDelay = ms; }
    int GetTooltipDelay() const { return m_nTooltipDelay; }
    void SetTooltipDuration(int ms) { m_nTooltipDuration = ms; }
    int GetTooltipDuration() const { return m_nTooltipDuration; }
    void SetTooltipWidth(int px) { m_nTooltipWidth = px; }
    int GetTooltipWidth() const { return m_nTooltipWidth; }
    void SetTooltipHeight(int px) { m_nTooltipHeight = px; }
    int GetTooltipHeight() const { return m_nTooltipHeight; }
    int GetSelectedCurve() const { return m_nSelectedCurve; }
    bool IsTooltipShown() const { return m_bTooltipShown; }
    CChartLabel* GetTooltip() const { return m_pTooltip; }
    // Texts made from the tooltip formats, as the tooltip shows them.
    static std::string FormatTooltipTitle(std::string_view format, int number);
    // Numbers are written with decimalSign as their decimal point.
    static std::string FormatTooltipValues(std::string_view format, double x, std::string_view xTitle,
                                           double y, std::string_view curveName, char decimalSign = '.');
    // The decimal sign of the UI language, for the chart's numbers and the tooltip's.
    void SetDecimalSign(char sign);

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
    // The right button released over the chart: the context menu at the mouse, its choice run.
    void OnChartContextMenu();
    // A curve selected on the chart (-1: none): its tooltip follows after the delay.
    void OnCurveSelected(int curve);
    // What a menu choice does.
    void OnMenuCommand(UINT id);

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
    bool HasCurve(int curve) const { return m_pGraph && curve >= 0 && curve < m_pGraph->GetCurveCount(); }
    bool HasYAxis(int axis) const { return m_pGraph && axis >= 0 && axis < m_pGraph->GetYAxisCount(); }
    // A setting of a curve or axis by index: changed (and the chart redrawn) only for an index inside
    // the chart; read, or the fallback outside it.
    template <typename Change>
    void ChangeCurve(int curve, Change change);
    template <typename Change>
    void ChangeYAxis(int axis, Change change);
    template <typename Change>
    void ChangeXAxis(Change change);
    template <typename T, typename Read>
    T ReadCurve(int curve, T fallback, Read read) const;
    template <typename T, typename Read>
    T ReadYAxis(int axis, T fallback, Read read) const;
    // Interaction on, select mode; true when the chart then takes the mouse.
    bool BeginInteractiveMode();
    void ShowTooltip();
    void HideTooltip();
    void StopTooltipTimer();
    void FillDefaultDlgTexts();

    std::unique_ptr<CChart> m_pGraph;
    std::unique_ptr<CNiceSliderCtrl> m_pSlider;
    std::unique_ptr<CRangeSlider> m_pRangeSlider;
    std::shared_ptr<CDataManager> m_pDataManager;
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
    std::string m_strTooltipTitleFmt = "Kurve %i";
    std::string m_strTooltipValueFmt = "%f %s\r\n%f %s";
    int m_nTooltipDelay = 2000;
    int m_nSelectedCurve = -1;
    int m_nTooltipDuration = 3000;
    bool m_bTooltipShown = false;
    UINT_PTR m_nTooltipTimer = 0;
    UINT_PTR m_nTooltipHideTimer = 0;
    CChartLabel* m_pTooltip = nullptr;
    int m_nTooltipWidth = 100;
    int m_nTooltipHeight = 50;
    std::string m_strUser1;
    std::string m_strUser2;
    std::unique_ptr<CChartPage> m_pSheet;
    std::vector<DLGTEXTELEMENT> m_AxisDlgTexts;
    std::vector<DLGTEXTELEMENT> m_ChartDlgTexts;
    std::vector<DLGTEXTELEMENT> m_CurveDlgTexts;
    std::string m_strVersion = "1.01";
    std::array<const TDataPoint*, CURVES> m_pShownData{};
    bool m_bBusy = false;
    int m_nRedrawBatches = 0;
    bool m_bRedrawPending = false;
    mutable CCriticalSection m_csData;
    bool m_bNoRefreshTimer = false;
    bool m_bStoreReady = false;

    static inline bool s_bNotReadyMessagePending = true;
    // The x decimals last given to a chart by any window (-1: none yet).
    static inline int s_nLastXDecimals = -1;
};
