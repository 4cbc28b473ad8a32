// A child window that shows one bitmap, scaled by one of eight fit modes and placed by a horizontal
// and a vertical alignment; the area the picture leaves free is painted with a background brush.
// Left clicks are posted to the parent.
#pragma once

#include <memory>
#include <string>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Brush.h"
#include "platform/wnd/Wnd.h"

// Posted to the parent on a left click: wParam the control ID, lParam x * 65535 + y.
constexpr UINT WM_WNDIMAGE_CLICK = 0x28D2;

class CWndImage : public CWnd {
public:
    enum FitMode {
        FIT_ZOOM = 1,     // the zoom factors
        FIT_NATURAL = 2,  // the bitmap's own size
        FIT_STRETCH = 3,  // the client area, aspect ratio not kept
        FIT_WIDTH = 4,
        FIT_HEIGHT = 5,
        FIT_INSIDE = 6,  // the whole picture inside the client area
        FIT_FILL = 7,    // the client area filled, the picture cut
        FIT_TILE = 8,
    };
    enum Align { ALIGN_OFFSET = 1, ALIGN_START = 2, ALIGN_CENTER = 3, ALIGN_END = 4 };

    CWndImage();
    ~CWndImage() override;

    // Takes the place of placeholder in its parent: same rectangle, text, visibility and control ID.
    // FALSE when the placeholder or its parent is missing.
    BOOL CreateFromStatic(CWnd* placeholder);
    // Shows bitmap (nullptr: none); with own the window deletes it when it is replaced or goes.
    void SetBitmap(CBitmap* bitmap, BOOL own);
    // A bitmap of the program's resources; the window shows none when it cannot be loaded.
    BOOL LoadBitmap(UINT id);
    BOOL LoadBitmap(const std::string& name);
    // 1 to 8; anything else is 2.
    void SetFitMode(int mode);
    void SetZoom(double zoomX, double zoomY);
    void SetZoom(double zoom) { SetZoom(zoom, zoom); }
    // The picture's top-left corner at a fixed place.
    void SetOffset(int x, int y);
    void SetOffsetX(int x);
    void SetOffsetY(int y);
    void SetBackgroundBrush(const CBrush& brush);
    void ResetSourceRect();
    void UpdateLayout(BOOL redraw);

    int GetFitMode() const { return m_fitMode; }
    const CRect& GetPictureRect() const { return m_pictureRect; }
    double GetZoomX() const { return m_zoomX; }
    double GetZoomY() const { return m_zoomY; }
    CPoint GetOffset() const { return CPoint(m_offsetX, m_offsetY); }

    // Owners that want centred or end-aligned pictures set these and call UpdateLayout.
    int m_horzAlign = ALIGN_START;
    int m_vertAlign = ALIGN_START;
    // The part of the bitmap that is drawn.
    CRect m_sourceRect;

protected:
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;

private:
    CBitmap* m_bitmap = nullptr;
    std::unique_ptr<CBitmap> m_owned;
    CBitmap m_loaded;
    CBrush m_background;
    int m_bitmapWidth = 0;
    int m_bitmapHeight = 0;
    int m_fitMode = FIT_NATURAL;
    double m_zoomX = 1.0;
    double m_zoomY = 1.0;
    int m_offsetX = 0;
    int m_offsetY = 0;
    CRect m_pictureRect;
    BOOL m_dragging = FALSE;
};
