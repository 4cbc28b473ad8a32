/*
 * Sets up a painter on the target bitmap and wraps it in a drawing context; without a paintable
 * image, the context only measures.
 */
#include "platform/gdi/ImageDC.h"

#include <QImage>
#include <QPainter>

#include "platform/gdi/DcImpl.h"

CImageDC::CImageDC(int width, int height, COLORREF fill) : m_target(&m_own) {
    // The size is at least 1x1, so the image is not null and the painter can begin.
    m_own.CreateBitmap(std::max(1, width), std::max(1, height));
    m_own.Image().fill(QColor(GetRValue(fill), GetGValue(fill), GetBValue(fill)));
    Begin();
}

CImageDC::CImageDC(CBitmap& target) : m_target(&target) {
    Begin();
}

CImageDC::~CImageDC() {
    // The context holding the raw painter pointer is dropped before the painter ends.
    Own(nullptr);
    if (m_painter) m_painter->end();
}

void CImageDC::Begin() {
    QImage& image = m_target->Image();
    m_painter = std::make_unique<QPainter>();
    DcDeviceCaps caps;
    caps.horzRes = image.width();
    caps.vertRes = image.height();
    if (!image.isNull() && m_painter->begin(&image)) {
        Own(std::make_unique<CDcImpl>(m_painter.get(), &image, caps));
    } else {
        m_painter.reset();
        Own(std::make_unique<CDcImpl>(nullptr, nullptr, caps));
    }
}

void CImageDC::SetDeviceCaps(int logPixels, int numColors, bool printing) {
    DcDeviceCaps& caps = GetSafeHdc()->GetCaps();
    caps.logPixelsX = caps.logPixelsY = logPixels;
    caps.numColors = numColors;
    caps.printing = printing;
}
