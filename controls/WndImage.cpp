/*
 * Implements the image window. Setters store the bitmap, fit mode, zoom or offsets and call
 * UpdateLayout, which turns the source rectangle, client size, fit mode and alignments into
 * m_pictureRect. OnPaint draws into that rectangle and fills the rest with the background brush,
 * or tiles the source across the client. Offsets computed from an alignment are written back to
 * the stored offsets.
 */
#include "controls/WndImage.h"

#include "platform/gdi/BitmapBits.h"
#include "platform/gdi/SysColor.h"

namespace {

// The offset of a picture of length picture in a client of length client for an alignment.
int AlignedOffset(int align, int client, int picture, int stored) {
    // ALIGN_OFFSET and unknown values keep the stored offset. For a client of 200 and a picture of
    // 150, centring gives 25 and end alignment 50; a picture wider than the client gets a negative
    // offset.
    switch (align) {
        case CWndImage::ALIGN_START:
            return 0;
        case CWndImage::ALIGN_CENTER:
            return (client - picture) / 2;
        case CWndImage::ALIGN_END:
            return client - picture;
        default:
            return stored;
    }
}

}  // namespace

CWndImage::CWndImage() : m_background(GetSysColor(COLOR_BTNFACE)) {}

CWndImage::~CWndImage() {
    SetBitmap(nullptr, FALSE);
}

BOOL CWndImage::CreateFromStatic(CWnd* placeholder) {
    if (!placeholder || !placeholder->IsCreated()) return FALSE;
    CWnd* parent = placeholder->GetParent();
    if (!parent || !parent->IsCreated()) return FALSE;
    CRect rect;
    // The screen rectangle is converted to parent client coordinates, and text, ID and state are
    // read before the placeholder is destroyed.
    placeholder->GetWindowRect(&rect);
    CPoint topLeft = rect.TopLeft(), bottomRight = rect.BottomRight();
    parent->ScreenToClient(&topLeft);
    parent->ScreenToClient(&bottomRight);
    const std::string text = placeholder->GetWindowText();
    const UINT id = placeholder->GetDlgCtrlID();
    const DWORD style = WS_CHILD | (placeholder->IsWindowVisible() ? WS_VISIBLE : 0) |
                        (placeholder->IsWindowEnabled() ? 0 : WS_DISABLED);
    placeholder->DestroyWindow();
    Create(parent, CRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y), style, id);
    SetWindowText(text);
    return TRUE;
}

void CWndImage::SetBitmap(CBitmap* bitmap, BOOL own) {
    // Passing the bitmap already shown does nothing, so its ownership stays as it was and the
    // source rectangle is not reset.
    if (bitmap == m_bitmap) return;
    // The previous owned bitmap is deleted first; the source rectangle is then reset to the whole
    // new bitmap.
    m_owned.reset();
    m_bitmap = bitmap;
    if (bitmap && own) m_owned.reset(bitmap);
    m_bitmapWidth = bitmap ? bitmap->GetWidth() : 0;
    m_bitmapHeight = bitmap ? bitmap->GetHeight() : 0;
    ResetSourceRect();
}

BOOL CWndImage::LoadBitmap(UINT id) {
    // The resource name is the ID in decimal, so 131 becomes "131".
    return LoadBitmap(std::to_string(id));
}

BOOL CWndImage::LoadBitmap(const std::string& name) {
    CBitmap loaded;
    const bool ok = plat::LoadBitmapResource(name, loaded);
    // Let go of the shown bitmap before its storage is replaced.
    SetBitmap(nullptr, FALSE);
    m_loaded = std::move(loaded);
    // m_loaded is a member, so it is shown without ownership.
    SetBitmap(ok ? &m_loaded : nullptr, FALSE);
    return ok ? TRUE : FALSE;
}

void CWndImage::SetFitMode(int mode) {
    // Out-of-range modes fall back to FIT_NATURAL; an unchanged mode skips the relayout.
    if (mode < FIT_ZOOM || mode > FIT_TILE) mode = FIT_NATURAL;
    if (mode == m_fitMode) return;
    m_fitMode = mode;
    UpdateLayout(TRUE);
}

void CWndImage::SetZoom(double zoomX, double zoomY) {
    m_zoomX = zoomX;
    m_zoomY = zoomY;
    m_fitMode = FIT_ZOOM;
    UpdateLayout(TRUE);
}

void CWndImage::SetOffset(int x, int y) {
    // Each axis switches to ALIGN_OFFSET, so alignment no longer moves the picture on resize.
    SetOffsetX(x);
    SetOffsetY(y);
}

void CWndImage::SetOffsetX(int x) {
    m_offsetX = x;
    m_horzAlign = ALIGN_OFFSET;
    UpdateLayout(TRUE);
}

void CWndImage::SetOffsetY(int y) {
    m_offsetY = y;
    m_vertAlign = ALIGN_OFFSET;
    UpdateLayout(TRUE);
}

void CWndImage::SetBackgroundBrush(const CBrush& brush) {
    m_background = brush;
    if (IsCreated()) Invalidate(TRUE);
}

void CWndImage::ResetSourceRect() {
    m_sourceRect = CRect(0, 0, m_bitmapWidth, m_bitmapHeight);
    UpdateLayout(TRUE);
}

void CWndImage::UpdateLayout(BOOL redraw) {
    if (!IsCreated()) return;
    const CRect client = GetClientRect();
    const int cw = client.Width(), ch = client.Height();
    // With an empty client or source rectangle the picture rectangle is empty, and OnPaint's right
    // band then fills the whole client.
    if (cw == 0 || ch == 0 || m_sourceRect.IsRectEmpty()) {
        m_pictureRect = CRect();
    } else {
        const int sw = m_sourceRect.Width(), sh = m_sourceRect.Height();
        CRect& r = m_pictureRect;
        r.left = r.top = 0;
        // For a 300 x 200 client and a 600 x 200 source, fx = 0.5 and fy = 1. FIT_INSIDE takes 0.5
        // for 300 x 100, FIT_FILL takes 1 for 600 x 200, and each stores its factor as the zoom.
        const double fx = static_cast<double>(cw) / sw, fy = static_cast<double>(ch) / sh;
        auto scaled = [&](double f) {
            r.right = static_cast<int>(sw * f);
            r.bottom = static_cast<int>(sh * f);
            m_zoomX = m_zoomY = f;
        };
        switch (m_fitMode) {
            case FIT_ZOOM:
                r.right = static_cast<int>(sw * m_zoomX);
                r.bottom = static_cast<int>(sh * m_zoomY);
                break;
            case FIT_NATURAL:
                r.right = sw;
                r.bottom = sh;
                break;
            case FIT_STRETCH:
                r.right = cw;
                r.bottom = ch;
                break;
            case FIT_WIDTH:
                scaled(fx);
                break;
            case FIT_HEIGHT:
                scaled(fy);
                break;
            case FIT_INSIDE:
                scaled(fy < fx ? fy : fx);
                break;
            case FIT_FILL:
                scaled(fy < fx ? fx : fy);
                break;
            default:  // tiles keep the extent of the previous layout here
                break;
        }
        // Alignment uses the scaled size: centring the FIT_INSIDE example vertically gives
        // m_offsetY = (200 - 100) / 2 = 50.
        m_offsetX = AlignedOffset(m_horzAlign, cw, r.Width(), m_offsetX);
        m_offsetY = AlignedOffset(m_vertAlign, ch, r.Height(), m_offsetY);
        r.OffsetRect(m_offsetX, m_offsetY);
    }
    // In tile mode the picture rectangle covers the whole client; the tiles themselves start at
    // the stored offsets.
    if (m_fitMode == FIT_TILE) m_pictureRect = CRect(0, 0, cw, ch);
    if (redraw) Invalidate(TRUE);
}

void CWndImage::OnPaint(CDC& dc) {
    const CRect client = GetClientRect();
    const CRect& p = m_pictureRect;
    dc.SetStretchBltMode(HALFTONE);
    if (m_fitMode == FIT_TILE) {
        if (!m_bitmap || m_sourceRect.IsRectEmpty()) return;
        const int sw = m_sourceRect.Width(), sh = m_sourceRect.Height();
        // Tiles step by the source size from the stored offset to the right and bottom client
        // edges, and no background is painted in this mode.
        for (int x = m_offsetX; x < client.right; x += sw) {
            if (x <= -client.right) continue;
            for (int y = m_offsetY; y < client.bottom; y += sh) {
                if (y <= -client.bottom) continue;
                dc.DrawBitmap(CRect(x, y, x + sw, y + sh), *m_bitmap, m_sourceRect);
            }
        }
        return;
    }
    if (m_bitmap && !p.IsRectEmpty()) dc.DrawBitmap(p, *m_bitmap, m_sourceRect);
    auto band = [&](const CRect& r) {
        if (!r.IsRectEmpty()) dc.FillRect(r, m_background);
    };
    // The bands cover what the picture leaves free: full-height strips on the left and right, plus
    // strips above and below between the picture's left and right edges.
    if (p.left > 0) band(CRect(0, 0, p.left, client.bottom));
    if (p.top > 0) band(CRect(p.left, 0, p.right, p.top));
    if (p.right < client.right) band(CRect(p.right, 0, client.right, client.bottom));
    if (p.bottom < client.bottom) band(CRect(p.left, p.bottom, p.right, client.bottom));
}

void CWndImage::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    UpdateLayout(TRUE);
}

void CWndImage::OnLButtonDown(UINT flags, CPoint point) {
    // Capture lets the button-up reach this window when the button is released outside it, which
    // clears m_dragging.
    SetCapture();
    SetFocus();
    m_dragging = TRUE;
    OnMouseMove(flags, point);
    Invalidate(TRUE);
    // x is multiplied by 65535, not 65536, so the receiver splits by 65535: x 2 and y 10 give
    // 131080.
    const std::int32_t position = point.x * 65535 + point.y;
    PostNotify(WM_WNDIMAGE_CLICK, GetDlgCtrlID(), position);
    CWnd::OnLButtonDown(flags, point);
}

void CWndImage::OnMouseMove(UINT flags, CPoint point) {
    if (m_dragging) CWnd::OnMouseMove(flags, point);
}

void CWndImage::OnLButtonUp(UINT flags, CPoint point) {
    ReleaseCapture();
    m_dragging = FALSE;
    Invalidate(TRUE);
    CWnd::OnLButtonUp(flags, point);
}
