// A list of small images of one size, each with its own transparent pixels: the images of menu
// items and buttons. Images are added from a bitmap in which one colour stands for "transparent".
#pragma once

#include <vector>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Point.h"

class CDC;

constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;

class CImageList {
public:
    // An empty list of images of cx x cy pixels. False for a size below 1 x 1.
    BOOL Create(int cx, int cy);
    bool IsCreated() const { return m_cx > 0; }
    void DeleteImageList();
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    int GetImageWidth() const { return m_cx; }
    int GetImageHeight() const { return m_cy; }

    // Appends the top-left cx x cy pixels of the bitmap; every pixel of maskColour is transparent.
    // The new index, or -1 (no list yet, empty bitmap).
    int Add(const CBitmap& bitmap, COLORREF maskColour);
    // Copies image srcIndex of another list of the same size over image index, or to the end with
    // index -1. The index written, or -1 for a bad index or size.
    int Replace(int index, const CImageList& src, int srcIndex);
    bool HasImage(int index) const { return index >= 0 && index < GetImageCount(); }

    // An image of the program's resources by ID (its own size for cx, cy 0) as a list of one image;
    // false when the program has no such image.
    BOOL LoadResourceImage(UINT resourceId, int cx, int cy);

    // Draws the image with its top-left corner at point; transparent pixels leave the target.
    BOOL Draw(CDC* dc, int index, CPoint point, UINT style = ILD_TRANSPARENT) const;
    // The image on a background colour as a plain bitmap; a null bitmap for a bad index.
    CBitmap GetImageOn(int index, COLORREF background) const;
    // Whether the pixel belongs to the image (false: transparent or outside).
    bool IsOpaque(int index, int x, int y) const;

private:
    struct Image {
        CBitmap colours;
        std::vector<BYTE> opaque;  // one flag per pixel, row by row
    };
    int m_cx = 0;
    int m_cy = 0;
    std::vector<Image> m_images;
};
