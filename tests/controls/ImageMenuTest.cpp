#include <gtest/gtest.h>

#include "platform/gdi/ImageDC.h"
#include "platform/gdi/PngFile.h"
#include "tests/controls/MenuFixture.h"

using namespace menutest;

TEST(Scratch, Render) {
    CImageMenu menu;
    ASSERT_TRUE(menu.LoadMenu(DemoTemplate()));
    const CImageList images = DemoImages();
    menu.ModifyOwnerDrawItemA(nullptr, kOpen, &images, 0);
    CMenu* file = menu.GetSubMenu(0);
    ASSERT_NE(file, nullptr);
    CBitmap pic;
    ASSERT_TRUE(plat::RenderMenuPopup(file->GetSafeHmenu(), 1, &pic));
    plat::SavePng(pic, "/tmp/popup.png");
}
TEST(Scratch, Direct) {
    CImageMenu menu;
    ASSERT_TRUE(menu.LoadMenu(DemoTemplate()));
    const CImageList images = DemoImages();
    menu.ModifyOwnerDrawItemA(nullptr, kOpen, &images, 0);
    auto* file = dynamic_cast<CImageMenu*>(menu.GetSubMenu(0));
    printf("text=[%s] img=%d\n", file->Records()[0]->Text().c_str(), file->Records()[0]->m_imageIndex);
    CImageDC dc(200, 23);
    DRAWITEMSTRUCT dis;
    dis.hDC = dc.GetSafeHdc();
    dis.rcItem = CRect(0, 0, 200, 23);
    dis.itemData = file->GetItemData(0, MF_BYPOSITION);
    file->DrawItem(&dis);
    plat::SavePng(dc.GetBitmap(), "/tmp/item.png");
}
