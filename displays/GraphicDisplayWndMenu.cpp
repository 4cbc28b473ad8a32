// The user's side of the live chart: the context menu and its commands, the tooltip of the selected
// curve, and the texts of the chart's property sheet.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <initializer_list>
#include <variant>

#include "chart/NumberFormat.h"
#include "chart/dialogs/ChartPropertyPage.h"
#include "displays/GraphicDisplayWnd.h"
#include "platform/gdi/ImageDC.h"
#include "platform/wnd/PopupMenu.h"
#include "platform/wnd/WaitCursor.h"

namespace {

// Index of the legend entry in the menu tables; its item is appended with the chart's current
// legend flag as the extra argument, and no other entry gets one.
constexpr std::size_t kLegendEntry = 8;
// Index of the last entry. The menu loop appends only the entries before it, and the properties
// entry is added apart, behind a separator.
constexpr std::size_t kPropertiesEntry = 12;
// The widest field and the most decimals a tooltip format may ask for.
constexpr int kMaxDigits = 30;
// The tooltip's border and the pixel its text keeps to it, on both sides.
constexpr int kTooltipFrame = 6;

// The wait cursor for the length of a scope.
class WaitCursorScope {
public:
    // Shows the wait cursor on construction and removes it in the destructor, so an early return
    // still removes it. Copying is deleted so one scope cannot remove the cursor twice.
    WaitCursorScope() { plat::ShowWaitCursor(); }
    ~WaitCursorScope() { plat::RemoveWaitCursor(); }
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;
};

using TooltipArg = std::variant<long long, double, std::string_view>;

// Formats one value into a 128-byte buffer. snprintf returns the length the full text would have
// needed, so the length is clipped to 127 when the text was cut; a negative result gives an empty
// string.
std::string Printed(const char* format, auto value) {
    char buffer[128];
    const int n = std::snprintf(buffer, sizeof buffer, format, value);
    return n < 0 ? std::string()
                 : std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

// Writes an argument in its own form, whatever conversion asked for it: an integer in decimal, a
// double with "%g" and the given decimal sign, a text as it is.
std::string NumberText(const TooltipArg& arg, char decimalSign) {
    if (const auto* i = std::get_if<long long>(&arg)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&arg))
        return chart::WithDecimalSign(Printed("%g", *d), decimalSign);
    return std::string(std::get<std::string_view>(arg));
}

// One conversion of a tooltip format, written with its own argument. The flags, width and precision
// of the text are kept (bounded), but what is printed is always the argument as the window gave it:
// a number asked for as text is written as a number, a text asked for as a number as the text.
std::string Convert(char conversion, const std::string& flags, const TooltipArg& arg, char decimalSign) {
    // At most one of these is set; when both are null the argument is a text.
    const auto* d = std::get_if<double>(&arg);
    const auto* i = std::get_if<long long>(&arg);
    switch (conversion) {
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            // Floating conversions keep the format's flags, width and precision. An integer
            // argument is printed as a double, and a text argument is copied through NumberText
            // unchanged.
            if (d)
                return chart::WithDecimalSign(Printed(("%" + flags + conversion).c_str(), *d), decimalSign);
            if (i)
                return chart::WithDecimalSign(
                    Printed(("%" + flags + conversion).c_str(), static_cast<double>(*i)), decimalSign);
            return NumberText(arg, decimalSign);
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            // 'i' and 'u' both become 'd', and the length "ll" is added so the conversion matches
            // the long long it is given; a double is cut toward zero first, e.g. 3.9 with "%x"
            // prints "3".
            const char c = conversion == 'i' || conversion == 'u' ? 'd' : conversion;
            if (i) return Printed(("%" + flags + "ll" + c).c_str(), *i);
            if (d) return Printed(("%" + flags + "ll" + c).c_str(), static_cast<long long>(*d));
            return NumberText(arg, decimalSign);
        }
        // A text conversion ignores flags, width and precision: "%10s" writes the text with no
        // padding.
        case 's':
            return NumberText(arg, decimalSign);
        // An unknown conversion letter writes nothing, but FormatWith has already used up an
        // argument for it.
        default:
            return {};
    }
}

// Copies the format, turns "%%" into '%', and gives each other conversion the next argument in
// order. Once the arguments run out, later conversions are read and dropped. Example: "Kurve %i"
// with 3 gives "Kurve 3".
std::string FormatWith(std::string_view format, std::initializer_list<TooltipArg> args,
                       char decimalSign = '.') {
    std::string out;
    auto next = args.begin();
    for (std::size_t k = 0; k < format.size(); ++k) {
        const char c = format[k];
        if (c != '%') {
            out += c;
            continue;
        }
        if (k + 1 < format.size() && format[k + 1] == '%') {
            out += '%';
            ++k;
            continue;
        }
        // Flags, then width and precision (each at most kMaxDigits), then length letters, then the kind.
        std::string flags;
        // j walks the conversion's text. Only the flag characters listed here are kept; any other
        // character ends the flags.
        std::size_t j = k + 1;
        while (j < format.size() && std::string_view("-+ #0").find(format[j]) != std::string_view::npos)
            flags += format[j++];
        // Reads a digit run and advances j, capping the number at kMaxDigits as it goes: "%999f"
        // reads 9, then 99 becomes 30, and 30*10+9 again becomes 30, so the width is 30.
        const auto number = [&] {
            int n = 0;
            for (; j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])); ++j)
                n = std::min(n * 10 + (format[j] - '0'), kMaxDigits);
            return n;
        };
        // A width is added only when digits are present. A '*' is therefore taken as the
        // conversion letter, and it writes nothing.
        if (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
            flags += std::to_string(number());
        // A '.' with no digits gives precision 0, the same meaning printf gives to a lone '.'.
        if (j < format.size() && format[j] == '.') {
            ++j;
            flags += "." + std::to_string(number());
        }
        // Length letters in the format are skipped; Convert adds its own "ll" for integer kinds
        // and none for floating kinds, so the length always matches the argument's type.
        while (j < format.size() && std::string_view("hlLqjzt").find(format[j]) != std::string_view::npos)
            ++j;
        // A format that ends inside a conversion stops here; the partial conversion writes
        // nothing.
        if (j >= format.size()) break;
        if (next != args.end()) out += Convert(format[j], flags, *next++, decimalSign);
        // k points at the conversion letter; the loop's ++k steps past it.
        k = j;
    }
    return out;
}

}  // namespace

// The title gets one integer argument. The default '.' sign matters only if the format prints that
// integer with a floating conversion.
std::string CGraphicDisplayWnd::FormatTooltipTitle(std::string_view format, int number) {
    return FormatWith(format, {static_cast<long long>(number)});
}

// The arguments go in the order x, xTitle, y, curveName. With the default format, x=1.5, title
// "s", y=2 and name "A" give "1.500000 s\r\n2.000000 A".
std::string CGraphicDisplayWnd::FormatTooltipValues(std::string_view format, double x,
                                                    std::string_view xTitle, double y,
                                                    std::string_view curveName, char decimalSign) {
    return FormatWith(format, {x, xTitle, y, curveName}, decimalSign);
}

// The sign goes only to the chart and the window keeps no copy, so a call before Create has no
// effect.
void CGraphicDisplayWnd::SetDecimalSign(char sign) {
    if (m_pGraph) m_pGraph->SetDecimalSign(sign);
}

// ---- context menu --------------------------------------------------------------------------------

void CGraphicDisplayWnd::SetMenuText(int item, std::string_view text) {
    // An item outside the menu tables is ignored.
    if (item >= 0 && item < kMenuTexts) m_strMenu[static_cast<std::size_t>(item)] = text;
}

void CGraphicDisplayWnd::OnChartContextMenu() {
    if (!m_pGraph) return;
    // The mouse position is in the chart's client coordinates; the popup needs screen coordinates.
    CPoint at = m_pGraph->GetMousePos();
    m_pGraph->ClientToScreen(&at);
    CPopupMenu menu;
    int entries = 0;
    // Entries before the properties entry are added in menu order, and an entry with an empty text
    // is skipped.
    for (std::size_t i = 0; i < kPropertiesEntry; ++i) {
        if (m_strMenu[i].empty()) continue;
        menu.AppendMenu(kMenuCommands[i], m_strMenu[i], i == kLegendEntry && m_pGraph->GetShowLegend());
        ++entries;
    }
    // The properties need something to edit.
    if (!m_strMenu[kPropertiesEntry].empty() && m_pGraph->GetYAxisCount() > 0 &&
        m_pGraph->GetCurveCount() > 0) {
        // The separator appears only when some entry comes before the properties entry.
        if (entries > 0) menu.AppendSeparator();
        menu.AppendMenu(ID_PROPERTIES, m_strMenu[kPropertiesEntry]);
        ++entries;
    }
    // With nothing to show there is no menu and no redraw.
    if (entries == 0) return;
    Redraw();
    const UINT chosen = menu.TrackPopupMenu(at, this);
    // After the menu closes, the chart is repainted at once, so the area the menu covered is drawn
    // again before the chosen command runs. A result of 0 is taken as no choice.
    m_pGraph->Invalidate(FALSE);
    m_pGraph->UpdateWindow();
    if (chosen != 0) OnMenuCommand(chosen);
}

// Ids outside the enum are ignored. The select entry selects the curve last reported by
// OnCurveSelected; with -1 it does nothing, because HasCurve rejects that index.
void CGraphicDisplayWnd::OnMenuCommand(UINT id) {
    switch (id) {
        case ID_SELECT:
            SelectCurve(m_nSelectedCurve);
            break;
        case ID_ZOOM_IN:
            ZoomIn();
            break;
        case ID_ZOOM_OUT:
            ZoomOut();
            break;
        case ID_PAN:
            PanMode();
            break;
        case ID_CURSOR:
            CursorMode();
            break;
        case ID_GRID:
            ToggleGrid();
            break;
        case ID_FIT_X:
            FitXAxis();
            break;
        case ID_FIT_Y:
            FitYAxis();
            break;
        case ID_LEGEND:
            ToggleLegend();
            break;
        case ID_CURVE_ON_OFF:
            // Switches the selected curve's visibility, only when its index lies inside the chart.
            if (HasCurve(m_nSelectedCurve)) {
                m_pGraph->SetCurveVisible(m_nSelectedCurve,
                                          !m_pGraph->GetCurve(m_nSelectedCurve).GetVisible());
                Redraw();
            }
            break;
        case ID_MEASURE:
            MeasureMode();
            break;
        case ID_RESET:
            ResetMode();
            break;
        case ID_PROPERTIES:
            ShowProperties();
            break;
        default:
            break;
    }
}

// Every mode command goes through here. The result is the chart's interaction flag read back after
// setting it, so a chart that keeps interaction off gets no mode.
bool CGraphicDisplayWnd::BeginInteractiveMode() {
    if (!m_pGraph) return false;
    m_pGraph->SetInteractive(true);
    m_pGraph->SetSelectMode();
    return m_pGraph->GetInteractive();
}

// False for an index outside the chart's curves; otherwise the chart's own answer.
bool CGraphicDisplayWnd::SelectCurve(int curve) {
    return HasCurve(curve) && m_pGraph->SelectCurve(curve);
}

void CGraphicDisplayWnd::ZoomIn() {
    if (BeginInteractiveMode()) m_pGraph->SetZoomMode();
}

// The whole range back is the run's own picture again: the axes scale it to readable ticks as they
// did before the cursor, the pan or the wheel kept the range the user chose. Left as it was, the
// span would be cut in tenths (ticks at 0.447 s, 0.894 s, ...), and so would every later run's.
void CGraphicDisplayWnd::ZoomOut() {
    if (!BeginInteractiveMode()) return;
    // Auto scaling is switched on for every axis before ResetAxes, so the reset scales the axes
    // again rather than keeping a range the user chose.
    for (int i = 0; i < m_pGraph->GetXAxisCount(); ++i) m_pGraph->GetXAxis(i).SetAutoScale(true);
    for (int i = 0; i < m_pGraph->GetYAxisCount(); ++i) m_pGraph->GetYAxis(i).SetAutoScale(true);
    m_pGraph->ResetAxes();
}

void CGraphicDisplayWnd::PanMode() {
    if (BeginInteractiveMode()) m_pGraph->SetPanMode();
}

void CGraphicDisplayWnd::CursorMode() {
    if (BeginInteractiveMode()) m_pGraph->SetCursorMode();
}

void CGraphicDisplayWnd::MeasureMode() {
    // Measure mode is set only when the chart has a curve; the redraw happens in every case.
    if (BeginInteractiveMode() && m_pGraph->GetCurveCount() > 0) m_pGraph->SetMeasureMode();
    Redraw();
}

void CGraphicDisplayWnd::ResetMode() {
    if (!m_pGraph) return;
    m_pGraph->SetInteractive(false);
    m_pGraph->SetSelectMode();
    // Every curve is deselected, so nothing stays selected while interaction is off.
    for (int i = 0; i < m_pGraph->GetCurveCount(); ++i) m_pGraph->GetCurve(i).SetSelected(false);
    Redraw();
}

bool CGraphicDisplayWnd::ToggleGrid() {
    if (!m_pGraph) return false;
    // X axis 0 and each Y axis each flip their own grid flag, so axes whose flags differed still
    // differ afterwards.
    if (HasXAxis()) m_pGraph->GetXAxis(0).SetShowGrid(!m_pGraph->GetXAxis(0).GetShowGrid());
    for (int i = 0; i < m_pGraph->GetYAxisCount(); ++i)
        m_pGraph->GetYAxis(i).SetShowGrid(!m_pGraph->GetYAxis(i).GetShowGrid());
    Redraw();
    // The result is the new flag of X axis 0, or false when the chart has no X axis.
    return HasXAxis() && m_pGraph->GetXAxis(0).GetShowGrid();
}

// Each curve in turn fits the axis, so the last one with points decides; a curve without points
// (the live chart's unused ones) has no extent to fit to and is passed over.
void CGraphicDisplayWnd::FitXAxis() {
    if (!m_pGraph) return;
    // The wait cursor lasts until the function returns.
    WaitCursorScope wait;
    for (int i = 0; i < m_pGraph->GetCurveCount(); ++i)
        if (m_pGraph->GetCurve(i).GetCount() > 0) m_pGraph->Autoscale(0, -1, i);
    Redraw();
}

void CGraphicDisplayWnd::FitYAxis() {
    if (!m_pGraph) return;
    WaitCursorScope wait;
    for (int i = 0; i < m_pGraph->GetCurveCount(); ++i)
        if (m_pGraph->GetCurve(i).GetCount() > 0) m_pGraph->Autoscale(-1, 0, i);
    Redraw();
}

bool CGraphicDisplayWnd::ToggleLegend() {
    if (!m_pGraph) return false;
    m_pGraph->SetShowLegend(!m_pGraph->GetShowLegend());
    Redraw();
    return m_pGraph->GetShowLegend();
}

// ---- tooltip -------------------------------------------------------------------------------------

void CGraphicDisplayWnd::StopTooltipTimer() {
    // KillTimer is called only while a show timer is held; resetting the id to 0 marks that no
    // tooltip is waiting.
    if (m_nTooltipTimer != 0) KillTimer(kTimerShowTooltip);
    m_nTooltipTimer = 0;
}

// Any new report, even of the same curve, restarts the delay. With -1 a waiting show timer is
// stopped and none is started. With a delay of 0 or less, only the selection is stored.
void CGraphicDisplayWnd::OnCurveSelected(int curve) {
    if (m_bTooltipShown) Redraw();
    m_bTooltipShown = false;
    m_nSelectedCurve = curve;
    if (m_nTooltipDelay <= 0) return;
    StopTooltipTimer();
    if (curve >= 0) m_nTooltipTimer = SetTimer(kTimerShowTooltip, static_cast<UINT>(m_nTooltipDelay));
}

void CGraphicDisplayWnd::ShowTooltip() {
    // The show timer is stopped first, so each delay shows the tooltip at most once.
    StopTooltipTimer();
    if (m_bTooltipShown || !HasCurve(m_nSelectedCurve) || !HasXAxis() || m_nTooltipWidth <= 0 ||
        m_nTooltipHeight <= 0 || !m_pTooltip)
        return;
    const CPoint p = m_pGraph->GetMousePos();
    // The number shown counts from 1: curve 0 is shown as "Kurve 1" with the default format.
    const std::string title = FormatTooltipTitle(m_strTooltipTitleFmt, m_nSelectedCurve + 1);
    CChartAxis& xAxis = m_pGraph->GetXAxis(0);
    // x is the mouse's position on X axis 0. The y shown belongs to the point index that
    // FindPointIndex gives for this x on the selected curve.
    const double x = xAxis.PixelToValue(p.x);
    long index = 0;
    xAxis.FindPointIndex(&index, x, m_nSelectedCurve);
    const CChartDataSerie& curve = m_pGraph->GetCurve(m_nSelectedCurve);
    const std::string values =
        FormatTooltipValues(m_strTooltipValueFmt, x, xAxis.GetLabel(), curve.GetY(static_cast<int>(index)),
                            curve.GetLabel(), m_pGraph->GetDecimalSign());
    m_bTooltipShown = true;
    const std::string text = title + "\n" + values;
    m_pTooltip->SetText(text);
    // The tooltip's size is its least: a text that needs more gets it, and the whole tooltip stays on
    // the chart.
    CImageDC measure(1, 1);
    const CFont old = measure.SelectObject(m_pTooltip->GetFont());
    CRect extent(0, 0, 0, 0);
    measure.DrawText(text, &extent, static_cast<UINT>(m_pTooltip->m_iTextFormat) | DT_CALCRECT);
    measure.SelectObject(old);
    // For a 120x30 text with the least size 100x50, the tooltip becomes 126 wide and 50 high.
    const int width = std::max(m_nTooltipWidth, extent.Width() + kTooltipFrame);
    const int height = std::max(m_nTooltipHeight, extent.Height() + kTooltipFrame);
    const CRect client = m_pGraph->GetClientRect();
    // The tooltip starts at the mouse but is moved in so it fits on the chart. With client x
    // 0..400, width 126 and mouse x 350, left = min(350, 274) = 274. A tooltip wider than the
    // client starts at the client's left edge.
    const int left = std::max(client.left, std::min(p.x, client.right - width));
    const int top = std::max(client.top, std::min(p.y, client.bottom - height));
    m_pTooltip->SetRect(left, top, left + width, top + height);
    m_pTooltip->SetVisible(true);
    Redraw();
    // A negative duration is clamped to 0 before the hide timer is set.
    m_nTooltipHideTimer = SetTimer(kTimerHideTooltip, static_cast<UINT>(std::max(m_nTooltipDuration, 0)));
}

void CGraphicDisplayWnd::HideTooltip() {
    // The hide timer is stopped, the flag cleared and the label hidden, so a later selection can
    // show the tooltip again.
    if (m_nTooltipHideTimer != 0) KillTimer(kTimerHideTooltip);
    m_nTooltipHideTimer = 0;
    m_bTooltipShown = false;
    if (m_pTooltip) m_pTooltip->SetVisible(false);
    Redraw();
}

// ---- property sheet ------------------------------------------------------------------------------

void CGraphicDisplayWnd::FillDefaultDlgTexts() {
    // Rows with id -1 give the sheet's caption, rows with id -2 give the page's caption and tab,
    // and other ids name controls on the page. Each table matches one page, in the order chart,
    // axis, curve.
    m_ChartDlgTexts = {{-1, "Einstellungen"}, {-2, "Diagramm"},     {2, "Abbrechen"},  {5002, "Übernehmen"},
                       {1001, "Hintergrund"}, {1002, "Außen"},      {1003, "Innen"},   {6050, "Legende"},
                       {6076, "Fangen"},      {1004, "Fangradius"}, {1005, "X-Achse"}, {1006, "Y-Achse"},
                       {1007, "Kurve"},       {6052, "Pufferung"}};
    m_AxisDlgTexts = {{-1, "Einstellungen"},    {-2, "Achse"},         {2, "Abbrechen"},
                      {5002, "Übernehmen"},     {1015, "Bezeichner"},  {6002, "Bez. Schriftart"},
                      {6001, "Schriftart"},     {6009, "Sichtbar"},    {6039, "Aut. anpassen"},
                      {6058, "Markierung"},     {6014, "Raster"},      {6015, "Zeitachse"},
                      {1016, "Dezimalstellen"}, {1022, "Pfeilgröße"},  {1017, "Schrittgröße"},
                      {1023, "Mark.Größe"},     {1018, "Rasterstil"},  {1024, "Position"},
                      {1019, "Farbe"},          {1025, "Rasterfarbe"}, {1020, "Minimum"},
                      {1021, "Maximum"},        {1026, "Teilung"}};
    m_CurveDlgTexts = {{-1, "Einstellungen"},  {-2, "Meßkurve"},        {2, "Abbrechen"},
                       {5002, "Übernehmen"},   {1008, "Bezeichn."},     {1009, "Stil"},
                       {1010, "Linienbreite"}, {1011, "Meßpunktgröße"}, {1012, "Linienart"},
                       {1013, "Linienfarbe"},  {6009, "Sichtbar"},      {1014, "Bezeichner"},
                       {6038, "Markierung"},   {6062, "Typ"},           {6059, "Symbol"},
                       {6011, "Füllen"},       {6012, "Transparent"}};
}

void CGraphicDisplayWnd::ShowProperties(int /*unused*/) {
    if (!m_pGraph) return;
    // The sheet is made once, bound to this window's chart. If Create fails the sheet is dropped,
    // so the next call tries again.
    if (!m_pSheet) {
        m_pSheet = std::make_unique<CChartPage>();
        m_pSheet->SetChart(m_pGraph.get());
        if (!m_pSheet->Create()) {
            m_pSheet.reset();
            return;
        }
    }
    m_pSheet->ShowSheet();
    // Texts are applied after every show, so the owner's latest tables take effect.
    ApplyDlgTexts();
}

void CGraphicDisplayWnd::HideProperties() {
    // The sheet is only closed, not destroyed, and is reused at the next ShowProperties.
    if (m_pSheet) m_pSheet->Close();
    Redraw();
}

void CGraphicDisplayWnd::ApplyDlgTexts() {
    if (!m_pSheet || !m_pSheet->IsCreated()) return;
    // All tabs are removed and then added again from the -2 rows, so a page whose table has no -2
    // row gets no tab.
    m_pSheet->ClearPageTabs();
    const std::vector<DLGTEXTELEMENT>* tables[] = {&m_ChartDlgTexts, &m_AxisDlgTexts, &m_CurveDlgTexts};
    for (int t = 0; t < 3; ++t) {
        CChartPropertyPage* page = m_pSheet->GetPage(t);
        for (const DLGTEXTELEMENT& row : *tables[t]) {
            // Every table's -1 row sets the same sheet caption, so the last table with such a row
            // decides it.
            if (row.nControlId == -1) {
                m_pSheet->SetWindowText(row.strText);
            } else if (row.nControlId == -2) {
                if (!page) continue;
                page->SetWindowText(row.strText);
                m_pSheet->InsertPageTab(t, t, row.strText);
            } else if (page && page->GetDlgItem(static_cast<UINT>(row.nControlId))) {
                page->SetDlgItemText(static_cast<UINT>(row.nControlId), row.strText);
            }
        }
    }
}
