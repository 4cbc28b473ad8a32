// A status lamp: a button that shows the icon and colours of its current state beside its text,
// switches state on request, can fall back to a rest state one flash period after every change, and
// can let an owner's filter decide which state a request really shows.
#pragma once

#include <string_view>
#include <vector>

#include "platform/gdi/ImageList.h"
#include "platform/ui/ToolTipCtrl.h"
#include "platform/wnd/OwnerDraw.h"
#include "platform/wnd/Wnd.h"

// Alignment bits of the button style.
constexpr DWORD BS_LEFTTEXT = 0x0020;
constexpr DWORD BS_LEFT = 0x0100;
constexpr DWORD BS_RIGHT = 0x0200;
constexpr DWORD BS_CENTER = 0x0300;

constexpr UINT WM_SYSCOLORCHANGE = 0x0015;

// Decides which state a request shows.
class ILedStateFilter {
public:
    virtual ~ILedStateFilter() = default;
    virtual UINT FilterState(UINT requested, UINT current, UINT flag) = 0;
};

struct LedData {
    COLORREF textColour = 0;
    COLORREF backColour = 0;
    CImageList icon;  // not created: no icon
    int iconWidth = 0;
    int iconHeight = 0;
};

class CLedButton : public CWnd {
public:
    CLedButton();
    ~CLedButton() override;

    // style: WS_VISIBLE, WS_DISABLED and the alignment bits BS_LEFTTEXT, BS_RIGHT, BS_CENTER.
    BOOL Create(std::string_view text, DWORD style, const CRect& rect, CWnd* parent, UINT id);

    void SetStateCount(UINT count, BOOL redraw);
    UINT GetStateCount() const { return m_stateCount; }
    void SetState(UINT state, BOOL flag);
    UINT GetState() const { return m_state; }
    // The program's image iconId (cx x cy; 0 x 0 its own size). A missing image leaves the state
    // without icon and still answers TRUE.
    BOOL SetStateIcon(UINT state, UINT iconId, int cx, int cy);
    // Takes the icon (a list whose first image is shown); a list never created clears the icon.
    BOOL SetStateIconHandle(UINT state, CImageList icon);
    void ClearStateIcon(UINT state);
    void ResetStateColours(BOOL redraw);
    COLORREF GetStateBackColour(UINT state) const;
    const LedData* GetStateData(UINT state) const {
        return state < m_states.size() ? &m_states[state] : nullptr;
    }

    virtual void DrawBackground(CDC* dc, const CRect* rect);
    // Made by the first mouse message the button is handed: inactive, tips at most 400 pixels wide.
    // The button registers no tool with it.
    const CToolTipCtrl& GetToolTip() const { return m_tooltip; }
    void DrawItem(DRAWITEMSTRUCT* dis);

    // Settings the owner writes directly.
    UINT m_flashPeriod = 150;
    UINT m_flashTimerId = 0;
    UINT m_restState = 0;
    ILedStateFilter* m_stateFilter = nullptr;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnPaint(CDC& dc) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;

private:
    static constexpr int kToolTipMaxWidth = 400;
    void StopFlash();
    void RelayToToolTip(UINT message, CPoint point);

    CToolTipCtrl m_tooltip;
    std::vector<LedData> m_states;
    UINT m_state = 0;
    UINT m_stateCount = 2;
    bool m_disabledLook = false;
    DWORD m_savedStyle = 0x0F;
    UINT_PTR m_runningFlash = 0;
};
