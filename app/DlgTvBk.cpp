/*
 * Shows the start page as a white child of the view, with the program's picture and four centred
 * lines. The view computes a scale with PictureScale and a corner with PictureCorner and passes
 * both to ScaleImage. ScaleImage sets the picture window up on its first call and records the
 * drawn picture's rectangle. PlacePicture and PlaceLines then size the picture window and stack
 * the lines under that rectangle, and OnSize repeats both. Showing the page makes the view lay
 * itself out again.
 */
#include "app/DlgTvBk.h"

#include <algorithm>

#include "app/AppNames.h"
#include "app/DlgAdvice.h"
#include "app/TrqView.h"
#include "platform/gdi/ResourceImage.h"
#include "platform/ui/LinkLabel.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
// The picture takes at most this share of the page's width.
constexpr double kMostWidth = 0.8;
constexpr int kLineHeight = 20;
constexpr int kGapBelowPicture = 16;

// The scale for the smaller side of the view, as a picture of the program has always been sized.
double SideScale(int side) {
    if (side >= 1201) return 1.5;
    if (side >= 1001) return 1.1;
    if (side >= 801) return 1.0;
    if (side >= 601) return 0.9;
    if (side >= 401) return 0.8;
    if (side >= 201) return 0.7;
    if (side >= 151) return 0.6;
    if (side >= 101) return 0.5;
    if (side >= 76) return 0.25;
    if (side >= 51) return 0.125;
    if (side > 25) return 0.08;
    return 0.0005;
}

}  // namespace

CDlgTvBk::CDlgTvBk() : CDialog("", 320, 200) {}

CDlgTvBk::~CDlgTvBk() {
    ReleaseHandle();
}

BOOL CDlgTvBk::CreatePage(CWnd* view, const CRect& rect) {
    if (!CreateDlg(view, true, true)) return FALSE;
    MoveWindow(rect);
    return TRUE;
}

std::vector<DlgControl> CDlgTvBk::Layout() const {
    using C = DlgControl;
    return {
        {C::Custom, IDC_PICTURE, "", 0, 0, 320, 120},    {C::Static, IDC_PRODUCT, "", 0, 124, 320, 10},
        {C::Static, IDC_COPYRIGHT, "", 0, 136, 320, 10}, {C::Static, IDC_WEB, "", 0, 148, 320, 10},
        {C::Static, IDC_WEB_EN, "", 0, 160, 320, 10},
    };
}

void CDlgTvBk::CreateCustom(UINT id, const CRect& rect) {
    if (id == IDC_PICTURE) m_picture.Create(this, rect, WS_CHILD, id);
}

BOOL CDlgTvBk::OnInitDialog() {
    CDialog::OnInitDialog();
    plat::SetWindowBackground(*this, kWhite);
    SetDlgItemText(IDC_PRODUCT,
                   std::string(trqapp::kAppTitle) + " Version " + std::string(trqapp::kSettingsVersion));
    SetDlgItemText(IDC_COPYRIGHT, trqapp::kCopyright);
    // Offsets 0 and 1000 fetch the German and the English address, so both lines show whatever the
    // language.
    SetDlgItemText(IDC_WEB, CDlgAdvice::WebAddress(0));
    SetDlgItemText(IDC_WEB_EN, CDlgAdvice::WebAddress(1000));
    for (UINT id : {IDC_PRODUCT, IDC_COPYRIGHT, IDC_WEB, IDC_WEB_EN}) plat::CenterLabelText(GetDlgItem(id));
    return TRUE;
}

void CDlgTvBk::OnPaint(CDC& dc) {
    dc.FillSolidRect(GetClientRect(), kWhite);
}

void CDlgTvBk::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    PlacePicture();
    PlaceLines();
}

void CDlgTvBk::OnShowWindow(BOOL show, UINT status) {
    CDialog::OnShowWindow(show, status);
    if (!show) return;
    // Only a CTrqView parent is laid out again, with its current client size, so the picture gets
    // placed for the page now on show.
    if (auto* view = dynamic_cast<CTrqView*>(GetParent())) {
        const CRect client = view->GetClientRect();
        view->LayOut(client.Width(), client.Height());
    }
}

CSize CDlgTvBk::PictureSize() {
    // Loaded once per process. Without the bitmap, the size is 161 by 161.
    static const CSize size = [] {
        CBitmap bitmap;
        return plat::LoadResourceBitmap(IDB_PICTURE, kWhite, bitmap) ? bitmap.GetSize() : CSize(161, 161);
    }();
    return size;
}

double CDlgTvBk::PictureScale(int width, int height, CSize picture) {
    // Example: a 1024 x 768 view and a 161-pixel-wide picture give 0.9 * 1.3 = 1.17. That is below
    // the width cap of 0.8 * 1024 / 161 = 5.09, so 1.17 stays.
    double scale = SideScale(std::min(width, height)) * 1.3;
    if (picture.cx > 0 && width > 0) scale = std::min(scale, kMostWidth * width / picture.cx);
    return scale;
}

CPoint CDlgTvBk::PictureCorner(int width, int height, double scale, CSize picture) {
    // With those numbers the picture is about 188 wide, so the corner's x is 512 - 94 = 418.
    return CPoint(width / 2 - static_cast<int>(picture.cx * scale / 2.0),
                  height / 2 - static_cast<int>(picture.cy * scale / 2.0));
}

void CDlgTvBk::ScaleImage(int x, int y, double zoom) {
    // The first call loads the bitmap and makes the picture window visible, since CreateCustom
    // created it without WS_VISIBLE.
    if (m_bPictureNotSetUp) {
        plat::SetWindowBackground(m_picture, kWhite);
        m_picture.SetBackgroundBrush(CBrush(kWhite));
        if (plat::LoadResourceBitmap(IDB_PICTURE, kWhite, m_bitmap)) m_picture.SetBitmap(&m_bitmap, FALSE);
        m_picture.SetFitMode(CWndImage::FIT_NATURAL);
        m_picture.ShowWindow(SW_SHOW);
        m_bPictureNotSetUp = false;
    }
    m_picture.SetZoom(zoom);
    m_picture.SetOffset(x, y);
    // Without a bitmap the recorded rectangle is empty, and both placers fall back to the middle
    // of the page.
    const CSize size = m_bitmap.IsNull() ? CSize() : m_bitmap.GetSize();
    m_pictureRect = CRect(x, y, x + static_cast<int>(size.cx * zoom), y + static_cast<int>(size.cy * zoom));
    PlacePicture();
    PlaceLines();
}

// The picture window spans the page's width from its top down to the gap above the lines, so the
// view places the picture in it by its offset and the lines below stay clear of it.
void CDlgTvBk::PlacePicture() {
    if (!m_picture.IsCreated()) return;
    const CRect client = GetClientRect();
    const int bottom =
        m_pictureRect.IsRectEmpty() ? client.Height() / 2 : m_pictureRect.bottom + kGapBelowPicture / 2;
    m_picture.MoveWindow(0, 0, client.Width(), std::clamp(bottom, 0, client.Height()));
}

// The four lines stand centred under the picture.
void CDlgTvBk::PlaceLines() {
    if (!IsCreated()) return;
    const CRect client = GetClientRect();
    // The lines start a full gap below the picture, so a bottom of 478 gives tops at 494, 514, 534
    // and 554.
    int top = m_pictureRect.IsRectEmpty() ? client.Height() / 2 : m_pictureRect.bottom + kGapBelowPicture;
    for (UINT id : {IDC_PRODUCT, IDC_COPYRIGHT, IDC_WEB, IDC_WEB_EN}) {
        MoveDlgItem(id, CRect(0, top, client.Width(), top + kLineHeight));
        top += kLineHeight;
    }
}
