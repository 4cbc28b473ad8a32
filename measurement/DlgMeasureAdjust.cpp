/*
 * Builds and runs the pane where measurement settings are adjusted: channels and their display,
 * low-pass filters, measuring rate, diagram axes with reduction, start and stop trigger, IO/NIO
 * limit conditions and add-on programs. Layout() lists the controls in dialog units. AxisListPlace
 * and ReductionLabelPlace place the axis lists and the reduction label, and LayoutChannelColumns
 * reuses them when the language or sensor count changes. Control notices pass through
 * HandleCommand to per-control handlers, and after each one the frame hears that the settings
 * record was touched. Software-config writes to sensors are queued, sent one at a time when the
 * link is free, and undone from a held snapshot if the sensor refuses them.
 */
#include "measurement/DlgMeasureAdjust.h"

#include <algorithm>

#include "common/Helpers.h"
#include "common/NumberText.h"
#include "measurement/DlgMeasureAdjustRules.h"
#include "measurement/SoftwareScalingDialog.h"
#include "platform/DialogService.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "platform/ui/DialogItemState.h"
#include "sensorlink/ChannelDisplayRecord.h"
#include "sensorlink/LinkTimers.h"
#include "sensorlink/SensorLink.h"
#include "sensorlink/ZMStates.h"

namespace {

// The frame of the whole pane, in the layout, with 3 dialog units around it.
constexpr int kFrameLeftDlu = 3;
constexpr int kFrameWidthDlu = 436;
constexpr int kFrameHeightDlu = 327;
// The pane adds 3 units on each side of the frame group, so it is 3 + 436 + 3 = 442 units wide.
constexpr int kPaneWidthDlu = kFrameLeftDlu + kFrameWidthDlu + 3;
constexpr int kPaneHeightDlu = 333;
// The first timer id is only ever killed when it fires. The sensor-change timer shares its id with
// the link's settings refresh timer, and the next-write timer polls the link every 20 ms.
constexpr UINT_PTR kTimerUnused = 2;
constexpr UINT_PTR kTimerSensorChange = linktimer::SETTINGS_REFRESH;
constexpr UINT_PTR kTimerNextWrite = 61;
constexpr UINT kNextWriteCheckMs = 20;

// Lower bounds, in pixels, for the frame group when the view is small; FrameGroupRect applies
// them.
constexpr int kMinFrameWidth = 530;
constexpr int kMinFrameHeight = 340;

// The places of the axis lists and of the reduction label are kept in pixels of the font the pane
// was first drawn in, 6 by 13 pixels for 4 by 8 dialog units; the layout takes them in dialog units,
// in which they grow with the font and the texts.
constexpr int DluX(int pixels) {
    // Adds half of 6 before dividing so the result rounds to nearest, e.g. DluX(81) = (324 + 3) /
    // 6 = 54.
    return (pixels * 4 + 3) / 6;
}
constexpr int DluY(int pixels) {
    // Adds about half of 13 to round to nearest, e.g. DluY(247) = (1976 + 6) / 13 = 152 and
    // DluY(272) = 167.
    return (pixels * 8 + 6) / 13;
}
// Left edges of the X-axis list (index 0) and the four Y-axis lists (1 to 4); the X list shares
// the first Y list's left edge but sits on the row above.
constexpr int kAxisListLeft[5] = {81, 81, 204, 327, 450};
constexpr int kXAxisListTop = 247;
constexpr int kYAxisListTop = 272;
constexpr int kAxisListWidth = 72;
constexpr int kAxisListWidthNarrow = 68;  // several sensors, German texts
constexpr int kAxisListHeightDlu = 12;
constexpr int kAxisLabelWidthDlu = 30;
constexpr int kAxisLabelWidthNarrowDlu = 34;
// How far the French reduction label starts left of its drawn place, in dialog units.
constexpr int kFrenchReductionWiderDlu = 25;

constexpr const char* kRateTableBroken =
    "Error: the array of measure rates is inconsistance.\nThe application can't be used.";

}  // namespace

CDlgMeasureAdjust::CDlgMeasureAdjust(IMeasureAdjustFrame& frame)
    : CDialog("", kPaneWidthDlu, kPaneHeightDlu), m_frame(frame), m_record(frame.SettingsRecord()) {
    // Each sensor's two low-pass values start as LOWPASS_NOT_READ, which GetLowPassHz passes on
    // until they are filled.
    for (auto& sensor : m_iLowPassHz) sensor = {LOWPASS_NOT_READ, LOWPASS_NOT_READ};
}

CDlgMeasureAdjust::~CDlgMeasureAdjust() {
    // Stops the show-state watch so the callback set up in OnInitDialog no longer reaches this
    // object. The registered measurement pages are cleared only if they still point here, so
    // another pane's registration is left alone.
    plat::StopWatchingShowState(*this);
    if (GetMeasurementPages() == this) SetMeasurementPages(nullptr);
    ReleaseHandle();
}

BOOL CDlgMeasureAdjust::CreatePane(CWnd* view) {
    return CreateDlg(view, true, true);
}

// Axis 0 is the X axis on the upper diagram row, and axes 1 to 4 are Y axes on the lower row;
// out-of-range axes are clamped to 0..4. A positive height overrides the default 12 units.
// Example: axis 0, not narrow, gives left 54, top 152 and width DluX(72) = 48, so the rect is (54,
// 152, 102, 164).
CRect CDlgMeasureAdjust::AxisListPlace(int axis, bool narrow, int height) {
    const int k = std::clamp(axis, 0, 4);
    const int left = DluX(kAxisListLeft[k]);
    const int top = DluY(k == 0 ? kXAxisListTop : kYAxisListTop);
    const int width = DluX(narrow ? kAxisListWidthNarrow : kAxisListWidth);
    return CRect(left, top, left + width, top + (height > 0 ? height : kAxisListHeightDlu));
}

CRect CDlgMeasureAdjust::AxisLabelPlace(int axis, bool narrow) {
    // The narrow lists leave their labels the room the German texts need.
    const CRect list = AxisListPlace(axis, narrow, 0);
    const int width = narrow ? kAxisLabelWidthNarrowDlu : kAxisLabelWidthDlu;
    // The label ends 2 units left of its list, starts 2 units lower and is 9 high. For axis 0, not
    // narrow: right 52, left 52 - 30 = 22, top 154, bottom 163.
    return CRect(list.left - 2 - width, list.top + 2, list.left - 2, list.top + 11);
}

CRect CDlgMeasureAdjust::ReductionLabelPlace(bool french) {
    // The French text takes two lines in a narrower place; both end where the reduction field
    // begins. Its two lines are wider in this program's font than in the one the place was drawn
    // for, so the place begins further left by as much.
    if (french)
        return CRect(DluX(266) - kFrenchReductionWiderDlu, DluY(239), DluX(266) + DluX(160),
                     DluY(239) + DluY(24));
    // Both places end at x 284. The French one runs from DluX(266) - 25 = 152 to 177 + 107, and
    // the other from 124 to 124 + 160. Layout puts the reduction field at 286.
    return CRect(DluX(186), DluY(247), DluX(186) + DluX(240), DluY(247) + DluY(13));
}

void CDlgMeasureAdjust::StoreAxisListRects() {
    // Keeps the four Y-axis lists' default places; LayoutChannelColumns takes its list height from
    // the first of them.
    for (std::size_t k = 0; k < 4; ++k) m_rcAxisList[k] = AxisListPlace(static_cast<int>(k) + 1, false, 0);
}

void CDlgMeasureAdjust::LayoutChannelColumns() {
    // Narrow lists are used only with several sensors and language offset 0, which leaves the
    // wider labels for those texts.
    const bool narrow = SeveralSensors() && m_iLanguageOffset == 0;
    const int height = m_rcAxisList[0].Height();
    for (std::size_t k = 0; k < 5; ++k) {
        const CRect r = AxisListPlace(static_cast<int>(k), narrow, height);
        PlaceDlgItem(IDC_AXIS[k], r.left, r.top, r.Width(), r.Height());
        const CRect l = AxisLabelPlace(static_cast<int>(k), narrow);
        PlaceDlgItem(IDC_AXIS_LABEL[k], l.left, l.top, l.Width(), l.Height());
    }
    // Offset 2000 selects the two-line French place for the reduction label.
    const CRect label = ReductionLabelPlace(m_iLanguageOffset == 2000);
    PlaceDlgItem(IDC_REDUCTION_LABEL, label.left, label.top, label.Width(), label.Height());
}

std::vector<DlgControl> CDlgMeasureAdjust::Layout() const {
    using C = DlgControl;
    // Three bands: the channels with their display settings beside the low-pass filters and the
    // measuring rate; the diagram with its axes and the reduction; the trigger beside the IO/NIO
    // conditions, and below them the add-on programs. The axis lists and the reduction label take
    // the places LayoutChannelColumns gives them; these are the same.
    //
    // Each control is about as wide as the longest of its texts in any language: the layout widens a
    // control whose text needs more, and what stands beside it moves on by as much, up to the
    // pane's right edge. So the pane fits a view as narrow as the one the main window leaves
    // beside the navigation bar on a screen 1280 pixels wide. The edges of the other bands keep off
    // those of the axis lists and their labels: edges at the same dialog unit stay together, and
    // the axis labels' German texts move the lists on.
    const CRect x = AxisListPlace(0, false, 0);
    const CRect label = ReductionLabelPlace(false);
    // The right edge for controls in dialog units: 3 + 436 - 5 = 434, which is 5 units inside the
    // frame group.
    constexpr int right = kFrameLeftDlu + kFrameWidthDlu - 5;
    std::vector<DlgControl> c{
        {C::GroupBox, IDC_FRAME, "", kFrameLeftDlu, 2, kFrameWidthDlu, kFrameHeightDlu},
        {C::GroupBox, IDC_GROUP_VARIABLE, "", 8, 11, 313, 128},
        {C::GroupBox, IDC_GROUP_TYPE, "", 12, 20, 62, 116},
        {C::Static, IDC_DIGITAL_INPUT, "", 16, 112, 54, 9},
        {C::GroupBox, IDC_GROUP_DISPLAY, "", 78, 20, 239, 116},
        {C::Static, IDC_HEADER[0], "", 82, 29, 53, 9},
        {C::Static, IDC_HEADER[1], "", 137, 29, 40, 9},
        {C::Static, IDC_HEADER[2], "", 179, 29, 34, 9},
        {C::Static, IDC_HEADER[3], "", 215, 29, 40, 9},
        {C::Static, IDC_HEADER[4], "", 257, 29, 56, 9},
        {C::GroupBox, IDC_GROUP_FILTER, "", 325, 11, right - 325, 100},
        {C::Static, IDC_FILTER_LABEL, "", 331, 29, right - 337, 9},
        {C::GroupBox, IDC_GROUP_RATE, "", 325, 113, right - 325, 26},
        {C::DropList, IDC_RATE, "", 331, 123, 80, 12},
        {C::GroupBox, IDC_GROUP_DIAGRAM, "", 8, 141, right - 8, 44},
        {C::StaticMultiLine, IDC_REDUCTION_LABEL, "", label.left, label.top, label.Width(), label.Height()},
        {C::Custom, IDC_REDUCTION, "", label.right + 2, x.top, 24, 12},
        // Not as far as the last Y-axis list, whose right edge would then follow this label's.
        {C::Static, IDC_REDUCTION_UNIT, "", label.right + 28, x.top + 2, 34, 9},
        {C::PushButton, IDC_TEST, "Test 0", 16, 266, 40, 12},
        {C::Static, IDC_ADDPROG_LABEL[0], "", 12, 301, 100, 9},
        {C::Custom, IDC_ADDPROG[0], "", 114, 299, right - 114, 12},
        {C::Static, IDC_ADDPROG_LABEL[1], "", 12, 315, 100, 9},
        {C::Custom, IDC_ADDPROG[1], "", 114, 313, right - 114, 12},
    };
    // Four channel rows, 18 units apart from 40 (40, 58, 76, 94). Each row holds its check, the
    // display lists and the scaling button, and on the right its row label with its low-pass list.
    for (std::size_t r = 0; r < 4; ++r) {
        const int y = 40 + 18 * static_cast<int>(r);
        c.push_back({C::CheckBox, IDC_CHECK[r], "", 16, y + 1, 54, 10});
        c.push_back({C::DropList, IDC_DECIMALS[r], "", 82, y, 24, 12});
        c.push_back({C::DropList, IDC_UNIT[r], "", 137, y, 40, 12});
        c.push_back({C::DropList, IDC_AVERAGING[r], "", 179, y, 34, 12});
        c.push_back({C::DropList, IDC_SIGN[r], "", 215, y, 24, 12});
        c.push_back({C::PushButton, IDC_SCALING[r], "", 257, y, 40, 12});
        c.push_back({C::Static, IDC_ROW_LABEL[r], "", 331, y + 2, 38, 9});
        c.push_back({C::DropList, IDC_LOWPASS[r], "", 371, y, right - 7 - 371, 12});
    }
    // Each axis list with its label before it: the X axis in the first row of the diagram, the Y
    // axes side by side in the second.
    for (std::size_t k = 0; k < 5; ++k) {
        const CRect list = AxisListPlace(static_cast<int>(k), false, 0);
        const CRect l = AxisLabelPlace(static_cast<int>(k), false);
        c.push_back({C::Static, IDC_AXIS_LABEL[k], "", l.left, l.top, l.Width(), l.Height()});
        c.push_back({C::DropList, IDC_AXIS[k], "", list.left, list.top, list.Width(), list.Height()});
    }
    // The trigger and the IO/NIO conditions. The trigger's lists are as wide as their longest
    // entries; the texts beside the duration and the number of values take two lines.
    const std::vector<DlgControl> lower{
        {C::GroupBox, IDC_GROUP_TRIGGER, "", 8, 187, 280, 109},
        {C::GroupBox, IDC_GROUP_START, "", 11, 196, 130, 95},
        {C::Static, IDC_START_SOURCE_LABEL, "", 14, 208, 34, 9},
        {C::DropList, IDC_START_SOURCE, "", 50, 206, 88, 12},
        {C::Static, IDC_START_DIRECTION_LABEL, "", 14, 223, 34, 9},
        {C::DropList, IDC_START_DIRECTION, "", 50, 221, 88, 12},
        {C::Static, IDC_START_VALUE_LABEL, "", 14, 238, 34, 9},
        {C::Custom, IDC_START_VALUE, "", 50, 236, 52, 12},
        {C::Static, IDC_START_UNIT, "", 104, 238, 34, 9},
        {C::Date, IDC_START_TIME, "", 14, 222, 124, 12},
        {C::Static, IDC_START_TIME_HINT, "", 14, 237, 124, 9},
        {C::GroupBox, IDC_GROUP_STOP, "", 144, 196, 141, 95},
        {C::Static, IDC_STOP_SOURCE_LABEL, "", 147, 208, 35, 9},
        {C::DropList, IDC_STOP_SOURCE, "", 184, 206, 98, 12},
        {C::Static, IDC_STOP_DIRECTION_LABEL, "", 147, 223, 35, 9},
        {C::DropList, IDC_STOP_DIRECTION, "", 184, 221, 88, 12},
        {C::Static, IDC_STOP_VALUE_LABEL, "", 147, 238, 35, 9},
        {C::Custom, IDC_STOP_VALUE, "", 184, 236, 52, 12},
        {C::Static, IDC_STOP_UNIT, "", 238, 238, 34, 9},
        {C::Custom, IDC_DURATION, "", 147, 222, 40, 12},
        {C::StaticMultiLine, IDC_DURATION_LABEL, "", 189, 223, 92, 20},
        {C::Custom, IDC_COUNT, "", 147, 222, 40, 12},
        {C::StaticMultiLine, IDC_COUNT_LABEL, "", 189, 223, 92, 20},
        {C::GroupBox, IDC_GROUP_IONIO, "", 291, 187, right - 291, 109},
    };
    // The start time and its hint lie over the start direction and value rows. The duration and
    // count fields with their labels share one place in the stop group.
    c.insert(c.end(), lower.begin(), lower.end());
    // Each condition's rows begin below its title.
    for (std::size_t k = 0; k < 2; ++k) {
        // Condition k begins at 196 + 49k (196, then 245). Its limit rows use f = 2k + j, so
        // condition 1 holds limits 2 and 3, and the rows lie 23 and 35 units below its top.
        const int y = 196 + 49 * static_cast<int>(k);
        c.push_back({C::GroupBox, IDC_GROUP_CONDITION[k], "", 294, y, right - 3 - 294, 48});
        c.push_back({C::Static, IDC_MEASURAND_LABEL[k], "", 297, y + 12, 66, 9});
        c.push_back({C::DropList, IDC_MEASURAND[k], "", 365, y + 10, 50, 12});
        c.push_back({C::CheckBox, IDC_CONDITION_ON[k], "", 418, y + 11, 10, 10});
        for (std::size_t j = 0; j < 2; ++j) {
            const std::size_t f = 2 * k + j;
            const int line = y + 23 + 12 * static_cast<int>(j);
            c.push_back({C::Static, IDC_LIMIT_LABEL[f], "", 297, line + 1, 66, 9});
            c.push_back({C::Custom, IDC_LIMIT[f], "", 365, line - 1, 38, 12});
            c.push_back({C::Static, IDC_LIMIT_UNIT[f], "", 405, line + 1, 23, 9});
        }
    }
    return c;
}

void CDlgMeasureAdjust::CreateCustom(UINT id, const CRect& rect) {
    // The two add-on program ids get browse buttons. Every other custom id gets an edit field,
    // kept in m_fields under its id, which Field, ShowItem, EnableItem and IsItemShown look up.
    if (id == IDC_ADDPROG[0] || id == IDC_ADDPROG[1]) {
        const std::size_t which = id == IDC_ADDPROG[0] ? 0 : 1;
        m_addProg[which].Create(rect, this, id,
                                BC_BTN_ICON | BC_BTN_FLAT | BC_ICO_EXPLORER | BC_CTL_ALLOWEDIT,
                                which == 0 ? kStartAddProg : kStopAddProg);
        return;
    }
    auto field = std::make_unique<CEdit>();
    field->Create(WS_VISIBLE, rect, this, id);
    m_fields[id] = std::move(field);
}

CEdit& CDlgMeasureAdjust::Field(UINT id) {
    // Valid only for ids that CreateCustom made an edit field for.
    return *m_fields.at(id);
}

BOOL CDlgMeasureAdjust::OnInitDialog() {
    CDialog::OnInitDialog();
    // Each rate table entry must carry its own position as its index; every mismatch raises its
    // own error box.
    const auto& rates = CDlgMeasureAdjustRules::RateTable();
    for (int i = 0; i < CDlgMeasureAdjustRules::RATES; ++i)
        if (rates[static_cast<std::size_t>(i)].index != i) AfxMessageBox(kRateTableBroken, MB_ICONERROR);
    SetDlgItemText(IDC_SCALING[0], "");
    ShowItem(IDC_TEST, false);
    // Stored before any layout change, so LayoutChannelColumns has a list height to reuse.
    StoreAxisListRects();

    // Loading the settings.
    m_iLanguageOffset = m_frame.GetLanguageOffset();
    for (std::size_t r = 0; r < 4; ++r) SetDlgItemText(IDC_ROW_LABEL[r], "");
    SetDlgItemText(IDC_CHECK[2], "");
    SetDlgItemText(IDC_CHECK[3], "");
    SetDefaults();
    m_iXAxisSource = m_record.m_s.sAxis[0].iSource;
    // Length limits: 12 characters for trigger values and limits, 9 for duration and count, and 4
    // for the reduction, whose factor OnShowPane keeps within 1 to 9999.
    Field(IDC_START_VALUE).LimitText(12);
    Field(IDC_STOP_VALUE).LimitText(12);
    Field(IDC_DURATION).LimitText(9);
    Field(IDC_COUNT).LimitText(9);
    Field(IDC_REDUCTION).LimitText(4);
    for (UINT id : IDC_LIMIT) Field(id).LimitText(12);
    for (std::size_t i = 0; i < 2; ++i) {
        // Programs of this system are executable files of any name.
        m_addProg[i].SetFilter("Programs (*)|*||");
        m_addProg[i].SetOpenDialog(TRUE);
    }
    // Both the registration and the show watch are undone by the destructor.
    SetMeasurementPages(this);
    plat::WatchShowState(*this, [this](bool shown) { OnShowPane(shown); });
    m_bFirstLoad = false;
    return TRUE;
}

void CDlgMeasureAdjust::ShowStoredTexts() {
    // Each field parses its text into the record's limits as it would a typed one.
    const auto texts = m_record.m_strLimitText;
    // SetWindowText is called directly, not through SetFieldText, so the guard stays clear and
    // each text's change notice runs OnChangeLimit.
    for (std::size_t f = 0; f < 4; ++f) Field(IDC_LIMIT[f]).SetWindowText(texts[f]);
    ShowAddProgPaths();
}

int CDlgMeasureAdjust::SetDefaults() {
    // Resets the record and hands the trigger start and stop values to the frame; always returns
    // 1.
    m_record.SetDefaults(m_frame);
    m_frame.SetThresholds(m_record.m_s.dTrggrStartValue, m_record.m_s.dTrggrStopValue);
    return 1;
}

// --- Messages -------------------------------------------------------------------------------------

BOOL CDlgMeasureAdjust::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The frame hears of a touched record after every command, whether it was handled or not.
    const BOOL handled = HandleCommand(wParam, lParam);
    m_frame.OnSettingsRecordTouched();
    return handled;
}

BOOL CDlgMeasureAdjust::HandleCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    // Gives the control id's position in one of the id arrays, or -1 if it is not there. That
    // position is the row, channel, axis or condition index passed to the handler.
    auto indexIn = [id](const auto& ids) {
        const auto it = std::find(ids.begin(), ids.end(), id);
        return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
    };
    if (code == EN_CHANGE) {
        // SetFieldText and FilterField mark the id while they set text, so the change notice this
        // causes is ignored here rather than parsed back.
        if (m_bSettingText[id]) return TRUE;
        if (id == IDC_REDUCTION) OnChangeReduction();
        if (id == IDC_START_VALUE) OnChangeStartValue();
        if (id == IDC_STOP_VALUE) OnChangeStopValue();
        if (id == IDC_DURATION) OnChangeDuration();
        if (id == IDC_COUNT) OnChangeCount();
        if (const int f = indexIn(IDC_LIMIT); f >= 0) OnChangeLimit(f);
        // Every edit change, selection change and click is reported handled even when no handler
        // matches; only other notification codes reach the base class.
        return TRUE;
    }
    if (code == DTN_DATETIMECHANGE && id == IDC_START_TIME) {
        if (!m_bSettingText[id]) OnStartTimeChange();
        return TRUE;
    }
    if (code == CBN_SELCHANGE) {
        if (const int r = indexIn(IDC_DECIMALS); r >= 0) OnSelDecimals(r);
        if (const int r = indexIn(IDC_UNIT); r >= 0) OnSelUnit(r);
        if (const int r = indexIn(IDC_AVERAGING); r >= 0) OnSelAveraging(r);
        if (const int r = indexIn(IDC_SIGN); r >= 0) OnSelSign(r);
        if (const int c = indexIn(IDC_LOWPASS); c >= 0) ApplyLowPass(c);
        if (const int k = indexIn(IDC_AXIS); k >= 0) OnSelAxisCommon(k);
        if (const int k = indexIn(IDC_MEASURAND); k >= 0) OnSelLimitedMeasurand(k);
        if (id == IDC_RATE) OnSelRate();
        if (id == IDC_START_SOURCE) OnSelStartSource();
        if (id == IDC_STOP_SOURCE) OnSelStopSource();
        if (id == IDC_START_DIRECTION) OnSelStartDirection();
        if (id == IDC_STOP_DIRECTION) OnSelStopDirection();
        return TRUE;
    }
    if (code == BN_CLICKED) {
        if (const int n = indexIn(IDC_CHECK); n >= 0) OnChannelCheck(n);
        if (const int k = indexIn(IDC_CONDITION_ON); k >= 0) ApplyConditionCheck(k);
        if (const int r = indexIn(IDC_SCALING); r >= 0) OnBtnScaling(r);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CDlgMeasureAdjust::OnPaint(CDC& dc) {
    CDialog::OnPaint(dc);
    // Runs on each paint so the pane follows the view's size. FitToView moves windows only when
    // sizes differ, so the repaint it causes does not move them again.
    if (!m_frame.IsStartUpPending() && IsWindowVisible()) FitToView();
}

CRect CDlgMeasureAdjust::FrameGroupRect(int viewWidth, int viewHeight) {
    // Keeps a 10-pixel left and 9-pixel right margin, 5 on top and 10 below, but never goes below
    // 530 by 340. E.g. an 800 by 600 view gives (10, 5, 791, 590), and a 400 by 300 view gives
    // (10, 5, 540, 345).
    const int width = std::max(viewWidth - 19, kMinFrameWidth);
    const int height = std::max(viewHeight - 15, kMinFrameHeight);
    return CRect(10, 5, 10 + width, 5 + height);
}

CSize CDlgMeasureAdjust::ViewNeed() const {
    // The pane's full layout size, converted to pixels for the font in use.
    const CRect layout = DluToPixels(0, 0, kPaneWidthDlu, kPaneHeightDlu);
    return {layout.Width(), layout.Height()};
}

void CDlgMeasureAdjust::FitToView() {
    CWnd* view = GetParent();
    if (!view) return;
    const CRect client = view->GetClientRect();
    // The pane's own controls need their layout's room; the frame group never cuts through them,
    // and where the main window leaves the view less, the view scrolls.
    const CSize need = ViewNeed();
    // Only a visible pane reports its need; OnShowPane reports an empty size when the pane is
    // hidden.
    if (IsWindowVisible()) m_frame.SetViewNeed(need);
    const int width = std::max(client.Width(), need.cx);
    const int height = std::max(client.Height(), need.cy);
    const CRect current = GetClientRect();
    // The pane is at least as large as both the view's client area and its own layout. E.g. a
    // 500-pixel-wide view with a 700-pixel layout gives a 700-pixel pane.
    if (current.Width() != width || current.Height() != height) MoveWindow(0, 0, width, height, TRUE);
    CRect group = FrameGroupRect(width, height);
    const CRect own = DluToPixels(kFrameLeftDlu, 2, kFrameWidthDlu, kFrameHeightDlu);
    group.right = std::max(group.right, own.right);
    group.bottom = std::max(group.bottom, own.bottom);
    group.left = std::min(group.left, own.left);
    group.top = std::min(group.top, own.top);
    // The frame group is widened to cover its layout rectangle on every side, and moved only if
    // its place changed.
    if (plat::GetDlgItemRect(*this, IDC_FRAME) != group) plat::MoveDlgItem(*this, IDC_FRAME, group);
}

void CDlgMeasureAdjust::OnShowPane(bool shown) {
    if (!shown) {
        // Hiding withdraws the view need and puts an out-of-range reduction factor back to 1. The
        // texts are then marked so the next show runs a full text refresh.
        m_frame.SetViewNeed(CSize());
        const int factor = m_frame.GetReductionFactor();
        if (factor < 1 || factor > 9999) {
            m_frame.SetReductionFactor(1);
            m_bTextsDirty = true;
        }
        return;
    }
    if (m_frame.IsStartUpPending()) return;
    // Showing stops any running measurement before the texts and rate list are refreshed; none of
    // this runs while startup is pending.
    if (IMeasureAdjustRun* run = Run()) run->StopMeasure();
    if (m_frame.TakeTextsPending()) m_bTextsDirty = true;
    if (m_bTextsDirty) {
        UpdateLanguageTexts(m_frame.GetLanguageOffset());
        m_bTextsDirty = false;
    }
    RefillRateListAt230400();
    FitToView();
}

void CDlgMeasureAdjust::OnTimer(UINT_PTR id) {
    // Each timer is killed when it fires, so all act as one-shot; WriteNextQueued re-arms the
    // next-write timer while writes remain.
    if (id == kTimerUnused) {
        KillTimer(id);
        return;
    }
    if (id == kTimerNextWrite) {
        KillTimer(id);
        WriteNextQueued();
        return;
    }
    if (id != kTimerSensorChange) return;
    KillTimer(id);
    // After a sensor change the steps run in this order: refresh the record-driven lists, relabel
    // and show the channel rows for the new sensor count, refill the durations for a single sensor
    // on the measuring pane, place the axis columns, count the active channels, then repaint.
    RefreshAfterSensorChange(m_iLanguageOffset);
    LayoutForSensorCount();
    if (m_frame.ConnectedSensorCount() < 2 && m_frame.IsMeasuringPaneCurrent())
        if (IMeasureAdjustRun* run = Run()) run->FillDurationOptions();
    LayoutChannelColumns();
    CountActiveChannels();
    Invalidate();
    m_frame.EndWaitCursorOnce();
}

// --- Texts ------------------------------------------------------------------------------------------

std::string CDlgMeasureAdjust::Text(int germanId) const {
    // Looks up the text number in the rules' table for the pane's current language offset.
    return CDlgMeasureAdjustRules::Text(germanId, m_iLanguageOffset);
}

bool CDlgMeasureAdjust::SetTextFromTable(UINT id, int germanId, const std::string& suffix) {
    const std::string text = Text(germanId);
    // An empty text leaves the control as it was and reports failure, which UpdateLanguageTexts
    // collects into its result.
    if (text.empty()) return false;
    SetDlgItemText(id, text + suffix);
    return true;
}

void CDlgMeasureAdjust::UpdateLanguage() {
    UpdateLanguageTexts(m_frame.GetLanguageOffset());
    m_bTextsDirty = false;
}

bool CDlgMeasureAdjust::UpdateLanguageTexts(int languageOffset) {
    // Stored first because Text and LayoutChannelColumns read m_iLanguageOffset.
    m_iLanguageOffset = languageOffset;
    LayoutChannelColumns();
    bool ok = true;
    // Limit labels 0 and 2 share one text, as do 1 and 3: these are the first and second limit
    // rows of each condition.
    const std::pair<UINT, int> texts[] = {
        {IDC_FRAME, 5023},
        {IDC_GROUP_VARIABLE, 5149},
        {IDC_GROUP_RATE, 5151},
        {IDC_GROUP_DISPLAY, 5167},
        {IDC_HEADER[0], 5136},
        {IDC_HEADER[1], 5137},
        {IDC_HEADER[2], 5138},
        {IDC_HEADER[3], 5255},
        {IDC_HEADER[4], 5341},
        {IDC_FILTER_LABEL, 5374},
        {IDC_GROUP_DIAGRAM, 5140},
        {IDC_GROUP_TRIGGER, 5152},
        {IDC_GROUP_START, 5153},
        {IDC_GROUP_STOP, 5154},
        {IDC_GROUP_IONIO, 5431},
        {IDC_GROUP_CONDITION[0], 5443},
        {IDC_GROUP_CONDITION[1], 5444},
        {IDC_MEASURAND_LABEL[0], 5149},
        {IDC_MEASURAND_LABEL[1], 5149},
        {IDC_LIMIT_LABEL[0], 5434},
        {IDC_LIMIT_LABEL[2], 5434},
        {IDC_LIMIT_LABEL[1], 5433},
        {IDC_LIMIT_LABEL[3], 5433},
        {IDC_ADDPROG_LABEL[0], 5461},
        {IDC_ADDPROG_LABEL[1], 5462},
    };
    // Each call is made before its result is combined, so one missing text does not stop the
    // others from being set.
    for (const auto& [id, number] : texts) ok = SetTextFromTable(id, number) && ok;
    ok = SetTextFromTable(IDC_START_SOURCE_LABEL, 5155, ":") && ok;
    ok = SetTextFromTable(IDC_STOP_SOURCE_LABEL, 5155, ":") && ok;
    SetUpAddProgBrowse();
    if (m_frame.ConnectedSensorCount() >= 0) {
        ok = RefreshAll(languageOffset) && ok;
        LayoutForSensorCount();
        RefreshConditions(0);
    }
    ShowLimitsInLanguage();
    ShowAddProgPaths();
    // The columns are placed again after LayoutForSensorCount may have changed the
    // sensor-dependent texts and visibility.
    LayoutChannelColumns();
    return ok;
}

// --- Refresh after a sensor change -----------------------------------------------------------------

void CDlgMeasureAdjust::RefreshAfterSensorChange(int languageOffset) {
    RefreshAll(languageOffset);
}

bool CDlgMeasureAdjust::RefreshAll(int languageOffset) {
    // During startup nothing is refreshed, and the result counts as success.
    if (m_frame.IsStartUpPending()) return true;
    const bool ok = RefreshAllTicks(languageOffset);
    m_frame.OnSettingsRecordTouched();
    return ok;
}

bool CDlgMeasureAdjust::RefreshAllTicks(int languageOffset) {
    // The axes and the trigger sources are laid out from the ticks the channels have when the
    // refresh starts; the channel checks then take the ticks from the channels' display states.
    // When a connected sensor set gets other ticks that way (a multi-sensor interface whose further
    // sensors come in after the first), the refresh runs once more from the ticks that now stand.
    const std::array<bool, 4> before = ActiveTicks();
    bool ok = RefreshFromTicks(languageOffset);
    // The second pass runs only with a sensor connected, and at most once, whatever the ticks do
    // after it.
    if (m_frame.IsSensorConnected() && ActiveTicks() != before) ok = RefreshFromTicks(languageOffset);
    return ok;
}

std::array<bool, 4> CDlgMeasureAdjust::ActiveTicks() const {
    std::array<bool, 4> ticks{};
    for (std::size_t n = 0; n < 4; ++n) ticks[n] = m_record.m_s.sChannel[n].bActive != 0;
    return ticks;
}

bool CDlgMeasureAdjust::RefreshFromTicks(int languageOffset) {
    m_iLanguageOffset = languageOffset;
    // The X-axis source and sensor check come first, the period is set before the channel checks,
    // and the low-pass lists are filled only with a sensor connected. Each step's failure is
    // collected without skipping the later ones.
    ApplyXAxisSource(1);
    m_record.CheckSensorChanged(1, m_frame, &plat::AppProfile());
    bool ok = RefreshAxes(languageOffset);
    SetPeriodFromRate();
    ok = RefreshChannelChecks(languageOffset) && ok;
    if (m_frame.IsSensorConnected()) FillLowPassLists();
    ok = FillRateList(languageOffset) && ok;
    ok = RefreshTrigger() && ok;
    ShowReduction();
    if (m_frame.IsMeasuringPaneCurrent()) m_frame.UpdateViewsForMode(3);
    // The conditions are hidden when the frame's current port name equals its text for no port.
    if (m_frame.CurrentPortName() == m_frame.EmptyPortText()) HideConditionsWithoutSensor();
    return ok;
}

void CDlgMeasureAdjust::LayoutForSensorCount() {
    const bool several = SeveralSensors();
    ShowItem(IDC_CHECK[2], several);
    ShowItem(IDC_CHECK[3], several);
    // With several sensors the checks read prefix + 1..4. With one sensor they read prefix + A and
    // B for its two channels, while the row labels are numbered in both cases. E.g. one sensor,
    // row 1: check prefix + "B", row label prefix + "2".
    const std::string prefix = Text(several ? 5111 : 5322) + " ";
    for (std::size_t n = 0; n < 4; ++n) {
        const std::string suffix =
            several ? std::to_string(n + 1) : std::string(1, static_cast<char>('A' + n));
        // With one sensor the third and fourth checks keep their old text, since they are hidden
        // then.
        if (n < 2 || several) SetDlgItemText(IDC_CHECK[n], prefix + suffix);
        SetDlgItemText(IDC_ROW_LABEL[n], prefix + std::to_string(n + 1));
    }
    for (int r = 0; r < 4; ++r) {
        const auto n = static_cast<std::size_t>(r);
        // Rows 2 and 3 always take their visibility from ShowChannelControl, and rows 0 and 1 only
        // with several sensors; every row's lists are refilled.
        if (several || r >= 2) ShowChannelControl(IDC_CHECK[n], r);
        FillChannelRow(r);
    }
    RefreshTrigger();
    RefreshConditions(0);
}

void CDlgMeasureAdjust::ShowChannelControl(UINT id, int row) {
    if (!SeveralSensors()) {
        // With one sensor a row follows the record's visible flag for both showing and enabling.
        const bool visible = m_record.m_s.sChannel[static_cast<std::size_t>(row)].bVisible;
        ShowEnable(id, visible, visible);
        return;
    }
    const bool connected = IsRowConnected(row);
    // With several sensors an absent sensor's row stays shown but disabled, unless absent sensors
    // are hidden.
    ShowEnable(id, connected || !m_bHideAbsentSensors, connected);
}

// --- Small helpers ------------------------------------------------------------------------------------

void CDlgMeasureAdjust::ResetList(UINT id) {
    // m_itemData holds each list's entry values in the order added, so list index i maps to value
    // i. Both are reset together, and entries must be added through AddItem to keep them aligned.
    ResetContent(id);
    m_itemData[id].clear();
}

void CDlgMeasureAdjust::AddItem(UINT id, const std::string& text, int data) {
    AddString(id, text);
    m_itemData[id].push_back(data);
}

int CDlgMeasureAdjust::ItemData(UINT listId, int index) const {
    const auto it = m_itemData.find(listId);
    // Unknown lists and indexes out of range, such as a negative index for no selection, give -1.
    if (it == m_itemData.end() || index < 0 || index >= static_cast<int>(it->second.size())) return -1;
    return it->second[static_cast<std::size_t>(index)];
}

int CDlgMeasureAdjust::SelectedData(UINT listId) const {
    return ItemData(listId, GetCurSel(listId));
}

void CDlgMeasureAdjust::SelectData(UINT id, int data) {
    const auto& items = m_itemData[id];
    const auto it = std::find(items.begin(), items.end(), data);
    // A value that is not in the list leaves no entry selected.
    SetCurSel(id, it == items.end() ? -1 : static_cast<int>(it - items.begin()));
}

void CDlgMeasureAdjust::ShowItem(UINT id, bool show) {
    // Edit fields from CreateCustom are their own windows and are handled through m_fields; all
    // other ids go through the dialog item helpers.
    if (const auto it = m_fields.find(id); it != m_fields.end()) {
        it->second->ShowWindow(show ? SW_SHOW : SW_HIDE);
        return;
    }
    plat::ShowDlgItem(*this, id, show);
}

void CDlgMeasureAdjust::EnableItem(UINT id, bool enable) {
    if (const auto it = m_fields.find(id); it != m_fields.end()) {
        it->second->EnableWindow(enable);
        return;
    }
    EnableDlgItem(id, enable);
}

bool CDlgMeasureAdjust::IsItemShown(UINT id) const {
    if (const auto it = m_fields.find(id); it != m_fields.end())
        return it->second->GetWidget() && IsFieldShown(*it->second);
    return plat::IsDlgItemShown(*this, id);
}

bool CDlgMeasureAdjust::IsFieldShown(const CEdit& field) {
    return plat::IsWidgetShown(field.GetWidget());
}

void CDlgMeasureAdjust::ShowEnable(UINT id, bool show, bool enable) {
    ShowItem(id, show);
    EnableItem(id, enable);
}

void CDlgMeasureAdjust::SetFieldText(UINT id, const std::string& text) {
    // The guard brackets the set, so HandleCommand ignores the EN_CHANGE this causes.
    m_bSettingText[id] = true;
    Field(id).SetWindowText(text);
    m_bSettingText[id] = false;
}

std::string CDlgMeasureAdjust::FilterField(UINT id, const char* allowed) {
    CEdit& field = Field(id);
    int start = 0;
    int end = 0;
    field.GetSel(start, end);
    // The filter gets the text, the caret (the selection's end), whether nothing is selected and
    // the frame's language offset. The field is rewritten, with the caret moved, only if the
    // filter changed the text.
    const CNumberText::EditState before{field.GetWindowText(), end};
    const CNumberText::EditState after =
        CNumberText::FilterNumberInput(before, start == end, allowed, m_frame.GetLanguageOffset());
    if (after.text != before.text) {
        m_bSettingText[id] = true;
        field.SetWindowText(after.text);
        field.SetSel(after.caret, after.caret);
        m_bSettingText[id] = false;
    }
    return after.text;
}

double CDlgMeasureAdjust::ParseField(UINT id, const char* allowed) {
    // Parses the filtered text, so a field is cleaned before its value is read.
    return CNumberText::ParseNumberText(FilterField(id, allowed));
}

bool CDlgMeasureAdjust::SeveralSensors() const {
    return m_frame.SeveralSensors();
}

int CDlgMeasureAdjust::SensorOfRow(int row) const {
    // With one sensor every row belongs to sensor 0; otherwise the row is the sensor, clamped to
    // 0..3.
    return SeveralSensors() ? std::clamp(row, 0, 3) : 0;
}

bool CDlgMeasureAdjust::IsRowConnected(int row) const {
    // With one sensor, rows 0 and 1 (its two channels) count as connected. With several sensors,
    // rows below the connected count do: e.g. 3 connected gives rows 0 to 2.
    return SeveralSensors() ? row < m_frame.ConnectedSensorCount() : row < 2;
}

void CDlgMeasureAdjust::HoldSensorSettings(int sensor) {
    ISensorLink& link = m_frame.Link();
    // While a write is pending the earlier snapshot is kept, so a refusal restores the state from
    // before the first unanswered write.
    if (link.COM_HasPendingConfigWrite()) return;
    m_held = HeldSettings{sensor, link.Sensor(std::clamp(sensor, 0, 3)).sStatorSoftwareConfig,
                          m_frame.GetMeasureRateIndex(), m_frame.GetReductionFactor()};
}

void CDlgMeasureAdjust::WriteSoftwareConfig(int sensor) {
    // The frame prepares the sensor's block before the link is asked to send it.
    m_frame.PrepareSoftwareConfigBlock(sensor);
    m_frame.Link().COM_ZMCOMConfgSetSoftwareConfigBlock(sensor, ZM_CNFG_SW_CONFIG_EXPSTN_CONFIGS);
}

void CDlgMeasureAdjust::WriteNextQueued() {
    // Writes go out first in, first out, one per call while the link has none pending. When the
    // link is busy the front write waits, and the timer checks again in 20 ms.
    if (m_queuedWrites.empty()) return;
    if (!m_frame.Link().COM_HasPendingConfigWrite()) {
        const int sensor = m_queuedWrites.front();
        m_queuedWrites.erase(m_queuedWrites.begin());
        WriteSoftwareConfig(sensor);
    }
    if (!m_queuedWrites.empty()) SetTimer(kTimerNextWrite, kNextWriteCheckMs);
}

void CDlgMeasureAdjust::ClearMultiSensorReady() {
    if (IMeasureAdjustRun* run = Run()) run->ClearMultiSensorReady();
}

// --- Link and frame services ----------------------------------------------------------------------

bool CDlgMeasureAdjust::IsChannelActive(int channel) const {
    // Out-of-range channels count as inactive.
    if (channel < 0 || channel >= 4) return false;
    return m_record.m_s.sChannel[static_cast<std::size_t>(channel)].bActive != 0;
}

ILinkSoftwareConfigDialog* CDlgMeasureAdjust::SoftwareConfigDialog() {
    return m_pSoftwareConfigDlg;
}

std::uint32_t CDlgMeasureAdjust::GetLowPassHz(int sensor, int channel) const {
    // An out-of-range sensor or channel gives 0; an in-range one may still hold LOWPASS_NOT_READ.
    if (sensor < 0 || sensor >= 4 || channel < 0 || channel >= 2) return 0;
    return m_iLowPassHz[static_cast<std::size_t>(sensor)][static_cast<std::size_t>(channel)];
}

bool CDlgMeasureAdjust::IsSwScalingChanged(int channel) const {
    // False for channels outside 0 to 3.
    return channel >= 0 && channel < 4 && m_bUnitFromScaling[static_cast<std::size_t>(channel)];
}

void CDlgMeasureAdjust::OnConfigWriteRefused(int state) {
    // A refused low-pass write only refills the filter lists.
    if (state == ZM_CNFG_SET_NEW_LOW_PASS_FILTER) {
        FillLowPassLists();
        return;
    }
    // A refused software-config write is undone once from the held snapshot, which is cleared
    // before it is used.
    if (state != ZM_CNFG_SW_CONFIG_EXPSTN_CONFIGS || !m_held) return;
    const HeldSettings held = *m_held;
    m_held.reset();
    // Restores the sensor's config, the rate index and the reduction, then the channel display
    // records.
    m_frame.Link().COM_SetSoftwareConfig(std::clamp(held.sensor, 0, 3), held.config);
    m_frame.SetMeasureRateIndex(held.rateIndex);
    m_frame.SetReductionFactor(held.reduction);
    SetPeriodFromRate();
    const bool several = SeveralSensors();
    const auto& c = held.config;
    auto restore = [&](int record, bool channelB) {
        ChannelDisplayRecord& d = m_frame.ChannelDisplay(std::clamp(record, 0, 3));
        d.nDecimals = channelB ? c.byDecimalsB : c.byDecimalsA;
        d.nSelectedUnit = channelB ? c.byUnitIndexB : c.byUnitIndexA;
        d.nAveragingIndex = channelB ? c.byAveragingB : c.byAveragingA;
        d.bSignInverted = channelB ? c.bSignB : c.bSignA;
    };
    // With several sensors only the A settings go back, to the record of that sensor's row. With
    // one sensor, its A and B settings go to records 0 and 1.
    if (several) {
        restore(m_frame.RecordOfRow(held.sensor), false);
    } else {
        restore(0, false);
        restore(1, true);
    }
    // The displays, rate list, reduction, channel rows and the duration and count texts are then
    // refreshed from the restored values.
    m_frame.UpdateDisplays(3);
    FillRateList(m_iLanguageOffset);
    ShowReduction();
    for (int r = 0; r < 4; ++r) FillChannelRow(r);
    LimitDuration();
    ShowDuration();
    ShowDurationInfo();
    ShowCountInfo();
}

void CDlgMeasureAdjust::CancelSoftwareConfigDialog() {
    // Does nothing when m_pSoftwareConfigDlg is null.
    if (m_pSoftwareConfigDlg) m_pSoftwareConfigDlg->OnBtnCancel();
}
