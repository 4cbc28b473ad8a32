// A 32-bit bitmap (blue, green, red, unused byte per pixel). Copies are deep: a copy taken while a
// context still paints into the original does not change with it.
#pragma once

#include <memory>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Size.h"

class QImage;

class CBitmap {
public:
    CBitmap();
    ~CBitmap();
    CBitmap(const CBitmap& other);
    CBitmap& operator=(const CBitmap& other);
    CBitmap(CBitmap&&) noexcept;
    CBitmap& operator=(CBitmap&&) noexcept;

    // A new bitmap of the size, all black. False for a size below 1 x 1.
    BOOL CreateBitmap(int width, int height);
    void DeleteObject();
    bool IsNull() const;
    int GetWidth() const;
    int GetHeight() const;
    CSize GetSize() const { return CSize(GetWidth(), GetHeight()); }
    COLORREF GetPixel(int x, int y) const;

    // For the platform layer.
    QImage& Image();
    const QImage& Image() const;

private:
    std::unique_ptr<QImage> m_image;
};
