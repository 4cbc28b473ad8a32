/*
 * Combines a child edit and a self-drawn browse button in one window. LayoutParts splits the
 * client area into button, content and edit rectangles from the browse style and the measured
 * caption. CreateEdit builds or rebuilds the edit inside the edit rectangle, and OnPaint draws the
 * button frame and then either the caption or a glyph traced pixel by pixel with GlyphPen. A
 * click, Space, Return, or Return in the edit leads to BrowseAndNotify, which runs the folder or
 * file chooser, stores the chosen paths and posts WM_COMMAND to the parent. EN_CHANGE from the
 * edit records typed text and goes on to the page chosen by the owner ID.
 */
#include "controls/browse/BrowseCtrl.h"

#include <algorithm>

#include "controls/browse/MeasurementPages.h"
#include "platform/DialogService.h"
#include "platform/gdi/ImageDC.h"
#include "platform/gdi/ScreenDC.h"
#include "platform/gdi/SysColor.h"
#include "platform/wnd/Menu.h"

namespace {

// Side of every glyph in pixels, and also the smallest content width a caption button gets.
constexpr int kGlyph = 16;
// Pixels added to the content width for the button's frame and margins: a 40-pixel caption gives a
// 51-pixel button, and a glyph gives 27.
constexpr int kButtonExtra = 11;

// Built from the menu font on each call, so LayoutParts measures the caption in the same font that
// DrawContent draws it in.
CFont ControlFont() {
    CFont font;
    const LOGFONT lf = GetMenuFont();
    font.CreateFontIndirect(&lf);
    return font;
}

// Draws a glyph out of one-pixel lines, each line also setting its end pixel.
class GlyphPen {
public:
    // Coordinates passed to MoveTo are relative to origin, while m_at holds the absolute device
    // position that Line continues from.
    GlyphPen(CDC& dc, CPoint origin) : m_dc(dc), m_origin(origin) {}
    // Keeps the colour because Line sets the end pixel itself in that colour.
    void Colour(COLORREF c) {
        m_colour = c;
        m_dc.SelectObject(CPen(PS_SOLID, 1, c));
    }
    void MoveTo(int x, int y) {
        m_at = CPoint(m_origin.x + x, m_origin.y + y);
        m_dc.MoveTo(m_at);
    }
    // Shifts the current position without drawing, by converting back to origin-relative
    // coordinates and calling MoveTo.
    void Move(int dx, int dy) { MoveTo(m_at.x - m_origin.x + dx, m_at.y - m_origin.y + dy); }
    // LineTo stops short of its end point, so the end pixel is set here; as a result Line(0, 0)
    // paints exactly one pixel, which the lens glint relies on.
    void Line(int dx, int dy) {
        m_at = CPoint(m_at.x + dx, m_at.y + dy);
        m_dc.LineTo(m_at);
        m_dc.SetPixel(m_at.x, m_at.y, m_colour);
    }

private:
    CDC& m_dc;
    CPoint m_origin;
    CPoint m_at;
    COLORREF m_colour = 0;
};

struct GlyphColours {
    COLORREF outline, white, yellow, olive, grey, light, cyan, blue, navy;
};

// The disabled set keeps every shape of the glyph but paints it in greys and white, so the glyph
// only changes colour.
GlyphColours Colours(bool enabled) {
    if (enabled)
        return {RGB(0, 0, 0),     RGB(255, 255, 255), RGB(255, 255, 0),
                RGB(128, 128, 0), RGB(128, 128, 128), RGB(192, 192, 192),
                RGB(0, 255, 255), RGB(0, 0, 255),     RGB(0, 0, 128)};
    return {RGB(128, 128, 128), RGB(255, 255, 255), RGB(192, 192, 192),
            RGB(128, 128, 128), RGB(128, 128, 128), RGB(192, 192, 192),
            RGB(255, 255, 255), RGB(128, 128, 129), RGB(128, 128, 128)};
}

// A closed folder: tab on the upper left, yellow body with a white edge and a grey shade.
void DrawFolder(GlyphPen& pen, const GlyphColours& c, int bottom) {
    // Fills the body as rows from y 5 to bottom - 1, each running from x 2 to 13 because Line also
    // sets its end pixel.
    pen.Colour(c.yellow);
    for (int y = 5; y < bottom; ++y) {
        pen.MoveTo(2, y);
        pen.Line(11, 0);
    }
    pen.Colour(c.white);
    pen.MoveTo(1, 4);
    pen.Line(0, bottom - 5);
    pen.MoveTo(2, 2);
    pen.Line(3, 0);
    // Traces the outline once around: from (1,3) up to the tab (2,2)..(6,2), across to (13,3),
    // down x 14 to bottom, back to x 1 and up to y 3. With bottom 14 this frames x 1..14, y 3..14.
    pen.Colour(c.outline);
    pen.MoveTo(1, 3);
    pen.Line(1, -1);
    pen.Line(4, 0);
    pen.Line(1, 1);
    pen.Line(6, 0);
    pen.Line(1, 1);
    pen.Line(0, bottom - 4);
    pen.Line(-13, 0);
    pen.Line(0, -(bottom - 3));
}

// Draws the plain folder first, so the flap and arrow lines below paint over its body.
void DrawArrowFolder(CDC& dc, CPoint at, bool enabled) {
    const GlyphColours c = Colours(enabled);
    GlyphPen pen(dc, at);
    DrawFolder(pen, c, 14);
    // The open front flap in olive.
    pen.Colour(c.olive);
    pen.MoveTo(3, 14);
    pen.Line(3, -6);
    pen.Line(9, 0);
    pen.Line(-3, 6);
    pen.Colour(c.outline);
    pen.MoveTo(2, 14);
    pen.Line(3, -7);
    pen.Line(10, 0);
    // The curved arrow over it.
    pen.MoveTo(9, 1);
    pen.Line(2, -1);
    pen.Line(2, 0);
    pen.Line(2, 2);
    pen.Line(0, 2);
    pen.Move(-2, -1);
    pen.Line(2, 2);
    pen.Line(2, -2);
}

void DrawClosedFolder(CDC& dc, CPoint at, bool enabled) {
    const GlyphColours c = Colours(enabled);
    GlyphPen pen(dc, at);
    // Uses the full body height of 14, and the grey and light lines below sit just inside its
    // outline.
    DrawFolder(pen, c, 14);
    // A shade along the bottom and right inside the body.
    pen.Colour(c.grey);
    pen.MoveTo(3, 12);
    pen.Line(9, 0);
    pen.Line(0, -6);
    pen.Colour(c.light);
    pen.MoveTo(3, 11);
    pen.Line(8, 0);
}

void DrawExplorerFolder(CDC& dc, CPoint at, bool enabled) {
    const GlyphColours c = Colours(enabled);
    GlyphPen pen(dc, at);
    // A bottom of 12 ends the body above rows 13 to 15, which the lens handle reaches down into at
    // (15,15).
    DrawFolder(pen, c, 12);
    // The folder's olive edge pales to light grey when disabled (the open folder's to grey).
    pen.Colour(enabled ? c.olive : c.light);
    pen.MoveTo(2, 11);
    pen.Line(6, 0);
    // The lens: a cyan disc with a blue rim, a grey glint and a navy handle.
    pen.Colour(c.cyan);
    for (int y = 8; y <= 12; ++y) {
        pen.MoveTo(9, y);
        pen.Line(3, 0);
    }
    // Goes around an octagon spanning x 8..13 and y 7..13, which encloses the cyan rows at x
    // 9..12, y 8..12.
    pen.Colour(c.blue);
    pen.MoveTo(9, 7);
    pen.Line(3, 0);
    pen.Line(1, 1);
    pen.Line(0, 4);
    pen.Line(-1, 1);
    pen.Line(-3, 0);
    pen.Line(-1, -1);
    pen.Line(0, -4);
    pen.Line(1, -1);
    pen.Colour(c.light);
    pen.MoveTo(10, 9);
    pen.Line(0, 0);
    pen.Colour(c.grey);
    pen.MoveTo(11, 9);
    pen.Line(0, 0);
    // Two parallel diagonals give the handle a thickness of two pixels.
    pen.Colour(c.navy);
    pen.MoveTo(13, 13);
    pen.Line(2, 2);
    pen.MoveTo(12, 13);
    pen.Line(2, 2);
}

}  // namespace

// m_selected makes select-all happen once per visit of the focus, and OnKillFocus clears it so the
// next visit selects everything again.
void CBrowseCtrl::PathEdit::OnSetFocus() {
    if (m_selected) return;
    SetSel(0, -1);
    m_selected = true;
}

void CBrowseCtrl::PathEdit::OnKillFocus() {
    if (!m_selected) return;
    // Collapses the selection when focus leaves, so the shown text is no longer highlighted.
    SetSel(-1, -1);
    m_selected = false;
}

CBrowseCtrl::CBrowseCtrl() = default;

CBrowseCtrl::~CBrowseCtrl() {
    ReleaseHandle();
    m_edit.DestroyWindow();
}

// Returns FALSE on a missing parent without creating anything. The window always gets child,
// visible and tab-stop styles; the browse style is stored separately in m_style for layout, paint
// and browsing.
BOOL CBrowseCtrl::Create(const CRect& rect, CWnd* parent, UINT id, DWORD style, UINT ownerId) {
    if (!parent) return FALSE;
    m_ownerId = ownerId;
    if (!CWnd::Create(parent, rect, WS_CHILD | WS_VISIBLE | WS_TABSTOP, id)) return FALSE;
    m_style = style;
    return CreateChildren();
}

BOOL CBrowseCtrl::CreateChildren() {
    if (!IsCreated()) return FALSE;
    // The caption is measured, so it is taken before the first layout.
    if (m_caption.empty()) m_caption = GetWindowText();
    // The window text is cleared once the caption is stored, so from here on the caption exists
    // only in m_caption.
    SetWindowText("");
    // FALSE because the edit does not exist yet; CreateEdit creates it directly at m_editRect.
    LayoutParts(FALSE);
    return CreateEdit();
}

// When the edit already exists, its text is carried into the new one, so rebuilding after a style
// change keeps the shown path.
BOOL CBrowseCtrl::CreateEdit() {
    std::string text;
    if (m_edit.IsCreated()) {
        text = m_edit.GetWindowText();
        m_edit.DestroyWindow();
    }
    // ES_NOHIDESEL keeps the selection visible while the focus is on the button.
    DWORD style = WS_VISIBLE | ES_AUTOHSCROLL | ES_NOHIDESEL;
    // Without BC_CTL_ALLOWEDIT the path changes only through the chooser or SetPathName.
    if (!(m_style & BC_CTL_ALLOWEDIT)) style |= ES_READONLY;
    if (!IsWindowEnabled()) style |= WS_DISABLED;
    if (!m_edit.Create(style, m_editRect, this, kEditId)) return FALSE;
    m_edit.SetMargins(1, 1);
    m_edit.SetFont(GetMenuFont());
    m_edit.SetWindowText(text);
    return TRUE;
}

// An unchanged style does nothing, and before the window exists the style is only stored for
// Create's layout to use.
void CBrowseCtrl::SetBrowseStyle(DWORD style) {
    if (style == m_style) return;
    m_style = style;
    if (!IsCreated()) return;
    // The edit needs no move here, because CreateEdit builds the new edit at the freshly computed
    // m_editRect.
    LayoutParts(FALSE);
    CreateEdit();
    Invalidate(TRUE);
}

// Example: client 200x22, a 40x13 caption, button on the right. The width is 51, so the button
// spans x 149..200. The deflated room is 151..198 by 2..20, the content is centred at x 154..194,
// y 4..17, and the edit gets x 0..149.
void CBrowseCtrl::LayoutParts(BOOL moveEdit) {
    const CRect client = GetClientRect();
    m_buttonRect = client;
    CSize content(kGlyph, kGlyph);
    if (!(m_style & BC_BTN_ICON)) {
        CScreenDC dc;
        dc.SelectObject(ControlFont());
        content = dc.GetTextExtent(m_caption);
    }
    // The width never falls below the glyph size, even for a short or empty caption.
    const int width = std::max<int>(content.cx, kGlyph) + kButtonExtra;
    // If the button would fill the client or more, it keeps the whole client area and the edit
    // rectangle below ends up empty.
    if (width < client.Width()) {
        if (m_style & BC_BTN_LEFT)
            m_buttonRect.right = client.left + width;
        else
            m_buttonRect.left = client.right - width;
    }
    CRect room = m_buttonRect;
    room.DeflateRect(2, 2);
    m_contentRect = room;
    // Content larger than the room is not centred; it takes the whole room on that axis.
    if (content.cx < room.Width()) {
        m_contentRect.left = room.left + (room.Width() - content.cx) / 2;
        m_contentRect.right = m_contentRect.left + content.cx;
    }
    if (content.cy < room.Height()) {
        m_contentRect.top = room.top + (room.Height() - content.cy) / 2;
        m_contentRect.bottom = m_contentRect.top + content.cy;
    }
    m_editRect = client;
    if (m_style & BC_BTN_LEFT)
        m_editRect.left = m_buttonRect.right;
    else
        m_editRect.right = m_buttonRect.left;
    // Moves the edit only when asked; OnSize asks, while the create and style paths build the edit
    // at the new rectangle instead.
    if (moveEdit && m_edit.IsCreated()) m_edit.MoveWindow(m_editRect);
}

void CBrowseCtrl::OnSize(UINT, int, int) {
    LayoutParts(TRUE);
}

// A raised style draws two rings, turning uniformly dark when pressed. A flat style draws a single
// ring, and only while the button is pressed or hovered.
void CBrowseCtrl::DrawButtonFrame(CDC& dc) {
    CRect r = m_buttonRect;
    dc.FillSolidRect(r, GetSysColor(COLOR_BTNFACE));
    if (!(m_style & BC_BTN_FLAT)) {
        if (!m_pressed) {
            dc.Draw3dRect(r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
            r.DeflateRect(1, 1);
            dc.Draw3dRect(r, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNSHADOW));
        } else {
            dc.Draw3dRect(r, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DDKSHADOW));
            r.DeflateRect(1, 1);
            dc.Draw3dRect(r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
        }
    } else if (m_pressed) {
        dc.Draw3dRect(r, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    } else if (m_hover) {
        dc.Draw3dRect(r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    }
}

void CBrowseCtrl::DrawContent(CDC& dc, const CRect& rect) {
    if (rect.IsRectEmpty()) return;
    const bool enabled = IsWindowEnabled();
    // Drawing goes to an off-screen image the size of the content, filled with the button face,
    // and is then copied into rect in one step.
    CImageDC mem(rect.Width(), rect.Height(), GetSysColor(COLOR_BTNFACE));
    if (!(m_style & BC_BTN_ICON)) {
        // An empty caption leaves only the button face that OnPaint already filled.
        if (m_caption.empty()) return;
        mem.SelectObject(ControlFont());
        mem.SetBkMode(TRANSPARENT);
        if (enabled) {
            mem.SetTextColor(GetSysColor(COLOR_BTNTEXT));
            mem.TextOut(0, 0, m_caption);
        } else {
            // When disabled, a highlight copy offset by one pixel lies under the shadow-coloured
            // text, giving an engraved look.
            mem.SetTextColor(GetSysColor(COLOR_BTNHIGHLIGHT));
            mem.TextOut(1, 1, m_caption);
            mem.SetTextColor(GetSysColor(COLOR_BTNSHADOW));
            mem.TextOut(0, 0, m_caption);
        }
    } else if (m_style & BC_ICO_ARROWFOLDER) {
        // When several glyph bits are set, the arrow folder wins, then the closed folder, then the
        // explorer glyph; with none set, nothing is drawn.
        DrawArrowFolder(mem, CPoint(0, 0), enabled);
    } else if (m_style & BC_ICO_FOLDER) {
        DrawClosedFolder(mem, CPoint(0, 0), enabled);
    } else if (m_style & BC_ICO_EXPLORER) {
        DrawExplorerFolder(mem, CPoint(0, 0), enabled);
    } else {
        return;
    }
    dc.DrawBitmap(rect, mem.GetBitmap(), CRect(0, 0, rect.Width(), rect.Height()));
}

void CBrowseCtrl::OnPaint(CDC& dc) {
    // The edit covers its part; what is left beside the button is the parent's face.
    dc.FillSolidRect(GetClientRect(), GetSysColor(COLOR_BTNFACE));
    DrawButtonFrame(dc);
    CRect content = m_contentRect;
    // Shifting the content by one pixel while pressed makes the button look pushed in.
    if (m_pressed) content.OffsetRect(1, 1);
    DrawContent(dc, content);
}

void CBrowseCtrl::OnLButtonDown(UINT, CPoint point) {
    // Clicks outside the button are ignored here; capture ensures the release arrives even when it
    // happens outside the control.
    if (!m_buttonRect.PtInRect(point)) return;
    m_edit.SetSel(-1, -1);
    SetCapture();
    m_pressed = true;
    Invalidate(TRUE);
}

void CBrowseCtrl::OnLButtonUp(UINT, CPoint point) {
    if (GetCapture() == this) {
        ReleaseCapture();
        m_pressed = false;
        InvalidateRect(&m_buttonRect, TRUE);
    }
    // Opens the chooser only when the release is over the button.
    if (m_buttonRect.PtInRect(point)) BrowseAndNotify();
}

void CBrowseCtrl::SetHover(bool hover, bool pressed) {
    m_hover = hover;
    m_pressed = pressed;
    InvalidateRect(&m_buttonRect, TRUE);
}

// Repaints only when the pointer crosses the button edge. Re-entering while captured shows the
// pressed look again, and leaving drops it.
void CBrowseCtrl::OnMouseMove(UINT, CPoint point) {
    const bool inside = m_buttonRect.PtInRect(point);
    if (!m_hover && inside)
        SetHover(true, GetCapture() == this);
    else if (m_hover && !inside)
        SetHover(false, false);
}

void CBrowseCtrl::OnMouseLeave() {
    if (m_hover) SetHover(false, false);
}

void CBrowseCtrl::OnKeyDown(UINT key, UINT, UINT) {
    // Return browses at once, while Space only shows the pressed look and browses on release, in
    // OnKeyUp, as a push button does.
    if (key == VK_RETURN) {
        BrowseAndNotify();
    } else if (key == VK_SPACE) {
        m_pressed = true;
        Invalidate(TRUE);
    }
}

void CBrowseCtrl::OnKeyUp(UINT key, UINT, UINT) {
    if (key != VK_SPACE) return;
    m_pressed = false;
    Invalidate(TRUE);
    BrowseAndNotify();
}

void CBrowseCtrl::OnSetFocus(CWnd*) {
    // Tabbing into the control puts the caret into the path with all of it selected.
    m_edit.m_selected = false;
    m_edit.SetFocus();
    m_edit.SetSel(0, -1);
    m_edit.m_selected = true;
}

std::string CBrowseCtrl::OnToolTipText(CPoint point) {
    // Over the edit part an empty string is returned instead of the tip.
    return m_buttonRect.PtInRect(point) ? m_tooltip : std::string();
}

// The edit follows the control's state, and the repaint switches the caption or glyph to its
// disabled colours.
BOOL CBrowseCtrl::EnableWindow(BOOL enable) {
    const BOOL result = CWnd::EnableWindow(enable);
    m_edit.EnableWindow(enable);
    Invalidate(TRUE);
    return result;
}

void CBrowseCtrl::OnDestroy() {
    m_edit.DestroyWindow();
}

void CBrowseCtrl::SetPathName(const char* path) {
    // A null path leaves everything unchanged; otherwise the stored paths become exactly this one
    // path.
    if (!path) return;
    // Any length is taken: a long stored folder is shown and kept like any other.
    const std::string text(path);
    if (m_edit.IsCreated()) m_edit.SetWindowText(text);
    m_paths = {text};
}

std::string CBrowseCtrl::GetPathName() const {
    // Typed text wins only when it differs from the first stored path; with nothing stored and
    // nothing typed the result is empty.
    if (IsTextChanged()) return m_editText;
    return m_paths.empty() ? std::string() : m_paths.front();
}

bool CBrowseCtrl::IsTextChanged() const {
    const std::string first = m_paths.empty() ? std::string() : m_paths.front();
    // Text typed back to the stored path counts as unchanged.
    return m_editChanged && m_editText != first;
}

int CBrowseCtrl::DoBrowse() {
    // A second request while a chooser is open returns IDCANCEL without opening another.
    if (m_busy) return IDCANCEL;
    m_busy = true;
    const int result = (m_style & BC_CTL_FOLDERSONLY) ? BrowseForFolder() : BrowseForFiles();
    m_busy = false;
    return result;
}

void CBrowseCtrl::BrowseAndNotify() {
    DoBrowse();
    // Posts whether or not a path was chosen, with the control ID in the low word and notification
    // code zero; the parent handles it after this returns.
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_COMMAND, GetDlgCtrlID() & 0xFFFF, 0);
}

// Expects at least one path, since the first is shown in the edit. m_editText is set to that path
// and the change flag is cleared, so IsTextChanged is false afterwards.
void CBrowseCtrl::TakeChosen(std::vector<std::string> paths) {
    m_paths = std::move(paths);
    if (m_edit.IsCreated()) {
        m_edit.SetWindowText(m_paths.front());
        m_edit.SetSel(0, -1);
    }
    m_editChanged = false;
    m_editText = m_paths.front();
}

int CBrowseCtrl::BrowseForFolder() {
    plat::FolderDialogRequest request;
    request.caption = m_dialogCaption;
    request.prompt = m_folderPrompt;
    // Starts the chooser at the typed text when it differs from the stored path, otherwise at the
    // stored path.
    request.initialPath = GetPathName();
    std::string chosen;
    const HWND owner = GetParent() ? GetParent()->GetSafeHwnd() : nullptr;
    if (plat::Dialogs().FolderDialog(owner, request, &chosen) != IDOK) return IDCANCEL;
    TakeChosen({chosen});
    return IDOK;
}

int CBrowseCtrl::BrowseForFiles() {
    plat::FileDialogRequest request;
    request.open = m_openDialog;
    request.multiSelect = (m_fileFlags & OFN_ALLOWMULTISELECT) != 0;
    request.overwritePrompt = (m_fileFlags & OFN_OVERWRITEPROMPT) != 0;
    request.caption = m_dialogCaption;
    request.initialPath = GetPathName();
    request.defaultExtension = m_defaultExtension;
    request.filter = m_filter;
    std::vector<std::string> chosen;
    const HWND owner = GetParent() ? GetParent()->GetSafeHwnd() : nullptr;
    // An accepted dialog that returns no path counts as cancelled, which keeps TakeChosen's first
    // element present.
    if (plat::Dialogs().FileDialog(owner, request, &chosen) != IDOK || chosen.empty()) return IDCANCEL;
    TakeChosen(std::move(chosen));
    return IDOK;
}

BOOL CBrowseCtrl::OnCommand(WPARAM wParam, LPARAM) {
    // Only EN_CHANGE from the inner edit is handled, and anything else returns FALSE.
    if (LOWORD(wParam) != kEditId || HIWORD(wParam) != EN_CHANGE) return FALSE;
    ForwardEditChange();
    return TRUE;
}

void CBrowseCtrl::ForwardEditChange() {
    // Text is not recorded while a chooser runs, so TakeChosen's own edit update is not taken as
    // typing, nor is text recorded in a read-only edit.
    if (!m_busy && (m_style & BC_CTL_ALLOWEDIT)) {
        m_editText = m_edit.GetWindowText();
        m_editChanged = true;
    }
    const bool folder = m_ownerId == kMwTargetDirectory || m_ownerId == kDmTargetDirectory ||
                        m_ownerId == kIoNioTargetDirectory;
    // The three folder IDs go to the documentation pages when those are registered; all other IDs,
    // and the fallback, go to the measurement pages.
    IMeasurementPages* pages =
        folder && GetDocumentationPages() ? GetDocumentationPages() : GetMeasurementPages();
    if (!pages) return;
    // An owner ID not listed, including kBrowseNone, forwards nothing, but the typed text above
    // has still been recorded.
    switch (m_ownerId) {
        case kMwTargetDirectory:
            pages->OnChangeMwTargetDirectory(&m_edit);
            break;
        case kDmTargetDirectory:
            pages->OnChangeDmTargetDirectory(&m_edit);
            break;
        case kIoNioTargetDirectory:
            pages->OnChangeIoNioTargetDirectory(&m_edit);
            break;
        case kStartAddProg:
            pages->OnChangeStartAddProg(&m_edit);
            break;
        case kStopAddProg:
            pages->OnChangeStopAddProg(&m_edit);
            break;
        default:
            break;
    }
}
