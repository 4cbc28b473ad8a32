/*
 * Keeps one QImage behind a pointer that is never null, since every constructor creates one and
 * the moves only swap pointers. Copies take QImage::copy. Copy assignment writes into the existing
 * image, so a QImage& from Image() keeps referring to this bitmap.
 */
#include "platform/gdi/Bitmap.h"

#include <QImage>

CBitmap::CBitmap() : m_image(std::make_unique<QImage>()) {}
CBitmap::~CBitmap() = default;
CBitmap::CBitmap(const CBitmap& other) : m_image(std::make_unique<QImage>(other.m_image->copy())) {}
CBitmap& CBitmap::operator=(const CBitmap& other) {
    if (this != &other) *m_image = other.m_image->copy();
    return *this;
}
CBitmap::CBitmap(CBitmap&& other) noexcept : m_image(std::make_unique<QImage>()) {
    m_image.swap(other.m_image);
}
CBitmap& CBitmap::operator=(CBitmap&& other) noexcept {
    // The moved-from bitmap gets this bitmap's former image, not an empty one.
    m_image.swap(other.m_image);
    return *this;
}

BOOL CBitmap::CreateBitmap(int width, int height) {
    if (width < 1 || height < 1) return FALSE;
    *m_image = QImage(width, height, QImage::Format_RGB32);
    // The new QImage has already replaced the old pixels, so a failed creation leaves the bitmap
    // null.
    if (m_image->isNull()) return FALSE;
    m_image->fill(Qt::black);
    return TRUE;
}

void CBitmap::DeleteObject() {
    *m_image = QImage();
}
bool CBitmap::IsNull() const {
    return m_image->isNull();
}
int CBitmap::GetWidth() const {
    return m_image->width();
}
int CBitmap::GetHeight() const {
    return m_image->height();
}

COLORREF CBitmap::GetPixel(int x, int y) const {
    if (!m_image->valid(x, y)) return CLR_NONE;
    const QRgb c = m_image->pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

QImage& CBitmap::Image() {
    return *m_image;
}
const QImage& CBitmap::Image() const {
    return *m_image;
}
