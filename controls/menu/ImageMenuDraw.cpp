// Measuring and painting of the image menu's items, in the flat style (image bar, tinted highlight,
// images that fade when not selected and rise over a shadow when selected) and in the classic style
// (menu colour, full highlight, raised or sunken image cells).
#include <algorithm>
#include <memory>

#include "controls/menu/ImageMenu.h"
#include "controls/menu/ImageMenuMemDC.h"
#include "platform/gdi/ScreenDC.h"
#include "platform/gdi/SysColor.h"
#include "platform/wnd/SystemMetrics.h"

namespace {

// The label is drawn left-aligned and the accelerator right-aligned, both on one line and centred
// vertically in the same rectangle.
constexpr UINT kLabelFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE;   // 0x24
constexpr UINT kAccelFormat = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;  // 0x26
constexpr int kImage = CImageMenu::kImageSize;
constexpr int kBar = CImageMenu::kImageBar;

// Builds a fresh font from the system menu font on each call, so measuring and drawing use the
// same face.
CFont MenuFont() {
    CFont font;
    const LOGFONT lf = GetMenuFont();
    font.CreateFontIndirect(&lf);
    return font;
}

// A one-pixel outline in a single colour, drawn with Draw3dRect using that colour for both edges.
void Frame(CDC& dc, const CRect& r, COLORREF c) {
    dc.Draw3dRect(r, c, c);
}

// An etched line along the top of the rectangle: shadow, with highlight below it.
void EtchedTop(CDC& dc, const CRect& r) {
    dc.FillSolidRect(CRect(r.left, r.top, r.right, r.top + 1), GetSysColor(COLOR_3DSHADOW));
    dc.FillSolidRect(CRect(r.left, r.top + 1, r.right, r.top + 2), GetSysColor(COLOR_3DHILIGHT));
}

// Shadow on the top and left edges, highlight on the bottom and right, which reads as sunken.
void SunkenFrame(CDC& dc, const CRect& r) {
    dc.Draw3dRect(r, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT));
}

// Label and accelerator of "label\taccelerator" in one rectangle.
void DrawItemText(CDC& dc, const std::string& text, CRect rect) {
    const auto tab = text.find('\t');
    if (tab == std::string::npos) {
        dc.DrawText(text, &rect, kLabelFormat);
        return;
    }
    // The accelerator's right edge is kept kAccelGap pixels inside the item's right edge; the
    // label uses the same narrowed rectangle.
    rect.right -= CImageMenu::kAccelGap;
    CRect label = rect;
    dc.DrawText(text.substr(0, tab), &label, kLabelFormat);
    CRect accel = rect;
    dc.DrawText(text.substr(tab + 1), &accel, kAccelFormat);
}

}  // namespace

void CImageMenu::MeasureItem(MEASUREITEMSTRUCT* mis) {
    if (!mis) return;
    const CImageMenuData* record = Record(mis->itemData);
    // Separators are 3 pixels high and ask for no width, so the other items set the menu's width.
    if (record && (record->m_flags & MF_SEPARATOR)) {
        mis->itemWidth = 0;
        mis->itemHeight = 3;
        return;
    }
    // Measured in the font the items are drawn in. The gap the accelerator keeps from the label is
    // counted, so the widest item never runs its accelerator into its label.
    CScreenDC dc;
    const CFont old = dc.SelectObject(MenuFont());
    std::string text = record ? record->GetTextA() : std::string();
    int extra = 0;
    if (const auto tab = text.find('\t'); tab != std::string::npos) {
        // The tab becomes a space so the text measures as a single line, and kAccelGap is added to
        // cover the gap DrawItemText leaves.
        text[tab] = ' ';
        extra = kAccelGap;
    }
    const int w = dc.GetTextExtent(text).cx + extra;
    dc.SelectObject(old);
    // Example: a 60-pixel text with a tab gives 16 + 7 + (60 + 16) + 8 = 107. The height is at
    // least 23 (image plus margin), or the system menu height if that is larger.
    mis->itemWidth = static_cast<UINT>(kImage + kMargin + w + 8);
    mis->itemHeight = static_cast<UINT>(std::max(GetSystemMetrics(SM_CYMENU), kImage + kMargin));
}

void CImageMenu::DrawItem(DRAWITEMSTRUCT* dis) {
    if (!dis || !dis->hDC) return;
    CDC dc;
    // The system's DC is attached only to read its capabilities and detached at once, so the CDC
    // never releases it. Palette devices get the classic style and all others the flat style.
    dc.Attach(dis->hDC);
    const bool palette = (dc.GetDeviceCaps(RASTERCAPS) & RC_PALETTE) != 0;
    dc.Detach();
    if (palette)
        DrawItemClassic(dis);
    else
        DrawItemFlat(dis);
}

void CImageMenu::DrawItemFlat(DRAWITEMSTRUCT* dis) {
    CDC itemDc;
    itemDc.Attach(dis->hDC);
    const bool xp = IsXpVisualStyle();
    COLORREF face = GetSysColor(COLOR_3DFACE);
    // Without XP visual styles, the face colour is passed through TintColor with 0.25; the
    // highlight fill uses 0.7 or 0.85 depending on the style.
    if (!xp) face = TintColor(face, 0.25);
    const COLORREF back = ShadeColor(GetSysColor(COLOR_WINDOW), 0.02);
    const COLORREF hilite = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF selectFill = TintColor(hilite, xp ? 0.7 : 0.85);

    UINT state = dis->itemState;
    const bool grayed = state & ODS_GRAYED;
    if (grayed) state &= ~ODS_SELECTED;  // grayed items never look selected
    const CRect r = dis->rcItem;

    std::unique_ptr<CImageMenuMemDC> mem;
    CDC* dc = &itemDc;
    CFont oldFont;
    // For grayed items every later call draws through dc into a memory DC covering the item;
    // otherwise dc is the item DC itself.
    if (grayed) {
        mem = std::make_unique<CImageMenuMemDC>(&itemDc, r);
        dc = mem.get();
    }
    // The item DC holds the menu font, as the system hands it to owner-drawn menu items.
    oldFont = dc->SelectObject(MenuFont());

    const CImageMenuData* record = Record(dis->itemData);
    const bool separator = record && (record->m_flags & MF_SEPARATOR);
    // Draws the background and the image bar, then an etched line starting past the bar and margin
    // at half height. The early return restores the font and detaches, just as the end of the
    // method does.
    if (separator) {
        dc->FillSolidRect(r, back);
        const CRect bar(r.left, r.top, r.left + kBar, r.bottom);
        dc->FillSolidRect(bar, face);
        Frame(*dc, bar, face);
        EtchedTop(*dc, CRect(r.left + kBar + kMargin, r.top + (r.bottom - r.top) / 2, r.right, r.bottom));
        dc->SelectObject(oldFont);
        itemDc.Detach();
        return;
    }

    const int image = record ? record->m_imageIndex : -1;
    const bool hasImage = image >= 0;
    // The table keeps an image's variants right after it: +1 lightened (drawn when not selected),
    // +2 shadow, +3 disabled.
    const bool variants = hasImage && HasImageVariants(image);
    const bool selected = (state & ODS_SELECTED) != 0;
    const bool checked = (state & ODS_CHECKED) != 0;

    if (selected) {
        dc->FillSolidRect(r, selectFill);
        Frame(*dc, r, hilite);
    } else {
        const CRect bar(r.left, r.top, r.left + kBar, r.bottom);
        dc->FillSolidRect(r, back);
        dc->FillSolidRect(bar, face);
        Frame(*dc, r, back);
        Frame(*dc, bar, face);
    }

    // Rounds half up: (23 - 16) / 2 + 0.5 = 4, and an item 23 high also gives dy = 4. max keeps
    // items shorter than the image from moving it outside the item.
    const int dx = std::max(0, static_cast<int>((kBar - kImage) / 2.0 + 0.5));
    const int dy = std::max(0, static_cast<int>((r.Height() - kImage) / 2.0 + 0.5));
    CPoint pt(r.left + dx, r.top + dy);
    // With r.left at 0, the cell spans x 1 to 21 and stays one pixel inside the item's top and
    // bottom.
    const CRect cell(r.left + 1, r.top + 1, r.left + kBar - 2, r.bottom - 1);
    const CImageList& images = SharedImages();

    if (hasImage) {
        if (grayed) {
            if (variants) {
                images.Draw(dc, image + 3, pt);
            } else {
                CBitmap bitmap;
                ImageToBitmap(images, image, bitmap);
                DrawEmbossedImage(dc, pt.x, pt.y, kImage, kImage, bitmap, 0, 0, face);
            }
        } else if (selected) {
            if (checked) {
                dc->FillSolidRect(cell, TintColor(hilite, 0.55));
                Frame(*dc, cell, hilite);
                // A checked, selected image moves one pixel up and left inside its framed cell.
                pt.Offset(-1, -1);
            } else {
                dc->FillSolidRect(cell, selectFill);
            }
            if (variants && !checked) {
                // The shadow goes one pixel down and right and the image one pixel up and left, so
                // it sits two pixels above its shadow.
                images.Draw(dc, image + 2, CPoint(pt.x + 1, pt.y + 1));
                images.Draw(dc, image, CPoint(pt.x - 1, pt.y - 1));
            } else {
                images.Draw(dc, image, pt);
            }
        } else if (checked) {
            dc->FillSolidRect(cell, TintColor(hilite, 0.85));
            Frame(*dc, cell, hilite);
            images.Draw(dc, image, CPoint(pt.x - 1, pt.y - 1));
        } else {
            dc->FillSolidRect(cell, face);
            Frame(*dc, cell, face);
            images.Draw(dc, variants ? image + 1 : image, pt);
        }
    } else if (checked) {
        // Without an image, a checked item shows a dot for a radio item and a tick otherwise, both
        // drawn in the image cell.
        const BOOL radio = IsRadioItem(dis->itemID, MF_BYCOMMAND);
        DrawFlatCheck(dc, cell, radio, hilite, selected);
    }

    const std::string text = record ? record->GetTextA() : std::string();
    if (!text.empty()) {
        const int oldMode = dc->SetBkMode(TRANSPARENT);
        COLORREF colour = GetSysColor(COLOR_MENUTEXT);
        if (grayed) colour = xp ? GetSysColor(COLOR_GRAYTEXT) : TintColor(GetSysColor(COLOR_GRAYTEXT), 0.4);
        const COLORREF oldColour = dc->SetTextColor(colour);
        // The text starts 8 pixels past the image bar, at 31 pixels from the item's left edge, and
        // is raised by one pixel.
        DrawItemText(*dc, text, CRect(r.left + kBar + 8, r.top - 1, r.right, r.bottom - 1));
        dc->SetTextColor(oldColour);
        dc->SetBkMode(oldMode);
    }
    dc->SelectObject(oldFont);
    mem.reset();  // copies a grayed item to the screen
    itemDc.Detach();
}

void CImageMenu::DrawItemClassic(DRAWITEMSTRUCT* dis) {
    CDC dcHandle;
    dcHandle.Attach(dis->hDC);
    CDC* dc = &dcHandle;
    const CFont oldFont = dc->SelectObject(MenuFont());
    // Uses the 3D face colour under XP visual styles and the menu colour otherwise.
    const COLORREF back = GetSysColor(IsXpVisualStyle() ? COLOR_3DFACE : COLOR_MENU);
    COLORREF textColour = GetSysColor(COLOR_MENUTEXT);
    const UINT state = dis->itemState;  // grayed items keep their selected state here
    const CRect r = dis->rcItem;
    const CImageMenuData* record = Record(dis->itemData);

    if (record && (record->m_flags & MF_SEPARATOR)) {
        dc->FillSolidRect(r, back);
        EtchedTop(*dc, CRect(r.left, r.top + (r.bottom - r.top) / 2, r.right, r.bottom));
        dc->SelectObject(oldFont);
        dcHandle.Detach();
        return;
    }

    const int image = record ? record->m_imageIndex : -1;
    const bool hasImage = image >= 0;
    const bool selected = (state & ODS_SELECTED) != 0;
    const bool grayed = (state & ODS_GRAYED) != 0;
    const bool checked = (state & ODS_CHECKED) != 0;

    if (selected) {
        CRect fill = r;
        // With an image or a check, the highlight starts at 21 pixels (16 + 5), which leaves the
        // image cell unhighlighted.
        if (hasImage || checked) fill.left = r.left + kImage + 5;
        dc->FillSolidRect(fill, GetSysColor(COLOR_HIGHLIGHT));
        textColour = GetSysColor(COLOR_HIGHLIGHTTEXT);
    } else {
        dc->FillSolidRect(r, back);
        Frame(*dc, r, back);
    }

    // For an item 24 high, dy = (24 - 4 - 16) / 2 = 2. The cell is 20 pixels square from that
    // offset, inner is one pixel inside it, and the image sits two pixels in.
    const int dy = std::max(0, (r.Height() - 4 - kImage) / 2);
    const CRect inner(r.left + 1, r.top + dy + 1, r.left + kImage + 3, r.top + dy + kImage + 3);
    const CRect cell(r.left, r.top + dy, r.left + kImage + 4, r.top + dy + kImage + 4);
    const CPoint pt(r.left + 2, r.top + dy + 2);
    const CImageList& images = SharedImages();

    if (hasImage) {
        Frame(*dc, inner, back);
        if (grayed) {
            Frame(*dc, cell, back);
            CBitmap bitmap;
            ImageToBitmap(images, image, bitmap);
            DrawEmbossedImage(dc, pt.x, pt.y, kImage, kImage, bitmap, 0, 0, back);
        } else if (selected) {
            dc->FillSolidRect(inner, back);
            // The cell frame shows only when IsShell95 holds: sunken for checked items, raised for
            // the others.
            if (IsShell95()) {
                if (checked)
                    SunkenFrame(*dc, cell);
                else
                    dc->Draw3dRect(cell, GetSysColor(COLOR_3DHILIGHT), GetSysColor(COLOR_3DSHADOW));
            }
            images.Draw(dc, image, pt);
        } else {
            if (checked) {
                // A checked image that is not selected sits on the background colour passed
                // through TintColor with 0.6.
                dc->FillSolidRect(inner, TintColor(back, 0.6));
                if (IsShell95()) SunkenFrame(*dc, cell);
            } else {
                dc->FillSolidRect(inner, back);
                Frame(*dc, cell, back);
            }
            images.Draw(dc, image, pt);
        }
    } else if (checked) {
        // A 16 x 16 box, one pixel in from the left and two below the cell's top.
        const CRect box(r.left + 1, r.top + dy + 2, r.left + kImage + 1, r.top + dy + kImage + 2);
        DrawClassicCheck(dc, box, selected, IsRadioItem(dis->itemID, MF_BYCOMMAND));
    }

    const std::string text = record ? record->GetTextA() : std::string();
    if (!text.empty()) {
        const int oldMode = dc->SetBkMode(TRANSPARENT);
        const COLORREF oldColour = dc->GetTextColor();
        const CRect textRect(r.left + kImage + 9, r.top - 1, r.right, r.bottom - 1);
        if (!grayed) {
            dc->SetTextColor(textColour);
            DrawItemText(*dc, text, textRect);
        } else if (!selected) {
            dc->SetTextColor(GetSysColor(COLOR_3DHILIGHT));
            DrawItemText(*dc, text,
                         CRect(textRect.left + 1, textRect.top + 1, textRect.right + 1, textRect.bottom + 1));
            dc->SetTextColor(GetSysColor(COLOR_GRAYTEXT));
            DrawItemText(*dc, text, textRect);
        } else {
            dc->SetTextColor(back);
            DrawItemText(*dc, text, textRect);
        }
        dc->SetTextColor(oldColour);
        dc->SetBkMode(oldMode);
    }
    dc->SelectObject(oldFont);
    dcHandle.Detach();
}

BOOL CImageMenu::DrawFlatCheck(CDC* dc, const CRect& rect, BOOL radio, COLORREF frame, BOOL selected) {
    // The fill uses TintColor with 0.55 when selected and 0.85 otherwise. The mark starts 3 pixels
    // left of and above the centre; a cell 20 wide gives dx = 7.
    dc->FillSolidRect(rect, TintColor(frame, selected ? 0.55 : 0.85));
    Frame(*dc, rect, frame);
    const int dx = std::max(0, rect.Width() / 2 - 3);
    const int dy = std::max(0, rect.Height() / 2 - 3);
    if (radio)
        DrawDot(dc, rect.left + dx, rect.top + dy, GetSysColor(COLOR_MENUTEXT));
    else
        DrawTick(dc, rect.left + dx, rect.top + dy, GetSysColor(COLOR_MENUTEXT), TRUE);
    // Returns TRUE on every path.
    return TRUE;
}

BOOL CImageMenu::DrawClassicCheck(CDC* dc, const CRect& rect, BOOL selected, BOOL radio) {
    COLORREF fill = GetSysColor(IsXpVisualStyle() ? COLOR_3DFACE : COLOR_MENU);
    // The fill is passed through TintColor with 0.6 unless the item is selected. The mark uses
    // fixed offsets within the 16-pixel box.
    if (!selected) fill = TintColor(fill, 0.6);
    dc->FillSolidRect(rect, fill);
    if (IsShell95()) SunkenFrame(*dc, rect);
    if (radio)
        DrawDot(dc, rect.left + 5, rect.top + 4, GetSysColor(COLOR_MENUTEXT));
    else
        DrawTick(dc, rect.left + 4, rect.top + 4, GetSysColor(COLOR_MENUTEXT), FALSE);
    return TRUE;
}

void CImageMenu::DrawTick(CDC* dc, int x, int y, COLORREF colour, BOOL narrow) {
    // Column k of the seven runs from y+a[k] to y+b[k]; LineTo leaves out the end pixel, so each
    // stroke is 3 pixels, or 2 when narrow. The tops go down to y+4 at column 2 and then rise,
    // which forms the tick.
    static constexpr int a[7] = {2, 3, 4, 3, 2, 1, 0};
    static constexpr int b[7] = {5, 6, 7, 6, 5, 4, 3};
    const int n = narrow ? 1 : 0;
    // Pen width 0 draws one-pixel lines; the old pen is put back afterwards.
    const CPen old = dc->SelectObject(CPen(PS_SOLID, 0, colour));
    for (int k = 0; k < 7; ++k) {
        dc->MoveTo(x + k, y + a[k]);
        dc->LineTo(x + k, y + b[k] - n);
    }
    dc->SelectObject(old);
}

void CImageMenu::DrawDot(CDC* dc, int x, int y, COLORREF colour) {
    const CPen oldPen = dc->SelectObject(CPen(PS_SOLID, 0, colour));
    const CBrush oldBrush = dc->SelectObject(CBrush(colour));
    // Pen and brush share the colour, so this fills a 6 x 6 dot; both old objects are restored in
    // reverse order.
    dc->Ellipse(x, y, x + 6, y + 6);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}
