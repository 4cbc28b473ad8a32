/*
 * Default caps and no painter give a context that measures only.
 */
#include "platform/gdi/ScreenDC.h"

#include "platform/gdi/DcImpl.h"

CScreenDC::CScreenDC() {
    Own(std::make_unique<CDcImpl>(nullptr, nullptr, DcDeviceCaps{}));
}
