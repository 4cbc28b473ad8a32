/*
 * Loads embedded PNG pictures by numeric ID from the :/images resource path, registering the
 * resources on first use. Each picture is flattened onto a solid background in a new bitmap.
 */
#include "platform/gdi/ResourceImage.h"

#include <QImage>
#include <QPainter>
#include <QString>

// The resource initialiser lives outside any namespace.
static void InitTrqkImages() { Q_INIT_RESOURCE(trqk_images); }

namespace plat {

void RegisterResourceImages() {
    // The function-local static runs the registration once, even with concurrent callers.
    static const bool registered = [] {
        InitTrqkImages();
        return true;
    }();
    (void)registered;
}

bool LoadResourceBitmap(UINT id, COLORREF background, CBitmap& out) {
    RegisterResourceImages();
    const QImage image(QString(":/images/%1.png").arg(id));
    if (image.isNull()) return false;
    CBitmap bitmap;
    if (!bitmap.CreateBitmap(image.width(), image.height())) return false;
    QImage& target = bitmap.Image();
    // Filling first and drawing over the fill leaves the background colour where the picture is
    // transparent.
    target.fill(QColor(GetRValue(background), GetGValue(background), GetBValue(background)));
    QPainter painter(&target);
    painter.drawImage(0, 0, image);
    painter.end();
    out = std::move(bitmap);
    return true;
}

}  // namespace plat
