// The desktop the image menus adapt to, colour tinting, and the shared image table with the derived
// image variants.
#include <optional>
#include <vector>

#include "controls/menu/ImageMenu.h"
#include "platform/gdi/ImageDC.h"
#include "platform/gdi/SysColor.h"

namespace {

// Read through IsFlatStyle; RegisterSharedImage stores three derived variants after each image
// only when this and kImageEffects are both true.
constexpr bool kFlatStyle = true;     // both with and without the XP look
constexpr bool kImageEffects = true;  // lightened, shadow and disabled variants

// Function-local statics, so the list and its ID table exist from first use and are shared by
// every menu; RegisterSharedImage keeps one ID per image, and an image's variants carry the same
// ID directly after it.
CImageList& Shared() {
    static CImageList list;
    return list;
}

std::vector<UINT_PTR>& SharedIds() {
    static std::vector<UINT_PTR> ids;
    return ids;
}

// Computed once during static initialisation; DetectShellType answers 1, so IsShell95 and
// IsXpVisualStyle both give FALSE.
const int g_shellType = DetectShellType();

// Visits every pixel that differs from the face colour, column by column, and sets it to what the
// function answers; the face colour marks the background of a bitmap made by ImageToBitmap.
template <class F>
void ForEachImagePixel(CBitmap& bitmap, F&& f) {
    // The face colour is the only test for background, so an image pixel that happens to equal it
    // counts as background too.
    const COLORREF face = GetSysColor(COLOR_3DFACE);
    const int w = bitmap.GetWidth();
    const int h = bitmap.GetHeight();
    // Every pixel is read before the drawing context on the bitmap is opened, so the function
    // always sees the original colours and never ones written earlier in the same pass; the buffer
    // is column-major, at x * h + y.
    std::vector<COLORREF> pixels(static_cast<std::size_t>(w * h));
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) pixels[static_cast<std::size_t>(x * h + y)] = bitmap.GetPixel(x, y);
    CImageDC dc(bitmap);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            const COLORREF c = pixels[static_cast<std::size_t>(x * h + y)];
            // The second argument is true for image pixels; an empty answer leaves the pixel as it
            // is.
            const std::optional<COLORREF> out = f(c, c != face);
            if (out) dc.SetPixel(x, y, *out);
        }
    }
}

}  // namespace

int DetectShellType() {
    // A current desktop: not one of the old shells, no XP look.
    return 1;
}

BOOL CImageMenu::IsShell95() {
    return g_shellType >= 2;
}
BOOL CImageMenu::IsClassicThemeSelected() {
    return FALSE;
}
BOOL CImageMenu::IsXpVisualStyle() {
    // Needs shell type 7 and a non-classic theme; because IsClassicThemeSelected gives FALSE, only
    // the shell type decides.
    return g_shellType == 7 && !IsClassicThemeSelected();
}
BOOL CImageMenu::IsFlatStyle() {
    return kFlatStyle;
}

// Moves each channel towards 255 by the fraction: red 100 with 0.3 becomes 100 + 155 * 0.3 =
// 146.5, truncated to 146. A factor outside (0, 1], NaN included, returns the colour unchanged.
COLORREF CImageMenu::TintColor(COLORREF colour, double factor) {
    if (!(factor > 0.0 && factor <= 1.0)) return colour;
    auto tint = [factor](int x) { return static_cast<int>(x + (255 - x) * factor); };
    return RGB(tint(GetRValue(colour)), tint(GetGValue(colour)), tint(GetBValue(colour)));
}

// Moves each channel towards 0 by the fraction, so 200 with 0.25 becomes 150; it uses the same
// guard as TintColor.
COLORREF CImageMenu::ShadeColor(COLORREF colour, double factor) {
    if (!(factor > 0.0 && factor <= 1.0)) return colour;
    auto shade = [factor](int x) { return static_cast<int>(x - x * factor); };
    return RGB(shade(GetRValue(colour)), shade(GetGValue(colour)), shade(GetBValue(colour)));
}

// Linear search that returns the first match, which is the base image because its variants follow
// it with the same ID; -1 when the ID was never registered.
int CImageMenu::FindSharedImage(UINT_PTR id) {
    const auto& ids = SharedIds();
    for (std::size_t k = 0; k < ids.size(); ++k)
        if (ids[k] == id) return static_cast<int>(k);
    return -1;
}

// TRUE when the two entries after index carry index's ID: for IDs {5, 5, 5, 5, 9}, index 0 gives
// TRUE, and index 3 gives FALSE because 3 + 2 is not below the size 5.
BOOL CImageMenu::HasImageVariants(int index) {
    const auto& ids = SharedIds();
    if (index < 0 || static_cast<std::size_t>(index) + 2 >= ids.size()) return FALSE;
    const auto k = static_cast<std::size_t>(index);
    return ids[k + 1] == ids[k] && ids[k + 2] == ids[k];
}

const CImageList& CImageMenu::SharedImages() {
    return Shared();
}

// Answers 0 for an index outside the table.
UINT_PTR CImageMenu::SharedImageId(int index) {
    const auto& ids = SharedIds();
    return index >= 0 && static_cast<std::size_t>(index) < ids.size() ? ids[static_cast<std::size_t>(index)]
                                                                      : 0;
}

int CImageMenu::RegisterSharedImage(const CImageList& images, int index, UINT_PTR id) {
    CImageList& shared = Shared();
    auto& ids = SharedIds();
    // The shared list is created at the first registration, even when that call then returns -1.
    if (!shared.IsCreated()) shared.Create(kImageSize, kImageSize);
    if (!images.HasImage(index)) return -1;

    const bool effects = kImageEffects && IsFlatStyle();
    CBitmap lightened, shadow, disabled;
    if (effects) {
        // Each variant starts from its own fresh copy because the Make functions change the bitmap
        // in place.
        ImageToBitmap(images, index, lightened);
        MakeLightenedImage(lightened);
        ImageToBitmap(images, index, shadow);
        MakeShadowImage(shadow);
        ImageToBitmap(images, index, disabled);
        // Background 0 leaves the face-coloured background in place, so it still matches the mask
        // when the variant is added.
        MakeDisabledImage(disabled, 0);
    }
    // The face colour is both the background that ImageToBitmap paints and the transparent colour
    // of the added variants.
    const COLORREF mask = GetSysColor(COLOR_3DFACE);
    const int k = FindSharedImage(id);
    if (k < 0) {
        // A new ID goes to the end, and its index is the count before adding; one ID entry is
        // pushed for each added image, so positions in ids keep matching the list.
        const int result = shared.GetImageCount();
        shared.Replace(-1, images, index);
        ids.push_back(id);
        if (effects) {
            for (const CBitmap* variant : {&lightened, &shadow, &disabled}) {
                shared.Add(*variant, mask);
                ids.push_back(id);
            }
        }
        return result;
    }
    // A known ID replaces its base image in place, so indices already handed out stay valid.
    shared.Replace(k, images, index);
    const auto ku = static_cast<std::size_t>(k);
    // Variants are refreshed only when the ID table and the list show them after the base; a base
    // registered without them stays without.
    if (effects && ku + 2 < ids.size() && ids[ku + 1] == id && ids[ku + 2] == id && shared.HasImage(k + 3)) {
        // Replace copies from an image list, so the new variants go through a temporary list at
        // indices 0 to 2.
        CImageList temporary;
        temporary.Create(kImageSize, kImageSize);
        for (const CBitmap* variant : {&lightened, &shadow, &disabled}) temporary.Add(*variant, mask);
        for (int v = 0; v < 3; ++v) shared.Replace(k + 1 + v, temporary, v);
    }
    return k;
}

BOOL CImageMenu::ImageToBitmap(const CImageList& images, int index, CBitmap& bitmap) {
    // Draws the image onto the face colour; when that yields no bitmap, a blank kImageSize square
    // is created instead, so callers always get a bitmap and TRUE.
    bitmap = images.GetImageOn(index, GetSysColor(COLOR_3DFACE));
    if (bitmap.IsNull()) bitmap.CreateBitmap(kImageSize, kImageSize);
    return TRUE;
}

void CImageMenu::MakeLightenedImage(CBitmap& bitmap) {
    ForEachImagePixel(bitmap, [](COLORREF c, bool image) -> std::optional<COLORREF> {
        // Image pixels move 30% of the way to white, and the background stays as it is.
        if (!image) return std::nullopt;
        return TintColor(c, 0.3);
    });
}

void CImageMenu::MakeShadowImage(CBitmap& bitmap) {
    COLORREF colour = GetSysColor(COLOR_3DSHADOW);
    // Outside the XP look the shadow colour is lightened by 49%; with the shell type fixed at 1,
    // this always happens.
    if (!IsXpVisualStyle()) colour = TintColor(colour, 0.49);
    ForEachImagePixel(bitmap, [colour](COLORREF, bool image) -> std::optional<COLORREF> {
        if (!image) return std::nullopt;
        return colour;
    });
}

void CImageMenu::MakeDisabledImage(CBitmap& bitmap, COLORREF background) {
    const COLORREF shadow = GetSysColor(COLOR_3DSHADOW);
    ForEachImagePixel(bitmap, [shadow, background](COLORREF c, bool image) -> std::optional<COLORREF> {
        // A background of 0 keeps background pixels as they are, which RegisterSharedImage relies
        // on.
        if (!image) return background != 0 ? std::optional<COLORREF>(background) : std::nullopt;
        // Average brightness decides how far the shadow colour moves to white. Black gives factor
        // 0, which TintColor rejects, so the plain shadow colour; white gives 1, pure white; grey
        // 128 lands about half-way.
        const int grey = (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
        return TintColor(shadow, grey / 255.0);
    });
}

void CImageMenu::DrawEmbossedImage(CDC* dc, int x, int y, int width, int height, CBitmap& bitmap, int sx,
                                   int sy, COLORREF background) {
    // Nothing is drawn without a context or for an empty area.
    if (!dc || width < 1 || height < 1) return;
    const COLORREF face = GetSysColor(COLOR_3DFACE);
    const COLORREF hilight = GetSysColor(COLOR_3DHILIGHT);
    const COLORREF shadow = GetSysColor(COLOR_3DSHADOW);
    // The shape: every pixel that is neither face nor highlight.
    std::vector<BYTE> shape(static_cast<std::size_t>(width * height), 0);
    auto inShape = [&](int px, int py) {
        return px >= 0 && py >= 0 && px < width && py < height &&
               shape[static_cast<std::size_t>(py * width + px)];
    };
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            const int bx = sx + px;
            const int by = sy + py;
            // Pixels past the bitmap's right or bottom edge stay outside the shape.
            if (bx >= bitmap.GetWidth() || by >= bitmap.GetHeight()) continue;
            const COLORREF c = bitmap.GetPixel(bx, by);
            shape[static_cast<std::size_t>(py * width + px)] = (c != face && c != hilight) ? 1 : 0;
        }
    }
    CBitmap raised;
    raised.CreateBitmap(width, height);
    {
        CImageDC out(raised);
        out.FillSolidRect(0, 0, width, height, background);
        for (int py = 0; py < height; ++py)
            for (int px = 0; px < width; ++px)
                if (inShape(px, py)) out.SetPixel(px, py, hilight);
    }
    // The highlight copy of the shape is drawn one pixel down and right, opaque over the
    // background.
    dc->DrawBitmap(CRect(x + 1, y + 1, x + 1 + width, y + 1 + height), raised, CRect(0, 0, width, height));
    // The given bitmap ends up holding the embossed picture, as it is copied to the target.
    bitmap.CreateBitmap(width, height);
    {
        CImageDC out(bitmap);
        out.FillSolidRect(0, 0, width, height, background);
        // Shape pixels become shadow, and pixels whose up-left neighbour is in the shape become
        // highlight, repeating the offset highlight inside this area; drawn at x, y, it covers the
        // first picture except that picture's last column and row.
        for (int py = 0; py < height; ++py) {
            for (int px = 0; px < width; ++px) {
                if (inShape(px, py))
                    out.SetPixel(px, py, shadow);
                else if (inShape(px - 1, py - 1))
                    out.SetPixel(px, py, hilight);
            }
        }
    }
    dc->DrawBitmap(CRect(x, y, x + width, y + height), bitmap, CRect(0, 0, width, height));
}
