/*
 * Fills the about box once in OnInitDialog. It shows a white picture window with the resource
 * bitmap and fixed texts in centred labels, under a title looked up by its id plus the language
 * offset. OnPaint paints the rest of the client area white.
 */
#include "app/DlgInfo.h"

#include "app/AppNames.h"
#include "platform/StringTable.h"
#include "platform/gdi/ResourceImage.h"
#include "platform/ui/LinkLabel.h"

namespace {
constexpr int kTitle = 5043;
constexpr UINT kVersionWord = 5275;  // the same word in every language
constexpr int kStretch = 3;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr const char* kPurpose = "Software for rotating torque sensors";
}  // namespace

CDlgInfo::CDlgInfo(int languageOffset) : CDialog("", 280, 150), m_iLanguageOffset(languageOffset) {}

std::vector<DlgControl> CDlgInfo::Layout() const {
    using C = DlgControl;
    return {
        {C::Custom, IDC_PICTURE, "", 7, 7, 266, 39},  {C::Static, IDC_PRODUCT, "", 7, 54, 266, 12},
        {C::Static, IDC_PURPOSE, "", 7, 70, 266, 10}, {C::Static, IDC_COPYRIGHT, "", 7, 84, 266, 10},
        {C::Static, IDC_VERSION, "", 7, 98, 266, 10}, {C::DefPushButton, IDOK, "OK", 115, 126, 50, 14},
    };
}

void CDlgInfo::CreateCustom(UINT id, const CRect& rect) {
    if (id == IDC_PICTURE) m_picture.Create(this, rect, WS_CHILD | WS_VISIBLE, id);
}

BOOL CDlgInfo::OnInitDialog() {
    CDialog::OnInitDialog();
    plat::SetWindowBackground(m_picture, kWhite);
    // If the bitmap fails to load, the picture window stays empty on its white background.
    if (plat::LoadResourceBitmap(IDB_PICTURE, kWhite, m_bitmap)) m_picture.SetBitmap(&m_bitmap, FALSE);
    m_picture.SetFitMode(kStretch);
    // The offset selects the language's copy of the string: id 5043 for offset 0, 6043 for offset
    // 1000.
    SetWindowText(plat::LoadStringOrEmpty(static_cast<UINT>(kTitle + m_iLanguageOffset)));
    SetDlgItemText(IDC_PRODUCT, trqapp::kAppTitle);
    SetDlgItemText(IDC_PURPOSE, kPurpose);
    SetDlgItemText(IDC_COPYRIGHT, trqapp::kCopyright);
    SetDlgItemText(IDC_VERSION,
                   plat::LoadStringOrEmpty(kVersionWord) + " " + std::string(trqapp::kSettingsVersion));
    for (UINT id : {IDC_PRODUCT, IDC_PURPOSE, IDC_COPYRIGHT, IDC_VERSION})
        plat::CenterLabelText(GetDlgItem(id));
    return TRUE;
}

void CDlgInfo::OnPaint(CDC& dc) {
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, kWhite);
}
