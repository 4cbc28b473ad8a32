// The start page: the program's picture scaled to the view from the smaller side and centred, kept
// inside the width, with the four lines under it, on white.
#include <gtest/gtest.h>

#include <QMainWindow>

#include "app/DlgTvBk.h"
#include "tests/app/FrameTestSupport.h"

namespace {

TEST(StartPage, ScaleAndPlaceOfThePicture) {
    const CSize square(161, 161), banner(1597, 233);
    const struct {
        int width, height;
        CSize picture;
        double scale;
        CPoint corner;
    } cases[] = {
        // The view's example: 640 x 480 gives 0.8 x 1.3 and h = 83.
        {640, 480, square, 1.04, {320 - 83, 240 - 83}},
        {2000, 1300, square, 1.5 * 1.3, {1000 - 156, 650 - 156}},
        {300, 25, square, 0.0005 * 1.3, {150, 12}},
        // The program's banner keeps to 80 % of the width.
        {640, 480, banner, 0.8 * 640 / 1597, {64, 203}},
        {1600, 900, banner, 0.8 * 1600 / 1597, {160, 357}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const double scale = CDlgTvBk::PictureScale(c.width, c.height, c.picture);
        EXPECT_DOUBLE_EQ(scale, c.scale);
        const CPoint corner = CDlgTvBk::PictureCorner(c.width, c.height, scale, c.picture);
        EXPECT_NEAR(corner.x, c.corner.x, 1);
        EXPECT_NEAR(corner.y, c.corner.y, 1);
    }
    EXPECT_EQ(CDlgTvBk::PictureSize(), banner) << "the program's picture";
}

// The view places the picture while the start page is on show, and again when it is shown.
TEST(StartPage, TheViewPlacesThePictureOfTheShownStartPage) {
    apptest::FrameFixture f;
    ASSERT_TRUE(f.Load());
    ASSERT_TRUE(f.WaitSetUp());
    f.frame->GetWidget()->show();
    auto* page = dynamic_cast<CDlgTvBk*>(f.frame->View().GetPane(0));
    ASSERT_NE(page, nullptr) << "the view's first pane is the start page";
    for (int i = 1; i < CTrqView::PANE_COUNT; ++i)
        if (CWnd* other = f.frame->View().GetPane(i)) other->ShowWindow(SW_HIDE);
    page->ShowWindow(SW_SHOW);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return page->IsWindowVisible(); }));

    for (const CSize view : {CSize(1200, 800), CSize(640, 480)}) {
        f.frame->View().LayOut(view.cx, view.cy);
        const double scale = CDlgTvBk::PictureScale(view.cx, view.cy, CDlgTvBk::PictureSize());
        EXPECT_DOUBLE_EQ(page->Picture().GetZoomX(), scale);
        EXPECT_EQ(page->Picture().GetOffset(),
                  CDlgTvBk::PictureCorner(view.cx, view.cy, scale, CDlgTvBk::PictureSize()));
        const CRect picture = page->Picture().GetPictureRect();
        EXPECT_NEAR(picture.CenterPoint().x, view.cx / 2, 2);
        const CRect product = page->GetDlgItemRect(CDlgTvBk::IDC_PRODUCT);
        EXPECT_GT(product.top, picture.bottom) << "the lines under the picture";
        EXPECT_LT(page->GetDlgItemRect(CDlgTvBk::IDC_WEB_EN).bottom, view.cy);
    }
    EXPECT_EQ(page->GetDlgItemText(CDlgTvBk::IDC_PRODUCT), "TRQ-K Version 1.06");
    EXPECT_EQ(page->GetDlgItemText(CDlgTvBk::IDC_COPYRIGHT), "Copyright (C) 2026 the TRQ-K developers");

    // Hidden, it is left alone.
    page->ShowWindow(SW_HIDE);
    f.frame->View().LayOut(2000, 1300);
    EXPECT_EQ(page->Picture().GetZoomX(), CDlgTvBk::PictureScale(640, 480, CDlgTvBk::PictureSize()));
}

}  // namespace
