/*
 * The constructor builds the popup in this order: Reset, Create, Layout (which sizes the window
 * for an 8-column grid over PopupColourTable plus the text boxes), FindChosenCell, activation and
 * mouse capture. Cells are numbers: 0 up to the colour count for colours, kAutomaticBox and
 * kCustomBox for the boxes, and kNone for nothing. RowOf, ColumnOf, CellFrom and GetCellRect
 * convert between cell numbers, grid positions and client rectangles, and a box number passes
 * through as its own row and column. Mouse moves and arrow keys go through ChangeHighlight, which
 * repaints and sends CHANGED. A release, a key, lost focus or deactivation goes through
 * EndSelection, which may run the colour dialog, hides the window, sets m_ended and sends ACCEPTED
 * or CANCELLED.
 */
#include "chart/colourpicker/ColourPopup.h"

#include <algorithm>

#include "chart/colourpicker/PickerEdges.h"
#include "platform/DialogService.h"
#include "platform/gdi/ImageDC.h"
#include "platform/gdi/SysColor.h"
#include "platform/wnd/PopupWindow.h"
#include "platform/wnd/SystemMetrics.h"

// The table's order is the grid's order: cell = row * 8 + column, so entry 8 starts the second
// row. Each name is the tooltip for its cell.
const std::array<PopupColour, 40> PopupColourTable = {{
    {RGB(0, 0, 0), "Black"},
    {RGB(165, 42, 0), "Brown"},
    {RGB(0, 64, 64), "Dark Olive Green"},
    {RGB(0, 85, 0), "Dark Green"},
    {RGB(0, 0, 94), "Dark Teal"},
    {RGB(0, 0, 139), "Dark blue"},
    {RGB(75, 0, 130), "Indigo"},
    {RGB(40, 40, 40), "Dark grey"},
    {RGB(139, 0, 0), "Dark red"},
    {RGB(255, 104, 32), "Orange"},
    {RGB(139, 139, 0), "Dark yellow"},
    {RGB(0, 147, 0), "Green"},
    {RGB(56, 142, 142), "Teal"},
    {RGB(0, 0, 255), "Blue"},
    {RGB(123, 123, 192), "Blue-grey"},
    {RGB(102, 102, 102), "Grey - 40"},
    {RGB(255, 0, 0), "Red"},
    {RGB(255, 173, 91), "Light orange"},
    {RGB(50, 205, 50), "Lime"},
    {RGB(60, 179, 113), "Sea green"},
    {RGB(127, 255, 212), "Aqua"},
    {RGB(125, 158, 192), "Light blue"},
    {RGB(128, 0, 128), "Violet"},
    {RGB(127, 127, 127), "Grey - 50"},
    {RGB(255, 192, 203), "Pink"},
    {RGB(255, 215, 0), "Gold"},
    {RGB(255, 255, 0), "Yellow"},
    {RGB(0, 255, 0), "Bright green"},
    {RGB(64, 224, 208), "Turquoise"},
    {RGB(192, 255, 255), "Skyblue"},
    {RGB(72, 0, 72), "Plum"},
    {RGB(192, 192, 192), "Light grey"},
    {RGB(255, 228, 225), "Rose"},
    {RGB(210, 180, 140), "Tan"},
    {RGB(255, 255, 224), "Light yellow"},
    {RGB(152, 251, 152), "Pale green "},
    {RGB(175, 238, 238), "Pale turquoise"},
    {RGB(104, 131, 139), "Pale blue"},
    {RGB(230, 230, 250), "Lavender"},
    {RGB(255, 255, 255), "White"},
}};

CColourPopup::CColourPopup() {
    Reset();
}

CColourPopup::CColourPopup(CPoint origin, COLORREF colour, CMsgWnd* owner, const char* automaticText,
                           const char* customText) {
    Reset();
    m_initialColour = m_currentColour = colour;
    m_owner = owner;
    m_automaticText = automaticText ? automaticText : "";
    m_customText = customText ? customText : "";
    // If Create fails, the constructor returns with the reset state and no layout, activation or
    // capture.
    if (!Create(nullptr, CRect(origin.x, origin.y, origin.x + 100, origin.y + 100), WS_POPUP)) return;
    MakePopupWindow(*this);
    Layout(origin);
    FindChosenCell();
    ActivatePopupWindow(*this);
    // Capture is taken last, so a button release anywhere on the screen reaches OnLButtonUp.
    SetCapture();
}

CColourPopup::~CColourPopup() {
    ReleaseHandle();
    // A popup destroyed while it still holds the mouse gives the capture back.
    if (GetCapture() == this) ReleaseCapture();
}

void CColourPopup::Reset() {
    m_colourCount = static_cast<int>(PopupColourTable.size());
    m_rows = m_columns = 0;
    m_boxSize = 18;
    m_margin = GetSystemMetrics(SM_CXEDGE);
    m_highlighted = m_chosen = kNone;
    m_owner = nullptr;
    m_initialColour = m_currentColour = 0;
    m_colourDialogOpen = false;
    // A box must leave at least 5 pixels of swatch inside its margins: with a margin of 2, 18 - 4
    // - 2 = 12 passes, but with a margin of 7, 18 - 14 - 2 = 3 fails and the box grows to 21.
    if (m_boxSize - 2 * m_margin - 2 < 5) m_boxSize = 2 * m_margin + 7;
}

void CColourPopup::Layout(CPoint origin) {
    const int m = m_margin;
    const int b = m_boxSize;
    CSize text(0, 0);
    if (HasAutomatic() || HasCustom()) {
        // A 1x1 image DC is used only to measure the two texts.
        CImageDC measure(1, 1);
        for (const std::string* t : {&m_automaticText, &m_customText}) {
            if (t->empty()) continue;
            const CSize s = measure.GetTextExtent(*t);
            text.cx = std::max(text.cx, s.cx);
            text.cy = std::max(text.cy, s.cy);
        }
        // A text 60x16 with a margin of 2 gives a box 64 wide and 16 + 4 + 6 = 26 high.
        text.cx += 2 * m;
        text.cy += 2 * m;
        text.cy += 2 * m + 2;
    }
    m_columns = 8;
    // Rows round up, so a partly filled last row still counts; 40 colours make exactly 5 rows of
    // 8.
    m_rows = m_colourCount / m_columns + (m_colourCount % m_columns ? 1 : 0);
    // With a box size of 18 and a margin of 2, the grid window is 8 * 18 + 4 = 148 wide and 5 * 18
    // + 4 = 94 high.
    m_windowRect = CRect(origin.x, origin.y, origin.x + m_columns * b + 2 * m, origin.y + m_rows * b + 2 * m);

    if (HasAutomatic()) {
        // A text wider than the grid widens the whole window; either way, the box then spans the
        // window's width less its margins.
        if (text.cx > m_windowRect.Width()) m_windowRect.right = m_windowRect.left + text.cx;
        text.cx = m_windowRect.Width() - 2 * m;
        // The automatic box sits at the top, and GetCellRect moves the grid down by its height
        // plus one margin.
        m_automaticRect = CRect(m, m, m + text.cx, text.cy + 2 * m);
        m_windowRect.bottom += m_automaticRect.Height() + 2 * m;
    }
    if (HasCustom()) {
        if (text.cx > m_windowRect.Width()) m_windowRect.right = m_windowRect.left + text.cx;
        text.cx = m_windowRect.Width() - 2 * m;
        const int h = m_windowRect.Height();
        // The custom box starts at the window's height so far, which puts it below the grid and
        // any automatic box.
        m_customRect = CRect(m, h, m + text.cx, h + m + text.cy);
        m_windowRect.bottom += m_customRect.Height() + 2 * m;
    }

    // Keep the popup on the screen; one that would reach below it opens above the button.
    const int screenX = GetSystemMetrics(SM_CXSCREEN);
    const int screenY = GetSystemMetrics(SM_CYSCREEN);
    // The popup is first pushed left to the screen's right edge and then back to 0, so a popup
    // wider than the screen keeps its left side visible.
    if (m_windowRect.right > screenX) m_windowRect.OffsetRect(screenX - m_windowRect.right, 0);
    if (m_windowRect.left < 0) m_windowRect.OffsetRect(-m_windowRect.left, 0);
    if (m_windowRect.bottom > screenY) {
        CRect owner;
        if (auto* wnd = dynamic_cast<CWnd*>(m_owner)) wnd->GetWindowRect(&owner);
        // Moving up by the owner's height plus the popup's height puts the popup's bottom at the
        // owner's top when the origin was the owner's bottom-left corner.
        m_windowRect.OffsetRect(0, -(owner.Height() + m_windowRect.Height()));
    }
    MoveWindow(m_windowRect);
}

void CColourPopup::FindChosenCell() {
    m_chosen = kNone;
    // CLR_DEFAULT selects the automatic box only when that box is shown; otherwise the colour is
    // looked up in the table like any other.
    if (m_initialColour == CLR_DEFAULT && HasAutomatic()) {
        m_chosen = kAutomaticBox;
        return;
    }
    for (int i = 0; i < m_colourCount; ++i) {
        if (PopupColourTable[static_cast<std::size_t>(i)].colour == m_initialColour) {
            m_chosen = i;
            return;
        }
    }
    // A colour not found in the table marks the custom box when it exists, and nothing otherwise.
    if (HasCustom()) m_chosen = kCustomBox;
}

CRect CColourPopup::GetCellRect(int cell) const {
    if (cell == kCustomBox) return m_customRect;
    if (cell == kAutomaticBox) return m_automaticRect;
    if (!IsColourCell(cell)) return CRect();
    // Cell 13 is row 1, column 5: left = 5 * 18 + 2 = 92 and top = 18 + 2 = 20, plus the automatic
    // box's height and a margin when that box is shown.
    const int left = ColumnOf(cell) * m_boxSize + m_margin;
    int top = RowOf(cell) * m_boxSize + m_margin;
    if (HasAutomatic()) top += m_margin + m_automaticRect.Height();
    return CRect(left, top, left + m_boxSize, top + m_boxSize);
}

int CColourPopup::CellFrom(int row, int column) const {
    // A box number in either coordinate returns that box if it is shown; a hidden box's number is
    // negative and fails the range test below.
    if ((row == kCustomBox || column == kCustomBox) && HasCustom()) return kCustomBox;
    if ((row == kAutomaticBox || column == kAutomaticBox) && HasAutomatic()) return kAutomaticBox;
    if (row < 0 || column < 0 || row >= m_rows || column >= m_columns) return kNone;
    // Positions in a partial last row past the final colour hold no cell.
    if (row * m_columns + column >= m_colourCount) return kNone;
    return row * m_columns + column;
}

int CColourPopup::RowOf(int cell) const {
    // Boxes return their own number as row and column, so OnKeyDown can tell them apart from grid
    // positions.
    if ((cell == kCustomBox && HasCustom()) || (cell == kAutomaticBox && HasAutomatic())) return cell;
    if (!IsColourCell(cell) || m_columns == 0) return kNone;
    return cell / m_columns;
}

int CColourPopup::ColumnOf(int cell) const {
    if ((cell == kCustomBox && HasCustom()) || (cell == kAutomaticBox && HasAutomatic())) return cell;
    if (!IsColourCell(cell) || m_columns == 0) return kNone;
    return cell % m_columns;
}

void CColourPopup::OnMouseMove(UINT, CPoint point) {
    // Shifting by the margin puts the grid's first cell at 0,0.
    point.x -= m_margin;
    point.y -= m_margin;
    int cell = kNone;
    if (HasCustom() && m_customRect.PtInRect(point)) {
        cell = kCustomBox;
    } else if (HasAutomatic() && m_automaticRect.PtInRect(point)) {
        cell = kAutomaticBox;
    } else {
        // With the automatic box shown, the grid begins below it.
        if (HasAutomatic()) point.y -= m_automaticRect.Height();
        // Division toward zero: the margin left of the grid belongs to its first column.
        const int row = point.y / m_boxSize;
        const int column = point.x / m_boxSize;
        // A client point (40,25) with a margin of 2 and no automatic box becomes (38,23): row 1,
        // column 2, cell 10.
        cell = CellFrom(row, column);
        // A point off the grid and off both boxes keeps the current highlight.
        if (!IsColourCell(cell)) return;
    }
    if (cell != m_highlighted) ChangeHighlight(cell);
}

void CColourPopup::OnKeyDown(UINT key, UINT, UINT) {
    // Moving past the grid goes to a box if one is shown; with no boxes it wraps to cell 0 or the
    // last cell.
    const int last = m_colourCount - 1;
    const int r = RowOf(m_highlighted);
    const int c = ColumnOf(m_highlighted);
    const int customOrLast = HasCustom() ? kCustomBox : last;
    const int autoOrZero = HasAutomatic() ? kAutomaticBox : 0;
    const int customAutoZero = HasCustom() ? kCustomBox : autoOrZero;
    const int autoCustomLast = HasAutomatic() ? kAutomaticBox : customOrLast;
    int next = kNone;
    switch (key) {
        case VK_DOWN:
            if (m_highlighted == kAutomaticBox)
                next = 0;
            else if (m_highlighted == kCustomBox)
                next = autoOrZero;
            else {
                next = CellFrom(r + 1, c);
                // From cell 35 (row 4, column 3), Down asks for row 5, finds no cell and goes to
                // the custom box, else the automatic box, else cell 0; with nothing highlighted,
                // Down and Right end here the same way.
                if (!IsColourCell(next)) next = customAutoZero;
            }
            break;
        // Up from the first row goes to the automatic box, else the custom box, else the last
        // cell; with nothing highlighted, r and c are kNone and Up and Left take that path too.
        case VK_UP:
            if (m_highlighted == kAutomaticBox)
                next = customOrLast;
            else if (m_highlighted == kCustomBox)
                next = last;
            else
                next = r >= 1 ? CellFrom(r - 1, c) : autoCustomLast;
            break;
        case VK_RIGHT:
            if (m_highlighted == kAutomaticBox)
                next = 0;
            else if (m_highlighted == kCustomBox)
                next = autoOrZero;
            else {
                // Right from the last column wraps to the next row's first cell: 7 goes to 8, and
                // 39 finds no cell and takes the fallback.
                next = c < m_columns - 1 ? CellFrom(r, c + 1) : CellFrom(r + 1, 0);
                if (!IsColourCell(next)) next = customAutoZero;
            }
            break;
        // Left from column 0 goes to the last column of the row above.
        case VK_LEFT:
            if (m_highlighted == kAutomaticBox)
                next = customOrLast;
            else if (m_highlighted == kCustomBox)
                next = last;
            else if (c > 0)
                next = CellFrom(r, c - 1);
            else
                next = r >= 1 ? CellFrom(r - 1, m_columns - 1) : autoCustomLast;
            break;
        case VK_RETURN:
        case VK_SPACE:
            EndSelection(WM_COLOURPICK_ACCEPTED);
            return;
        case VK_ESCAPE:
            // Escape restores the opening colour so the owner receives it with CANCELLED.
            m_currentColour = m_initialColour;
            EndSelection(WM_COLOURPICK_CANCELLED);
            return;
        default:
            return;
    }
    // The highlight moves only for the four arrow keys; every other key has already returned.
    ChangeHighlight(next);
}

void CColourPopup::OnLButtonUp(UINT, CPoint point) {
    // The point is in client coordinates; a release inside the popup's own rectangle accepts the
    // current colour, and one anywhere else (seen through capture) cancels.
    const CRect client(0, 0, m_windowRect.Width(), m_windowRect.Height());
    EndSelection(client.PtInRect(point) ? WM_COLOURPICK_ACCEPTED : WM_COLOURPICK_CANCELLED);
}

// With no system to hand the capture back, losing the keyboard to another window (or the user
// switching away) ends the popup as a click elsewhere would.
void CColourPopup::OnKillFocus(CWnd*) {
    // Focus going to the colour dialog is not an ending, an ended popup does not end twice, and a
    // popup with no window does nothing.
    if (!m_colourDialogOpen && !m_ended && IsCreated()) EndSelection(WM_COLOURPICK_CANCELLED);
}

LRESULT CColourPopup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // When the application is deactivated, the popup cancels and the message gets no default
    // handling.
    if (message == WM_ACTIVATEAPP && !wParam) {
        if (!m_ended) EndSelection(WM_COLOURPICK_CANCELLED);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CColourPopup::ChangeHighlight(int cell) {
    const int old = m_highlighted;
    m_highlighted = kNone;
    if (IsColourCell(old) || old == kCustomBox || old == kAutomaticBox) {
        const CRect r = GetCellRect(old);
        InvalidateRect(&r);
    }
    m_highlighted = cell;
    const CRect r = GetCellRect(cell);
    InvalidateRect(&r);
    if (!m_owner) return;
    // The custom box reports the opening colour without changing m_currentColour, so a tracking
    // owner shows the opening colour while that box is highlighted.
    if (cell == kCustomBox) {
        m_owner->SendMessage(WM_COLOURPICK_CHANGED, m_initialColour, 0);
    } else if (cell == kAutomaticBox) {
        // The automatic choice is reported as CLR_DEFAULT, which the button draws as its default
        // colour.
        m_currentColour = CLR_DEFAULT;
        m_owner->SendMessage(WM_COLOURPICK_CHANGED, m_currentColour, 0);
    } else if (IsColourCell(cell)) {
        m_currentColour = PopupColourTable[static_cast<std::size_t>(cell)].colour;
        m_owner->SendMessage(WM_COLOURPICK_CHANGED, m_currentColour, 0);
    }
}

void CColourPopup::EndSelection(UINT message) {
    // Capture is released first so the colour dialog and other windows receive the mouse.
    if (GetCapture() == this) ReleaseCapture();
    // An ending while the colour chooser is open (the user switched to another program) tells the
    // owner but keeps the popup: this call is still inside the chooser below, and the chooser's
    // return ends the popup for good.
    if (m_colourDialogOpen) {
        if (message == WM_COLOURPICK_CANCELLED) m_currentColour = m_initialColour;
        if (m_owner) m_owner->SendMessage(message, m_currentColour, 0);
        return;
    }
    if (message == WM_COLOURPICK_ACCEPTED && m_highlighted == kCustomBox) {
        m_colourDialogOpen = true;
        // The dialog starts on the opening colour, or on 0 when that colour is CLR_DEFAULT.
        COLORREF chosen = m_initialColour == CLR_DEFAULT ? 0 : m_initialColour;
        // The dialog runs modally inside this call; any result other than IDOK turns the
        // acceptance into a cancel.
        if (plat::Dialogs().ColorDialog(GetSafeHwnd(), &chosen) == IDOK)
            m_currentColour = chosen;
        else
            message = WM_COLOURPICK_CANCELLED;
        m_colourDialogOpen = false;
    }
    if (message == WM_COLOURPICK_CANCELLED) m_currentColour = m_initialColour;
    // m_ended is set before the owner is told, so the release the owner posts finds the popup
    // ended.
    m_ended = true;
    ShowWindow(SW_HIDE);
    if (m_owner) m_owner->SendMessage(message, m_currentColour, 0);
}

std::string CColourPopup::OnToolTipText(CPoint point) {
    // Only colour cells have tooltips; the boxes and the margins give an empty text.
    for (int i = 0; i < m_colourCount; ++i)
        if (GetCellRect(i).PtInRect(point)) return PopupColourTable[static_cast<std::size_t>(i)].name;
    return {};
}

void CColourPopup::OnPaint(CDC& dc) {
    dc.FillSolidRect(GetClientRect(), GetSysColor(COLOR_BTNFACE));
    if (HasAutomatic()) DrawCell(dc, kAutomaticBox);
    for (int i = 0; i < m_colourCount; ++i) DrawCell(dc, i);
    if (HasCustom()) DrawCell(dc, kCustomBox);
    // The raised edge is painted last, over the client area's border.
    picker::Raised(dc, GetClientRect());
}

void CColourPopup::DrawCell(CDC& dc, int cell) {
    const int m = m_margin;
    const bool highlighted = cell == m_highlighted;
    const bool chosen = cell == m_chosen && !highlighted;
    auto background = [&](const CRect& r, bool box) {
        // A chosen cell that is not highlighted gets a lighter face: COLOR_3DLIGHT for boxes and
        // COLOR_3DHILIGHT for colour cells.
        const COLORREF face =
            chosen ? GetSysColor(box ? COLOR_3DLIGHT : COLOR_3DHILIGHT) : GetSysColor(COLOR_3DFACE);
        dc.FillSolidRect(r, face);
        // The highlight edge takes precedence over the chosen edge when one cell is both.
        if (highlighted)
            picker::RaisedInner(dc, r);
        else if (cell == m_chosen)
            picker::SunkenOuter(dc, r);
    };
    auto text = [&](const std::string& t, CRect r) {
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
        dc.DrawText(t, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    };

    if (cell == kCustomBox) {
        CRect area = m_customRect;
        // The top 2 * m rows of the custom box hold a separator, shadow over highlight, inset 2 *
        // m on each side; the rest is the box itself.
        area.top += 2 * m;
        dc.FillSolidRect(area, GetSysColor(COLOR_3DFACE));
        const int left = m_customRect.left + 2 * m;
        const int width = m_customRect.Width() - 4 * m;
        dc.FillSolidRect(left, m_customRect.top, width, 1, GetSysColor(COLOR_3DSHADOW));
        dc.FillSolidRect(left, m_customRect.top + 1, width, 1, GetSysColor(COLOR_3DHILIGHT));
        area.DeflateRect(1, 1);
        background(area, true);
        text(m_customText, area);
        return;
    }
    if (cell == kAutomaticBox) {
        dc.FillSolidRect(m_automaticRect, GetSysColor(COLOR_3DFACE));
        CRect area = m_automaticRect;
        area.DeflateRect(1, 1);
        background(area, true);
        CRect frame = area;
        // Inside the automatic box, a shadow-coloured frame is drawn 2 * m in from the face, and
        // the text is centred over it.
        frame.DeflateRect(2 * m, 2 * m);
        dc.SelectObject(CPen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW)));
        dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(frame);
        text(m_automaticText, area);
        return;
    }
    if (!IsColourCell(cell)) return;
    const CRect r = GetCellRect(cell);
    background(r, false);
    CRect swatch = r;
    // With a box of 18 and a margin of 2, the swatch is inset by 3 on each side and is 12x12.
    swatch.DeflateRect(m + 1, m + 1);
    dc.SelectObject(CPen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW)));
    dc.SelectObject(CBrush(PopupColourTable[static_cast<std::size_t>(cell)].colour));
    dc.Rectangle(swatch);
}
