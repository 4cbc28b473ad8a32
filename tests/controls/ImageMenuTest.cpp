/*
 * Tests CImageMenu at every level, from its colour helpers and shared image list up to menus
 * loaded from templates, measured, drawn into off-screen pictures and driven by real window
 * messages. The ImageMenuTree fixture loads DemoTemplate under a fixed-pitch text measurer, so
 * widths and tab positions follow from character counts. DrawOne hands one item to DrawItem or
 * DrawItemClassic through a DRAWITEMSTRUCT whose itemData is the item's record, and the tests then
 * read single pixels. MenuOwner routes WM_MENUCHAR to FindMnemonic and WM_INITMENUPOPUP to
 * UpdatePopupMenu, so the last test runs the whole chain from keystroke to WM_COMMAND.
 */
#include <gtest/gtest.h>

#include "platform/MsgWnd.h"
#include "platform/gdi/FixedPitchTextMeasurer.h"
#include "platform/gdi/ImageDC.h"
#include "platform/wnd/SystemMetrics.h"
#include "platform/wnd/Wnd.h"
#include "tests/controls/MenuFixture.h"
#include "tests/support/TestSupport.h"

using namespace menutest;

namespace {

// One colour with one factor and the TintColor and ShadeColor results expected for it.
struct ColourCase {
    COLORREF in;
    double factor;
    COLORREF tint;
    COLORREF shade;
};

// Tint moves each channel toward 255 and shade toward 0, truncating: for 0.3, red 100 gives 100 +
// 155 * 0.3 = 146.5, so 146, and 100 * 0.7 = 70. For 0.85, blue 255 shades to 255 * 0.15 = 38.25,
// so 38. Factor 1 reaches white and black; 0, 1.5 and -0.5 return the colour unchanged.
TEST(ImageMenuColours, TintAndShadeTruncateAndIgnoreFactorsOutsideZeroToOne) {
    const ColourCase cases[] = {
        {RGB(100, 50, 0), 0.3, RGB(146, 111, 76), RGB(70, 35, 0)},
        {RGB(100, 50, 0), 0.0, RGB(100, 50, 0), RGB(100, 50, 0)},
        {RGB(100, 50, 0), 1.5, RGB(100, 50, 0), RGB(100, 50, 0)},
        {RGB(100, 50, 0), -0.5, RGB(100, 50, 0), RGB(100, 50, 0)},
        {RGB(100, 50, 0), 1.0, RGB(255, 255, 255), RGB(0, 0, 0)},
        {RGB(51, 153, 255), 0.85, RGB(224, 239, 255), RGB(7, 22, 38)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CImageMenu::TintColor(c.in, c.factor), c.tint) << c.factor;
        EXPECT_EQ(CImageMenu::ShadeColor(c.in, c.factor), c.shade) << c.factor;
    }
}

// Under this environment DetectShellType reports 1, and the three style predicates must agree with
// it: flat, neither the old shell nor XP visual styles.
TEST(ImageMenuEnvironment, CurrentDesktopIsNeitherOldShellNorXpButFlat) {
    EXPECT_EQ(DetectShellType(), 1);
    EXPECT_FALSE(CImageMenu::IsShell95());
    EXPECT_FALSE(CImageMenu::IsXpVisualStyle());
    EXPECT_TRUE(CImageMenu::IsFlatStyle());
}

// Black becomes the shadow colour, white stays white, and grey 90 becomes the shadow tinted by 90
// / 255. The face-coloured pixel at x = 3 is the background: with 0 it keeps the face colour, with
// a given colour it takes that colour.
TEST(ImageMenuImages, DisabledVariantMapsGreyToShadowTintAndKeepsFaceAsBackground) {
    CImageDC dc(4, 1, GetSysColor(COLOR_3DFACE));
    dc.SetPixel(0, 0, RGB(0, 0, 0));
    dc.SetPixel(1, 0, RGB(255, 255, 255));
    dc.SetPixel(2, 0, RGB(90, 90, 90));
    CBitmap bitmap = dc.GetBitmap();
    CImageMenu::MakeDisabledImage(bitmap, 0);
    const COLORREF shadow = GetSysColor(COLOR_3DSHADOW);
    EXPECT_EQ(bitmap.GetPixel(0, 0), shadow);
    EXPECT_EQ(bitmap.GetPixel(1, 0), RGB(255, 255, 255));
    EXPECT_EQ(bitmap.GetPixel(2, 0), CImageMenu::TintColor(shadow, 90 / 255.0));
    EXPECT_EQ(bitmap.GetPixel(3, 0), GetSysColor(COLOR_3DFACE));

    CBitmap withBack = dc.GetBitmap();
    CImageMenu::MakeDisabledImage(withBack, RGB(1, 2, 3));
    EXPECT_EQ(withBack.GetPixel(3, 0), RGB(1, 2, 3));
}

// Each command takes four consecutive entries in the shared list, all mapped back to it by
// SharedImageId, so a second command starts four places on.
TEST(ImageMenuImages, RegisteringACommandAgainReplacesItsFourEntriesInPlace) {
    const CImageList images = DemoImages();
    constexpr UINT first = 20001, second = 20002;
    const int a = CImageMenu::RegisterSharedImage(images, 0, first);
    const int b = CImageMenu::RegisterSharedImage(images, 1, second);
    ASSERT_GE(a, 0);
    EXPECT_EQ(b, a + 4);
    EXPECT_TRUE(CImageMenu::HasImageVariants(a));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(CImageMenu::SharedImageId(a + k), first);
    const int count = CImageMenu::SharedImages().GetImageCount();

    // Registering the same command again returns the same base index and adds nothing.
    EXPECT_EQ(CImageMenu::RegisterSharedImage(images, 2, first), a);
    EXPECT_EQ(CImageMenu::SharedImages().GetImageCount(), count);
    // The new red image and its lightened variant now sit at the command's place.
    const CBitmap image = CImageMenu::SharedImages().GetImageOn(a, 0);
    // Entry a holds the image itself, a + 1 the image lightened by 0.3, a + 2 the shadow colour
    // lightened by 0.49.
    EXPECT_EQ(image.GetPixel(8, 8), RGB(220, 40, 40));
    EXPECT_EQ(CImageMenu::SharedImages().GetImageOn(a + 1, 0).GetPixel(8, 8),
              CImageMenu::TintColor(RGB(220, 40, 40), 0.3));
    EXPECT_EQ(CImageMenu::SharedImages().GetImageOn(a + 2, 0).GetPixel(8, 8),
              CImageMenu::TintColor(GetSysColor(COLOR_3DSHADOW), 0.49));
    // Transparent ground stays transparent in every variant.
    for (int k = 0; k < 4; ++k) EXPECT_FALSE(CImageMenu::SharedImages().IsOpaque(a + k, 0, 0));

    // Image index 7 is refused with -1, and neither the list nor the command lookup changes.
    EXPECT_EQ(CImageMenu::RegisterSharedImage(images, 7, 20003), -1);
    EXPECT_EQ(CImageMenu::SharedImages().GetImageCount(), count);
    EXPECT_EQ(CImageMenu::FindSharedImage(20003), -1);
}

// The blue pixel at (1, 1) of the 4 x 4 source shows in shadow at (3, 3) and in highlight at (4,
// 4). Pixels of the box that are not shape get back, and (1, 1) lies outside the box, so it stays
// untouched.
TEST(ImageMenuImages, EmbossedImageIsShadowShapeOverHighlightCopyOnePixelDownRight) {
    CImageDC src(4, 4, GetSysColor(COLOR_3DFACE));
    src.SetPixel(1, 1, RGB(0, 0, 255));
    CBitmap bitmap = src.GetBitmap();
    CImageDC target(8, 8, RGB(9, 9, 9));
    const COLORREF back = RGB(200, 200, 200);
    CImageMenu::DrawEmbossedImage(&target, 2, 2, 4, 4, bitmap, 0, 0, back);
    EXPECT_EQ(target.GetPixel(3, 3), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(target.GetPixel(4, 4), GetSysColor(COLOR_3DHILIGHT));
    EXPECT_EQ(target.GetPixel(2, 2), back);
    EXPECT_EQ(target.GetPixel(6, 6), back);  // the first copy's corner just outside the box
    EXPECT_EQ(target.GetPixel(1, 1), RGB(9, 9, 9));
}

// SetUp aborts the test if the template does not load or its first two popups are not image menus.
// fixed is declared before scope, so it outlives the scope that installs it for the whole test.
class ImageMenuTree : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(menu.LoadMenu(DemoTemplate()));
        file = dynamic_cast<CImageMenu*>(menu.GetSubMenu(0));
        view = dynamic_cast<CImageMenu*>(menu.GetSubMenu(1));
        ASSERT_NE(file, nullptr);
        ASSERT_NE(view, nullptr);
    }
    // Each character measures 7 pixels wide, the figure that MeasureItem's width test below relies
    // on.
    CFixedPitchTextMeasurer fixed{7, 13, 10};
    CTextMeasurerScope scope{fixed};
    CImageMenu menu;
    CImageMenu* file = nullptr;
    CImageMenu* view = nullptr;
};

// The bar keeps plain string items, but each still has a record with MF_BYPOSITION | MF_POPUP.
// Popup items are owner-drawn.
TEST_F(ImageMenuTree, LoadBuildsStringBarOverOwnerDrawnPopups) {
    ASSERT_EQ(menu.GetMenuItemCount(), 2u);
    std::string text;
    EXPECT_EQ(menu.GetMenuString(0, text, MF_BYPOSITION), 5);
    EXPECT_EQ(text, "&File");
    EXPECT_FALSE(menu.GetMenuState(0, MF_BYPOSITION) & MF_OWNERDRAW);
    EXPECT_EQ(menu.Records()[0]->m_flags, MF_BYPOSITION | MF_POPUP);
    EXPECT_EQ(menu.Records()[1]->m_flags, MF_BYPOSITION | MF_POPUP);

    ASSERT_EQ(file->GetMenuItemCount(), 6u);
    EXPECT_TRUE(file->GetMenuState(0, MF_BYPOSITION) & MF_OWNERDRAW);
    // The separator: an owner-drawn item with an empty record.
    const CImageMenuData& separator = *file->Records()[4];
    EXPECT_EQ(separator.m_flags, MF_SEPARATOR | MF_OWNERDRAW);
    EXPECT_EQ(separator.m_id, 0u);
    EXPECT_EQ(separator.Text(), "");
    // "Recent" closed together with File's list after "&1 run.csv"; Exit still belongs to File.
    auto* recent = dynamic_cast<CImageMenu*>(file->GetSubMenu(3));
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->GetMenuItemCount(), 1u);
    EXPECT_EQ(file->GetMenuItemID(5), kExit);
    EXPECT_TRUE(CImageMenu::IsOwnerDrawMenu(file));
    EXPECT_TRUE(CImageMenu::IsOwnerDrawMenu(recent));
    EXPECT_FALSE(CImageMenu::IsOwnerDrawMenu(&menu));

    // A separator right in the menu bar becomes an empty string item.
    CImageMenu bar;
    // Template entries are flags, id and text; MF_END closes the current item list.
    bar.LoadMenu({{0, 0, ""}, {MF_POPUP | MF_END, 0, "&Go"}, {MF_END, 1, "&Now"}});
    EXPECT_EQ(bar.GetMenuState(0, MF_BYPOSITION), MF_STRING);
    EXPECT_EQ(bar.Records()[0]->m_flags, MF_BYPOSITION);
}

// A popup appended to a loaded menu shows in the bar as a plain string: the five characters of
// "&Help", at bar offset 0.
TEST_F(ImageMenuTree, PopupsAppendedToALoadedMenuShowAsStringsInTheBar) {
    auto help = std::make_unique<CImageMenu>();
    ASSERT_TRUE(help->CreatePopupMenu());
    ASSERT_TRUE(
        menu.AppendOwnerDrawItem("&Help", MF_POPUP, reinterpret_cast<UINT_PTR>(help->GetSafeHmenu()), -1));
    std::string text;
    EXPECT_EQ(menu.GetMenuString(2, text, MF_BYPOSITION), 5);
    EXPECT_EQ(text, "&Help");
    EXPECT_EQ(menu.GetMenuBarOffset(), 0);
    EXPECT_TRUE(CImageMenu::IsOwnerDrawMenu(help.get()));
    // Destroying the bar also drops the appended popup from the owner-draw menus.
    menu.DestroyMenu();
    EXPECT_FALSE(CImageMenu::IsOwnerDrawMenu(help.get()));

    // The object stays a loaded one: a popup appended to a new menu in it shows as a string.
    EXPECT_TRUE(menu.IsLoaded());
    // IsLoaded survives DestroyMenu, so a new bar created in the same object still turns popups
    // into strings, this time six characters for "&Tools".
    ASSERT_TRUE(menu.CreateMenu());
    auto tools = std::make_unique<CImageMenu>();
    ASSERT_TRUE(tools->CreatePopupMenu());
    ASSERT_TRUE(
        menu.AppendOwnerDrawItem("&Tools", MF_POPUP, reinterpret_cast<UINT_PTR>(tools->GetSafeHmenu()), -1));
    EXPECT_EQ(menu.GetMenuString(0, text, MF_BYPOSITION), 6);
    EXPECT_EQ(menu.Records()[0]->m_flags, MF_BYPOSITION | MF_POPUP);
    EXPECT_FALSE(CImageMenu().IsLoaded());
}

// Positions 3 and 4 are the Recent popup and the separator, so only 0, 1, 2 and 5 carry
// accelerators.
TEST_F(ImageMenuTree, AcceleratorsLineUpBehindTheWidestLabelPlusOneBlank) {
    // "Save &Measvalue" is the widest label: 15 characters, plus one blank.
    for (int i : {0, 1, 2, 5}) {
        const std::string& text = file->Records()[static_cast<std::size_t>(i)]->Text();
        EXPECT_EQ(text.find('\t'), 16u) << text;
    }
    // "&Print" has 6 characters, so 10 blanks bring the tab to position 16. A popup item gets no
    // tab.
    EXPECT_EQ(file->Records()[2]->Text(), "&Print          \tStrg+p");
    EXPECT_EQ(file->Records()[3]->Text(), "&Recent");
}

// The typed character, the menu flags as WM_MENUCHAR passes them, and the expected result.
struct MnemonicCase {
    UINT character;
    UINT flags;
    LRESULT result;
};

// The match ignores case: 'm' and 'M' both reach "Save &Measvalue" at position 1, and the result
// packs that position with MNC_EXECUTE. No match, a bar (no MF_POPUP) or a null menu gives 0,
// which leaves the key to the default handling.
TEST_F(ImageMenuTree, MnemonicsFindTheFirstItemWithTheMarkedCharacter) {
    const MnemonicCase cases[] = {
        {'m', MF_POPUP, MAKELRESULT(1, MNC_EXECUTE)},
        {'M', MF_POPUP, MAKELRESULT(1, MNC_EXECUTE)},
        {'e', MF_POPUP, MAKELRESULT(5, MNC_EXECUTE)},
        {'r', MF_POPUP, MAKELRESULT(3, MNC_EXECUTE)},
        {'z', MF_POPUP, 0},
        {'m', 0, 0},  // the menu bar
    };
    for (const auto& c : cases)
        EXPECT_EQ(CImageMenu::FindMnemonic(c.character, c.flags, file), c.result) << char(c.character);
    EXPECT_EQ(CImageMenu::FindMnemonic('m', MF_POPUP, nullptr), 0);

    CImageMenu literal;
    literal.LoadMenu({{MF_POPUP | MF_END, 0, "&X"}, {0, 1, "Fish &&more"}, {MF_END, 2, "&Other"}});
    EXPECT_EQ(CImageMenu::FindMnemonic('m', MF_POPUP, literal.GetSubMenu(0)), MAKELRESULT(0, MNC_EXECUTE));
}

// The command appears once under each popup, and one call reaches both items.
TEST_F(ImageMenuTree, TextAndImageReachEveryItemOfTheCommand) {
    CImageMenu twice;
    twice.LoadMenu({{MF_POPUP, 0, "&A"},
                    {MF_END, kSave, "Save"},
                    {MF_POPUP | MF_END, 0, "&B"},
                    {MF_END, kSave, "Save too"}});
    const CImageList images = DemoImages();
    EXPECT_TRUE(twice.ModifyOwnerDrawItemA("Store", kSave, &images, 1));
    auto* a = dynamic_cast<CImageMenu*>(twice.GetSubMenu(0));
    auto* b = dynamic_cast<CImageMenu*>(twice.GetSubMenu(1));
    EXPECT_EQ(a->Records()[0]->Text(), "Store");
    EXPECT_EQ(b->Records()[0]->Text(), "Store");
    // The item's image index is the base index of the command's shared entries.
    EXPECT_EQ(a->Records()[0]->m_imageIndex, CImageMenu::FindSharedImage(kSave));
    EXPECT_GE(a->Records()[0]->m_imageIndex, 0);
    std::string text;
    EXPECT_TRUE(twice.GetItemTextA(kSave, text, MF_BYCOMMAND));
    EXPECT_EQ(text, "Store");
    EXPECT_FALSE(twice.GetItemTextA(99, text, MF_BYCOMMAND));
    // No item carries the command: its image is still registered, the result is FALSE.
    EXPECT_FALSE(twice.ModifyOwnerDrawItemA(nullptr, 20077, &images, 0));
    EXPECT_GE(CImageMenu::FindSharedImage(20077), 0);
}

// ModifyMenu turns the item into a plain string, and RemoveMenu leaves Print's record behind.
// UpdatePopupMenu then reads the new text, makes the item owner-drawn again and drops the orphaned
// record.
TEST_F(ImageMenuTree, ResyncTakesNewTextsMakesItemsOwnerDrawnAgainAndFreesOrphans) {
    // The framework changes an item's text: it becomes a string item.
    file->ModifyMenu(kSave, MF_BYCOMMAND | MF_STRING, kSave, "Save &Values");
    EXPECT_FALSE(file->GetMenuState(kSave, MF_BYCOMMAND) & MF_OWNERDRAW);
    file->RemoveMenu(kPrint, MF_BYCOMMAND);
    CImageMenu::UpdatePopupMenu(file);
    ASSERT_EQ(file->Records().size(), 5u);
    EXPECT_EQ(file->Records()[1]->Text(), "Save &Values");
    EXPECT_TRUE(file->GetMenuState(kSave, MF_BYCOMMAND) & MF_OWNERDRAW);
    // After the resync, each item's data points to the record at its own position.
    for (UINT i = 0; i < file->GetMenuItemCount(); ++i)
        EXPECT_EQ(file->GetItemData(i, MF_BYPOSITION), reinterpret_cast<ULONG_PTR>(file->Records()[i].get()));
}

// Draws one item of a popup into a picture and returns it.
CBitmap DrawOne(CImageMenu& popup, int position, UINT state, int width = 160, int height = 23,
                bool classic = false) {
    // The background RGB(1, 2, 3) tells pixels the drawing never touched from painted ones.
    // itemData carries the record pointer, the same as in a real WM_DRAWITEM.
    CImageDC dc(width, height, RGB(1, 2, 3));
    DRAWITEMSTRUCT dis;
    dis.hDC = dc.GetSafeHdc();
    dis.hwndItem = popup.GetSafeHmenu();
    dis.itemID = popup.GetMenuItemID(position);
    dis.itemState = state;
    dis.rcItem = CRect(0, 0, width, height);
    dis.itemData = popup.GetItemData(static_cast<UINT>(position), MF_BYPOSITION);
    if (classic)
        popup.DrawItemClassic(&dis);
    else
        popup.DrawItem(&dis);
    return dc.GetBitmap();
}

// A separator measures 0 wide and 3 high. "&Recent" has 7 characters of 7 pixels, and MeasureItem
// adds 16 + 7 + 8 to them, making 80. The height is at least 23 and follows SM_CYMENU when that is
// larger.
TEST_F(ImageMenuTree, MeasuringGivesSeparatorsThreePixelsAndItemsAtLeastTwentyThree) {
    MEASUREITEMSTRUCT mis;
    mis.itemData = file->GetItemData(4, MF_BYPOSITION);
    file->MeasureItem(&mis);
    EXPECT_EQ(mis.itemWidth, 0u);
    EXPECT_EQ(mis.itemHeight, 3u);
    mis.itemData = file->GetItemData(3, MF_BYPOSITION);  // "&Recent": 7 characters
    file->MeasureItem(&mis);
    EXPECT_EQ(mis.itemWidth, 16u + 7u + 7u * 7u + 8u);
    EXPECT_EQ(mis.itemHeight, static_cast<UINT>(std::max(23, GetSystemMetrics(SM_CYMENU))));
}

// A checked item with an image shows its state in the image cell: a highlight frame filled with
// the highlight tinted by 0.85, or by 0.55 while selected.
TEST_F(ImageMenuTree, FlatCheckedItemWithImageShowsItsStateInTheImageCell) {
    const CImageList images = DemoImages();
    menu.ModifyOwnerDrawItemA(nullptr, kToolbar, &images, 0);
    const COLORREF hilite = GetSysColor(COLOR_HIGHLIGHT);
    const CBitmap plain = DrawOne(*view, 0, ODS_CHECKED);
    EXPECT_EQ(plain.GetPixel(1, 1), hilite);  // cell frame
    EXPECT_EQ(plain.GetPixel(2, 2), CImageMenu::TintColor(hilite, 0.85));
    // The image moves one pixel up and left: its black frame starts at (4 - 1 + 2, 4 - 1 + 2).
    EXPECT_EQ(plain.GetPixel(5, 5), RGB(0, 0, 0));
    EXPECT_EQ(plain.GetPixel(6, 6), RGB(0, 128, 255));
    const CBitmap hot = DrawOne(*view, 0, ODS_CHECKED | ODS_SELECTED);
    EXPECT_EQ(hot.GetPixel(2, 2), CImageMenu::TintColor(hilite, 0.55));
}

// Selected: a highlight frame at the item edge and a 0.85 tint inside it.
TEST_F(ImageMenuTree, FlatHighlightedImageRisesOverItsShadow) {
    const CImageList images = DemoImages();
    menu.ModifyOwnerDrawItemA(nullptr, kOpen, &images, 0);
    const COLORREF hilite = GetSysColor(COLOR_HIGHLIGHT);
    const CBitmap hot = DrawOne(*file, 0, ODS_SELECTED);
    EXPECT_EQ(hot.GetPixel(0, 0), hilite);
    EXPECT_EQ(hot.GetPixel(100, 1), CImageMenu::TintColor(hilite, 0.85));
    // Image at (4 - 1, 4 - 1): its frame at x = 5; the shadow at (4 + 1, 4 + 1) shows past its
    // lower right corner.
    EXPECT_EQ(hot.GetPixel(5, 5), RGB(0, 0, 0));
    EXPECT_EQ(hot.GetPixel(17, 17), CImageMenu::TintColor(GetSysColor(COLOR_3DSHADOW), 0.49));
    // Not highlighted: the lightened variant in place.
    const CBitmap cold = DrawOne(*file, 0, 0);
    EXPECT_EQ(cold.GetPixel(8, 8), CImageMenu::TintColor(RGB(0, 128, 255), 0.3));
}

// Every 7th column and 3rd row is sampled, enough to catch any highlight that a selection would
// add to the flat drawing.
TEST_F(ImageMenuTree, GrayedItemIgnoresThePointerAndShowsTheDisabledVariant) {
    const CImageList images = DemoImages();
    menu.ModifyOwnerDrawItemA(nullptr, kPrint, &images, 2);
    const CBitmap grayed = DrawOne(*file, 2, ODS_GRAYED);
    const CBitmap grayedHot = DrawOne(*file, 2, ODS_GRAYED | ODS_SELECTED);
    for (int x = 0; x < 160; x += 7)
        for (int y = 0; y < 23; y += 3)
            ASSERT_EQ(grayed.GetPixel(x, y), grayedHot.GetPixel(x, y)) << x << "," << y;
    // The disabled variant maps the red image's mean channel, (220 + 40 + 40) / 3 = 100, to the
    // shadow tinted by 100 / 255.
    const int grey = (220 + 40 + 40) / 3;
    EXPECT_EQ(grayed.GetPixel(8, 8), CImageMenu::TintColor(GetSysColor(COLOR_3DSHADOW), grey / 255.0));
    // Classic style: a grayed item under the pointer is highlighted from left + 21.
    const CBitmap classic = DrawOne(*file, 2, ODS_GRAYED | ODS_SELECTED, 160, 23, true);
    // x = 20 is the last column left out of the classic highlight.
    EXPECT_EQ(classic.GetPixel(21, 10), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_NE(classic.GetPixel(20, 1), GetSysColor(COLOR_HIGHLIGHT));
    // ... and its image embossed at (2, 3): the shape in shadow, a highlight copy one pixel down
    // and right of it.
    EXPECT_EQ(classic.GetPixel(2 + 7, 3 + 7), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(classic.GetPixel(2 + 14, 3 + 14), GetSysColor(COLOR_3DHILIGHT));
    EXPECT_EQ(classic.GetPixel(2 + 1, 3 + 1), GetSysColor(COLOR_MENU));
}

TEST_F(ImageMenuTree, TickRadioDotAndSeparatorLandWhereTheyBelong) {
    // The radio range runs from kGerman to kEnglish, and only kEnglish is marked.
    view->CheckMenuItem(kStatus, MF_CHECKED);
    view->CheckMenuRadioItem(kGerman, kEnglish, kEnglish, MF_BYCOMMAND);
    const COLORREF text = GetSysColor(COLOR_MENUTEXT);
    // Cell (1, 1, 21, 22): tick at (1 + 7, 1 + 7), narrow: the stroke at k = 2 covers y + 4 and
    // y + 5 (from a = 4 to b - 1 = 6, the end left out).
    const CBitmap tick = DrawOne(*view, 1, ODS_CHECKED);
    EXPECT_EQ(tick.GetPixel(10, 12), text);
    EXPECT_EQ(tick.GetPixel(10, 13), text);
    EXPECT_NE(tick.GetPixel(10, 14), text);
    EXPECT_NE(tick.GetPixel(10, 11), text);
    // Radio: a 6 x 6 dot from (8, 8).
    const CBitmap dot = DrawOne(*view, 4, ODS_CHECKED);
    // The dot covers columns 8 to 13, so 7 and 15 fall outside it.
    EXPECT_EQ(dot.GetPixel(10, 10), text);
    EXPECT_NE(dot.GetPixel(15, 10), text);
    EXPECT_NE(dot.GetPixel(7, 10), text);
    // Separator: the etched line starts 30 pixels in (flat) and at the left edge (classic).
    const CBitmap flat = DrawOne(*view, 2, 0, 160, 9);
    EXPECT_EQ(flat.GetPixel(30, 4), GetSysColor(COLOR_3DSHADOW));
    EXPECT_NE(flat.GetPixel(29, 4), GetSysColor(COLOR_3DSHADOW));
    const CBitmap classic = DrawOne(*view, 2, 0, 160, 9, true);
    EXPECT_EQ(classic.GetPixel(0, 4), GetSysColor(COLOR_3DSHADOW));
}

// The classic image has its black frame at offset 2 and its blue inside from offset 3, so the
// pixel at offset 1 is not frame.
TEST_F(ImageMenuTree, ClassicImageSitsTwoInAndThreeDownInATwentyThreeHighItem) {
    const CImageList images = DemoImages();
    menu.ModifyOwnerDrawItemA(nullptr, kOpen, &images, 0);
    const CBitmap classic = DrawOne(*file, 0, 0, 160, 23, true);
    EXPECT_EQ(classic.GetPixel(2 + 2, 3 + 2), RGB(0, 0, 0));
    EXPECT_EQ(classic.GetPixel(2 + 3, 3 + 3), RGB(0, 128, 255));
    EXPECT_NE(classic.GetPixel(2 + 1, 3 + 1), RGB(0, 0, 0));
}

// The real popup: the items are sized and painted by the image menu.
TEST_F(ImageMenuTree, PopupOnScreenShowsTheOwnerDrawnItems) {
    // The popup renders on screen: over 50 green pixels show Save's image and over 500 show the
    // selection fill. The bar itself is no popup and does not render.
    const CImageList images = DemoImages();
    menu.ModifyOwnerDrawItemA(nullptr, kSave, &images, 1);
    CBitmap picture;
    ASSERT_TRUE(plat::RenderMenuPopup(file->GetSafeHmenu(), 1, &picture));
    int green = 0, selection = 0;
    const COLORREF fill = CImageMenu::TintColor(GetSysColor(COLOR_HIGHLIGHT), 0.85);
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) {
            green += picture.GetPixel(x, y) == RGB(0, 160, 0);
            selection += picture.GetPixel(x, y) == fill;
        }
    EXPECT_GT(green, 50);
    EXPECT_GT(selection, 500);
    EXPECT_FALSE(plat::RenderMenuPopup(menu.GetSafeHmenu(), 0, &picture));
}

// A frame's part in the menu messages: mnemonics through FindMnemonic, commands recorded.
class MenuOwner : public CMsgWnd {
public:
    // Only WM_MENUCHAR returns directly, with 0 for menus that are not owner-drawn. Every other
    // message, after being counted or recorded, goes on to CMsgWnd.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_MENUCHAR) {
            auto* menu = CMenu::FromHandle(reinterpret_cast<HMENU>(lParam));
            return CImageMenu::IsOwnerDrawMenu(menu)
                       ? CImageMenu::FindMnemonic(LOWORD(wParam), HIWORD(wParam), menu)
                       : 0;
        }
        // Popups are resynced before they open, so texts changed by the framework turn owner-drawn
        // again before drawing.
        if (message == WM_INITMENUPOPUP) {
            auto* menu = CMenu::FromHandle(reinterpret_cast<HMENU>(wParam));
            if (CImageMenu::IsOwnerDrawMenu(menu)) CImageMenu::UpdatePopupMenu(menu);
            ++opened;
        }
        if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
        return CMsgWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<UINT> commands;
    int opened = 0;
};

// Opening the first bar popup and typing 'm' runs kSave through FindMnemonic. The popup must be
// visible before the key is sent, and it must have opened exactly once.
TEST_F(ImageMenuTree, TypingAMnemonicInAnOpenPopupRunsItsCommand) {
    MenuOwner owner;
    CWnd window;
    ASSERT_TRUE(window.Create(nullptr, CRect(0, 0, 300, 200), WS_VISIBLE));
    ASSERT_TRUE(SetMenu(&window, menu.GetSafeHmenu(), owner.GetSafeHwnd()));
    ASSERT_TRUE(plat::OpenMenuBarPopup(menu.GetSafeHmenu(), 0));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return plat::IsMenuPopupVisible(file->GetSafeHmenu()); }));
    ASSERT_TRUE(plat::TypeIntoMenu(file->GetSafeHmenu(), 'm'));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !owner.commands.empty(); }));
    EXPECT_EQ(owner.commands, std::vector<UINT>{kSave});
    EXPECT_EQ(owner.opened, 1);
}

}  // namespace
