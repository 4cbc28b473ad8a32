/*
 * Keeps equal-sized images, each a colour bitmap plus an opaque mask of m_cx*m_cy bytes indexed
 * y*m_cx+x. Add builds the mask from a key colour and LoadResourceImage from alpha. Replace copies
 * whole images between lists of one size, and Draw and GetImageOn rebuild a picture from the two
 * parts. Create must run first, and it drops every image.
 */
#include "platform/gdi/ImageList.h"

#include <QImage>

#include "platform/gdi/DC.h"
#include "platform/gdi/DcImpl.h"
#include "platform/gdi/ResourceImage.h"

BOOL CImageList::Create(int cx, int cy) {
    if (cx < 1 || cy < 1) return FALSE;
    m_cx = cx;
    m_cy = cy;
    m_images.clear();
    return TRUE;
}

void CImageList::DeleteImageList() {
    m_cx = m_cy = 0;
    m_images.clear();
}

int CImageList::Add(const CBitmap& bitmap, COLORREF maskColour) {
    if (!IsCreated() || bitmap.IsNull()) return -1;
    Image image;
    image.colours.CreateBitmap(m_cx, m_cy);
    image.opaque.assign(static_cast<std::size_t>(m_cx * m_cy), 0);
    QImage& dst = image.colours.Image();
    for (int y = 0; y < m_cy; ++y) {
        for (int x = 0; x < m_cx; ++x) {
            // The source is cut or padded to the cell: a 10x10 bitmap in a 16x16 list leaves the
            // last 6 columns and rows transparent.
            if (x >= bitmap.GetWidth() || y >= bitmap.GetHeight()) continue;
            const COLORREF c = bitmap.GetPixel(x, y);
            // Pixels equal to the key colour stay transparent and keep whatever value the new
            // colour bitmap starts with.
            if (c == maskColour) continue;
            image.opaque[static_cast<std::size_t>(y * m_cx + x)] = 1;
            dst.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    }
    m_images.push_back(std::move(image));
    return GetImageCount() - 1;
}

int CImageList::Replace(int index, const CImageList& src, int srcIndex) {
    if (!src.HasImage(srcIndex) || src.m_cx != m_cx || src.m_cy != m_cy) return -1;
    // Index -1 appends a copy; any other index must name an existing image.
    if (index == -1) {
        m_images.push_back(src.m_images[static_cast<std::size_t>(srcIndex)]);
        return GetImageCount() - 1;
    }
    if (!HasImage(index)) return -1;
    m_images[static_cast<std::size_t>(index)] = src.m_images[static_cast<std::size_t>(srcIndex)];
    return index;
}

bool CImageList::IsOpaque(int index, int x, int y) const {
    if (!HasImage(index) || x < 0 || y < 0 || x >= m_cx || y >= m_cy) return false;
    return m_images[static_cast<std::size_t>(index)].opaque[static_cast<std::size_t>(y * m_cx + x)] != 0;
}

BOOL CImageList::LoadResourceImage(UINT resourceId, int cx, int cy) {
    plat::RegisterResourceImages();
    QImage image(QString(":/images/%1.png").arg(resourceId));
    if (image.isNull()) return FALSE;
    // The picture is scaled only when both sizes are positive; otherwise its own size becomes the
    // cell size.
    if (cx > 0 && cy > 0) image = image.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(QImage::Format_ARGB32);
    // Create clears the list, so after loading it holds only this one image.
    Create(image.width(), image.height());
    Image one;
    one.colours.CreateBitmap(m_cx, m_cy);
    one.opaque.assign(static_cast<std::size_t>(m_cx * m_cy), 0);
    for (int y = 0; y < m_cy; ++y)
        for (int x = 0; x < m_cx; ++x) {
            const QRgb p = image.pixel(x, y);
            // Alpha below 128 counts as transparent and 128 or more as opaque; the mask has no
            // partial levels.
            if (qAlpha(p) < 128) continue;
            one.opaque[static_cast<std::size_t>(y * m_cx + x)] = 1;
            one.colours.Image().setPixel(x, y, qRgb(qRed(p), qGreen(p), qBlue(p)));
        }
    m_images.push_back(std::move(one));
    return TRUE;
}

BOOL CImageList::Draw(CDC* dc, int index, CPoint point, UINT style) const {
    if (!dc || !dc->GetSafeHdc() || !HasImage(index)) return FALSE;
    const Image& image = m_images[static_cast<std::size_t>(index)];
    QImage argb = image.colours.Image().convertToFormat(QImage::Format_ARGB32);
    // Without ILD_TRANSPARENT the masked pixels are drawn too, with whatever the colour bitmap
    // holds there.
    if (style & ILD_TRANSPARENT) {
        for (int y = 0; y < m_cy; ++y)
            for (int x = 0; x < m_cx; ++x)
                if (!image.opaque[static_cast<std::size_t>(y * m_cx + x)]) argb.setPixel(x, y, 0);
    }
    dc->GetSafeHdc()->BlendImage(point, argb);
    return TRUE;
}

CBitmap CImageList::GetImageOn(int index, COLORREF background) const {
    CBitmap out;
    if (!HasImage(index)) return out;
    out.CreateBitmap(m_cx, m_cy);
    const Image& image = m_images[static_cast<std::size_t>(index)];
    QImage& dst = out.Image();
    const QRgb bg = qRgb(GetRValue(background), GetGValue(background), GetBValue(background));
    // Opaque pixels take the image's colour and the rest the background, giving a flat bitmap with
    // no mask.
    for (int y = 0; y < m_cy; ++y)
        for (int x = 0; x < m_cx; ++x)
            dst.setPixel(x, y,
                         image.opaque[static_cast<std::size_t>(y * m_cx + x)]
                             ? image.colours.Image().pixel(x, y)
                             : bg);
    return out;
}
