/*
 * Holds the two page registrations as plain pointers: the setters replace them, the getters return
 * them, and nullptr means nothing is registered.
 */
#include "controls/browse/MeasurementPages.h"

namespace {
IMeasurementPages* g_pages = nullptr;
IMeasurementPages* g_documentation = nullptr;
}  // namespace

void SetMeasurementPages(IMeasurementPages* pages) {
    g_pages = pages;
}
IMeasurementPages* GetMeasurementPages() {
    return g_pages;
}
void SetDocumentationPages(IMeasurementPages* pages) {
    g_documentation = pages;
}
IMeasurementPages* GetDocumentationPages() {
    return g_documentation;
}
