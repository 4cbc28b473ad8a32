/*
 * Shows a run's light as a bitmap in a child picture window that is kept square and centred in the
 * form. Creation makes the hidden picture and a hidden, disabled test button, and loads the grey
 * bitmap. The first OnInitialUpdate registers the form with the main window by a posted message,
 * and only after it can the picture be placed and shown, since PlacePicture returns at once while
 * m_nOneTime is nonzero. SetLightState hides the picture, swaps its bitmap and places it again,
 * which shows it.
 */
#include "displays/AFormLight.h"

#include <algorithm>

#include "displays/DisplayFormFrame.h"
#include "platform/gdi/ResourceImage.h"
#include "platform/gdi/SysColor.h"
#include "platform/wnd/WndDefs.h"

void CLightPicture::SetBitmap(CBitmap bitmap) {
    m_bitmap = std::move(bitmap);
    // FALSE skips erasing: OnPaint covers the whole client area either way.
    Invalidate(FALSE);
}

void CLightPicture::OnPaint(CDC& dc) {
    const CRect client = GetClientRect();
    // With no bitmap loaded, the area is filled with the face colour.
    if (m_bitmap.IsNull()) {
        dc.FillSolidRect(client, GetSysColor(COLOR_3DFACE));
        return;
    }
    // HALFTONE keeps the bitmap smooth when it is stretched to the square.
    dc.SetStretchBltMode(HALFTONE);
    dc.DrawBitmap(client, m_bitmap, CRect(0, 0, m_bitmap.GetWidth(), m_bitmap.GetHeight()));
}

CAFormLight::CAFormLight() = default;

CAFormLight::~CAFormLight() {
    ReleaseHandle();
}

BOOL CAFormLight::Create(CWnd* parent, const CRect& rect) {
    // Fails when either the window or its picture and button cannot be made.
    return CWnd::Create(parent, rect, WS_CHILD | WS_VISIBLE, 0) && CreatePicture();
}

BOOL CAFormLight::CreateInWidget(QWidget* host, const CRect& rect) {
    return CWnd::CreateInWidget(host, rect, WS_CHILD | WS_VISIBLE, 0) && CreatePicture();
}

// The picture starts hidden with the grey light.
BOOL CAFormLight::CreatePicture() {
    if (!m_picture.Create(this, CRect(0, 0, 1, 1), WS_CHILD, IDC_PICTURE)) return FALSE;
    if (!m_btnNextLight.Create("Test: nächster Licht", WS_CHILD | WS_DISABLED | BS_PUSHBUTTON,
                               CRect(0, 0, 10, 10), this, IDC_BTN_NEXT_LIGHT))
        return FALSE;
    // Hidden for good, also when the form itself is shown only later.
    m_btnNextLight.ShowWindow(SW_HIDE);
    CBitmap bitmap;
    // A bitmap that fails to load leaves the picture empty, so it paints in the face colour.
    if (plat::LoadResourceBitmap(kBitmapNone, GetSysColor(COLOR_3DFACE), bitmap)) m_picture.SetBitmap(bitmap);
    return TRUE;
}

void CAFormLight::OnInitialUpdate() {
    OneTimeInit();
    EnableWindow(TRUE);
}

void CAFormLight::OneTimeInit() {
    // Runs once; every later call returns here.
    if (m_nOneTime == 0) return;
    m_pFrame = GetDisplayFormFrame();
    // Posted, so the main window handles the registration after this returns; without a frame the
    // form is still marked as set up.
    if (m_pFrame)
        ::PostMessage(m_pFrame->GetMainWindow(), WM_REGISTER_LIGHT_FORM, reinterpret_cast<WPARAM>(this),
                      kFormRegistered);
    m_nOneTime = 0;
    const CRect client = GetClientRect();
    PlacePicture(client.Width(), client.Height());
}

UINT CAFormLight::BitmapOf(int state) {
    switch (state) {
        case kPass:
            return kBitmapPass;
        case kWarning:
            return kBitmapWarning;
        case kFail:
            return kBitmapFail;
        default:
            return kBitmapNone;
    }
}

void CAFormLight::SetLightState(int state) {
    // An ignored state keeps the present bitmap and leaves the picture as it is.
    if (state < kNone || state > kFail) return;
    m_nLightState = state;
    // Hidden while its bitmap changes; PlacePicture shows it again, but before OneTimeInit it
    // stays hidden until that first placement.
    m_picture.ShowWindow(SW_HIDE);
    CBitmap bitmap;
    if (plat::LoadResourceBitmap(BitmapOf(state), GetSysColor(COLOR_3DFACE), bitmap))
        m_picture.SetBitmap(bitmap);
    const CRect client = GetClientRect();
    PlacePicture(client.Width(), client.Height());
}

void CAFormLight::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    // These two types report another window's change; this form's size stays as it was.
    if (type == SIZE_MAXSHOW || type == SIZE_MAXHIDE) return;
    PlacePicture(cx, cy);
}

void CAFormLight::PlacePicture(int cx, int cy) {
    if (m_nOneTime != 0) return;
    const int side = std::min(cx, cy);
    // Half the difference between the longer and shorter side, e.g. cx 200, cy 120: side 120,
    // margin 40, picture at (40, 0) sized 120 by 120.
    const int margin = static_cast<int>((std::max(cx, cy) - side) / 2.0);
    m_picture.MoveWindow(cx > cy ? margin : 0, cy > cx ? margin : 0, side, side);
    m_picture.ShowWindow(SW_SHOW);
}
