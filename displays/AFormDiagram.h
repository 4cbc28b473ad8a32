#pragma once
// The diagram of a run: the live chart set up from the run's chart settings (axes, labels, formats
// and colours), every recorded value vector added as points, the chart redrawn on a timer with a
// moving 60-second window on a time axis, and the chart saved as a picture at the end of a run or
// on request.

#include <array>
#include <string>
#include <vector>

#include "controls/docking/FrameServices.h"
#include "displays/DisplayFormFrame.h"
#include "displays/GraphicDisplayWnd.h"
#include "displays/RunPlot.h"
#include "platform/wnd/Wnd.h"

struct MeasureRunState;

class CAFormDiagram : public CWnd, public IDiagramForm, public IRunPlot {
public:
    static constexpr UINT IDC_CHART = 1209;
    static constexpr UINT_PTR kTimerRedraw = 6;
    static constexpr UINT_PTR kTimerAutoStore = 10;
    static constexpr UINT_PTR kTimerSaveChosen = 11;
    static constexpr UINT_PTR kTimerSavePrint = 12;
    static constexpr UINT_PTR kTimerOutOfMemory = 13;
    static constexpr UINT_PTR kTimerFolderFailed = 14;
    static constexpr const char* kOutOfMemoryText =
        "The memory for the values of the run is exhausted: the run was stopped. The values recorded "
        "up to this point are kept.";
    static constexpr double kInactiveValue = 8888888888.0;
    static constexpr double kWindowSeconds = 60.0;
    // The chart keeps 9 pixels to the form's left and top edges and 10 to the others.
    static constexpr int kChartMargins = 19;
    static constexpr std::array<COLORREF, 4> kCurveColours = {0xFF0000, 0x0000FF, 0x008000, 0x4F4F2F};
    static constexpr int kStrReady = 5270;
    static constexpr int kStrFolderFailed1 = 5289;
    static constexpr int kStrFolderFailed2 = 5290;

    enum ChartSource { kOff = 0, kTime = 1, kChannelA = 2 };

    CAFormDiagram();
    ~CAFormDiagram() override;

    BOOL Create(CWnd* parent, const CRect& rect);
    BOOL CreateInWidget(QWidget* host, const CRect& rect);
    void OnInitialUpdate();

    void InitChartForMeasurement(bool clearCurves);
    // One value vector: the four channel values (left untouched), whether two or more ports are
    // active, the four channel-active bytes, the curve each channel's points go to (-1: none; the
    // run decides it once for the chart and its file), and the x of a time axis (out).
    void AddMeasuredPoint(const double* values, bool multi, const std::uint8_t* active,
                          const std::array<int, 4>& curveOfChannel, double* xOut) override;
    void DropLastVector() override;
    void UpdateChart(int mode);
    void StartAutoStoreDiagram();
    void SetContextMenuTexts();
    void FitToBar(const CDockingBar* bar, CRect client) override;
    // The largest point count among the active channels, 0 when none is active.
    int GetMaxCounterOfActiveSensors() const;
    // The run's state, whose point limit (bPointLimit, nPointLimit) the chart keeps to.
    void SetRunState(const MeasureRunState* run) { m_pRunState = run; }
    void ResetPointCounter(int channel);
    // The frame's save-diagram and print commands.
    void StartSaveChosen() { SetTimer(kTimerSaveChosen, 1); }
    void StartSavePrint() { SetTimer(kTimerSavePrint, 1); }
    // The chart as a ".bmp" file at the size it has in the diagram bar of the last capture (or as
    // it stands when the capture left the bar as it was); false when it cannot be written, with the
    // reason in *error.
    bool SaveCapture(const std::string& path, std::string* error = nullptr);
    // The size of the chart's own area (without the chart window's sliders) in the diagram bar of
    // the last capture; its present size for none.
    CSize CaptureChartSize() const;

    // What the channels of the last run were measured in. Its curves stay on the chart after the
    // run, also when the sensor has gone and its channel records are reset: a later language switch
    // names their axes anew, with the units and decimals the values have.
    struct RunChannelTexts {
        bool bKept = false;
        bool bMulti = false;
        std::array<std::string, 4> astrUnit;
        std::array<std::string, 4> astrFormat;
        std::array<int, 4> anDecimals{};
    };
    // A channel source's name and unit, and its display format: from the run's kept texts, or
    // without them from its channel record as it is.
    std::string SourceLabel(int source, int offset, bool twoLines,
                            const RunChannelTexts* run = nullptr) const;
    std::string SourceFormat(int source, int* decimals, const RunChannelTexts* run = nullptr) const;
    static UINT RedrawPeriod(double xStep);

    CGraphicDisplayWnd& Chart() { return m_chart; }
    bool IsRegistered() const { return m_nOneTime == 0; }
    bool IsChartActive() const { return m_bChartActive; }
    const std::array<double, 4>& LastValues() const { return m_dLastValues; }
    const std::array<int, 4>& PointCounters() const { return m_nPointCounter; }
    // The chart's store refused a point of this run.
    bool IsOutOfMemory() const { return m_bOutOfMemory; }
    double XMin() const { return m_dXMin; }
    double XMax() const { return m_dXMax; }
    double CurrentX() const { return m_dCurrentX; }
    UINT GetRedrawPeriod() const { return m_nRedrawPeriod; }
    int CurveSource(int curve) const { return m_nCurveSource[static_cast<std::size_t>(curve)]; }
    bool CurveVisible(int curve) const { return m_bCurveVisible[static_cast<std::size_t>(curve)]; }

    void OnTimer(UINT_PTR id) override;

protected:
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint(CDC& dc) override;
    void OnShowWindow(BOOL show, UINT status) override;

private:
    void OneTimeInit();
    void SetAxisAndCurveTexts(int offset);
    std::string ChannelFormat(int channel, int* decimals) const;
    std::string ChannelUnit(int channel, bool multi) const;
    void KeepRunChannelTexts();
    int RecordOfChannel(int channel, bool multi) const;
    void RoundToChannelDecimals(std::array<double, 4>& values, bool multi, const std::uint8_t* active) const;
    void BuildDlgTexts(
        const std::vector<std::pair<int, int>>& rows, int offset,
        void (CGraphicDisplayWnd::*set)(const std::vector<CGraphicDisplayWnd::DLGTEXTELEMENT>&));
    void ReadyForUse();
    // A point the store could not take: the run stops with what it has, and the user is told.
    void OnOutOfMemory();
    int LanguageOffset() const;
    bool IsDiagramBar(const CDockingBar* bar) const;

    IDisplayFormFrame* m_pFrame = nullptr;
    std::vector<CGraphicDisplayWnd::DLGTEXTELEMENT> m_DlgTexts;
    int m_nOneTime = 1;
    CGraphicDisplayWnd m_chart;
    CGraphicDisplayWnd* m_pChart = nullptr;
    std::array<bool, 4> m_bCurveVisible{};
    std::array<int, 4> m_nCurveSource = {-1, -1, -1, -1};
    int m_nXSource = -1;
    bool m_bXEnabled = false;
    int m_nXDecimals = 2;
    std::array<int, 4> m_nChannelDecimals{};
    double m_dXMin = 1e99;
    double m_dXMax = -1e99;
    double m_dCurrentX = 0.0;
    std::array<double, 4> m_dY{};
    double m_dXStep = 0.001;
    double m_dPointPeriod = 0.001;
    UINT m_nRedrawPeriod = 450;
    std::array<int, 4> m_nPointCounter{};
    const MeasureRunState* m_pRunState = nullptr;
    std::array<double, 4> m_dLastValues = {kInactiveValue, kInactiveValue, kInactiveValue, kInactiveValue};
    // What the last vector changed, as it was before: the vector can be taken back at a run's end.
    struct BeforeLastVector {
        std::array<double, 4> values = {kInactiveValue, kInactiveValue, kInactiveValue, kInactiveValue};
        double xMin = 1e99;
        double xMax = -1e99;
    } m_sBeforeLast;
    bool m_bChartActive = false;
    bool m_bFirstPointsDone = false;
    int m_nFirstPointCountdown = 2;
    // The active channels of the last vector, for the point limit.
    std::array<bool, 4> m_bLastActive{};
    bool m_bOutOfMemory = false;
    // The folder of the automatic diagram that could not be made, told once the run's end is through.
    std::string m_strFailedFolder;
    RunChannelTexts m_sRunChannels;
};
