/*
 * A colour button that owns at most one CColourPopup through m_popup. A click, Space or Return
 * opens the popup below the button. The popup reports through WindowProc, which updates the colour
 * and forwards each message to the parent. While m_popupOpen is set the button draws as pressed
 * and focused. When the popup ends it is deleted from a posted message, not inside the call that
 * reported the ending.
 */
#include "chart/colourpicker/ColorButton.h"

#include <array>

#include "chart/colourpicker/PickerEdges.h"
#include "platform/gdi/SysColor.h"
#include "platform/wnd/PopupWindow.h"
#include "platform/wnd/SystemMetrics.h"

namespace {
// Deletes a popup that has ended, once its own handlers have returned.
constexpr UINT kReleasePopup = WM_USER + 1010;
}  // namespace

// The default colour starts as the system's COLOR_APPWORKSPACE and is what the swatch shows while
// m_colour is CLR_DEFAULT.
CColorButton::CColorButton() : m_defaultColour(GetSysColor(COLOR_APPWORKSPACE)) {}

CColorButton::~CColorButton() {
    ReleaseHandle();
}

void CColorButton::SetColor(COLORREF colour) {
    m_colour = colour;
    // The window is redrawn only when it exists, so SetColor may be called before the button is
    // created.
    if (IsCreated()) {
        Invalidate();
        UpdateWindow();
    }
}

void CColorButton::ToParent(UINT message, COLORREF colour) const {
    // The colour travels as wParam and the control ID as lParam; SendMessage means the parent has
    // handled it before this returns.
    if (CWnd* parent = GetParent()) parent->SendMessage(message, colour, static_cast<LPARAM>(GetDlgCtrlID()));
}

void CColorButton::OnClicked() {
    m_popupOpen = TRUE;
    CRect rect;
    GetWindowRect(&rect);
    // Any earlier popup is destroyed before the new one is built, so only one popup window exists
    // at a time.
    m_popup.reset();
    // The popup opens at the bottom-left corner of the button's screen rectangle.
    m_popup = std::make_unique<CColourPopup>(CPoint(rect.left, rect.bottom), m_colour, this,
                                             m_defaultText.c_str(), m_customText.c_str());
    Invalidate();
    ToParent(WM_COLOURPICK_OPENED, m_colour);
}

LRESULT CColorButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Every picker message carries the colour in wParam; for other messages this value goes
    // unread.
    const auto colour = static_cast<COLORREF>(wParam);
    switch (message) {
        case WM_COLOURPICK_CHANGED:
            // With selection tracking, the swatch follows each highlighted colour; without it,
            // only the parent sees the changes.
            if (m_trackSelection) SetColor(colour);
            ToParent(WM_COLOURPICK_CHANGED, colour);
            return 1;
        case WM_COLOURPICK_ACCEPTED: {
            m_popupOpen = FALSE;
            // The old colour is kept so the parent receives CHANGED after CLOSED and ACCEPTED only
            // when the accepted colour differs.
            const COLORREF old = m_colour;
            SetColor(colour);
            ToParent(WM_COLOURPICK_CLOSED, colour);
            ToParent(WM_COLOURPICK_ACCEPTED, colour);
            if (colour != old) ToParent(WM_COLOURPICK_CHANGED, colour);
            // This runs inside the popup's own SendMessage, so deleting it here would destroy it
            // under its running call; the posted message deletes it later.
            PostMessage(kReleasePopup);
            return 1;
        }
        case WM_COLOURPICK_CANCELLED:
            m_popupOpen = FALSE;
            // On a cancel the popup sends its opening colour, which restores any colour that
            // tracking showed meanwhile.
            SetColor(colour);
            ToParent(WM_COLOURPICK_CLOSED, colour);
            ToParent(WM_COLOURPICK_CANCELLED, colour);
            PostMessage(kReleasePopup);
            return 1;
        case kReleasePopup:
            // Only an ended popup is deleted: if a click opened a new popup before this message
            // arrived, that new one is kept.
            if (m_popup && m_popup->IsEnded()) m_popup.reset();
            return 0;
        default:
            return CWnd::WindowProc(message, wParam, lParam);
    }
}

void CColorButton::OnLButtonDown(UINT, CPoint) {
    m_pressed = true;
    SetFocus();
    Invalidate();
}

void CColorButton::OnLButtonUp(UINT, CPoint point) {
    // A click needs the press to have started on the button and the release to fall inside the
    // client area; releasing elsewhere only redraws.
    const bool click = m_pressed && GetClientRect().PtInRect(point);
    m_pressed = false;
    Invalidate();
    if (click) OnClicked();
}

void CColorButton::OnKeyDown(UINT key, UINT, UINT) {
    if (key == VK_SPACE || key == VK_RETURN) OnClicked();
}

void CColorButton::OnSetFocus(CWnd*) {
    m_focused = true;
    Invalidate();
}

void CColorButton::OnKillFocus(CWnd*) {
    m_focused = false;
    Invalidate();
}

void CColorButton::OnPaint(CDC& dc) {
    // While the popup is open, the button draws sunken and focused whatever the mouse and focus
    // state.
    const bool selected = m_popupOpen || m_pressed;
    const bool focused = m_popupOpen || m_focused;
    const bool disabled = !IsWindowEnabled();
    const int cxEdge = GetSystemMetrics(SM_CXEDGE);
    const int cyEdge = GetSystemMetrics(SM_CYEDGE);

    CRect rect = GetClientRect();
    dc.FillSolidRect(rect, GetSysColor(COLOR_BTNFACE));
    if (selected)
        picker::Sunken(dc, rect);
    else
        picker::Raised(dc, rect);
    rect.DeflateRect(2, 2);
    // A pressed button shifts its contents one pixel down and right.
    if (selected) rect.OffsetRect(1, 1);
    if (focused) dc.DrawFocusRect(CRect(rect.left, rect.top, rect.right - 1, rect.bottom));
    rect.DeflateRect(cxEdge, cyEdge);

    // The arrow.
    const int centre = rect.top + rect.Height() / 2;
    // The arrow box is 4 pixels wide and 2 high at the right edge; the triangle runs from its top
    // corners to the middle of its bottom.
    const CRect arrow(rect.right - 4 - cxEdge / 2, centre - 1, rect.right - cxEdge / 2, centre + 1);
    const COLORREF arrowColour = disabled ? GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0);
    const std::array<CPoint, 3> triangle = {CPoint(arrow.left, arrow.top), CPoint(arrow.right, arrow.top),
                                            CPoint(arrow.left + arrow.Width() / 2, arrow.bottom)};
    dc.SelectObject(CPen(PS_SOLID, 1, arrowColour));
    dc.SelectObject(CBrush(arrowColour));
    dc.SetPolyFillMode(WINDING);
    dc.Polygon(triangle);

    // The separator.
    rect.right = arrow.left - cxEdge / 2;
    // The separator sits just left of the arrow: a shadow line and then a highlight line, one
    // pixel each.
    dc.FillSolidRect(rect.right - 2, rect.top, 1, rect.Height(), GetSysColor(COLOR_3DSHADOW));
    dc.FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), GetSysColor(COLOR_3DHILIGHT));
    // The swatch stops 2 * cxEdge + 1 pixels left of the separator.
    rect.right -= 2 * cxEdge + 1;

    // A disabled button shows no swatch.
    if (disabled) return;
    // CLR_DEFAULT is drawn as the default colour, the same value GetResolvedColor returns.
    dc.FillSolidRect(rect, m_colour == CLR_DEFAULT ? m_defaultColour : m_colour);
    dc.FrameRect(rect, CBrush(RGB(0, 0, 0)));
}
