#include "controls/browse/MeasurementPages.h"

namespace {
IMeasurementPages* g_pages = nullptr;
}

void SetMeasurementPages(IMeasurementPages* pages) {
    g_pages = pages;
}
IMeasurementPages* GetMeasurementPages() {
    return g_pages;
}
