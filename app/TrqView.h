#pragma once
// The frame's client window: it holds the eight mode panes as hidden children (start page, sensor
// connection, sensor information, measurement settings, documentation, sensor adjustment, measure
// and diagram, diagnosis), announces itself and them to the frame once, keeps the panes sized to
// its client area and deletes them when it is destroyed.
//
// The layers above the frame hand in their panes through a factory per pane id; a pane without one
// is an empty window until its own layer provides it.

#include <array>
#include <functional>
#include <memory>

#include "platform/wnd/Wnd.h"

class CDlgTvBk;

class CTrqView : public CWnd {
public:
    static constexpr int PANE_COUNT = 8;
    // Dialog ids of the panes, in the order of their registration messages.
    static constexpr std::array<int, PANE_COUNT> kPaneIds{131, 133, 202, 135, 136, 137, 138, 139};

    // Creates a pane window as a hidden child of the view.
    using PaneFactory = std::function<std::unique_ptr<CWnd>(CWnd& view)>;
    static void SetPaneFactory(int paneId, PaneFactory factory);

    CTrqView() = default;
    ~CTrqView() override;

    // Creates the view's window in host.
    BOOL CreateView(QWidget* host);
    // Creates the panes hidden and, the first time, posts the registrations of the view and the
    // panes to frame. Later calls post nothing.
    void OnInitialUpdate(HWND frame);
    CWnd* GetPane(int index) const;
    static int IndexOfPane(int paneId);
    // The size handler's work: every pane fills the client area, and the start page, while it is on
    // show, places its picture for the size.
    void LayOut(int cx, int cy);

protected:
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;

private:
    CDlgTvBk* StartPage() const;

    std::array<std::unique_ptr<CWnd>, PANE_COUNT> m_apPanes;
    bool m_bFirstUpdate = true;
};
