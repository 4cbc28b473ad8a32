#include "platform/SystemDevices.h"

#include <atomic>

namespace plat {

namespace {

// Read from the device watcher's thread and the ports' threads too.
std::atomic<bool> g_hidden{false};

}  // namespace

void SetSystemDevicesHidden(bool hidden) {
    g_hidden.store(hidden);
}

bool SystemDevicesHidden() {
    return g_hidden.load();
}

}  // namespace plat
