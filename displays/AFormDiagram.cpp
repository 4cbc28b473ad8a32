#include "displays/AFormDiagram.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "common/DateTimeText.h"
#include "common/Helpers.h"
#include "controls/docking/DockingBar.h"
#include "displays/DisplayFrame.h"
#include "platform/DialogService.h"
#include "platform/StringTable.h"
#include "platform/gdi/SysColor.h"
#include "platform/wnd/WndDefs.h"
#include "sensorlink/MeasureRunState.h"

namespace {

constexpr int kStrOff = 5158;
constexpr int kStrTime = 5256;
constexpr int kStrSeconds = 5190;
constexpr int kStrChannel = 5321;  // + source: "Kanal A" to "Kanal D"
constexpr int kStrSensor = 5111;
constexpr int kStatorInterface = 5;

std::string Text(int id) {
    return plat::LoadStringOrEmpty(static_cast<UINT>(id));
}

// The first n characters of a UTF-8 text.
std::string FirstChars(const std::string& text, std::size_t n) {
    std::size_t i = 0, count = 0;
    while (i < text.size() && count < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++count;
    }
    return text.substr(0, std::min(i, text.size()));
}

const std::vector<std::pair<int, int>> kChartPageTexts = {
    {-1, 5141},   {-2, 5140},   {2, 5237},    {5002, 5142}, {1001, 5143}, {1002, 5558}, {1003, 5559},
    {6050, 5560}, {6076, 5561}, {1004, 5562}, {1005, 5550}, {1006, 5557}, {1007, 5563}, {6052, 5564}};
// The axis page's field 1015 names the axis title: it reads "Bezeichner" ("Label"), as the curve
// page's title field does, not the chart page's "Legende".
const std::vector<std::pair<int, int>> kAxisPageTexts = {
    {-1, 5141},   {-2, 5565},   {2, 5237},    {5002, 5142}, {1015, 5647}, {6002, 5567},
    {6001, 5566}, {6009, 5568}, {6039, 5569}, {6058, 5570}, {6014, 5571}, {6015, 5572},
    {1016, 5136}, {1022, 5573}, {1017, 5574}, {1023, 5575}, {1018, 5576}, {1024, 5577},
    {1019, 5578}, {1025, 5579}, {1020, 5580}, {1021, 5581}, {1026, 5582}};
const std::vector<std::pair<int, int>> kCurvePageTexts = {
    {-1, 5141},   {-2, 5641},   {2, 5237},    {5002, 5142}, {1010, 5642}, {1011, 5643},
    {1012, 5644}, {1013, 5645}, {6009, 5568}, {1008, 5647}, {1014, 5647}, {6038, 5570},
    {6062, 5648}, {6059, 5649}, {6011, 5650}, {6012, 5651}, {1009, 5652}};

}  // namespace

CAFormDiagram::CAFormDiagram() = default;

CAFormDiagram::~CAFormDiagram() {
    ReleaseHandle();
}

BOOL CAFormDiagram::Create(CWnd* parent, const CRect& rect) {
    return CWnd::Create(parent, rect, WS_CHILD | WS_VISIBLE, 0);
}

BOOL CAFormDiagram::CreateInWidget(QWidget* host, const CRect& rect) {
    return CWnd::CreateInWidget(host, rect, WS_CHILD | WS_VISIBLE, 0);
}

void CAFormDiagram::OnInitialUpdate() {
    OneTimeInit();
}

void CAFormDiagram::OneTimeInit() {
    if (m_nOneTime == 0) return;
    m_pFrame = GetDisplayFormFrame();
    if (m_pFrame)
        ::PostMessage(m_pFrame->GetMainWindow(), WM_REGISTER_DIAGRAM_FORM, reinterpret_cast<WPARAM>(this),
                      kFormRegistered);
    const CRect client = GetClientRect();
    const CRect inner(9, 9, std::max(10, client.right - 10), std::max(10, client.bottom - 10));
    if (m_chart.Create(this, inner, WS_CHILD | WS_VISIBLE, IDC_CHART)) m_chart.Create(this, IDC_CHART, 0);
    m_pChart = &m_chart;
    for (int i = 0; i < 4; ++i) m_chart.SetCurveLineSize(i, 1);
    SetContextMenuTexts();
    HandAltKeyFromFloatingBar(*this);
    m_nOneTime = 0;
}

// The chart's texts follow a language change made while the diagram was not on show.
void CAFormDiagram::OnShowWindow(BOOL show, UINT /*status*/) {
    if (show && m_pFrame && !m_pFrame->IsSetupPending()) SetContextMenuTexts();
}

int CAFormDiagram::LanguageOffset() const {
    return m_pFrame ? m_pFrame->Displays().GetLanguageOffset() : 0;
}

bool CAFormDiagram::IsDiagramBar(const CDockingBar* bar) const {
    const IMainFrameServices* frame = GetMainFrameServices();
    return bar && frame && frame->GetDiagramBar() == bar;
}

void CAFormDiagram::FitToBar(const CDockingBar* bar, CRect client) {
    if (!IsDiagramBar(bar)) return;
    MoveWindow(0, 0, client.Width(), client.Height());
    if (m_chart.IsCreated())
        m_chart.MoveWindow(client.left + 9, client.top + 9, client.Width() - kChartMargins,
                           client.Height() - kChartMargins);
}

void CAFormDiagram::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    // The chart keeps a 9-pixel frame inside the form, as the diagram bar's fitting gives it.
    if (m_chart.IsCreated())
        m_chart.MoveWindow(9, 9, std::max(1, cx - kChartMargins), std::max(1, cy - kChartMargins));
}

void CAFormDiagram::OnPaint(CDC& dc) {
    dc.FillSolidRect(GetClientRect(), GetSysColor(COLOR_BTNFACE));
    // The chart paints in the same round as the form.
    if (m_nOneTime == 0 && IsWindowVisible() && m_pChart) m_pChart->Invalidate(FALSE);
}

UINT CAFormDiagram::RedrawPeriod(double xStep) {
    const int p = static_cast<int>(xStep * 1000.0);
    if (p < 450) return 450;
    return static_cast<UINT>(std::max(2 * p / 3, 450));
}

void CAFormDiagram::InitChartForMeasurement(bool clearCurves) {
    m_bChartActive = true;
    m_bOutOfMemory = false;
    m_bFirstPointsDone = false;
    m_nFirstPointCountdown = 2;
    if (clearCurves && m_pChart) {
        for (int i = 0; i < 4; ++i) {
            m_chart.ClearCurve(i);
            ResetPointCounter(i);
        }
        m_chart.ResetMode();
        m_chart.ZoomOut();
    }
    const DiagramRunSettings s = m_pFrame ? m_pFrame->GetDiagramSettings() : DiagramRunSettings{};
    m_dXStep = s.dMeasuringPeriod;
    m_dPointPeriod = std::max(1, s.nReductionFactor) * m_dXStep;
    m_nXSource = s.nXSource;
    m_bXEnabled = s.bXEnabled;
    for (std::size_t i = 0; i < 4; ++i) {
        ChannelFormat(static_cast<int>(i), &m_nChannelDecimals[i]);
        m_nCurveSource[i] = s.nChannelSource[i];
        m_bCurveVisible[i] = s.bChannelOn[i] && s.nChannelSource[i] >= 1;
    }
    if (!m_bXEnabled) m_nXSource = -1;
    KeepRunChannelTexts();
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<std::size_t>(i);
        if (!m_bCurveVisible[c]) {
            m_nCurveSource[c] = -1;
            m_chart.SetYAxisColor(i, 0xC0C0C0);
        } else {
            m_chart.SetYAxisColor(i, 0);
        }
    }
    SetAxisAndCurveTexts(LanguageOffset());
    m_dCurrentX = m_nXSource >= kChannelA && m_nXSource <= kChannelA + 3 ? -1000.0 : 0.0;
    m_dXMin = 1e99;
    m_dXMax = -1e99;
    m_nRedrawPeriod = RedrawPeriod(m_dXStep);
    SetTimer(kTimerRedraw, m_nRedrawPeriod);
}

// The axes and curves of the run on the chart: named in the language of the offset, with what the
// run's channels were measured in.
void CAFormDiagram::SetAxisAndCurveTexts(int offset) {
    const RunChannelTexts* run = m_sRunChannels.bKept ? &m_sRunChannels : nullptr;
    if (m_nXSource < 1) {
        m_chart.SetXAxisLabel("");
        m_bXEnabled = false;
    } else {
        m_chart.SetXAxisLabel(SourceLabel(m_nXSource, offset, false, run));
        SourceFormat(m_nXSource, &m_nXDecimals, run);
    }
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<std::size_t>(i);
        const int source = m_nCurveSource[c];
        if (source < 2) {
            m_chart.SetYAxisLabel(i, "");
            m_chart.SetCurveLabel(i, "");
            m_chart.SetYAxisDisplayFmt(i, "%0.0f");
            m_bCurveVisible[c] = false;
        } else {
            m_chart.SetYAxisLabel(i, SourceLabel(source, offset, true, run));
            m_chart.SetCurveLabel(i, SourceLabel(source, offset, false, run));
            m_chart.SetYAxisDisplayFmt(i, SourceFormat(source, nullptr, run));
            m_chart.SetCurveColor(i, kCurveColours[c]);
        }
    }
}

int CAFormDiagram::RecordOfChannel(int channel, bool multi) const {
    if (multi && m_pFrame) return m_pFrame->GetSensorIndex(channel);
    return channel;
}

std::string CAFormDiagram::SourceLabel(int source, int offset, bool twoLines,
                                       const RunChannelTexts* run) const {
    std::string name, unit;
    const int activePorts = m_pFrame ? m_pFrame->Displays().GetCountActivePorts() : 1;
    if (source == kOff) {
        name = Text(kStrOff + offset);
        unit = "N.L";
    } else if (source == kTime) {
        name = Text(kStrTime + offset);
        unit = Text(kStrSeconds + offset);
    } else if (source >= kChannelA && source <= kChannelA + 3) {
        const bool multi = run ? run->bMulti : activePorts >= 2;
        if (multi)
            name = FirstChars(Text(kStrSensor + offset), 4) + "." + std::to_string(source - 1);
        else
            name = Text(kStrChannel + source + offset);
        unit = run ? run->astrUnit[static_cast<std::size_t>(source - kChannelA)]
                   : ChannelUnit(source - kChannelA, multi);
    } else {
        name = "n.a.";
        unit = "default";
    }
    return twoLines ? name + "\n[" + unit + "]" : name + " [" + unit + "]";
}

std::string CAFormDiagram::SourceFormat(int source, int* decimals, const RunChannelTexts* run) const {
    if (source == kTime) return "%0.2f";
    if (source >= kChannelA && source <= kChannelA + 3) {
        if (!run) return ChannelFormat(source - kChannelA, decimals);
        const auto c = static_cast<std::size_t>(source - kChannelA);
        if (decimals) *decimals = run->anDecimals[c];
        return run->astrFormat[c];
    }
    return "n.a.";
}

std::string CAFormDiagram::ChannelUnit(int channel, bool multi) const {
    if (!m_pFrame) return "";
    const ChannelDisplayRecord& r = m_pFrame->Displays().ChannelDisplay(RecordOfChannel(channel, multi));
    if (r.nSelectedUnit < 0 || r.nSelectedUnit >= ChannelDisplayRecord::UNITS) return "";
    return r.astrUnitText[static_cast<std::size_t>(r.nSelectedUnit)];
}

// Taken from the channel records as a run starts.
void CAFormDiagram::KeepRunChannelTexts() {
    RunChannelTexts kept;
    kept.bMulti = m_pFrame && m_pFrame->Displays().GetCountActivePorts() >= 2;
    for (std::size_t c = 0; c < 4; ++c) {
        kept.astrUnit[c] = ChannelUnit(static_cast<int>(c), kept.bMulti);
        kept.astrFormat[c] = ChannelFormat(static_cast<int>(c), &kept.anDecimals[c]);
    }
    kept.bKept = true;
    m_sRunChannels = std::move(kept);
}

std::string CAFormDiagram::ChannelFormat(int channel, int* decimals) const {
    if (!m_pFrame) {
        if (decimals) *decimals = 0;
        return "%0.0f";
    }
    IDisplayFrame& displays = m_pFrame->Displays();
    // Channel B of a single interface amplifier with a digital input is its plain input.
    if (channel == 1 && displays.GetCountActivePorts() < 2) {
        const SENSORRECORD& s = displays.SensorRecord(0);
        if (s.byStatorId == kStatorInterface && s.bAmxUsb && !s.bNoDigitalInput) {
            if (decimals) *decimals = 0;
            return "%0.1f";
        }
    }
    const int n = std::clamp(displays.ChannelDisplay(m_pFrame->GetSensorIndex(channel)).nDecimals, 0, 8);
    if (decimals) *decimals = n;
    char format[8];
    std::snprintf(format, sizeof format, "%%0.%df", n);
    return format;
}

void CAFormDiagram::RoundToChannelDecimals(std::array<double, 4>& values, bool multi,
                                           const std::uint8_t* active) const {
    if (!m_pFrame) return;
    for (int i = 0; i < 4; ++i) {
        if (!active[i]) continue;
        const int decimals = m_pFrame->Displays().ChannelDisplay(RecordOfChannel(i, multi)).nDecimals;
        values[static_cast<std::size_t>(i)] = RoundToDecimals(values[static_cast<std::size_t>(i)], decimals);
    }
}

int CAFormDiagram::GetMaxCounterOfActiveSensors() const {
    int most = 0;
    for (std::size_t i = 0; i < 4; ++i)
        if (m_bLastActive[i]) most = std::max(most, m_nPointCounter[i]);
    return most;
}

void CAFormDiagram::ResetPointCounter(int channel) {
    if (channel >= 0 && channel < 4) m_nPointCounter[static_cast<std::size_t>(channel)] = 0;
}

void CAFormDiagram::AddMeasuredPoint(const double* values, bool multi, const std::uint8_t* active,
                                     const std::array<int, 4>& curveOfChannel, double* xOut) {
    for (std::size_t i = 0; i < 4; ++i) m_bLastActive[i] = active[i] != 0;
    // The limit counts the points of every active channel, not only those of channel A.
    if (m_pRunState && m_pRunState->bPointLimit && GetMaxCounterOfActiveSensors() >= m_pRunState->nPointLimit)
        return;

    m_sBeforeLast = {m_dLastValues, m_dXMin, m_dXMax};
    // Rounded for the chart only: the caller's values stay as they are.
    std::array<double, 4> v = {values[0], values[1], values[2], values[3]};
    RoundToChannelDecimals(v, multi, active);
    for (std::size_t i = 0; i < 4; ++i) m_dLastValues[i] = active[i] ? v[i] : kInactiveValue;
    if (!m_bChartActive) return;

    const bool xFromChannel = m_nXSource >= kChannelA && m_nXSource <= kChannelA + 3;
    if (xFromChannel) m_dCurrentX = v[static_cast<std::size_t>(m_nXSource - kChannelA)];
    m_dXMin = std::min(m_dXMin, m_dCurrentX);
    m_dXMax = std::max(m_dXMax, m_dCurrentX);
    if (!m_bFirstPointsDone && --m_nFirstPointCountdown <= 0) m_bFirstPointsDone = true;
    for (std::size_t i = 0; i < 4; ++i) m_dY[i] = active[i] ? v[i] : 0.0;

    const bool record = m_pFrame && m_pFrame->HasRunRecord();
    double plottedX = m_dCurrentX;
    if (m_nXSource != kTime) {
        double reduced = 0.0;
        if (m_pFrame && m_pFrame->ReduceByAveraging(0, m_dCurrentX, &reduced))
            plottedX = RoundToDecimals(reduced, m_nXDecimals);
        else
            plottedX = RoundToDecimals(m_dCurrentX, m_nXDecimals);
    }
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<std::size_t>(i);
        const int curve = curveOfChannel[c];
        if (!active[i] || curve < 0 || curve > 3) continue;
        double y = 0.0;
        bool add = false;
        if (m_pFrame && m_pFrame->ReduceByAveraging(i + 1, m_dY[c], &y)) {
            y = RoundToDecimals(y, m_nChannelDecimals[c]);
            add = true;
        } else if (!record) {
            y = RoundToDecimals(m_dY[c], m_nChannelDecimals[c]);
            add = true;
        }
        if (!add) continue;
        const int count = m_chart.AddPoint(curve, plottedX, y);
        if (count >= 0)
            m_nPointCounter[c] = count;
        else if (count == CDataManager::OUT_OF_MEMORY)
            OnOutOfMemory();
    }
    if (m_nXSource == kTime && xOut) {
        *xOut = m_dCurrentX;
        m_dCurrentX += m_dXStep;
    }
    if (xOut && *xOut >= 2.0) *xOut += 1e-8;
}

// The newest point of each curve that the last vector reached (those as long as the longest: a
// channel's curve only shorter when the vector had none for it).
void CAFormDiagram::DropLastVector() {
    CDataManager& store = m_chart.Store();
    int longest = 0;
    for (int curve = 0; curve < 4; ++curve) longest = std::max(longest, store.StoredCount(curve));
    if (longest == 0) return;
    for (int curve = 0; curve < 4; ++curve)
        if (store.StoredCount(curve) == longest) m_chart.RemoveLastPoint(curve);
    m_dLastValues = m_sBeforeLast.values;
    m_dXMin = m_sBeforeLast.xMin;
    m_dXMax = m_sBeforeLast.xMax;
}

void CAFormDiagram::UpdateChart(int mode) {
    if (m_pFrame && m_pFrame->IsTriggerWaiting()) {
        KillTimer(kTimerRedraw);
        if (mode != 1) SetTimer(kTimerRedraw, 50);
        return;
    }
    KillTimer(kTimerRedraw);
    const bool timeAxis = m_nXSource == kTime;
    const bool full = !(timeAxis && m_dXMax >= kWindowSeconds && mode != 1);
    const bool shown = !m_pFrame || m_pFrame->GetDiagramShownFlag() == 1;
    if (full || (m_bFirstPointsDone && shown)) {
        // Every curve's settings and the X range are changed before the chart is drawn, once: each
        // step drawn on its own held the window for a whole redraw of every point.
        const CGraphicDisplayWnd::RedrawBatch batch(m_chart);
        for (int i = 0; i < 4; ++i) {
            if (m_bCurveVisible[static_cast<std::size_t>(i)]) {
                m_chart.showCurve(i, true, true, true);
                if (full) m_chart.SetYAxisAutoScale(i, true);
            } else {
                m_chart.showCurve(i, false, false, false);
            }
        }
        // The x range is the run's again, set below: it gets readable ticks as the curves' axes do,
        // also after the cursor, a pan or the wheel switched its scaling off.
        if (full) m_chart.SetXAxisAutoScale(true);
        // Until a point has come there is no range of x to show: the axis keeps the one it has,
        // not the marks that wait for the first point.
        const bool anyPoint = m_dXMin <= m_dXMax;
        if (timeAxis) {
            if (m_dXMax < kWindowSeconds || mode == 1 || m_dPointPeriod >= 0.05) {
                if (anyPoint) m_chart.SetXRange(m_dXMin, m_dXMax);
            } else {
                m_chart.SetIntervalWidth(kWindowSeconds);
            }
        } else if (m_nXSource >= kChannelA && anyPoint) {
            m_chart.SetXRange(m_dXMin, m_dXMax);
        }
        Invalidate(FALSE);
    }
    if (m_dXStep < 0.02) m_nRedrawPeriod = 3600;
    if (mode != 1) SetTimer(kTimerRedraw, m_nRedrawPeriod);
}

void CAFormDiagram::ReadyForUse() {
    if (!m_pFrame) return;
    m_pFrame->SetStatusMessage(kStrReady);
    m_pFrame->FocusMeasuringPane();
    m_pFrame->EndWaitCursorOnce();
}

void CAFormDiagram::StartAutoStoreDiagram() {
    m_bChartActive = false;
    if (!m_pFrame || m_pFrame->IsTriggerWaiting()) return;
    const int mode = m_pFrame->GetDiagramAutoStorageMode();
    if (mode == 1 || mode == 2) {
        const std::string folder = m_pFrame->GetDiagramFolder();
        // No name without a usable folder and prefix: nothing is written anywhere else instead.
        const std::string name =
            m_pFrame->CreateDiagramFolder(folder) ? m_pFrame->MakeAutoSaveDiagramName() : std::string();
        if (!name.empty()) {
            // Painted off the screen at the capture's size: a bar floated over the main window at
            // every run's end would take the clicks meant for Stop and Trigger.
            m_pFrame->PrepareDiagramCaptureOffScreen();
            SetTimer(kTimerAutoStore, 1);
        } else {
            m_pFrame->UpdateDisplays(5);
            ReadyForUse();
            // A box stands in an event loop of its own: the end of the run that asked for the save
            // (its values written, its record kept) is through before it comes.
            m_strFailedFolder = folder;
            SetTimer(kTimerFolderFailed, 1);
        }
        return;
    }
    ReadyForUse();
}

// The bar may take a moment to reach the capture's size on the screen; the picture does not wait
// for it: it is painted at the size the chart takes in a bar of that size. The chart window's
// sliders are no part of the picture: it is the chart's own area, as on the screen.
CSize CAFormDiagram::CaptureChartSize() const {
    const CRect capture = m_pFrame ? m_pFrame->GetCaptureRect() : CRect();
    const IMainFrameServices* frame = GetMainFrameServices();
    CDockingBar* bar = frame ? frame->GetDiagramBar() : nullptr;
    CRect window;
    if (capture.IsRectEmpty() || !bar) {
        if (!m_chart.IsCreated()) return CSize();
        window = m_chart.GetClientRect();
    } else {
        const CRect client = bar->PaneClientRect(DockArea::Float, capture.Size());
        window = CRect(0, 0, client.Width() - kChartMargins, client.Height() - kChartMargins);
    }
    CRect chart, slider, rangeSlider;
    m_chart.ComputeLayout(window, &chart, &slider, &rangeSlider);
    return chart.Size();
}

bool CAFormDiagram::SaveCapture(const std::string& path, std::string* error) {
    const CSize size = CaptureChartSize();
    if (size.cx > 0 && size.cy > 0) return m_chart.SaveBitmap(path, size, error);
    return m_chart.SaveBitmap(path, error);
}

void CAFormDiagram::OnOutOfMemory() {
    if (m_bOutOfMemory) return;
    m_bOutOfMemory = true;
    if (m_pFrame) m_pFrame->StopRunForLackOfMemory();
    // Told once the value that found the memory exhausted has gone its way.
    SetTimer(kTimerOutOfMemory, 1);
}

void CAFormDiagram::OnTimer(UINT_PTR id) {
    switch (id) {
        case kTimerOutOfMemory:
            KillTimer(id);
            AfxMessageBox(kOutOfMemoryText, MB_OK | MB_ICONEXCLAMATION);
            break;
        case kTimerFolderFailed: {
            KillTimer(id);
            const int offset = LanguageOffset();
            AfxMessageBox(Text(kStrFolderFailed1 + offset) + " '" + m_strFailedFolder + "' " +
                              Text(kStrFolderFailed2 + offset),
                          MB_OK);
            break;
        }
        case kTimerRedraw:
            UpdateChart(0);
            break;
        case kTimerAutoStore:
            KillTimer(id);
            if (m_pFrame) {
                const std::string path = m_pFrame->PreparedDiagramName() + ".bmp";
                std::string reason;
                const bool saved = SaveCapture(path, &reason);
                m_pFrame->RestoreDiagramBar();
                if (!m_pFrame->IsSensorRemoved()) {
                    m_pFrame->UpdateDisplays(5);
                    m_pFrame->SetStatusMessage(kStrReady);
                    m_pFrame->FocusMeasuringPane();
                }
                m_pFrame->EndWaitCursorOnce();
                // Told before the cycle goes on: what follows reads the state as it is then.
                if (!saved) m_pFrame->ReportDiagramNotSaved(path, reason);
                if (m_pFrame->IsClosePending())
                    ::PostMessage(m_pFrame->GetMainWindow(), WM_CLOSE, 0, 0);
                else
                    m_pFrame->OnAutoStorageDone(0);
            }
            break;
        case kTimerSaveChosen:
            KillTimer(id);
            if (m_pFrame) {
                const std::string path = m_pFrame->GetChosenDiagramPath();
                std::string reason;
                const bool saved = SaveCapture(path, &reason);
                m_pFrame->RestoreDiagramBar();
                m_pFrame->EndWaitCursorOnce();
                if (!saved) m_pFrame->ReportDiagramNotSaved(path, reason);
            }
            break;
        case kTimerSavePrint:
            KillTimer(id);
            if (m_pFrame) {
                SaveCapture(m_pFrame->GetTempDiagramPath());
                m_pFrame->RestoreDiagramBar();
                m_pFrame->PrintDiagramPage();
                m_pFrame->EndWaitCursorOnce();
            }
            break;
        default:
            break;
    }
    CWnd::OnTimer(id);
}

void CAFormDiagram::BuildDlgTexts(
    const std::vector<std::pair<int, int>>& rows, int offset,
    void (CGraphicDisplayWnd::*set)(const std::vector<CGraphicDisplayWnd::DLGTEXTELEMENT>&)) {
    m_DlgTexts.clear();
    for (const auto& [control, string] : rows) m_DlgTexts.push_back({control, Text(string + offset)});
    (m_chart.*set)(m_DlgTexts);
}

void CAFormDiagram::SetContextMenuTexts() {
    const int offset = LanguageOffset();
    const bool german = offset == 0;
    const std::array<std::string, CGraphicDisplayWnd::kMenuTexts> menu = {
        "",
        "Zoom in",
        "Zoom out",
        german ? "Verschieben" : "Scrolling",
        "Cursor",
        german ? "Raster ein/aus" : "Grid on/off",
        "",
        "",
        german ? "Legende anzeigen" : "show Legend",
        "",
        "",
        "",
        ""};
    for (int i = 0; i < CGraphicDisplayWnd::kMenuTexts; ++i)
        m_chart.SetMenuText(i, menu[static_cast<std::size_t>(i)]);
    BuildDlgTexts(kChartPageTexts, offset, &CGraphicDisplayWnd::SetChartDlgTexts);
    BuildDlgTexts(kAxisPageTexts, offset, &CGraphicDisplayWnd::SetAxisDlgTexts);
    BuildDlgTexts(kCurvePageTexts, offset, &CGraphicDisplayWnd::SetCurveDlgTexts);
    // The chart writes its numbers with the decimal sign the displays use in this language.
    const std::string sign = LocalizeDecimalSeparator(offset, ".");
    m_chart.SetDecimalSign(sign.size() == 1 ? sign[0] : '.');
    SetAxisAndCurveTexts(offset);
    if (m_pChart) m_pChart->Redraw();
}
