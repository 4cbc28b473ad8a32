#pragma once
// The start page: the pane the view shows first, on white, with the program's picture in the middle
// scaled to the view and, below it, the product and version line, the copyright line and the two web
// addresses. The view places the picture (ScaleImage) from its size handler while the page is on
// show.

#include "controls/WndImage.h"
#include "platform/ui/DialogWnd.h"

class CDlgTvBk : public CDialog {
public:
    static constexpr int IDD = 131;
    static constexpr UINT IDC_PICTURE = 1023;
    static constexpr UINT IDB_PICTURE = 140;
    // The four lines below the picture.
    static constexpr UINT IDC_PRODUCT = 1601;
    static constexpr UINT IDC_COPYRIGHT = 1602;
    static constexpr UINT IDC_WEB = 1603;
    static constexpr UINT IDC_WEB_EN = 1604;

    CDlgTvBk();
    ~CDlgTvBk() override;

    // A hidden child page of the view.
    BOOL CreatePage(CWnd* view, const CRect& rect);

    // The picture at the zoom with its top-left corner at (x, y) of the page; the first call sets
    // the picture window up in place of its frame.
    void ScaleImage(int x, int y, double zoom);

    // What the view's size handler gives the page for a client area of width x height: the scale
    // from the smaller side (times 1.3), kept small enough that a picture of the given size stays
    // inside the width, and the corner that centres the picture.
    static double PictureScale(int width, int height, CSize picture);
    static CPoint PictureCorner(int width, int height, double scale, CSize picture);
    // The size of the picture the page shows.
    static CSize PictureSize();

    CWndImage& Picture() { return m_picture; }

protected:
    std::vector<DlgControl> Layout() const override;
    void CreateCustom(UINT id, const CRect& rect) override;
    BOOL OnInitDialog() override;
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnShowWindow(BOOL show, UINT status) override;

private:
    void PlacePicture();
    void PlaceLines();

    CWndImage m_picture;
    CBitmap m_bitmap;
    bool m_bPictureNotSetUp = true;
    CRect m_pictureRect;
};
