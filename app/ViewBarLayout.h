#pragma once
// The frame's arranging of its view bars: equal sizes for the channel and light bars that share a
// dock column or row, the stored visibility of all bars applied after a mode change, and a wait
// cursor that is shown at most once however many callers ask for it.

#include <array>

class CEdit;
class CViewBar;

class CViewBarLayout {
public:
    static constexpr int kViewBars = 5;
    static constexpr int kMaxTries = 10;

    struct Counters {
        int column = 0;  // visible bars docked in the same column
        int row = 0;     // visible bars docked in the same row
    };

    // Equalises the first group of two or three bars that share a column (heights) or a row
    // (widths). Answers the index of the first bar of an equalised column group, else 0.
    static int ArrangeViewBars(const std::array<CViewBar*, kViewBars>& bars,
                               std::array<Counters, kViewBars>& counters);
    // 0 floating or not docked, 1 docked at the top or bottom, 2 docked left or right.
    static int DockState(const CViewBar& bar);
};

// The frame's side of the stored bar visibility.
class IBarVisibilityHost {
public:
    // Bars: 0 to 4 the view bars, 5 the diagram bar, 6 the navigation bar, 7 the status bar.
    static constexpr int kDiagram = 5;
    static constexpr int kNavigation = 6;
    static constexpr int kStatus = 7;

    virtual ~IBarVisibilityHost() = default;
    virtual bool IsBarVisible(int bar) const = 0;
    virtual void ShowBar(int bar, bool show) = 0;
    // The view command of channel bar i, which toggles the bar.
    virtual void ToggleViewBar(int bar) = 0;
};

struct StoredBarStates {
    std::array<int, 5> viewBar{};  // 0 hide, 1 show, 2 toggle through the view command, 3 hide
    int diagram = 0;               // 0 hide, 1 show
    int navigation = 1;            // 0 hide, 1 show; others become 1
    int status = 1;
};

void ApplyStoredBarVisibility(IBarVisibilityHost& host, bool digitalViews, StoredBarStates& states);

// Shows the wait cursor only when it is not shown already and removes it only when it is: every
// begin is matched by at most one end.
class CWaitCursorOnce {
public:
    ~CWaitCursorOnce();
    void Begin();
    void End();
    bool IsBusy() const { return m_bBusy; }

private:
    bool m_bBusy = false;
};

// Gives the edit the focus and selects its whole text with the caret scrolled into view.
void FocusAndSelectEdit(CEdit& edit);
