#include "displays/DisplayFormFrame.h"

namespace {
IDisplayFormFrame* g_frame = nullptr;
}

IDisplayFormFrame* GetDisplayFormFrame() {
    return g_frame;
}
void SetDisplayFormFrame(IDisplayFormFrame* frame) {
    g_frame = frame;
}
