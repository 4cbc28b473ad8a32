// The module times of the program shortened for a simulated module on the loopback, shared by the
// Ethernet interface module's tests and its benchmark.
#pragma once

#include <cstdint>

#include "ethernet/ModuleTimings.h"

namespace ethernettest {

// Times short enough for tests, long enough for a loaded machine: the module on the loopback
// answers in well under a millisecond.
inline ModuleTimings FastTimings(std::uint16_t setupPort) {
    ModuleTimings t;
    t.setupPort = setupPort;
    t.scanConnectMs = 500;
    t.connectMs = 1000;
    t.receiveMs = 1500;
    t.echoMs = 20;
    t.echoGapMs = 5;
    t.failedConnectMs = 5;
    t.menuKeyMs = 2;
    t.bracketPromptMs = 0;
    t.answerMs = 0;
    t.rebootRetryMs = 20;
    t.baudRetryMs = 10;
    t.baudSettleMs = 2;
    t.storeCloseMs = 300;
    t.warningRetryMs = 5;
    t.setDefaultsLeadMs = 0;
    t.commandMs = 3000;
    t.endOfSearchMs = 30;
    return t;
}

}  // namespace ethernettest
