/*
 * Returns the measurer that was set last, or a static font-based measurer when none is set. The
 * pointer is atomic, so a swap is seen whole by every thread.
 */
#include "platform/gdi/TextMeasurer.h"

#include <atomic>

#include "platform/gdi/QtTextMeasurer.h"

namespace plat {
namespace {
std::atomic<ITextMeasurer*> g_measurer{nullptr};
}

ITextMeasurer& GetTextMeasurer() {
    static CQtTextMeasurer installed;
    ITextMeasurer* m = g_measurer.load();
    return m ? *m : installed;
}

void SetTextMeasurer(ITextMeasurer* measurer) {
    g_measurer = measurer;
}

}  // namespace plat
