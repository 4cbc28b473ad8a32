/*
 * One ModuleTimings object, made on first use and shared program-wide.
 */
#include "ethernet/ModuleTimings.h"

ModuleTimings& EthernetModuleTimings() {
    static ModuleTimings timings;
    return timings;
}
