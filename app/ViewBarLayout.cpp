/*
 * Arranges the view bars and applies stored bar visibility for the frame window. ArrangeViewBars
 * first records each bar's dock state, visibility and pane rectangle. It then counts, for each
 * bar, the other visible bars that share its dock column or row, and hands the first complete
 * group to Equalise. Equalise resizes the group's members through SetBarSize and corrects them
 * over several tries. The file also applies stored show, hide and toggle states to all bars,
 * guards the wait cursor with a busy flag, and focuses and selects an edit control.
 */
#include "app/ViewBarLayout.h"

#include <cmath>
#include <vector>

#include "app/ViewBar.h"
#include "platform/ui/Edit.h"
#include "platform/wnd/WaitCursor.h"

int CViewBarLayout::DockState(const CViewBar& bar) {
    // Horizontal docking is checked first, so a bar reporting both states counts as 1.
    if (bar.IsDockedHorz()) return 1;
    if (bar.IsDockedVert()) return 2;
    return 0;
}

namespace {

CRect RectOf(const CViewBar* bar) {
    // A null bar, or one without a pane, yields an all-zero rectangle.
    const CDockPane* pane = bar ? bar->GetPane() : nullptr;
    return pane ? pane->GetWindowRectInSite() : CRect();
}

// Sets each member's size and reads the rectangles again until the members lie within the
// target +-1, at most kMaxTries times.
// The dock layer may give a bar a few pixels more or less than its size asks for (edges, the
// column's rounding): each further try corrects the asked size by what the last one missed.
void Equalise(const std::vector<CViewBar*>& group, double target, bool column) {
    // A column's extent is its height; a row's extent is its width.
    auto extent = [column](const CRect& r) { return column ? r.Height() : r.Width(); };
    std::vector<double> asked(group.size(), target);
    // Column members all take the first member's width so they stay in one column; row members
    // keep their own current height.
    auto apply = [&] {
        const CRect first = RectOf(group[0]);
        for (std::size_t k = 0; k < group.size(); ++k) {
            // The asked size is truncated: 180.6 asks for 180.
            const int length = static_cast<int>(asked[k]);
            if (column)
                group[k]->SetBarSize(2, first.Width(), length);
            else
                group[k]->SetBarSize(1, length, RectOf(group[k]).Height());
        }
    };
    auto within = [&] {
        for (CViewBar* bar : group)
            if (std::fabs(extent(RectOf(bar)) - target) > 1.0) return false;
        return true;
    };
    for (int tries = 0; tries < CViewBarLayout::kMaxTries; ++tries) {
        apply();
        if (within()) return;
        // Each member's next request adds what it missed. For example, target 200 and a result of
        // 197 make the next request 203.
        for (std::size_t k = 0; k < group.size(); ++k) asked[k] += target - extent(RectOf(group[k]));
    }
    // Not reached: the sizes of the last try stay.
}

}  // namespace

int CViewBarLayout::ArrangeViewBars(const std::array<CViewBar*, kViewBars>& bars,
                                    std::array<Counters, kViewBars>& counters) {
    // Null bars stay at state 0, not visible and with an empty rectangle, so they never join a
    // group.
    std::array<int, kViewBars> state{};
    std::array<bool, kViewBars> visible{};
    std::array<CRect, kViewBars> rect;
    for (int i = 0; i < kViewBars; ++i) {
        const auto b = static_cast<std::size_t>(i);
        counters[b] = {};
        if (!bars[b]) continue;
        state[b] = DockState(*bars[b]);
        visible[b] = bars[b]->IsVisible();
        rect[b] = RectOf(bars[b]);
    }
    // Pairs are counted in both orders, so each member of three bars stacked in one column gets a
    // column count of 2.
    for (std::size_t i = 0; i < kViewBars; ++i)
        for (std::size_t j = 0; j < kViewBars; ++j) {
            if (i == j || !visible[i] || !visible[j] || state[i] != state[j]) continue;
            if (state[i] == 2 && rect[i].left == rect[j].left && rect[i].right == rect[j].right)
                ++counters[i].column;
            if (state[i] == 1 && rect[i].top == rect[j].top && rect[i].bottom == rect[j].bottom)
                ++counters[i].row;
        }
    for (std::size_t i = 0; i < kViewBars; ++i) {
        // Each bar's column group is tried before its row group.
        for (const bool column : {true, false}) {
            const int count = column ? counters[i].column : counters[i].row;
            // Only groups of two or three bars are handled.
            if (count != 1 && count != 2) continue;
            std::vector<CViewBar*> group{bars[i]};
            double sum = column ? rect[i].Height() : rect[i].Width();
            for (std::size_t j = 0; j < kViewBars; ++j) {
                // A candidate must have the same count as bar i to belong to its group.
                if (j == i || (column ? counters[j].column : counters[j].row) != count) continue;
                // Members share the column or row of bar i.
                const bool same = column ? rect[j].left == rect[i].left && rect[j].right == rect[i].right
                                         : rect[j].top == rect[i].top && rect[j].bottom == rect[i].bottom;
                if (!same || state[j] != state[i] || !visible[j]) continue;
                group.push_back(bars[j]);
                sum += column ? rect[j].Height() : rect[j].Width();
            }
            // A group that did not collect exactly count + 1 bars is skipped.
            if (static_cast<int>(group.size()) != count + 1) continue;
            // The target is the mean extent: heights 300, 200 and 100 become 200 each.
            Equalise(group, sum / static_cast<double>(group.size()), column);
            // Only the first equalised group is handled. A row group answers 0, and so does a
            // column group whose first bar is bar 0.
            return column ? static_cast<int>(i) : 0;
        }
    }
    return 0;
}

// Without digital views, every view bar and the diagram bar are hidden. A hidden bar is shown only
// for state 1, and state 2 toggles only a visible bar.
void ApplyStoredBarVisibility(IBarVisibilityHost& host, bool digitalViews, StoredBarStates& states) {
    for (int i = 0; i < 5; ++i) {
        const int s = states.viewBar[static_cast<std::size_t>(i)];
        if (host.IsBarVisible(i)) {
            if (!digitalViews || s == 0 || s == 3)
                host.ShowBar(i, false);
            else if (s == 2)
                host.ToggleViewBar(i);
        } else if (digitalViews && s == 1) {
            host.ShowBar(i, true);
        }
    }
    if (host.IsBarVisible(IBarVisibilityHost::kDiagram)) {
        if (!digitalViews || states.diagram == 0) host.ShowBar(IBarVisibilityHost::kDiagram, false);
    } else if (digitalViews && states.diagram == 1) {
        host.ShowBar(IBarVisibilityHost::kDiagram, true);
    }
    // The navigation and status bars are only ever hidden here. Afterwards, any stored value other
    // than 0 or 1 is rewritten to 1 in the states passed by reference.
    for (const int bar : {IBarVisibilityHost::kNavigation, IBarVisibilityHost::kStatus}) {
        int& s = bar == IBarVisibilityHost::kNavigation ? states.navigation : states.status;
        if (host.IsBarVisible(bar) && s == 0) host.ShowBar(bar, false);
        if (s != 0 && s != 1) s = 1;
    }
}

CWaitCursorOnce::~CWaitCursorOnce() {
    // Ending here removes a cursor that is still shown when the guard goes out of scope.
    End();
}

void CWaitCursorOnce::Begin() {
    if (m_bBusy) return;
    plat::ShowWaitCursor();
    // The flag is set only after the cursor is shown, and cleared only after it is removed, so
    // repeated calls do nothing.
    m_bBusy = true;
}

void CWaitCursorOnce::End() {
    if (!m_bBusy) return;
    plat::RemoveWaitCursor();
    m_bBusy = false;
}

void FocusAndSelectEdit(CEdit& edit) {
    edit.SetFocus();
    // Selecting scrolls the caret (at the selection's end) into view.
    edit.SetSel(0, edit.GetWindowTextLength(), FALSE);
}
