/*
 * Stores the registered main frame in one file-local pointer, null until set.
 */
#include "controls/docking/FrameServices.h"

namespace {
IMainFrameServices* g_frame = nullptr;
}

IMainFrameServices* GetMainFrameServices() {
    return g_frame;
}

void SetMainFrameServices(IMainFrameServices* frame) {
    g_frame = frame;
}
