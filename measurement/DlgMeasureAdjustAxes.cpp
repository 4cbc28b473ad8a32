// The diagram axes of the measurement settings pane: time or a channel on the X axis, the channels
// on the Y axes; with several sensors one Y axis per sensor that can only be switched on or off.
#include "measurement/DlgMeasureAdjust.h"
#include "measurement/DlgMeasureAdjustRules.h"
#include "platform/DialogService.h"

namespace {

// Shown when, with several sensors, the record can't lay out the time axes (its LayoutTimeAxes
// returns false).
constexpr const char* kNoActiveChannel = "one channel must be active! - Error";
constexpr const char* kYAxesOnlyOnOff =
    "If You use a multi sensor device, any of Y-Axes can only be switched on/off.";

// Axis sources as the code uses them: 0 leaves a Y axis empty, 1 is time, and 2 to 5 name a
// channel, whose channel index is source - 2.
bool IsChannelSource(int source) {
    return source >= 2 && source <= 5;
}

}  // namespace

// Mode 1 forces time on X with several sensors. Otherwise a channel source keeps its X-Y layout
// and any other source falls back to time. For example, mode 0 with iSource 3 lays out X-Y for
// channel 1. m_iXAxisSource is kept in step so that ApplyAxisSource can tell a real change of X.
void CDlgMeasureAdjust::ApplyXAxisSource(int mode) {
    auto& x = m_record.m_s.sAxis[0];
    if (mode == 1) {
        if (SeveralSensors()) x.iSource = 1;
        if (x.iSource == 1) {
            LayoutTimeAxes(0);
        } else if (IsChannelSource(x.iSource)) {
            LayoutXYAxes(x.iSource - 2, 1);
        } else {
            x.iSource = 1;
            LayoutTimeAxes(1);
        }
    } else if (IsChannelSource(x.iSource)) {
        LayoutXYAxes(x.iSource - 2, 0);
    } else {
        x.iSource = 1;
        LayoutTimeAxes(0);
    }
    m_iXAxisSource = x.iSource;
}

// With several sensors the record always lays out and a failure is reported. With one sensor, mode
// 1 lays out only while a sensor is connected, and mode 0 always does.
void CDlgMeasureAdjust::LayoutTimeAxes(int mode) {
    if (SeveralSensors()) {
        if (!m_record.LayoutTimeAxes(true)) AfxMessageBox(kNoActiveChannel, MB_OK | MB_ICONERROR);
        return;
    }
    if (m_frame.IsSensorConnected() || mode == 0) m_record.LayoutTimeAxes(false);
}

// Mode 1 builds no X-Y layout. It re-lays the time axes only when channel 0 is active and not
// every channel is: two channels with one sensor, four with several.
void CDlgMeasureAdjust::LayoutXYAxes(int channel, int mode) {
    if (mode == 1) {
        const auto& ch = m_record.m_s.sChannel;
        const bool all = SeveralSensors() ? (ch[0].bActive && ch[1].bActive && ch[2].bActive && ch[3].bActive)
                                          : (ch[0].bActive && ch[1].bActive);
        if (ch[0].bActive && !all) LayoutTimeAxes(0);
        return;
    }
    m_record.LayoutXYAxes(channel, SeveralSensors());
}

// A channel taken by one Y axis is no longer offered on the other Y axes (1 to 4), so no two Y
// axes show the same channel. The X axis's offers stay untouched.
void CDlgMeasureAdjust::WithdrawAxisSource(int axis, int source) {
    for (std::size_t k = 1; k < 5; ++k)
        if (static_cast<int>(k) != axis) m_record.m_s.sAxis[k].bOffered[static_cast<std::size_t>(source)] = 0;
}

// With time on X and Y1 and Y2 both empty, Y1 takes source 2 (the first channel) and the other Y
// axes lose it, so the diagram keeps one curve.
void CDlgMeasureAdjust::EnsureY1Axis() {
    auto& axes = m_record.m_s.sAxis;
    if (axes[0].iSource != 1 || axes[1].iSource != 0 || axes[2].iSource != 0) return;
    axes[1].iSource = 2;
    WithdrawAxisSource(1, 2);
}

// For a Y axis, the old channel is offered again to the other Y axes before the new one is
// withdrawn. For example, moving Y2 from 3 to 4 gives axes 1, 3 and 4 source 3 back and takes
// source 4 away.
void CDlgMeasureAdjust::ApplyAxisSource(int axis, int source) {
    auto& axes = m_record.m_s.sAxis;
    const auto k = static_cast<std::size_t>(axis);
    const int old = axes[k].iSource;
    axes[k].iSource = source;
    if (axis == 0) {
        // X is re-laid only when its source differs from the one last laid out.
        if (axes[0].iSource != m_iXAxisSource) {
            m_iXAxisSource = axes[0].iSource;
            if (m_iXAxisSource == 1)
                LayoutTimeAxes(0);
            else if (IsChannelSource(m_iXAxisSource))
                LayoutXYAxes(m_iXAxisSource - 2, 0);
        }
    } else if (IsChannelSource(source)) {
        if (IsChannelSource(old))
            for (std::size_t other = 1; other < 5; ++other)
                if (other != k) axes[other].bOffered[static_cast<std::size_t>(old)] = 1;
        WithdrawAxisSource(axis, source);
    } else if (source == 0 && old > 0) {
        // Emptying an axis offers its old source again on each Y axis whose index less one is an
        // active channel.
        for (std::size_t other = 1; other < 5; ++other)
            if (IsChannelActive(static_cast<int>(other) - 1))
                axes[other].bOffered[static_cast<std::size_t>(old)] = 1;
    }
    EnsureY1Axis();
    RefreshAxes(m_iLanguageOffset);
}

// With several sensors and time on X, each Y axis is bound to its own sensor, source axis + 1. Any
// other pick warns and still sets that source, and 0 switches the axis off. X changes go the
// common way.
void CDlgMeasureAdjust::ApplyAxisSourceSeveralSensors(int axis, int source) {
    auto& axes = m_record.m_s.sAxis;
    if ((axis == 0 && source != 1) || axes[0].iSource != 1) {
        ApplyAxisSource(axis, source);
        return;
    }
    auto& y = axes[static_cast<std::size_t>(axis)];
    if (source == 0) {
        y.iSource = 0;
    } else {
        if (source != axis + 1) AfxMessageBox(kYAxesOnlyOnOff, MB_OK);
        y.iSource = axis + 1;
    }
    RefreshAxes(m_iLanguageOffset);
}

void CDlgMeasureAdjust::OnSelAxisCommon(int axis) {
    const int source = SelectedData(IDC_AXIS[static_cast<std::size_t>(axis)]);
    // Negative data means no item is selected; picking the current source again does nothing.
    if (source < 0 || source == m_record.m_s.sAxis[static_cast<std::size_t>(axis)].iSource) return;
    if (SeveralSensors())
        ApplyAxisSourceSeveralSensors(axis, source);
    else
        ApplyAxisSource(axis, source);
}

std::string CDlgMeasureAdjust::AxisSourceText(int source) const {
    // With several sensors, a channel source reads as a sensor number, source - 1; for example,
    // source 2 shows "1".
    if (SeveralSensors() && IsChannelSource(source)) return Text(5111) + " " + std::to_string(source - 1);
    return Text(CDlgMeasureAdjustRules::AxisSourceStringId(source));
}

// The axis's name and a ":" while the axis is on; hidden while it is off.
bool CDlgMeasureAdjust::SetAxisLabel(int axis) {
    const auto k = static_cast<std::size_t>(axis);
    const std::string label = Text(5550 + axis);
    SetDlgItemText(IDC_AXIS_LABEL[k], label + ":");
    ShowItem(IDC_AXIS_LABEL[k], m_record.m_s.sAxis[k].bOn);
    // False when the table has no text for the axis, which RefreshAxes passes on.
    return !label.empty();
}

void CDlgMeasureAdjust::FillAxisList(int axis) {
    const auto k = static_cast<std::size_t>(axis);
    const auto& a = m_record.m_s.sAxis[k];
    const UINT id = IDC_AXIS[k];
    ResetList(id);
    ShowItem(id, a.bOn);
    SetAxisLabel(axis);
    if (!a.bOn) return;
    // The item data is the source number, and offers are indexed by source: 0 to 5 with several
    // sensors, 0 to 3 with one.
    const int sources = SeveralSensors() ? 6 : 4;
    for (int j = 0; j < sources; ++j)
        if (a.bOffered[static_cast<std::size_t>(j)]) AddItem(id, AxisSourceText(j), j);
    SelectData(id, a.iSource);
}

bool CDlgMeasureAdjust::RefreshAxes(int languageOffset) {
    m_iLanguageOffset = languageOffset;
    bool ok = SetTextFromTable(IDC_REDUCTION_LABEL, 5312);
    // A reduction factor below 2 takes the other unit text.
    ok = SetTextFromTable(IDC_REDUCTION_UNIT, m_frame.GetReductionFactor() < 2 ? 5362 : 5313) && ok;
    const bool several = SeveralSensors();
    for (int k = 0; k < 5; ++k) {
        // Y3 and Y4 exist only with several sensors; otherwise they are emptied and hidden with
        // their labels.
        if (k >= 3 && !several) {
            ResetList(IDC_AXIS[static_cast<std::size_t>(k)]);
            ShowItem(IDC_AXIS[static_cast<std::size_t>(k)], false);
            ShowItem(IDC_AXIS_LABEL[static_cast<std::size_t>(k)], false);
            continue;
        }
        FillAxisList(k);
        ok = SetAxisLabel(k) && ok;
    }
    return ok;
}
